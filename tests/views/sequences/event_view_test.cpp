#include "app/command_ids.h"
#include "compiler/popup_request.h"
#include "controls/grid/cel_parts.h"
#include "platform/qt/key_type_ahead.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/qt_ui_services.h"
#include "script/event_clipboard.h"
#include "script/label_references.h"
#include "script/script_file.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/support/counted_mime_data.h"
#include "tests/support/key_burst.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/view_services_fixture.h"
#include "tests/views/sequences/event_fixtures.h"
#include "views/common/seq_trigger_dialog.h"
#include "views/common/update_hints.h"
#include "views/sequences/core/event_edits.h"
#include "views/sequences/event_editor/event_dialog_requests.h"
#include "views/sequences/event_editor/event_dialogs.h"
#include "views/sequences/event_editor/event_view.h"
#include "views/sequences/seq_list/seq_list_view.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

using testing_support::ScriptedUi;

constexpr int kVkDelete = 0x2E, kVkInsert = 0x2D, kVkF5 = 0x74;

struct EventViewTest : ::testing::Test, testsupport::QtAppFirst {
    EventViewTest() {
        services.settings.timecodeStartAdded = false;
        services.settings.alwaysPopupEventList = false;
        for (const char* time : {"00:01.00", "00:02.00", "00:05.00"}) {
            auto event = std::make_unique<CEvnt>();
            event->m_strTime = time;
            Intro().m_poEventList.push_back(std::move(event));
        }
    }
    ~EventViewTest() override {
        for (auto& view : views)
            doc->RemoveView(view.get());
    }
    CSeq& Intro() { return *doc->m_poSeqList[0]; }
    CEvntView& Open(CSeq& sequence) {
        doc->m_posCurrentSeq = &sequence;
        views.push_back(std::make_unique<CEvntView>(*doc, services));
        CEvntView& view = *views.back();
        doc->AddView(&view);
        view.OnInitialUpdate();
        view.resize(900, 300);
        return view;
    }
    std::string Cell(CEvntView& view, int column, int row) {
        const char* text = view.Cel().ReadCellText(column, row);
        return text ? text : "";
    }
    // An in-place edit finished with `text`: answers whether the grid took it.
    bool Edit(CEvntView& view, int column, int row, std::string text) {
        return view.Cel().AllowEditFinish(column, row, nullptr, text, false);
    }
    void Type(CEvntView& view, int ch) { view.Cel().NotifyCharTyped(ch, 0); }
    void Key(CEvntView& view, int key) { view.Cel().NotifyKeyPressed(key, 0); }
    // The next events list picks `event`; the character it was opened with goes to `initial`.
    void PickFromNextList(const char* event, int& initial) {
        ui.QueueDialog([event, &initial](platform::DialogRequest& request) {
            auto& list = dynamic_cast<EventsListRequest&>(request);
            initial = list.initialChar;
            list.event->m_strEvent = event;
            return true;
        });
    }

    ScriptedUi ui;
    eventtest::FixtureServices app;
    std::unique_ptr<CVLDoc> doc = eventtest::MakeScript(app);
    testing_support::TestViewServices services;
    std::vector<std::unique_ptr<CEvntView>> views;
};

TEST_F(EventViewTest, GridShowsEveryEventAndAnEmptyRow) {
    Intro().m_poEventList[0]->m_strLabel = "Go";
    CEvntView& view = Open(Intro());
    EXPECT_EQ(view.ViewSubject(), "Intro");
    EXPECT_EQ(view.FrameCaption(), "[Intro] of Show");
    EXPECT_EQ(view.Cel().GetRowCount(), 4);
    EXPECT_EQ(Cell(view, 2, -1), "Time");
    EXPECT_EQ(Cell(view, 3, -1), "Event");
    EXPECT_EQ(Cell(view, -1, 0), "000001");
    EXPECT_EQ(Cell(view, 1, 0), "Go");
    EXPECT_EQ(Cell(view, 2, 2), "00:05.00");
    EXPECT_EQ(Cell(view, -1, 3), "");
    // Stored widths are shown divided by 35.
    EXPECT_EQ(view.Cel().GetColumnWidth(8), 7500 / 35);
    // Data1 at its default width shows a name of 15 characters whole, with the cell's margins.
    const QFontMetrics metrics(view.Cel().font());
    EXPECT_GE(view.Cel().GetColumnWidth(4),
              metrics.horizontalAdvance(QStringLiteral("Lights_White_02")) + 6);
}

// A long sequence: rows far off screen show their events wherever they are read (a cell, a
// find), and a refill after the list changed shows the list as it now stands.
TEST_F(EventViewTest, FarRowsShowTheirEventsWhenRead) {
    for (int i = 0; i < 2000; ++i) {
        auto event = std::make_unique<CEvnt>();
        event->m_strComment = "Event " + std::to_string(i);
        Intro().m_poEventList.push_back(std::move(event));
    }
    CEvntView& view = Open(Intro());
    view.show();
    (void)view.grab();
    EXPECT_EQ(Cell(view, 8, 1503), "Event 1500");
    EXPECT_EQ(Cell(view, -1, 2002), "002003");
    int column = 0, row = 0;
    ASSERT_EQ(view.Cel().GetDataSource()->FindFirst("event 1999", column, row, 2 | 8), 0);
    EXPECT_EQ(column, 8);
    EXPECT_EQ(row, 2002);

    Intro().m_poEventList.erase(Intro().m_poEventList.begin(), Intro().m_poEventList.begin() + 4);
    view.FillGrid();
    EXPECT_EQ(view.Cel().GetRowCount(), 2000);
    EXPECT_EQ(Cell(view, 8, 0), "Event 1");
    EXPECT_EQ(Cell(view, 8, 1498), "Event 1499");
    EXPECT_EQ(Cell(view, 8, 1998), "Event 1999");
    EXPECT_EQ(Cell(view, 8, 1999), "");
}

// The keys as a person types them: into the grid, through its editor, Enter to move on.
TEST_F(EventViewTest, TypingThroughTheKeyboard) {
    CEvntView& view = Open(Intro());
    view.show();
    QApplication::setActiveWindow(&view);
    EventCel& cel = view.Cel();
    // Keys go to the open editor, else to the grid's cells.
    const auto target = [&]() -> QWidget* {
        for (CELEdit* editor : cel.findChildren<CELEdit*>())
            if (editor->isVisible())
                return editor;
        return cel.CellArea();
    };
    const auto type = [&](const char* keys) {
        for (const char* k = keys; *k; ++k)
            QTest::keyClick(target(), *k);
    };
    // The editor finishes from the event loop.
    const auto enter = [&] {
        QTest::keyClick(target(), Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    cel.CellArea()->setFocus();
    cel.MoveActiveCell(2, 0);
    type("1210");
    ASSERT_TRUE(cel.IsEditing());
    enter();
    EXPECT_FALSE(cel.IsEditing());
    EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, "00:12.10");
    EXPECT_EQ(cel.GetActiveColumn(), 3) << "Enter moves one column right";

    // A refused label: the box, the event keeps its label, and the editor stays open with
    // what was typed selected; Escape then leaves it.
    cel.CellArea()->setFocus();
    cel.MoveActiveCell(1, 1);
    type("9x");
    enter();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Labels cannot start with digits ( 0 - 9 )");
    EXPECT_EQ(Intro().m_poEventList[1]->m_strLabel, "");
    ASSERT_TRUE(cel.IsEditing());
    EXPECT_EQ(cel.Editor()->Text(), "9x");
    EXPECT_EQ(cel.Editor()->textCursor().selectedText(), "9x");
    QTest::keyClick(target(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(cel.IsEditing());
    EXPECT_EQ(Intro().m_poEventList[1]->m_strLabel, "");

    // A label the script file would cut at its ';': the box names the character.
    cel.CellArea()->setFocus();
    cel.MoveActiveCell(1, 1);
    type("Done;1");
    enter();
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, "A label must not contain ';'.");
    EXPECT_EQ(Intro().m_poEventList[1]->m_strLabel, "");
    ASSERT_TRUE(cel.IsEditing());
    QTest::keyClick(target(), Qt::Key_Escape);
    QCoreApplication::processEvents();

    // Enter through the last Comment goes on to a new event's Label.
    cel.CellArea()->setFocus();
    cel.MoveActiveCell(8, 2);
    type("end");
    EXPECT_TRUE(cel.IsEditing());
    EXPECT_EQ(cel.GetEditColumn(), 8);
    enter();
    EXPECT_EQ(Intro().m_poEventList[2]->m_strComment, "end");
    cel.CellArea()->setFocus();
    enter();
    EXPECT_EQ(Intro().m_poEventList.size(), 3u) << "Enter past the last cell of an event moves";
}

TEST_F(EventViewTest, TimesShownInFramesAndWithTheTimecodeStart) {
    Intro().m_dChaseStart = 108000; // 01:00:00.00 at 30 frames per second
    struct Case {
        bool frames, added;
        const char* shown;
    } cases[] = {{false, false, "00:01.00"},
                 {true, false, "30"},
                 {true, true, "108030"},
                 {false, true, "01:00:01.00"}};
    CEvntView& view = Open(Intro());
    for (const auto& c : cases) {
        services.settings.eventsInFrames = c.frames;
        services.settings.timecodeStartAdded = c.added;
        view.FillGrid();
        EXPECT_EQ(Cell(view, 2, 0), c.shown) << c.frames << c.added;
    }
    // A time that converts to a negative count keeps its text in frames mode.
    Intro().m_poEventList[1]->m_strTime = "-00:01.00";
    services.settings.timecodeStartAdded = false;
    view.FillGrid();
    EXPECT_EQ(Cell(view, 2, 1), "-00:01.00");
}

TEST_F(EventViewTest, TimeEntryByModeAndRate) {
    struct Case {
        std::uint16_t rate;
        bool frames, added;
        const char* typed;
        const char* stored; // empty: refused
        const char* range;
    } cases[] = {
        {3, false, false, "1210", "00:12.10", ""},
        {3, false, false, "1234", "00:13.04", ""},
        {3, false, false, "100:00", "", "( 0 - 65535 ) or ( 00:00.00 - 36:24.15 )"},
        {0, false, false, "46:00.00", "", "( 0 - 65535 ) or ( 00:00.00 - 45:30.15 )"},
        {1, false, false, "44:00.00", "", "( 0 - 65535 ) or ( 00:00.00 - 43:41.10 )"},
        {2, false, false, "37:00.00", "", "( 0 - 65535 ) or ( 00:00.00 - 36:26.20 )"},
        {3, true, false, "1:00", "", "( 0 - 65535 ) or ( 00:00.00 - 36:24.15 )"},
        {3, true, false, "65535", "36:24.15", ""},
        {3, true, false, "65536", "", "( 0 - 65535 ) or ( 00:00.00 - 36:24.15 )"},
        // At 29.97 a frame count is stored as the text that runs at that frame.
        {2, true, false, "508", "00:16.28", ""},
        {2, true, false, "65534", "36:26.20", ""},
        {2, true, false, "65535", "", "( 0 - 65535 ) or ( 00:00.00 - 36:26.20 )"},
        {3, false, true, "01:00:01.00", "00:01.00", ""},
        {3, false, true, "00:59:59.00", "", "( 108000 - 173535 ) or ( 01:00:00.00 - 01:36:24.15 )"},
        {3, false, false, "", "00:01.00", ""}, // an empty entry keeps the time
    };
    Intro().m_dChaseStart = 108000;
    CEvntView& view = Open(Intro());
    for (const auto& c : cases) {
        doc->m_wFrameRate = c.rate;
        services.settings.eventsInFrames = c.frames;
        services.settings.timecodeStartAdded = c.added;
        Intro().m_poEventList[0]->m_strTime = "00:01.00";
        ui.Clear();
        const bool taken = Edit(view, 2, 0, c.typed);
        if (*c.stored) {
            EXPECT_TRUE(taken) << c.typed;
            EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, c.stored) << c.typed;
            EXPECT_TRUE(ui.boxes.empty()) << c.typed;
        } else {
            EXPECT_FALSE(taken) << c.typed;
            EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, "00:01.00");
            ASSERT_EQ(ui.boxes.size(), 1u) << c.typed;
            EXPECT_EQ(ui.boxes[0].caption, "Edit Event Time");
            EXPECT_EQ(ui.boxes[0].text, std::string("Time is invalid.  Range is ") + c.range);
        }
    }
}

TEST_F(EventViewTest, LabelRefusalsLookAtTheTrimmedText) {
    CEvntView& view = Open(Intro());
    struct Case {
        const char* typed;
        const char* message; // null: taken, as the file holds it
        const char* kept;
    } cases[] = {{" 1abc", "Labels cannot start with digits ( 0 - 9 )", ""},
                 {"*go", "Labels cannot start with an asterisk", ""},
                 {"two words", nullptr, "two_words"}};
    for (const auto& c : cases) {
        ui.Clear();
        doc->SetModifiedFlag(false);
        EXPECT_EQ(Edit(view, 1, 0, c.typed), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(ui.boxes.size(), 1u);
            EXPECT_EQ(ui.boxes[0].text, c.message);
            EXPECT_EQ(ui.boxes[0].caption, "Edit Event Label");
            EXPECT_EQ(Intro().m_poEventList[0]->m_strLabel, "");
            EXPECT_FALSE(doc->IsModified());
        } else {
            EXPECT_EQ(Intro().m_poEventList[0]->m_strLabel, c.kept);
            EXPECT_TRUE(doc->IsModified());
        }
    }
}

TEST_F(EventViewTest, EnterInTheLastCommentGoesOnToANewLabel) {
    CEvntView& view = Open(Intro());
    view.Cel().MoveActiveCell(8, 2);
    Type(view, '\r');
    EXPECT_EQ(Intro().m_poEventList.size(), 4u);
    EXPECT_EQ(view.Cel().GetActiveColumn(), 1);
    EXPECT_EQ(view.Cel().GetActiveRow(), 3);
    EXPECT_EQ(view.Cel().GetRowCount(), 5);
    EXPECT_EQ(Cell(view, 3, 3), "Nop");
    // Tab walks right, and from the Comment to the next row's skip mark.
    view.Cel().MoveActiveCell(8, 0);
    Type(view, '\t');
    EXPECT_EQ(view.Cel().GetActiveColumn(), 0);
    EXPECT_EQ(view.Cel().GetActiveRow(), 1);
    // On the empty row Enter in the Comment stays put.
    view.Cel().MoveActiveCell(8, 4);
    Type(view, '\r');
    EXPECT_EQ(view.Cel().GetActiveRow(), 4);
    EXPECT_EQ(Intro().m_poEventList.size(), 4u);
}

TEST_F(EventViewTest, TypingIntoTheSkipColumnChangesNothingButMarks) {
    CEvntView& view = Open(Intro());
    std::string text = "1:05";
    EXPECT_TRUE(view.Cel().AllowEditFinish(0, 0, nullptr, text, false));
    EXPECT_EQ(text, "") << "the cell keeps showing the skip mark";
    EXPECT_EQ(Intro().m_poEventList[0]->m_strSkip, "");
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(EventViewTest, AnEditOnTheEmptyRowCreatesItsEventFirst) {
    CEvntView& view = Open(Intro());
    ASSERT_EQ(view.Cel().StartEdit(1, 3, 0), 0);
    EXPECT_TRUE(view.Cel().IsEditing()) << "the editor opens on the new event";
    view.Cel().AbandonEdit();
    view.Cel().SetRowCount(4);
    Intro().m_poEventList.pop_back();
    CELEdit* editor = nullptr;
    EXPECT_TRUE(view.Cel().AllowEditStart(1, 3, editor));
    EXPECT_EQ(Intro().m_poEventList.size(), 4u);
    EXPECT_EQ(view.Cel().GetRowCount(), 5);
    EXPECT_EQ(Cell(view, -1, 3), "000004");
    EXPECT_EQ(Cell(view, 2, 3), "00:00.00");
    EXPECT_TRUE(doc->IsModified());
}

void ExpectSameAfterReopen(CVLDoc& doc, eventtest::FixtureServices& app, const char* what);

// The Delete key stores only a row the file gives back: a cleared time is the start, as the
// compile takes an empty time; an event name, or a data field before a filled one, stays.
TEST_F(EventViewTest, DeleteKeyEmptiesTheCellButNotTheLabel) {
    CEvntView& view = Open(Intro());
    struct Case {
        int column;
        const char* kept;    // the field after Delete
        const char* message; // the box, or none
    } cases[] = {
        {2, "00:00.00", nullptr},
        {3, "Play", "An event must have an event name"},
        {4, "a", "Data1 cannot be empty while Data2 holds a value"},
        {5, "b", "Data2 cannot be empty while Data3 holds a value"},
        {7, "", nullptr},
        {8, "", nullptr},
        {1, "L", nullptr}, // the label is not the Delete key's
    };
    for (const Case& c : cases) {
        CEvnt& event = *Intro().m_poEventList[1];
        event.m_strLabel = "L";
        event.m_strEvent = "Play";
        event.m_strData1 = "a";
        event.m_strData2 = "b";
        event.m_strData3 = "c";
        event.m_strData4 = "d";
        event.m_strComment = "note";
        view.FillGrid();
        ui.Clear();
        view.Cel().MoveActiveCell(c.column, 1);
        Key(view, kVkDelete);
        EXPECT_EQ(*eventedits::FieldText(event, c.column), c.kept) << c.column;
        EXPECT_EQ(Cell(view, c.column, 1), c.kept) << c.column;
        if (c.message) {
            ASSERT_EQ(ui.boxes.size(), 1u) << c.column;
            EXPECT_EQ(ui.boxes[0].text, c.message);
        } else {
            EXPECT_TRUE(ui.boxes.empty()) << c.column;
        }
        ExpectSameAfterReopen(*doc, app, "Delete");
    }
}

TEST_F(EventViewTest, SkipMarkToggles) {
    CEvntView& view = Open(Intro());
    for (const char* expected : {"*", "", "*"}) {
        view.Cel().NotifyCellLeftClick(0, 1, 1, {}, {}, 0);
        EXPECT_EQ(Intro().m_poEventList[1]->m_strSkip, expected);
        EXPECT_EQ(Cell(view, 0, 1), expected);
    }
    view.Cel().NotifyCellLeftClick(0, 3, 1, {}, {}, 0); // the empty row
    EXPECT_EQ(Intro().m_poEventList.size(), 3u);
}

TEST_F(EventViewTest, AlwaysPopupEventListOpensTheListWithTheTypedCharacter) {
    services.settings.alwaysPopupEventList = true;
    CEvntView& view = Open(Intro());
    CELEdit* editor = nullptr;
    EXPECT_FALSE(view.Cel().AllowEditStart(3, 0, editor)); // no in-place editor there
    int initial = 0;
    PickFromNextList("Goto", initial);
    view.Cel().MoveActiveCell(3, 1);
    Type(view, 'G');
    EXPECT_EQ(initial, 'G');
    EXPECT_EQ(Intro().m_poEventList[1]->m_strEvent, "Goto");
    EXPECT_EQ(Cell(view, 3, 1), "Goto");
    EXPECT_EQ(view.Cel().GetActiveColumn(), 3);
    // On the empty row the event is made first.
    ui.QueueDialog([](platform::DialogRequest&) { return false; });
    view.Cel().MoveActiveCell(3, 3);
    Type(view, '\r');
    EXPECT_EQ(Intro().m_poEventList.size(), 4u);
}

// Through the keyboard: a letter on the empty row opens the list, the pick keeps the Event cell
// current, and the arrows go on from there.
TEST_F(EventViewTest, ArrowsAfterAnEventIsPickedFromTheList) {
    services.settings.alwaysPopupEventList = true;
    CEvntView& view = Open(Intro());
    view.show();
    QApplication::setActiveWindow(&view);
    EventCel& cel = view.Cel();
    cel.CellArea()->setFocus();
    int initial = 0;
    PickFromNextList("On", initial);
    cel.MoveActiveCell(3, 3); // the empty row
    QTest::keyClick(cel.CellArea(), 'O');
    EXPECT_EQ(initial, 'O');
    ASSERT_EQ(Intro().m_poEventList.size(), 4u);
    EXPECT_EQ(Intro().m_poEventList[3]->m_strEvent, "On");
    EXPECT_EQ(Cell(view, 3, 3), "On");
    EXPECT_FALSE(cel.IsEditing());
    const struct {
        Qt::Key key;
        int column, row;
    } steps[] = {
        {Qt::Key_Right, 4, 3}, {Qt::Key_Right, 5, 3}, {Qt::Key_Left, 4, 3},
        {Qt::Key_Left, 3, 3},  {Qt::Key_Up, 3, 2},    {Qt::Key_Down, 3, 3},
    };
    for (const auto& step : steps) {
        QTest::keyClick(cel.CellArea(), step.key);
        EXPECT_EQ(cel.GetActiveColumn(), step.column) << step.key;
        EXPECT_EQ(cel.GetActiveRow(), step.row) << step.key;
    }
    EXPECT_EQ(ui.dialogNames.size(), 1u) << "the arrows open no list";
}

TEST_F(EventViewTest, DeletingARunAsksAndLandsOnTheFollowingEvent) {
    for (int i = 0; i < 3; ++i)
        Intro().m_poEventList.push_back(std::make_unique<CEvnt>());
    Intro().m_poEventList[4]->m_strLabel = "next";
    CEvntView& view = Open(Intro());
    view.Cel().MoveActiveCell(1, 1);
    view.Cel().SelectBlock(1, 1, 1, 3);
    ui.QueueAnswer(platform::MsgResult::Cancel);
    view.OnDeleteEvents();
    EXPECT_EQ(ui.boxes.back().text, "Remove the 3 selected event(s). Are you sure?");
    EXPECT_EQ(ui.boxes.back().caption, "Delete Events");
    EXPECT_EQ(Intro().m_poEventList.size(), 6u);
    EXPECT_TRUE(doc->IsModified()); // marked whether or not the user confirmed

    ui.QueueAnswer(platform::MsgResult::Ok);
    view.OnDeleteEvents();
    EXPECT_EQ(Intro().m_poEventList.size(), 3u);
    EXPECT_EQ(view.Cel().GetActiveRow(), 1);
    EXPECT_EQ(Cell(view, 1, 1), "next");

    // Deleting every event leaves one new event.
    view.Cel().MoveActiveCell(1, 0);
    view.Cel().SelectBlock(1, 0, 1, 3);
    ui.QueueAnswer(platform::MsgResult::Ok);
    view.OnDeleteEvents();
    ASSERT_EQ(Intro().m_poEventList.size(), 1u);
    EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, "00:00.00");
    EXPECT_EQ(Intro().m_poEventList[0]->m_strEvent, "Nop");
    EXPECT_EQ(view.Cel().GetRowCount(), 2);
}

TEST_F(EventViewTest, InsertGoesBeforeTheActiveRowOrAppends) {
    CEvntView& view = Open(Intro());
    view.Cel().MoveActiveCell(2, 1);
    Key(view, kVkInsert);
    ASSERT_EQ(Intro().m_poEventList.size(), 4u);
    EXPECT_EQ(Intro().m_poEventList[1]->m_strTime, "00:00.00"); // no order check here
    EXPECT_EQ(Intro().m_poEventList[2]->m_strTime, "00:02.00");
    EXPECT_EQ(view.Cel().GetActiveRow(), 1);
    view.Cel().MoveActiveCell(2, 4);
    view.OnInsertEvent();
    EXPECT_EQ(Intro().m_poEventList.size(), 5u);
}

TEST_F(EventViewTest, TwoViewsOfOneSequenceNeverEditTheWrongEvent) {
    CEvntView& first = Open(Intro());
    CEvntView& second = Open(Intro());
    // An insert in the first view shifts the rows of the second.
    first.Cel().MoveActiveCell(1, 0);
    first.OnInsertEvent();
    ASSERT_EQ(second.Cel().GetRowCount(), 5);
    EXPECT_EQ(Cell(second, 2, 1), "00:01.00");
    // The second view's edit of row 1 lands on the event it shows.
    ASSERT_TRUE(Edit(second, 1, 1, "shown"));
    EXPECT_EQ(Intro().m_poEventList[1]->m_strLabel, "shown");
    EXPECT_EQ(Intro().m_poEventList[1]->m_strTime, "00:01.00");
    // A delete in the second view: the first view's skip toggle and Delete key follow.
    second.Cel().MoveActiveCell(1, 0);
    second.Cel().SelectOneCell(1, 0);
    ui.QueueAnswer(platform::MsgResult::Ok);
    second.OnDeleteEvents();
    ASSERT_EQ(first.Cel().GetRowCount(), 4);
    first.Cel().NotifyCellLeftClick(0, 0, 1, {}, {}, 0);
    EXPECT_EQ(Intro().m_poEventList[0]->m_strSkip, "*");
    EXPECT_EQ(Intro().m_poEventList[0]->m_strLabel, "shown");
    first.Cel().MoveActiveCell(2, 0);
    Key(first, kVkDelete);
    EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, "00:00.00");
    EXPECT_EQ(Intro().m_poEventList[1]->m_strTime, "00:02.00");
    // A view of another sequence is not rebuilt by these.
    CSeq& show = *doc->m_poSeqList[1];
    show.m_poEventList.push_back(std::make_unique<CEvnt>());
    CEvntView& other = Open(show);
    first.OnInsertEvent();
    EXPECT_EQ(other.Cel().GetRowCount(), 2);
}

TEST_F(EventViewTest, AnEditorLeftOpenInTheOtherViewGoesWhenRowsMove) {
    CEvntView& first = Open(Intro());
    CEvntView& second = Open(Intro());
    second.Cel().StartEdit(1, 1, 0);
    ASSERT_TRUE(second.Cel().IsEditing());
    first.Cel().MoveActiveCell(1, 0);
    first.OnInsertEvent();
    EXPECT_FALSE(second.Cel().IsEditing());
    // A view's own change of the event list leaves its own editor open.
    ASSERT_EQ(first.Cel().StartEdit(8, 0, 0), 0);
    ASSERT_TRUE(first.Cel().IsEditing());
    eventedits::Changed(*doc, Intro(), hints::EventsChanged::kList, {}, &first);
    EXPECT_TRUE(first.Cel().IsEditing());
    EXPECT_FALSE(second.Cel().IsEditing());
    first.Cel().AbandonEdit();
}

TEST_F(EventViewTest, TimeDisplayToggleRebuildsEveryEventEditorOfTheScript) {
    CEvntView& first = Open(Intro());
    CSeq& show = *doc->m_poSeqList[1];
    auto event = std::make_unique<CEvnt>();
    event->m_strTime = "00:02.00";
    show.m_poEventList.push_back(std::move(event));
    CEvntView& second = Open(show);
    first.OnCommand(vl_ids::kEventsInFrames);
    EXPECT_EQ(services.settingsSaved, 1);
    EXPECT_EQ(Cell(first, 2, 0), "30");
    EXPECT_EQ(Cell(second, 2, 0), "60");
    first.OnCommand(vl_ids::kEventsInFrames);
    EXPECT_EQ(Cell(second, 2, 0), "00:02.00");
}

TEST_F(EventViewTest, ColumnWidthsSurviveAReopen) {
    {
        CEvntView& view = Open(Intro());
        view.Cel().ResizeColumn(3, 140);
        int width = 140;
        view.Cel().NotifyColumnSized(3, width);
        EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_EQ(Intro().m_awEventColWidths[3], 140 * 35);
    CEvntView& again = Open(Intro());
    EXPECT_EQ(again.Cel().GetColumnWidth(3), 140);
}

TEST_F(EventViewTest, StatusPopupShowsTheSequenceAndTheState) {
    CEvntView& view = Open(Intro());
    services.settings.popupDelay = 4;
    std::vector<std::pair<std::string, std::string>> lines;
    for (int i = 0; i < 3; ++i)
        ui.QueueDialog([&](platform::DialogRequest& request) {
            auto& popup = dynamic_cast<CPopupDlg&>(request);
            EXPECT_EQ(popup.title, "Sequence Properties");
            EXPECT_EQ(popup.delayTicks, 4);
            lines.emplace_back(popup.message, popup.detail);
            return true;
        });
    view.OnCommand(vl_ids::kAutostart);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Intro().m_nAutoStart, 1);
    Intro().m_nNeedsCompile = 0;
    doc->SetModifiedFlag(false);
    view.OnCommand(vl_ids::kIndentLevel1 + 2);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Intro().m_nNeedsCompile, 0); // indentation is not compiled
    EXPECT_EQ(Intro().m_wLevel, 3);
    view.OnCommand(vl_ids::kIndentLevel1);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              std::make_pair(std::string("Sequence: Intro"), std::string("Autostart Enabled")));
    EXPECT_EQ(lines[1].second, "Indentation set to Level 2");
    EXPECT_EQ(lines[2].second, "Indentation set to None");
}

// Sequence Properties of the event editor: a start trigger typed into its dialog and taken with
// OK shows at once in the sequence list's Triggers column; AutoStart, Loop and the indentation
// show in their columns as well.
TEST_F(EventViewTest, SequencePropertiesShowInTheSequenceList) {
    CSeqListView list(*doc, services);
    doc->AddView(&list);
    list.OnInitialUpdate();
    list.resize(760, 300);
    auto cell = [&list](int column) {
        const char* text = list.Cel()->ReadCellText(column, 0);
        return std::string(text ? text : "");
    };
    ASSERT_EQ(cell(3), "");
    CEvntView& view = Open(Intro());

    platform::qt::ViewRegistry registry;
    RegisterSequenceDialogs(registry, [] { return nullptr; });
    platform::qt::QtUiServices dialogs;
    registry.InstallDialogs(dialogs);
    ui.QueueDialog([&dialogs](platform::DialogRequest& r) { return dialogs.RunDialog(r); });
    guitest::WhenModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Start Triggers of Intro");
        auto* inputs = guitest::Control<QComboBox>(d, 214);
        inputs->setFocus();
        QTest::keyClicks(inputs->lineEdit(), "Button");
        guitest::Click(d, 1);
    });
    ASSERT_TRUE(view.OnCommand(vl_ids::kStartTrigger));
    ASSERT_EQ(Intro().m_aTriggers[CSeq::Start].m_strIoName, "Button");
    EXPECT_NE(cell(3).find("Button"), std::string::npos) << cell(3);
    EXPECT_EQ(cell(3), Intro().GetTimecodeText());

    for (int i = 0; i < 3; ++i)
        ui.QueueDialog([](platform::DialogRequest&) { return true; }); // the status popups
    view.OnCommand(vl_ids::kAutostart);
    view.OnCommand(vl_ids::kLoop);
    view.OnCommand(vl_ids::kIndentLevel1 + 1);
    EXPECT_EQ(cell(0), "*");
    EXPECT_EQ(cell(1), "*");
    EXPECT_EQ(cell(2), "     Intro");
    // The list of the other sequence's row is left as it was.
    EXPECT_STREQ(list.Cel()->ReadCellText(2, 1), "Show");
    doc->RemoveView(&list);
}

TEST_F(EventViewTest, PopupsOfferTheColumnsItemsAndTakeOnlyThose) {
    CEvntView& view = Open(Intro());
    GVPMenuPtr menu = view.Cel().BuildPopupMenu(4, 0, 1);
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->items.size(), 4u);
    EXPECT_EQ(menu->items[0].id, 540u);
    EXPECT_EQ(menu->items[1].id, 541u);
    EXPECT_TRUE(menu->items[2].separator);
    EXPECT_EQ(menu->items[3].id, 542u);
    EXPECT_EQ(view.Cel().ItemCount(4), 3);
    EXPECT_FALSE(view.Cel().BuildPopupMenu(4, 3, 1)); // the empty row has none

    menu = view.Cel().BuildPopupMenu(2, 0, 1);
    EXPECT_EQ(menu->items.back().id, 521u);
    // An item number beyond the last menu of that column does nothing.
    view.Cel().MoveActiveCell(4, 0);
    view.Cel().OnCommand(543);
    EXPECT_TRUE(ui.dialogNames.empty());
    EXPECT_EQ(services.helpOpened, 0);
    view.Cel().OnCommand(542);
    EXPECT_EQ(services.helpOpened, 1);

    // Resource List writes the picked name into the data field.
    ui.QueueDialog([](platform::DialogRequest& request) {
        dynamic_cast<ResourceListRequest&>(request).name = "Lamp";
        return true;
    });
    view.Cel().OnCommand(541);
    EXPECT_EQ(Intro().m_poEventList[0]->m_strData1, "Lamp");
    EXPECT_EQ(Cell(view, 4, 0), "Lamp");

    view.Cel().BuildPopupMenu(1, 0, 1);
    view.Cel().OnCommand(510);
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().caption, "Label Help");
    view.Cel().BuildPopupMenu(8, 0, 1);
    view.Cel().OnCommand(580);
    EXPECT_EQ(ui.boxes.back().text,
              "A Comment is used to describe each event.  Any text can be put "
              "into an event comment");
}

TEST_F(EventViewTest, TimeWizardRunsOnTheSelectedTimes) {
    CEvntView& view = Open(Intro());
    view.Cel().MoveActiveCell(2, 0);
    view.Cel().SelectBlock(2, 0, 2, 1);
    bool several = false;
    ui.QueueDialog([&](platform::DialogRequest& request) {
        auto& wizard = dynamic_cast<TimeWizardRequest&>(request);
        several = wizard.severalEvents;
        EXPECT_EQ(wizard.currentLength, "00:05.00");
        wizard.choice = 0;
        wizard.firstText = "00:01.00";
        return true;
    });
    view.Cel().BuildPopupMenu(2, 0, 1);
    view.Cel().OnCommand(520);
    EXPECT_TRUE(several);
    EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, "00:02.00");
    EXPECT_EQ(Intro().m_poEventList[1]->m_strTime, "00:03.00");
    EXPECT_EQ(Intro().m_poEventList[2]->m_strTime, "00:05.00");
    EXPECT_EQ(Cell(view, 2, 1), "00:03.00");
    EXPECT_TRUE(doc->IsModified());

    // A stop changes nothing and says why, under "Time Wizard".
    ui.QueueDialog([](platform::DialogRequest& request) {
        auto& wizard = dynamic_cast<TimeWizardRequest&>(request);
        wizard.choice = 1;
        wizard.firstText = "00:04.00";
        return true;
    });
    view.Cel().OnCommand(520);
    EXPECT_EQ(ui.boxes.back().caption, "Time Wizard");
    EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, "00:02.00");
}

// Each replacement goes into the model at once, by the rules of typing, said once; a label
// replaced takes the events that jump to it along; Replace opened and left changes nothing.
TEST_F(EventViewTest, ReplaceGoesIntoTheModelAtOnce) {
    app.AddJumps();
    CEvntView& view = Open(Intro());
    CEvntView& other = Open(Intro());
    auto& events = Intro().m_poEventList;
    events[0]->m_strLabel = "Done";
    events[1]->m_strEvent = "Goto";
    events[1]->m_strData1 = "Done";
    events[2]->m_strEvent = "On";
    events[2]->m_strData1 = "Lamp"; // an output
    view.FillGrid();
    other.FillGrid();
    CELCtrl& cel = view.Cel();
    doc->SetModifiedFlag(false);
    Intro().m_nNeedsCompile = 0;

    // Opened and closed with Escape: nothing marked.
    cel.OpenFindReplaceDialog();
    ASSERT_NE(cel.FindDialog(), nullptr);
    QTest::keyClick(cel.FindDialog(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_FALSE(cel.IsFindDialogOpen());
    EXPECT_FALSE(doc->IsModified());

    using Find = CELCtrl::FindAction;
    // A label replaced: the Goto follows it, the output of the same name does not.
    events[2]->m_strData2 = "Done";
    events[0]->m_strComment = "Lamp";
    cel.MoveActiveCell(1, 0);
    cel.HandleFind("Done", "Finale", true, true, true, Find::ReplaceCurrent);
    EXPECT_EQ(events[0]->m_strLabel, "Finale");
    EXPECT_EQ(events[1]->m_strData1, "Finale");
    EXPECT_EQ(Cell(other, 1, 0), "Finale") << "every window shows it at once";
    EXPECT_EQ(Cell(other, 4, 1), "Finale");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(Intro().m_nNeedsCompile, 1);

    // What typing refuses is refused, said once for a whole Replace All.
    ui.Clear();
    cel.MoveActiveCell(1, 0);
    cel.HandleFind("Finale", "1Fin", true, false, true, Find::ReplaceAll);
    EXPECT_EQ(events[0]->m_strLabel, "Finale");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Labels cannot start with digits ( 0 - 9 )");
    EXPECT_EQ(Cell(view, 1, 0), "Finale");

    // A time replaced is read as a typed one; a time the editor refuses stays.
    ui.Clear();
    cel.MoveActiveCell(2, 1);
    cel.HandleFind("02", "03", true, false, true, Find::ReplaceCurrent);
    EXPECT_EQ(events[1]->m_strTime, "00:03.00");
    EXPECT_EQ(Cell(other, 2, 1), "00:03.00");
    ui.Clear();
    cel.MoveActiveCell(2, 1);
    cel.HandleFind("00:03.00", "garbage", true, true, true, Find::ReplaceCurrent);
    EXPECT_EQ(events[1]->m_strTime, "00:03.00");
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes[0].text.rfind("Time is invalid.", 0), 0u);
    cel.OpenFindReplaceDialog();
    cel.FindDialog()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(events[1]->m_strTime, "00:03.00") << "closing copies no cell back";
}

// Every field of every event of the sequence read back from the saved script.
void ExpectSameAfterReopen(CVLDoc& doc, eventtest::FixtureServices& app, const char* what) {
    ASSERT_TRUE(doc.WriteScriptToBuffer(CVLDoc::kWriteFull | CVLDoc::kWriteSequences, 1,
                                        static_cast<int>(doc.m_poSeqList.size())));
    CVLDoc reopened(app);
    reopened.LoadFileBuffer(doc.WrittenText());
    doc.FreeFileBuffer();
    ASSERT_TRUE(ScriptFileReader(reopened).ReadSequences("Show.ksf")) << what;
    ASSERT_EQ(reopened.m_poSeqList.size(), doc.m_poSeqList.size()) << what;
    const CEvntList& saved = doc.m_poSeqList[0]->m_poEventList;
    const CEvntList& read = reopened.m_poSeqList[0]->m_poEventList;
    ASSERT_EQ(read.size(), saved.size()) << what;
    for (std::size_t i = 0; i < saved.size(); ++i) {
        const CEvnt& a = *saved[i];
        const CEvnt& b = *read[i];
        // The blanks that fill Data4's column.
        std::string data4 = b.m_strData4, kept = a.m_strData4;
        data4.erase(data4.find_last_not_of(' ') + 1);
        kept.erase(kept.find_last_not_of(' ') + 1);
        EXPECT_EQ(b.m_strSkip, a.m_strSkip) << what;
        EXPECT_EQ(b.m_strLabel, a.m_strLabel) << what;
        EXPECT_EQ(b.m_strTime, a.m_strTime) << what;
        EXPECT_EQ(b.m_strEvent, a.m_strEvent) << what;
        EXPECT_EQ(b.m_strData1, a.m_strData1) << what;
        EXPECT_EQ(b.m_strData2, a.m_strData2) << what;
        EXPECT_EQ(b.m_strData3, a.m_strData3) << what;
        EXPECT_EQ(data4, kept) << what;
        EXPECT_EQ(b.m_strComment, a.m_strComment) << what;
    }
}

// A text the script file cannot hold is refused, typed or replaced, with the character named;
// the rest is taken in the form the file holds. Either way the saved script reopens with every
// field as the grid kept it.
TEST_F(EventViewTest, TextsTheFileCannotHoldAreRefusedTypedAndMadeWritableOtherwise) {
    CEvntView& view = Open(Intro());
    struct Case {
        int column;
        const char* text;
        bool replaced;       // by the find dialog's Replace, else typed
        const char* message; // typed and refused: the box
        const char* kept;    // else: the text the event keeps
    } cases[] = {
        {1, "Done;1", false, "A label must not contain ';'.", nullptr},
        {1, "Done[2]", false, "A label must not contain '['.", nullptr},
        {3, "Play;x", false, "An event name must not contain ';'.", nullptr},
        {4, "01:00:00;05", false, "A data field must not contain ';' outside double quotes.",
         nullptr},
        {5, "\"open", false, "A data field must not contain a '\"' without its closing '\"'.",
         nullptr},
        {6, "[x", false, "A data field must not start with '['.", nullptr},
        {7, "a b;c", false, "A data field must not contain ';' outside double quotes.", nullptr},
        {4, "\"01:00:00;05\"", false, nullptr, "\"01:00:00;05\""},
        {4, " Big Top ", false, nullptr, "Big_Top"},
        {7, " a  b ", false, nullptr, "a  b"},
        {8, "c;d", false, nullptr, "c;d"},
        {1, "*Done", true, "Labels cannot start with an asterisk", nullptr},
        {1, "1Done", true, "Labels cannot start with digits ( 0 - 9 )", nullptr},
        {1, "Done;1", true, "A label must not contain ';'.", nullptr},
        {3, "Play x", true, nullptr, "Play_x"},
        {4, "01:00:00;05", true, "A data field must not contain ';' outside double quotes.",
         nullptr},
        {6, "[x", true, "A data field must not start with '['.", nullptr},
        {8, "two\nlines", true, nullptr, "two lines"},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.replaced ? "replaced " : "typed ") + c.text;
        CEvnt& event = *Intro().m_poEventList[0];
        event = CEvnt();
        event.m_strTime = "00:01.00";
        event.m_strData1 = "a";
        event.m_strData2 = "b";
        event.m_strData3 = "c";
        event.m_strData4 = "d";
        view.FillGrid();
        ui.Clear();
        if (c.replaced) {
            // The whole cell replaced through the find dialog's Replace.
            *eventedits::FieldText(event, c.column) = "Qq";
            view.FillGrid();
            view.Cel().MoveActiveCell(c.column, 0);
            view.Cel().HandleFind("Qq", c.text, true, true, true,
                                  CELCtrl::FindAction::ReplaceCurrent);
            std::erase_if(ui.boxes, [](const auto& box) { return box.text == "Item not found"; });
        } else {
            EXPECT_EQ(Edit(view, c.column, 0, c.text), c.message == nullptr) << what;
        }
        if (c.message) {
            ASSERT_EQ(ui.boxes.size(), 1u) << what;
            EXPECT_EQ(ui.boxes[0].text, c.message);
        } else {
            EXPECT_TRUE(ui.boxes.empty()) << what;
            const std::string* texts[] = {
                &event.m_strSkip,  &event.m_strLabel, &event.m_strTime,
                &event.m_strEvent, &event.m_strData1, &event.m_strData2,
                &event.m_strData3, &event.m_strData4, &event.m_strComment};
            EXPECT_EQ(*texts[c.column], c.kept) << what;
            EXPECT_EQ(Cell(view, c.column, 0), c.kept) << what << ": the cell shows it";
        }
        ExpectSameAfterReopen(*doc, app, what.c_str());
    }
}

// A label's Replace through the find dialog: refused, it renames nothing that jumps to the
// label, whatever order Replace All meets the cells in; taken, it renames the jumps (the
// parameters the protocol types as labels) and leaves a plain string that spells the label.
TEST_F(EventViewTest, AReplacedLabelTakesItsJumpsAlongOrNothing) {
    app.AddJumps();
    auto& events = Intro().m_poEventList;
    const auto fill = [&] {
        *events[0] = CEvnt();
        events[0]->m_strTime = "00:01.00";
        events[0]->m_strEvent = "IfOn";
        events[0]->m_strData1 = "Button";
        events[0]->m_strData2 = "Done";
        *events[1] = CEvnt();
        events[1]->m_strTime = "00:02.00";
        events[1]->m_strEvent = "Msgout";
        events[1]->m_strData1 = "Deck";
        events[1]->m_strData2 = "Done"; // a plain string
        *events[2] = CEvnt();
        events[2]->m_strTime = "00:05.00";
        events[2]->m_strLabel = "Done";
        events[2]->m_strEvent = "Goto";
        events[2]->m_strData1 = "done"; // a jump, in another case
    };
    CEvntView& view = Open(Intro());
    CELCtrl& cel = view.Cel();
    struct Case {
        const char* with;
        bool all;
        const char* message; // the refusal, said once
        const char* label;
        const char* jump;   // the IfOn's and the Goto's target
        const char* string; // the Msgout's string
    } cases[] = {
        {"1Done", true, "Labels cannot start with digits ( 0 - 9 )", "Done", "Done", "1Done"},
        {"*Done", true, "Labels cannot start with an asterisk", "Done", "Done", "*Done"},
        {"Finale", true, nullptr, "Finale", "Finale", "Finale"},
        {"Finale", false, nullptr, "Finale", "Finale", "Done"},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.all ? "Replace All " : "Replace ") + c.with;
        fill();
        view.FillGrid();
        ui.Clear();
        cel.MoveActiveCell(1, 2);                          // the label
        ASSERT_TRUE(view.OnCommand(vl_ids::kEditReplace)); // Ctrl+H
        CELFindDialog* dialog = cel.FindDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->findEdit->setText("Done");
        dialog->replaceEdit->setText(c.with);
        dialog->wholeCell->setChecked(true);
        QTest::mouseClick(c.all ? dialog->replaceAll : dialog->replace, Qt::LeftButton);
        std::erase_if(ui.boxes, [](const auto& box) { return box.text == "Item not found"; });
        if (c.message) {
            ASSERT_EQ(ui.boxes.size(), 1u) << what;
            EXPECT_EQ(ui.boxes[0].text, c.message) << what;
        } else {
            EXPECT_TRUE(ui.boxes.empty()) << what;
        }
        EXPECT_EQ(events[2]->m_strLabel, c.label) << what;
        EXPECT_TRUE(SameLabel(events[0]->m_strData2, c.jump))
            << what << ": " << events[0]->m_strData2;
        EXPECT_TRUE(SameLabel(events[2]->m_strData1, c.jump))
            << what << ": " << events[2]->m_strData1;
        EXPECT_EQ(events[1]->m_strData2, c.string) << what;
        EXPECT_EQ(Cell(view, 5, 0), events[0]->m_strData2) << what << ": the grid shows it";
        EXPECT_EQ(Cell(view, 4, 2), events[2]->m_strData1) << what;
        dialog->close();
        QCoreApplication::processEvents();
        ExpectSameAfterReopen(*doc, app, what.c_str());
    }

    // A jump replaced on its own points elsewhere; its label keeps its name.
    fill();
    view.FillGrid();
    ui.Clear();
    cel.MoveActiveCell(5, 0);
    cel.HandleFind("Done", "Other", true, true, true, CELCtrl::FindAction::ReplaceCurrent);
    EXPECT_EQ(events[0]->m_strData2, "Other");
    EXPECT_EQ(Cell(view, 5, 0), "Other");
    EXPECT_EQ(events[2]->m_strLabel, "Done");
    EXPECT_EQ(events[2]->m_strData1, "done");
}

// Replace onto the name of another label (in any case) would put the label's jumps among that
// label's: refused with the label's box, and nothing changes. A label no jump names, or one
// taking another case of its own name, is taken.
TEST_F(EventViewTest, AReplacedLabelDoesNotJoinAnotherLabelsJumps) {
    app.AddJumps();
    auto& events = Intro().m_poEventList;
    events.push_back(std::make_unique<CEvnt>());
    events.push_back(std::make_unique<CEvnt>());
    const auto fill = [&] {
        const char* rows[5][4] = {{"", "Goto", "Later", ""},
                                  {"", "IfOn", "Button", "End"},
                                  {"Later", "Goto", "End", ""},
                                  {"End", "Goto", "Later", ""},
                                  {"Spare", "IfOn", "Button", "later"}};
        for (std::size_t i = 0; i < 5; ++i) {
            *events[i] = CEvnt();
            events[i]->m_strTime = "00:0" + std::to_string(i + 1) + ".00";
            events[i]->m_strLabel = rows[i][0];
            events[i]->m_strEvent = rows[i][1];
            events[i]->m_strData1 = rows[i][2];
            events[i]->m_strData2 = rows[i][3];
        }
    };
    const auto texts = [&] {
        std::vector<std::string> all;
        for (const auto& event : events)
            for (int c = 1; c < eventedits::kColumns; ++c)
                all.push_back(*eventedits::FieldText(*event, c));
        return all;
    };
    CEvntView& view = Open(Intro());
    CELCtrl& cel = view.Cel();
    const struct {
        int row;
        const char* find;
        const char* with;
        bool all;
        bool taken;
        const char* jump; // the first Goto's target after
    } cases[] = {
        {2, "Later", "End", false, false, "Later"}, {2, "Later", "eND", true, false, "Later"},
        {3, "End", "Later", false, false, "Later"}, {2, "Later", "LATER", false, true, "LATER"},
        {4, "Spare", "End", false, true, "Later"},
    };
    for (const auto& c : cases) {
        const std::string what =
            std::string(c.all ? "Replace All " : "Replace ") + c.find + " by " + c.with;
        fill();
        view.FillGrid();
        const std::vector<std::string> before = texts();
        ui.Clear();
        cel.MoveActiveCell(1, c.row);
        ASSERT_TRUE(view.OnCommand(vl_ids::kEditReplace));
        CELFindDialog* dialog = cel.FindDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->findEdit->setText(QString::fromLatin1(c.find));
        dialog->replaceEdit->setText(QString::fromLatin1(c.with));
        dialog->wholeCell->setChecked(true);
        QTest::mouseClick(c.all ? dialog->replaceAll : dialog->replace, Qt::LeftButton);
        std::erase_if(ui.boxes, [](const auto& box) { return box.text == "Item not found"; });
        if (c.taken) {
            EXPECT_TRUE(ui.boxes.empty()) << what;
            EXPECT_EQ(events[std::size_t(c.row)]->m_strLabel, c.with) << what;
        } else {
            ASSERT_EQ(ui.boxes.size(), 1u) << what;
            EXPECT_EQ(ui.boxes[0].text,
                      std::string("The label ") + c.find + " is named by other events")
                << what;
            EXPECT_EQ(ui.boxes[0].caption, "Edit Event Label") << what;
            EXPECT_EQ(texts(), before) << what;
            EXPECT_EQ(Cell(view, 1, c.row), c.find) << what;
        }
        EXPECT_EQ(events[0]->m_strData1, c.jump) << what;
        EXPECT_EQ(Cell(view, 4, 0), c.jump) << what;
        dialog->close();
        QCoreApplication::processEvents();
        ExpectSameAfterReopen(*doc, app, what.c_str());
    }
}

// A label that a jump to it could not hold as its text is refused, and nothing is renamed.
TEST_F(EventViewTest, ALabelItsJumpsCannotHoldIsRefused) {
    app.AddJumps();
    auto& events = Intro().m_poEventList;
    events[0]->m_strEvent = "Goto";
    events[0]->m_strData1 = "Done";
    events[2]->m_strLabel = "Done";
    CEvntView& view = Open(Intro());
    view.Cel().MoveActiveCell(1, 2);
    view.Cel().SetFindAllColumns(true);
    view.Cel().HandleFind("Done", "Do\"ne", true, true, true, CELCtrl::FindAction::ReplaceCurrent);
    std::erase_if(ui.boxes, [](const auto& box) { return box.text == "Item not found"; });
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "A data field must not contain a '\"' without its closing '\"'.");
    EXPECT_EQ(events[2]->m_strLabel, "Done");
    EXPECT_EQ(events[0]->m_strData1, "Done");
}

// The dialogs that fill an event's fields (the Resource List, the Event list, the data-field
// wizard) are held to the rules of typing: what typing refuses they refuse with the same box,
// and what they store reads back the same after a save.
TEST_F(EventViewTest, TheDialogsOfAnEventsFieldsTakeTheChecksOfTyping) {
    CEvntView& view = Open(Intro());
    EventCel& cel = view.Cel();
    CEvnt& event = *Intro().m_poEventList[0];
    const auto popup = [&](int column, int item) {
        cel.MoveActiveCell(column, 0); // the right-click makes the cell active
        ASSERT_TRUE(cel.BuildPopupMenu(column, 0, 1));
        cel.OnCommand(500 + 10 * column + item);
    };
    // Typing Data2 with Data1 empty is refused; so is the Resource List's pick.
    ASSERT_FALSE(Edit(view, 5, 0, "Lamp"));
    ASSERT_EQ(ui.boxes.size(), 1u);
    const platform::MessageBoxRequest typed = ui.boxes[0];
    EXPECT_EQ(typed.text, "Data1 cannot be empty while Data2 holds a value");
    ui.Clear();
    doc->SetModifiedFlag(false);
    ui.QueueDialog([](platform::DialogRequest& request) {
        dynamic_cast<ResourceListRequest&>(request).name = "Lamp";
        return true;
    });
    popup(5, 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, typed.text);
    EXPECT_EQ(ui.boxes[0].caption, typed.caption);
    EXPECT_EQ(event.m_strData2, "");
    EXPECT_EQ(Cell(view, 5, 0), "");
    EXPECT_FALSE(doc->IsModified());

    // The Event list's pick: a name the file cannot hold is refused as typed.
    ui.Clear();
    ui.QueueDialog([](platform::DialogRequest& request) {
        dynamic_cast<EventsListRequest&>(request).event->m_strEvent = "Play;x";
        return true;
    });
    popup(3, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "An event name must not contain ';'.");
    EXPECT_EQ(event.m_strEvent, "Nop");

    // Whatever the data-field wizard leaves goes in by the same rules.
    ui.Clear();
    ui.QueueDialog([](platform::DialogRequest& request) {
        auto& wizard = dynamic_cast<DataFieldRequest&>(request);
        wizard.event->m_strData3 = "x";
        wizard.event->m_strLabel = "1st";
        return true;
    });
    popup(6, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Labels cannot start with digits ( 0 - 9 )");
    EXPECT_EQ(event.m_strData3, "");
    EXPECT_EQ(event.m_strLabel, "");

    // What they take is stored in the form the file holds, and reads back the same.
    ui.Clear();
    ui.QueueDialog([](platform::DialogRequest& request) {
        dynamic_cast<EventsListRequest&>(request).event->m_strEvent = "Play Fwd";
        return true;
    });
    popup(3, 0);
    ui.QueueDialog([](platform::DialogRequest& request) {
        dynamic_cast<ResourceListRequest&>(request).name = "Deck";
        return true;
    });
    popup(4, 1);
    ui.QueueDialog([](platform::DialogRequest& request) {
        dynamic_cast<ResourceListRequest&>(request).name = "Big Top";
        return true;
    });
    popup(5, 1);
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(event.m_strEvent, "Play_Fwd");
    EXPECT_EQ(event.m_strData1, "Deck");
    EXPECT_EQ(event.m_strData2, "Big_Top");
    EXPECT_EQ(Cell(view, 5, 0), "Big_Top");
    EXPECT_TRUE(doc->IsModified());
    ExpectSameAfterReopen(*doc, app, "picked");
}

// Typed as one burst at the window system, the keys behind the one that opens the events list
// reach the list, Enter included, and the keys after Enter reach the grid again, in order.
TEST_F(EventViewTest, KeysTypedAheadOfTheEventsListReachItAndThenTheGrid) {
    services.settings.alwaysPopupEventList = true;
    // Names whose first letters pick another event than the whole name does.
    for (const char* name : {"IfOff", "IfOn", "IfVarLT", "Off"})
        app.events.m_poCmndList.push_back(eventtest::Command(name, "", {"The output"}));
    const platform::qt::KeyTypeAhead typeAhead;
    if (const char* why = testsupport::WhyNoKeyRouting(typeAhead))
        GTEST_SKIP() << why;
    platform::qt::ViewRegistry registry;
    RegisterEventDialogs(registry);
    platform::qt::QtUiServices dialogs;
    registry.InstallDialogs(dialogs);
    CEvntView& view = Open(Intro());
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    EventCel& cel = view.Cel();
    cel.CellArea()->setFocus();
    const struct {
        const char* typed;
        int row;
        const char *event, *data1;
    } cases[] = {
        {"IfOn\r", 0, "IfOn", ""},
        {"IfVarLT\r", 1, "IfVarLT", ""},
        {"On\r\tLamp\r", 2, "On", "Lamp"},
    };
    for (const auto& c : cases) {
        ui.QueueDialog([&dialogs](platform::DialogRequest& r) { return dialogs.RunDialog(r); });
        cel.MoveActiveCell(3, c.row);
        testsupport::QueueTyped(view.windowHandle(), QString::fromLatin1(c.typed));
        testsupport::RunQueuedKeys();
        const CEvnt& event = *Intro().m_poEventList[static_cast<std::size_t>(c.row)];
        EXPECT_EQ(event.m_strEvent, c.event) << c.typed;
        EXPECT_EQ(event.m_strData1, c.data1) << c.typed;
        EXPECT_EQ(ui.dialogNames.size(), static_cast<std::size_t>(&c - cases + 1)) << c.typed;
    }
    // After the list closes, until the window system has activated the view again, it
    // addresses the keys to the window under the pointer, or to none: they reach the grid.
    QWidget elsewhere;
    elsewhere.resize(100, 40);
    elsewhere.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    cel.CellArea()->setFocus();
    const struct {
        const char* name;
        QWindow* addressed;
        int row;
        const char *typed, *event, *data1;
    } afterList[] = {
        {"the pointer over another window", elsewhere.windowHandle(), 1, "IfOff", "IfOff", "Pump"},
        {"no window", nullptr, 0, "Off", "Off", "Fan"},
    };
    for (const auto& c : afterList) {
        ui.QueueDialog([&dialogs](platform::DialogRequest& r) { return dialogs.RunDialog(r); });
        cel.MoveActiveCell(3, c.row);
        testsupport::QueueTyped(view.windowHandle(), QString::fromLatin1(c.typed) + '\r');
        testsupport::QueueTyped(c.addressed, QStringLiteral("\t") + c.data1 + '\r');
        testsupport::RunQueuedKeys();
        const CEvnt& event = *Intro().m_poEventList[static_cast<std::size_t>(c.row)];
        EXPECT_EQ(event.m_strEvent, c.event) << c.name;
        EXPECT_EQ(event.m_strData1, c.data1) << c.name;
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }
    // Enter ends a cell's edit once its key has returned; the keys behind it go to the next
    // cell (the last column's Enter goes on to the next row's label).
    cel.MoveActiveCell(8, 0);
    testsupport::QueueTyped(view.windowHandle(), QStringLiteral("x\rGo\r"));
    testsupport::RunQueuedKeys();
    EXPECT_EQ(Intro().m_poEventList[0]->m_strComment, "x");
    EXPECT_EQ(Intro().m_poEventList[1]->m_strLabel, "Go");
}

TEST_F(EventViewTest, F5DeletesAfterAsking) {
    CEvntView& view = Open(Intro());
    view.Cel().MoveActiveCell(1, 0);
    view.Cel().SelectOneCell(1, 0);
    ui.QueueAnswer(platform::MsgResult::Ok);
    Key(view, kVkF5);
    EXPECT_EQ(Intro().m_poEventList.size(), 2u);
}

void PutOnClipboard(const std::vector<std::uint8_t>& block) {
    auto* data = new QMimeData;
    data->setData("VelmoraEvents", QByteArray(reinterpret_cast<const char*>(block.data()),
                                              static_cast<qsizetype>(block.size())));
    QApplication::clipboard()->setMimeData(data);
}

std::vector<std::string> Labels(const CSeq& seq) {
    std::vector<std::string> labels;
    for (const auto& event : seq.m_poEventList)
        labels.push_back(event->m_strLabel);
    return labels;
}

struct EventClipboard : EventViewTest {
    EventClipboard() {
        const char* labels[] = {"a", "b", "c"};
        for (std::size_t i = 0; i < 3; ++i)
            Intro().m_poEventList[i]->m_strLabel = labels[i];
    }
    // Copies rows first to last of the view's Label column.
    void CopyRows(CEvntView& view, int first, int last) {
        view.Cel().MoveActiveCell(1, first);
        view.Cel().SelectBlock(1, first, 1, last);
        view.OnCommand(vl_ids::kEditCopy);
    }
    void PasteAt(CEvntView& view, int first, int last) {
        view.Cel().MoveActiveCell(1, first);
        view.Cel().SelectBlock(1, first, 1, last);
        view.OnCommand(vl_ids::kEditPaste);
    }
};

// The timeline's grid is the same view with other answers to the hooks: a twin of that shape,
// which records the events the timeline is told to select.
class TwinView : public CEvntView {
public:
    using CEvntView::CEvntView;
    const char* ViewClassName() const override { return "CVwTimeGrid"; }
    void OnUpdate(platform::View* sender, long hint, void* object) override {
        const auto* changed = hints::As<hints::EventsChanged>(hint, object);
        if (changed && changed->what & hints::EventsChanged::kSelection)
            changes.insert(changes.end(), changed->events.begin(), changed->events.end());
        if (const auto* skip = hints::As<hints::SkipToggled>(hint, object))
            toggled.push_back(skip->event);
        CEvntView::OnUpdate(sender, hint, object);
    }
    bool SelectsOnTimeline() const override { return true; }
    bool RaisesOrderOnInsert() const override { return true; }
    timewizard::FrameConversion WizardConversion() const override {
        return timewizard::FrameConversion::Truncate;
    }
    bool FitsColumns() const override { return false; }
    std::vector<int> changes;
    std::vector<int> toggled;
};

TEST_F(EventViewTest, ATwinGridAnswersTheHooksItsOwnWay) {
    doc->m_wFrameRate = 2; // 29.97
    doc->m_posCurrentSeq = &Intro();
    TwinView twin(*doc, services);
    doc->AddView(&twin);
    twin.OnInitialUpdate();
    CEvntView& editor = Open(Intro());

    // Insert below 00:01.00 raises the new event's time to it; the editor's grid follows.
    twin.Cel().MoveActiveCell(2, 1);
    twin.OnInsertEvent();
    EXPECT_EQ(Intro().m_poEventList[1]->m_strTime, "00:01.00");
    EXPECT_EQ(twin.changes, std::vector<int>{1});
    EXPECT_EQ(editor.Cel().GetRowCount(), 5);

    twin.Cel().NotifyCellLeftClick(0, 2, 1, {}, {}, 0);
    EXPECT_EQ(twin.toggled, std::vector<int>{2});

    const int width = twin.Cel().GetColumnWidth(8);
    twin.OnCommand(vl_ids::kAutoSizeColumns);
    EXPECT_EQ(twin.Cel().GetColumnWidth(8), width) << "no column fit in the twin";

    // Its Time Wizard truncates: 00:01.00 at 29.97 is 29.97 frames, added as 29.
    Intro().m_poEventList[0]->m_strTime = "00:00.00";
    ui.QueueDialog([](platform::DialogRequest& request) {
        auto& wizard = dynamic_cast<TimeWizardRequest&>(request);
        wizard.choice = 0;
        wizard.firstText = "00:01.00";
        return true;
    });
    twin.Cel().MoveActiveCell(2, 0);
    twin.Cel().SelectOneCell(2, 0);
    twin.Cel().BuildPopupMenu(2, 0, 1);
    twin.Cel().OnCommand(520);
    EXPECT_EQ(Intro().m_poEventList[0]->m_strTime, "00:00.29");
    doc->RemoveView(&twin);
}

struct MenuUi : platform::qt::CommandUi {
    void Enable(bool on) override { enabled = on; }
    void SetCheck(int) override {}
    void SetText(const QString& shown) override { text = shown; }
    bool enabled = true;
    QString text;
};

using test_support::CountedData;

// The Paste states, of the events and of a cell being typed into, looked at again and again (as
// every key, paint and idle update looks) ask the clipboard once per change of it.
TEST_F(EventClipboard, PasteStatesAskTheClipboardOncePerChange) {
    CEvntView& view = Open(Intro());
    view.show();
    QApplication::setActiveWindow(&view);
    int asks = 0;
    auto* data = new CountedData(asks); // the clipboard takes it
    data->setText(QStringLiteral("Lamp"));
    QApplication::clipboard()->setMimeData(data);
    MenuUi paste;
    for (int look = 0; look < 20; ++look) {
        view.OnUpdateCommand(vl_ids::kEditPaste, paste);
        EXPECT_FALSE(paste.enabled) << "text is no events";
    }
    view.Cel().CellArea()->setFocus();
    view.Cel().MoveActiveCell(1, 0);
    QTest::keyClick(view.Cel().CellArea(), 'q');
    ASSERT_TRUE(view.Cel().IsEditing());
    for (int look = 0; look < 20; ++look) {
        view.OnUpdateCommand(vl_ids::kEditPaste, paste);
        EXPECT_TRUE(paste.enabled) << "the cell being typed into takes the text";
    }
    EXPECT_LE(asks, 1);

    // A copy of the events: asked once more, the cell's Paste still on, the events' on after it.
    QTest::keyClick(view.Cel().Editor(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    ASSERT_FALSE(view.Cel().IsEditing());
    int eventAsks = 0;
    auto* events = new CountedData(eventAsks);
    events->setData(QString::fromLatin1(clipboard::kEventsFormat), QByteArray("\x01", 1));
    QApplication::clipboard()->setMimeData(events);
    for (int look = 0; look < 20; ++look) {
        view.OnUpdateCommand(vl_ids::kEditPaste, paste);
        EXPECT_TRUE(paste.enabled);
    }
    EXPECT_LE(eventAsks, 1);
}

TEST_F(EventClipboard, CopyThenPasteOnTheEmptyRowAppendsInOrder) {
    CEvntView& view = Open(Intro());
    QApplication::clipboard()->clear();
    MenuUi paste;
    view.OnUpdateCommand(vl_ids::kEditPaste, paste);
    EXPECT_FALSE(paste.enabled) << "Paste waits for events on the clipboard";
    EXPECT_EQ(paste.text, "&Paste Events\tCtrl+V");
    CopyRows(view, 0, 2);
    EXPECT_TRUE(doc->IsModified()) << "copy alone marks the script";
    EXPECT_TRUE(CEvntView::ClipboardOffersEvents());
    view.OnUpdateCommand(vl_ids::kEditPaste, paste);
    EXPECT_TRUE(paste.enabled);
    PasteAt(view, 3, 3);
    EXPECT_EQ(Labels(Intro()), (std::vector<std::string>{"a", "b", "c", "a", "b", "c"}));
    EXPECT_EQ(view.Cel().GetActiveColumn(), 1);
    EXPECT_EQ(view.Cel().GetActiveRow(), 3);
    EXPECT_EQ(Cell(view, 1, 5), "c");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(EventClipboard, PasteBeforeOneRowAsksNothingAndOverARunAsksOnce) {
    CEvntView& view = Open(Intro());
    CopyRows(view, 2, 2);
    PasteAt(view, 1, 1);
    EXPECT_EQ(Labels(Intro()), (std::vector<std::string>{"a", "c", "b", "c"}));
    EXPECT_TRUE(ui.boxes.empty());

    ui.QueueAnswer(platform::MsgResult::No);
    PasteAt(view, 0, 1);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Are you sure you want to replace the current selection?");
    EXPECT_EQ(ui.boxes[0].caption, "Paste from Clipboard");
    EXPECT_EQ(Labels(Intro()), (std::vector<std::string>{"c", "a", "c", "b", "c"}));

    ui.QueueAnswer(platform::MsgResult::Yes);
    PasteAt(view, 0, 2);
    EXPECT_EQ(Labels(Intro()), (std::vector<std::string>{"c", "b", "c"}));
}

TEST_F(EventClipboard, AnEmptyBlockOverEveryEventLeavesOneNewEvent) {
    CEvntView& view = Open(Intro());
    PutOnClipboard({1, 0, 0});
    ui.QueueAnswer(platform::MsgResult::Yes);
    PasteAt(view, 0, 3);
    ASSERT_EQ(Intro().m_poEventList.size(), 1u);
    EXPECT_EQ(Intro().m_poEventList[0]->m_strEvent, "Nop");
}

TEST_F(EventClipboard, RefusedBlocksChangeNothing) {
    CEvntView& view = Open(Intro());
    struct Case {
        std::vector<std::uint8_t> block;
        const char* message;
    } cases[] = {
        {{0, 1, 0}, "Cannot Paste sequences into events"},
        {{2, 1, 0}, "Unknown data.  Cannot Paste into events"},
        {{1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, "Error obtaining data from Clipboard"},
        {{1, 1, 0, 9, 'x'}, "Error obtaining data from Clipboard"},
    };
    for (const auto& c : cases) {
        PutOnClipboard(c.block);
        ui.Clear();
        // A forged block over a run: refused before the question, nothing removed.
        PasteAt(view, 0, 2);
        ASSERT_EQ(ui.boxes.size(), 1u) << c.message;
        EXPECT_EQ(ui.boxes[0].text, c.message);
        EXPECT_EQ(ui.boxes[0].caption, "Paste from Clipboard");
        EXPECT_EQ(Labels(Intro()), (std::vector<std::string>{"a", "b", "c"}));
    }
}

TEST_F(EventClipboard, PasteLimitCountsWhatWouldRemain) {
    CSeq& show = *doc->m_poSeqList[1];
    for (int i = 0; i < 32764; ++i)
        show.m_poEventList.push_back(std::make_unique<CEvnt>());
    CEvntView& view = Open(Intro());
    CopyRows(view, 0, 2);
    CEvntView& big = Open(show);
    PasteAt(big, 0, 0);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Pasting 3 events would exceed 32767 events");
    EXPECT_EQ(show.m_poEventList.size(), 32764u);
    CopyRows(view, 0, 1);
    PasteAt(big, 0, 0);
    EXPECT_EQ(show.m_poEventList.size(), 32766u);
}

TEST_F(EventClipboard, CutRemovesAndAnotherScriptTakesThePaste) {
    CEvntView& view = Open(Intro());
    view.Cel().MoveActiveCell(1, 0);
    view.Cel().SelectBlock(1, 0, 1, 1);
    view.OnCommand(vl_ids::kEditCut);
    EXPECT_TRUE(ui.boxes.empty()) << "a cut does not ask";
    EXPECT_EQ(Labels(Intro()), (std::vector<std::string>{"c"}));

    eventtest::FixtureServices otherApp;
    auto other = eventtest::MakeScript(otherApp);
    other->m_poSeqList[0]->m_poEventList.push_back(std::make_unique<CEvnt>());
    other->m_posCurrentSeq = other->m_poSeqList[0].get();
    CEvntView target(*other, services);
    other->AddView(&target);
    target.OnInitialUpdate();
    target.Cel().MoveActiveCell(1, 0);
    target.Cel().SelectOneCell(1, 0);
    target.OnCommand(vl_ids::kEditPaste);
    EXPECT_EQ(Labels(*other->m_poSeqList[0]), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_TRUE(other->IsModified());
    other->RemoveView(&target);
}

TEST_F(EventClipboard, LongTextsAskBeforeACopy) {
    Intro().m_poEventList[0]->m_strComment = std::string(300, 'c');
    CEvntView& view = Open(Intro());
    PutOnClipboard({1, 0, 0});
    ui.QueueAnswer(platform::MsgResult::No);
    view.Cel().MoveActiveCell(1, 0);
    view.Cel().SelectBlock(1, 0, 1, 1);
    view.OnCommand(vl_ids::kEditCut);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Cut to Clipboard");
    EXPECT_EQ(Intro().m_poEventList.size(), 3u) << "a declined cut removes nothing";
}

TEST_F(EventClipboard, APasteInOneViewMovesTheRowsOfTheOther) {
    CEvntView& first = Open(Intro());
    CEvntView& second = Open(Intro());
    CopyRows(first, 2, 2);
    PasteAt(first, 0, 0);
    ASSERT_EQ(second.Cel().GetRowCount(), 5);
    ASSERT_TRUE(Edit(second, 8, 1, "on a"));
    EXPECT_EQ(Intro().m_poEventList[1]->m_strLabel, "a");
    EXPECT_EQ(Intro().m_poEventList[1]->m_strComment, "on a");
}

} // namespace
