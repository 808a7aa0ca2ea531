// The timeline frame with its real panes in the main window: opened from an event editor by
// Timeline (32915) and from the sequence list by route B, the timeline reaching its grid
// through the frame, and the frame closing once when the sequence list deletes or cuts
// its sequence.
#include "controls/commandbars/command_bar.h"
#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/control_combo_edit.h"
#include "controls/commandbars/controls.h"
#include "platform/qt/command_target.h"
#include "script/time_conversions.h"
#include "script/view_kind.h"
#include "tests/app/gui/main_window_fixture.h"
#include "tests/support/scripted_ui.h"
#include "views/common/update_hints.h"
#include "views/sequences/event_editor/event_view.h"
#include "views/sequences/frames/event_frames.h"
#include "views/sequences/seq_list/seq_list_view.h"
#include "views/sequences/timeline/time_grid_view.h"
#include "views/sequences/timeline/timeline_view.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>
#include <string>

namespace {

using namespace vl_ids;

struct TimelineFrame : guitest::MainWindowFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindow({}, true));
        doc = OpenScript();
        ASSERT_NE(doc, nullptr);
        seq = doc->m_poSeqList.back().get(); // Fountain_Show, its events in order
    }
    // Opens the timeline frame of `seq`: its frame, picture and grid.
    void OpenTimeline() {
        doc->m_posCurrentSeq = seq;
        ASSERT_NE(window->Services().OpenNewView(*doc, kTimelineKind), nullptr);
        QTest::qWait(10);
        timelineFrame = Find<CFrTimeline>();
        timeline = Find<CVwTimeline>();
        timeGrid = Find<CVwTimeGrid>();
        ASSERT_NE(timelineFrame, nullptr);
        ASSERT_NE(timeline, nullptr);
        ASSERT_NE(timeGrid, nullptr);
    }
    CFrTimeline* timelineFrame = nullptr;
    CVwTimeline* timeline = nullptr;
    CVwTimeGrid* timeGrid = nullptr;

    template <typename T> T* Find() const {
        for (QWidget* w : window->MdiArea()->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<T*>(w))
                return found;
        return nullptr;
    }
    int TimelineFrames() const {
        int frames = 0;
        for (QWidget* w : window->MdiArea()->findChildren<QWidget*>())
            frames += dynamic_cast<CFrTimeline*>(w) != nullptr;
        return frames;
    }
    CSeqListView* SeqList() const {
        for (platform::View* view : doc->Views())
            if (auto* list = dynamic_cast<CSeqListView*>(view))
                return list;
        return nullptr;
    }

    CVLDoc* doc = nullptr;
    CSeq* seq = nullptr;
};

TEST_F(TimelineFrame, OpenedByTimelineWithPanesThatFindEachOther) {
    testing_support::ScriptedUi ui; // after the window's own
    window->Services().OpenView(*doc, kEventEditorKind, seq);
    auto* bars = Find<CEvntMDIChildWnd>();
    ASSERT_NE(bars, nullptr);
    bars->RouteCommand(kTimeline);
    QTest::qWait(10);
    ASSERT_EQ(TimelineFrames(), 1);
    auto* timeline = Find<CVwTimeline>();
    auto* grid = Find<CVwTimeGrid>();
    ASSERT_NE(timeline, nullptr);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(timeline->ShownSequence(), seq);
    EXPECT_EQ(grid->ShownSequence(), seq);
    EXPECT_EQ(timeline->GridPane(), grid);
    EXPECT_EQ(timeline->Boxes().size(), seq->m_poEventList.size());

    // Copy in the pane is carried out by the grid on the rows the pane selected.
    const auto& box = timeline->Boxes()[4].m_rcBox;
    const QPoint fifth((box.left + box.right) / 2, box.top + 7); // the boxes are rebuilt
    timeline->OnLButtonDown(fifth, {});
    timeline->OnLButtonUp({});
    doc->SetModifiedFlag(false);
    QApplication::clipboard()->clear();
    timeline->OnCommand(kEditCopy);
    QTest::qWait(10);
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("VelmoraEvents"));
    EXPECT_TRUE(doc->IsModified());

    // Insert goes to the grid at once; the timeline selects the new event's box.
    const std::size_t events = seq->m_poEventList.size();
    timeline->OnLButtonDown(fifth, {});
    timeline->OnLButtonUp({});
    timeline->OnCommand(kInsertEvent);
    EXPECT_EQ(seq->m_poEventList.size(), events + 1);
    EXPECT_EQ(timeline->Boxes().size(), events + 1);
    EXPECT_EQ(timeline->Selection(), std::vector<int>{4});
    EXPECT_EQ(grid->Cel().GetRowCount(), int(events) + 2);

    // The sequence list deletes the sequence: the frame closes, once.
    CSeqListView* list = SeqList();
    ASSERT_NE(list, nullptr);
    const int row = int(doc->m_poSeqList.size()) - 1;
    list->Cel()->MoveActiveCell(2, row);
    list->Cel()->SelectOneCell(2, row);
    ui.QueueAnswer(platform::MsgResult::Ok);
    list->OnDeleteSequences();
    QTest::qWait(20);
    EXPECT_EQ(TimelineFrames(), 0);
    EXPECT_EQ(Find<CVwTimeline>(), nullptr);
}

// "->" and "<-" on the frame's bar and Down and Up in the pane move the clicked event to the
// frame next to the one its time runs at, at every frame rate: at 29.97 a time text counts 30
// frames to the second, so the text written is the one that runs at that frame. A nudge that
// moves nothing marks nothing.
TEST_F(TimelineFrame, ANudgeMovesOneFrameAtEveryFrameRate) {
    testing_support::ScriptedUi ui;
    ASSERT_NO_FATAL_FAILURE(OpenTimeline());
    CFrTimeline* frame = timelineFrame;
    enum How { Down, Up, Add, Subtract };
    struct Case {
        std::uint16_t rate; // the script's code: 0 24, 1 25, 2 29.97, 3 30
        int event;          // 0 sits at 00:00.00, 15 is the last
        const char* from;
        How how;
        const char* to;
    } cases[] = {
        {0, 5, "00:05.00", Down, "00:05.01"},
        {0, 5, "00:05.00", Subtract, "00:04.23"},
        {1, 5, "00:05.00", Add, "00:05.01"},
        {1, 5, "00:05.00", Up, "00:04.24"},
        {2, 5, "00:05.00", Down, "00:05.01"},
        {2, 5, "00:05.00", Up, "00:04.29"},
        {2, 5, "00:05.00", Add, "00:05.01"},
        {2, 5, "00:05.00", Subtract, "00:04.29"},
        {2, 5, "00:05.01", Up, "00:05.00"},
        {3, 5, "00:05.00", Down, "00:05.01"},
        {3, 5, "00:05.00", Subtract, "00:04.29"},
        // 00:16.29 and 00:17.00 both run at frame 509 at 29.97; 00:16.29 at 508 is not
        // 00:16.29, which the plain frames-to-text conversion writes for it.
        {2, 5, "00:16.29", Add, "00:17.01"},
        {2, 5, "00:17.00", Up, "00:16.28"},
        {3, 0, "00:00.00", Up, "00:00.00"},
        {2, 0, "00:00.00", Subtract, "00:00.00"},
        {2, 15, "36:26.20", Down, "36:26.20"}, // the last time at 29.97: 36:26.21 is too late
        {3, 15, "36:24.15", Add, "36:24.15"},
    };
    for (const Case& c : cases) {
        const std::string name = std::to_string(c.rate) + " " + c.from + " to " + c.to;
        doc->m_wFrameRate = c.rate;
        CEvnt& event = *seq->m_poEventList[std::size_t(c.event)];
        event.m_strTime = c.from;
        hints::SendTimeDisplay(*doc); // the boxes read the sequence again
        const auto& r = timeline->Boxes()[std::size_t(c.event)].m_rcBox;
        QTest::mouseClick(&timeline->Canvas(), Qt::LeftButton, {},
                          QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        ASSERT_EQ(timeline->Selection(), std::vector<int>{c.event}) << name;
        doc->SetModifiedFlag(false);
        switch (c.how) {
        case Down:
        case Up:
            QTest::keyClick(&timeline->Canvas(), c.how == Down ? Qt::Key_Down : Qt::Key_Up);
            break;
        case Add:
        case Subtract:
            frame->RouteCommand(c.how == Add ? kAddFrame : kSubtractFrame);
            break;
        }
        EXPECT_EQ(event.m_strTime, c.to) << name;
        const double rate = doc->GetFrameRate();
        const long long moved = EventTimeFrame(c.to, rate) - EventTimeFrame(c.from, rate);
        const bool later = c.how == Down || c.how == Add;
        if (std::string(c.from) != c.to)
            EXPECT_EQ(moved, later ? 1 : -1) << name;
        EXPECT_EQ(doc->IsModified(), std::string(c.from) != c.to) << name;
        EXPECT_EQ(timeline->Selection(), std::vector<int>{c.event}) << name;
    }
}

// Boxes dragged together keep the frames between their events at 29.97, where a time text
// and its frame count part by a fraction.
TEST_F(TimelineFrame, DraggedEventsKeepTheirDistanceInFrames) {
    testing_support::ScriptedUi ui;
    doc->m_wFrameRate = 2;
    CEvnt& near = *seq->m_poEventList[4];
    CEvnt& far = *seq->m_poEventList[5];
    near.m_strTime = "00:00.10"; // frame 10
    far.m_strTime = "00:05.00";  // 149.85 frames: runs at 150
    ASSERT_NO_FATAL_FAILURE(OpenTimeline());
    const auto centre = [&](int box) {
        const auto& r = timeline->Boxes()[std::size_t(box)].m_rcBox;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    QWidget& canvas = timeline->Canvas();
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, centre(4));
    const QPoint from = centre(5);
    QTest::mousePress(&canvas, Qt::LeftButton, Qt::ControlModifier, from);
    QTest::mouseMove(&canvas, from + QPoint(0, 20));
    QTest::mouseRelease(&canvas, Qt::LeftButton, Qt::ControlModifier, from + QPoint(0, 20));
    const double rate = doc->GetFrameRate();
    ASSERT_NE(far.m_strTime, "00:05.00");
    EXPECT_EQ(EventTimeFrame(far.m_strTime, rate) - EventTimeFrame(near.m_strTime, rate), 140)
        << near.m_strTime << " and " << far.m_strTime;
}

// The pane opens as wide as its picture: every lane of boxes in view beside the axis, and the
// grid keeps the rest of the frame.
TEST_F(TimelineFrame, OpensWideEnoughForEveryLane) {
    testing_support::ScriptedUi ui;
    ASSERT_NO_FATAL_FAILURE(OpenTimeline());
    CVwTimeGrid* grid = timeGrid;
    int right = 0;
    for (const CEventBoxOb& box : timeline->Boxes().Boxes())
        right = std::max(right, box.m_rcBox.right);
    ASSERT_EQ(right, 510) << "Fountain_Show's boxes stand in three lanes";
    const QScrollArea& scroll = timeline->ScrollArea();
    EXPECT_GE(scroll.viewport()->width(), right + 10);
    EXPECT_EQ(scroll.horizontalScrollBar()->maximum(), 0);
    EXPECT_GT(grid->width(), 200);
}

// At its default size and after every zoom in and out, the frame shows every lane of boxes and,
// beside them, the grid's run mark, label, time and event columns whole.
TEST_F(TimelineFrame, EveryLaneAndTheGridsEventColumnsStayInViewAcrossZooms) {
    testing_support::ScriptedUi ui;
    ASSERT_NO_FATAL_FAILURE(OpenTimeline());
    CFrTimeline* frame = timelineFrame;
    CVwTimeGrid* grid = timeGrid;
    const auto check = [&](const std::string& when) {
        SCOPED_TRACE(when);
        int right = 0;
        for (const CEventBoxOb& box : timeline->Boxes().Boxes())
            right = std::max(right, box.m_rcBox.right);
        const QScrollArea& scroll = timeline->ScrollArea();
        EXPECT_GE(scroll.viewport()->width(), right);
        EXPECT_EQ(scroll.horizontalScrollBar()->maximum(), 0);
        const EventCel& cel = grid->Cel();
        int columns = 0;
        for (int c = 0; c < 4; ++c)
            columns += cel.GetColumnWidth(c);
        EXPECT_LE(columns, cel.Info().cellAreaRect.width() - cel.Info().vScrollWidth);
    };
    check("opened");
    for (int i = 1; i <= 3; ++i) {
        frame->RouteCommand(kZoomIn);
        QTest::qWait(5);
        check("zoomed in " + std::to_string(i));
    }
    for (int i = 1; i <= 6; ++i) {
        frame->RouteCommand(kZoomOut);
        QTest::qWait(5);
        check("zoomed out " + std::to_string(i));
    }
}

TEST_F(TimelineFrame, RouteBOpensTheTimelineAndCutClosesIt) {
    testing_support::ScriptedUi ui;
    doc->m_nViewTimeLine = 1;
    CSeqListView* list = SeqList();
    ASSERT_NE(list, nullptr);
    const int row = int(doc->m_poSeqList.size()) - 1;
    list->OpenEventsRouteB(row);
    QTest::qWait(10);
    ASSERT_EQ(TimelineFrames(), 1);
    ASSERT_NE(Find<CVwTimeline>(), nullptr);
    EXPECT_EQ(Find<CVwTimeline>()->ShownSequence(), seq);

    list->Cel()->MoveActiveCell(2, row);
    list->Cel()->SelectOneCell(2, row);
    list->OnCut();
    QTest::qWait(20);
    EXPECT_EQ(TimelineFrames(), 0);
}

// The event frame and the timeline frame keep one placement in their sequence: the one stored
// is the one on screen, switched either way, and it is what a save writes and a reopened
// script's frame comes back at.
TEST_F(TimelineFrame, TheSharedPlacementIsTheFrameOnScreen) {
    testing_support::ScriptedUi ui;
    const auto frameOf = [](QWidget* bars) -> SequenceFrame* {
        for (QWidget* w = bars; w; w = w->parentWidget())
            if (auto* frame = dynamic_cast<SequenceFrame*>(w))
                return frame;
        return nullptr;
    };
    const auto stored = [](const CSeq& s) {
        return QRect(s.m_anWindowPos[0], s.m_anWindowPos[1], s.m_anWindowPos[2],
                     s.m_anWindowPos[3]);
    };
    window->Services().OpenView(*doc, kEventEditorKind, seq);
    QTest::qWait(10);
    SequenceFrame* events = frameOf(Find<CEvntMDIChildWnd>());
    ASSERT_NE(events, nullptr);
    events->setGeometry(20, 30, 640, 180);
    EXPECT_EQ(stored(*seq), QRect(20, 30, 640, 180));

    Find<CEvntMDIChildWnd>()->RouteCommand(kTimeline);
    QTest::qWait(20);
    ASSERT_EQ(Find<CEvntMDIChildWnd>(), nullptr);
    SequenceFrame* shown = frameOf(Find<CFrTimeline>());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(stored(*seq), shown->geometry()) << "the timeline as it opened";
    shown->setGeometry(60, 50, 900, 420);
    EXPECT_EQ(stored(*seq), QRect(60, 50, 900, 420));

    // Back to the events: the event frame opens where the timeline was and is what is kept.
    Find<CFrTimeline>()->RouteCommand(kTimeline);
    QTest::qWait(20);
    ASSERT_EQ(Find<CFrTimeline>(), nullptr);
    shown = frameOf(Find<CEvntMDIChildWnd>());
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->geometry(), QRect(60, 50, 900, 420));
    shown->setGeometry(40, 20, 700, 200);
    Find<CEvntMDIChildWnd>()->RouteCommand(kTimeline);
    QTest::qWait(20);
    shown = frameOf(Find<CFrTimeline>());
    ASSERT_NE(shown, nullptr);
    const QRect onScreen = shown->geometry();
    EXPECT_EQ(stored(*seq), onScreen);

    // Saved and opened again: the timeline comes back where it was.
    const std::string path = (install.Root() / "SCRIPTS" / "Placed.ksf").string();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    CVLDoc* reopened = app.OpenDocumentFile(path);
    ASSERT_NE(reopened, nullptr);
    ASSERT_NE(reopened, doc);
    CSeq* again = reopened->m_poSeqList.back().get();
    EXPECT_EQ(stored(*again), onScreen);
    reopened->m_posCurrentSeq = again;
    ASSERT_NE(window->Services().OpenNewView(*reopened, kTimelineKind), nullptr);
    QTest::qWait(20);
    auto* frame = dynamic_cast<SequenceFrame*>(window->MdiArea()->activeSubWindow());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(&frame->Sequence(), again);
    EXPECT_EQ(frame->geometry(), onScreen);
}

// A rename typed in the sequence list and a mode chosen on one frame's bar show at once in every
// window of the sequence, active or not: the titles (which the Window menu lists) and the
// timecode boxes.
TEST_F(TimelineFrame, EveryWindowOfTheSequenceFollowsItsNameAndMode) {
    testing_support::ScriptedUi ui;
    doc->m_posCurrentSeq = seq;
    for (const ViewKind* kind : {&kEventEditorKind, &kTimelineKind, &kEventEditorKind})
        ASSERT_NE(window->Services().OpenNewView(*doc, *kind), nullptr);
    QTest::qWait(10);
    // The frames' content has no meta-object of its own: found by its C++ type.
    std::vector<QMdiSubWindow*> frames;
    std::vector<SequenceFrameBars*> bars;
    for (QMdiSubWindow* child : window->MdiArea()->subWindowList())
        for (QWidget* w : child->findChildren<QWidget*>())
            if (auto* found = dynamic_cast<SequenceFrameBars*>(w)) {
                frames.push_back(child);
                bars.push_back(found);
                break;
            }
    ASSERT_EQ(bars.size(), 3u);

    CSeqListView* list = SeqList();
    ASSERT_NE(list, nullptr);
    const int row = int(doc->m_poSeqList.size()) - 1;
    ASSERT_EQ(list->Cel()->StartEdit(2, row, 0), 0);
    auto* editor = list->Cel()->findChild<QPlainTextEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setPlainText(QStringLiteral("Water_Show"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(seq->m_strName, "Water_Show");
    for (QMdiSubWindow* frame : frames)
        EXPECT_EQ(frame->windowTitle().toStdString(), "[Water_Show] of " + doc->GetScriptName());

    seq->m_nChaseOn = 0;
    bars.front()->ChooseMode(1); // jam sync, on a frame that is not the active one
    platform::qt::IdleUpdater::Instance().RunNow();
    for (SequenceFrameBars* frame : bars) {
        ASSERT_NE(frame->ModeCombo(), nullptr);
        EXPECT_EQ(frame->ModeCombo()->GetCurSel(), 1);
        EXPECT_TRUE(frame->StartEdit()->IsVisible());
    }
}

TEST_F(TimelineFrame, EventsInFramesOnTheBarsWhicheverPaneHasTheFocus) {
    testing_support::ScriptedUi ui;
    doc->m_nViewTimeLine = 1;
    CSeqListView* list = SeqList();
    ASSERT_NE(list, nullptr);
    list->OpenEventsRouteB(int(doc->m_poSeqList.size()) - 1);
    QTest::qWait(10);
    auto* frame = Find<CFrTimeline>();
    auto* timeline = Find<CVwTimeline>();
    auto* grid = Find<CVwTimeGrid>();
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(timeline, nullptr);
    ASSERT_NE(grid, nullptr);
    // The button on the main window's bar and on the frame's own.
    std::vector<CGVPControl*> buttons;
    for (CGVPCommandBars* bars : {window->GetCommandBars(), frame->GetCommandBars()})
        for (int i = 0; i < bars->GetCount(); ++i)
            if (CGVPControl* button =
                    bars->GetToolBar(i)->GetControls()->FindControlById(kEventsInFrames))
                buttons.push_back(button);
    ASSERT_EQ(buttons.size(), 2u);
    const auto update = [] {
        QTest::qWait(5);
        platform::qt::IdleUpdater::Instance().RunNow();
    };

    // The sequence list has no such toggle: greyed there.
    QTest::mouseClick(list->Cel(), Qt::LeftButton, {}, QPoint(5, 5));
    update();
    EXPECT_FALSE(buttons[0]->GetEnabled());
    for (bool inFrames : {true, false}) {
        app.m_bEventsInFrames = inFrames;
        for (QWidget* pane :
             {static_cast<QWidget*>(&timeline->Canvas()), static_cast<QWidget*>(&grid->Cel())}) {
            QTest::mouseClick(pane, Qt::LeftButton, {}, QPoint(5, 5));
            update();
            QWidget* focus = QApplication::focusWidget();
            ASSERT_TRUE(focus == pane || pane->isAncestorOf(focus));
            guitest::ItemUi menu(kEventsInFrames);
            window->DoUpdate(menu, true);
            EXPECT_TRUE(menu.enabled);
            for (CGVPControl* button : buttons) {
                EXPECT_TRUE(button->GetEnabled());
                EXPECT_EQ(button->GetChecked(), inFrames);
            }
        }
    }
    // The button works from the timeline pane too.
    QTest::mouseClick(&timeline->Canvas(), Qt::LeftButton, {}, QPoint(5, 5));
    window->RouteCommand(kEventsInFrames);
    EXPECT_TRUE(app.m_bEventsInFrames);
}

TEST_F(TimelineFrame, EventsInFramesOnTheMainBarComesBackWithTheEventEditor) {
    testing_support::ScriptedUi ui;
    doc->m_nViewTimeLine = 0;
    CSeqListView* list = SeqList();
    ASSERT_NE(list, nullptr);
    list->OpenEventsRouteB(int(doc->m_poSeqList.size()) - 1);
    QTest::qWait(10);
    auto* events = Find<CEvntView>();
    ASSERT_NE(events, nullptr);
    CGVPControl* button = nullptr;
    CGVPCommandBars* bars = window->GetCommandBars();
    for (int i = 0; i < bars->GetCount() && !button; ++i)
        button = bars->GetToolBar(i)->GetControls()->FindControlById(kEventsInFrames);
    ASSERT_NE(button, nullptr);
    const auto update = [] {
        QTest::qWait(5);
        platform::qt::IdleUpdater::Instance().RunNow();
    };
    // Greyed while the sequence list is active, enabled again in the event editor.
    QTest::mouseClick(list->Cel(), Qt::LeftButton, {}, QPoint(5, 5));
    update();
    EXPECT_FALSE(button->GetEnabled());
    QTest::mouseClick(&events->Cel(), Qt::LeftButton, {}, QPoint(5, 5));
    update();
    EXPECT_TRUE(button->GetEnabled());
}

} // namespace
