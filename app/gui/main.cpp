// The Velmora program. A command-line compile (-c) runs without any window, so it needs no
// display; otherwise the main window opens.
#include "app/batch_shell.h"
#include "app/command_line.h"
#include "app/gui/shell_dialogs.h"
#include "app/gui/splash_screen.h"
#include "app/gui/vl_frame.h"
#include "app/vl_app.h"
#include "controls/dialogkit/screen_fit.h"
#include "platform/paths.h"
#include "platform/qt/clipboard_offer.h"
#include "platform/qt/key_type_ahead.h"
#include "platform/qt/window_focus.h"
#include "platform/replace_file.h"
#include "platform/ui_services.h"
#include "shell/session_bus.h"
#include "shell/toolkit.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QWindow>
#include <filesystem>
#include <optional>

namespace {

// Events are handled until the window system shows `window` (at most a fifth of a second).
void WaitUntilExposed(QWidget& window) {
    QTimer tick; // wakes the wait below
    tick.start(10);
    QElapsedTimer waited;
    waited.start();
    while (window.windowHandle() && !window.windowHandle()->isExposed() && waited.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char** argv) {
    const CommandLineInfo info = ParseCommandLine(argc, argv);
    platform::SetDefaultCaption("Velmora");
    CVLApp app;
    if (const std::optional<int> status = RunWithoutWindow(app, info))
        return *status;

    shell::NameNoSessionBusWhereNoneCanBeFound();
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    const platform::qt::KeyTypeAhead typeAhead;
    const platform::qt::ActivationGuard activationGuard;
    // A paste key into a text field asks nothing where the clipboard offers no text.
    const platform::qt::ClipboardPasteGuard pasteGuard;
    // Every window fits the screen it opens on, at any scale.
    const dialogs::ScreenFit screenFit;
    const shell::Toolkit toolkit = shell::StartToolkit();
    // Every window without an icon of its own (dialogs, boxes, child frames) carries this one.
    QApplication::setWindowIcon(VelmoraIcon());
    int status = CVLApp::kBatchStartupFailed;
    // The splash shows while the devices load; the welcome of a first run follows it.
    CSplashScreen splash;
    splash.show();
    // The splash is drawn once the window manager has shown it, before the devices load.
    WaitUntilExposed(splash);
    QCoreApplication::processEvents();
    {
        CVLFrame window(app);
        bool started = false;
        {
            // What start-up waits for is said on the splash: the frame does not show yet.
            const SplashStatus saidOnSplash(splash, window.statusHook);
            started = app.InitInstance(window);
        }
        if (started) {
            splash.BringToFront();
            splash.StartTimer(app.m_strAppDir);
            // A compiled image opens in its own view, as does a copy kept of one (named for the
            // image it was made for), as File Open opens them; anything else goes the script's way.
            if (info.kind == CommandLineInfo::kOpen &&
                platform::EqualsNoCase(
                    std::filesystem::path(platform::CopiedFileName(info.path)).extension().string(),
                    ".dat"))
                window.OpenFile(app.CommandLinePath(info.path));
            else
                app.ProcessCommandLine(info);
            status = QApplication::exec();
        }
        splash.close();
        app.ExitInstance();
    }
    return status;
}
