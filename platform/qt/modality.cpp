/*
 * Answers three questions that application-wide event filters ask before acting on an event:
 * whether a modal window shuts a widget out, whether a widget is the first to get a key, and
 * whether an event type is user input.
 */
#include "platform/qt/modality.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace platform::qt {

bool IsBlockedByModal(const QWidget* widget) {
    const QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    // The modal window itself and anything parented under it pass; with a null widget the loop
    // never runs, so any open modal blocks it.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (w == modal)
            return false;
    return true;
}

bool IsFirstKeyReceiver(const QWidget* widget) {
    const QWidget* focus = QApplication::focusWidget();
    // While no window has the application's focus, the focus widget the window last had stands in
    // for it.
    if (!focus)
        focus = widget->window()->focusWidget();
    return focus ? widget == focus : widget->isWindow();
}

bool IsInputEvent(int eventType) {
    switch (static_cast<QEvent::Type>(eventType)) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;
    default:
        return false;
    }
}

} // namespace platform::qt
