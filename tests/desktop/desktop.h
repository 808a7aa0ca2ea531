// A desktop of its own for a test: an X server (Xvfb), a window manager (openbox, or the one
// $DESKTOP_WM names) and the programs a user would have on it, driven with xdotool as a person
// drives them, keys and clicks through the X server. Nothing here touches the desktop of the
// user running the tests.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace desktop {

// The window manager the desktop runs: $DESKTOP_WM (openbox, metacity or xfwm4), openbox where
// it is not set.
std::string ManagerName();

// What a desktop needs that may be missing on the machine (empty: nothing).
std::string Missing();

// Whether `program` is found on the PATH.
bool OnPath(const std::string& program);
// Starts a program that ends with the test program, its input from nowhere and its output and
// errors into the file `log` (nowhere when empty).
int SpawnLogged(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& log);
// Ends a program started here: asked first, killed after two seconds.
void Kill(int pid);

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

class Desktop {
public:
    Desktop();
    ~Desktop();
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    bool Up() const { return !display_.empty(); }
    const std::string& Display() const { return display_; }

    // Starts a program on this desktop; `env` adds "NAME=value" entries. It is stopped with
    // the desktop, or by Stop.
    int Start(const std::vector<std::string>& argv, const std::vector<std::string>& env = {});
    void Stop(int pid);
    bool Running(int pid) const;

    // A command's output on this desktop (trailing newlines removed); nullopt when it failed.
    std::optional<std::string> Run(const std::vector<std::string>& argv) const;
    std::optional<std::string> Xdotool(const std::vector<std::string>& args) const;
    // Keys parted by spaces ("ctrl+s Down"), pressed one after the other `delayMs` apart
    // (xdotool's own pace where negative).
    std::optional<std::string> Key(const std::string& keys, int delayMs = -1) const;
    // The first visible window whose name matches `pattern`, waited for up to `wait`.
    std::optional<std::string> Window(const std::string& pattern,
                                      std::chrono::milliseconds wait = std::chrono::seconds(30));
    // The visible windows whose name matches `pattern`, now.
    std::vector<std::string> Windows(const std::string& pattern) const;
    // Where a window is on the screen (give or take the window manager's frame), and its size.
    std::optional<Rect> Geometry(const std::string& window) const;
    // Clicks a window at a point given as fractions of its width and height.
    bool Click(const std::string& window, double across, double down, int clicks = 1) const;
    // The active window's name.
    std::string ActiveName() const;
    // Waits until the active window's name contains `part`.
    bool WaitActive(const std::string& part,
                    std::chrono::milliseconds wait = std::chrono::seconds(20)) const;

    // The windows whose name matches `pattern`, shown or not (one on a desktop not shown now).
    std::vector<std::string> AnyWindows(const std::string& pattern) const;
    // The desktop the window manager put a window on (none before it manages it), and the
    // desktop shown now.
    std::optional<int> DesktopOf(const std::string& window) const;
    std::optional<int> CurrentDesktop() const;
    // A window's X property as xprop gives it after the name and type ("window id # 0x400008",
    // "\"velmora\", \"Velmora\""); none when the window does not have it.
    std::optional<std::string> Property(const std::string& window, const std::string& name) const;
    // The window a WINDOW property names, as xdotool names windows (decimal).
    std::optional<std::string> WindowProperty(const std::string& window,
                                              const std::string& name) const;

    // The window manager's process (stopped with desktop::Hold to make it late, as a loaded
    // machine makes it).
    int ManagerPid() const { return manager_; }

    // Why the desktop is not up (empty when it is).
    const std::string& Why() const { return why_; }

private:
    // A session bus of the desktop's own, ended with it: its address, empty where it did not
    // start.
    std::string StartBus();

    std::string display_;
    std::string why_;
    int server_ = -1;
    int manager_ = -1;
    std::vector<int> programs_;
};

// The desktop the test program shares, started at the first call. A machine that cannot run one
// (a program missing, an X server or window manager that does not start) ends the whole program
// with 77 after saying why, which CTest shows as skipped; where CI is "true" (the programs are
// installed there) it ends with 1 instead, a failure.
Desktop& Shared();

// Whether the suite must run whole here: where CI is "true" the programs it needs are installed,
// and a case that cannot run fails rather than skips.
bool MustRun();

// A program held up, as a loaded machine may hold it: stopped until Resume.
void Hold(int pid);
void Resume(int pid);

// Every core kept busy while it lives, as a build or another heavy program keeps it.
class Load {
public:
    Load();
    ~Load();
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::vector<int> workers_;
};

// Waits until `done()` holds, up to `wait`.
template <typename Done> bool WaitFor(Done done, std::chrono::milliseconds wait) {
    const auto until = std::chrono::steady_clock::now() + wait;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

std::string ReadFile(const std::string& path);

// A home folder of the running test case's own, empty, with its settings folder, readable by the
// user alone: $TMPDIR/<prefix>-<pid>-<case>.
std::filesystem::path CaseHome(const std::string& prefix);

} // namespace desktop
