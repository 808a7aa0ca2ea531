#include "platform/qt/mdi_view.h"

#include "platform/qt/qt_ui_services.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <algorithm>
#include <vector>

namespace platform::qt {

bool FinishPendingEdits(const Document& document) {
    std::vector<QPointer<QWidget>> windows;
    for (View* view : document.Views()) {
        auto* framed = dynamic_cast<FramedView*>(view);
        QWidget* window =
            framed && framed->Frame() ? framed->Frame() : dynamic_cast<QWidget*>(view);
        if (window && std::find(windows.begin(), windows.end(), window) == windows.end())
            windows.emplace_back(window);
    }
    for (const QPointer<QWidget>& window : windows)
        if (window && !FinishPendingEdits(*window))
            return false;
    return true;
}

QMdiSubWindow* CurrentChild(const QMdiArea* area) {
    // The area's current child is its active one while the program is active; Qt clears the
    // active one when the program goes to the background, not the current one.
    QMdiSubWindow* child = area ? area->currentSubWindow() : nullptr;
    return child && !child->isHidden() ? child : nullptr;
}

bool IsDocumentView(const QWidget& receiver) {
    const QWidget* window = receiver.window();
    for (const QWidget* w = &receiver; w && w->window() == window; w = w->parentWidget()) {
        // Text typed into a field, or a value picked in one, is the field's until it ends.
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
            qobject_cast<const QTextEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
            qobject_cast<const QComboBox*>(w))
            return false;
        if (const auto* frame = dynamic_cast<const MdiChildFrame*>(w))
            return frame->InPane(receiver);
    }
    return false;
}

MdiChildFrame::MdiChildFrame(QWidget* parent) : QMdiSubWindow(parent) {
    setAttribute(Qt::WA_DeleteOnClose);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { FocusChanged(now); });
}

MdiChildFrame::~MdiChildFrame() {
    // Focus moves while the window's parts go: this part is gone by then.
    disconnect(qApp, nullptr, this, nullptr);
}

void MdiChildFrame::AddView(FramedView* view, QWidget* pane) {
    views_.push_back(view);
    panes_.push_back({view, pane});
}

void MdiChildFrame::ClearViews() {
    views_.clear();
    panes_.clear();
    lastFocused_ = nullptr;
}

const MdiChildFrame::Pane* MdiChildFrame::PaneOf(const QWidget* widget) const {
    if (!widget)
        return nullptr;
    for (const Pane& pane : panes_)
        if (pane.widget && (pane.widget == widget || pane.widget->isAncestorOf(widget)))
            return &pane;
    return nullptr;
}

void MdiChildFrame::FocusChanged(QWidget* now) {
    // A bar's field or the splitter taking the focus leaves the last pane active.
    if (const Pane* pane = PaneOf(now))
        lastFocused_ = pane->view;
}

FramedView* MdiChildFrame::ActiveView() const {
    if (const Pane* pane = PaneOf(QApplication::focusWidget()))
        return pane->view;
    if (lastFocused_)
        return lastFocused_;
    return views_.empty() ? nullptr : views_.front();
}

bool MdiChildFrame::InPane(const QWidget& widget) const {
    return PaneOf(&widget) != nullptr;
}

QSize MdiChildFrame::sizeHint() const {
    if (!normalSize_.isValid())
        return QMdiSubWindow::sizeHint();
    QSize size = normalSize_;
    if (QMdiArea* area = mdiArea())
        size = size.boundedTo(area->viewport()->size());
    return size.expandedTo(minimumSizeHint());
}

void MdiChildFrame::resizeEvent(QResizeEvent* event) {
    QMdiSubWindow::resizeEvent(event);
    // Qt keeps the size a maximised or minimised window restores to to itself.
    if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized)))
        normalSize_ = size();
}

bool MdiChildFrame::event(QEvent* event) {
    // Ahead of every frame's own close rules: what they ask about includes the typing.
    if (event->type() == QEvent::Close && !FinishPendingEdits(*this)) {
        event->ignore();
        return true;
    }
    return QMdiSubWindow::event(event);
}

void MdiChildFrame::closeEvent(QCloseEvent* event) {
    if (canClose && !canClose()) {
        event->ignore();
        return;
    }
    event->accept();
    // Whatever is still open goes with the window: nothing of it may reach the document later.
    DropPendingEdits(*this);
    if (closed) {
        auto tell = std::move(closed);
        closed = nullptr;
        tell();
    }
    QMdiSubWindow::closeEvent(event);
}

void SetFrameTitleOf(MdiChildFrame* frame, const std::string& title) {
    if (frame)
        frame->setWindowTitle(ToQString(title));
}

void CloseFrameOf(MdiChildFrame* frame) {
    if (frame) {
        // Closing on the document's behalf: nothing left to ask, and typing still open in the
        // frame is not the document's any more.
        DropPendingEdits(*frame);
        frame->canClose = nullptr;
        frame->close();
    }
}

void ActivateFrameOf(MdiChildFrame* frame) {
    if (!frame)
        return;
    if (QMdiArea* area = frame->mdiArea())
        area->setActiveSubWindow(frame);
    frame->show();
}

} // namespace platform::qt
