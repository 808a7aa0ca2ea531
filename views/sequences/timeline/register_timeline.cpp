#include "views/sequences/timeline/register_timeline.h"

#include "platform/qt/mdi_template.h"
#include "script/view_kind.h"
#include "shell/typed_view.h"
#include "views/common/view_services.h"
#include "views/sequences/timeline/time_grid_view.h"
#include "views/sequences/timeline/timeline_view.h"

void RegisterTimeline(platform::qt::ViewRegistry& registry, ViewServices& services) {
    // Both panes of the timeline frame, or neither: the frame needs the two.
    shell::RegisterTypedView<CVwTimeline, CVLDoc>(registry, std::string(kTimelineKind.className), services);
    shell::RegisterTypedView<CVwTimeGrid, CVLDoc>(registry, kTimeGridClass, services);
}
