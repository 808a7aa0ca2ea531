#include "platform/qt/key_type_ahead.h"

#include "platform/qt/popup_windows.h"
#include "platform/qt/window_focus.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>
#include <QtGlobal>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>
// The public API has no hook before Qt drops a key addressed to a blocked window: the routing
// must sit where the window system's events enter the application.
#include <qpa/qwindowsysteminterface_p.h>
// Qt's idea of its focus window, which decides whether giving a widget the focus asks the window
// manager to activate its window.
#include <private/qguiapplication_p.h>

namespace platform::qt {

namespace {

using SystemEvent = QWindowSystemInterfacePrivate::WindowSystemEvent;
using SystemKey = QWindowSystemInterfacePrivate::KeyEvent;
using SystemInput = QWindowSystemInterfacePrivate::UserEvent;
using ActivatedEvent = QWindowSystemInterfacePrivate::ActivatedWindowEvent;

// Server times are 32 bits and wrap.
std::uint32_t Since(unsigned long then, unsigned long now) {
    return static_cast<std::uint32_t>(now - then);
}

} // namespace

class KeyTypeAhead::Router final : public QObject,
                                   public QWindowSystemEventHandler,
                                   public QAbstractNativeEventFilter {
public:
    ~Router() override {
        if (standIn_ && QGuiApplicationPrivate::focus_window == standIn_)
            QGuiApplicationPrivate::focus_window = systemFocus_;
    }

    // Keys the X server sent, while keys go to a window that is about to be active, to a window
    // of the program's destroyed since (a list's, a box's) would be dropped before they became
    // the program's events: they are the window's that takes the keys now. Only keys the
    // program was sent come here: keys the server sends to another program are that program's.
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (!target_ || eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        const auto type = static_cast<std::uint8_t>(event->response_type & 0x7f);
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE)
            return false;
        QWindow* target = target_->windowHandle();
        if (!target || !target->handle())
            return false;
        auto* key = static_cast<xcb_key_press_event_t*>(message);
        // One lookup in Qt's map of native windows, however many windows are open.
        if (QWidget::find(static_cast<WId>(key->event)))
            return false;
        key->event = static_cast<xcb_window_t>(target->winId());
        return false;
    }

    bool sendEvent(SystemEvent* event) override {
        if (event->type == QWindowSystemInterfacePrivate::Key)
            return SendKey(static_cast<SystemKey&>(*event));
        switch (event->type) {
        case QWindowSystemInterfacePrivate::Mouse:
        case QWindowSystemInterfacePrivate::Wheel:
        case QWindowSystemInterfacePrivate::Touch:
        case QWindowSystemInterfacePrivate::Tablet:
            return SendInput(static_cast<SystemInput&>(*event));
        case QWindowSystemInterfacePrivate::ActivatedWindow: {
            auto& activation = static_cast<ActivatedEvent&>(*event);
            // A window the program has already closed, focused late by the window manager:
            // activating it would only take the focus from the window the keys go to (an
            // editor open in it would end).
            if (activation.activated && !activation.activated->isVisible())
                return true;
            // Held keys were typed before it: it waits with them.
            if (holding_) {
                held_.push_back(std::make_unique<ActivatedEvent>(activation));
                return true;
            }
            EndStandIn(activation.activated);
            Activated(activation.activated);
            break;
        }
        default:
            break;
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }

protected:
    // Installed only while a key or a click is delivered: it sees the windows they show and hide.
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Hide) || !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow())
            return false;
        if (type == QEvent::Show)
            Shown(*widget);
        else
            Hidden(*widget);
        return false;
    }

private:
    // An input event being delivered; a key's handler may run a nested event loop (a dialog's,
    // a popup's) in which others are delivered, inside it.
    struct Delivery {
        bool key = false;
        bool opens = false;      // a key or a click: what it shows is its own
        int loopLevel = 0;       // the event loop it is delivered in
        unsigned long time = 0;  // the window system's time of the event
        QPointer<QWidget> shown; // the last window the key's own handler showed
        bool recorded = false;
    };

    // A window that a key or a click opened and that takes the keyboard, and the window that
    // had the keys then, which gets them back when it closes.
    struct Opened {
        QPointer<QWidget> window;
        QPointer<QWidget> owner;
        bool byKey = false;
    };

    // A window shown while a key or a click is the innermost input event in delivery, by its
    // own handler (not by a timer or another event of a loop the handler runs), was opened by
    // it; only one a key opened takes the keys typed ahead of it. The window that had the keys
    // then is noted as its owner, which gets them back when it closes.
    void Shown(QWidget& window) {
        Delivery& innermost = deliveries_.back();
        if (!innermost.opens || innermost.loopLevel != QThread::currentThread()->loopLevel() ||
            (window.windowType() == Qt::ToolTip && !IsTiedPopup(window)) ||
            window.windowType() == Qt::SplashScreen)
            return;
        innermost.shown = &window;
        innermost.recorded = true;
        if (TakesFocusWhenShown(window)) {
            // Keys held behind a closed window were typed ahead of the one its opener shows
            // next, whether a key or a click opened the first (a popup walked with keys).
            const bool byKey = innermost.key || holding_;
            if (byKey) {
                target_ = &window;
                targetSince_ = innermost.time;
                targetWaits_ = !window.isModal();
            }
            QWidget* owner = window.parentWidget() ? window.parentWidget()->window()
                                                   : QApplication::activeWindow();
            Forget(window);
            opened_.push_back({&window, owner != &window ? owner : nullptr, byKey});
        }
        // The handler opened another window (a box about what the first one gave, a popup's
        // command): the keys held so far are typed ahead of it.
        if (holding_)
            Release();
    }

    // A window that has the keys closes, by a key or having been opened by one (a box a click
    // opened, answered with Enter; a list picked from): until the window system activates
    // another, the keys typed on are the window's owner's, wherever the pointer rests.
    void Hidden(QWidget& window) {
        const auto it = std::find_if(opened_.begin(), opened_.end(),
                                     [&](const Opened& o) { return o.window == &window; });
        QPointer<QWidget> owner;
        bool byKey = false;
        if (it != opened_.end()) {
            owner = it->owner;
            byKey = it->byKey;
            opened_.erase(it);
        } else if (TakesFocusWhenShown(window) && window.parentWidget()) {
            owner = window.parentWidget()->window();
        }
        QWindow* handle = window.windowHandle();
        const bool hadKeys = target_ == &window || (handle && lastKeyWindow_ == handle &&
                                                    (byKey || deliveries_.back().key));
        if (!hadKeys)
            return;
        if (owner && owner->isVisible()) {
            target_ = owner;
            targetSince_ = deliveries_.back().time;
            targetWaits_ = true;
            KeepServerFocus(*owner, deliveries_.back().time);
        } else {
            target_ = nullptr;
        }
    }

    // Until the window manager gives the owner the focus back, the X server sends the keys
    // typed meanwhile to the window under the pointer, or to one of the manager's own, where
    // the program never sees them: the owner, which had the keys before the closed window
    // took them, takes the server's focus itself at once, but only while the focus is still
    // the program's or nobody's (one look at the server per closed window). A program held up
    // as the window closed may find the user gone to another program by now: that one keeps
    // the focus. The request carries a time just before the key or click that closed the
    // window, so the server also ignores it when the focus has moved since, even by a click in
    // the same millisecond: the program never takes the focus from a window it did not have it
    // from.
    static void KeepServerFocus(QWidget& owner, unsigned long time) {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        QWindow* handle = owner.windowHandle();
        if (!x11 || !x11->connection() || !handle || !handle->handle() || time <= 1)
            return;
        xcb_connection_t* connection = x11->connection();
        const auto ownerId = static_cast<xcb_window_t>(handle->winId());
        unsigned long focused = 0;
        if (!FocusIsTheProgramsOrNobodys(&focused) || focused == ownerId)
            return;
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, ownerId,
                            static_cast<xcb_timestamp_t>(time - 1));
        xcb_flush(connection);
    }

    void Forget(const QWidget& window) {
        std::erase_if(opened_, [&](const Opened& o) { return !o.window || o.window == &window; });
    }

    // The window system has placed the focus: on the window the keys go to, or where the user
    // went instead. Either way keys are addressed as they are meant from here on. An activation
    // that comes late changes nothing: of a window since closed, or of one that a key left for a
    // modal window it opened (which blocks it).
    void Activated(QWindow* activated) {
        if (!activated || !target_ || !activated->isVisible())
            return;
        QWindow* target = target_->windowHandle();
        if (activated != target && target_->isModal()) {
            QPointer<QWidget> step = target_;
            for (int depth = 0; step && depth < 16; ++depth) {
                const auto it = std::find_if(opened_.begin(), opened_.end(),
                                             [&](const Opened& o) { return o.window == step; });
                if (it == opened_.end())
                    break;
                step = it->owner;
                if (step && step->windowHandle() == activated)
                    return;
            }
        }
        target_ = nullptr;
    }

    bool SendInput(SystemInput& input) {
        // The user went to a window with the pointer: keys typed on go where it addresses them.
        if (input.type == QWindowSystemInterfacePrivate::Mouse &&
            static_cast<QWindowSystemInterfacePrivate::MouseEvent&>(input).buttonType ==
                QEvent::MouseButtonPress &&
            targetWaits_)
            target_ = nullptr;
        const bool click =
            input.type == QWindowSystemInterfacePrivate::Mouse &&
            static_cast<QWindowSystemInterfacePrivate::MouseEvent&>(input).buttonType !=
                QEvent::MouseMove;
        Enter(false, click, input.timestamp);
        const bool sent = QWindowSystemEventHandler::sendEvent(&input);
        Leave();
        return sent;
    }

    bool SendKey(SystemKey& key) {
        // A window that a key or click still in delivery opened has closed: its handler is about
        // to take what the window gave (the pick of a list, the command of a popup, a box's
        // answer), so the keys typed behind the window wait until it has.
        if (!holding_) {
            const std::size_t opener = InnermostOpener();
            if (opener < deliveries_.size() && WindowClosed(deliveries_[opener])) {
                holding_ = true;
                holdDepth_ = opener;
            }
        }
        if (holding_) {
            held_.push_back(std::make_unique<SystemKey>(key));
            return true;
        }
        // Typed for another program the user just clicked: addressed as the window system sent
        // it, never to a window coming up.
        if (target_ && KeyFollowsAClickElsewhere(key.timestamp))
            target_ = nullptr;
        if (target_)
            Redirect(key);
        else if (!key.nullWindow() && key.window && !key.window->isVisible() &&
                 QGuiApplication::focusWindow())
            // Sent to a window already closed, that the window manager focused late.
            key.window = QGuiApplication::focusWindow();
        lastKeyWindow_ = key.nullWindow() ? QGuiApplication::focusWindow() : key.window.data();

        Enter(true, true, key.timestamp);
        const bool sent = QWindowSystemEventHandler::sendEvent(&key);
        // What the key's handler left to run once it returned (a cell editor's finish on Enter)
        // is part of the key, and runs before the next key, as typed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        Leave();
        return sent;
    }

    void Enter(bool key, bool opens, unsigned long time) {
        Delivery& d = deliveries_.emplace_back();
        d.key = key;
        d.opens = opens;
        d.loopLevel = QThread::currentThread()->loopLevel();
        d.time = time;
        if (opens && ++openersInDelivery_ == 1)
            qApp->installEventFilter(this);
    }

    void Leave() {
        if (deliveries_.back().opens && --openersInDelivery_ == 0)
            qApp->removeEventFilter(this);
        deliveries_.pop_back();
        if (holding_ && deliveries_.size() <= holdDepth_)
            Release();
    }

    std::size_t InnermostOpener() const {
        for (std::size_t i = deliveries_.size(); i-- > 0;)
            if (deliveries_[i].opens)
                return i;
        return deliveries_.size();
    }

    static bool WindowClosed(const Delivery& d) {
        return d.recorded && (!d.shown || !d.shown->isVisible());
    }

    // The held keys go back to the front of the window system's queue, in the order typed, to
    // be delivered as they would have been.
    void Release() {
        holding_ = false;
        while (!held_.empty()) {
            QWindowSystemInterfacePrivate::windowSystemEventQueue.prepend(held_.back().release());
            held_.pop_back();
        }
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            dispatcher->wakeUp();
    }

    void Redirect(SystemKey& key) {
        QWidget* target = target_;
        QWindow* handle = target->windowHandle();
        if (!handle || !target->isVisible() ||
            (targetWaits_ && Since(targetSince_, key.timestamp) > kModelessWaitMs)) {
            target_ = nullptr;
            return;
        }
        ActAsActive(*target, *handle);
        QWindow* addressed = key.nullWindow() ? QGuiApplication::focusWindow() : key.window.data();
        if (addressed == handle)
            return;
        // Addressed to another window, or to a part of this one that has a window of its own
        // (under the pointer): the window's focus widget takes it.
        key.window = handle;
        key.flags &= ~SystemEvent::NullWindow;
    }

    // The window takes the keys as the active window it is about to be: its focus widget gets
    // its focus-in first (a line edit binds its completer then), as with any typing. Inside the
    // program only: Qt asks the window manager to activate the window of a widget given the
    // focus when that window is not its focus window, with the newest time the program has had
    // from the server, later than a click the user gave another program while the program was
    // held up, and the window manager grants it. So until the window system activates a
    // window, Qt takes this one for its focus window, and nothing a key's handler does (a
    // widget given the focus, an editor opened) asks for the focus. Two pointer compares a key.
    void ActAsActive(QWidget& target, QWindow& handle) {
        if (QGuiApplicationPrivate::focus_window != &handle) {
            // The focus window the window system last gave, unless a stand-in holds its place.
            if (!standIn_ || QGuiApplicationPrivate::focus_window != standIn_)
                systemFocus_ = QGuiApplicationPrivate::focus_window;
            QGuiApplicationPrivate::focus_window = &handle;
            standIn_ = &handle;
        }
        if (QApplication::activeWindow() != &target)
            QApplication::setActiveWindow(&target);
    }

    // The window system activates a window (or none): Qt sees the change from the window it
    // takes for active. When that is the stand-in itself, from the window the window system last
    // gave, so the activation is not lost on Qt (its focus-in and signals).
    void EndStandIn(QWindow* activated) {
        if (!standIn_)
            return;
        if (QGuiApplicationPrivate::focus_window == standIn_ && activated == standIn_)
            QGuiApplicationPrivate::focus_window = systemFocus_;
        standIn_ = nullptr;
        systemFocus_ = nullptr;
    }

    std::vector<Delivery> deliveries_; // the input events in delivery, innermost last
    int openersInDelivery_ = 0;        // keys and clicks: the windows they show are followed
    bool holding_ = false;
    std::size_t holdDepth_ = 0; // keys are held until the key delivered at this depth returns
    std::vector<std::unique_ptr<SystemEvent>> held_; // keys, and activations among them
    std::vector<Opened> opened_;
    QPointer<QWindow> lastKeyWindow_; // the window the last key was delivered to
    // Where keys go until the window system activates a window: one a key opened, or the
    // owner of one that closed.
    QPointer<QWidget> target_;
    // The window Qt takes for its focus window while keys go to it, and the one the window
    // system last gave, until the window system activates one.
    QPointer<QWindow> standIn_;
    QPointer<QWindow> systemFocus_;
    unsigned long targetSince_ = 0; // the time of the key that opened or closed a window
    bool targetWaits_ = false;      // only for a while: a modeless window, or an owner
};

KeyTypeAhead::KeyTypeAhead() {
    const char* problem = nullptr;
    // The routing reaches into Qt's private interface as the Qt it was built against has it;
    // another Qt is left to deliver the keys its own way.
    if (std::strcmp(qVersion(), QT_VERSION_STR) != 0)
        problem = "runs on another Qt than it was built against";
    auto router = std::make_unique<Router>();
    if (!problem) {
        // Qt takes one handler: one installed before this one keeps the events.
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(router.get());
        if (QWindowSystemInterfacePrivate::eventHandler == router.get()) {
            if (QGuiApplication::platformName() == QLatin1String("xcb"))
                qApp->installNativeEventFilter(router.get());
            router_ = std::move(router);
        } else
            problem = "could not install its handler";
    }
    if (problem)
        std::fprintf(stderr,
                     "%s: the key type-ahead %s (Qt %s, built with %s); keys go as Qt delivers "
                     "them\n",
                     qPrintable(QCoreApplication::applicationName()), problem, qVersion(),
                     QT_VERSION_STR);
}

KeyTypeAhead::~KeyTypeAhead() {
    if (router_)
        QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(router_.get());
}

bool KeyTypeAhead::Routing() const {
    return router_ != nullptr;
}

} // namespace platform::qt
