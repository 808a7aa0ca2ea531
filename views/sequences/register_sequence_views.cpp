/*
 * Registers the sequence room in two steps, calling each folder's registration in turn. Views get
 * the caller's view registry and services; tools get only the tool registry.
 */
#include "views/sequences/register_sequence_views.h"

#include "views/sequences/event_editor/register_event_editor.h"
#include "views/sequences/frames/register_frames.h"
#include "views/sequences/live/register_live.h"
#include "views/sequences/seq_list/register_seq_list.h"
#include "views/sequences/timeline/register_timeline.h"

void RegisterSequenceViews(platform::qt::ViewRegistry& registry, ViewServices& services) {
    RegisterSeqList(registry, services);
    RegisterEventEditor(registry, services);
    RegisterTimeline(registry, services);
    RegisterSequenceFrames(registry, services);
}

void RegisterSequenceTools(platform::qt::ToolRegistry& tools) {
    RegisterLiveTools(tools);
}
