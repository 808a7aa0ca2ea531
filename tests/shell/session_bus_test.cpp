// The session bus's address is set to none only where the D-Bus library could find no bus.
#include "shell/session_bus.h"

#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// One variable set (or unset) for a test, and put back after it.
class Variable {
public:
    // Records the value from before the test, so the destructor can put it back, or unset the
    // variable if it had none.
    Variable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* before = std::getenv(name))
            before_ = before;
        Set(value);
    }
    ~Variable() { Set(before_); }
    // Copying is deleted because each copy would restore the old value again when destroyed.
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    // An empty optional unsets the variable rather than setting it to an empty string; the
    // overwrite flag 1 replaces any current value.
    void Set(const std::optional<std::string>& value) {
        if (value)
            ::setenv(name_, value->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> before_;
};

// Writes a script header and sets mode 0755, so the file carries execute permission.
void MakeProgram(const fs::path& file) {
    std::ofstream(file) << "#!/bin/sh\n";
    ::chmod(file.c_str(), 0755);
}

TEST(SessionBusTest, NamesNoBusOnlyWhereTheLibraryCouldFindNone) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    const fs::path empty = root / "empty", bin = root / "bin", path = root / "path",
                   runtime = root / "runtime", runtimeWithBus = root / "runtime-bus";
    for (const fs::path& folder : {empty, bin, path, runtime, runtimeWithBus})
        fs::create_directories(folder);
    MakeProgram(bin / "dbus-launch");
    MakeProgram(path / "dbus-launch");
    std::ofstream(runtimeWithBus / "bus") << ""; // stands for the socket
    // A file without execute permission, placed in the PATH folder beside that folder's
    // dbus-launch.
    std::ofstream(path / "not-a-program") << "";

    // An empty optional among the environment values means the variable is unset. An empty
    // expected value means the call must leave the address unset.
    struct Case {
        const char* what;
        std::optional<std::string> address, runtime, path;
        fs::path launcherFolder;
        std::optional<std::string> expected;
    } cases[] = {
        {"nothing to find a bus with", {}, runtime.string(), empty.string(), empty, "disabled:"},
        {"no runtime folder, no PATH", {}, {}, {}, empty, "disabled:"},
        {"the session's own address",
         "unix:path=/run/bus",
         {},
         empty.string(),
         empty,
         "unix:path=/run/bus"},
        {"a bus in the runtime folder", {}, runtimeWithBus.string(), empty.string(), empty, {}},
        {"dbus-launch installed", {}, runtime.string(), empty.string(), bin, {}},
        {"dbus-launch on the PATH",
         {},
         runtime.string(),
         empty.string() + ":" + path.string(),
         empty,
         {}},
    };
    // All cases share one process, so the three Variables are declared inside the loop and restore
    // the environment at the end of each pass.
    for (const Case& c : cases) {
        const Variable address("DBUS_SESSION_BUS_ADDRESS", c.address);
        const Variable runtimeFolder("XDG_RUNTIME_DIR", c.runtime);
        const Variable folders("PATH", c.path);
        shell::NameNoSessionBusWhereNoneCanBeFound(c.launcherFolder.string());
        // An unset variable becomes nullopt, which matches the cases that expect no address.
        const char* now = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        EXPECT_EQ(now ? std::optional<std::string>(now) : std::nullopt, c.expected) << c.what;
    }
}

} // namespace
