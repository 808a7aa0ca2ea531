#include "controls/dialogkit/screen_fit.h"

#include "platform/qt/placement.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <vector>

namespace dialogs {
namespace {

const QString kScrollAreaName = QStringLiteral("screenFitArea");
const char* const kKeepInSight = "screenFitKeepInSight";

// The window manager's frame: known once it has framed the window (`known`), expected before.
QMargins FrameOf(const QWidget& window, bool& known) {
    const QRect inner = window.geometry();
    const QRect outer = window.frameGeometry();
    known = outer != inner && outer.contains(inner);
    if (known)
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                        outer.right() - inner.right(), outer.bottom() - inner.bottom());
    return platform::qt::ExpectedWindowFrame();
}

bool Fits(QSize size, QSize room) {
    return size.width() <= room.width() && size.height() <= room.height();
}

// What the window's layout and its own limits leave it at the least.
QSize Needed(const QWidget& window) {
    return window.minimumSize().expandedTo(window.minimumSizeHint());
}

// The least height of a layout with wrapped text at `width`, the lines the text wraps to counted
// (its least size does not count them: made lower, the layout squeezes its rows); 0 for any other.
int WrappedHeight(const QWidget& window, int width) {
    const QLayout* layout = window.layout();
    if (!layout || !layout->hasHeightForWidth())
        return 0;
    return layout->totalMinimumHeightForWidth(std::max(width, Needed(window).width()));
}

// Takes `widget` out of `layout` or a layout inside it; whether it was there.
bool TakeFromLayout(QLayout& layout, QWidget* widget) {
    for (int i = 0; i < layout.count(); ++i) {
        QLayoutItem* item = layout.itemAt(i);
        if (item->widget() == widget) {
            delete layout.takeAt(i);
            return true;
        }
        if (QLayout* inner = item->layout(); inner && TakeFromLayout(*inner, widget))
            return true;
    }
    return false;
}

// A button row wider than the screen: its buttons beside OK and Cancel (Configure, Apply, Help)
// go to a row of their own above it, with the box's click and help signals kept.
void SplitButtonRow(QDialogButtonBox& box, QVBoxLayout& row) {
    auto* more = new QDialogButtonBox(box.parentWidget());
    more->setObjectName(QStringLiteral("screenFitMoreButtons"));
    for (QAbstractButton* button : box.buttons()) {
        const QDialogButtonBox::ButtonRole role = box.buttonRole(button);
        if (role != QDialogButtonBox::ActionRole && role != QDialogButtonBox::ApplyRole &&
            role != QDialogButtonBox::ResetRole && role != QDialogButtonBox::HelpRole)
            continue;
        // The box shows the buttons it takes: one the dialog hides stays hidden.
        const bool hidden = button->isHidden();
        box.removeButton(button);
        more->addButton(button, role);
        button->setHidden(hidden);
    }
    if (more->buttons().isEmpty()) {
        delete more;
        return;
    }
    QObject::connect(more, &QDialogButtonBox::clicked, &box, &QDialogButtonBox::clicked);
    QObject::connect(more, &QDialogButtonBox::helpRequested, &box,
                     &QDialogButtonBox::helpRequested);
    row.insertWidget(row.indexOf(&box), more);
    // Made while the dialog may already show: a new child shows only when told.
    more->show();
}

// The message box and the file dialog size their own parts: they are only made smaller, which
// their layouts allow.
bool MayScroll(const QDialog& dialog) {
    return dialog.layout() && !qobject_cast<const QMessageBox*>(&dialog) &&
           !qobject_cast<const QFileDialog*>(&dialog);
}

QScrollArea* ScrollAreaOf(const QDialog& dialog) {
    return dialog.findChild<QScrollArea*>(kScrollAreaName, Qt::FindDirectChildrenOnly);
}

// Whether two controls side by side stand in one row: the middle of either within the other's
// height.
bool InOneRow(const QRect& a, const QRect& b) {
    return (a.center().y() >= b.top() && a.center().y() <= b.bottom()) ||
           (b.center().y() >= a.top() && b.center().y() <= a.bottom());
}

// A label that shows nothing (a status line kept for a later message) names no control.
bool ShowsNothing(const QLabel& label) {
    return label.text().isEmpty() && label.pixmap().isNull() && !label.movie();
}

// The nearest of `widget`'s shown siblings on one side of it, where that is a label: `stands`
// tells whether a sibling's rectangle is on that side, `nearer` whether it is nearer than the
// nearest so far. An empty label is passed over.
template <typename Stands, typename Nearer>
const QLabel* NearestLabel(const QWidget& widget, Stands stands, Nearer nearer) {
    const QWidget* parent = widget.parentWidget();
    if (!parent)
        return nullptr;
    const QRect at = widget.geometry();
    const QWidget* nearest = nullptr;
    for (const QObject* child : parent->children()) {
        const auto* other = qobject_cast<const QWidget*>(child);
        if (!other || other == &widget || other->isWindow() || other->isHidden())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(other); label && ShowsNothing(*label))
            continue;
        const QRect there = other->geometry();
        if (stands(there, at) && (!nearest || nearer(there, nearest->geometry())))
            nearest = other;
    }
    return qobject_cast<const QLabel*>(nearest);
}

// The label just before `widget` in its row: the nearest of its siblings to its left, where that
// is a label (the text of a field, not a control of another column).
const QLabel* LabelBefore(const QWidget& widget) {
    return NearestLabel(
        widget,
        [](const QRect& beside, const QRect& at) {
            return beside.right() < at.left() && InOneRow(beside, at);
        },
        [](const QRect& beside, const QRect& nearest) { return beside.right() > nearest.right(); });
}

// Whether two controls, one above the other, stand in one column: either's middle within the
// other's width.
bool InOneColumn(const QRect& a, const QRect& b) {
    return (a.center().x() >= b.left() && a.center().x() <= b.right()) ||
           (b.center().x() >= a.left() && b.center().x() <= a.right());
}

// The caption above `widget`: the label that names it as its buddy, else the nearest of its
// siblings above it in its column, where that is a label (the title of a list or a field set
// above it, not a control of another row).
const QLabel* LabelAbove(const QWidget& widget) {
    if (!widget.parentWidget())
        return nullptr;
    for (const QLabel* label : widget.window()->findChildren<QLabel*>())
        if (label->buddy() == &widget && !label->isHidden() && !ShowsNothing(*label))
            return label;
    return NearestLabel(
        widget,
        [](const QRect& above, const QRect& at) {
            return above.bottom() < at.top() && InOneColumn(above, at);
        },
        [](const QRect& above, const QRect& nearest) { return above.bottom() > nearest.bottom(); });
}

// What tells the user what `control` is, in `contents`' coordinates: the label before it in its
// row, else the label above it, else the group box around it; empty for a control with none.
QRect CaptionOf(const QWidget& control, const QWidget& contents) {
    const QLabel* label = LabelBefore(control);
    if (!label)
        label = LabelAbove(control);
    if (label)
        return QRect(label->mapTo(&contents, QPoint(0, 0)), label->size());
    for (const QWidget* up = control.parentWidget(); up && up != &contents; up = up->parentWidget())
        if (qobject_cast<const QGroupBox*>(up))
            return QRect(up->mapTo(&contents, QPoint(0, 0)), up->size());
    return {};
}

// Where the row of `control` begins, in `contents`' coordinates: at the label before it, or
// before the box around it, on each level from the control out to the contents (the label of a
// field in a group box, the box's frame and title, the label before the box).
int RowStart(const QWidget& control, const QWidget& contents) {
    int start = control.mapTo(&contents, QPoint(0, 0)).x();
    for (const QWidget* w = &control; w && w != &contents; w = w->parentWidget()) {
        if (const QLabel* label = LabelBefore(*w))
            start = std::min(start, label->mapTo(&contents, QPoint(0, 0)).x());
        if (w != &control && qobject_cast<const QGroupBox*>(w))
            start = std::min(start, w->mapTo(&contents, QPoint(0, 0)).x());
    }
    return start;
}

// The value of a scroll bar that brings the span from `start` to `end` into a view `view` long:
// `value` where the span is in sight already, else moved as little as it can be, with `gap`
// around the span where there is room; of a span longer than the view, its start.
int Brought(int value, int start, int end, int view, int gap) {
    if (end - start >= view)
        return start - gap;
    if (start >= value && end <= value + view)
        return value;
    gap = std::min(gap, (view - (end - start)) / 2);
    return start < value ? start - gap : end + gap - view;
}

// A control of a dialog whose contents scroll, scrolled into sight: the one the dialog opens on
// once the area is laid out, and one given the focus other than by a click (Tab either way, a
// mnemonic). The whole control where the area has room for it, else its start; across, with
// the start of its row (its label, the group box around it) where that leaves some of the
// control in sight, else with its caption; the view moves no more than that takes, so that Tab
// through controls that are in sight leaves it where it is. The toolkit's own scrolling on Tab
// shows no more than a field's text cursor.
void ShowFocused(QWidget& control) {
    auto* dialog = qobject_cast<QDialog*>(control.window());
    QScrollArea* area = dialog ? ScrollAreaOf(*dialog) : nullptr;
    QWidget* contents = area ? area->widget() : nullptr;
    if (!contents || !contents->isAncestorOf(&control))
        return;
    const QSize view = area->viewport()->size();
    // A little room around it where there is some.
    const int gap = 6;
    QRect at(control.mapTo(contents, QPoint(0, 0)), control.size());
    const QRect caption = CaptionOf(control, *contents);
    if (caption.contains(at)) {
        // The group box around it: its title, at the box's top, where the view is high enough.
        if (at.bottom() - caption.top() + 1 + 2 * gap <= view.height())
            at.setTop(caption.top());
    } else if (!caption.isEmpty()) {
        at = at.united(caption);
    }
    // Across: from the start of its row, else its caption's, else its own.
    const int own = control.mapTo(contents, QPoint(0, 0)).x();
    const int some = std::min(control.width(), view.width() / 4);
    int left = own;
    for (const int start : {RowStart(control, *contents), caption.isEmpty() ? own : caption.left()})
        if (own + some - start <= view.width()) {
            left = std::min(start, own);
            break;
        }
    QScrollBar* across = area->horizontalScrollBar();
    QScrollBar* down = area->verticalScrollBar();
    across->setValue(Brought(across->value(), left, at.right() + 1, view.width(), gap));
    down->setValue(Brought(down->value(), at.top(), at.bottom() + 1, view.height(), gap));
}

// A control that takes the mouse wheel to change its value: a spin box (a date or time edit
// too), a combo box, a slider (not a scroll bar, whose wheel scrolls).
bool TakesWheel(const QWidget& widget) {
    return qobject_cast<const QAbstractSpinBox*>(&widget) ||
           qobject_cast<const QComboBox*>(&widget) ||
           (qobject_cast<const QAbstractSlider*>(&widget) &&
            !qobject_cast<const QScrollBar*>(&widget));
}

// The wheel over a control of a dialog that takes it (TakesWheel) but has not the focus: it goes
// to what scrolls around the control (a list the control stands in, a fitted dialog's area), as
// over any other control, and leaves the value as it was, in a dialog that fits the screen as in
// one that scrolls, so that the same dialog does not behave two ways by screen size; with
// nothing around it to scroll, it does nothing. A user who meant the value clicks the control or
// goes to it with Tab first. Whether it was so taken from the control.
bool PassWheelOn(QWidget& control, QWheelEvent& wheel) {
    if (!TakesWheel(control) || control.hasFocus() || !qobject_cast<QDialog*>(control.window()))
        return false;
    wheel.accept();
    QAbstractScrollArea* around = nullptr;
    for (QWidget* up = control.parentWidget(); up && !up->isWindow() && !around;
         up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up);
            area && area->viewport()->isAncestorOf(&control))
            around = area;
    if (!around)
        return true;
    QWidget* view = around->viewport();
    QWheelEvent passed(view->mapFromGlobal(wheel.globalPosition()), wheel.globalPosition(),
                       wheel.pixelDelta(), wheel.angleDelta(), wheel.buttons(), wheel.modifiers(),
                       wheel.phase(), wheel.inverted(), wheel.source(), wheel.pointingDevice());
    QCoreApplication::sendEvent(view, &passed);
    return true;
}

// A control of a dialog that the wheel would give the focus to (a spin box, a combo box) takes it
// by a click or Tab only: the wheel over it scrolls what is around it (PassWheelOn).
void NoFocusByWheel(QWidget& control) {
    if (TakesWheel(control) && (control.focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus &&
        qobject_cast<const QDialog*>(control.window()))
        control.setFocusPolicy(Qt::StrongFocus);
}

// The area a fitted dialog's contents scroll in. Tab moves the focus through the dialog as
// always, and the control it reaches is shown as above; the toolkit's own area would then move
// its view again to the control it last had the focus in, to that control's middle where it is
// wider than the view, though the focus went to a button below the area.
class FitArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    bool focusNextPrevChild(bool next) override {
        if (!QWidget::focusNextPrevChild(next))
            return false;
        if (QWidget* focused = window()->focusWidget())
            ShowFocused(*focused);
        return true;
    }
};

// The dialog's contents go into a scroll area; a button box of its top layout, and the controls
// marked to stay in sight, stay below it, always in sight, within `room`'s width.
QScrollArea* PutContentsInScrollArea(QDialog& dialog, QSize room) {
    // Moving the controls into the area reorders the focus chain and takes the focus from the
    // control that has it: both are put back below, so that Tab keeps the dialog's order and
    // the dialog starts with the focus where it does unfitted.
    QWidget* const focused = dialog.focusWidget();
    std::vector<QWidget*> tabOrder;
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
        if (w->focusPolicy() != Qt::NoFocus)
            tabOrder.push_back(w);
    QLayout* top = dialog.layout();
    QDialogButtonBox* buttons = nullptr;
    for (int i = 0; i < top->count(); ++i)
        if (auto* box = qobject_cast<QDialogButtonBox*>(top->itemAt(i)->widget()))
            buttons = box;
    std::vector<QWidget*> kept;
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (w->property(kKeepInSight).toBool() && w != buttons && TakeFromLayout(*top, w))
            kept.push_back(w);
    const QMargins margins = top->contentsMargins();
    if (buttons)
        top->removeWidget(buttons);
    if (buttons || !kept.empty()) {
        top->setContentsMargins(margins.left(), margins.top(), margins.right(), 0);
    }
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("screenFitContents"));
    // Takes the layout, and the controls in it, from the dialog.
    contents->setLayout(top);
    auto* area = new FitArea(&dialog);
    area->setObjectName(kScrollAreaName);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Tab goes to the controls inside, never to the area itself.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(contents);
    // The area's scrolling changes as it is laid out and sized, while the dialog shows and
    // after: each time, the control with the focus is brought into sight.
    const auto keepFocusInSight = [area] {
        if (QWidget* focused = area->window()->focusWidget())
            ShowFocused(*focused);
    };
    QObject::connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, area, keepFocusInSight);
    QObject::connect(area->horizontalScrollBar(), &QScrollBar::rangeChanged, area,
                     keepFocusInSight);
    // The old layout's limits go with it.
    dialog.setMinimumSize(0, 0);
    dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    auto* outer = new QVBoxLayout(&dialog);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(area, 1);
    if (buttons || !kept.empty()) {
        auto* row = new QVBoxLayout;
        const int gap = top->spacing() > 0 ? top->spacing() : margins.top();
        row->setContentsMargins(margins.left(), gap, margins.right(), margins.bottom());
        if (!kept.empty()) {
            auto* line = new QHBoxLayout;
            line->addStretch(1);
            for (QWidget* w : kept)
                line->addWidget(w);
            row->addLayout(line);
        }
        if (buttons) {
            row->addWidget(buttons);
            if (buttons->minimumSizeHint().width() + margins.left() + margins.right() >
                room.width())
                SplitButtonRow(*buttons, *row);
        }
        outer->addLayout(row);
    }
    // Made while the dialog shows: its children were shown before.
    if (dialog.isVisible())
        area->show();
    outer->activate();
    for (std::size_t i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    // The chain is a ring through the dialog, and the order above holds along the ring only: the
    // controls left in the dialog (the buttons) still come first from it, where the toolkit
    // looks for the control a dialog opens on. The dialog goes back after the last control, for
    // which it takes the focus for a moment (the toolkit orders only controls that take it).
    if (!tabOrder.empty()) {
        const Qt::FocusPolicy own = dialog.focusPolicy();
        dialog.setFocusPolicy(Qt::TabFocus);
        QWidget::setTabOrder(tabOrder.back(), &dialog);
        dialog.setFocusPolicy(own);
    }
    if (focused && focused != &dialog)
        focused->setFocus(Qt::OtherFocusReason);
    return area;
}

// The size that shows the whole of a dialog whose contents scroll: the contents' own, and what
// stands around the area (the button row).
QSize WholeSize(const QDialog& dialog, const QScrollArea& area) {
    const QWidget* contents = area.widget();
    if (!contents)
        return dialog.size();
    const QSize inner = contents->sizeHint().expandedTo(contents->minimumSizeHint());
    const QSize around = dialog.sizeHint() - area.sizeHint();
    return QSize(std::max(dialog.sizeHint().width(), inner.width() + std::max(0, around.width())),
                 inner.height() + std::max(0, around.height()));
}

// A window on the screen whose frame reaches outside the screen's available area.
bool LeavesScreen(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (!handle || !handle->isVisible() || window.isMaximized() || window.isFullScreen() ||
        window.isMinimized())
        return false;
    const QScreen* screen = window.screen();
    if (!screen)
        return false;
    bool known = false;
    const QMargins frame = FrameOf(window, known);
    return !screen->availableGeometry().contains(window.geometry().marginsAdded(frame));
}

} // namespace

QScreen* OpeningScreen(const QWidget& window) {
    return platform::qt::ScreenOf(window);
}

void KeepInSight(QWidget& control) {
    control.setProperty(kKeepInSight, true);
}

bool FitsAsItShows(const QWidget& window) {
    if (!window.isWindow())
        return false;
    if (window.windowFlags() & (Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint))
        return false;
    switch (window.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

void FitWindowToScreen(QWidget& window) {
    if (!window.isWindow() || window.isMaximized() || window.isFullScreen())
        return;
    QScreen* screen = OpeningScreen(window);
    if (!screen)
        return;
    const QRect room = screen->availableGeometry();
    bool frameKnown = false;
    const QMargins frame = FrameOf(window, frameKnown);
    const QSize most = room.marginsRemoved(frame).size();
    QSize wanted = window.size();
    if (auto* dialog = qobject_cast<QDialog*>(&window)) {
        QScrollArea* area = ScrollAreaOf(*dialog);
        const int wrapped = WrappedHeight(window, std::min(wanted.width(), most.width()));
        const bool fits = Fits(Needed(window), most) && wrapped <= most.height();
        if (!area && !fits && MayScroll(*dialog))
            area = PutContentsInScrollArea(*dialog, most);
        if (area) {
            wanted = WholeSize(*dialog, *area);
            // A bar scrolls what is cut off, and takes room across it.
            const int bar =
                window.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &window);
            if (wanted.height() > most.height())
                wanted.rwidth() += bar;
            if (wanted.width() > most.width())
                wanted.rheight() += bar;
        } else {
            // Contents wider or taller than the window (sized by the toolkit's rule for a
            // screen's share, of the screen it was made on, and held to no more than its title
            // needs) get the room they need; they fit the screen, or they scroll above.
            if (MayScroll(*dialog))
                wanted = wanted.expandedTo(Needed(window));
            // Text that wraps to more lines than the window's height left room for (a window
            // made narrower, or sized by the toolkit's rule for a screen's share) gets them.
            wanted.setHeight(std::max(wanted.height(), wrapped));
        }
    }
    const QSize size = wanted.boundedTo(most).expandedTo(window.minimumSize());
    if (size != window.size())
        window.resize(size);
    // A window the program placed itself is kept on the screen. A dialog left to the toolkit is
    // placed as the toolkit would, over the middle of its parent (of the screen without one),
    // but with its whole frame on the screen, which the toolkit's own placement does not see to;
    // a message box sizes itself as it shows and is left to it. A main window is the window
    // manager's to place.
    const QPoint corner(frame.left(), frame.top());
    QRect at(window.pos() + corner, window.size());
    if (!window.testAttribute(Qt::WA_Moved)) {
        if (!qobject_cast<QDialog*>(&window) || qobject_cast<QMessageBox*>(&window))
            return;
        const QWidget* parent = window.parentWidget();
        at.moveCenter(parent ? parent->window()->frameGeometry().center() : room.center());
    }
    const QRect fitted = platform::qt::FitFrameInto(at, frame, room);
    if (fitted.topLeft() == at.topLeft() && window.testAttribute(Qt::WA_Moved))
        return;
    if (frameKnown) {
        window.move(fitted.topLeft() - corner);
    } else {
        // Until the window manager has framed the window, the toolkit takes a position given for
        // the frame as the window's own, and the frame would stand above it, off the top of the
        // screen where the window fills it: the window's own place is given instead, the frame
        // put around it.
        window.setGeometry(fitted);
    }
}

ScreenFit::ScreenFit() {
    qApp->installEventFilter(this);
}

ScreenFit::~ScreenFit() {
    if (qApp)
        qApp->removeEventFilter(this);
}

bool ScreenFit::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    if (event->type() == QEvent::FocusIn) {
        // Where the user clicked is in sight already.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::MouseFocusReason)
            ShowFocused(*static_cast<QWidget*>(watched));
        return false;
    }
    if (event->type() == QEvent::Wheel)
        return PassWheelOn(*static_cast<QWidget*>(watched), *static_cast<QWheelEvent*>(event));
    // Each control as it shows in its dialog, whenever it was made.
    if (event->type() == QEvent::Show)
        NoFocusByWheel(*static_cast<QWidget*>(watched));
    // What the user does (the window system's events) is left alone.
    if (event->spontaneous())
        return false;
    auto* window = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // Before the window's own show: a dialog is then placed with the size it shows at.
        if (FitsAsItShows(*window))
            FitWindowToScreen(*window);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        // Moved or grown by the program once it shows: fitted again, only when its frame now
        // leaves the screen (the fit's own move or size, which keeps it there, ends here).
        if (!fitting_ && window->isWindow() && FitsAsItShows(*window) && LeavesScreen(*window)) {
            fitting_ = true;
            FitWindowToScreen(*window);
            fitting_ = false;
        }
        break;
    default:
        break;
    }
    return false;
}

} // namespace dialogs
