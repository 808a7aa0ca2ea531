// The sequence list driven as a user drives it: keys and clicks on the grid, the Edit menu's
// commands, the popup, and the clipboard, checked against the script model.
#include "controls/grid/cel_parts.h"
#include "platform/qt/command_target.h"
#include "platform/qt/virtual_keys.h"
#include "script/clipboard_block.h"
#include "script/sequence.h"
#include "script/sequence_clipboard.h"
#include "script/vl_doc.h"
#include "tests/support/app_fixture.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/view_services_fixture.h"
#include "views/common/update_hints.h"
#include "views/sequences/seq_list/seq_list_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::MsgResult;
using testing_support::ScriptedUi;

// Stands in for a menu item or toolbar button during command updates, keeping the last state the
// view set. The defaults ("untouched", -1, false) let a test see that the view set nothing;
// enableChanged records that Enable was called at all, whatever the value.
struct RecordedUi : platform::qt::CommandUi {
    void Enable(bool on) override {
        enabled = on;
        enableChanged = true;
    }
    void SetCheck(int state) override { check = state; }
    void SetText(const QString& t) override { text = t; }
    bool enabled = false;
    int check = -1;
    QString text = QStringLiteral("untouched");
};

// A view of one sequence, as an event editor or a timeline pane is.
struct SequenceView : CVLView {
    // `shown` is only pointed to, not owned, so the sequence must outlive the view. The class name
    // lets the list tell an event editor ("CEvntView") from a timeline ("CVwTimeline") when it
    // closes views of removed sequences.
    SequenceView(CVLDoc& doc, ViewServices& services, const char* name, const CSeq* shown)
        : CVLView(doc, services), name_(name), shown_(shown) {}
    const char* ViewClassName() const override { return name_; }
    const CSeq* ShownSequence() const override { return shown_; }
    // Counts close requests instead of closing a frame, so a test can tell which views the list
    // asked to close.
    void CloseFrame() override { ++closes; }
    const char* name_;
    const CSeq* shown_;
    int closes = 0;
};

// Counts the hints the script's views hear.
struct HintRecorder : platform::View {
    // Added to the document beside the list, it records each hint that UpdateAllViews sends, in
    // order, so a test can check which kinds of change were announced and how many times.
    void OnUpdate(platform::View*, long hint, void*) override { hints.push_back(hint); }
    std::vector<long> hints;
};

// Each test starts from a new default script that has the list view open, a hint recorder
// attached, and a ScriptedUi that answers message boxes from its queue and logs each one shown.
struct SeqList : ::testing::Test {
    SeqList() {
        // The Qt application must exist before any widget is built; `view` is built in Open below,
        // and CVLDoc is constructed earlier, as a member.
        qt_testing::QtTestApp();
        doc.InitNewScript(CVLDoc::kDefaultProduct);
        doc.SetTitle("Show.ksf");
        doc.AddView(&recorder);
        Open();
    }
    // The view is detached before the fixture's members are destroyed. Clearing the shared system
    // clipboard stops one test's copied block from enabling Paste in the next.
    ~SeqList() override {
        Close();
        doc.RemoveView(&recorder);
        QApplication::clipboard()->clear();
    }
    // Widgets are made in this order: create the view, size it so its columns have room, attach it
    // to the document, then run the initial update, which reads the stored column widths and fills
    // the grid.
    void Open() {
        view = std::make_unique<CSeqListView>(doc, services);
        view->resize(760, 300);
        doc.AddView(view.get());
        view->OnInitialUpdate();
    }
    void Close() {
        // Close may run twice (in a test and then in the destructor), so a view that has already
        // gone is skipped.
        if (view)
            doc.RemoveView(view.get());
        view.reset();
    }
    // Replaces the script's sequences by these names, each with one event, marks cleared.
    void Sequences(std::vector<std::string> names) {
        // The model is rebuilt directly, with no undo or hints. Each sequence gets one event whose
        // m_strData1 is its own name, so a paste can later be traced to where it came from.
        doc.m_poSeqList.clear();
        for (const std::string& name : names) {
            auto seq = std::make_unique<CSeq>(name, 1);
            auto event = std::make_unique<CEvnt>();
            event->m_strData1 = name;
            seq->m_poEventList.push_back(std::move(event));
            seq->m_nNeedsCompile = 0;
            doc.m_poSeqList.push_back(std::move(seq));
        }
        // The grid is refilled by hand because changing the list directly sends no hint. Unmark
        // then puts the script back to saved and compiled, so later checks only see what the test
        // itself did.
        view->FillGrid();
        Unmark();
    }
    void Unmark() {
        doc.SetModifiedFlag(false);
        // In these tests m_nCompiledOK 1 means compiled. Commands that change sequences set it to
        // 0, which MarkedForCompile below checks.
        doc.m_nCompiledOK = 1;
        for (auto& seq : doc.m_poSeqList)
            seq->m_nNeedsCompile = 0;
        recorder.hints.clear();
        ui.Clear();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& seq : doc.m_poSeqList)
            names.push_back(seq->m_strName);
        return names;
    }
    SeqCel& Cel() { return *view->Cel(); }
    std::string Cell(int column, int row) {
        // ReadCellText may return null, for example for a cell with no text. Turning null into ""
        // lets tests compare every cell against plain strings.
        const char* text = Cel().ReadCellText(column, row);
        return text ? text : "";
    }
    // Puts the active cell on the first row, drops any earlier block, then selects one block in a
    // single column, the name column unless told otherwise. The commands read rows from this
    // block.
    void Select(int firstRow, int lastRow, int column = 2) {
        Cel().MoveActiveCell(column, firstRow);
        Cel().ClearBlockSelection();
        Cel().SelectBlock(column, firstRow, column, lastRow);
    }
    // Returns whether the view handled the command, as a menu or accelerator would send it.
    bool Command(unsigned id) { return view->OnCommand(id); }
    // The find dialog's Replace All, over every column, of a cell's whole text by `with`: the
    // cell holds a text of its own first, so that no other cell matches.
    void ReplaceCell(int column, int row, const std::string& with) {
        // A cell text such as "Own2x1" appears nowhere else in the grid, so Replace All over all
        // columns reaches only this cell.
        const std::string own = "Own" + std::to_string(column) + "x" + std::to_string(row);
        Cel().WriteCellText(column, row, own);
        Cel().SetFindAllColumns(true);
        Cel().HandleFind(own, with, true, true, true, CELCtrl::FindAction::ReplaceAll);
    }
    RecordedUi Update(unsigned id) {
        RecordedUi ui;
        // Runs the view's update handler for one command against a fresh RecordedUi, the way a
        // menu is refreshed before it opens.
        view->OnUpdateCommand(id, ui);
        return ui;
    }
    bool MarkedForCompile() const {
        // True only when every sequence is flagged to compile and the script is marked not
        // compiled. A change that flags only one sequence, or only the document, fails this check.
        for (const auto& seq : doc.m_poSeqList)
            if (!seq->m_nNeedsCompile)
                return false;
        return doc.m_nCompiledOK == 0;
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Keys go to the grid's cell area, not to an open editor, so they act as grid navigation
        // and commands.
        QTest::keyClick(Cel().CellArea(), Qt::Key(key), modifiers);
    }
    void ShowActive() {
        // Key and mouse events only reach a shown, active window whose cell area has focus. The
        // assert stops the test if the window manager never activates it.
        view->show();
        view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        Cel().CellArea()->setFocus();
    }

    testing_support::AppFixture app;
    ScriptedUi ui;
    // Declared after `app` because it is built from app.App(); members are initialised in
    // declaration order.
    CVLDoc doc{app.App()};
    testing_support::TestViewServices services;
    HintRecorder recorder;
    // Declared last, so members are destroyed in reverse order and the view would go before the
    // document. The destructor detaches it from the document explicitly first in any case.
    std::unique_ptr<CSeqListView> view;
};

TEST_F(SeqList, NewScriptShowsDefaultAndTheEmptyRow) {
    // A new script has one sequence, "Default", plus a trailing empty row for appending. That is
    // why the row count is one more than the number of sequences.
    EXPECT_EQ(view->FrameCaption(), "Sequences of Show");
    ASSERT_EQ(Cel().GetRowCount(), 2);
    // Column -1 is the side heading: 1-based sequence numbers, zero-padded to three digits. The
    // empty row shows no number.
    EXPECT_EQ(Cell(-1, 0), "001");
    EXPECT_EQ(Cell(2, 0), "Default");
    for (int c = -1; c < 5; ++c)
        EXPECT_EQ(Cell(c, 1), "") << c;
    const char* headings[] = {"A", "L", "Sequence Name", "Triggers/Timecode Chase", "Comment"};
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(Cell(c, -1), headings[c]);
    // Widths from the script: 5155, 8500 and 5165 in 1/35 pixel, widened where a default
    // width would cut its heading.
    const QFontMetrics metrics(Cel().font());
    // Stored widths are divided by 35 and truncated, for example 5155/35 = 147.28 gives 147 and
    // 8500/35 = 242.86 gives 242. The expected width is the larger of that value and the heading's
    // text width plus 10.
    const struct { int column, stored; } widths[] = {{2, 147}, {3, 147}, {4, 242}};
    // Column 0 holds only a one-character flag, so it gets a fixed narrow width instead of one
    // read from the script.
    EXPECT_EQ(Cel().GetColumnWidth(0), 12);
    for (const auto& w : widths) {
        const int heading = metrics.horizontalAdvance(QString::fromLatin1(headings[w.column]));
        EXPECT_EQ(Cel().GetColumnWidth(w.column), std::max(w.stored, heading + 10)) << w.column;
        EXPECT_GT(Cel().GetColumnWidth(w.column), heading) << w.column;
    }
    // A width the script stored is shown as it is, even when it cuts the heading.
    CVLDoc stored{app.App()};
    stored.InitNewScript(CVLDoc::kDefaultProduct);
    // Column 3's stored width is 40 * 35, which gives 40 pixels. The test expects that narrow
    // width to be kept even though it is less than its heading needs.
    stored.m_awColWidths[CVLDoc::kColSequenceList.first + 3] = 40 * 35;
    CSeqListView other(stored, services);
    stored.AddView(&other);
    other.OnInitialUpdate();
    EXPECT_EQ(other.Cel()->GetColumnWidth(3), 40);
    stored.RemoveView(&other);
}

TEST_F(SeqList, RowsShowFlagsLevelsAndTriggers) {
    // Three rows give one of each kind: flags and a trigger on the first, a raised level on the
    // second, and a level beyond the range on the third.
    Sequences({"Main", "Sub", "Odd"});
    CSeq& main = *doc.m_poSeqList[0];
    main.m_nAutoStart = 1;
    main.m_nSmpteStartOn = 1;
    // Timecode start 1,0,0,0 reads as hours, minutes, seconds and frames, shown as 01:00:00.00.
    main.m_anSmpteStart = {1, 0, 0, 0};
    main.m_strDescription = "first";
    doc.m_poSeqList[1]->m_wLevel = 3;
    doc.m_poSeqList[1]->m_nLooping = 1;
    doc.m_poSeqList[2]->m_wLevel = 9; // out of range in a file: shown as the nearest
    view->FillGrid();
    // Column 0 shows "*" for autostart and column 1 "*" for looping. Main loops nowhere, so column
    // 1 stays empty.
    EXPECT_EQ(Cell(0, 0), "*");
    EXPECT_EQ(Cell(1, 0), "");
    EXPECT_EQ(Cell(3, 0), "Timecode Trigger: 01:00:00.00 ");
    EXPECT_EQ(Cell(4, 0), "first");
    EXPECT_EQ(Cell(1, 1), "*");
    // Names are indented by five blanks for each level above 1: level 3 gives 10 blanks. Level 9
    // is shown as level 6, the highest, which gives 25.
    EXPECT_EQ(Cell(2, 1), "          Sub");
    EXPECT_EQ(Cell(2, 2), std::string(25, ' ') + "Odd");
    EXPECT_EQ(Cell(-1, 2), "003");
}

TEST_F(SeqList, DeleteRunsAskAndLandOnTheRightCell) {
    // Each case deletes a block from A, B, C, D and an unnamed fifth sequence. It gives the
    // question expected, the names left, and the cell that should then be active.
    struct Case {
        const char* what;
        int first, last;
        std::string question;
        std::vector<std::string> left;
        int column, row;
    } cases[] = {
        {"last two", 3, 4, "Delete Sequences 4 - 5.  Are you sure?", {"A", "B", "C"}, 1, 2},
        {"middle two", 1, 2, "Delete Sequences 2 - 3.  Are you sure?", {"A", "D", ""}, 2, 1},
        {"named one", 2, 2, "Delete Sequence C.  Are you sure?", {"A", "B", "D", ""}, 2, 2},
        {"unnamed fourth", 4, 4, "Delete Sequence 5.  Are you sure?", {"A", "B", "C", "D"}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Sequences also clears the ui log and the hints, so each case checks only its own box and
        // hints.
        Sequences({"A", "B", "C", "D", ""});
        Select(c.first, c.last);
        ui.QueueAnswer(MsgResult::Ok);
        EXPECT_TRUE(Command(vl_ids::kDeleteSequences));
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, c.question);
        EXPECT_EQ(ui.boxes[0].caption, "Delete Sequences");
        EXPECT_EQ(Names(), c.left);
        // The grid keeps one row more than the sequences, for the empty row.
        EXPECT_EQ(Cel().GetRowCount(), int(c.left.size()) + 1);
        EXPECT_EQ(Cel().GetActiveColumn(), c.column);
        EXPECT_EQ(Cel().GetActiveRow(), c.row);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(MarkedForCompile());
        // The windows that list the script's sequences follow.
        EXPECT_EQ(recorder.hints, std::vector<long>{hints::kSequenceChanged});
    }
    // Cancel keeps everything; the empty row alone selected deletes nothing.
    Sequences({"A", "B"});
    // Cancel is the answer queued for the first delete. The second delete, over the empty row
    // alone, is expected to show no box, so the log still holds one.
    Select(0, 0);
    ui.QueueAnswer(MsgResult::Cancel);
    Command(vl_ids::kDeleteSequences);
    Select(2, 2);
    Command(vl_ids::kDeleteSequences);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(SeqList, DeletingTheLastSequenceLeavesDefault) {
    Sequences({"Only"});
    Select(0, 0);
    ui.QueueAnswer(MsgResult::Ok);
    Command(vl_ids::kDeleteSequences);
    // A script is never left empty. The last deleted sequence is replaced by "Default", which
    // holds a single "Nop" event at 00:00.00.
    ASSERT_EQ(Names(), std::vector<std::string>{"Default"});
    const CSeq& seq = *doc.m_poSeqList[0];
    ASSERT_EQ(seq.m_poEventList.size(), 1u);
    EXPECT_EQ(seq.m_poEventList[0]->m_strEvent, "Nop");
    EXPECT_EQ(seq.m_poEventList[0]->m_strTime, "00:00.00");
    EXPECT_EQ(Cel().GetActiveColumn(), 2);
    EXPECT_EQ(Cel().GetActiveRow(), 0);
}

TEST_F(SeqList, RemovingSequencesClosesTheirViewsAndForgetsThePositionToOpen) {
    Sequences({"Intro", "Show", "intro", "Keep"});
    CSeq* show = doc.m_poSeqList[1].get();
    CSeq* other = doc.m_poSeqList[2].get();
    CSeq* keep = doc.m_poSeqList[3].get();
    // Deleting rows 0 and 1 removes "Intro" and "Show". The event editor showing "intro" is
    // expected to close anyway, because its name differs from "Intro" only in case.
    SequenceView sameName(doc, services, "CEvntView", other); // "intro" against "Intro"
    SequenceView timeline(doc, services, "CVwTimeline", show);
    SequenceView timelineOfOther(doc, services, "CVwTimeline", other);
    SequenceView kept(doc, services, "CEvntView", keep);
    for (SequenceView* v : {&sameName, &timeline, &timelineOfOther, &kept})
        doc.AddView(v);
    // The current sequence is pointed at one that is about to be deleted, so a test can check the
    // pointer is cleared rather than left pointing at freed memory.
    doc.m_posCurrentSeq = show;
    Select(0, 1);
    ui.QueueAnswer(MsgResult::Ok);
    Command(vl_ids::kDeleteSequences);
    EXPECT_EQ(Names(), (std::vector<std::string>{"intro", "Keep"}));
    EXPECT_EQ(sameName.closes, 1);        // an event editor, by name
    EXPECT_EQ(timeline.closes, 1);        // by identity
    EXPECT_EQ(timelineOfOther.closes, 0); // the name rule is the event editors'
    EXPECT_EQ(kept.closes, 0);
    // Once it is deleted, the position to open is null rather than moved to another sequence.
    EXPECT_EQ(doc.m_posCurrentSeq, nullptr);
    for (SequenceView* v : {&sameName, &timeline, &timelineOfOther, &kept})
        doc.RemoveView(v);
}

TEST_F(SeqList, InsertPutsAnUnnamedSequenceBeforeTheActiveRowAndNothingOnTheEmptyRow) {
    Sequences({"A", "B", "C"});
    // Row 3 is the empty row when there are three sequences. Insert is disabled there and, if sent
    // anyway, does nothing.
    Cel().MoveActiveCell(4, 3);
    EXPECT_FALSE(Update(vl_ids::kInsertSequence).enabled);
    Command(vl_ids::kInsertSequence);
    EXPECT_EQ(Names().size(), 3u);
    EXPECT_FALSE(doc.IsModified());
    Cel().MoveActiveCell(4, 2);
    EXPECT_TRUE(Update(vl_ids::kInsertSequence).enabled);
    Command(vl_ids::kInsertSequence);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "", "C"}));
    // The inserted sequence holds one event, just as the default script's sequence does.
    EXPECT_EQ(doc.m_poSeqList[2]->m_poEventList.size(), 1u);
    // The active cell stays at (4, 2), which is now on the new unnamed row.
    EXPECT_EQ(Cel().GetActiveColumn(), 4);
    EXPECT_EQ(Cel().GetActiveRow(), 2);
    EXPECT_EQ(Cel().GetRowCount(), 5);
    EXPECT_TRUE(MarkedForCompile());
    EXPECT_EQ(recorder.hints, std::vector<long>{hints::kSequenceChanged});
}

TEST_F(SeqList, TypingIntoTheEmptyRowAppendsAndEnterWalksNameCommentNextName) {
    ShowActive();
    Sequences({"A"});
    Cel().MoveActiveCell(2, 1);
    // The first character typed on the empty row creates the sequence at once, at level 1, and
    // announces it before the edit ends. This is why the grid already has a new empty row.
    QTest::keyClicks(Cel().CellArea(), "I");
    ASSERT_TRUE(Cel().IsEditing());
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", ""}));
    EXPECT_EQ(doc.m_poSeqList[1]->m_wLevel, 1);
    EXPECT_EQ(recorder.hints, std::vector<long>{hints::kSequenceChanged});
    EXPECT_EQ(Cel().GetRowCount(), 3);
    QTest::keyClicks(Cel().Editor(), "ntro");
    QTest::keyClick(Cel().Editor(), Qt::Key_Return);
    // The edit ends when queued events are processed, after the key, so the model only changes
    // once they run.
    QCoreApplication::processEvents(); // the edit ends after the key
    EXPECT_EQ(doc.m_poSeqList[1]->m_strName, "Intro");
    EXPECT_FALSE(Cel().IsEditing()); // no editor opens on the next cell by itself
    // Enter on a name moves to the comment (column 4) of the same row, skipping the trigger
    // column.
    EXPECT_EQ(Cel().GetActiveColumn(), 4);
    EXPECT_EQ(Cel().GetActiveRow(), 1);
    QTest::keyClicks(Cel().CellArea(), "D");
    QTest::keyClicks(Cel().Editor(), "oors");
    QTest::keyClick(Cel().Editor(), Qt::Key_Return);
    QCoreApplication::processEvents(); // the edit ends after the key
    EXPECT_EQ(doc.m_poSeqList[1]->m_strDescription, "Doors");
    // Enter on a comment moves to the name on the next row, here the new empty row at index 2.
    EXPECT_EQ(Cel().GetActiveColumn(), 2);
    EXPECT_EQ(Cel().GetActiveRow(), 2);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SeqList, NamesLoseLeadingBlanksAndShowTheirIndentAgain) {
    ShowActive();
    Sequences({"A"});
    doc.m_poSeqList[0]->m_wLevel = 3;
    view->FillGrid();
    Cel().MoveActiveCell(2, 0);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Cel().IsEditing());
    QWidget* editor = Cel().Editor();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    // "   Big  Top " is trimmed to "Big  Top", and then each blank between becomes '_'. The two
    // blanks give "Big__Top", with no runs collapsed.
    QTest::keyClicks(editor, "   Big  Top ");
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Taken in the form the file holds: trimmed, the blanks between made '_'.
    EXPECT_EQ(doc.m_poSeqList[0]->m_strName, "Big__Top");
    // The stored name has no leading blanks; the cell adds the level 3 indent of 10 blanks again.
    EXPECT_EQ(Cell(2, 0), "          Big__Top");
    EXPECT_TRUE(MarkedForCompile());
    EXPECT_EQ(Cel().GetActiveColumn(), 4); // past the trigger column
    // Ended otherwise than by Enter (a click elsewhere), the active cell stays.
    Cel().MoveActiveCell(4, 0);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Cel().IsEditing());
    int next = 0, nextRow = 0;
    // Asked how to go on from an edit that ended without Enter, the grid answers false and leaves
    // the next cell at (4, 0).
    EXPECT_FALSE(Cel().AllowEditContinue(4, 0, next, nextRow));
    EXPECT_EQ(next, 4);
    EXPECT_EQ(nextRow, 0);
}

TEST_F(SeqList, TabWalksTheRowAndLevelsCycle) {
    ShowActive();
    Sequences({"A", "B"});
    Cel().MoveActiveCell(3, 0);
    // Tab goes from column 3 to 4, and from the last column wraps to column 0 of the next row.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Cel().GetActiveColumn(), 4);
    Key(Qt::Key_Tab);
    EXPECT_EQ(Cel().GetActiveColumn(), 0);
    EXPECT_EQ(Cel().GetActiveRow(), 1);
    Cel().MoveActiveCell(4, 2);
    // Tab on the empty row's last column goes nowhere, since no row follows it.
    Key(Qt::Key_Tab);
    EXPECT_EQ(Cel().GetActiveRow(), 2);
    EXPECT_EQ(Cel().GetActiveColumn(), 4);

    Cel().MoveActiveCell(2, 1);
    doc.m_poSeqList[1]->m_wLevel = 6;
    // Ctrl+T raises the level by one, and goes from the highest level (6) back to 1.
    Key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(doc.m_poSeqList[1]->m_wLevel, 1);
    Key(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(doc.m_poSeqList[1]->m_wLevel, 2);
    // Level 2 shows five blanks before the name.
    EXPECT_EQ(Cell(2, 1), "     B");
    EXPECT_EQ(recorder.hints,
              (std::vector<long>{hints::kSequenceChanged, hints::kSequenceChanged}));
    // Display only: modified, not for compilation.
    EXPECT_TRUE(doc.IsModified());
    // An indent changes only the display, so the script is modified but the sequence is not
    // flagged to compile.
    EXPECT_EQ(doc.m_poSeqList[1]->m_nNeedsCompile, 0);
}

TEST_F(SeqList, FlagClicksFlagOnlyTheirSequence) {
    ShowActive();
    Sequences({"A", "B"});
    QRect rect;
    int column = 0, row = 1;
    // The test requires 0 from GetCellRect before it uses the rectangle.
    ASSERT_EQ(Cel().GetCellRect(column, row, rect), 0);
    // Clicking a cell in column 0 toggles that row's autostart flag, flags only that sequence to
    // compile, and makes it the current sequence.
    QTest::mouseClick(Cel().CellArea(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(doc.m_poSeqList[1]->m_nAutoStart, 1);
    EXPECT_EQ(Cell(0, 1), "*");
    EXPECT_EQ(doc.m_poSeqList[1]->m_nNeedsCompile, 1);
    EXPECT_EQ(doc.m_poSeqList[0]->m_nNeedsCompile, 0);
    EXPECT_EQ(doc.m_posCurrentSeq, doc.m_poSeqList[1].get());
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(recorder.hints, std::vector<long>{hints::kSequenceChanged});
    // A click in the name only moves the active cell.
    Unmark();
    column = 2;
    row = 0;
    ASSERT_EQ(Cel().GetCellRect(column, row, rect), 0);
    // A click in a name cell neither changes nor flags anything.
    QTest::mouseClick(Cel().CellArea(), Qt::LeftButton, {}, rect.center());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(Cel().GetActiveRow(), 0);
}

TEST_F(SeqList, DeleteKeyErasesNameOrComment) {
    ShowActive();
    Sequences({"A"});
    doc.m_poSeqList[0]->m_strDescription = "note";
    view->FillGrid();
    Cel().MoveActiveCell(4, 0);
    // Delete erases a comment without flagging the sequence to compile, so MarkedForCompile stays
    // false.
    Key(Qt::Key_Delete);
    EXPECT_EQ(doc.m_poSeqList[0]->m_strDescription, "");
    EXPECT_FALSE(MarkedForCompile());
    Cel().MoveActiveCell(2, 0);
    // Erasing a name does flag it, since names affect compilation.
    Key(Qt::Key_Delete);
    EXPECT_EQ(doc.m_poSeqList[0]->m_strName, "");
    EXPECT_EQ(Cell(2, 0), "");
    EXPECT_TRUE(MarkedForCompile());
}

TEST_F(SeqList, WidthsAreStoredUnmarkedAndSurviveAReopen) {
    Cel().ResizeColumn(2, 200);
    int width = 200;
    // A resized column is stored at 35 per pixel (200 * 35 = 7000) without marking the script
    // modified. The width then carries over to the next view opened on it.
    Cel().NotifyColumnSized(2, width);
    EXPECT_EQ(doc.m_awColWidths[0], 7000);
    EXPECT_FALSE(doc.IsModified());
    Close();
    Open();
    EXPECT_EQ(Cel().GetColumnWidth(2), 200);

    view->show();
    Cel().ResizeColumn(3, 500);
    // The view must be shown for auto-sizing to measure text. Column 3 has only empty trigger
    // texts, so it falls back to the 75-pixel minimum, stored as 75 * 35 = 2625.
    view->AutoSizeColumns();
    EXPECT_EQ(Cel().GetColumnWidth(0), 12);
    EXPECT_GE(Cel().GetColumnWidth(2), 100);
    EXPECT_EQ(Cel().GetColumnWidth(3), 75); // empty trigger texts: the minimum
    EXPECT_GE(Cel().GetColumnWidth(4), 75);
    EXPECT_EQ(doc.m_awColWidths[3], 75 * 35);
}

// A replacement is the sequence's at once, with its leading blanks dropped as typing drops them;
// each change is announced once. Only names and comments take replacements.
TEST_F(SeqList, ReplaceStoresAtOnceAndHintFourRebuilds) {
    Sequences({"A", "B"});
    // The five leading blanks are dropped, as typing would drop them. The cell then shows
    // "Renamed" with no indent at level 1.
    ReplaceCell(2, 1, "     Renamed");
    ReplaceCell(4, 0, "found");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "Renamed"}));
    EXPECT_EQ(Cell(2, 1), "Renamed");
    EXPECT_EQ(doc.m_poSeqList[0]->m_strDescription, "found");
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(MarkedForCompile());
    // Each of the two replacements sends kSequenceChanged exactly once; other hints may also be
    // sent.
    EXPECT_EQ(std::count(recorder.hints.begin(), recorder.hints.end(), hints::kSequenceChanged), 2);
    EXPECT_TRUE(ui.boxes.empty());
    doc.m_poSeqList[0]->m_nLooping = 0;
    // Replacing text in the loop flag column has no effect, because only names and comments accept
    // replacements.
    ReplaceCell(1, 0, "*");
    EXPECT_EQ(doc.m_poSeqList[0]->m_nLooping, 0);

    doc.m_poSeqList[0]->m_strName = "Changed";
    // kRepaint does not read the model again, so the cell still shows "A". kTimeDisplay rebuilds
    // the rows from the model.
    doc.UpdateAllViews(nullptr, hints::kRepaint);
    EXPECT_EQ(Cell(2, 0), "A");
    doc.UpdateAllViews(nullptr, hints::kTimeDisplay);
    EXPECT_EQ(Cell(2, 0), "Changed");
}

TEST_F(SeqList, MenuTextsChecksAndInertEmptyRow) {
    Sequences({"A", "B"});
    CSeq& b = *doc.m_poSeqList[1];
    b.m_nRestart = 1;
    b.m_wRestartLockout = 30;
    b.m_nChaseOn = 1;
    b.m_anChaseStart = {0, 1, 2, 3};
    b.m_wLevel = 4;
    // A trigger name containing '&' would otherwise be read as a Qt menu mnemonic, so the menu
    // text doubles it to "&&".
    b.m_aTriggers[2].m_strIoName = "R&D";
    Cel().MoveActiveCell(2, 1);
    EXPECT_EQ(Update(vl_ids::kAutostart).text, "Autostart Disabled");
    EXPECT_EQ(Update(vl_ids::kLoop).text, "Loop Disabled");
    // The restart text gives the lockout in frames: 30 gives "Restart in 30 frames...".
    EXPECT_EQ(Update(vl_ids::kRestart).text, "Restart in 30 frames...");
    EXPECT_EQ(Update(vl_ids::kTimecodeStart).text, "Timecode Chase: 00:01:02.03");
    EXPECT_TRUE(Update(vl_ids::kStartTrigger + 2).text.contains("R&&D"));
    // Level 4 corresponds to kIndentLevel1 + 3, because the indent ids start at level 1.
    EXPECT_EQ(Update(vl_ids::kIndentLevel1 + 3).check, 1);
    EXPECT_EQ(Update(vl_ids::kIndentLevel1).check, 0);
    EXPECT_TRUE(Update(vl_ids::kSequenceEvents).enabled);
    Command(vl_ids::kLoop);
    EXPECT_EQ(b.m_nLooping, 1);
    Command(vl_ids::kAutostart);
    EXPECT_EQ(b.m_nAutoStart, 1);
    // Each tells every window that shows the sequence.
    EXPECT_EQ(recorder.hints,
              (std::vector<long>{hints::kSequenceChanged, hints::kSequenceChanged}));

    Unmark();
    Cel().MoveActiveCell(2, 2);
    // On the empty row the update handlers leave the ui untouched, so the "untouched" default and
    // check -1 remain.
    EXPECT_EQ(Update(vl_ids::kAutostart).text, "untouched");
    EXPECT_EQ(Update(vl_ids::kIndentLevel1).check, -1);
    EXPECT_FALSE(Update(vl_ids::kSequenceEvents).enabled);
    // Each command is sent with the empty row active; none of them may change the script, open a
    // view or show a box.
    for (unsigned id : {unsigned(vl_ids::kAutostart), unsigned(vl_ids::kLoop),
                        vl_ids::kIndentLevel1 + 2u, unsigned(vl_ids::kSequenceEvents),
                        unsigned(vl_ids::kRunNow), unsigned(vl_ids::kResetSequence)})
        Command(id);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(services.opened.empty());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(SeqList, PopupIsBuiltForItsSequenceAndItsCommandsAct) {
    Sequences({"A", "B"});
    CSeq& b = *doc.m_poSeqList[1];
    b.m_wLevel = 3;
    b.m_nAutoStart = 1;
    // Building the popup for row 1 makes B the current sequence before any item is chosen.
    const GVPMenuPtr menu = Cel().BuildPopupMenu(2, 1, 1);
    ASSERT_TRUE(menu);
    EXPECT_EQ(doc.m_posCurrentSeq, &b);
    std::vector<QString> texts;
    for (const GVPMenuItem& item : menu->items)
        texts.push_back(item.separator ? QStringLiteral("-") : item.text);
    // Level 3 gives "Indented 2 Levels", and only autostart is on.
    const std::vector<QString> expected = {"Edit Sequence Events",
                                           "-",
                                           "Indented 2 Levels",
                                           "Autostart Enabled (Select to Toggle)",
                                           "Loop Disabled (Select to Toggle)",
                                           "Restart Disabled...",
                                           "Timecode  Disabled",
                                           "-",
                                           "Start: none",
                                           "Stop: none",
                                           "Pause: none",
                                           "Reset: none",
                                           "-",
                                           "Help"};
    ASSERT_EQ(texts.size(), expected.size());
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (expected[i].endsWith(": none"))
            EXPECT_TRUE(texts[i].startsWith(expected[i].left(5))) << texts[i].toStdString();
        else
            EXPECT_EQ(texts[i], expected[i]) << i;
    const GVPMenuPtr indent = menu->FirstSubmenu();
    ASSERT_TRUE(indent);
    ASSERT_EQ(indent->items.size(), 6u);
    EXPECT_EQ(indent->items[0].text, "Do Not Indent");
    EXPECT_EQ(indent->items[5].text, "Indent 5 Levels");
    // The third submenu item, the one for level 3, has id 105. It is checked for B, whose level is
    // 3.
    EXPECT_EQ(indent->items[2].id, 105u);
    Cel().MoveActiveCell(2, 1);
    RecordedUi check;
    Cel().OnUpdatePopupCommand(105, check);
    EXPECT_EQ(check.check, 1);
    // The empty row gets no popup.
    EXPECT_EQ(Cel().BuildPopupMenu(2, 2, 1), nullptr); // none on the empty row

    Unmark();
    // The test expects these two commands to leave the script unmodified; the next ones reset B to
    // level 1 and set looping.
    Cel().HandleCommand(101);
    Cel().HandleCommand(119);
    EXPECT_FALSE(doc.IsModified());
    Cel().HandleCommand(103);
    EXPECT_EQ(b.m_wLevel, 1);
    Cel().HandleCommand(110);
    EXPECT_EQ(b.m_nLooping, 1);
    EXPECT_EQ(b.m_nNeedsCompile, 1);
    EXPECT_EQ(recorder.hints,
              (std::vector<long>{hints::kSequenceChanged, hints::kSequenceChanged}));
    // This one opens the event editor through the view services.
    Cel().HandleCommand(118);
    ASSERT_EQ(services.opened.size(), 1u);
    EXPECT_EQ(services.opened[0].first, &kEventEditorKind);
}

TEST_F(SeqList, RouteAOpensANewEditorEachTimeRouteBFollowsViewTimeLine) {
    Sequences({"A", "B"});
    int made = 0;
    // The opener builds no view and only counts calls. services.opened still records each request,
    // as the kinds checked below show.
    services.opener = [&made](CVLDoc&, const ViewKind&, CSeq*) -> platform::View* {
        ++made;
        return nullptr;
    };
    Cel().MoveActiveCell(2, 1);
    // Each Edit Sequence Events opens a new editor, even when one for the sequence is already
    // open.
    Command(vl_ids::kSequenceEvents);
    Command(vl_ids::kSequenceEvents);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(doc.m_posCurrentSeq, doc.m_poSeqList[1].get());
    doc.m_nViewTimeLine = 1;
    // Enter on the grid opens the event editor whether or not the timeline flag is set.
    QTest::keyClick(Cel().CellArea(), Qt::Key_Return); // route A still opens the editor
    // A double-click on the side heading of row 0 follows m_nViewTimeLine: a timeline when it is 1
    // and an event editor when it is 0. It also makes row 0's sequence current.
    view->Cel()->NotifySideHeadingDoubleClick(-1, 0, QRect(), QPoint(), 0);
    doc.m_nViewTimeLine = 0;
    view->Cel()->NotifySideHeadingDoubleClick(-1, 0, QRect(), QPoint(), 0);
    std::vector<const ViewKind*> kinds;
    for (const auto& opened : services.opened)
        kinds.push_back(opened.first);
    EXPECT_EQ(kinds,
              (std::vector<const ViewKind*>{&kEventEditorKind, &kEventEditorKind, &kEventEditorKind,
                                            &kTimelineKind, &kEventEditorKind}));
    EXPECT_EQ(doc.m_posCurrentSeq, doc.m_poSeqList[0].get());
}

// ---- the clipboard ----

bool ClipboardHoldsSequences() {
    // The grid's sequence blocks travel under a custom format of their own, so plain text on the
    // clipboard does not count.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    return data && data->hasFormat(QStringLiteral("VelmoraSeqs"));
}

void PutBlock(const std::vector<std::uint8_t>& block) {
    auto* data = new QMimeData;
    data->setData(QStringLiteral("VelmoraSeqs"),
                  QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    // QClipboard takes ownership of the QMimeData given to setMimeData, so the raw new is not
    // freed here.
    QApplication::clipboard()->setMimeData(data);
}

TEST_F(SeqList, CopyThreeAndPasteThemAtTheEndOfAnotherScript) {
    Sequences({"A", "B", "C", "D"});
    doc.m_poSeqList[1]->m_wLevel = 2;
    doc.m_poSeqList[2]->m_nChaseOn = 1;
    Select(1, 3);
    // The fixture's destructor clears the clipboard, so Paste starts disabled until something is
    // copied.
    EXPECT_FALSE(Update(vl_ids::kEditPaste).enabled);
    Command(vl_ids::kEditCopy);
    // Copying leaves the script as it was.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(Update(vl_ids::kEditPaste).enabled);

    CVLDoc second{app.App()};
    second.InitNewScript(CVLDoc::kDefaultProduct);
    second.SetModifiedFlag(false);
    CSeqListView other(second, services);
    second.AddView(&other);
    other.OnInitialUpdate();
    // Pasting on the empty row of a new script appends after its "Default", which gives 1 + 3 = 4
    // sequences.
    other.Cel()->MoveActiveCell(2, 1); // the empty row
    other.Cel()->ClearBlockSelection();
    other.OnCommand(vl_ids::kEditPaste);
    ASSERT_EQ(second.m_poSeqList.size(), 4u);
    EXPECT_EQ(second.m_poSeqList[1]->m_strName, "B");
    EXPECT_EQ(second.m_poSeqList[1]->m_wLevel, 2);
    // The chase flag set on C does not survive the copy and paste, while the level and events do.
    EXPECT_EQ(second.m_poSeqList[2]->m_nChaseOn, 0);
    EXPECT_EQ(second.m_poSeqList[3]->m_poEventList[0]->m_strData1, "D");
    // The active cell lands on the first pasted row.
    EXPECT_EQ(other.Cel()->GetActiveColumn(), 2);
    EXPECT_EQ(other.Cel()->GetActiveRow(), 1);
    EXPECT_TRUE(second.IsModified());
    EXPECT_EQ(second.m_nCompiledOK, 0);
    EXPECT_TRUE(ui.boxes.empty());
    second.RemoveView(&other);
}

TEST_F(SeqList, CopyTakesTheFirstSelectedRunOrTheLastSequence) {
    Sequences({"A", "B", "C", "D", "E"});
    // Reads the clipboard's sequence block back through the clipboard library and lists the names
    // in it.
    const auto copied = [] {
        const QByteArray bytes = QApplication::clipboard()->mimeData()->data("VelmoraSeqs");
        auto read = clipboard::ReadSequencesBlock(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
        std::vector<std::string> names;
        for (auto& seq : read.sequences)
            names.push_back(seq->m_strName);
        return names;
    };
    // Rows 2, 3 and 5 selected (1-based): 2 and 3 only.
    Cel().MoveActiveCell(2, 1);
    Cel().ClearBlockSelection();
    // Two separate blocks are selected; only the first one, rows 1 and 2, is copied.
    Cel().SelectBlock(2, 1, 2, 2);
    Cel().SelectBlock(2, 4, 2, 4);
    Command(vl_ids::kEditCopy);
    EXPECT_EQ(copied(), (std::vector<std::string>{"B", "C"}));
    // With no block selected and the empty row active, Copy takes the last sequence, E.
    Cel().MoveActiveCell(2, 5);
    Cel().ClearBlockSelection();
    Command(vl_ids::kEditCopy);
    EXPECT_EQ(copied(), std::vector<std::string>{"E"});
}

TEST_F(SeqList, PasteAsksOnceOverASelectionAndNoInsertsBeforeIt) {
    Sequences({"X"});
    Select(0, 0);
    Command(vl_ids::kEditCopy);
    Sequences({"A", "B", "C"});
    Select(1, 1);
    // Pasting over a single-row selection inserts before that row without asking.
    Command(vl_ids::kEditPaste); // one row: before it, no question
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "X", "B", "C"}));
    EXPECT_TRUE(ui.boxes.empty());
    Unmark();
    Select(2, 3);
    // No inserts the pasted block before the selection (index 2) and keeps the rows that were
    // selected.
    ui.QueueAnswer(MsgResult::No);
    Command(vl_ids::kEditPaste);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Are you sure you want to replace the current selection?");
    EXPECT_EQ(ui.boxes[0].caption, "Paste from Clipboard");
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "X", "X", "B", "C"}));
    Unmark();
    // Yes replaces B and C with X. The empty row in the selection is not replaced and stays at the
    // end.
    Select(3, 5); // B, C and the empty row: the empty row drops out
    ui.QueueAnswer(MsgResult::Yes);
    Command(vl_ids::kEditPaste);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "X", "X", "X"}));
    EXPECT_EQ(Cel().GetActiveRow(), 3);
}

TEST_F(SeqList, PasteRefusalsChangeNothing) {
    std::vector<std::string> names(250, "S");
    // 250 sequences leave room for 5 more under the 255 limit.
    Sequences(names);
    std::vector<std::unique_ptr<CSeq>> owned;
    std::vector<const CSeq*> six;
    for (int i = 0; i < 6; ++i) {
        owned.push_back(std::make_unique<CSeq>("P", 1));
        six.push_back(owned.back().get());
    }
    struct Case {
        std::vector<std::uint8_t> block;
        std::string text, caption;
        // All the blocks below are refused before anything is asked, so the Yes queued for a
        // two-row selection never removes anything.
        int lastRow; // 1: over two rows, which a Yes would replace
    } cases[] = {
        {clipboard::WriteSequencesBlock(six), "Pasting 6 sequences would exceed 255 sequences",
         "Paste from Clipboard", 0},
        {{1, 0},
         "Cannot paste events by themselves into full sequences",
         "Paste from Clipboard",
         1},
        {{2, 0}, "Unknown data.  Cannot Paste into sequences", "Paste from Clibpard", 1},
        {{0, 3, 1}, "Error obtaining data from Clipboard", "Paste from Clipboard", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PutBlock(c.block);
        // A block that fails its check asks nothing and removes nothing.
        Select(0, c.lastRow);
        ui.QueueAnswer(MsgResult::Yes);
        Command(vl_ids::kEditPaste);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes.back().text, c.text);
        EXPECT_EQ(ui.boxes.back().caption, c.caption);
        // The refused paste leaves the sequences, the rows and the modified flag as they were.
        EXPECT_EQ(doc.m_poSeqList.size(), 250u);
        EXPECT_EQ(Cel().GetRowCount(), 251);
        EXPECT_FALSE(doc.IsModified());
        ui.Clear();
    }
    owned.pop_back();
    six.pop_back();
    PutBlock(clipboard::WriteSequencesBlock(six));
    // Five sequences pasted on the empty row bring the count to exactly 255, which is accepted.
    Select(250, 250);
    Command(vl_ids::kEditPaste);
    EXPECT_EQ(doc.m_poSeqList.size(), 255u);
    // The limit counts what a replacing paste leaves: 255 - 2 + 2 fits.
    six.resize(2);
    PutBlock(clipboard::WriteSequencesBlock(six));
    Select(0, 1);
    ui.QueueAnswer(MsgResult::Yes);
    Command(vl_ids::kEditPaste);
    EXPECT_EQ(doc.m_poSeqList.size(), 255u);
    EXPECT_EQ(doc.m_poSeqList[0]->m_strName, "P");
}

// The script file ends a sequence's header at its first ']': such a name is refused as it is
// typed (the editor stays open to correct it) or replaced in the grid, and replaced where it
// arrives in a pasted block; saved and opened again, every name comes back.
TEST_F(SeqList, NamesTheFileCannotHoldAreRefusedTypedAndReplacedOtherwise) {
    ShowActive();
    Sequences({"A", "B"});
    Cel().MoveActiveCell(2, 0);
    Key(Qt::Key_F2);
    ASSERT_TRUE(Cel().IsEditing());
    QTest::keyClick(Cel().Editor(), Qt::Key_A, Qt::ControlModifier);
    // The ']' must be refused at the end of the edit, leaving the model alone and keeping the
    // editor open with the text.
    QTest::keyClicks(Cel().Editor(), "Cue A]B");
    QTest::keyClick(Cel().Editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "A sequence name must not contain ']'.");
    EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(Cel().IsEditing());
    EXPECT_EQ(doc.m_poSeqList[0]->m_strName, "A");
    EXPECT_FALSE(doc.IsModified());
    QTest::keyClick(Cel().Editor(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(Cel().Editor(), "Cue A");
    QTest::keyClick(Cel().Editor(), Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_FALSE(Cel().IsEditing());
    // Once accepted, the blank in "Cue A" becomes '_'.
    EXPECT_EQ(doc.m_poSeqList[0]->m_strName, "Cue_A");

    // A block from the clipboard and a grid replacement bring the bracket in otherwise.
    const CSeq pasted("Cue C]D", 1);
    // A name with ']' arriving in a pasted block is accepted, but the bracket and the blank are
    // both replaced by '_', which gives "Cue_C_D".
    const CSeq* block[] = {&pasted};
    PutBlock(clipboard::WriteSequencesBlock(block));
    Select(2, 2); // the empty row: appended
    Command(vl_ids::kEditPaste);
    // Replacing a name with one that contains ']' is refused with the same box, and B is kept.
    ReplaceCell(2, 1, "Cue]E");
    EXPECT_EQ(Names(), (std::vector<std::string>{"Cue_A", "B", "Cue_C_D"}));
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[1].text, "A sequence name must not contain ']'.");

    // The script is written to memory and read into a new document, to check that every name the
    // list accepted comes back unchanged.
    ASSERT_TRUE(doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 3));
    CVLDoc reopened(app.App());
    reopened.LoadFileBuffer(doc.WrittenText());
    doc.FreeFileBuffer();
    ASSERT_TRUE(reopened.ReadScript("Show.ksf"));
    std::vector<std::string> names;
    for (const auto& seq : reopened.m_poSeqList)
        names.push_back(seq->m_strName);
    EXPECT_EQ(names, (std::vector<std::string>{"Cue_A", "B", "Cue_C_D"}));
}

// A description the script file would read back empty (a leading ';' makes its line a
// comment) is refused as typed or replaced; its line breaks are taken as the file holds them.
// The saved script reopens with every description as the list kept it.
TEST_F(SeqList, DescriptionsTheFileCannotHoldAreRefusedTypedAndReplacedOtherwise) {
    ShowActive();
    Sequences({"A", "B", "C"});
    struct Case {
        int row;
        const char* text;
        bool replaced;
        const char* message;
        const char* kept;
    } cases[] = {
        {0, ";old show", false, "A description must not start with ';'.", nullptr},
        {0, "  ; old show", false, "A description must not start with ';'.", nullptr},
        {0, "  the show; part 1", false, nullptr, "the show; part 1"},
        {1, ";old show", true, "A description must not start with ';'.", nullptr},
        {2, "\tlines\r\nand more", true, nullptr, "lines  and more"},
    };
    for (const Case& c : cases) {
        ui.Clear();
        std::string& description =
            doc.m_poSeqList[static_cast<std::size_t>(c.row)]->m_strDescription;
        const std::string before = description;
        if (c.replaced) {
            ReplaceCell(4, c.row, c.text);
        } else {
            std::string text = c.text;
            // AllowEditFinish is called directly with the text a finished edit would hand over. It
            // returns true only for cases with no message.
            EXPECT_EQ(Cel().AllowEditFinish(4, c.row, nullptr, text, false), c.message == nullptr)
                << c.text;
        }
        if (c.message) {
            ASSERT_EQ(ui.boxes.size(), 1u) << c.text;
            EXPECT_EQ(ui.boxes[0].text, c.message);
            EXPECT_EQ(description, before) << c.text;
        } else {
            EXPECT_TRUE(ui.boxes.empty()) << c.text;
            EXPECT_EQ(description, c.kept) << c.text;
            if (c.replaced) {
                EXPECT_EQ(Cell(4, c.row), c.kept) << c.text << ": the cell shows it";
            }
        }
    }
    // The descriptions kept in the list must read back unchanged after a save and reload.
    ASSERT_TRUE(doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 3));
    CVLDoc reopened(app.App());
    reopened.LoadFileBuffer(doc.WrittenText());
    doc.FreeFileBuffer();
    ASSERT_TRUE(reopened.ReadScript("Show.ksf"));
    ASSERT_EQ(reopened.m_poSeqList.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(reopened.m_poSeqList[i]->m_strDescription, doc.m_poSeqList[i]->m_strDescription);
}

TEST_F(SeqList, CutRemovesAndClosesAndARefusedCopyOrCutTakesNothing) {
    Sequences({"A", "B", "C"});
    SequenceView editor(doc, services, "CEvntView", doc.m_poSeqList[1].get());
    doc.AddView(&editor);
    Select(1, 1);
    // Cut removes B with no question and closes the event editor that shows it.
    Command(vl_ids::kEditCut);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(editor.closes, 1);
    EXPECT_TRUE(MarkedForCompile());
    EXPECT_TRUE(ui.boxes.empty());
    doc.RemoveView(&editor);

    // A text the block would cut: No copies nothing and cuts nothing.
    Unmark();
    // The clipboard is emptied first, so ClipboardHoldsSequences can show that the refused cut
    // also copied nothing.
    QApplication::clipboard()->clear();
    // A 300-character description is longer than the block holds, so Cut asks a Yes/No question
    // before cutting it short.
    doc.m_poSeqList[0]->m_strDescription = std::string(300, 'd');
    Select(0, 0);
    ui.QueueAnswer(MsgResult::No);
    Command(vl_ids::kEditCut);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, clipboard::kCutTextsQuestion);
    EXPECT_EQ(ui.boxes[0].caption, "Cut to Clipboard");
    EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::YesNo);
    EXPECT_EQ(Names().size(), 2u);
    EXPECT_FALSE(ClipboardHoldsSequences());
    // Yes lets a Copy go ahead; its question has its own caption.
    ui.QueueAnswer(MsgResult::Yes);
    Command(vl_ids::kEditCopy);
    EXPECT_EQ(ui.boxes.back().caption, "Copy to Clipboard");
    EXPECT_TRUE(ClipboardHoldsSequences());

    // More than a block counts.
    Sequences(std::vector<std::string>(257, "S"));
    // Rows 0 to 255 cover 256 sequences, one more than a block takes. Cut and Copy each refuse
    // with their own verb and remove nothing.
    Select(0, 255);
    Command(vl_ids::kEditCut);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "Cutting 256 sequences would exceed 255 sequences");
    EXPECT_EQ(doc.m_poSeqList.size(), 257u);
    Command(vl_ids::kEditCopy);
    EXPECT_EQ(ui.boxes.back().text, "Copying 256 sequences would exceed 255 sequences");
}

} // namespace
