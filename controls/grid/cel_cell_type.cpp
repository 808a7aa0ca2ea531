/*
 * Paints the grid's plain cells with a QPainter and measures their text. Draw is the entry point:
 * DrawEdges paints the borders, grid lines and 3D frame and returns the rectangle left inside
 * them, and DrawText fills that rectangle and lays the text out in it. On screen, an empty cell
 * may instead show the end of a left neighbour's text that is too wide for its column. DrawScaled
 * draws one cell at another size by changing the type's `scale` and `printing` members around a
 * single Draw call and restoring them afterwards.
 */
#include "controls/grid/cel_cell_type.h"

#include "controls/grid/cel_ctrl.h"
#include "controls/grid/grid_colours.h"
#include "controls/grid/text_width_bound.h"
#include "platform/cp1252.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

using namespace grid_colours;

namespace {

// Cell text is a byte string: any byte of 0x80 or above sends the whole string through the CP1252
// table, and pure ASCII reads directly as Latin-1.
QString ToDisplay(const char* text) {
    if (!text || !*text)
        return QString();
    // Plain ASCII needs no table.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    for (; *p; ++p)
        if (*p >= 0x80)
            return QString::fromStdString(platform::Cp1252ToUtf8(text));
    return QString::fromLatin1(text);
}

// Picks the font in this order: the cell's own, then the grid's default font, then the grid
// widget's font. The static fallback is used only when there is no grid.
const QFont& FontOf(CELCtrl* grid, const CELCell& cell) {
    if (const QFont* f = cell.GetFont())
        return *f;
    if (grid && grid->Info().defaultFont)
        return *grid->Info().defaultFont;
    static const QFont fallback;
    return grid ? grid->font() : fallback;
}

} // namespace

// The overflow flag is checked first. A cell with assigned alignment qualifies only if it is
// left-aligned. Otherwise it needs no extended style and no join, because GetJoinInfo returns 1
// when no join is assigned.
bool CELCellType::MayOverflowCell(const CELCell& cell) const {
    if (!mayOverflow)
        return false;
    if (cell.IsPropertyAssigned(CELCell::kAlignment))
        return (cell.GetAlignment() & CELCell::kLeft) != 0;
    int o, c, r;
    return cell.GetExtendedStyle() == 0 && cell.GetJoinInfo(o, c, r) != 0;
}

// Returns the rectangle inside everything drawn. Example: for rect (0,0)-(99,19), edge 0x1 and
// grid lines on, there is one left line in ink plus a right and bottom grid line, giving
// (1,0)-(98,18).
QRect CELCellType::DrawEdges(QPainter& p, const QRect& rect, const CELCell& cell) {
    const CELGridInfo& s = grid->Info();
    const std::uint16_t edge = cell.GetEdgeStyle();
    bool gridLines = s.gridLines;
    if (edge == 0 && !gridLines)
        return rect;
    const QColor ink = cell.GetEdgePen() ? cell.GetEdgePen()->color() : s.gridLinePen.color();
    const QColor gridInk = s.gridLinePen.color();
    // A sunken or raised edge replaces the default right and bottom grid lines with its own frame.
    if (edge & (CELCell::kSunken | CELCell::kRaised))
        gridLines = false;
    int l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    int inL = 0, inT = 0, inR = 0, inB = 0;
    auto vline = [&](int x, const QColor& c) { p.fillRect(x, t, 1, b - t + 1, c); };
    auto hline = [&](int y, const QColor& c) { p.fillRect(l, y, r - l + 1, 1, c); };
    // Lines per side: single, double, triple.
    auto count = [&](int bit) {
        if (edge & (bit << 8))
            return 3;
        if (edge & (bit << 4))
            return 2;
        return (edge & bit) ? 1 : 0;
    };
    const int nl = count(1), nt = count(2), nr = count(4), nb = count(8);
    for (int i = 0; i < nl; ++i)
        vline(l + i, ink);
    for (int i = 0; i < nt; ++i)
        hline(t + i, ink);
    // A right or bottom side with no line of its own still gets a one-pixel grid line, drawn in
    // the grid colour rather than the cell's pen.
    const int rr = nr ? nr : (gridLines ? 1 : 0);
    const int bb = nb ? nb : (gridLines ? 1 : 0);
    for (int i = 0; i < rr; ++i)
        vline(r - i, nr ? ink : gridInk);
    for (int i = 0; i < bb; ++i)
        hline(b - i, nb ? ink : gridInk);
    inL = nl;
    inT = nt;
    inR = rr;
    inB = bb;
    // Draws `edgeWidth3d` nested rings: dark at the top-left and light at the bottom-right when
    // sunken, the reverse when raised. Each side's inset is the larger of its line count and the
    // ring width.
    if (edge & (CELCell::kSunken | CELCell::kRaised)) {
        const bool sunken = (edge & CELCell::kSunken) != 0;
        const QColor dark = ToQColor(SysColour(kButtonShadow));
        const QColor light = ToQColor(SysColour(kButtonHighlight));
        const QColor& lt = sunken ? dark : light;
        const QColor& rb = sunken ? light : dark;
        const int n = std::max(0, s.edgeWidth3d);
        for (int i = 0; i < n; ++i) {
            p.fillRect(l + i, t + i, 1, b - t + 1 - 2 * i, lt);
            p.fillRect(l + i, t + i, r - l + 1 - 2 * i, 1, lt);
            p.fillRect(r - i, t + i, 1, b - t + 1 - 2 * i, rb);
            p.fillRect(l + i, b - i, r - l + 1 - 2 * i, 1, rb);
        }
        inL = std::max(inL, n);
        inT = std::max(inT, n);
        inR = std::max(inR, n);
        inB = std::max(inB, n);
    }
    return QRect(QPoint(l + inL, t + inT), QPoint(r - inR, b - inB));
}

void CELCellType::DrawText(QPainter& p, QRect inner, CELCell& cell, int selected, bool current,
                           int indent) {
    if (inner.width() <= 0 || inner.height() <= 0)
        return;
    const CELGridInfo& s = grid->Info();
    // Bit 2 of `currentCellHighlight` gives the current cell selection colours even when it is not
    // selected.
    const bool highlighted = selected > 0 || (current && (s.currentCellHighlight & 2));
    const QColor fore =
        ToQColor(highlighted ? cell.GetHighlightTextColour() : cell.GetTextColour());
    const QColor back = ToQColor(highlighted ? cell.GetHighlightColour() : cell.GetBackground());
    p.fillRect(inner, back);
    // With the type's label flag or extended style 8, the cell shows its label instead of its
    // value.
    const char* raw =
        (labelFlag || cell.GetExtendedStyle() == 8) ? cell.GetLabelText() : cell.GetValueText();
    if (!raw || !*raw)
        return;
    const QString text = ToDisplay(raw);
    const QFont& font = FontOf(grid, cell);
    if (!(p.font() == font))
        p.setFont(font);
    const QFontMetrics fm = p.fontMetrics();
    const int tw = fm.horizontalAdvance(text);
    const int th = fm.height();
    const int margin = static_cast<int>(s.textMargin * scale);
    const std::uint16_t align = cell.GetAlignment();
    QRect box = inner;
    // A negative indent comes from overflow drawing. Moving the box one pixel left lets the
    // neighbour's text start where it would in its own cell.
    if (indent < 0)
        box.setLeft(box.left() - 1);
    int x;
    if (align & CELCell::kCentre)
        x = box.left() + (box.width() - tw) / 2;
    else if (align & CELCell::kRight)
        x = box.left() + box.width() - margin - tw;
    else
        x = box.left() + margin + indent;
    int y;
    if (align & CELCell::kVCentre)
        y = box.top() + (box.height() - th) / 2;
    else if (align & CELCell::kBottom)
        y = box.top() + box.height() - th - 1;
    else
        y = box.top() + 1;
    p.setPen(fore);
    const int ext = cell.GetExtendedStyle();
    // Fast path for text that fits entirely and neither wraps (style bit 2) nor elides (bit 4): it
    // needs no clip or painter save.
    if (!(ext & 6) && x >= box.left() && x + tw <= box.left() + box.width() && y >= box.top() &&
        y + th <= box.top() + box.height()) {
        p.drawText(x, y + fm.ascent(), text); // fits: no clipping needed
        return;
    }
    p.save();
    p.setClipRect(box, Qt::IntersectClip);
    if (ext & 2) {
        QRect wrap = box;
        int flags = Qt::TextWordWrap;
        if (align & CELCell::kCentre)
            flags |= Qt::AlignHCenter;
        else if (align & CELCell::kRight) {
            flags |= Qt::AlignRight;
            wrap.setRight(wrap.right() - margin - indent);
        } else {
            flags |= Qt::AlignLeft;
            wrap.setLeft(wrap.left() + margin + indent);
        }
        p.drawText(wrap, flags, text);
    } else if (ext & 4) {
        // Eliding starts three pixels in from the box, whatever the alignment.
        const QString cut = fm.elidedText(text, Qt::ElideRight, box.width() - 3);
        p.drawText(box.left() + 3, y + fm.ascent(), cut);
    } else {
        p.drawText(x, y + fm.ascent(), text);
    }
    p.restore();
}

// When printing, overflow is skipped because the page renderer has already widened `rect`.
void CELCellType::Draw(QPainter& p, const QRect& rect, int column, int row, CELCell& cell,
                       int selected, bool current) {
    if (printing) {
        DrawOverflowing(p, rect, column, row, cell, selected, current);
        return;
    }
    const CELGridInfo& s = grid->Info();
    // Only an empty cell of an overflow-capable type, in a data column, can show a neighbour's
    // text.
    if (s.textOverflow && mayOverflow && cell.GetTextLength() == 0 && column > 0 && row >= 0 &&
        column < s.columnCount && MayOverflowCell(cell)) {
        int left = grid->GetMappedColumn(column);
        if (s.dataSource->FindPreviousTextColumn(left, row) == 0) {
            // Finds the first view column that maps to the source column found, and uses it only
            // if it lies to the left of this cell.
            int neighbour = left;
            for (int c = 0; c < s.columnCount; ++c)
                if (grid->GetMappedColumn(c) == left) {
                    neighbour = c;
                    break;
                }
            if (neighbour >= 0 && neighbour < column) {
                CELCell other;
                grid->FetchCell(neighbour, row, other);
                const QFontMetrics fm(FontOf(grid, other));
                const int tw = fm.horizontalAdvance(ToDisplay(other.GetValueText()));
                const int margin = static_cast<int>(s.textMargin * scale);
                CELCellType* otherType = grid->GetCellTypeByNumber(other.GetCellType());
                // Example: the neighbour is 60 wide, its text 90 and the margin 2. Then covered is
                // 60, which is less than 92, so the text reaches this cell and is drawn with
                // indent -60, starting at the neighbour's left edge.
                if (tw > s.ColumnWidth(neighbour) - margin && otherType->MayOverflowCell(other)) {
                    int covered = 0;
                    for (int c = neighbour; c < column; ++c)
                        covered += static_cast<int>(s.ColumnWidth(c) * scale);
                    if (covered < tw + margin) {
                        const QRect inner = DrawEdges(p, rect, cell);
                        // This cell's own colours behind the neighbour's text.
                        other.SetBackground(cell.GetBackground());
                        DrawText(p, inner, other, selected, current, -covered);
                        return;
                    }
                }
            }
        }
    }
    const QRect inner = DrawEdges(p, rect, cell);
    DrawText(p, inner, cell, selected, current, 0);
}

void CELCellType::DrawOverflowing(QPainter& p, const QRect& rect, int /*column*/, int /*row*/,
                                  CELCell& cell, int selected, bool current) {
    // The page renderer widens the rectangle over empty neighbours before calling.
    const QRect inner = DrawEdges(p, rect, cell);
    DrawText(p, inner, cell, selected, current, 0);
}

void CELCellType::DrawScaled(QPainter& p, const QRect& rect, int column, int row, CELCell& cell) {
    const CELGridInfo& s = grid->Info();
    // Heading rows are negative: -1 uses heading height 0, and deeper rows clamp to the last
    // heading.
    int screenHeight =
        row < 0
            ? s.headingRowHeights[static_cast<std::size_t>(std::min(-row - 1, s.HeadingRows() - 1))]
            : s.RowHeight(row);
    int o, cp, rp;
    // A join origin that spans `rp` more rows takes the height of all of them.
    if (cell.GetJoinInfo(o, cp, rp) == 0 && o == 1 && rp > 0)
        screenHeight *= rp + 1;
    // Example: a 20-pixel screen row drawn into a 60-pixel rectangle gives a scale of 3, so a
    // 12-pixel font becomes 36 and margins triple.
    scale = screenHeight > 0 ? static_cast<double>(rect.height()) / screenHeight : 1.0;
    QFont font = FontOf(grid, cell);
    const int pixels = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    font.setPixelSize(std::max(1, static_cast<int>(pixels * scale)));
    // The cell points at this local font only for the duration of the Draw call. It is cleared
    // afterwards, leaving kFont assigned but null, so later reads fall back to the grid's font.
    cell.SetFont(&font);
    const bool wasPrinting = printing;
    // Setting printing makes Draw skip the neighbour lookup, which works in screen widths.
    printing = true;
    Draw(p, rect, column, row, cell, 0, false);
    printing = wasPrinting;
    scale = 1.0;
    cell.SetFont(nullptr);
}

// An empty text is exact at 3. Otherwise the result is an upper bound: the font's text bound plus
// the same 6 used by GetBestSize, or -1 when no bound is available.
int CELCellType::BestWidthBound(CELCell& cell, bool& exact) {
    const char* text = cell.GetValueText();
    exact = !text || !*text;
    if (exact)
        return 3;
    const int bound = grid_text::WidthBoundFor(FontOf(grid, cell)).UpperBound(text);
    return bound < 0 ? -1 : bound + 6;
}

// Pads the measured text by 6 horizontally and 2 vertically. An empty cell measures 3 by 3.
QSize CELCellType::GetBestSize(CELCell& cell) {
    const char* text = cell.GetValueText();
    if (!text || !*text)
        return QSize(3, 3);
    const QFontMetrics fm(FontOf(grid, cell));
    return QSize(fm.horizontalAdvance(ToDisplay(text)) + 6, fm.height() + 2);
}
