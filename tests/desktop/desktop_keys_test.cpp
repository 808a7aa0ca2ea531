// Keys on a real desktop: Velmora beside another program, under an X server and a window
// manager, driven through the X server as a user drives them. Keys the user types into the other
// program are that program's, right after one of Velmora's windows closed on a key; the window
// manager's own keys work then too; and keys typed at once give the same file as typed slowly.
#include "tests/desktop/desktop.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DesktopKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!desktop::Missing().empty())
            return;
        desktop_ = std::make_unique<desktop::Desktop>();
        if (!desktop_->Up())
            return;
        sinkFile_ =
            (fs::temp_directory_path() / ("desktop-sink-" + std::to_string(::getpid()))).string();
        desktop_->Start({KEY_SINK_PROGRAM, sinkFile_});
        sink_ = desktop_->Window("^key sink$").value_or("");
    }

    static void TearDownTestSuite() {
        desktop_.reset();
        if (!sinkFile_.empty())
            fs::remove(sinkFile_);
    }

    void SetUp() override {
        if (const std::string missing = desktop::Missing(); !missing.empty())
            GTEST_SKIP() << "a desktop of the test's own needs " << missing;
        // A machine that has the programs but cannot run an X server (no room for its socket,
        // say) has no desktop to test on: that is the machine's, and is said.
        if (!desktop_ || !desktop_->Up())
            GTEST_SKIP() << "the X server (Xvfb) or the window manager (openbox) did not start";
        ASSERT_FALSE(sink_.empty()) << "the other program's window did not show";
        home_ = fs::temp_directory_path() /
                ("desktop-home-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home_);
        fs::create_directories(home_ / ".config");
        fs::permissions(home_, fs::perms::owner_all);
        script_ = home_ / "Fountain.ksf";
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/SCRIPTS/Fountain.ksf", script_);
    }

    void TearDown() override {
        if (velmora_ > 0)
            desktop_->Stop(velmora_);
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    desktop::Desktop& D() { return *desktop_; }

    std::optional<std::string> Key(const std::string& keys) {
        std::vector<std::string> args{"key", "--delay", "0"};
        std::size_t at = 0;
        while (at < keys.size()) {
            const std::size_t end = keys.find(' ', at);
            args.push_back(keys.substr(at, end - at));
            at = end == std::string::npos ? keys.size() : end + 1;
        }
        return D().Xdotool(args);
    }

    // Velmora on the example script, its events of the sequence Button open, the cell of the
    // new event's Event active.
    void StartVelmora() {
        velmora_ = D().Start({std::string(VELMORA_DIST_DIR) + "/velmora", script_.string()},
                             {"HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + home_.string(),
                              "XDG_CONFIG_HOME=" + (home_ / ".config").string()});
        ASSERT_TRUE(D().Window("^Velmora$", 60s));
        ASSERT_FALSE(Main().empty());
        ASSERT_TRUE(D().WaitActive("Velmora"));
        Key("Down Return");
        // The events' frame is a child of the main window: its rows are there once the new
        // event's row can be reached.
        std::this_thread::sleep_for(1500ms);
        Key("Down Down Down Right Right Right");
        std::this_thread::sleep_for(300ms);
    }

    // The main window: the largest visible window of the program's name (a box bears it too).
    std::string Main() {
        std::string main;
        int largest = 0;
        for (const std::string& id : D().Windows("^Velmora$")) {
            const auto shell = D().Xdotool({"getwindowgeometry", "--shell", id});
            const auto number = [&](const char* key) {
                const std::size_t at = shell ? shell->find(key) : std::string::npos;
                return at == std::string::npos ? 0
                                               : std::atoi(shell->c_str() + at + std::strlen(key));
            };
            if (const int area = number("WIDTH=") * number("HEIGHT="); area > largest) {
                largest = area;
                main = id;
            }
        }
        return main;
    }

    bool Gone(const std::string& pattern) {
        return desktop::WaitFor([&] { return D().Windows(pattern).empty(); }, 20s);
    }

    // What closed on Enter: a list the grid opened, a dialog, a box over a dialog.
    enum class Closed { List, Dialog, Box };

    // Opens the window and closes it with Enter; returns once it is gone.
    void OpenAndCloseByEnter(Closed what) {
        switch (what) {
        case Closed::List:
            Key("O");
            ASSERT_TRUE(D().Window("Available Events List"));
            Key("n Return");
            ASSERT_TRUE(Gone("Available Events List"));
            break;
        case Closed::Dialog:
            Key("alt+o u");
            ASSERT_TRUE(D().Window("^Configure Unit$"));
            ASSERT_TRUE(D().WaitActive("Configure Unit"));
            Key("Return");
            ASSERT_TRUE(Gone("^Configure Unit$"));
            break;
        case Closed::Box: {
            Key("alt+o u");
            const auto dialog = D().Window("^Configure Unit$");
            ASSERT_TRUE(dialog);
            ASSERT_TRUE(D().WaitActive("Configure Unit"));
            // The unit address, out of range: the dialog's OK says so in a box.
            D().Xdotool(
                {"mousemove", "--window", *dialog, "390", "80", "click", "--repeat", "3", "1"});
            D().Xdotool({"type", "999"});
            Key("Return");
            ASSERT_TRUE(
                desktop::WaitFor([&] { return D().Windows("^Velmora$").size() == 2; }, 20s));
            ASSERT_TRUE(D().WaitActive("Velmora"));
            Key("Return");
            ASSERT_TRUE(
                desktop::WaitFor([&] { return D().Windows("^Velmora$").size() == 1; }, 20s));
            break;
        }
        }
    }

    static std::unique_ptr<desktop::Desktop> desktop_;
    static std::string sinkFile_;
    static std::string sink_;
    fs::path home_;
    fs::path script_;
    int velmora_ = -1;
};

std::unique_ptr<desktop::Desktop> DesktopKeys::desktop_;
std::string DesktopKeys::sinkFile_;
std::string DesktopKeys::sink_;

const char* Name(int what) {
    static const char* const names[] = {"a list", "a dialog", "a box"};
    return names[what];
}

// The user clicks the other program a tenth of a second after Enter closed one of Velmora's
// windows, as fast as a hand goes, and types there: every key is that program's. Then, the same
// close followed at once by Alt+Tab: the window manager switches.
TEST_F(DesktopKeys, AnotherProgramGetsWhatIsTypedIntoItRightAfterAWindowClosedOnEnter) {
    for (int what = 0; what < 3; ++what) {
        SCOPED_TRACE(Name(what));
        StartVelmora();
        // The other program's line emptied, and Velmora active again.
        D().Xdotool({"mousemove", "--window", sink_, "100", "10", "click", "1"});
        Key("ctrl+a BackSpace");
        ASSERT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_).empty(); }, 5s));
        D().Xdotool({"mousemove", "--window", Main(), "700", "450", "click", "1"});
        ASSERT_TRUE(D().WaitActive("Velmora"));

        OpenAndCloseByEnter(static_cast<Closed>(what));
        std::this_thread::sleep_for(100ms);
        D().Xdotool({"mousemove", "--window", sink_, "100", "10", "click", "1", "type", "--delay",
                     "5", "abcde"});
        EXPECT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcde"; }, 5s))
            << "the other program holds \"" << desktop::ReadFile(sinkFile_) << "\"";
        EXPECT_TRUE(D().WaitActive("key sink", 2s)) << "active: " << D().ActiveName();

        // Back to Velmora (the dialog under the box closed), the same close, and Alt+Tab at
        // once: the window manager switches to another window.
        if (what == static_cast<int>(Closed::Box)) {
            const auto dialog = D().Window("^Configure Unit$");
            ASSERT_TRUE(dialog);
            D().Xdotool({"mousemove", "--window", *dialog, "200", "10", "click", "1"});
            ASSERT_TRUE(D().WaitActive("Configure Unit"));
            Key("Escape");
            ASSERT_TRUE(Gone("^Configure Unit$"));
        }
        D().Xdotool({"mousemove", "--window", Main(), "700", "450", "click", "1"});
        ASSERT_TRUE(D().WaitActive("Velmora"));
        OpenAndCloseByEnter(static_cast<Closed>(what));
        const std::string before = D().ActiveName();
        Key("alt+Tab");
        EXPECT_TRUE(desktop::WaitFor([&] { return D().ActiveName() != before; }, 2s))
            << "still active: " << before;

        desktop_->Stop(velmora_);
        velmora_ = -1;
    }
}

// A pick typed into the grid's list and saved, key after key at a typist's pace and all at
// once: the same file.
TEST_F(DesktopKeys, KeysTypedAtOnceSaveWhatKeysTypedSlowlySave) {
#if !VELMORA_KEY_TYPE_AHEAD_BUILT
    GTEST_SKIP() << "the key type-ahead is not built in: keys typed ahead of the list go as Qt "
                    "delivers them";
#endif
    std::string saved[2];
    for (int burst = 0; burst < 2; ++burst) {
        SCOPED_TRACE(burst ? "at once" : "slowly");
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/SCRIPTS/Fountain.ksf", script_,
                      fs::copy_options::overwrite_existing);
        StartVelmora();
        const std::string delay = burst ? "0" : "150";
        D().Xdotool({"type", "--delay", delay, "IfOff"});
        D().Xdotool({"key", "--delay", delay, "Return", "ctrl+s"});
        ASSERT_TRUE(desktop::WaitFor(
            [&] { return desktop::ReadFile(script_.string()).find("IfOff") != std::string::npos; },
            20s))
            << "not saved with the pick";
        saved[burst] = desktop::ReadFile(script_.string());
        desktop_->Stop(velmora_);
        velmora_ = -1;
    }
    EXPECT_EQ(saved[0], saved[1]);
}

} // namespace
