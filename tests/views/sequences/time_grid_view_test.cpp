// The timeline's event grid: the event editor whose every change the graphical timeline beside
// it shows, the timeline's selection and drags followed, and Print Grid of both grids.
#include "tests/support/pdf_text.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/view_services_fixture.h"
#include "tests/views/sequences/event_fixtures.h"
#include "views/common/update_hints.h"
#include "views/sequences/event_editor/event_dialog_requests.h"
#include "views/sequences/timeline/time_grid_view.h"
#include "views/sequences/timeline/timeline_view.h"

#include <QApplication>
#include <QClipboard>
#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::ScriptedUi;

struct TimeGridTest : ::testing::Test, testsupport::QtAppFirst {
    TimeGridTest() {
        services.settings.timecodeStartAdded = false;
        services.settings.alwaysPopupEventList = false;
        for (const char* time : {"00:01.00", "00:02.00", "00:05.00"}) {
            auto event = std::make_unique<CEvnt>();
            event->m_strTime = time;
            event->m_strLabel = std::string("L") + time[4];
            Intro().m_poEventList.push_back(std::move(event));
        }
    }
    ~TimeGridTest() override {
        for (auto& view : views)
            doc->RemoveView(view.get());
        if (timeline)
            doc->RemoveView(timeline.get());
    }
    CSeq& Intro() { return *doc->m_poSeqList[0]; }
    CSeq& Show() { return *doc->m_poSeqList[1]; }
    template <typename View = CVwTimeGrid> View& Open(CSeq& sequence) {
        doc->m_posCurrentSeq = &sequence;
        views.push_back(std::make_unique<View>(*doc, services));
        auto& view = static_cast<View&>(*views.back());
        doc->AddView(&view);
        view.OnInitialUpdate();
        view.resize(900, 300);
        return view;
    }
    std::string Cell(CEvntView& view, int column, int row) {
        const char* text = view.Cel().ReadCellText(column, row);
        return text ? text : "";
    }
    // The graphical timeline of the sequence, beside the grid.
    CVwTimeline& OpenTimeline(CSeq& sequence) {
        doc->m_posCurrentSeq = &sequence;
        timeline = std::make_unique<CVwTimeline>(*doc, services);
        doc->AddView(timeline.get());
        timeline->OnInitialUpdate();
        timeline->resize(300, 300);
        return *timeline;
    }
    void Click(CVwTimeline& view, int box, Qt::KeyboardModifiers modifiers = {}) {
        const auto& r = view.Boxes()[std::size_t(box)].m_rcBox;
        view.OnLButtonDown({(r.left + r.right) / 2, r.top + 7}, modifiers);
        view.OnLButtonUp({});
    }
    std::vector<std::string> Times() {
        std::vector<std::string> times;
        for (const auto& event : Intro().m_poEventList)
            times.push_back(event->m_strTime);
        return times;
    }

    ScriptedUi ui;
    eventtest::FixtureServices app;
    std::unique_ptr<CVLDoc> doc = eventtest::MakeScript(app);
    testing_support::TestViewServices services;
    std::vector<std::unique_ptr<CEvntView>> views;
    std::unique_ptr<CVwTimeline> timeline;
};

TEST_F(TimeGridTest, EveryChangeShowsOnTheTimelineAndTheEventEditor) {
    CVwTimeGrid& grid = Open(Intro());
    CEvntView& editor = Open<CEvntView>(Intro());
    CVwTimeline& line = OpenTimeline(Intro());
    EXPECT_STREQ(grid.ViewClassName(), "CVwTimeGrid");
    EXPECT_EQ(grid.ShownSequence(), &Intro());
    // Each change of the list rebuilds the timeline once; a text changed in place redraws its
    // box alone.
    int rebuilds = line.Rebuilds();
    const auto rebuiltOnce = [&] {
        const bool once = line.Rebuilds() == rebuilds + 1;
        rebuilds = line.Rebuilds();
        return once;
    };
    const auto notRebuilt = [&] { return line.Rebuilds() == rebuilds; };

    // Insert below 00:02.00: the order check raises the new event; its box is selected.
    grid.Cel().MoveActiveCell(2, 2);
    grid.OnCommand(vl_ids::kInsertEvent);
    EXPECT_EQ(Times(), (std::vector<std::string>{"00:01.00", "00:02.00", "00:02.00", "00:05.00"}));
    EXPECT_TRUE(rebuiltOnce());
    EXPECT_EQ(line.Boxes().size(), 4u);
    EXPECT_EQ(line.Selection(), std::vector<int>{2});
    EXPECT_EQ(editor.Cel().GetRowCount(), 5);

    // An accepted in-place edit: the event editor shows it too.
    std::string text = "Go";
    EXPECT_TRUE(grid.Cel().AllowEditFinish(1, 0, nullptr, text, false));
    EXPECT_TRUE(notRebuilt());
    EXPECT_EQ(line.Selection(), std::vector<int>{2});
    EXPECT_EQ(Cell(editor, 1, 0), "Go");

    // The skip mark: the timeline selects the event's box.
    grid.Cel().NotifyCellLeftClick(0, 1, 1, {}, {}, 0);
    EXPECT_TRUE(notRebuilt());
    EXPECT_EQ(line.Selection(), std::vector<int>{1});
    EXPECT_EQ(Cell(editor, 0, 1), "*");

    // The event picked in the Event column's list names the box.
    ui.QueueDialog([](platform::DialogRequest& request) {
        dynamic_cast<EventsListRequest&>(request).event->m_strEvent = "On";
        return true;
    });
    grid.Cel().MoveActiveCell(3, 0);
    grid.Cel().BuildPopupMenu(3, 0, 1);
    services.settings.alwaysPopupEventList = true;
    int enter = '\r';
    grid.Cel().NotifyCharTyped(enter, 0);
    services.settings.alwaysPopupEventList = false;
    EXPECT_EQ(Intro().m_poEventList[0]->m_strEvent, "On");
    EXPECT_TRUE(notRebuilt());
    EXPECT_EQ(line.Boxes()[0].m_strLabel.substr(0, 2), "On");

    // Copy marks the script; it changes no box.
    Click(line, 3);
    rebuilds = line.Rebuilds();
    doc->SetModifiedFlag(false);
    grid.Cel().MoveActiveCell(1, 0);
    grid.Cel().SelectOneCell(1, 0);
    grid.OnCommand(vl_ids::kEditCopy);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(notRebuilt());

    // Paste: the first pasted event's box is selected.
    grid.Cel().MoveActiveCell(1, 4);
    grid.Cel().SelectOneCell(1, 4);
    grid.OnCommand(vl_ids::kEditPaste);
    ASSERT_EQ(Intro().m_poEventList.size(), 5u);
    EXPECT_TRUE(rebuiltOnce());
    EXPECT_EQ(line.Boxes().size(), 5u);
    EXPECT_EQ(line.Selection(), std::vector<int>{4});
    EXPECT_EQ(Cell(editor, 1, 4), "Go");

    // Cut and Delete: no box selected.
    grid.Cel().MoveActiveCell(1, 4);
    grid.Cel().SelectOneCell(1, 4);
    grid.OnCommand(vl_ids::kEditCut);
    EXPECT_TRUE(rebuiltOnce());
    EXPECT_EQ(line.Boxes().size(), 4u);
    EXPECT_TRUE(line.Selection().empty());
    grid.Cel().MoveActiveCell(1, 3);
    grid.Cel().SelectOneCell(1, 3);
    ui.QueueAnswer(platform::MsgResult::Ok);
    grid.OnCommand(vl_ids::kDeleteEvents);
    EXPECT_TRUE(rebuiltOnce());
    EXPECT_EQ(Intro().m_poEventList.size(), 3u);
    EXPECT_EQ(line.Boxes().size(), 3u);
    EXPECT_EQ(editor.Cel().GetRowCount(), 4);
}

TEST_F(TimeGridTest, InsertInTheEventEditorKeepsItsOrder) {
    CEvntView& editor = Open<CEvntView>(Intro());
    CVwTimeline& line = OpenTimeline(Intro());
    editor.Cel().MoveActiveCell(2, 2);
    editor.OnCommand(vl_ids::kInsertEvent);
    EXPECT_EQ(Intro().m_poEventList[2]->m_strTime, "00:00.00");
    // The timeline shows the new event, unselected.
    EXPECT_EQ(line.Boxes().size(), 4u);
    EXPECT_TRUE(line.Selection().empty());
}

TEST_F(TimeGridTest, FollowsTheTimelinesSelectionDragsAndPastes) {
    CVwTimeGrid& grid = Open(Intro());
    CEvntView& editor = Open<CEvntView>(Intro());
    CVwTimeline& line = OpenTimeline(Intro());
    EventCel& cel = grid.Cel();
    using What = hints::EventsChanged::What;

    // Clicked boxes: their rows selected whole, the last clicked one active.
    Click(line, 2);
    Click(line, 0, Qt::ControlModifier);
    EXPECT_EQ(cel.GetActiveRow(), 0);
    for (int column = 0; column < EventCel::kColumns; ++column) {
        EXPECT_TRUE(cel.IsCellSelected(column, 0, nullptr));
        EXPECT_TRUE(cel.IsCellSelected(column, 2, nullptr));
        EXPECT_FALSE(cel.IsCellSelected(column, 1, nullptr));
    }
    // No selected event clears the selection and leaves the active row.
    hints::SendEventsChanged(*doc, Intro(), What::kSelection);
    EXPECT_FALSE(cel.IsCellSelected(1, 2, nullptr));
    EXPECT_EQ(cel.GetActiveRow(), 0);

    // A hint of another sequence changes nothing.
    const int events[] = {2};
    hints::SendEventsChanged(*doc, Show(), What::kSelection, events);
    EXPECT_FALSE(cel.IsCellSelected(1, 2, nullptr));
    Intro().m_poEventList[0]->m_strTime = "00:09.00";
    Intro().SortEventsByTime(doc->GetFrameRate());
    hints::SendEventsChanged(*doc, Show(), What::kTimes);
    EXPECT_EQ(Cell(grid, 1, 0), "L1");

    // Times moved on the timeline: the grid rebuilt, the active cell at the first row; the
    // event editor shows the new order too.
    cel.MoveActiveCell(3, 2);
    hints::SendEventsChanged(*doc, Intro(), What::kTimes);
    EXPECT_EQ(Times(), (std::vector<std::string>{"00:02.00", "00:05.00", "00:09.00"}));
    EXPECT_EQ(Cell(grid, 1, 0), "L2");
    EXPECT_EQ(Cell(grid, 2, 2), "00:09.00");
    EXPECT_EQ(cel.GetActiveRow(), 0);
    EXPECT_EQ(cel.GetActiveColumn(), 0);
    EXPECT_EQ(Cell(editor, 1, 0), "L2");

    // Events deleted on the timeline: the grid loses the row.
    Click(line, 2);
    ui.QueueAnswer(platform::MsgResult::Ok);
    line.OnDeleteEvents();
    EXPECT_EQ(cel.GetRowCount(), 3);
    EXPECT_EQ(editor.Cel().GetRowCount(), 3);
}

TEST_F(TimeGridTest, TruncatesAt2997AndFitsNoColumns) {
    doc->m_wFrameRate = 2; // 29.97
    CVwTimeGrid& grid = Open(Intro());
    const int width = grid.Cel().GetColumnWidth(8);
    grid.OnCommand(vl_ids::kAutoSizeColumns);
    EXPECT_EQ(grid.Cel().GetColumnWidth(8), width);

    // 00:01.00 at 29.97 is 29.97 frames: the twin adds 29 where the event editor adds 30.
    for (bool twin : {true, false}) {
        Intro().m_poEventList[0]->m_strTime = "00:00.00";
        CEvntView& view = twin ? static_cast<CEvntView&>(grid) : Open<CEvntView>(Intro());
        ui.QueueDialog([](platform::DialogRequest& request) {
            auto& wizard = dynamic_cast<TimeWizardRequest&>(request);
            wizard.choice = 0;
            wizard.firstText = "00:01.00";
            return true;
        });
        view.Cel().MoveActiveCell(2, 0);
        view.Cel().SelectOneCell(2, 0);
        view.Cel().BuildPopupMenu(2, 0, 1);
        view.Cel().OnCommand(520);
        EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, twin ? "00:00.29" : "00:01.00");
    }
}

TEST_F(TimeGridTest, PrintGridOfBothGridsWithAnEmptySubtitle) {
    QTemporaryDir dir;
    const std::string pdf = dir.filePath("grid.pdf").toStdString();
    services.printing.askPrinter = [&](QPrinter& printer, QWidget*, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    services.printing.askPrintGrid = [](QWidget*) { return 100; };
    Intro().m_poEventList[1]->m_strComment = "printed remark";
    for (bool twin : {false, true}) {
        SCOPED_TRACE(twin ? "timeline grid" : "event editor");
        std::remove(pdf.c_str());
        CEvntView& view = twin ? static_cast<CEvntView&>(Open(Intro())) : Open<CEvntView>(Intro());
        view.OnCommand(vl_ids::kPrintGrid);
        const std::string text = testing_support::PdfText(pdf);
        EXPECT_NE(text.find("Show"), std::string::npos) << text;
        EXPECT_NE(text.find("printed remark"), std::string::npos);
        EXPECT_NE(text.find("00:05.00"), std::string::npos);
    }
}

} // namespace
