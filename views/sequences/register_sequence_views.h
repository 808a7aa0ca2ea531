// Where the sequence room's editors and tools register: the program calls these once, with its
// main frame's registries. A new editor of sequences or events registers in the .cpp beside them.
#pragma once

namespace platform::qt {
class ToolRegistry;
class ViewRegistry;
} // namespace platform::qt
class ViewServices;

// The sequence list ("CSeqListView"), the event editor ("CEvntView"), the timeline
// ("CVwTimeline") with its grid, the frames around the editors of a sequence and the dialogs
// the event grids open.
void RegisterSequenceViews(platform::qt::ViewRegistry& registry, ViewServices& services);
// The Real Time Wizard and the cue list as tools of the main frame.
void RegisterSequenceTools(platform::qt::ToolRegistry& tools);
