/*
 * Defines the four table descriptors and the grid that edits them. Each NameKind pairs a view
 * kind, its headings, colour and width group with two function pointers: one gives the product's
 * entry count, the other the entry at an index. CNameView sizes and fills its two-column grid from
 * the document's product through these pointers. NameCel writes typed or replaced text back into
 * the entry through StoreText, which converts the text or refuses it, and marks the view changed.
 * Without a product the table has no rows.
 */
#include "views/resources/name_views.h"

#include "platform/qt/colors.h"
#include "platform/qt/virtual_keys.h"
#include "platform/ui_services.h"
#include "script/product.h"
#include "script/writable_text.h"

#include <cstdio>

using platform::qt::RGB;

// The count is capped at the table's capacity, so a recorded count larger than the array never
// lets Entry index past its end.
const NameKind kInputNames{
    kInputKind,
    {"Input Name", "Input Comment"},
    RGB(157, 255, 182),
    CVLDoc::kColInput,
    [](const CProduct& p) { return std::min<int>(p.m_wInputs, CProduct::kMaxInputs); },
    [](CProduct& p, std::size_t i) -> CProductResource& { return p.m_Inputs[i]; }};
const NameKind kOutputNames{
    kOutputKind,
    {"Output Name", "Output Comment"},
    RGB(255, 196, 196),
    CVLDoc::kColOutput,
    [](const CProduct& p) { return std::min<int>(p.m_wOutputs, CProduct::kMaxOutputs); },
    [](CProduct& p, std::size_t i) -> CProductResource& { return p.m_Outputs[i]; }};
const NameKind kFlagNames{
    kFlagKind,
    {"Flag Name", "Flag Comment"},
    RGB(255, 200, 160),
    CVLDoc::kColFlag,
    [](const CProduct& p) { return std::min<int>(p.m_wFlags, CProduct::kMaxFlags); },
    [](CProduct& p, std::size_t i) -> CProductResource& { return p.m_Flags[i]; }};
const NameKind kVarNames{
    kVarKind,
    {"Var Name", "Var Comment"},
    RGB(200, 255, 255),
    CVLDoc::kColVar,
    [](const CProduct& p) { return std::min<int>(p.m_wVars, CProduct::kMaxVars); },
    [](CProduct& p, std::size_t i) -> CProductResource& { return p.m_Vars[i]; }};

// ---- NameCel ----

NameCel::NameCel(CNameView& view) : EditedCel(view), view_(view) {}

// Column 0 is the name and any other column is the comment. A row outside the entries returns
// false and clears nothing.
bool NameCel::ClearField(int c, int r) {
    // The entry empties with its cell.
    CProductResource* entry = view_.Entry(r);
    if (!entry)
        return false;
    (c == 0 ? entry->m_strName : entry->m_strComment).clear();
    return true;
}

void NameCel::OnTableKey(int key, int c, int r, int n) {
    using namespace platform::qt;
    switch (key) {
    // Return and Tab go from a row's name to its comment, then to the next row's name. From the
    // last row's comment the active cell does not move.
    case VK_RETURN:
    case VK_TAB:
        if (c == 0)
            MoveActiveCell(1, r);
        else if (c == 1 && r < n - 1)
            MoveActiveCell(0, r + 1);
        break;
    default:
        break;
    }
}

bool NameCel::AllowEditFinish(int column, int row, CELEdit*, std::string& text, bool cancelled) {
    // A cancelled edit stores nothing, so the entry keeps its old text.
    if (cancelled)
        return true;
    // What the file could not hold is refused as typed, the editor staying open.
    if (const std::string refusal = StoreText(column, row, text); !refusal.empty()) {
        platform::ShowMessage(refusal, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
        // Returning false keeps the editor open with the refused text, so the user can correct it.
        return false;
    }
    // The view is marked changed only after the text has been stored.
    view_.MarkChanged();
    return true;
}

std::string NameCel::StoreText(int column, int row, std::string& text) {
    CProductResource* entry = view_.Entry(row);
    // An empty result means no refusal, so a row or column outside the table is accepted even
    // though nothing is stored.
    if (!entry || column < 0 || column > 1)
        return {};
    // Taken in the form the file holds, which the cell then shows.
    const FileText kind = column == 0 ? FileText::ResourceName : FileText::Comment;
    if (std::string refusal = UnwritableTextMessage(kind, text); !refusal.empty())
        return refusal;
    // MakeTextWritable may change `text` in place. Because it is a reference, the caller's cell
    // then shows the converted form.
    MakeTextWritable(kind, text);
    (column == 0 ? entry->m_strName : entry->m_strComment) = text;
    return {};
}

int NameCel::GetCellTipText(int column, int, int section, std::string& text) {
    // Only section 1 has a tip. A return of 0 means no tip, and 1 means `text` was filled.
    if (section != 1)
        return 0;
    text = column == 0 ? "Use this name in the data column of sequence events" : "Documentation";
    return 1;
}

bool NameCel::AllowCellReplace(int column, int row, std::string& text) {
    // Each replacement goes into the script at once, by the rules of a typed text: a save, a
    // close or a refill while the dialog stays open finds it there.
    if (!view_.Entry(row))
        return false;
    // Note receives this replacement's refusal message, empty when stored. Its answer decides
    // whether the cell takes the text.
    return replace_.Note(StoreText(column, row, text));
}

void NameCel::NotifyReplaceDone() {
    // When a replace run ends, replace_ finishes the batch against the view and this grid.
    replace_.Finish(view_, *this);
}

// ---- CNameView ----

CNameView::CNameView(CVLDoc& doc, ViewServices& services, const NameKind& kind, QWidget* parent)
    : CResourceView(doc, services, parent), kind_(kind), cel_(new NameCel(*this)) {
    CreateGrid(cel_);
    OfferTableCommands(Kind().view);
}

const NameKind& CNameView::Kind() const {
    return kind_;
}

const char* CNameView::ViewClassName() const {
    return Kind().view.className.data();
}

CVLDoc::ColGroup CNameView::WidthGroup() const {
    return kind_.widths;
}

int CNameView::EntryCount() const {
    const CVLDoc& doc = Doc();
    if (!doc.m_pProduct)
        return 0;
    return kind_.count(*doc.m_pProduct);
}

CProductResource* CNameView::Entry(int row) const {
    CVLDoc& doc = Doc();
    if (!doc.m_pProduct || row < 0 || row >= EntryCount())
        return nullptr;
    return &kind_.entry(*doc.m_pProduct, std::size_t(row));
}

void CNameView::OnInitialUpdate() {
    SetDefaultCell(*cel_, Kind().background);
    cel_->SetColumnCount(2, false);
    cel_->WriteCellText(0, -1, Kind().headings[0]);
    cel_->WriteCellText(1, -1, Kind().headings[1]);
    // The rows are filled before the widths are applied, so the width group is applied to
    // populated columns.
    FillGrid();
    ApplyColumnWidths(WidthGroup());
    FitColumnsWhenShown();
    OnDraw();
}

void CNameView::FillGrid() {
    // The active cell is saved before the row count changes. It is restored only if its row still
    // exists, for example when a refill has fewer entries.
    const int column = cel_->GetActiveColumn(), row = cel_->GetActiveRow();
    const int count = EntryCount();
    cel_->SetRowCount(count, false);
    for (int k = 0; k < count; ++k) {
        char heading[16];
        // Row headings are 1-based and at least two digits: index 0 gives "01", index 99 gives
        // "100".
        std::snprintf(heading, sizeof heading, "%2.2d", k + 1);
        cel_->WriteCellText(-1, k, heading);
        // Entry is non-null here because k is below EntryCount.
        const CProductResource* entry = Entry(k);
        cel_->WriteCellText(0, k, entry->m_strName);
        cel_->WriteCellText(1, k, entry->m_strComment);
    }
    if (column >= 0 && row >= 0 && row < count)
        cel_->MoveActiveCell(column, row);
    cel_->RepaintAll();
}

void CNameView::OnUpdate(platform::View* sender, long hint, void* object) {
    // While a cell is being edited, the refill is skipped so the typed text is not overwritten by
    // the product's values.
    if (hint == 0 && !cel_->IsEditing())
        FillGrid();
    CResourceView::OnUpdate(sender, hint, object);
}
