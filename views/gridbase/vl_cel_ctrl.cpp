/*
 * Gives the program's grids a shared look and behaviour, and prints them. NotifyGridCreated sets
 * the base font, scroll styles and cell tips, and the heading, cell and key notifications move the
 * active cell, select rows or open a popup through TrackGridPopup. Derived grids supply the menu
 * through BuildPopupMenu and OnUpdatePopupCommand. Sorting goes through CompareCells. Printing
 * runs from PrintGridCommand to PrintGrid or PrintRange, which paginates, renders each page and
 * adds a header and footer row with PrintHeaderText. SetCellTipsOnCreate must come before
 * creation, and SetPrintServices before any print.
 */
#include "views/gridbase/vl_cel_ctrl.h"

#include "controls/commandbars/view_popup.h"
#include "controls/grid/cel_parts.h"
#include "platform/english_date.h"
#include "platform/qt/fonts.h"
#include "platform/qt/gdi.h"
#include "platform/qt/print_pages.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/qt/virtual_keys.h"
#include "platform/ui_services.h"
#include "views/gridbase/print_services.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPrinter>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

using platform::qt::ToQString;

namespace {

// AllowEditContinue reads this key's state; a negative state counts as held.
constexpr int kVkReturn = 0x0D;

// Missing cells and cells without text go last in either direction; numbers compare by value
// under the numeric rule, everything else as text.
int CompareCells(const CELCell* first, const CELCell* second, int flags, bool numeric) {
    if (!first)
        return second ? 1 : 0;
    if (!second)
        return -1;
    // Bit 2 of flags reverses the order by swapping the operands. The swap comes after the
    // missing-cell checks, so missing cells stay last either way.
    if (flags & 2)
        std::swap(first, second);
    const char* a = first->GetValueText();
    const char* b = second->GetValueText();
    if (numeric) {
        // Only the first operand's kind, after any swap, decides whether both compare as numbers.
        const int kind = first->GetValueKind();
        if (kind == 1 && !a && !b)
            return 0;
        if (kind == 2 || kind == 3 || kind == 5) {
            const double x = first->GetValueNumber(), y = second->GetValueNumber();
            // Under the numeric rule, 9 sorts before 10 (-1). Compared as text, strcmp puts "10"
            // first because '1' is below '9'.
            return x < y ? -1 : (x > y ? 1 : 0);
        }
    }
    if (!a)
        return 1;
    if (!b)
        return -1;
    // A byte-wise comparison, so case matters; the result is folded to -1, 0 or 1.
    const int c = std::strcmp(a, b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace

QFont PrintHeaderFont(const QPaintDevice& device) {
    platform::qt::LogFont logFont;
    logFont.faceName = QStringLiteral("Arial");
    // 10 points on the device.
    logFont.height = -((10 * device.logicalDpiY() + 36) / 72);
    logFont.weight = 300;
    return platform::qt::FontFromLogFont(logFont);
}

std::string PrintDateText() {
    return platform::EnglishDateNow("%A, %B %d, %Y, %H:%M");
}

VLCELCtrl::VLCELCtrl(QWidget* parent) : CELCtrl(parent) {
    // The base built its headings on its own section colour; these grids' headings lie on white.
    RecreatePens();
}

VLCELCtrl::~VLCELCtrl() {
    // Members are destroyed after this body runs, so the grid's pointer to baseFont_ is cleared
    // before that font is freed.
    SetBaseFont(nullptr);
}

void VLCELCtrl::NotifyGridCreated() {
    platform::qt::LogFont logFont;
    logFont.faceName = QStringLiteral("Arial");
    logFont.height = 16;
    logFont.weight = 400;
    // The grid is handed only a pointer, so the font lives in baseFont_ for as long as the grid.
    // cellTips_ is read here only, which is why it must be set beforehand.
    baseFont_ = std::make_unique<QFont>(platform::qt::FontFromLogFont(logFont));
    SetBaseFont(baseFont_.get());
    SetHorizontalScrollStyle(1);
    SetVerticalScrollStyle(1);
    EnableTextOverflow(false);
    EnableCellTips(cellTips_);
    EnableBlockSelection(1);
    EnablePainting(true);
}

void VLCELCtrl::SelectWholeRow(int row) {
    // The upper bound excludes the last row. The old block is cleared and repainted before the new
    // row is selected across all columns, with the active cell at column 0.
    if (row < 0 || row >= GetRowCount() - 1)
        return;
    ClearBlockSelection();
    RepaintAll();
    MoveActiveCell(0, row);
    SelectBlock(0, row, GetColumnCount() - 1, row);
}

void VLCELCtrl::NotifySideHeadingLeftClick(int, int row, int down, const QRect&, const QPoint&,
                                           int) {
    if (down)
        SelectWholeRow(row);
}

void VLCELCtrl::NotifySideHeadingRightClick(int, int row, int down, const QRect&, const QPoint&,
                                            int) {
    // A right click on the side heading moves the active cell but leaves the selection as it is.
    if (down && row >= 0)
        MoveActiveCell(0, row);
}

void VLCELCtrl::NotifyCellRightClick(int column, int row, int down, const QRect&,
                                     const QPoint& point, int) {
    // The popup opens on release (down is 0). The point is in cell-area coordinates and is mapped
    // to the screen.
    if (!down && column >= 0 && row >= 0)
        TrackGridPopup(column, row, 1, CellArea()->mapToGlobal(point));
}

void VLCELCtrl::NotifyKeyPressed(int& key, int) {
    const bool shifted = (KeyFlags() & kMkShift) != 0;
    // VK_F1 + 9 is F10, which counts only with Shift held. key is left unchanged, so the press
    // still goes on to the grid.
    if (key == platform::qt::VK_APPS || (key == platform::qt::VK_F1 + 9 && shifted))
        TrackActiveCellPopup();
}

const views::PrintServices& VLCELCtrl::Printing() const {
    // Without the program's dialogs "Print Grid" asks nothing and prints nothing.
    static const views::PrintServices none;
    // The empty fallback has no askPrintGrid, so PrintGridCommand takes answer 2 and returns 0.
    return printing_ ? *printing_ : none;
}

GVPMenuPtr VLCELCtrl::BuildPopupMenu(int, int, int) {
    return nullptr;
}

bool VLCELCtrl::OnUpdatePopupCommand(unsigned, platform::qt::CommandUi&) {
    return false;
}

namespace {

// The grid as the owner of its popup: it takes every item it built, and its update handler
// decides what shows checked or greyed.
class GridPopupOwner : public platform::qt::CommandTarget {
public:
    explicit GridPopupOwner(VLCELCtrl& grid) : grid_(grid) {}
    // Every id counts as handled. Whether an item shows checked or greyed is left to
    // OnUpdatePopupCommand.
    bool HasCommandHandler(unsigned) const override { return true; }
    bool OnUpdateCommand(unsigned id, platform::qt::CommandUi& ui) override {
        return grid_.OnUpdatePopupCommand(id, ui);
    }
    bool OnCommand(unsigned id) override {
        grid_.HandleCommand(int(id));
        return true;
    }

private:
    VLCELCtrl& grid_;
};

} // namespace

unsigned VLCELCtrl::TrackGridPopup(int column, int row, int section, QPoint screenPoint) {
    Info().popupEnabled = true;
    // The grid's own veto, and the place HandleCommand reports to the notification.
    if (StartPopupMenu(column, row, screenPoint, section) != 3)
        return 0;
    const GVPMenuPtr menu = BuildPopupMenu(column, row, section);
    if (!menu || menu->items.empty())
        return 0;
    // The owner lives on the stack for the whole tracking call, which is as long as the menu needs
    // it.
    GridPopupOwner owner(*this);
    return TrackViewPopup(*menu, *this, owner, screenPoint);
}

unsigned VLCELCtrl::TrackActiveCellPopup() {
    int column = GetActiveColumn(), row = GetActiveRow();
    if (column < 0 || row < 0)
        return 0;
    QRect rect;
    // When the cell's rectangle cannot be had, the popup opens at (4, 4) of the cell area.
    if (GetCellRect(column, row, rect) != 0)
        rect = QRect();
    return TrackGridPopup(column, row, 1, CellArea()->mapToGlobal(rect.topLeft() + QPoint(4, 4)));
}

bool VLCELCtrl::AllowEditContinue(int column, int row, int& nextColumn, int& nextRow) {
    // While Return is held, the next cell is to the right, then the first column of the next row,
    // or the same cell at the grid's last cell. With 5 columns, column 4 of row 2 gives column 0
    // of row 3. The answer is false either way.
    if (platform::qt::GetKeyState(kVkReturn) < 0) {
        if (column < GetColumnCount() - 1) {
            nextColumn = column + 1;
            nextRow = row;
        } else if (row < GetRowCount() - 1) {
            nextColumn = 0;
            nextRow = row + 1;
        } else {
            nextColumn = column;
            nextRow = row;
        }
    }
    return false;
}

int VLCELCtrl::CompareNumericOrText(const CELCell* first, const CELCell* second, int flags) {
    return CompareCells(first, second, flags, true);
}

int VLCELCtrl::CompareTextOnly(const CELCell* first, const CELCell* second, int flags) {
    return CompareCells(first, second, flags, false);
}

// Table sorts use the numeric rule.
int VLCELCtrl::CompareCellsForSort(const CELCell* first, const CELCell* second, int flags) {
    return CompareNumericOrText(first, second, flags);
}

void VLCELCtrl::AdjustChildLayout(QRect&, QRect&, QRect&, QRect&, QRect&, QRect&, QRect&) {
    // An edit open across a relayout would sit over the wrong cell: drop it, text unstored.
    if (IsEditing())
        AbandonEdit();
}

COLORREF VLCELCtrl::GetSectionBackColour(int) {
    return 0xFFFFFF;
}

void VLCELCtrl::DrawFocusFrame(QPainter& painter, const QRect& rect) {
    platform::qt::GdiRect r = platform::qt::GdiRect::FromQRect(rect);
    r.right -= 1;
    r.bottom -= 1;
    platform::qt::DrawFocusRect(painter, r);
}

bool VLCELCtrl::SelectedRun(int& first, int& last) {
    const int c = GetActiveColumn();
    const int n = GetRowCount();
    // The empty appending row never prints; a last row that is a record does.
    const int rows = lastRowIsRecord_ ? n : n - 1;
    first = -1;
    // The run starts at the first selected row of the active column and grows while the next row
    // is selected. With rows 2, 3 and 5 selected, it covers 2 to 3, and row 5 is left out.
    for (int r = 0; r < rows; ++r)
        if (IsCellSelected(c, r, nullptr)) {
            first = r;
            break;
        }
    if (first < 0)
        return false;
    last = first;
    while (last + 1 < rows && IsCellSelected(c, last + 1, nullptr))
        ++last;
    return true;
}

int VLCELCtrl::PrintGridCommand(std::string title, std::string note, std::string subtitle) {
    const views::PrintServices& printing = Printing();
    // Answer 100 prints the whole grid, 101 the selected run, and anything else returns 0. The
    // parent is repainted whatever the answer.
    const int answer = printing.askPrintGrid ? printing.askPrintGrid(this) : 2;
    if (QWidget* parent = parentWidget())
        parent->repaint();
    if (answer != 100 && answer != 101)
        return 0;
    SetPrintSetting(2, 1);
    SetPrintSetting(1, 1);
    if (answer == 100)
        return PrintGrid(-1, -1, GetColumnCount() - 1, GetRowCount() - 1, title, note, subtitle);
    int first = 0, last = 0;
    // No selected record: nothing to print, nothing to ask.
    if (!SelectedRun(first, last))
        return 0;
    // The call goes straight to PrintRange, skipping PrintGrid's equal-bounds check, so a one-row
    // selection (first == last) still prints.
    return PrintRange(-1, first, GetColumnCount() - 1, last, title, note, subtitle);
}

int VLCELCtrl::PrintGrid(int startColumn, int startRow, int endColumn, int endRow,
                         const std::string& title, const std::string& note,
                         const std::string& subtitle) {
    // Equal start and end on either axis counts as an empty range. A grid with no columns gives -1
    // == -1 here.
    if (startColumn == endColumn || startRow == endRow)
        return 0;
    return PrintRange(startColumn, startRow, endColumn, endRow, title, note, subtitle);
}

int VLCELCtrl::PrintRange(int startColumn, int startRow, int endColumn, int endRow,
                          const std::string& title, const std::string& note,
                          const std::string& subtitle) {
    const int columns = GetColumnCount(), rows = GetRowCount();
    if (columns <= 0 || rows <= 0)
        return 0;
    QPrinter printer(QPrinter::HighResolution);
    views::SetUpPrinter(Printing(), printer);
    // The dialog is asked before the bounds are checked; cancelling returns 0.
    if (!views::AskPrinter(Printing(), printer, this, false))
        return 0;
    printer.setDocName(QStringLiteral("Velmora Spreadsheet"));
    // A bound out of range becomes the grid's edge, and reversed bounds are swapped. On 5 columns
    // and 10 rows, (-1, 3, 9, 1) becomes columns 0 to 4 and rows 1 to 3.
    if (startColumn < 0 || startColumn >= columns)
        startColumn = 0;
    if (startRow < 0 || startRow >= rows)
        startRow = 0;
    if (endColumn < 0 || endColumn >= columns)
        endColumn = columns - 1;
    if (endRow < 0 || endRow >= rows)
        endRow = rows - 1;
    if (startColumn > endColumn)
        std::swap(startColumn, endColumn);
    if (startRow > endRow)
        std::swap(startRow, endRow);
    // An invalid printer or a painter that fails to begin still returns 1, after a message.
    if (!printer.isValid()) {
        platform::ShowMessage("No printer found!");
        return 1;
    }
    platform::Ui().BeginWaitCursor();
    QPainter painter;
    if (!painter.begin(&printer)) {
        platform::Ui().EndWaitCursor();
        platform::ShowMessage("Printer wouldn't initalize");
        return 1;
    }
    SetPrintSetting(3, 5);
    SetPrintSetting(5, 5);
    painter.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const int pages =
        PaginateForPrint(PageGeometryOf(printer), startColumn, startRow, endColumn, endRow);
    const std::string date = PrintDateText();
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            printer.newPage();
        // save and restore keep the page rendering's painter changes away from the header and
        // footer.
        painter.save();
        RenderPrintPage(painter, p);
        painter.restore();
        char pageText[32];
        std::snprintf(pageText, sizeof pageText, "Page %d", p);
        PrintHeaderText(painter, 0, p, {title, subtitle, pageText});
        // An empty note becomes a blank; otherwise PrintHeaderText would fill the footer's centre
        // with "Page: n".
        PrintHeaderText(painter, 1, p,
                        {"Brevant Velmora", note.empty() ? std::string(" ") : note, date});
    }
    painter.end();
    platform::Ui().EndWaitCursor();
    return 1;
}

// texts is a copy, so filling empty entries never reaches the caller. The function returns 0 on
// every path.
int VLCELCtrl::PrintHeaderText(QPainter& dc, int part, int page, std::array<std::string, 3> texts) {
    platform::qt::PageBandRow shown;
    for (std::size_t position = 0; position < texts.size(); ++position) {
        std::string& text = texts[position];
        if (text.empty()) {
            if (part == 1) {
                char pageText[32];
                std::snprintf(pageText, sizeof pageText, "Page: %d", page);
                text = pageText;
            } else if (QWidget* parent = parentWidget()) {
                text = platform::qt::FromQString(parent->windowTitle());
            }
        }
        shown[position] = ToQString(text);
    }
    QPaintDevice* device = dc.device();
    if (!device)
        return 0;
    const int vertRes = device->height();
    // down is device units per millimetre, truncated. For 6600 units over 279 mm it is 23; a 25 mm
    // top band is then 575, and the header row sits at 287.
    const int down = vertRes / std::max(1, device->heightMM());
    int topMm = 25, bottomMm = 25;
    GetPrintSetting(4, topMm);
    GetPrintSetting(6, bottomMm);
    const int topBand = topMm * down, bottomBand = bottomMm * down;
    platform::qt::DrawPageBandRow(dc, PrintHeaderFont(*device),
                                  part == 1 ? vertRes - bottomBand / 2 : topBand / 2, shown);
    return 0;
}
