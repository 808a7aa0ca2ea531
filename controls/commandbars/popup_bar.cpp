/*
 * Shows a command bar as a borderless, focus-free popup window, as a menu or a submenu, and keeps
 * it on screen. Popup runs the steps in order: it marks rarely used commands, takes its anchor and
 * exclude rectangle from the owner control, measures the layout, places the window inside the work
 * area, then starts tracking, the opening animation, the sound and the shadows. A popup taller
 * than the work area scrolls: firstVisible_ and endVisible_ bound the items shown, the kHideScroll
 * bit hides the rest, and two arrow strips scroll on hover. SetTrackingMode(0) undoes the popup
 * and fires onTrackingEnded, which lets TrackPopupMenu run a modal menu in a nested event loop.
 */
#include "controls/commandbars/popup_bar.h"

#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/control_popup.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/draw_utils.h"
#include "controls/commandbars/frame_site.h"
#include "controls/commandbars/key_names.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/shadow.h"
#include "controls/commandbars/sound.h"
#include "platform/qt/popup_windows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QPainter>
#include <QRandomGenerator>
#include <optional>

namespace {
// Shared by every popup bar in the process: when it is set, WorkAreaFor answers it in place of the
// screen's work area.
std::optional<QRect> g_workAreaOverride;
// The height of the upper and lower scroll-arrow strips of a scrolling popup.
constexpr int kArrowHeight = 16;
} // namespace

CGVPPopupBar::CGVPPopupBar() {
    type_ = gvpBarTypePopup;
    position_ = gvpBarPopup;
    // A popup never takes the focus and is placed by the toolkit, not the window manager.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint |
                   Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11NetWmWindowTypePopupMenu);
    // Every 80 ms while the pointer rests on an arrow, one item scrolls in the direction
    // OnMouseMoveAt stored in scrollDown_.
    scrollTimer_.setInterval(80);
    QObject::connect(&scrollTimer_, &QTimer::timeout, this, [this] { OnScrollTimer(scrollDown_); });
    // Each tick advances one step. At the paint manager's step count (10 without one) the timer
    // stops and animType_ goes back to 0, so paintEvent draws the bar plainly from then on.
    QObject::connect(&animTimer_, &QTimer::timeout, this, [this] {
        if (++animStep_ >= (GetPaintManager() ? GetPaintManager()->m_nAnimationSteps : 10)) {
            animTimer_.stop();
            animType_ = 0;
        }
        update();
    });
}

CGVPPopupBar::~CGVPPopupBar() {
    scrollTimer_.stop();
    animTimer_.stop();
    // Ending tracking here runs the same teardown as a normal close: shadows removed, the window
    // hidden and the parent's open-popup mark cleared.
    if (tracking_)
        SetTrackingMode(0, false, false);
}

void CGVPPopupBar::SetWorkAreaOverride(const QRect* area) {
    // A null area clears the override, and work areas come from the screen again.
    if (area)
        g_workAreaOverride = *area;
    else
        g_workAreaOverride.reset();
}

QRect CGVPPopupBar::WorkAreaFor(const QRect& rect) {
    if (g_workAreaOverride)
        return *g_workAreaOverride;
    return GetWorkArea(rect);
}

CGVPCommandBar* CGVPPopupBar::GetParentCommandBar() const {
    return ownerControl_ ? ownerControl_->GetParent() : nullptr;
}

// Under always-show-full-menus, every mark is cleared. Otherwise each control is marked when
// IsCommandHidden says so, and gets kHideExpand only when the popup is not showing all and at
// least one control is unmarked. A menu whose items are all rarely used therefore shows all of
// them.
void CGVPPopupBar::UpdateHiddenCommands() {
    CGVPCommandBars* bars = GetCommandBars();
    if (!bars)
        return;
    const auto* o = bars->GetCommandBarsOptions();
    if (o->bAlwaysShowFullMenus) {
        for (int i = 0; i < GetControlCount(); ++i)
            GetControl(i)->SetRarelyUsed(false);
        showAll_ = true;
        return;
    }
    bool anyUnmarked = false;
    for (int i = 0; i < GetControlCount(); ++i) {
        CGVPControl* c = GetControl(i);
        c->SetRarelyUsed(bars->IsCommandHidden(unsigned(c->GetID())));
        anyUnmarked |= !c->IsRarelyUsed();
    }
    for (int i = 0; i < GetControlCount(); ++i) {
        CGVPControl* c = GetControl(i);
        // The kHideExpand bit is worked out afresh on each call; the other hidden bits are kept.
        int mask = c->GetHiddenMask() & ~kHideExpand;
        if (c->IsRarelyUsed() && !showAll_ && anyUnmarked) {
            mask |= kHideExpand;
            hasHiddenCommands_ = true;
        }
        if (mask != c->GetHiddenMask())
            c->SetHiddenMask(mask);
    }
}

// direction_ bit 2 opens the popup downward, below its owner, and bit 1 puts it to the left of the
// exclude rectangle (see PlacePopup). An owner on a top, bottom or floating bar gives 2 (or 3 with
// kFlagPopupRight), a right-docked bar gives 1, and a submenu of a popup that opened leftward
// keeps going left.
void CGVPPopupBar::ComputeAnchor() {
    direction_ = 0;
    if (!ownerControl_)
        return;
    CGVPCommandBar* bar = ownerControl_->GetParent();
    if (ownerControl_->GetFlags() & kFlagPopupRight)
        direction_ = 1;
    const int pos = bar ? bar->GetPosition() : gvpBarNone;
    if (pos == gvpBarTop || pos == gvpBarBottom || pos == gvpBarFloating || pos == gvpBarNone)
        direction_ |= 2;
    else if (pos == gvpBarRight)
        direction_ |= 1;
    else if (pos == gvpBarPopup) {
        auto* parentPopup = dynamic_cast<CGVPPopupBar*>(bar);
        if (parentPopup && parentPopup->GetType() == gvpBarTypePopup &&
            (parentPopup->direction_ & 1))
            direction_ |= 1;
    }
    QRect r = ownerControl_->GetRect();
    // Control rectangles are in bar client coordinates, and placing needs screen coordinates.
    if (bar)
        r.moveTopLeft(bar->mapToGlobal(r.topLeft()));
    // A combo box on a toolbar always drops down below itself, and its rectangle is not adjusted
    // by the theme.
    if (ownerControl_->GetType() == gvpControlComboBox && bar &&
        bar->GetType() != gvpBarTypePopup) {
        direction_ = 2;
    } else if (CGVPPaintManager* pm = GetPaintManager()) {
        pm->AdjustExcludeRect(r, ownerControl_);
    }
    exclude_ = r;
    const bool down = direction_ & 2;
    // Downward: the owner's bottom-left corner. Sideways: its top-right corner.
    anchor_ = QPoint(down ? r.left() : r.left() + r.width(), down ? r.top() + r.height() : r.top());
}

// Answers the popup's screen rectangle and sets `scroll` when its height had to be cut. Five
// pixels at the bottom of the work area stay free. Example: work area 0..768 (waBottom 763), owner
// on a top bar spanning y 0..22, menu 900 tall. It doesn't fit below, and above gives y = -900, so
// it scrolls. The owner's centre 11 lies in the upper half, so y = 22 and h = 741.
QRect CGVPPopupBar::PlacePopup(QSize size, const QRect& wa, bool& scroll) {
    scroll = false;
    const int waLeft = wa.left(), waTop = wa.top();
    const int waRight = wa.left() + wa.width();
    const int waBottom = wa.top() + wa.height() - 5;
    const bool hasEx = !exclude_.isNull();
    const int exL = exclude_.left(), exT = exclude_.top();
    const int exR = exL + exclude_.width(), exB = exT + exclude_.height();
    int w = size.width(), h = size.height();
    int x = anchor_.x(), y = anchor_.y();
    if (direction_ == 3 && hasEx)
        x = exR - w;
    else if ((direction_ & 1) && hasEx)
        x = exL - w;
    // A bare point below the work area: the popup opens upward from it.
    if (!hasEx && y > waBottom) {
        y -= h;
    } else if (y + h > waBottom) {
        if (!hasEx) {
            // Without an exclude rectangle, an anchor in the upper half pushes the popup up to end
            // at the bottom; one in the lower half opens it above the point.
            if (anchor_.y() < waTop + wa.height() / 2)
                y = waBottom - h;
            else
                y = anchor_.y() - h;
        } else if (direction_ & 2) {
            y = exT - h;
            if (y < waTop) {
                scroll = true;
                if ((exT + exB) / 2 <= waTop + wa.height() / 2) {
                    y = exB;
                    h = waBottom - exB;
                } else {
                    y = waTop;
                    h = exT - waTop;
                }
            }
        } else {
            // A sideways submenu is shifted up so that it ends at the work area's bottom.
            y = waBottom - h;
        }
    }
    if (y < waTop)
        y = waTop;
    if (y + h > waBottom) {
        h = waBottom - y;
        scroll = true;
    }
    // Too wide on the right: a drop-down is pushed against the right edge, and a sideways popup
    // flips to the owner's left. Either way bit 1 is set, so its own submenus continue leftward.
    if (x + w > waRight) {
        if (hasEx) {
            x = (direction_ & 2) ? waRight - w : exL - w;
            direction_ |= 1;
        } else {
            x = anchor_.x() > waRight ? anchor_.x() - w : waRight - w;
        }
    }
    // Too far left: it flips back to the right side (or the left edge for a drop-down) and clears
    // bit 1.
    if (x < waLeft && hasEx) {
        x = (direction_ & 2) ? waLeft : exR;
        direction_ &= ~1;
    }
    return QRect(x, y, w, h);
}

// With no owner, ComputeAnchor is skipped, and the given point and exclude rectangle are used as
// they are.
bool CGVPPopupBar::Popup(QPoint point, const QRect* exclude) {
    anchor_ = point;
    exclude_ = exclude ? *exclude : QRect();
    ownerControl_ = nullptr;
    direction_ = 0;
    return Popup(nullptr, false);
}

// The order matters. Hidden commands are marked before measuring so they take no room. The anchor
// comes before the work area, which is looked up from exclude_. Geometry is set before
// ScrollLayout, which reads height(). `hold` keeps the bar alive through the callbacks below. It
// always answers true.
bool CGVPPopupBar::Popup(CGVPControl* owner, bool keyboard) {
    GVPRef<CGVPCommandBar> hold(this);
    if (owner)
        ownerControl_ = owner;
    hasHiddenCommands_ = false;
    auto* mm = CGVPMouseManager::GetMouseManager();
    // Once the mouse manager is expanded, later menus open with all their commands too.
    showAll_ = IsCustomizeMode() || mm->IsExpanded();
    if (type_ == gvpBarTypePopup)
        UpdateHiddenCommands();
    if (ownerControl_)
        ComputeAnchor();
    const QSize size = CalcDynamicLayout(-1, 0);
    bool scroll = false;
    const QRect area = WorkAreaFor(exclude_.isNull() ? QRect(anchor_, QSize(1, 1)) : exclude_);
    const QRect place = PlacePopup(size, area, scroll);
    scrolling_ = scroll;
    platform::qt::TiePopupToOwner(*this, OwnerWidget());
    setGeometry(place);
    if (scrolling_) {
        firstVisible_ = 0;
        ScrollLayout(true);
    }
    SetTrackingMode(1, keyboard, false);
    pending_ &= ~1;
    show();
    raise();
    OnIdleUpdateCmdUI();

    CGVPCommandBar* parent = GetParentCommandBar();
    const int animation = GetAnimationType();
    // The animation runs only for a popup without a parent or one opened with the mouse, never in
    // customize mode, and only for types 2 to 4.
    if ((!parent || parent->IsMouseStarted()) && !IsCustomizeMode() && animation >= 2 &&
        animation <= 4)
        StartAnimation(animation);
    if (parent)
        parent->ClearMouseStarted();
    if (auto* player = GetMenuSoundPlayer())
        player->Play(CGVPMenuSoundPlayer::MenuPopup);
    CGVPPaintManager* pm = GetPaintManager();
    // Shadows are removed and set again on every popup, leaving out the owner's rectangle.
    if (position_ == gvpBarPopup && shadow_ && pm && pm->HasShadows())
        if (auto* shadows = GetShadowsManager()) {
            shadows->RemoveShadows(this);
            shadows->SetShadows(this, exclude_);
        }
    return true;
}

// Parent window for the popup: the owner control's bar, else the owner site's window, else its own
// site's window.
QWidget* CGVPPopupBar::OwnerWidget() const {
    if (ownerControl_ && ownerControl_->GetParent())
        return ownerControl_->GetParent();
    CGVPFrameSite* site = ownerSite_ ? ownerSite_ : GetSite();
    return site ? site->SiteWindow() : nullptr;
}

void CGVPPopupBar::closeEvent(QCloseEvent* event) {
    // Accepted: the window hides at once, its surface gone, and is painted no more.
    event->accept();
    if (tracking_)
        CGVPMouseManager::GetMouseManager()->EndTracking();
}

// The step interval is the total time over the steps, at least 1 ms. For example, 100 / 10 gives
// 10 ms, so the whole animation lasts about m_nAnimationTime.
void CGVPPopupBar::StartAnimation(int type) {
    animType_ = type;
    animStep_ = 0;
    CGVPPaintManager* pm = GetPaintManager();
    const int steps = pm ? pm->m_nAnimationSteps : 10;
    const int time = pm ? pm->m_nAnimationTime : 100;
    animTimer_.start(std::max(1, time / std::max(1, steps)));
}

// While animating, the whole bar is drawn into an offscreen image, and only the frame for the
// current step reaches the window. The screen image passed is empty.
void CGVPPopupBar::paintEvent(QPaintEvent* event) {
    if (!animType_) {
        CGVPCommandBar::paintEvent(event);
        return;
    }
    QImage buffer(size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&buffer);
        DrawCommandBar(p);
    }
    QPainter screen(this);
    if (CGVPPaintManager* pm = GetPaintManager())
        screen.drawImage(0, 0, pm->AnimateFrame(buffer, QImage(), animType_, animStep_));
}

// Without command bars it answers 5, which Popup does not animate. Option 0 follows the system
// menu effects: none gives 0, fade gives 4, otherwise the vertical slide 3. Option 1 picks fade,
// vertical or diagonal slide at random. Any other option is answered as it is.
int CGVPPopupBar::GetAnimationType() const {
    CGVPCommandBars* bars = GetCommandBars();
    if (!bars)
        return 5;
    const int option = bars->GetCommandBarsOptions()->animationType;
    if (option == 0) {
        if (!QApplication::isEffectEnabled(Qt::UI_AnimateMenu))
            return 0;
        return QApplication::isEffectEnabled(Qt::UI_FadeMenu) ? 4 : 3;
    }
    if (option == 1) {
        switch (QRandomGenerator::global()->bounded(3)) {
        case 0:
            return 4;
        case 1:
            return 3;
        default:
            return 2;
        }
    }
    return option;
}

// Does nothing when all commands already show or none were hidden. Clearing the selection and
// popup first means no item points at a layout that is about to change. SetExpanded makes later
// popups open expanded.
void CGVPPopupBar::ExpandHiddenCommands() {
    if (showAll_ || !hasHiddenCommands_)
        return;
    expanding_ = true;
    showAll_ = true;
    ignoreButtonUp_ = true;
    SetPopuped(-1);
    SetSelected(-1);
    UpdateHiddenCommands();
    DelayLayout();
    CGVPMouseManager::GetMouseManager()->SetExpanded(true);
    if (auto* player = GetMenuSoundPlayer())
        player->Play(CGVPMenuSoundPlayer::MenuPopup);
    expanding_ = false;
}

// Builds a temporary popup from `menu` and answers 0 if loading or showing fails. With flag 0x100
// it answers the result stored through SetModalResult; otherwise it answers 1. While the popup
// tracks, a nested event loop runs until tracking ends.
int CGVPPopupBar::TrackPopupMenu(const GVPMenu* menu, int flags, int x, int y, CGVPFrameSite* owner,
                                 const QRect* exclude, CGVPCommandBars* bars) {
    auto* popup = new CGVPPopupBar;
    GVPRef<CGVPCommandBar> release;
    popup->SetOwnerSite(owner);
    popup->SetCommandTarget(owner);
    popup->SetCommandBars(bars);
    if (!popup->LoadMenu(menu)) {
        popup->InternalRelease();
        return 0;
    }
    int result = 0;
    if (flags & 0x100)
        popup->SetModalResult(&result);
    if (!popup->Popup(QPoint(x, y), exclude)) {
        popup->InternalRelease();
        return 0;
    }
    if (popup->IsTrackingMode()) {
        QEventLoop loop;
        // The callback refers to the local loop, so it is cleared before the loop goes out of
        // scope.
        popup->onTrackingEnded = [&loop] { loop.quit(); };
        loop.exec();
        popup->onTrackingEnded = nullptr;
    }
    popup->SetModalResult(nullptr);
    popup->InternalRelease();
    return (flags & 0x100) ? result : 1;
}

// The teardown runs only on a change from tracking to mode 0. The parent's open popup is cleared
// only if its open control's bar is this one, so a sibling that has already replaced it stays
// open. onTrackingEnded comes last, after the window is hidden. `hold` keeps the bar alive because
// that callback may release it.
bool CGVPPopupBar::SetTrackingMode(int mode, bool selectFirst, bool keyboard) {
    GVPRef<CGVPCommandBar> hold(this);
    const bool wasTracking = tracking_ != 0;
    const bool changed = CGVPCommandBar::SetTrackingMode(mode, selectFirst, keyboard);
    if (mode == 0 && wasTracking) {
        scrollTimer_.stop();
        animTimer_.stop();
        animType_ = 0;
        if (auto* shadows = GetShadowsManager())
            shadows->RemoveShadows(this);
        hide();
        SetSelected(-1);
        if (CGVPCommandBar* parent = GetParentCommandBar()) {
            CGVPControl* open = parent->GetControl(parent->GetPopupedIndex());
            auto* popupControl = dynamic_cast<CGVPControlPopup*>(open);
            if (popupControl && popupControl->GetCommandBar() == this)
                parent->SetPopuped(-1);
        }
        if (CGVPFrameSite* site = GetSite())
            if (QWidget* w = site->SiteWindow())
                w->update();
        ownerControl_ = nullptr;
        if (onTrackingEnded)
            onTrackingEnded();
    }
    return changed;
}

bool CGVPPopupBar::SetSelected(int index, bool keyboard) {
    CGVPControl* c = GetControl(index);
    // An item scrolled out of view is scrolled in before it is selected, so moving to it with the
    // keyboard shows it.
    if (scrolling_ && c && (c->GetHiddenMask() & kHideScroll))
        ScrollTo(index);
    return CGVPCommandBar::SetSelected(index, keyboard);
}

// Nothing happens while the popup is hidden. A scrolling popup keeps its geometry and only places
// its items again.
void CGVPPopupBar::DelayLayout() {
    if (!isVisible())
        return;
    const QSize size = CalcDynamicLayout(-1, 0);
    if (!scrolling_)
        resize(size);
    else
        ScrollLayout(true);
    update();
}

void CGVPPopupBar::OnControlsChanged() {
    CGVPCommandBar::OnControlsChanged();
    expandItem_ = nullptr;
}

int CGVPPopupBar::OnHookKeyDown(int vk) {
    if (hasHiddenCommands_ && !showAll_ && vk == gvpkey::Down) {
        const bool ctrl = QGuiApplication::keyboardModifiers() & Qt::ControlModifier;
        const int next = controls_->GetNext(selected_, 1);
        // Down with Ctrl, or Down on the last item, where the next index would wrap back to an
        // earlier one, expands the hidden commands and is reported handled.
        if (ctrl || (selected_ != -1 && next <= selected_)) {
            ExpandHiddenCommands();
            return 1;
        }
    }
    return CGVPCommandBar::OnHookKeyDown(vk);
}

// Stacks the visible controls one below another. Each group start after the first placed control
// adds the separator height measured against control 0. Every scroll hiding is cleared first, so
// the full list is measured; controls hidden for any other reason are skipped. Example: borders 2
// and items 150 and 300 wide give every item a width of 300 and a bar 304 wide. An empty menu gets
// a 22 by 22 inside.
QSize CGVPPopupBar::CalcDynamicLayout(int, int mode) {
    inLayout_ = true;
    // List placeholders expand before every layout.
    for (int i = GetControlCount() - 1; i >= 0; --i)
        if (CGVPControl* c = GetControl(i))
            c->OnCalcDynamicSize(mode);
    CGVPPaintManager* pm = GetPaintManager();
    const QRect wa = WorkAreaFor(exclude_.isNull() ? QRect(anchor_, QSize(1, 1)) : exclude_);
    const QMargins m = pm ? pm->GetCommandBarBorders(this) : QMargins(2, 2, 2, 2);
    // A 1 by 1 image gives a painter for measuring with fonts without a window.
    QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
    QPainter dc(&scratch);
    const int separator = (pm && GetControlCount())
                              ? pm->DrawCommandBarSeparator(dc, this, GetControl(0), false).height()
                              : 0;
    // Shortcut texts follow the frame's accelerators.
    const GVPAcceleratorTable* accel = nullptr;
    if (CGVPFrameSite* site = GetSite())
        accel = site->GetAccelerators();
    int y = m.top();
    int widest = 0;
    bool placed = false;
    int bottom = 0;
    for (int i = 0; i < GetControlCount(); ++i) {
        CGVPControl* c = GetControl(i);
        if (c->GetHiddenMask() & kHideScroll)
            c->SetHiddenMask(c->GetHiddenMask() & ~kHideScroll);
        if (c->GetHiddenMask() != 0)
            continue;
        if (accel) {
            QString text = c->GetShortcutText();
            if (CGVPShortcutManager::FindShortcut(unsigned(c->GetID()), text, accel))
                c->SetShortcutText(text);
        }
        if (c->GetBeginGroup() && placed)
            y += separator;
        // The default item is measured in the bold font.
        if (pm)
            dc.setFont(pm->GetControlFont(this, c->IsDefaultItem()));
        QSize s = c->GetSize(dc);
        // An item is as wide as its caption and shortcut need, the menu no wider than the screen:
        // a caption too long for it (a path, a window's title) is shortened as it is painted,
        // before the shortcut.
        const int w = std::min(s.width(), std::max(22, wa.width() - m.left() - m.right()));
        c->SetRect(QRect(m.left(), y, w, s.height()));
        c->SetWrap(false);
        widest = std::max(widest, w);
        y += s.height();
        bottom = y;
        placed = true;
    }
    // Second pass: every visible item is widened to the widest, so highlights span the whole menu.
    for (int i = 0; i < GetControlCount(); ++i) {
        CGVPControl* c = GetControl(i);
        if (c->GetHiddenMask() == 0) {
            QRect r = c->GetRect();
            r.setWidth(widest);
            c->SetRect(r);
        }
    }
    inLayout_ = false;
    return QSize(m.left() + m.right() + std::max(widest, 22), (placed ? bottom : 22) + m.bottom());
}

// Places a contiguous run of items from firstVisible_ downward, below the upper arrow when one
// shows, and always leaves room for the lower arrow. Items before the run and every item after the
// first one that doesn't fit get kHideScroll. Heights come from CalcDynamicLayout's rectangles.
// Example: height 300 and borders 2 give bottom 298; 20-pixel items fit at y 2 to 262, so 14 show,
// with the arrow at 282.
void CGVPPopupBar::ScrollLayout(bool) {
    CGVPPaintManager* pm = GetPaintManager();
    const QMargins m = pm ? pm->GetCommandBarBorders(this) : QMargins(2, 2, 2, 2);
    const int n = GetControlCount();
    const int bottom = height() - m.bottom();
    if (firstVisible_ < 0)
        firstVisible_ = 0;
    int y = m.top() + (firstVisible_ > 0 ? kArrowHeight : 0);
    int end = firstVisible_;
    bool placed = false;
    for (int i = 0; i < n; ++i) {
        CGVPControl* c = GetControl(i);
        const int mask = c->GetHiddenMask() & ~kHideScroll;
        if (mask != 0)
            continue;
        if (i < firstVisible_) {
            c->SetHiddenMask(mask | kHideScroll);
            continue;
        }
        const int h = c->GetRect().height();
        const bool lastRoom = (end == i) && y + h <= bottom - kArrowHeight;
        if (end == i && lastRoom) {
            QRect r = c->GetRect();
            r.moveTop(y);
            c->SetRect(r);
            c->SetHiddenMask(mask);
            y += h;
            end = i + 1;
            placed = true;
        } else {
            c->SetHiddenMask(mask | kHideScroll);
        }
    }
    // When nothing fits, the visible range is empty at firstVisible_.
    if (!placed && firstVisible_ < n)
        end = firstVisible_;
    endVisible_ = end;
    upperArrow_ = firstVisible_ > 0
                      ? QRect(m.left(), m.top(), width() - m.left() - m.right(), kArrowHeight)
                      : QRect();
    bool more = false;
    // The lower arrow shows only while a visible item lies at or past the end of the run.
    for (int i = end; i < n; ++i)
        if ((GetControl(i)->GetHiddenMask() & ~kHideScroll) == 0)
            more = true;
    lowerArrow_ =
        more ? QRect(m.left(), bottom - kArrowHeight, width() - m.left() - m.right(), kArrowHeight)
             : QRect();
    update();
}

// An item above the run becomes the first shown. For one below it, the run advances one item at a
// time until endVisible_ passes the index, bounded by the control count.
void CGVPPopupBar::ScrollTo(int index) {
    if (index < firstVisible_) {
        firstVisible_ = index;
    } else {
        for (int guard = 0; index >= endVisible_ && guard < GetControlCount(); ++guard) {
            ++firstVisible_;
            ScrollLayout(true);
        }
    }
    ScrollLayout(true);
}

// Scrolling stops by itself at either end: down when no lower arrow remains, up at the first item.
void CGVPPopupBar::OnScrollTimer(bool down) {
    if (down) {
        if (lowerArrow_.isNull()) {
            scrollTimer_.stop();
            return;
        }
        ++firstVisible_;
    } else {
        if (firstVisible_ <= 0) {
            scrollTimer_.stop();
            return;
        }
        --firstVisible_;
    }
    ScrollLayout(down);
}

void CGVPPopupBar::OnMouseMoveAt(QPoint point) {
    // Hovering over the popup keeps its owner item selected in the parent bar.
    if (CGVPCommandBar* parent = GetParentCommandBar())
        if (ownerControl_ && parent->GetSelectedIndex() != ownerControl_->GetIndex())
            parent->SetSelected(ownerControl_->GetIndex(), false);
    if (scrolling_) {
        // Over an arrow, the timer scrolls that way; anywhere else the scrolling stops and normal
        // hover handling follows.
        if (lowerArrow_.contains(point) || upperArrow_.contains(point)) {
            scrollDown_ = lowerArrow_.contains(point);
            if (!scrollTimer_.isActive())
                scrollTimer_.start();
            return;
        }
        scrollTimer_.stop();
    }
    CGVPCommandBar::OnMouseMoveAt(point);
}

void CGVPPopupBar::DrawCommandBar(QPainter& dc) {
    CGVPCommandBar::DrawCommandBar(dc);
    if (!scrolling_)
        return;
    // The arrows are drawn over the bar in colour table entry 18, as triangles 8 pixels wide.
    const QColor color = GetQColor(18);
    auto arrow = [&](const QRect& r, bool down) {
        if (r.isNull())
            return;
        const QPoint c = r.center();
        if (down)
            CGVPPaintManager::Triangle(dc, QPoint(c.x() - 4, c.y() - 2),
                                       QPoint(c.x() + 4, c.y() - 2), QPoint(c.x(), c.y() + 2),
                                       color);
        else
            CGVPPaintManager::Triangle(dc, QPoint(c.x() - 4, c.y() + 2),
                                       QPoint(c.x() + 4, c.y() + 2), QPoint(c.x(), c.y() - 2),
                                       color);
    };
    arrow(upperArrow_, false);
    arrow(lowerArrow_, true);
}

void CGVPPopupBar::Copy(const CGVPCommandBar* from, bool recursive) {
    CGVPCommandBar::Copy(from, recursive);
    // The margins are copied only when the source is a popup bar too.
    if (auto* p = dynamic_cast<const CGVPPopupBar*>(from))
        margins_ = p->margins_;
}

CGVPPopupBar::CGVPControlExpandButton::CGVPControlExpandButton() {
    SetFlags(kFlagSkipFocus | kFlagNoUpdate | kFlagNoMovable);
}

void CGVPPopupBar::CGVPControlExpandButton::Execute() {
    // A parent that isn't a popup bar does nothing.
    if (auto* bar = dynamic_cast<CGVPPopupBar*>(GetParent()))
        bar->ExpandHiddenCommands();
}

void CGVPPopupBar::CGVPControlExpandButton::OnClick(bool, QPoint) {
    Execute();
}

CGVPPopupToolBar::CGVPPopupToolBar() {
    // A normal-type bar, so Popup skips the rarely-used marking for it.
    type_ = gvpBarTypeNormal;
}

QSize CGVPPopupToolBar::CalcDynamicLayout(int, int) {
    // margins_ holds left, top, right and bottom in its x, y, width and height. The controls are
    // laid out as one horizontal toolbar, with 32767 as an unbounded length.
    const QMargins m(margins_.x(), margins_.y(), margins_.width(), margins_.height());
    return controls_->CalcDynamicSize(nullptr, 32767, LM_POPUP | LM_COMMIT | LM_HORZ, m, 0);
}
