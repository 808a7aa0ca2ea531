/*
 * Works out where an MDI child frame first appears and keeps its placement up to date afterwards.
 * The free functions clamp a stored rectangle to the room it has, pick a screen and fit sizes and
 * positions to it, allowing for a window frame of expected thickness. PlacementFrame applies a
 * stored PlacementRecord once, through ActivateFirst, while pending_ holds. After that, every
 * move, resize and state change captures the placement into current_ and passes it to
 * savePlacement.
 */
#include "platform/qt/placement.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiArea>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

namespace platform::qt {

void PlacementRecord::SetRect(const QRect& rect) {
    x = rect.x();
    y = rect.y();
    width = rect.width();
    height = rect.height();
}

// A stored rectangle that overlaps the room is cut to fit it: with stored (900,50,400,300) and
// usable (0,0,1000,800) the result is (900,50,100,300). One entirely outside keeps its size and
// moves to the default corner.
QRect ClampPlacement(const PlacementRecord& stored, const QRect& defaultRect, const QRect& usable) {
    const QRect rect = stored.HasRect() ? stored.Rect() : defaultRect;
    if (rect.intersects(usable))
        return rect.intersected(usable);
    return QRect(defaultRect.topLeft(), rect.size());
}

// The screen is decided in order of reliability: the visible window's own screen, then the screen
// under a window placed explicitly, then its parent's or the active window's screen, and finally
// its own or the primary one.
QScreen* ScreenOf(const QWidget& widget) {
    const QWidget* window = widget.window();
    // Shown: the window system tells.
    if (const QWindow* handle = window->windowHandle(); handle && handle->isVisible())
        return window->screen();
    if (window->testAttribute(Qt::WA_Moved))
        if (QScreen* at = QGuiApplication::screenAt(window->geometry().center()))
            return at;
    if (const QWidget* parent = window->parentWidget())
        return ScreenOf(*parent);
    if (const QWidget* active = QApplication::activeWindow(); active && active != window)
        return ScreenOf(*active);
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

// The frame margins come off the available size: a 1920x1040 area with the expected frame bounds a
// size to 1904x992. Any size is kept at least 1x1.
QSize FitToScreen(QSize size, const QWidget* widget) {
    QScreen* screen = widget ? ScreenOf(*widget) : QGuiApplication::primaryScreen();
    if (!screen)
        return size;
    const QMargins frame = ExpectedWindowFrame();
    return size
        .boundedTo(screen->availableGeometry().size() -
                   QSize(frame.left() + frame.right(), frame.top() + frame.bottom()))
        .expandedTo(QSize(1, 1));
}

// framePosition is the outer top-left of the frame. The client rectangle is fitted instead, and
// the frame offset is added back at the end. The screen is picked by the centre of the whole
// framed rectangle.
QPoint ClampToScreen(const QWidget& window, QPoint framePosition) {
    // The frame as the window manager drew it, or as it is expected to before that.
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    const QMargins frame =
        outer != inner && outer.contains(inner)
            ? QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                       outer.right() - inner.right(), outer.bottom() - inner.bottom())
            : ExpectedWindowFrame();
    const QPoint corner(frame.left(), frame.top());
    const QRect wanted(framePosition + corner, window.size());
    QScreen* screen = QGuiApplication::screenAt(wanted.marginsAdded(frame).center());
    if (!screen)
        screen = ScreenOf(window);
    if (!screen)
        return framePosition;
    return FitFrameInto(wanted, frame, screen->availableGeometry()).topLeft() - corner;
}

QMargins ExpectedWindowFrame() {
    // Generous for the window managers in use: a title bar of a large font and thin borders.
    return QMargins(8, 40, 8, 8);
}

// Example with room (0,0,1920,1040) and frame (8,40,8,8): inner spans x 8..1911. A 400-wide
// geometry at x=1800 ends at 2199, so it is moved right-aligned to left=1512.
QRect FitFrameInto(const QRect& geometry, const QMargins& frame, const QRect& room) {
    const QRect inner = room.marginsRemoved(frame);
    QRect fitted(geometry.topLeft(), geometry.size().boundedTo(inner.size()).expandedTo({1, 1}));
    // The top-left corner last: a frame still larger than the room shows its title bar.
    if (fitted.right() > inner.right())
        fitted.moveRight(inner.right());
    if (fitted.bottom() > inner.bottom())
        fitted.moveBottom(inner.bottom());
    if (fitted.left() < inner.left())
        fitted.moveLeft(inner.left());
    if (fitted.top() < inner.top())
        fitted.moveTop(inner.top());
    return fitted;
}

// Minimised overrides maximised. A new window also opens maximised when the active child is, so
// the area keeps one look.
FirstShow ChooseFirstShow(const PlacementRecord& stored, bool activeChildMaximised) {
    if (stored.minimised)
        return FirstShow::Minimised;
    if (stored.maximised || activeChildMaximised)
        return FirstShow::Maximised;
    return FirstShow::Normal;
}

PlacementFrame::PlacementFrame(QSize defaultSize, QWidget* parent)
    : MdiChildFrame(parent), defaultRect_(QPoint(0, 0), defaultSize) {}

// Without a pending placement, ActivateFirst only activates and shows. Otherwise the geometry is
// set before the show, so the normal rectangle exists to restore to from either state. Changed
// ignores the events this causes, because pending_ is still set until Capture records the final
// state.
void PlacementFrame::ActivateFirst(const PlacementRecord& stored, bool activeChildMaximised) {
    if (!pending_) {
        if (QMdiArea* area = mdiArea())
            area->setActiveSubWindow(this);
        show();
        return;
    }
    // Area children are positioned in viewport coordinates, so usable room starts at (0,0).
    QRect usable = defaultRect_;
    if (QMdiArea* area = mdiArea())
        usable = QRect(QPoint(0, 0), area->viewport()->size());
    const QRect normal = ClampPlacement(stored, defaultRect_, usable);
    current_.SetRect(normal);
    setGeometry(normal);
    switch (ChooseFirstShow(stored, activeChildMaximised)) {
    case FirstShow::Minimised: {
        // Restores to maximised when the record says so. The area makes a window it minimises
        // active: the one active before stays so.
        restoreMaximised_ = stored.maximised;
        QMdiArea* area = mdiArea();
        QMdiSubWindow* previous = CurrentChild(area);
        showMinimized();
        if (previous && previous != this && area->subWindowList().contains(previous))
            area->setActiveSubWindow(previous);
        break;
    }
    case FirstShow::Maximised:
        showMaximized();
        break;
    case FirstShow::Normal:
        showNormal();
        break;
    }
    // A window shown minimised stays inactive so that the previous active window keeps the focus.
    if (QMdiArea* area = mdiArea(); area && !isMinimized())
        area->setActiveSubWindow(this);
    pending_ = false;
    Capture();
}

void PlacementFrame::InitialShow() {
    bool activeMaximised = false;
    if (QMdiArea* area = mdiArea()) {
        // Cascade like the area's own placement: one caption further per window.
        const int step = style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, this);
        // This frame is already in the list, hence the -1. The offset wraps every 8 windows: with
        // a 20-pixel step the fifth window sits at (80,80) and the ninth back at (0,0).
        const int n = int(area->subWindowList().size()) - 1;
        SetDefaultPosition(QPoint((n % 8) * step, (n % 8) * step));
        if (QMdiSubWindow* active = CurrentChild(area); active && active != this)
            activeMaximised = active->isMaximized();
    }
    ActivateFirst(storedPlacement ? storedPlacement() : PlacementRecord{}, activeMaximised);
}

QSize PlacementFrame::sizeHint() const {
    QSize size = current_.HasRect() ? current_.Rect().size() : defaultRect_.size();
    if (QMdiArea* area = mdiArea())
        size = size.boundedTo(area->viewport()->size());
    return size.expandedTo(minimumSizeHint());
}

// Maximised and minimised states leave the rectangle alone, so it keeps the last normal geometry.
// While minimised, maximised records the state the window restores to.
void PlacementFrame::Capture() {
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) {
        current_.minimised = true;
        current_.maximised = restoreMaximised_;
    } else if (state & Qt::WindowMaximized) {
        current_.maximised = true;
        current_.minimised = false;
    } else {
        current_.maximised = false;
        current_.minimised = false;
        current_.SetRect(geometry());
    }
}

void PlacementFrame::Changed() {
    if (pending_)
        return;
    Capture();
    if (savePlacement)
        savePlacement(current_);
}

void PlacementFrame::moveEvent(QMoveEvent* event) {
    MdiChildFrame::moveEvent(event);
    Changed();
}

void PlacementFrame::resizeEvent(QResizeEvent* event) {
    MdiChildFrame::resizeEvent(event);
    Changed();
}

void PlacementFrame::changeEvent(QEvent* event) {
    MdiChildFrame::changeEvent(event);
    // Minimising leaves restoreMaximised_ as it was, so a window minimised from maximised restores
    // to maximised.
    if (event->type() == QEvent::WindowStateChange && !pending_) {
        const Qt::WindowStates state = windowState();
        if (state & Qt::WindowMaximized)
            restoreMaximised_ = true;
        else if (!(state & Qt::WindowMinimized))
            restoreMaximised_ = false;
        Changed();
    }
}

} // namespace platform::qt
