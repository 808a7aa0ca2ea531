#include "lumaquill/serial_port_map.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <string>

namespace dmx {

platform::SerialPortLookup SerialPortsFromProfile(const std::filesystem::path& path) {
    // Read at every lookup: a mapping changed by hand takes effect at the next opening.
    return [path](int n) {
        if (n < 1 || n > 4) {
            return std::string();
        }
        // A missing or unreadable profile leaves the default devices.
        return platform::ToForwardSlashes(
            platform::GetProfileString(path, "Serial Ports", "COM" + std::to_string(n), ""));
    };
}

std::string ProfileStartUpText(const std::filesystem::path& path) {
    platform::ProfileFile profile;
    if (!profile.Load(path)) {
        return "The settings file " + path.string() + " cannot be read: " + profile.LoadError() +
               ".\nCOM1 to COM4 go to their default devices, /dev/ttyS0 to /dev/ttyS3.";
    }
    if (!profile.PutBack().empty()) {
        return "A save of the settings file " + path.string() +
               " did not finish: the settings it held before that save have been put back.";
    }
    return {};
}

} // namespace dmx
