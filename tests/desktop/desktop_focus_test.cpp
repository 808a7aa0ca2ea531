// The focus of the windows a program shows once it is up, under the window manager the desktop
// runs ($DESKTOP_WM: openbox, and in CI once more another one). No window manager decides it: each
// window maps without a user time of its own (0), and the program gives it the focus itself; the
// window a closed box was opened from gets the focus back, whatever window the manager chooses
// as the box goes. Another program's window that takes the focus right after keeps it.
#include "tests/desktop/desktop.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DesktopFocus : public ::testing::Test {
protected:
    void SetUp() override {
        desktop::Shared();
        home_ = desktop::CaseHome("desktop-focus");
        script_ = home_ / "Fountain.ksf";
        log_ = home_ / "focus-requests.log";
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/SCRIPTS/Fountain.ksf", script_);
    }

    void TearDown() override {
        if (pid_ > 0)
            D().Stop(pid_);
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    desktop::Desktop& D() { return desktop::Shared(); }

    // Keys parted by spaces, one after the other.
    void Key(const std::string& keys) { D().Key(keys); }

    // Velmora on the example script, its main window active, with the windows it maps and its
    // requests for the focus written to the log (tests/desktop/focus_requests.cpp). `mapsBefore_`
    // counts the maps of its first windows (the splash, the main window).
    void StartVelmora() {
        pid_ = D().Start({std::string(VELMORA_DIST_DIR) + "/velmora", script_.string()},
                         {"HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + home_.string(),
                          "XDG_CONFIG_HOME=" + (home_ / ".config").string(),
                          "LD_PRELOAD=" FOCUS_REQUESTS_LIBRARY,
                          "FOCUS_REQUESTS_LOG=" + log_.string()});
        ASSERT_TRUE(D().Window("^Velmora$", 60s));
        ASSERT_TRUE(D().WaitActive("Velmora"));
        // The main window: the one window of the program's name left (the splash bears it too)
        // once it is the active one.
        ASSERT_TRUE(desktop::WaitFor(
            [&] {
                const std::vector<std::string> shown = D().Windows("^Velmora$");
                main_ = shown.size() == 1 ? shown.front() : "";
                return !main_.empty() && D().Xdotool({"getactivewindow"}).value_or("") == main_;
            },
            30s))
            << Focused();
        ASSERT_TRUE(HasKeys(main_)) << Focused();
        mapsBefore_ = Maps().size();
    }

    // The lines "map <window> <user time>" of the log, popups left out.
    std::vector<std::string> Maps() const {
        std::vector<std::string> maps;
        std::stringstream lines(desktop::ReadFile(log_.string()));
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("map ", 0) == 0 && line.find(" popup") == std::string::npos)
                maps.push_back(line);
        return maps;
    }

    // The maps since the program's first windows that carried a user time other than 0, which
    // lets the window manager decide the window's focus.
    std::string MapsWithAUserTime() const {
        std::string with;
        const std::vector<std::string> maps = Maps();
        for (std::size_t i = mapsBefore_; i < maps.size(); ++i)
            if (maps[i].substr(maps[i].rfind(' ') + 1) != "0")
                with += maps[i] + "; ";
        return with;
    }

    // The X focus is on `window` (the window takes the keys) and the window manager shows it
    // active, waited for, and both stay so for a moment: a window manager that moves the focus
    // on its own a little later is caught.
    bool HasKeys(const std::string& window) {
        const auto on = [&] {
            return D().Xdotool({"getwindowfocus", "-f"}).value_or("") == window &&
                   D().Xdotool({"getactivewindow"}).value_or("") == window;
        };
        if (!desktop::WaitFor(on, 10s))
            return false;
        return !desktop::WaitFor([&] { return !on(); }, 500ms);
    }

    // The window with the X focus.
    std::string FocusId() { return D().Xdotool({"getwindowfocus", "-f"}).value_or(""); }

    std::string Focused() {
        return "focus on \"" +
               D().Xdotool({"getwindowfocus", "-f", "getwindowname"}).value_or("?") +
               "\", active \"" + D().ActiveName() + "\"";
    }

    fs::path home_;
    fs::path script_;
    fs::path log_;
    int pid_ = -1;
    std::string main_;
    std::size_t mapsBefore_ = 0;
};

// The windows a key opens from the main window, each closed again by Escape: each maps with a
// user time of 0, then has the keys, and the main window has them back once it closed.
TEST_F(DesktopFocus, WindowsAfterTheFirstMapWithoutAUserTimeTakeTheKeysAndGiveThemBack) {
    ASSERT_NO_FATAL_FAILURE(StartVelmora());
    // The events of the sequence Button.
    Key("Down Return");
    ASSERT_TRUE(D().WaitActive("Velmora"));
    const struct {
        const char* keys;
        const char* title;
    } windows[] = {
        {"ctrl+f", "^Find$"},
        {"ctrl+o", "^Open File$"},
        {"alt+o u", "^Configure Unit$"},
        {"alt+f a", "^Save As$"},
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.title);
        Key(w.keys);
        const auto window = D().Window(w.title);
        ASSERT_TRUE(window) << "did not show";
        EXPECT_TRUE(HasKeys(*window)) << Focused();
        Key("Escape");
        ASSERT_TRUE(desktop::WaitFor([&] { return D().Windows(w.title).empty(); }, 20s));
        EXPECT_TRUE(HasKeys(main_)) << Focused();
    }
    EXPECT_EQ(MapsWithAUserTime(), "") << desktop::ReadFile(log_.string());
}

// Find, a text nowhere in the script, Enter: the Not Found box over the dialog has the keys;
// Enter closes it, and the Find dialog has them again (another Enter finds again, the box
// shows again), however often.
TEST_F(DesktopFocus, TheFindDialogHasTheKeysAgainAfterItsNotFoundBox) {
    ASSERT_NO_FATAL_FAILURE(StartVelmora());
    Key("ctrl+f");
    const auto find = D().Window("^Find$");
    ASSERT_TRUE(find);
    ASSERT_TRUE(HasKeys(*find)) << Focused();
    D().Xdotool({"type", "zzqq"});
    for (int round = 1; round <= 6; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Key("Return");
        const auto box = D().Window("^Not Found$", 10s);
        ASSERT_TRUE(box) << "the box did not show: " << Focused();
        ASSERT_TRUE(HasKeys(*box)) << Focused();
        Key("Return");
        ASSERT_TRUE(desktop::WaitFor([&] { return D().Windows("^Not Found$").empty(); }, 20s));
        ASSERT_TRUE(HasKeys(*find))
            << Focused() << "; requests: " << desktop::ReadFile(log_.string());
    }
    EXPECT_EQ(MapsWithAUserTime(), "") << desktop::ReadFile(log_.string());
}

// Right after the program gave the Find dialog, or the Not Found box over it, the focus, another
// program's window takes it with no key or click: one that shows by itself (a program done
// starting, a message) and that the window manager focuses, or one that a pager or a script
// activates. That window keeps the focus and every key typed into it: the program pulls nothing
// back to its own.
TEST_F(DesktopFocus, AnotherProgramsWindowThatTakesTheFocusRightAfterTheProgramsKeepsIt) {
    // Another program's window (xev), which logs every key it gets.
    const auto other = [&](const std::string& title) {
        const std::string log = (home_ / (title + ".log")).string();
        const int pid =
            desktop::SpawnLogged({"xev", "-name", title}, {"DISPLAY=" + D().Display()}, log);
        return std::make_pair(pid, log);
    };
    const auto keysIn = [](const std::string& log) {
        const std::string events = desktop::ReadFile(log);
        int n = 0;
        for (std::size_t at = 0; (at = events.find("KeyPress event", at)) != std::string::npos;
             ++at)
            ++n;
        return n;
    };
    ASSERT_NO_FATAL_FAILURE(StartVelmora());
    const auto [activatedPid, activatedLog] = other("activated window");
    const auto activated = D().Window("^activated window$");
    ASSERT_TRUE(activated) << "the other program's window did not show";
    D().Xdotool({"windowactivate", "--sync", main_});
    ASSERT_TRUE(HasKeys(main_)) << Focused();
    const struct {
        const char* name;
        bool box;
        bool shows; // or activated
    } cases[] = {
        {"a window showing by itself over the Find dialog", false, true},
        {"a window showing by itself over the Not Found box", true, true},
        {"a window activated over the Find dialog", false, false},
        {"a window activated over the Not Found box", true, false},
    };
    int activatedKeys = 0;
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Key("ctrl+f");
        const auto find = D().Window("^Find$");
        ASSERT_TRUE(find);
        std::string mine = *find;
        if (c.box) {
            ASSERT_TRUE(HasKeys(*find)) << Focused();
            D().Xdotool({"type", "zzqq"});
            Key("Return");
            const auto box = D().Window("^Not Found$", 10s);
            ASSERT_TRUE(box) << "the box did not show: " << Focused();
            mine = *box;
        }
        ASSERT_TRUE(desktop::WaitFor([&] { return FocusId() == mine; }, 10s)) << Focused();
        // At once, while the program still holds the focus it gave.
        std::string window = *activated;
        std::string log = activatedLog;
        int shown = -1;
        int keys = 3;
        if (c.shows) {
            const std::string title = "shown window " + std::to_string(++round);
            std::tie(shown, log) = other(title);
            window = D().Window("^" + title + "$", 10s).value_or("");
            ASSERT_FALSE(window.empty()) << "the other program's window did not show";
        } else {
            D().Xdotool({"windowactivate", *activated});
            keys = activatedKeys += 3;
        }
        EXPECT_TRUE(desktop::WaitFor([&] { return FocusId() == window; }, 5s)) << Focused();
        std::this_thread::sleep_for(700ms); // the program moved it back within 300 ms
        EXPECT_EQ(FocusId(), window) << Focused();
        D().Xdotool({"type", "--delay", "20", "abc"});
        EXPECT_TRUE(desktop::WaitFor([&] { return keysIn(log) == keys; }, 3s))
            << keysIn(log) << " keys of " << keys << " reached it; " << Focused();
        activatedKeys = keysIn(activatedLog);
        desktop::Kill(shown);
        // Back to the program's windows (a pager's activations: the main window first, for the
        // window manager to fall back to), and the keys close them.
        D().Xdotool({"windowactivate", main_}); // the box, where one is up over the dialog
        ASSERT_TRUE(desktop::WaitFor([&] { return FocusId() != window; }, 10s)) << Focused();
        D().Xdotool({"windowactivate", mine});
        ASSERT_TRUE(desktop::WaitFor([&] { return FocusId() == mine; }, 10s)) << Focused();
        Key(c.box ? "Return" : "Escape");
        if (c.box) {
            ASSERT_TRUE(desktop::WaitFor([&] { return D().Windows("^Not Found$").empty(); }, 20s));
            ASSERT_TRUE(desktop::WaitFor([&] { return FocusId() == *find; }, 10s)) << Focused();
            Key("Escape");
        }
        ASSERT_TRUE(desktop::WaitFor([&] { return D().Windows("^Find$").empty(); }, 20s));
        D().Xdotool({"windowactivate", "--sync", main_});
        ASSERT_TRUE(HasKeys(main_)) << Focused();
    }
    desktop::Kill(activatedPid);
}

} // namespace
