// COM1 to COM4 as the "Serial Ports" section of the main program's profile maps them to
// devices, read again at every lookup; this program never writes the profile.
#pragma once

#include "platform/serial_device.h"

#include <filesystem>
#include <string>

namespace dmx {

// The lookup of COMn's device path as the profile at `path` gives it (empty where it has none,
// so the default device is used).
platform::SerialPortLookup SerialPortsFromProfile(const std::filesystem::path& path);

// What to tell at start-up about the profile at `path`: empty when it can be read as it is (or
// is not there); else that it cannot be read, why, and that the default devices are used, or
// that a save of it did not finish and the settings of before that save were put back.
std::string ProfileStartUpText(const std::filesystem::path& path);

} // namespace dmx
