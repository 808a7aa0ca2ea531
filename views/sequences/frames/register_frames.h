// Where the frames of a sequence's events register: the sequence room's registration calls this
// once.
#pragma once

namespace platform::qt {
class ViewRegistry;
} // namespace platform::qt
class ViewServices;

// The content of the event frames ("CEvntView") and the timeline frames ("CVwTimeline"): the
// bars around the event editor, or the splitter of the timeline and its event grid. The panes
// are made by their class names, so the frames need neither editor.
void RegisterSequenceFrames(platform::qt::ViewRegistry& registry, ViewServices& services);
