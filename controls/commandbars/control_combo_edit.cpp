/*
 * Implements text fields hosted on command bars: an edit control, a combo box with an optional
 * editable field, and the popup bar that shows a combo's drop-down list. Each field is a CGVPEdit
 * line edit created with its control but parented to the bar, placed and shown only when the bar
 * gives the control a rect; until then the text lives in the control's text_ cache. Focus entering
 * a field puts its bar into tracking with the control selected, locks mouse-move handling and
 * makes the control the bar's keyboard target; focus leaving unlocks and tells the bar. The
 * drop-down list moves its current row with the mouse and keys, mirrors that row into the combo,
 * and executes the combo on a click or Return.
 */
#include "controls/commandbars/control_combo_edit.h"

#include "controls/commandbars/colors.h"
#include "controls/commandbars/command_bar.h"
#include "controls/commandbars/frame_site.h"
#include "controls/commandbars/paint_manager.h"
#include "platform/qt/clipboard_offer.h"
#include "platform/qt/virtual_keys.h"

#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPainter>
#include <QTimer>

namespace {

// The field's window sits inside the control, right of its caption.
QRect FieldRect(const QRect& r, int labelWidth, int rightInset) {
    // Four pixels right of the label, three in from top and bottom. Example: rect (10,20,100,22),
    // label 30, inset 3 gives left 44, top 23, right 107, bottom 39, so (44,23,63,16); negative
    // sizes clamp to 0.
    const int left = r.left() + labelWidth + 4, top = r.top() + 3;
    const int right = r.left() + r.width() - rightInset, bottom = r.top() + r.height() - 3;
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

void PlaceField(CGVPEdit* edit, CGVPControl* control, const QRect& field, const QString& text,
                bool visible) {
    CGVPCommandBar* bar = control->GetParent();
    // An unattached control has nowhere to put its field.
    if (!bar)
        return;
    // True when the edit already had a parent before this call; the given text is pushed only on
    // first placement, so later placements keep what was typed.
    const bool created = edit->parentWidget() != nullptr;
    // Reparenting also sets the font to the paint manager's control font for that bar.
    if (edit->parentWidget() != bar) {
        edit->setParent(bar);
        if (CGVPPaintManager* pm = control->GetPaintManager())
            edit->setFont(pm->GetControlFont(bar, false));
    }
    if (!created && !text.isEmpty())
        edit->setText(text);
    edit->setEnabled(control->GetEnabled());
    edit->setGeometry(field);
    edit->setVisible(visible);
}

} // namespace

// --- edit window ----------------------------------------------------------------------------

CGVPEdit::CGVPEdit(CGVPControl* owner) : owner_(owner) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
}

void CGVPEdit::focusInEvent(QFocusEvent* event) {
    // Read before the base handler; when Qt already reports this edit as focused, no previous
    // widget is passed and OnSetFocus falls back to the bar's site window. The owner is told by
    // its dynamic type.
    QWidget* old = QApplication::focusWidget() == this ? nullptr : QApplication::focusWidget();
    if (auto* edit = dynamic_cast<CGVPControlEdit*>(owner_))
        edit->OnSetFocus(old);
    else if (auto* combo = dynamic_cast<CGVPControlComboBox*>(owner_))
        combo->OnSetFocus(old);
    QLineEdit::focusInEvent(event);
    // Posted, so that the click that brought the focus does not undo the selection.
    QTimer::singleShot(0, this, [this] { selectAll(); });
}

void CGVPEdit::focusOutEvent(QFocusEvent* event) {
    // Base handling first, then the owner unlocks the mouse and tells the bar.
    QLineEdit::focusOutEvent(event);
    if (auto* edit = dynamic_cast<CGVPControlEdit*>(owner_))
        edit->OnKillFocus();
    else if (auto* combo = dynamic_cast<CGVPControlComboBox*>(owner_))
        combo->OnKillFocus();
}

void CGVPEdit::mouseMoveEvent(QMouseEvent* event) {
    QLineEdit::mouseMoveEvent(event);
    // Mapped into the bar's coordinates so the bar's hover tracking continues while the pointer is
    // over the field.
    if (owner_ && owner_->GetParent())
        owner_->GetParent()->OnMouseMoveAt(mapTo(owner_->GetParent(), event->position().toPoint()));
}

void CGVPEdit::keyPressEvent(QKeyEvent* event) {
    // Reached only when no frame took the key first.
    if (owner_ && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        // Holds the owner alive across any command its OnClick runs.
        GVPRef<CGVPControl> hold(owner_);
        owner_->OnClick(true, QPoint());
        return;
    }
    if (owner_ && event->key() == Qt::Key_Escape && owner_->GetParent()) {
        // Escape leaves the bar's tracking mode (mode 0) instead of reaching the line edit.
        owner_->GetParent()->SetTrackingMode(0, true, false);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

bool CGVPEdit::OnUpdateCommand(unsigned id, platform::qt::CommandUi& ui) {
    // Returns true only for the three ids that OnCommand maps to copy, cut and paste: the first
    // two enable when text is selected, the third when the clipboard offers text. Other ids return
    // false for the caller to route elsewhere.
    switch (id) {
    case 57634:
    case 57635:
        ui.Enable(hasSelectedText());
        return true;
    case 57637:
        ui.Enable(platform::qt::ClipboardOffersText());
        return true;
    default:
        return false;
    }
}

bool CGVPEdit::OnCommand(unsigned id) {
    switch (id) {
    case 57634:
        copy();
        return true;
    case 57635:
        cut();
        return true;
    case 57637:
        platform::qt::PasteInto(*this);
        return true;
    default:
        return false;
    }
}

// --- edit control ---------------------------------------------------------------------------

CGVPControlEdit::CGVPControlEdit() {
    SetType(gvpControlEdit);
    // The field is created without a parent; it is placed on the bar by SetRect.
    edit_ = new CGVPEdit(this);
}

CGVPControlEdit::~CGVPControlEdit() {
    // Releases the mouse lock if the field still held focus. ClearOwner detaches the edit first so
    // any handler reached while it is deleted has no owner to call back.
    if (locked_)
        CGVPMouseManager::GetMouseManager()->UnlockMouseMove();
    edit_->ClearOwner();
    delete edit_;
}

QString CGVPControlEdit::GetEditText() {
    // Once placed, the widget's text refreshes the cache; before that the cached text is returned.
    if (edit_->parentWidget())
        text_ = edit_->text();
    return text_;
}

void CGVPControlEdit::SetEditText(const QString& text) {
    // Once placed and different, the widget gets the text; otherwise only the cache is written.
    if (edit_->parentWidget() && edit_->text() != text)
        edit_->setText(text);
    else
        text_ = text;
}

void CGVPControlEdit::SetEnabled(bool on) {
    CGVPControl::SetEnabled(on);
    edit_->setEnabled(on);
    RedrawParent();
}

void CGVPControlEdit::SetHiddenMask(int mask) {
    CGVPControl::SetHiddenMask(mask);
    // The field is shown only when no hidden bit is set; an unplaced field is left alone.
    if (edit_->parentWidget())
        edit_->setVisible(mask == 0);
    RequestParentLayout();
}

void CGVPControlEdit::OnCalcDynamicSize(int mode) {
    // Vertical docking adds the docking-position bit, anything else removes it; other bits are
    // kept. Example: mask 0 with LM_VERTDOCK gives 4, and back to 0 when docked horizontally.
    const int mask = (mode & LM_VERTDOCK) ? (GetHiddenMask() | kHideDockingPosition)
                                          : (GetHiddenMask() & ~kHideDockingPosition);
    if (mask != GetHiddenMask())
        SetHiddenMask(mask);
}

void CGVPControlEdit::SetRect(const QRect& rect) {
    // Skipped only when the rect is unchanged and the field already sits on the current parent, so
    // a move to another bar still places it again.
    if (rect == GetRect() && edit_->parentWidget() && edit_->parentWidget() == GetParent())
        return;
    CGVPControl::SetRect(rect);
    PlaceField(edit_, this, FieldRect(rect, labelWidth_, 3), text_, GetHiddenMask() == 0);
}

bool CGVPControlEdit::SetSelected(int state) {
    if (!CGVPControl::SetSelected(state))
        return false;
    // When deselected while the field has focus, focus returns to the bar's saved focus window, or
    // is cleared if none was saved.
    if (state == 0 && edit_->hasFocus() && GetParent()) {
        if (QWidget* back = GetParent()->GetFocusWindow())
            back->setFocus();
        else
            edit_->clearFocus();
        RedrawParent();
    }
    return true;
}

void CGVPControlEdit::OnClick(bool keyboard, QPoint) {
    if (IsCustomizeMode())
        return;
    // Keyboard activation while the field has focus runs the command; otherwise an enabled, placed
    // field takes focus. Customize mode ignores both.
    if (keyboard && edit_->hasFocus()) {
        Execute();
        return;
    }
    if (GetEnabled() && edit_->parentWidget())
        edit_->setFocus(Qt::MouseFocusReason);
}

void CGVPControlEdit::OnMouseHover() {
    // While mouse movement is locked, as it is when a field has focus, hovering does not close the
    // bar's popup.
    if (CGVPMouseManager::GetMouseManager()->IsLocked())
        return;
    CGVPControl::OnMouseHover();
}

int CGVPControlEdit::OnHookKeyDown(int) {
    return 2;
}

void CGVPControlEdit::OnSetFocus(QWidget* oldFocus) {
    CGVPCommandBar* bar = GetParent();
    if (!bar)
        return;
    // Keeps the bar alive through the calls below.
    GVPRef<CGVPCommandBar> hold(bar);
    // The widget to return focus to is saved only when none is saved yet: the previous focus, else
    // the bar's site window.
    if (!bar->GetFocusWindow()) {
        QWidget* back = oldFocus;
        if (!back && bar->GetSite())
            back = bar->GetSite()->SiteWindow();
        bar->SetFocusWindow(back);
    }
    // Closes any open popup, enters tracking mode and selects this control, so the bar treats the
    // focused field as its current item.
    bar->SetPopuped(-1);
    bar->SetTrackingMode(1, false, false);
    bar->SetSelected(GetIndex(), true);
    // The locked_ guard keeps one lock per control, matched by one unlock in OnKillFocus or the
    // destructor.
    if (!locked_) {
        CGVPMouseManager::GetMouseManager()->LockMouseMove();
        locked_ = true;
    }
    bar->SetKeyboardTarget(this);
}

void CGVPControlEdit::OnKillFocus() {
    if (locked_) {
        CGVPMouseManager::GetMouseManager()->UnlockMouseMove();
        locked_ = false;
    }
    if (GetParent())
        GetParent()->FieldLostFocus(this);
}

void CGVPControlEdit::Copy(const CGVPControl* from, bool recursive) {
    // The source's text comes from its live widget, refreshing its cache on the way; control
    // fields are copied before the base fields.
    if (auto* e = dynamic_cast<const CGVPControlEdit*>(from)) {
        width_ = e->width_;
        text_ = const_cast<CGVPControlEdit*>(e)->GetEditText();
        showLabel_ = e->showLabel_;
    }
    CGVPControl::Copy(from, recursive);
}

// --- combo box ------------------------------------------------------------------------------

CGVPControlComboBox::CGVPControlComboBox() {
    SetType(gvpControlComboBox);
    // The list bar is attached to the combo as its command bar; InternalRelease then drops the
    // creation reference.
    auto* list = new CGVPControlComboBoxList;
    SetCommandBar(list);
    list->InternalRelease();
}

CGVPControlComboBox::~CGVPControlComboBox() {
    if (locked_)
        CGVPMouseManager::GetMouseManager()->UnlockMouseMove();
    // The field exists only for an editable combo.
    if (edit_) {
        edit_->ClearOwner();
        delete edit_;
    }
}

CGVPControlComboBoxList* CGVPControlComboBox::GetList() const {
    // Null when the attached command bar is not a list.
    return dynamic_cast<CGVPControlComboBoxList*>(GetCommandBar());
}

void CGVPControlComboBox::AddString(const QString& text) {
    if (auto* list = GetList())
        list->ListBox()->addItem(text);
}

int CGVPControlComboBox::GetCount() const {
    // No list means 0 items and row -1.
    return GetList() ? GetList()->ListBox()->count() : 0;
}

int CGVPControlComboBox::GetCurSel() const {
    return GetList() ? GetList()->ListBox()->currentRow() : -1;
}

void CGVPControlComboBox::SetDropWidth(int w) {
    if (auto* list = GetList())
        list->SetDropWidth(w);
}

void CGVPControlComboBox::SetEditable(bool on) {
    editable_ = on;
    // A new field is not placed until the next SetRect; removing the field first saves its text
    // into the cache.
    if (on && !edit_) {
        edit_ = new CGVPEdit(this);
    } else if (!on && edit_) {
        text_ = edit_->text();
        edit_->ClearOwner();
        delete edit_;
        edit_ = nullptr;
    }
}

QString CGVPControlComboBox::GetEditText() {
    if (edit_ && edit_->parentWidget())
        text_ = edit_->text();
    return text_;
}

QString CGVPControlComboBox::GetSelectedText() const {
    auto* list = GetList();
    // Empty when there is no list or no current item.
    if (!list || !list->ListBox()->currentItem())
        return QString();
    return list->ListBox()->currentItem()->text();
}

void CGVPControlComboBox::SelectListItem(int index) {
    auto* list = GetList();
    // Choosing the row already current does nothing, so no redraw.
    if (!list || list->ListBox()->currentRow() == index)
        return;
    list->ListBox()->setCurrentRow(index);
    ShowSelectedText();
}

void CGVPControlComboBox::ShowSelectedText() {
    const QString text = GetSelectedText();
    // An editable combo shows the text in its field; otherwise it goes to the cache drawn by the
    // paint manager.
    if (edit_)
        edit_->setText(text);
    else
        text_ = text;
    RedrawParent();
}

bool CGVPControlComboBox::IsDroppedDown() const {
    auto* list = GetList();
    // True only while the list tracks on behalf of this combo.
    return list && list->IsTrackingMode() && list->GetComboBox() == this;
}

bool CGVPControlComboBox::SetPopuped(bool open) {
    auto* list = GetList();
    // Closing is left to the popup base. Opening sets popuped_ even with no list, and pops the
    // list up only when it is not already tracking.
    if (!open)
        return CGVPControlPopup::SetPopuped(false);
    popuped_ = true;
    if (!list)
        return false;
    if (!list->IsTrackingMode()) {
        GVPRef<CGVPCommandBar> hold(list);
        list->PopupFor(this);
    }
    RedrawParent();
    return true;
}

void CGVPControlComboBox::SetEnabled(bool on) {
    CGVPControl::SetEnabled(on);
    if (edit_)
        edit_->setEnabled(on);
    RedrawParent();
}

void CGVPControlComboBox::SetHiddenMask(int mask) {
    CGVPControl::SetHiddenMask(mask);
    if (edit_ && edit_->parentWidget())
        edit_->setVisible(mask == 0);
    RequestParentLayout();
}

void CGVPControlComboBox::OnCalcDynamicSize(int mode) {
    // Same vertical-docking rule as the edit control.
    const int mask = (mode & LM_VERTDOCK) ? (GetHiddenMask() | kHideDockingPosition)
                                          : (GetHiddenMask() & ~kHideDockingPosition);
    if (mask != GetHiddenMask())
        SetHiddenMask(mask);
}

void CGVPControlComboBox::SetRect(const QRect& rect) {
    // Skipped only when the rect is unchanged and there is no field or the field already sits on
    // the current parent.
    if (rect == GetRect() && (!edit_ || edit_->parentWidget() == GetParent()))
        return;
    CGVPControl::SetRect(rect);
    if (edit_)
        PlaceField(edit_, this, FieldRect(rect, labelWidth_, dropButtonWidth_ + 3), text_,
                   GetHiddenMask() == 0);
}

void CGVPControlComboBox::SetParent(CGVPCommandBar* bar) {
    CGVPControlPopup::SetParent(bar);
}

bool CGVPControlComboBox::SetSelected(int state) {
    if (!CGVPControlPopup::SetSelected(state))
        return false;
    // Same focus handover as the edit control, only when the combo has a field.
    if (state == 0 && edit_ && edit_->hasFocus() && GetParent()) {
        if (QWidget* back = GetParent()->GetFocusWindow())
            back->setFocus();
        else
            edit_->clearFocus();
        RedrawParent();
    }
    return true;
}

void CGVPControlComboBox::OnClick(bool keyboard, QPoint point) {
    // Ignored in customize mode and when disabled.
    if (IsCustomizeMode() || !GetEnabled())
        return;
    // Keyboard with a focused field runs the command; keyboard on an editable combo focuses the
    // field; anything else goes to the popup click, which drops the list.
    if (keyboard && edit_ && edit_->hasFocus()) {
        Execute();
        return;
    }
    if (keyboard && editable_ && edit_) {
        edit_->setFocus(Qt::OtherFocusReason);
        return;
    }
    CGVPControlPopup::OnClick(keyboard, point);
}

void CGVPControlComboBox::OnMouseHover() {
    if (CGVPMouseManager::GetMouseManager()->IsLocked())
        return;
    CGVPControlPopup::OnMouseHover();
}

int CGVPControlComboBox::OnHookKeyDown(int) {
    // 2 with a field, 1 without.
    return edit_ ? 2 : 1;
}

void CGVPControlComboBox::OnSetFocus(QWidget* oldFocus) {
    CGVPCommandBar* bar = GetParent();
    if (!bar)
        return;
    GVPRef<CGVPCommandBar> hold(bar);
    // Same saved-focus rule as the edit control.
    if (!bar->GetFocusWindow())
        bar->SetFocusWindow(oldFocus ? oldFocus
                                     : (bar->GetSite() ? bar->GetSite()->SiteWindow() : nullptr));
    bar->SetPopuped(-1);
    bar->SetTrackingMode(1, false, false);
    bar->SetSelected(GetIndex(), true);
    if (!locked_) {
        CGVPMouseManager::GetMouseManager()->LockMouseMove();
        locked_ = true;
    }
    bar->SetKeyboardTarget(this);
}

void CGVPControlComboBox::OnKillFocus() {
    if (locked_) {
        CGVPMouseManager::GetMouseManager()->UnlockMouseMove();
        locked_ = false;
    }
    if (GetParent())
        GetParent()->FieldLostFocus(this);
}

void CGVPControlComboBox::Copy(const CGVPControl* from, bool recursive) {
    if (auto* c = dynamic_cast<const CGVPControlComboBox*>(from)) {
        labelStyle_ = c->labelStyle_;
        width_ = c->width_;
        text_ = c->text_;
        // Editability follows whether the source has a field; the text is the source's cache, not
        // its live widget.
        SetEditable(c->edit_ != nullptr);
    }
    CGVPControlPopup::Copy(from, recursive);
}

// --- drop-down list -------------------------------------------------------------------------

CGVPControlComboBoxList::CGVPControlComboBoxList() {
    // The list never takes focus, so keys keep going through the bar's key hook; mouse tracking
    // and the viewport filter let hover move the current row.
    position_ = gvpBarListBox;
    list_ = new QListWidget(this);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setMouseTracking(true);
    list_->viewport()->setMouseTracking(true);
    list_->viewport()->installEventFilter(this);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

CGVPControlComboBoxList::~CGVPControlComboBoxList() {
    if (locked_)
        CGVPMouseManager::GetMouseManager()->UnlockMouseMove();
}

void CGVPControlComboBoxList::SyncListGeometry() {
    // Two pixels in from each edge, leaving room for the one-pixel border drawn by DrawCommandBar.
    list_->setGeometry(rect().adjusted(2, 2, -2, -2));
}

void CGVPControlComboBoxList::resizeEvent(QResizeEvent*) {
    SyncListGeometry();
}

bool CGVPControlComboBoxList::PopupFor(CGVPControlComboBox* combo) {
    combo_ = combo;
    ownerControl_ = combo;
    if (CGVPPaintManager* pm = GetPaintManager())
        if (combo->GetParent())
            list_->setFont(pm->GetControlFont(combo->GetParent(), false));
    // Tracking is entered first, which takes the mouse lock.
    SetTrackingMode(1, false, false);
    const int count = list_->count();
    // At most 12 rows and at least one. Example: 20 items of height 18 give 12 rows, height 220;
    // an empty list uses one font-height row.
    const int rows = count <= 0 ? 1 : std::min(count, 12);
    const int itemHeight =
        count > 0 ? std::max(list_->sizeHintForRow(0), 1) : QFontMetrics(list_->font()).height();
    // Width is the set drop width, or the combo's own width when none is set.
    const QSize size(dropWidth_ > 0 ? dropWidth_ : combo->GetWidth(), itemHeight * rows + 4);
    ComputeAnchor();
    bool scroll = false;
    // Placed within the work area that contains the excluded rect.
    const QRect area = WorkAreaFor(exclude_);
    setGeometry(PlacePopup(size, area, scroll));
    SyncListGeometry();
    show();
    raise();
    // Brings the current item into view.
    if (list_->currentRow() >= 0)
        list_->scrollToItem(list_->currentItem());
    return true;
}

bool CGVPControlComboBoxList::SetTrackingMode(int mode, bool selectFirst, bool keyboard) {
    const bool wasTracking = tracking_ != 0;
    // The lock is taken before the base call when tracking starts.
    if (mode && !wasTracking && !locked_) {
        CGVPMouseManager::GetMouseManager()->LockMouseMove();
        locked_ = true;
    }
    const bool changed = CGVPPopupBar::SetTrackingMode(mode, selectFirst, keyboard);
    // On leaving tracking, the lock is released and combo_ cleared before the combo repaints, so
    // IsDroppedDown is already false when it draws.
    if (!mode && wasTracking) {
        if (locked_) {
            CGVPMouseManager::GetMouseManager()->UnlockMouseMove();
            locked_ = false;
        }
        CGVPControlComboBox* combo = combo_;
        combo_ = nullptr;
        if (combo)
            combo->RedrawParent();
    }
    return changed;
}

int CGVPControlComboBoxList::OnHookKeyDown(int vk) {
    // Tab gives 0, Escape goes to the popup base, and Return runs the combo's command while
    // holding it alive.
    if (vk == gvpkey::Tab)
        return 0;
    if (vk == gvpkey::Escape)
        return CGVPPopupBar::OnHookKeyDown(vk);
    if (vk == gvpkey::Return) {
        if (CGVPControlComboBox* combo = combo_) {
            GVPRef<CGVPControl> hold(combo);
            combo->Execute();
        }
        return 1;
    }
    const int before = list_->currentRow();
    // Other keys are translated and sent to the list widget; when its current row changes, the
    // combo shows the new text.
    const int qtKey = platform::qt::QtKeyFromVirtualKey(vk);
    if (qtKey) {
        QKeyEvent press(QEvent::KeyPress, qtKey, QGuiApplication::keyboardModifiers());
        QApplication::sendEvent(list_, &press);
    }
    if (list_->currentRow() != before && combo_)
        combo_->ShowSelectedText();
    return 1;
}

bool CGVPControlComboBoxList::eventFilter(QObject* watched, QEvent* event) {
    // Only the list viewport is filtered.
    if (watched != list_->viewport())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        // Hover makes the item under the pointer current.
        if (QListWidgetItem* item = list_->itemAt(me->position().toPoint()))
            if (list_->currentItem() != item)
                list_->setCurrentItem(item);
        return true;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Presses and double-clicks are swallowed so the list widget does not act on them.
        return true;
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && combo_) {
            GVPRef<CGVPControl> hold(combo_);
            // Kept in a local because leaving tracking mode clears combo_.
            CGVPControlComboBox* combo = combo_;
            combo->ShowSelectedText();
            combo->Execute();
        }
        return true;
    default:
        return false;
    }
}

void CGVPControlComboBoxList::DrawCommandBar(QPainter& dc) {
    const QRect r = rect();
    // Background fill, then a one-pixel border on all four edges.
    dc.fillRect(r, GetQColor(5));
    dc.fillRect(QRect(r.left(), r.top(), r.width(), 1), GetQColor(43));
    dc.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), GetQColor(43));
    dc.fillRect(QRect(r.left(), r.top(), 1, r.height()), GetQColor(43));
    dc.fillRect(QRect(r.right(), r.top(), 1, r.height()), GetQColor(43));
}

void CGVPControlComboBoxList::Copy(const CGVPCommandBar* from, bool recursive) {
    CGVPPopupBar::Copy(from, recursive);
    if (auto* l = dynamic_cast<const CGVPControlComboBoxList*>(from)) {
        dropWidth_ = l->dropWidth_;
        // Items are copied by text only, appended after any already in this list.
        for (int i = 0; i < l->list_->count(); ++i)
            list_->addItem(l->list_->item(i)->text());
    }
}
