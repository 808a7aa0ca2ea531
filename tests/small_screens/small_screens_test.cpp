// The dialogs of the three programs on a screen of 1024 x 576 at 150 % and at 200 % (683 x 384
// and 512 x 288 in the programs' own pixels): each opens within the screen, as the programs run
// them (the window fitting each program installs), and the controls a user needs are in sight or
// in a scroll area.
#include "app/gui/velmora_dialogs.h"
#include "controls/dialogkit/screen_fit.h"
#include "link/comm_dialog.h"
#include "lumaquill/dmx_sender.h"
#include "lumaquill/lumaquill_dlg.h"
#include "pactwright/file_dialogs.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "script/dialog_requests.h"
#include "tests/support/qt_test_app.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

// Before the program's QApplication is made: besides the usual screen, the two small ones.
const bool kScreensConfigured = [] {
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() /
        ("velmora_small_screens_" + std::to_string(::getpid()) + ".json");
    std::ofstream(config) << R"({"screens": [
  {"name": "usual", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96},
  {"name": "150", "x": 800, "y": 0, "width": 683, "height": 384, "logicalDpi": 96},
  {"name": "200", "x": 1483, "y": 0, "width": 512, "height": 288, "logicalDpi": 96}
]})";
    ::setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config.string()).c_str(), 1);
    return true;
}();

QScreen* ScreenNamed(const QString& name) {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen->name() == name)
            return screen;
    return nullptr;
}

// A control the user can reach: shown, and inside its window or in a part that scrolls.
bool Reachable(const QWidget& control, const QWidget& window) {
    if (!control.isVisibleTo(&window))
        return false;
    for (const QWidget* up = control.parentWidget(); up && up != &window; up = up->parentWidget())
        if (qobject_cast<const QScrollArea*>(up))
            return true;
    const QRect at(control.mapTo(&window, QPoint(0, 0)), control.size());
    return window.rect().contains(at);
}

std::string RectText(const QRect& rect) {
    return std::to_string(rect.width()) + " x " + std::to_string(rect.height()) + " at " +
           std::to_string(rect.x()) + ", " + std::to_string(rect.y());
}

QAbstractButton* ButtonNamed(const QWidget& window, const QString& text) {
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>())
        if (button->text().remove(u'&') == text)
            return button;
    return nullptr;
}

class SmallScreen : public ::testing::TestWithParam<const char*>, testsupport::QtAppFirst {
protected:
    void SetUp() override {
        ASSERT_TRUE(kScreensConfigured);
        screen = ScreenNamed(QString::fromLatin1(GetParam()));
        ASSERT_NE(screen, nullptr) << "the offscreen platform took no screens from its file";
        // The program's main window, on the small screen.
        owner.setGeometry(screen->availableGeometry().adjusted(10, 40, -10, -10));
        owner.show();
        ASSERT_EQ(owner.screen(), screen);
        previous = platform::SetUi(&ui);
    }
    void TearDown() override { platform::SetUi(previous); }

    // Runs `open` (which shows a modal dialog) and looks at the dialog once it is up: on the
    // small screen, within it, and with the buttons and texts named reachable; then cancels it.
    void ExpectFits(const std::function<void()>& open, const QStringList& buttons,
                    const QString& text = QString()) {
        bool seen = false;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible())
                return;
            look.stop();
            seen = true;
            EXPECT_EQ(dialog->screen(), screen) << dialog->windowTitle().toStdString();
            EXPECT_TRUE(screen->availableGeometry().contains(dialog->frameGeometry()))
                << dialog->windowTitle().toStdString() << ": " << RectText(dialog->frameGeometry())
                << " in " << RectText(screen->availableGeometry());
            for (const QString& name : buttons) {
                const QAbstractButton* button = ButtonNamed(*dialog, name);
                ASSERT_NE(button, nullptr) << name.toStdString();
                EXPECT_TRUE(Reachable(*button, *dialog)) << name.toStdString();
            }
            if (!text.isEmpty()) {
                const QLabel* shown = nullptr;
                for (const QLabel* label : dialog->findChildren<QLabel*>())
                    if (label->text() == text)
                        shown = label;
                ASSERT_NE(shown, nullptr) << text.toStdString();
                EXPECT_TRUE(Reachable(*shown, *dialog)) << text.toStdString();
            }
            static_cast<QDialog*>(dialog)->reject();
        });
        look.start();
        open();
        EXPECT_TRUE(seen);
    }

    const dialogs::ScreenFit fit;
    QScreen* screen = nullptr;
    QWidget owner;
    platform::qt::QtUiServices ui{&owner};
    platform::UiServices* previous = nullptr;
};

TEST_P(SmallScreen, VelmorasCommunicationSettingsOpenAndSaveAsFit) {
    platform::qt::ViewRegistry registry;
    RegisterVelmoraDialogs(registry, VelmoraDialogHost{&owner, {}});
    registry.InstallDialogs(ui);
    ExpectFits(
        [] {
            CommDialogRequest request;
            request.m_bSettingsOnly = true;
            request.m_strMessage = "Select communication options below.";
            platform::Ui().RunDialog(request);
        },
        {QStringLiteral("Set"), QStringLiteral("Cancel")});
    ExpectFits(
        [] {
            CFileOpenDlg request;
            request.title = "Open";
            request.filterName = "Velmora files (*.ksf)";
            platform::Ui().RunDialog(request);
        },
        {QStringLiteral("Open"), QStringLiteral("Cancel")});
    ExpectFits(
        [] {
            CSaveAsDlg request;
            request.filter = "Compiled files (*.dat)";
            request.defaultExtension = ".dat";
            request.path = "Show.dat";
            platform::Ui().RunDialog(request);
        },
        {QStringLiteral("Save"), QStringLiteral("Cancel")});
}

TEST_P(SmallScreen, PactwrightsOpenAndSaveAsFitWithTheSaveAsHint) {
    platform::qt::ViewRegistry registry;
    pactwright::RegisterFileDialogs(registry, &owner);
    registry.InstallDialogs(ui);
    ExpectFits(
        [] {
            CFileOpenDlg request;
            request.title = "File Open";
            request.filterName = "Protocol Files (*.pcl)";
            platform::Ui().RunDialog(request);
        },
        {QStringLiteral("Open"), QStringLiteral("Cancel")});
    ExpectFits(
        [] {
            CSaveAsDlg request;
            request.title = "File Save As";
            request.filter = "Protocol Files (*.pcl)";
            request.defaultExtension = ".pcl";
            request.path = "MyProtocol.pcl";
            platform::Ui().RunDialog(request);
        },
        {QStringLiteral("Save"), QStringLiteral("Cancel")},
        QString::fromLatin1(pactwright::kProtocolsReadAtStart));
}

TEST_P(SmallScreen, LumaquillFitsWithEveryButtonReachable) {
    dmx::DmxSender sender;
    ExpectFits(
        [&] {
            lumaquill::CLumaquillDlg dialog(sender, &owner);
            dialog.exec();
        },
        {QStringLiteral("Set All"), QStringLiteral("Blackout"), QStringLiteral("Help")});
}

// Short names: a long home folder of the test makes the font library leak at start-up.
INSTANTIATE_TEST_SUITE_P(At, SmallScreen, ::testing::Values("150", "200"));

} // namespace
