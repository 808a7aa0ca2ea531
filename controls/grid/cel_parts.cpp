/*
 * Builds the widgets through which the grid control is drawn and driven: the cell area, the top
 * and side headings, the corner button, the two scroll bars, the in-place editor and the find
 * dialog. Each holds the owning CELCtrl and works on the sheet's CELGridInfo through Info(), so a
 * scroll or resize made by one part is read back by the others when they next paint. Mouse and key
 * input follow one pattern: find the cell under the point, let that cell's type handle the event,
 * then pass its processed result to the matching Notify call on the control. Sizing drags from the
 * headings freeze the cell area into a snapshot with a moving marker until the drag ends. The
 * editor ends an edit through a queued RunFinish, which runs after the focus change that set it
 * off.
 */
#include "controls/grid/cel_parts.h"

#include "controls/grid/cel_ctrl.h"
#include "controls/grid/grid_colours.h"
#include "platform/cp1252.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/qt/virtual_keys.h"
#include "platform/qt/window_focus.h"
#include "platform/ui_services.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <utility>

using namespace grid_colours;

namespace {

// Key codes compared with what VirtualKeyFromEvent returns. The editor passes the same values as
// literals to End.
enum : int {
    VK_BACK = 0x08,
    VK_TAB = 0x09,
    VK_RETURN = 0x0D,
    VK_SHIFT = 0x10,
    VK_CONTROL = 0x11,
    VK_MENU = 0x12,
    VK_ESCAPE = 0x1B,
    VK_SPACE = 0x20,
    VK_PRIOR = 0x21,
    VK_NEXT = 0x22,
    VK_END = 0x23,
    VK_HOME = 0x24,
    VK_LEFT = 0x25,
    VK_UP = 0x26,
    VK_RIGHT = 0x27,
    VK_DOWN = 0x28,
    VK_INSERT = 0x2D,
    VK_DELETE = 0x2E,
    VK_F1 = 0x70,
};

// Alt is not carried. Key events use the default of no buttons, so only Shift and Control show up
// for them.
int FlagsOf(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons = Qt::NoButton) {
    int flags = 0;
    if (mods & Qt::ShiftModifier)
        flags |= kMkShift;
    if (mods & Qt::ControlModifier)
        flags |= kMkControl;
    if (buttons & Qt::LeftButton)
        flags |= kMkLButton;
    if (buttons & Qt::RightButton)
        flags |= kMkRButton;
    return flags;
}

// Cell text is held as cp1252 bytes, and Qt widgets need it as UTF-8.
QString ToDisplayText(const std::string& bytes) {
    return QString::fromStdString(platform::Cp1252ToUtf8(bytes));
}

// The modifier flags of the input being handled, for the moves it makes; afterwards the grid
// reads the key state again.
struct ScopedFlags {
    ScopedFlags(CELCtrl* grid, int flags) : grid_(grid) { grid_->SetKeyFlags(flags); }
    ~ScopedFlags() { grid_->SetKeyFlags(-1); }
    ScopedFlags(const ScopedFlags&) = delete;
    ScopedFlags& operator=(const ScopedFlags&) = delete;
    CELCtrl* grid_;
};

// Display-order walk: locked items, then from the first scrolled one.
template <typename F> void ForVisible(int count, int locked, int first, F&& f) {
    // For example, count 10, locked 2 and first 5 give 0, 1, 5, 6, 7, 8, 9. When first is not
    // above locked, the walk is simply 0 to count - 1. f returns false to stop.
    for (int i = 0; i < count; ++i) {
        if (i == locked && i < first)
            i = first;
        if (i >= count)
            break;
        if (!f(i))
            break;
    }
}

} // namespace

int WindowsKeyCode(int qtKey) {
    return platform::qt::VirtualKeyFromQtKey(qtKey);
}

// ---------------- cell area ----------------

CELGrid::CELGrid(CELCtrl* grid) : QWidget(grid), grid_(grid) {
    // StrongFocus lets both clicks and Tab give the area the keyboard. The opaque flag spares Qt
    // clearing the background, since the painting below fills what the cells leave.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setObjectName("cellArea");
}

// While a sizing drag runs, frozen_ holds a snapshot, and the area shows that plus the marker
// instead of drawing cells.
void CELGrid::paintEvent(QPaintEvent* event) {
    if (!grid_->IsPaintingEnabled())
        return;
    QPainter p(this);
    if (frozen_.isNull()) {
        DrawCells(p, event->region());
        return;
    }
    p.drawPixmap(0, 0, frozen_);
    if (marker_.isEmpty())
        return;
    // Focus-rectangle ink: every other pixel inverted, so the line shows on any colour.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor ink(Qt::white);
    // XOR with white inverts the pixels beneath on a checkerboard of (x + y) even; each paint
    // starts again from the snapshot, so earlier marks never build up.
    for (int y = marker_.top(); y <= marker_.bottom(); ++y)
        for (int x = marker_.left(); x <= marker_.right(); ++x)
            if ((x + y) % 2 == 0)
                p.fillRect(x, y, 1, 1, ink);
}

// frozen_ is cleared before grab(), which paints the widget: with no snapshot set, the grab draws
// the live cells rather than an older snapshot.
void CELGrid::BeginSizing() {
    marker_ = QRect();
    frozen_ = QPixmap();
    frozen_ = grab();
}

// Does nothing outside a sizing drag or for an unchanged rectangle. Both the old and the new
// rectangle are repainted, so the old marker disappears from the snapshot.
void CELGrid::MoveSizingMarker(const QRect& marker) {
    if (frozen_.isNull() || marker == marker_)
        return;
    update(marker_);
    marker_ = marker;
    update(marker_);
}

// A full repaint, so the cells show at their final sizes.
void CELGrid::EndSizing() {
    frozen_ = QPixmap();
    marker_ = QRect();
    update();
}

// Paints in display order, locked rows and columns first and then from topRow and leftColumn, with
// x and y summing the sizes; rows and columns of size 0 take no room. Along the way it stores the
// first row and column crossing the area's edge in bottomRow and rightColumn (the counts when
// everything fits). It also keeps the active cell's rectangle for the focus frame and fills what
// no cell covers with the section's background.
void CELGrid::DrawCells(QPainter& p, const QRegion& exposed) {
    CELGridInfo& s = grid_->Info();
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setFont(s.defaultFont ? *s.defaultFont : grid_->font());
    grid_->PrepareScreenDC(p, nullptr, 1);
    // Start from the counts; the loops lower them when a row or column crosses the edge.
    s.rightColumn = s.columnCount;
    s.bottomRow = s.rowCount;
    const int areaW = s.cellAreaWidth, areaH = s.cellAreaHeight;
    const QColor blank = ToQColor(grid_->GetSectionBackColour(1));
    CELCell cell;
    int y = 0;
    bool stop = false;
    focusRect_ = QRect();
    const QColor black(Qt::black);
    for (int r = 0; r < s.rowCount && !stop; ++r) {
        // The same jump ForVisible makes: after the last locked row, drawing goes on from topRow.
        // The column loop below does it for columns.
        if (r == s.lockedRows && r < s.topRow)
            r = s.topRow;
        if (r >= s.rowCount)
            break;
        const int h = s.RowHeight(r);
        if (h == 0)
            continue;
        int x = 0;
        for (int c = 0; c < s.columnCount; ++c) {
            if (c == s.lockedColumns && c < s.leftColumn)
                c = s.leftColumn;
            if (c >= s.columnCount)
                break;
            const int w = s.ColumnWidth(c);
            if (w == 0)
                continue;
            const QRect rect(x, y, w, h);
            // Only cells touching the exposed region and the clip are fetched and drawn, so a
            // small repaint asks the data source for few cells.
            if (exposed.intersects(rect) &&
                (p.hasClipping() ? p.clipBoundingRect().intersects(rect) : true)) {
                grid_->FetchCell(c, r, cell);
                CELCellType* type = grid_->GetCellTypeByNumber(cell.GetCellType());
                const bool current = c == s.currentColumn && r == s.currentRow;
                int mark = 0;
                // The active cell gets mark 0 and current true, so a block's marking never covers
                // it.
                if (!current) {
                    int index = 0;
                    if (s.blocks.Holds(c, r, &index))
                        mark = index + 1;
                }
                type->Draw(p, rect, c, r, cell, mark, current);
                // One-pixel black lines mark the locked boundary: left of the first scrolled
                // column and at the right edge of the last locked column. The rows below do the
                // same vertically.
                if (s.lockedColumns > 0) {
                    if (c == s.leftColumn)
                        p.fillRect(x - 1, y, 1, h + 1, black);
                    if (c == s.lockedColumns - 1)
                        p.fillRect(x + w - 1, y, 1, h, black);
                }
                if (s.lockedRows > 0) {
                    if (r == s.topRow)
                        p.fillRect(x, y - 1, w + 1, 1, black);
                    if (r == s.lockedRows - 1)
                        p.fillRect(x, y + h - 1, w, 1, black);
                }
            }
            // Recorded even when this cell was outside the exposed region, so RedrawFocusFrame
            // still knows where the frame is.
            if (c == s.currentColumn && r == s.currentRow)
                focusRect_ = rect;
            x += w;
            // The column that crosses the right edge becomes rightColumn. With an area 200 wide
            // and widths of 75, x runs 75, 150, 225, so column 2 is recorded.
            if (x > areaW) {
                s.rightColumn = c;
                break;
            }
        }
        // The strip right of the last column is blanked only while no row has crossed the right
        // edge.
        if (x < areaW && s.rightColumn == s.columnCount)
            p.fillRect(x, y, areaW - x, h, blank);
        y += h;
        if (y > areaH) {
            s.bottomRow = r;
            stop = true;
        } else if (r == s.rowCount - 1) {
            const int before = s.rowCount;
            grid_->ExtendRowsOnDemand();
            if (s.rowCount <= before)
                break;
        }
    }
    if (y < areaH)
        p.fillRect(0, y, areaW, areaH - y, blank);
    // With no rows or no columns, the whole area is blanked.
    if (s.rowCount == 0 || s.columnCount == 0)
        p.fillRect(0, 0, areaW, areaH, blank);
    // The frame also shows while the find dialog is open, so the found cell stays visible without
    // the focus.
    if ((hasFocus_ || grid_->IsFindDialogOpen()) && focusRect_.isValid())
        grid_->DrawFocusFrame(p, focusRect_);
}

void CELGrid::RedrawChanged() {
    if (grid_->IsPaintingEnabled())
        update();
}

void CELGrid::RedrawCell(int column, int row) {
    RedrawRange(column, row, column, row);
}

// The corners may come in either order. A range that reaches outside the grid repaints the whole
// area.
void CELGrid::RedrawRange(int firstColumn, int firstRow, int lastColumn, int lastRow) {
    if (!grid_->IsPaintingEnabled())
        return;
    const CELGridInfo& s = grid_->Info();
    if (firstColumn > lastColumn)
        std::swap(firstColumn, lastColumn);
    if (firstRow > lastRow)
        std::swap(firstRow, lastRow);
    if (firstColumn < 0 || firstRow < 0 || lastColumn >= s.columnCount || lastRow >= s.rowCount) {
        update();
        return;
    }
    // The cells' own rectangles (a join widens them), a pixel more around for the lines that
    // mark locked rows and columns; an overflowing text reaches the cells to its right.
    int c = firstColumn, r = firstRow;
    QRect first, last;
    grid_->GetCellRect(c, r, first);
    c = lastColumn;
    r = lastRow;
    grid_->GetCellRect(c, r, last);
    QRect area = first.united(last).adjusted(-1, -1, 1, 1);
    // An overflowing text may reach any cell to the right, so the area widens to the widget's
    // right edge.
    if (s.textOverflow)
        area.setRight(width());
    if (area.isValid())
        update(area);
}

// Ignored while an edit is open. A press off every cell still sends its notice, with column and
// row -1.
void CELGrid::mousePressEvent(QMouseEvent* event) {
    if (grid_->IsEditing())
        return;
    CELGridInfo& s = grid_->Info();
    const QPoint pt = event->position().toPoint();
    const int flags = FlagsOf(event->modifiers(), event->buttons());
    int column = -1, row = -1;
    QRect rect;
    const bool hit = grid_->GetCellFromPoint(pt.x(), pt.y(), column, row, rect) == 0;
    if (!hit) {
        column = -1;
        row = -1;
    }
    if (event->button() == Qt::LeftButton) {
        setFocus(Qt::MouseFocusReason);
        // captured_ lets the following moves drag; a nonzero answer from the cell type keeps those
        // moves for the type instead of the selection.
        captured_ = true;
        s.mouseState = 1;
        s.keyFlags = flags;
        // The flags stay set for MoveActiveCell and the notice, and are reset when the branch
        // ends.
        const ScopedFlags scoped(grid_, flags);
        int processed = 0;
        if (hit) {
            grid_->MoveActiveCell(column, row);
            processed =
                grid_->GetCellTypeOfCell(column, row)->OnLeftButton(column, row, 1, rect, pt);
            typeOwnsDrag_ = processed != 0;
        }
        grid_->NotifyCellLeftClick(column, row, 1, rect, pt, processed);
        s.mouseState = 0;
    } else if (event->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        s.mouseState = 2;
        s.keyFlags = flags;
        const ScopedFlags scoped(grid_, flags);
        int processed = 0;
        if (hit) {
            grid_->MoveActiveCell(column, row);
            processed =
                grid_->GetCellTypeOfCell(column, row)->OnRightButton(column, row, 1, rect, pt);
        }
        grid_->NotifyCellRightClick(column, row, 1, rect, pt, processed);
        s.mouseState = 0;
    }
}

// A release reaches the cell type with state 0, against 1 for the press. A left release also ends
// the capture and the automatic scrolling.
void CELGrid::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    int column = -1, row = -1;
    QRect rect;
    if (grid_->GetCellFromPoint(pt.x(), pt.y(), column, row, rect) != 0) {
        column = -1;
        row = -1;
    }
    int processed = 0;
    if (event->button() == Qt::LeftButton) {
        if (column >= 0)
            processed =
                grid_->GetCellTypeOfCell(column, row)->OnLeftButton(column, row, 0, rect, pt);
        grid_->NotifyCellLeftClick(column, row, 0, rect, pt, processed);
        captured_ = false;
        typeOwnsDrag_ = false;
        if (dragTimer_) {
            killTimer(dragTimer_);
            dragTimer_ = 0;
        }
    } else if (event->button() == Qt::RightButton) {
        if (column >= 0)
            processed =
                grid_->GetCellTypeOfCell(column, row)->OnRightButton(column, row, 0, rect, pt);
        grid_->NotifyCellRightClick(column, row, 0, rect, pt, processed);
    }
}

// Only the left button counts; the cell type answers first, then the control is told.
void CELGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    int column = -1, row = -1;
    QRect rect;
    if (grid_->GetCellFromPoint(pt.x(), pt.y(), column, row, rect) != 0) {
        column = -1;
        row = -1;
    }
    int processed = 0;
    if (column >= 0)
        processed = grid_->GetCellTypeOfCell(column, row)->OnDoubleClick(column, row, rect, pt);
    grid_->NotifyCellDoubleClick(column, row, rect, pt, processed);
}

// Moves the selection end to the cell under the point. With locked rows or columns, a pointer over
// the locked part while the scrolled part is moved off from it scrolls one step back instead of
// jumping into the locked cells. The step codes are those the scroll bars pass to ScrollRowsBy: 0
// one back, 1 one on.
void CELGrid::DragStep(const QPoint& pt) {
    CELGridInfo& s = grid_->Info();
    s.mouseState = 3;
    int column, row;
    QRect rect;
    if (grid_->GetCellFromPoint(pt.x(), pt.y(), column, row, rect) == 0) {
        if (s.lockedColumns == 0 && s.lockedRows == 0) {
            grid_->MoveActiveCell(column, row);
        } else {
            if (s.targetColumn >= s.lockedColumns && column < s.lockedColumns &&
                s.leftColumn > s.lockedColumns)
                grid_->MoveColumnBy(0);
            else
                grid_->MoveActiveColumn(column);
            if (s.targetRow >= s.lockedRows && row < s.lockedRows && s.topRow > s.lockedRows)
                grid_->MoveRowBy(0);
            else
                grid_->MoveActiveRow(row);
        }
    }
    // Past an edge of the area the view scrolls one step toward the pointer; the timer repeats
    // this while the pointer stays out.
    if (pt.x() < 0)
        grid_->MoveColumnBy(0);
    else if (pt.x() >= s.cellAreaWidth)
        grid_->MoveColumnBy(1);
    if (pt.y() < 0)
        grid_->MoveRowBy(0);
    else if (pt.y() >= s.cellAreaHeight)
        grid_->MoveRowBy(1);
    s.mouseState = 0;
}

// Moves matter only while the left press that set captured_ holds. When the cell type claimed the
// press, it alone hears the moves, at the current cell.
void CELGrid::mouseMoveEvent(QMouseEvent* event) {
    if (!captured_ || grid_->IsEditing())
        return;
    CELGridInfo& s = grid_->Info();
    const QPoint pt = event->position().toPoint();
    const int flags = FlagsOf(event->modifiers(), event->buttons());
    s.keyFlags = flags;
    const ScopedFlags scoped(grid_, flags);
    if (typeOwnsDrag_) {
        const int c = s.currentColumn, r = s.currentRow;
        const int processed = grid_->GetCellTypeOfCell(c, r)->OnMouseMove(c, r, pt, flags);
        grid_->NotifyCellMouseMove(c, r, pt, flags, processed);
        return;
    }
    s.mouseState = 3;
    int column, row;
    QRect rect;
    if (grid_->GetCellFromPoint(pt.x(), pt.y(), column, row, rect) == 0) {
        const int processed =
            grid_->GetCellTypeOfCell(column, row)->OnMouseMove(column, row, pt, flags);
        grid_->NotifyCellMouseMove(column, row, pt, flags, processed);
    }
    if (flags & kMkLButton) {
        dragPoint_ = pt;
        DragStep(pt);
        // rect stays invalid when no cell was hit. Outside, the 60 ms timer starts once; back
        // inside, it stops.
        const bool outside = !rect.isValid() || pt.x() < 0 || pt.y() < 0 ||
                             pt.x() >= s.cellAreaWidth || pt.y() >= s.cellAreaHeight;
        if (outside && !dragTimer_)
            dragTimer_ = startTimer(60);
        else if (!outside && dragTimer_) {
            killTimer(dragTimer_);
            dragTimer_ = 0;
        }
    }
    s.mouseState = 0;
}

// Stops when the capture has ended or the left button is no longer down, since the release may
// have reached another widget.
void CELGrid::timerEvent(QTimerEvent* event) {
    if (event->timerId() != dragTimer_)
        return;
    if (!captured_ || !(QApplication::mouseButtons() & Qt::LeftButton)) {
        killTimer(dragTimer_);
        dragTimer_ = 0;
        return;
    }
    // The pointer rests outside: keep stretching and scrolling toward it.
    DragStep(dragPoint_);
}

// Wheel input scrolls 3 rows per notch of 120; away from the user lowers the top row. Two deltas
// of 60 make one notch, while -50 makes none, because the division truncates toward zero and keeps
// the rest.
void CELGrid::wheelEvent(QWheelEvent* event) {
    // Deltas gather to whole notches before they scroll.
    wheelRest_ += event->angleDelta().y();
    const int notches = wheelRest_ / 120;
    wheelRest_ -= notches * 120;
    if (notches != 0)
        grid_->SetTopRow(grid_->GetTopRow() - notches * 3);
    event->accept();
}

// F1 opens help and nothing else. Other keys go first to the current cell's type, or to type 0
// when no cell is current, then to the control as a notice; only after that come the moves and the
// typed character.
void CELGrid::keyPressEvent(QKeyEvent* event) {
    CELGridInfo& s = grid_->Info();
    s.mouseState = 0;
    const int flags = FlagsOf(event->modifiers());
    const ScopedFlags scoped(grid_, flags);
    int key = platform::qt::VirtualKeyFromEvent(*event);
    const int column = s.currentColumn, row = s.currentRow;
    if (key == VK_F1) {
        grid_->ShowHelp(column, row, 1);
        return;
    }
    CELCellType* type = (column >= 0 && row >= 0) ? grid_->GetCellTypeOfCell(column, row)
                                                  : grid_->GetCellTypeByNumber(0);
    int processed = type->OnKeyDown(column, row, key);
    grid_->NotifyKeyPressed(key, processed);
    // The moves run whatever the type answered. They start from the target cell, which a heading
    // selection may leave away from the current one. Their codes match the scroll bars': 2 and 3 a
    // page back and on, 4 and 5 the first and last.
    switch (key) {
    case VK_LEFT:
        grid_->MoveActiveColumn(s.targetColumn - 1);
        break;
    case VK_RIGHT:
        grid_->MoveActiveColumn(s.targetColumn + 1);
        break;
    case VK_UP:
        grid_->MoveActiveRow(s.targetRow - 1);
        break;
    case VK_DOWN:
        grid_->MoveActiveRow(s.targetRow + 1);
        break;
    case VK_PRIOR:
        grid_->MoveRowBy(2);
        break;
    case VK_NEXT:
        grid_->MoveRowBy(3);
        break;
    case VK_HOME:
        if (flags & kMkControl)
            grid_->MoveRowBy(4);
        else
            grid_->MoveColumnBy(4);
        break;
    case VK_END:
        if (flags & kMkControl)
            grid_->MoveRowBy(5);
        else
            grid_->MoveColumnBy(5);
        break;
    default:
        break;
    }
    const QString text = event->text();
    // With Ctrl or Alt down, the key is not typing. Only the first cp1252 byte of the text goes
    // on.
    if (!text.isEmpty() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const std::string bytes = platform::Utf8ToCp1252(text.toStdString());
        if (!bytes.empty()) {
            int ch = static_cast<unsigned char>(bytes[0]);
            // Read again, since a move above may have changed the current cell.
            const int c = s.currentColumn, r = s.currentRow;
            CELCellType* t =
                (c >= 0 && r >= 0) ? grid_->GetCellTypeOfCell(c, r) : grid_->GetCellTypeByNumber(0);
            const int done = t->OnCharTyped(c, r, ch);
            grid_->NotifyCharTyped(ch, done);
        }
    }
}

void CELGrid::keyReleaseEvent(QKeyEvent* event) {
    CELGridInfo& s = grid_->Info();
    int key = platform::qt::VirtualKeyFromEvent(*event);
    const int column = s.currentColumn, row = s.currentRow;
    CELCellType* type = (column >= 0 && row >= 0) ? grid_->GetCellTypeOfCell(column, row)
                                                  : grid_->GetCellTypeByNumber(0);
    const int processed = type->OnKeyUp(column, row, key);
    grid_->NotifyKeyReleased(key, processed);
}

// A drag claimed by a cell type ends with the focus change, so the next moves do not go to it.
void CELGrid::focusInEvent(QFocusEvent* event) {
    typeOwnsDrag_ = false;
    hasFocus_ = true;
    // Not the base's handler: it draws the whole area again, where only the focus frame shows
    // the focus.
    event->accept();
    grid_->NotifyFocusGained(1);
    RedrawFocusFrame();
}

// The frame is removed before the control hears of the loss.
void CELGrid::focusOutEvent(QFocusEvent* event) {
    hasFocus_ = false;
    event->accept();
    RedrawFocusFrame();
    grid_->NotifyFocusLost(1);
}

// Without a known frame, the whole area repaints. Otherwise it repaints the frame with a pixel
// around it, then the current cell, which may have moved since the frame was drawn.
void CELGrid::RedrawFocusFrame() {
    // The focus shows only in the frame drawn inside the active cell.
    if (!focusRect_.isValid()) {
        update();
        return;
    }
    update(focusRect_.adjusted(-1, -1, 1, 1));
    const CELGridInfo& s = grid_->Info();
    if (s.currentColumn >= 0 && s.currentRow >= 0)
        RedrawCell(s.currentColumn, s.currentRow);
}

// Tips show only when cellTips is set, and only when GetCellTipText returns 1. tipColumn_ and
// tipRow_ record the cell last asked about, -2 when off every cell.
bool CELGrid::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (!grid_->Info().cellTips) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        int column, row;
        QRect rect;
        if (grid_->GetCellFromPoint(help->pos().x(), help->pos().y(), column, row, rect) != 0) {
            QToolTip::hideText();
            tipColumn_ = tipRow_ = -2;
            return true;
        }
        std::string text;
        if (grid_->GetCellTipText(column, row, 1, text) == 1)
            QToolTip::showText(help->globalPos(), ToDisplayText(text), this, rect);
        else
            QToolTip::hideText();
        tipColumn_ = column;
        tipRow_ = row;
        return true;
    }
    return QWidget::event(event);
}

// ---------------- headings ----------------

CELHeading::CELHeading(CELCtrl* grid, bool top) : QWidget(grid), grid_(grid), top_(top) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Tracking lets Hover run with no button down, so the edges that can be dragged are found
    // before a press.
    setMouseTracking(true);
    setObjectName(top ? "columnHeadings" : "rowHeadings");
}

namespace {

// Top of heading row hr (negative) in the top heading: the topmost heading row is at 0.
int HeadingRowTop(const CELGridInfo& s, int hr) {
    int y = 0;
    for (int k = s.HeadingRows(); k > -hr; --k)
        y += s.headingRowHeights[static_cast<std::size_t>(k - 1)];
    return y;
}

// The same sum for heading columns, with the leftmost one, -HeadingColumns(), at 0.
int HeadingColumnLeft(const CELGridInfo& s, int hc) {
    int x = 0;
    for (int k = s.HeadingColumns(); k > -hc; --k)
        x += s.headingColumnWidths[static_cast<std::size_t>(k - 1)];
    return x;
}

} // namespace

// A heading cell takes its column's x and width, or its row's y and height, from the data cell in
// row 0 or column 0. A heading index outside the stored ones gives a null rectangle.
QRect CELHeading::CellRect(int column, int row) const {
    const CELGridInfo& s = grid_->Info();
    if (top_) {
        if (row >= 0 || row < -s.HeadingRows())
            return QRect();
        int c = column, r = 0;
        QRect cellRect;
        grid_->GetCellRect(c, r, cellRect);
        const int y = HeadingRowTop(s, row);
        return QRect(cellRect.left(), y, cellRect.width(),
                     s.headingRowHeights[static_cast<std::size_t>(-row - 1)]);
    }
    if (column >= 0 || column < -s.HeadingColumns())
        return QRect();
    int c = 0, r = row;
    QRect cellRect;
    grid_->GetCellRect(c, r, cellRect);
    const int x = HeadingColumnLeft(s, column);
    return QRect(x, cellRect.top(), s.headingColumnWidths[static_cast<std::size_t>(-column - 1)],
                 cellRect.height());
}

// Returns -1 for a point beyond the last visible column. The walk stops once the summed widths
// pass the area's width.
int CELHeading::ColumnUnder(int x) const {
    const CELGridInfo& s = grid_->Info();
    int found = -1, sum = 0;
    ForVisible(s.columnCount, s.lockedColumns, s.leftColumn, [&](int c) {
        sum += s.ColumnWidth(c);
        if (x < sum) {
            found = c;
            return false;
        }
        return sum <= s.cellAreaWidth;
    });
    return found;
}

int CELHeading::RowUnder(int y) const {
    const CELGridInfo& s = grid_->Info();
    int found = -1, sum = 0;
    ForVisible(s.rowCount, s.lockedRows, s.topRow, [&](int r) {
        sum += s.RowHeight(r);
        if (y < sum) {
            found = r;
            return false;
        }
        return sum <= s.cellAreaHeight;
    });
    return found;
}

// Returns 0 and fills column, row and rect on a hit; on a miss it returns 1 and leaves them as
// they were.
int CELHeading::HitTest(const QPoint& pt, int& column, int& row, QRect& rect) const {
    const CELGridInfo& s = grid_->Info();
    if (top_) {
        const int c = ColumnUnder(pt.x());
        if (c < 0)
            return 1;
        for (int hr = -s.HeadingRows(); hr < 0; ++hr) {
            const QRect r = CellRect(c, hr);
            if (pt.y() >= r.top() && pt.y() <= r.bottom()) {
                column = c;
                row = hr;
                rect = r;
                return 0;
            }
        }
        return 1;
    }
    const int r = RowUnder(pt.y());
    if (r < 0)
        return 1;
    for (int hc = -s.HeadingColumns(); hc < 0; ++hc) {
        const QRect cr = CellRect(hc, r);
        if (pt.x() >= cr.left() && pt.x() <= cr.right()) {
            column = hc;
            row = r;
            rect = cr;
            return 0;
        }
    }
    return 1;
}

void CELHeading::paintEvent(QPaintEvent* /*event*/) {
    if (!grid_->IsPaintingEnabled())
        return;
    QPainter p(this);
    Draw(p);
}

// Each heading cell is drawn by its own cell type between save and restore, so a type's pen or
// font changes stay inside that cell. The section's background fills what the cells leave.
void CELHeading::Draw(QPainter& p) {
    CELGridInfo& s = grid_->Info();
    grid_->PrepareScreenDC(p, nullptr, top_ ? 2 : 3);
    p.setFont(s.defaultFont ? *s.defaultFont : grid_->font());
    const QColor back = ToQColor(grid_->GetSectionBackColour(top_ ? 2 : 3));
    CELCell cell;
    if (top_) {
        int right = 0;
        for (int hr = -s.HeadingRows(); hr < 0; ++hr) {
            const int y = HeadingRowTop(s, hr);
            const int h = s.headingRowHeights[static_cast<std::size_t>(-hr - 1)];
            int x = 0;
            ForVisible(s.columnCount, s.lockedColumns, s.leftColumn, [&](int c) {
                const int w = s.ColumnWidth(c);
                if (w > 0 && h > 0) {
                    grid_->FetchCell(c, hr, cell);
                    p.save();
                    grid_->GetCellTypeByNumber(cell.GetCellType())
                        ->Draw(p, QRect(x, y, w, h), c, hr, cell, 0, false);
                    p.restore();
                }
                x += w;
                return x <= s.cellAreaWidth;
            });
            right = std::max(right, x);
        }
        if (right < width())
            p.fillRect(right, 0, width() - right, height(), back);
        // HeadingRowTop at 0 is the sum of all heading row heights, the bottom of the last heading
        // row.
        const int bottom = HeadingRowTop(s, 0);
        if (bottom < height())
            p.fillRect(0, bottom, width(), height() - bottom, back);
        return;
    }
    int y = 0;
    ForVisible(s.rowCount, s.lockedRows, s.topRow, [&](int r) {
        const int h = s.RowHeight(r);
        for (int hc = -s.HeadingColumns(); hc < 0; ++hc) {
            const int x = HeadingColumnLeft(s, hc);
            const int w = s.headingColumnWidths[static_cast<std::size_t>(-hc - 1)];
            if (w > 0 && h > 0) {
                grid_->FetchCell(hc, r, cell);
                p.save();
                grid_->GetCellTypeByNumber(cell.GetCellType())
                    ->Draw(p, QRect(x, y, w, h), hc, r, cell, 0, false);
                p.restore();
            }
        }
        y += h;
        return y <= s.cellAreaHeight;
    });
    if (y < height())
        p.fillRect(0, y, width(), height() - y, back);
    const int right = HeadingColumnLeft(s, 0);
    if (right < width())
        p.fillRect(right, 0, width() - right, y, back);
}

// Looks for an edge within 3 pixels of the pointer that may be dragged. In the top heading, kind 0
// is a data column's width and kind 1 a heading row's height; in the side heading, kind 0 is a
// heading column's width and kind 1 a data row's height. target_ keeps the data index, or the
// negative heading index.
bool CELHeading::Hover(const QPoint& pt) {
    const CELGridInfo& s = grid_->Info();
    hovering_ = false;
    if (top_) {
        int x = 0;
        int found = -1;
        std::vector<int> order;
        ForVisible(s.columnCount, s.lockedColumns, s.leftColumn, [&](int c) {
            order.push_back(c);
            return true;
        });
        for (std::size_t i = 0; i < order.size(); ++i) {
            const int c = order[i];
            x += s.ColumnWidth(c);
            if (std::abs(pt.x() - x) <= 3) {
                found = c;
                // When the next column has width 0 its edge lies here too, and the edge goes to
                // it, so a hidden column can be dragged open again.
                if (i + 1 < order.size() && s.ColumnWidth(order[i + 1]) == 0)
                    found = order[i + 1];
                break;
            }
            if (x > s.cellAreaWidth + 3)
                break;
        }
        if (found >= 0 && grid_->AllowColumnSizing(found)) {
            hovering_ = true;
            hoverKind_ = 0;
            target_ = found;
        } else {
            for (int hr = -s.HeadingRows(); hr < 0; ++hr) {
                const int edge =
                    HeadingRowTop(s, hr) + s.headingRowHeights[static_cast<std::size_t>(-hr - 1)];
                if (std::abs(pt.y() - edge) <= 3 && grid_->AllowTopHeadingSizing()) {
                    hovering_ = true;
                    hoverKind_ = 1;
                    target_ = hr;
                    break;
                }
            }
        }
    } else {
        for (int hc = -s.HeadingColumns(); hc < 0 && !hovering_; ++hc) {
            const int edge =
                HeadingColumnLeft(s, hc) + s.headingColumnWidths[static_cast<std::size_t>(-hc - 1)];
            if (std::abs(pt.x() - edge) <= 3 && grid_->AllowSideHeadingSizing()) {
                hovering_ = true;
                hoverKind_ = 0;
                target_ = hc;
            }
        }
        if (!hovering_) {
            int y = 0, found = -1;
            std::vector<int> order;
            ForVisible(s.rowCount, s.lockedRows, s.topRow, [&](int r) {
                order.push_back(r);
                // The comma expression adds the row's height, then goes on while the sum stays
                // within the area plus the 3-pixel margin.
                return y += s.RowHeight(r), y <= s.cellAreaHeight + 3;
            });
            y = 0;
            for (std::size_t i = 0; i < order.size(); ++i) {
                y += s.RowHeight(order[i]);
                if (std::abs(pt.y() - y) <= 3) {
                    found = order[i];
                    if (i + 1 < order.size() && s.RowHeight(order[i + 1]) == 0)
                        found = order[i + 1];
                    break;
                }
            }
            if (found >= 0 && grid_->AllowRowSizing(found)) {
                hovering_ = true;
                hoverKind_ = 1;
                target_ = found;
                // Counts the rows above the pointer, rounded to the nearest: a default height of
                // 20 and y = 61 give (61 + 10) / 20 = 3.
                if (s.uniformHeights && s.defaultRowHeight > 0)
                    rowsAbove_ =
                        std::max(1, (pt.y() + s.defaultRowHeight / 2) / s.defaultRowHeight);
            }
        }
    }
    if (hovering_)
        setCursor((top_ == (hoverKind_ == 0)) ? Qt::SizeHorCursor : Qt::SizeVerCursor);
    else
        unsetCursor();
    return hovering_;
}

void CELHeading::mousePressEvent(QMouseEvent* event) {
    CELGridInfo& s = grid_->Info();
    const QPoint pt = event->position().toPoint();
    // A press on an edge starts a sizing drag. The start size and pointer are recorded, and for
    // heading rows or columns also the whole heading's size. Sizing a data column or row freezes
    // the cell area.
    if (event->button() == Qt::LeftButton && hovering_) {
        dragging_ = true;
        if (top_) {
            if (hoverKind_ == 0) {
                startSize_ = s.ColumnWidth(target_);
                startPos_ = pt.x();
            } else {
                startSize_ = s.headingRowHeights[static_cast<std::size_t>(-target_ - 1)];
                startPos_ = pt.y();
                startTotal_ = s.topHeadingHeight;
            }
        } else {
            if (hoverKind_ == 0) {
                startSize_ = s.headingColumnWidths[static_cast<std::size_t>(-target_ - 1)];
                startPos_ = pt.x();
                startTotal_ = s.sideHeadingWidth;
            } else {
                startSize_ = s.RowHeight(target_);
                startPos_ = pt.y();
            }
        }
        if (top_ == (hoverKind_ == 0))
            grid_->CellArea()->BeginSizing();
        return;
    }
    int column = -1, row = -1;
    QRect rect;
    const bool hit = HitTest(pt, column, row, rect) == 0;
    if (event->button() == Qt::LeftButton) {
        grid_->CellArea()->setFocus(Qt::MouseFocusReason);
        const int flags = FlagsOf(event->modifiers(), event->buttons());
        const ScopedFlags scoped(grid_, flags);
        // In the top heading, a click selects a whole column, rows 0 to the last; Ctrl keeps the
        // existing blocks. With Shift and an open block not starting at row 0, a new block starts
        // at that block's left column, so the stretch still covers full columns. The side heading
        // does the same for rows.
        if (s.blockSelection && hit) {
            selecting_ = true;
            CELBlockList& b = s.blocks;
            const bool shift = flags & kMkShift, ctrl = flags & kMkControl;
            if (top_) {
                const int lastRow = s.rowCount - 1;
                if (shift && b.IsOpen()) {
                    int l, t, r, bb;
                    b.OpenBlockRect(l, t, r, bb);
                    if (t != 0)
                        b.StartBlock(l, 0);
                } else {
                    // The move runs with block selection off; the block list is then set by the
                    // code below.
                    const int saved = s.blockSelection;
                    s.blockSelection = 0;
                    grid_->MoveActiveCell(column, 0);
                    s.blockSelection = saved;
                    if (!ctrl)
                        b.Empty();
                    b.StartBlock(column, 0);
                }
                b.Stretch(column, lastRow);
            } else {
                const int lastColumn = s.columnCount - 1;
                if (shift && b.IsOpen()) {
                    int l, t, r, bb;
                    b.OpenBlockRect(l, t, r, bb);
                    if (l != 0)
                        b.StartBlock(0, t);
                } else {
                    const int saved = s.blockSelection;
                    s.blockSelection = 0;
                    grid_->MoveActiveCell(0, row);
                    s.blockSelection = saved;
                    if (!ctrl)
                        b.Empty();
                    b.StartBlock(0, row);
                }
                b.Stretch(lastColumn, row);
            }
            int ac, ar;
            // The current cell becomes the anchor directly, without another move.
            if (b.Anchor(ac, ar) == 0) {
                s.currentColumn = ac;
                s.currentRow = ar;
            }
            grid_->RepaintAll();
        }
        if (hit) {
            const int processed =
                grid_->GetCellTypeOfCell(column, row)->OnLeftButton(column, row, 1, rect, pt);
            if (top_)
                grid_->NotifyTopHeadingLeftClick(column, row, 1, rect, pt, processed);
            else
                grid_->NotifySideHeadingLeftClick(column, row, 1, rect, pt, processed);
        }
    } else if (event->button() == Qt::RightButton && hit) {
        grid_->CellArea()->setFocus(Qt::MouseFocusReason);
        const int processed =
            grid_->GetCellTypeOfCell(column, row)->OnRightButton(column, row, 1, rect, pt);
        if (top_)
            grid_->NotifyTopHeadingRightClick(column, row, 1, rect, pt, processed);
        else
            grid_->NotifySideHeadingRightClick(column, row, 1, rect, pt, processed);
    }
}

// The pointer is held at the column's left edge or beyond. Width = start size + pointer - start
// position, so 75 from x 300 dragged to 330 gives 105. Visible rows' types, then the control, hear
// the new width before the column is resized. The marker is placed in the cell area's coordinates.
void CELHeading::SizeColumn(int px) {
    CELGridInfo& s = grid_->Info();
    int c = target_, r = 0;
    QRect cellRect;
    grid_->GetCellRect(c, r, cellRect);
    const int x = std::max(px, cellRect.left());
    int width = std::max(0, startSize_ + x - startPos_);
    int y = 0;
    ForVisible(s.rowCount, s.lockedRows, s.topRow, [&](int row) {
        grid_->GetCellTypeOfCell(target_, row)->NotifyColumnSizing(target_, row, width);
        y += s.RowHeight(row);
        return y <= s.cellAreaHeight;
    });
    grid_->NotifyColumnSizing(target_, width);
    grid_->ResizeColumn(target_, width);
    // The cells are repainted at the new width once the drag ends.
    CELGrid* area = grid_->CellArea();
    const int at = x + this->x() - area->x();
    area->MoveSizingMarker(QRect(at - 1, 0, 2, s.cellAreaHeight));
}

// With uniform heights, the pointer's y divided by the rows counted in Hover gives every row's
// height: y = 90 over 3 rows gives 30. Otherwise, the height is the start size plus the pointer's
// travel, at least 0.
void CELHeading::SizeRow(int py) {
    CELGridInfo& s = grid_->Info();
    int h;
    if (s.uniformHeights)
        h = std::max(1, py) / std::max(1, rowsAbove_);
    else
        h = std::max(0, startSize_ + py - startPos_);
    int x = 0;
    ForVisible(s.columnCount, s.lockedColumns, s.leftColumn, [&](int column) {
        grid_->GetCellTypeOfCell(column, target_)->NotifyRowSizing(column, target_, h);
        x += s.ColumnWidth(column);
        return x <= s.cellAreaWidth;
    });
    grid_->NotifyRowSizing(target_, h);
    grid_->SetRowHeight(target_, h);
    // The leftmost heading column takes what the others leave of the row-heading width.
    int others = 0;
    for (std::size_t k = 0; k + 1 < s.headingColumnWidths.size(); ++k)
        others += s.headingColumnWidths[k];
    s.headingColumnWidths.back() = std::max(0, s.sideHeadingWidth - others);
    CELGrid* area = grid_->CellArea();
    const int at = py + this->y() - area->y();
    area->MoveSizingMarker(QRect(0, at - 1, s.cellAreaWidth, 2));
}

// Tells the cell types and the control the final size. With uniform heights, only the visible rows
// hear of a column width; otherwise every row does.
void CELHeading::EndSizing() {
    CELGridInfo& s = grid_->Info();
    if (top_) {
        int width = s.ColumnWidth(target_);
        const int before = width;
        auto tell = [&](int row) {
            grid_->GetCellTypeOfCell(target_, row)->NotifyColumnSized(target_, row, width);
        };
        // Every row hears of the new width; with uniform heights only the visible ones.
        if (s.uniformHeights) {
            int y = 0;
            ForVisible(s.rowCount, s.lockedRows, s.topRow, [&](int row) {
                tell(row);
                y += s.RowHeight(row);
                return y <= s.cellAreaHeight;
            });
        } else {
            for (int row = 0; row < s.rowCount; ++row)
                tell(row);
        }
        grid_->NotifyColumnSized(target_, width);
        // width can change through the notices; a changed value is applied once more.
        if (width != before)
            grid_->ResizeColumn(target_, width);
    } else {
        int h = s.RowHeight(target_);
        int x = 0;
        ForVisible(s.columnCount, s.lockedColumns, s.leftColumn, [&](int column) {
            grid_->GetCellTypeOfCell(column, target_)->NotifyRowSized(column, target_, h);
            x += s.ColumnWidth(column);
            return x <= s.cellAreaWidth;
        });
        grid_->NotifyRowSized(target_, h);
        grid_->SetRowHeight(target_, h);
    }
    grid_->CellArea()->EndSizing();
}

void CELHeading::mouseMoveEvent(QMouseEvent* event) {
    CELGridInfo& s = grid_->Info();
    const QPoint pt = event->position().toPoint();
    if (dragging_) {
        // Data column and row sizing go through SizeColumn and SizeRow. Heading rows and columns
        // change here, with the whole heading's size kept at 1024 at most, and then the parts are
        // laid out again.
        if (top_ && hoverKind_ == 0) {
            SizeColumn(pt.x());
            return;
        }
        if (!top_ && hoverKind_ == 1) {
            SizeRow(pt.y());
            return;
        }
        if (top_) {
            const int delta = pt.y() - startPos_;
            const int h = std::max(0, startSize_ + delta);
            int total = std::max(0, startTotal_ + delta);
            grid_->NotifyTopHeadingSizing(total);
            s.headingRowHeights[static_cast<std::size_t>(-target_ - 1)] = h;
            s.topHeadingHeight = std::min(total, 1024);
        } else {
            const int delta = pt.x() - startPos_;
            const int w = std::max(0, startSize_ + delta);
            int total = std::max(0, startTotal_ + delta);
            grid_->NotifySideHeadingSizing(total);
            s.headingColumnWidths[static_cast<std::size_t>(-target_ - 1)] = w;
            s.sideHeadingWidth = std::min(total, 1024);
        }
        grid_->RelayoutChildren();
        return;
    }
    // A heading selection follows the pointer along the heading while the left button is down.
    if (selecting_ && (event->buttons() & Qt::LeftButton)) {
        if (top_) {
            const int c = ColumnUnder(pt.x());
            if (c >= 0)
                s.blocks.Stretch(c, s.rowCount - 1);
        } else {
            const int r = RowUnder(pt.y());
            if (r >= 0)
                s.blocks.Stretch(s.columnCount - 1, r);
        }
        grid_->RepaintAll();
        return;
    }
    // Hover runs only with no button down, so the cursor and target_ cannot change during a press.
    if (!(event->buttons() & (Qt::LeftButton | Qt::RightButton)))
        Hover(pt);
}

void CELHeading::mouseReleaseEvent(QMouseEvent* event) {
    CELGridInfo& s = grid_->Info();
    const QPoint pt = event->position().toPoint();
    if (dragging_ && event->button() == Qt::LeftButton) {
        dragging_ = false;
        // Data sizing finishes through EndSizing; heading sizing only sends the final total.
        if (top_ == (hoverKind_ == 0)) {
            EndSizing();
        } else if (top_) {
            int total = s.topHeadingHeight;
            grid_->NotifyTopHeadingSized(total);
        } else {
            int total = s.sideHeadingWidth;
            grid_->NotifySideHeadingSized(total);
        }
        grid_->RelayoutChildren();
        grid_->RepaintAll();
        return;
    }
    int column = -1, row = -1;
    QRect rect;
    const bool hit = HitTest(pt, column, row, rect) == 0;
    if (event->button() == Qt::LeftButton) {
        // The far end of the selected column or row becomes the target, the corner that the arrow
        // keys move from.
        if (selecting_) {
            selecting_ = false;
            if (top_) {
                const int c = ColumnUnder(pt.x());
                if (c >= 0) {
                    s.targetColumn = c;
                    s.targetRow = s.rowCount - 1;
                }
            } else {
                const int r = RowUnder(pt.y());
                if (r >= 0) {
                    s.targetColumn = s.columnCount - 1;
                    s.targetRow = r;
                }
            }
        }
        if (hit) {
            const int processed =
                grid_->GetCellTypeOfCell(column, row)->OnLeftButton(column, row, 0, rect, pt);
            if (top_)
                grid_->NotifyTopHeadingLeftClick(column, row, 0, rect, pt, processed);
            else
                grid_->NotifySideHeadingLeftClick(column, row, 0, rect, pt, processed);
        }
    } else if (event->button() == Qt::RightButton && hit) {
        const int processed =
            grid_->GetCellTypeOfCell(column, row)->OnRightButton(column, row, 0, rect, pt);
        if (top_)
            grid_->NotifyTopHeadingRightClick(column, row, 0, rect, pt, processed);
        else
            grid_->NotifySideHeadingRightClick(column, row, 0, rect, pt, processed);
    }
}

void CELHeading::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    // A double click on a column edge in the top heading fits that column's width; other edges do
    // nothing.
    if (hovering_) {
        if (top_ && hoverKind_ == 0) {
            grid_->FitColumnWidths(target_, target_, 20, 1);
            grid_->RepaintAll();
        }
        return;
    }
    int column = -1, row = -1;
    QRect rect;
    if (HitTest(pt, column, row, rect) != 0)
        return;
    const int processed =
        grid_->GetCellTypeOfCell(column, row)->OnDoubleClick(column, row, rect, pt);
    if (top_)
        grid_->NotifyTopHeadingDoubleClick(column, row, rect, pt, processed);
    else
        grid_->NotifySideHeadingDoubleClick(column, row, rect, pt, processed);
}

// ---------------- corner ----------------

CELCnrBtn::CELCnrBtn(CELCtrl* grid) : QWidget(grid), grid_(grid) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setObjectName("corner");
}

// The corner is drawn by the cell type of cell (-1, -1), with the top heading's drawing setup.
void CELCnrBtn::paintEvent(QPaintEvent* /*event*/) {
    if (!grid_->IsPaintingEnabled())
        return;
    QPainter p(this);
    grid_->PrepareScreenDC(p, nullptr, 2);
    const CELGridInfo& s = grid_->Info();
    p.setFont(s.defaultFont ? *s.defaultFont : grid_->font());
    CELCell cell;
    grid_->FetchCell(-1, -1, cell);
    grid_->GetCellTypeByNumber(cell.GetCellType())->Draw(p, rect(), -1, -1, cell, 0, false);
}

void CELCnrBtn::mousePressEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        // A press on a sizing edge starts a drag, and no click is reported for it.
        if (sizingWidth_ || sizingHeight_) {
            dragging_ = true;
            return;
        }
        grid_->NotifyCornerLeftClick(1, rect(), pt, 0);
    } else if (event->button() == Qt::RightButton) {
        grid_->NotifyCornerRightClick(1, rect(), pt, 0);
        // After the notice, the right button opens the popup menu at the pointer's screen
        // position.
        grid_->StartPopupMenu(-1, -1, mapToGlobal(pt), 4);
    }
}

void CELCnrBtn::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        if (dragging_) {
            dragging_ = false;
            return;
        }
        grid_->NotifyCornerLeftClick(0, rect(), pt, 0);
    } else if (event->button() == Qt::RightButton) {
        grid_->NotifyCornerRightClick(0, rect(), pt, 0);
    }
}

void CELCnrBtn::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        grid_->NotifyCornerDoubleClick(rect(), event->position().toPoint(), 0);
}

void CELCnrBtn::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pt = event->position().toPoint();
    // While dragging, the pointer's x becomes the row heading width, or its y the column heading
    // height.
    if (dragging_) {
        if (sizingWidth_) {
            int w = std::max(0, pt.x());
            grid_->NotifySideHeadingSizing(w);
            grid_->SetRowHeadingWidth(w);
        } else {
            int h = std::max(0, pt.y());
            grid_->NotifyTopHeadingSizing(h);
            grid_->SetColumnHeadingHeight(h);
        }
        return;
    }
    if (event->buttons() != Qt::NoButton)
        return;
    sizingWidth_ = sizingHeight_ = false;
    // Edge detection runs only with no button down. Within 4 pixels of the right edge means width
    // sizing; otherwise, within 4 pixels of the bottom means height sizing.
    if (grid_->Info().cornerSizing > 0) {
        if (width() - 1 - pt.x() < 4 && grid_->AllowSideHeadingSizing())
            sizingWidth_ = true;
        else if (height() - 1 - pt.y() < 4 && grid_->AllowTopHeadingSizing())
            sizingHeight_ = true;
    }
    if (sizingWidth_)
        setCursor(Qt::SizeHorCursor);
    else if (sizingHeight_)
        setCursor(Qt::SizeVerCursor);
    else
        unsetCursor();
}

// ---------------- scroll bars ----------------

CELVScroll::CELVScroll(CELCtrl* grid) : QScrollBar(Qt::Vertical, grid), grid_(grid) {
    setObjectName("verticalScrollBar");
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, &CELVScroll::OnAction);
    connect(this, &QAbstractSlider::sliderReleased, this, &CELVScroll::OnReleased);
}

// UpdateRange recomputes only when one of these seen values differs from the info, and the reset
// values make that happen on its next call.
void CELVScroll::Reset() {
    seenLastTop_ = seenStyle_ = seenLocked_ = -2;
}

void CELVScroll::UpdateRange() {
    const CELGridInfo& s = grid_->Info();
    if (s.lastTopRow != seenLastTop_ || s.vScrollStyle != seenStyle_ ||
        s.lockedRows != seenLocked_) {
        seenLastTop_ = s.lastTopRow;
        seenStyle_ = s.vScrollStyle;
        seenLocked_ = s.lockedRows;
        const QSignalBlocker block(this);
        // Past 1000 last top rows, the bar keeps 1000 positions and scales: with a last top row of
        // 5000, toRows_ is 5, so position 200 shows row 1000 and row 1000 shows as position 200.
        if (s.lastTopRow > 1000) {
            setRange(s.lockedRows, 1000);
            setPageStep(1);
            toRows_ = s.lastTopRow / 1000.0;
            toPositions_ = 1000.0 / s.lastTopRow;
        } else {
            // The page is the number of rows of default height that fit in the area: 400 / 20
            // gives 20.
            const int page = s.defaultRowHeight > 0 ? s.cellAreaHeight / s.defaultRowHeight : 0;
            // The thumb's last position is the last top row; the page covers the rest.
            setRange(s.lockedRows, std::max(s.lockedRows, s.lastTopRow));
            setPageStep(std::max(1, page));
            toRows_ = toPositions_ = 1.0;
        }
    }
    Sync();
}

void CELVScroll::Sync() {
    const QSignalBlocker block(this);
    const CELGridInfo& s = grid_->Info();
    // While the thumb is held, its position is left to the pointer, except in style 1, where the
    // grid scrolls along with it.
    if (!isSliderDown() || s.vScrollStyle == 1)
        setSliderPosition(static_cast<int>(s.topRow * toPositions_));
}

// Clicks on the bar give the cell area the focus. mouseState 4 marks the scroll as coming from a
// scroll bar while the control moves.
void CELVScroll::OnAction(int action) {
    CELGridInfo& s = grid_->Info();
    if (!grid_->CellArea()->hasFocus())
        grid_->CellArea()->setFocus();
    s.mouseState = 4;
    switch (action) {
    case SliderSingleStepSub:
        grid_->ScrollRowsBy(0);
        break;
    case SliderSingleStepAdd:
        grid_->ScrollRowsBy(1);
        break;
    case SliderPageStepSub:
        grid_->ScrollRowsBy(2);
        break;
    case SliderPageStepAdd:
        grid_->ScrollRowsBy(3);
        break;
    case SliderToMinimum:
        grid_->ScrollRowsBy(4);
        break;
    case SliderToMaximum:
        grid_->ScrollRowsBy(5);
        break;
    case SliderMove:
        if (s.vScrollStyle == 1)
            grid_->SetTopRow(static_cast<int>((sliderPosition() & 0xFFFF) * toRows_));
        s.mouseState = 0;
        return; // the thumb stays where it is dragged
    default:
        break;
    }
    s.mouseState = 0;
    Sync();
}

void CELVScroll::OnReleased() {
    grid_->Info().mouseState = 4;
    grid_->SetTopRow(static_cast<int>((sliderPosition() & 0xFFFF) * toRows_));
    grid_->Info().mouseState = 0;
    Sync();
}

CELHScroll::CELHScroll(CELCtrl* grid) : QScrollBar(Qt::Horizontal, grid), grid_(grid) {
    setObjectName("horizontalScrollBar");
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractSlider::actionTriggered, this, &CELHScroll::OnAction);
    connect(this, &QAbstractSlider::sliderReleased, this, &CELHScroll::OnReleased);
}

void CELHScroll::Reset() {
    seenLastLeft_ = seenLocked_ = -1;
}

void CELHScroll::UpdateRange() {
    const CELGridInfo& s = grid_->Info();
    // The range counts scrolled columns only: position 0 means leftColumn equals lockedColumns.
    // The page is the columns of default width that fit right of the locked ones: (600 - 100) / 75
    // gives 6.
    if (s.lastLeftColumn != seenLastLeft_ || s.lockedColumns != seenLocked_) {
        seenLastLeft_ = s.lastLeftColumn;
        seenLocked_ = s.lockedColumns;
        const int page =
            s.defaultColumnWidth > 0 ? (s.cellAreaWidth - s.lockedWidth) / s.defaultColumnWidth : 0;
        const QSignalBlocker block(this);
        setRange(0, std::max(0, s.lastLeftColumn - s.lockedColumns));
        setPageStep(std::max(1, page));
    }
    Sync();
}

void CELHScroll::Sync() {
    const QSignalBlocker block(this);
    const CELGridInfo& s = grid_->Info();
    if (!isSliderDown() || s.hScrollStyle == 1)
        setSliderPosition(s.leftColumn - s.lockedColumns);
}

void CELHScroll::OnAction(int action) {
    CELGridInfo& s = grid_->Info();
    if (!grid_->CellArea()->hasFocus())
        grid_->CellArea()->setFocus();
    s.mouseState = 4;
    switch (action) {
    case SliderSingleStepSub:
        grid_->ScrollColumnsBy(0);
        break;
    case SliderSingleStepAdd:
        grid_->ScrollColumnsBy(1);
        break;
    case SliderPageStepSub:
        grid_->ScrollColumnsBy(2);
        break;
    case SliderPageStepAdd:
        grid_->ScrollColumnsBy(3);
        break;
    case SliderToMinimum:
        grid_->ScrollColumnsBy(4);
        break;
    case SliderToMaximum:
        grid_->ScrollColumnsBy(5);
        break;
    case SliderMove:
        if (s.hScrollStyle == 1)
            grid_->SetLeftColumn(s.lockedColumns + (sliderPosition() & 0xFFFF));
        s.mouseState = 0;
        return;
    default:
        break;
    }
    s.mouseState = 0;
    Sync();
}

void CELHScroll::OnReleased() {
    CELGridInfo& s = grid_->Info();
    s.mouseState = 4;
    grid_->SetLeftColumn(s.lockedColumns + (sliderPosition() & 0xFFFF));
    s.mouseState = 0;
    Sync();
}

// ---------------- in-place editor ----------------

CELEdit::CELEdit(CELCtrl* grid, QWidget* parent) : PlainTextEdit(parent), grid_(grid) {
    // No frame and no scroll bars: the editor fits over the cell, wraps at its width, and grows
    // through Grow after each text change.
    setObjectName("cellEditor");
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(false);
    document()->setDocumentMargin(1);
    connect(this, &QPlainTextEdit::textChanged, this, &CELEdit::Grow);
}

std::string CELEdit::Text() const {
    return platform::qt::FromQString(toPlainText());
}

// With signals blocked, Grow does not run for text set by the program.
void CELEdit::SetText(const std::string& text) {
    const QSignalBlocker block(this);
    setPlainText(ToDisplayText(text));
}

// Resets the per-edit state, shows the editor over the cell and selects the whole text, so the
// first key typed replaces it. initialHeight records the starting height that Up and Down check.
void CELEdit::Begin(const QRect& rect, QWidget* parent, const QFont* font) {
    if (parentWidget() != parent)
        setParent(parent);
    setFont(font ? *font : grid_->font());
    startRect_ = rect;
    setGeometry(rect);
    finishQueued_ = false;
    keepPlace_ = false;
    cancelled = false;
    continueEdit = false;
    lastKey = 0;
    show();
    raise();
    platform::qt::ActivateWithinProgram(*this);
    setFocus(Qt::OtherFocusReason);
    initialHeight = currentHeight = rect.height();
    selectAll();
    ensureCursorVisible();
}

void CELEdit::focusInEvent(QFocusEvent* event) {
    PlainTextEdit::focusInEvent(event);
    // A popup coming back leaves the selection and the edit state as they were.
    if (event->reason() == Qt::PopupFocusReason)
        return;
    initialHeight = currentHeight = height();
    cancelled = false;
    continueEdit = false;
    // Back from the box that said what became of a paste: the edit goes on where it was, and
    // the next key does not replace the whole text.
    if (std::exchange(keepPlace_, false))
        return;
    selectAll();
    ensureCursorVisible();
}

// The finish is queued once and runs after the focus change has completed.
void CELEdit::focusOutEvent(QFocusEvent* event) {
    PlainTextEdit::focusOutEvent(event);
    // A popup (a context menu, a completer) taking the focus does not end the edit, nor does the
    // box that says a paste was cut.
    if (event->reason() == Qt::PopupFocusReason || telling_ || !isVisible() || !grid_->IsEditing())
        return;
    // A box the owner shows while it answers for the text takes the focus: no end of its own.
    if (grid_->InFinish())
        return;
    if (!finishQueued_) {
        finishQueued_ = true;
        QMetaObject::invokeMethod(this, &CELEdit::RunFinish, Qt::QueuedConnection);
    }
}

// Characters still allowed, counting the selection as already gone; characterCount includes the
// document's closing paragraph separator, hence the - 1.
qsizetype CELEdit::Room() const {
    const QTextCursor cursor = textCursor();
    const qsizetype kept =
        document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    return std::max<qsizetype>(0, CELCtrl::kMaxCellText - kept);
}

// Pasted text that fits goes in as usual. Longer text is cut to the room left and a message box
// says so.
void CELEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) {
        PlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = source->text();
    const qsizetype room = Room();
    if (text.size() <= room) {
        PlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Only what the cell takes is laid out: the editor lays out its whole text at each change.
    // A cell full already (or holding more, as read from a file) takes nothing.
    if (room > 0) {
        insertPlainText(text.left(room));
        ensureCursorVisible();
    }
    // keepPlace_ stops the focus-in after the box from selecting everything; telling_ stops the
    // focus-out the box causes from finishing the edit.
    keepPlace_ = true;
    telling_ = true;
    platform::ShowMessage(room > 0 ? CELCtrl::kCutPasteMessage : CELCtrl::kNoRoomPasteMessage,
                          platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
    telling_ = false;
    if (isVisible() && grid_->IsEditing() && grid_->Editor() == this)
        setFocus(Qt::OtherFocusReason);
    // With the focus back (or never gone), the next focus-in is another one's.
    if (hasFocus())
        keepPlace_ = false;
}

// Moving the focus to the cell area causes a focus-out as well; finishQueued_ keeps that from
// queuing a second finish.
void CELEdit::End(int key) {
    lastKey = key;
    if (!finishQueued_) {
        finishQueued_ = true;
        QMetaObject::invokeMethod(this, &CELEdit::RunFinish, Qt::QueuedConnection);
    }
    grid_->CellArea()->setFocus(Qt::OtherFocusReason);
}

// Does nothing when FinishNow has already run or this editor is no longer editing. An answer of 0
// keeps the edit open: the cell becomes active again and the editor takes the focus back.
void CELEdit::RunFinish() {
    if (!finishQueued_)
        return;
    finishQueued_ = false;
    if (!grid_->IsEditing() || grid_->Editor() != this)
        return;
    const int column = grid_->GetEditColumn(), row = grid_->GetEditRow();
    grid_->SetFinishingKey(lastKey);
    int answer;
    if (lastKey == VK_RETURN) {
        // The owner's continuation asks whether Enter is down: it is, for this finish.
        const platform::qt::ScopedKeyDown enter(VK_RETURN);
        answer = grid_->FinishEdit(Text(), cancelled, continueEdit, nextColumn, nextRow);
    } else {
        answer = grid_->FinishEdit(Text(), cancelled, continueEdit, nextColumn, nextRow);
    }
    grid_->SetFinishingKey(0);
    // The same for a box shown while it ran: this text has had its answer.
    finishQueued_ = false;
    if (answer == 0) {
        grid_->MoveActiveCell(column, row);
        show();
        setFocus(Qt::OtherFocusReason);
    }
}

// Finishes at once as if Enter were pressed, staying on the same cell. Returns true when this
// editor was not editing; otherwise it is false only when the control reports the finish refused.
bool CELEdit::FinishNow() {
    finishQueued_ = false;
    if (!grid_->IsEditing() || grid_->Editor() != this)
        return true;
    const int column = grid_->GetEditColumn(), row = grid_->GetEditRow();
    grid_->SetFinishingKey(VK_RETURN);
    const int answer = grid_->FinishEdit(Text(), cancelled, false, column, row);
    grid_->SetFinishingKey(0);
    // A box the owner showed took the focus from the editor, which queued this finish again.
    finishQueued_ = false;
    if (answer == 0) {
        show();
        setFocus(Qt::OtherFocusReason);
    }
    return !grid_->LastFinishRefused();
}

void CELEdit::keyPressEvent(QKeyEvent* event) {
    const int column = grid_->GetEditColumn(), row = grid_->GetEditRow();
    switch (event->key()) {
    // Tab and Shift+Tab end the edit toward the cell left or right. Enter ends it and goes on
    // editing in the next column. Escape cancels. Up and Down leave the edit only while the editor
    // has not grown; once it has, they move within its lines.
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        const bool back =
            event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        continueEdit = false;
        nextColumn = column + (back ? -1 : 1);
        nextRow = row;
        End(0x09);
        return;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        continueEdit = true;
        nextColumn = column + 1;
        nextRow = row;
        End(0x0D);
        return;
    case Qt::Key_Escape:
        cancelled = true;
        End(0x1B);
        return;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (height() <= initialHeight) {
            continueEdit = true;
            nextColumn = column;
            nextRow = row + (event->key() == Qt::Key_Up ? -1 : 1);
            End(event->key() == Qt::Key_Up ? 0x26 : 0x28);
            return;
        }
        break;
    default:
        break;
    }
    // A key with Ctrl or Meta is a command (Ctrl+V), whatever text the platform gives it; Ctrl
    // with Alt is AltGr where a keyboard types with it.
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool command =
        (mods & Qt::MetaModifier) || ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier));
    const QString text = command ? QString() : event->text();
    // Printable text is refused once the cell is full. Its first cp1252 byte, or '?' when it has
    // none, goes past both the data source and the control, and either can refuse it. When they
    // change the character, a positive result is inserted in its place, and 0 or below drops the
    // key.
    if (!text.isEmpty() && text[0].isPrint()) {
        if (Room() < text.size())
            return; // the cell is full: typing stops, as a limited field's does
        const std::string bytes = platform::Utf8ToCp1252(text.toStdString());
        int ch = bytes.empty() ? '?' : static_cast<unsigned char>(bytes[0]);
        const int original = ch;
        CELDataSource* source = grid_->GetDataSource();
        if (source->AllowEditKey(column, row, this, ch) == 0 ||
            !grid_->AllowEditKey(column, row, this, ch))
            return;
        if (ch != original) {
            if (ch > 0)
                insertPlainText(ToDisplayText(std::string(1, static_cast<char>(ch))));
            return;
        }
    }
    PlainTextEdit::keyPressEvent(event);
}

// Measures the text plus a little slack, wrapped to the room right of the cell, and keeps the
// start size as the least. Over the cell area, the size snaps to the edges of the cells under the
// far corner. It never reaches past the parent. For example, a cell 75 wide at x 150 in a parent
// 600 wide may grow to 450.
void CELEdit::Grow() {
    if (!autoSize || !isVisible() || !parentWidget())
        return;
    const QFontMetrics fm(font());
    const QString probe = toPlainText() + " X X";
    const int limitRight = parentWidget()->width();
    const int available = std::max(startRect_.width(), limitRight - startRect_.left());
    const QRect need = fm.boundingRect(QRect(0, 0, available - 4, 10000), Qt::TextWordWrap, probe);
    int width = std::max(startRect_.width(), need.width() + 4);
    int height = std::max(startRect_.height(), need.height() + 4);
    // Grow to whole cells of the cell area where it is the parent.
    if (parentWidget() == grid_->CellArea()) {
        int column, row;
        QRect cell;
        if (grid_->GetCellFromPoint(startRect_.left() + width - 1, startRect_.top(), column, row,
                                    cell) == 0)
            width = cell.right() - startRect_.left();
        if (grid_->GetCellFromPoint(startRect_.left(), startRect_.top() + height - 1, column, row,
                                    cell) == 0)
            height = cell.bottom() - startRect_.top();
    }
    width = std::min(std::max(width, startRect_.width()), limitRight - startRect_.left());
    height = std::min(std::max(height, startRect_.height()),
                      parentWidget()->height() - startRect_.top());
    resize(width, height);
    currentHeight = height;
}

// ---------------- find dialog ----------------

CELFindDialog::CELFindDialog(CELCtrl* grid, bool replaceMode) : QDialog(grid), grid_(grid) {
    // Replace mode adds the replace field and its two buttons but has no direction, so it always
    // searches down. The dialog is modeless and deleted when closed.
    setObjectName(replaceMode ? "findReplaceDialog" : "findDialog");
    setWindowTitle(replaceMode ? "Replace" : "Find");
    // Left alone it would show the icon of the table's window, its parent.
    if (!QApplication::windowIcon().isNull())
        setWindowIcon(QApplication::windowIcon());
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QHBoxLayout(this);
    auto* left = new QGridLayout;
    auto* findLabel = new QLabel("Fi&nd what:", this);
    findEdit = new QLineEdit(this);
    findEdit->setObjectName("findText");
    findLabel->setBuddy(findEdit);
    left->addWidget(findLabel, 0, 0);
    left->addWidget(findEdit, 0, 1);
    if (replaceMode) {
        auto* replaceLabel = new QLabel("Re&place with:", this);
        replaceEdit = new QLineEdit(this);
        replaceEdit->setObjectName("replaceText");
        replaceLabel->setBuddy(replaceEdit);
        left->addWidget(replaceLabel, 1, 0);
        left->addWidget(replaceEdit, 1, 1);
    }
    wholeCell = new QCheckBox("Match &entire cell text", this);
    wholeCell->setObjectName("wholeCell");
    matchCase = new QCheckBox("Match &case", this);
    matchCase->setObjectName("matchCase");
    auto* options = new QVBoxLayout;
    options->addWidget(wholeCell);
    options->addWidget(matchCase);
    auto* lower = new QHBoxLayout;
    lower->addLayout(options);
    if (!replaceMode) {
        auto* direction = new QGroupBox("Direction", this);
        auto* dl = new QHBoxLayout(direction);
        up = new QRadioButton("&Up", direction);
        up->setObjectName("up");
        down = new QRadioButton("&Down", direction);
        down->setObjectName("down");
        down->setChecked(true);
        dl->addWidget(up);
        dl->addWidget(down);
        lower->addWidget(direction);
    }
    left->addLayout(lower, 2, 0, 1, 2);
    layout->addLayout(left);
    auto* buttons = new QVBoxLayout;
    findNext = new QPushButton("&Find Next", this);
    findNext->setObjectName("findNext");
    findNext->setDefault(true);
    buttons->addWidget(findNext);
    connect(findNext, &QPushButton::clicked, this, [this] { Request(0); });
    if (replaceMode) {
        replace = new QPushButton("&Replace", this);
        replace->setObjectName("replace");
        replaceAll = new QPushButton("Replace &All", this);
        replaceAll->setObjectName("replaceAll");
        buttons->addWidget(replace);
        buttons->addWidget(replaceAll);
        connect(replace, &QPushButton::clicked, this, [this] { Request(1); });
        connect(replaceAll, &QPushButton::clicked, this, [this] { Request(2); });
    }
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("cancel");
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
}

// Find Next, Replace and Replace All send 0, 1 and 2, which become the control's FindAction
// values.
void CELFindDialog::Request(int action) {
    const std::string find = platform::qt::FromQString(findEdit->text());
    const std::string with =
        replaceEdit ? platform::qt::FromQString(replaceEdit->text()) : std::string();
    const bool goingDown = down ? down->isChecked() : true;
    grid_->HandleFind(find, with, matchCase->isChecked(), wholeCell->isChecked(), goingDown,
                      action == 0   ? CELCtrl::FindAction::FindNext
                      : action == 1 ? CELCtrl::FindAction::ReplaceCurrent
                                    : CELCtrl::FindAction::ReplaceAll);
}

void CELFindDialog::closeEvent(QCloseEvent* event) {
    // closed_ makes the control hear of the close only once, whether the window is closed or
    // Cancel or Escape rejects it, or both happen.
    if (!closed_) {
        closed_ = true;
        grid_->FindDialogClosed();
    }
    QDialog::closeEvent(event);
}

void CELFindDialog::reject() {
    if (!closed_) {
        closed_ = true;
        grid_->FindDialogClosed();
    }
    QDialog::reject();
}
