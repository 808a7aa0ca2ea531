// The graphical timeline pane: its boxes from the sequence, selection by clicks, the drag as
// a state machine, nudges, delete and paste, the hints exchanged with the timeline grid, its
// menu and its printout.
#include "platform/qt/colors.h"
#include "script/event_clipboard.h"
#include "script/time_conversions.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/view_services_fixture.h"
#include "tests/views/sequences/event_fixtures.h"
#include "views/common/update_hints.h"
#include "views/sequences/timeline/time_grid_view.h"
#include "views/sequences/timeline/timeline_view.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::ScriptedUi;
using State = CVwTimeline::MouseState;

struct TimelineTest : ::testing::Test, testsupport::QtAppFirst {
    TimelineTest() {
        services.settings.timecodeStartAdded = false;
        services.settings.alwaysPopupEventList = false;
        // At level 4 (150 frames a step) these sit at y 20, 40 and 60, apart.
        for (const char* time : {"00:01.00", "00:03.00", "00:05.00"}) {
            auto event = std::make_unique<CEvnt>();
            event->m_strTime = time;
            event->m_strLabel = std::string("L") + time[4];
            event->m_strData1 = "Fan"; // an output
            Intro().m_poEventList.push_back(std::move(event));
        }
    }
    ~TimelineTest() override {
        for (auto& view : views)
            doc->RemoveView(view.get());
    }
    CSeq& Intro() { return *doc->m_poSeqList[0]; }
    template <typename View> View& Open() {
        doc->m_posCurrentSeq = &Intro();
        auto view = std::make_unique<View>(*doc, services);
        View& shown = *view;
        views.push_back(std::move(view));
        doc->AddView(&shown);
        shown.OnInitialUpdate();
        shown.resize(500, 400);
        return shown;
    }
    CVwTimeline& OpenTimeline(int zoom = 4) {
        CVwTimeline& view = Open<CVwTimeline>();
        view.SetZoomLevel(zoom);
        return view;
    }
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (const auto& event : Intro().m_poEventList)
            labels.push_back(event->m_strLabel);
        return labels;
    }
    // `count` events half a second apart; at level 8 the first 120 share a band and stack
    // 14 pixels apart, down to y 1,683.
    void FillIntro(int count) {
        Intro().m_poEventList.clear();
        for (int i = 0; i < count; ++i) {
            auto event = std::make_unique<CEvnt>();
            event->m_strTime = FramesToMinSecText(i * 15, 30.0);
            event->m_strLabel = "E" + std::to_string(i);
            event->m_strData1 = "Fan";
            Intro().m_poEventList.push_back(std::move(event));
        }
    }
    // The timeline shown at a size, as a user sees it.
    CVwTimeline& ShowTimeline(int zoom, QSize size = {500, 400}) {
        CVwTimeline& view = OpenTimeline(zoom);
        view.resize(size);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        return view;
    }
    static QScrollBar& Vertical(const CVwTimeline& view) {
        return *view.ScrollArea().verticalScrollBar();
    }
    static QScrollBar& Horizontal(const CVwTimeline& view) {
        return *view.ScrollArea().horizontalScrollBar();
    }
    // The part of the picture the pane shows, in the picture's pixels.
    static QRect Shown(const CVwTimeline& view) {
        const QWidget& port = *view.ScrollArea().viewport();
        return QRect(QPoint(Horizontal(view).value(), Vertical(view).value()), port.size());
    }
    static QRect BoxRect(const CVwTimeline& view, int box) {
        const auto& r = view.Boxes()[std::size_t(box)].m_rcBox;
        return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    static QPoint Centre(const CVwTimeline& view, int box) {
        const auto& r = view.Boxes()[std::size_t(box)].m_rcBox;
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    ScriptedUi ui;
    eventtest::FixtureServices app;
    std::unique_ptr<CVLDoc> doc = eventtest::MakeScript(app);
    testing_support::TestViewServices services;
    std::vector<std::unique_ptr<CVLView>> views;
};

TEST_F(TimelineTest, BoxesFromTheSequenceInTheirColours) {
    CVwTimeline& view = OpenTimeline(8);
    EXPECT_STREQ(view.ViewClassName(), "CVwTimeline");
    EXPECT_EQ(view.ShownSequence(), &Intro());
    EXPECT_EQ(view.ZoomLevel(), 8);
    ASSERT_EQ(view.Boxes().size(), 3u);
    // One group at level 8: stacked from y 10.
    EXPECT_EQ(view.Boxes()[2].m_rcBox, (timeline::TimelineRect{100, 31, 230, 45}));
    EXPECT_EQ(view.Boxes()[0].m_crFill, 0xC4C4FFu);
    EXPECT_EQ(view.Boxes()[0].m_strLabel, "Nop: Fan");

    view.SetZoomLevel(4);
    EXPECT_EQ(view.Boxes()[2].m_rcBox.top, 53);
    ui.boxes.clear();
    view.SetZoomLevel(16);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Zoom Level Not Found");
    EXPECT_EQ(view.ZoomLevel(), 4);

    // The picture: the axis labels in blue and the boxes in their fill.
    view.show();
    QImage image(view.Canvas().size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    view.Canvas().render(&image);
    EXPECT_EQ(image.pixel(150, 15), platform::qt::ToQColor(0xC4C4FF).rgb());
    EXPECT_EQ(image.pixel(120, 5), qRgb(255, 255, 255));
}

TEST_F(TimelineTest, ClicksSelectAndTheGridFollows) {
    CVwTimeline& view = OpenTimeline();
    CVwTimeGrid& grid = Open<CVwTimeGrid>();
    view.OnLButtonDown(Centre(view, 1), {});
    EXPECT_EQ(view.Selection(), std::vector<int>{1});
    EXPECT_EQ(view.State(), State::Armed);
    EXPECT_TRUE(grid.Cel().IsCellSelected(4, 1, nullptr));
    view.OnLButtonUp(Centre(view, 1));
    EXPECT_EQ(view.State(), State::Idle);

    // Ctrl adds and never removes; Shift adds the run downward only.
    view.OnLButtonDown(Centre(view, 1), Qt::ControlModifier);
    EXPECT_EQ(view.Selection(), std::vector<int>{1});
    view.OnLButtonDown(Centre(view, 0), Qt::ShiftModifier);
    EXPECT_EQ(view.Selection(), (std::vector<int>{1, 0}));
    view.OnLButtonDown(Centre(view, 0), {});
    view.OnLButtonDown(Centre(view, 2), Qt::ShiftModifier);
    EXPECT_EQ(view.Selection(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(grid.Cel().GetActiveRow(), 2);

    // A plain click on empty space deselects everything and arms nothing.
    view.OnLButtonUp({});
    view.OnLButtonDown({400, 300}, {});
    EXPECT_TRUE(view.Selection().empty());
    EXPECT_EQ(view.State(), State::Idle);

    // The context menu on empty space opens nothing and empties the selection.
    view.OnLButtonDown(Centre(view, 0), {});
    view.OnLButtonUp({});
    view.OnContextMenu({400, 300}, {});
    EXPECT_TRUE(view.Selection().empty());
}

TEST_F(TimelineTest, ShiftAndCtrlClicksMakeTheLastListedRowActive) {
    CVwTimeline& view = ShowTimeline(4);
    CVwTimeGrid& grid = Open<CVwTimeGrid>();
    grid.show();
    struct Click {
        Qt::KeyboardModifiers modifiers;
        int box;
        std::vector<int> selection;
        int activeRow;
    };
    // The Shift or Ctrl of the click is still down when the grid follows.
    const Click clicks[] = {{{}, 2, {2}, 2},
                            {Qt::ControlModifier, 0, {2, 0}, 0},
                            {{}, 0, {0}, 0},
                            {Qt::ShiftModifier, 2, {0, 1, 2}, 2},
                            {Qt::ControlModifier, 1, {0, 1, 2}, 2}};
    for (const Click& click : clicks) {
        SCOPED_TRACE(click.box);
        QTest::mouseClick(&view.Canvas(), Qt::LeftButton, click.modifiers, Centre(view, click.box));
        EXPECT_EQ(view.Selection(), click.selection);
        EXPECT_EQ(grid.Cel().GetActiveRow(), click.activeRow);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(grid.Cel().IsCellSelected(1, row, nullptr) != 0,
                      std::count(click.selection.begin(), click.selection.end(), row) == 1)
                << row;
    }
}

TEST_F(TimelineTest, TheCanvasFollowsThePaneAndReachesTheLowestBox) {
    FillIntro(200);
    CVwTimeline& view = ShowTimeline(8);
    const QRect lowest = BoxRect(view, 119);
    ASSERT_EQ(lowest.bottom() + 1, 1683);
    // Scrolled to the end, the lowest box shows whole.
    Vertical(view).setValue(Vertical(view).maximum());
    EXPECT_TRUE(Shown(view).contains(lowest)) << Vertical(view).maximum();
    EXPECT_EQ(view.Canvas().height(), 1693);

    // Maximised, and back: the canvas fills the pane whatever its size, scrolling only where
    // the picture is larger.
    for (QSize size : {QSize(1400, 900), QSize(300, 250), QSize(800, 2000)}) {
        SCOPED_TRACE(size.width());
        view.resize(size);
        QCoreApplication::processEvents(); // the scroll bars settle
        const QSize pane = view.ScrollArea().viewport()->size();
        EXPECT_EQ(view.Canvas().width(), std::max(pane.width(), BoxRect(view, 0).right() + 11));
        EXPECT_EQ(view.Canvas().height(), std::max(pane.height(), 1693));
        EXPECT_EQ(Vertical(view).maximum(), std::max(0, 1693 - pane.height()));
    }
    // A picture shorter than the pane: no scrolling at all.
    FillIntro(3);
    view.RebuildBoxes();
    QCoreApplication::processEvents();
    EXPECT_EQ(Vertical(view).maximum(), 0);
    EXPECT_EQ(view.Canvas().height(), view.ScrollArea().viewport()->height());
}

TEST_F(TimelineTest, ArrowKeysNudgeAndScrollOnlyToKeepTheBoxInView) {
    FillIntro(200);
    CVwTimeline& view = ShowTimeline(8);
    // Box 30 (423 to 437) with its lowest 5 pixels below the pane.
    const int pane = view.ScrollArea().viewport()->height();
    ASSERT_EQ(BoxRect(view, 30), QRect(240, 423, 130, 14));
    Vertical(view).setValue(437 - 5 - pane);
    const int before = Vertical(view).value();
    QTest::mouseClick(&view.Canvas(), Qt::LeftButton, {}, QPoint(Centre(view, 30).x(), 425));
    ASSERT_EQ(view.Selection(), std::vector<int>{30});
    ASSERT_EQ(Vertical(view).value(), before);

    QTest::keyClick(&view.Canvas(), Qt::Key_Down);
    EXPECT_EQ(Intro().m_poEventList[30]->m_strTime, "00:15.01");
    EXPECT_EQ(view.Selection(), std::vector<int>{30});
    EXPECT_TRUE(Shown(view).contains(BoxRect(view, 30)));
    EXPECT_EQ(Vertical(view).value(), before + 5) << "just far enough to show the box";
    // In view, the box stays where it is on the screen.
    for (Qt::Key key : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down}) {
        QTest::keyClick(&view.Canvas(), key);
        EXPECT_EQ(Vertical(view).value(), before + 5);
    }
    EXPECT_EQ(Intro().m_poEventList[30]->m_strTime, "00:15.00");
    EXPECT_EQ(view.Selection(), std::vector<int>{30});

    // Of two, the last selected is kept in view: box 31, scrolled just below the pane, comes
    // back into it.
    Vertical(view).setValue(before + 5 + 14);
    QTest::mouseClick(&view.Canvas(), Qt::LeftButton, {}, Centre(view, 30));
    QTest::mouseClick(&view.Canvas(), Qt::LeftButton, Qt::ShiftModifier, Centre(view, 31));
    ASSERT_EQ(view.Selection(), (std::vector<int>{30, 31}));
    Vertical(view).setValue(before + 5);
    QTest::keyClick(&view.Canvas(), Qt::Key_Down);
    EXPECT_EQ(Intro().m_poEventList[31]->m_strTime, "00:15.16");
    EXPECT_EQ(view.Selection(), (std::vector<int>{30, 31}));
    EXPECT_TRUE(Shown(view).contains(BoxRect(view, 31)));
    EXPECT_EQ(Vertical(view).value(), before + 5 + 14);
}

TEST_F(TimelineTest, EachWheelNotchScrollsOneLineMore) {
    FillIntro(200);
    CVwTimeline& view = ShowTimeline(8);
    const int line = Vertical(view).singleStep();
    const int notch = (QApplication::wheelScrollLines() + 1) * line;
    const auto turn = [&](int delta) {
        const QPointF at(165, Vertical(view).value() + 100);
        QWheelEvent wheel(at, view.Canvas().mapToGlobal(at), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // As the window system gives it: spontaneous, so that it goes on to the pane when the
        // canvas leaves it (sendEvent would make it a program's event, which stays put).
        QSpontaneKeyEvent::setSpontaneous(&wheel);
        qApp->notify(&view.Canvas(), &wheel);
    };
    turn(-120); // toward the user: down
    EXPECT_EQ(Vertical(view).value(), notch);
    turn(-240);
    EXPECT_EQ(Vertical(view).value(), 3 * notch);
    turn(120);
    EXPECT_EQ(Vertical(view).value(), 2 * notch);
    // Half notches add their line once they make a whole one.
    turn(-60);
    turn(-60);
    EXPECT_EQ(Vertical(view).value(), 3 * notch);
}

TEST_F(TimelineTest, DraggingPastAnEdgeScrolls) {
    CVwTimeline& view = ShowTimeline(4);
    const QSize pane = view.ScrollArea().viewport()->size();
    const int line = Vertical(view).singleStep();

    // Down past the bottom: a line for each move there, and the box follows the mouse.
    QTest::mousePress(&view.Canvas(), Qt::LeftButton, {}, Centre(view, 0));
    QTest::mouseMove(&view.Canvas(), QPoint(165, pane.height() - 5));
    EXPECT_EQ(view.State(), State::Dragging);
    EXPECT_EQ(Vertical(view).value(), line);
    QTest::mouseMove(&view.Canvas(), QPoint(165, line + pane.height() - 4));
    EXPECT_EQ(Vertical(view).value(), 2 * line);
    QTest::mouseRelease(&view.Canvas(), Qt::LeftButton, {},
                        QPoint(165, 2 * line + pane.height() - 4));
    EXPECT_EQ(Labels(), (std::vector<std::string>{"L3", "L5", "L1"}));
    EXPECT_GT(EventTimeToFrames(Intro().m_poEventList[2]->m_strTime, 30.0),
              timeline::PixelToFrames(pane.height(), 150))
        << "dropped below where the pane first ended";

    // Up past the top: back a line.
    QTest::mousePress(&view.Canvas(), Qt::LeftButton, {}, Centre(view, 2));
    QTest::mouseMove(&view.Canvas(), QPoint(165, Vertical(view).value() + 5));
    EXPECT_EQ(Vertical(view).value(), line);
    QTest::mouseRelease(&view.Canvas(), Qt::LeftButton, {}, QPoint(165, line + 5));

    // Right past the edge: the picture widens with the box and scrolls after it; the drop puts
    // the box back in its column and the picture back to the pane's width.
    Vertical(view).setValue(0);
    const int left = view.Boxes()[0].m_rcBox.left;
    QTest::mousePress(&view.Canvas(), Qt::LeftButton, {}, Centre(view, 0));
    QTest::mouseMove(&view.Canvas(), QPoint(pane.width() - 5, Centre(view, 0).y()));
    EXPECT_EQ(view.State(), State::Dragging);
    EXPECT_GE(view.Canvas().width(), view.Boxes()[0].m_rcBox.right + 10);
    EXPECT_EQ(Horizontal(view).value(), line);
    const std::string time = Intro().m_poEventList[0]->m_strTime;
    QTest::mouseRelease(&view.Canvas(), Qt::LeftButton, {}, QPoint(pane.width() + line - 5, 20));
    EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, time);
    EXPECT_EQ(view.Boxes()[0].m_rcBox.left, left);
    QCoreApplication::processEvents();
    EXPECT_EQ(Horizontal(view).maximum(), 0);
}

TEST_F(TimelineTest, ADragWritesTheTimeAndEveryViewFollows) {
    CVwTimeline& view = OpenTimeline();
    CVwTimeGrid& grid = Open<CVwTimeGrid>();
    CEvntView& editor = Open<CEvntView>();
    doc->SetModifiedFlag(false);
    Intro().m_nNeedsCompile = 0;

    // Through the canvas as the mouse gives it: less than 3 pixels changes nothing.
    view.show();
    QTest::mousePress(&view.Canvas(), Qt::LeftButton, {}, Centre(view, 0));
    QTest::mouseMove(&view.Canvas(), Centre(view, 0) + QPoint(2, 2));
    EXPECT_EQ(view.State(), State::Armed);
    view.OnMouseMove(QPoint(165, 104)); // snaps to the grid of 15 frames: y 100, 270 frames
    EXPECT_EQ(view.State(), State::Dragging);
    EXPECT_EQ(view.Boxes()[0].m_rcBox.top, 93);
    EXPECT_EQ(view.Boxes()[0].m_nFrames, 270);
    EXPECT_EQ(view.HoverBox().m_strText, "00:00:09.00");
    QTest::mouseRelease(&view.Canvas(), Qt::LeftButton, {}, QPoint(165, 104));

    EXPECT_EQ(view.State(), State::Idle);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"L3", "L5", "L1"}));
    EXPECT_EQ(Intro().m_poEventList[2]->m_strTime, "00:09.00");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Intro().m_nNeedsCompile, 1);
    EXPECT_TRUE(view.Selection().empty());
    const char* gridLabel = grid.Cel().ReadCellText(1, 2);
    EXPECT_STREQ(gridLabel, "L1");
    EXPECT_EQ(grid.Cel().GetActiveRow(), 0);
    EXPECT_STREQ(editor.Cel().ReadCellText(1, 2), "L1"); // the editor shows the new order
    EXPECT_EQ(view.Boxes()[2].m_rcBox.top, 93);

    // A drop above the axis start gives time 0; far below, 65535 frames at most.
    view.OnLButtonDown(Centre(view, 2), {});
    view.OnMouseMove({165, 2});
    view.OnLButtonUp({165, 2});
    EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, "00:00.00");
    view.SetZoomLevel(9);
    view.OnLButtonDown(Centre(view, 2), {});
    view.OnMouseMove({165, 900});
    view.OnLButtonUp({165, 900});
    EXPECT_EQ(Intro().m_poEventList[2]->m_strTime, FramesToMinSecText(65535, 30.0));
}

TEST_F(TimelineTest, MoveEventFollowsTheMouseWithoutAButton) {
    CVwTimeline& view = OpenTimeline();
    view.OnLButtonDown(Centre(view, 1), {});
    view.OnLButtonUp(Centre(view, 1));
    view.OnMoveEvent();
    EXPECT_EQ(view.State(), State::Armed);
    view.OnMouseMove({165, 160});
    EXPECT_EQ(view.State(), State::Dragging);
    // The click that ends it drops, whatever lies under it.
    view.OnLButtonDown({400, 300}, {});
    view.OnLButtonUp({400, 300});
    EXPECT_EQ(Intro().m_poEventList[2]->m_strTime, "00:15.00");
}

TEST_F(TimelineTest, NudgesKeepTheSelectionThroughTheSort) {
    CVwTimeline& view = OpenTimeline();
    Intro().m_poEventList[0]->m_strTime = "00:00.00";
    view.RebuildBoxes();
    view.OnLButtonDown(Centre(view, 0), {});
    view.OnLButtonUp({});
    view.NudgeSelectedEvents(true);
    EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, "00:00.00");
    EXPECT_EQ(view.Selection(), std::vector<int>{0});

    // Later past the next event: the sort moves it, the selection follows.
    Intro().m_poEventList[0]->m_strTime = "00:02.29";
    Intro().m_poEventList[1]->m_strTime = "00:02.29";
    view.RebuildBoxes();
    view.OnLButtonDown(Centre(view, 0), {});
    view.OnLButtonUp({});
    view.NudgeSelection(1);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"L3", "L1", "L5"}));
    EXPECT_EQ(Intro().m_poEventList[1]->m_strTime, "00:03.00");
    EXPECT_EQ(view.Selection(), std::vector<int>{1});
    EXPECT_TRUE(view.Boxes()[1].m_bSelected);
}

TEST_F(TimelineTest, DeleteAsksAndLeavesOneEvent) {
    CVwTimeline& view = OpenTimeline();
    view.OnLButtonDown(Centre(view, 0), {});
    view.OnLButtonDown(Centre(view, 2), Qt::ShiftModifier);
    ui.QueueAnswer(platform::MsgResult::Cancel);
    view.OnCommand(vl_ids::kDeleteEvents);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "Remove the 3 selected event(s). Are you sure?");
    EXPECT_EQ(ui.boxes.back().caption, "Delete Events");
    EXPECT_EQ(Intro().m_poEventList.size(), 3u);
    EXPECT_TRUE(doc->IsModified());

    ui.QueueAnswer(platform::MsgResult::Ok);
    view.OnCommand(vl_ids::kDeleteEvents);
    ASSERT_EQ(Intro().m_poEventList.size(), 1u);
    EXPECT_EQ(Intro().m_poEventList[0]->m_strLabel, "");
    EXPECT_EQ(view.Boxes().size(), 1u);
}

TEST_F(TimelineTest, PasteGoesAfterTheLastSelectedAtItsTime) {
    CVwTimeline& view = OpenTimeline();
    CVwTimeGrid& grid = Open<CVwTimeGrid>();
    CEvnt pasted;
    pasted.m_strLabel = "P";
    pasted.m_strTime = "00:44.00";
    const CEvnt* events[] = {&pasted, &pasted};
    const auto block = clipboard::WriteEventsBlock(events);
    auto* data = new QMimeData;
    data->setData(clipboard::kEventsFormat,
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    QApplication::clipboard()->setMimeData(data);

    // Nothing selected: after the first event, with its time.
    view.OnCommand(vl_ids::kEditPaste);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"L1", "P", "P", "L3", "L5"}));
    EXPECT_EQ(Intro().m_poEventList[1]->m_strTime, "00:01.00");
    EXPECT_EQ(grid.Cel().GetRowCount(), 6);
    EXPECT_EQ(view.Boxes().size(), 5u);

    // A block of sequences is refused.
    const std::uint8_t sequences[] = {0, 0, 0};
    data = new QMimeData;
    data->setData(clipboard::kEventsFormat,
                  QByteArray(reinterpret_cast<const char*>(sequences), 3));
    QApplication::clipboard()->setMimeData(data);
    view.OnCommand(vl_ids::kEditPaste);
    EXPECT_EQ(ui.boxes.back().text, "Cannot Paste sequences into events");
    EXPECT_EQ(ui.boxes.back().caption, "Paste from Clipboard");
}

// Every edit changes the sequence once: the timeline, its grid and an event editor of the
// same sequence each refresh once from it, and the editor shows the result.
TEST_F(TimelineTest, EachEditRefreshesEveryPaneOnce) {
    CVwTimeline& view = OpenTimeline();
    CVwTimeGrid& grid = Open<CVwTimeGrid>();
    CEvntView& editor = Open<CEvntView>();
    CEvnt pasted;
    pasted.m_strLabel = "P";
    const CEvnt* block[] = {&pasted};
    const auto bytes = clipboard::WriteEventsBlock(block);
    auto* data = new QMimeData;
    data->setData(clipboard::kEventsFormat,
                  QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    QApplication::clipboard()->setMimeData(data);
    // What the editor shows: a label and a time a row.
    const auto shown = [&] {
        std::vector<std::string> rows;
        for (int row = 0; row + 1 < editor.Cel().GetRowCount(); ++row) {
            // Each read reuses the grid's buffer: the label is copied before the time is read.
            const std::string label = editor.Cel().ReadCellText(1, row);
            rows.push_back(label + " " + editor.Cel().ReadCellText(2, row));
        }
        return rows;
    };
    const auto inSequence = [&] {
        std::vector<std::string> rows;
        for (const auto& event : Intro().m_poEventList)
            rows.push_back(event->m_strLabel + " " + event->m_strTime);
        return rows;
    };
    const auto select = [&](int box) {
        view.OnLButtonDown(Centre(view, box), {});
        view.OnLButtonUp({});
    };
    struct Case {
        const char* name;
        std::function<void()> edit;
        int gridFills;       // the grid's own edit is in place
        int layouts = 1;     // a label typed changes no box: none laid out
        int editorFills = 1; // a text typed is shown in its cell alone
    } cases[] = {
        {"nudge",
         [&] {
             select(0);
             view.NudgeSelection(1);
         },
         1},
        {"drop",
         [&] {
             view.OnLButtonDown(Centre(view, 0), {});
             view.OnMouseMove(QPoint(165, 104));
             view.OnLButtonUp(QPoint(165, 104));
         },
         1},
        {"paste",
         [&] {
             select(0);
             view.OnCommand(vl_ids::kEditPaste);
         },
         1},
        {"grid edit",
         [&] {
             std::string text = "Go";
             grid.Cel().AllowEditFinish(1, 0, nullptr, text, false);
         },
         0, 0, 0},
        {"delete",
         [&] {
             select(1);
             ui.QueueAnswer(platform::MsgResult::Ok);
             view.OnCommand(vl_ids::kDeleteEvents);
         },
         1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(), inSequence()) << c.name; // every row read before the edit
        const std::vector<std::string> before = inSequence();
        const int rebuilds = view.Rebuilds(), gridFills = grid.Fills(), fills = editor.Fills();
        doc->SetModifiedFlag(false);
        Intro().m_nNeedsCompile = 0;
        c.edit();
        EXPECT_NE(inSequence(), before) << c.name;
        EXPECT_EQ(view.Rebuilds() - rebuilds, c.layouts) << c.name;
        EXPECT_EQ(grid.Fills() - gridFills, c.gridFills) << c.name;
        EXPECT_EQ(editor.Fills() - fills, c.editorFills) << c.name;
        EXPECT_EQ(shown(), inSequence()) << c.name;
        EXPECT_EQ(view.Boxes().size(), Intro().m_poEventList.size()) << c.name;
        EXPECT_TRUE(doc->IsModified()) << c.name;
        EXPECT_EQ(Intro().m_nNeedsCompile, 1) << c.name;
    }
}

TEST_F(TimelineTest, HintsFromTheGrid) {
    CVwTimeline& view = OpenTimeline();
    CVwTimeGrid& grid = Open<CVwTimeGrid>();
    using What = hints::EventsChanged::What;
    const int events[] = {2};
    hints::SendEventsChanged(*doc, Intro(), What::kList | What::kSelection, events);
    EXPECT_EQ(view.Selection(), std::vector<int>{2});
    // Texts changed in place move no event: the selection stays.
    hints::SendEventsChanged(*doc, Intro(), What::kTexts);
    EXPECT_EQ(view.Selection(), std::vector<int>{2});
    // The skip mark toggled in the grid selects the box.
    grid.Cel().NotifyCellLeftClick(0, 1, 1, {}, {}, 0);
    EXPECT_EQ(view.Selection(), std::vector<int>{1});
    // A hint of another sequence changes nothing.
    hints::SendEventsChanged(*doc, *doc->m_poSeqList[1], What::kList | What::kSelection, events);
    EXPECT_EQ(view.Selection(), std::vector<int>{1});
    // Insert in the grid rebuilds the boxes and selects the new event's box.
    grid.Cel().MoveActiveCell(2, 1);
    grid.OnCommand(vl_ids::kInsertEvent);
    EXPECT_EQ(view.Boxes().size(), 4u);
    EXPECT_EQ(view.Selection(), std::vector<int>{1});
    // A new timecode start is read from the sequence on hint 4.
    Intro().m_dChaseStart = 1800;
    hints::SendTimeDisplay(*doc);
    EXPECT_EQ(view.TimecodeStart(), "00:01:00.00");
}

// An event changed in place in another window: the boxes show the sequence again from the hint
// it sends (a changed time lays them out again, a changed text redraws its box alone), the
// selection stays, and Add a frame starts from the event's own time.
TEST_F(TimelineTest, BoxesFollowEditsInPlaceAndANudgeStartsFromTheEvent) {
    CVwTimeline& view = OpenTimeline();
    using What = hints::EventsChanged::What;
    const int second[] = {1};
    struct Case {
        const char* name;
        std::function<void(CEvnt&)> edit;
        std::function<void()> tell;
        int layouts;
    } cases[] = {
        {"data typed, its event named", [](CEvnt& e) { e.m_strData1 = "Count"; },
         [&] { hints::SendEventsChanged(*doc, Intro(), What::kTexts, second); }, 0},
        {"time typed, every event", [](CEvnt& e) { e.m_strTime = "00:00.10"; },
         [&] { hints::SendEventsChanged(*doc, Intro(), What::kTexts); }, 1},
        {"skip mark clicked", [](CEvnt& e) { e.m_strSkip = "*"; },
         [&] {
             hints::SendEventsChanged(*doc, Intro(), What::kTexts);
             hints::SendSkipToggled(*doc, Intro(), 1);
         },
         0},
        {"time and event set, a repaint asked",
         [](CEvnt& e) {
             e.m_strTime = "00:04.00";
             e.m_strEvent = "On";
         },
         [&] { hints::SendRepaint(*doc); }, 1},
    };
    for (const Case& c : cases) {
        view.OnLButtonDown(Centre(view, 1), {});
        view.OnLButtonUp({});
        ASSERT_EQ(view.Selection(), std::vector<int>{1}) << c.name;
        CEvnt& event = *Intro().m_poEventList[1];
        c.edit(event);
        const int rebuilds = view.Rebuilds();
        c.tell();
        EXPECT_EQ(view.Rebuilds() - rebuilds, c.layouts) << c.name;
        CEventBoxList fresh;
        fresh.Build(Intro().m_poEventList, view.Settings(), timeline::OperandColours(*doc));
        ASSERT_EQ(view.Boxes().size(), fresh.size()) << c.name;
        for (std::size_t i = 0; i < fresh.size(); ++i) {
            EXPECT_EQ(view.Boxes()[i].m_rcBox, fresh[i].m_rcBox) << c.name << " box " << i;
            EXPECT_EQ(view.Boxes()[i].m_strLabel, fresh[i].m_strLabel) << c.name << " box " << i;
            EXPECT_EQ(view.Boxes()[i].m_crNormal, fresh[i].m_crNormal) << c.name << " box " << i;
        }
        EXPECT_EQ(view.Selection(), std::vector<int>{1}) << c.name;
        const int frames = static_cast<int>(EventTimeToFrames(event.m_strTime, 30.0));
        view.NudgeSelection(1);
        EXPECT_EQ(event.m_strTime, FramesToMinSecText(frames + 1, 30.0)) << c.name;
    }
}

TEST_F(TimelineTest, MenuAndPrintout) {
    CVwTimeline& view = OpenTimeline();
    const GVPMenuPtr menu = view.BuildContextMenu();
    ASSERT_EQ(menu->items.size(), 1u);
    const GVPMenu& popup = *menu->FirstSubmenu();
    std::vector<std::pair<std::string, unsigned>> items;
    for (const GVPMenuItem& item : popup.items)
        items.emplace_back(item.text.toStdString(), item.id);
    const std::vector<std::pair<std::string, unsigned>> expected = {
        {"Insert Event\tCtrl+Y", 32802}, {"Delete Event\tCtrl+D", 32803},
        {"Move Event", 32945},           {"", 0},
        {"Run Event\tF7", 32834},        {"", 0},
        {"Cu&t\tCtrl+X", 57635},         {"&Copy\tCtrl+C", 57634},
        {"&Paste\tCtrl+V", 57637}};
    EXPECT_EQ(items, expected);

    QTemporaryDir dir;
    const std::string pdf = dir.filePath("timeline.pdf").toStdString();
    services.printing.askPrinter = [&](QPrinter& printer, QWidget*, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    view.OnCommand(vl_ids::kFilePrint);
    const std::string text = testing_support::PdfText(pdf);
    for (const char* expectedText : {"00:05.00", "00:10.00", "Nop: Fan"})
        EXPECT_NE(text.find(expectedText), std::string::npos) << expectedText << "\n" << text;
    // Level 4's axis is 21,845 pixels long: many pages down.
    EXPECT_GT(testing_support::PdfPages(pdf), 10);
}

} // namespace
