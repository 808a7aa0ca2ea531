#include "platform/qt/key_type_ahead.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstdint>
// The public API has no hook before Qt drops a key addressed to a blocked window: the routing
// must sit where the window system's events enter the application.
#include <qpa/qwindowsysteminterface_p.h>

namespace platform::qt {

namespace {

using SystemEvent = QWindowSystemInterfacePrivate::WindowSystemEvent;
using SystemKey = QWindowSystemInterfacePrivate::KeyEvent;

// Windows that take the keyboard when shown: not popups (Qt gives them the keys already), tool
// windows, floating bars, tooltips or splashes.
bool TakesFocusWhenShown(const QWidget& window) {
    switch (window.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
        break;
    default:
        return false;
    }
    return !(window.windowFlags() &
             (Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)) &&
           !window.testAttribute(Qt::WA_ShowWithoutActivating);
}

QWindow* TopLevelOf(QWindow* window) {
    while (window && window->parent())
        window = window->parent();
    return window;
}

// The widget that activation will give the focus to, chosen now so that a key reaching the
// window before it is active goes where the next keys will.
void ChooseFocus(QWidget& window) {
    if (window.focusWidget())
        return;
    for (QWidget* w = window.nextInFocusChain(); w && w != &window; w = w->nextInFocusChain()) {
        if ((w->focusPolicy() & Qt::TabFocus) && w->window() == &window && w->isEnabled() &&
            w->isVisibleTo(&window) && !w->focusProxy()) {
            w->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
    }
}

} // namespace

class KeyTypeAhead::Router final : public QObject, public QWindowSystemEventHandler {
public:
    bool sendEvent(SystemEvent* event) override {
        switch (event->type) {
        case QWindowSystemInterfacePrivate::Key:
            return SendKey(static_cast<SystemKey&>(*event));
        case QWindowSystemInterfacePrivate::ActivatedWindow:
            // The window system has placed the focus: on the new window, or where the user
            // went instead. Either way keys are addressed as they are meant from here on.
            if (static_cast<QWindowSystemInterfacePrivate::ActivatedWindowEvent&>(*event).activated)
                opened_ = nullptr;
            break;
        default:
            break;
        }
        return QWindowSystemEventHandler::sendEvent(event);
    }

protected:
    // Installed only while a key is delivered: a window shown then was opened by it.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && TakesFocusWhenShown(*widget)) {
                opened_ = widget;
                openedAt_ = keyTime_;
            }
        }
        return false;
    }

private:
    bool SendKey(SystemKey& key) {
        if (opened_)
            Redirect(key);
        const unsigned long outerTime = keyTime_;
        keyTime_ = key.timestamp;
        if (keysInDelivery_++ == 0)
            qApp->installEventFilter(this);
        const bool sent = QWindowSystemEventHandler::sendEvent(&key);
        if (--keysInDelivery_ == 0)
            qApp->removeEventFilter(this);
        keyTime_ = outerTime;
        return sent;
    }

    void Redirect(SystemKey& key) {
        QWidget* opened = opened_;
        QWindow* target = opened->windowHandle();
        if (!target || !opened->isVisible()) {
            opened_ = nullptr;
            return;
        }
        // Server times are 32 bits and wrap.
        const auto since = static_cast<std::uint32_t>(key.timestamp - openedAt_);
        if (target->modality() == Qt::NonModal && since > kModelessWaitMs) {
            opened_ = nullptr;
            return;
        }
        QWindow* addressed = key.nullWindow() ? QGuiApplication::focusWindow() : key.window.data();
        if (TopLevelOf(addressed) == target)
            return;
        ChooseFocus(*opened);
        key.window = target;
        key.flags &= ~SystemEvent::NullWindow;
    }

    QPointer<QWidget> opened_;   // shown by a key, and no window activated since
    unsigned long openedAt_ = 0; // the time of the key that opened it
    unsigned long keyTime_ = 0;  // the time of the innermost key in delivery
    int keysInDelivery_ = 0;
};

KeyTypeAhead::KeyTypeAhead() : router_(std::make_unique<Router>()) {
    QWindowSystemInterfacePrivate::installWindowSystemEventHandler(router_.get());
}

KeyTypeAhead::~KeyTypeAhead() {
    QWindowSystemInterfacePrivate::removeWindowSystemEventhandler(router_.get());
}

} // namespace platform::qt
