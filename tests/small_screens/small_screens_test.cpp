// The dialogs of the three programs on a screen of 1024 x 576 at 150 % and at 200 % (683 x 384
// and 512 x 288 in the programs' own pixels) and of 1280 x 720 at 200 % and 150 % (640 x 360,
// 853 x 480): each opens within the screen, as the programs run them (the window fitting each
// program installs), and the controls a user needs are in sight or in a scroll area, none cut
// off at the dialog's edge; a window placed or grown by the
// program after it shows stays on the screen, and Pactwright's document window inside its main
// window's area. A dialog fitted by scrolling opens with the focus where it does unfitted, and
// that control, and each one Shift+Tab goes to, in sight. On screens of 1024 x 576 and 1280 x 720
// at 100, 150 and 200 %, every box of the programs (the longest texts they show among them) lies
// on the screen with its buttons in sight; every menu of both programs' main and document windows
// shows each item's caption whole and clear of its shortcut, and the File menu a recent file's
// own name whole.
#include "app/gui/tools_menu.h"
#include "app/gui/velmora_dialogs.h"
#include "app/gui/vl_frame.h"
#include "app/gui/vl_resources.h"
#include "app/vl_app.h"
#include "controls/commandbars/control_popup.h"
#include "controls/commandbars/frame.h"
#include "controls/commandbars/menu_bar.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/popup_bar.h"
#include "controls/commandbars/resources.h"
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
#include "platform/file_lock.h"
#include "platform/qt/help.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/safe_copy_check.h"
#include "platform/save_name.h"
#include "platform/ui_services.h"
#include "script/dialog_requests.h"
#include "script/sequence.h"
#include "script/smpte_dialog.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/support/app_fixture.h"
#include "tests/support/key_burst.h"
#include "tests/support/killed_save.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "views/reports/cmp_error_dlg.h"
#include "views/reports/popup_dialog.h"
#include "views/resources/lcd_wizard.h"
#include "views/resources/smpte_view.h"
#include "views/sequences/event_editor/event_dialog_requests.h"
#include "views/sequences/event_editor/event_dialogs.h"
#include "views/sequences/live/cue_list.h"
#include "views/sequences/live/real_time_wizard.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Before the program's QApplication is made: besides the usual screen, the two small ones. Below
// them, at the left edge of the desktop as a laptop's only screen is, the two screens at 100, 150
// and 200 % for the menus.
const bool kScreensConfigured = [] {
    const std::filesystem::path config =
        std::filesystem::temp_directory_path() /
        ("velmora_small_screens_" + std::to_string(::getpid()) + ".json");
    std::ofstream(config) << R"({"screens": [
  {"name": "usual", "x": 0, "y": 0, "width": 800, "height": 600, "logicalDpi": 96},
  {"name": "150", "x": 800, "y": 0, "width": 683, "height": 384, "logicalDpi": 96},
  {"name": "200", "x": 1483, "y": 0, "width": 512, "height": 288, "logicalDpi": 96},
  {"name": "720", "x": 1995, "y": 0, "width": 640, "height": 360, "logicalDpi": 96},
  {"name": "576at100", "x": 0, "y": 600, "width": 1024, "height": 576, "logicalDpi": 96},
  {"name": "576at150", "x": 0, "y": 1176, "width": 683, "height": 384, "logicalDpi": 96},
  {"name": "576at200", "x": 0, "y": 1560, "width": 512, "height": 288, "logicalDpi": 96},
  {"name": "720at100", "x": 0, "y": 1848, "width": 1280, "height": 720, "logicalDpi": 96},
  {"name": "720at150", "x": 0, "y": 2568, "width": 853, "height": 480, "logicalDpi": 96},
  {"name": "720at200", "x": 0, "y": 3048, "width": 640, "height": 360, "logicalDpi": 96}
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

// The controls of `window` a user cannot reach (Reachable): shown, but cut off at its edge, with
// nothing to scroll them into sight; a list's own parts go with the list.
std::vector<std::string> OutOfReach(const QWidget& window) {
    std::vector<std::string> out;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        if (!control->isVisibleTo(&window))
            continue;
        bool part = false;
        for (const QWidget* up = control->parentWidget(); up && up != &window;
             up = up->parentWidget())
            part = part || qobject_cast<const QAbstractScrollArea*>(up) != nullptr;
        if (part || Reachable(*control, window))
            continue;
        std::string name = control->objectName().toStdString();
        if (name.empty())
            name = control->metaObject()->className();
        out.push_back(name + ": " + RectText(QRect(control->mapTo(&window, QPoint(0, 0)),
                                                   control->size())) +
                      " in " + RectText(window.rect()));
    }
    return out;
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
            // Every control inside the dialog, or in its part that scrolls.
            EXPECT_EQ(OutOfReach(*dialog), std::vector<std::string>())
                << dialog->windowTitle().toStdString();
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

// Options > SMPTE fitted by scrolling: the wheel over its Read/Generate choice and its other
// choices, none of which has the focus, scrolls the dialog and leaves each choice as it was.
TEST_P(SmallScreen, TheWheelOverSmptesChoicesScrollsTheDialog) {
#if !VELMORA_QT_WINDOW_SYSTEM
    GTEST_SKIP() << testsupport::kNoWindowSystem;
#endif
    platform::qt::ViewRegistry registry;
    RegisterVelmoraDialogs(registry, VelmoraDialogHost{&owner, {}});
    registry.InstallDialogs(ui);
    int tried = 0;
    ExpectFits(
        [] {
            CSmpteDlg request;
            platform::Ui().RunDialog(request);
        },
        {QStringLiteral("OK"), QStringLiteral("Cancel")}, QString(),
        [&](QWidget& dialog) {
            auto* area = dialog.findChild<QScrollArea*>(QStringLiteral("screenFitArea"));
            ASSERT_NE(area, nullptr) << "fitted without scrolling";
            // SMPTE used, configured by Velmora: its choices open for changes.
            for (QRadioButton* used : dialog.findChildren<QRadioButton*>())
                if (used->text().startsWith(QStringLiteral("SMPTE is used")))
                    used->click();
            for (QComboBox* choice : dialog.findChildren<QComboBox*>()) {
                if (!choice->isVisibleTo(&dialog) || !choice->isEnabled() || choice->hasFocus() ||
                    choice->count() < 2)
                    continue;
                SCOPED_TRACE(choice->objectName().toStdString());
                ++tried;
                area->ensureWidgetVisible(choice, 0, 0);
                const int before = choice->currentIndex();
                const int down = area->verticalScrollBar()->value();
                // Towards the end the area can still go to.
                const bool atEnd =
                    area->verticalScrollBar()->value() == area->verticalScrollBar()->maximum();
                testsupport::QueueWheel(dialog.windowHandle(),
                                        choice->mapTo(&dialog, choice->rect().center()),
                                        atEnd ? 1 : -1);
                QApplication::processEvents();
                EXPECT_EQ(choice->currentIndex(), before);
                EXPECT_FALSE(choice->hasFocus());
                if (area->verticalScrollBar()->maximum() > 0) {
                    EXPECT_NE(area->verticalScrollBar()->value(), down) << "the dialog scrolled";
                }
            }
        });
    EXPECT_GE(tried, 2);
}

// The LCD Wizard's line fields hold a whole line of the display: the dialog is as wide as they
// need, or scrolls them into reach.
TEST_P(SmallScreen, LcdWizardsKeepTheirLinesInReach) {
    for (const bool large : {true, false}) {
        SCOPED_TRACE(large ? "large" : "small");
        ExpectFits(
            [&] {
                std::unique_ptr<CLcdWizardDlg> dialog;
                if (large)
                    dialog = std::make_unique<CLargeLcdDlg>(&owner);
                else
                    dialog = std::make_unique<CSmallLcdDlg>(&owner);
                dialog->m_strLine1 = "Welcome to the Winter Sea show tonight!";
                dialog->OnInitDialog();
                dialog->exec();
            },
            {QStringLiteral("OK"), QStringLiteral("Cancel")});
    }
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
        EXPECT_EQ(OutOfReach(dialog), std::vector<std::string>())
            << dialog.windowTitle().toStdString();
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

// What a user sees of the control with the focus: its name, else its kind and text.
std::string Described(const QWidget* widget) {
    if (!widget)
        return "nothing";
    if (!widget->objectName().isEmpty())
        return widget->objectName().toStdString();
    std::string text = widget->metaObject()->className();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += " " + button->text().toStdString();
    return text;
}

// Whether the user sees `control` in the scroll area of its fitted dialog: its whole height (as
// much of it as the area has room for) and its start; one outside such an area, always.
bool InSightInItsArea(const QWidget* control) {
    if (!control)
        return false;
    for (const QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        const auto* area = qobject_cast<const QScrollArea*>(up);
        if (!area || area->objectName() != QLatin1String("screenFitArea"))
            continue;
        const QWidget* view = area->viewport();
        const QRect at(control->mapTo(view, QPoint(0, 0)), control->size());
        const int height = std::min(at.height(), view->height());
        return at.left() >= 0 && at.left() < view->width() && at.top() >= 0 &&
               at.top() + height <= view->height();
    }
    return true;
}

// Runs `open` (which shows a modal dialog) and answers where the focus is once the dialog is the
// active window, whether its contents scroll, and the first control the focus reached out of
// sight: as the dialog opens, then on each Shift+Tab round the dialog (from its controls below
// the scroll area into it, too); then cancels it.
// Runs `open` (which shows a modal dialog), and `see` on the dialog once it is the active window
// (or after two seconds, `active` false), then cancels the dialog.
void SeeAsItOpens(const std::function<void()>& open,
                  const std::function<void(QDialog& dialog, bool active)>& see) {
    int waited = 0;
    QTimer look;
    look.setInterval(10);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (!dialog->isActiveWindow() && ++waited < 200)
            return;
        look.stop();
        see(*dialog, dialog->isActiveWindow());
        dialog->reject();
    });
    look.start();
    open();
}

// The controls of `dialog` that Tab reaches.
int TabControls(const QDialog& dialog) {
    int controls = 0;
    for (const QWidget* w : dialog.findChildren<QWidget*>())
        controls += (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&dialog) ? 1 : 0;
    return controls;
}

struct OpenedFocus {
    std::string focus = "(the dialog never became active)";
    bool scrolls = false;
    std::string outOfSight;
    std::vector<std::string> outOfReach;
};
OpenedFocus FocusAsItOpens(const std::function<void()>& open) {
    OpenedFocus seen;
    SeeAsItOpens(open, [&](QDialog& d, bool active) {
        QDialog* dialog = &d;
        seen.outOfReach = OutOfReach(*dialog);
        if (active) {
            seen.focus = Described(QApplication::focusWidget());
            if (!InSightInItsArea(QApplication::focusWidget()))
                seen.outOfSight = "as it opens: " + seen.focus;
            const int controls = TabControls(*dialog);
            for (int i = 0; i <= controls && seen.outOfSight.empty(); ++i) {
                QWidget* from = QApplication::focusWidget();
                QTest::keyClick(from, Qt::Key_Backtab);
                // A control that takes the key for itself ends the round.
                if (QApplication::focusWidget() == from)
                    break;
                if (!InSightInItsArea(QApplication::focusWidget()))
                    seen.outOfSight = "Shift+Tab from " + Described(from) + " to " +
                                      Described(QApplication::focusWidget());
            }
        }
        seen.scrolls = dialog->findChild<QScrollArea*>() != nullptr &&
                       dialog->findChild<QScrollArea*>()->widget() != nullptr &&
                       dialog->findChild<QScrollArea*>()->widget()->objectName() ==
                           QLatin1String("screenFitContents");
    });
    return seen;
}

// The dialogs of Velmora that a small screen fits by scrolling, as the program opens them: each
// `open` shows its dialog modally.
struct FittedDialog {
    const char* name;
    std::function<void()> open;
};
std::vector<FittedDialog> FittedDialogs(CVLDoc& doc, QWidget& owner) {
    return {
        {"Options > Script",
         [] {
             CCfgScriptDlg request;
             request.description = "A lobby fountain";
             platform::Ui().RunDialog(request);
         }},
        {"Options > Unit",
         [] {
             CCfgUnitDlg request;
             request.products = {"Harnel16", "Pelvane2"};
             request.product = "Harnel16";
             platform::Ui().RunDialog(request);
         }},
        {"Options > SMPTE",
         [] {
             CSmpteDlg request;
             platform::Ui().RunDialog(request);
         }},
        {"Options > Compiler",
         [] {
             CCfgCompilerDlg request;
             platform::Ui().RunDialog(request);
         }},
        {"Options > Communications",
         [] {
             CommDialogRequest request;
             request.m_bSettingsOnly = true;
             request.m_strMessage = "Select communication options below.";
             platform::Ui().RunDialog(request);
         }},
        {"Script Wizard",
         [] {
             CScriptGenDlg request;
             platform::Ui().RunDialog(request);
         }},
        {"Script > CueList",
         [&doc, &owner] {
             // Answers what the dialog says as it opens (no controller).
             testing_support::ScriptedUi scripted;
             CDCueList cues(doc, &owner);
             cues.exec();
         }},
        {"Tools > User Defined Tools",
         [&owner] {
             std::string name1 = "Calculator", path1 = "calc.exe", name2, path2;
             tools::OnUserDefinedTools({name1, path1, name2, path2}, {}, &owner);
         }},
    };
}

// The dialogs whose first field takes the keys: fitted to the small screen by scrolling, each
// opens with the focus on the control it gives it on the usual screen (Options > Script on its
// Description, not on OK, where Enter would close it), scrolled so that the user sees that
// control (CueList's Start Time, low in its contents), and keeps the control the focus goes to
// in sight as Shift+Tab goes round.
TEST_P(SmallScreen, FittedDialogsOpenWithTheFocusWhereTheyDoUnfitted) {
    platform::qt::ViewRegistry registry;
    RegisterVelmoraDialogs(registry, VelmoraDialogHost{&owner, {}});
    registry.InstallDialogs(ui);
    testing_support::AppFixture app;
    CVLDoc doc{app.App()};
    doc.InitNewScript(CVLDoc::kDefaultProduct);
    const std::vector<FittedDialog> dialogs = FittedDialogs(doc, owner);
    QScreen* usual = ScreenNamed(QStringLiteral("usual"));
    ASSERT_NE(usual, nullptr);
    bool anyScrolls = false;
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog.name);
        owner.setGeometry(usual->availableGeometry().adjusted(10, 40, -10, -10));
        const OpenedFocus unfitted = FocusAsItOpens(dialog.open);
        ASSERT_FALSE(unfitted.scrolls) << "fitted on the usual screen too";
        owner.setGeometry(screen->availableGeometry().adjusted(10, 40, -10, -10));
        const OpenedFocus fitted = FocusAsItOpens(dialog.open);
        EXPECT_EQ(fitted.focus, unfitted.focus) << (fitted.scrolls ? "scrolling" : "not scrolling");
        EXPECT_EQ(fitted.outOfSight, "");
        EXPECT_EQ(fitted.outOfReach, std::vector<std::string>());
        anyScrolls |= fitted.scrolls;
    }
    // The screen is small enough for some of them to scroll.
    EXPECT_TRUE(anyScrolls);
}

// The captions of `control`, in `area`'s viewport: the label before it in its row (the nearest
// of the controls beside it on its left, where that is a label), the label above it (one that
// names it as its buddy, else the nearest of the controls above it in its column, where that is
// a label: the title of a list, a field or a slider set above it), and the title of the group
// box around it. An empty label is passed over: it names nothing.
struct Captions {
    QRect label;
    QRect above;
    QRect title;
};
Captions CaptionsInView(const QWidget& control, const QScrollArea& area) {
    const QWidget* view = area.viewport();
    const QRect at = control.geometry();
    const auto across = [](const QRect& a, const QRect& b) {
        return (a.center().y() >= b.top() && a.center().y() <= b.bottom()) ||
               (b.center().y() >= a.top() && b.center().y() <= a.bottom());
    };
    const auto upDown = [](const QRect& a, const QRect& b) {
        return (a.center().x() >= b.left() && a.center().x() <= b.right()) ||
               (b.center().x() >= a.left() && b.center().x() <= a.right());
    };
    const QWidget* before = nullptr;
    const QWidget* over = nullptr;
    for (const QWidget* other :
         control.parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        const auto* label = qobject_cast<const QLabel*>(other);
        if (!other->isVisible() || other == &control || (label && label->text().isEmpty()))
            continue;
        const QRect beside = other->geometry();
        if (beside.right() < at.left() && across(beside, at) &&
            (!before || beside.right() > before->geometry().right()))
            before = other;
        if (beside.bottom() < at.top() && upDown(beside, at) &&
            (!over || beside.bottom() > over->geometry().bottom()))
            over = other;
    }
    for (const QLabel* label : control.window()->findChildren<QLabel*>())
        if (label->buddy() == &control && label->isVisible())
            over = label;
    // The text, from the label's left edge (its middle where it is centred), as high as a line.
    const auto textOf = [view](const QLabel& label) {
        const QFontMetrics fm(label.font());
        const int width = fm.horizontalAdvance(label.text().remove(u'&'));
        const int left = label.alignment() & Qt::AlignHCenter ? (label.width() - width) / 2 : 0;
        const QPoint start = label.mapTo(view, QPoint(left, label.height() / 2));
        return QRect(start.x(), start.y() - fm.height() / 2, width, fm.height());
    };
    Captions captions;
    if (const auto* label = qobject_cast<const QLabel*>(before))
        captions.label = textOf(*label);
    if (const auto* label = qobject_cast<const QLabel*>(over))
        captions.above = textOf(*label);
    for (const QWidget* up = control.parentWidget(); up && up != area.widget();
         up = up->parentWidget()) {
        const auto* box = qobject_cast<const QGroupBox*>(up);
        if (!box)
            continue;
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.textAlignment = box->alignment();
        option.lineWidth = 1;
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        captions.title = QRect(box->mapTo(view, title.topLeft()), title.size());
        break;
    }
    return captions;
}

// Runs `open` (which shows a modal dialog) and goes round its controls with Tab, then back with
// Shift+Tab, once it is the active window; answers what the user would not have seen of the
// control with the focus in the dialog's scroll area, as it opens and at each step: the caption
// of a control cut off or out of sight, and the view moved across though the control and its
// caption were in sight already, or as the focus went to a control below the area. Empty where
// the dialog does not scroll.
std::vector<std::string> CaptionsCutAsTheFocusGoesRound(const std::function<void()>& open) {
    std::vector<std::string> cut;
    SeeAsItOpens(open, [&](QDialog& d, bool active) {
        QDialog* dialog = &d;
        const auto* area = dialog->findChild<QScrollArea*>(QStringLiteral("screenFitArea"),
                                                           Qt::FindDirectChildrenOnly);
        if (!active) {
            cut.push_back("the dialog never became active");
        } else if (area) {
            const QScrollBar* across = area->horizontalScrollBar();
            const QRect view = area->viewport()->rect();
            int before = across->value();
            const auto check = [&](const std::string& when) {
                QWidget* focus = QApplication::focusWidget();
                const std::string where = when + Described(focus);
                // Gone to a button below the area: what scrolls stays where it was.
                if (!focus || !area->widget()->isAncestorOf(focus)) {
                    if (across->value() != before)
                        cut.push_back(where + ": moved across from " + std::to_string(before) +
                                      " to " + std::to_string(across->value()));
                    before = across->value();
                    return;
                }
                // Its caption, the label before it, else the label above it, else the title of
                // the box around it, in sight; and across, that title beside its label too.
                const Captions captions = CaptionsInView(*focus, *area);
                const QRect caption = !captions.label.isEmpty()   ? captions.label
                                      : !captions.above.isEmpty() ? captions.above
                                                                  : captions.title;
                if (!caption.isEmpty() && !view.contains(caption))
                    cut.push_back(where + ": its caption at " + RectText(caption) + " in " +
                                  RectText(view));
                const QRect title = captions.title;
                if (!title.isEmpty() && (title.left() < 0 || title.right() >= view.width()))
                    cut.push_back(where + ": the title of its box at " + RectText(title) + " in " +
                                  RectText(view));
                // The control and its captions where they were before the step.
                QRect shown(focus->mapTo(area->viewport(), QPoint(0, 0)), focus->size());
                shown = shown.united(caption)
                            .united(title)
                            .translated(across->value() - before, 0);
                if (shown.left() >= 0 && shown.right() < view.width() && across->value() != before)
                    cut.push_back(where + ": moved across from " + std::to_string(before) + " to " +
                                  std::to_string(across->value()));
                before = across->value();
            };
            check("as it opens: ");
            const int controls = TabControls(*dialog);
            for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
                for (int i = 0; i <= controls; ++i) {
                    QWidget* from = QApplication::focusWidget();
                    QTest::keyClick(from, key);
                    // A control that takes the key for itself ends the round.
                    if (QApplication::focusWidget() == from)
                        break;
                    check((key == Qt::Key_Tab ? "Tab from " : "Shift+Tab from ") + Described(from) +
                          " to ");
                }
            }
        }
    });
    return cut;
}

// Each fitted dialog shows the control with the focus with its caption, the label before it, the
// label above it (Options > Unit's Unit Type and Frame Rate, CueList's lists, Lumaquill's channel
// numbers) or the title of the group box around it, as it opens and as Tab and Shift+Tab go
// round; where the control and its caption are in sight, the view stays where it is across (an
// empty label is no caption: RTWiz's status line above its clock's buttons).
TEST_P(SmallScreen, FittedDialogsShowTheFocusWithItsCaption) {
    platform::qt::ViewRegistry registry;
    RegisterVelmoraDialogs(registry, VelmoraDialogHost{&owner, {}});
    registry.InstallDialogs(ui);
    testing_support::AppFixture app;
    CVLDoc doc{app.App()};
    doc.InitNewScript(CVLDoc::kDefaultProduct);
    for (const FittedDialog& dialog : FittedDialogs(doc, owner)) {
        SCOPED_TRACE(dialog.name);
        const std::vector<std::string> cut = CaptionsCutAsTheFocusGoesRound(dialog.open);
        EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    }
    {
        // Its empty status line above the clock's buttons is no caption of theirs.
        SCOPED_TRACE("Script > RTWiz");
        const std::vector<std::string> cut = CaptionsCutAsTheFocusGoesRound([&] {
            testing_support::ScriptedUi scripted;
            CDRTWiz wizard(doc, &owner);
            wizard.exec();
        });
        EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
    }
    SCOPED_TRACE("Lumaquill");
    dmx::DmxSender sender;
    const std::vector<std::string> cut = CaptionsCutAsTheFocusGoesRound([&] {
        lumaquill::CLumaquillDlg lumaquill(sender, &owner);
        lumaquill.exec();
    });
    EXPECT_TRUE(cut.empty()) << ::testing::PrintToString(cut);
}

// Short names: a long home folder of the test makes the font library leak at start-up.
INSTANTIATE_TEST_SUITE_P(At, SmallScreen, ::testing::Values("150", "200", "720", "720at150"));

// The boxes of the programs, the longest texts they show among them, on screens of 1024 x 576
// and 1280 x 720 at 100, 150 and 200 %, as the programs show them (the services a program
// installs): each box lies wholly on the screen, its buttons in sight and never in a part that
// scrolls, its text whole, wrapped within the box (in a scroll area where the screen is too
// low for it); the default button stays the default, Return answers it and Escape what goes no
// further, from the text's scroll area as from the button the box opens on. A short box is the
// toolkit's own, as large as a plain one.
class SmallScreenBoxes : public ::testing::TestWithParam<const char*>, testsupport::QtAppFirst {
protected:
    void SetUp() override {
        ASSERT_TRUE(kScreensConfigured);
        screen = ScreenNamed(QString::fromLatin1(GetParam()));
        ASSERT_NE(screen, nullptr);
        owner.setGeometry(
            screen->availableGeometry().marginsRemoved(platform::qt::ExpectedWindowFrame()));
        owner.show();
        ASSERT_EQ(owner.screen(), screen);
        previous = platform::SetUi(&ui);
    }
    void TearDown() override { platform::SetUi(previous); }

    struct Seen {
        bool shown = false;
        bool scrolls = false;
        QString text;
        QSize size;
    };

    // Runs `ask` (which shows one box), looks at the box once it is up, and presses `key` on the
    // control the box opens with the focus on, or, with `fromText`, on its text's scroll area,
    // reached with Tab. Every check only records its failure: the box is always answered.
    Seen Look(const std::function<void()>& ask, Qt::Key key, bool fromText = false) {
        Seen seen;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            look.stop();
            seen.shown = true;
            seen.text = box->text();
            seen.size = box->size();
            const QRect framed =
                box->frameGeometry() != box->geometry()
                    ? box->frameGeometry()
                    : box->geometry().marginsAdded(platform::qt::ExpectedWindowFrame());
            EXPECT_EQ(box->screen(), screen);
            EXPECT_TRUE(screen->availableGeometry().contains(framed))
                << RectText(framed) << " in " << RectText(screen->availableGeometry());
            for (QAbstractButton* button : box->buttons())
                EXPECT_TRUE(InSight(*button, *box))
                    << button->text().toStdString() << " at " << RectText(button->geometry())
                    << " in " << RectText(box->rect());
            EXPECT_TRUE(box->defaultButton() && box->defaultButton()->isDefault());
            // The text: the box's own, or the same in a read-only area that scrolls.
            const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            auto* area = box->findChild<QPlainTextEdit*>(QStringLiteral("boxTextArea"));
            seen.scrolls = area != nullptr;
            if (area) {
                EXPECT_FALSE(label && label->isVisibleTo(box)) << "the text shown twice";
                EXPECT_EQ(area->toPlainText(), box->text());
                EXPECT_TRUE(InSight(*area, *box)) << RectText(area->geometry());
                // Broken into lines within the area, none cut at its side.
                for (QTextBlock block = area->document()->begin(); block.isValid();
                     block = block.next())
                    for (int i = 0; block.layout() && i < block.layout()->lineCount(); ++i)
                        EXPECT_LE(block.layout()->lineAt(i).naturalTextWidth(),
                                  area->viewport()->width())
                            << block.text().toStdString();
            } else if (label) {
                EXPECT_EQ(label->text(), box->text());
                EXPECT_TRUE(InSight(*label, *box)) << RectText(label->geometry());
            } else {
                ADD_FAILURE() << "no text";
            }
            QWidget* target = box->focusWidget();
            if (area && fromText) {
                for (int i = 0; i < 5 && box->focusWidget() != area; ++i)
                    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Tab);
                EXPECT_EQ(box->focusWidget(), area) << "Tab reaches the text";
                target = area;
            }
            QTest::keyClick(target ? target : box, key);
        });
        look.start();
        ask();
        EXPECT_TRUE(seen.shown);
        if (!seen.shown)
            look.stop();
        return seen;
    }

    const dialogs::ScreenFit fit;
    QScreen* screen = nullptr;
    QWidget owner;
    platform::qt::QtUiServices ui{&owner};
    platform::UiServices* previous = nullptr;
};

TEST_P(SmallScreenBoxes, EveryBoxFitsWithItsButtonsInSight) {
    namespace fs = std::filesystem;
    using platform::MsgButtons;
    using platform::MsgIcon;
    using platform::MsgResult;
    QTemporaryDir dir;
    // The start's question on a script whose last saves did not finish, three copies kept.
    const fs::path file = fs::path(dir.path().toStdString()) / "Shows" / "Lobby fountain 2026" /
                          "Winter sea show with the long name.ksf";
    fs::create_directories(file.parent_path());
    const std::string cut = std::string(1, '\0') + "[Script]\r\nNa";
    std::ofstream(file, std::ios::binary) << cut;
    for (int i = 0; i < 3; ++i)
        testing_support::WriteKeptCopy(file.parent_path() /
                                           (".Winter sea show with the long name.ksf.Ab12C" +
                                            std::to_string(i) + ".velmora-old"),
                                       file, "[Script]\r\nName=Winter\r\n", 1700000000 + i);
    const Seen putBack =
        Look([&] { EXPECT_FALSE(platform::OfferLeftCopies(file.string())); }, Qt::Key_Escape);
    ASSERT_TRUE(putBack.text.contains(QStringLiteral("Put that back into"))) << "as it was";
    {
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut) << "nothing changed";
    }
    bool anyScrolls = putBack.scrolls;

    const std::string longPath =
        "/home/ann/Shows/" + std::string(12, 'x') + "_Lobby_fountain_2026_Winter_sea_show_" +
        "and_its_many_cues_for_the_season_kept_in_one_folder_of_the_company/Winter_sea.ksf";
    std::string manyLines = "The old contents of " + file.string() + " could not be put back.";
    for (int i = 1; i <= 24; ++i)
        manyLines += "\nLine " + std::to_string(i) + " of the script could not be written.";
    const std::string recovered = file.string();
    platform::SinceCopy saved;
    saved.answer = platform::SinceCopy::Answer::Yes;
    platform::SinceCopy held;
    held.answer = platform::SinceCopy::Answer::CannotTell;
    held.held = true;
    platform::SinceCopy unread;
    unread.answer = platform::SinceCopy::Answer::CannotTell;
    unread.copyUnread = true;
    unread.reason = "Input/output error";
    const auto overNewer = [&](const platform::SinceCopy& since) {
        return [&, since] {
            return platform::ConfirmOverNewer(
                       recovered, since,
                       "Do you want to write WINTER.DAT from these older contents and download "
                       "it?",
                       "Nothing is downloaded.")
                       ? MsgResult::Yes
                       : MsgResult::No;
        };
    };
    const auto says = [](std::string text, MsgButtons buttons, MsgIcon icon, int byDefault = 0) {
        return [=] { return platform::ShowMessage(text, buttons, icon, byDefault); };
    };
    const struct {
        const char* name;
        std::function<MsgResult()> ask;
        MsgResult onReturn, onEscape;
    } boxes[] = {
        {"the put-back question",
         says(platform::qt::FromQString(putBack.text), MsgButtons::YesNo, MsgIcon::Question),
         MsgResult::Yes, MsgResult::No},
        {"saved since", overNewer(saved), MsgResult::No, MsgResult::No},
        {"held: cannot tell", overNewer(held), MsgResult::No, MsgResult::No},
        {"copy unread: cannot tell", overNewer(unread), MsgResult::No, MsgResult::No},
        {"a path longer than the screen",
         says(longPath + ": " + platform::kHeldForRead, MsgButtons::RetryCancel,
              MsgIcon::Exclamation),
         MsgResult::Retry, MsgResult::Cancel},
        {"an error of many lines", says(manyLines, MsgButtons::Ok, MsgIcon::Stop), MsgResult::Ok,
         MsgResult::Ok},
    };
    for (const auto& box : boxes) {
        SCOPED_TRACE(box.name);
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
            MsgResult answer = MsgResult::Abort;
            const Seen seen = Look([&] { answer = box.ask(); }, key);
            EXPECT_EQ(answer, key == Qt::Key_Return ? box.onReturn : box.onEscape);
            anyScrolls |= seen.scrolls;
            if (!seen.scrolls)
                continue;
            answer = MsgResult::Abort;
            Look([&] { answer = box.ask(); }, key, true);
            EXPECT_EQ(answer, key == Qt::Key_Return ? box.onReturn : box.onEscape)
                << "from the text";
        }
    }
    // The smallest screen is too low for the longest texts.
    if (std::string(GetParam()) == "576at200") {
        EXPECT_TRUE(anyScrolls);
    }

    // A short box as the toolkit makes it.
    QMessageBox plain(QMessageBox::Warning, QString(), QStringLiteral("Sure?"),
                      QMessageBox::Yes | QMessageBox::No, &owner);
    plain.show();
    const QSize plainSize = plain.size();
    plain.hide();
    platform::MessageBoxRequest request;
    request.text = "Sure?";
    request.buttons = MsgButtons::YesNo;
    request.icon = MsgIcon::Exclamation;
    const Seen shortBox = Look([&] { ui.MessageBox(request); }, Qt::Key_Escape);
    EXPECT_FALSE(shortBox.scrolls);
    EXPECT_EQ(shortBox.size, plainSize);
}

INSTANTIATE_TEST_SUITE_P(On, SmallScreenBoxes,
                         ::testing::Values("576at100", "576at150", "576at200", "720at100",
                                           "720at150", "720at200"));

// The menus of both programs' main windows and of each kind of their document windows, opened
// from the menu bar of the main window on the screen as a user opens them (and each submenu),
// with the shortcuts the window's keys give them: every item's caption is painted whole, and
// ends before its shortcut begins, measured with the item's font where the theme paints them.
class SmallScreenMenus : public ::testing::TestWithParam<const char*>, testsupport::QtAppFirst {
protected:
    void SetUp() override {
        ASSERT_TRUE(kScreensConfigured);
        guitest::EnsureToolkit();
        screen = ScreenNamed(QString::fromLatin1(GetParam()));
        ASSERT_NE(screen, nullptr);
    }

    // The main window on the screen, maximised as a user on a small screen keeps it.
    void Place(QWidget& frame) {
        frame.setGeometry(
            screen->availableGeometry().marginsRemoved(platform::qt::ExpectedWindowFrame()));
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        ASSERT_EQ(frame.screen(), screen);
    }

    void ExpectItemsClear(CGVPPopupBar& popup, const std::string& path) {
        ASSERT_TRUE(popup.isVisible()) << path;
        EXPECT_EQ(popup.screen(), screen) << path;
        CGVPPaintManager* pm = popup.GetPaintManager();
        ASSERT_NE(pm, nullptr);
        for (int i = 0; i < popup.GetControlCount(); ++i) {
            CGVPControl* item = popup.GetControl(i);
            // Items a scrolling menu has out of sight are laid out all the same.
            if ((item->GetHiddenMask() & ~kHideScroll) != 0)
                continue;
            const QString caption = CGVPPaintManager::StripMnemonics(item->GetCaption());
            const std::string where = path + " > " + caption.toStdString();
            ++items;
            const QFontMetrics fm(pm->GetControlFont(&popup, item->IsDefaultItem()));
            const CGVPPaintManager::PopupItemText shown = pm->LayoutPopupItemText(item, fm);
            EXPECT_TRUE(shown.whole) << where << " shown as " << shown.caption.toStdString();
            EXPECT_LE(Right(item->GetRect()), popup.width()) << where;
            const QString shortcut = item->GetShortcutText();
            if (!shortcut.isEmpty()) {
                ++withShortcut;
                const int captionEnd = shown.captionRect.x() + fm.horizontalAdvance(caption);
                const int shortcutStart =
                    Right(shown.shortcutRect) - fm.horizontalAdvance(shortcut);
                EXPECT_LT(captionEnd, shortcutStart)
                    << where << " and " << shortcut.toStdString() << " in an item "
                    << item->GetRect().width() << " wide";
            }
            auto* opener = dynamic_cast<CGVPControlPopup*>(item);
            auto* sub = opener ? dynamic_cast<CGVPPopupBar*>(opener->GetCommandBar()) : nullptr;
            if (sub) {
                sub->Popup(opener, true);
                QApplication::processEvents();
                ExpectItemsClear(*sub, where);
                sub->SetTrackingMode(0, false, false);
                sub->hide();
            }
        }
    }

    // Opens each menu of the menu bar as it stands, and looks at its items.
    void ExpectMenusClear(CGVPMDIFrameWnd& frame, const std::string& window) {
        CGVPMenuBar* bar = frame.GetMenuBar();
        ASSERT_NE(bar, nullptr);
        QApplication::processEvents();
        int menus = 0;
        for (int i = 0; i < bar->GetControlCount(); ++i) {
            CGVPControl* title = bar->GetControl(i);
            if (!title->IsPopupControl() || title->GetHiddenMask() != 0)
                continue;
            ++menus;
            bar->SetTrackingMode(1, false, true);
            ASSERT_TRUE(bar->SetPopuped(i, true))
                << window << " " << title->GetCaption().toStdString();
            auto* popup =
                dynamic_cast<CGVPPopupBar*>(static_cast<CGVPControlPopup*>(title)->GetCommandBar());
            ASSERT_NE(popup, nullptr);
            QApplication::processEvents();
            ExpectItemsClear(
                *popup, window + ": " +
                            CGVPPaintManager::StripMnemonics(title->GetCaption()).toStdString());
            bar->SetTrackingMode(0, false, false);
            QApplication::processEvents();
        }
        EXPECT_GT(menus, 2) << window;
    }

    // Two files of one folder, their paths longer than any of the screens is wide.
    static std::vector<std::string> LongPaths(const QTemporaryDir& dir, const char* extension) {
        const std::string folder =
            dir.path().toStdString() + "/Shows/Lobby fountain 2026/" +
            "The winter season of the company, with the cues and triggers of every night kept " +
            "together in one folder for the crew and the designers of the show/";
        return {folder + "Winter sea show" + extension, folder + "Winter sea R&D" + extension};
    }

    // The File menu lists the recent files `paths` (newest first): each item reads with its
    // number and mnemonic, and with the file's own name whole, within the item; no two read
    // alike.
    void ExpectRecentFilesApart(CGVPMDIFrameWnd& frame, const std::vector<std::string>& paths) {
        CGVPMenuBar* bar = frame.GetMenuBar();
        ASSERT_NE(bar, nullptr);
        QApplication::processEvents();
        int file = -1;
        for (int i = 0; i < bar->GetControlCount() && file < 0; ++i)
            if (CGVPPaintManager::StripMnemonics(bar->GetControl(i)->GetCaption()) ==
                QLatin1String("File"))
                file = i;
        ASSERT_GE(file, 0);
        bar->SetTrackingMode(1, false, true);
        ASSERT_TRUE(bar->SetPopuped(file, true));
        auto* popup = dynamic_cast<CGVPPopupBar*>(
            static_cast<CGVPControlPopup*>(bar->GetControl(file))->GetCommandBar());
        ASSERT_NE(popup, nullptr);
        QApplication::processEvents();
        CGVPPaintManager* pm = popup->GetPaintManager();
        std::set<QString> shown;
        std::size_t listed = 0;
        for (int i = 0; i < popup->GetControlCount(); ++i) {
            CGVPControl* item = popup->GetControl(i);
            if (item->GetID() < 57616 || item->GetID() > 57631 || item->GetHiddenMask() != 0)
                continue;
            ASSERT_LT(listed, paths.size());
            const QString path = QString::fromStdString(paths[listed]);
            const QString name =
                path.mid(path.lastIndexOf(u'/')).replace(u'&', QStringLiteral("&&"));
            const QString number = QStringLiteral("&%1 ").arg(++listed);
            const QFontMetrics fm(pm->GetControlFont(popup, item->IsDefaultItem()));
            const CGVPPaintManager::PopupItemText text = pm->LayoutPopupItemText(item, fm);
            const std::string where = text.caption.toStdString() + " for " + paths[listed - 1];
            EXPECT_TRUE(text.mnemonics) << where;
            EXPECT_TRUE(text.caption.startsWith(number)) << where;
            EXPECT_TRUE(text.caption.endsWith(name)) << where;
            EXPECT_LE(Right(text.captionRect), Right(item->GetRect())) << where;
            EXPECT_LE(Right(item->GetRect()), popup->width()) << where;
            shown.insert(CGVPPaintManager::StripMnemonics(text.caption));
        }
        EXPECT_EQ(listed, paths.size());
        EXPECT_EQ(shown.size(), listed);
        bar->SetTrackingMode(0, false, false);
        QApplication::processEvents();
    }

    static int Right(const QRect& rect) { return rect.x() + rect.width(); }

    QScreen* screen = nullptr;
    int items = 0;
    int withShortcut = 0;
};

TEST_P(SmallScreenMenus, RecentFilesOfOneFolderReadApartWithTheirNamesWhole) {
    QTemporaryDir dir;
    {
        CVLApp app;
        app.SetProfilePath(dir.filePath(QStringLiteral("velmora.ini")).toStdString());
        const std::vector<std::string> paths = LongPaths(dir, ".ksf");
        app.AddRecentFile(paths[1]);
        app.AddRecentFile(paths[0]);
        CVLFrame frame(app);
        ASSERT_NO_FATAL_FAILURE(Place(frame));
        SCOPED_TRACE("Velmora");
        ExpectRecentFilesApart(frame, paths);
    }
    CGVPPaintManager::ReleaseGlobalPaintManager();
    {
        pactwright::CPactwrightApp app;
        app.SetProfilePath(dir.filePath(QStringLiteral("pactwright.ini")).toStdString());
        const std::vector<std::string> paths = LongPaths(dir, ".pcl");
        app.AddRecentFile(paths[1]);
        app.AddRecentFile(paths[0]);
        pactwright::CMainFrame frame(app);
        ASSERT_NO_FATAL_FAILURE(Place(frame));
        SCOPED_TRACE("Pactwright");
        ExpectRecentFilesApart(frame, paths);
    }
    CGVPPaintManager::ReleaseGlobalPaintManager();
}

TEST_P(SmallScreenMenus, VelmorasMenusShowEveryCaptionClearOfItsShortcut) {
    QTemporaryDir dir;
    CVLApp app;
    app.SetProfilePath(dir.filePath(QStringLiteral("velmora.ini")).toStdString());
    CVLFrame frame(app);
    ASSERT_NO_FATAL_FAILURE(Place(frame));
    const GVPAcceleratorTable frameKeys = *frame.GetAccelerators();
    ASSERT_NO_FATAL_FAILURE(ExpectMenusClear(frame, "main window"));
    // Each kind of document window: its template's menu (the script's where it has none), and
    // its keys before the main window's, as the window shows them while it is active.
    std::set<int> seen;
    for (const ViewKind& kind : AllViewKinds()) {
        const int id = kind.docTemplate.resources;
        if (!seen.insert(id).second)
            continue;
        GVPMenuPtr menu = CGVPResources::Instance().FindMenu(unsigned(id));
        if (!menu)
            menu = CGVPResources::Instance().FindMenu(vl_ids::kScriptMenu);
        ASSERT_NE(menu, nullptr);
        GVPAcceleratorTable keys;
        if (const GVPAcceleratorTable* own =
                CGVPResources::Instance().FindAccelerators(unsigned(id));
            own && kind.docTemplate.keys)
            keys = *own;
        keys.insert(keys.end(), frameKeys.begin(), frameKeys.end());
        frame.SetAccelerators(keys);
        frame.GetMenuBar()->SwitchMenu(menu.get());
        ASSERT_NO_FATAL_FAILURE(
            ExpectMenusClear(frame, std::string(kind.docTemplate.member) + " window"));
    }
    frame.GetMenuBar()->SwitchMenu(nullptr);
    frame.SetAccelerators(frameKeys);
    EXPECT_GT(items, 100);
    EXPECT_GT(withShortcut, 20);
}

TEST_P(SmallScreenMenus, PactwrightsMenusShowEveryCaptionClearOfItsShortcut) {
    QTemporaryDir dir;
    // Pactwright's own look, not the one Velmora's window left behind in this process.
    CGVPPaintManager::ReleaseGlobalPaintManager();
    pactwright::CPactwrightApp app;
    app.SetProfilePath(dir.filePath(QStringLiteral("pactwright.ini")).toStdString());
    pactwright::CMainFrame frame(app);
    ASSERT_NO_FATAL_FAILURE(Place(frame));
    ASSERT_NO_FATAL_FAILURE(ExpectMenusClear(frame, "main window"));
    const std::string protocol =
        (std::filesystem::path(VELMORA_SOURCE_DIR) / "data" / "PROTOCOL" / "PELVANE2.PCL").string();
    ASSERT_NE(frame.OpenFile(protocol), nullptr);
    QApplication::processEvents();
    ASSERT_NO_FATAL_FAILURE(ExpectMenusClear(frame, "document window"));
    frame.RouteCommand(pw_ids::kFileClose);
    CGVPPaintManager::ReleaseGlobalPaintManager();
    EXPECT_GT(items, 30);
    EXPECT_GT(withShortcut, 8);
}

INSTANTIATE_TEST_SUITE_P(On, SmallScreenMenus,
                         ::testing::Values("576at100", "576at150", "576at200", "720at100",
                                           "720at150", "720at200"));

} // namespace
