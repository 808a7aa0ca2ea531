/*
 * Registers the sequence list as a typed view over a script document, under the class name its
 * view kind holds.
 */
#include "views/sequences/seq_list/register_seq_list.h"

#include "platform/qt/mdi_template.h"
#include "script/view_kind.h"
#include "shell/typed_view.h"
#include "views/common/view_services.h"
#include "views/sequences/seq_list/seq_list_view.h"

void RegisterSeqList(platform::qt::ViewRegistry& registry, ViewServices& services) {
    shell::RegisterTypedView<CSeqListView, CVLDoc>(registry, std::string(kSequenceListKind.className), services);
}
