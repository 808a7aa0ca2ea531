/*
 * Registers two tools for a script document: the Real Time Wizard and the cue list. Each tool,
 * when invoked, builds its dialog on the stack and runs it modally until it closes.
 */
#include "views/sequences/live/register_live.h"

#include "app/command_ids.h"
#include "platform/qt/tool_registry.h"
#include "script/vl_doc.h"
#include "views/sequences/live/cue_list.h"
#include "views/sequences/live/real_time_wizard.h"

void RegisterLiveTools(platform::qt::ToolRegistry& tools) {
    tools.Register<CVLDoc>(vl_ids::kRealTimeWizard, [](CVLDoc& doc, QWidget* parent) {
        CDRTWiz dialog(doc, parent);
        dialog.exec();
    });
    tools.Register<CVLDoc>(vl_ids::kCueList, [](CVLDoc& doc, QWidget* parent) {
        CDCueList dialog(doc, parent);
        dialog.exec();
    });
}
