// Where the resource room's tables register: the program calls this once, with its main
// frame's registry. A new table registers in the .cpp beside it, with the View menu's command
// that opens it.
#pragma once

namespace platform::qt {
class ViewRegistry;
} // namespace platform::qt
class ViewServices;

// The resource tables under their class names, the commands that open them, and the dialogs
// they open.
void RegisterResourceViews(platform::qt::ViewRegistry& registry, ViewServices& services);
