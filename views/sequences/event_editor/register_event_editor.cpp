/*
 * Registers the event editor's view class under the editor kind's class name, typed on the script
 * document and handed the shared view services, then registers the dialogs its grid opens.
 */
#include "views/sequences/event_editor/register_event_editor.h"

#include "platform/qt/mdi_template.h"
#include "script/view_kind.h"
#include "shell/typed_view.h"
#include "views/common/view_services.h"
#include "views/sequences/event_editor/event_dialogs.h"
#include "views/sequences/event_editor/event_view.h"

void RegisterEventEditor(platform::qt::ViewRegistry& registry, ViewServices& services) {
    shell::RegisterTypedView<CEvntView, CVLDoc>(registry, std::string(kEventEditorKind.className), services);
    RegisterEventDialogs(registry);
}
