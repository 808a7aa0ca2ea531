#include "views/sequences/timeline/time_grid_view.h"

#include "views/common/update_hints.h"
#include "views/common/view_services.h"

#include <algorithm>
#include <vector>

int CVwTimeGrid::ReadableWidth() const {
    EventCel& cel = Cel();
    int width = cel.GetRowHeadingWidth() + cel.Info().vScrollWidth;
    // The run mark, the label, the time and the event.
    for (int c = 0; c < 4 && c < cel.GetColumnCount(); ++c)
        width += cel.GetColumnWidth(c);
    return width;
}

void CVwTimeGrid::OnUpdate(platform::View* sender, long hint, void* object) {
    if (!HintConcernsView(hint, object))
        return;
    const auto* changed = hints::As<hints::EventsChanged>(hint, object);
    using What = hints::EventsChanged::What;
    if (changed && changed->what & What::kTimes) {
        // Dragged or nudged on the timeline: the rows start again from the top.
        EventCel& cel = Cel();
        cel.update();
        if (cel.IsEditing())
            cel.AbandonEdit(); // its row may hold another event now
        FillGrid();
        cel.ClearBlockSelection();
        cel.MoveActiveCell(0, 0);
        cel.RepaintAll();
    } else {
        CEvntView::OnUpdate(sender, hint, object);
    }
    if (changed && changed->what & What::kSelection && changed->origin != this)
        FollowSelection(changed->events);
}

void CVwTimeGrid::FollowSelection(std::span<const int> events) {
    EventCel& cel = Cel();
    cel.update();
    const int lastColumn = EventCel::kColumns - 1;
    std::vector<int> rows;
    for (int event : events)
        if (event >= 0 && event < cel.GetRowCount() - 1)
            rows.push_back(event);
    // The active cell first: moving it starts a new selection. The Shift or Ctrl of the
    // timeline's click is still down; the grid would take it as its own and stretch the block
    // from the old active cell, keeping that one active.
    if (!rows.empty()) {
        cel.SetKeyFlags(0);
        cel.MoveActiveCell(std::max(0, cel.GetActiveColumn()), rows.back());
        cel.SetKeyFlags(-1);
    }
    cel.ClearBlockSelection();
    for (int row : rows)
        cel.SelectBlock(0, row, lastColumn, row);
    cel.RepaintAll();
}
