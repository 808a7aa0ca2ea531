// Where the timeline registers: the sequence room's registration calls this once.
#pragma once

namespace platform::qt {
class ViewRegistry;
} // namespace platform::qt
class ViewServices;

// The two panes of the timeline frame: the timeline ("CVwTimeline") and its event grid.
void RegisterTimeline(platform::qt::ViewRegistry& registry, ViewServices& services);
