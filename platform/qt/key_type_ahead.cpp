#include "platform/qt/key_type_ahead.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>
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
            if (!widget->isWindow())
                return false;
            if (TakesFocusWhenShown(*widget)) {
                opened_ = widget;
                openedAt_ = keyTime_;
            }
            if (widget->isModal()) {
                modalAt_[static_cast<std::size_t>(keysInDelivery_)] = {widget, true};
                // The key's handler opened another modal window (a box about what the first
                // one gave): the keys held so far are typed ahead of it.
                if (holding_)
                    Release();
            }
        }
        return false;
    }

private:
    bool SendKey(SystemKey& key) {
        // A modal window that a key still in delivery opened has closed: that key's handler is
        // about to take what the window gave (the pick of a list), so the keys typed behind the
        // window wait until it has.
        if (!holding_ && keysInDelivery_ > 0 && ModalClosedAt(keysInDelivery_)) {
            holding_ = true;
            holdLevel_ = keysInDelivery_;
        }
        if (holding_) {
            held_.push_back(std::make_unique<SystemKey>(key));
            return true;
        }
        if (opened_)
            Redirect(key);
        const unsigned long outerTime = keyTime_;
        keyTime_ = key.timestamp;
        const int level = ++keysInDelivery_;
        if (level == 1)
            qApp->installEventFilter(this);
        if (modalAt_.size() <= static_cast<std::size_t>(level))
            modalAt_.resize(static_cast<std::size_t>(level) + 1);
        modalAt_[static_cast<std::size_t>(level)] = {};
        const bool sent = QWindowSystemEventHandler::sendEvent(&key);
        // What the key's handler left to run once it returned (a cell editor's finish on Enter)
        // is part of the key, and runs before the next key, as typed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        modalAt_[static_cast<std::size_t>(level)] = {};
        if (--keysInDelivery_ == 0)
            qApp->removeEventFilter(this);
        keyTime_ = outerTime;
        if (holding_ && keysInDelivery_ < holdLevel_)
            Release();
        return sent;
    }

    bool ModalClosedAt(int level) const {
        const Shown& modal = modalAt_[static_cast<std::size_t>(level)];
        return modal.recorded && (!modal.window || !modal.window->isVisible());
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
        // The window takes the keys as the active window it is about to be: its focus widget
        // gets its focus-in first (a line edit binds its completer then), as with any typing.
        if (QApplication::activeWindow() != opened)
            QApplication::setActiveWindow(opened);
        key.window = target;
        key.flags &= ~SystemEvent::NullWindow;
    }

    struct Shown {
        QPointer<QWidget> window;
        bool recorded = false;
    };
    std::vector<Shown> modalAt_; // the modal window shown during the key at each level
    bool holding_ = false;
    int holdLevel_ = 0; // keys are held until the key at this level is delivered
    std::vector<std::unique_ptr<SystemKey>> held_;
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
