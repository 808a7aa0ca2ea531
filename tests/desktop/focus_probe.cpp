// A program on the desktop that tells where the program's rule puts the keyboard focus: for each
// window named on its command line it moves the X server's focus there and writes a line, 1 when
// the focus is the program's or nobody's (platform::qt::FocusIsTheProgramsOrNobodys), else 0.
// "none" names no window, "pointer-root" the pointer's root, "own" the probe's window.
#include "platform/qt/window_focus.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget own;
    own.setWindowTitle(QStringLiteral("focus probe"));
    own.resize(160, 60);
    own.show();
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return 2;
    xcb_connection_t* connection = x11->connection();
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        const xcb_window_t window =
            name == "none"           ? xcb_window_t{XCB_NONE}
            : name == "pointer-root" ? xcb_window_t{XCB_INPUT_FOCUS_POINTER_ROOT}
            : name == "own"          ? static_cast<xcb_window_t>(own.winId())
                                     : static_cast<xcb_window_t>(std::strtoul(argv[i], nullptr, 0));
        if (name == "own")
            while (!own.isVisible() || !own.windowHandle()->isExposed())
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_POINTER_ROOT, window, XCB_CURRENT_TIME);
        std::printf("%d\n", platform::qt::FocusIsTheProgramsOrNobodys() ? 1 : 0);
    }
    // Out at once: what Qt's libraries keep until the exit is no concern of the probe's.
    std::fflush(stdout);
    ::_exit(0);
}
