// The grid on real widgets: notification order and arguments, vetoes, keys, editing,
// selection, scrolling and sizing, driven through QTest.
#include "grid_fixture.h"

#include "platform/qt/virtual_keys.h"
#include "tests/support/scripted_ui.h"

#include <QClipboard>
#include <QHelpEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>
#include <map>

using grid_test::RecordingGrid;
using grid_test::Settle;
using grid_test::ShowGrid;
using Log = std::vector<std::string>;

namespace {

// Returns the centre of the rectangle GetCellRect gives for the cell; the tests use that point as
// a position on the cell-area widget for QTest clicks and moves.
QPoint CellCentre(RecordingGrid& g, int column, int row) {
    QRect r;
    g.GetCellRect(column, row, r);
    return r.center();
}

// A column default shows through FetchCell but is never written into the stored cell. Row -1
// addresses the column heading, which has its own edge and alignment. Rows past the count yield
// the defaults alone, and columns past the count yield the heading defaults.
TEST(GridCellsTest, DefaultsHeadingsAndRowsPastTheCount) {
    RecordingGrid g;
    ShowGrid(g, 400, 300, 3, 5);
    CELCell def;
    def.SetBackground(0x00FF00);
    g.StoreColumnDefault(1, def);
    g.WriteCellText(1, 2, "abc");
    CELCell stored;
    g.FetchStoredCell(1, 2, stored);
    EXPECT_FALSE(stored.IsPropertyAssigned(CELCell::kBackground)); // defaults are never stored
    CELCell shown;
    g.FetchCell(1, 2, shown);
    // FetchCell lays the stored cell over the column default, so the green background appears even
    // though the stored cell lacks it.
    EXPECT_EQ(shown.GetBackground(), 0x00FF00u);
    EXPECT_STREQ(shown.GetValueText(), "abc");
    g.WriteCellText(1, -1, "Name");
    g.FetchCell(1, -1, shown);
    EXPECT_EQ(shown.GetEdgeStyle(), CELCell::kRaised);
    EXPECT_EQ(shown.GetAlignment(), 0x24);
    EXPECT_STREQ(shown.GetValueText(), "Name");
    g.FetchCell(1, 5, shown); // past the rows: defaults only
    // A cell with no text answers a null pointer here, not an empty string.
    EXPECT_EQ(shown.GetValueText(), nullptr);
    EXPECT_EQ(shown.GetBackground(), 0x00FF00u);
    g.FetchCell(7, 0, shown); // past the columns: heading defaults
    EXPECT_EQ(shown.GetEdgeStyle(), CELCell::kRaised);
}

// A table filled again with fewer rows keeps the former last rows stored past its count: a sort
// orders only the rows the grid has and brings none of them back into sight.
TEST(GridCellsTest, ASortLeavesRowsPastTheCountOut) {
    // Trace: rows hold c, b and a; cutting the count to 2 leaves "a" stored in row 2. Sorting
    // orders rows 0 and 1 into b and c, and CopyCellText still reads "a" from row 2, so the joined
    // texts give "bca".
    RecordingGrid g;
    ShowGrid(g, 400, 300, 1, 3);
    for (int r = 0; r < 3; ++r)
        g.WriteCellText(0, r, std::string(1, char('c' - r))); // c, b, a
    g.SetRowCount(2);
    g.SortRowsByColumn(0, 0);
    std::string text[3];
    for (int r = 0; r < 3; ++r)
        g.CopyCellText(0, r, text[r]);
    EXPECT_EQ(text[0] + text[1] + text[2], "bca");
}

// Each call runs while the table is built, and a braced initializer evaluates its elements in
// order, so the calls run from top to bottom. Out-of-range values answer 1, and a refused move or
// a fit past the last column answers 2. The state is checked only after all of them have run.
TEST(GridCellsTest, BadArgumentsAnswerCodesAndChangeNothing) {
    RecordingGrid g;
    ShowGrid(g, 400, 300, 3, 5);
    struct {
        const char* what;
        int answer, expected;
    } cases[] = {
        {"columns 32001", g.SetColumnCount(32001), 1},
        {"columns -1", g.SetColumnCount(-1), 1},
        {"rows -1", g.SetRowCount(-1), 1},
        {"sheets 0", g.SetNumberSheets(0), 1},
        {"sheets 1025", g.SetNumberSheets(1025), 1},
        {"sheet 3", g.SetSheetNumber(3), 1},
        {"join bad", g.JoinCells(2, 3, 1, 5), 1},
        {"heading 1025", g.SetColumnHeadingHeight(1025), 1},
        {"lock 4", g.LockColumns(4), 1},
        {"default 9", g.StoreColumnDefault(9, CELCell()), 1},
        {"move outside", g.MoveActiveCell(3, 0), 2},
        {"move heading", g.MoveActiveCell(-1, 0), 2},
        {"width -1", g.ResizeColumn(-1, 50), 1},
        {"fit", g.FitColumnWidths(0, 3, 0, 0), 2},
        {"move column", g.MoveColumn(2, 1, false), 0},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.answer, k.expected) << k.what;
    // None of the rejected calls changed the counts, the active cell or the heading width.
    EXPECT_EQ(g.GetColumnCount(), 3);
    EXPECT_EQ(g.GetRowCount(), 5);
    EXPECT_EQ(g.GetActiveColumn(), 0);
    EXPECT_EQ(g.GetActiveRow(), 0);
    EXPECT_EQ(g.Info().headingColumnWidths[0], 50);
    // 32000 is accepted, so 32001 is the first column count refused.
    EXPECT_EQ(g.SetColumnCount(32000), 0);
}

// The source is asked before the owner, and the changes are reported row first, then cell. A veto
// from either one stops the move at once and leaves nothing more in the log.
TEST(GridMoveTest, NotificationsInOrder) {
    RecordingGrid g;
    ShowGrid(g, 400, 300, 4, 8);
    g.MoveActiveCell(2, 3);
    // Take is called here only to drop the entries of the setup move, so the next comparison sees
    // one move alone.
    g.Take();
    EXPECT_EQ(g.MoveActiveCell(2, 4), 0);
    // Only the row changed, so the log has no column-changed entry; the final entry carries both
    // columns and both rows.
    EXPECT_EQ(g.Take(),
              (Log{"src.AllowMove 2 3 2 4", "AllowActiveCellMove 2 3 2 4", "src.RowChanged 3 4",
                   "ActiveRowChanged 3 4", "ActiveCellChanged 2 2 3 4"}));
    // Vetoes change nothing and notify nothing further.
    g.allowCellMove = false;
    // The owner's veto answers 2, and the log ends with its question: the source had already
    // agreed.
    EXPECT_EQ(g.MoveActiveCell(1, 1), 2);
    EXPECT_EQ(g.Take(), (Log{"src.AllowMove 2 4 1 1", "AllowActiveCellMove 2 4 1 1"}));
    g.allowCellMove = true;
    // A veto from the source side answers 2 as well and leaves the active column at 2.
    g.source.allowMove = 0;
    EXPECT_EQ(g.MoveActiveColumn(0), 2);
    EXPECT_EQ(g.GetActiveColumn(), 2);
    g.source.allowMove = 1;
    g.Take();
    // Past the last row: the source is asked for rows, then the owner is told; 1 when there.
    g.MoveActiveRow(7);
    g.Take();
    // Row 7 is the last of 8, so row 8 first asks the source through HitBottom, then tells the
    // owner; the move answers 1.
    EXPECT_EQ(g.MoveActiveRow(8), 1);
    EXPECT_EQ(g.Take(), (Log{"src.HitBottom 8 1", "PastLastRow 8 1 0"}));
    // A negative row is clamped to the first row and answers 0.
    EXPECT_EQ(g.MoveActiveRow(-5), 0);
    EXPECT_EQ(g.GetActiveRow(), 0);
}

// Only a move whose target lies out of view asks AllowViewMove. Refusing that question refuses the
// whole move; allowing it scrolls so that the target row comes into sight.
TEST(GridMoveTest, MovesOutOfViewAskAndScroll) {
    RecordingGrid g;
    ShowGrid(g, 300, 200, 10, 100); // about 8 rows and 3 columns visible
    g.Take();
    g.MoveActiveCell(0, 1);
    // Row 1 is already visible, so no view question appears in the log.
    for (const auto& s : g.Take())
        EXPECT_EQ(s.find("AllowViewMove"), std::string::npos) << s;
    g.allowViewMove = false;
    // The refused view move answers 2 and the view keeps its top row.
    EXPECT_EQ(g.MoveActiveCell(0, 50), 2);
    EXPECT_EQ(g.GetTopRow(), 0);
    g.allowViewMove = true;
    g.Take();
    EXPECT_EQ(g.MoveActiveCell(0, 50), 0);
    const Log log = g.Take();
    // AllowViewMove is the third entry, after the two move questions.
    EXPECT_EQ(log[2], "AllowViewMove 0 0 0 50");
    // About 8 rows fit, so row 50 is shown only once the top row has passed 40; the log must carry
    // a TopRowChanged entry with the new top.
    EXPECT_GT(g.GetTopRow(), 40);
    EXPECT_NE(std::find(log.begin(), log.end(), "TopRowChanged 0 " + std::to_string(g.GetTopRow())),
              log.end());
}

// Each step gives the column and row expected after the key. A row of -1 skips the row check,
// because the page depends on the visible height. Ctrl+End reaches the last row and keeps column
// 0, and Left at column 0 stays there.
TEST(GridKeysTest, KeysMoveAndAZeroedKeyStops) {
    RecordingGrid g;
    ShowGrid(g, 400, 300, 5, 30);
    QWidget* area = g.CellArea();
    struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int column, row;
    } steps[] = {
        {Qt::Key_Right, Qt::NoModifier, 1, 0},     {Qt::Key_Down, Qt::NoModifier, 1, 1},
        {Qt::Key_End, Qt::NoModifier, 4, 1},       {Qt::Key_Home, Qt::NoModifier, 0, 1},
        {Qt::Key_End, Qt::ControlModifier, 0, 29}, {Qt::Key_Home, Qt::ControlModifier, 0, 0},
        {Qt::Key_PageDown, Qt::NoModifier, 0, -1}, {Qt::Key_Left, Qt::NoModifier, 0, -1},
    };
    for (const auto& s : steps) {
        QTest::keyClick(area, s.key, s.mods);
        EXPECT_EQ(g.GetActiveColumn(), s.column) << s.key;
        if (s.row >= 0) {
            EXPECT_EQ(g.GetActiveRow(), s.row) << s.key;
        }
    }
    // The page down left the active row well below row 5, and the blocked Left did not undo that.
    EXPECT_GT(g.GetActiveRow(), 5); // a page down
    g.Take();
    // With zeroKey set, the Down press is still logged as key 40, but the active row does not
    // move.
    g.zeroKey = true;
    const int row = g.GetActiveRow();
    QTest::keyClick(area, Qt::Key_Down);
    EXPECT_EQ(g.GetActiveRow(), row);
    EXPECT_EQ(g.Take().front(), "KeyPressed 40 0"); // the Windows code of Down
    g.zeroKey = false;
    QTest::keyClick(area, Qt::Key_A);
    // One letter gives two entries: the key code 65 first, then the typed character 97.
    EXPECT_EQ(g.Take(), (Log{"KeyPressed 65 0", "CharTyped 97 0"}));
}

TEST(GridMouseTest, ClicksOnCellsHeadingsAndCorner) {
    RecordingGrid g;
    ShowGrid(g, 400, 300, 4, 10);
    QTest::mouseClick(g.CellArea(), Qt::LeftButton, {}, CellCentre(g, 2, 3));
    EXPECT_EQ(g.GetActiveColumn(), 2);
    EXPECT_EQ(g.GetActiveRow(), 3);
    Log log = g.Take();
    // A click logs two entries: one whose third field is 1, followed by a final one whose third
    // field is 0.
    EXPECT_EQ(log.back(), "CellLeftClick 2 3 0 0");
    EXPECT_NE(std::find(log.begin(), log.end(), "CellLeftClick 2 3 1 0"), log.end());
    // A click right of the last column reports column and row as -1 -1, with the same two entries.
    QTest::mouseClick(g.CellArea(), Qt::LeftButton, {}, QPoint(390, 5)); // right of the cells
    EXPECT_EQ(g.Take(), (Log{"CellLeftClick -1 -1 1 0", "CellLeftClick -1 -1 0 0"}));
    QTest::mouseClick(g.CellArea(), Qt::RightButton, {}, CellCentre(g, 1, 1));
    log = g.Take();
    // The right click made cell (1,1) active before the click was reported.
    EXPECT_EQ(g.GetActiveColumn(), 1); // the right click moves first
    EXPECT_EQ(log.back(), "CellRightClick 1 1 0 0");
    // Column 0 spans 0 to 74 at the width of 75, so x = 105 falls inside column 1; a heading click
    // reports row -1.
    QTest::mouseClick(reinterpret_cast<QWidget*>(g.TopHeading()), Qt::LeftButton, {},
                      QPoint(75 + 30, 10));
    log = g.Take();
    EXPECT_EQ(log.back(), "TopHeadingLeftClick 1 -1 0 0");
    QTest::mouseClick(reinterpret_cast<QWidget*>(g.SideHeading()), Qt::LeftButton, {},
                      QPoint(10, 20 * 4 + 5));
    EXPECT_EQ(g.Take().back(), "SideHeadingLeftClick -1 4 0 0");
    QTest::mouseClick(reinterpret_cast<QWidget*>(g.Corner()), Qt::LeftButton, {}, QPoint(10, 5));
    EXPECT_EQ(g.Take(), (Log{"CornerLeftClick 1 0", "CornerLeftClick 0 0"}));
    // Both numbers reach OnCommand, but only 1000 is also reported as a MenuCommand, ahead of it.
    g.HandleCommand(999);
    g.HandleCommand(1000);
    EXPECT_EQ(g.Take(), (Log{"OnCommand 999", "MenuCommand -1 -1 0 1000", "OnCommand 1000"}));
}

TEST(GridSizingTest, ColumnEdgeDragAndUniformRowDrag) {
    RecordingGrid g;
    ShowGrid(g, 500, 300, 4, 10);
    QWidget* top = reinterpret_cast<QWidget*>(g.TopHeading());
    // Column 0's right edge is at 75. The sizing cursor shows 2 pixels left of it but no longer 4
    // pixels left.
    QTest::mouseMove(top, QPoint(73, 10)); // 2 pixels left of column 0's edge
    EXPECT_EQ(top->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(top, QPoint(71, 10));
    EXPECT_EQ(top->cursor().shape(), Qt::ArrowCursor);
    QTest::mouseMove(top, QPoint(75, 10));
    QTest::mousePress(top, Qt::LeftButton, {}, QPoint(75, 10));
    QTest::mouseMove(top, QPoint(105, 10));
    QTest::mouseRelease(top, Qt::LeftButton, {}, QPoint(105, 10));
    // Column 0 starts at the heading's left, so its width becomes the release position, 105.
    EXPECT_EQ(g.GetColumnWidth(0), 105);
    Log log = g.Take();
    EXPECT_EQ(log.back(), "ColumnSized 0 105");
    // Uniform heights: the rows above the dragged edge share the new height.
    g.SetRowCount(70000);
    QWidget* side = reinterpret_cast<QWidget*>(g.SideHeading());
    QTest::mouseMove(side, QPoint(10, 60));
    QTest::mousePress(side, Qt::LeftButton, {}, QPoint(10, 60));
    QTest::mouseMove(side, QPoint(10, 90));
    QTest::mouseRelease(side, Qt::LeftButton, {}, QPoint(10, 90));
    EXPECT_EQ(g.GetRowHeight(0), 30);
    EXPECT_EQ(g.GetRowHeight(50000), 30);
}

// The pixels of `after` that differ from `before`, by column (x) and by row (y).
struct Changes {
    std::map<int, int> byColumn, byRow;
};
// Walks the size of `before` only, so `after` must be at least as large.
Changes Compare(const QImage& before, const QImage& after) {
    Changes changes;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y)) {
                ++changes.byColumn[x];
                ++changes.byRow[y];
            }
    return changes;
}

// While an edge is dragged the new size is set at every move, but the cells keep their picture
// and a dotted two-pixel line across the cell area marks the pointer; on release the line goes
// and the cells show the new size.
TEST(GridSizingTest, DraggedEdgeIsMarkedByALineUntilRelease) {
    RecordingGrid g;
    ShowGrid(g, 500, 300, 4, 10);
    QWidget* area = g.CellArea();
    const int height = area->height(), width = area->width();
    // The picture of the cells before the drag, which every later picture is compared with.
    const QImage before = grid_test::Grab(*area);
    // Sends a move event whose button state holds the left button, as it is during a drag.
    auto dragTo = [](QWidget* w, QPoint to) {
        QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
    };

    QWidget* top = reinterpret_cast<QWidget*>(g.TopHeading());
    QTest::mouseMove(top, QPoint(75, 10));
    QTest::mousePress(top, Qt::LeftButton, {}, QPoint(75, 10));
    dragTo(top, QPoint(100, 10));
    dragTo(top, QPoint(135, 10));
    // The width follows each move before release: 135 is already set.
    EXPECT_EQ(g.GetColumnWidth(0), 135);
    auto sizing = [&g] {
        Log sizes;
        for (const std::string& entry : g.Take())
            if (entry.find("Siz") != std::string::npos)
                sizes.push_back(entry);
        return sizes;
    };
    // One ColumnSizing entry per move, each carrying the pointer's x.
    EXPECT_EQ(sizing(), (Log{"ColumnSizing 0 100", "ColumnSizing 0 135"}));
    Changes line = Compare(before, grid_test::Grab(*area));
    // A dotted line changes half the pixels in each of its two pixel columns. Only x = 134 and 135
    // differ, so the line drawn at 100 was erased and the cells were not repainted at the new
    // width.
    EXPECT_EQ(line.byColumn, (std::map<int, int>{{134, height / 2}, {135, height / 2}}))
        << "one dotted line at the pointer, the earlier one erased";
    // Every row has a changed pixel, so the line runs the full height of the cell area.
    EXPECT_EQ(int(line.byRow.size()), height);
    QTest::mouseRelease(top, Qt::LeftButton, {}, QPoint(135, 10));
    EXPECT_EQ(g.GetColumnWidth(0), 135);
    EXPECT_EQ(sizing(), (Log{"ColumnSized 0 135"}));
    const QImage widened = grid_test::Grab(*area);
    EXPECT_NE(widened.pixel(134, 5), before.pixel(134, 5));
    // Column 0 grew from 75 to 135, so its right border moved from x = 74 to x = 134.
    EXPECT_EQ(widened.pixel(134, 5), before.pixel(74, 5)) << "the edge of column 0";

    // Rows likewise, the line across.
    QWidget* side = reinterpret_cast<QWidget*>(g.SideHeading());
    QTest::mouseMove(side, QPoint(10, 60));
    QTest::mousePress(side, Qt::LeftButton, {}, QPoint(10, 60));
    dragTo(side, QPoint(10, 75));
    // Row 2 starts at 40, so dragging its bottom edge from 60 to 75 gives a height of 75 - 40 =
    // 35.
    EXPECT_EQ(g.GetRowHeight(2), 35);
    line = Compare(widened, grid_test::Grab(*area));
    // The line runs across: rows 74 and 75 each change half the width of the area.
    EXPECT_EQ(line.byRow, (std::map<int, int>{{74, width / 2}, {75, width / 2}}));
    QTest::mouseRelease(side, Qt::LeftButton, {}, QPoint(10, 75));
    EXPECT_EQ(g.GetRowHeight(2), 35);
    EXPECT_EQ(sizing().back(), "RowSized 2 35");
    const QImage taller = grid_test::Grab(*area);
    EXPECT_NE(taller.pixel(5, 74), widened.pixel(5, 74));
    // Row 2's bottom border moved from y = 59 to y = 74.
    EXPECT_EQ(taller.pixel(5, 74), widened.pixel(5, 59)) << "the edge of row 2";
}

// Return stores the text and goes on editing in the next column to the right, and Tab stores the
// text and ends the edit in place. Escape drops the text typed; with continueEdit off, Down stores
// the text and moves down without editing.
TEST(GridEditTest, EnterContinuesTabStaysEscapeDiscards) {
    RecordingGrid g;
    ShowGrid(g, 500, 300, 3, 10);
    g.MoveActiveCell(1, 5);
    ASSERT_EQ(g.EditActiveCell(), 0);
    CELEdit* ed = g.Editor();
    ASSERT_TRUE(ed->isVisible());
    QTest::keyClicks(ed, "hi");
    QTest::keyClick(ed, Qt::Key_Return);
    Settle();
    // Return stored "hi" and moved the edit and the active cell to column 2.
    EXPECT_STREQ(g.ReadCellText(1, 5), "hi");
    EXPECT_TRUE(g.IsEditing());
    EXPECT_EQ(g.GetEditColumn(), 2);
    EXPECT_EQ(g.GetActiveColumn(), 2);
    // On the last column the next cell is clamped to it: editing goes on there.
    QTest::keyClicks(ed, "end");
    QTest::keyClick(ed, Qt::Key_Return);
    Settle();
    EXPECT_STREQ(g.ReadCellText(2, 5), "end");
    EXPECT_EQ(g.GetEditColumn(), 2);
    QTest::keyClicks(ed, "tab");
    QTest::keyClick(ed, Qt::Key_Tab);
    Settle();
    // Tab ended the edit and stored the text, but left the active column where it was.
    EXPECT_FALSE(g.IsEditing());
    EXPECT_STREQ(g.ReadCellText(2, 5), "tab");
    EXPECT_EQ(g.GetActiveColumn(), 2);
    // The edit starts with 'z' already typed; Escape discards it, so the cell keeps "tab".
    g.EditActiveCellWithKey('z');
    QTest::keyClick(g.Editor(), Qt::Key_Escape);
    Settle();
    EXPECT_FALSE(g.IsEditing());
    EXPECT_STREQ(g.ReadCellText(2, 5), "tab");
    // Down continues below; continuing refused only moves there.
    g.continueEdit = false;
    g.EditActiveCellWithKey('d');
    QTest::keyClick(g.Editor(), Qt::Key_Down);
    Settle();
    EXPECT_STREQ(g.ReadCellText(2, 5), "d");
    EXPECT_FALSE(g.IsEditing());
    // Down stored "d", ended the edit and moved the active cell one row down, to row 6.
    EXPECT_EQ(g.GetActiveRow(), 6);
}

TEST(GridEditTest, RefusalsAndReadOnlyCells) {
    RecordingGrid g;
    ShowGrid(g, 500, 300, 3, 10);
    CELCell locked;
    locked.SetText("fixed");
    locked.SetEditLocked(true);
    // (0,0) is the active cell, so the edit lock makes EditActiveCell answer 1.
    g.StoreCell(0, 0, locked);
    EXPECT_EQ(g.EditActiveCell(), 1);
    EXPECT_FALSE(g.IsEditing()); // a refusal leaves no edit open
    g.allowCellMove = false;
    // The owner's refusal to move makes a StartEdit on another cell answer 2.
    EXPECT_EQ(g.StartEdit(1, 1, 0), 2);
    EXPECT_FALSE(g.IsEditing());
}

TEST(GridEditTest, RefusedFinishShowingABoxKeepsTheEditorOnce) {
    // ui collects the texts of the message boxes shown, and Texts reads them back.
    testing_support::ScriptedUi ui;
    RecordingGrid g;
    ShowGrid(g, 500, 300, 3, 10);
    int finishes = 0;
    // Returning false refuses the finish; the box shown from inside it must not start a second
    // finish.
    g.onFinish = [&](std::string& text) {
        ++finishes;
        if (text == "bad") {
            platform::ShowMessage("Not a value");
            return false;
        }
        return true;
    };
    g.EditActiveCell();
    QTest::keyClicks(g.Editor(), "bad");
    QTest::keyClick(g.Editor(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(finishes, 1); // no re-entry while the box is up
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Not a value"}));
    EXPECT_TRUE(g.IsEditing());
    EXPECT_TRUE(g.Editor()->isVisible());
    EXPECT_EQ(g.GetActiveColumn(), 0);
    // The refused text was never stored, so the cell still has no text and answers null.
    EXPECT_EQ(g.ReadCellText(0, 0), nullptr);
    // Selecting everything first makes "good" replace "bad" instead of following it.
    g.Editor()->selectAll();
    QTest::keyClicks(g.Editor(), "good");
    QTest::keyClick(g.Editor(), Qt::Key_Tab);
    Settle();
    EXPECT_FALSE(g.IsEditing());
    EXPECT_STREQ(g.ReadCellText(0, 0), "good");
}

// A NUL pasted into the editor, or taken from the clipboard for a cell, ends the text: the
// owner is given, and the cell shows, the text before it.
TEST(GridEditTest, APastedNulEndsTheText) {
    RecordingGrid g;
    ShowGrid(g, 500, 300, 3, 10);
    std::vector<std::string> finished;
    g.onFinish = [&](std::string& text) {
        finished.push_back(text);
        return true;
    };
    // fromLatin1 with an explicit length of 5 keeps the NUL inside the string.
    QApplication::clipboard()->setText(QString::fromLatin1("ab\0cd", 5));
    g.EditActiveCell();
    g.Editor()->setPlainText(QStringLiteral("Q"));
    g.Editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(g.Editor(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(g.Editor(), Qt::Key_Tab);
    Settle();
    // The paste appended only "ab", the text before the NUL, so the finish received "Qab".
    EXPECT_EQ(finished, (std::vector<std::string>{"Qab"}));
    EXPECT_STREQ(g.ReadCellText(0, 0), "Qab");
    std::string pasted;
    // The clipboard text for a cell stops at the same NUL.
    EXPECT_EQ(g.PasteTextFromClipboard(pasted), 0);
    EXPECT_EQ(pasted, "ab");
}

// A paste into the editor takes what room the cell has left under its limit: a longer one is
// cut to it with a word why, and the edit goes on; a key past the limit types nothing. What
// fits goes in whole, unsaid. A text a cell holds already beyond the limit can only shrink.
TEST(GridEditTest, APasteTakesTheRoomTheCellHasLeftAndSaysWhyItWasCut) {
    testing_support::ScriptedUi ui;
    RecordingGrid g;
    ShowGrid(g, 500, 300, 3, 10);
    // Traces of the cases: 1 typed plus limit - 1 pasted fills exactly to the limit with no
    // message. 1 plus 3·limit takes limit - 1 and says why. With 10 selected, the selection is
    // replaced, so the room is the whole limit. 100 plus 10·limit takes limit - 100. Each of the
    // last three ends at the limit.
    const int limit = CELCtrl::kMaxCellText;
    const struct {
        int typed; // characters in the editor before the paste, all selected or none
        bool selected;
        int pasted;
        int kept; // characters in the editor after it
        bool said;
    } cases[] = {
        {1, false, limit - 1, limit, false},
        {1, false, 3 * limit, limit, true},
        {10, true, 3 * limit, limit, true},
        {100, false, 10 * limit, limit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.typed) + " then " + std::to_string(c.pasted));
        ui.Clear();
        ASSERT_EQ(g.StartEdit(1, 1, 0), 0);
        CELEdit* editor = g.Editor();
        editor->setPlainText(QString(c.typed, u'x'));
        if (c.selected)
            editor->selectAll();
        else
            editor->moveCursor(QTextCursor::End);
        QApplication::clipboard()->setText(QString(c.pasted, u'p'));
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        Settle();
        EXPECT_EQ(editor->toPlainText().size(), c.kept);
        EXPECT_EQ(ui.Texts(), c.said ? std::vector<std::string>{CELCtrl::kCutPasteMessage}
                                     : std::vector<std::string>{});
        EXPECT_TRUE(g.IsEditing());
        QTest::keyClick(editor, Qt::Key_Z);
        // The editor is full, so a further key adds nothing.
        EXPECT_EQ(editor->toPlainText().size(), c.kept);
        QTest::keyClick(editor, Qt::Key_Return);
        Settle();
        const char* shown = g.ReadCellText(1, 1);
        EXPECT_EQ(std::string(shown ? shown : "").size(), std::size_t(c.kept));
        // Return may carry editing into the next cell; Escape closes that edit so each case starts
        // from StartEdit.
        if (g.IsEditing()) {
            QTest::keyClick(g.Editor(), Qt::Key_Escape);
            Settle();
        }
    }
    // The clipboard's text for a cell is cut the same way.
    ui.Clear();
    std::string pasted;
    // The clipboard still holds the last case's 10·limit characters, so the text for the cell is
    // cut to the limit, with the same message.
    EXPECT_EQ(g.PasteTextFromClipboard(pasted), 0);
    EXPECT_EQ(pasted.size(), std::size_t(limit));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{CELCtrl::kCutPasteMessage});
    // A longer text the cell holds already is shown whole, and a key can only take from it.
    g.WriteCellText(1, 1, std::string(limit + 10, 'y'));
    ASSERT_EQ(g.StartEdit(1, 1, 0), 0);
    EXPECT_EQ(g.Editor()->toPlainText().size(), limit + 10);
    g.Editor()->moveCursor(QTextCursor::End);
    QTest::keyClick(g.Editor(), Qt::Key_Z);
    QTest::keyClick(g.Editor(), Qt::Key_Backspace);
    // Z added nothing to the over-long text and Backspace removed one character: limit + 10 became
    // limit + 9.
    EXPECT_EQ(g.Editor()->toPlainText().size(), limit + 9);
    QTest::keyClick(g.Editor(), Qt::Key_Escape);
    Settle();
}

TEST(GridEditTest, TheKeyThatEndedTheEditIsKnownDuringTheFinish) {
    RecordingGrid g;
    ShowGrid(g, 500, 300, 3, 10);
    int keyDuringFinish = -1;
    bool enterDown = false;
    g.onFinish = [&](std::string&) {
        // FinishingKey is read inside the finish, while the ending key is still known.
        keyDuringFinish = g.FinishingKey();
        enterDown = platform::qt::KeyState::Instance().IsDown(platform::qt::VK_RETURN);
        return true;
    };
    g.EditActiveCell();
    QTest::keyClick(g.Editor(), Qt::Key_Return);
    Settle();
    // 0x0D is the Windows virtual-key code of Return.
    EXPECT_EQ(keyDuringFinish, 0x0D);
    EXPECT_TRUE(enterDown); // the key-state query answers Enter as down during the finish
    // Once the finish is over the key is cleared to 0, and the key state no longer reports Enter
    // as down.
    EXPECT_EQ(g.FinishingKey(), 0);
    EXPECT_FALSE(platform::qt::KeyState::Instance().IsDown(platform::qt::VK_RETURN));
}

struct SelectionStep {
    enum Kind { Click, Key, Heading } kind;
    int column, row;
    Qt::KeyboardModifiers mods;
    Qt::Key key;
};

TEST(GridSelectionTest, MouseKeysAndHeadings) {
    RecordingGrid g;
    ShowGrid(g, 700, 400, 8, 12);
    g.EnableBlockSelection(1);
    auto click = [&](int c, int r, Qt::KeyboardModifiers mods = {}) {
        QTest::mouseClick(g.CellArea(), Qt::LeftButton, mods, CellCentre(g, c, r));
    };
    click(1, 1);
    // Shift+click stretches a single block from (1,1) to (3,4) and leaves the active cell at its
    // start.
    click(3, 4, Qt::ShiftModifier);
    EXPECT_EQ(g.GetActiveColumn(), 1); // the frame stays where the block began
    EXPECT_EQ(g.GetActiveRow(), 1);
    EXPECT_EQ(g.Info().blocks.Blocks().size(), 1u);
    click(5, 0, Qt::ControlModifier);
    int index = -1;
    // Ctrl+click added a second block: (5,0) lies in block 1, while (2,2) lies in block 0. (4,4)
    // is outside both, since the first block ends at column 3.
    EXPECT_EQ(g.IsCellSelected(5, 0, &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(g.IsCellSelected(2, 2, &index), 1);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(g.IsCellSelected(4, 4, &index), 0);
    // A program move after the clicks reads the keys as they are now: the next input event
    // carries no modifiers, so a new block starts.
    QMouseEvent plain(QEvent::MouseMove, QPointF(3, 3),
                      QPointF(g.CellArea()->mapToGlobal(QPoint(3, 3))), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    // This event sets the modifiers the grid sees next to none, so the program move after it
    // replaces both blocks with one at (6,6).
    QApplication::sendEvent(g.CellArea(), &plain);
    g.MoveActiveCell(6, 6);
    EXPECT_EQ(g.Info().blocks.Blocks().size(), 1u);
    EXPECT_EQ(g.IsCellSelected(6, 6, nullptr), 1);
    // Shift+click, then back onto the clicked cell: the block shrinks to it.
    click(1, 1);
    click(3, 3, Qt::ShiftModifier);
    click(2, 2, Qt::ShiftModifier);
    // Trace: the block ran from (1,1) to (3,3), and the Shift+click on (2,2) shrinks it to
    // (1,1)–(2,2).
    EXPECT_EQ(g.IsCellSelected(3, 3, nullptr), 0);
    EXPECT_EQ(g.IsCellSelected(2, 2, nullptr), 1);
    // Keys: Shift+arrows stretch, a plain arrow starts again.
    QTest::keyClick(g.CellArea(), Qt::Key_Right, Qt::ShiftModifier);
    // Shift+Right moved the block's far corner one column right, onto (3,2).
    EXPECT_EQ(g.IsCellSelected(3, 2, nullptr), 1);
    QTest::keyClick(g.CellArea(), Qt::Key_Down);
    // A plain arrow drops the stretched block and starts a single new one.
    EXPECT_EQ(g.IsCellSelected(3, 2, nullptr), 0);
    EXPECT_EQ(g.Info().blocks.Blocks().size(), 1u);
    // A scroll alone never changes the selection.
    QTest::keyClick(g.CellArea(), Qt::Key_Down, Qt::ShiftModifier);
    const auto before = g.Info().blocks.Blocks().size();
    g.ScrollRowsBy(1);
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(g.CellArea(), &wheel);
    // Scrolling by one row, then by a wheel notch, left the number of blocks and the selected cell
    // unchanged.
    EXPECT_EQ(g.Info().blocks.Blocks().size(), before);
    EXPECT_EQ(g.IsCellSelected(1, 4, nullptr), 1);
    g.SetTopRow(0);
    // Headings: a column, Shift extends it, Ctrl adds another.
    QWidget* top = reinterpret_cast<QWidget*>(g.TopHeading());
    auto heading = [&](int c, Qt::KeyboardModifiers mods = {}) {
        // With columns 75 pixels wide, c·75 + 30 lands inside column c.
        QTest::mouseClick(top, Qt::LeftButton, mods, QPoint(c * 75 + 30, 10));
    };
    heading(2);
    EXPECT_EQ(g.GetActiveColumn(), 2);
    EXPECT_EQ(g.GetActiveRow(), 0);
    // A column-heading click selects the whole column and makes its first row active.
    EXPECT_EQ(g.IsCellSelected(2, 11, nullptr), 1);
    EXPECT_EQ(g.IsCellSelected(3, 0, nullptr), 0);
    heading(5, Qt::ShiftModifier);
    // Shift extends the column block from column 2 to column 5, so (4,6) is inside it.
    EXPECT_EQ(g.IsCellSelected(4, 6, nullptr), 1);
    heading(7, Qt::ControlModifier);
    // Ctrl adds column 7 as a second block.
    EXPECT_EQ(g.Info().blocks.Blocks().size(), 2u);
}

TEST(GridScrollTest, RangesLocksBarsAndWheel) {
    RecordingGrid g;
    // 40 rows of 20 pixels in a 200-pixel area: page 10, last top row 30.
    ShowGrid(g, 400, 200 + 20, 3, 40);
    ASSERT_EQ(g.Info().cellAreaHeight, 200);
    // 40 rows less a page of 10 gives a last top row of 30; the bar's maximum matches it.
    EXPECT_EQ(g.Info().lastTopRow, 30);
    EXPECT_EQ(g.VScroll()->maximum(), 30);
    EXPECT_EQ(g.VScroll()->pageStep(), 10);
    EXPECT_FALSE(g.HScroll()->isVisible());
    // A top row past the range is clamped to 30 and answers 0.
    EXPECT_EQ(g.SetTopRow(99), 0);
    EXPECT_EQ(g.GetTopRow(), 30);
    g.SetTopRow(10);
    struct {
        int delta, top;
    } wheel[] = {{120, 7}, {-240, 13}, {60, 13}, {60, 10}, {1200, 0}};
    for (const auto& w : wheel) {
        QWheelEvent e(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, w.delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(g.CellArea(), &e);
        EXPECT_EQ(g.GetTopRow(), w.top) << w.delta;
    }
    // Bars come and go with the content.
    RecordingGrid small;
    ShowGrid(small, 400, 300, 3, 5);
    EXPECT_FALSE(small.VScroll()->isVisible());
    EXPECT_FALSE(small.HScroll()->isVisible());
    small.SetRowCount(15);
    // 15 rows overflow the area and bring up the vertical bar; the columns still fit, so there is
    // no horizontal bar.
    EXPECT_TRUE(small.VScroll()->isVisible());
    EXPECT_FALSE(small.HScroll()->isVisible());
    // Above 1000 positions the thumb maps onto 0..1000.
    RecordingGrid big;
    ShowGrid(big, 400, 600 + 20, 3, 5000);
    // A 600-pixel area shows 30 rows, so the last top row is 5000 - 30 = 4970.
    EXPECT_EQ(big.Info().lastTopRow, 4970);
    EXPECT_EQ(big.VScroll()->maximum(), 1000);
    big.VScroll()->setSliderDown(true);
    big.VScroll()->setSliderPosition(500);
    big.VScroll()->setSliderDown(false);
    // The thumb range is 0 to 1000, so position 500 maps to 500 × 4970 / 1000 = 2485.
    EXPECT_EQ(big.GetTopRow(), 2485);
    // Locked columns stay while the others scroll; thumb 0 is the first unlocked column.
    RecordingGrid wide;
    ShowGrid(wide, 300, 200, 12, 5);
    wide.LockColumns(2);
    // Locking 2 columns makes column 2 the first one that scrolls, and it sits at bar value 0.
    EXPECT_EQ(wide.GetLeftColumn(), 2);
    EXPECT_EQ(wide.HScroll()->value(), 0);
    wide.ScrollColumnsBy(1);
    EXPECT_EQ(wide.GetLeftColumn(), 3);
    EXPECT_EQ(wide.GetActiveColumn(), 0); // the view moved, not the active cell
}

TEST(GridLayoutTest, HeadingRescaleAndFit) {
    RecordingGrid g;
    ShowGrid(g, 400, 300, 3, 5);
    // Heading rows of 10 and 30 total 40; setting 80 doubles each of them, to 20 and 60.
    g.Info().headingRowHeights = {10, 30};
    EXPECT_EQ(g.SetColumnHeadingHeight(80), 0);
    EXPECT_EQ(g.Info().headingRowHeights, (std::vector<int>{20, 60}));
    // 1024 is accepted, while 1025 was refused earlier.
    EXPECT_EQ(g.SetColumnHeadingHeight(1024), 0);
    g.WriteCellText(1, 2, "a fairly long text here");
    g.FitColumnWidths(1, 1, 0, 0);
    CELCell c;
    g.FetchCell(1, 2, c);
    const QFontMetrics fm(g.font());
    // The fitted width is the text's advance in the grid's font plus 6 plus 2.
    EXPECT_EQ(g.GetColumnWidth(1), fm.horizontalAdvance("a fairly long text here") + 6 + 2);
    EXPECT_EQ(g.MoveColumn(0, 3 - 1, false), 0);
    // After moving column 0 to position 2, position 2 maps to column 0.
    EXPECT_EQ(g.GetMappedColumn(2), 0);
}

TEST(GridPasteTest, TabsAndLinesFillCellsAndSelect) {
    RecordingGrid g;
    ShowGrid(g, 500, 300, 6, 10);
    g.EnableBlockSelection(1);
    g.MoveActiveCell(2, 5);
    // A tab steps one column right and CRLF starts the next row back at the starting column.
    g.PasteText("1\t2\r\n3");
    EXPECT_STREQ(g.ReadCellText(2, 5), "1");
    EXPECT_STREQ(g.ReadCellText(3, 5), "2");
    EXPECT_STREQ(g.ReadCellText(2, 6), "3");
    // The pasted range (2,5)–(3,6) is selected as a rectangle, including the empty (3,6); column 4
    // stays out.
    EXPECT_EQ(g.IsCellSelected(3, 6, nullptr), 1);
    EXPECT_EQ(g.IsCellSelected(4, 6, nullptr), 0);
    g.MoveActiveCell(0, 0);
    g.PasteText("\t\tx");
    // The leading tabs write empty texts, so these cells answer "" rather than null.
    EXPECT_STREQ(g.ReadCellText(0, 0), "");
    EXPECT_STREQ(g.ReadCellText(1, 0), "");
    EXPECT_STREQ(g.ReadCellText(2, 0), "x");
    // Past the sheet nothing is written.
    g.MoveActiveCell(5, 9);
    g.PasteText("a\tb\nc");
    // From the last column and row only "a" lands; the rest falls outside the sheet, and the row
    // count stays 10.
    EXPECT_STREQ(g.ReadCellText(5, 9), "a");
    EXPECT_EQ(g.GetRowCount(), 10);
}

TEST(GridClipboardTest, Windows1252RoundTrip) {
    RecordingGrid g;
    ShowGrid(g, 300, 200, 2, 2);
    const std::string text = "caf\xE9 \x80 \xFC";
    // The bytes above 0x7F must come back unchanged after a copy and a paste.
    EXPECT_EQ(g.CopyTextToClipboard(text), 0);
    std::string back;
    EXPECT_EQ(g.PasteTextFromClipboard(back), 0);
    EXPECT_EQ(back, text);
    QApplication::clipboard()->clear();
    // An empty clipboard makes the paste answer 1.
    EXPECT_EQ(g.PasteTextFromClipboard(back), 1);
}

} // namespace

namespace {

class SheetGrid : public RecordingGrid {
public:
    std::vector<int> created;
    // Records each sheet number the grid announces, in order.
    void NotifySheetCreated(int sheet) override { created.push_back(sheet); }
};

TEST(GridRobustnessTest, EmptySheetsShrunkLocksAndSheets) {
    RecordingGrid g;
    // A sheet of 0 columns and 0 rows: the keys, the click and the paste below find no cell to act
    // on.
    ShowGrid(g, 400, 300, 0, 0);
    // Nothing to move to, paint or select in an empty sheet.
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Right, Qt::Key_End, Qt::Key_PageDown})
        QTest::keyClick(g.CellArea(), key, Qt::ControlModifier);
    QTest::mouseClick(g.CellArea(), Qt::LeftButton, {}, QPoint(20, 20));
    g.Info().blockSelection = 1;
    g.PasteText("a\tb");
    EXPECT_EQ(g.GetActiveColumn(), -1);
    // The alpha byte is masked off, so only the colour is compared with white.
    EXPECT_EQ(grid_test::Grab(*g.CellArea()).pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
    // Locks above a shrunk count come down with it.
    g.SetColumnCount(6);
    g.SetRowCount(20);
    EXPECT_EQ(g.LockColumns(4), 0);
    EXPECT_EQ(g.LockRows(10), 0);
    g.MoveActiveCell(5, 19);
    g.SetColumnCount(3);
    g.SetRowCount(5);
    // Trace: locks of 4 columns and 10 rows exceed the new counts of 3 and 5, so they come down to
    // 2 and 4, one below each count.
    EXPECT_EQ(g.Info().lockedColumns, 2);
    EXPECT_EQ(g.Info().lockedRows, 4);
    // The active cell (5,19) is clamped to the last cell left, (2,4).
    EXPECT_EQ(g.GetActiveColumn(), 2);
    EXPECT_EQ(g.GetActiveRow(), 4);
    // The whole grid is painted once after the shrink.
    grid_test::Grab(g);
    // Each added sheet is announced while it is current; the settings are per sheet.
    SheetGrid s;
    ShowGrid(s, 300, 200, 2, 2);
    EXPECT_EQ(s.SetNumberSheets(3), 0);
    // Sheet 0 was announced when the grid was made; SetNumberSheets(3) adds 1 and 2.
    EXPECT_EQ(s.created, (std::vector<int>{0, 1, 2})); // 0 at creation
    EXPECT_EQ(s.SetSheetNumber(2), 0);
    // The new sheet 2 has its own counts, starting at 0 columns, while sheet 0 keeps its 2.
    EXPECT_EQ(s.GetColumnCount(), 0);
    s.SetSheetNumber(0);
    EXPECT_EQ(s.GetColumnCount(), 2);
}

TEST(GridJoinTest, JoinedRangeStoresOffsetsAndActsAsOneCell) {
    RecordingGrid g;
    ShowGrid(g, 400, 300, 4, 6);
    ASSERT_EQ(g.JoinCells(1, 1, 2, 2), 0);
    struct {
        int column, row, origin, columnPart, rowPart;
    } cells[] = {{1, 1, 1, 1, 1}, {2, 1, 0, -1, 0}, {1, 2, 0, 0, -1}, {2, 2, 0, -1, -1}};
    for (const auto& k : cells) {
        CELCell cell;
        g.FetchStoredCell(k.column, k.row, cell);
        int o, cp, rp;
        ASSERT_EQ(cell.GetJoinInfo(o, cp, rp), 0);
        EXPECT_EQ(o, k.origin);
        EXPECT_EQ(cp, k.columnPart);
        EXPECT_EQ(rp, k.rowPart);
    }
    g.MoveActiveCell(2, 2);
    EXPECT_EQ(g.GetActiveColumn(), 1); // a member moves to the origin
    EXPECT_EQ(g.GetActiveRow(), 1);
    QRect rect;
    int c = 2, r = 2;
    g.GetCellRect(c, r, rect);
    // The range spans two 75-pixel columns and two 20-pixel rows, so it measures 150 × 40.
    EXPECT_EQ(rect.width(), 150);
    EXPECT_EQ(rect.height(), 40);
    QTest::keyClick(g.CellArea(), Qt::Key_Down); // steps over the range
    // Down from the origin skips row 2, which belongs to the range, and lands on row 3.
    EXPECT_EQ(g.GetActiveRow(), 3);
}

} // namespace

namespace {

TEST(GridSourceTest, BoundColumnsAndASourceThatStoresNothing) {
    testing_support::ScriptedUi ui;
    RecordingGrid g;
    ShowGrid(g, 400, 300, 4, 6);
    CELMem other;
    // Column 1 now reads and writes column 3 of `other`.
    ASSERT_EQ(g.SetColumnDataSource(1, &other, 3), 0);
    g.WriteCellText(1, 2, "bound");
    g.WriteCellText(1, -1, "Head");
    CELCell cell;
    EXPECT_EQ(other.GetCell(3, 2, cell), 0);
    // The cell text went to `other` at its column 3, row 2.
    EXPECT_STREQ(cell.GetValueText(), "bound");
    EXPECT_EQ(other.GetCell(1, -1, cell), 1); // headings stay in the sheet's own source
    EXPECT_EQ(g.source.GetCell(1, -1, cell), 0);
    EXPECT_STREQ(g.ReadCellText(1, 2), "bound");

    // The sheet and every column point at a source that keeps nothing written to it.
    CELDataSource nothing;
    g.Info().dataSource = &nothing;
    for (int c = 0; c < 4; ++c)
        g.SetColumnDataSource(c, &nothing, c);
    g.WriteCellText(0, 0, "A long text that would run on into its neighbours");
    g.FetchCell(0, 0, cell);
    // The write vanished, so the fetched cell has no text.
    EXPECT_EQ(cell.GetValueText(), nullptr);
    EXPECT_EQ(g.MoveActiveCell(2, 3), 0);
    EXPECT_EQ(g.EditActiveCell(), 0);
    g.AbandonEdit();
    g.OpenFindDialog();
    g.FindDialog()->findEdit->setText("x");
    QTest::mouseClick(g.FindDialog()->findNext, Qt::LeftButton);
    // The search runs through the empty source and ends with the not-found message.
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Item not found"}));
    // The sheet's source points back at the grid's own one, since `nothing` is destroyed before g.
    g.Info().dataSource = &g.source;
}

TEST(GridScrollTest, BarRequestsMoveOnlyTheView) {
    RecordingGrid g;
    ShowGrid(g, 400, 300, 20, 200);
    g.MoveActiveCell(1, 1);
    struct {
        QScrollBar* bar;
        QAbstractSlider::SliderAction action;
        // A top of -1 checks against the last top row instead of a fixed number.
        int top, left;
    } steps[] = {
        {g.VScroll(), QAbstractSlider::SliderSingleStepAdd, 1, 0},
        {g.VScroll(), QAbstractSlider::SliderPageStepAdd, 14, 0},
        {g.VScroll(), QAbstractSlider::SliderToMaximum, -1, 0},
        {g.VScroll(), QAbstractSlider::SliderToMinimum, 0, 0},
        {g.HScroll(), QAbstractSlider::SliderSingleStepAdd, 0, 1},
        {g.HScroll(), QAbstractSlider::SliderPageStepSub, 0, 0},
    };
    for (const auto& s : steps) {
        s.bar->triggerAction(s.action);
        if (s.top >= 0) {
            EXPECT_EQ(g.GetTopRow(), s.top) << s.action;
        } else {
            EXPECT_EQ(g.GetTopRow(), g.Info().lastTopRow);
        }
        // Each bar action moves only the view: the active row stays 1, and the bar value equals
        // the top row or the left column.
        EXPECT_EQ(g.GetLeftColumn(), s.left) << s.action;
        EXPECT_EQ(g.GetActiveRow(), 1);
        EXPECT_EQ(s.bar == g.VScroll() ? g.VScroll()->value() : g.HScroll()->value(),
                  s.bar == g.VScroll() ? g.GetTopRow() : g.GetLeftColumn());
    }
}

TEST(GridHelpTest, F1HandsTheContextIdToTheHook) {
    struct HelpGrid : RecordingGrid {
        int GetHelpContextId(int column, int row, int section) override {
            // Packs the column, row and section into one number so the test can read all three
            // back from it.
            return column * 100 + row * 10 + section;
        }
    } g;
    ShowGrid(g, 400, 300, 4, 6);
    g.MoveActiveCell(2, 3);
    int shown = -1;
    g.SetHelpHook([&](int id) { shown = id; });
    QTest::keyClick(g.CellArea(), Qt::Key_F1);
    // Trace: 2·100 + 3·10 + 1 = 231, so F1 on the cell area passes section 1.
    EXPECT_EQ(shown, 231);
}

} // namespace

namespace {

TEST(GridSelectionTest, DragStretchesAndEmptyPasteSelectsTheCell) {
    RecordingGrid g;
    ShowGrid(g, 600, 400, 6, 12);
    g.EnableBlockSelection(1);
    QTest::mousePress(g.CellArea(), Qt::LeftButton, {}, CellCentre(g, 1, 1));
    QMouseEvent move(QEvent::MouseMove, QPointF(CellCentre(g, 3, 3)),
                     QPointF(g.CellArea()->mapToGlobal(CellCentre(g, 3, 3))), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(g.CellArea(), &move);
    // Pressing at (1,1), moving to (3,3) with the button held and releasing selects the block
    // between, while the active cell stays at its start.
    QTest::mouseRelease(g.CellArea(), Qt::LeftButton, {}, CellCentre(g, 3, 3));
    EXPECT_EQ(g.IsCellSelected(3, 3, nullptr), 1);
    EXPECT_EQ(g.IsCellSelected(2, 2, nullptr), 1);
    EXPECT_EQ(g.GetActiveColumn(), 1);
    g.MoveActiveCell(4, 4);
    // A paste of only a tab and a newline writes no visible text and selects just the active cell.
    g.PasteText("\t\n");
    EXPECT_EQ(g.IsCellSelected(4, 4, nullptr), 1);
    EXPECT_EQ(g.IsCellSelected(5, 4, nullptr), 0);
}

// A source that hands out more rows when painting reaches the last one.
class GrowingSource : public CELMem {
public:
    // The grid to grow, and the row count at which growth stops.
    CELCtrl* grid = nullptr;
    int limit = 0;
    // Adds the wanted rows while the count is under the limit, and sets the grid's count itself;
    // otherwise it adds none.
    int NotifyHitBottom(int count, int wanted, int& added) override {
        added = count < limit ? wanted : 0;
        if (added)
            grid->SetRowCount(count + added, false);
        return 0;
    }
};

TEST(GridPaintTest, RowsAddedOnDemandArePaintedInTheSamePass) {
    RecordingGrid g;
    ShowGrid(g, 400, 300, 2, 3);
    GrowingSource source;
    source.grid = &g;
    source.limit = 6;
    g.Info().dataSource = &source;
    grid_test::Grab(*g.CellArea());
    // The grid starts with 3 rows and the limit is 6; one paint of the cell area must already
    // reach 6 rows.
    EXPECT_EQ(g.GetRowCount(), 6);
    // Set back before `source`, declared after g, is destroyed.
    g.Info().dataSource = &g.source;
}

} // namespace

namespace {

class SizingGrid : public RecordingGrid {
public:
    // -1 leaves the dragged width alone; any other value replaces it.
    int forcedWidth = -1;
    bool allowSide = true;
    void NotifyColumnSizing(int column, int& width) override {
        // The base records the sizing first, so the log shows the width from the drag before it is
        // replaced.
        RecordingGrid::NotifyColumnSizing(column, width);
        if (forcedWidth >= 0)
            width = forcedWidth;
    }
    bool AllowSideHeadingSizing() override { return allowSide; }
};

// Hovers at `from` before the press so the heading sees the pointer on an edge, then sends one
// move with the left button held, then releases.
void DragHeading(QWidget* w, QPoint from, QPoint to) {
    QTest::mouseMove(w, from);
    QTest::mousePress(w, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(w->mapToGlobal(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QTest::mouseRelease(w, Qt::LeftButton, {}, to);
}

TEST(GridSizingTest, NotificationsHiddenColumnsCornerAndFit) {
    SizingGrid g;
    ShowGrid(g, 600, 300, 5, 30);
    QWidget* top = reinterpret_cast<QWidget*>(g.TopHeading());
    // Dragging left past the column's left edge gives width 0.
    DragHeading(top, QPoint(150, 10), QPoint(40, 10));
    // Column 1's right edge at 150 dragged to 40, left of its left edge at 75, gives a width of 0.
    EXPECT_EQ(g.GetColumnWidth(1), 0);
    // The zero-width column right of an edge is the one dragged open again.
    DragHeading(top, QPoint(75, 10), QPoint(95, 10));
    // At x = 75 the zero-width column 1 sits right of column 0's edge; the drag widens column 1 to
    // 20 and leaves column 0 at 75.
    EXPECT_EQ(g.GetColumnWidth(1), 20);
    EXPECT_EQ(g.GetColumnWidth(0), 75);
    // A sizing notification has the last word.
    g.forcedWidth = 50;
    QTest::mouseMove(top, QPoint(60, 10));
    DragHeading(top, QPoint(75, 10), QPoint(200, 10));

    // The notification replaced the dragged width with 50.
    EXPECT_EQ(g.GetColumnWidth(0), 50);
    g.forcedWidth = -1;
    // The corner's right edge drags the row-heading width, unless the owner says no.
    QWidget* corner = reinterpret_cast<QWidget*>(g.Corner());
    DragHeading(corner, QPoint(38, 10), QPoint(70, 10));
    // The corner's edge at 38 dragged to 70 sets the row-heading width to 70.
    EXPECT_EQ(g.GetRowHeadingWidth(), 70);
    g.allowSide = false;
    DragHeading(corner, QPoint(68, 10), QPoint(90, 10));
    // With the owner refusing, the same drag leaves the width at 70.
    EXPECT_EQ(g.GetRowHeadingWidth(), 70);
    // A double click on a column edge fits the column to the first 20 rows' widest text.
    g.WriteCellText(2, 5, "A text wider than the column");
    g.WriteCellText(2, 25, "A much longer text, too far down to be measured here");
    g.SetColumnCount(5);
    // Columns of 50, 20 and 75 put column 2's right edge at x = 145.
    const int edge = 50 + 20 + 75;
    QTest::mouseMove(top, QPoint(edge - 20, 10));
    QTest::mouseMove(top, QPoint(edge, 10));
    QTest::mouseDClick(top, Qt::LeftButton, {}, QPoint(edge, 10));
    const QFontMetrics fm(g.font());
    // Only the first 20 rows are measured, so the text in row 25 does not count.
    EXPECT_EQ(g.GetColumnWidth(2), fm.horizontalAdvance("A text wider than the column") + 6 + 2);
}

TEST(GridTipTest, CellTipsShowTheOwnersText) {
    RecordingGrid g;
    ShowGrid(g, 400, 300, 3, 5);
    g.EnableCellTips(true);
    const QPoint at = CellCentre(g, 1, 2);
    QHelpEvent help(QEvent::ToolTip, at, g.CellArea()->mapToGlobal(at));
    QApplication::sendEvent(g.CellArea(), &help);
    // The text comes from the owner and names the column and row under the point.
    EXPECT_EQ(QToolTip::text(), "Col:1 Row:2");
    // Hidden so the tip does not stay up after the test ends.
    QToolTip::hideText();
}

} // namespace
