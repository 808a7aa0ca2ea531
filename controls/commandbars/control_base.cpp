/*
 * Implements the base command control and the plain button: id and caption loading, image lookup,
 * selection and enabled state, copying, and running a command. Changes that can alter a control's
 * size call RequestParentLayout so the parent bar lays out again, while visual-only changes only
 * repaint the bar. Paint and image managers are reached through the owning CGVPControls and its
 * command bars, with global managers used when the control is not attached. Execute ends mouse
 * tracking, then either writes the id into a modal result held by the root bar, or marks the
 * command used and passes it to the bar's owner site.
 */
#include "controls/commandbars/control_base.h"

#include "controls/commandbars/command_bar.h"
#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/frame_site.h"
#include "controls/commandbars/image_manager.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/resources.h"
#include "controls/commandbars/sound.h"

#include <QPainter>

CGVPControl::CGVPControl() = default;
CGVPControl::~CGVPControl() = default;

// A nonzero custom icon id wins, even a negative one; the plain icon id counts only when positive;
// otherwise the command id is the image id. Example: customIconId_ 0, iconId_ -1, id_ 300 gives
// 300.
int CGVPControl::GetImageId() const {
    if (customIconId_ != 0)
        return customIconId_;
    if (iconId_ > 0)
        return iconId_;
    return int(id_);
}

void CGVPControl::SetCaption(const QString& text) {
    // Equal text returns early so the parent bar is not laid out again for nothing.
    if (caption_ == text)
        return;
    caption_ = text;
    RequestParentLayout();
}

void CGVPControl::SetRarelyUsed(bool on) {
    rarelyUsed_ = on;
    // A control that stops being rarely used loses only the expand hidden bit; any other hidden
    // reasons stay set.
    if (!on)
        hiddenMask_ &= ~kHideExpand;
}

void CGVPControl::SetID(unsigned id) {
    // The string is loaded only when the id changes; id 0 or a failed load leaves caption, tooltip
    // and description as they were.
    if (id != id_) {
        QString text;
        if (id != 0 && CGVPResources::Instance().LoadString(id, text)) {
            // The resource string splits at the first newline: the text before it is the
            // description, the rest the tooltip, and the caption takes the tooltip. Example: "Open
            // a file\nOpen" gives description "Open a file" and tooltip and caption "Open".
            int nl = text.indexOf('\n');
            if (nl >= 0) {
                description_ = text.left(nl);
                tooltip_ = text.mid(nl + 1);
            } else {
                description_ = tooltip_ = text;
            }
            caption_ = tooltip_;
        }
    }
    // Stored in every case, even when no string was found.
    id_ = id;
}

void CGVPControl::SetCaptionWithShortcut(const QString& text) {
    QString caption = text;
    // Only the first tab splits: "Save\tCtrl+S" gives caption "Save" and shortcut "Ctrl+S".
    // Without a tab the stored shortcut text is left unchanged.
    int tab = text.indexOf('\t');
    if (tab >= 0) {
        shortcut_ = text.mid(tab + 1);
        caption = text.left(tab);
    }
    if (caption != caption_) {
        caption_ = caption;
        RequestParentLayout();
    }
}

void CGVPControl::SetCaptionFromResource(unsigned stringId) {
    QString text;
    // A failed load leaves caption and shortcut untouched.
    if (CGVPResources::Instance().LoadString(stringId, text))
        SetCaptionWithShortcut(text);
}

void CGVPControl::RequestParentLayout() {
    if (parent_)
        parent_->SetPendingLayout();
}

void CGVPControl::RedrawParent() {
    if (parent_)
        parent_->update();
}

CGVPCommandBars* CGVPControl::GetCommandBars() const {
    return controls_ ? controls_->GetCommandBars() : nullptr;
}

CGVPPaintManager* CGVPControl::GetPaintManager() const {
    // An unattached control falls back to the global paint manager.
    if (auto* bars = GetCommandBars())
        return bars->GetPaintManager();
    return ::GetPaintManager();
}

CGVPImageManager* CGVPControl::GetImageManager() const {
    if (auto* bars = GetCommandBars())
        return bars->GetImageManager();
    return GetGlobalImageManager();
}

bool CGVPControl::IsCustomizeMode() const {
    return parent_ && parent_->IsCustomizeMode();
}

IPaintedBar* CGVPControl::GetPaintedParent() const {
    return parent_;
}

void CGVPControl::SetBeginGroup(bool on) {
    beginGroup_ = on;
    RequestParentLayout();
}

void CGVPControl::SetEnabled(bool on) {
    if (enabled_ == on)
        return;
    enabled_ = on;
    if (parent_)
        parent_->DelayRedraw();
}

bool CGVPControl::IsEqual(const CGVPControl* other) const {
    return other && type_ == other->type_ && id_ == other->id_ &&
           beginGroup_ == other->beginGroup_ && GetImageId() == other->GetImageId() &&
           GetCaption() == other->GetCaption() && tooltip_ == other->tooltip_ &&
           description_ == other->description_;
}

void CGVPControl::Execute() {
    if (auto* player = GetMenuSoundPlayer())
        player->Play(CGVPMenuSoundPlayer::MenuCommand);
    // The control is marked pressed (state 2) before the command is dispatched.
    pressed_ = 2;
    // The control and its bar live until the command returns, even when the command reloads
    // the bar that holds them.
    GVPRef<CGVPControl> self(this);
    GVPRef<CGVPCommandBar> bar(parent_);
    // The root is held as well as the direct parent, because its modal result slot is written
    // after tracking ends.
    CGVPCommandBar* root = parent_ ? parent_->GetRootParent() : nullptr;
    GVPRef<CGVPCommandBar> rootRef(root);
    auto* mouse = CGVPMouseManager::GetMouseManager();
    // Inside a modal menu loop the root bar holds a result slot: the command id is written there
    // and nothing is dispatched or marked used.
    if (root && root->GetModalResult()) {
        int* result = root->GetModalResult();
        mouse->EndTracking();
        *result = int(id_);
        return;
    }
    // The owner site is read before EndTracking, so the later dispatch does not depend on parent_
    // after tracking ends.
    CGVPFrameSite* receiver = parent_ ? parent_->GetOwnerSite() : nullptr;
    mouse->EndTracking();
    // Id 0 is a control with no command: tracking still ends but nothing is dispatched.
    if (id_ == 0)
        return;
    if (auto* bars = GetCommandBars())
        bars->MarkCommandUsed(id_);
    if (receiver)
        receiver->OnExecuteControl(id_, this);
}

QSize CGVPControl::GetSize(QPainter& dc) {
    CGVPPaintManager* pm = GetPaintManager();
    // Without a paint manager a fixed 23 by 22 size is used; with one, DrawControl with drawing
    // off returns the measured size.
    return pm ? pm->DrawControl(dc, this, false) : QSize(23, 22);
}

void CGVPControl::Draw(QPainter& dc) {
    if (CGVPPaintManager* pm = GetPaintManager())
        pm->DrawControl(dc, this, true);
}

CGVPImageManagerIcon* CGVPControl::GetImage(int width) const {
    // No image when nothing could name one: no custom icon, no positive icon id and no command id.
    if (customIconId_ == 0 && iconId_ <= 0 && id_ == 0)
        return nullptr;
    CGVPImageManager* im = GetImageManager();
    // Rendered for the screen the bar is on.
    return im ? im->GetImage(unsigned(GetImageId()), width,
                             parent_ ? parent_->devicePixelRatioF() : 0)
              : nullptr;
}

// Copies the descriptive and configuration fields only; index, rects, parent, owning controls,
// enabled, checked, selected, pressed, wrap, rarely-used and category stay with the target. The
// recursive flag is not used at this level.
void CGVPControl::Copy(const CGVPControl* from, bool) {
    id_ = from->id_;
    tag_ = from->tag_;
    flags_ = from->flags_;
    type_ = from->type_;
    caption_ = from->caption_;
    customCaption_ = from->customCaption_;
    shortcut_ = from->shortcut_;
    tooltip_ = from->tooltip_;
    description_ = from->description_;
    parameter_ = from->parameter_;
    iconId_ = from->iconId_;
    customIconId_ = from->customIconId_;
    temporary_ = from->temporary_;
    hiddenMask_ = from->hiddenMask_;
    defaultItem_ = from->defaultItem_;
    captionEndsInPath_ = from->captionEndsInPath_;
    beginGroup_ = from->beginGroup_;
    shownFor_ = from->shownFor_;
    hiddenFor_ = from->hiddenFor_;
}

void CGVPControl::OnMouseHover() {
    if (parent_)
        parent_->SetPopuped(-1);
}

// Returns false when the state is unchanged, so overrides skip their own work. State 2 first
// closes any open popup on the bar; any nonzero state makes this control the bar's message-text
// source and 0 clears it.
bool CGVPControl::SetSelected(int state) {
    if (state == selected_)
        return false;
    if (state == 2 && parent_)
        parent_->SetPopuped(-1);
    selected_ = state;
    if (parent_) {
        parent_->SetMessageText(state ? this : nullptr);
        parent_->update();
    }
    return true;
}

CGVPControl* CGVPControl::Clone(bool recursive) const {
    // CreateSame gives an object of the caller's own class, so each override of Copy receives a
    // matching target.
    CGVPControl* copy = CreateSame();
    copy->Copy(this, recursive);
    return copy;
}

// Disabled or unattached buttons ignore clicks. Keyboard activation executes at once; a mouse
// click on a non-popup bar starts the bar's click loop, while on a popup bar the command waits for
// OnLButtonUp.
void CGVPControlButton::OnClick(bool keyboard, QPoint) {
    if (!GetEnabled() || !GetParent())
        return;
    if (IsCustomizeMode())
        return; // the customise drag is not part of this system
    if (keyboard) {
        Execute();
        return;
    }
    if (GetParent()->GetType() != gvpBarTypePopup)
        GetParent()->StartClickLoop(this);
}

void CGVPControlButton::OnLButtonUp(QPoint) {
    // Popup-menu items execute on button release, which pairs with OnClick leaving popup bars
    // alone.
    if (GetEnabled() && GetParent() && GetParent()->GetType() == gvpBarTypePopup)
        Execute();
}

void CGVPControlButton::Copy(const CGVPControl* from, bool recursive) {
    // Base fields first; the style is copied only when the source is also a button.
    CGVPControl::Copy(from, recursive);
    if (auto* b = dynamic_cast<const CGVPControlButton*>(from))
        style_ = b->style_;
}
