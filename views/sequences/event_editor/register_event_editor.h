// Where the event editor registers: the sequence room's registration calls this once.
#pragma once

namespace platform::qt {
class ViewRegistry;
} // namespace platform::qt
class ViewServices;

// The event editor ("CEvntView") and the dialogs its grid opens (the timeline's grid opens the
// same ones).
void RegisterEventEditor(platform::qt::ViewRegistry& registry, ViewServices& services);
