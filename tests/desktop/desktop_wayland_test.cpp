// The three programs on a Wayland desktop of the test's own: a headless compositor (sway), keys
// sent to the focused window through its virtual keyboard (wtype), its window tree read over its
// IPC (swaymsg) and its screen (grim). Every top-level menu of Velmora and Pactwright opens by its
// key and the next ones by Right, moved through and closed, and a dialog or two opens and closes
// (a dialog's drop-down list too);
// Lumaquill's window takes keys. No program ends and none prints anything: a compositor ends a
// program at once with a protocol error, printed on its standard error.
#include "tests/desktop/desktop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using desktop::Kill;
using desktop::OnPath;
using desktop::SpawnLogged;

bool Running(int pid) {
    return pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0;
}

// The test's environment without the entries named in `names`, with `extra` added.
std::vector<std::string> Environment(const std::vector<std::string>& names,
                                     const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        if (std::find(names.begin(), names.end(), name) == names.end())
            env.push_back(entry);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// A screen's picture, as grim gives it in the PPM format.
struct Picture {
    int width = 0, height = 0;
    std::string rgb;
};

// The number of pixels of the screen's top left `w` x `h` that differ between two pictures.
int Differing(const Picture& a, const Picture& b, int w, int h) {
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return w * h;
    int count = 0;
    for (int y = 0; y < std::min(h, a.height); ++y)
        for (int x = 0; x < std::min(w, a.width); ++x) {
            const std::size_t at = (std::size_t(y) * std::size_t(a.width) + std::size_t(x)) * 3;
            if (a.rgb.compare(at, 3, b.rgb, at, 3) != 0)
                ++count;
        }
    return count;
}

// The compositor: sway on its headless back end, no input device but a virtual keyboard held for
// its whole life (a seat without a keyboard takes the keyboard from every window).
class Compositor {
public:
    Compositor() {
        std::string missing;
        for (const char* program : {"sway", "swaymsg", "wtype", "grim"})
            if (!OnPath(program))
                missing += std::string(missing.empty() ? "" : ", ") + program;
        if (!missing.empty()) {
            why_ = "a Wayland desktop of the test's own needs " + missing +
                   " (Debian packages sway, wtype, grim)";
            return;
        }
        char pattern[] = "/tmp/desktop-wayland-XXXXXX";
        if (!::mkdtemp(pattern)) {
            why_ = "no folder for the compositor";
            return;
        }
        dir_ = pattern;
        // The compositor's user passes through to its own folder; the clients' stays theirs.
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec,
                        fs::perm_options::replace);
        const fs::path own = dir_ / "compositor";
        clientRuntime_ = dir_ / "clients";
        fs::create_directories(own);
        fs::create_directories(clientRuntime_);
        fs::permissions(clientRuntime_, fs::perms::owner_all, fs::perm_options::replace);
        fs::permissions(own, fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(own / "config") << "xwayland disable\n"
                                         "output HEADLESS-1 resolution 1280x1024\n";
        fs::permissions(own / "config",
                        fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
        std::vector<std::string> argv{"sway", "-c", (own / "config").string()};
        // sway refuses to run as root: there it runs as nobody, in a folder of nobody's.
        if (::getuid() == 0) {
            const passwd* nobody = ::getpwnam("nobody");
            if (!nobody || !OnPath("setpriv")) {
                why_ = "sway does not run as root, and there is no user nobody to run it as";
                return;
            }
            if (::chown(own.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                why_ = "the compositor's folder cannot be given to nobody";
                return;
            }
            argv.insert(argv.begin(),
                        {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                         "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups"});
        }
        log_ = (dir_ / "sway.log").string();
        server_ = SpawnLogged(
            argv,
            {"PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : ""),
             "HOME=" + own.string(), "XDG_RUNTIME_DIR=" + own.string(), "WLR_BACKENDS=headless",
             "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
            log_);
        // Up once it answers on its IPC socket, which it makes after its Wayland socket.
        const bool up = desktop::WaitFor(
            [&] {
                if (!Running(server_))
                    return true;
                std::error_code ec;
                for (const auto& entry : fs::directory_iterator(own, ec)) {
                    const std::string name = entry.path().filename().string();
                    if (name.rfind("wayland-", 0) == 0 && name.find('.') == std::string::npos)
                        socket_ = entry.path().string();
                    if (name.rfind("sway-ipc.", 0) == 0)
                        ipc_ = entry.path().string();
                }
                return !socket_.empty() && !ipc_.empty() && Run({"swaymsg", "-t", "get_version"});
            },
            20s);
        if (!up || !Running(server_)) {
            why_ = "the compositor (sway, headless) did not start: " + desktop::ReadFile(log_);
            return;
        }
        keyboard_ = SpawnLogged({"wtype", "-s", "3600000"}, ClientEnvironment({}), "");
        if (!desktop::WaitFor(
                [&] {
                    return Run({"swaymsg", "-t", "get_seats"}).value_or("").find("\"keyboard\"") !=
                           std::string::npos;
                },
                10s))
            why_ = "the compositor got no virtual keyboard (wtype)";
    }

    ~Compositor() {
        Kill(keyboard_);
        Kill(server_);
        std::error_code ignored;
        if (!dir_.empty())
            fs::remove_all(dir_, ignored);
    }

    bool Up() const { return why_.empty(); }
    const std::string& Why() const { return why_; }

    // A Wayland client's environment on this compositor, `extra` added.
    std::vector<std::string> ClientEnvironment(const std::vector<std::string>& extra) const {
        std::vector<std::string> env{"WAYLAND_DISPLAY=" + socket_, "SWAYSOCK=" + ipc_,
                                     "XDG_RUNTIME_DIR=" + clientRuntime_.string()};
        env.insert(env.end(), extra.begin(), extra.end());
        return Environment({"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XDG_RUNTIME_DIR",
                            "QT_QPA_PLATFORM", "HOME", "XDG_CONFIG_HOME"},
                           env);
    }

    // A command's standard output; none when it failed.
    std::optional<std::string> Run(const std::vector<std::string>& argv) const {
        const std::string out = (dir_ / "run.out").string();
        const int pid = SpawnLogged(argv, ClientEnvironment({}), out);
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
            WEXITSTATUS(status) != 0)
            return std::nullopt;
        return desktop::ReadFile(out);
    }

    bool Keys(const std::vector<std::string>& args) const {
        std::vector<std::string> argv{"wtype"};
        argv.insert(argv.end(), args.begin(), args.end());
        return Run(argv).has_value();
    }

    std::optional<Picture> Screen() const {
        // The part of the screen the menus open in: the top-left 800 x 600, without the status
        // bar, whose text follows the highlighted item.
        const std::optional<std::string> ppm = Run({"grim", "-g", "0,0 800x600", "-t", "ppm", "-"});
        if (!ppm)
            return std::nullopt;
        std::istringstream in(*ppm);
        std::string magic;
        int maxval = 0;
        Picture p;
        in >> magic >> p.width >> p.height >> maxval;
        in.get();
        if (magic != "P6" || maxval != 255 || p.width <= 0 || p.height <= 0)
            return std::nullopt;
        p.rgb.assign(std::size_t(p.width) * std::size_t(p.height) * 3, '\0');
        in.read(p.rgb.data(), std::streamsize(p.rgb.size()));
        return in ? std::optional<Picture>(p) : std::nullopt;
    }

private:
    fs::path dir_, clientRuntime_;
    std::string socket_, ipc_, log_, why_;
    int server_ = -1, keyboard_ = -1;
};

constexpr int kMenusWidth = 1024, kMenusHeight = 768;
// A menu that opens or goes changes this many pixels there at least; a caret or a highlight
// moved by Down much fewer.
constexpr int kMenuPixels = 6000;

class DesktopWayland : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!compositor_)
            compositor_ = std::make_unique<Compositor>().release();
    }
    static void TearDownTestSuite() {
        delete compositor_;
        compositor_ = nullptr;
    }

    void SetUp() override {
        if (!compositor_->Up()) {
            if (desktop::MustRun())
                FAIL() << compositor_->Why();
            GTEST_SKIP() << compositor_->Why();
        }
        home_ = desktop::CaseHome("desktop-wayland-home");
        errors_ = (home_ / "stderr").string();
    }

    void TearDown() override {
        Kill(pid_);
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    Compositor& C() { return *compositor_; }

    // Starts a program of the installation on the compositor, Qt on its Wayland platform, and
    // waits for its window `appId` to have the keyboard.
    void Start(const std::vector<std::string>& argv, const std::string& appId) {
        appId_ = appId;
        pid_ =
            SpawnLogged(argv,
                        C().ClientEnvironment({"QT_QPA_PLATFORM=wayland", "HOME=" + home_.string(),
                                               "XDG_CONFIG_HOME=" + (home_ / ".config").string()}),
                        errors_);
        // The splash and the boxes of the start gone, the main window has the focus.
        const bool shown =
            desktop::WaitFor([&] { return !Running(pid_) || (Windows() == 1 && Focused()); }, 60s);
        if (!Running(pid_) &&
            desktop::ReadFile(errors_).find("platform plugin \"wayland\"") != std::string::npos) {
            if (desktop::MustRun())
                FAIL() << "Qt's Wayland platform is missing (Debian package qt6-wayland)";
            GTEST_SKIP() << "Qt's Wayland platform is missing (Debian package qt6-wayland)";
        }
        ASSERT_TRUE(shown) << appId << " showed no window with the keyboard; it printed:\n"
                           << desktop::ReadFile(errors_);
    }

    // How many windows of the program the compositor has.
    int Windows() {
        const std::string tree = C().Run({"swaymsg", "-t", "get_tree"}).value_or("");
        const std::string id = "\"app_id\": \"" + appId_ + "\"";
        int count = 0;
        for (std::size_t at = tree.find(id); at != std::string::npos; at = tree.find(id, at + 1))
            ++count;
        return count;
    }

    // Whether one of the program's windows has the keyboard.
    bool Focused() {
        return C()
            .Run({"swaymsg", "[app_id=\"" + appId_ + "\" con_id=__focused__]", "nop"})
            .has_value();
    }

    // The screen once it stays the same for a moment (three looks in a row): the program has
    // drawn what the keys did.
    Picture Settled() {
        Picture last = C().Screen().value_or(Picture{});
        int same = 0;
        desktop::WaitFor(
            [&] {
                std::this_thread::sleep_for(50ms);
                const Picture now = C().Screen().value_or(Picture{});
                same = Differing(now, last, kMenusWidth, kMenusHeight) == 0 ? same + 1 : 0;
                last = now;
                return same >= 2;
            },
            10s);
        return last;
    }

    // Sends keys and waits for a menu to open, close or change: the screen's menu part differs
    // from `before` by a menu's worth of pixels.
    bool KeysChangeMenus(const std::vector<std::string>& keys, const Picture& before) {
        if (!C().Keys(keys))
            return false;
        return desktop::WaitFor(
            [&] {
                const std::optional<Picture> now = C().Screen();
                return now && Differing(*now, before, kMenusWidth, kMenusHeight) >= kMenuPixels;
            },
            10s);
    }

    // Opens the first top-level menu by its key, each next one by Right, moving down through
    // each, then closes them with Escape (`escapes` times: the menu, then the menu bar).
    void WalkMenus(const std::vector<std::string>& openFirst, int menus, int escapes = 2) {
        Picture before = Settled();
        for (int i = 0; i < menus; ++i) {
            ASSERT_TRUE(KeysChangeMenus(
                i == 0 ? openFirst : std::vector<std::string>{"-k", "Right"}, before))
                << "menu " << i + 1 << " did not open; the program "
                << (Running(pid_) ? "runs" : "ended") << ", printed:\n"
                << desktop::ReadFile(errors_);
            ASSERT_TRUE(C().Keys({"-k", "Down", "-k", "Down"}));
            before = Settled();
        }
        // The last menu goes: its part of the screen changes as much as when it came.
        std::vector<std::string> close;
        for (int i = 0; i < escapes; ++i)
            close.insert(close.end(), {"-k", "Escape"});
        EXPECT_TRUE(KeysChangeMenus(close, before)) << "the menus did not close";
        ExpectRunningSilent();
    }

    // Keys open one of the program's windows, and others close it again; `inside`, when given,
    // runs while it shows.
    void OpenAndClose(const std::vector<std::string>& open, const std::vector<std::string>& close,
                      const std::string& what, const std::function<void()>& inside = {}) {
        const int before = Windows();
        ASSERT_TRUE(C().Keys(open));
        ASSERT_TRUE(desktop::WaitFor([&] { return !Running(pid_) || Windows() > before; }, 30s))
            << what << " did not open";
        ASSERT_TRUE(Running(pid_)) << "the program ended as " << what << " opened; it printed:\n"
                                   << desktop::ReadFile(errors_);
        ASSERT_TRUE(desktop::WaitFor([&] { return Focused(); }, 10s));
        Settled();
        if (inside)
            ASSERT_NO_FATAL_FAILURE(inside());
        ASSERT_TRUE(C().Keys(close));
        EXPECT_TRUE(desktop::WaitFor([&] { return !Running(pid_) || Windows() == before; }, 30s))
            << what << " did not close";
        ExpectRunningSilent();
    }

    void ExpectRunningSilent() {
        EXPECT_TRUE(Running(pid_)) << "the program ended";
        EXPECT_EQ(desktop::ReadFile(errors_), "");
    }

    static inline Compositor* compositor_ = nullptr;
    fs::path home_;
    std::string errors_;
    std::string appId_;
    int pid_ = -1;
};

std::vector<std::string> Alt(const std::string& key) {
    return {"-M", "alt", "-k", key, "-m", "alt"};
}

std::vector<std::string> Ctrl(const std::string& key) {
    return {"-M", "ctrl", "-k", key, "-m", "ctrl"};
}

TEST_F(DesktopWayland, VelmorasMenusAndDialogsOpenAndClose) {
    const fs::path script = home_ / "Fountain.ksf";
    fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/SCRIPTS/Fountain.ksf", script);
    ASSERT_NO_FATAL_FAILURE(
        Start({std::string(VELMORA_DIST_DIR) + "/velmora", script.string()}, "velmora"));
    // File, Edit, View, Script, Options, Tools, Window, Help, then round to File again.
    ASSERT_NO_FATAL_FAILURE(WalkMenus(Alt("f"), 9));
    // A sequence's events over the grid: its menus and the grid's right-click menu.
    ASSERT_TRUE(C().Keys({"-k", "Down", "-k", "Return"}));
    Settled();
    ASSERT_NO_FATAL_FAILURE(WalkMenus(Alt("e"), 3));
    ASSERT_NO_FATAL_FAILURE(WalkMenus({"-M", "shift", "-k", "F10", "-m", "shift"}, 1));
    ASSERT_NO_FATAL_FAILURE(OpenAndClose(Ctrl("o"), {"-k", "Escape"}, "Open File"));
    // Options > Unit: its Frame Rate list drops down by Alt+Down and closes by Escape.
    ASSERT_NO_FATAL_FAILURE(OpenAndClose(
        {"-M", "alt", "-k", "o", "-m", "alt", "-k", "u"}, {"-k", "Escape"}, "Options > Unit", [&] {
            ASSERT_TRUE(C().Keys({"-k", "Tab"}));
            WalkMenus({"-M", "alt", "-k", "Down", "-m", "alt"}, 1, 1);
        }));
}

TEST_F(DesktopWayland, PactwrightsMenusAndDialogsOpenAndClose) {
    const fs::path protocol = home_ / "Pelvane.pcl";
    fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/PROTOCOL/PELVANE2.PCL", protocol);
    ASSERT_NO_FATAL_FAILURE(
        Start({std::string(VELMORA_DIST_DIR) + "/Utilities/pactwright", protocol.string()},
              "pactwright"));
    ASSERT_NO_FATAL_FAILURE(WalkMenus(Alt("f"), 6));
    ASSERT_NO_FATAL_FAILURE(OpenAndClose(Ctrl("o"), {"-k", "Escape"}, "Open File"));
    ASSERT_NO_FATAL_FAILURE(WalkMenus(Alt("e"), 3));
}

TEST_F(DesktopWayland, LumaquillTakesKeys) {
    ASSERT_NO_FATAL_FAILURE(
        Start({std::string(VELMORA_DIST_DIR) + "/Utilities/lumaquill"}, "lumaquill"));
    ASSERT_TRUE(C().Keys({"-k", "Tab", "-k", "Tab", "-k", "Up", "-k", "Up", "-k", "space"}));
    Settled();
    ExpectRunningSilent();
}

} // namespace
