// The windows of one sequence together, as a user works with them: an event editor, the
// timeline (its grid and its boxes) and a second event editor. Whatever one of them changes,
// the others show before anything else happens, and no stale cell gives an old value back.
#include "controls/grid/cel_parts.h"
#include "script/time_conversions.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/view_services_fixture.h"
#include "tests/views/sequences/event_fixtures.h"
#include "views/sequences/core/event_edits.h"
#include "views/sequences/event_editor/event_dialog_requests.h"
#include "views/sequences/timeline/time_grid_view.h"
#include "views/sequences/timeline/timeline_view.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QRegion>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>

namespace {

using testing_support::ScriptedUi;

struct EventWindowsTest : ::testing::Test, testsupport::QtAppFirst {
    EventWindowsTest() {
        services.settings.timecodeStartAdded = false;
        services.settings.alwaysPopupEventList = false;
        for (const char* time : {"00:01.00", "00:03.00", "00:05.00"}) {
            auto event = std::make_unique<CEvnt>();
            event->m_strTime = time;
            event->m_strLabel = std::string("L") + time[4];
            event->m_strEvent = "On";
            event->m_strData1 = "Fan";
            Intro().m_poEventList.push_back(std::move(event));
        }
        first = &Open<CEvntView>();
        line = &Open<CVwTimeline>();
        grid = &Open<CVwTimeGrid>();
        second = &Open<CEvntView>();
        line->SetZoomLevel(4);
    }
    ~EventWindowsTest() override {
        for (auto& view : views)
            doc->RemoveView(view.get());
    }
    CSeq& Intro() { return *doc->m_poSeqList[0]; }
    CEvnt& Event(int row) { return *Intro().m_poEventList[static_cast<std::size_t>(row)]; }
    template <typename View> View& Open() {
        doc->m_posCurrentSeq = &Intro();
        auto view = std::make_unique<View>(*doc, services);
        View& shown = *view;
        views.push_back(std::move(view));
        doc->AddView(&shown);
        shown.OnInitialUpdate();
        shown.resize(700, 300);
        shown.show();
        return shown;
    }
    static std::string Cell(CEvntView& view, int column, int row) {
        const char* text = view.Cel().ReadCellText(column, row);
        return text ? text : "";
    }
    // Keys go to the open editor, else to the grid's cells.
    static QWidget* KeyTarget(CEvntView& view) {
        for (CELEdit* editor : view.Cel().findChildren<CELEdit*>())
            if (editor->isVisible())
                return editor;
        return view.Cel().CellArea();
    }
    static void Key(CEvntView& view, Qt::Key key) {
        QTest::keyClick(KeyTarget(view), key);
        QCoreApplication::processEvents(); // the editor finishes from the event loop
    }
    // Typed into the cell as a person types it: the keys, then Enter.
    static void Type(CEvntView& view, int column, int row, const char* keys) {
        QApplication::setActiveWindow(&view);
        view.Cel().CellArea()->setFocus();
        view.Cel().MoveActiveCell(column, row);
        for (const char* k = keys; *k; ++k)
            QTest::keyClick(KeyTarget(view), *k);
        Key(view, Qt::Key_Return);
    }
    // F2 opens the editor on the cell; Enter closes it with nothing typed.
    static void ReEnter(CEvntView& view, int column, int row) {
        QApplication::setActiveWindow(&view);
        view.Cel().CellArea()->setFocus();
        view.Cel().MoveActiveCell(column, row);
        Key(view, Qt::Key_F2);
        ASSERT_TRUE(view.Cel().IsEditing());
        Key(view, Qt::Key_Return);
    }
    std::vector<CEvntView*> Grids() { return {first, grid, second}; }
    // Every grid shows every event's every cell as the model holds it.
    void ExpectEveryGridShowsTheModel(const std::string& what) {
        for (CEvntView* view : Grids())
            for (int row = 0; row < static_cast<int>(Intro().m_poEventList.size()); ++row)
                for (int column = 0; column < eventedits::kColumns; ++column)
                    EXPECT_EQ(Cell(*view, column, row), view->CellText(Event(row), column))
                        << what << ": " << view->ViewClassName() << " row " << row << " column "
                        << column;
    }

    ScriptedUi ui;
    eventtest::FixtureServices app;
    std::unique_ptr<CVLDoc> doc = eventtest::MakeScript(app);
    testing_support::TestViewServices services;
    std::vector<std::unique_ptr<platform::View>> views;
    CEvntView* first = nullptr;
    CVwTimeline* line = nullptr;
    CVwTimeGrid* grid = nullptr;
    CEvntView* second = nullptr;
};

TEST_F(EventWindowsTest, EachEditInEachWindowShowsInEveryOther) {
    struct Case {
        const char* name;
        std::function<void(CEvntView&)> edit;
        std::function<std::string()> changed; // the model's field the edit changes
    } cases[] = {
        {"label typed", [&](CEvntView& v) { Type(v, 1, 1, "Go"); },
         [&] { return Event(1).m_strLabel; }},
        {"time typed", [&](CEvntView& v) { Type(v, 2, 1, "0:02.15"); },
         [&] { return Event(1).m_strTime; }},
        {"event typed", [&](CEvntView& v) { Type(v, 3, 1, "Start"); },
         [&] { return Event(1).m_strEvent; }},
        {"data typed", [&](CEvntView& v) { Type(v, 4, 1, "Lamp"); },
         [&] { return Event(1).m_strData1; }},
        {"comment typed", [&](CEvntView& v) { Type(v, 8, 1, "note"); },
         [&] { return Event(1).m_strComment; }},
        {"skip clicked", [&](CEvntView& v) { v.Cel().NotifyCellLeftClick(0, 1, 1, {}, {}, 0); },
         [&] { return Event(1).m_strSkip; }},
        {"event picked from the list",
         [&](CEvntView& v) {
             ui.QueueDialog([](platform::DialogRequest& request) {
                 dynamic_cast<EventsListRequest&>(request).event->m_strEvent = "Play";
                 return true;
             });
             v.Cel().MoveActiveCell(3, 1);
             v.Cel().BuildPopupMenu(3, 1, 1);
             v.Cel().RunPopupCommand(530);
         },
         [&] { return Event(1).m_strEvent; }},
        {"resource picked from the Resource List",
         [&](CEvntView& v) {
             ui.QueueDialog([](platform::DialogRequest& request) {
                 dynamic_cast<ResourceListRequest&>(request).name = "Ready";
                 return true;
             });
             v.Cel().MoveActiveCell(4, 1);
             v.Cel().BuildPopupMenu(4, 1, 1);
             v.Cel().RunPopupCommand(541);
         },
         [&] { return Event(1).m_strData1; }},
        {"remark from its popup",
         [&](CEvntView& v) {
             ui.QueueDialog([&](platform::DialogRequest& request) {
                 auto& remark = dynamic_cast<RemarkRequest&>(request);
                 remark.choice = Event(1).m_strSkip.empty() ? 0 : 1;
                 return true;
             });
             v.Cel().MoveActiveCell(0, 1);
             v.Cel().BuildPopupMenu(0, 1, 1);
             v.Cel().RunPopupCommand(500);
         },
         [&] { return Event(1).m_strSkip; }},
        {"time wizard",
         [&](CEvntView& v) {
             ui.QueueDialog([](platform::DialogRequest& request) {
                 auto& wizard = dynamic_cast<TimeWizardRequest&>(request);
                 wizard.choice = 0; // add
                 wizard.firstText = "00:00.05";
                 return true;
             });
             v.Cel().MoveActiveCell(2, 1);
             v.Cel().SelectOneCell(2, 1);
             v.Cel().BuildPopupMenu(2, 1, 1);
             v.Cel().RunPopupCommand(520);
         },
         [&] { return Event(1).m_strTime; }},
        {"event inserted",
         [&](CEvntView& v) {
             v.Cel().MoveActiveCell(1, 1);
             v.OnInsertEvent();
         },
         [&] { return std::to_string(Intro().m_poEventList.size()); }},
        {"event deleted",
         [&](CEvntView& v) {
             v.Cel().MoveActiveCell(1, 2);
             v.Cel().SelectOneCell(1, 2);
             ui.QueueAnswer(platform::MsgResult::Ok);
             v.OnDeleteEvents();
         },
         [&] { return std::to_string(Intro().m_poEventList.size()); }},
        {"comment replaced",
         [&](CEvntView& v) {
             v.Cel().MoveActiveCell(8, 1);
             v.Cel().HandleFind("was", "now", true, false, true, CELCtrl::FindAction::ReplaceAll);
         },
         [&] { return Event(1).m_strComment; }},
        {"comment deleted",
         [&](CEvntView& v) {
             v.Cel().MoveActiveCell(8, 1);
             int key = 0x2E; // Delete
             v.Cel().NotifyKeyPressed(key, 0);
         },
         [&] { return Event(1).m_strComment; }},
    };
    for (const Case& c : cases)
        for (CEvntView* window : Grids()) {
            const std::string what = std::string(c.name) + " in " + window->ViewClassName();
            // The edit must change something: the comment to delete, a label to change.
            Event(1).m_strComment = "was";
            Event(1).m_strLabel = "L3";
            Event(1).m_strData1 = "Fan";
            Event(1).m_strEvent = "On";
            Event(1).m_strTime = "00:03.00";
            eventedits::Changed(*doc, Intro(), hints::EventsChanged::kTexts);
            ui.Clear();
            const std::string before = c.changed();
            doc->SetModifiedFlag(false);
            c.edit(*window);
            EXPECT_NE(c.changed(), before) << what;
            std::erase_if(ui.boxes, [](const auto& box) { return box.caption == "Delete Events"; });
            EXPECT_TRUE(ui.boxes.empty()) << what << ": " << ui.boxes.front().text;
            EXPECT_TRUE(doc->IsModified()) << what;
            ExpectEveryGridShowsTheModel(what);
        }
}

// The three ways a stale window lost the user's edit: each keeps the value now.
TEST_F(EventWindowsTest, AStaleWindowNeverGivesAnOldValueBack) {
    // A time typed in the editor; F2 and Enter with nothing typed in the timeline's grid.
    Type(*first, 2, 1, "0:02.20");
    ASSERT_EQ(Event(1).m_strTime, "00:02.20");
    ReEnter(*grid, 2, 1);
    EXPECT_EQ(Event(1).m_strTime, "00:02.20");
    // Data1 typed in one editor, opened and closed again in the other.
    Type(*first, 4, 2, "Ready_Msg");
    ReEnter(*second, 4, 2);
    EXPECT_EQ(Event(2).m_strData1, "Ready_Msg");
    // An editor left open with nothing typed follows a change made elsewhere; typed into, it
    // keeps what the user typed.
    second->Cel().MoveActiveCell(8, 1);
    ASSERT_EQ(second->Cel().EditActiveCell(), 0);
    // (A change that leaves the editor its focus, as a nudge on the timeline does.)
    const auto elsewhere = [&](const char* comment) {
        std::string text = comment;
        eventedits::SetText(*doc, Intro(), 1, eventedits::kCommentColumn, text, {}, line);
    };
    elsewhere("meanwhile");
    EXPECT_EQ(second->Cel().Editor()->Text(), "meanwhile");
    Key(*second, Qt::Key_Return);
    EXPECT_EQ(Event(1).m_strComment, "meanwhile");
    second->Cel().MoveActiveCell(8, 1);
    ASSERT_EQ(second->Cel().EditActiveCellWithKey('x'), 0);
    elsewhere("other");
    EXPECT_EQ(second->Cel().Editor()->Text(), "x");
    second->Cel().AbandonEdit();
    // An editor opens on what the model holds, even on a cell its grid has not shown anew.
    Event(0).m_strComment = "from the model";
    ASSERT_EQ(second->Cel().StartEdit(8, 0, 0), 0);
    EXPECT_EQ(second->Cel().Editor()->Text(), "from the model");
    second->Cel().AbandonEdit();

    // The skip mark set in the editor shows in the timeline's grid; its click there clears it.
    first->Cel().NotifyCellLeftClick(0, 2, 1, {}, {}, 0);
    EXPECT_EQ(Cell(*grid, 0, 2), "*");
    grid->Cel().NotifyCellLeftClick(0, 2, 1, {}, {}, 0);
    EXPECT_EQ(Event(2).m_strSkip, "");
    EXPECT_EQ(Cell(*first, 0, 2), "");

    // A time typed in the editor, then "Add a frame" on the event's box.
    Type(*first, 2, 1, "0:04.10");
    const auto& box = line->Boxes()[1].m_rcBox;
    line->OnLButtonDown({(box.left + box.right) / 2, box.top + 7}, {});
    line->OnLButtonUp({});
    line->NudgeSelection(1);
    EXPECT_EQ(Event(1).m_strTime, "00:04.11");
    ExpectEveryGridShowsTheModel("after the nudge");
}

// A text the file cannot hold is refused where it was typed, in either grid: the editor stays
// open with the text selected, and the event keeps its value.
TEST_F(EventWindowsTest, ARefusedTextStaysInItsCellEditor) {
    struct Case {
        int column;
        const char* typed;
        const char* message;
    } cases[] = {
        {1, "Go;1", "A label must not contain ';'."},
        {1, "*Go", "Labels cannot start with an asterisk"},
        {7, "a;b", "A data field must not contain ';' outside double quotes."},
        {2, "abc", nullptr}, // the time's range message
    };
    for (CEvntView* window : {first, static_cast<CEvntView*>(grid)})
        for (const Case& c : cases) {
            const std::string what = std::string(c.typed) + " in " + window->ViewClassName();
            const std::string kept = *eventedits::FieldText(Event(0), c.column);
            ui.Clear();
            Type(*window, c.column, 0, c.typed);
            ASSERT_EQ(ui.boxes.size(), 1u) << what;
            if (c.message)
                EXPECT_EQ(ui.boxes[0].text, c.message) << what;
            else
                EXPECT_EQ(ui.boxes[0].text.rfind("Time is invalid.", 0), 0u) << what;
            ASSERT_TRUE(window->Cel().IsEditing()) << what;
            EXPECT_EQ(window->Cel().Editor()->Text(), c.typed) << what;
            EXPECT_EQ(window->Cel().Editor()->textCursor().selectedText().toStdString(), c.typed)
                << what;
            EXPECT_EQ(*eventedits::FieldText(Event(0), c.column), kept) << what;
            Key(*window, Qt::Key_Escape);
            EXPECT_FALSE(window->Cel().IsEditing()) << what;
        }
}

// Paints the watched widgets receive, each as the region it drew.
struct PaintLog : QObject {
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            painted[watched] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    std::map<QObject*, QRegion> painted;
};

// Until the windows have drawn what they owe.
void Settle() {
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::processEvents();
}

TEST_F(EventWindowsTest, ATypedTimeDrawsOnlyItsRowInEveryGrid) {
    QApplication::setActiveWindow(first);
    first->Cel().CellArea()->setFocus();
    first->Cel().MoveActiveCell(2, 1);
    Settle();
    PaintLog log;
    for (CEvntView* view : Grids())
        view->Cel().CellArea()->installEventFilter(&log);
    Type(*first, 2, 1, "00:02.00"); // stays between its neighbours: the rows keep their events
    Settle();
    ASSERT_EQ(Event(1).m_strTime, "00:02.00");
    for (CEvntView* view : Grids()) {
        int column = 0, row = 1;
        QRect cell;
        ASSERT_EQ(view->Cel().GetCellRect(column, row, cell), 0);
        const QRect band(0, cell.top() - 1, view->Cel().CellArea()->width(), cell.height() + 2);
        const QRegion& painted = log.painted[view->Cel().CellArea()];
        // The new time shows, and nothing beyond its row is drawn again.
        EXPECT_FALSE(painted.isEmpty()) << view->ViewClassName();
        EXPECT_TRUE(band.contains(painted.boundingRect()))
            << view->ViewClassName() << " drew " << painted.boundingRect().height()
            << " pixels high";
        view->Cel().CellArea()->removeEventFilter(&log);
    }
}

// What a window shows after an edit drawn in part is what a whole paint draws: no cell, focus
// frame, selection or box is left as it was.
// What the screen shows of `widget` is what a whole paint of it draws.
bool ShownMatchesWhole(QWidget& widget) {
    QImage screen = widget.window()->screen()->grabWindow(widget.window()->winId()).toImage();
    screen = screen.copy(QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size()));
    return screen.convertToFormat(QImage::Format_RGB32) ==
           widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST_F(EventWindowsTest, WhatIsShownAfterEachEditIsWhatAWholePaintDraws) {
    const auto shownMatchesWhole = [](QWidget& widget) { return ShownMatchesWhole(widget); };
    QWidget& pane = *line->findChild<QScrollArea*>()->viewport();
    const auto check = [&](const char* step) {
        Settle();
        for (CEvntView* view : Grids())
            EXPECT_TRUE(shownMatchesWhole(*view->Cel().CellArea()))
                << step << " in " << view->ViewClassName();
        EXPECT_TRUE(shownMatchesWhole(pane)) << step << " on the timeline";
    };
    QApplication::setActiveWindow(first);
    first->Cel().CellArea()->setFocus();
    check("start");
    const struct {
        const char* step;
        std::function<void()> act;
    } steps[] = {
        {"a time typed", [&] { Type(*first, 2, 1, "00:02.00"); }},
        {"down", [&] { Key(*first, Qt::Key_Down); }},
        {"a block stretched",
         [&] {
             QTest::keyClick(KeyTarget(*first), Qt::Key_Down, Qt::ShiftModifier);
             QTest::keyClick(KeyTarget(*first), Qt::Key_Right, Qt::ShiftModifier);
         }},
        {"up", [&] { Key(*first, Qt::Key_Up); }},
        {"a label typed in the timeline's grid", [&] { Type(*grid, 1, 2, "Lx"); }},
        {"a data field typed in the second editor", [&] { Type(*second, 7, 0, "abc"); }},
        {"a time that reorders", [&] { Type(*first, 2, 0, "00:04.00"); }},
        {"another window focused",
         [&] {
             QApplication::setActiveWindow(second);
             second->Cel().CellArea()->setFocus();
         }},
        {"a click and a shift click",
         [&] {
             QTest::mouseClick(first->Cel().CellArea(), Qt::LeftButton, {}, QPoint(120, 30));
             QTest::mouseClick(first->Cel().CellArea(), Qt::LeftButton, Qt::ShiftModifier,
                               QPoint(300, 50));
         }},
        {"boxes moved far",
         [&] {
             for (const char* time : {"00:09.00", "00:01.50", "00:30.00", "00:00.10", "01:00.00"})
                 Type(*first, 2, 1, time);
         }},
        {"boxes moved at another zoom",
         [&] {
             line->SetZoomLevel(8);
             for (const char* time : {"00:09.00", "00:01.50", "00:30.00"})
                 Type(*first, 2, 0, time);
         }},
    };
    for (const auto& step : steps) {
        step.act();
        check(step.step);
    }
}

QRect BoxArea(const CEventBoxOb& box) {
    const auto& r = box.m_rcBox;
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The strip from the axis to a group head's box.
QRect Connector(const QRect& box) {
    return QRect(5, box.top() + 7, std::max(0, box.left() - 5), 1);
}

// A typed time that moves boxes to other places draws again, on the timeline, only the places
// those boxes left and took, in one paint; the scroll bars are drawn once, and only when the
// picture's height changed with it.
TEST_F(EventWindowsTest, ATypedTimeDrawsOnTheTimelineOnlyWhereBoxesMoved) {
    // Sixty events stacked in the first band of level 8 (the picture 853 pixels high); three
    // a band further push them right.
    Intro().m_poEventList.clear();
    for (int i = 0; i < 63; ++i) {
        auto event = std::make_unique<CEvnt>();
        event->m_strTime = i < 60 ? FramesToMinSecText(i, 30.0) : "01:30.00";
        event->m_strEvent = "On";
        event->m_strData1 = "Fan";
        Intro().m_poEventList.push_back(std::move(event));
    }
    eventedits::Changed(*doc, Intro(), hints::EventsChanged::kList);
    line->resize(500, 400);
    QScrollArea& scroll = *line->findChild<QScrollArea*>();
    QWidget& canvas = line->Canvas();
    struct Case {
        int zoom;
        int row;
        const char* time;
        bool taller;           // the picture's height changes
        bool atBottom = false; // the pane scrolled to the bottom first
    } cases[] = {
        // The last of the stack joins the next band: four boxes move, the stack is shorter.
        {8, 59, "01:30.00", true},
        {8, 59, "00:59.00", true},
        // The same seen from the bottom: the shorter picture moves down in the pane.
        {8, 59, "01:30.00", true, true},
        {8, 59, "00:59.00", true, true},
        // Along the axis of level 4, the picture is as high as the axis whatever moves.
        {4, 1, "00:09.00", false},
    };
    for (const Case& c : cases) {
        const std::string name =
            std::to_string(c.row) + " at " + c.time + (c.atBottom ? " from the bottom" : "");
        if (line->ZoomLevel() != c.zoom)
            line->SetZoomLevel(c.zoom);
        QScrollBar& vertical = *scroll.verticalScrollBar();
        vertical.setValue(c.atBottom ? vertical.maximum() : 0);
        Settle();
        std::vector<QRect> before;
        for (const CEventBoxOb& box : line->Boxes().Boxes())
            before.push_back(BoxArea(box));
        const int height = canvas.height();
        const QPoint at = canvas.pos();
        PaintLog log;
        std::map<QObject*, int> paints;
        struct Count : QObject {
            std::map<QObject*, int>& paints;
            explicit Count(std::map<QObject*, int>& paints) : paints(paints) {}
            bool eventFilter(QObject* watched, QEvent* event) override {
                paints[watched] += event->type() == QEvent::Paint;
                return false;
            }
        } count(paints);
        for (QWidget* w : {&canvas, static_cast<QWidget*>(scroll.verticalScrollBar()),
                           static_cast<QWidget*>(scroll.horizontalScrollBar())}) {
            w->installEventFilter(&log);
            w->installEventFilter(&count);
        }
        Type(*first, 2, c.row, c.time);
        Settle();
        ASSERT_EQ(Event(c.row).m_strTime, c.time) << name;
        EXPECT_EQ(canvas.height() != height, c.taller) << name;
        // Where the boxes that moved were and are, as much of it as the pane shows.
        QRegion moved;
        for (std::size_t i = 0; i < before.size(); ++i)
            if (const QRect now = BoxArea(line->Boxes()[i]); now != before[i])
                moved += QRegion(before[i]) + QRegion(now) + Connector(before[i]) + Connector(now);
        moved &= QRect(-canvas.pos(), scroll.viewport()->size());
        const QRegion& painted = log.painted[&canvas];
        if (canvas.pos() == at) { // else the whole view moved
            EXPECT_EQ(paints[&canvas], 1) << name;
            EXPECT_FALSE(painted.isEmpty()) << name;
            EXPECT_TRUE((painted - moved.boundingRect()).isEmpty())
                << name << ": drew " << painted.boundingRect().width() << " x "
                << painted.boundingRect().height() << " for boxes in "
                << moved.boundingRect().width() << " x " << moved.boundingRect().height();
        }
        EXPECT_EQ(paints[scroll.verticalScrollBar()], c.taller ? 1 : 0) << name;
        EXPECT_LE(paints[scroll.horizontalScrollBar()], 1) << name;
        for (QWidget* w : {&canvas, static_cast<QWidget*>(scroll.verticalScrollBar()),
                           static_cast<QWidget*>(scroll.horizontalScrollBar())}) {
            w->removeEventFilter(&log);
            w->removeEventFilter(&count);
        }
        EXPECT_TRUE(ShownMatchesWhole(*scroll.viewport())) << name;
    }
}

} // namespace
