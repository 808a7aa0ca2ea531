/*
 * Tests that the Velmora templates open script and image windows as MDI frames, keep each frame's
 * placement in the CVLDoc window records, and title frames from the view or the kind. They also
 * cover closing rules that depend on compile state, save prompts and the templates' closeScript
 * callback. The fixture registers label views under four view class names, so only those kinds can
 * open a view. Each test builds its own VelmoraTemplates over the fixture's area and registry,
 * opens views through Get(kind)->OpenView, then moves or closes the frames and checks
 * m_anWindowPos, m_anMaximized and m_anMinimized.
 */
#include "app/gui/shell_dialogs.h"
#include "app/gui/velmora_templates.h"
#include "link/dat_doc.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/view_services_fixture.h"
#include "views/reports/list_views.h"
#include "views/reports/register_report_views.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pq = platform::qt;

namespace {

// A QLabel that is also an MdiView and reports the class name it was built with. It stores the
// pointer, not a copy, so the name must outlive the view; the string literals used here do.
struct NamedView : QLabel, pq::MdiView {
    explicit NamedView(const char* name) : name_(name) {}
    const char* ViewClassName() const override { return name_; }
    const char* name_;
};

// A view with a title of its own.
struct CaptionView : NamedView {
    using NamedView::NamedView;
    // Titles the frame from the document's script name, so the cast assumes the view sits on a
    // CVLDoc. With the title Show.ksf the tests expect Cross Reference of Show.
    std::string FrameCaption() const override {
        return "Cross Reference of " + static_cast<CVLDoc*>(GetDocument())->GetScriptName();
    }
};

// Members are constructed after both bases, so the QMdiArea exists only after the QtAppFirst base
// has run.
struct Fixture : ::testing::Test, testsupport::QtAppFirst {
    Fixture() {
        // The area is 1000 by 700, so the 3000,2000 record in the first test lies outside it.
        area.resize(1000, 700);
        area.show();
        for (const char* name : {"CSeqListView", "CInputView", "CCompileView"})
            views.RegisterView(name, [name](platform::Document&, QWidget*) {
                auto* view = new NamedView(name);
                return pq::CreatedView{view, view};
            });
        // Only the cross reference gets a CaptionView, so only its frame carries a title of its
        // own.
        views.RegisterView("CXRefView", [](platform::Document&, QWidget*) {
            auto* view = new CaptionView("CXRefView");
            return pq::CreatedView{view, view};
        });
    }
    QMdiArea area;
    pq::ViewRegistry views;
};

TEST_F(Fixture, TableWindowsKeepTheirPlacementInTheScript) {
    VelmoraTemplates templates(area, views);
    CVLDoc doc;
    doc.SetTitle("Show.ksf");
    pq::FramedView* inputs = templates.Get(kInputKind)->OpenView(doc);
    ASSERT_NE(inputs, nullptr);
    QMdiSubWindow* frame = inputs->Frame();
    // The document has no record yet, so the frame opens at the inputs kind's default of 550 by
    // 400, titled Inputs of Show.
    EXPECT_EQ(frame->size(), QSize(550, 400)) << "a new script: the kind's default size";
    EXPECT_EQ(frame->windowTitle(), "Inputs of Show");

    // Geometry changes reach the record at once, stored as x, y, width, height.
    frame->setGeometry(200, 150, 420, 300);
    EXPECT_EQ(doc.m_anWindowPos[CVLDoc::kWinInput],
              (std::array<std::int32_t, 4>{200, 150, 420, 300}));
    // Maximising sets the flag but leaves the stored rectangle at the normal one, 200,150,420,300.
    frame->showMaximized();
    EXPECT_EQ(doc.m_anMaximized[CVLDoc::kWinInput], 1);
    EXPECT_EQ(doc.m_anWindowPos[CVLDoc::kWinInput][0], 200)
        << "maximised keeps the normal rectangle";
    frame->showNormal();
    frame->close();

    // The cross reference opens in the inputs frame class: it shares the inputs' record.
    pq::FramedView* xref = templates.Get(kXRefKind)->OpenView(doc);
    ASSERT_NE(xref, nullptr);
    // The cross reference reads the inputs' record, so it opens at the rectangle the inputs left.
    EXPECT_EQ(xref->Frame()->geometry(), QRect(200, 150, 420, 300));
    // Moving the cross reference rewrites the shared record, so the reopened inputs frame starts
    // at 10,20 with size 420 by 300.
    xref->Frame()->move(10, 20);
    xref->Frame()->close();
    pq::FramedView* again = templates.Get(kInputKind)->OpenView(doc);
    EXPECT_EQ(again->Frame()->geometry(), QRect(10, 20, 420, 300));

    // A record saved on a larger screen opens at the default position with its size.
    again->Frame()->close();
    doc.m_anWindowPos[CVLDoc::kWinInput] = {3000, 2000, 300, 200};
    pq::FramedView* moved = templates.Get(kInputKind)->OpenView(doc);
    EXPECT_EQ(moved->Frame()->size(), QSize(300, 200));
    // The size 300 by 200 is kept, and x below 200 shows the frame was not placed at the saved
    // 3000.
    EXPECT_LT(moved->Frame()->x(), 200);
}

// Frames sharing a record, open together: when one closes, the record is the placement of the
// one still on screen, which a save writes.
TEST_F(Fixture, ASharedRecordFollowsTheFrameThatStaysOpen) {
    VelmoraTemplates templates(area, views);
    CVLDoc doc;
    doc.SetTitle("Show.ksf");
    QMdiSubWindow* inputs = templates.Get(kInputKind)->OpenView(doc)->Frame();
    inputs->setGeometry(200, 150, 420, 300);
    QMdiSubWindow* xref = templates.Get(kXRefKind)->OpenView(doc)->Frame();
    xref->setGeometry(10, 20, 500, 260);
    // Both frames write the same record, so the last change wins: the cross reference's
    // 10,20,500,260.
    EXPECT_EQ(doc.m_anWindowPos[CVLDoc::kWinInput],
              (std::array<std::int32_t, 4>{10, 20, 500, 260}));
    xref->close();
    // When the cross reference closes, the record takes the placement of the inputs frame still on
    // screen.
    EXPECT_EQ(doc.m_anWindowPos[CVLDoc::kWinInput],
              (std::array<std::int32_t, 4>{200, 150, 420, 300}));
}

TEST_F(Fixture, FirstShowFollowsTheRecordOrTheActiveChildAndTheViewTitlesItsFrame) {
    VelmoraTemplates templates(area, views);
    CVLDoc doc;
    doc.SetTitle("Show.ksf");
    pq::FramedView* seq = templates.Get(kSequenceListKind)->OpenView(doc);
    QMdiSubWindow* sequences = seq->Frame();
    sequences->showMaximized();
    pq::FramedView* inputs = templates.Get(kInputKind)->OpenView(doc);
    // The new document has no inputs record, so the maximised active child decides the state.
    EXPECT_TRUE(inputs->Frame()->isMaximized()) << "the active child was maximised";
    inputs->Frame()->close();
    sequences->showNormal();

    // In the last case both flags are set and the frame shows minimised only.
    struct Case {
        bool maximised, minimised;
        bool shownMaximised, shownMinimised;
    } cases[] = {{false, false, false, false},
                 {true, false, true, false},
                 {false, true, false, true},
                 {true, true, false, true}};
    for (const Case& c : cases) {
        // Sequences is activated before each open, so the minimised case can prove the new frame
        // did not take activation.
        area.setActiveSubWindow(sequences);
        doc.m_anWindowPos[CVLDoc::kWinInput] = {30, 40, 300, 200};
        doc.m_anMaximized[CVLDoc::kWinInput] = c.maximised;
        doc.m_anMinimized[CVLDoc::kWinInput] = c.minimised;
        QMdiSubWindow* frame = templates.Get(kInputKind)->OpenView(doc)->Frame();
        EXPECT_EQ(frame->isMaximized(), c.shownMaximised) << c.maximised << c.minimised;
        EXPECT_EQ(frame->isMinimized(), c.shownMinimised) << c.maximised << c.minimised;
        if (c.minimised) {
            EXPECT_EQ(area.activeSubWindow(), sequences) << "minimised without activation";
        }
        frame->showNormal();
        // Whatever state it opened in, the normal rectangle is the record's 30,40,300,200.
        EXPECT_EQ(frame->geometry(), QRect(30, 40, 300, 200));
        frame->close();
    }

    // The cross reference shares the inputs' frame class but carries its own title.
    QMdiSubWindow* xref = templates.Get(kXRefKind)->OpenView(doc)->Frame();
    EXPECT_EQ(xref->windowTitle(), "Cross Reference of Show");
    area.setActiveSubWindow(sequences);
    // Switching activation away and back must not reset the view's own title.
    area.setActiveSubWindow(xref);
    EXPECT_EQ(xref->windowTitle(), "Cross Reference of Show") << "kept on every activation";
    EXPECT_EQ(templates.Get(kCompileViewKind)->OpenView(doc)->Frame()->windowTitle(),
              "Compile/Download of Show")
        << "a view without a title of its own: the kind's";
}

TEST_F(Fixture, TemplatesWithoutTheirViewsOpenNothing) {
    VelmoraTemplates templates(area, views);
    CVLDoc doc;
    // The templates hold 15 kinds; the four below have no registered view, so they open no frame
    // and add no view.
    ASSERT_EQ(templates.All().size(), 15u);
    for (const ViewKind* kind : {&kOutputKind, &kPortKind, &kEventEditorKind, &kTimelineKind})
        EXPECT_EQ(templates.Get(*kind)->OpenView(doc), nullptr) << kind->className;
    EXPECT_TRUE(area.subWindowList().empty());
    EXPECT_TRUE(doc.Views().empty());
}

TEST_F(Fixture, CompileWindowStaysOpenAndAbortsWhileItsCompileRuns) {
    VelmoraTemplates templates(area, views);
    CVLDoc doc;
    pq::FramedView* compile = templates.Get(kCompileViewKind)->OpenView(doc);
    ASSERT_NE(compile, nullptr);
    // Compile windows default to 790 by 500.
    EXPECT_EQ(compile->Frame()->size(), QSize(790, 500));
    doc.m_nCompileRunning = 1;
    // While a compile runs, close sets the abort flag and the view stays on the document.
    compile->Frame()->close();
    EXPECT_EQ(doc.m_nAbortRequested, 1);
    EXPECT_EQ(doc.Views().size(), 1u);
    doc.m_nCompileRunning = 0;
    // Once the compile has stopped, the same close goes through.
    compile->Frame()->close();
    EXPECT_TRUE(doc.Views().empty());
}

// A window of a script asks to save it only when it is the script's last window: the suite's
// question, naming the script by its title.
TEST_F(Fixture, AScriptWindowAsksToSaveOnlyWhenItIsTheLast) {
    // A bare view whose frame identity is the pointer given; the addresses of two ints stand for
    // two frames.
    struct FrameView : platform::View {
        explicit FrameView(const void* frame) : frame_(frame) {}
        const void* FrameId() const override { return frame_; }
        const void* frame_;
    };
    testing_support::ScriptedUi ui;
    CVLDoc doc;
    doc.SetTitle("Show.ksf");
    int frameA = 0, frameB = 0;
    FrameView list(&frameA), inputs(&frameB);
    doc.AddView(&list);
    doc.AddView(&inputs);
    doc.SetModifiedFlag(true);

    // Another frame still shows the script.
    EXPECT_TRUE(MayCloseScriptWindow(doc, &frameA));
    EXPECT_TRUE(ui.boxes.empty());

    // Two views of one frame: that frame is the last one.
    doc.RemoveView(&inputs);
    FrameView events(&frameA);
    doc.AddView(&events);
    ui.QueueAnswer(platform::MsgResult::Cancel);
    // Both remaining views share frameA, so it is the last frame; Cancel keeps it open.
    EXPECT_FALSE(MayCloseScriptWindow(doc, &frameA));
    ASSERT_EQ(ui.Texts(), std::vector<std::string>{"Save changes to Show.ksf?"});
    EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::YesNoCancel);
    ui.QueueAnswer(platform::MsgResult::No);
    // No allows the close without saving, so the document stays modified.
    EXPECT_TRUE(MayCloseScriptWindow(doc, &frameA));
    EXPECT_TRUE(doc.IsModified());

    // Not modified: no question.
    ui.Clear();
    doc.SetModifiedFlag(false);
    EXPECT_TRUE(MayCloseScriptWindow(doc, &frameA));
    EXPECT_TRUE(ui.boxes.empty());
    // The views are locals destroyed before the document, so they are removed to keep it from
    // holding pointers to them.
    doc.RemoveView(&list);
    doc.RemoveView(&events);
}

TEST_F(Fixture, ClosingTheSequenceListClosesTheScriptOnce) {
    VelmoraTemplates templates(area, views);
    testing_support::ScriptedUi ui;
    CVLDoc doc;
    doc.SetTitle("Show.ksf");
    int closes = 0;
    templates.closeScript = [&](CVLDoc& d) {
        ++closes;
        d.CloseAllFrames();
    };
    pq::FramedView* seq = templates.Get(kSequenceListKind)->OpenView(doc);
    templates.Get(kInputKind)->OpenView(doc);
    templates.Get(kCompileViewKind)->OpenView(doc);
    ASSERT_EQ(doc.Views().size(), 3u);
    doc.SetModifiedFlag(true);
    // Cancel stops the close before closeScript runs.
    ui.QueueAnswer(platform::MsgResult::Cancel);
    seq->Frame()->close();
    EXPECT_EQ(closes, 0);
    EXPECT_EQ(doc.Views().size(), 3u) << "kept open when the user says so";
    ui.QueueAnswer(platform::MsgResult::No);
    // With No, closeScript runs once; the frames it closes through CloseAllFrames ask nothing,
    // which leaves two boxes in total.
    seq->Frame()->close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(ui.boxes.size(), 2u) << "asked once per close, never by the other windows";
    EXPECT_TRUE(doc.Views().empty());
}

} // namespace

namespace {

TEST_F(Fixture, ScriptFramesForTheCoreTemplate) {
    VelmoraTemplates templates(area, views);
    // The frame factory works over the sequence list template, the script's own window.
    ScriptFrameFactory frames(*templates.Get(kSequenceListKind));
    CVLDoc doc;
    doc.SetTitle("Script1");
    ASSERT_TRUE(frames.CreateFrame(doc));
    ASSERT_EQ(doc.Views().size(), 1u);
    // InitialUpdateFrame shows the frame and makes it the active subwindow, read on the next line.
    frames.InitialUpdateFrame(doc, true);
    QMdiSubWindow* frame = area.activeSubWindow();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->windowTitle(), "Sequences of Script1");
    EXPECT_EQ(frame->size(), QSize(630, 230));
    // The script's own window shows the program's icon.
    EXPECT_EQ(frame->windowIcon().pixmap(16).toImage(), VelmoraIcon().pixmap(16).toImage());
    frames.DestroyFrames(doc);
    EXPECT_TRUE(doc.Views().empty());
    // DestroyFrames empties the views at once, but the subwindows leave the area only after
    // deferred deletes are delivered.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().empty());
}

TEST_F(Fixture, UploadDatFromUnitAsksTheRetrievalOfItsOwnImage) {
    std::vector<CDatDoc*> shown;
    testing_support::TestViewServices services;
    // The callback records only image documents that have a retrieval pending.
    RegisterReportViews(views, services, [&](CDatDoc& doc) {
        if (doc.RetrievePending())
            shown.push_back(&doc);
    });
    VelmoraTemplates templates(area, views);
    const std::string path = "/tmp/velmora_upload_test.dat";
    // A small binary file gives OpenDocumentFile an image to open.
    std::ofstream(path, std::ios::binary) << std::string("\x05\x00\x05", 3);
    platform::Document* opened = templates.Get(kImageKind)->OpenDocumentFile(path);
    ASSERT_NE(opened, nullptr);
    // The upload makes a new image document titled Script1.
    CDatDoc* uploaded = templates.UploadDatFromUnit();
    ASSERT_NE(uploaded, nullptr);
    EXPECT_EQ(uploaded->GetTitle(), "Script1");
    // The opened file is active again when the request comes: it still goes to the new image.
    opened->Views().front()->ActivateFrame();
    // Processing events delivers the retrieval request after the opened file became active again;
    // only the uploaded image must receive it.
    QApplication::processEvents();
    EXPECT_EQ(shown, std::vector<CDatDoc*>{uploaded}) << "an opened image never retrieves";
    std::filesystem::remove(path);
}

} // namespace

namespace {

// The owner of the scripts destroys the frames and the document from inside the sequence
// list's own close.
TEST_F(Fixture, ScriptDestroyedFromItsSequenceListsClose) {
    VelmoraTemplates templates(area, views);
    ScriptFrameFactory frames(*templates.Get(kSequenceListKind));
    // The document is held in a unique_ptr so the callback can destroy it from inside the close.
    auto doc = std::make_unique<CVLDoc>();
    templates.closeScript = [&](CVLDoc& d) {
        EXPECT_EQ(&d, doc.get());
        frames.DestroyFrames(d);
        doc.reset();
    };
    ASSERT_TRUE(frames.CreateFrame(*doc));
    frames.InitialUpdateFrame(*doc, true);
    templates.Get(kCompileViewKind)->OpenView(*doc);
    QMdiSubWindow* sequences = area.subWindowList().front();
    // Closing the sequence list calls closeScript, which destroys every frame and resets the
    // pointer.
    sequences->close();
    EXPECT_EQ(doc, nullptr);
    // The frames are deleted only when the deferred deletes run, after which the area is empty.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().empty());
}

} // namespace
