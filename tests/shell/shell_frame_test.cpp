// A third program on the shell alone: a template, a view kind and one command of its own give it
// a main window with the status bar, the recent files, the template's menu, Print Setup, the
// save-all close and dropped files.
#include "controls/commandbars/command_bar.h"
#include "controls/commandbars/control_base.h"
#include "controls/commandbars/control_lists.h"
#include "controls/commandbars/control_popup.h"
#include "controls/commandbars/menu_bar.h"
#include "controls/commandbars/mouse_manager.h"
#include "controls/commandbars/popup_bar.h"
#include "controls/commandbars/resources.h"
#include "controls/toolbox/status_bar.h"
#include "platform/file_lock.h"
#include "platform/qt/mdi_view.h"
#include "platform/recent_file_list.h"
#include "shell/shell_frame.h"
#include "shell/toolkit.h"
#include "shell/typed_view.h"
#include "tests/support/held_file.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPageSetupDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <set>

namespace {

enum : unsigned {
    kFrameMenu = 700,
    kNoteMenu = 701,
    kStamp = 33001, // the note view's own command
    kFileNew = 57600,
    kFileOpen = 57601,
    kFilePrintSetup = 57606,
    kFileMru1 = 57616,
    kFileMruLast = 57619,
    kWindowCascade = 57650,
    kWindowTile = 57651,
    kWindowList = 35000,
    kAppExit = 57665,
    kViewToolbar = 59392,
    kViewStatusBar = 59393,
};

class NoteDoc : public platform::Document {
public:
    bool OnOpenDocument(const std::string& path) override {
        if (!std::filesystem::exists(path))
            return false;
        SetPathName(path);
        return true;
    }
    bool OnSaveDocument(const std::string& path) override {
        saved.push_back(path);
        return true;
    }
    std::vector<std::string> saved;
};

class NoteView : public QWidget,
                 public platform::qt::MdiViewOf<>,
                 public shell::CommandHandlers<platform::qt::CommandTarget> {
public:
    NoteView(NoteDoc& doc, QWidget* parent) : QWidget(parent) {
        doc.AddView(this);
        Commands().On(kStamp, [this] { GetDocument()->SetModifiedFlag(true); });
    }
};

class NoteFrame : public shell::ShellFrame {
public:
    explicit NoteFrame(const CRecentFileList& recent) : ShellFrame(Describe(), recent) {
        shell::RegisterTypedView<NoteView, NoteDoc>(Views(), "NoteView");
        platform::qt::TemplateResources resources;
        resources.id = int(kNoteMenu);
        resources.hasMenu = true;
        notes = std::make_unique<platform::qt::MdiDocTemplate>(
            *MdiClient(), Views(), resources, "NoteView", [this](platform::Document&) {
                auto* frame = new platform::qt::MdiChildFrame;
                FrameMade(*frame, notes->Resources(), false);
                return frame;
            });
        notes->SetDocumentFactory([] { return std::make_unique<NoteDoc>(); }, "Note", ".note");
        AddTemplate(*notes);
    }
    ~NoteFrame() override { DeleteChildren(); }

    std::unique_ptr<platform::qt::MdiDocTemplate> notes;
    std::vector<std::string> opened;
    std::vector<std::string> forgotten; // recent files taken off the list

protected:
    void OnFileNew() override { notes->OpenDocumentFile(std::string()); }
    void OnFileOpen() override {}
    bool OpenPath(const std::string& path) override {
        opened.push_back(path);
        return notes->OpenDocumentFile(path) != nullptr;
    }
    void RemoveRecentFile(const std::string& path) override { forgotten.push_back(path); }

private:
    static shell::ShellDescription Describe() {
        auto& resources = CGVPResources::Instance();
        auto frameMenu = std::make_shared<GVPMenu>();
        frameMenu->Popup(QStringLiteral("&File")).Item(QStringLiteral("&New"), kFileNew);
        resources.SetMenu(kFrameMenu, frameMenu);
        auto noteMenu = std::make_shared<GVPMenu>();
        noteMenu->Popup(QStringLiteral("&File")).Item(QStringLiteral("&New"), kFileNew);
        noteMenu->Popup(QStringLiteral("&Note")).Item(QStringLiteral("&Stamp"), kStamp);
        noteMenu->Popup(QStringLiteral("&Window"))
            .Item(QStringLiteral("&Cascade"), kWindowCascade)
            .Item(QStringLiteral("Windows"), kWindowList);
        resources.SetMenu(kNoteMenu, noteMenu);
        shell::ShellDescription shell{};
        shell.title = QStringLiteral("Notes");
        shell.size = QSize(800, 600);
        shell.menu = kFrameMenu;
        shell.fallbackMenu = kNoteMenu;
        shell.titleNamesActiveChild = true;
        shell.ids = {kFileNew,     kFileOpen,    kFilePrintSetup, kAppExit,       kFileMru1,
                     kFileMruLast, kViewToolbar, kViewStatusBar,  kWindowCascade, kWindowTile};
        return shell;
    }
};

struct ShellFrameTest : ::testing::Test, testsupport::QtAppFirst {
    ShellFrameTest() {
        frame = std::make_unique<NoteFrame>(recent);
        platform::SetUi(&ui); // the frame installed its own services
        frame->show();
    }
    ~ShellFrameTest() override { frame.reset(); }

    QStringList MenuCaptions() {
        frame->OnIdleUpdate();
        QStringList captions;
        CGVPMenuBar* bar = frame->GetMenuBar();
        for (int i = 0; bar && i < bar->GetControlCount(); ++i)
            captions << bar->GetControl(i)->GetCaption();
        return captions;
    }
    // The window entries of the Window menu, opened as the user opens it.
    QStringList WindowEntries() {
        frame->OnIdleUpdate();
        QApplication::setActiveWindow(frame.get());
        QWidget* own = QApplication::focusWidget() ? QApplication::focusWidget() : frame.get();
        QTest::keyClick(own, Qt::Key_W, Qt::AltModifier);
        QStringList entries;
        CGVPMenuBar* bar = frame->GetMenuBar();
        auto* window =
            bar ? dynamic_cast<CGVPControlPopup*>(bar->GetControl(bar->GetPopupedIndex()))
                : nullptr;
        auto* popup = window ? dynamic_cast<CGVPPopupBar*>(window->GetCommandBar()) : nullptr;
        for (int i = 0; popup && i < popup->GetControlCount(); ++i)
            if (unsigned(popup->GetControl(i)->GetID()) >= CGVPControlWindowList::FirstMdiChildId())
                entries << popup->GetControl(i)->GetCaption();
        CGVPMouseManager::GetMouseManager()->EndTracking();
        return entries;
    }
    std::string WriteNote(const char* name) {
        const std::string path = dir.filePath(QString::fromLatin1(name)).toStdString();
        std::ofstream(path) << "note\n";
        return path;
    }

    const shell::Toolkit toolkit = shell::StartToolkit();
    testing_support::ScriptedUi ui;
    QTemporaryDir dir;
    CRecentFileList recent;
    std::unique_ptr<NoteFrame> frame;
};

// The window's bars, the template's menu while a note is active, the view's own command routed
// from the frame, and the main title naming the active window.
TEST_F(ShellFrameTest, WindowMenusAndRouting) {
    ASSERT_NE(frame->StatusBar(), nullptr);
    EXPECT_EQ(frame->StatusBar()->GetPaneText(0), QStringLiteral("Ready"));
    EXPECT_EQ(MenuCaptions(), QStringList{QStringLiteral("&File")});
    EXPECT_FALSE(frame->HasHandler(kStamp));

    ASSERT_TRUE(frame->RouteCommand(kFileNew));
    ASSERT_EQ(frame->notes->Documents().size(), 1u);
    EXPECT_EQ(MenuCaptions(), (QStringList{QStringLiteral("&File"), QStringLiteral("&Note"),
                                           QStringLiteral("&Window")}));
    platform::Document& note = *frame->notes->Documents().front();
    EXPECT_EQ(frame->CurrentDocument(), &note);
    EXPECT_TRUE(frame->RouteCommand(kStamp));
    EXPECT_TRUE(note.IsModified());
    EXPECT_EQ(frame->windowTitle(),
              QStringLiteral("Notes - ") + frame->MdiClient()->activeSubWindow()->windowTitle());

    // The status bar's toggle hides the bar and checks no more.
    EXPECT_TRUE(frame->RouteCommand(kViewStatusBar));
    EXPECT_FALSE(frame->StatusBar()->isVisible());
}

// A typed view is made, under its parent, for its own type of document only.
TEST_F(ShellFrameTest, TypedViewsAreMadeForTheirDocumentsOnly) {
    const auto* factory = frame->Views().FindView("NoteView");
    ASSERT_NE(factory, nullptr);
    platform::Document other;
    EXPECT_EQ((*factory)(other, frame.get()).widget, nullptr);
    NoteDoc note;
    QWidget parent;
    const platform::qt::CreatedView made = (*factory)(note, &parent);
    ASSERT_NE(made.widget, nullptr);
    EXPECT_EQ(made.widget->parentWidget(), &parent);
    EXPECT_EQ(note.Views().size(), 1u);
    delete made.widget;
}

// A recent file's command opens it, and one that does not open leaves the list; a dropped
// file opens as well.
TEST_F(ShellFrameTest, RecentAndDroppedFilesOpen) {
    const std::string gone = WriteNote("Gone.note");
    recent.Add(gone);
    std::filesystem::remove(gone);
    const std::string recentPath = WriteNote("Recent.note");
    recent.Add(recentPath);
    EXPECT_TRUE(frame->HasHandler(kFileMru1));
    EXPECT_TRUE(frame->HasHandler(kFileMru1 + 1));
    EXPECT_FALSE(frame->HasHandler(kFileMru1 + 2));
    ASSERT_TRUE(frame->RouteCommand(kFileMru1));
    EXPECT_TRUE(frame->forgotten.empty());
    ASSERT_TRUE(frame->RouteCommand(kFileMru1 + 1));
    EXPECT_EQ(frame->forgotten, std::vector<std::string>{gone});
    frame->opened.erase(frame->opened.begin() + 1);

    const std::string dropped = WriteNote("Dropped.note");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(dropped))});
    QDragEnterEvent enter(QPoint(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(frame.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(300, 300), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(frame.get(), &drop);

    EXPECT_EQ(frame->opened, (std::vector<std::string>{recentPath, dropped}));
    EXPECT_EQ(frame->notes->Documents().size(), 2u);
}

// A recent file another program holds is waited for once, told as held, and stays on the list:
// it is there, and still the user's.
TEST_F(ShellFrameTest, AHeldRecentFileIsWaitedForOnceAndStays) {
    const std::string path = WriteNote("Held.note");
    recent.Add(path);
    platform::WaitClock::duration waited{};
    {
        const testing_support::HeldFile held(path);
        ASSERT_TRUE(held.Held());
        waited = testing_support::TimedWithFastWaits([&] { frame->RouteCommand(kFileMru1); });
    }
    EXPECT_LT(waited, platform::kFileLockWait * 8 / 5) << "one wait, not two";
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{path + ": " + platform::kHeldForRead});
    EXPECT_TRUE(frame->forgotten.empty());
    EXPECT_TRUE(frame->notes->Documents().empty());
}

// Print Setup sets up the frame's printer, from which every job starts.
TEST_F(ShellFrameTest, PrintSetupSetsUpTheJobsPrinter) {
    bool shown = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = dynamic_cast<QPageSetupDialog*>(QApplication::activeModalWidget());
        shown = dialog && dialog->printer() == &frame->Printer();
        if (dialog) {
            dialog->printer()->setPageOrientation(QPageLayout::Landscape);
            dialog->reject();
        }
    });
    ASSERT_TRUE(frame->RouteCommand(kFilePrintSetup));
    EXPECT_TRUE(shown);
    QPrinter job;
    frame->SetUpPrinter(job);
    EXPECT_EQ(job.pageLayout().orientation(), QPageLayout::Landscape);
}

// Closing asks about every modified document with the shell's own question, also in a program
// that adds nothing to it: Cancel keeps the window open; Yes saves a note to its path (one
// without a path cannot be saved here and stays); No lets it go.
TEST_F(ShellFrameTest, CloseAsksAboutEveryModifiedDocument) {
    const std::string path = WriteNote("Kept.note");
    ASSERT_NE(frame->notes->OpenDocumentFile(path), nullptr);
    frame->RouteCommand(kStamp);
    frame->RouteCommand(kFileNew);
    frame->RouteCommand(kFileNew);
    frame->RouteCommand(kStamp);
    ASSERT_EQ(frame->notes->Documents().size(), 3u);
    auto& kept = dynamic_cast<NoteDoc&>(*frame->notes->Documents()[0]);
    const std::string untitled = frame->notes->Documents()[2]->GetTitle();

    ui.QueueAnswer(platform::MsgResult::Cancel);
    QCloseEvent cancelled;
    QApplication::sendEvent(frame.get(), &cancelled);
    EXPECT_FALSE(cancelled.isAccepted());
    ASSERT_EQ(ui.Texts(), std::vector<std::string>{"Save changes to Kept.note?"});
    EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::YesNoCancel);
    EXPECT_EQ(frame->MdiClient()->subWindowList().size(), 3);

    // Yes saves the note with a path; the new one has none to save to and keeps the frame open.
    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::Yes);
    ui.QueueAnswer(platform::MsgResult::Yes);
    QCloseEvent unsaved;
    QApplication::sendEvent(frame.get(), &unsaved);
    EXPECT_FALSE(unsaved.isAccepted());
    EXPECT_EQ(kept.saved, std::vector<std::string>{path});
    EXPECT_FALSE(kept.IsModified());
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Save changes to Kept.note?",
                                                    "Save changes to " + untitled + "?"}));

    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::No);
    QCloseEvent closing;
    QApplication::sendEvent(frame.get(), &closing);
    EXPECT_TRUE(closing.isAccepted());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Save changes to " + untitled + "?"});
    EXPECT_TRUE(frame->MdiClient()->subWindowList().isEmpty());
}

// Window > Cascade lays the windows over each other one caption apart, all of one size and each
// wholly inside the area's visible part, however large they were and however many there are;
// the active one stays active and in front.
TEST_F(ShellFrameTest, CascadeKeepsEveryWindowInsideTheArea) {
    for (const int count : {3, 14}) {
        SCOPED_TRACE(count);
        while (frame->MdiClient()->subWindowList().size() < count)
            frame->RouteCommand(kFileNew);
        QMdiArea& area = *frame->MdiClient();
        const auto children = area.subWindowList(QMdiArea::CreationOrder);
        for (QMdiSubWindow* child : children)
            child->resize(area.viewport()->size());
        children[1]->showMaximized();
        area.setActiveSubWindow(children[count / 2]);
        QCoreApplication::processEvents();
        ASSERT_TRUE(frame->RouteCommand(kWindowCascade));
        QCoreApplication::processEvents();
        const QRect visible = area.viewport()->rect();
        std::set<int> steps;
        for (QMdiSubWindow* child : children) {
            EXPECT_FALSE(child->isMaximized());
            EXPECT_TRUE(visible.contains(child->geometry()))
                << child->windowTitle().toStdString() << " at " << child->geometry().y() << "+"
                << child->height() << " in " << visible.height();
            EXPECT_EQ(child->size(), children[0]->size());
            EXPECT_GE(child->height(), visible.height() / 2);
            EXPECT_EQ(child->x(), child->y());
            steps.insert(child->y());
        }
        EXPECT_GT(steps.size(), 2u);
        EXPECT_EQ(area.activeSubWindow(), children[count / 2]);
        EXPECT_EQ(area.subWindowList(QMdiArea::StackingOrder).back(), children[count / 2]);
    }
}

// The Window menu lists the windows by the titles they have now: a document saved under another
// name shows its new name there, as in its window's caption.
TEST_F(ShellFrameTest, TheWindowMenuFollowsTheWindowsTitles) {
    frame->RouteCommand(kFileNew);
    frame->RouteCommand(kFileNew);
    const auto children = frame->MdiClient()->subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(children.size(), 2);
    EXPECT_EQ(WindowEntries(), (QStringList{"&1 Note1", "&2 Note2"}));

    platform::Document& saved = *frame->notes->Documents()[1];
    saved.SetPathName(WriteNote("Saved.note")); // what Save As does
    EXPECT_EQ(WindowEntries(), (QStringList{"&1 Note1", "&2 Saved.note"}));
    EXPECT_EQ(children[1]->windowTitle(), QStringLiteral("Saved.note"));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Notes - Saved.note"));
}

// The program in the background, the user gone to another program or the window minimised: the
// area has no active window then, and the one that was active as the user left stays the frame's.
// Its commands are enabled and reach it, its menu stays, and the main title names it.
TEST_F(ShellFrameTest, TheWindowActiveAsTheUserLeftKeepsItsCommandsMenuAndTitle) {
    frame->RouteCommand(kFileNew);
    frame->RouteCommand(kFileNew);
    QMdiArea& area = *frame->MdiClient();
    const auto children = area.subWindowList(QMdiArea::CreationOrder);
    ASSERT_EQ(children.size(), 2);
    area.setActiveSubWindow(children[0]);
    platform::Document* left = shell::DocumentOf(children[0]);
    platform::Document* other = shell::DocumentOf(children[1]);
    const QStringList menus = MenuCaptions();
    ASSERT_EQ(menus.size(), 3);
    ASSERT_EQ(frame->windowTitle(), QStringLiteral("Notes - Note1"));

    const struct {
        const char* how;
        std::function<void()> leave;
    } leaves[] = {
        {"another program's window clicked", [] { testsupport::LeaveProgram(); }},
        {"minimised", [this] { frame->showMinimized(); }},
    };
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    for (const auto& l : leaves) {
        SCOPED_TRACE(l.how);
        ASSERT_EQ(area.activeSubWindow(), children[0]);
        l.leave();
        QApplication::processEvents();
        ASSERT_EQ(area.activeSubWindow(), nullptr) << "the area still has an active window";
        EXPECT_EQ(frame->CurrentDocument(), left);
        EXPECT_EQ(MenuCaptions(), menus); // the idle update ran
        EXPECT_EQ(frame->windowTitle(), QStringLiteral("Notes - Note1"));
        EXPECT_EQ(frame->ActiveTemplateId(), unsigned(kNoteMenu));
        EXPECT_TRUE(frame->HasHandler(kStamp)) << "the window's command is greyed";
        left->SetModifiedFlag(false);
        EXPECT_TRUE(frame->RouteCommand(kStamp));
        EXPECT_TRUE(left->IsModified());
        EXPECT_FALSE(other->IsModified());
        frame->showNormal();
        testsupport::ReturnToProgram(*frame);
    }
}

} // namespace
