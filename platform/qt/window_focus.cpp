#include "platform/qt/window_focus.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <xcb/xcb.h>

namespace platform::qt {

bool FocusIsTheProgramsOrNobodys(unsigned long* focused) {
    if (focused)
        *focused = 0;
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection())
        return true;
    xcb_connection_t* connection = x11->connection();
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply)
        return false;
    const xcb_window_t window = reply->focus;
    std::free(reply);
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT)
        return true;
    if (focused)
        *focused = window;
    return QWidget::find(static_cast<WId>(window)) != nullptr;
}

void ActivateWithinProgram(QWidget& widget) {
    QWidget* window = widget.window();
    if (QApplication::activeWindow() == window || !FocusIsTheProgramsOrNobodys())
        return;
    window->activateWindow();
}

} // namespace platform::qt
