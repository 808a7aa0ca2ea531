// Where the live tools register: the sequence room's registration calls this once.
#pragma once

namespace platform::qt {
class ToolRegistry;
} // namespace platform::qt

// The Real Time Wizard and the cue list as tools of the main frame.
void RegisterLiveTools(platform::qt::ToolRegistry& tools);
