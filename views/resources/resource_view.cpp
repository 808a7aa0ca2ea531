/*
 * Holds the behaviour the resource tables share: the frame title from the script's view titles,
 * cell tips, fitting columns while keeping each table's minimum widths, and marking the script
 * modified and due for compiling. Escape's close is put off until the key's handling is over.
 * ReplaceOutcome gathers one Replace's answers cell by cell, then in Finish marks the script once
 * and shows the first refusal once.
 */
#include "views/resources/resource_view.h"

#include "controls/grid/cel_cell.h"
#include "controls/grid/cel_grid_info.h"
#include "controls/grid/cel_parts.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/qt/window_focus.h"
#include "views/common/update_hints.h"

#include <QFontMetrics>
#include <QTimer>
#include <algorithm>
#include <utility>

std::string CResourceView::FrameCaption() const {
    const CVLDoc& doc = Doc();
    return doc.ViewTitle(*this);
}

void CResourceView::OnDraw() {
    const std::string title = FrameCaption();
    // The title is written only when it is not empty and differs from the frame's, so redraws do
    // not keep setting the same caption.
    if (Frame() && !title.empty() && platform::qt::FromQString(Frame()->windowTitle()) != title)
        SetFrameTitle(title);
}

void CResourceView::EnableCellTips(bool enable) {
    if (Grid())
        Grid()->EnableCellTips(enable);
}

void CResourceView::AutoSizeColumns() {
    VLCELCtrl* grid = Grid();
    if (!grid || grid->GetColumnCount() <= 0)
        return;
    // Every column is fitted first, then raised to its minimum; columns beyond the end of the
    // minimum list keep their fitted width.
    grid->FitColumnWidths(0, grid->GetColumnCount() - 1, 0, 2);
    const std::vector<int> minimum = MinimumWidths();
    for (int c = 0; c < grid->GetColumnCount() && std::size_t(c) < minimum.size(); ++c)
        if (grid->GetColumnWidth(c) < minimum[std::size_t(c)])
            grid->ResizeColumn(c, minimum[std::size_t(c)]);
    // The widths are stored after the minimums are applied, so the script keeps what the user
    // sees.
    StoreColumnWidths(WidthGroup());
    grid->RepaintAll();
}

void CResourceView::FitUnsizedColumns() {
    VLCELCtrl* grid = Grid();
    if (!grid)
        return;
    const CVLDoc::ColGroup group = WidthGroup();
    const std::vector<int> minimum = MinimumWidths();
    // Only columns the user has not sized are fitted; the loop stops at whichever is smaller, the
    // width group's count or the grid's columns.
    for (std::size_t i = 0; i < group.count && int(i) < grid->GetColumnCount(); ++i) {
        if (!IsDefaultWidth(group.first + i))
            continue;
        // As AutoSize Columns, with the heading measured too: it stays whole.
        const int c = int(i);
        grid->FitColumnWidths(c, c, 0, 1);
        if (i < minimum.size() && grid->GetColumnWidth(c) < minimum[i])
            grid->ResizeColumn(c, minimum[i]);
    }
    StoreColumnWidths(group);
    grid->RepaintAll();
}

// Every stored edit both sets the modified flag and asks for a new compile; a table that skips
// this would leave a changed script that is neither saved nor compiled.
void CResourceView::MarkChanged() {
    Doc().SetModifiedFlag(true);
    Doc().MarkForCompile();
}

void CResourceView::CloseFrameSoon() {
    // The key that asks is still being handled by the grid the frame is about to delete.
    QTimer::singleShot(0, this, [this] { CloseFrame(); });
}

void CResourceView::SetDefaultCell(VLCELCtrl& grid, COLORREF background, bool locked) {
    CELCell cell;
    grid.FetchGridDefault(cell);
    cell.SetEdgeStyle(0x2000);
    cell.SetBackground(background);
    if (locked)
        cell.SetEditLocked(true);
    grid.StoreGridDefault(cell);
}

void CResourceView::FitRowHeadings(VLCELCtrl& grid, const char* widest) {
    const QFont font = grid.Info().defaultFont ? *grid.Info().defaultFont : grid.font();
    // The text's width plus a 10-pixel margin; the heading column only ever grows here, never
    // shrinks.
    const int width = QFontMetrics(font).horizontalAdvance(QString::fromLatin1(widest)) + 10;
    if (grid.GetRowHeadingWidth() < width)
        grid.SetRowHeadingWidth(width);
}

bool ReplaceOutcome::Note(const std::string& refusal, const std::string& caption,
                          platform::MsgIcon icon) {
    // An empty refusal means the text was stored: the cell takes it and the Replace is later
    // marked as having stored something.
    if (refusal.empty()) {
        stored_ = true;
        return true;
    }
    // Later refusals are dropped, so only the first one of a Replace is said; an empty caption
    // falls back to the default caption.
    if (!refusal_) {
        refusal_.emplace();
        refusal_->text = refusal;
        refusal_->caption = caption.empty() ? platform::DefaultCaption() : caption;
        refusal_->icon = icon;
    }
    return false;
}

void ReplaceOutcome::Finish(CResourceView& table, CELCtrl& grid) {
    // The exchanges reset both members, so the next Replace starts with nothing stored and no
    // refusal.
    if (std::exchange(stored_, false)) {
        table.MarkChanged();
        hints::SendRepaint(table.Doc());
    }
    if (const std::optional<platform::MessageBoxRequest> refusal = std::exchange(refusal_, {})) {
        platform::Ui().MessageBox(*refusal);
        // After the box, the find dialog, when the grid has one, gets the focus back for the next
        // Replace.
        if (grid.FindDialog())
            platform::qt::ActivateWithinProgram(*grid.FindDialog());
    }
}
