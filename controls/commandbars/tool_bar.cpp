/*
 * Implements a dockable, floatable toolbar on top of CGVPCommandBar. LoadToolBar fills its
 * controls from a resource and, optionally, icon art; Create reparents it as a frameless tool
 * window or as a child widget. Layout comes from CalcDockingLayout when docked and from
 * CalcDynamicLayout when floating. Both measure with a painter on a 1x1 scratch image and lazily
 * add a built-in expand button, plus a hide button for floating bars, whose hidden masks are
 * raised during CalcDynamicSize so they take no room while the other controls are placed. Mouse
 * handlers pass drags, border resizes, double clicks and Escape to the dock context created by
 * EnableDocking, and send clicks on controls to the base class.
 */
#include "controls/commandbars/tool_bar.h"

#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/dock_bar.h"
#include "controls/commandbars/frame_site.h"
#include "controls/commandbars/image_manager.h"
#include "controls/commandbars/key_names.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/popup_bar.h"

#include <QCursor>
#include <QHelpEvent>
#include <QImage>
#include <QPainter>
#include <QToolTip>

namespace {
// Room, in pixels, reserved at the trailing end of a docked bar for the expand button: the right
// edge when horizontal, the bottom edge when vertical.
constexpr int kExpandReserve = 11;
}

// A new bar shows a gripper and has no position until it is docked or floated.
CGVPToolBar::CGVPToolBar() {
    styleFlags_ = kStyleGripper;
    type_ = gvpBarTypeNormal;
    position_ = gvpBarNone;
}

// Detaches from the dock bar, drops the toolbar's reference to the last expand popup and deletes
// the dock context it owns.
CGVPToolBar::~CGVPToolBar() {
    if (dockBar_)
        dockBar_->RemoveCommandBar(this);
    if (expandPopup_)
        expandPopup_->InternalRelease();
    delete dockContext_;
}

// The dock context is created on the first call only; later calls just replace the flags.
void CGVPToolBar::EnableDocking(int flags) {
    if (!dockContext_)
        dockContext_ = new CGVPDockContext(this);
    dockingFlags_ = flags;
}

// The control list and both built-in button pointers are reset before the resource lookup, so a
// missing resource leaves an empty bar, and the next layout creates the hide and expand buttons
// again.
bool CGVPToolBar::LoadToolBar(unsigned id, bool loadImages) {
    barId_ = id;
    controls_->RemoveAll();
    hideButton_ = nullptr;
    expandButton_ = nullptr;
    const GVPToolBarResource* res = CGVPResources::Instance().FindToolBar(id);
    if (!res)
        return false;
    // A zero id marks a separator: the next real control begins a group. For ids {10, 0, 11},
    // control 11 starts a group. Repeated zeros count once, and a trailing zero has no effect.
    bool group = false;
    CGVPFrameSite* site = GetSite();
    for (int i = 0; i < int(res->ids.size()); ++i) {
        unsigned cmd = res->ids[size_t(i)];
        if (cmd == 0) {
            group = true;
            continue;
        }
        int type = gvpControlButton;
        CGVPControl* control = nullptr;
        // The site may supply its own control or change the id and type; the values in info are
        // used only when OnCreateControl returns true.
        if (site) {
            GVP_CREATE_CONTROL_INFO info;
            info.nID = cmd;
            info.bToolBar = true;
            info.nIndex = i;
            info.pCommandBar = this;
            info.strCaption = title_;
            info.controlType = type;
            if (site->OnCreateControl(info)) {
                cmd = info.nID;
                type = info.controlType;
                control = info.pControl;
            }
        }
        // A control from the site is added as is; otherwise one is created from the type. Add may
        // return null, which the group step tolerates.
        if (control)
            controls_->AddControl(control, cmd);
        else
            control = controls_->Add(type, cmd);
        if (control && group)
            control->SetBeginGroup(true);
        group = false;
    }
    // Zero separator ids are passed along too, so ids and names stay parallel; a command with no
    // icon name gets an empty name.
    if (loadImages) {
        CGVPImageManager* im =
            commandBars_ ? commandBars_->GetImageManager() : GetGlobalImageManager();
        std::vector<unsigned> ids;
        std::vector<QString> names;
        for (unsigned cmd : res->ids) {
            ids.push_back(cmd);
            auto it = res->iconNames.find(cmd);
            names.push_back(it == res->iconNames.end() ? QString() : it->second);
        }
        if (!im || !im->SetIconsFromArt(ids, names, QSize(res->buttonWidth, res->buttonHeight)))
            return false;
        // A button width of 16 leaves imageSize_ as it is; for example, 24x24 buttons set
        // imageSize_ to 24x24.
        if (res->buttonWidth != 16)
            imageSize_ = QSize(res->buttonWidth, res->buttonHeight);
    }
    controls_->SaveOriginalControls();
    pending_ |= 1;
    return true;
}

// The reference keeps the bar alive while the steps below run, including RemoveToolBar, which can
// take a temporary bar out of its owner.
bool CGVPToolBar::SetVisible(bool visible) {
    GVPRef<CGVPCommandBar> hold(this);
    visible_ = visible;
    // Tracking is ended before hiding, so a hidden bar does not keep keyboard or menu tracking.
    if (!visible && tracking_)
        SetTrackingMode(0, true, false);
    setVisible(visible);
    // Only a docked bar affects the frame's layout, so only a docked bar asks the site for a
    // delayed recalculation.
    if (position_ != gvpBarFloating)
        if (CGVPFrameSite* site = GetSite())
            site->DelayRecalcLayout();
    if (!visible && temporary_ && commandBars_)
        commandBars_->RemoveToolBar(this);
    return true;
}

// Values 0 to 3 dock the bar to a side, gvpBarFloating floats it, and any other value, or having
// no command bars, returns false.
bool CGVPToolBar::SetPosition(int position) {
    if (!commandBars_)
        return false;
    if (position >= 0 && position <= 3)
        return commandBars_->DockCommandBar(this, position);
    if (position == gvpBarFloating)
        return commandBars_->FloatCommandBar(this);
    return false;
}

// A floating bar reopens at the dock context's last float position, or at (100,100) if there is
// none; it is sized before it is moved and shown. A docked bar is reparented only if it is
// currently a top-level window.
bool CGVPToolBar::Create(QWidget* site, bool floating) {
    if (floating) {
        const QPoint pos = (dockContext_ && dockContext_->hasFloatPos) ? dockContext_->lastFloatPos
                                                                       : QPoint(100, 100);
        setParent(site, Qt::Tool | Qt::FramelessWindowHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
        position_ = gvpBarFloating;
        FitFloating();
        move(pos);
        if (visible_)
            show();
    } else if (isWindow()) {
        setParent(site, Qt::Widget);
        if (visible_)
            show();
    }
    return true;
}

// Commits a horizontal layout at the remembered width and resizes the window to match it.
void CGVPToolBar::FitFloating() {
    const QSize size = CalcDynamicLayout(-1, LM_MRUWIDTH | LM_HORZ | LM_COMMIT);
    resize(size);
}

void CGVPToolBar::DelayLayout() {
    if (position_ == gvpBarFloating) {
        FitFloating();
    } else if (CGVPFrameSite* site = GetSite()) {
        site->DelayRecalcLayout();
    }
    update();
}

// Tab ends tracking and is consumed (returns 0) only when none of the low five docking flag bits
// are set; every other key goes to the base class.
int CGVPToolBar::OnHookKeyDown(int vk) {
    if (!(dockingFlags_ & 0x1F) && vk == gvpkey::Tab) {
        SetTrackingMode(0, true, false);
        return 0;
    }
    return CGVPCommandBar::OnHookKeyDown(vk);
}

// Margins come from the theme, or 2 on each side without one; the gripper adds its width on the
// left and its height on the top. For example, margins of 2 with an 8x0 gripper give a left margin
// of 10.
QSize CGVPToolBar::CalcDockingLayout(int length, int mode, int minimum) {
    CGVPPaintManager* pm = GetPaintManager();
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&scratch);
    if (pm)
        dc.setFont(pm->GetControlFont(this, false));
    QMargins border = pm ? pm->GetCommandBarBorders(this) : QMargins(2, 2, 2, 2);
    if ((styleFlags_ & kStyleGripper) && pm) {
        const QSize g = pm->DrawCommandBarGripper(dc, this, false);
        border.setLeft(border.left() + g.width());
        border.setTop(border.top() + g.height());
    }
    // The hide button belongs to the floating title strip, so it stays hidden while docked.
    if (hideButton_)
        hideButton_->SetHiddenMask(hideButton_->GetHiddenMask() | kHideGeneric);
    const bool always =
        commandBars_ ? commandBars_->GetCommandBarsOptions()->bShowExpandButtonAlways : true;
    const bool horizontal = mode & LM_HORZDOCK;
    QSize size;
    // Menu bars, and bars with no docking flags, get no expand button.
    if (type_ != gvpBarTypeMenuBar && dockingFlags_) {
        if (!expandButton_) {
            expandButton_ = new CGVPControlExpandButton;
            controls_->AddControl(expandButton_, 9400, QString(), -1, true);
        }
        expandButton_->SetHiddenMask(expandButton_->GetHiddenMask() | kHideGeneric);
        QMargins reserved = border;
        if (horizontal)
            reserved.setRight(reserved.right() + kExpandReserve);
        else
            reserved.setBottom(reserved.bottom() + kExpandReserve);
        // Three cases. If the button is always shown, space is always reserved. On a committed
        // layout, the bar is laid out without the reserve first and redone with it only if some
        // control was wrapped away (its mask equals exactly kHideWrap). When only measuring, the
        // full size is widened to at least the one-unit size plus the reserve: full width 35 with
        // least width 30 gives 41, while full width 200 stays 200.
        if (always) {
            size = controls_->CalcDynamicSize(&dc, length, mode, reserved, minimum);
        } else if (mode & LM_COMMIT) {
            size = controls_->CalcDynamicSize(&dc, length, mode, border, minimum);
            bool hidden = false;
            for (int i = 0; i < GetControlCount(); ++i)
                hidden |= GetControl(i)->GetHiddenMask() == kHideWrap;
            if (hidden)
                size = controls_->CalcDynamicSize(&dc, length, mode, reserved, minimum);
        } else {
            const QSize full = controls_->CalcDynamicSize(&dc, length, mode, border, minimum);
            const QSize least = controls_->CalcDynamicSize(&dc, 1, mode, border, minimum);
            size = full;
            if (horizontal)
                size.setWidth(std::max(full.width(), least.width() + kExpandReserve));
            else
                size.setHeight(std::max(full.height(), least.height() + kExpandReserve));
        }
        // The button is shown again after measuring. On a commit, the theme is called with draw
        // false and the final size so it can place the button.
        expandButton_->SetHiddenMask(expandButton_->GetHiddenMask() & ~(kHideGeneric | kHideWrap));
        if (pm && (mode & LM_COMMIT))
            pm->DrawSpecialControl(dc, gvpButtonExpandToolbar, expandButton_, this, false, size,
                                   expandButton_->HasHiddenControls());
    } else {
        size = controls_->CalcDynamicSize(&dc, length, mode, border, minimum);
    }
    return size;
}

// Top margin is the title height plus 4 (20 for a 16-pixel title), with 3 on the other sides; menu
// bars get no title buttons.
QSize CGVPToolBar::CalcDynamicLayout(int length, int mode) {
    CGVPPaintManager* pm = GetPaintManager();
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&scratch);
    if (pm)
        dc.setFont(pm->GetControlFont(this, false));
    const int title = pm ? pm->DrawCommandBarGripper(dc, this, false).height() : 16;
    const QMargins border(3, title + 4, 3, 3);
    if (type_ != gvpBarTypeMenuBar) {
        if (!hideButton_) {
            hideButton_ = new CGVPControlButtonHide;
            controls_->AddControl(hideButton_, 9401, QString(), -1, true);
        }
        if (!expandButton_) {
            expandButton_ = new CGVPControlExpandButton;
            controls_->AddControl(expandButton_, 9400, QString(), -1, true);
        }
        hideButton_->SetHiddenMask(hideButton_->GetHiddenMask() | kHideGeneric);
        expandButton_->SetHiddenMask(expandButton_->GetHiddenMask() | kHideGeneric);
    }
    const QSize size = controls_->CalcDynamicSize(&dc, length, mode, border, 0);
    // Both buttons are title-sized squares aligned to the right. For width 120 and title 16, right
    // is 117, the hide button sits at x 101 and the expand button at x 85, since 117 - 32 > 3. If
    // the expand button does not fit, or is not always shown, it stays generically hidden.
    if (type_ != gvpBarTypeMenuBar) {
        const int right = size.width() - 3;
        hideButton_->SetRect(QRect(right - title, 3, title, title));
        hideButton_->SetHiddenMask(hideButton_->GetHiddenMask() & ~(kHideGeneric | kHideWrap));
        const bool always =
            commandBars_ ? commandBars_->GetCommandBarsOptions()->bShowExpandButtonAlways : true;
        if (always && right - 2 * title > 3) {
            expandButton_->SetRect(QRect(right - 2 * title, 3, title, title));
            expandButton_->SetHiddenMask(expandButton_->GetHiddenMask() &
                                         ~(kHideGeneric | kHideWrap));
        }
    }
    return size;
}

// builtIn_ and temporary_ are copied only from another toolbar; the button pointers are cleared so
// the next layout creates them again in this bar.
void CGVPToolBar::Copy(const CGVPCommandBar* from, bool recursive) {
    CGVPCommandBar::Copy(from, recursive);
    if (auto* t = dynamic_cast<const CGVPToolBar*>(from)) {
        builtIn_ = t->builtIn_;
        temporary_ = t->temporary_;
    }
    hideButton_ = nullptr;
    expandButton_ = nullptr;
}

void CGVPToolBar::DrawCommandBar(QPainter& dc) {
    CGVPCommandBar::DrawCommandBar(dc);
}

// Returns no tip while the mouse manager is locked or tracking this bar, in tracking mode 2 on a
// non-popup bar, or when screen tips are off. The site may rewrite the text, and an empty result
// gets no shortcut. Otherwise a shortcut found for the command is appended, giving, say, "Save
// (Ctrl+S)".
QString CGVPToolBar::TooltipAt(QPoint point) const {
    auto* mm = CGVPMouseManager::GetMouseManager();
    if (mm->IsTrackedLock(this) || mm->IsLocked() || (tracking_ == 2 && type_ != gvpBarTypePopup))
        return QString();
    if (commandBars_ && !commandBars_->GetCommandBarsOptions()->bToolBarScreenTips)
        return QString();
    CGVPControl* c = controls_->HitTest(point);
    if (!c)
        return QString();
    QString text = c->GetTooltip();
    if (const CGVPFrameSite* site = GetSite())
        text = site->ControlTooltip(unsigned(c->GetID()), text);
    if (text.isEmpty())
        return text;
    if (commandBars_ && commandBars_->GetCommandBarsOptions()->bToolBarAccelTips) {
        QString shortcut;
        const GVPAcceleratorTable* table = GetSite() ? GetSite()->GetAccelerators() : nullptr;
        if (CGVPShortcutManager::FindShortcut(unsigned(c->GetID()), shortcut, table))
            text += " (" + shortcut + ")";
    }
    return text;
}

// Floating bars only: a 3-pixel band on each edge. Top and bottom are tested first, so corners
// count as top or bottom; point (1,1) gives 12. The codes are passed to StartResize, and 0 means
// no border.
int CGVPToolBar::HitTestBorder(QPoint p) const {
    if (position_ != gvpBarFloating)
        return 0;
    if (p.y() < 3)
        return 12;
    if (p.y() >= height() - 3)
        return 15;
    if (p.x() < 3)
        return 10;
    if (p.x() >= width() - 3)
        return 11;
    return 0;
}

// Tooltip events are always consumed; an empty tip hides one already showing. Escape during a dock
// drag cancels the drag instead of reaching the base class.
bool CGVPToolBar::event(QEvent* e) {
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = TooltipAt(help->pos());
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    if (e->type() == QEvent::KeyPress && dockContext_ && dockContext_->IsTracking()) {
        if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
            dockContext_->OnCancel();
            return true;
        }
    }
    return CGVPCommandBar::event(e);
}

// A floating bar is raised first. A click on a control goes to the base class; a click elsewhere
// ends tracking, then starts a border resize or a drag, but only if the bar has a dock context and
// docking flags.
void CGVPToolBar::OnLButtonDownAt(QPoint point) {
    if (position_ == gvpBarFloating)
        raise();
    if (controls_->HitTest(point)) {
        CGVPCommandBar::OnLButtonDownAt(point);
        return;
    }
    if (tracking_)
        SetTrackingMode(0, true, false);
    if (!dockContext_ || !(dockingFlags_ & 0x1F))
        return;
    if (const int hit = HitTestBorder(point))
        dockContext_->StartResize(hit, mapToGlobal(point));
    else
        dockContext_->StartDrag(mapToGlobal(point));
}

// While the dock context tracks, it alone receives moves and the base class is skipped. Otherwise
// a floating bar outside a click loop sets a resize cursor over its borders.
void CGVPToolBar::OnMouseMoveAt(QPoint point) {
    if (dockContext_ && dockContext_->IsTracking()) {
        dockContext_->OnMove(mapToGlobal(point));
        return;
    }
    if (position_ == gvpBarFloating && !InClickLoop()) {
        switch (HitTestBorder(point)) {
        case 10:
        case 11:
            setCursor(Qt::SizeHorCursor);
            break;
        case 12:
        case 15:
            setCursor(Qt::SizeVerCursor);
            break;
        default:
            unsetCursor();
        }
    }
    CGVPCommandBar::OnMouseMoveAt(point);
}

// A release that ends a dock drag or resize is not passed to the base class.
void CGVPToolBar::OnLButtonUpAt(QPoint point) {
    if (dockContext_ && dockContext_->IsTracking()) {
        dockContext_->OnRelease();
        return;
    }
    CGVPCommandBar::OnLButtonUpAt(point);
}

// A double click on empty space goes to the dock context; one on a control goes to the base class.
void CGVPToolBar::OnLButtonDblClkAt(QPoint point) {
    if (controls_->HitTest(point)) {
        CGVPCommandBar::OnLButtonDblClkAt(point);
        return;
    }
    if (dockContext_)
        dockContext_->OnDoubleClick();
}

// No context menu in customize mode. Tracking and the selection are cleared and the bar is
// repainted before the menu opens at the click's global position.
void CGVPToolBar::OnRButtonDownAt(QPoint point) {
    if (!commandBars_ || IsCustomizeMode())
        return;
    GVPRef<CGVPCommandBar> hold(this);
    if (tracking_)
        SetTrackingMode(0, true, false);
    SetSelected(-1);
    update();
    commandBars_->ContextMenu(mapToGlobal(point));
}

// --- hide and expand buttons ----------------------------------------------------------------

CGVPToolBar::CGVPControlButtonHide::CGVPControlButtonHide() {
    // The hide button is skipped by focus, is not updated and cannot be moved.
    SetFlags(kFlagSkipFocus | kFlagNoUpdate | kFlagNoMovable);
}

// Mouse tracking ends before the bar hides; the reference keeps the bar alive if SetVisible
// removes a temporary bar.
void CGVPToolBar::CGVPControlButtonHide::Execute() {
    auto* bar = dynamic_cast<CGVPToolBar*>(GetParent());
    if (!bar)
        return;
    GVPRef<CGVPCommandBar> hold(bar);
    CGVPMouseManager::GetMouseManager()->EndTracking();
    bar->SetVisible(false);
}

// The size is whatever rect CalcDynamicLayout assigned with SetRect, not a measured value.
QSize CGVPToolBar::CGVPControlButtonHide::GetSize(QPainter&) {
    return GetRect().size();
}

void CGVPToolBar::CGVPControlButtonHide::Draw(QPainter& dc) {
    if (CGVPPaintManager* pm = GetPaintManager())
        pm->DrawSpecialControl(dc, gvpButtonHideFloating, this, GetParent(), true);
}

CGVPToolBar::CGVPControlExpandButton::CGVPControlExpandButton() {
    SetType(gvpControlButtonPopup);
    SetFlags(kFlagPopupRight | kFlagNoUpdate | kFlagNoMovable);
}

// True if any control on the parent bar has a hidden mask equal to exactly kHideWrap, meaning it
// was hidden only by wrapping.
bool CGVPToolBar::CGVPControlExpandButton::HasHiddenControls() const {
    CGVPCommandBar* bar = GetParent();
    if (!bar)
        return false;
    for (int i = 0; i < bar->GetControlCount(); ++i)
        if (bar->GetControl(i)->GetHiddenMask() == kHideWrap)
            return true;
    return false;
}

// The popup is rebuilt before the base class opens it, so its contents match the current wrapping.
bool CGVPToolBar::CGVPControlExpandButton::SetPopuped(bool open) {
    auto* bar = dynamic_cast<CGVPToolBar*>(GetParent());
    if (open && bar)
        bar->OpenExpandPopup(this);
    return CGVPControlPopup::SetPopuped(open);
}

// As with the hide button, the size is the rect the layout assigned.
QSize CGVPToolBar::CGVPControlExpandButton::GetSize(QPainter&) {
    return GetRect().size();
}

// Chooses the floating or docked look from the parent's current position and passes the parent's
// full size.
void CGVPToolBar::CGVPControlExpandButton::Draw(QPainter& dc) {
    CGVPPaintManager* pm = GetPaintManager();
    CGVPCommandBar* bar = GetParent();
    if (!pm || !bar)
        return;
    const int kind =
        bar->GetPosition() == gvpBarFloating ? gvpButtonExpandFloating : gvpButtonExpandToolbar;
    pm->DrawSpecialControl(dc, kind, this, bar, true, bar->size(), HasHiddenControls());
}

// The site may provide the popup; a bar it returns that is not a popup bar is released. The
// fallback is a non-customisable CGVPPopupToolBar.
void CGVPToolBar::OpenExpandPopup(CGVPControlExpandButton* button) {
    CGVPPopupBar* popup = nullptr;
    if (CGVPFrameSite* site = GetSite()) {
        GVP_CREATE_COMMANDBAR_INFO info;
        info.bExpandBar = true;
        info.strCaption = title_;
        info.nID = barId_;
        if (site->OnCreateCommandBar(info))
            popup = dynamic_cast<CGVPPopupBar*>(info.pCommandBar);
        if (!popup && info.pCommandBar)
            info.pCommandBar->InternalRelease();
    }
    if (!popup) {
        popup = new CGVPPopupToolBar;
        popup->SetCommandBars(commandBars_);
        popup->SetCustomizable(false);
    }
    // Clones come from every bar in this bar's dock row, not just this one; an undocked bar has an
    // empty row, so it gives none. The clones are unhidden, and their group breaks are dropped.
    std::vector<CGVPToolBar*> row;
    if (dockBar_)
        row = dockBar_->GetRowBars(dockBar_->FindBar(this));
    for (CGVPToolBar* bar : row)
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            CGVPControl* c = bar->GetControl(i);
            if (c->GetHiddenMask() != kHideWrap)
                continue;
            CGVPControl* copy = popup->GetControls()->InsertClone(c, -1, false);
            copy->SetHiddenMask(0);
            copy->SetBeginGroup(false);
        }
    const bool always =
        commandBars_ ? commandBars_->GetCommandBarsOptions()->bShowExpandButtonAlways : true;
    const bool customizable = commandBars_ && commandBars_->IsCustomizable();
    // The entry's separator is added only if clones precede it, since the count already includes
    // the entry itself.
    if (always || customizable) {
        CGVPControl* entry = popup->GetControls()->Add(gvpControlPopup, 0);
        entry->SetCaption(CGVPResources::Instance().String(9300));
        if (popup->GetControlCount() > 1)
            entry->SetBeginGroup(true);
        auto* sub = static_cast<CGVPControlPopup*>(entry)->GetCommandBar();
        if (sub) {
            // One item per bar in the row, or this bar alone when it is not docked.
            std::vector<CGVPToolBar*> bars = row.empty() ? std::vector<CGVPToolBar*>{this} : row;
            for (CGVPToolBar* bar : bars) {
                CGVPControl* item = sub->GetControls()->Add(gvpControlPopup, 0);
                item->SetCaption(bar->GetTitle());
                item->SetFlags(kFlagNoUpdate);
                // The list of buttons to add or remove needs customisation, which no frame
                // of this system offers.
                item->SetEnabled(customizable && bar->IsBuiltIn() && bar->IsCustomizable());
            }
        }
    }
    // When the expand button is not always shown, the popup remembers a width of 150.
    if (!always)
        popup->SetRememberedWidth(150);
    // The button takes the popup, then the creating reference is dropped. The previous popup is
    // released before expandPopup_ takes its own reference to the new one.
    button->SetCommandBar(popup);
    popup->InternalRelease();
    if (expandPopup_)
        expandPopup_->InternalRelease();
    expandPopup_ = popup;
    expandPopup_->InternalAddRef();
}
