/*
 * Hosts a row or column of controls as a Qt widget and drives their selection, popup, keyboard
 * navigation, click handling and command-state updates. Mouse events are turned into point
 * handlers that hit-test the control list and forward to the control found. Entering a nonzero
 * tracking mode registers the bar with the mouse manager and the keyboard hook, so keys reach
 * OnHookKey, then OnHookKeyDown, then ProcessKeyAction. The bits in pending_ (1 for layout, 2 for
 * redraw) are set by many paths and flushed only in OnIdleUpdateCmdUI. References held through
 * GVPRef and eventDepth_ keep the bar alive while its own handlers run, and DeleteThis relies on
 * them.
 */
#include "controls/commandbars/command_bar.h"

#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/control_popup.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/draw_utils.h"
#include "controls/commandbars/frame_site.h"
#include "controls/commandbars/key_names.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/popup_bar.h"
#include "platform/qt/virtual_keys.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>

// The hover timer (300 ms) fires OnHoverTimer after a mouse selection settles, and the expand
// timer (800 ms) drives OnExpandTimer after a popup opens. Both are single-shot, so they must be
// restarted for each selection. Mouse tracking is needed so move events arrive with no button
// pressed.
CGVPCommandBar::CGVPCommandBar() {
    controls_ = new CGVPControls;
    controls_->SetCommandBar(this);
    hoverTimer_.setSingleShot(true);
    hoverTimer_.setInterval(300);
    expandTimer_.setSingleShot(true);
    expandTimer_.setInterval(800);
    QObject::connect(&hoverTimer_, &QTimer::timeout, this, [this] { OnHoverTimer(); });
    QObject::connect(&expandTimer_, &QTimer::timeout, this, [this] { OnExpandTimer(); });
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

// Timers stop first so their lambdas cannot run on a half-destroyed bar. Next the bar leaves the
// mouse and hook managers, and only then is the control list emptied and detached, so controls are
// not left pointing back at this bar.
CGVPCommandBar::~CGVPCommandBar() {
    hoverTimer_.stop();
    expandTimer_.stop();
    clickControl_.reset();
    auto* mm = CGVPMouseManager::GetMouseManager();
    if (tracking_) {
        tracking_ = 0;
        mm->RemoveTracked(this);
    }
    CGVPHookManager::Instance().RemoveKeyboardListener(this);
    CGVPHookManager::Instance().RemoveAll(static_cast<IHookAble*>(this));
    mm->Forget(this);
    controls_->RemoveAll();
    controls_->SetCommandBar(nullptr);
    controls_->InternalRelease();
}

// deleting_ makes repeated calls harmless. While event() is still on the stack (eventDepth_ > 0),
// the widget is only hidden and left for the event loop to delete, so the dispatch that called
// this does not run on freed memory.
void CGVPCommandBar::DeleteThis() {
    if (deleting_)
        return;
    deleting_ = true;
    if (eventDepth_ > 0) {
        hide();
        deleteLater();
    } else {
        delete this;
    }
}

// The depth counter and the extra reference cover the whole Qt dispatch, so handlers may call
// DeleteThis and the object still lives until the handler returns.
bool CGVPCommandBar::event(QEvent* e) {
    ++eventDepth_;
    InternalAddRef();
    const bool result = QWidget::event(e);
    --eventDepth_;
    InternalRelease();
    return result;
}

void CGVPCommandBar::SetTitle(const QString& title) {
    title_ = title;
    setWindowTitle(title);
}

CGVPControl* CGVPCommandBar::GetControl(int index) const {
    return controls_->GetAt(index);
}
int CGVPCommandBar::GetControlCount() const {
    return controls_->GetCount();
}
IPaintedControl* CGVPCommandBar::GetPaintedControl(int index) const {
    return GetControl(index);
}
bool CGVPCommandBar::IsControlVisible(int index) const {
    CGVPControl* c = GetControl(index);
    // Any set hide bit, such as the document-template bit from OnIdleUpdateCmdUI, makes the
    // control invisible; an index with no control also counts as invisible.
    return c && c->GetHiddenMask() == 0;
}

bool CGVPCommandBar::IsHorizontal() const {
    // Floating bars count as horizontal, so OnHookKeyDown maps the arrow keys for them as for a
    // top bar.
    return position_ == gvpBarTop || position_ == gvpBarBottom || position_ == gvpBarFloating;
}

CGVPCommandBars* CGVPCommandBar::GetCommandBars() const {
    // Walks up the parent chain and returns the first bar that has its own commandBars_, so popups
    // use their root's owner.
    for (const CGVPCommandBar* bar = this; bar; bar = bar->GetParentCommandBar())
        if (bar->commandBars_)
            return bar->commandBars_;
    return nullptr;
}

bool CGVPCommandBar::IsCustomizeMode() const {
    CGVPCommandBars* bars = GetCommandBars();
    return bars && bars->IsCustomizeMode();
}

CGVPPaintManager* CGVPCommandBar::GetPaintManager() const {
    if (CGVPCommandBars* bars = GetCommandBars())
        return bars->GetPaintManager();
    // With no owning collection, the process-wide paint manager is used.
    return ::GetPaintManager();
}

QSize CGVPCommandBar::GetIconSize() const {
    // An explicit imageSize_ wins. Otherwise the size starts at 16x16, and only a bar with its own
    // commandBars_ that is not a popup applies the options. With large icons and an empty
    // szLargeIcons, the base is doubled, e.g. 16x16 becomes 32x32.
    if (imageSize_.width() > 0 && imageSize_.height() > 0)
        return imageSize_;
    QSize size(16, 16);
    if (commandBars_ && type_ != gvpBarTypePopup) {
        const auto* o = commandBars_->GetCommandBarsOptions();
        if (!o->szIcons.isEmpty())
            size = o->szIcons;
        if (o->bLargeIcons)
            size = o->szLargeIcons.isEmpty() ? size * 2 : o->szLargeIcons;
    }
    return size;
}

CGVPFrameSite* CGVPCommandBar::GetSite() const {
    // Lookup order: the collection's site, then ownerSite_, then the parent bar's site,
    // recursively.
    if (commandBars_ && commandBars_->GetSite())
        return commandBars_->GetSite();
    if (ownerSite_)
        return ownerSite_;
    if (CGVPCommandBar* parent = GetParentCommandBar())
        return parent->GetSite();
    return nullptr;
}

CGVPFrameSite* CGVPCommandBar::GetOwnerSite() const {
    // commandTarget_, when set, receives commands instead of the frame site.
    return commandTarget_ ? commandTarget_ : GetSite();
}

CGVPCommandBar* CGVPCommandBar::GetRootParent() const {
    const CGVPCommandBar* bar = this;
    while (CGVPCommandBar* parent = bar->GetParentCommandBar())
        bar = parent;
    return const_cast<CGVPCommandBar*>(bar);
}

int CGVPCommandBar::GetDefaultItem(bool byPosition) const {
    // Returns the first visible default item, as its index or as its command ID, or -1 if there is
    // none.
    for (int i = 0; i < GetControlCount(); ++i) {
        CGVPControl* c = GetControl(i);
        if (c->GetHiddenMask() == 0 && c->IsDefaultItem())
            return byPosition ? i : c->GetID();
    }
    return -1;
}

void CGVPCommandBar::SetMessageText(CGVPControl* control) {
    if (CGVPFrameSite* site = GetSite())
        site->SetMessageText(control ? control->GetDescription() : QString());
}

void CGVPCommandBar::RedrawAll() {
    for (CGVPCommandBar* bar = this; bar; bar = bar->GetParentCommandBar())
        bar->update();
}

bool CGVPCommandBar::SetTrackingMode(int mode, bool selectFirst, bool keyboard) {
    // Requesting the current mode, or a nonzero mode while already tracking, only stores the mode
    // and returns false. Registration happens only on a real switch between off and on.
    if ((tracking_ && mode) || mode == tracking_) {
        tracking_ = mode;
        return false;
    }
    auto* mm = CGVPMouseManager::GetMouseManager();
    // The manager and selection calls below can drop other references, so the bar holds itself
    // alive.
    GVPRef<CGVPCommandBar> hold(this);
    if (mode) {
        tracking_ = mode;
        // mouseStarted_ is true only when tracking begins from the mouse with nothing preselected.
        mouseStarted_ = !selectFirst && !keyboard;
        // The focus window is captured once per tracking session and cleared when tracking ends.
        if (!focusWindow_) {
            QWidget* focus = QApplication::focusWidget();
            if (!focus && GetSite())
                focus = GetSite()->SiteWindow();
            focusWindow_ = focus;
        }
        mm->AddTracked(this);
        CGVPHookManager::Instance().AddKeyboardListener(this);
        if (selectFirst)
            SetSelected(controls_->GetNext(-1, 1), true);
    } else {
        tracking_ = 0;
        mouseStarted_ = false;
        mm->RemoveTracked(this);
        CGVPHookManager::Instance().RemoveKeyboardListener(this);
        SetPopuped(-1);
        // The selection is cleared only when selectFirst is passed. Otherwise the highlighted
        // control stays after tracking stops.
        if (selectFirst)
            SetSelected(-1);
        focusWindow_ = nullptr;
        update();
        // Menus collapse back to their short form only when no bar is tracking any longer.
        if (!mm->IsTracking())
            mm->SetExpanded(false);
    }
    ignoreButtonUp_ = false;
    return true;
}

bool CGVPCommandBar::SetSelected(int index, bool keyboard) {
    // Returns false when nothing changes. Control selection state 2 marks a keyboard selection and
    // 1 a mouse one, and only mouse selections start the hover timer. An index with no control is
    // still stored in selected_.
    if (index == selected_)
        return false;
    GVPRef<CGVPCommandBar> hold(this);
    if (CGVPControl* old = GetControl(selected_))
        old->SetSelected(0);
    selected_ = index;
    CGVPControl* c = GetControl(index);
    if (index == -1 || !c) {
        hoverTimer_.stop();
    } else {
        c->SetSelected(keyboard ? 2 : 1);
        CGVPMouseManager::GetMouseManager()->SetSelected(this);
        if (!keyboard)
            hoverTimer_.start();
    }
    update();
    return true;
}

void CGVPCommandBar::OnHoverTimer() {
    hoverTimer_.stop();
    if (CGVPControl* c = GetControl(selected_)) {
        GVPRef<CGVPControl> hold(c);
        c->OnMouseHover();
    }
}

void CGVPCommandBar::OnExpandTimer() {
    // Hidden commands are expanded only if the same popup control is still open and selected and
    // the cursor is still over it. If the cursor left before 800 ms, nothing happens.
    expandTimer_.stop();
    CGVPControl* c = GetControl(popuped_);
    if (!c || popuped_ != selected_ || !c->IsPopupControl())
        return;
    if (!c->GetRect().contains(mapFromGlobal(QCursor::pos())))
        return;
    if (auto* popup = dynamic_cast<CGVPControlPopup*>(c))
        if (auto* bar = dynamic_cast<CGVPPopupBar*>(popup->GetCommandBar()))
            bar->ExpandHiddenCommands();
}

bool CGVPCommandBar::SetPopuped(int index, bool keyboard) {
    if (index == popuped_)
        return false;
    GVPRef<CGVPCommandBar> hold(this);
    // popuped_ is cleared before the old control is told to close, so any call made during that
    // close sees no open popup.
    if (popuped_ != -1) {
        CGVPControl* old = GetControl(popuped_);
        popuped_ = -1;
        if (old)
            old->SetPopuped(false);
    }
    if (index != -1) {
        CGVPControl* c = GetControl(index);
        // The old popup is already closed here, so rejecting a non-popup or disabled control still
        // leaves nothing open.
        if (!c || !c->IsPopupControl() || !c->GetEnabled())
            return false;
        // Opening a popup puts the bar into tracking mode 2 and selects the control.
        SetTrackingMode(2, false, keyboard);
        SetSelected(index, keyboard);
        popuped_ = index;
        c->SetPopuped(true);
        CGVPCommandBars* bars = GetCommandBars();
        if (bars && bars->GetCommandBarsOptions()->bShowFullAfterDelay)
            expandTimer_.start();
    }
    update();
    return true;
}

int CGVPCommandBar::FindAccelerator(QChar ch, bool* ambiguous) const {
    if (ambiguous)
        *ambiguous = false;
    const int n = GetControlCount();
    ch = CharToUpper(ch);
    int amp = -1, first = -1;
    bool firstAmbiguous = false;
    for (int k = 1; k <= n; ++k) {
        // Scans circularly, starting after the selection. With n = 4 and selected_ = 2 the order
        // is 3, 0, 1, 2; with no selection (-1) it is 0, 1, 2, 3.
        const int i = ((selected_ < 0 ? -1 : selected_) + k + n) % n;
        const CGVPControl* c = GetControl(i);
        if (!c || c->GetHiddenMask() != 0 || (c->GetFlags() & kFlagSkipFocus))
            continue;
        const QString caption = c->GetCaption();
        if (caption.isEmpty())
            continue;
        QChar mnemonic;
        // The first single '&' marks the mnemonic; "&&" is a literal ampersand and is skipped.
        for (int p = 0; p + 1 < caption.size(); ++p) {
            if (caption[p] != '&')
                continue;
            if (caption[p + 1] == '&') {
                ++p;
                continue;
            }
            mnemonic = caption[p + 1];
            break;
        }
        if (!mnemonic.isNull()) {
            // A second control with the same mnemonic returns the first one and flags the match as
            // ambiguous.
            if (CharToUpper(mnemonic) == ch) {
                if (amp == -1) {
                    amp = i;
                } else {
                    if (ambiguous)
                        *ambiguous = true;
                    return amp;
                }
            }
        } else if (CharToUpper(caption[0]) == ch) {
            if (first == -1)
                first = i;
            else
                firstAmbiguous = true;
        }
    }
    if (amp != -1)
        return amp;
    if (first != -1 && ambiguous)
        *ambiguous = firstAmbiguous;
    return first;
}

void CGVPCommandBar::ClickControl(CGVPControl* control, bool keyboard) {
    if (!control)
        return;
    GVPRef<CGVPControl> hold(control);
    // A keyboard activation reports the control's centre as the click point.
    control->OnClick(keyboard, control->GetRect().center());
}

void CGVPCommandBar::FieldLostFocus(CGVPControl* control) {
    if (keyboardTarget_ != control)
        return;
    keyboardTarget_ = nullptr;
    QWidget* now = QApplication::focusWidget();
    // Tracking ends only when focus moved to no widget, or to one that is neither this bar nor
    // inside it.
    if (tracking_ && (!now || (now != this && !isAncestorOf(now)))) {
        GVPRef<CGVPCommandBar> hold(this);
        SetTrackingMode(0, true, false);
    }
}

int CGVPCommandBar::OnHookKeyDown(int vk) {
    if (IsCustomizeMode())
        return 0;
    const bool shift = QGuiApplication::keyboardModifiers() & Qt::ShiftModifier;
    // Tab, Return and Escape are handled before the keyboard target sees the key, so they still
    // navigate while an edit field has focus. Tab with Shift moves backward.
    switch (vk) {
    case gvpkey::Tab:
        return ProcessKeyAction(shift ? 1 : 0);
    case gvpkey::Return:
        return ProcessKeyAction(5);
    case gvpkey::Escape:
        return ProcessKeyAction(4);
    default:
        break;
    }
    if (keyboardTarget_)
        return keyboardTarget_->OnHookKeyDown(vk);
    const bool horizontal = IsHorizontal();
    // On horizontal bars Left and Right step through controls, Down opens the popup and Up closes
    // it. On vertical bars Up and Down step, Right opens and Left closes.
    switch (vk) {
    case gvpkey::End:
        return ProcessKeyAction(7);
    case gvpkey::Home:
        return ProcessKeyAction(6);
    case gvpkey::Left:
        return ProcessKeyAction(horizontal ? 1 : 2);
    case gvpkey::Up:
        return ProcessKeyAction(horizontal ? 2 : 1);
    case gvpkey::Right:
        return ProcessKeyAction(horizontal ? 0 : 3);
    case gvpkey::Down:
        return ProcessKeyAction(horizontal ? 3 : 0);
    default:
        break;
    }
    const QChar ch = GvpKeyChar(vk);
    // Keys that map to no character are reported as consumed (1), with no action.
    if (ch.isNull())
        return 1;
    bool ambiguous = false;
    const int index = FindAccelerator(ch, &ambiguous);
    // No match beeps, an ambiguous match only selects, and a unique match clicks the control at
    // once.
    if (index == -1) {
        QApplication::beep();
    } else if (ambiguous) {
        SetSelected(index, true);
    } else {
        ClickControl(GetControl(index), true);
    }
    return 1;
}

bool CGVPCommandBar::ProcessKeyAction(int action) {
    GVPRef<CGVPCommandBar> hold(this);
    // Action codes: 0 next, 1 previous, 2 close the open popup, 3 open the selected popup, 4
    // leave, 5 execute the selection, 6 first control, 7 last control.
    switch (action) {
    case 0:
        SetSelected(controls_->GetNext(selected_, 1), true);
        return true;
    case 1:
        SetSelected(controls_->GetNext(selected_, -1), true);
        return true;
    case 2:
        if (popuped_ != -1) {
            SetPopuped(-1);
            // After a popup closes, the bar stays in keyboard tracking mode 1, so navigation
            // continues on this bar.
            SetTrackingMode(1, false, true);
            return true;
        }
        return false;
    case 3:
        if (selected_ != -1 && popuped_ != selected_) {
            if (CGVPControl* c = GetControl(selected_)) {
                c->SetSelected(2);
                return SetPopuped(selected_, true);
            }
        }
        return false;
    case 4:
        // The parent bar resumes keyboard tracking before this bar stops, so Escape steps back one
        // level rather than closing the whole chain.
        if (CGVPCommandBar* parent = GetParentCommandBar())
            parent->SetTrackingMode(1, false, true);
        SetTrackingMode(0, true, false);
        return true;
    case 5:
        if (CGVPControl* c = GetControl(selected_)) {
            c->SetSelected(2);
            ClickControl(c, true);
        }
        return true;
    case 6:
        SetSelected(controls_->GetNext(-1, 1), true);
        return true;
    case 7:
        SetSelected(controls_->GetNext(-1, -1), true);
        return true;
    default:
        return false;
    }
}

int CGVPCommandBar::OnHookMessage(QObject*, QEvent*) {
    // Reports every hooked message as unhandled.
    return 0;
}

int CGVPCommandBar::OnHookKey(int vk) {
    // Keys are taken only while tracking; 0 reports them as unhandled.
    if (!tracking_)
        return 0;
    GVPRef<CGVPCommandBar> hold(this);
    return OnHookKeyDown(vk);
}

void CGVPCommandBar::DrawCommandBar(QPainter& dc) {
    CGVPPaintManager* pm = GetPaintManager();
    if (!pm)
        return;
    pm->FillCommandBar(dc, this);
    if (styleFlags_ & kStyleGripper)
        pm->DrawCommandBarGripper(dc, this, true);
    // A separator is drawn before a group start unless it is the first visible control, and hidden
    // controls do not count as first.
    bool first = true;
    for (int i = 0; i < GetControlCount(); ++i) {
        CGVPControl* c = GetControl(i);
        if (c->GetHiddenMask() != 0)
            continue;
        if (c->GetBeginGroup() && !first)
            pm->DrawCommandBarSeparator(dc, this, c, true);
        first = false;
        dc.setFont(pm->GetControlFont(this, c->IsDefaultItem()));
        c->Draw(dc);
    }
}

void CGVPCommandBar::OnControlsChanged() {
    // Old indices may now refer to other controls, so selection and popup are reset and a layout
    // is requested for the next idle pass.
    pending_ |= 1;
    selected_ = -1;
    popuped_ = -1;
}

void CGVPCommandBar::Copy(const CGVPCommandBar* from, bool recursive) {
    type_ = from->type_;
    position_ = from->position_;
    barId_ = from->barId_;
    dockingFlags_ = from->dockingFlags_;
    styleFlags_ = from->styleFlags_;
    SetTitle(from->title_);
    customizable_ = from->customizable_;
    rememberedWidth_ = from->rememberedWidth_;
    imageSize_ = from->imageSize_;
    commandBars_ = from->commandBars_;
    // The source list is duplicated before this bar's list is emptied, so the copy is read out
    // before anything is removed.
    CGVPControls* copy = from->controls_->Duplicate(recursive);
    controls_->RemoveAll();
    for (int i = 0; i < copy->GetCount(); ++i) {
        CGVPControl* c = copy->GetAt(i);
        c->InternalAddRef();
        controls_->Append(c);
    }
    copy->InternalRelease();
    // Each appended control gets its own reference before the temporary list is released.
    controls_->Reindex();
}

CGVPCommandBar* CGVPCommandBar::CloneBar(const CGVPCommandBar* bar) {
    // CreateSame produces a bar of the source's own kind, which then receives a deep copy of its
    // controls.
    CGVPCommandBar* copy = bar->CreateSame();
    copy->Copy(bar, true);
    return copy;
}

bool CGVPCommandBar::LoadMenu(const GVPMenu* menu, bool removeExisting) {
    if (!menu)
        return false;
    if (removeExisting)
        controls_->RemoveAll();
    bool group = false;
    for (int i = 0; i < int(menu->items.size()); ++i) {
        const GVPMenuItem& item = menu->items[size_t(i)];
        // A separator, or a non-submenu item with ID 0, creates no control; it marks the next
        // created control as starting a group. Runs of separators collapse, and a trailing one has
        // no effect.
        if (!item.submenu && (item.separator || item.id == 0)) {
            group = true;
            continue;
        }
        CGVPControl* c = controls_->CreateControlForItem(menu, i);
        if (c && group)
            c->SetBeginGroup(true);
        // If creation fails, the group mark carries over to the next item.
        if (c)
            group = false;
    }
    controls_->Reindex();
    pending_ |= 1;
    return true;
}

void CGVPCommandBar::OnIdleUpdateCmdUI() {
    if (!isVisible())
        return;
    GVPRef<CGVPCommandBar> hold(this);
    CGVPFrameSite* site = GetSite();
    // The active template ID is the lookup key, with the collection's menu ID as fallback when the
    // key is 0.
    unsigned key = site ? site->ActiveTemplateId() : 0;
    if (!key && GetCommandBars())
        key = GetCommandBars()->GetMenuId();
    for (int i = 0; i < GetControlCount(); ++i) {
        CGVPControl* c = GetControl(i);
        bool hide;
        // A shown list takes precedence over a hidden list. With ShownForTemplates = {5} and key
        // 7, the control is hidden; with neither list, it is left untouched.
        if (!c->ShownForTemplates().empty())
            hide = !c->ShownForTemplates().count(key);
        else if (!c->HiddenForTemplates().empty())
            hide = c->HiddenForTemplates().count(key) != 0;
        else
            continue;
        const int mask = hide ? (c->GetHiddenMask() | kHideDocTemplate)
                              : (c->GetHiddenMask() & ~kHideDocTemplate);
        if (mask != c->GetHiddenMask()) {
            c->SetHiddenMask(mask);
            pending_ |= 1;
        }
    }
    if (CGVPFrameSite* receiver = GetOwnerSite()) {
        for (int i = 0; i < GetControlCount(); ++i) {
            CGVPControl* c = GetControl(i);
            // Pressed state 2 lasts only until the next idle pass.
            if (c->GetPressed() == 2) {
                c->SetPressed(0);
                pending_ |= 2;
            }
            if (c->GetFlags() & kFlagNoUpdate)
                continue;
            CGVPCommandBarCmdUI ui(this, i, unsigned(c->GetID()));
            // When the receiver does not update the item itself, a nonzero ID is enabled only if a
            // handler exists, or always in customize mode.
            if (!receiver->DoUpdate(ui, false) && c->GetID() != 0)
                ui.Enable(IsCustomizeMode() || receiver->HasHandler(ui.Id()));
        }
    }
    // The redraw bit is flushed before the layout bit, and each bit is cleared before its work is
    // done.
    if (pending_ & 2) {
        update();
        pending_ &= ~2;
    }
    if (pending_ & 1) {
        pending_ &= ~1;
        DelayLayout();
    }
}

void CGVPCommandBarCmdUI::Enable(bool on) {
    // enableChanged records that Enable was called, even when the control already had that state.
    enableChanged = true;
    CGVPControl* c = bar_->GetControl(index_);
    if (c && c->GetEnabled() != on)
        c->SetEnabled(on);
}

void CGVPCommandBarCmdUI::SetText(const QString& text) {
    // What the item shows follows its handler; a shortcut after a tab goes to its own column.
    CGVPControl* c = bar_->GetControl(index_);
    if (!c)
        return;
    // Caption and shortcut are snapshotted so that a redraw is scheduled only when either visibly
    // changed.
    const QString before = c->GetCaption();
    const QString shortcut = c->GetShortcutText();
    if (text.contains(QLatin1Char('\t')))
        c->SetCaptionWithShortcut(text);
    else
        c->SetCaption(text);
    if (c->GetCaption() != before || c->GetShortcutText() != shortcut)
        bar_->DelayRedraw();
}

void CGVPCommandBarCmdUI::SetCheck(int state) {
    CGVPControl* c = bar_->GetControl(index_);
    // A redraw is scheduled only when the check state actually changes.
    if (c && c->GetCheckState() != state) {
        c->SetChecked(state);
        bar_->DelayRedraw();
    }
}

// --- painting and mouse ---------------------------------------------------------------------

void CGVPCommandBar::paintEvent(QPaintEvent*) {
    QPainter screen(this);
    // DrawCommandBar paints through the buffer's painter, not directly through the screen painter.
    CGVPBufferDC buffer(screen, rect());
    DrawCommandBar(buffer.dc());
}

// Starts a press on a control: it is selected and pressed, then held in clickControl_ until the
// button is released. clickMoved_ and clickLast_ record where the pointer was last seen.
void CGVPCommandBar::StartClickLoop(CGVPControl* control) {
    SetSelected(control->GetIndex(), false);
    control->SetPressed(1);
    update();
    clickControl_ = GVPRef<CGVPControl>(control);
    clickMoved_ = false;
    clickLast_ = QPoint();
}

void CGVPCommandBar::ClickLoopMove(QPoint point) {
    CGVPControl* c = clickControl_.get();
    clickMoved_ = true;
    clickLast_ = point;
    // Selection follows the pointer in and out of the control's rect, so the press shows as
    // released while the pointer is outside.
    const int state = c->GetRect().contains(point) ? 1 : 0;
    if (c->GetSelected() != state) {
        c->SetSelected(state);
        update();
    }
}

void CGVPCommandBar::ClickLoopRelease(QPoint point) {
    // The local reference keeps the control alive after clickControl_ is cleared, and clearing it
    // first ends the loop before Execute runs.
    GVPRef<CGVPControl> c = clickControl_;
    GVPRef<CGVPCommandBar> hold(this);
    clickControl_.reset();
    // If the pointer never moved, the release point decides whether the click counts.
    if (!clickMoved_)
        clickLast_ = point;
    // The command runs only if the pointer is released inside the control while it is still shown
    // as selected.
    const bool qualifies = c->GetSelected() != 0 && c->GetRect().contains(clickLast_);
    if (c->GetSelected())
        c->SetSelected(0);
    SetSelected(-1);
    c->SetPressed(0);
    update();
    if (qualifies)
        c->Execute();
}

void CGVPCommandBar::OnMouseMoveAt(QPoint point) {
    if (IsCustomizeMode())
        return;
    auto* mm = CGVPMouseManager::GetMouseManager();
    if (InClickLoop()) {
        ClickLoopMove(point);
        return;
    }
    if (mm->IsTrackedLock(this) || mm->IsLocked())
        return;
    // While tracking, moving off every control keeps the current selection, except on a popup bar
    // with no submenu open, where the selection clears.
    int index = (tracking_ && !(type_ == gvpBarTypePopup && popuped_ == -1)) ? selected_ : -1;
    if (CGVPControl* c = controls_->HitTest(point)) {
        index = c->GetIndex();
        // Leave tracking is requested only after the pointer lands on a control.
        mm->TrackMouseLeave(this);
        c->OnMouseMove(point);
    }
    SetSelected(index, false);
}

void CGVPCommandBar::OnMouseLeave() {
    if (InClickLoop())
        return;
    auto* mm = CGVPMouseManager::GetMouseManager();
    if (mm->IsLocked())
        return;
    // Applies the same rule as mouse moves: a tracking bar keeps its selection on leave unless it
    // is a popup with nothing opened.
    if (!tracking_ || (type_ == gvpBarTypePopup && popuped_ == -1))
        SetSelected(-1);
}

void CGVPCommandBar::OnLButtonDownAt(QPoint point) {
    ignoreButtonUp_ = false;
    if (CGVPControl* c = controls_->HitTest(point)) {
        // In customize mode, presses are ignored on a non-customizable bar and on controls flagged
        // not movable.
        if (IsCustomizeMode() && (!IsCustomizable() || (c->GetFlags() & kFlagNoMovable)))
            return;
        GVPRef<CGVPControl> hold(c);
        c->OnClick(false, point);
    }
}

void CGVPCommandBar::OnLButtonUpAt(QPoint point) {
    if (InClickLoop()) {
        ClickLoopRelease(point);
        return;
    }
    // ignoreButtonUp_ is cleared on each left press and on every real tracking change, and while
    // set it swallows the matching release.
    if (IsCustomizeMode() || ignoreButtonUp_)
        return;
    if (CGVPControl* c = controls_->HitTest(point)) {
        GVPRef<CGVPControl> hold(c);
        c->OnLButtonUp(point);
    }
}

void CGVPCommandBar::OnLButtonDblClkAt(QPoint point) {
    if (CGVPControl* c = controls_->HitTest(point)) {
        GVPRef<CGVPControl> hold(c);
        c->OnLButtonDblClk(point);
    }
}

void CGVPCommandBar::OnRButtonDownAt(QPoint) {}

void CGVPCommandBar::OnRButtonUpAt(QPoint point) {
    if (IsCustomizeMode())
        return;
    if (CGVPControl* c = controls_->HitTest(point))
        c->OnRButtonUp(point);
}

void CGVPCommandBar::mouseMoveEvent(QMouseEvent* e) {
    OnMouseMoveAt(e->position().toPoint());
}

void CGVPCommandBar::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        OnLButtonDownAt(e->position().toPoint());
    else if (e->button() == Qt::RightButton)
        OnRButtonDownAt(e->position().toPoint());
}

void CGVPCommandBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        OnLButtonUpAt(e->position().toPoint());
    else if (e->button() == Qt::RightButton)
        OnRButtonUpAt(e->position().toPoint());
}

void CGVPCommandBar::mouseDoubleClickEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        OnLButtonDblClkAt(e->position().toPoint());
}

void CGVPCommandBar::leaveEvent(QEvent*) {
    OnMouseLeave();
}

int GvpVirtualKey(int qtKey) {
    return platform::qt::VirtualKeyFromQtKey(qtKey);
}

QChar GvpKeyChar(int vk) {
    // Digits and capital letters map to themselves, numpad digits to '0'–'9' and the space key to
    // ' '. Any other key gives a null QChar.
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return QChar(vk);
    if (vk >= platform::qt::VK_NUMPAD0 && vk <= platform::qt::VK_NUMPAD9)
        return QChar('0' + vk - platform::qt::VK_NUMPAD0);
    if (vk == platform::qt::VK_SPACE)
        return QChar(' ');
    return QChar();
}
