/*
 * Keeps a grid's cells in memory as sparse rows of owned cell slots. Data rows and columns take
 * nonnegative numbers, while heading rows and columns take negative ones and live in separate
 * vectors indexed -n - 1. RowAt and Slot find a slot and, when asked to, grow the vectors to reach
 * it, so SetCell can write anywhere while reads of unstored positions simply miss. Row and column
 * inserts and deletes shift the stored cells and, when a grid is attached, its mapped-column
 * numbers too. Find walks the cells row by row with wrap-around, and SortBy reorders the data
 * cells of the grid's rows.
 */
#include "controls/grid/cel_mem.h"

#include "controls/grid/cel_ctrl.h"

#include <algorithm>
#include <numeric>

// Byte-wise upper-casing: a to z, and bytes from 0xE0 up other than 0xF7 and 0xFF, move down by
// 0x20 (for example 'q', 0x71, becomes 0x51, 'Q'). The switch maps a few further bytes, and every
// other byte comes back unchanged.
unsigned char UpperCp1252(unsigned char c) {
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned char>(c - 0x20);
    if (c >= 0xE0 && c != 0xF7 && c != 0xFF)
        return static_cast<unsigned char>(c - 0x20);
    switch (c) {
    case 0x9A:
        return 0x8A;
    case 0x9C:
        return 0x8C;
    case 0x9E:
        return 0x8E;
    // 0xFF is kept out of the range rule above, so it only reaches this case.
    case 0xFF:
        return 0x9F;
    default:
        return c;
    }
}

namespace {

// Returns an upper-cased copy and leaves the argument as it is; the length never changes, because
// the mapping works byte for byte.
std::string Upper(const std::string& s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
    return out;
}

// Strings of different lengths never match. Otherwise each byte pair is compared after
// upper-casing, so the test stops at the first differing pair.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (UpperCp1252(static_cast<unsigned char>(a[i])) !=
            UpperCp1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

} // namespace

// A negative row r maps to headRows_[-r - 1], so -1 gives index 0 and -3 gives index 2. With
// create set, the list grows with empty rows until the index exists; without it, an index past the
// end gives nullptr.
CELMem::Row* CELMem::RowAt(int row, bool create) {
    auto& list = row >= 0 ? rows_ : headRows_;
    const std::size_t index = row >= 0 ? static_cast<std::size_t>(row)
                                       : static_cast<std::size_t>(-static_cast<long>(row) - 1);
    if (index >= list.size()) {
        if (!create)
            return nullptr;
        // Resizing can move the vector's storage, so a Row pointer taken earlier from the same
        // list must not be used after this.
        list.resize(index + 1);
    }
    return &list[index];
}

// Reuses the mutable lookup with create false, which never resizes, so the const_cast changes
// nothing.
const CELMem::Row* CELMem::RowAt(int row) const {
    return const_cast<CELMem*>(this)->RowAt(row, false);
}

// Same numbering for columns inside a row: data columns in cells, heading columns in heads at
// -column - 1. The slot returned may hold nullptr when the position was reached but never written.
std::unique_ptr<CELCell>* CELMem::Slot(Row& r, int column, bool create) {
    Cells& list = column >= 0 ? r.cells : r.heads;
    const std::size_t index = column >= 0
                                  ? static_cast<std::size_t>(column)
                                  : static_cast<std::size_t>(-static_cast<long>(column) - 1);
    if (index >= list.size()) {
        if (!create)
            return nullptr;
        list.resize(index + 1);
    }
    return &list[index];
}

// Null when the row, the slot or the cell itself is missing; the const_cast is harmless because
// create is false.
const CELCell* CELMem::CellAt(int column, int row) const {
    const Row* r = RowAt(row);
    if (!r)
        return nullptr;
    auto* slot = Slot(const_cast<Row&>(*r), column, false);
    return slot ? slot->get() : nullptr;
}

// Counts the slots a data row holds, including empty trailing ones; heading rows and unstored rows
// give 0.
int CELMem::StoredColumnCount(int row) const {
    const Row* r = row >= 0 ? RowAt(row) : nullptr;
    return r ? static_cast<int>(r->cells.size()) : 0;
}

// Only a row inside the stored range shifts the rows after it down. A row at or past the end needs
// nothing, since SetCell creates rows on demand; the result is 0 either way.
int CELMem::InsertRow(int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
        rows_.insert(rows_.begin() + row, Row{});
    return 0;
}

// Returns 1 when nothing is stored yet. With a grid attached, the first grid column whose mapped
// number equals column gives the position; otherwise column is used as it stands.
int CELMem::InsertColumn(int column) {
    if (rows_.empty() && headRows_.empty())
        return 1;
    int at = column;
    CELCtrl* grid = Grid();
    if (grid) {
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (grid->GetMappedColumn(c) == column) {
                at = c;
                break;
            }
    }
    // Also reached when no grid is attached and column itself is negative.
    if (at < 0)
        return 1;
    // Rows too short to reach the position are left alone, because their cells past the end are
    // absent anyway.
    auto insertIn = [at](std::vector<Row>& list) {
        for (Row& r : list)
            if (static_cast<std::size_t>(at) < r.cells.size())
                r.cells.insert(r.cells.begin() + at, nullptr);
    };
    insertIn(rows_);
    insertIn(headRows_);
    // Mapped numbers at or past the inserted position move up by one, for example 0, 1, 2, 3 with
    // at = 2 become 0, 1, 3, 4.
    if (grid)
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (grid->GetMappedColumn(c) >= at)
                grid->SetMappedColumn(c, grid->GetMappedColumn(c) + 1);
    return 0;
}

int CELMem::DeleteRow(int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
        rows_.erase(rows_.begin() + row);
    return 0;
}

// Returns 1 when nothing is stored or column is negative. Heading columns therefore cannot be
// deleted here.
int CELMem::DeleteColumn(int column) {
    if (rows_.empty() && headRows_.empty())
        return 1;
    if (column < 0)
        return 1;
    auto deleteIn = [column](std::vector<Row>& list) {
        for (Row& r : list) {
            const auto index = static_cast<std::size_t>(column);
            if (index >= r.cells.size())
                continue;
            if (index + 1 == r.cells.size())
                r.cells[index].reset(); // the row's last node stays, emptied
            else
                r.cells.erase(r.cells.begin() + column);
        }
    };
    deleteIn(rows_);
    deleteIn(headRows_);
    // Mapped numbers at or past the deleted column drop by one, so a grid column mapped to 3 then
    // reads 2 after column 1 goes.
    if (CELCtrl* grid = Grid())
        for (int c = 0; c < grid->GetColumnCount(); ++c)
            if (grid->GetMappedColumn(c) >= column)
                grid->SetMappedColumn(c, grid->GetMappedColumn(c) - 1);
    return 0;
}

// Returns 1 when the row or the slot is not stored. Emptying a slot keeps the row's length, so
// later column numbers do not shift.
int CELMem::DeleteCell(int column, int row) {
    Row* r = RowAt(row, false);
    if (!r)
        return 1;
    auto* slot = Slot(*r, column, false);
    if (!slot)
        return 1;
    slot->reset();
    return 0;
}

int CELMem::Empty() {
    rows_.clear();
    headRows_.clear();
    return 0;
}

// Returns 1 and leaves cell untouched when nothing is stored at the position; otherwise the stored
// cell is added into cell through AddFrom.
int CELMem::GetCell(int column, int row, CELCell& cell) {
    const CELCell* stored = CellAt(column, row);
    if (!stored)
        return 1;
    cell.AddFrom(*stored);
    return 0;
}

// Creates the row and slot as needed, so writing row 100 into an empty store grows rows_ to 101
// entries. The cell object is allocated once, and later writes copy into it.
int CELMem::SetCell(int column, int row, const CELCell& cell) {
    Row* r = RowAt(row, true);
    auto* slot = Slot(*r, column, true);
    if (!*slot)
        *slot = std::make_unique<CELCell>();
    cell.CopyTo(**slot);
    return 0;
}

// With a grid attached, the search covers the grid's rows even where none are stored; alone, it
// covers the stored rows.
int CELMem::RowsForSearch() const {
    return Grid() ? Grid()->GetRowCount() : static_cast<int>(rows_.size());
}

// Without a grid, the widest stored data row sets the column count.
int CELMem::ColumnsForSearch() const {
    if (Grid())
        return Grid()->GetColumnCount();
    std::size_t widest = 0;
    for (const Row& r : rows_)
        widest = std::max(widest, r.cells.size());
    return static_cast<int>(widest);
}

// With flag 8, the start (-1, 0) makes the first step in FindNext land on column 0 of row 0.
// Without it, row -1 makes the first step land on row 0 in the given column. Searching up, the
// same first steps wrap to the last row and, with flag 8, its last column.
int CELMem::FindFirst(const std::string& text, int& column, int& row, int flags) {
    if (flags & 8) {
        column = -1;
        row = 0;
    } else {
        row = -1;
    }
    return FindNext(text, column, row, flags);
}

// Flags: 1 finds the text anywhere in a cell, 2 ignores case, 4 searches up, 8 walks every column
// instead of the given one. Returns 0 with column and row set to the match, or 1 when nothing
// matched or there is nothing to search; the cell at the start position is stepped past first.
int CELMem::FindNext(const std::string& text, int& column, int& row, int flags) {
    const int rowCount = RowsForSearch();
    const int lastRow = rowCount - 1;
    const int lastColumn = ColumnsForSearch() - 1;
    if (rowCount <= 0 || lastColumn < 0)
        return 1;
    const bool up = (flags & 4) != 0;
    const bool allColumns = (flags & 8) != 0;
    const bool anywhere = (flags & 1) != 0;
    const bool noCase = (flags & 2) != 0;
    const std::string wanted = noCase ? Upper(text) : text;

    int c = column, r = row;
    // Wraps from the last row to 0 and back; in all-columns mode it also restarts the column at
    // the row's first cell in the search direction.
    auto nextRow = [&]() {
        r += up ? -1 : 1;
        if (r > lastRow)
            r = 0;
        if (r < 0)
            r = lastRow;
        if (allColumns)
            c = up ? lastColumn : 0;
    };
    auto nextColumn = [&]() -> bool { // true when the step left the row
        c += up ? -1 : 1;
        if (c > lastColumn || c < 0) {
            nextRow();
            return true;
        }
        return false;
    };
    // The first step leaves the start cell, so repeating a find after a match moves on to the next
    // match instead of finding the same cell again.
    if (allColumns)
        nextColumn();
    else {
        r += up ? -1 : 1;
        if (r > lastRow)
            r = 0;
        if (r < 0)
            r = lastRow;
    }
    // A missing cell or a null value text never matches. For a case-free substring search both
    // sides are upper-cased; wanted already is.
    auto matches = [&](const CELCell* cell) {
        if (!cell)
            return false;
        const char* t = cell->GetValueText();
        if (!t)
            return false;
        const std::string s(t);
        if (anywhere) {
            if (noCase)
                return Upper(s).find(wanted) != std::string::npos;
            return s.find(wanted) != std::string::npos;
        }
        return !s.empty() && EqualNoCase(s, text);
    };

    // The counter counts row changes. rowCount + 1 lets the walk come back to the start row once,
    // so the cells before the start in that row are checked too; with 3 rows, at most 4 rows are
    // visited.
    int counter = 0;
    while (counter < rowCount + 1) {
        // Rows the grid counts but the store lacks are skipped, and each still counts toward the
        // limit.
        if (r < 0 || static_cast<std::size_t>(r) >= rows_.size()) {
            nextRow();
            ++counter;
            continue;
        }
        const Row& rowData = rows_[static_cast<std::size_t>(r)];
        const CELCell* cell = (c >= 0 && static_cast<std::size_t>(c) < rowData.cells.size())
                                  ? rowData.cells[static_cast<std::size_t>(c)].get()
                                  : nullptr;
        if (matches(cell)) {
            column = c;
            row = r;
            return 0;
        }
        if (!allColumns) {
            nextRow();
            ++counter;
        } else if (nextColumn()) {
            ++counter;
        }
    }
    return 1;
}

// Sorts only the first rows the grid has, and returns 0 whether or not anything moved.
int CELMem::SortBy(const int* columns, int count, int flags) {
    CELCtrl* grid = Grid();
    // The rows the grid has: a row a fill with more rows left stored past the count stays out
    // of sight, as it does for a find.
    std::size_t rows = rows_.size();
    if (grid)
        rows = std::min(rows, static_cast<std::size_t>(std::max(0, grid->GetRowCount())));
    // Fewer than two rows or no key columns leave the order as it is.
    if (rows < 2 || !columns || count <= 0)
        return 0;
    auto cellOf = [](const Row& r, int column) -> const CELCell* {
        if (column < 0 || static_cast<std::size_t>(column) >= r.cells.size())
            return nullptr;
        return r.cells[static_cast<std::size_t>(column)].get();
    };
    // Keys are tried in order, and the first nonzero comparison decides. Missing cells go to the
    // comparer as nullptr, and the grid's comparer is used when one is attached.
    auto compareRows = [&](const Row& a, const Row& b) {
        for (int k = 0; k < count; ++k) {
            const CELCell* x = cellOf(a, columns[k]);
            const CELCell* y = cellOf(b, columns[k]);
            const int result =
                grid ? grid->CompareCellsForSort(x, y, flags) : CompareCellsDefault(x, y, flags);
            if (result != 0)
                return result;
        }
        return 0;
    };
    // Neighbour-exchange passes stop when every pair compares at most 0; a stable sort that
    // puts b before a exactly when (a, b) compares above 0 reaches the same order.
    std::vector<std::size_t> order(rows);
    std::iota(order.begin(), order.end(), 0);
    // y goes before x only when (y, x) compares above 0, so rows that compare equal keep their
    // order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        return compareRows(rows_[y], rows_[x]) > 0;
    });
    // Only the data cells move; each row's heading cells stay with its position.
    std::vector<Cells> sorted;
    sorted.reserve(rows);
    for (std::size_t i : order)
        sorted.push_back(std::move(rows_[i].cells));
    for (std::size_t i = 0; i < rows; ++i)
        rows_[i].cells = std::move(sorted[i]);
    return 0;
}

// Searches left from column for the nearest cell with text, skipping column itself. Returns 0 with
// column moved there, or 1 with column unchanged.
int CELMem::FindPreviousTextColumn(int& column, int row) {
    const Row* r = row >= 0 ? RowAt(row) : nullptr;
    if (!r || r->cells.empty())
        return 1;
    int start = column;
    if (column < 0)
        return 1;
    // A column past the row's stored end starts at the last slot, and only when that slot holds a
    // cell; otherwise the result is 1. With 3 slots, column 7 and text in slot 2, column becomes
    // 2.
    if (static_cast<std::size_t>(column) >= r->cells.size()) {
        if (!r->cells.back())
            return 1;
        start = static_cast<int>(r->cells.size()) - 1;
    }
    for (int c = start; c >= 0; --c) {
        if (c == column)
            continue;
        const CELCell* cell = r->cells[static_cast<std::size_t>(c)].get();
        if (cell && cell->GetTextLength() > 0) {
            column = c;
            return 0;
        }
    }
    return 1;
}
