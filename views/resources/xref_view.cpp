/*
 * Builds and shows where a script's triggers and events name its resources. BuildCrossReference
 * walks each sequence's four triggers and each event's four data fields. It resolves each name to
 * a resource kind and index, caching lookups by text, and appends compact rows to XRefRows while
 * it reports to an XRefProgress that can cancel. XRefRows is the grid's data source: it makes cell
 * text, colour, search and sort results from its rows and one shared text buffer when the grid
 * asks, and headings and written cells stay in its CELMem base. GoToEntry reads a row's sequence
 * and place back from the grid to open that event or trigger.
 */
#include "views/resources/xref_view.h"

#include "compiler/name_lookups.h"
#include "controls/dialogkit/dialog_kit.h"
#include "controls/grid/cel_cell.h"
#include "controls/grid/cel_mem.h"
#include "controls/grid/cel_parts.h"
#include "platform/paths.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "script/event.h"
#include "script/view_kind.h"
#include "views/sequences/core/sequence_edits.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// Written into row -1 of the grid at each build, so they live in the sheet memory; their order is
// the column order of ColumnText.
constexpr const char* kHeadings[8] = {"Type",     "#",      "Name",       "Used in Seq#",
                                      "Seq Name", "Event#", "Event Type", "Comment"};
// Indexed by column in GetCellTipText.
constexpr const char* kTips[8] = {"Resource Type: Input, Output, Flag, Var, Port, LCD or Data",
                                  "Resource Number (within its Type)",
                                  "Resource Name",
                                  "Number of Sequence in which Resource Appears",
                                  "Name of Sequence in which Resource Appears",
                                  "Number of Event in Sequence where Resource Appears",
                                  "Type of Event in Sequence where Resource Appears",
                                  "Documentation"};
// Indexed by trigger slot 0 to 3. A trigger row's place text starts with one of these, and
// GoToEntry tells trigger rows from event rows by that prefix.
constexpr const char* kTriggerNames[4] = {"Start Trigger", "Stop Trigger", "Pause Trigger",
                                          "Reset Trigger"};
// A kind outside the resource kinds, given to a trigger value without letters, so a number such as
// "10" shows as "Var(Num Match)" in the Var colour.
constexpr int kNumericMatch = 19;

// What a kind shows: its text in the Type column and its row background.
struct KindLook {
    int kind;
    const char* type;
    COLORREF colour;
};
// A kind not listed here gets an empty Type text and keeps the grid's default background.
constexpr KindLook kLooks[] = {
    {1, "Input", 0xB6FF9D}, {2, "Output", 0xC4C4FF}, {3, "Flag", 0xA0C8FF},
    {4, "Var", 0xFFFFC8},   {5, "Port", 0xFFDCFF},   {6, "LCD", 0xC8DCF0},
    {7, "Data", 0xE6E6E6},  {8, "Seq", 0xE6FFE6},    {kNumericMatch, "Var(Num Match)", 0xFFFFC8},
};

// Linear search over the table, run for each cell made and each row ranked.
const KindLook* LookOf(int kind) {
    for (const KindLook& look : kLooks)
        if (look.kind == kind)
            return &look;
    return nullptr;
}

// One int through a printf format into 32 bytes; snprintf truncates anything longer.
std::string Format(const char* format, int value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Tells a variable's name from a number in a trigger's value; any alphabetic byte in the current C
// locale counts.
bool HasLetter(const std::string& text) {
    for (const char c : text)
        if (std::isalpha(static_cast<unsigned char>(c)))
            return true;
    return false;
}

} // namespace

// ---- XRefRows ----

// The rows of the cross reference as the build finds them: a few numbers and the places of
// their texts in one buffer. The grid asks for the cells it paints, sorts and searches; each
// is made from its row then, so 51,000 rows cost no 400,000 stored cells. Headings and any
// cell stored by other means stay in the sheet memory this extends.
class XRefRows : public CELMem {
public:
    // A slice of texts_, as an offset and a length. It stays valid while texts_ is only appended
    // to; Clear drops every slice with the rows.
    struct Text {
        std::uint32_t at = 0;
        std::uint32_t size = 0;
    };
    // One line of the cross reference. `sequence` is zero-based. The rows of one sequence share
    // one sequenceName slice, and the rows of one event share its place, eventType and comment
    // slices.
    struct Row {
        int kind;
        int index;
        int sequence;
        Text name, sequenceName, place, eventType, comment;
    };

    // Rows and texts are dropped together so that no row keeps a slice past the buffer's end.
    void Clear() {
        rows_.clear();
        texts_.clear();
    }
    // Space is reserved up front so the build reallocates less; the text buffer still grows past
    // the reservation when it must.
    void Reserve(std::size_t rows) {
        rows_.reserve(rows);
        texts_.reserve(rows * 24);
    }
    // Appends the text and returns its slice; the offset and size are narrowed to 32 bits, so the
    // buffer must stay below 2^32 bytes for them to fit.
    Text Keep(std::string_view text) {
        Text kept{static_cast<std::uint32_t>(texts_.size()),
                  static_cast<std::uint32_t>(text.size())};
        texts_.append(text);
        return kept;
    }
    void Add(const Row& row) { rows_.push_back(row); }
    int Count() const { return static_cast<int>(rows_.size()); }

    // Fills a data cell from its row with the kind's background and returns 0. Cells stored in the
    // sheet memory, rows outside the built range and columns outside -1 to 7 go to the base class.
    int GetCell(int column, int row, CELCell& cell) override {
        // A stored cell takes the place of the row's generated text.
        if (CellAt(column, row) || row < 0 || row >= Count() || column < -1 || column > 7)
            return CELMem::GetCell(column, row, cell);
        // Column -1 is the row heading: the one-based row number padded to five digits, so row 41
        // shows "00042".
        if (column == -1) {
            cell.SetText(Format("%5.5d", row + 1));
            return 0;
        }
        const Row& r = rows_[static_cast<std::size_t>(row)];
        cell.SetText(ColumnText(r, column));
        if (const KindLook* look = LookOf(r.kind))
            cell.SetBackground(look->colour);
        return 0;
    }

    // Moves `column` to the nearest column at or left of min(column, 7), other than `column`
    // itself, whose text is not empty, and returns 0, or 1 when there is none. For example, column
    // 3 with an empty name skips 3, finds 2 empty and stops at 1, the "#" column. A column of 9
    // starts at 7, which then counts.
    int FindPreviousTextColumn(int& column, int row) override {
        if (row < 0 || row >= Count() || column < 0)
            return CELMem::FindPreviousTextColumn(column, row);
        const Row& r = rows_[static_cast<std::size_t>(row)];
        for (int c = std::min(column, 7); c >= 0; --c) {
            if (c != column && !ColumnText(r, c).empty()) {
                column = c;
                return 0;
            }
        }
        return 1;
    }

    // A stable sort by the grid's own comparison of the cells: each distinct cell of a sort
    // column is compared once among the others, and the rows then sort by its rank.
    int SortBy(const int* columns, int count, int flags) override {
        // With fewer than two rows or no sort columns there is nothing to order.
        if (rows_.size() < 2 || !columns || count <= 0)
            return 0;
        // The grid can be absent; Ranks then uses CompareCellsDefault.
        CELCtrl* grid = Grid();
        std::vector<std::vector<int>> ranks;
        // Each column is ranked once before sorting, so the comparator compares only ints; earlier
        // columns decide first.
        for (int k = 0; k < count; ++k)
            ranks.push_back(Ranks(grid, columns[k], flags));
        std::vector<std::size_t> order(rows_.size());
        std::iota(order.begin(), order.end(), 0);
        // Rows tied in every column return false, so stable_sort keeps the order in which they
        // were found.
        std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
            for (const auto& rank : ranks)
                if (rank[x] != rank[y])
                    return rank[x] < rank[y];
            return false;
        });
        // Rows are copied into their new order; their slices still point into the unchanged
        // texts_.
        std::vector<Row> sorted;
        sorted.reserve(rows_.size());
        for (std::size_t i : order)
            sorted.push_back(rows_[i]);
        rows_ = std::move(sorted);
        return 0;
    }

    // Searches from the cell after (column, row), wrapping around, and on a hit sets both and
    // returns 0; 1 means no hit. Flag 1 matches a substring, 2 ignores case, 4 goes up, and 8
    // steps through every column instead of staying in `column`. The row and column counts come
    // from the grid when there is one.
    int FindNext(const std::string& text, int& column, int& row, int flags) override {
        const int rowCount = Grid() ? Grid()->GetRowCount() : Count();
        const int lastRow = rowCount - 1;
        const int lastColumn = (Grid() ? Grid()->GetColumnCount() : 8) - 1;
        if (rowCount <= 0 || lastColumn < 0)
            return 1;
        const bool up = (flags & 4) != 0;
        const bool allColumns = (flags & 8) != 0;
        const bool anywhere = (flags & 1) != 0;
        const bool noCase = (flags & 2) != 0;
        // Case folding is done byte by byte with UpperCp1252.
        auto upper = [](std::string_view s) {
            std::string out(s);
            for (char& c : out)
                c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
            return out;
        };
        // The wanted text is folded once, not once per cell.
        const std::string wanted = noCase ? upper(text) : text;
        int c = column, r = row;
        // Steps one row and wraps: down from the last row goes to row 0. In all-columns mode the
        // column restarts at the row's first column for the direction: 0 going down, the last
        // column going up.
        auto nextRow = [&]() {
            r += up ? -1 : 1;
            if (r > lastRow)
                r = 0;
            if (r < 0)
                r = lastRow;
            if (allColumns)
                c = up ? lastColumn : 0;
        };
        // Steps one column. Running off either end moves to the next row and returns true, so the
        // loop counts that row.
        auto nextColumn = [&]() -> bool {
            c += up ? -1 : 1;
            if (c > lastColumn || c < 0) {
                nextRow();
                return true;
            }
            return false;
        };
        // The search starts after the given cell, so the current hit is not found again.
        if (allColumns)
            nextColumn();
        else
            nextRow();
        // Without flag 1 the whole cell must equal the text, compared after case folding; an empty
        // cell never matches.
        auto matches = [&](std::string_view s) {
            if (anywhere)
                return (noCase ? upper(s) : std::string(s)).find(wanted) != std::string::npos;
            return !s.empty() && upper(s) == upper(text);
        };
        // The counter counts rows passed, so one full lap plus a row ends the search. In
        // all-columns mode a row counts only when the column wraps.
        for (int counter = 0; counter < rowCount + 1;) {
            const bool inRows = r >= 0 && r < Count();
            CELCell stored;
            bool found = false;
            // A stored cell is matched by its value text. Otherwise the row's column text is used,
            // so grid rows past Count() with nothing stored never match.
            if (r >= 0 && CellAt(c, r)) {
                CELMem::GetCell(c, r, stored);
                const char* t = stored.GetValueText();
                found = t && matches(t);
            } else if (inRows && c >= 0 && c <= 7) {
                found = matches(ColumnText(rows_[static_cast<std::size_t>(r)], c));
            }
            if (found) {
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

private:
    // ColumnText copies the slice at once, so a later growth of texts_ cannot leave it dangling.
    std::string_view View(Text text) const {
        return std::string_view(texts_).substr(text.at, text.size);
    }
    // Both numbers show one-based and right-aligned in three places, so index 4 shows "  5".
    // Unknown columns give an empty text.
    std::string ColumnText(const Row& r, int column) const {
        switch (column) {
        case 0: {
            const KindLook* look = LookOf(r.kind);
            return look ? look->type : "";
        }
        case 1:
            return Format("%3d", r.index + 1);
        case 2:
            return std::string(View(r.name));
        case 3:
            return Format("%3d", r.sequence + 1);
        case 4:
            return std::string(View(r.sequenceName));
        case 5:
            return std::string(View(r.place));
        case 6:
            return std::string(View(r.eventType));
        case 7:
            return std::string(View(r.comment));
        default:
            return {};
        }
    }

    // Each row's rank among the distinct cells of `column` (text and colour), in the order
    // the grid's comparison gives them; cells that compare equal share a rank.
    std::vector<int> Ranks(CELCtrl* grid, int column, int flags) const {
        std::unordered_map<std::string, int> distinct;
        std::vector<int> keyOf(rows_.size());
        std::vector<std::unique_ptr<CELCell>> cells;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            const Row& r = rows_[i];
            // The key is the text, a NUL and the kind byte, so equal texts of different kinds,
            // which paint different colours, stay different cells.
            std::string key = ColumnText(r, column);
            key.push_back('\0');
            key.push_back(static_cast<char>(r.kind));
            auto [at, added] = distinct.try_emplace(std::move(key), int(cells.size()));
            if (added) {
                auto cell = std::make_unique<CELCell>();
                // Columns outside 0 to 7 leave a null cell for the comparison.
                if (column >= 0 && column <= 7) {
                    cell->SetText(ColumnText(r, column));
                    if (const KindLook* look = LookOf(r.kind))
                        cell->SetBackground(look->colour);
                } else {
                    cell.reset();
                }
                cells.push_back(std::move(cell));
            }
            keyOf[i] = at->second;
        }
        // Two distinct cells under the grid's sort comparison and the sort flags, or the default
        // comparison when there is no grid.
        auto compare = [&](int a, int b) {
            const CELCell* x = cells[std::size_t(a)].get();
            const CELCell* y = cells[std::size_t(b)].get();
            return grid ? grid->CompareCellsForSort(x, y, flags) : CompareCellsDefault(x, y, flags);
        };
        std::vector<int> byOrder(cells.size());
        std::iota(byOrder.begin(), byOrder.end(), 0);
        // a goes before b when compare(b, a) > 0, which sorts the distinct cells ascending; cells
        // that compare equal keep their first-seen order.
        std::stable_sort(byOrder.begin(), byOrder.end(),
                         [&](int a, int b) { return compare(b, a) > 0; });
        std::vector<int> rankOf(cells.size());
        int rank = 0;
        // Neighbours that compare equal share a rank, and each difference raises it by one: three
        // cells whose first two compare equal get ranks 0, 0 and 1.
        for (std::size_t i = 0; i < byOrder.size(); ++i) {
            if (i > 0 && compare(byOrder[i - 1], byOrder[i]) != 0)
                ++rank;
            rankOf[std::size_t(byOrder[i])] = rank;
        }
        std::vector<int> ranks(rows_.size());
        // Each row takes the rank of its distinct cell.
        for (std::size_t i = 0; i < rows_.size(); ++i)
            ranks[i] = rankOf[std::size_t(keyOf[i])];
        return ranks;
    }

    std::vector<Row> rows_;
    std::string texts_;
};

// ---- DCXRefProgressDlg ----

DCXRefProgressDlg::DCXRefProgressDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Generating Resource Cross Reference ..."));
    // While it shows, only this dialog takes input; the build relies on that to keep the script
    // unchanged.
    setWindowModality(Qt::ApplicationModal);
    auto* layout = new QVBoxLayout(this);
    stage_ = dialogs::Named(
        new QLabel(QStringLiteral("Searching Through Sequences for Resources ..."), this), 406);
    bar_ = dialogs::Named(new QProgressBar(this), 405);
    bar_->setRange(0, 100);
    bar_->setValue(1);
    entry_ = dialogs::Named(new QLabel(QStringLiteral("The Resources Found Are Listed Here"), this),
                            407);
    layout->addWidget(stage_);
    layout->addWidget(bar_);
    layout->addWidget(entry_);
    auto* cancel = dialogs::MakeButton(QStringLiteral("Cancel"), 2, this);
    // Cancel only raises the flag; the build sees it at its next CheckCancel.
    connect(cancel, &QPushButton::clicked, this, [this] { cancel_ = true; });
    layout->addWidget(cancel, 0, Qt::AlignHCenter);
    resize(360, 150);
    dialogs::CentreOnDesktop(*this);
    // Shown at once so the first processEvents paints it.
    show();
}

void DCXRefProgressDlg::Pump() {
    // The label shows the last entry found; it changes only where the dialog can paint.
    if (entryChanged_) {
        entry_->setText(platform::qt::ToQString(entryText_));
        entryChanged_ = false;
    }
    // This lets the Cancel click, reject and repaints run while the build loop holds the main
    // thread.
    QCoreApplication::processEvents();
}

// Reads and clears the flag, so each press is reported once.
bool DCXRefProgressDlg::CheckCancel() {
    Pump();
    const bool cancel = cancel_;
    cancel_ = false;
    return cancel;
}

void DCXRefProgressDlg::SetProgress(int percent) {
    Pump();
    bar_->setValue(percent);
}

// Flushes a waiting entry but does not pump events, so the text appears at the next Pump.
void DCXRefProgressDlg::SetStage(const std::string& text) {
    stage_->setText(platform::qt::ToQString(text));
    if (entryChanged_) {
        entry_->setText(platform::qt::ToQString(entryText_));
        entryChanged_ = false;
    }
}

// Only stores the text; many entries in one sequence cost one label update at the next Pump.
void DCXRefProgressDlg::SetEntry(const std::string& text) {
    entryText_ = text;
    entryChanged_ = true;
}

// ---- XRefCel ----

XRefCel::XRefCel(CXRefView& view) : ResourceCel(view), view_(view) {}

// A press on a row heading selects that row's eight columns, with the active cell in column 0;
// releases and rows outside the grid are ignored.
void XRefCel::NotifySideHeadingLeftClick(int, int row, int down, const QRect&, const QPoint&, int) {
    if (!down || row < 0 || row >= GetRowCount())
        return;
    ClearBlockSelection();
    RepaintAll();
    MoveActiveCell(0, row);
    SelectBlock(0, row, 7, row);
}

// A double-click on a cell or on a row heading both lead to the row's event or trigger.
void XRefCel::NotifyCellDoubleClick(int, int row, const QRect&, const QPoint&, int) {
    view_.GoToEntry(row);
}

void XRefCel::NotifySideHeadingDoubleClick(int, int row, const QRect&, const QPoint&, int) {
    view_.GoToEntry(row);
}

// Returns 1 with the column's tip only for section 1 and columns 0 to 7; otherwise 0 and the text
// is left alone.
int XRefCel::GetCellTipText(int column, int, int section, std::string& text) {
    if (section != 1 || column < 0 || column > 7)
        return 0;
    text = kTips[column];
    return 1;
}

// ---- CXRefView ----

CXRefView::CXRefView(CVLDoc& doc, ViewServices& services, QWidget* parent)
    : CResourceView(doc, services, parent), rows_(std::make_unique<XRefRows>()),
      cel_(new XRefCel(*this)) {
    CreateGrid(cel_);
    // From here the grid asks rows_ for every cell it has not stored itself.
    cel_->SetDataSource(rows_.get());
    // The cross reference is read-only: Replace only finds.
    OfferTableCommands(kXRefKind);
}

CXRefView::~CXRefView() {
    // The grid outlives this object's members as a child widget: it goes back to its own memory.
    cel_->SetDataSource(nullptr);
}

// Builds, sizes the columns to their content, asks for the fit again once the view is shown, then
// draws.
void CXRefView::OnInitialUpdate() {
    BuildCrossReference();
    AutoSizeColumns();
    FitColumnsWhenShown();
    OnDraw();
}

// With a null `progress` the dialog is made here and closes when the build returns.
void CXRefView::BuildCrossReference(XRefProgress* progress) {
    CVLDoc& doc = Doc();
    std::unique_ptr<DCXRefProgressDlg> dialog;
    if (!progress) {
        dialog = std::make_unique<DCXRefProgressDlg>(window());
        progress = dialog.get();
    }
    // The grid is reset: white default cells, row headings wide enough for five digits, eight
    // columns with headings, then emptied to a single row.
    SetDefaultCell(*cel_, 0xFFFFFF, true);
    FitRowHeadings(*cel_, "00000");
    cel_->SetColumnCount(8, false);
    for (int c = 0; c < 8; ++c)
        cel_->WriteCellText(c, -1, kHeadings[c]);
    cel_->SetRowCount(0, false);
    cel_->SetRowCount(1, false);
    progress->SetStage("Searching Sequences for Resources ...");
    rows_->Clear();
    entries_ = 0;
    // The number of sequences is taken once and used for the progress fraction.
    const int count = int(doc.m_poSeqList.size());
    std::size_t events = 0;
    for (const auto& sequence : doc.m_poSeqList)
        events += sequence->m_poEventList.size();
    // One row per event plus 12 per sequence, from the three trigger passes over four triggers
    // each. An event can name up to four resources, so this is a reservation, not a limit.
    rows_->Reserve(events + 12 * std::size_t(count));

    // An operand's kind and index depend only on its text while the build runs (the dialog
    // keeps the script from changing): each distinct text is looked up by name once.
    struct Operand {
        int kind;
        int index;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    // The transparent hash and equal_to<> let find take a string_view without building a string.
    std::unordered_map<std::string, Operand, TextHash, std::equal_to<>> operands;
    // The first sight of a text calls GetOperandKind, with the index preset to -1; later sights
    // reuse the cached kind and index.
    auto operandOf = [&](const std::string& text) {
        if (auto found = operands.find(std::string_view(text)); found != operands.end())
            return found->second;
        Operand operand{};
        operand.index = -1;
        operand.kind = GetOperandKind(doc, text, operand.index);
        operands.emplace(text, operand);
        return operand;
    };

    bool cancelled = false;
    // Each sequence starts with a cancel check and a progress step. With no sequences the loop
    // never runs, so count is never a divisor of zero.
    for (int s = 0; s < count; ++s) {
        if (progress->CheckCancel()) {
            cancelled = true;
            break;
        }
        // Progress stays below 95; for sequence 3 of 10 it is 95*3/10 = 28.
        progress->SetProgress(95 * s / count);
        // The dialog keeps the other windows from input; a script shorter than it was is still
        // never read past its end.
        if (s >= int(doc.m_poSeqList.size()))
            break;
        const CSeq& sequence = *doc.m_poSeqList[std::size_t(s)];
        // The row count before this sequence, which numbers the entry messages below.
        const int before = rows_->Count();
        // The sequence's name is kept once for all its rows. `none` is one empty slice, shared by
        // the event columns of trigger rows.
        const XRefRows::Text sequenceName = rows_->Keep(sequence.m_strName);
        const XRefRows::Text none = rows_->Keep("");
        // Keeps the resource's name and appends a row for sequence s.
        auto add = [&](int kind, int index, const std::string& name, XRefRows::Text place,
                       XRefRows::Text eventType, XRefRows::Text comment) {
            rows_->Add(
                {kind, index, s, rows_->Keep(name), sequenceName, place, eventType, comment});
        };
        // First pass: each trigger's I/O name is tried as an input, then as an output, else it
        // gets the none kind. The place says which way the trigger goes, for example "Stop Trigger
        // Goes Off".
        for (int t = 0; t < 4; ++t) {
            const CTrigger& trigger = sequence.m_aTriggers[std::size_t(t)];
            if (trigger.m_strIoName.empty())
                continue;
            const XRefRows::Text place = rows_->Keep(
                std::string(kTriggerNames[t]) + (trigger.m_nGoesOn ? " Goes On" : " Goes Off"));
            if (const int input = FindInput(doc, trigger.m_strIoName); input >= 0)
                add(kOperandInput, input - 128, trigger.m_strIoName, place, none, none);
            else if (const int output = FindOutput(doc, trigger.m_strIoName); output >= 0)
                add(kOperandOutput, output, trigger.m_strIoName, place, none, none);
            else
                add(kOperandNone, -1, trigger.m_strIoName, place, none, none);
        }
        // Second pass: each trigger's variable, with the trigger's name alone as its place.
        for (int t = 0; t < 4; ++t) {
            const CTrigger& trigger = sequence.m_aTriggers[std::size_t(t)];
            if (!trigger.m_strVariable.empty())
                add(kOperandVariable, FindVariable(doc, trigger.m_strVariable),
                    trigger.m_strVariable, rows_->Keep(kTriggerNames[t]), none, none);
        }
        // Third pass: a trigger value with a letter is a variable; one without letters gets
        // kNumericMatch. Both take FindVariable's index.
        for (int t = 0; t < 4; ++t) {
            const CTrigger& trigger = sequence.m_aTriggers[std::size_t(t)];
            if (!trigger.m_strValue.empty())
                add(HasLetter(trigger.m_strValue) ? kOperandVariable : kNumericMatch,
                    FindVariable(doc, trigger.m_strValue), trigger.m_strValue,
                    rows_->Keep(kTriggerNames[t]), none, none);
        }
        int number = 0;
        // `number` is the one-based event number shown in the Event# column.
        for (const auto& event : sequence.m_poEventList) {
            ++number;
            bool named = false;
            XRefRows::Text place, eventType, comment;
            for (const std::string* operand :
                 {&event->m_strData1, &event->m_strData2, &event->m_strData3, &event->m_strData4}) {
                // Only data fields that start with a letter are looked up; empty and numeric
                // fields give no row, and neither does a name of the none kind.
                if (operand->empty() || !std::isalpha(static_cast<unsigned char>((*operand)[0])))
                    continue;
                const Operand found = operandOf(*operand);
                if (found.kind == kOperandNone)
                    continue;
                // The event's own texts are kept once for all the resources it names.
                if (!named) {
                    char text[32];
                    // The number is right-aligned in six places, with " (Commented Out)" when the
                    // event has a skip mark, so event 7 skipped shows "     7 (Commented Out)".
                    // GoToEntry reads the number back with atoi.
                    std::snprintf(text, sizeof text, "%6d%s", number,
                                  event->m_strSkip.empty() ? "" : " (Commented Out)");
                    place = rows_->Keep(text);
                    eventType = rows_->Keep(event->m_strEvent);
                    comment = rows_->Keep(event->m_strComment);
                    named = true;
                }
                add(found.kind, found.index, *operand, place, eventType, comment);
            }
        }
        // The grid grows after each sequence so it can show the rows found so far.
        entries_ = rows_->Count();
        if (cel_->GetRowCount() < entries_)
            cel_->SetRowCount(entries_, false);
        // One message per new row, numbered from 1; only the last one reaches the label, at the
        // next Pump.
        for (int e = before + 1; e <= entries_; ++e) {
            char line[64];
            std::snprintf(line, sizeof line, "Found Resource %d in Sequence %d", e, s + 1);
            progress->SetEntry(line);
        }
    }
    // Also reached on cancel: the rows found so far stay but are not sorted. With no rows at all,
    // the grid keeps its single empty row.
    entries_ = rows_->Count();
    if (entries_ > 0)
        cel_->SetRowCount(entries_, false);
    if (!cancelled) {
        progress->SetStage("Sorting Resources (this may take a moment)...");
        progress->SetEntry(" ");
        // The wait cursor shows for the rest of this block, which covers the sort.
        platform::WaitCursor wait;
        // Stable: the rows of one type keep the order in which they were found. The row
        // headings number the rows as they then stand.
        cel_->SortRowsByColumn(0, 1);
    }
    cel_->RepaintAll();
}

// Takes the sequence and place from the grid's cells, not from rows_, so it follows the row order
// the grid shows.
void CXRefView::GoToEntry(int row) {
    CVLDoc& doc = Doc();
    if (row < 0 || row >= cel_->GetRowCount())
        return;
    std::string sequenceText, placeText;
    cel_->CopyCellText(3, row, sequenceText);
    cel_->CopyCellText(5, row, placeText);
    if (sequenceText.empty() || placeText.empty())
        return;
    // atoi skips leading blanks, so "    12" gives 12. A trigger's place such as "Start Trigger
    // Goes On" gives 0, which marks a trigger row.
    const int number = std::atoi(sequenceText.c_str());
    const int event = std::atoi(placeText.c_str());
    // A sequence number the script no longer has does nothing.
    if (number < 1 || number > int(doc.m_poSeqList.size()))
        return;
    CSeq* sequence = doc.m_poSeqList[std::size_t(number - 1)].get();
    // The sequence's event editor is brought forward or opened, then looked up again to move its
    // active cell to column 4 of the event's row: a place of 12 gives row 11.
    if (event > 0) {
        if (platform::View* shown = EventEditorOf(doc, sequence->m_strName))
            shown->ActivateFrame();
        else
            Services().OpenView(doc, kEventEditorKind, sequence);
        auto* editor = dynamic_cast<CVLView*>(EventEditorOf(doc, sequence->m_strName));
        if (!editor || !editor->Grid())
            return;
        VLCELCtrl& grid = *editor->Grid();
        grid.ClearBlockSelection();
        grid.RepaintAll();
        grid.MoveActiveCell(4, event - 1);
        return;
    }
    // The place's prefix gives the trigger slot; when EditTrigger reports an edit, TriggerEdited
    // updates the windows that show it.
    for (int t = 0; t < 4; ++t) {
        const std::size_t length = std::strlen(kTriggerNames[t]);
        if (placeText.compare(0, length, kTriggerNames[t]) == 0) {
            // Every window that shows the trigger follows, the sequence list's row too.
            if (sequence->EditTrigger(&doc, t))
                sequenceedits::TriggerEdited(doc, *sequence, t);
            return;
        }
    }
}
