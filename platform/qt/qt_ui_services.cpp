#include "platform/qt/qt_ui_services.h"

#include "platform/cp1252.h"
#include "platform/one_line_text.h"
#include "platform/qt/placement.h"
#include "platform/qt/title_width.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTextDocument>
#include <QTextOption>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::qt {

QString ToQString(const std::string& bytes) {
    return QString::fromStdString(Cp1252ToUtf8(bytes));
}

std::string FromQString(const QString& text) {
    std::string bytes = Utf8ToCp1252(text.toStdString());
    EndAtNul(bytes); // a pasted NUL: what the model keeps is what the fields show
    return bytes;
}

namespace {

struct ButtonAnswer {
    QMessageBox::StandardButton button;
    MsgResult result;
};

std::vector<ButtonAnswer> ButtonsOf(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::OkCancel:
        return {{QMessageBox::Ok, MsgResult::Ok}, {QMessageBox::Cancel, MsgResult::Cancel}};
    case MsgButtons::YesNo:
        return {{QMessageBox::Yes, MsgResult::Yes}, {QMessageBox::No, MsgResult::No}};
    case MsgButtons::YesNoCancel:
        return {{QMessageBox::Yes, MsgResult::Yes},
                {QMessageBox::No, MsgResult::No},
                {QMessageBox::Cancel, MsgResult::Cancel}};
    case MsgButtons::RetryCancel:
        return {{QMessageBox::Retry, MsgResult::Retry}, {QMessageBox::Cancel, MsgResult::Cancel}};
    case MsgButtons::AbortRetryIgnore:
        return {{QMessageBox::Abort, MsgResult::Abort},
                {QMessageBox::Retry, MsgResult::Retry},
                {QMessageBox::Ignore, MsgResult::Ignore}};
    case MsgButtons::Ok:
    default:
        return {{QMessageBox::Ok, MsgResult::Ok}};
    }
}

// The answer Escape gives, whatever the default: the one that goes no further (Cancel, else No,
// else Abort), and only a box that says something and asks nothing answers its one button. A
// question whose default is Yes is never answered Yes by Escape.
std::size_t EscapeIndex(const std::vector<ButtonAnswer>& buttons) {
    for (const MsgResult declines : {MsgResult::Cancel, MsgResult::No, MsgResult::Abort})
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i].result == declines)
                return i;
    return 0;
}

QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Exclamation:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::Question:
        return QMessageBox::Question;
    case MsgIcon::Stop:
        return QMessageBox::Critical;
    case MsgIcon::None:
    default:
        return QMessageBox::NoIcon;
    }
}

// Takes the override cursors away while the user is asked something, and puts them back after:
// a box shown in the middle of a wait gets the ordinary pointer.
class CursorLift {
public:
    CursorLift() {
        while (const QCursor* cursor = QApplication::overrideCursor()) {
            shapes_.push_back(cursor->shape());
            QApplication::restoreOverrideCursor();
        }
    }
    ~CursorLift() {
        for (auto it = shapes_.rbegin(); it != shapes_.rend(); ++it)
            QApplication::setOverrideCursor(QCursor(*it));
    }
    CursorLift(const CursorLift&) = delete;
    CursorLift& operator=(const CursorLift&) = delete;

private:
    std::vector<Qt::CursorShape> shapes_;
};

// A box that fits the screen it opens on. The toolkit's box sizes itself as it shows, no wider
// than half the screen however tall its text makes it, and as wide as the screen itself for a
// word longer than that: one that comes out larger than the room is made wider first, and when
// that is not enough, its text goes into a scroll area of the room left, the buttons below it
// always in sight. A box that fits is left as the toolkit made it.
class ScreenBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override {
        // Sized, then placed over its owner.
        QMessageBox::showEvent(event);
        if (!event->spontaneous())
            Fit();
    }

    bool event(QEvent* event) override {
        const bool handled = QMessageBox::event(event);
        // The toolkit sizes a box that shows again on a later layout request (its text's wrapped
        // height known), where it stays: fitted again then.
        if (event->type() == QEvent::LayoutRequest && isVisible() && !fitting_)
            Fit();
        return handled;
    }

private:
    // The toolkit's box sizes itself again on a layout request.
    void SizeAgain() {
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(this, &request);
    }

    void Fit() {
        fitting_ = true;
        const struct Done {
            bool& flag;
            ~Done() { flag = false; }
        } done{fitting_};
        QScreen* screen = this->screen();
        auto* grid = qobject_cast<QGridLayout*>(layout());
        auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!screen || !grid || !label || grid->indexOf(label) < 0)
            return;
        const QMargins frame = ExpectedWindowFrame();
        const QRect room = screen->availableGeometry();
        const QSize most = room.marginsRemoved(frame).size();
        // Its text already scrolls (fitted before): only placed again.
        if ((width() <= most.width() && height() <= most.height()) || label->isHidden()) {
            // Its size is the toolkit's; only a box whose frame would stick out over an edge of
            // the screen (one as wide as the room, placed without its frame known) is moved in.
            const QRect at = FitFrameInto(geometry(), frame, room);
            if (at != geometry()) {
                setGeometry(at);
                setAttribute(Qt::WA_Moved, false);
            }
            return;
        }
        // Wider, up to the room, and short of the width beyond which the toolkit's box breaks
        // words anywhere.
        const int toolkitWidest =
            room.width() <= 1024 ? room.width() : std::min(room.width() - 480, 1000);
        const int widest = std::min(most.width(), toolkitWidest);
        if (width() < widest && height() > most.height()) {
            label->setMinimumWidth(label->width() + widest - width());
            SizeAgain();
        }
        if (width() > most.width() || height() > most.height()) {
            // The text scrolls, read-only, in the room left to it, in the label's place and
            // looks; a word longer than the line is broken where the line ends.
            const int textWidth = label->width() - std::max(0, width() - most.width());
            const int textRoom = std::max(label->height() + most.height() - height(),
                                          3 * label->fontMetrics().lineSpacing());
            auto* text = new QPlainTextEdit(label->text(), this);
            text->setObjectName(QStringLiteral("boxTextArea"));
            text->setReadOnly(true);
            text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            text->setFrameShape(QFrame::NoFrame);
            text->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            text->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            text->document()->setDocumentMargin(0);
            text->setFont(label->font());
            QPalette colours = text->palette();
            colours.setColor(QPalette::Base, colours.color(QPalette::Window));
            colours.setColor(QPalette::Text, colours.color(QPalette::WindowText));
            text->setPalette(colours);
            // As high as the text at that width, where there is room for it.
            QTextDocument measure;
            measure.setDefaultFont(label->font());
            measure.setDocumentMargin(0);
            QTextOption wrap;
            wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            measure.setDefaultTextOption(wrap);
            measure.setPlainText(label->text());
            measure.setTextWidth(textWidth);
            const int whole = static_cast<int>(std::ceil(measure.size().height())) + 2;
            text->setFixedSize(textWidth, std::min(whole, textRoom));
            int row = 0, column = 0, rows = 1, columns = 1;
            grid->getItemPosition(grid->indexOf(label), &row, &column, &rows, &columns);
            label->setMinimumWidth(0);
            label->hide();
            grid->addWidget(text, row, column, rows, columns);
            text->show();
            SizeAgain();
        }
        // Over the middle of its owner, as the toolkit places a box, with its whole frame on the
        // screen. Not framed yet, the window takes the place given as its own, not its frame's.
        QRect at(QPoint(), size());
        const QWidget* owner = parentWidget();
        at.moveCenter(owner ? owner->window()->frameGeometry().center() : room.center());
        setGeometry(FitFrameInto(at, frame, room));
        setAttribute(Qt::WA_Moved, false);
    }

    bool fitting_ = false;
};

} // namespace

QtUiServices::QtUiServices(QWidget* parent) : parent_(parent) {}

QWidget* QtUiServices::Owner() const {
    // Above whatever the program shows in front: the open modal window, else the active window
    // when it is one of the main window's own (a tool window in front of it).
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow(); active && parent_)
        for (QWidget* w = active->parentWidget(); w; w = w->parentWidget())
            if (w == parent_)
                return active;
    return parent_;
}

QtUiServices::~QtUiServices() {
    EndBusy();
}

MsgResult QtUiServices::MessageBox(const MessageBoxRequest& request) {
    EndBusy();
    const CursorLift lift;
    ScreenBox box(IconOf(request.icon), ToQString(request.caption), ToQString(request.text),
                  QMessageBox::NoButton, Owner());
    const std::vector<ButtonAnswer> buttons = ButtonsOf(request.buttons);
    for (const ButtonAnswer& answer : buttons)
        box.addButton(answer.button);
    const std::size_t defaultIndex =
        request.defaultButton >= 0 &&
                static_cast<std::size_t>(request.defaultButton) < buttons.size()
            ? static_cast<std::size_t>(request.defaultButton)
            : 0;
    box.setDefaultButton(buttons[defaultIndex].button);
    box.setEscapeButton(buttons[EscapeIndex(buttons)].button);
    // The box sizes itself to its text; a short text under a long caption would cut the caption
    // (as far as the screen has room for it).
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QMargins margins = grid->contentsMargins();
        const int title = FitToScreen(QSize(TitleWidth(box), 1), Owner()).width();
        grid->addItem(new QSpacerItem(std::max(0, title - margins.left() - margins.right()), 0,
                                      QSizePolicy::Fixed, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    const int chosen = box.exec();
    for (const ButtonAnswer& answer : buttons)
        if (answer.button == chosen)
            return answer.result;
    return buttons[EscapeIndex(buttons)].result;
}

bool QtUiServices::RunDialog(DialogRequest& request) {
    const auto it = handlers_.find(request.DialogName());
    if (it != handlers_.end() && it->second) {
        EndBusy();
        const CursorLift lift;
        return it->second(request, Owner());
    }
    // Answering Cancel in silence would look like the user's choice.
    MessageBoxRequest box;
    box.text = std::string("The dialog ") + request.DialogName() +
               " is missing from this program: the command cannot go on.";
    box.caption = DefaultCaption();
    box.icon = MsgIcon::Stop;
    MessageBox(box);
    return false;
}

void QtUiServices::SetStatusText(const std::string& text) {
    if (statusSink_)
        statusSink_(ToQString(text));
}

void QtUiServices::BeginWaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtUiServices::EndWaitCursor() {
    QApplication::restoreOverrideCursor();
}

void QtUiServices::PumpMessages() {
    QCoreApplication::processEvents();
}

bool IsUserInput(int eventType) {
    switch (static_cast<QEvent::Type>(eventType)) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::NonClientAreaMouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::InputMethod:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

namespace {

// Eats user input for the length of a paint pump: what the user does during a transfer starts
// nothing, then or afterwards.
class InputEater : public QObject {
protected:
    bool eventFilter(QObject*, QEvent* event) override { return IsUserInput(event->type()); }
};

} // namespace

void QtUiServices::PumpPaint() {
    Pump(false);
}

void QtUiServices::PumpPaintKeepingInput() {
    Pump(true);
}

void QtUiServices::Pump(bool keepInput) {
    QCoreApplication* app = QCoreApplication::instance();
    // Only the user-interface thread has windows to paint; a pump within a pump adds nothing.
    if (!app || QThread::currentThread() != app->thread() || pumpingPaint_)
        return;
    if (!busyShown_) {
        busyShown_ = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        if (!busyEnd_) {
            busyEnd_ = std::make_unique<QTimer>();
            busyEnd_->setSingleShot(true);
            busyEnd_->setInterval(100);
            QObject::connect(busyEnd_.get(), &QTimer::timeout, [this] {
                // Inside a pump the wait goes on: look again later.
                if (pumpingPaint_)
                    busyEnd_->start();
                else
                    EndBusy();
            });
        }
        busyEnd_->start();
    }
    pumpingPaint_ = true;
    // A repaint asked during the pass (a timer's, a log line's) is a posted request that the
    // pass itself does not reach: it is painted before the pump returns, not a pump later.
    const auto paintAsked = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    };
    if (keepInput) {
        // The window system keeps the input it has not handed over (the key router's held keys
        // among it) for the next pass of the event loop that takes input. That pass must come
        // without a new event to wake it: the input kept may be all there is.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        paintAsked();
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    } else {
        InputEater eater;
        app->installEventFilter(&eater);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        paintAsked();
        app->removeEventFilter(&eater);
    }
    pumpingPaint_ = false;
}

void QtUiServices::EndBusy() {
    if (!busyShown_)
        return;
    busyShown_ = false;
    if (busyEnd_)
        busyEnd_->stop();
    if (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

void QtUiServices::SetDialogHandler(const std::string& dialogName, DialogHandler handler) {
    handlers_[dialogName] = std::move(handler);
}

bool QtUiServices::HasDialogHandler(const std::string& dialogName) const {
    const auto it = handlers_.find(dialogName);
    return it != handlers_.end() && it->second;
}

} // namespace platform::qt
