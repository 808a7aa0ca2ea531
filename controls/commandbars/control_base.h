// One command item on a bar: a menu item, a toolbar button, a combo box or an edit field. The
// paint manager measures and draws it; it executes its command through the owner frame.
#pragma once

#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/ref_object.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <set>

class QPainter;
class CGVPCommandBar;
class CGVPCommandBars;
class CGVPControls;
class CGVPPaintManager;
class CGVPImageManager;
class CGVPImageManagerIcon;

// Hidden-mask bits, by value.
inline constexpr int kHideGeneric = 1;
inline constexpr int kHideWrap = 2;
// Set by the edit and combo controls while their bar is docked vertically, which hides their
// field.
inline constexpr int kHideDockingPosition = 4;
inline constexpr int kHideScroll = 8;
inline constexpr int kHideCustomize = 0x10;
// Cleared by SetRarelyUsed(false).
inline constexpr int kHideExpand = 0x20;
inline constexpr int kHideDocTemplate = 0x40;

// Control flags, by value.
inline constexpr int kFlagRightAlign = 1;
inline constexpr int kFlagSkipFocus = 2;
inline constexpr int kFlagPopupRight = 4;
inline constexpr int kFlagNoUpdate = 8;
inline constexpr int kFlagNoMovable = 0x10;

// Reference counted through CGVPRefObject; the destructor is protected, so outside code cannot
// delete a control directly and GVPRef holders keep it alive.
class CGVPControl : public CGVPRefObject, public IPaintedControl {
public:
    CGVPControl();

    // --- state read by bars and the paint manager
    int GetTag() const { return tag_; }
    void SetTag(int tag) { tag_ = tag; }
    int GetIndex() const { return index_; }
    int GetID() const override { return int(id_); }
    int GetIconId() const { return iconId_; }
    void SetIconId(int id) { iconId_ = id; }
    int GetCustomIconId() const { return customIconId_; }
    void SetCustomIconId(int id) { customIconId_ = id; }
    // The id the image is found by: custom icon id, else icon id when > 0, else command id.
    int GetImageId() const;
    bool GetWrap() const override { return wrap_; }
    void SetWrap(bool on) { wrap_ = on; }
    bool GetBeginGroup() const override { return beginGroup_; }
    bool GetEnabled() const override { return enabled_; }
    bool GetChecked() const override { return checked_ != 0; }
    int GetCheckState() const { return checked_; }
    void SetChecked(int state) { checked_ = state; }
    int GetSelected() const override { return selected_; }
    int GetPressed() const override { return pressed_; }
    void SetPressed(int state) { pressed_ = state; }
    bool IsTemporary() const { return temporary_; }
    void SetTemporary(bool on) { temporary_ = on; }
    QRect GetRowRect() const { return rowRect_; }
    void SetRowRect(const QRect& r) { rowRect_ = r; }
    QRect GetRect() const override { return rect_; }
    int GetHiddenMask() const { return hiddenMask_; }
    // Visible only when no hidden bit is set, whatever its reason.
    bool IsVisible() const { return hiddenMask_ == 0; }
    int GetFlags() const { return flags_; }
    void SetFlags(int flags) { flags_ = flags; }
    // A non-empty custom caption overrides the caption loaded from resources or set by code.
    QString GetCaption() const override {
        return customCaption_.isEmpty() ? caption_ : customCaption_;
    }
    // Ignores the custom caption.
    QString GetPlainCaption() const { return caption_; }
    void SetCaption(const QString& text);
    QString GetCustomCaption() const { return customCaption_; }
    void SetCustomCaption(const QString& text) { customCaption_ = text; }
    QString GetShortcutText() const override { return shortcut_; }
    void SetShortcutText(const QString& text) { shortcut_ = text; }
    QString GetTooltipText() const { return tooltip_; }
    void SetTooltip(const QString& text) { tooltip_ = text; }
    QString GetDescription() const { return description_; }
    void SetDescription(const QString& text) { description_ = text; }
    QString GetParameter() const { return parameter_; }
    void SetParameter(const QString& text) { parameter_ = text; }
    CGVPControls* GetControls() const { return controls_; }
    int GetType() const override { return type_; }
    void SetType(int type) { type_ = type; }
    CGVPCommandBar* GetParent() const { return parent_; }
    bool IsRarelyUsed() const override { return rarelyUsed_; }
    void SetRarelyUsed(bool on);
    QString GetCategory() const { return category_; }
    void SetCategory(const QString& text) { category_ = text; }
    bool IsDefaultItem() const override { return defaultItem_; }
    void SetItemDefault(bool on) { defaultItem_ = on; }
    bool GetCaptionEndsInPath() const override { return captionEndsInPath_; }
    void SetCaptionEndsInPath(bool on) { captionEndsInPath_ = on; }
    // Returns a live reference, so callers edit the set in place; Copy carries both sets to
    // clones.
    std::set<unsigned>& ShownForTemplates() { return shownFor_; }
    std::set<unsigned>& HiddenForTemplates() { return hiddenFor_; }

    // Loads description and tooltip from the string of the new id, then stores the id.
    void SetID(unsigned id);
    // The part after a tab becomes the shortcut text.
    void SetCaptionWithShortcut(const QString& text);
    void SetCaptionFromResource(unsigned stringId);
    // Marks layout pending on the parent bar; a no-op when unattached. Used for changes that can
    // alter the control's size.
    void RequestParentLayout();
    // Repaints the parent bar only, without a new layout.
    void RedrawParent();
    // Same as RedrawParent.
    void InvalidateParent() { RedrawParent(); }
    CGVPPaintManager* GetPaintManager() const;
    CGVPImageManager* GetImageManager() const;
    CGVPCommandBars* GetCommandBars() const;
    bool IsCustomizeMode() const;

    // --- virtual operations
    virtual QString GetTooltip() const { return tooltip_; }
    virtual void SetBeginGroup(bool on);
    virtual void SetEnabled(bool on);
    // A plain store here; the edit and combo controls override it to place their field window
    // inside the rect.
    void SetRect(const QRect& rect) override { rect_ = rect; }
    virtual bool IsEqual(const CGVPControl* other) const;
    // The edit and combo controls override it to show or hide their field window.
    virtual void SetHiddenMask(int mask) { hiddenMask_ = mask; }
    virtual void Execute();
    virtual QSize GetSize(QPainter& dc);
    virtual void Draw(QPainter& dc);
    virtual void OnCalcDynamicSize(int /*mode*/) {}
    CGVPImageManagerIcon* GetImage(int width) const override;
    bool GetPopuped() const override { return false; }
    IPaintedBar* GetPaintedParent() const override;
    // Default answer 1; the edit control answers 2, the combo box 2 with a field and 1 without,
    // and the drop-down list 0 for Tab.
    virtual int OnHookKeyDown(int /*vk*/) { return 1; }
    virtual void SetParent(CGVPCommandBar* bar) { parent_ = bar; }
    virtual void Copy(const CGVPControl* from, bool recursive);
    // A plain control has nothing to open and reports false.
    virtual bool SetPopuped(bool /*open*/) { return false; }
    virtual void OnClick(bool /*keyboard*/, QPoint /*point*/) {}
    virtual void OnLButtonUp(QPoint /*point*/) {}
    virtual void OnRButtonUp(QPoint /*point*/) {}
    virtual void OnLButtonDblClk(QPoint /*point*/) {}
    virtual void OnMouseMove(QPoint /*point*/) {}
    virtual void OnMouseHover();
    virtual bool SetSelected(int state);
    virtual CGVPControl* Clone(bool recursive) const;
    // Popup controls (types 2-4 and the combo box) answer true.
    virtual bool IsPopupControl() const { return false; }

protected:
    // Protected so that lifetime goes only through the reference count.
    ~CGVPControl() override;
    // A new, empty control of the same class (Clone copies into it).
    virtual CGVPControl* CreateSame() const { return new CGVPControl; }

private:
    friend class CGVPControls;
    // Free value for the caller; carried by Copy but not compared by IsEqual.
    int tag_ = 0;
    // Position in the owning collection; there is no public setter, only the friend CGVPControls
    // or the class itself writes it.
    int index_ = 0;
    // Command id; 0 means no command, for which Execute dispatches nothing and GetImage finds no
    // image unless an icon id is set.
    unsigned id_ = 0;
    // Used for the image only when positive.
    int iconId_ = 0;
    // Overrides both the icon id and the command id for the image when nonzero.
    int customIconId_ = 0;
    bool wrap_ = false;
    bool beginGroup_ = false;
    bool enabled_ = true;
    // GetChecked is true for any nonzero value; GetCheckState gives the raw value.
    int checked_ = 0;
    // 0 is unselected; SetSelected treats 2 as also closing the bar's open popup.
    int selected_ = 0;
    // Execute sets 2.
    int pressed_ = 0;
    bool temporary_ = false;
    QRect rowRect_;
    QRect rect_;
    // Bitmask of kHide reasons; any set bit hides the control.
    int hiddenMask_ = 0;
    // Bitmask of kFlag values.
    int flags_ = 0;
    // shortcut_ takes the text after a tab in SetCaptionWithShortcut; tooltip_ and description_
    // come from the id's resource string in SetID.
    QString caption_, customCaption_, shortcut_, tooltip_, description_, parameter_;
    // Owning collection, through which the command bars and their managers are found; null makes
    // the control use the global managers.
    CGVPControls* controls_ = nullptr;
    int type_ = gvpControlButton;
    // Bar showing the control; every use in the implementation checks it for null first.
    CGVPCommandBar* parent_ = nullptr;
    bool rarelyUsed_ = false;
    QString category_;
    bool defaultItem_ = false;
    bool captionEndsInPath_ = false;
    // Template ids, copied by Copy.
    std::set<unsigned> shownFor_, hiddenFor_;
};

class CGVPControlButton : public CGVPControl {
public:
    int GetStyle() const override { return style_; }
    // Stored on the button only; Copy carries it to clones of the same class.
    void SetStyle(int style) {
        style_ = style;
        RequestParentLayout();
    }
    void OnClick(bool keyboard, QPoint point) override;
    void OnLButtonUp(QPoint point) override;
    void Copy(const CGVPControl* from, bool recursive) override;

protected:
    // Lets Clone produce a button, so the dynamic_cast in Copy finds the style to copy.
    CGVPControl* CreateSame() const override { return new CGVPControlButton; }

private:
    int style_ = 0;
};
