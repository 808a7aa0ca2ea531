// The settings of one sheet of the grid, and its block selection.
#pragma once

#include "controls/grid/cel_cell.h"
#include "controls/grid/cel_mem.h"

#include <QPen>
#include <QRect>
#include <memory>
#include <optional>
#include <vector>

class CELCtrl;

// Settings of one data column; the default width of 75 matches CELGridInfo::defaultColumnWidth.
struct CELColumnEntry {
    int width = 75;
    CELDataSource* source = nullptr; // not owned
    // Owned by the entry, which makes CELColumnEntry move-only: the columns vector can move its
    // entries but never copy them.
    std::unique_ptr<CELCell> defaultCell;
    int mapped = 0;
};

// Rectangular blocks of selected cells, the open one stretched by Shift moves and drags.
class CELBlockList {
public:
    // The defaulted operator== compares all eight coordinates and state, so two blocks over the
    // same cells but in different states are unequal.
    struct Block {
        int startColumn, startRow, endColumn, endRow;
        int left, right, top, bottom;
        int state = 1;
        bool operator==(const Block&) const = default;
    };

    void Empty();
    int StartBlock(int column, int row);
    int Stretch(int column, int row);
    // The heading code makes the cell given here current when this returns 0.
    int Anchor(int& column, int& row) const;
    int OpenBlockRect(int& left, int& top, int& right, int& bottom) const;
    // The cell area reads a nonzero result as the cell lying in a block and marks the cell with
    // index + 1, which keeps 0 for cells outside every block.
    int Holds(int column, int row, int* index) const;
    int WholeExtent(int& left, int& top, int& right, int& bottom) const;

    int mode = 0;
    int lastClickColumn = -1;
    int lastClickRow = -1;
    const std::vector<Block>& Blocks() const { return blocks_; }
    bool IsOpen() const { return open_ >= 0; }

private:
    std::vector<Block> blocks_;
    // Index in blocks_ of the open block, the one Stretch moves; -1 while none is open, which is
    // what IsOpen tests.
    int open_ = -1;
    int anchorColumn_ = -1;
    int anchorRow_ = -1;
};

// Shared state of one sheet. The cell area, headings, corner and scroll bars read and write it
// directly through the control's Info().
struct CELGridInfo {
    int columnCount = 0;
    int currentColumn = -1;
    int previousCurrentColumn = -1;
    int leftColumn = 0;
    int previousLeftColumn = 0;
    int lastLeftColumn = 0;
    int defaultColumnWidth = 75;
    int rightColumn = 0;
    int targetColumn = -1;
    std::vector<CELColumnEntry> columns;
    int rowCount = 0;
    int currentRow = -1;
    int previousCurrentRow = -1;
    int topRow = 0;
    int previousTopRow = 0;
    // Largest top row scrolling can reach. Above 1000, the vertical scroll bar maps its 1000
    // positions onto it in proportion.
    int lastTopRow = 0;
    std::vector<int> rowHeights;
    int defaultRowHeight = 20;
    // When set, dragging a row edge in the side heading takes the height from the pointer's
    // distance to the top, divided by the number of rows above it.
    bool uniformHeights = false;
    int bottomRow = 0;
    int targetRow = -1;
    std::vector<int> headingRowHeights{20};   // index 0 is row -1
    std::vector<int> headingColumnWidths{40}; // index 0 is column -1
    CELCell sheetDefault;
    CELCell headingDefault;
    int topHeadingHeight = 20;
    int sideHeadingWidth = 40;
    int vScrollWidth = 0;
    int hScrollHeight = 0;
    int tabWidth = 0;
    int cellAreaWidth = 0;
    int cellAreaHeight = 0;
    QRect cellAreaRect, topRect, sideRect, cornerRect, tabRect, vbarRect, hbarRect;
    bool wholeRowHighlight = false;
    // Nonzero lets clicks in the headings select whole columns or rows. The heading code sets it
    // to 0 around its own MoveActiveCell call and then restores it.
    int blockSelection = 0;
    int currentCellHighlight = 1;
    int edgeWidth3d = 1;
    bool popupEnabled = false;
    bool cellTips = false;
    int cornerSizing = 1;
    bool joins = true;
    bool textOverflow = true;
    bool gridLines = true;
    // Style 1 scrolls while the thumb is dragged; any other value scrolls only when the thumb is
    // released. hScrollStyle follows the same rule.
    int vScrollStyle = 0;
    int hScrollStyle = 0;
    int lockedColumns = 0;
    int lockedRows = 0;
    int lockedWidth = 0;
    int lockedHeight = 0;
    const QFont* defaultFont = nullptr;
    CELDataSource* dataSource = nullptr;
    std::unique_ptr<CELMem> ownSource = std::make_unique<CELMem>();
    // Where the input being handled comes from, as the parts set it: 1 left press, 2 right press,
    // 3 drag in the cell area, 4 scroll bar, 0 otherwise.
    int mouseState = 0;
    int keyFlags = 0;
    CELBlockList blocks;
    int textMargin = 4;
    // A width of 0 makes a cosmetic pen, one device pixel wide at any scale.
    QPen gridLinePen{QColor(0xDC, 0xDC, 0xDC), 0};

    // Heading row hr, from -1 down to -HeadingRows(), is stored at headingRowHeights[-hr - 1];
    // heading columns index their widths the same way.
    int HeadingRows() const { return static_cast<int>(headingRowHeights.size()); }
    int HeadingColumns() const { return static_cast<int>(headingColumnWidths.size()); }
    int RowHeight(int row) const;
    int ColumnWidth(int column) const; // data columns; 0 outside
};

// Modifier flags of the mouse and key messages (as their key-state word carries them).
enum : int { kMkLButton = 0x1, kMkRButton = 0x2, kMkShift = 0x4, kMkControl = 0x8 };
