/*
 * Implements the grid control: one CELGridInfo record per sheet holds sizes, columns, view and
 * selection, and info_ points at the selected one. Cell reads and writes go through data sources,
 * chosen per column with a mapped source column, and layered with heading, column and sheet
 * defaults. RelayoutChildren places the cell area, headings, corner, scroll bars and tabs from
 * those sizes. A move sets a target cell, ScrollTargetIntoView shifts the view, and Update settles
 * the current cell from the target or the block list, notifies, redraws and recomputes the visible
 * range. Editing opens the editor over a cell and FinishEdit writes it back; overridable Notify
 * and Allow hooks close the file.
 */
#include "controls/grid/cel_ctrl.h"

#include "controls/grid/cel_parts.h"
#include "controls/grid/cel_print.h"
#include "controls/grid/grid_colours.h"
#include "platform/cp1252.h"
#include "platform/one_line_text.h"
#include "platform/qt/clipboard_offer.h"
#include "platform/qt/colors.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/qt/virtual_keys.h"
#include "platform/qt/window_focus.h"
#include "platform/ui_services.h"

#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>

using namespace grid_colours;

namespace {
// Limits checked on input: SetColumnCount rejects counts above kMaxColumns; rows past
// kMaxTableRows are not rejected but force uniform heights; heading sizes above kMaxHeading are
// refused; SetNumberSheets refuses more than kMaxSheets.
constexpr int kMaxColumns = 32000;
constexpr int kMaxTableRows = 64000;
constexpr int kMaxHeading = 1024;
constexpr int kMaxSheets = 1024;
} // namespace

// Rows outside 0..rowCount-1, heading rows included, answer 0. With uniformHeights the rowHeights
// vector is kept empty (SetRowCount clears it), so the default height answers for every row.
int CELGridInfo::RowHeight(int row) const {
    if (row < 0 || row >= rowCount)
        return 0;
    return uniformHeights ? defaultRowHeight : rowHeights[static_cast<std::size_t>(row)];
}

// Heading columns (negative) and columns past the end answer 0, so sums over a range add nothing
// for them.
int CELGridInfo::ColumnWidth(int column) const {
    if (column < 0 || column >= columnCount)
        return 0;
    return columns[static_cast<std::size_t>(column)].width;
}

// The normal type is pushed first, so it sits at index 0 with number 0; GetCellTypeByNumber falls
// back to it for 0 and for unknown numbers. SetNumberSheets runs before CreateChildren, while
// cellArea_ is still null, so sheet 0 gets a scroll extent of 0, which CreateChildren then
// corrects; sheet 0 is announced again later by CreateInParent.
CELCtrl::CELCtrl(QWidget* parent) : QWidget(parent), print_(std::make_unique<CELPrintState>()) {
    normalType_.grid = this;
    normalType_.number = 0;
    types_.push_back(&normalType_);
    RecreatePens();
    // A system colour change renews the pens, the heading face and the types' colours.
    connect(&platform::qt::SystemColors::Instance(), &platform::qt::SystemColors::Changed, this,
            [this] {
                RecreatePens();
                for (CELCellType* type : types_)
                    if (type)
                        type->NotifySystemColours();
                RepaintAll();
            });
    platform::qt::KeyState::Instance(); // starts watching the input events
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    SetNumberSheets(1);
    CreateChildren();
    info_ = sheets_[0].get();
    print_->grid = this;
}

// The find dialog is disconnected before it is deleted so none of its signals reach the grid
// during teardown.
CELCtrl::~CELCtrl() {
    if (findDialog_) {
        findDialog_->disconnect();
        delete findDialog_;
        findDialog_ = nullptr;
    }
    // The parts call back into the grid while they go (focus changes): let them go while
    // the grid is still whole.
    const auto children = findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget* child : children)
        delete child;
    // RelayoutChildren and RecomputeLastTopRow test cellArea_, so with it null they do nothing if
    // reached during the rest of the teardown.
    cellArea_ = nullptr;
}

// The style and id are ignored and the answer is always true. The widget is placed and shown
// before RelayoutChildren so width() and height() are the real ones; the creation notifications
// come last, once the parts have their places.
bool CELCtrl::CreateInParent(int /*style*/, const QRect& rect, QWidget* parent, int /*id*/) {
    setParent(parent);
    setGeometry(rect);
    show();
    RelayoutChildren();
    NotifyGridCreated();
    NotifySheetCreated(0);
    return true;
}

// A keyFlags_ value of 0 or more replaces the live keyboard state; otherwise Shift and Control are
// read from KeyState. Only those two bits are ever set.
int CELCtrl::KeyFlags() const {
    if (keyFlags_ >= 0)
        return keyFlags_;
    const auto& keys = platform::qt::KeyState::Instance();
    int flags = 0;
    if (keys.IsDown(platform::qt::VK_SHIFT))
        flags |= kMkShift;
    if (keys.IsDown(platform::qt::VK_CONTROL))
        flags |= kMkControl;
    return flags;
}

// Width 0 makes both pens cosmetic one-pixel pens in Qt. Every sheet's heading default background
// is renewed, not only the selected sheet's.
void CELCtrl::RecreatePens() {
    highlightPen_ = QPen(ToQColor(SysColour(kButtonHighlight)), 0);
    shadowPen_ = QPen(ToQColor(SysColour(kButtonShadow)), 0);
    // The heading cells lie on the headings' section colour (a derived grid may choose it).
    for (auto& sheet : sheets_)
        sheet->headingDefault.SetBackground(GetSectionBackColour(2));
}

// The default editor is created hidden and stays the editor until an AllowEditStart override swaps
// in another. Scroll bar sizes come from the current style and are copied into every sheet that
// already exists.
void CELCtrl::CreateChildren() {
    cellArea_ = new CELGrid(this);
    topHeading_ = new CELTopHdg(this);
    sideHeading_ = new CELSideHdg(this);
    corner_ = new CELCnrBtn(this);
    tabs_ = new CELTab(this);
    vScroll_ = new CELVScroll(this);
    hScroll_ = new CELHScroll(this);
    defaultEditor_ = new CELEdit(this, cellArea_);
    defaultEditor_->hide();
    editor_ = defaultEditor_;
    const int extent = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    for (auto& sheet : sheets_) {
        sheet->vScrollWidth = extent;
        sheet->hScrollHeight = extent;
    }
}

// ---- cells ----

CELDataSource* CELCtrl::SourceFor(int column) const {
    // Inside the column range, a column's own source wins; a null entry means the column follows
    // the sheet's source (SetDataSource makes entries null for that). Heading columns and columns
    // past the end always use the sheet's source.
    if (column >= 0 && column < info_->columnCount) {
        CELDataSource* own = info_->columns[static_cast<std::size_t>(column)].source;
        if (own)
            return own;
    }
    return info_->dataSource;
}

// Inside the range the column's mapped source number answers; outside it, heading columns
// included, the grid number passes through unchanged.
int CELCtrl::SourceColumn(int column) const {
    if (column >= 0 && column < info_->columnCount)
        return info_->columns[static_cast<std::size_t>(column)].mapped;
    return column;
}

int CELCtrl::GetMappedColumn(int column) const {
    if (column < 0 || column >= info_->columnCount)
        return column;
    return info_->columns[static_cast<std::size_t>(column)].mapped;
}

void CELCtrl::SetMappedColumn(int column, int mapped) {
    if (column >= 0 && column < info_->columnCount)
        info_->columns[static_cast<std::size_t>(column)].mapped = mapped;
}

// A null source stores the sheet's current source explicitly; because that pointer then equals the
// sheet source, a later SetDataSource moves the column along too. Answers 1 for a column outside
// the range; a source is only tied to this grid when it has no grid yet.
int CELCtrl::SetColumnDataSource(int column, CELDataSource* source, int mapped) {
    if (column < 0 || column >= info_->columnCount)
        return 1;
    auto& entry = info_->columns[static_cast<std::size_t>(column)];
    entry.source = source ? source : info_->dataSource;
    entry.mapped = mapped;
    if (source && !source->Grid())
        source->SetGrid(this);
    return 0;
}

// A null source brings back the sheet's own built-in source. Columns that held the old sheet
// source are set to null so SourceFor sends them to the new one; columns with a different source
// of their own keep it.
void CELCtrl::SetDataSource(CELDataSource* source) {
    CELGridInfo& s = *info_;
    CELDataSource* previous = s.dataSource;
    s.dataSource = source ? source : s.ownSource.get();
    // Columns that followed the sheet's source follow the new one.
    for (auto& column : s.columns)
        if (column.source == previous)
            column.source = nullptr;
    if (!s.dataSource->Grid())
        s.dataSource->SetGrid(this);
}

// Builds a cell in layers: assigned mask cleared, then defaults (the heading default for any
// negative column or row and for columns past the end, else the column's default cell), then the
// source's values, then the fetch notification, the cell's hook and its overlay. Rows at or past
// rowCount get only the defaults. Example: FetchCell(-1, 5) copies headingDefault and asks the
// sheet source for column -1, row 5, unmapped.
int CELCtrl::FetchCell(int column, int row, CELCell& cell) {
    CELGridInfo& s = *info_;
    cell.SetAssignedMask(0);
    const bool heading = column < 0 || row < 0 || column >= s.columnCount;
    if (heading)
        cell.CopyFrom(s.headingDefault);
    else if (const auto& d = s.columns[static_cast<std::size_t>(column)].defaultCell)
        cell.CopyFrom(*d);
    if (row >= s.rowCount)
        return 0;
    // A heading cell lives in the sheet's own source under its own numbers.
    CELDataSource* source = (heading || row < 0) ? s.dataSource : SourceFor(column);
    const int sourceColumn = heading ? column : SourceColumn(column);
    source->GetCell(sourceColumn, row, cell);
    // The notification receives the source column number, not the grid column.
    NotifyCellFetched(sourceColumn, row, cell);
    if (CELCellHook* hook = cell.GetHookObject())
        hook->OnCellFetched(cell);
    if (CELCell* overlay = cell.GetOverlayCell())
        overlay->AddTo(cell);
    return 0;
}

// Unlike FetchCell this adds no defaults, notification, hook or overlay: only what the source
// stores. Answers 1 for a column past the end, otherwise the source's own result.
int CELCtrl::FetchStoredCell(int column, int row, CELCell& cell) {
    if (column >= info_->columnCount)
        return 1;
    cell.SetAssignedMask(0);
    const bool heading = column < 0 || row < 0;
    CELDataSource* source = heading ? info_->dataSource : SourceFor(column);
    return source->GetCell(heading ? column : SourceColumn(column), row, cell);
}

int CELCtrl::StoreCell(int column, int row, CELCell& cell) {
    // The notification runs before the source is written, so an override can still change the cell
    // that gets stored.
    NotifyCellStoring(column, row, cell);
    const bool heading = column < 0 || row < 0 || column >= info_->columnCount;
    CELDataSource* source = heading ? info_->dataSource : SourceFor(column);
    source->SetCell(heading ? column : SourceColumn(column), row, cell);
    return 0;
}

int CELCtrl::EraseCell(int column, int row) {
    // Heading and out-of-range cells are not erased here; the answer is then 1.
    if (column < 0 || column >= info_->columnCount)
        return 1;
    return SourceFor(column)->DeleteCell(SourceColumn(column), row);
}

const char* CELCtrl::ReadCellText(int column, int row) {
    // The returned pointer lives in scratch_, so it holds only until scratch_ is used again
    // (GetCellTypeOfCell also refills it). The text is the stored value, without defaults.
    scratch_.Reset();
    FetchStoredCell(column, row, scratch_);
    return scratch_.GetValueText();
}

int CELCtrl::CopyCellText(int column, int row, std::string& text) {
    const char* t = ReadCellText(column, row);
    text = t ? t : "";
    return 0;
}

// Read, change, write back: the cell's other stored attributes survive the new text.
int CELCtrl::WriteCellText(int column, int row, const std::string& text) {
    CELCell cell;
    FetchStoredCell(column, row, cell);
    cell.SetText(text);
    StoreCell(column, row, cell);
    return 0;
}

int CELCtrl::WriteCellTextColour(int column, int row, COLORREF colour) {
    CELCell cell;
    FetchStoredCell(column, row, cell);
    cell.SetTextColour(colour);
    StoreCell(column, row, cell);
    return 0;
}

// The column's default cell is created on first use.
int CELCtrl::StoreColumnDefault(int column, const CELCell& cell) {
    if (column < 0 || column >= info_->columnCount)
        return 1;
    auto& d = info_->columns[static_cast<std::size_t>(column)].defaultCell;
    if (!d)
        d = std::make_unique<CELCell>();
    d->CopyFrom(cell);
    return 0;
}

int CELCtrl::StoreGridDefault(const CELCell& cell) {
    // Columns made later by SetColumnCount copy sheetDefault when created; existing columns keep
    // their own default cells.
    info_->sheetDefault.CopyFrom(cell);
    return 0;
}

int CELCtrl::FetchGridDefault(CELCell& cell) {
    cell.CopyFrom(info_->sheetDefault);
    return 0;
}

// Every cell in the range, origin included, first gets origin flag 0 and the offsets back to the
// origin; the origin is then rewritten with flag 1 and the span. Example: joining (2,3)-(4,5)
// stores (-1,-1) in cell (3,4) and span (2,2) in (2,3). The range may reach into heading rows and
// columns down to -HeadingRows and -HeadingColumns.
int CELCtrl::JoinCells(int startColumn, int startRow, int endColumn, int endRow) {
    const CELGridInfo& s = *info_;
    if (endColumn < startColumn || endRow < startRow || endColumn >= s.columnCount ||
        endRow >= s.rowCount || startColumn < -s.HeadingColumns() || startRow < -s.HeadingRows())
        return 1;
    for (int r = startRow; r <= endRow; ++r)
        for (int c = startColumn; c <= endColumn; ++c) {
            CELCell cell;
            FetchStoredCell(c, r, cell);
            cell.SetJoinInfo(0, startColumn - c, startRow - r);
            StoreCell(c, r, cell);
        }
    CELCell origin;
    FetchStoredCell(startColumn, startRow, origin);
    origin.SetJoinInfo(1, endColumn - startColumn, endRow - startRow);
    StoreCell(startColumn, startRow, origin);
    return 0;
}

int CELCtrl::FindJoinOrigin(int& column, int& row) {
    // Answers 1 with joins off and 2 for a cell without join data; otherwise 0, moving column and
    // row to the origin when the cell is a member. Example: (3,4) holding (-1,-1) becomes (2,3).
    if (!info_->joins)
        return 1;
    CELCell cell;
    FetchCell(column, row, cell);
    int origin = 0, cp = 0, rp = 0;
    if (cell.GetJoinInfo(origin, cp, rp) != 0)
        return 2;
    if (origin == 0) {
        column += cp;
        row += rp;
    }
    return 0;
}

int CELCtrl::GetJoinRange(int& column, int& row, int& endColumn, int& endRow) {
    // Goes to the origin first, then reads the span stored there; a negative span counts as 0.
    // Example from the join above: starting at (3,4) gives origin (2,3) and end (4,5).
    if (!info_->joins)
        return 1;
    CELCell cell;
    FetchCell(column, row, cell);
    int origin = 0, cp = 0, rp = 0;
    if (cell.GetJoinInfo(origin, cp, rp) != 0)
        return 2;
    if (origin == 0) {
        column += cp;
        row += rp;
        FetchCell(column, row, cell);
        if (cell.GetJoinInfo(origin, cp, rp) != 0)
            return 2;
    }
    endColumn = column + std::max(0, cp);
    endRow = row + std::max(0, rp);
    return 0;
}

// ---- structure ----

int CELCtrl::SetColumnCount(int count, bool redraw) {
    // If the locked columns would no longer fit, LockColumns shrinks them first. New columns get
    // the default width, the sheet source, a copy of sheetDefault and the identity mapping. The
    // current and target columns are pulled back inside, down to -1 when count is 0; a grid with
    // no current column that gains columns moves to column 0. Redrawing happens only when painting
    // is on.
    CELGridInfo& s = *info_;
    if (count < 0 || count > kMaxColumns)
        return 1;
    if (s.lockedColumns >= count && count > 0)
        LockColumns(count - 1);
    const int old = s.columnCount;
    s.columns.resize(static_cast<std::size_t>(count));
    for (int c = old; c < count; ++c) {
        auto& e = s.columns[static_cast<std::size_t>(c)];
        e.width = s.defaultColumnWidth;
        e.source = s.dataSource;
        e.defaultCell = std::make_unique<CELCell>(s.sheetDefault);
        e.mapped = c;
    }
    s.columnCount = count;
    RecomputeLastLeftColumn();
    if (s.currentColumn >= count) {
        s.currentColumn = count - 1;
        s.targetColumn = s.currentColumn;
    }
    if (s.targetColumn >= count)
        s.targetColumn = count - 1;
    RecomputeLockedWidth();
    if (s.currentColumn < 0 && count > 0)
        MoveActiveColumn(0);
    if (redraw && painting_)
        RelayoutChildren();
    return 0;
}

int CELCtrl::SetRowCount(int count, bool redraw) {
    CELGridInfo& s = *info_;
    if (count < 0)
        return 1;
    // The locked rows are shrunk first, as for columns.
    if (s.lockedRows >= count && count > 0)
        LockRows(count - 1);
    // Passing the limit switches to uniform heights for good; the count itself is not capped, and
    // any per-row heights are dropped.
    if (count > kMaxTableRows)
        s.uniformHeights = true;
    if (s.uniformHeights)
        s.rowHeights.clear();
    else
        s.rowHeights.resize(static_cast<std::size_t>(count), s.defaultRowHeight);
    s.rowCount = count;
    const int oldTop = s.topRow;
    RecomputeLastTopRow();
    // RecomputeLastTopRow may have clamped topRow; Update then reports the new view.
    if (s.topRow != oldTop)
        Update();
    if (s.currentRow >= count) {
        s.currentRow = count - 1;
        s.previousCurrentRow = s.currentRow;
        s.targetRow = s.currentRow;
    }
    if (s.targetRow >= count)
        s.targetRow = count - 1;
    RecomputeLockedHeight();
    if (s.currentRow < 0 && count > 0)
        MoveActiveRow(0);
    if (redraw && painting_)
        RelayoutChildren();
    return 0;
}

int CELCtrl::SetNumberSheets(int count) {
    // Shrinking destroys the sheets past count. Each new sheet briefly becomes info_ and sheet_ so
    // NotifySheetCreated(i) sees it selected; afterwards the earlier selection comes back, or the
    // last sheet is selected when the earlier one is gone. Example: three sheets, sheet 2 current,
    // SetNumberSheets(2) ends with SetSheetNumber(1, true).
    if (count < 1 || count > kMaxSheets)
        return 1;
    const int old = static_cast<int>(sheets_.size());
    const int current = sheet_;
    if (count < old)
        sheets_.resize(static_cast<std::size_t>(count));
    const int extent = cellArea_ ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    for (int i = old; i < count; ++i) {
        auto sheet = std::make_unique<CELGridInfo>();
        sheet->dataSource = sheet->ownSource.get();
        sheet->ownSource->SetGrid(this);
        sheet->headingDefault.SetBackground(GetSectionBackColour(2));
        sheet->headingDefault.SetEdgeStyle(CELCell::kRaised);
        sheet->headingDefault.SetAlignment(CELCell::kCentre | CELCell::kVCentre);
        sheet->vScrollWidth = extent;
        sheet->hScrollHeight = extent;
        sheets_.push_back(std::move(sheet));
        info_ = sheets_.back().get();
        sheet_ = i;
        NotifySheetCreated(i);
    }
    sheet_ = current;
    if (sheet_ >= count)
        SetSheetNumber(count - 1, true);
    else
        info_ = sheets_[static_cast<std::size_t>(sheet_)].get();
    return 0;
}

int CELCtrl::SetSheetNumber(int sheet, bool redraw) {
    // redraw false turns painting off for the switch and restores it after. The tab strip width
    // carries over from the old sheet, and the -1 previous values make the next Update report the
    // view as changed.
    if (sheet < 0 || sheet >= static_cast<int>(sheets_.size()))
        return 1;
    const bool wasPainting = painting_;
    if (!redraw)
        painting_ = false;
    if (cellArea_)
        cellArea_->setFocus();
    const int tabWidth = info_ ? info_->tabWidth : 0;
    sheet_ = sheet;
    info_ = sheets_[static_cast<std::size_t>(sheet)].get();
    info_->tabWidth = tabWidth;
    info_->previousTopRow = -1;
    info_->previousLeftColumn = -1;
    if (vScroll_) {
        vScroll_->Reset();
        hScroll_->Reset();
        RelayoutChildren();
    }
    painting_ = wasPainting;
    return 0;
}

int CELCtrl::EnableTextOverflow(bool on) {
    info_->textOverflow = on;
    return 0;
}

int CELCtrl::SetBaseFont(const QFont* font) {
    if (!font)
        return 1;
    info_->defaultFont = font;
    return 0;
}

int CELCtrl::EnableCellTips(bool on) {
    info_->cellTips = on;
    return 0;
}

int CELCtrl::EnableBlockSelection(int mode) {
    // The block list is cleared, and its mode becomes 0 when off, 2 when whole rows are
    // highlighted, 1 otherwise.
    info_->blockSelection = mode;
    info_->blocks.Empty();
    info_->blocks.mode = mode == 0 ? 0 : (info_->wholeRowHighlight ? 2 : 1);
    return 0;
}

int CELCtrl::SetVerticalScrollStyle(int style) {
    // The scroll range is recomputed at once when the bar exists.
    info_->vScrollStyle = style;
    if (vScroll_)
        vScroll_->UpdateRange();
    return 0;
}

int CELCtrl::SetHorizontalScrollStyle(int style) {
    info_->hScrollStyle = style;
    if (hScroll_)
        hScroll_->UpdateRange();
    return 0;
}

int CELCtrl::SetFindAllColumns(bool on) {
    findAllColumns_ = on;
    return 0;
}

int CELCtrl::EnablePainting(bool on) {
    painting_ = on;
    return 0;
}

void CELCtrl::RefreshParts() {
    // With painting off nothing is scheduled; update() only queues repaints.
    if (!painting_)
        return;
    cellArea_->update();
    corner_->update();
    vScroll_->update();
    hScroll_->update();
    tabs_->update();
    topHeading_->update();
    sideHeading_->update();
}

int CELCtrl::RepaintAll() {
    RefreshParts();
    return 0;
}

int CELCtrl::RedrawCell(int column, int row) {
    // A negative column is tested first, so corner cells (both negative) repaint the side heading;
    // heading cells repaint their whole strip.
    if (column < 0)
        sideHeading_->update();
    else if (row < 0)
        topHeading_->update();
    else
        cellArea_->RedrawCell(column, row);
    return 0;
}

int CELCtrl::AddCellType(CELCellType* type) {
    // The number is the type's index in types_, so numbers are never reused. The grid keeps a
    // plain pointer and sets the type's grid and number.
    const int number = static_cast<int>(types_.size());
    type->grid = this;
    type->number = number;
    types_.push_back(type);
    return number;
}

CELCellType* CELCtrl::GetCellTypeByNumber(int number) {
    // Zero, negative, out-of-range and null entries all answer the normal type.
    if (number > 0 && number < static_cast<int>(types_.size()) && types_[number])
        return types_[static_cast<std::size_t>(number)];
    return &normalType_;
}

CELCellType* CELCtrl::GetCellTypeOfCell(int column, int row) {
    // Refills scratch_, so text from an earlier ReadCellText is overwritten.
    FetchCell(column, row, scratch_);
    return GetCellTypeByNumber(scratch_.GetCellType());
}

int CELCtrl::SortRowsByColumns(const int* columns, int count, int flags) {
    // Non-negative entries are mapped to source columns; negative ones pass as they are. The sort
    // goes to the sheet's source only, with count passed unchanged.
    std::vector<int> mapped(columns, columns + std::max(0, count));
    for (int& c : mapped)
        if (c >= 0)
            c = GetMappedColumn(c);
    return info_->dataSource->SortBy(mapped.data(), count, flags);
}

int CELCtrl::SortRowsByColumn(int column, int flags) {
    return SortRowsByColumns(&column, 1, flags);
}

int CELCtrl::ClearBlockSelection() {
    // The old extent is redrawn before the list is emptied, and the target falls back onto the
    // current cell.
    int l, t, r, b;
    if (info_->blocks.WholeExtent(l, t, r, b) == 0)
        cellArea_->RedrawRange(l, t, r, b);
    info_->blocks.Empty();
    info_->targetColumn = info_->currentColumn;
    info_->targetRow = info_->currentRow;
    return 0;
}

int CELCtrl::IsCellSelected(int column, int row, int* block) {
    return info_->blocks.Holds(column, row, block);
}

int CELCtrl::SelectBlock(int startColumn, int startRow, int endColumn, int endRow) {
    // With block selection off only the target moves and the range is redrawn. Update is not
    // called, so the current cell stays.
    if (info_->blockSelection) {
        info_->blocks.StartBlock(startColumn, startRow);
        info_->blocks.Stretch(endColumn, endRow);
    }
    info_->targetColumn = endColumn;
    info_->targetRow = endRow;
    cellArea_->RedrawRange(startColumn, startRow, endColumn, endRow);
    return 0;
}

int CELCtrl::SelectOneCell(int column, int row) {
    // Starts a one-cell block whatever the block selection setting.
    info_->blocks.StartBlock(column, row);
    info_->blocks.Stretch(column, row);
    cellArea_->RedrawCell(column, row);
    return 0;
}

void CELCtrl::HandleCommand(int id) {
    // Ids from 1000 up are reported with the cell and section that StartPopupMenu remembered;
    // every id then reaches OnCommand.
    if (id >= 1000)
        NotifyMenuCommand(popupColumn_, popupRow_, popupSection_, id);
    OnCommand(id);
}

int CELCtrl::StartPopupMenu(int column, int row, const QPoint& /*screenPoint*/, int section) {
    // The grid's own menu starts empty and is never enabled here; the tables build theirs.
    if (!info_->popupEnabled)
        return 1;
    if (info_->joins)
        FindJoinOrigin(column, row);
    if (!AllowMenuStart(column, row, section))
        return 2;
    popupColumn_ = column;
    popupRow_ = row;
    popupSection_ = section;
    return 3;
}

void CELCtrl::ShowHelp(int column, int row, int section) {
    // Without a help hook the id is computed and dropped.
    const int id = GetHelpContextId(column, row, section);
    if (helpHook_)
        helpHook_(id);
}

// ---- sizes ----

int CELCtrl::ReadColumnWidth(int column, int& width) const {
    // Answers 1 for a column outside the range; GetColumnWidth below answers the width itself, and
    // 1 outside the range.
    if (column < 0 || column >= info_->columnCount)
        return 1;
    width = info_->columns[static_cast<std::size_t>(column)].width;
    return 0;
}

int CELCtrl::GetColumnWidth(int column) const {
    if (column < 0 || column >= info_->columnCount)
        return 1;
    return info_->columns[static_cast<std::size_t>(column)].width;
}

int CELCtrl::ResizeColumn(int column, int width) {
    // Only a locked column changes the locked width; no relayout follows. A negative column sets
    // that heading column's width but still answers 1.
    if (column >= 0 && column < info_->columnCount) {
        info_->columns[static_cast<std::size_t>(column)].width = width;
        if (column < info_->lockedColumns)
            RecomputeLockedWidth();
        return 0;
    }
    if (column < 0)
        SetRowHeadingColumnWidth(column, width);
    return 1;
}

int CELCtrl::FitColumnWidths(int firstColumn, int lastColumn, int rows, int flags) {
    // Answers 1, 2 or 3 for a bad first, last or reversed range. The width limit is the cell area
    // minus the vertical bar, or 300 while the area has no width yet. Each column takes its widest
    // text plus 2, or the limit when wider. Bit 1 of flags adds the heading rows; rows > 0 caps
    // how many rows are looked at. Heading columns store widths up to kMaxHeading and then resum
    // the side heading width.
    CELGridInfo& s = *info_;
    if (firstColumn < -s.HeadingColumns())
        return 1;
    if (lastColumn >= s.columnCount)
        return 2;
    if (lastColumn < firstColumn)
        return 3;
    int limit = cellArea_->width() - s.vScrollWidth;
    if (cellArea_->width() == 0)
        limit = 300;
    bool headingsChanged = false;
    // The rows whose text may be the widest, with the bound of their width.
    std::vector<std::pair<int, int>> unsure;
    for (int c = firstColumn; c <= lastColumn; ++c) {
        int best = 3;
        int measured = 0;
        unsure.clear();
        const int firstRow = (flags & 1) ? -s.HeadingRows() : 0;
        for (int r = firstRow; r < s.rowCount; ++r) {
            // Unlocked rows scrolled off above the view are skipped: r jumps to topRow-1, so the
            // loop's ++r lands on topRow, and those rows do not count towards rows.
            if (r >= s.lockedRows && r < s.topRow && r >= 0) {
                r = s.topRow - 1;
                continue;
            }
            if (rows > 0 && measured >= rows)
                break;
            ++measured;
            CELCell cell;
            FetchCell(c, r, cell);
            int o, cp, rp;
            // Any cell that belongs to a join other than its origin is left out.
            if (cell.GetJoinInfo(o, cp, rp) == 0 && (cp != 0 || rp != 0))
                continue;
            // Shaping every text is what a fit costs: most texts are bounded narrower than one
            // measured already.
            // A text without a bound is measured now, on the cell at hand.
            CELCellType* type = GetCellTypeByNumber(cell.GetCellType());
            bool exact = false;
            const int bound = type->BestWidthBound(cell, exact);
            // An exact bound counts at once, -1 means measure now, and a looser bound is kept only
            // if it could beat the widest so far.
            if (exact)
                best = std::max(best, bound);
            else if (bound < 0)
                best = std::max(best, type->GetBestSize(cell).width());
            else if (bound > best)
                unsure.emplace_back(bound, r);
        }
        // Largest bounds first: once a bound is no larger than the widest measured, none after it
        // can win. Example: exact 40, then bounds 90 (row 7) and 60 (row 2); row 7 measures 55, 60
        // still beats it and row 2 measures 48, so best is 55 and the width 57.
        std::sort(unsure.begin(), unsure.end(), std::greater<>());
        for (const auto& [bound, r] : unsure) {
            if (bound <= best)
                break;
            CELCell cell;
            FetchCell(c, r, cell);
            best =
                std::max(best, GetCellTypeByNumber(cell.GetCellType())->GetBestSize(cell).width());
        }
        const int width = best <= limit ? best + 2 : limit;
        if (c >= 0) {
            s.columns[static_cast<std::size_t>(c)].width = width;
        } else if (width <= kMaxHeading) {
            auto& w = s.headingColumnWidths[static_cast<std::size_t>(-c - 1)];
            if (w != width) {
                w = width;
                headingsChanged = true;
            }
        }
    }
    RecomputeLockedWidth();
    if (headingsChanged) {
        int total = 0;
        for (int w : s.headingColumnWidths)
            total += w;
        s.sideHeadingWidth = total;
    }
    RelayoutChildren();
    return 0;
}

int CELCtrl::MoveColumn(int from, int to, bool before) {
    // The target is an insertion point in the old order; before false inserts after to. Dropping a
    // column on itself or just after it changes nothing. Example: from 1, to 4, before true gives
    // target 4; after the erase it is inserted at 3. The mapping moves with the entry, so the data
    // follows the column.
    CELGridInfo& s = *info_;
    const int target = before ? to : to + 1;
    if (from < 0 || from >= s.columnCount || target < 0 || target > s.columnCount)
        return 1;
    if (target == from || target == from + 1)
        return 0;
    CELColumnEntry entry = std::move(s.columns[static_cast<std::size_t>(from)]);
    s.columns.erase(s.columns.begin() + from);
    const int insertAt = target > from ? target - 1 : target;
    s.columns.insert(s.columns.begin() + insertAt, std::move(entry));
    RecomputeLockedWidth();
    return 0;
}

int CELCtrl::ReadRowHeight(int row, int& height) const {
    // Answers 1 outside 0..rowCount-1; GetRowHeight answers 0 there instead.
    if (row < 0 || row >= info_->rowCount)
        return 1;
    height = info_->RowHeight(row);
    return 0;
}

int CELCtrl::GetRowHeight(int row) const {
    return info_->RowHeight(row);
}

int CELCtrl::SetRowHeight(int row, int height) {
    // With uniform heights a change to any row changes every row. The locked height is recomputed
    // even when the row is out of range.
    CELGridInfo& s = *info_;
    if (row >= 0 && row < s.rowCount) {
        if (s.uniformHeights)
            s.defaultRowHeight = height;
        else
            s.rowHeights[static_cast<std::size_t>(row)] = height;
    }
    RecomputeLockedHeight();
    return 0;
}

// Shares total in proportion to the old parts, rounding each to nearest; the last part takes what
// is left so the sum is exact. With all parts 0 the first gets everything. Example: {10,30} to 60
// gives (600+20)/40 = 15 and 45. At least one part is expected.
void CELCtrl::RescaleHeadings(std::vector<int>& parts, int total) {
    long sum = 0;
    for (int p : parts)
        sum += p;
    if (sum == 0) {
        std::fill(parts.begin(), parts.end(), 0);
        parts.front() = total;
        return;
    }
    int given = 0;
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        parts[i] = static_cast<int>((static_cast<long>(parts[i]) * total + sum / 2) / sum);
        given += parts[i];
    }
    parts.back() = total - given;
}

int CELCtrl::SetColumnHeadingHeight(int height) {
    // Sets the whole top heading height, then spreads it over the heading rows.
    if (height < 0 || height > kMaxHeading)
        return 1;
    info_->topHeadingHeight = height;
    RescaleHeadings(info_->headingRowHeights, height);
    RelayoutChildren();
    return 0;
}

int CELCtrl::SetRowHeadingWidth(int width) {
    if (width < 0 || width > kMaxHeading)
        return 1;
    info_->sideHeadingWidth = width;
    RescaleHeadings(info_->headingColumnWidths, width);
    RelayoutChildren();
    return 0;
}

int CELCtrl::SetColumnHeadingRowHeight(int headingRow, int height) {
    // Heading rows count -1 down to -HeadingRows, -1 being index 0. Answers 1 for a bad row, 2 for
    // a bad height; the total heading height is not changed.
    if (headingRow >= 0 || headingRow < -info_->HeadingRows())
        return 1;
    if (height > kMaxHeading || height < 0)
        return 2;
    info_->headingRowHeights[static_cast<std::size_t>(-headingRow - 1)] = height;
    return 0;
}

int CELCtrl::SetRowHeadingColumnWidth(int headingColumn, int width) {
    // With a single heading column its width is also the whole side heading width, so that is set
    // too.
    if (headingColumn >= 0 || headingColumn < -info_->HeadingColumns())
        return 1;
    if (width > kMaxHeading || width < 0)
        return 2;
    auto& w = info_->headingColumnWidths[static_cast<std::size_t>(-headingColumn - 1)];
    if (w != width) {
        w = width;
        if (info_->HeadingColumns() == 1)
            SetRowHeadingWidth(width);
    }
    return 0;
}

void CELCtrl::RecomputeLockedWidth() {
    // Locked columns past the last column count one pixel each.
    int w = 0;
    for (int c = 0; c < info_->lockedColumns; ++c)
        w += c < info_->columnCount ? info_->ColumnWidth(c) : 1;
    info_->lockedWidth = w;
}

void CELCtrl::RecomputeLockedHeight() {
    int h = 0;
    for (int r = 0; r < info_->lockedRows; ++r)
        h += info_->RowHeight(r);
    info_->lockedHeight = h;
}

int CELCtrl::LockColumns(int count) {
    // Answers 1 outside 0..columnCount. The view jumps to the first unlocked column; setting
    // previousLeftColumn too means no left-column change is reported for it.
    CELGridInfo& s = *info_;
    if (count < 0 || count > s.columnCount)
        return 1;
    if (count == s.lockedColumns)
        return 0;
    s.lockedColumns = count;
    RecomputeLockedWidth();
    s.leftColumn = count;
    s.previousLeftColumn = count;
    RecomputeLastLeftColumn();
    if (painting_)
        RefreshParts();
    return 0;
}

int CELCtrl::LockRows(int count) {
    // Same as LockColumns for rows: the view jumps to the first unlocked row without a top-row
    // notification.
    CELGridInfo& s = *info_;
    if (count < 0 || count > s.rowCount)
        return 1;
    if (count == s.lockedRows)
        return 0;
    s.lockedRows = count;
    RecomputeLockedHeight();
    s.topRow = count;
    s.previousTopRow = count;
    RecomputeLastTopRow();
    if (painting_)
        RefreshParts();
    return 0;
}

void CELCtrl::RecomputeLastLeftColumn() {
    // Walks from the end, with a one-pixel allowance for the place past the last column, until the
    // unlocked width runs out; the column after the one that overflows is the last useful left
    // column. Example: area 300, nothing locked, five columns of 100: 299, 199, 99, then -1 at
    // column 2, so lastLeftColumn is 3. When everything fits it stays at lockedColumns. leftColumn
    // is then clamped into range.
    CELGridInfo& s = *info_;
    int remain = s.cellAreaWidth - s.lockedWidth;
    int last = s.lockedColumns;
    for (int c = s.columnCount; c >= s.lockedColumns; --c) {
        remain -= c == s.columnCount ? 1 : s.ColumnWidth(c);
        if (remain < 0) {
            last = c + 1;
            break;
        }
    }
    last = std::min(last, s.columnCount - 1);
    last = std::max(last, s.lockedColumns);
    s.lastLeftColumn = last;
    s.leftColumn = std::clamp(s.leftColumn, s.lockedColumns, std::max(s.lockedColumns, last));
}

void CELCtrl::RecomputeLastTopRow() {
    // Same walk for rows; RowHeight(rowCount) is 0, so no allowance is made.
    CELGridInfo& s = *info_;
    const int before = s.lastTopRow;
    int remain = s.cellAreaHeight - s.lockedHeight;
    int last = s.lockedRows;
    for (int r = s.rowCount; r >= s.lockedRows; --r) {
        remain -= s.RowHeight(r);
        if (remain < 0) {
            last = r + 1;
            break;
        }
    }
    last = std::min(last, s.rowCount - 1);
    last = std::max(last, s.lockedRows);
    s.lastTopRow = last;
    s.topRow = std::clamp(s.topRow, s.lockedRows, std::max(s.lockedRows, last));
    // A relayout follows when lastTopRow moves to or away from 0, unless a relayout is already
    // running.
    if (!inRelayout_ && ((before == 0) != (last == 0)) && cellArea_)
        RelayoutChildren();
}

void CELCtrl::RelayoutChildren() {
    // inRelayout_ blocks re-entry, since RecomputeLastTopRow can call back here.
    if (!cellArea_ || inRelayout_)
        return;
    inRelayout_ = true;
    CELGridInfo& s = *info_;
    const int W = width(), H = height();
    int V = s.vScrollWidth, B = s.hScrollHeight, T = s.tabWidth;
    const int S = s.sideHeadingWidth, P = s.topHeadingHeight;
    const int availW = W - S;
    // The tab strip is cut to leave at least 20 pixels of the available width.
    if (T > availW - 20)
        T = std::max(0, availW - 20);
    long sumW = 0;
    // Sums stop once past the available space, so the sums prove only fit or no fit.
    for (int c = 0; c < s.columnCount && sumW <= availW; ++c)
        sumW += s.ColumnWidth(c);
    const bool colsFit = sumW <= availW;
    const bool colsFitLessBar = sumW <= availW - V;
    // When the columns fit even beside the vertical bar, the tab strip widens past the bar's
    // start, so the horizontal bar gets a negative width and is hidden. Example: W 500, V 16 gives
    // T 487 and a bar width of -3.
    if (colsFitLessBar && T > 0)
        T = W - V + 3;
    const int availH = H - P;
    long sumH = 0;
    if (s.uniformHeights)
        sumH = static_cast<long>(s.rowCount) * s.defaultRowHeight;
    else
        for (int r = 0; r < s.rowCount && sumH <= availH; ++r)
            sumH += s.RowHeight(r);
    const bool rowsFit = sumH <= availH;
    const bool rowsFitLessBar = sumH <= availH - B;
    // The vertical bar goes when the rows fit and either the columns fit with no tabs or the rows
    // fit even above a horizontal bar.
    if (rowsFit && ((colsFit && T == 0) || rowsFitLessBar))
        V = 0;
    // The horizontal bar goes when the columns fit, there are no tabs, and either the rows fit or
    // the columns fit beside the vertical bar.
    if (colsFit && T == 0 && (rowsFit || colsFitLessBar))
        B = 0;
    QRect vbar(W - V, 0, V, H - B);
    QRect hbar(T, H - B, W - V - T, B);
    QRect tabs(0, H - B, T, B);
    QRect top(S, 0, W - V - S, P);
    QRect side(0, P, S, H - B - P);
    QRect corner(0, 0, S, P);
    QRect area(S, P, W - V - S, H - B - P);
    // A derived grid may move any rectangle before it is stored and applied.
    AdjustChildLayout(area, top, side, corner, vbar, hbar, tabs);
    s.cellAreaRect = area;
    s.topRect = top;
    s.sideRect = side;
    s.cornerRect = corner;
    s.vbarRect = vbar;
    s.hbarRect = hbar;
    s.tabRect = tabs;
    s.cellAreaWidth = std::max(0, area.width());
    s.cellAreaHeight = std::max(0, area.height());
    // A part with no area is hidden rather than given an empty geometry.
    auto place = [](QWidget* w, const QRect& r) {
        w->setGeometry(r);
        w->setVisible(r.width() > 0 && r.height() > 0);
    };
    // In limited mode only the bottom strip is placed; nothing else is moved, recomputed or
    // repainted.
    if (layoutLimited_) {
        place(hScroll_, hbar);
        place(tabs_, tabs);
    } else {
        place(cellArea_, area);
        place(topHeading_, top);
        place(sideHeading_, side);
        place(corner_, corner);
        place(vScroll_, vbar);
        place(hScroll_, hbar);
        place(tabs_, tabs);
        RecomputeLastTopRow();
        RecomputeLastLeftColumn();
        vScroll_->UpdateRange();
        hScroll_->UpdateRange();
        RefreshParts();
    }
    // Syncing the previous values means clamps made by the layout are not reported by the next
    // Update.
    s.previousTopRow = s.topRow;
    s.previousLeftColumn = s.leftColumn;
    inRelayout_ = false;
}

void CELCtrl::resizeEvent(QResizeEvent* /*event*/) {
    // Painting is off during the relayout so its RefreshParts does nothing; one repaint follows.
    const bool was = painting_;
    painting_ = false;
    RelayoutChildren();
    painting_ = was;
    update();
    RefreshParts();
}

void CELCtrl::focusInEvent(QFocusEvent* /*event*/) {
    // The grid itself never keeps focus: it goes to a visible editor during an edit, otherwise to
    // the cell area.
    if (editing_ && editor_ && editor_->isVisible())
        editor_->setFocus();
    else
        cellArea_->setFocus();
}

void CELCtrl::paintEvent(QPaintEvent* /*event*/) {
    // Only the background behind and between the parts is painted here; each part draws itself.
    QPainter p(this);
    p.fillRect(rect(), ToQColor(SysColour(kButtonFace)));
}

int CELCtrl::SetTopRow(int row) {
    // The row is clamped into lockedRows..lastTopRow first; answers 2 when AllowViewMove refuses,
    // 0 otherwise, and Update reports the change.
    CELGridInfo& s = *info_;
    if (row == s.topRow)
        return 0;
    row = std::clamp(row, s.lockedRows, std::max(s.lockedRows, s.lastTopRow));
    if (row == s.topRow)
        return 0;
    if (!AllowViewMove(s.leftColumn, s.topRow, s.leftColumn, row))
        return 2;
    s.topRow = row;
    Update();
    return 0;
}

int CELCtrl::SetLeftColumn(int column) {
    // As SetTopRow, clamped into lockedColumns..lastLeftColumn.
    CELGridInfo& s = *info_;
    if (column == s.leftColumn)
        return 0;
    column = std::clamp(column, s.lockedColumns, std::max(s.lockedColumns, s.lastLeftColumn));
    if (column == s.leftColumn)
        return 0;
    if (!AllowViewMove(s.leftColumn, s.topRow, column, s.topRow))
        return 2;
    s.leftColumn = column;
    Update();
    return 0;
}

int CELCtrl::RowHeightForPaging(int row) const {
    // Rows past the end count the default height, so paging can reach past the last row and
    // MoveActiveRow can then ask for more.
    if (row >= info_->rowCount)
        return info_->defaultRowHeight;
    return info_->RowHeight(row);
}

int CELCtrl::ColumnWidthForPaging(int column) const {
    // Negative columns count the default width and columns past the end one pixel.
    if (column < 0)
        return info_->defaultColumnWidth;
    if (column >= info_->columnCount)
        return 1;
    return info_->ColumnWidth(column);
}

int CELCtrl::ScrollRowsBy(int code) {
    // Codes: 0 and 1 move the top one row, skipping rows of height 0; 2 and 3 page up and down; 4
    // and 5 go to the first and last row; SetTopRow clamps the result. Page up example: area 100,
    // rows of 20, top 10: rows 9 to 5 use 100 and row 4 overflows, so the new top is 5.
    CELGridInfo& s = *info_;
    const int avail = s.cellAreaHeight - s.lockedHeight;
    int row = s.topRow;
    switch (code) {
    case 0:
        row = s.topRow - 1;
        while (row > 0 && s.RowHeight(row) == 0)
            --row;
        row = std::max(row, 0);
        break;
    case 1:
        if (s.topRow >= s.rowCount - 1)
            return 0;
        row = s.topRow + 1;
        while (row < s.rowCount - 1 && s.RowHeight(row) == 0)
            ++row;
        break;
    case 2: {
        int remain = avail;
        int r = s.topRow - 1;
        for (; r >= 0; --r) {
            remain -= s.RowHeight(r);
            if (remain < 0)
                break;
        }
        row = std::min(r + 1, s.topRow - 1);
        break;
    }
    case 3: {
        int remain = avail;
        int r = s.topRow;
        for (;; ++r) {
            // Rows from lastTopRow on count the default height; a non-positive default height ends
            // the loop, which could otherwise never use up the page.
            remain -= r >= s.lastTopRow ? s.defaultRowHeight : s.RowHeight(r);
            if (remain < 0 || s.defaultRowHeight <= 0)
                break;
        }
        row = std::max(r, s.topRow + 1);
        break;
    }
    case 4:
        row = 0;
        break;
    case 5:
        row = s.rowCount - 1;
        break;
    default:
        return 0;
    }
    return SetTopRow(row);
}

int CELCtrl::ScrollColumnsBy(int code) {
    // Codes as in ScrollRowsBy, but page up counts from the left column itself and lands on the
    // column that overflowed. Example: area 300, columns of 100, left 10: 10, 9 and 8 use 300 and
    // 7 overflows, so the new left is 7; paging down from 10 lands on 13.
    CELGridInfo& s = *info_;
    const int avail = s.cellAreaWidth - s.lockedWidth;
    int column = s.leftColumn;
    switch (code) {
    case 0:
        column = s.leftColumn - 1;
        break;
    case 1:
        column = s.leftColumn + 1;
        break;
    case 2: {
        int remain = avail;
        int c = s.leftColumn;
        for (; c >= 0; --c) {
            remain -= ColumnWidthForPaging(c);
            if (remain < 0)
                break;
        }
        column = std::min(c, s.leftColumn - 1);
        break;
    }
    case 3: {
        int remain = avail;
        int c = s.leftColumn;
        for (; c < s.columnCount; ++c) {
            remain -= ColumnWidthForPaging(c);
            if (remain < 0)
                break;
        }
        column = std::max(c, s.leftColumn + 1);
        break;
    }
    case 4:
        column = 0;
        break;
    case 5:
        column = s.columnCount - 1;
        break;
    default:
        return 0;
    }
    return SetLeftColumn(column);
}

int CELCtrl::GetCellFromPoint(int x, int y, int& column, int& row, QRect& rect) {
    // x and y are cell-area coordinates; answers 1 outside the area or past the last column or
    // row. The walk covers the locked columns, then jumps to leftColumn, and gives up once past
    // the area.
    const CELGridInfo& s = *info_;
    if (x < 0 || y < 0 || x >= s.cellAreaWidth || y >= s.cellAreaHeight)
        return 1;
    int foundColumn = -1, left = 0, right = 0;
    int sum = 0;
    for (int c = 0; c < s.columnCount; ++c) {
        if (c == s.lockedColumns && c < s.leftColumn)
            c = s.leftColumn;
        if (c >= s.columnCount)
            break;
        const int w = s.ColumnWidth(c);
        if (sum + w > x) {
            foundColumn = c;
            left = sum;
            right = sum + w;
            break;
        }
        sum += w;
        if (sum > s.cellAreaWidth)
            break;
    }
    int foundRow = -1, top = 0, bottom = 0;
    sum = 0;
    for (int r = 0; r < s.rowCount; ++r) {
        if (r == s.lockedRows && r < s.topRow)
            r = s.topRow;
        if (r >= s.rowCount)
            break;
        const int h = s.RowHeight(r);
        if (sum + h > y) {
            foundRow = r;
            top = sum;
            bottom = sum + h;
            break;
        }
        sum += h;
        if (sum > s.cellAreaHeight)
            break;
    }
    if (foundColumn < 0 || foundRow < 0)
        return 1;
    column = foundColumn;
    row = foundRow;
    // QRect built from two corners is inclusive, hence right-1 and bottom-1 to keep the width w.
    rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    // A hit on a joined cell reports the origin and the whole join's rectangle.
    if (s.joins) {
        int c = column, r = row, ec, er;
        if (GetJoinRange(c, r, ec, er) == 0) {
            column = c;
            row = r;
            GetCellRect(column, row, rect);
        }
    }
    return 0;
}

int CELCtrl::GetCellRect(int& column, int& row, QRect& rect) {
    // Always answers 0; with joins, column and row are moved to the origin through the references.
    // The rectangle is in cell-area coordinates. A column or row scrolled off under the locked
    // part gets zero width or height at the edge of the scrolling region.
    const CELGridInfo& s = *info_;
    int endColumn = column, endRow = row;
    if (s.joins) {
        int c = column, r = row, ec, er;
        if (GetJoinRange(c, r, ec, er) == 0) {
            column = c;
            row = r;
            endColumn = ec;
            endRow = er;
        }
    }
    auto xOf = [&](int c) { // left edge of column c in display order
        int x = 0;
        for (int i = 0; i < std::min(c, s.lockedColumns); ++i)
            x += s.ColumnWidth(i);
        if (c < s.lockedColumns)
            return x;
        if (c < s.leftColumn)
            return x;
        for (int i = s.leftColumn; i < c; ++i)
            x += s.ColumnWidth(i);
        return x;
    };
    auto yOf = [&](int r) {
        int y = 0;
        for (int i = 0; i < std::min(r, s.lockedRows); ++i)
            y += s.RowHeight(i);
        if (r < s.lockedRows || r < s.topRow)
            return y;
        // With uniform heights the offset is a product instead of a sum.
        if (s.uniformHeights)
            return y + (r - s.topRow) * s.defaultRowHeight;
        for (int i = s.topRow; i < r; ++i)
            y += s.RowHeight(i);
        return y;
    };
    const bool hiddenColumn = column >= s.lockedColumns && column < s.leftColumn;
    const bool hiddenRow = row >= s.lockedRows && row < s.topRow;
    const int left = xOf(column);
    const int right = hiddenColumn ? left : xOf(endColumn) + s.ColumnWidth(endColumn);
    const int top = yOf(row);
    const int bottom = hiddenRow ? top : yOf(endRow) + s.RowHeight(endRow);
    rect = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
    return 0;
}

// ---- navigation ----

void CELCtrl::ScrollTargetIntoView() {
    // Changes leftColumn and topRow without notifying; Update reports them later through the
    // previous values. A target left of or above the view becomes the first one shown; one beyond
    // it moves the view just enough, never past the target or lastLeftColumn. Example: area 300,
    // columns of 100, left 0, target 5: the walk overflows at column 2, so the left column becomes
    // 3 and 3 to 5 show.
    CELGridInfo& s = *info_;
    const int tc = s.targetColumn, tr = s.targetRow;
    if (tc >= 0 && tc < s.columnCount) {
        if (tc < s.leftColumn && tc >= s.lockedColumns) {
            s.leftColumn = tc;
        } else if (tc >= s.lockedColumns) {
            int remain = s.cellAreaWidth - s.lockedWidth;
            for (int c = tc; c >= s.lockedColumns; --c) {
                remain -= s.ColumnWidth(c);
                if (remain < 0) {
                    const int left = std::min(std::min(c + 1, tc), s.lastLeftColumn);
                    if (left > s.leftColumn)
                        s.leftColumn = left;
                    break;
                }
            }
        }
    }
    if (tr >= 0 && tr < s.rowCount) {
        if (tr < s.topRow && tr >= s.lockedRows) {
            s.topRow = tr;
        } else if (tr >= s.lockedRows) {
            const int avail = s.cellAreaHeight - s.lockedHeight;
            if (s.uniformHeights) {
                if (s.defaultRowHeight > 0) {
                    // Rows that fit in the unlocked height end at the target. Example: height 100,
                    // rows of 20, target 30: top becomes 26, showing 26 to 30.
                    const int top = tr - avail / s.defaultRowHeight + 1;
                    if (s.topRow < top)
                        s.topRow = std::min(top, tr);
                }
            } else {
                int remain = avail;
                for (int r = tr; r >= s.lockedRows; --r) {
                    remain -= s.RowHeight(r);
                    if (remain < 0) {
                        const int top = std::min(r + 1, tr);
                        if (top > s.topRow)
                            s.topRow = top;
                        break;
                    }
                }
            }
        }
    }
}

int CELCtrl::MoveActiveCell(int column, int row) {
    // Answers 0 when the target is already there, 2 outside the grid or when a source or owner
    // refuses. A joined cell is replaced by its origin. The source must answer exactly 1 to allow
    // the move.
    CELGridInfo& s = *info_;
    if (column == s.targetColumn && row == s.targetRow)
        return 0;
    if (column < 0 || row < 0 || column >= s.columnCount || row >= s.rowCount)
        return 2;
    if (s.joins)
        FindJoinOrigin(column, row);
    CELDataSource* source = s.dataSource;
    if (source->AllowMove(s.currentColumn, s.currentRow, column, row) != 1 ||
        !AllowActiveCellMove(s.currentColumn, s.currentRow, column, row))
        return 2;
    // rightColumn and bottomRow come from the last Update, so only a move outside that range asks
    // AllowViewMove.
    if (column >= s.rightColumn || row >= s.bottomRow || column < s.leftColumn || row < s.topRow) {
        if (!AllowViewMove(s.leftColumn, column, s.topRow, row))
            return 2;
    }
    s.targetColumn = column;
    s.targetRow = row;
    targetMoved_ = true;
    ScrollTargetIntoView();
    Update();
    return 0;
}

// A plain move (no mouse, no Shift or Ctrl) out of an open block starts from the current cell.
void CELCtrl::RestartTargetFromCurrent() {
    // A Shift or Control move, or a mouse move, keeps the target where it is.
    CELGridInfo& s = *info_;
    if (s.mouseState == 0 && !(KeyFlags() & (kMkShift | kMkControl)) && s.blocks.IsOpen()) {
        s.targetColumn = s.currentColumn;
        s.targetRow = s.currentRow;
    }
}

int CELCtrl::MoveActiveRow(int row) {
    CELGridInfo& s = *info_;
    RestartTargetFromCurrent();
    if (row == s.targetRow)
        return 0;
    // Past the last row the source and the grid are asked for more rows; answers 1 when still none
    // are below, otherwise the move lands on the last row.
    if (row >= s.rowCount) {
        int added = 0;
        s.dataSource->NotifyHitBottom(s.rowCount, row - s.rowCount + 1, added);
        NotifyPastLastRow(s.rowCount, row - s.rowCount + 1, added);
        if (s.rowCount == 0 || s.targetRow == s.rowCount - 1)
            return 1;
        row = s.rowCount - 1;
    }
    if (row < 0)
        row = 0;
    // A move that stays inside the current join jumps past its end (down) or before its origin
    // (up); a move into another join lands on that join's origin. Example: join rows 4 to 6,
    // target row 4, moving down: row 5 is in the same join, so row becomes 7.
    if (s.joins && s.targetColumn >= 0 && s.targetRow >= 0) {
        int oc = s.targetColumn, orow = s.targetRow, ec, er;
        const bool fromJoined = GetJoinRange(oc, orow, ec, er) == 0;
        int nc = s.targetColumn, nr = row, nec, ner;
        if (GetJoinRange(nc, nr, nec, ner) == 0) {
            const bool same = fromJoined && nc == oc && nr == orow;
            if (row > s.targetRow)
                row = same ? (er + 1 < s.rowCount ? er + 1 : s.targetRow) : nr;
            else
                row = same ? (orow > 0 ? orow - 1 : s.targetRow) : nr;
        }
    }
    if (row == s.targetRow)
        return 0;
    if (!AllowActiveCellMove(s.targetColumn, s.targetRow, s.targetColumn, row))
        return 2;
    if (row >= s.bottomRow || row < s.topRow) {
        if (!AllowViewMove(s.leftColumn, s.leftColumn, s.topRow, row))
            return 2;
    }
    s.targetRow = row;
    targetMoved_ = true;
    ScrollTargetIntoView();
    Update();
    return 0;
}

int CELCtrl::MoveActiveColumn(int column) {
    // Like MoveActiveRow, but going past the last column asks for nothing: it answers 1 or lands
    // on the last column.
    CELGridInfo& s = *info_;
    RestartTargetFromCurrent();
    if (column == s.targetColumn)
        return 0;
    if (column >= s.columnCount) {
        if (s.columnCount == 0 || s.targetColumn == s.columnCount - 1)
            return 1;
        column = s.columnCount - 1;
    }
    if (column < 0)
        column = 0;
    if (s.joins && s.targetRow >= 0 && s.targetColumn >= 0) {
        int oc = s.targetColumn, orow = s.targetRow, ec, er;
        const bool fromJoined = GetJoinRange(oc, orow, ec, er) == 0;
        int nc = column, nr = s.targetRow, nec, ner;
        if (GetJoinRange(nc, nr, nec, ner) == 0) {
            const bool same = fromJoined && nc == oc && nr == orow;
            if (column > s.targetColumn)
                column = same ? (ec + 1 < s.columnCount ? ec + 1 : s.targetColumn) : nc;
            else
                column = same ? (oc > 0 ? oc - 1 : s.targetColumn) : nc;
        }
    }
    if (column == s.targetColumn)
        return 0;
    // Here the source must also allow the move, answering exactly 1.
    if (s.dataSource->AllowMove(s.targetColumn, s.targetRow, column, s.targetRow) != 1 ||
        !AllowActiveCellMove(s.targetColumn, s.targetRow, column, s.targetRow))
        return 2;
    if (column >= s.rightColumn || column < s.leftColumn) {
        if (!AllowViewMove(s.leftColumn, column, s.topRow, s.topRow))
            return 2;
    }
    s.targetColumn = column;
    targetMoved_ = true;
    ScrollTargetIntoView();
    Update();
    return 0;
}

int CELCtrl::MoveRowBy(int code) {
    // Codes as in MoveActiveRow's users: 0 and 1 one row, 2 and 3 page up and down, 4 and 5 first
    // and last. Page up example: area 100, rows of 20, target 10: rows 9 to 5 fit, 4 overflows, so
    // the move goes to 5.
    CELGridInfo& s = *info_;
    const int t = s.targetRow;
    const int avail = s.cellAreaHeight - s.lockedHeight;
    switch (code) {
    case 0:
        return MoveActiveRow(t - 1);
    case 1:
        return MoveActiveRow(t + 1);
    case 2: {
        int remain = avail, r = t;
        while (r > 0) {
            remain -= RowHeightForPaging(r - 1);
            if (remain < 0)
                break;
            --r;
        }
        return MoveActiveRow(std::min(r, t - 1));
    }
    case 3: {
        int remain = avail, r = t;
        // Rows past the end count the default height, so paging down can ask for rows beyond the
        // last; the count bound and the zero-height test end the loop.
        while (s.defaultRowHeight > 0 || RowHeightForPaging(r + 1) > 0) {
            remain -= RowHeightForPaging(r + 1);
            if (remain < 0)
                break;
            ++r;
            if (r > s.rowCount + avail)
                break;
        }
        return MoveActiveRow(std::max(r, t + 1));
    }
    case 4:
        return MoveActiveRow(0);
    case 5:
        return MoveActiveRow(s.rowCount - 1);
    default:
        return 0;
    }
}

int CELCtrl::MoveColumnBy(int code) {
    // Page moves count the target column itself. Example: area 300, columns of 100, target 10: 10,
    // 11, 12 fit and 13 overflows, so page down goes to 13.
    CELGridInfo& s = *info_;
    const int t = s.targetColumn;
    const int avail = s.cellAreaWidth - s.lockedWidth;
    switch (code) {
    case 0:
        return MoveActiveColumn(t - 1);
    case 1:
        return MoveActiveColumn(t + 1);
    case 2: {
        int remain = avail, c = t;
        for (; c >= 0; --c) {
            remain -= ColumnWidthForPaging(c);
            if (remain < 0)
                break;
        }
        return MoveActiveColumn(std::min(c, t - 1));
    }
    case 3: {
        int remain = avail, c = t;
        for (; c < s.columnCount; ++c) {
            remain -= ColumnWidthForPaging(c);
            if (remain < 0)
                break;
        }
        return MoveActiveColumn(std::max(c, t + 1));
    }
    case 4:
        return MoveActiveColumn(0);
    case 5:
        return MoveActiveColumn(s.columnCount - 1);
    default:
        return 0;
    }
}

void CELCtrl::ApplySelectionForUpdate() {
    // Applies the latest target move to the block list. With state 0, Shift stretches the open
    // block, Control starts another one, and a plain move clears the list and starts at the
    // target. State 1 ignores a repeat of the last clicked cell, then acts like state 0 with
    // Control tested before Shift. State 2 keeps the list when the target is already inside a
    // block. Every other state stretches.
    CELGridInfo& s = *info_;
    CELBlockList& b = s.blocks;
    if (b.mode == 0)
        return;
    const int c = s.targetColumn, r = s.targetRow;
    const int flags = KeyFlags();
    const bool shift = (flags & kMkShift) != 0;
    const bool ctrl = (flags & kMkControl) != 0;
    // Clearing redraws the old extent first, so removed highlights are repainted.
    auto redrawAll = [&] {
        int l, t, rr, bb;
        if (b.WholeExtent(l, t, rr, bb) == 0)
            cellArea_->RedrawRange(l, t, rr, bb);
    };
    switch (s.mouseState) {
    case 0:
        // A keyboard or program move selects its cell even when it returns to the last
        // click cell; a Shift move stretches onto any cell.
        if (shift) {
            b.Stretch(c, r);
            return;
        }
        if (!ctrl) {
            redrawAll();
            b.Empty();
        }
        b.StartBlock(c, r);
        return;
    case 1:
        if (c == b.lastClickColumn && r == b.lastClickRow)
            return;
        b.lastClickColumn = c;
        b.lastClickRow = r;
        if (!ctrl) {
            if (shift) {
                b.Stretch(c, r);
                return;
            }
            redrawAll();
            b.Empty();
            b.lastClickColumn = c;
            b.lastClickRow = r;
        }
        b.StartBlock(c, r);
        return;
    case 2:
        if (!b.Holds(c, r, nullptr)) {
            redrawAll();
            b.Empty();
            b.StartBlock(c, r);
        }
        return;
    default:
        b.Stretch(c, r);
        return;
    }
}

void CELCtrl::Update() {
    // The block list is copied before it changes so that old and new blocks can both be redrawn.
    CELGridInfo& s = *info_;
    const std::vector<CELBlockList::Block> blocksBefore = s.blocks.Blocks();
    const bool openBefore = s.blocks.IsOpen();
    const int modeBefore = s.blocks.mode;
    // Without block selection, or while editing, the current cell is simply the target; otherwise
    // it is the blocks' anchor, or the target when there is none.
    if (!s.blockSelection || editing_) {
        s.currentColumn = s.targetColumn;
        s.currentRow = s.targetRow;
    } else {
        if (targetMoved_)
            ApplySelectionForUpdate();
        int ac, ar;
        if (s.blocks.Anchor(ac, ar) == 0) {
            s.currentColumn = ac;
            s.currentRow = ar;
        } else {
            s.currentColumn = s.targetColumn;
            s.currentRow = s.targetRow;
        }
    }
    targetMoved_ = false;
    const int pc = s.previousCurrentColumn, pr = s.previousCurrentRow;
    const bool columnChanged = s.currentColumn != pc;
    const bool rowChanged = s.currentRow != pr;
    // The sheet's source hears each change before the grid's hooks, column before row, then the
    // combined change.
    if (columnChanged) {
        s.dataSource->NotifyColumnChanged(pc, s.currentColumn);
        NotifyActiveColumnChanged(pc, s.currentColumn);
    }
    if (rowChanged) {
        s.dataSource->NotifyRowChanged(pr, s.currentRow);
        NotifyActiveRowChanged(pr, s.currentRow);
    }
    if (columnChanged || rowChanged)
        NotifyActiveCellChanged(pc, s.currentColumn, pr, s.currentRow);
    const bool leftChanged = s.leftColumn != s.previousLeftColumn;
    const bool topChanged = s.topRow != s.previousTopRow;
    if (leftChanged)
        NotifyLeftColumnChanged(s.previousLeftColumn, s.leftColumn);
    if (topChanged)
        NotifyTopRowChanged(s.previousTopRow, s.topRow);
    // Cell types hear focus move from the old cell to the new one; if only the view moved, the
    // current cell's type hears that instead.
    if (columnChanged || rowChanged) {
        CELCell cell;
        if (pc >= 0 && pr >= 0 && pc < s.columnCount && pr < s.rowCount) {
            FetchCell(pc, pr, cell);
            GetCellTypeByNumber(cell.GetCellType())->NotifyLostFocus(pc, pr, cell);
        }
        if (s.currentColumn >= 0 && s.currentRow >= 0) {
            FetchCell(s.currentColumn, s.currentRow, cell);
            GetCellTypeByNumber(cell.GetCellType())
                ->NotifyGotFocus(s.currentColumn, s.currentRow, cell);
        }
    } else if ((leftChanged || topChanged) && s.currentColumn >= 0 && s.currentRow >= 0) {
        CELCell cell;
        FetchCell(s.currentColumn, s.currentRow, cell);
        GetCellTypeByNumber(cell.GetCellType())
            ->NotifyViewMoved(s.currentColumn, s.currentRow, cell);
    }
    if (cellArea_) {
        const bool blocksChanged = openBefore != s.blocks.IsOpen() || modeBefore != s.blocks.mode ||
                                   blocksBefore != s.blocks.Blocks();
        if ((columnChanged || rowChanged || blocksChanged) && !leftChanged && !topChanged) {
            // The view stayed: the cells the active cell left and reached are drawn again, the
            // blocks as they were and as they are, and the moved rows in the side heading.
            cellArea_->RedrawCell(pc, pr);
            cellArea_->RedrawCell(s.currentColumn, s.currentRow);
            if (blocksChanged) {
                for (const CELBlockList::Block& block : blocksBefore)
                    cellArea_->RedrawRange(block.left, block.top, block.right, block.bottom);
                int l, t, r, b;
                if (s.blocks.WholeExtent(l, t, r, b) == 0)
                    cellArea_->RedrawRange(l, t, r, b);
            }
            // The side heading strips of the old and new rows are repainted, one pixel wider above
            // and below.
            if (painting_ && rowChanged) {
                for (const int row : {pr, s.currentRow}) {
                    int c = 0, r = row;
                    QRect rect;
                    if (row >= 0 && row < s.rowCount && GetCellRect(c, r, rect) == 0)
                        sideHeading_->update(0, rect.top() - 1, sideHeading_->width(),
                                             rect.height() + 2);
                }
            }
        } else {
            cellArea_->RedrawChanged();
            if (painting_) {
                sideHeading_->update();
                if (leftChanged)
                    topHeading_->update();
            }
        }
        vScroll_->UpdateRange();
        hScroll_->UpdateRange();
    }
    // Stored so the next Update compares against this state.
    s.previousTopRow = s.topRow;
    s.previousCurrentRow = s.currentRow;
    s.previousLeftColumn = s.leftColumn;
    s.previousCurrentColumn = s.currentColumn;
    // The visible range follows the view at once (painting refines it).
    int x = s.lockedWidth, c = s.leftColumn;
    for (; c < s.columnCount; ++c) {
        x += s.ColumnWidth(c);
        if (x > s.cellAreaWidth)
            break;
    }
    // rightColumn is the first column whose right edge passes the area, or columnCount. Example:
    // area 300, columns of 100, left 2: the right edge reaches 400 at column 5, so rightColumn is
    // 5.
    s.rightColumn = c;
    int y = s.lockedHeight, r = s.topRow;
    if (s.uniformHeights && s.defaultRowHeight > 0) {
        // Uniform example: area 200, locked 40, rows of 20, top 10 gives bottomRow 10 + 160/20 =
        // 18.
        r = std::min(s.rowCount, s.topRow + (s.cellAreaHeight - y) / s.defaultRowHeight);
    } else {
        for (; r < s.rowCount; ++r) {
            y += s.RowHeight(r);
            if (y > s.cellAreaHeight)
                break;
        }
    }
    s.bottomRow = r;
}

void CELCtrl::ExtendRowsOnDemand() {
    // If the source reports added rows but did not change the row count itself, the grid grows it,
    // without a relayout.
    CELGridInfo& s = *info_;
    int added = 0;
    const int before = s.rowCount;
    s.dataSource->NotifyHitBottom(before, 1, added);
    if (added > 0 && s.rowCount == before)
        SetRowCount(before + added, false);
}

// ---- editing ----

int CELCtrl::EditActiveCell() {
    // Opens the editor on the current cell with no starting key.
    return StartEdit(info_->currentColumn, info_->currentRow, 0);
}

int CELCtrl::EditActiveCellWithKey(int ch) {
    // ch, when above 0, replaces the cell text with that one typed character.
    return StartEdit(info_->currentColumn, info_->currentRow, ch);
}

int CELCtrl::StartEdit(int column, int row, int ch) {
    // Answers 1 when already editing, when the cell's type has no editor, when the cell is
    // edit-locked or an owner refuses, and 2 when the cell cannot be reached.
    CELGridInfo& s = *info_;
    if (editing_ && editor_ && editor_->isVisible())
        return 1;
    // editing_ is set before any move, so Update takes the current cell straight from the target
    // and ignores blocks.
    editing_ = true;
    int l, t, r, b;
    const bool hadBlock = s.blocks.WholeExtent(l, t, r, b) == 0;
    s.blocks.Empty();
    // The target falls back onto the current cell, so MoveActiveCell's check compares with the
    // real current cell.
    s.targetColumn = s.currentColumn;
    s.targetRow = s.currentRow;
    if (hadBlock && !(l == column && r == column && t == row && b == row))
        cellArea_->RedrawRange(l, t, r, b);
    if (column != s.currentColumn || row != s.currentRow) {
        if (MoveActiveCell(column, row) != 0) {
            editing_ = false;
            return 2;
        }
    }
    editColumn_ = column;
    editRow_ = row;
    editCell_.Reset();
    FetchCell(column, row, editCell_);
    CELCellType* type = GetCellTypeByNumber(editCell_.GetCellType());
    if (!type->usesEditor) {
        editing_ = false;
        return 1;
    }
    QRect rect;
    QWidget* parent = cellArea_;
    // Heading cells are edited inside their own heading part, in that part's coordinates.
    if (row < 0) {
        rect = topHeading_->CellRect(column, row);
        parent = topHeading_;
    } else if (column < 0) {
        rect = sideHeading_->CellRect(column, row);
        parent = sideHeading_;
    } else {
        int c = column, rr = row;
        GetCellRect(c, rr, rect);
    }
    // One pixel comes off the right and bottom, then the type may shrink the rectangle further.
    rect.setRight(rect.right() - 1);
    rect.setBottom(rect.bottom() - 1);
    type->AdjustEditRect(rect);
    if (editCell_.IsEditLocked()) {
        editing_ = false;
        return 1;
    }
    const char* text = editCell_.GetValueText();
    defaultEditor_->SetText(text ? text : "");
    editor_ = defaultEditor_;
    // Either the source (answering 0) or the owner can refuse; the owner may also swap the editor
    // through its reference argument.
    if (SourceFor(column)->AllowEditStart(column, row, editor_) == 0 ||
        !AllowEditStart(column, row, editor_)) {
        editing_ = false;
        editor_ = defaultEditor_;
        return 1;
    }
    if (!editor_)
        editor_ = defaultEditor_;
    editor_->SetText(text ? text : "");
    editParent_ = parent;
    editor_->Begin(rect, parent, editCell_.GetFont() ? editCell_.GetFont() : s.defaultFont);
    // Only the low byte of ch is kept, read as a CP1252 character and converted to UTF-8 for the
    // editor.
    if (ch > 0) {
        const char c8 = static_cast<char>(ch);
        const QString typed = QString::fromStdString(platform::Cp1252ToUtf8(std::string(1, c8)));
        editor_->setPlainText(QString());
        editor_->insertPlainText(typed);
    }
    return 0;
}

int CELCtrl::FinishEdit(std::string text, bool cancelled, bool continueEdit, int nextColumn,
                        int nextRow) {
    // Answers 0 only when a refusal keeps the edit open; every other path answers 1.
    CELGridInfo& s = *info_;
    // Without an open edit, the call counts as a cancel, so nothing is written.
    if (!editing_)
        cancelled = true;
    const bool wasEditing = editing_;
    const int column = editColumn_, row = editRow_;
    // A cell holds one line, however the text came into the editor (typed, pasted, dropped), and
    // shows it up to its first NUL.
    platform::EndAtNul(text);
    platform::MakeOneLine(text);
    // finishing_ is true only while the source and the owner are asked.
    finishing_ = true;
    // The source must answer exactly 1 and the owner must also agree.
    const bool allowed =
        SourceFor(column)->AllowEditFinish(column, row, editor_, text, cancelled) == 1 &&
        AllowEditFinish(column, row, editor_, text, cancelled);
    finishing_ = false;
    finishRefused_ = !allowed;
    // A refusal keeps the editor open, unless the owner abandoned the edit while refusing it.
    if (!allowed)
        return wasEditing && editing_ ? 0 : 1;
    editor_->hide();
    if (!cancelled && wasEditing) {
        WriteCellText(column, row, text);
        RedrawCell(column, row);
    }
    // Moving on to another cell only follows an edit made in the cell area.
    if (continueEdit && wasEditing && editParent_ == cellArea_) {
        // Going forward from inside the edited join skips past its end; landing in another join
        // goes to that join's origin. Example: editing (2,4) in a join of columns 2 to 3 and rows
        // 4 to 6, next (3,4): column becomes 4 and row stays 4.
        if (s.joins && nextColumn >= 0 && nextRow >= 0 && nextColumn < s.columnCount &&
            nextRow < s.rowCount) {
            int c = nextColumn, r = nextRow, ec, er;
            if (GetJoinRange(c, r, ec, er) == 0) {
                if (c == column && nextColumn > c)
                    nextColumn = ec + 1;
                else
                    nextColumn = c;
                if (r == row && nextRow > r)
                    nextRow = er + 1;
                else
                    nextRow = r;
            }
        }
        nextColumn = std::clamp(nextColumn, 0, std::max(0, s.columnCount - 1));
        nextRow = std::clamp(nextRow, 0, std::max(0, s.rowCount - 1));
        finishing_ = true;
        const bool sourceAllows =
            SourceFor(column)->AllowEditContinue(column, row, nextColumn, nextRow) == 1;
        const bool gridContinues =
            sourceAllows && AllowEditContinue(column, row, nextColumn, nextRow);
        finishing_ = false;
        // If the source refuses, nothing moves; if only the owner refuses, the active cell moves
        // without a new edit.
        if (sourceAllows) {
            editing_ = false;
            if (gridContinues) {
                if (StartEdit(nextColumn, nextRow, 0) == 0)
                    return 1; // editing goes on in the next cell
            } else {
                // The move draws the cells it concerns (or all of them when the view scrolls).
                MoveActiveCell(nextColumn, nextRow);
            }
        }
    }
    editing_ = false;
    // Focus returns to the cell area only if it was in the editor or nowhere, so focus taken
    // elsewhere by the user stays.
    if (cellArea_ && (editor_->hasFocus() || QApplication::focusWidget() == nullptr ||
                      QApplication::focusWidget() == editor_))
        cellArea_->setFocus();
    return 1;
}

bool CELCtrl::FinishPendingEdit() {
    // Answers true when no edit is open, otherwise the editor's own result.
    if (!editing_ || !editor_)
        return true;
    return editor_->FinishNow();
}

int CELCtrl::AbandonEdit() {
    // Writes nothing and asks no one; focus returns to the cell area only if the editor had it.
    if (!editing_)
        return 0;
    editing_ = false;
    const bool hadFocus = editor_->hasFocus();
    editor_->hide();
    if (hadFocus)
        cellArea_->setFocus();
    return 0;
}

// ---- find, paste, clipboard ----

int CELCtrl::OpenFindDialog() {
    return OpenFind(false);
}

int CELCtrl::OpenFindReplaceDialog() {
    return OpenFind(true);
}

// One modeless find dialog at a time; 1 when one is open already.
int CELCtrl::OpenFind(bool replace) {
    // findInProgress_ stays true until HandleFind runs.
    if (findDialogOpen_)
        return 1;
    findDialogOpen_ = true;
    findInProgress_ = true;
    findDialog_ = new CELFindDialog(this, replace);
    findDialog_->show();
    findDialog_->raise();
    platform::qt::ActivateWithinProgram(*findDialog_);
    findDialog_->findEdit->setFocus();
    cellArea_->update();
    return 0;
}

void CELCtrl::FindDialogClosed() {
    // The dialog pointer is forgotten, not deleted.
    findDialogOpen_ = false;
    findInProgress_ = false;
    findDialog_ = nullptr;
    NotifyFindDialogClosed();
    cellArea_->update();
}

namespace {

// Replaces in a cell text: ignoring case the first occurrence, with case every one.
bool ReplaceInText(std::string& text, const std::string& find, const std::string& with,
                   bool matchCase) {
    // An empty search text changes nothing and answers false. Example with case: "aXa", "a" and
    // "b" give "bXb".
    if (find.empty())
        return false;
    if (matchCase) {
        std::string out;
        std::size_t from = 0, at;
        bool any = false;
        while ((at = text.find(find, from)) != std::string::npos) {
            out.append(text, from, at - from);
            out += with;
            from = at + find.size();
            any = true;
        }
        out.append(text, from, std::string::npos);
        text = out;
        return any;
    }
    // Upper-cased copies are made byte by byte, so a position found in them is the same position
    // in the original text.
    std::string upper(text), key(find);
    for (char& c : upper)
        c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
    for (char& c : key)
        c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
    const std::size_t at = upper.find(key);
    if (at == std::string::npos)
        return false;
    text.replace(at, find.size(), with);
    return true;
}

} // namespace

void CELCtrl::HandleFind(const std::string& findText, const std::string& replaceText,
                         bool matchCase, bool wholeCell, bool down, FindAction action) {
    CELGridInfo& s = *info_;
    int flags = 0;
    if (!matchCase)
        flags |= 2;
    if (!wholeCell)
        flags |= 1;
    if (!down)
        flags |= 4;
    if (findAllColumns_)
        flags |= 8;
    findInProgress_ = false;
    // The owner hears once that a Replace is done, however it ends.
    struct ReplaceDone {
        // The destructor runs on every return path, so a replace is reported exactly once.
        CELCtrl& grid;
        bool replacing;
        ~ReplaceDone() {
            if (replacing)
                grid.NotifyReplaceDone();
        }
    } done{*this, action != FindAction::FindNext};
    // The current cell is replaced first; the search then moves on from it.
    if (action == FindAction::ReplaceCurrent && s.currentColumn >= 0 && s.currentRow >= 0) {
        CELCell cell;
        FetchStoredCell(s.currentColumn, s.currentRow, cell);
        if (const char* t = cell.GetValueText()) {
            std::string text(t);
            if (ReplaceInText(text, findText, replaceText, matchCase) &&
                AllowCellReplace(s.currentColumn, s.currentRow, text)) {
                WriteCellText(s.currentColumn, s.currentRow, text);
                RedrawCell(s.currentColumn, s.currentRow);
            }
        }
    }
    // A replacement that still holds what is searched for would be found again at once.
    if (action != FindAction::FindNext &&
        (replaceText == findText ||
         ((flags & 1) && replaceText.find(findText) != std::string::npos)))
        return;
    // The search runs in source column numbers; FindNext updates column and row in place and
    // answers nonzero when nothing is found.
    int column = GetMappedColumn(std::max(0, s.currentColumn));
    int row = s.currentRow;
    // Maps a source column back to the first grid column mapped to it, or passes the number
    // through.
    auto gridColumnOf = [&](int sourceColumn) {
        for (int c = 0; c < s.columnCount; ++c)
            if (GetMappedColumn(c) == sourceColumn)
                return c;
        return sourceColumn;
    };
    if (s.dataSource->FindNext(findText, column, row, flags) != 0) {
        platform::MessageBoxRequest box;
        box.text = "Item not found";
        box.caption = "Not Found";
        box.buttons = platform::MsgButtons::Ok;
        platform::Ui().MessageBox(box);
        if (findDialog_)
            platform::qt::ActivateWithinProgram(*findDialog_);
        return;
    }
    MoveActiveCell(gridColumnOf(column), row);
    if (action != FindAction::ReplaceAll)
        return;
    // Remembers replaced source cells so the loop stops when the search comes round to one again.
    std::set<std::pair<int, int>> replaced;
    for (;;) {
        if (!replaced.insert({column, row}).second)
            break; // back at a cell already replaced
        CELCell cell;
        const int gc = gridColumnOf(column);
        FetchStoredCell(gc, row, cell);
        if (const char* t = cell.GetValueText()) {
            std::string text(t);
            if (ReplaceInText(text, findText, replaceText, matchCase) &&
                AllowCellReplace(gc, row, text)) {
                cell.SetText(text);
                StoreCell(gc, row, cell);
                RedrawCell(gc, row);
            }
        }
        if (s.dataSource->FindNext(findText, column, row, flags) != 0)
            break;
        if (replaced.count({column, row}))
            break;
        MoveActiveCell(gridColumnOf(column), row);
    }
}

int CELCtrl::PasteText(const std::string& text) {
    // Tabs move to the next column, and CR, LF or CRLF to the next row back at the start column,
    // beginning at the current cell. Fields falling outside the grid are dropped, and empty fields
    // clear their cells. Example: "a\tb\nc" at (1,1) writes a to (1,1), b to (2,1), c to (1,2) and
    // selects (1,1)-(2,2).
    CELGridInfo& s = *info_;
    const int startColumn = s.currentColumn, startRow = s.currentRow;
    int column = startColumn, row = startRow;
    int furthestColumn = -1, furthestRow = -1;
    std::string field;
    auto flush = [&] {
        if (column >= 0 && row >= 0 && column < s.columnCount && row < s.rowCount) {
            CELCell cell;
            FetchStoredCell(column, row, cell);
            cell.SetText(field);
            StoreCell(column, row, cell);
            if (!field.empty()) {
                furthestColumn = std::max(furthestColumn, column);
                furthestRow = std::max(furthestRow, row);
            }
        }
        field.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\t') {
            flush();
            ++column;
        } else if (c == '\n' || c == '\r') {
            flush();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            ++row;
            column = startColumn;
        } else {
            field += c;
        }
    }
    // A final field is written when it has text, when the whole text is empty (clearing the
    // current cell), or after a trailing tab; a trailing line break adds nothing.
    if (!field.empty() || text.empty() || (text.back() == '\t'))
        flush();
    s.blocks.Empty();
    // The target is reset before and after SelectBlock so the current cell stays at the paste
    // start.
    s.targetColumn = s.currentColumn;
    s.targetRow = s.currentRow;
    if (furthestColumn < 0)
        SelectBlock(startColumn, startRow, startColumn, startRow);
    else
        SelectBlock(startColumn, startRow, std::max(furthestColumn, startColumn),
                    std::max(furthestRow, startRow));
    s.targetColumn = s.currentColumn;
    s.targetRow = s.currentRow;
    RepaintAll();
    return 0;
}

int CELCtrl::CopyTextToClipboard(const std::string& text) {
    // The text is converted from CP1252 to UTF-8 for the clipboard.
    QApplication::clipboard()->setText(QString::fromStdString(platform::Cp1252ToUtf8(text)));
    return 0;
}

int CELCtrl::PasteTextFromClipboard(std::string& text) {
    // Answers 1 when the clipboard holds no text. The text is cut to kMaxCellText characters, with
    // a warning when more was there and the converted text came to exactly the limit.
    const std::optional<QString> read = platform::qt::ClipboardText();
    if (!read)
        return 1;
    const QString& all = *read;
    text = platform::qt::FromQString(all.left(kMaxCellText));
    if (all.size() > kMaxCellText && text.size() == std::size_t(kMaxCellText))
        platform::ShowMessage(kCutPasteMessage, platform::MsgButtons::Ok,
                              platform::MsgIcon::Exclamation);
    return 0;
}

// ---- printing ----

int CELCtrl::PaginateForPrint(const CELPageGeometry& page, int firstColumn, int firstRow,
                              int lastColumn, int lastRow) {
    // Printing is handed to the separate print state, which calls back into this grid.
    return print_->Paginate(page, firstColumn, firstRow, lastColumn, lastRow);
}

int CELCtrl::RenderPrintPage(QPainter& painter, int page) {
    return print_->Render(painter, page);
}

int CELCtrl::SetPrintSetting(int code, int value) {
    return print_->Set(code, value);
}

int CELCtrl::GetPrintSetting(int code, int& value) const {
    return print_->Get(code, value);
}

bool CELCtrl::PageRange(int page, int& firstColumn, int& lastColumn, int& firstRow,
                        int& lastRow) const {
    return print_->Find(page, firstColumn, lastColumn, firstRow, lastRow);
}

// ---- notification defaults ----

void CELCtrl::NotifyFocusGained(int) {}
// Most hooks below do nothing and answer permission (true) or 0; derived grids override them.
void CELCtrl::NotifyGridCreated() {}
void CELCtrl::NotifySheetCreated(int) {}
bool CELCtrl::AllowActiveCellMove(int, int, int, int) {
    return true;
}
bool CELCtrl::AllowViewMove(int, int, int, int) {
    return true;
}
void CELCtrl::NotifyPastLastRow(int, int, int) {}
bool CELCtrl::AllowColumnSizing(int) {
    return true;
}
void CELCtrl::NotifyColumnSizing(int, int&) {}
void CELCtrl::NotifyColumnSized(int, int&) {}
bool CELCtrl::AllowRowSizing(int) {
    return true;
}
void CELCtrl::NotifyRowSizing(int, int&) {}
void CELCtrl::NotifyRowSized(int, int&) {}
bool CELCtrl::AllowTopHeadingSizing() {
    return true;
}
bool CELCtrl::AllowSideHeadingSizing() {
    return true;
}
bool CELCtrl::NotifyTopHeadingSizing(int&) {
    return true;
}
bool CELCtrl::NotifySideHeadingSizing(int&) {
    return true;
}
bool CELCtrl::NotifyTopHeadingSized(int&) {
    return true;
}
bool CELCtrl::NotifySideHeadingSized(int&) {
    return true;
}
void CELCtrl::NotifyActiveColumnChanged(int, int) {}
void CELCtrl::NotifyActiveRowChanged(int, int) {}
void CELCtrl::NotifyActiveCellChanged(int, int, int, int) {}
void CELCtrl::NotifyLeftColumnChanged(int, int) {}
void CELCtrl::NotifyTopRowChanged(int, int) {}
void CELCtrl::NotifyCellLeftClick(int, int, int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifyCellRightClick(int, int, int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifyCellDoubleClick(int, int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifyCellMouseMove(int, int, const QPoint&, int, int) {}
void CELCtrl::NotifyTopHeadingLeftClick(int, int, int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifyTopHeadingRightClick(int, int, int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifyTopHeadingDoubleClick(int, int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifySideHeadingLeftClick(int, int, int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifySideHeadingRightClick(int, int, int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifySideHeadingDoubleClick(int, int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifyCornerLeftClick(int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifyCornerRightClick(int, const QRect&, const QPoint&, int) {}
void CELCtrl::NotifyCornerDoubleClick(const QRect&, const QPoint&, int) {}
void CELCtrl::NotifyKeyPressed(int&, int) {}
void CELCtrl::NotifyKeyReleased(int&, int) {}
void CELCtrl::NotifyCharTyped(int&, int) {}
void CELCtrl::NotifyCellFetched(int, int, CELCell&) {}
void CELCtrl::NotifyCellStoring(int, int, CELCell&) {}
bool CELCtrl::NotifyCellTypeEvent(int, int, int, int, void*) {
    return true;
}
// An override may set the editor reference to use another editor for this edit.
bool CELCtrl::AllowEditStart(int, int, CELEdit*&) {
    return true;
}
bool CELCtrl::AllowEditKey(int, int, CELEdit*, int&) {
    return true;
}
bool CELCtrl::AllowEditFinish(int, int, CELEdit*, std::string&, bool) {
    return true;
}
bool CELCtrl::AllowEditContinue(int, int, int&, int&) {
    return true;
}
void CELCtrl::NotifyMenuCommand(int, int, int, int) {}
bool CELCtrl::AllowMenuStart(int, int, int) {
    return true;
}
int CELCtrl::GetHelpContextId(int, int, int) {
    return 0;
}
int CELCtrl::GetCellTipText(int column, int row, int, std::string& text) {
    // The default tip shows the column and row numbers and answers 1.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Col:%d Row:%ld", column, static_cast<long>(row));
    text = buffer;
    return 1;
}
// Both scroll tips answer true and leave the text untouched.
bool CELCtrl::GetVerticalScrollTip(int, std::string&) {
    return true;
}
bool CELCtrl::GetHorizontalScrollTip(int, std::string&) {
    return true;
}
int CELCtrl::NotifyDragEnter(const QMimeData*) {
    return 0;
}
int CELCtrl::NotifyDragOver(const QMimeData*, int, int) {
    return 0;
}
int CELCtrl::NotifyDrop(const QMimeData*, int, int) {
    return 0;
}
int CELCtrl::CompareCellsForSort(const CELCell* first, const CELCell* second, int flags) {
    return CompareCellsDefault(first, second, flags);
}
void CELCtrl::PrepareScreenDC(QPainter&, void*, int) {}
// By default the layout's rectangles are left as RelayoutChildren computed them.
void CELCtrl::AdjustChildLayout(QRect&, QRect&, QRect&, QRect&, QRect&, QRect&, QRect&) {}
void CELCtrl::NotifySheetTabSelected(int) {}
COLORREF CELCtrl::GetSectionBackColour(int section) {
    // Section 1 gets the window colour and any other section the button face; the headings ask for
    // section 2.
    return SysColour(section == 1 ? kWindow : kButtonFace);
}
void CELCtrl::DrawFocusFrame(QPainter& painter, const QRect& rect) {
    // A cell type that draws its own focus answers nonzero, and the default frame is skipped.
    const int c = info_->currentColumn, r = info_->currentRow;
    if (c >= 0 && r >= 0) {
        CELCell cell;
        FetchCell(c, r, cell);
        if (GetCellTypeByNumber(cell.GetCellType())->DrawFocus(painter, rect, c, r))
            return;
    }
    // The dotted frame inside the cell, one pixel in at the right and bottom.
    const QRect frame(rect.left(), rect.top(), rect.width() - 1, rect.height() - 1);
    if (frame.width() <= 0 || frame.height() <= 0)
        return;
    painter.save();
    // XOR drawing means drawing the same frame twice removes it again.
    painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    const QColor ink(Qt::white);
    auto dot = [&](int x, int y) { painter.fillRect(x, y, 1, 1, ink); };
    // The phase runs on around the corners, so the dots alternate along the whole outline.
    int phase = 0;
    for (int x = frame.left(); x < frame.right(); ++x, ++phase)
        if (phase % 2 == 0)
            dot(x, frame.top());
    for (int y = frame.top(); y < frame.bottom(); ++y, ++phase)
        if (phase % 2 == 0)
            dot(frame.right(), y);
    for (int x = frame.right(); x > frame.left(); --x, ++phase)
        if (phase % 2 == 0)
            dot(x, frame.bottom());
    for (int y = frame.bottom(); y > frame.top(); --y, ++phase)
        if (phase % 2 == 0)
            dot(frame.left(), y);
    painter.restore();
}
void CELCtrl::NotifyFocusLost(int) {}
bool CELCtrl::AllowColumnMoveStart(int) {
    return true;
}
bool CELCtrl::AllowColumnMove(int, int) {
    return true;
}
void CELCtrl::NotifyTrackingWindowMoved(const QRect&, const QRect&) {}
bool CELCtrl::AllowCellReplace(int, int, std::string&) {
    return true;
}

void CELCtrl::NotifyReplaceDone() {}

bool CELCtrl::NotifyFindDialogClosed() {
    return true;
}
void CELCtrl::OnCommand(int) {}
