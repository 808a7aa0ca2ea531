// Pactwright's windows on the offscreen platform: the document window's two panes, the tree's
// and the grid's commands routed from the main frame, the grid's keys and clicks, the menus,
// two windows of one document, saving, reopening and exiting, the program's icon, and the
// printed listing.
#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/image_manager.h"
#include "controls/commandbars/menu_bar.h"
#include "controls/commandbars/mouse_manager.h"
#include "controls/commandbars/tool_bar.h"
#include "controls/grid/cel_parts.h"
#include "controls/toolbox/status_bar.h"
#include "pactwright/child_frame.h"
#include "pactwright/core/pactwright_app.h"
#include "pactwright/left_view.h"
#include "pactwright/main_frame.h"
#include "pactwright/pactwright_ids.h"
#include "pactwright/pactwright_resources.h"
#include "pactwright/pactwright_view.h"
#include "pactwright/protocol_cel.h"
#include "pactwright/whats_this.h"
#include "platform/file_lock.h"
#include "platform/qt/command_target.h"
#include "platform/qt/help.h"
#include "script/dialog_requests.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/support/held_file.h"
#include "tests/support/killed_save.h"
#include "tests/support/pdf_text.h"
#include "tests/support/program_icon.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextBrowser>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>

namespace {

using namespace pw_ids;
using pactwright::CChildFrame;
using pactwright::CLeftView;
using pactwright::CPactwrightDoc;
using pactwright::CPactwrightView;
namespace fs = std::filesystem;

// While it lives, the program's own dialogs and boxes answer in place of the scripted ones.
struct RealDialogs {
    RealDialogs(platform::UiServices& real, platform::UiServices& scripted) : scripted(scripted) {
        platform::SetUi(&real);
    }
    ~RealDialogs() { platform::SetUi(&scripted); }
    RealDialogs(const RealDialogs&) = delete;
    RealDialogs& operator=(const RealDialogs&) = delete;
    platform::UiServices& scripted;
};

struct PactwrightWindow : ::testing::Test, testsupport::QtAppFirst {
    PactwrightWindow() {
        guitest::EnsureToolkit(); // as the program makes it: the toolbar's images live there
        app.SetProfilePath(dir.filePath("pactwright.ini").toStdString());
        frame = std::make_unique<pactwright::CMainFrame>(app);
        platform::SetUi(&ui); // the frame installed its own services
        frame->resize(900, 640);
        frame->show();
        frame->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    }
    ~PactwrightWindow() override { frame.reset(); }

    CPactwrightDoc* NewDocument() {
        frame->RouteCommand(kFileNew);
        return frame->ActiveDocument();
    }
    CChildFrame* Content(QMdiSubWindow* child = nullptr) {
        if (!child)
            child = frame->MdiClient()->activeSubWindow();
        return child ? dynamic_cast<CChildFrame*>(child->widget()) : nullptr;
    }
    CLeftView& Tree() { return *Content()->LeftView(); }
    CPactwrightView& Grid() { return *Content()->RightView(); }
    std::vector<std::string> Column(CPactwrightView& view, int column) {
        std::vector<std::string> out;
        for (int r = 0; r < view.Grid().GetRowCount(); ++r) {
            const char* text = view.Grid().ReadCellText(column, r);
            out.push_back(text ? text : "");
        }
        return out;
    }
    std::string TreeShape(CLeftView& tree) {
        std::function<std::string(QTreeWidgetItem*)> shape = [&](QTreeWidgetItem* item) {
            std::string s = item->text(0).toStdString();
            if (item->childCount()) {
                s += "(";
                for (int i = 0; i < item->childCount(); ++i)
                    s += (i ? " " : "") + shape(item->child(i));
                s += ")";
            }
            return s;
        };
        return tree.topLevelItemCount() ? shape(tree.topLevelItem(0)) : "";
    }
    // A small protocol file in the test's folder.
    std::string WriteProtocol(const QString& name,
                              const std::string& text = "[Device]\r\nMaker=M\r\n") {
        const std::string path = dir.filePath(name).toStdString();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // Where the window system's keys go: the focused widget, or while no window is active, the
    // frame's own focus widget (the frame when it has none).
    void KeyToFocus(Qt::Key key, Qt::KeyboardModifiers mods = {}) {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            focus = frame->focusWidget() ? frame->focusWidget() : frame.get();
        QTest::keyClick(focus, key, mods);
    }
    void Focus(QWidget* pane) {
        pane->setFocus();
        QApplication::processEvents();
    }
    // The captions of the menu bar's menus.
    QStringList MenuCaptions() {
        QStringList captions;
        CGVPMenuBar* bar = frame->GetMenuBar();
        for (int i = 0; bar && i < bar->GetControlCount(); ++i)
            captions << bar->GetControl(i)->GetCaption();
        return captions;
    }
    // Clicks the Data cell of `row` and types `text`, without Enter: the cell's editor holds it.
    void TypeIntoCell(int row, const char* text) {
        pactwright::ProtocolCel& cel = Grid().Grid();
        QRect rect;
        int column = 1;
        cel.GetCellRect(column, row, rect);
        QTest::mouseClick(cel.CellArea(), Qt::LeftButton, {}, rect.center());
        QTest::keyClicks(cel.CellArea(), QString(QChar(text[0])));
        ASSERT_TRUE(cel.IsEditing());
        QTest::keyClicks(cel.Editor(), text + 1);
        ASSERT_TRUE(cel.Editor()->hasFocus());
    }
    // Alt+letter opens a menu of the menu bar, the next letter runs its item.
    void MenuKeys(Qt::Key menu, Qt::Key item) {
        QApplication::setActiveWindow(frame.get());
        KeyToFocus(menu, Qt::AltModifier);
        KeyToFocus(item);
        QApplication::processEvents();
        CGVPMouseManager::GetMouseManager()->EndTracking();
    }

    testing_support::ScriptedUi ui;
    QTemporaryDir dir;
    pactwright::CPactwrightApp app;
    std::unique_ptr<pactwright::CMainFrame> frame;
};

// The main window opens within the screen, its status bar in sight, on a screen smaller than
// its usual size (the offscreen screen is 800 x 600; a 150 % scale makes a larger one as small).
TEST(PactwrightStart, TheMainWindowFitsTheScreen) {
    testsupport::QtApp();
    guitest::EnsureToolkit();
    QTemporaryDir dir;
    pactwright::CPactwrightApp app;
    app.SetProfilePath(dir.filePath("pactwright.ini").toStdString());
    {
        // The frame puts its own services in place while it lives.
        pactwright::CMainFrame frame(app);
        frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
        const QRect screen = frame.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(frame.frameGeometry()))
            << frame.frameGeometry().width() << "x" << frame.frameGeometry().height() << " on "
            << screen.width() << "x" << screen.height();
        EXPECT_TRUE(screen.contains(
            frame.StatusBar()->mapToGlobal(QPoint(0, frame.StatusBar()->height() - 1))));
    }
}

// A button without a picture would show its caption instead.
TEST_F(PactwrightWindow, ToolbarButtonsShowTheirThemeIcons) {
    if (QIcon::fromTheme(QStringLiteral("document-new")).isNull())
        GTEST_SKIP() << "no icon theme installed";
    CGVPImageManager* images = frame->GetCommandBars()->GetImageManager();
    ASSERT_NE(images, nullptr);
    CGVPControls* controls = frame->ToolBar()->GetControls();
    for (unsigned id : {kFileNew, kFileOpen, kFileSave, kEditCut, kEditCopy, kEditPaste, kFilePrint,
                        kContextHelp}) {
        EXPECT_NE(controls->FindControlById(id), nullptr) << "command " << id;
        EXPECT_NE(images->GetImage(id, 16), nullptr) << "command " << id;
    }
}

// Shift+F1, then a click: a toolbar button answers with its prompt, the panes with their texts.
TEST_F(PactwrightWindow, WhatsThisShowsTheClickedButtonsPromptAndEscapeLeaves) {
    NewDocument();
    CGVPToolBar* bar = frame->ToolBar();
    const QPoint save = bar->GetControls()->FindControlById(kFileSave)->GetRect().center();
    EXPECT_EQ(pactwright::WhatsThisText(bar->mapToGlobal(save)), "Save the active document");
    EXPECT_TRUE(pactwright::WhatsThisText(Tree().mapToGlobal(QPoint(50, 150)))
                    .startsWith("The command tree"));
    EXPECT_TRUE(pactwright::WhatsThisText(Grid().mapToGlobal(QPoint(50, 150)))
                    .startsWith("The command grid"));

    KeyToFocus(Qt::Key_F1, Qt::ShiftModifier);
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
    QTest::mouseClick(bar, Qt::LeftButton, {}, save);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_FALSE(frame->ActiveDocument()->GetPathName().size()) << "the click ran no Save";
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_NE(popup, nullptr) << "the prompt shows";
    EXPECT_STREQ(popup->metaObject()->className(), "QWhatsThat");
    QWhatsThis::hideText();
    QApplication::processEvents();

    frame->RouteCommand(kContextHelp); // the toolbar button's way in
    ASSERT_TRUE(QWhatsThis::inWhatsThisMode());
    KeyToFocus(Qt::Key_Escape);
    EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
}

// Files dropped on the frame open, each in its window; one that is no protocol says why.
TEST_F(PactwrightWindow, DroppedFilesOpen) {
    const std::string first = WriteProtocol("First.pcl");
    const std::string bad = WriteProtocol("Notes.txt", "no device here\r\n");
    const std::string second = WriteProtocol("SECOND.PCL");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(first)),
                  QUrl::fromLocalFile(QString::fromStdString(bad)),
                  QUrl::fromLocalFile(QString::fromStdString(second))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(frame.get(), &drop);

    ASSERT_EQ(frame->Template().Documents().size(), 2u);
    EXPECT_EQ(frame->Template().Documents()[0]->GetPathName(), first);
    EXPECT_EQ(frame->ActiveDocument()->GetPathName(), second);
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"Read Protocol:  Could not find [Device] Section.\n" + bad});
}

// The Open dialog, the toolkit's own file dialog (never a desktop's), lists protocol files
// whatever the case of ".pcl", under the name of their kind, and opens the one chosen.
TEST_F(PactwrightWindow, OpenDialogFindsProtocolFilesInAnyCase) {
    for (const char* name : {"a.pcl", "B.PCL", "c.Pcl", "d.txt", "e.pcl.bak"})
        WriteProtocol(QString::fromLatin1(name));
    app.m_strDefaultFolder = dir.path().toStdString();
    platform::SetUi(&frame->UiServices()); // the Qt file dialog, not the script
    QStringList listed, kinds;
    bool own = false;
    guitest::WhenModal([&](QDialog& dialog) {
        auto* files = qobject_cast<QFileDialog*>(&dialog);
        own = files && files->testOption(QFileDialog::DontUseNativeDialog);
        if (files)
            kinds = files->nameFilters();
        auto* view = dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (view &&
            QTest::qWaitFor([&] { return view->model()->rowCount(view->rootIndex()) >= 3; }))
            for (int r = 0; r < view->model()->rowCount(view->rootIndex()); ++r) {
                const QModelIndex index = view->model()->index(r, 0, view->rootIndex());
                if (view->model()->flags(index) & Qt::ItemIsEnabled)
                    listed << index.data().toString();
            }
        if (auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(QStringLiteral("B.PCL"));
        dialog.accept();
        if (dialog.isVisible()) // refused: never hang the suite
            dialog.reject();
    });
    frame->RouteCommand(kFileOpen);
    platform::SetUi(&ui);
    EXPECT_TRUE(own);
    EXPECT_EQ(kinds, QStringList{QStringLiteral("Protocol files (*.pcl)")});
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"B.PCL", "a.pcl", "c.Pcl"}));
    ASSERT_NE(frame->ActiveDocument(), nullptr);
    EXPECT_EQ(frame->ActiveDocument()->GetPathName(), dir.filePath("B.PCL").toStdString());
}

// The Save As dialog, which a new protocol's save opens in My Protocols, says that Velmora
// reads protocols only when it starts.
TEST_F(PactwrightWindow, SaveAsSaysWhenVelmoraReadsProtocols) {
    NewDocument()->SetModifiedFlag(true);
    platform::SetUi(&frame->UiServices()); // the Qt file dialog, not the script
    QStringList notes;
    guitest::WhenModal([&](QDialog& dialog) {
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            if (label->isVisible() &&
                label->text().startsWith("Velmora reads protocols only when it starts:"))
                notes << label->text();
        dialog.reject();
    });
    frame->RouteCommand(kFileSaveAs);
    platform::SetUi(&ui);
    EXPECT_EQ(notes.size(), 1) << notes.join('|').toStdString();
}

// The main window and every document window show the program's own drawn icon, not the one
// the application would lend them.
TEST_F(PactwrightWindow, MainAndDocumentWindowsCarryTheProgramsIcon) {
    const testsupport::ProgramIconSwatch lent;
    const QImage own = testsupport::IconPicture(PactwrightIcon());
    // Drawn at each size: neither empty nor a scaled picture of one size.
    for (int size : {16, 32, 64}) {
        const QImage drawn = PactwrightIcon().pixmap(size).toImage();
        ASSERT_EQ(drawn.width(), size);
        EXPECT_GT(qAlpha(drawn.pixel(size / 2, size / 2)), 0) << size;
        EXPECT_EQ(qAlpha(drawn.pixel(0, 0)), 0) << size;
    }
    EXPECT_NE(own, lent.Picture());
    EXPECT_EQ(testsupport::IconPicture(frame->windowIcon()), own);
    NewDocument();
    NewDocument();
    frame->RouteCommand(kWindowNew);
    for (QMdiSubWindow* child : frame->MdiClient()->subWindowList())
        EXPECT_EQ(testsupport::IconPicture(child->windowIcon()), own);
}

// Keys and clicks in the command grid: Enter moves down in the Data column, Delete empties a
// Data cell (a name may not be emptied), a row heading's left click picks the row except the
// last, its right click any row, and a double click edits a Data cell but not a heading.
TEST_F(PactwrightWindow, GridKeysAndClicks) {
    CPactwrightDoc* doc = NewDocument();
    Tree().SelectItem(1); // MessageOut: 10 rows, the Message last
    pactwright::ProtocolCel& cel = Grid().Grid();
    const CCmnd& cmd = *doc->Protocol().m_poCmndList[0];
    QWidget* area = cel.CellArea();
    auto* side = reinterpret_cast<QWidget*>(cel.SideHeading());
    auto centre = [&](int column, int row) {
        QRect rect;
        cel.GetCellRect(column, row, rect);
        return rect.center();
    };
    auto headingPoint = [&](int row) { return QPoint(side->width() / 2, centre(1, row).y()); };
    auto active = [&] { return std::pair(cel.GetActiveColumn(), cel.GetActiveRow()); };
    Focus(area);

    cel.MoveActiveCell(1, 2);
    QTest::keyClick(area, Qt::Key_Return);
    EXPECT_EQ(active(), std::pair(1, 3));
    cel.MoveActiveCell(1, 9);
    QTest::keyClick(area, Qt::Key_Return);
    EXPECT_EQ(active(), std::pair(1, 9)) << "the last row stays";
    EXPECT_FALSE(cel.IsEditing());

    doc->SetModifiedFlag(false);
    cel.MoveActiveCell(1, 1);
    QTest::keyClick(area, Qt::Key_Delete);
    EXPECT_EQ(cmd.m_strDescription, "");
    EXPECT_EQ(Column(Grid(), 1)[1], "");
    EXPECT_TRUE(doc->IsModified());
    cel.MoveActiveCell(0, 9);
    QTest::keyClick(area, Qt::Key_Delete);
    EXPECT_EQ(cmd.m_strMessage, "@string(param2)") << "nothing in the Heading column";
    ui.Clear();
    cel.MoveActiveCell(1, 0);
    QTest::keyClick(area, Qt::Key_Delete);
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"A command name must not be empty or contain ']'."});
    EXPECT_EQ(cmd.m_strName, "MessageOut");
    EXPECT_EQ(Column(Grid(), 1)[0], "MessageOut");

    QTest::mouseClick(side, Qt::LeftButton, {}, headingPoint(3));
    EXPECT_EQ(active(), std::pair(0, 3));
    QTest::mouseClick(side, Qt::LeftButton, {}, headingPoint(9));
    EXPECT_EQ(active(), std::pair(0, 3)) << "not the last row";
    QTest::mouseClick(side, Qt::RightButton, {}, headingPoint(9));
    EXPECT_EQ(active(), std::pair(0, 9));

    QTest::mouseDClick(side, Qt::LeftButton, {}, headingPoint(8));
    EXPECT_FALSE(cel.IsEditing());
    QTest::mouseDClick(area, Qt::LeftButton, {}, centre(0, 8));
    EXPECT_FALSE(cel.IsEditing());
    QTest::mouseDClick(area, Qt::LeftButton, {}, centre(1, 8));
    ASSERT_TRUE(cel.IsEditing());
    EXPECT_EQ(cel.GetEditRow(), 8);
    QTest::keyClick(cel.Editor(), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(cel.IsEditing());
    EXPECT_EQ(cmd.m_Params[1].m_strText, "datastring|string, \"A valid Data or local String\"");
}

// The menu bar holds the document menu while a document window is active and the frame's own
// menu when none is; File > New, Ctrl+N, Ctrl+F6 and File > Close drive it.
TEST_F(PactwrightWindow, TheMenusFollowTheActiveWindow) {
    const QStringList own = {"&File", "&View", "&Help"};
    const QStringList document = {"&File", "&Edit", "&View", "&Window", "&Help"};
    EXPECT_EQ(MenuCaptions(), own);
    MenuKeys(Qt::Key_F, Qt::Key_N); // the frame's own File menu
    EXPECT_EQ(MenuCaptions(), document);
    KeyToFocus(Qt::Key_N, Qt::ControlModifier);
    ASSERT_EQ(frame->Template().Documents().size(), 2u);
    EXPECT_EQ(MenuCaptions(), document);
    CPactwrightDoc* second = frame->ActiveDocument();
    KeyToFocus(Qt::Key_F6, Qt::ControlModifier);
    EXPECT_NE(frame->ActiveDocument(), second);
    EXPECT_EQ(MenuCaptions(), document);
    MenuKeys(Qt::Key_F, Qt::Key_C);
    QApplication::processEvents();
    ASSERT_EQ(frame->Template().Documents().size(), 1u);
    EXPECT_EQ(frame->ActiveDocument(), second);
    EXPECT_EQ(MenuCaptions(), document);
    MenuKeys(Qt::Key_F, Qt::Key_C);
    QApplication::processEvents();
    EXPECT_TRUE(frame->Template().Documents().empty());
    EXPECT_EQ(MenuCaptions(), own);
}

// The user leaves Pactwright for another program with a change made in one of two windows, then
// clicks the toolbar's Save once as the window comes back. While away the area has no active
// window; the one that was active as the user left stays the frame's: the title names it, Save is
// enabled, and the first click saves that document, as it does while the program is active.
TEST_F(PactwrightWindow, TheToolbarsFirstClickFromAnotherProgramSavesTheWindowLeft) {
    const std::string path = WriteProtocol("Left.pcl");
    const std::string otherPath = WriteProtocol("Other.pcl");
    CPactwrightDoc* left = frame->OpenFile(path);
    CPactwrightDoc* other = frame->OpenFile(otherPath);
    ASSERT_TRUE(left && other);
    const auto children = frame->MdiClient()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(children.size(), 2);
    frame->MdiClient()->setActiveSubWindow(children[0]);
    CGVPToolBar* bar = frame->ToolBar();
    const QPoint save = bar->GetControls()->FindControlById(kFileSave)->GetRect().center();
    for (int click = 0; click < 2; ++click) {
        SCOPED_TRACE(click == 0 ? "first leave" : "second leave");
        left->SetModifiedFlag(true);
        other->SetModifiedFlag(true);
        const auto written = fs::file_time_type::clock::now() - std::chrono::hours(1);
        fs::last_write_time(path, written);
        testsupport::LeaveProgram();
        QApplication::processEvents();
        ASSERT_EQ(frame->MdiClient()->activeSubWindow(), nullptr);
        frame->OnIdleUpdate();
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Pactwright - Left.pcl"));
        EXPECT_EQ(frame->ActiveDocument(), left);
        EXPECT_TRUE(bar->GetControls()->FindControlById(kFileSave)->GetEnabled());
        QTest::mouseClick(bar, Qt::LeftButton, {}, save);
        QApplication::processEvents();
        EXPECT_FALSE(left->IsModified()) << "not saved";
        EXPECT_NE(fs::last_write_time(path), written);
        EXPECT_TRUE(other->IsModified());
        EXPECT_TRUE(ui.Texts().empty());
        testsupport::ReturnToProgram(*frame);
    }
}

// File > Exit asks about each modified document once, in order: Cancel keeps everything open,
// Yes saves (a document without a file through Save As), No goes on; the program closes only
// when every answer lets it.
TEST_F(PactwrightWindow, ExitAsksAboutEachModifiedDocument) {
    const std::string path = WriteProtocol("Saved.pcl", "[Device]\r\nMaker=M\r\n\r\n[A:B]\r\n"
                                                        "Message=h01\r\n");
    CPactwrightDoc* opened = frame->OpenFile(path);
    ASSERT_NE(opened, nullptr);
    CPactwrightDoc* fresh = NewDocument();
    CPactwrightDoc* untouched = NewDocument();
    frame->RouteCommand(kWindowNew); // two windows on one document: still one question
    opened->Protocol().m_poCmndList[0]->m_strMessage = "h02";
    opened->SetModifiedFlag(true);
    fresh->SetModifiedFlag(true);
    ASSERT_FALSE(untouched->IsModified());
    const std::vector<std::string> questions = {"Save changes to " + path + "?",
                                                "Save changes to Untitled?"};

    ui.QueueAnswer(platform::MsgResult::Cancel);
    MenuKeys(Qt::Key_F, Qt::Key_X);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{questions[0]});
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->Template().Documents().size(), 3u);

    // Yes for a document without a file asks for a name; cancelling that stops the exit too.
    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::No);
    ui.QueueAnswer(platform::MsgResult::Yes);
    MenuKeys(Qt::Key_F, Qt::Key_X);
    EXPECT_EQ(ui.Texts(), questions);
    EXPECT_EQ(ui.dialogNames.size(), 1u);
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(frame->MdiClient()->subWindowList().size(), 4);
    EXPECT_TRUE(fresh->IsModified());

    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::Yes);
    ui.QueueAnswer(platform::MsgResult::No);
    MenuKeys(Qt::Key_F, Qt::Key_X);
    EXPECT_EQ(ui.Texts(), questions);
    EXPECT_FALSE(frame->isVisible());
    EXPECT_TRUE(frame->MdiClient()->subWindowList().isEmpty());
    std::ifstream saved(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(saved)), {});
    EXPECT_NE(text.find("message=h02"), std::string::npos) << text;
}

// A file whose parameters the reader cannot make sense of opens with one box that lists them
// all, not a box for each.
TEST_F(PactwrightWindow, UnreadableParametersAreListedInOneBox) {
    std::string text = "[Device]\r\nMaker=M\r\n";
    for (int c = 1; c <= 10; ++c)
        text += "\r\n[Cmd:" + std::to_string(c) + "]\r\nParam1=\x01\x02, \"a\"\r\n" +
                "Param2=\xfe\xff\r\nMessage=h01\r\n";
    CPactwrightDoc* doc = frame->OpenFile(WriteProtocol("Garbled.pcl", text));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Protocol().m_poCmndList.size(), 10u);
    ASSERT_EQ(ui.boxes.size(), 1u) << testing::PrintToString(ui.Texts());
    const std::string& box = ui.boxes[0].text;
    EXPECT_EQ(box.rfind("Warning: I couldn't make much sense of the Param\n", 0), 0u) << box;
    EXPECT_EQ(std::count(box.begin(), box.end(), '\n'), 20) << box;
    for (int c = 1; c <= 10; ++c) {
        const std::string command = "in the Command \" Cmd:" + std::to_string(c) + " \"";
        std::size_t first = box.find(command);
        ASSERT_NE(first, std::string::npos) << command;
        EXPECT_NE(box.find(command, first + 1), std::string::npos) << command << " twice";
    }
}

// Saving a command whose template names a line it does not have asks first; Cancel keeps the
// file as it was.
TEST_F(PactwrightWindow, SaveAsksAboutLinesTheCommandDoesNotHave) {
    const std::string original = "[Device]\r\nMaker=M\r\n\r\n[Go:Now]\r\nParam1=port\r\n"
                                 "Byte1=h01\r\nByte2=@byte(Param1)\r\n"
                                 "Message=@complex(Byte5) @byte(Param7)\r\n";
    const std::string path = WriteProtocol("Lines.pcl", original);
    CPactwrightDoc* doc = frame->OpenFile(path);
    ASSERT_NE(doc, nullptr);
    doc->SetModifiedFlag(true);
    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::Cancel);
    QApplication::setActiveWindow(frame.get());
    KeyToFocus(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::OkCancel);
    EXPECT_EQ(ui.boxes[0].text,
              "In the command \"Go:Now\", the Message refers to Byte5, but the command has only "
              "2 byte lines.\n"
              "In the command \"Go:Now\", the Message refers to Param7, but the command has only "
              "1 parameter.\n"
              "Velmora sends nothing for a line the command does not have, so it refuses to "
              "compile an event that uses such a command.\n\nSave anyway?");
    std::ifstream kept(path, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), original);
    EXPECT_TRUE(doc->IsModified());

    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::Ok);
    KeyToFocus(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(PactwrightWindow, ANewDocumentShowsItsTreeAndGridInASplitWindow) {
    CPactwrightDoc* doc = NewDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Pactwr1");
    EXPECT_EQ(doc->Views().size(), 2u) << "both panes are attached";
    CChildFrame* content = Content();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->GetRowCount(), 1);
    EXPECT_EQ(content->GetColumnCount(), 2);
    EXPECT_EQ(content->GetPane(0, 0), &Tree());
    EXPECT_EQ(content->GetPane(0, 1), &Grid());
    EXPECT_EQ(TreeShape(Tree()), "Name of Protocol as it will appear in Velmora(MessageOut)");

    Tree().SelectItem(0);
    EXPECT_EQ(Column(Grid(), 0).size(), 18u);
    EXPECT_EQ(Column(Grid(), 0)[1], "File Name");
    EXPECT_EQ(Column(Grid(), 1)[1], "MyProtocol.pcl");
    Tree().SelectItem(1);
    EXPECT_EQ(Column(Grid(), 0),
              (std::vector<std::string>{"Name", "Description", "Supported", "MsgAck", "CmpAck",
                                        "Timeout", "Retries", "Param1", "Param2", "Message"}));
    EXPECT_STREQ(Grid().Grid().ReadCellText(-1, 0), " 1");
    EXPECT_STREQ(Grid().Grid().ReadCellText(-1, 9), "10");
    int width = 0;
    Grid().Grid().ReadColumnWidth(0, width);
    EXPECT_GE(width, 75);
    frame->OnIdleUpdate();
    EXPECT_EQ(frame->windowTitle().toStdString(), "Pactwright - Pactwr1");

    // F6 and Shift+F6 move between the panes.
    Focus(&Tree());
    frame->RouteCommand(kNextPane);
    EXPECT_TRUE(Grid().isAncestorOf(QApplication::focusWidget()));
    frame->RouteCommand(kPrevPane);
    EXPECT_EQ(QApplication::focusWidget(), &Tree());
}

TEST_F(PactwrightWindow, GridEditsStoreAndNameEditsRebuildTheTree) {
    CPactwrightDoc* doc = NewDocument();
    Tree().SelectItem(1);

    pactwright::ProtocolCel& cel = Grid().Grid();
    // A typed edit: the editor opens with the character, Enter stores.
    ASSERT_EQ(cel.MoveActiveCell(1, 0), 0);
    Focus(cel.CellArea());
    QTest::keyClicks(cel.CellArea(), "L");
    ASSERT_TRUE(cel.IsEditing());
    QTest::keyClicks(cel.Editor(), "amp:On");
    QTest::keyClick(cel.Editor(), Qt::Key_Return);
    QApplication::processEvents(); // the editor finishes once the key is handled
    EXPECT_FALSE(cel.IsEditing());
    EXPECT_EQ(doc->Protocol().m_poCmndList[0]->m_strName, "Lamp:On");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(TreeShape(Tree()), "Name of Protocol as it will appear in Velmora(Lamp(On))");

    struct Case {
        int row;
        const char* text;
        bool stored;
        const char* shown;
    } cases[] = {
        {0, "Bad]Name", false, "Lamp:On"},
        {0, "", false, "Lamp:On"},
        {1, "two\r\nlines", true, "two lines"},
        {8, "byte, \"b\"", true, "byte, \"b\""},
        {9, "h01", true, "h01"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        ui.Clear();
        EXPECT_EQ(Grid().StoreEdit(c.row, text), c.stored) << c.text;
        EXPECT_EQ(ui.Texts().empty(), c.stored) << c.text;
        if (!c.stored) {
            EXPECT_EQ(ui.Texts()[0], "A command name must not be empty or contain ']'.");
        }
    }
    const CCmnd& cmd = *doc->Protocol().m_poCmndList[0];
    EXPECT_EQ(cmd.m_strDescription, "two lines");
    EXPECT_EQ(cmd.m_Params[1].m_strText, "byte, \"b\"");
    EXPECT_EQ(cmd.m_strMessage, "h01");
}

TEST_F(PactwrightWindow, TreeCommandsCopyCutPasteNewAndRemove) {
    CPactwrightDoc* doc = NewDocument();
    Focus(&Tree());
    frame->RouteCommand(kNewCommand);
    EXPECT_EQ(TreeShape(Tree()),
              "Name of Protocol as it will appear in Velmora(MessageOut New Command)");
    // A category: Copy explains itself.
    doc->Protocol().m_poCmndList[1]->m_strName = "Lamp:On";
    pactwright::hints::Send(*doc, pactwright::hints::Rebuild{});
    Tree().SelectItem(-1);
    Tree().setCurrentItem(Tree().topLevelItem(0)->child(0)); // "Lamp"
    ui.Clear();
    frame->RouteCommand(kEditCopy);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"I can't do that with a group of commands.\n"
                                                   "Please select an individual command to copy "
                                                   "or cut."});
    // Cut MessageOut and paste it: it moves to the end of the list.
    Tree().SelectItem(1);
    frame->RouteCommand(kEditCut);
    ASSERT_EQ(doc->Protocol().m_poCmndList.size(), 1u);
    frame->RouteCommand(kEditPaste);
    ASSERT_EQ(doc->Protocol().m_poCmndList.size(), 2u);
    EXPECT_EQ(doc->Protocol().m_poCmndList[1]->m_strName, "MessageOut");
    EXPECT_EQ(doc->Protocol().m_poCmndList[1]->m_nParamCount, 2);
    // Remove asks; No keeps it, Yes removes it and its empty category.
    Tree().SelectItem(1);
    ui.QueueAnswer(platform::MsgResult::No);
    frame->RouteCommand(kRemoveCommand);
    EXPECT_EQ(doc->Protocol().m_poCmndList.size(), 2u);
    EXPECT_EQ(ui.Texts().back(),
              "Are you sure you want to delete the entire command\n\n\" On \" ?\n");
    ui.QueueAnswer(platform::MsgResult::Yes);
    frame->RouteCommand(kRemoveCommand);
    EXPECT_EQ(TreeShape(Tree()), "Name of Protocol as it will appear in Velmora(MessageOut)");
}

// Paste and New Command in the tree give the command a name no other command has; a command
// goes with the comment lines above and among its lines, also when it is cut and pasted.
TEST_F(PactwrightWindow, PastedCommandsTakeNamesOfTheirOwnAndKeepTheirComments) {
    const std::string path =
        WriteProtocol("Fans.pcl", "[Device]\r\nMaker=M\r\n\r\n; the fan's speed\r\n[Fan:Speed]\r\n"
                                  "; its level\r\nParam1=byte\r\nMessage=@byte(param1)\r\n\r\n"
                                  "; the lamp\r\n[Lamp:On]\r\nMessage=h01\r\n");
    CPactwrightDoc* doc = frame->OpenFile(path);
    ASSERT_NE(doc, nullptr);
    Focus(&Tree());
    const auto names = [&] {
        std::string out;
        for (const auto& command : doc->Protocol().m_poCmndList)
            out += (out.empty() ? "" : ", ") + command->m_strName;
        return out;
    };
    struct Step {
        int select; // the tree item the command acts on
        unsigned command;
        const char* names;
    } steps[] = {
        {1, kEditCopy, "Fan:Speed, Lamp:On"},
        {1, kEditPaste, "Fan:Speed, Lamp:On, Fan:Speed 2"},
        {1, kEditPaste, "Fan:Speed, Lamp:On, Fan:Speed 2, Fan:Speed 3"},
        {3, kEditCopy, "Fan:Speed, Lamp:On, Fan:Speed 2, Fan:Speed 3"},
        {3, kEditPaste, "Fan:Speed, Lamp:On, Fan:Speed 2, Fan:Speed 3, Fan:Speed 4"},
        {2, kEditCut, "Fan:Speed, Fan:Speed 2, Fan:Speed 3, Fan:Speed 4"},
        {1, kEditPaste, "Fan:Speed, Fan:Speed 2, Fan:Speed 3, Fan:Speed 4, Lamp:On"},
        {1, kNewCommand, "Fan:Speed, Fan:Speed 2, Fan:Speed 3, Fan:Speed 4, Lamp:On, New Command"},
        {1, kNewCommand,
         "Fan:Speed, Fan:Speed 2, Fan:Speed 3, Fan:Speed 4, Lamp:On, New Command, New Command 2"},
    };
    for (const auto& step : steps) {
        Tree().SelectItem(step.select);
        frame->RouteCommand(step.command);
        EXPECT_EQ(names(), step.names) << "command " << step.command;
    }
    KeyToFocus(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->IsModified());
    std::ifstream in(path, std::ios::binary);
    const std::string saved(std::istreambuf_iterator<char>(in), {});
    for (const char* command : {"Fan:Speed", "Fan:Speed 2", "Fan:Speed 3", "Fan:Speed 4"})
        EXPECT_NE(saved.find("; the fan's speed\r\n[" + std::string(command) +
                             "]\r\ndescription=\r\n; its level\r\nparam1=byte\r\n"),
                  std::string::npos)
            << command << " in\n"
            << saved;
    EXPECT_NE(saved.find("; the lamp\r\n[Lamp:On]\r\ndescription=\r\nmessage=h01\r\n"),
              std::string::npos)
        << saved;
    // Velmora reads every command under its own name.
    CProtocol read;
    ASSERT_TRUE(read.ReadDevice(path) && read.LoadCommands());
    ASSERT_EQ(read.m_poCmndList.size(), 7u);
    EXPECT_EQ(read.m_poCmndList[3]->m_strName, "Fan:Speed 4");
    EXPECT_EQ(read.m_poCmndList[6]->m_strName, "New Command 2");
}

// After Save As, also to another folder, the device's File Name row shows where the protocol
// now is: for a file that was opened and for a new protocol.
TEST_F(PactwrightWindow, SaveAsShowsTheNewPathInTheFileNameRow) {
    fs::create_directory(dir.filePath("elsewhere").toStdString());
    const std::string opened = WriteProtocol("Old.pcl");
    for (const bool fresh : {false, true}) {
        CPactwrightDoc* doc = fresh ? NewDocument() : frame->OpenFile(opened);
        ASSERT_NE(doc, nullptr);
        Tree().SelectItem(0);
        EXPECT_EQ(Column(Grid(), 1)[1], fresh ? "MyProtocol.pcl" : opened);
        const std::string moved =
            dir.filePath(fresh ? "elsewhere/Fresh.pcl" : "elsewhere/Moved.pcl").toStdString();
        ui.QueueDialog([&](platform::DialogRequest& r) {
            dynamic_cast<CSaveAsDlg&>(r).path = moved;
            return true;
        });
        frame->RouteCommand(kFileSaveAs);
        EXPECT_EQ(doc->GetPathName(), moved);
        EXPECT_EQ(Column(Grid(), 1)[1], moved) << (fresh ? "new" : "opened");
        EXPECT_EQ(doc->Protocol().m_strPath, moved);
    }
}

// The command grid's columns are as a fit to what they hold makes them at the window's size,
// also after the window opened small was maximised; a width the user set stays.
TEST_F(PactwrightWindow, TheGridsColumnsAreSizedToWhatTheyHold) {
    const std::string path = WriteProtocol(
        "Described.pcl",
        "[Device]\r\nMaker=M\r\nDescription=A description of the device long enough to be cut "
        "by a window of the size a document window opens at\r\n\r\n"
        "[Lamp:On]\r\nDescription=Switches the lamp on at its full level\r\nMessage=h01\r\n");
    ASSERT_NE(frame->OpenFile(path), nullptr);
    QMdiSubWindow* window = frame->MdiClient()->activeSubWindow();
    pactwright::ProtocolCel& cel = Grid().Grid();
    const auto widths = [&] { return std::pair(cel.GetColumnWidth(0), cel.GetColumnWidth(1)); };
    const auto fitted = [&] {
        const std::pair shown = widths();
        cel.FitColumnWidths(0, 1, 0, 1); // what a fit at this size makes them
        return widths() == shown;
    };
    for (const int item : {0, 1}) {
        Tree().SelectItem(item);
        window->showNormal();
        QApplication::processEvents();
        const std::pair small = widths();
        EXPECT_TRUE(fitted()) << item;
        window->showMaximized();
        QApplication::processEvents();
        EXPECT_TRUE(fitted()) << item;
        EXPECT_GT(widths().second, 100) << item;
        if (item == 0) {
            EXPECT_GT(widths().second, small.second) << "the description was cut";
        }
    }
    cel.ResizeColumn(1, 90);
    window->showNormal();
    QApplication::processEvents();
    EXPECT_EQ(cel.GetColumnWidth(1), 90);
}

TEST_F(PactwrightWindow, TwoWindowsKeepTheirGridsRightAfterCutRemoveAndRename) {
    CPactwrightDoc* doc = NewDocument();
    for (const char* name : {"A:1", "B:2"}) {
        doc->Protocol().m_poCmndList.push_back(std::make_unique<CCmnd>(name));
    }
    pactwright::hints::Send(*doc, pactwright::hints::Rebuild{});
    QMdiSubWindow* first = frame->MdiClient()->activeSubWindow();
    frame->RouteCommand(kWindowNew);
    QMdiSubWindow* second = frame->MdiClient()->activeSubWindow();
    ASSERT_NE(first, second);
    EXPECT_EQ(doc->Views().size(), 4u);
    CChildFrame* one = Content(first);
    CChildFrame* two = Content(second);
    two->LeftView()->SelectItem(3); // B:2
    one->LeftView()->SelectItem(1); // MessageOut
    EXPECT_EQ(Column(*two->RightView(), 1)[0], "B:2");

    // Cut in window one: window two shows B:2 under its new number.
    frame->MdiClient()->setActiveSubWindow(first);
    Focus(one->LeftView());
    frame->RouteCommand(kEditCut);
    EXPECT_EQ(two->RightView()->ShownItem(), 2);
    EXPECT_EQ(Column(*two->RightView(), 1)[0], "B:2");
    EXPECT_EQ(one->RightView()->ShownItem(), 0) << "its own command is gone: the device";

    // A rename in window one reaches window two's grid and both trees.
    one->LeftView()->SelectItem(2);
    std::string name = "C:3";
    ASSERT_TRUE(one->RightView()->StoreEdit(0, name));
    EXPECT_EQ(Column(*two->RightView(), 1)[0], "C:3");
    EXPECT_EQ(TreeShape(*two->LeftView()), TreeShape(*one->LeftView()));
    EXPECT_EQ(two->LeftView()->SelectedItem(), 2);

    // Removing it leaves window two on the device.
    ui.QueueAnswer(platform::MsgResult::Yes);
    frame->RouteCommand(kRemoveCommand);
    EXPECT_EQ(two->RightView()->ShownItem(), 0);
    EXPECT_EQ(Column(*two->RightView(), 0).size(), 18u);
}

TEST_F(PactwrightWindow, ParametersByteLinesAndCellText) {
    CPactwrightDoc* doc = NewDocument();
    Tree().SelectItem(1);
    Focus(&Grid());
    CCmnd& cmd = *doc->Protocol().m_poCmndList[0];
    for (int i = 0; i < 9; ++i)
        frame->RouteCommand(kNewParam);
    EXPECT_EQ(cmd.m_nParamCount, 10);
    EXPECT_EQ(cmd.m_Params[9].m_strText, "New Param");
    frame->RouteCommand(kNewByte);
    EXPECT_EQ(cmd.m_nByteCount, 1);
    EXPECT_EQ(Grid().Grid().GetRowCount(), 7 + 10 + 1 + 1);

    // Remove Param2: the third moves up.
    pactwright::ProtocolCel& cel = Grid().Grid();
    cel.MoveActiveCell(1, 8);
    frame->RouteCommand(kRemoveParam);
    EXPECT_EQ(cmd.m_nParamCount, 9);
    EXPECT_EQ(cmd.m_Params[1].m_strText, "New Param");

    // Cell text through the clipboard: Copy the Message, Paste it into Param1 with a line break.
    const int message = cel.GetRowCount() - 1;
    cel.MoveActiveCell(1, message);
    frame->RouteCommand(kEditCopy);
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "@string(param2)");
    QApplication::clipboard()->setText(QStringLiteral("byte,\r\n\"x\""));
    cel.MoveActiveCell(1, 7);
    frame->RouteCommand(kEditPaste);
    EXPECT_EQ(cmd.m_Params[0].m_strText, "byte, \"x\"");
    // Cut empties the cell; Delete likewise; nothing in column 0.
    frame->RouteCommand(kEditCut);
    EXPECT_EQ(cmd.m_Params[0].m_strText, "");
    cel.MoveActiveCell(0, message);
    ui.Clear();
    frame->RouteCommand(kEditCut);
    EXPECT_EQ(cmd.m_strMessage, "@string(param2)");
    QApplication::clipboard()->clear();
    cel.MoveActiveCell(1, 2);
    frame->RouteCommand(kEditPaste);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"There was no Text in the clipboard"});

    // Data of no format at all (another program's empty clipboard) pasted into an open cell
    // editor, by its keys or the menu: nothing is inserted, and the edit goes on.
    ASSERT_EQ(cel.StartEdit(1, 7, 0), 0);
    CELEdit* editor = cel.Editor();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setPlainText(QStringLiteral("Q"));
    editor->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setMimeData(new QMimeData);
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
    editor->paste();
    EXPECT_EQ(editor->toPlainText(), QStringLiteral("Q"));
    EXPECT_TRUE(cel.IsEditing());
    QTest::keyClick(editor, Qt::Key_Escape);
}

// A paste into a cell being typed into, by every route, inserts the clipboard's text at the
// cursor, or with no text there nothing, quietly; Enter stores what the editor then holds.
TEST_F(PactwrightWindow, APasteIntoACellBeingTypedIntoInsertsTheClipboardsTextByEveryRoute) {
    enum Route { CtrlV, ShiftInsert, EditMenu, Toolbar };
    const std::pair<Route, const char*> routes[] = {{CtrlV, "Ctrl+V"},
                                                    {ShiftInsert, "Shift+Insert"},
                                                    {EditMenu, "Edit > Paste"},
                                                    {Toolbar, "the toolbar's Paste"}};
    CPactwrightDoc* doc = NewDocument();
    Tree().SelectItem(1);
    pactwright::ProtocolCel& cel = Grid().Grid();
    const CCmnd& cmd = *doc->Protocol().m_poCmndList[0];
    for (const auto& [route, name] : routes) {
        for (const bool text : {true, false}) {
            SCOPED_TRACE(std::string(name) + (text ? ", text" : ", no text"));
            if (text)
                QApplication::clipboard()->setText(QStringLiteral("XYZ"));
            else
                QApplication::clipboard()->clear();
            const std::string stored = cmd.m_strDescription;
            ASSERT_NO_FATAL_FAILURE(TypeIntoCell(1, "Qab")); // the Description
            CELEdit* editor = cel.Editor();
            ui.Clear();
            switch (route) {
            case CtrlV:
                QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
                break;
            case ShiftInsert:
                QTest::keyClick(editor, Qt::Key_Insert, Qt::ShiftModifier);
                break;
            case EditMenu: // what the menu's item runs
                frame->RouteCommand(kEditPaste);
                break;
            case Toolbar: {
                frame->OnIdleUpdate();
                CGVPToolBar* bar = frame->ToolBar();
                CGVPControl* paste = bar->GetControls()->FindControlById(kEditPaste);
                ASSERT_NE(paste, nullptr);
                EXPECT_EQ(paste->GetEnabled(), text);
                QTest::mouseClick(bar, Qt::LeftButton, {}, paste->GetRect().center());
                break;
            }
            }
            QApplication::processEvents();
            EXPECT_EQ(ui.Texts(), std::vector<std::string>{});
            ASSERT_TRUE(cel.IsEditing());
            const std::string typed = text ? "QabXYZ" : "Qab";
            EXPECT_EQ(editor->toPlainText().toStdString(), typed);
            EXPECT_EQ(cmd.m_strDescription, stored) << "stored before Enter";
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents();
            EXPECT_EQ(cmd.m_strDescription, typed);
        }
    }
}

// The cell editor's own keys act on what is being typed, not on the command: Ctrl+A selects
// the text rather than adding a parameter, Ctrl+Z undoes the typing.
TEST_F(PactwrightWindow, TheKeysOfACellBeingTypedIntoActOnItsText) {
    struct Case {
        const char* name;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
        const char* editor;
        const char* clipboard;
    };
    const Case cases[] = {
        {"Ctrl+A Ctrl+X",
         {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_X, Qt::ControlModifier}},
         "",
         "Qab"},
        {"Ctrl+A Shift+Delete",
         {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ShiftModifier}},
         "",
         "Qab"},
        {"Ctrl+A Ctrl+C",
         {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_C, Qt::ControlModifier}},
         "Qab",
         "Qab"},
        {"Ctrl+A Ctrl+Insert",
         {{Qt::Key_A, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}},
         "Qab",
         "Qab"},
        {"Ctrl+Z", {{Qt::Key_Z, Qt::ControlModifier}}, "", "Fan"},
    };
    CPactwrightDoc* doc = NewDocument();
    Tree().SelectItem(1);
    pactwright::ProtocolCel& cel = Grid().Grid();
    const CCmnd& cmd = *doc->Protocol().m_poCmndList[0];
    const int params = cmd.m_nParamCount;
    const std::string stored = cmd.m_strDescription;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(TypeIntoCell(1, "Qab"));
        QApplication::clipboard()->setText(QStringLiteral("Fan"));
        CELEdit* editor = cel.Editor();
        for (const auto& [key, mods] : c.keys)
            QTest::keyClick(editor, key, mods);
        QApplication::processEvents();
        ASSERT_TRUE(cel.IsEditing());
        EXPECT_EQ(editor->toPlainText().toStdString(), c.editor);
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.clipboard);
        EXPECT_EQ(cmd.m_nParamCount, params);
        EXPECT_EQ(cmd.m_strDescription, stored);
        QTest::keyClick(editor, Qt::Key_Escape);
        QApplication::processEvents();
    }
}

// The protocol's editing keys (New Command, New Byte, New Param, Cut, Paste, Undo) act only with
// the focus in the tree or the grid itself: from a cell being typed into or the help's text they
// are that widget's keys, and the protocol stays as it was. A grey Paste does not run by its key.
TEST_F(PactwrightWindow, TheProtocolsEditingKeysActOnlyInItsOwnViewsAndAGreyPasteNeverRuns) {
    CPactwrightDoc* doc = NewDocument();
    Tree().SelectItem(1);
    const CCmnd& cmd = *doc->Protocol().m_poCmndList[0];
    const auto shape = [&] {
        return std::to_string(doc->Protocol().m_poCmndList.size()) + " commands, " +
               std::to_string(cmd.m_nParamCount) + " params, " + std::to_string(cmd.m_nByteCount) +
               " bytes, " + cmd.m_strDescription;
    };
    const std::string before = shape();
    const std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys = {
        {Qt::Key_M, Qt::ControlModifier}, {Qt::Key_B, Qt::ControlModifier},
        {Qt::Key_X, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ShiftModifier},
        {Qt::Key_V, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ShiftModifier},
        {Qt::Key_Z, Qt::ControlModifier}};
    for (const bool help : {false, true}) {
        SCOPED_TRACE(help ? "the help's text" : "a cell being typed into");
        QWidget* focus = nullptr;
        if (help) {
            const std::string page = WriteProtocol("help.html", "<p>New Command adds one.</p>");
            ASSERT_TRUE(platform::qt::ShowHelpFile(page, {}, frame.get()));
            ASSERT_NE(platform::qt::HelpWindow::Current(), nullptr);
            focus = &platform::qt::HelpWindow::Current()->Browser();
            QApplication::setActiveWindow(focus->window());
            Focus(focus);
        } else {
            ASSERT_NO_FATAL_FAILURE(TypeIntoCell(1, "Qab"));
            focus = Grid().Grid().Editor();
        }
        ui.Clear();
        for (const auto& [key, mods] : keys) {
            SCOPED_TRACE(QKeySequence(key | mods).toString().toStdString());
            QApplication::clipboard()->setText(QStringLiteral("Fan"));
            QTest::keyClick(focus, key, mods);
            QApplication::processEvents();
            EXPECT_EQ(shape(), before);
            EXPECT_EQ(ui.Texts(), std::vector<std::string>{});
        }
        if (help)
            focus->window()->close();
        else
            QTest::keyClick(focus, Qt::Key_Escape);
        QApplication::processEvents();
    }

    // The Data cell of the grid itself, not typed into, with nothing on the clipboard: Paste is
    // grey, and its key asks nothing and says nothing.
    QApplication::setActiveWindow(frame.get());
    pactwright::ProtocolCel& cel = Grid().Grid();
    QRect rect;
    int column = 1, row = 1;
    cel.GetCellRect(column, row, rect);
    QTest::mouseClick(cel.CellArea(), Qt::LeftButton, {}, rect.center());
    ASSERT_FALSE(cel.IsEditing());
    QApplication::clipboard()->clear();
    ASSERT_FALSE(platform::qt::IsCommandEnabled(*frame, kEditPaste));
    ui.Clear();
    for (const Qt::Key key : {Qt::Key_V, Qt::Key_Insert}) {
        QTest::keyClick(cel.CellArea(), key,
                        key == Qt::Key_V ? Qt::ControlModifier : Qt::ShiftModifier);
        QApplication::processEvents();
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{});
        EXPECT_EQ(shape(), before);
    }
    // From the tree itself the keys still edit: Ctrl+M adds a command.
    Focus(&Tree());
    QTest::keyClick(&Tree(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(doc->Protocol().m_poCmndList.size(), 2u);
}

// A NUL pasted into a cell, by the cell editor or by Paste on the cell, ends the text there, and
// a paste longer than a cell holds is cut to it with a word why: the protocol keeps what the
// cell shows.
TEST_F(PactwrightWindow, APastedNulOrALongPasteIsCutAsTheCellShowsIt) {
    CPactwrightDoc* doc = NewDocument();
    Tree().SelectItem(1);
    Focus(&Grid());
    CCmnd& cmd = *doc->Protocol().m_poCmndList[0];
    frame->RouteCommand(kNewParam);
    pactwright::ProtocolCel& cel = Grid().Grid();
    ASSERT_EQ(cel.StartEdit(1, 7, 0), 0);
    CELEdit* editor = cel.Editor();
    ASSERT_TRUE(editor && editor->isVisible());
    editor->setPlainText(QStringLiteral("Q"));
    editor->moveCursor(QTextCursor::End);
    QApplication::clipboard()->setText(QString::fromLatin1("ab\0cd", 5));
    editor->paste();
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cmd.m_Params[0].m_strText, "Qab");
    EXPECT_STREQ(cel.ReadCellText(1, 7), "Qab");

    cel.MoveActiveCell(1, 7);
    frame->RouteCommand(kEditPaste);
    EXPECT_EQ(cmd.m_Params[0].m_strText, "ab");

    ui.Clear();
    QApplication::clipboard()->setText(QString(3 * CELCtrl::kMaxCellText, u'p'));
    frame->RouteCommand(kEditPaste);
    EXPECT_EQ(cmd.m_Params[0].m_strText.size(), std::size_t(CELCtrl::kMaxCellText));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{CELCtrl::kCutPasteMessage});
}

// A cell holding more than a paste or the keys may bring (a file another editor wrote): what the
// user deletes there is saved, Save taking the open edit as Enter would; a paste with no room
// left inserts nothing and says so, and the edit goes on where it was.
TEST_F(PactwrightWindow, ALongCellKeepsWhatTheUserDeletedAndSaysWhenAPasteDoesNotFit) {
    const std::string held(5000, 'c');
    const std::string path = WriteProtocol(
        "Long.pcl", "[Device]\r\nMaker=M\r\n\r\n[Lamp:Dim]\r\ndescription=" + held +
                        "\r\nsupported=1.00\r\nparam1=port, \"The port\"\r\nmessage=h0D\r\n");
    CPactwrightDoc* doc = frame->OpenFile(path);
    ASSERT_NE(doc, nullptr);
    Tree().SelectItem(1);
    pactwright::ProtocolCel& cel = Grid().Grid();
    ASSERT_EQ(Column(Grid(), 0)[1], "Description");
    QRect rect;
    int column = 1, row = 1;
    cel.GetCellRect(column, row, rect);
    Focus(cel.CellArea());
    QTest::mouseDClick(cel.CellArea(), Qt::LeftButton, {}, rect.center());
    ASSERT_TRUE(cel.IsEditing());
    CELEdit* editor = cel.Editor();
    ASSERT_TRUE(editor->toPlainText().toStdString() == held) << editor->toPlainText().size();
    QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Backspace);
    QApplication::clipboard()->setText(QStringLiteral("0123456789"));
    ui.Clear();
    ui.whileShown = guitest::BoxTakingTheFocus(frame.get());
    QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
    QApplication::processEvents();
    ui.whileShown = nullptr;
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{CELCtrl::kNoRoomPasteMessage});
    ASSERT_TRUE(cel.IsEditing());
    QTest::keyClick(editor, Qt::Key_Backspace);
    const std::string kept(4997, 'c');
    EXPECT_TRUE(editor->toPlainText().toStdString() == kept) << editor->toPlainText().size();

    ui.Clear();
    KeyToFocus(Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_FALSE(cel.IsEditing());
    EXPECT_FALSE(doc->IsModified());
    std::ifstream in(path, std::ios::binary);
    const std::string saved{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(saved.find("=" + kept + "\r\n"), std::string::npos) << ui.Texts().size();
}

// A file with a gap in its parameter lines shows every line, the empty one as an empty row,
// and Ctrl+S with no edit writes the file as it was read once the gap question is answered.
TEST_F(PactwrightWindow, AnUneditedFileWithAGapShowsEveryLineAndSavesAsItWasRead) {
    const std::string original = "[Device]\r\nMaker=M\r\n\r\n[Lamp:Dim]\r\nParam1=port\r\n"
                                 "Param2=\r\nParam3=byte(0-255)\r\nMessage=@byte(param3)\r\n"
                                 "; the end\r\n";
    const std::string path = WriteProtocol("Gap.pcl", original);
    CPactwrightDoc* doc = frame->OpenFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(ui.Texts().empty());
    Tree().SelectItem(1);
    EXPECT_EQ(
        Column(Grid(), 0),
        (std::vector<std::string>{"Name", "Description", "Supported", "MsgAck", "CmpAck", "Timeout",
                                  "Retries", "Param1", "Param2", "Param3", "Message"}));
    EXPECT_EQ(Column(Grid(), 1)[8], "");
    EXPECT_EQ(Column(Grid(), 1)[9], "byte(0-255)");

    std::ofstream(path, std::ios::binary) << "overwritten";
    ui.QueueAnswer(platform::MsgResult::Ok);
    Focus(&Tree());
    KeyToFocus(Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_NE(ui.Texts()[0].find("\"Lamp:Dim\", Param2 is empty"), std::string::npos);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), original);
    EXPECT_FALSE(doc->IsModified());
}

// Remove Command in the tree and Ctrl+S: the file is written afresh with its comment lines,
// those of the removed command gone with it.
TEST_F(PactwrightWindow, ARemovedCommandTakesItsCommentsAndTheFileKeepsTheRest) {
    const std::string path =
        WriteProtocol("Commented.pcl", "; what the file is\r\n\r\n[Device]\r\nMaker=M\r\n\r\n"
                                       "; lamps\r\n[Lamp:On]\r\nMessage=h01\r\n\r\n"
                                       "; the dimmer\r\n[Lamp:Dim]\r\n; its level\r\n"
                                       "Param1=byte\r\nMessage=@byte(param1)\r\n");
    CPactwrightDoc* doc = frame->OpenFile(path);
    ASSERT_NE(doc, nullptr);
    Focus(&Tree());
    Tree().SelectItem(1); // Lamp:On
    ui.QueueAnswer(platform::MsgResult::Yes);
    frame->RouteCommand(kRemoveCommand);
    ASSERT_EQ(doc->Protocol().m_poCmndList.size(), 1u);
    KeyToFocus(Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->IsModified());
    std::ifstream in(path, std::ios::binary);
    const std::string saved(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(saved.substr(0, 32), "; what the file is\r\n\r\n[Device]\r\n");
    EXPECT_EQ(saved.find("; lamps"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\r\n\r\n; the dimmer\r\n[Lamp:Dim]\r\ndescription=\r\n; its level\r\n"
                         "param1=byte\r\nmessage=@byte(param1)\r\n"),
              std::string::npos)
        << saved;
}

// A recent file that does not open (its file gone) says why when chosen, and leaves the list and
// the settings file, so the next start does not offer it either.
TEST_F(PactwrightWindow, ARecentFileThatDoesNotOpenLeavesTheList) {
    const std::string kept = WriteProtocol("Kept.pcl");
    const std::string gone = WriteProtocol("Gone.pcl");
    app.AddRecentFile(kept);
    app.AddRecentFile(gone);
    fs::remove(gone);
    frame->RouteCommand(kFileMru1);
    EXPECT_EQ(ui.Texts().size(), 1u) << "the open says why";
    EXPECT_TRUE(frame->Template().Documents().empty());
    EXPECT_EQ(app.RecentFiles().Entries(), std::vector<std::string>{kept});
    pactwright::CPactwrightApp next;
    next.SetProfilePath(app.ProfilePath());
    next.LoadRecentFiles();
    EXPECT_EQ(next.RecentFiles().Entries(), std::vector<std::string>{kept});
    // One that opens stays.
    frame->RouteCommand(kFileMru1);
    EXPECT_EQ(frame->Template().Documents().size(), 1u);
    EXPECT_EQ(app.RecentFiles().Entries(), std::vector<std::string>{kept});
}

// A recent file another program holds is waited for once (not again by a look for a save that
// did not finish), told as held, and stays on the list.
TEST_F(PactwrightWindow, AHeldRecentFileIsWaitedForOnceAndStays) {
    const std::string path = WriteProtocol("Held.pcl");
    app.AddRecentFile(path);
    platform::WaitClock::duration waited{};
    {
        const testing_support::HeldFile held(path);
        ASSERT_TRUE(held.Held());
        waited = testing_support::TimedWithFastWaits([&] { frame->RouteCommand(kFileMru1); });
    }
    EXPECT_LT(waited, platform::kFileLockWait * 8 / 5) << "one wait, not two";
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{path + ": " + platform::kHeldForRead});
    EXPECT_TRUE(frame->Template().Documents().empty());
    EXPECT_EQ(app.RecentFiles().Entries(), std::vector<std::string>{path});
}

// A recent file that a save did not finish, not opened because the user keeps it as the save
// left it (No to putting its old contents back), is still there and stays on the list. Its copy,
// listed in the settings by an earlier version, is not read onto the list.
TEST_F(PactwrightWindow, ARecentFileLeftByAnUnfinishedSaveStaysWhenNotOpened) {
    const std::string work = WriteProtocol("work.pcl", std::string(1, '\0') + "[Dev");
    const std::string copy = dir.filePath(".work.pcl.Ab12Cd.velmora-old").toStdString();
    testing_support::WriteKeptCopy(copy, work, "[Device]\r\nMaker=M\r\n");
    std::ofstream(app.ProfilePath(), std::ios::binary)
        << "[Recent File List]\r\nFile1=" << copy << "\r\nFile2=" << work << "\r\n";
    app.LoadRecentFiles();
    EXPECT_EQ(app.RecentFiles().Entries(), std::vector<std::string>{work});
    ui.QueueAnswer(platform::MsgResult::No);
    frame->RouteCommand(kFileMru1);
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_TRUE(ui.Texts()[0].starts_with("A save of " + work + " did not finish."))
        << ui.Texts()[0];
    EXPECT_TRUE(frame->Template().Documents().empty());
    EXPECT_EQ(app.RecentFiles().Entries(), std::vector<std::string>{work});
}

// Runs `step` on the next modal window of type T (polling until one is open).
template <typename T> void WhenModalOf(std::function<void(T&)> step) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step)] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            step(*window);
        }
    });
    timer->start();
}

// The file of the command line, as the start opens it, left by a save that did not finish: the
// question whether to put back what it held (Yes the default) comes in the program's own box,
// and Escape answers No, as its No says: nothing changes, the file and the copy stay, and the
// file is not opened.
TEST_F(PactwrightWindow, EscapeOnTheStartsPutBackQuestionChangesNothing) {
    const std::string cut = std::string(1, '\0') + "[Dev";
    const std::string work = WriteProtocol("work.pcl", cut);
    const std::string copy = dir.filePath(".work.pcl.Ab12Cd.velmora-old").toStdString();
    testing_support::WriteKeptCopy(copy, work, "[Device]\r\nMaker=M\r\n");
    platform::SetUi(&frame->UiServices()); // the program's own box, not the script
    QString asked;
    WhenModalOf<QMessageBox>([&](QMessageBox& box) {
        asked = box.text();
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    EXPECT_EQ(frame->OpenFile(work), nullptr);
    platform::SetUi(&ui);
    EXPECT_TRUE(asked.contains(QStringLiteral("Put that back into work.pcl?")))
        << asked.toStdString();
    std::ifstream in(work, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut);
    EXPECT_TRUE(fs::exists(copy));
    EXPECT_TRUE(frame->Template().Documents().empty());
}

// The file of the command line saved whole by another program, in place, while the start's
// question is up: Return (Yes) writes nothing over the newer text, the copy stays, the program
// says why, and the file opens as it is now.
TEST_F(PactwrightWindow, TheStartsPutBackLeavesAFileSavedWholeWhileItsQuestionWasUp) {
    const std::string work = WriteProtocol("work.pcl", std::string(1, '\0') + "[Dev");
    const std::string copy = dir.filePath(".work.pcl.Ab12Cd.velmora-old").toStdString();
    testing_support::WriteKeptCopy(copy, work, "[Device]\r\nMaker=M\r\n");
    const std::string newer = "[Device]\r\nMaker=N\r\n";
    platform::SetUi(&frame->UiServices()); // the program's own boxes, not the script
    QString told;
    WhenModalOf<QMessageBox>([&](QMessageBox& box) {
        ASSERT_TRUE(box.text().contains(QStringLiteral("Put that back into work.pcl?")));
        std::ofstream(work, std::ios::binary) << newer;
        WhenModalOf<QMessageBox>([&](QMessageBox& second) {
            told = second.text();
            QTest::keyClick(&second, Qt::Key_Return);
        });
        QTest::keyClick(&box, Qt::Key_Return);
    });
    CPactwrightDoc* doc = frame->OpenFile(work);
    platform::SetUi(&ui);
    EXPECT_TRUE(told.contains(QStringLiteral("was changed by another program while the question "
                                             "was up, so nothing was put back into it")))
        << told.toStdString();
    std::ifstream in(work, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newer);
    EXPECT_TRUE(fs::exists(copy));
    ASSERT_NE(doc, nullptr);
    EXPECT_FALSE(doc->IsModified());
}

// The file of the command line changed by another program around the start's question, told as
// it happened: put back by a second Pactwright that answered first (the copy gone, not said to
// be kept), or saved after the answer while that program held it and the put-back waited (not
// said to have come while the question was up). Nothing is put back; the file opens as it is.
TEST_F(PactwrightWindow, TheStartsPutBackTellsWhenAndWhatAnotherProgramChanged) {
    const std::string old = "[Device]\r\nMaker=M\r\n", newer = "[Device]\r\nMaker=N\r\n";
    struct Case {
        const char* what;
        bool heldAfterAnswer; // else put back by the other program while the question is up
        std::string holds;
        bool copyStays;
        std::string said; // after the path
    };
    const Case cases[] = {
        {"put back by another program", false, old, false,
         " was changed by another program while the question was up, so nothing was put back "
         "into it. The copy of what it held before the save that did not finish, "},
        {"saved while held after the answer", true, newer, true,
         " was changed by another program after your answer, while it was held, so nothing was "
         "put back into it. What it held before the save that did not finish is still kept in "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string work = WriteProtocol("work.pcl", std::string(1, '\0') + "[Dev");
        const std::string copy = dir.filePath(".work.pcl.Ab12Cd.velmora-old").toStdString();
        testing_support::WriteKeptCopy(copy, work, old);
        std::optional<testing_support::HeldFile> hold;
        const std::function<void(const QString&)> shown = frame->statusHook;
        frame->statusHook = [&](const QString& text) {
            shown(text);
            if (hold && text.startsWith(QStringLiteral("Waiting for another program to release"))) {
                std::ofstream(work, std::ios::binary) << newer;
                hold.reset();
            }
        };
        platform::SetUi(&frame->UiServices()); // the program's own boxes, not the script
        QString told;
        WhenModalOf<QMessageBox>([&](QMessageBox& box) {
            ASSERT_TRUE(box.text().contains(QStringLiteral("Put that back into work.pcl?")));
            if (c.heldAfterAnswer) {
                hold.emplace(work);
            } else {
                std::ofstream(work, std::ios::binary) << old;
                fs::remove(copy);
            }
            WhenModalOf<QMessageBox>([&](QMessageBox& second) {
                told = second.text();
                QTest::keyClick(&second, Qt::Key_Return);
            });
            QTest::keyClick(&box, Qt::Key_Return);
        });
        CPactwrightDoc* doc = frame->OpenFile(work);
        platform::SetUi(&ui);
        frame->statusHook = shown;
        hold.reset();
        EXPECT_EQ(told.toStdString(),
                  work + c.said + copy +
                      (c.copyStays ? "." : ", is gone: another program removed it."));
        std::ifstream in(work, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.holds);
        EXPECT_EQ(fs::exists(copy), c.copyStays);
        ASSERT_NE(doc, nullptr);
        EXPECT_FALSE(doc->IsModified());
        frame->RouteCommand(kFileClose);
        ASSERT_TRUE(frame->Template().Documents().empty());
        fs::remove(copy);
    }
}

// Save As of "M.PCL" (as every shipped protocol is named) proposes "M.PCL", and taken as it is
// replaces it after the file dialog's own question. "m.pcl" typed instead is the same file to
// every program: the question names both, No asks for another name, Yes replaces M.PCL. The
// folder never gets a second file. Through the program's own dialogs.
TEST_F(PactwrightWindow, SaveAsKeepsTheNameAndAsksAboutOneDifferingOnlyInCase) {
    const fs::path folder = dir.filePath("PROTOCOL").toStdString();
    fs::create_directory(folder);
    const std::string path = (folder / "M.PCL").string();
    std::ofstream(path, std::ios::binary) << "[Device]\r\nMaker=M\r\n";
    CPactwrightDoc* doc = frame->OpenFile(path);
    ASSERT_NE(doc, nullptr);
    const RealDialogs real(frame->UiServices(), ui);
    const auto files = [&folder] {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        return names;
    };
    const auto nameField = [](QFileDialog& dialog) {
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        return edit ? edit->text() : QString();
    };

    QString proposed, question;
    WhenModalOf<QFileDialog>([&](QFileDialog& dialog) {
        proposed = nameField(dialog);
        WhenModalOf<QMessageBox>([&](QMessageBox& box) {
            question = box.text();
            box.button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog&>(dialog).accept(); // the file dialog's own checks run
    });
    doc->SetModifiedFlag(true);
    frame->RouteCommand(kFileSaveAs);
    EXPECT_EQ(proposed, QStringLiteral("M.PCL"));
    EXPECT_EQ(question, QStringLiteral("M.PCL already exists.\nDo you want to replace it?"));
    EXPECT_EQ(files(), std::vector<std::string>{"M.PCL"});
    EXPECT_FALSE(doc->IsModified());

    const QString typed = QString::fromStdString((folder / "m.pcl").string());
    for (const bool replace : {false, true}) {
        std::ofstream(path, std::ios::binary) << "[Device]\r\nMaker=Before\r\n";
        doc->SetModifiedFlag(true);
        question.clear();
        QString again;
        int fileDialogs = 0;
        std::function<void(QFileDialog&)> pick = [&](QFileDialog& dialog) {
            if (++fileDialogs > 1) {
                again = nameField(dialog);
                dialog.reject(); // asked for another name: give up
                return;
            }
            WhenModalOf<QMessageBox>([&](QMessageBox& box) {
                question = box.text();
                box.button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                if (!replace)
                    WhenModalOf<QFileDialog>(pick);
            });
            dialog.selectFile(typed);
            static_cast<QDialog&>(dialog).accept();
        };
        WhenModalOf<QFileDialog>(pick);
        frame->RouteCommand(kFileSaveAs);
        EXPECT_EQ(question, QStringLiteral("M.PCL already exists, and m.pcl differs from it only "
                                           "in case.\nDo you want to replace M.PCL?"))
            << replace;
        EXPECT_EQ(fileDialogs, replace ? 1 : 2);
        EXPECT_EQ(files(), std::vector<std::string>{"M.PCL"}) << "never a second file";
        EXPECT_EQ(doc->GetPathName(), path);
        EXPECT_EQ(doc->IsModified(), !replace);
        std::ifstream in(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(text.find("Maker=Before") != std::string::npos, !replace) << text;
        if (!replace)
            EXPECT_EQ(again, QStringLiteral("m.pcl"));
    }
}

// Save As to a protocol that exists, Yes to "already exists", and another program saves that
// protocol while the question is up, or after the answer while it holds the file and the save
// waits for it: the save asks again, saying which, and No leaves the other program's text, the
// document still modified. Through the program's own dialogs.
TEST_F(PactwrightWindow, SaveAsAsksAgainAboutAFileSavedByAnotherProgramAroundItsQuestion) {
    const std::string path = WriteProtocol("work.pcl", "[Device]\r\nMaker=M\r\n");
    CPactwrightDoc* doc = frame->OpenFile(path);
    ASSERT_NE(doc, nullptr);
    const std::string other = WriteProtocol("other.pcl", "[Device]\r\nMaker=Theirs\r\n");
    const std::string newer = "[Device]\r\nMaker=Newer\r\n";
    const RealDialogs real(frame->UiServices(), ui);
    for (const bool afterTheAnswer : {false, true}) {
        SCOPED_TRACE(afterTheAnswer ? "after the answer" : "while the question was up");
        std::ofstream(other, std::ios::binary) << "[Device]\r\nMaker=Theirs\r\n";
        doc->SetModifiedFlag(true);
        std::optional<testing_support::HeldFile> hold;
        const std::function<void(const QString&)> shown = frame->statusHook;
        frame->statusHook = [&](const QString& text) {
            if (shown)
                shown(text);
            if (hold && text.startsWith(QStringLiteral("Waiting for another program to release"))) {
                std::ofstream(other, std::ios::binary) << newer;
                hold.reset();
            }
        };
        std::vector<std::string> asked;
        WhenModalOf<QFileDialog>([&](QFileDialog& dialog) {
            WhenModalOf<QMessageBox>([&](QMessageBox& box) {
                asked.push_back(box.text().toStdString());
                if (afterTheAnswer)
                    hold.emplace(other);
                else
                    std::ofstream(other, std::ios::binary) << newer;
                WhenModalOf<QMessageBox>([&](QMessageBox& again) {
                    asked.push_back(again.text().toStdString());
                    again.button(QMessageBox::No)->click();
                });
                box.button(QMessageBox::Yes)->click();
            });
            dialog.selectFile(QString::fromStdString(other));
            static_cast<QDialog&>(dialog).accept();
        });
        frame->RouteCommand(kFileSaveAs);
        frame->statusHook = shown;
        hold.reset();
        EXPECT_EQ(asked,
                  (std::vector<std::string>{
                      "other.pcl already exists.\nDo you want to replace it?",
                      std::string("other.pcl was changed by another program ") +
                          (afterTheAnswer ? "after your answer." : "while the question was up.") +
                          "\nDo you want to replace it?"}));
        std::ifstream in(other, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newer);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetPathName(), path);
    }
}

TEST_F(PactwrightWindow, SaveAsThenReopenFromTheRecentFilesActivatesTheWindow) {
    // A new protocol is offered in the installation's My Protocols, named as its File Name row.
    const fs::path protocols = dir.filePath("PROTOCOL").toStdString();
    fs::create_directories(protocols / "My Protocols");
    app.m_strDefaultFolder = protocols.string();
    CPactwrightDoc* doc = NewDocument();
    doc->SetModifiedFlag(true);
    const std::string path = dir.filePath("Mine.pcl").toStdString();
    ui.QueueDialog([&](platform::DialogRequest& r) {
        auto& save = dynamic_cast<CSaveAsDlg&>(r);
        EXPECT_EQ(save.path, (protocols / "My Protocols" / "MyProtocol.pcl").string());
        save.path = path;
        return true;
    });
    frame->RouteCommand(kFileSave);
    EXPECT_TRUE(fs::exists(path));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(app.RecentFiles().Entries(), std::vector<std::string>{path});

    // The recent file is open already: its window comes forward, no second document.
    frame->RouteCommand(kFileNew);
    ASSERT_NE(frame->ActiveDocument(), doc);
    frame->RouteCommand(kFileMru1);
    EXPECT_EQ(frame->ActiveDocument(), doc);
    EXPECT_EQ(frame->Template().Documents().size(), 2u);

    // Closing a modified new document asks about "Untitled".
    frame->RouteCommand(kFileNew);
    frame->ActiveDocument()->SetModifiedFlag(true);
    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::No);
    frame->RouteCommand(kFileClose);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Save changes to Untitled?"});
    QApplication::processEvents();
    EXPECT_EQ(frame->Template().Documents().size(), 2u);
}

TEST_F(PactwrightWindow, PrintsTheListingToPdfFromEitherPane) {
    CPactwrightDoc* doc = NewDocument();
    doc->Protocol().m_strAuthor = "Pat Author";
    for (int i = 0; i < 60; ++i) {
        auto cmd = std::make_unique<CCmnd>("Cat:Command" + std::to_string(i));
        cmd->m_Params[0].m_strText = "byte";
        cmd->m_nParamCount = 1;
        doc->Protocol().m_poCmndList.push_back(std::move(cmd));
    }
    std::string pdf;
    frame->Printing().askPrinter = [&](QPrinter& printer, QWidget*, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    for (QWidget* pane : {static_cast<QWidget*>(&Tree()), static_cast<QWidget*>(&Grid())}) {
        pdf = dir.filePath(pane == &Tree() ? "tree.pdf" : "grid.pdf").toStdString();
        Focus(pane);
        frame->RouteCommand(kFilePrint);
        const int pages = testing_support::PdfPages(pdf);
        ASSERT_GE(pages, 2);
        const std::string text = testing_support::PdfText(pdf);
        EXPECT_NE(text.find("Protocol Listing"), std::string::npos);
        EXPECT_NE(text.find("Page 1 of " + std::to_string(pages)), std::string::npos);
        EXPECT_NE(text.find("Page " + std::to_string(pages) + " of " + std::to_string(pages)),
                  std::string::npos);
        EXPECT_NE(text.find("Brevant Velmora"), std::string::npos);
        EXPECT_NE(text.find("Pat Author"), std::string::npos);
        EXPECT_NE(text.find("Protocol: Name of Protocol"), std::string::npos);
        EXPECT_NE(text.find("Cat:Command59"), std::string::npos);
        EXPECT_NE(text.find("Param01:     byte"), std::string::npos);
        EXPECT_EQ(text.find('['), std::string::npos) << "section lines lose their brackets";
    }
}

// A description wider than the page goes on in the rows below it: every word is printed whole.
TEST_F(PactwrightWindow, TheListingWrapsALongLineAndLosesNothing) {
    CPactwrightDoc* doc = NewDocument();
    std::string description = "Sends the cue on the button and every evening";
    for (int i = 1; i <= 40; ++i)
        description += " word" + std::to_string(i);
    doc->Protocol().m_poCmndList.front()->m_strDescription = description;
    const std::string pdf = dir.filePath("long.pdf").toStdString();
    frame->Printing().askPrinter = [&](QPrinter& printer, QWidget*, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    frame->RouteCommand(kFilePrint);
    const std::string text = testing_support::PdfText(pdf);
    ASSERT_NE(text.find("Sends the cue"), std::string::npos) << text;
    EXPECT_EQ(testing_support::MissingWords(text, description), "") << text;
}

// The shipped protocols with the longest descriptions, and one too long for a line beside the
// header's other texts: the page header holds the description, "Protocol Listing" and the page
// number, whole, and nothing on a page is printed over anything else.
TEST_F(PactwrightWindow, TheListingHeaderIsReadableWithALongDescription) {
    const fs::path shipped = fs::path(VELMORA_SOURCE_DIR) / "data" / "PROTOCOL";
    const std::string longer = "Lumen 24 lighting console on the second serial port of the "
                               "stage rack, framed commands with acknowledgement and retries";
    std::string pdf;
    frame->Printing().askPrinter = [&](QPrinter& printer, QWidget*, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    for (const std::string& path :
         {(shipped / "LUMEN24.PCL").string(), (shipped / "REELVX20.PCL").string(),
          (shipped / "PELVANE2.PCL").string(),
          WriteProtocol("Longer.pcl", "[Device]\r\nMaker=M\r\nDescription=" + longer +
                                          "\r\n\r\n[Lamp:On]\r\nMessage=h01\r\n")}) {
        SCOPED_TRACE(path);
        CPactwrightDoc* doc = frame->OpenFile(path);
        ASSERT_NE(doc, nullptr);
        const std::string description = doc->Protocol().m_strDescription;
        ASSERT_GE(description.size(), 50u);
        pdf = dir.filePath("listing.pdf").toStdString();
        frame->RouteCommand(kFilePrint);
        const std::vector<testing_support::PdfWord> words = testing_support::PdfWords(pdf);
        ASSERT_FALSE(words.empty());
        EXPECT_EQ(testing_support::OverprintedWords(words), "");
        const std::string text = testing_support::PdfText(pdf);
        EXPECT_EQ(testing_support::MissingWords(text, description), "") << text.substr(0, 400);
        EXPECT_NE(text.find("Protocol Listing"), std::string::npos);
        EXPECT_NE(text.find("Page 1 of"), std::string::npos);
        frame->RouteCommand(kFileClose);
    }
}

// File > Close asks the suite's question about a modified document, named by its path or
// "Untitled": Cancel keeps it, Yes without a path goes through Save As, Yes with one saves there.
TEST_F(PactwrightWindow, TheSaveQuestionNamesTheDocumentAndFollowsTheAnswer) {
    ASSERT_NE(NewDocument(), nullptr);
    frame->RouteCommand(kFileClose); // not modified: no question
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_TRUE(frame->Template().Documents().empty());

    CPactwrightDoc* doc = NewDocument();
    doc->SetModifiedFlag(true);
    ui.QueueAnswer(platform::MsgResult::Cancel);
    frame->RouteCommand(kFileClose);
    ASSERT_EQ(ui.Texts(), std::vector<std::string>{"Save changes to Untitled?"});
    EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::YesNoCancel);
    EXPECT_EQ(frame->Template().Documents().size(), 1u);

    // Yes without a path: Save As; cancelling it stops the close.
    ui.QueueAnswer(platform::MsgResult::Yes);
    frame->RouteCommand(kFileClose);
    EXPECT_EQ(ui.dialogNames, std::vector<std::string>{"CSaveAsDlg"});
    EXPECT_EQ(frame->Template().Documents().size(), 1u);

    const std::string path = WriteProtocol("p.pcl", "old"); // Save writes in place over a file
    doc->SetPathName(path);
    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::Yes);
    frame->RouteCommand(kFileClose);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Save changes to " + path + "?"});
    EXPECT_GT(std::filesystem::file_size(path), 400u); // the protocol replaced "old"
    QApplication::processEvents();
    EXPECT_TRUE(frame->Template().Documents().empty());

    // Opened from the copy a save kept of a file's old text, it is named as its title names it.
    const std::string work = WriteProtocol("work.pcl", std::string(1, '\0') + "[Dev");
    const std::string copy = dir.filePath(".work.pcl.Ab12Cd.velmora-old").toStdString();
    testing_support::WriteKeptCopy(copy, work, "[Device]\r\nMaker=M\r\n");
    ui.Clear();
    ASSERT_NE(frame->OpenFile(copy), nullptr) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(frame->ActiveDocument()->GetTitle(), "work.pcl");
    ui.QueueAnswer(platform::MsgResult::No);
    frame->RouteCommand(kFileClose);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Save changes to work.pcl?"});
}

// A protocol opened from the copy a save kept of a file that has been saved since, through the
// program's own dialogs: the open says so, and the copy joins no recent files; Close asks about
// the copy's contents saying so; Save As proposes the file with a note saying so, and taking it
// asks whether the newer contents are to be replaced with the older (not the plain question about
// an existing file). Yes replaces them, the copy, done with, goes, and the file is listed.
TEST_F(PactwrightWindow, AProtocolFromACopyOfAFileSavedSinceSaysSoThroughout) {
    const std::string work = WriteProtocol("work.pcl", "[Device]\r\nMaker=Newer\r\n");
    const std::string copy = dir.filePath(".work.pcl.Ab12Cd.velmora-old").toStdString();
    testing_support::WriteKeptCopy(copy, work, "[Device]\r\nMaker=Older\r\n");
    const std::string since = "work.pcl has been saved since the copy these contents come from "
                              "was made: what it holds now is newer than they are.";
    CPactwrightDoc* doc = frame->OpenFile(copy);
    ASSERT_NE(doc, nullptr) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{copy + " holds what " + work +
                                                   " held before a save.\n" + since});
    EXPECT_TRUE(app.RecentFiles().Entries().empty());
    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::Cancel);
    frame->RouteCommand(kFileClose);
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              "Save the contents opened from the copy of work.pcl?\n" + since});

    const RealDialogs real(frame->UiServices(), ui);
    QString proposed, note, question;
    WhenModalOf<QFileDialog>([&](QFileDialog& dialog) {
        if (auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            proposed = edit->text();
        for (QLabel* label : dialog.findChildren<QLabel*>())
            if (label->text().startsWith(QStringLiteral("work.pcl has been")))
                note = label->text();
        WhenModalOf<QMessageBox>([&](QMessageBox& box) {
            question = box.text();
            box.button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog&>(dialog).accept(); // the file dialog's own checks run
    });
    frame->RouteCommand(kFileSaveAs);
    EXPECT_EQ(proposed, QStringLiteral("work.pcl"));
    EXPECT_EQ(note.toStdString(), since);
    EXPECT_EQ(question.toStdString(), "work.pcl has been saved since the copy these contents come "
                                      "from was made.\nDo you want to replace it with these "
                                      "older contents?");
    std::ifstream in(work, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "[Device]\r\nMaker=Older\r\n");
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(doc->GetPathName(), work);
    EXPECT_EQ(app.RecentFiles().Entries(), std::vector<std::string>{work});
}

// A protocol's window closed while a cell's text is still being typed: the close box of its
// only window, File > Close and Exit take the typing as Enter would, then ask about saving; a
// name the grid refuses keeps the window open. Nothing of the edit runs once the protocol is
// gone (the sanitizer build reports a use after free).
// The tree pane opens as wide as the device's name (the root item) while that leaves the grid
// its columns and two fifths of the window, in a window as it opens and maximised; a bar the
// user moved stays.
TEST_F(PactwrightWindow, TheTreeShowsTheDeviceNameWhole) {
    frame->resize(1280, 800); // a main window over the screen of a laptop
    QApplication::processEvents();
    const std::string path = WriteProtocol(
        "Lumen.pcl", "[Device]\r\nMaker=M\r\nDescription=Lumen 24 lighting console, framed "
                     "commands with acknowledgement\r\n\r\n[Lamp:On]\r\nMessage=h01\r\n");
    ASSERT_NE(frame->OpenFile(path), nullptr);
    QMdiSubWindow* window = frame->MdiClient()->activeSubWindow();
    CLeftView& tree = Tree();
    QTreeWidgetItem* root = tree.topLevelItem(0);
    ASSERT_NE(root, nullptr);
    // The room the root's text has in the tree's viewport, and the room it needs.
    const auto shown = [&] {
        const QRect rect = tree.visualItemRect(root);
        return std::min(rect.right() + 1, tree.viewport()->width()) - rect.left();
    };
    const int margin = 2 * (tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    const int needed = tree.fontMetrics().horizontalAdvance(root->text(0)) + margin;
    window->showMaximized();
    QApplication::processEvents();
    EXPECT_GE(shown(), needed) << "maximised";
    EXPECT_GE(Content()->GetColumnWidth(1),
              (Content()->width() - Content()->SplitterWidth()) * 2 / 5);
    window->showNormal();
    QApplication::processEvents();
    EXPECT_GE(Content()->GetColumnWidth(0), 200);
    EXPECT_GE(Content()->GetColumnWidth(1),
              (Content()->width() - Content()->SplitterWidth()) * 2 / 5);

    // The user's bar stays where it was put, maximised or not.
    const QRect bar(Content()->GetColumnWidth(0), 0, Content()->SplitterWidth(), 10);
    QTest::mousePress(Content(), Qt::LeftButton, {}, bar.center());
    QTest::mouseMove(Content(), bar.center() - QPoint(40, 0));
    QTest::mouseRelease(Content(), Qt::LeftButton, {}, bar.center() - QPoint(40, 0));
    QApplication::processEvents();
    const int userWidth = Content()->GetColumnWidth(0);
    window->showMaximized();
    QApplication::processEvents();
    EXPECT_EQ(Content()->GetColumnWidth(0), userWidth);
}

// The grid's columns show whole, the longest Data cell to its end, in the document window as
// it opens and maximised: in the main window at its default size and on a 1600 by 1000 screen at
// 150 % (1066 by 666 logical pixels). The tree takes what the grid leaves, 200 at the least.
TEST_F(PactwrightWindow, TheGridShowsItsColumnsWholeAsTheWindowOpens) {
    const std::string lumen =
        (fs::path(VELMORA_SOURCE_DIR) / "data" / "PROTOCOL" / "LUMEN24.PCL").string();
    for (const QSize size : {QSize(900, 640), QSize(1066, 666)}) {
        frame->resize(size);
        QApplication::processEvents();
        ASSERT_NE(frame->OpenFile(lumen), nullptr);
        QMdiSubWindow* window = frame->MdiClient()->activeSubWindow();
        for (const bool maximised : {false, true}) {
            SCOPED_TRACE(testing::Message() << size.width() << (maximised ? " maximised" : ""));
            if (maximised)
                window->showMaximized();
            Tree().setCurrentItem(Tree().topLevelItem(0)); // the device's rows, as a click shows
            QApplication::processEvents();
            pactwright::ProtocolCel& grid = Grid().Grid();
            ASSERT_GT(grid.GetRowCount(), 10) << "the device's rows";
            const QFontMetrics metrics(grid.Info().defaultFont ? *grid.Info().defaultFont
                                                               : grid.font());
            int widest = 0;
            for (int r = 0; r < grid.GetRowCount(); ++r)
                widest = std::max(widest, metrics.horizontalAdvance(grid.ReadCellText(1, r)));
            EXPECT_GE(grid.GetColumnWidth(1), widest);
            EXPECT_LE(grid.GetColumnWidth(0) + grid.GetColumnWidth(1),
                      grid.Info().cellAreaRect.width() - grid.Info().vScrollWidth);
            EXPECT_GE(Content()->GetColumnWidth(0), 200);
        }
        frame->RouteCommand(kFileClose);
    }
}

TEST_F(PactwrightWindow, ClosingWhileTypingTakesTheTextFirst) {
    enum Way { CloseBox, FileClose, Exit };
    const auto close = [&](Way way) {
        if (way == CloseBox)
            guitest::ClickCloseBox(*frame->MdiClient()->subWindowList().front());
        else
            frame->RouteCommand(way == FileClose ? kFileClose : kAppExit);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    };
    const auto type = [&](int row, const char* text) {
        pactwright::ProtocolCel& cel = Grid().Grid();
        QRect rect;
        int column = 1;
        cel.GetCellRect(column, row, rect);
        QTest::mouseClick(cel.CellArea(), Qt::LeftButton, {}, rect.center());
        QTest::keyClicks(cel.CellArea(), QString(QChar(text[0])));
        ASSERT_TRUE(cel.IsEditing());
        QTest::keyClicks(cel.Editor(), text + 1);
    };
    for (Way way : {CloseBox, FileClose, Exit}) {
        SCOPED_TRACE(way);
        frame->show();
        const std::string path =
            WriteProtocol(QStringLiteral("Typed%1.pcl").arg(int(way)),
                          "[Device]\r\nMaker=M\r\n\r\n[A:B]\r\nMessage=h01\r\n");
        CPactwrightDoc* doc = frame->OpenFile(path);
        ASSERT_NE(doc, nullptr);
        Tree().SelectItem(1);
        ASSERT_NO_FATAL_FAILURE(type(1, "Typed description"));
        const std::vector<std::string> question = {"Save changes to " + path + "?"};

        ui.Clear();
        ui.QueueAnswer(platform::MsgResult::Cancel);
        close(way);
        EXPECT_EQ(ui.Texts(), question);
        ASSERT_EQ(frame->Template().Documents().size(), 1u);
        EXPECT_FALSE(Grid().Grid().IsEditing());
        EXPECT_EQ(doc->Protocol().m_poCmndList[0]->m_strDescription, "Typed description");
        EXPECT_TRUE(doc->IsModified());

        // A name the grid refuses: the refusal, no question, the window stays with its editor.
        ASSERT_NO_FATAL_FAILURE(type(0, "Bad]Name"));
        ui.Clear();
        close(way);
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{"A command name must not be empty or contain ']'."});
        ASSERT_EQ(frame->Template().Documents().size(), 1u);
        EXPECT_TRUE(Grid().Grid().IsEditing());
        QTest::keyClick(Grid().Grid().Editor(), Qt::Key_Escape);
        QApplication::processEvents();

        ui.Clear();
        ui.QueueAnswer(platform::MsgResult::Yes);
        close(way);
        EXPECT_EQ(ui.Texts(), question);
        EXPECT_TRUE(frame->Template().Documents().empty());
        std::ifstream saved(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(saved)), {});
        EXPECT_NE(text.find("Typed description"), std::string::npos) << text;
    }
}

// A real box takes the focus from the cell's editor while it is up: a refused name is refused
// once, by the document window's close box and by the main window's.
TEST_F(PactwrightWindow, ARefusalIsShownOnce) {
    ui.whileShown = guitest::BoxTakingTheFocus(frame.get());
    for (const bool mainWindow : {false, true}) {
        SCOPED_TRACE(mainWindow ? "main window" : "document window");
        const std::string path =
            WriteProtocol(QStringLiteral("Refused%1.pcl").arg(int(mainWindow)),
                          "[Device]\r\nMaker=M\r\n\r\n[A:B]\r\nMessage=h01\r\n");
        ASSERT_NE(frame->OpenFile(path), nullptr);
        Tree().SelectItem(1);
        pactwright::ProtocolCel& cel = Grid().Grid();
        QRect rect;
        int column = 1, row = 0;
        cel.GetCellRect(column, row, rect);
        QTest::mouseClick(cel.CellArea(), Qt::LeftButton, {}, rect.center());
        QTest::keyClicks(cel.CellArea(), "B");
        ASSERT_TRUE(cel.IsEditing());
        QTest::keyClicks(cel.Editor(), "ad]Name");

        ui.Clear();
        if (mainWindow)
            frame->close();
        else
            guitest::ClickCloseBox(*frame->MdiClient()->subWindowList().front());
        QApplication::processEvents();
        QApplication::processEvents();
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{"A command name must not be empty or contain ']'."});
        ASSERT_EQ(frame->Template().Documents().size(), 1u);
        EXPECT_TRUE(frame->isVisible());
        ASSERT_TRUE(Grid().Grid().IsEditing());
        QTest::keyClick(Grid().Grid().Editor(), Qt::Key_Escape);
        QApplication::processEvents();
        frame->Template().Documents().front()->SetModifiedFlag(false);
        frame->RouteCommand(kFileClose);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(frame->Template().Documents().empty());
    }
    ui.whileShown = nullptr;
}

} // namespace
