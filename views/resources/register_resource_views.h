// Where the resource room's tables register: the program calls this once, with its main
// frame's registry. A new table registers in the .cpp beside it.
#pragma once

namespace platform::qt {
class ViewRegistry;
} // namespace platform::qt
class ViewServices;

// The resource tables under their class names, and the dialogs they open.
void RegisterResourceViews(platform::qt::ViewRegistry& registry, ViewServices& services);
