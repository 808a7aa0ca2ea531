/*
 * Builds a private X desktop for tests and drives it through command-line X tools. Spawn forks
 * every child with a parent-death signal. The Desktop constructor starts Xvfb, learns its display
 * over a pipe, optionally starts a session bus, then starts the window manager and waits for it.
 * Run captures a tool's output on that display. The query methods parse what xdotool and xprop
 * print. Every pid the Desktop starts is recorded, ended in reverse by the destructor, and the X
 * server is ended last. Shared builds one Desktop lazily, Load keeps cores busy with forked
 * spinners, and CaseHome makes a per-test home folder.
 */
#include "tests/desktop/desktop.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <poll.h>
#include <sstream>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

// The process's own environment, walked by Environment to copy the test's entries.
extern char** environ;

namespace desktop {

namespace {

// The environment of a program on the desktop: the test's, on this display and Qt's X platform,
// with `extra` in place of the test's own entries of the same names (a program reads the first
// of two).
std::vector<std::string> Environment(const std::string& display,
                                     const std::vector<std::string>& extra) {
    // The name keeps its '=', so an extra "HOME=/tmp/x" drops the test's "HOME=..." entry but
    // leaves "HOMEDIR=..." alone.
    const auto given = [&extra](const std::string& entry) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        return std::any_of(extra.begin(), extra.end(),
                           [&name](const std::string& e) { return e.rfind(name, 0) == 0; });
    };
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // WAYLAND_DISPLAY is dropped and never put back, so a program can only reach the X display
        // given here.
        if (entry.rfind("DISPLAY=", 0) == 0 || entry.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            entry.rfind("QT_QPA_PLATFORM=", 0) == 0 || given(entry))
            continue;
        env.push_back(entry);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("QT_QPA_PLATFORM=xcb");
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// What a program started here gets as its file descriptors: `dups` are (from, to) pairs; the
// streams not given go to /dev/null where asked.
struct Streams {
    // A pair whose two ends are equal only clears close-on-exec on that descriptor, since it
    // already sits where it must.
    std::vector<std::pair<int, int>> dups;
    bool inputNull = false;
    bool errorNull = false;
};

// Starts a program that ends with the test program: the X server, the window manager, the busy
// processes and the programs on the desktop never outlive a test that crashes.
int Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env,
          const Streams& streams) {
    // The pointers refer into argv and env, which stay alive in the child until exec.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // Taken before fork: if the parent died before prctl took hold, the child has been reparented,
    // getppid differs, and it exits with 127. A failed fork returns -1 to the caller, which every
    // caller treats as no process.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    // Only what is safe between fork and exec from here on.
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent)
        ::_exit(127);
    // If /dev/null cannot be opened, the dup2 calls below fail and those streams stay inherited.
    const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (streams.inputNull)
        ::dup2(null, 0);
    if (streams.errorNull)
        ::dup2(null, 2);
    // Applied after the /dev/null redirections, so a dup onto 0 or 2 takes precedence over them.
    for (const auto& [from, to] : streams.dups) {
        if (from == to)
            ::fcntl(to, F_SETFD, 0);
        else
            ::dup2(from, to);
    }
    ::execvpe(args[0], args.data(), envp.data());
    ::_exit(127);
}

// A whole non-negative number a command printed.
std::optional<int> Number(const std::optional<std::string>& text) {
    // Only plain digits count: "3" gives 3, while "", "-1", "3 " or a failed command give nullopt.
    if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::atoi(text->c_str());
}

// How a window manager starts on the desktop: with no session of its own. metacity keeps its
// settings in memory (it would start a bus to store them), without a compositor; xfwm4 reads its
// settings over a bus, a session bus of the desktop's own, and composites as it does by default:
// the focus moves later with it.
struct Manager {
    const char* name;
    std::vector<std::string> argv;
    std::vector<std::string> env;
    bool needsBus = false;
};

// An unknown name gives nullopt, which the constructor reports before checking for programs. Only
// xfwm4 sets needsBus.
std::optional<Manager> ManagerNamed(const std::string& name) {
    if (name == "openbox")
        return Manager{"openbox", {"openbox", "--sm-disable"}, {}};
    if (name == "metacity")
        return Manager{"metacity",
                       {"metacity", "--replace", "--sm-disable", "--compositor=none"},
                       {"GSETTINGS_BACKEND=memory"}};
    if (name == "xfwm4")
        return Manager{"xfwm4", {"xfwm4", "--compositor=on"}, {"NO_AT_BRIDGE=1"}, true};
    return std::nullopt;
}

} // namespace

// PATH is split on ':'. Empty entries are skipped rather than taken as the current directory, and
// an unset PATH finds nothing.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
            return true;
    return false;
}

// Polls 100 times at 20 ms, about two seconds, then sends SIGKILL and waits blocking. Either way
// the child is reaped. A pid of zero or less, such as -1 from a failed spawn, is ignored.
void Kill(int pid) {
    if (pid <= 0)
        return;
    ::kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

int SpawnLogged(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                const std::string& log) {
    // The log is truncated and readable by the owner only. The parent closes its copy once the
    // child holds its own.
    const int out = log.empty()
                        ? ::open("/dev/null", O_WRONLY | O_CLOEXEC)
                        : ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int pid = Spawn(argv, env, {{{out, 1}, {out, 2}}, true, false});
    if (out >= 0)
        ::close(out);
    return pid;
}

// An empty DESKTOP_WM counts as unset.
std::string ManagerName() {
    const char* chosen = std::getenv("DESKTOP_WM");
    return chosen && *chosen ? chosen : "openbox";
}

// Names are joined with ", ", giving for example "xdotool, xev". The manager's own program and the
// bus are checked only for a known manager.
std::string Missing() {
    std::string missing;
    std::vector<std::string> programs{"Xvfb", "xdotool", "xprop", "xwininfo", "xev", "import"};
    if (const auto manager = ManagerNamed(ManagerName())) {
        programs.push_back(manager->argv.front());
        if (manager->needsBus)
            programs.push_back("dbus-daemon");
    }
    for (const std::string& program : programs)
        if (!OnPath(program))
            missing += (missing.empty() ? "" : ", ") + program;
    return missing;
}

// why_ is set before each step, so any early return leaves the reason for the step that failed. It
// is cleared only once the manager is up, and Up is simply a non-empty display_.
Desktop::Desktop() {
    const std::optional<Manager> manager = ManagerNamed(ManagerName());
    if (!manager) {
        why_ = "DESKTOP_WM names no window manager the desktop knows (openbox, metacity, xfwm4): " +
               ManagerName();
        return;
    }
    if (const std::string missing = Missing(); !missing.empty()) {
        why_ = "a desktop of the test's own needs " + missing;
        return;
    }
    // Close-on-exec keeps the read end out of Xvfb. dup2 to descriptor 3 gives the child a copy
    // without that flag.
    why_ = "the X server (Xvfb) did not start";
    // The server picks a free display and writes its number on the pipe.
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return;
    // Xvfb's errors are discarded and its input is inherited. ":0" only fills the environment,
    // since the server picks its own display.
    server_ = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                    Environment(":0", {}), {{{pipe[1], 3}}, false, true});
    ::close(pipe[1]);
    std::string number;
    pollfd wait{pipe[0], POLLIN, 0};
    // Each byte may take up to 20 s. The loop ends on timeout, EOF, error or newline, so "1\n"
    // gives number "1" and display ":1".
    while (::poll(&wait, 1, 20000) > 0) {
        char c = 0;
        if (::read(pipe[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    ::close(pipe[0]);
    // A server that started but wrote nothing stays in server_ and is ended by the destructor.
    if (server_ < 0 || number.empty())
        return;
    display_ = ":" + number;
    std::vector<std::string> managerEnv = manager->env;
    if (manager->needsBus) {
        why_ = "the session bus for the window manager did not start";
        // StartBus runs on display_, which is why display_ is set before it.
        const std::string bus = StartBus();
        if (bus.empty()) {
            display_.clear();
            return;
        }
        managerEnv.push_back("DBUS_SESSION_BUS_ADDRESS=" + bus);
    }
    why_ = std::string("the window manager (") + manager->name + ") did not start";
    // A local copy, so the lambda does not read the member.
    const int managing = manager_ = Start(manager->argv, managerEnv);
    // The window manager is up when it has put its check window on the root window.
    const bool managed = WaitFor(
        [&] {
            // xprop's output contains "window id" only once the property exists. A manager that
            // has exited keeps the check false until the 20 s run out.
            const auto check = Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"});
            return Running(managing) && check && check->find("window id") != std::string::npos;
        },
        std::chrono::seconds(20));
    // On failure the processes already started stay recorded and the destructor ends them.
    if (!managed)
        display_.clear();
    else
        why_.clear();
}

// Uses the same pipe protocol as the X server, with dbus-daemon writing its address line to
// descriptor 3. The daemon is recorded even when no address came, so the destructor still ends it.
std::string Desktop::StartBus() {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return {};
    const int bus = Spawn({"dbus-daemon", "--session", "--nofork", "--print-address=3"},
                          Environment(display_, {}), {{{pipe[1], 3}}, true, true});
    ::close(pipe[1]);
    std::string address;
    pollfd wait{pipe[0], POLLIN, 0};
    while (::poll(&wait, 1, 20000) > 0) {
        char c = 0;
        if (::read(pipe[0], &c, 1) != 1 || c == '\n')
            break;
        address += c;
    }
    ::close(pipe[0]);
    if (bus > 0)
        programs_.push_back(bus);
    return address;
}

// Programs end in reverse order of starting, and the X server ends after all its clients.
Desktop::~Desktop() {
    for (auto it = programs_.rbegin(); it != programs_.rend(); ++it)
        Kill(*it);
    Kill(server_);
}

// Input comes from /dev/null, output and errors go to the test's own. A failed spawn is not
// recorded.
int Desktop::Start(const std::vector<std::string>& argv, const std::vector<std::string>& env) {
    const int pid = Spawn(argv, Environment(display_, env), {{}, true, false});
    if (pid > 0)
        programs_.push_back(pid);
    return pid;
}

// Removes every matching entry, so the destructor does not signal this pid again.
void Desktop::Stop(int pid) {
    Kill(pid);
    programs_.erase(std::remove(programs_.begin(), programs_.end(), pid), programs_.end());
}

// WNOHANG returns 0 only while the child lives. An ended child is reaped here, and a pid that is
// not our child gives -1; both count as not running.
bool Desktop::Running(int pid) const {
    return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0;
}

// "ctrl+s Down" with delay 50 becomes: xdotool key --delay 50 ctrl+s Down.
std::optional<std::string> Desktop::Key(const std::string& keys, int delayMs) const {
    std::vector<std::string> args{"key"};
    if (delayMs >= 0) {
        args.push_back("--delay");
        args.push_back(std::to_string(delayMs));
    }
    std::stringstream each(keys);
    for (std::string key; each >> key;)
        args.push_back(key);
    return Xdotool(args);
}

std::optional<std::string> Desktop::Xdotool(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    return Run(argv);
}

// Output goes into the pipe and errors are discarded. The whole output is read before waitpid, so
// a child writing more than the pipe holds cannot block. EINTR retries the read. A nonzero exit
// gives nullopt even if there was output, and "12345\n\n" comes back as "12345".
std::optional<std::string> Desktop::Run(const std::vector<std::string>& argv) const {
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
        return std::nullopt;
    const int pid = Spawn(argv, Environment(display_, {}), {{{pipe[1], 1}}, false, true});
    ::close(pipe[1]);
    std::string out;
    std::array<char, 512> buffer{};
    ssize_t n = 0;
    while (pid > 0 && (n = ::read(pipe[0], buffer.data(), buffer.size())) != 0) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    ::close(pipe[0]);
    int status = 0;
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return std::nullopt;
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// found keeps the result of the last search, so the first id it holds is the one returned.
std::optional<std::string> Desktop::Window(const std::string& pattern,
                                           std::chrono::milliseconds wait) {
    std::vector<std::string> found;
    WaitFor([&] { return !(found = Windows(pattern)).empty(); }, wait);
    if (found.empty())
        return std::nullopt;
    return found.front();
}

// xdotool prints one id per line. A failed command yields no ids.
std::vector<std::string> Desktop::Windows(const std::string& pattern) const {
    std::vector<std::string> ids;
    std::stringstream lines(Xdotool({"search", "--onlyvisible", "--name", pattern}).value_or(""));
    for (std::string id; std::getline(lines, id);)
        if (!id.empty())
            ids.push_back(id);
    return ids;
}

// Without --onlyvisible, so windows that are unmapped or on another desktop are found too.
std::vector<std::string> Desktop::AnyWindows(const std::string& pattern) const {
    std::vector<std::string> ids;
    std::stringstream lines(Xdotool({"search", "--name", pattern}).value_or(""));
    for (std::string id; std::getline(lines, id);)
        if (!id.empty())
            ids.push_back(id);
    return ids;
}

std::optional<int> Desktop::DesktopOf(const std::string& window) const {
    return Number(Xdotool({"get_desktop_for_window", window}));
}

std::optional<int> Desktop::CurrentDesktop() const {
    return Number(Xdotool({"get_desktop"}));
}

// Parses the text after the first ')', skipping ':', '=' and spaces: "_NET_WM_PID(CARDINAL) =
// 4242" gives "4242". The "not found." form lacks "NAME(" and gives nullopt. A present but empty
// value gives "".
std::optional<std::string> Desktop::Property(const std::string& window,
                                             const std::string& name) const {
    // "NAME(TYPE): value" or "NAME(TYPE) = value"; "NAME:  not found." without it.
    const auto line = Run({"xprop", "-id", window, name});
    if (!line || line->rfind(name + "(", 0) != 0)
        return std::nullopt;
    const std::size_t type = line->find(')');
    if (type == std::string::npos)
        return std::nullopt;
    const std::size_t value = line->find_first_not_of(":= ", type + 1);
    return value == std::string::npos ? std::string() : line->substr(value);
}

// Parses the first "0x" number as hex: "window id # 0x400008" gives "4194312".
std::optional<std::string> Desktop::WindowProperty(const std::string& window,
                                                   const std::string& name) const {
    const auto value = Property(window, name);
    const std::size_t hex = value ? value->find("0x") : std::string::npos;
    if (hex == std::string::npos)
        return std::nullopt;
    return std::to_string(std::stoul(value->substr(hex), nullptr, 16));
}

// The --shell form prints KEY=value lines. Keys other than X, Y, WIDTH and HEIGHT are skipped, and
// a missing or zero size gives nullopt.
std::optional<Rect> Desktop::Geometry(const std::string& window) const {
    const auto shell = Xdotool({"getwindowgeometry", "--shell", window});
    if (!shell)
        return std::nullopt;
    Rect rect;
    std::stringstream lines(*shell);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string key = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (key == "X")
            rect.x = value;
        else if (key == "Y")
            rect.y = value;
        else if (key == "WIDTH")
            rect.width = value;
        else if (key == "HEIGHT")
            rect.height = value;
    }
    if (rect.width <= 0 || rect.height <= 0)
        return std::nullopt;
    return rect;
}

// The point is truncated: width 800 with across 0.765 gives x 612. Button 1 is clicked clicks
// times.
bool Desktop::Click(const std::string& window, double across, double down, int clicks) const {
    const std::optional<Rect> rect = Geometry(window);
    if (!rect)
        return false;
    // Relative to the window: the position xdotool reports is off by the window manager's frame.
    const int x = static_cast<int>(across * rect->width);
    const int y = static_cast<int>(down * rect->height);
    return Xdotool({"mousemove", "--window", window, std::to_string(x), std::to_string(y), "click",
                    "--repeat", std::to_string(clicks), "1"})
        .has_value();
}

// Both commands run in one xdotool call. A failure gives "".
std::string Desktop::ActiveName() const {
    return Xdotool({"getactivewindow", "getwindowname"}).value_or("");
}

// This is a substring test, so an empty part matches at once.
bool Desktop::WaitActive(const std::string& part, std::chrono::milliseconds wait) const {
    return WaitFor([&] { return ActiveName().find(part) != std::string::npos; }, wait);
}

// Only the exact value "true" counts.
bool MustRun() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// The static is built once, at the first call. std::exit still runs its destructor, which ends
// whatever had been started.
Desktop& Shared() {
    static const std::unique_ptr<Desktop> desktop = std::make_unique<Desktop>();
    if (!desktop->Up()) {
        const bool mustRun = MustRun();
        std::fprintf(stderr, "%s: %s\n", mustRun ? "FAILED" : "SKIPPED", desktop->Why().c_str());
        std::fflush(stderr);
        std::exit(mustRun ? 1 : 77);
    }
    return *desktop;
}

// kill with 0 or -1 would signal a whole process group or every process, hence the check.
void Hold(int pid) {
    if (pid > 0)
        ::kill(pid, SIGSTOP);
}

void Resume(int pid) {
    if (pid > 0)
        ::kill(pid, SIGCONT);
}

// One spinner per online core. A failed sysconf (-1) still gives one. Spinners die with the parent
// through SIGKILL, and the volatile counter keeps the loop from being removed.
Load::Load() {
    const long cores = std::max(1L, ::sysconf(_SC_NPROCESSORS_ONLN));
    for (long i = 0; i < cores; ++i) {
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent)
                ::_exit(0);
            for (volatile unsigned long spin = 0;; spin = spin + 1) {
            }
        }
        if (pid > 0)
            workers_.push_back(pid);
    }
}

// Each worker is reaped after the kill.
Load::~Load() {
    for (const int pid : workers_) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
}

// A file that cannot be opened gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Must be called during a test, since it reads the running case's name. Example: prefix
// "desktop-clipboard", pid 4242 and case "X" give $TMPDIR/desktop-clipboard-4242-X. remove_all
// first clears leftovers, and owner_all sets the mode to 0700.
std::filesystem::path CaseHome(const std::string& prefix) {
    namespace fs = std::filesystem;
    const fs::path home = fs::temp_directory_path() /
                          (prefix + "-" + std::to_string(::getpid()) + "-" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(home);
    fs::create_directories(home / ".config");
    fs::permissions(home, fs::perms::owner_all);
    return home;
}

} // namespace desktop
