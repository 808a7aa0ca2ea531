// A script's windows in the real main window: the sequence list made through the script
// template, where its windows reopen, how they close, and what opening and New leave behind.
#include "app/gui/velmora_templates.h"
#include "app/gui/vl_resources.h"
#include "controls/commandbars/tool_bar.h"
#include "platform/qt/command_target.h"
#include "script/dialog_requests.h"
#include "tests/app/gui/main_window_fixture.h"
#include "views/sequences/seq_list/seq_list_view.h"

#include <QImage>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <utility>

namespace {

namespace fs = std::filesystem;
namespace pq = platform::qt;

struct ScriptWindows : guitest::MainWindowFixture {
    // The window must be exposed before any test reads the MDI viewport size or grabs a caption,
    // because both depend on the laid-out window.
    void SetUp() override {
        // The scripted services answer the frame's boxes.
        ASSERT_NO_FATAL_FAILURE(StartWindow([this](CVLFrame&) { ScriptUi(); }));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Each Open() in a test opens this same file, so a record written by SaveRecord or a save
        // is what the next Open in that test reads back.
        script_ = (install.Root() / "SCRIPTS/Fountain.ksf").string();
    }

    QMdiArea& Area() const { return *window->MdiArea(); }
    // This is the viewport size of the MDI area, the space child frames are placed and cut to.
    // Tests build their rectangles from it so they do not depend on the screen.
    QSize Usable() const { return Area().viewport()->size(); }
    CVLDoc* Open() {
        CVLDoc* doc = app.OpenDocumentFile(script_);
        // Processing events lets queued activation, placement and title updates finish before the
        // test inspects the frames.
        QCoreApplication::processEvents();
        return doc;
    }
    // Returns the frame of the first view of `doc` whose class name matches, or nullptr when the
    // document has no such view.
    static pq::MdiChildFrame* FrameOf(CVLDoc& doc, const char* viewClass) {
        for (platform::View* view : doc.Views())
            if (std::string_view(view->ViewClassName()) == viewClass)
                return dynamic_cast<pq::FramedView*>(view)->Frame();
        return nullptr;
    }
    void Close(CVLDoc* doc) {
        app.CloseDocument(doc);
        // Frames removed with deferred deletion are destroyed here, so subWindowList() and the
        // view counts reflect the close right away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Stores the sequence list's record in the script file and closes it.
    void SaveRecord(CVLDoc* doc, std::array<std::int32_t, 4> rect, bool max, bool min) {
        // The record is x, y, width, height, in the order the callers pass a QRect's parts.
        doc->m_anWindowPos[CVLDoc::kWinSequenceList] = rect;
        doc->m_anMaximized[CVLDoc::kWinSequenceList] = max;
        doc->m_anMinimized[CVLDoc::kWinSequenceList] = min;
        // An ASSERT inside a void helper returns only from the helper: on failure Close is skipped
        // and the calling test goes on.
        ASSERT_TRUE(doc->OnFileSave());
        Close(doc);
    }

    std::string script_;
};

TEST_F(ScriptWindows, SequenceListIsTheScriptTemplatesFrame) {
    // A Ctrl+T key with a command number of the test's own is stored under template id 3. The test
    // can then tell whether that table is put in front of the main window's keys.
    GVPAccel key;
    key.fVirt = GVPAccel::kVirtKey | GVPAccel::kControl;
    key.key = 'T';
    key.cmd = 32999;
    CGVPResources::Instance().SetAccelerators(3, {key});
    CVLDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    pq::MdiChildFrame* frame = FrameOf(*doc, "CSeqListView");
    ASSERT_NE(frame, nullptr);
    EXPECT_NE(dynamic_cast<CMDIChildRememberWnd*>(frame), nullptr);
    EXPECT_EQ(pq::MdiDocTemplate::OfFrame(frame), window->Templates().Get(kSequenceListKind));
    EXPECT_EQ(Area().activeSubWindow(), frame);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Sequences of Fountain"));
    EXPECT_EQ(frame->size(), QSize(630, 230));
    // Fountain has three sequences (see the upload test), so the list shows four rows: one per
    // sequence plus the empty last row.
    EXPECT_EQ(dynamic_cast<CSeqListView*>(frame->widget())->Cel()->GetRowCount(), 4);
    // The script's menu and its keys, ahead of the main window's own.
    EXPECT_EQ(window->ActiveTemplateId(), 3u);
    const GVPAcceleratorTable* keys = window->GetAccelerators();
    // More than one entry shows the main window's own keys still follow the script's key at the
    // front.
    ASSERT_GT(keys->size(), 1u);
    EXPECT_EQ(keys->front().cmd, 32999u);

    // The compiled image's window has neither.
    ASSERT_TRUE(window->RouteCommand(vl_ids::kCompileScript));
    ASSERT_TRUE(window->OpenFile((install.Root() / "SCRIPTS/Fountain.DAT").string()));
    EXPECT_EQ(window->ActiveTemplateId(), 6u);
    for (const GVPAccel& accel : *window->GetAccelerators())
        EXPECT_NE(accel.cmd, 32999u);
    // Saved under another name, the list takes the new name.
    Area().setActiveSubWindow(frame);
    scripted->QueueDialog([&](platform::DialogRequest& request) {
        // The cast relies on the next dialog being the Save As request. Returning true answers it
        // as if it had been confirmed with the new path.
        static_cast<CSaveAsDlg&>(request).path = (install.Root() / "SCRIPTS/Finale.ksf").string();
        return true;
    });
    ASSERT_TRUE(doc->OnFileSaveAs());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Sequences of Finale"));
    // The resources object is a single instance, so the test's key is removed to keep it out of
    // later tests.
    CGVPResources::Instance().SetAccelerators(3, {});
}

TEST_F(ScriptWindows, PlacementReopensAfterSaveAndReopen) {
    struct Case {
        const char* what;
        // `act` runs after the normal geometry is set, so the stored normal rectangle stays
        // `moved` underneath a maximised or minimised state.
        void (*act)(QMdiSubWindow&);
        bool maximised, minimised;
    } cases[] = {
        {"moved and sized", [](QMdiSubWindow&) {}, false, false},
        {"maximised", [](QMdiSubWindow& f) { f.showMaximized(); }, true, false},
        {"minimised", [](QMdiSubWindow& f) { f.showMinimized(); }, false, true},
    };
    const QRect moved(120, 60, 500, 300);
    for (const Case& c : cases) {
        CVLDoc* doc = Open();
        ASSERT_NE(doc, nullptr) << c.what;
        QMdiSubWindow* frame = FrameOf(*doc, "CSeqListView");
        // Restoring first makes setGeometry set the normal rectangle rather than a maximised or
        // minimised one.
        frame->showNormal();
        frame->setGeometry(moved);
        c.act(*frame);
        ASSERT_TRUE(doc->OnFileSave()) << c.what;
        Close(doc);
        // An empty area proves the reopen below builds a new frame from the stored record rather
        // than reusing the old one.
        ASSERT_TRUE(Area().subWindowList().empty()) << c.what;

        doc = Open();
        frame = FrameOf(*doc, "CSeqListView");
        EXPECT_EQ(frame->isMaximized(), c.maximised) << c.what;
        EXPECT_EQ(frame->isMinimized(), c.minimised) << c.what;
        // A maximised or minimised frame does not show its stored rectangle, so it is restored
        // before the geometry is compared.
        frame->showNormal();
        EXPECT_EQ(frame->geometry(), moved) << c.what;
        Close(doc);
    }
    // None of the three rounds raised a box, because each close followed a successful save.
    EXPECT_TRUE(scripted->boxes.empty());
}

TEST_F(ScriptWindows, RememberedRectangleIsCutOrMovedIntoTheWindow) {
    const QSize usable = Usable();
    struct Case {
        const char* what;
        QRect stored;
        // Worked example for "half outside": x runs from width-200 to width+200, so the frame is
        // cut to the 200 by 100 that lies inside, at the same origin. For "above and left": x
        // -100..200 and y -50..150 become 0..200 and 0..150.
        QRect expected; // null position: the default position
    } cases[] = {
        {"half outside: cut", QRect(usable.width() - 200, usable.height() - 100, 400, 300),
         QRect(usable.width() - 200, usable.height() - 100, 200, 100)},
        {"above and left: cut", QRect(-100, -50, 300, 200), QRect(0, 0, 200, 150)},
        {"entirely outside: default position, same size",
         QRect(usable.width() + 500, usable.height() + 400, 300, 200), QRect(0, 0, 300, 200)},
    };
    for (const Case& c : cases) {
        // Written as a normal, neither maximised nor minimised record, and closed, so the next
        // Open reads it.
        SaveRecord(Open(), {c.stored.x(), c.stored.y(), c.stored.width(), c.stored.height()}, false,
                   false);
        CVLDoc* doc = Open();
        auto* frame = dynamic_cast<pq::PlacementFrame*>(FrameOf(*doc, "CSeqListView"));
        ASSERT_NE(frame, nullptr);
        // The "entirely outside" case expects (0, 0), which holds only because this is the first
        // window; this line checks that premise.
        EXPECT_EQ(frame->DefaultRect().topLeft(), QPoint(0, 0)) << "the first window";
        EXPECT_EQ(frame->geometry(), c.expected) << c.what;
        Close(doc);
    }
}

TEST_F(ScriptWindows, HiddenToolbarGrowsTheUsableArea) {
    const int bottom = Usable().height();
    // The stored rectangle starts 50 px above the bottom and is 200 tall, so only 50 px fall
    // inside and the frame is cut to a height of 50.
    SaveRecord(Open(), {10, bottom - 50, 300, 200}, false, false);
    CVLDoc* doc = Open();
    EXPECT_EQ(FrameOf(*doc, "CSeqListView")->height(), 50);
    Close(doc);

    // Hidden from View > Toolbar: the bar's dock row goes with it.
    window->RouteCommand(vl_ids::kViewToolbar);
    EXPECT_FALSE(window->ToolBar()->IsVisible());
    // The gain is measured rather than fixed, since the height of the dock row depends on the
    // style in use.
    const int grown = Usable().height() - bottom;
    EXPECT_GT(grown, 0);
    doc = Open();
    // The same stored rectangle now has 50 px plus the freed rows inside, so the cut height grows
    // by exactly that much.
    EXPECT_EQ(FrameOf(*doc, "CSeqListView")->height(), 50 + grown);
    Close(doc);
}

// Pixels of a child's caption that differ from the caption's own colour at their height, in
// the left part (the icon and the title) and at the right end (the buttons): none in either
// when the caption is drawn empty.
std::pair<int, int> CaptionInk(QMdiSubWindow& frame) {
    // The caption band is the strip above the contents rectangle, so its height is taken from
    // contentsRect().top().
    const QImage picture = frame.grab().toImage();
    const int band = frame.contentsRect().top();
    // The right-most three band-heights of pixels count as the button part. For example, with a 20
    // px band on a 400 px grab, x from 340 on counts as buttons.
    const int buttons = 3 * band;
    std::pair<int, int> ink{0, 0};
    // Two rows at the top and bottom of the band and 4 px at each side are skipped, so border
    // pixels are not counted as ink.
    for (int y = 2; y < band - 2; ++y) {
        std::map<QRgb, int> counts;
        for (int x = 4; x < picture.width() - 4; ++x)
            ++counts[picture.pixel(x, y)];
        // Each row's background is its most frequent colour. On a tie the first colour in key
        // order wins, because only a strictly greater count replaces it.
        QRgb back = 0;
        int most = 0;
        for (const auto& [colour, count] : counts)
            if (count > most)
                back = colour, most = count;
        for (int x = 4; x < picture.width() - 4; ++x)
            if (picture.pixel(x, y) != back)
                ++(x < picture.width() - buttons ? ink.first : ink.second);
    }
    return ink;
}

// Tile and Minimise on a maximised window leave every window with its caption and buttons,
// inside the area.
TEST_F(ScriptWindows, MaximisedWindowTilesAndMinimisesAsAWholeWindow) {
    CVLDoc* doc = Open();
    ASSERT_NE(doc, nullptr);
    // Inputs and Outputs are opened so the tile has several children. Outputs, opened last, is the
    // active one the test checks.
    ASSERT_TRUE(window->RouteCommand(vl_ids::kInputs));
    ASSERT_TRUE(window->RouteCommand(vl_ids::kOutputs));
    // Three event rounds followed by the idle updater let the layout, caption and title changes
    // that follow a state change finish before the checks.
    auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        pq::IdleUpdater::Instance().RunNow();
    };
    settle();
    QMdiSubWindow* outputs = Area().activeSubWindow();
    ASSERT_NE(outputs, nullptr);
    ASSERT_EQ(outputs->windowTitle(), QStringLiteral("Outputs of Fountain"));
    const std::pair<int, int> shown = CaptionInk(*outputs);
    // This baseline of more than 20 ink pixels in each part of a normal caption gives the later
    // ink checks their meaning.
    ASSERT_GT(shown.first, 20);
    ASSERT_GT(shown.second, 20);
    outputs->showMaximized();
    settle();
    // While maximised the child has no caption band, and its title is shown in brackets in the
    // main window's title.
    EXPECT_EQ(outputs->contentsRect().top(), 0) << "no caption while maximised";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora - [Outputs of Fountain]"));

    ASSERT_TRUE(window->RouteCommand(vl_ids::kWindowTile));
    settle();
    const QRect area(QPoint(0, 0), Usable());
    EXPECT_EQ(Area().activeSubWindow(), outputs);
    for (QMdiSubWindow* child : Area().subWindowList()) {
        const std::string title = child->windowTitle().toStdString();
        EXPECT_TRUE(child->isVisible()) << title;
        EXPECT_FALSE(child->isMaximized()) << title;
        EXPECT_TRUE(area.contains(child->geometry())) << title;
        // A contents top below 10 px would mean the child came out of the tile without its caption
        // band.
        EXPECT_GT(child->contentsRect().top(), 10) << title;
        const std::pair<int, int> ink = CaptionInk(*child);
        EXPECT_GT(ink.first, 20) << title << ": the icon and title";
        EXPECT_GT(ink.second, 20) << title << ": the buttons";
    }
    // Once no child is maximised, the main window's title drops the bracketed child title.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora"));

    // Minimised from maximised: a caption in the area, at its own height.
    outputs->showMaximized();
    settle();
    outputs->showMinimized();
    settle();
    EXPECT_TRUE(outputs->isMinimized());
    EXPECT_TRUE(outputs->isVisible());
    EXPECT_TRUE(area.contains(outputs->geometry()))
        << outputs->geometry().x() << "," << outputs->geometry().y();
    EXPECT_GT(outputs->height(), 10);
    EXPECT_GT(outputs->width(), 100);
    // Only the icon and title part is checked while minimised. The button part is checked after
    // restoring.
    EXPECT_GT(CaptionInk(*outputs).first, 20);
    outputs->showNormal();
    settle();
    EXPECT_GT(CaptionInk(*outputs).second, 20);
}

TEST_F(ScriptWindows, NothingClosesTheScriptWhileItsCompileRuns) {
    CVLDoc* doc = Open();
    ASSERT_TRUE(window->RouteCommand(vl_ids::kCompileScript));
    QMdiSubWindow* compile = FrameOf(*doc, "CCompileView");
    QMdiSubWindow* sequences = FrameOf(*doc, "CSeqListView");
    ASSERT_NE(compile, nullptr);
    // The running flag is set directly, so every close below must be refused and must raise the
    // abort request instead.
    doc->m_nCompileRunning = 1;
    const std::pair<const char*, std::function<void()>> closes[] = {
        {"compile window", [&] { compile->close(); }},
        {"sequence list", [&] { sequences->close(); }},
        {"File Close", [&] { app.CloseDocument(doc); }},
        {"the program", [&] { window->close(); }},
    };
    for (const auto& [what, close] : closes) {
        // The abort flag is reset before each attempt, so each one's request is checked on its
        // own.
        doc->m_nAbortRequested = 0;
        close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(doc->m_nAbortRequested, 1) << what;
        // ASSERT stops the loop if the document was closed, because later attempts use `doc`.
        ASSERT_EQ(app.ScriptTemplate()->Documents().size(), 1u) << what;
        // Two views remain: the sequence list and the compile window.
        EXPECT_EQ(doc->Views().size(), 2u) << what;
        EXPECT_TRUE(window->isVisible()) << what;
    }
    doc->m_nCompileRunning = 0;
    compile->close();
    // With the flag cleared, closing the compile window removes only its own view.
    EXPECT_EQ(doc->Views().size(), 1u) << "closes normally once the compile is over";
    EXPECT_TRUE(scripted->boxes.empty());
}

TEST_F(ScriptWindows, SequenceListClosesEveryWindowOfItsScriptAndAsksOnce) {
    CVLDoc* doc = Open();
    ASSERT_TRUE(window->RouteCommand(vl_ids::kCompileScript));
    ASSERT_EQ(doc->Views().size(), 2u);
    // Marking the script modified makes closing the list ask whether to save.
    doc->SetModifiedFlag(true);
    QMdiSubWindow* sequences = FrameOf(*doc, "CSeqListView");

    scripted->QueueAnswer(platform::MsgResult::Cancel);
    sequences->close();
    EXPECT_EQ(scripted->Texts(), std::vector<std::string>{"Save changes to Fountain.ksf?"});
    // Cancel refuses the close, so both views and both frames stay.
    EXPECT_EQ(doc->Views().size(), 2u) << "Cancel keeps every window";
    EXPECT_EQ(Area().subWindowList().size(), 2);

    scripted->QueueAnswer(platform::MsgResult::No);
    sequences->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The count is cumulative: two boxes for two closes. Closing two windows asked only once.
    EXPECT_EQ(scripted->boxes.size(), 2u) << "one question per close";
    EXPECT_TRUE(app.ScriptTemplate()->Documents().empty());
    EXPECT_TRUE(Area().subWindowList().empty());

    // Another window closes alone; the last one takes the script with it.
    doc = Open();
    ASSERT_TRUE(window->RouteCommand(vl_ids::kCompileScript));
    // Closing the compile window alone asks nothing, since it is not the script's last window.
    FrameOf(*doc, "CCompileView")->close();
    EXPECT_EQ(doc->Views().size(), 1u);
    EXPECT_EQ(scripted->boxes.size(), 2u);
}

TEST_F(ScriptWindows, FileThatDoesNotOpenLeavesNoWindow) {
    const fs::path broken = install.Root() / "SCRIPTS/Broken.ksf";
    // Missing.ksf is never written; Broken.ksf names a product that does not exist. Each path is a
    // different way to fail.
    std::ofstream(broken) << "[Unit]\r\nProduct=NoSuchProduct\r\n";
    for (const fs::path& path : {install.Root() / "SCRIPTS/Missing.ksf", broken}) {
        // Boxes are cleared before each path, so the "says why" check belongs to that path alone.
        scripted->Clear();
        EXPECT_EQ(app.OpenDocumentFile(path.string()), nullptr) << path;
        EXPECT_FALSE(scripted->boxes.empty()) << "the script says why";
        EXPECT_TRUE(Area().subWindowList().empty()) << path;
        EXPECT_TRUE(app.ScriptTemplate()->Documents().empty()) << path;
    }
    // The failed opens left the untitled counter at zero.
    EXPECT_EQ(app.ScriptTemplate()->UntitledCount(), 0u);
}

TEST_F(ScriptWindows, NewScriptsAreNumberedAndACancelledOneUsesNoNumber) {
    // Queues a New Script answer that picks a product and returns `ok`; false acts as a cancel.
    auto answer = [this](bool ok) {
        scripted->QueueDialog([ok](platform::DialogRequest& request) {
            static_cast<CNewScriptDlg&>(request).product = "Harnel16";
            return ok;
        });
    };
    std::vector<QString> titles;
    // The second New is cancelled and returns null. The three that succeed are still numbered 1,
    // 2, 3 with no gap.
    for (bool ok : {true, false, true, true}) {
        answer(ok);
        if (CVLDoc* doc = app.OnFileNew())
            titles.push_back(FrameOf(*doc, "CSeqListView")->windowTitle());
    }
    EXPECT_EQ(titles, (std::vector<QString>{"Sequences of Script1", "Sequences of Script2",
                                            "Sequences of Script3"}));
    EXPECT_EQ(Area().subWindowList().size(), 3) << "the cancelled one left no window";
}

} // namespace
