// Pactwright, the protocol editor: each open protocol file in a window of its own, the command
// tree on the left and the command grid on the right.
#include "controls/dialogkit/screen_fit.h"
#include "pactwright/core/pactwright_app.h"
#include "pactwright/main_frame.h"
#include "pactwright/pactwright_resources.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/qt/clipboard_offer.h"
#include "platform/qt/key_type_ahead.h"
#include "platform/qt/window_focus.h"
#include "platform/ui_services.h"
#include "shell/toolkit.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pactwright"));
    const platform::qt::KeyTypeAhead typeAhead;
    const platform::qt::ActivationGuard activationGuard;
    // A paste key into a text field asks nothing where the clipboard offers no text.
    const platform::qt::ClipboardPasteGuard pasteGuard;
    // Every window fits the screen it opens on, at any scale.
    const dialogs::ScreenFit screenFit;
    // Every window without an icon of its own (dialogs, boxes) carries this one.
    QApplication::setWindowIcon(PactwrightIcon());
    // The command bars' shared state: the image manager the toolbar renders its theme icons
    // into, and the icon theme chosen where the desktop names none.
    const shell::Toolkit toolkit = shell::StartToolkit();
    platform::SetDefaultCaption("Pactwright");

    pactwright::CPactwrightApp app;
    // Only the recent-file list persists, beside the main program's profile.
    app.SetProfilePath(platform::DefaultProfilePath("pactwright.ini"));

    int status = 0;
    {
        app.m_strDefaultFolder =
            pactwright::CPactwrightApp::DefaultFolderFor(platform::InstallDirectory());
        pactwright::CMainFrame frame(app);
        // Read once the frame shows boxes: a profile that cannot be read is told in one.
        app.LoadRecentFiles();
        std::vector<std::string> args(argv + 1, argv + argc);
        if (const auto file = pactwright::CPactwrightApp::FileOfCommandLine(args))
            frame.OpenFile(*file); // a failure is reported by the open; start-up goes on
        frame.show();
        frame.RecalcLayout();
        status = QApplication::exec();
    }
    return status;
}
