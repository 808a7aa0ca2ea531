#include "views/sequences/register_sequence_views.h"

#include "app/command_ids.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/tool_registry.h"
#include "views/common/view_services.h"
#include "views/sequences/cue_list.h"
#include "views/sequences/event_dialogs.h"
#include "views/sequences/event_frames.h"
#include "views/sequences/event_view.h"
#include "views/sequences/real_time_wizard.h"
#include "views/sequences/seq_list_view.h"
#include "views/sequences/time_grid_view.h"
#include "views/sequences/timeline_view.h"

void RegisterSequenceViews(platform::qt::ViewRegistry& registry, ViewServices& services) {
    shell::RegisterTypedView<CSeqListView, CVLDoc>(registry, "CSeqListView", services);
    shell::RegisterTypedView<CEvntView, CVLDoc>(registry, "CEvntView", services);
    // Both panes of the timeline frame, or neither: the frame needs the two.
    shell::RegisterTypedView<CVwTimeline, CVLDoc>(registry, "CVwTimeline", services);
    shell::RegisterTypedView<CVwTimeGrid, CVLDoc>(registry, kTimeGridClass, services);
    RegisterEventDialogs(registry);
    RegisterSequenceFrames(registry, services);
}

void RegisterSequenceTools(platform::qt::ToolRegistry& tools) {
    tools.Register<CVLDoc>(vl_ids::kRealTimeWizard, [](CVLDoc& doc, QWidget* parent) {
        CDRTWiz dialog(doc, parent);
        dialog.exec();
    });
    tools.Register<CVLDoc>(vl_ids::kCueList, [](CVLDoc& doc, QWidget* parent) {
        CDCueList dialog(doc, parent);
        dialog.exec();
    });
}
