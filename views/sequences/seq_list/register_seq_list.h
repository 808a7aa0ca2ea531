// Where the sequence list registers: the sequence room's registration calls this once.
#pragma once

namespace platform::qt {
class ViewRegistry;
} // namespace platform::qt
class ViewServices;

// The sequence list ("CSeqListView"), a script's main view.
void RegisterSeqList(platform::qt::ViewRegistry& registry, ViewServices& services);
