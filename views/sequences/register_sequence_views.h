// Where the sequence room's editors and tools register: the program calls these once, with its
// main frame's registries. Each folder of the room registers its own from its register_*.cpp;
// a new folder's registration is called from the .cpp beside this.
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
