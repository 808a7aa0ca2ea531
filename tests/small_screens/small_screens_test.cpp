// The dialogs of the three programs on a screen of 1024 x 576 at 150 % and at 200 % (683 x 384
// and 512 x 288 in the programs' own pixels) and of 1280 x 720 at 200 % (640 x 360): each opens
// within the screen, as the programs run them (the window fitting each program installs), and
// the controls a user needs are in sight or in a scroll area; a window placed or grown by the
// program after it shows stays on the screen, and Pactwright's document window inside its main
// window's area.
#include "app/gui/velmora_dialogs.h"
#include "app/vl_app.h"
#include "controls/dialogkit/screen_fit.h"
#include "link/comm_dialog.h"
#include "lumaquill/dmx_sender.h"
#include "lumaquill/lumaquill_dlg.h"
#include "pactwright/child_frame.h"
#include "pactwright/core/pactwright_app.h"
#include "pactwright/file_dialogs.h"
#include "pactwright/left_view.h"
#include "pactwright/main_frame.h"
#include "pactwright/pactwright_ids.h"
#include "platform/qt/help.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "script/dialog_requests.h"
#include "script/sequence.h"
#include "script/smpte_dialog.h"
#include "script/vl_doc.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/support/app_fixture.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "views/reports/cmp_error_dlg.h"
#include "views/reports/popup_dialog.h"
#include "views/resources/smpte_view.h"
#include "views/sequences/event_editor/event_dialog_requests.h"
#include "views/sequences/event_editor/event_dialogs.h"
#include "views/sequences/live/cue_list.h"
#include "views/sequences/live/real_time_wizard.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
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
  {"name": "200", "x": 1483, "y": 0, "width": 512, "height": 288, "logicalDpi": 96},
  {"name": "720", "x": 1995, "y": 0, "width": 640, "height": 360, "logicalDpi": 96}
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

// A control the user sees without scrolling: shown, outside any scroll area of its window, and
// inside the window.
bool InSight(const QWidget& control, const QWidget& window) {
    if (!control.isVisibleTo(&window))
        return false;
    for (const QWidget* up = control.parentWidget(); up && up != &window; up = up->parentWidget())
        if (qobject_cast<const QScrollArea*>(up))
            return false;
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
    // small screen, within it, and with the buttons and texts named reachable, and what `more`
    // checks; then cancels it. Every check only records its failure: the dialog is always
    // closed, or the modal loop would never end.
    void ExpectFits(const std::function<void()>& open, const QStringList& buttons,
                    const QString& text = QString(),
                    const std::function<void(QWidget&)>& more = {}) {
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
                if (!button) {
                    ADD_FAILURE() << "no button " << name.toStdString();
                    continue;
                }
                EXPECT_TRUE(Reachable(*button, *dialog)) << name.toStdString();
            }
            if (!text.isEmpty()) {
                const QLabel* shown = nullptr;
                for (const QLabel* label : dialog->findChildren<QLabel*>())
                    if (label->text() == text)
                        shown = label;
                if (shown) {
                    EXPECT_TRUE(Reachable(*shown, *dialog)) << text.toStdString();
                } else {
                    ADD_FAILURE() << "no text " << text.toStdString();
                }
            }
            if (more)
                more(*dialog);
            static_cast<QDialog*>(dialog)->reject();
        });
        look.start();
        open();
        EXPECT_TRUE(seen);
    }

    // The window with its frame, or the one a window manager is expected to put around it
    // before it has one: wholly inside the screen's available area.
    void ExpectWholeOnScreen(const QWidget& window) {
        const QRect framed =
            window.frameGeometry() != window.geometry()
                ? window.frameGeometry()
                : window.geometry().marginsAdded(platform::qt::ExpectedWindowFrame());
        EXPECT_EQ(window.screen(), screen) << window.windowTitle().toStdString();
        EXPECT_TRUE(screen->availableGeometry().contains(framed))
            << window.windowTitle().toStdString() << ": " << RectText(framed) << " in "
            << RectText(screen->availableGeometry());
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
            request.filterName = "Protocol files (*.pcl)";
            platform::Ui().RunDialog(request);
        },
        {QStringLiteral("Open"), QStringLiteral("Cancel")});
    ExpectFits(
        [] {
            CSaveAsDlg request;
            request.title = "File Save As";
            request.filter = "Protocol files (*.pcl)";
            request.defaultExtension = ".pcl";
            request.path = "MyProtocol.pcl";
            platform::Ui().RunDialog(request);
        },
        {QStringLiteral("Save"), QStringLiteral("Cancel")},
        QString::fromLatin1(pactwright::kProtocolsReadAtStart));
}

// Pactwright started on a protocol (the document opened before the main window shows, as the
// command line opens it) and on one opened later: the document window opens inside the main
// window's area, and the command tree's widest item, the device's description, can be read
// whole, by scrolling across where the tree pane is narrower.
TEST_P(SmallScreen, PactwrightsDocumentWindowOpensInsideTheAreaWithTheTreeReadable) {
    guitest::EnsureToolkit();
    QTemporaryDir dir;
    pactwright::CPactwrightApp app;
    app.SetProfilePath(dir.filePath("pactwright.ini").toStdString());
    const std::string protocol =
        (std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "PROTOCOL" / "PELVANE2.PCL").string();
    pactwright::CMainFrame frame(app);
    platform::SetUi(&ui); // the frame installed its own services
    frame.setGeometry(
        screen->availableGeometry().marginsRemoved(platform::qt::ExpectedWindowFrame()));
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "opened at the start" : "opened later");
        if (atStart) {
            ASSERT_NE(frame.OpenFile(protocol), nullptr);
            frame.show();
            frame.RecalcLayout();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        } else {
            frame.RouteCommand(pw_ids::kFileClose);
            ASSERT_NE(frame.OpenFile(protocol), nullptr);
        }
        QApplication::processEvents();
        ASSERT_EQ(frame.screen(), screen);
        QMdiSubWindow* window = frame.MdiClient()->activeSubWindow();
        ASSERT_NE(window, nullptr);
        const QRect area = frame.MdiClient()->viewport()->rect();
        EXPECT_TRUE(area.contains(window->geometry()))
            << RectText(window->geometry()) << " in " << RectText(area);

        auto* content = dynamic_cast<pactwright::CChildFrame*>(window->widget());
        ASSERT_NE(content, nullptr);
        pactwright::CLeftView& tree = *content->LeftView();
        QTreeWidgetItem* root = tree.topLevelItem(0);
        ASSERT_NE(root, nullptr);
        const QRect item = tree.visualItemRect(root);
        const int needed = tree.fontMetrics().horizontalAdvance(root->text(0));
        EXPECT_GE(tree.columnWidth(0) - item.left(), needed) << root->text(0).toStdString();
        if (item.left() + tree.columnWidth(0) > tree.viewport()->width()) {
            EXPECT_TRUE(tree.horizontalScrollBar()->isVisible());
        }
    }
    frame.RouteCommand(pw_ids::kFileClose);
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

TEST_P(SmallScreen, SmpteOptionsFitWithEveryButtonInSight) {
    platform::qt::ViewRegistry registry;
    RegisterVelmoraDialogs(registry, VelmoraDialogHost{&owner, {}});
    registry.InstallDialogs(ui);
    const QStringList buttons = {QStringLiteral("OK"), QStringLiteral("Cancel"),
                                 QStringLiteral("Configure Now"), QStringLiteral("Enable Now"),
                                 QStringLiteral("Disable Now")};
    ExpectFits(
        [] {
            CSmpteDlg request;
            platform::Ui().RunDialog(request);
        },
        buttons, QString(),
        [&](QWidget& dialog) {
            // The buttons stand below what scrolls, none of them cut off at the side.
            for (const QString& name : buttons) {
                if (const QAbstractButton* button = ButtonNamed(dialog, name)) {
                    EXPECT_TRUE(InSight(*button, dialog)) << name.toStdString();
                }
            }
        });
}

TEST_P(SmallScreen, ScriptWizardShowsItsChoicesWhole) {
    platform::qt::ViewRegistry registry;
    RegisterVelmoraDialogs(registry, VelmoraDialogHost{&owner, {}});
    registry.InstallDialogs(ui);
    ExpectFits(
        [] {
            CScriptGenDlg request;
            platform::Ui().RunDialog(request);
        },
        {QStringLiteral("Create"), QStringLiteral("Cancel")}, QString(),
        [](QWidget& dialog) {
            // Squeezed by the wrapped introduction, a choice would show half its height.
            for (const QRadioButton* radio : dialog.findChildren<QRadioButton*>())
                EXPECT_GE(radio->height(), radio->minimumSizeHint().height())
                    << radio->text().toStdString();
        });
}

TEST_P(SmallScreen, CompileErrorWindowStoredOnALargerScreenOpensWhole) {
    testing_support::AppFixture app;
    CVLDoc doc{app.App()};
    doc.InitNewScript(CVLDoc::kDefaultProduct);
    // Where it was left on a screen of 1920 x 1200.
    doc.m_anWindowPos[CVLDoc::kWinCompileError] = {1539, 1020, 364, 158};
    CCmpErrorDlg dialog(doc, &owner);
    dialog.SetMessageText("Undefined sequence name 'Finale'");
    dialog.CreateModeless();
    ExpectWholeOnScreen(dialog);
    for (const char* name : {"ctl_2", "ctl_351", "ctl_342"}) {
        const QWidget* control = dialog.findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(control, nullptr) << name;
        EXPECT_TRUE(InSight(*control, dialog)) << name;
    }
    // The place it opened at is the one kept for the next time.
    EXPECT_EQ(doc.m_anWindowPos[CVLDoc::kWinCompileError][1], dialog.frameGeometry().y());
    dialog.hide();
}

TEST_P(SmallScreen, ResourceDialogStaysOnTheScreenAsItsCommentGrows) {
    testing_support::AppFixture app;
    CVLDoc doc{app.App()};
    doc.InitNewScript(CVLDoc::kDefaultProduct);
    doc.m_poSeqList.clear();
    doc.m_poSeqList.push_back(std::make_unique<CSeq>("Intro", 0));
    auto outro = std::make_unique<CSeq>("Outro", 0);
    outro->m_strDescription = "The bows\nHouse lights up\nDoors open\nMusic out";
    doc.m_poSeqList.push_back(std::move(outro));
    ResourceListRequest request;
    request.document = &doc;
    request.eventName = "Start";
    DCResource dialog(request, &owner);
    dialog.show();
    ASSERT_EQ(dialog.List()->CurrentEntry(), "Seq:   Intro");
    // The first arrow key shows the long comment: the dialog grows, and is placed again.
    QTest::keyClick(dialog.List(), Qt::Key_Down);
    EXPECT_EQ(dialog.List()->CurrentEntry(), "Seq:   Outro");
    EXPECT_TRUE(dialog.Comment()->text().startsWith(QStringLiteral("The bows")));
    ExpectWholeOnScreen(dialog);
    for (const QString& name : {QStringLiteral("Ok"), QStringLiteral("Cancel")}) {
        const QAbstractButton* button = ButtonNamed(dialog, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        EXPECT_TRUE(Reachable(*button, dialog)) << name.toStdString();
    }
    dialog.hide();
}

TEST_P(SmallScreen, CueListAndRealTimeWizardKeepCloseInSight) {
    testing_support::AppFixture app;
    CVLDoc doc{app.App()};
    doc.InitNewScript(CVLDoc::kDefaultProduct);
    // Answers what the dialogs say as they open (no controller, no key table).
    testing_support::ScriptedUi scripted;
    auto check = [&](QDialog& dialog) {
        dialog.show();
        ExpectWholeOnScreen(dialog);
        const QAbstractButton* close = ButtonNamed(dialog, QStringLiteral("Close"));
        ASSERT_NE(close, nullptr) << dialog.windowTitle().toStdString();
        EXPECT_TRUE(InSight(*close, dialog)) << dialog.windowTitle().toStdString();
        dialog.hide();
    };
    {
        CDCueList cues(doc, &owner);
        check(cues);
    }
    {
        CDRTWiz wizard(doc, &owner);
        check(wizard);
    }
    {
        DCRTWizKeyAssign keys(&owner);
        check(keys);
    }
}

// The windows that place themselves go on the screen of the window they belong to (the active
// one for the compile pop-up), not the primary screen, and wholly on it.
TEST_P(SmallScreen, WindowsThatPlaceThemselvesOpenOnTheirOwnersScreen) {
    owner.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner));
    {
        reports::CPopupDlg popup;
        popup.setWindowTitle(QStringLiteral("Compiling"));
        popup.CreateModeless();
        ExpectWholeOnScreen(popup);
    }
    {
        testing_support::AppFixture app;
        CVLDoc doc{app.App()};
        doc.InitNewScript(CVLDoc::kDefaultProduct);
        DCAddSmpteTrigger dialog(doc, &owner);
        dialog.show();
        ExpectWholeOnScreen(dialog);
    }
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("index.html"));
    std::ofstream(page.toStdString()) << "<html><title>Help</title><body>Help</body></html>";
    ASSERT_TRUE(platform::qt::ShowHelpFile(page.toStdString(), {}, &owner));
    platform::qt::HelpWindow* help = platform::qt::HelpWindow::Current();
    ASSERT_NE(help, nullptr);
    ExpectWholeOnScreen(*help);
    help->close();
}

// Short names: a long home folder of the test makes the font library leak at start-up.
INSTANTIATE_TEST_SUITE_P(At, SmallScreen, ::testing::Values("150", "200", "720"));

} // namespace
