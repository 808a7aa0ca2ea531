#include "pactwright/child_frame.h"

#include "pactwright/left_view.h"
#include "pactwright/pactwright_ids.h"
#include "pactwright/pactwright_view.h"
#include "pactwright/protocol_cel.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <algorithm>

using namespace pw_ids;

namespace pactwright {

namespace {

constexpr int kTreeWidth = 200;
constexpr int kPaneBorder = 2; // the splitter's border around each pane

} // namespace

CChildFrame::CChildFrame(QWidget* parent) : CGVSplitterWnd(parent) {
    CreateStatic(1, 2);
}

void CChildFrame::SetPanes(CLeftView* left, CPactwrightView* right) {
    left_ = left;
    right_ = right;
    SetPane(0, 0, left);
    SetPane(0, 1, right);
    // The tree's initial size is 200 by 100, the grid's 100 by 100.
    SetColumnInfo(0, kTreeWidth, 0);
    SetColumnInfo(1, 100, 0);
    SetRowInfo(0, 100, 0);
    left->SetGridView(right);
}

void CChildFrame::FitTreePane() {
    if (!left_ || barMoved_)
        return;
    const int needed = left_->FittingWidth() + 2 * kPaneBorder;
    const int room = width() - SplitterWidth();
    // The grid's columns come first: the tree's widest item is the device's description, which
    // the grid shows too.
    const int gridNeeds = right_ ? right_->FittingWidth() + 2 * kPaneBorder : 0;
    const int most = std::min(room * 3 / 5, room - gridNeeds);
    SetColumnInfo(0, std::max(kTreeWidth, std::min(needed, most)), 0);
}

void CChildFrame::GridRefilled() {
    if (!opened_ || !left_ || !right_ || barMoved_)
        return;
    if (!filled_ && right_->Grid().GetRowCount() > 0) {
        filled_ = true;
        FitWindowToPanes();
    }
    const int before = GetColumnWidth(0);
    FitTreePane();
    if (GetColumnWidth(0) > before)
        SetColumnInfo(0, before, 0);
    RecalcLayout();
}

int CChildFrame::FittingWidth() const {
    if (!left_ || !right_)
        return width();
    return std::max(kTreeWidth, left_->FittingWidth() + 2 * kPaneBorder) + SplitterWidth() +
           right_->FittingWidth() + 2 * kPaneBorder;
}

void CChildFrame::FitWindowToPanes() {
    // A document window opens wholly inside the main window's room (the room may be smaller
    // than the window's usual size on a small screen at a large scale), and as wide as its panes
    // need, as far as that room goes.
    auto* window = qobject_cast<QMdiSubWindow*>(parentWidget());
    QMdiArea* area = window ? window->mdiArea() : nullptr;
    if (!area || window->isMaximized() || window->isMinimized())
        return;
    const QSize room = area->viewport()->size();
    if (room.isEmpty())
        return;
    QRect placed(window->pos(), window->size().boundedTo(room));
    placed.moveTo(std::clamp(placed.x(), 0, room.width() - placed.width()),
                  std::clamp(placed.y(), 0, room.height() - placed.height()));
    const int extra = FittingWidth() - width();
    if (extra > 0)
        placed.setWidth(
            std::max(placed.width(), std::min(window->width() + extra, room.width() - placed.x())));
    if (placed != window->geometry())
        window->setGeometry(placed);
}

void CChildFrame::resizeEvent(QResizeEvent* event) {
    FitTreePane();
    CGVSplitterWnd::resizeEvent(event);
}

void CChildFrame::showEvent(QShowEvent* event) {
    CGVSplitterWnd::showEvent(event);
    if (!opened_) {
        opened_ = true;
        filled_ = right_ && right_->Grid().GetRowCount() > 0;
        FitWindowToPanes();
        // The grid shows the device at once, active or not.
        if (left_)
            left_->ShowFirstItem();
        if (auto* window = qobject_cast<QMdiSubWindow*>(parentWidget());
            window && window->mdiArea()) {
            window->mdiArea()->viewport()->installEventFilter(this);
            window->installEventFilter(this);
        }
    }
    // The tree is filled by now; it may have been laid out empty.
    FitTreePane();
    RecalcLayout();
}

bool CChildFrame::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::MouseButtonPress)
        placed_ = true;
    else if (event->type() == QEvent::Resize && watched != parentWidget() && !placed_)
        FitWindowToPanes();
    return CGVSplitterWnd::eventFilter(watched, event);
}

void CChildFrame::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && HitTest(event->position().toPoint()) != NoHit)
        barMoved_ = true;
    CGVSplitterWnd::mousePressEvent(event);
}

bool CChildFrame::HasCommandHandler(unsigned id) const {
    return id == kNewCommand || id == kNewParam || id == kNewByte || id == kNextPane ||
           id == kPrevPane;
}

bool CChildFrame::OnCommand(unsigned id) {
    switch (id) {
    case kNewCommand:
        if (left_)
            left_->OnNewCommand();
        return true;
    case kNewParam:
        if (right_)
            right_->OnNewParam();
        return true;
    case kNewByte:
        if (right_)
            right_->OnNewByte();
        return true;
    case kNextPane:
    case kPrevPane: {
        // Two panes: either key moves to the other one.
        QWidget* target = left_ && left_->hasFocus() ? static_cast<QWidget*>(right_) : left_;
        if (right_ && right_->isAncestorOf(QApplication::focusWidget()))
            target = left_;
        if (target)
            target->setFocus(Qt::OtherFocusReason);
        return true;
    }
    default:
        return false;
    }
}

} // namespace pactwright
