/*
 * Sets the session bus address to one that names no bus, and only when every place the D-Bus
 * library would look comes up empty: an address already given, a bus in the runtime folder, and an
 * executable dbus-launch in the launcher folder or in any PATH folder.
 */
#include "shell/session_bus.h"

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <unistd.h>

namespace shell {

namespace {

bool IsProgram(const std::filesystem::path& file) {
    return ::access(file.c_str(), X_OK) == 0;
}

} // namespace

void NameNoSessionBusWhereNoneCanBeFound(const std::string& launcherFolder) {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        return;
    std::error_code ec;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        runtime && *runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ec))
        return;
    if (IsProgram(std::filesystem::path(launcherFolder) / "dbus-launch"))
        return;
    if (const char* path = std::getenv("PATH")) {
        std::string_view folders(path);
        // An empty PATH entry stands for the current folder, as the shell reads it. So "a::b"
        // tries a, then ".", then b, and a trailing colon adds "." last.
        while (!folders.empty()) {
            const std::size_t colon = folders.find(':');
            const std::string_view folder = folders.substr(0, colon);
            if (IsProgram(std::filesystem::path(folder.empty() ? "." : folder) / "dbus-launch"))
                return;
            folders =
                colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
        }
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

} // namespace shell
