/*
 * Splits a range of grid cells into printed pages and draws one page at a time. Paginate measures
 * the printable area of a device's page, cuts the columns and rows into spans that fit it, and
 * records each page's cell range under its number. Render later looks that range up with Find and
 * draws the cells, with optional heading columns and rows, into device pixels. Paginate therefore
 * has to run before Render, and both read column widths, row heights and cells through the grid's
 * Info and FetchCell.
 */
#include "controls/grid/cel_print.h"

#include "controls/grid/cel_ctrl.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>

CELPageGeometry PageGeometryOf(const QPaintDevice& device) {
    CELPageGeometry g;
    g.widthPixels = device.width();
    g.heightPixels = device.height();
    g.widthMm = device.widthMM();
    g.heightMm = device.heightMM();
    return g;
}

// Returns 0 when the code is one of the seven it knows and 1 otherwise, leaving every setting
// unchanged for an unknown code.
int CELPrintState::Set(int code, int value) {
    switch (code) {
    case 1:
        columnHeadings = value != 0;
        break;
    case 2:
        rowHeadings = value != 0;
        break;
    case 3:
        leftMm = value;
        break;
    case 4:
        topMm = value;
        break;
    case 5:
        rightMm = value;
        break;
    case 6:
        bottomMm = value;
        break;
    case 10:
        gridLines = value != 0;
        break;
    default:
        return 1;
    }
    return 0;
}

// Uses the same codes as Set. The boolean settings come back as 0 or 1, and value is left
// untouched when the code is unknown and 1 is returned.
int CELPrintState::Get(int code, int& value) const {
    switch (code) {
    case 1:
        value = columnHeadings;
        return 0;
    case 2:
        value = rowHeadings;
        return 0;
    case 3:
        value = leftMm;
        return 0;
    case 4:
        value = topMm;
        return 0;
    case 5:
        value = rightMm;
        return 0;
    case 6:
        value = bottomMm;
        return 0;
    case 10:
        value = gridLines;
        return 0;
    default:
        return 1;
    }
}

// A page number already recorded has its range replaced, so paginating again over the same numbers
// never adds duplicates.
void CELPrintState::AddPage(int number, int firstColumn, int lastColumn, int firstRow,
                            int lastRow) {
    for (Page& p : pages)
        if (p.number == number) {
            p = {number, firstColumn, lastColumn, firstRow, lastRow};
            return;
        }
    pages.push_back({number, firstColumn, lastColumn, firstRow, lastRow});
}

bool CELPrintState::Find(int page, int& firstColumn, int& lastColumn, int& firstRow,
                         int& lastRow) const {
    for (const Page& p : pages)
        if (p.number == page) {
            firstColumn = p.firstColumn;
            lastColumn = p.lastColumn;
            firstRow = p.firstRow;
            lastRow = p.lastRow;
            return true;
        }
    return false;
}

// Returns the page count, which is column pages times row bands. Both counts are zeroed first so
// that an early return of 0 leaves no stale totals.
int CELPrintState::Paginate(const CELPageGeometry& page, int firstColumn, int firstRow,
                            int lastColumn, int lastRow) {
    const CELGridInfo& s = grid->Info();
    columnPages = rowPages = 0;
    if (page.widthMm <= 0 || page.heightMm <= 0)
        return 0;
    const int printableWmm = page.widthMm - leftMm - rightMm;
    const int printableHmm = page.heightMm - topMm - bottomMm;
    // The printable millimetres are scaled by these fixed factors into the units that ColumnWidth
    // and RowHeight return, since W and H are compared against sums of those sizes.
    int W = static_cast<int>(printableWmm * 3.79);
    int H = static_cast<int>(printableHmm * 3.78);
    if (columnHeadings)
        W -= s.sideHeadingWidth;
    if (rowHeadings)
        H -= s.topHeadingHeight;
    // A page with no room at all holds nothing.
    if (W < 1 || H < 1)
        return 0;
    const double pxPerMmX = static_cast<double>(page.widthPixels) / page.widthMm;
    const double pxPerMmY = static_cast<double>(page.heightPixels) / page.heightMm;
    // Maps grid units to device pixels. For example, 1000 printable device pixels over an H of 800
    // gives a factor of 1.25.
    vScale = (printableHmm * pxPerMmY) / H;
    hScale = (printableWmm * pxPerMmX) / W;
    leftMarginPx = static_cast<int>(pxPerMmX * leftMm);
    topMarginPx = static_cast<int>(pxPerMmY * topMm);
    rightEdgePx = page.widthPixels - static_cast<int>(pxPerMmX * rightMm);
    bottomEdgePx = page.heightPixels - static_cast<int>(pxPerMmY * bottomMm);
    pageWidthPx = page.widthPixels;
    pageHeightPx = page.heightPixels;

    struct Span {
        int first, last;
    };
    // Greedy split of first..last into spans whose sizes, added to start, stay within limit. With
    // limit 100, start 0 and sizes 40, 40, 40, the running total reaches 120 at the third item,
    // which then begins a new span: {0,1} and {2,2}. An item of 150 on its own takes a whole span
    // and the next item starts fresh. Negative indexes are sized 0.
    auto split = [](int first, int last, int start, int limit, auto sizeOf) {
        std::vector<Span> spans;
        int running = start, spanStart = first;
        for (int i = first; i <= last; ++i) {
            running += sizeOf(i);
            if (running > limit) {
                // The item that overflowed starts the next page unless it fills one alone.
                if (i > spanStart && sizeOf(i) < limit) {
                    spans.push_back({spanStart, i - 1});
                    spanStart = i;
                    running = start + sizeOf(i);
                } else {
                    spans.push_back({spanStart, i});
                    spanStart = i + 1;
                    running = start;
                }
            }
        }
        if (spanStart <= last)
            spans.push_back({spanStart, last});
        return spans;
    };
    const int columnStart = rowHeadings ? s.sideHeadingWidth : 0;
    const int rowStart = columnHeadings ? s.topHeadingHeight : 0;
    const auto columnSpans = split(firstColumn, lastColumn, columnStart, W,
                                   [&](int c) { return c >= 0 ? s.ColumnWidth(c) : 0; });
    const auto rowSpans =
        split(firstRow, lastRow, rowStart, H, [&](int r) { return r >= 0 ? s.RowHeight(r) : 0; });
    columnPages = static_cast<int>(columnSpans.size());
    rowPages = static_cast<int>(rowSpans.size());
    // Numbers the pages across, then down. With 3 column pages and 2 bands, the first column span
    // of the second band becomes page 4.
    for (int band = 0; band < rowPages; ++band)
        for (int i = 0; i < columnPages; ++i)
            AddPage(i + 1 + band * columnPages, columnSpans[static_cast<std::size_t>(i)].first,
                    columnSpans[static_cast<std::size_t>(i)].last,
                    rowSpans[static_cast<std::size_t>(band)].first,
                    rowSpans[static_cast<std::size_t>(band)].last);
    return columnPages * rowPages;
}

// Returns 0 both when the page was drawn and when Paginate never recorded it.
int CELPrintState::Render(QPainter& painter, int page) {
    int firstColumn, lastColumn, firstRow, lastRow;
    if (!Find(page, firstColumn, lastColumn, firstRow, lastRow))
        return 0;
    const CELGridInfo& s = grid->Info();
    const int dataFirstColumn = firstColumn, dataFirstRow = firstRow;
    // Heading columns and rows come first, then the page's own.
    std::vector<int> columns, rows;
    // Heading columns and rows use negative indexes from -count to -1, and widthOf and heightOf
    // map -1 to entry 0 of the heading size lists.
    if (rowHeadings)
        for (int c = -s.HeadingColumns(); c < 0; ++c)
            columns.push_back(c);
    for (int c = firstColumn; c <= lastColumn; ++c)
        columns.push_back(c);
    if (columnHeadings)
        for (int r = -s.HeadingRows(); r < 0; ++r)
            rows.push_back(r);
    for (int r = firstRow; r <= lastRow; ++r)
        rows.push_back(r);
    painter.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(Qt::black);
    double across = hScale, down = vScale;
    auto widthOf = [&](int c) {
        const int w =
            c < 0 ? s.headingColumnWidths[static_cast<std::size_t>(-c - 1)] : s.ColumnWidth(c);
        return static_cast<int>(w * across);
    };
    auto heightOf = [&](int r) {
        const int h =
            r < 0 ? s.headingRowHeights[static_cast<std::size_t>(-r - 1)] : s.RowHeight(r);
        return static_cast<int>(h * down);
    };
    // A column wider than the page stays on the page it overflowed, which may then run past the
    // paper's edge and lose what lies beyond: such a page is drawn smaller, whole, within the
    // printable width (its text shrinks with its cells).
    int extent = 0;
    for (int c : columns)
        extent += widthOf(c);
    // The same factor shrinks both axes so cells keep their shape. An extent of 2000 pixels with
    // 1600 between the margins gives 0.8.
    if (extent > 0 && leftMarginPx + extent > pageWidthPx && rightEdgePx > leftMarginPx) {
        const double shrink = static_cast<double>(rightEdgePx - leftMarginPx) / extent;
        across *= shrink;
        down *= shrink;
    }
    int y = topMarginPx;
    int lastRight = leftMarginPx;
    bool printedRows = false;
    CELCell cell, next;
    for (int r : rows) {
        const int h = heightOf(r);
        // Rows and columns that scale to zero pixels are skipped entirely, with no cell and no
        // grid line.
        if (h == 0)
            continue;
        printedRows = true;
        int x = leftMarginPx;
        int overflowRight = -1; // the right edge a left neighbour's text has covered
        for (std::size_t ci = 0; ci < columns.size(); ++ci) {
            const int c = columns[ci];
            const int w = widthOf(c);
            if (w == 0)
                continue;
            QRect rect(x, y, w, h);
            grid->FetchCell(c, r, cell);
            CELCellType* type = grid->GetCellTypeByNumber(cell.GetCellType());
            const bool empty = cell.GetTextLength() == 0;
            // An empty cell that a left neighbour's text already covers is not drawn, because
            // drawing it would paint over that text.
            if (!(empty && x < overflowRight)) {
                // Long text runs on over the empty cells that follow it on the page.
                if (!empty && c >= 0 && r >= 0 && type->MayOverflowCell(cell)) {
                    const QFontMetrics fm(s.defaultFont ? *s.defaultFont : grid->font());
                    const int need = static_cast<int>(
                        (fm.horizontalAdvance(QString::fromLatin1(cell.GetValueText())) +
                         s.textMargin) *
                        across);
                    int right = x + w;
                    for (std::size_t ni = ci + 1; ni < columns.size() && right - x < need; ++ni) {
                        grid->FetchCell(columns[ni], r, next);
                        if (next.GetTextLength() > 0)
                            break;
                        right += widthOf(columns[ni]);
                    }
                    rect.setRight(right - 1);
                    if (right > x + w)
                        overflowRight = right;
                }
                painter.save();
                type->DrawScaled(painter, rect, c, r, cell);
                painter.restore();
            }
            // Lines are drawn only along the outer edges of the data range. The left edge is
            // carried up through heading rows so that it joins the top margin.
            if (gridLines) {
                if (r == dataFirstRow)
                    painter.fillRect(x, y, w + 1, 1, ink);
                if (r == lastRow)
                    painter.fillRect(x, y + h, w + 1, 1, ink);
                if (c == dataFirstColumn) {
                    painter.fillRect(x, y, 1, h + 1, ink);
                    if (r < 0)
                        painter.fillRect(x, topMarginPx, 1, y - topMarginPx + 1, ink);
                }
                if (c == lastColumn)
                    painter.fillRect(x + w, y, 1, h + 1, ink);
            }
            x += w;
        }
        lastRight = std::max(lastRight, x);
        y += h;
    }
    // Closes the frame along the left and top margins, but only when at least one row was drawn.
    if (gridLines && printedRows) {
        painter.fillRect(leftMarginPx, topMarginPx, 1, y - topMarginPx, ink);
        painter.fillRect(leftMarginPx, topMarginPx, lastRight - leftMarginPx, 1, ink);
    }
    return 0;
}
