// Keys on a real desktop: the programs beside another program, under an X server and a window
// manager, driven through the X server as a user drives them. Keys the user types into the other
// program are that program's, right after one of the programs' windows closed on a key, and
// however long the program was held up as it closed; the window manager's own keys work then
// too; and keys typed at a person's pace, idle or with every core busy, give the same file as
// typed slowly. A window the program shows after its own closed, the focus with the window
// manager meanwhile or given back to the window that had it before the program's first, takes
// the focus (boxes in a row at the start, the main window after them).
#include "tests/desktop/desktop.h"
#include "tests/support/held_file.h"
#include "tests/support/killed_save.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where the clicks land, as fractions of a window's size: the other program is one line; the
// unit dialog's address field and OK button.
constexpr double kSinkAcross = 0.5, kSinkDown = 0.5;
constexpr double kAddressAcross = 0.73, kAddressDown = 0.34;
constexpr double kOkAcross = 0.74, kOkDown = 0.91;
// A main window's status bar: a click there moves no cell.
constexpr double kStatusAcross = 0.5, kStatusDown = 0.985;

enum class Program { Velmora, Pactwright };

// How the user leaves the program for the other one.
enum class Leave { Click, AltTab };

class DesktopKeys : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        desktop::Desktop& d = desktop::Shared();
        if (!sink_.empty())
            return;
        sinkFile_ =
            (fs::temp_directory_path() / ("desktop-sink-" + std::to_string(::getpid()))).string();
        d.Start({KEY_SINK_PROGRAM, sinkFile_});
        sink_ = d.Window("^key sink$").value_or("");
    }

    void SetUp() override {
        ASSERT_FALSE(sink_.empty()) << "the other program's window did not show";
        home_ = desktop::CaseHome("desktop-home");
        script_ = home_ / "Fountain.ksf";
        protocol_ = home_ / "Pelvane.pcl";
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/SCRIPTS/Fountain.ksf", script_);
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/PROTOCOL/PELVANE2.PCL", protocol_);
    }

    void TearDown() override {
        StopProgram();
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

public:
    desktop::Desktop& D() { return desktop::Shared(); }

    std::optional<std::string> Key(const std::string& keys, int delayMs = 0) {
        return D().Key(keys, delayMs);
    }

    std::vector<std::string> Environment() const {
        std::vector<std::string> env{"HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + home_.string(),
                                     "XDG_CONFIG_HOME=" + (home_ / ".config").string()};
        env.insert(env.end(), moreEnvironment_.begin(), moreEnvironment_.end());
        return env;
    }

    // Velmora on the example script, the events of its sequence Button open, the cell of a new
    // event's Event active; or, without the events, the name of that sequence picked in the
    // sequence list. The keys wait in the program's queue while the events open.
    void StartVelmora(bool events = true) {
        program_ = Program::Velmora;
        pid_ = D().Start({std::string(VELMORA_DIST_DIR) + "/velmora", script_.string()},
                         Environment());
        ASSERT_TRUE(D().Window("^Velmora$", 60s));
        ASSERT_TRUE(D().WaitActive("Velmora"));
        Key(events ? "Down Return Down Down Down Right Right Right" : "Down Right Right");
    }

    void StartPactwright() {
        program_ = Program::Pactwright;
        pid_ =
            D().Start({std::string(VELMORA_DIST_DIR) + "/Utilities/pactwright", protocol_.string()},
                      Environment());
        ASSERT_TRUE(D().Window("^Pactwright", 60s));
        ASSERT_TRUE(D().WaitActive("Pactwright"));
    }

    void StopProgram() {
        desktop::Resume(pid_);
        if (pid_ > 0)
            D().Stop(pid_);
        pid_ = -1;
    }

    // The main window: the largest visible window of the program's name (a box bears it too),
    // waited for while the program is busy.
    std::string Main() {
        std::string main;
        const char* name = program_ == Program::Velmora ? "^Velmora$" : "^Pactwright";
        desktop::WaitFor(
            [&] {
                int largest = 0;
                for (const std::string& id : D().Windows(name))
                    if (const auto rect = D().Geometry(id);
                        rect && rect->width * rect->height > largest) {
                        largest = rect->width * rect->height;
                        main = id;
                    }
                return !main.empty();
            },
            30s);
        return main;
    }

    // After a click on the other program that raced with the program's window `title` (`what`)
    // coming up: what the user lost, nothing where the other program kept the focus and every key
    // typed there before and after the window showed.
    std::string WhatTheClickLost(const std::string& title, const std::string& what) {
        return WhatTheClickLost([&] { return D().Window(title, 20s).has_value(); }, what);
    }

    // The same, `shows` waiting for the window (false when it did not show).
    std::string WhatTheClickLost(const std::function<bool()>& shows, const std::string& what) {
        const bool active = D().WaitActive("key sink", 10s);
        D().Xdotool({"type", "--delay", "20", "abc"});
        const bool window = shows();
        std::this_thread::sleep_for(1s);
        D().Xdotool({"type", "--delay", "20", "def"});
        desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcdef"; }, 3s);
        const std::string held = desktop::ReadFile(sinkFile_);
        const std::string now = D().ActiveName();
        if (!active)
            return "the click did not activate the other program";
        if (!window)
            return what + " did not show";
        if (held != "abcdef" || now != "key sink")
            return "lost: active \"" + now + "\", the other program holds \"" + held + "\"";
        return {};
    }

    // The window `title` that raced with a click closed again, wherever the focus went.
    bool CloseRacedWindow(const std::string& title) {
        if (!D().Click(Main(), kStatusAcross, kStatusDown))
            return false;
        desktop::WaitFor(
            [&] {
                const auto shown = D().Windows(title);
                return !shown.empty() &&
                       D().Xdotool({"getactivewindow"}).value_or("") == shown.front();
            },
            5s);
        Key("Escape");
        return Gone(title);
    }

    bool Gone(const std::string& pattern) {
        return desktop::WaitFor([&] { return D().Windows(pattern).empty(); }, 20s);
    }

    // The other program's line emptied, then the program active again (a click on its status
    // bar, which moves no cell).
    void EmptySinkThenBackToProgram() {
        ASSERT_TRUE(D().Click(sink_, kSinkAcross, kSinkDown));
        ASSERT_TRUE(D().WaitActive("key sink"));
        Key("ctrl+a BackSpace");
        ASSERT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_).empty(); }, 5s));
        ASSERT_TRUE(D().Click(Main(), kStatusAcross, kStatusDown));
        ASSERT_TRUE(D().WaitActive(program_ == Program::Velmora ? "Velmora" : "Pactwright"));
    }

    // The user goes to the other program, by a click or Alt+Tab, and types "abc" there.
    void GoToSinkAndType(Leave leave) {
        if (leave == Leave::Click)
            ASSERT_TRUE(D().Click(sink_, kSinkAcross, kSinkDown));
        else
            Key("alt+Tab");
        EXPECT_TRUE(D().WaitActive("key sink", 5s)) << "active: " << D().ActiveName();
        D().Xdotool({"type", "--delay", "20", "abc"});
    }

    static std::string sinkFile_;
    static std::string sink_;
    fs::path home_;
    fs::path script_;
    fs::path protocol_;
    Program program_ = Program::Velmora;
    int pid_ = -1;
    // Added to the programs' environment as they start.
    std::vector<std::string> moreEnvironment_;
};

std::string DesktopKeys::sinkFile_;
std::string DesktopKeys::sink_;

// A window of the program that Enter closes. The box over the Find dialog, once closed, leaves
// the program to activate the dialog again by itself.
enum class Closes { EventsList, UnitDialog, SaveAs, NotFoundBox };

const char* Title(Closes what) {
    switch (what) {
    case Closes::EventsList:
        return "Available Events List";
    case Closes::UnitDialog:
        return "^Configure Unit$";
    case Closes::SaveAs:
        return "^File Save As$";
    case Closes::NotFoundBox:
        return "Not Found";
    }
    return "";
}

// Opens the window; Enter is left to the caller.
void Open(DesktopKeys& t, desktop::Desktop& d, Closes what) {
    switch (what) {
    case Closes::EventsList:
        t.Key("O");
        ASSERT_TRUE(d.Window(Title(what)));
        ASSERT_TRUE(d.WaitActive("Available Events List"));
        t.Key("n");
        break;
    case Closes::UnitDialog:
        t.Key("alt+o u");
        ASSERT_TRUE(d.Window(Title(what)));
        ASSERT_TRUE(d.WaitActive("Configure Unit"));
        break;
    case Closes::SaveAs:
        t.Key("alt+f a");
        ASSERT_TRUE(d.Window(Title(what)));
        ASSERT_TRUE(d.WaitActive("File Save As"));
        d.Xdotool({"type", "Saved"});
        break;
    case Closes::NotFoundBox:
        t.Key("ctrl+f");
        ASSERT_TRUE(d.Window("^Find$"));
        ASSERT_TRUE(d.WaitActive("Find"));
        d.Xdotool({"type", "zzqq"});
        t.Key("Return");
        ASSERT_TRUE(d.Window(Title(what)));
        ASSERT_TRUE(d.WaitActive("Not Found"));
        break;
    }
}

// The user clicks the other program a tenth of a second after Enter closed one of Velmora's
// windows, as fast as a hand goes, and types there: every key is that program's. Then, the same
// close followed at once by Alt+Tab: the window manager switches.
TEST_F(DesktopKeys, AnotherProgramGetsWhatIsTypedIntoItRightAfterAWindowClosedOnEnter) {
    StartVelmora();
    for (const Closes what : {Closes::EventsList, Closes::UnitDialog}) {
        SCOPED_TRACE(Title(what));
        EmptySinkThenBackToProgram();
        Open(*this, D(), what);
        Key("Return");
        ASSERT_TRUE(Gone(Title(what)));
        std::this_thread::sleep_for(100ms);
        ASSERT_TRUE(D().Click(sink_, kSinkAcross, kSinkDown));
        D().Xdotool({"type", "--delay", "5", "abcde"});
        EXPECT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcde"; }, 5s))
            << "the other program holds \"" << desktop::ReadFile(sinkFile_) << "\"";
        EXPECT_TRUE(D().WaitActive("key sink", 2s)) << "active: " << D().ActiveName();

        ASSERT_TRUE(D().Click(Main(), kStatusAcross, kStatusDown));
        ASSERT_TRUE(D().WaitActive("Velmora"));
        Open(*this, D(), what);
        Key("Return");
        ASSERT_TRUE(Gone(Title(what)));
        const std::string before = D().ActiveName();
        Key("alt+Tab");
        EXPECT_TRUE(desktop::WaitFor([&] { return D().ActiveName() != before; }, 2s))
            << "still active: " << before;
    }
}

// When the program is held up: before Enter reaches it, or between Enter's press (which closes
// the window) and its release.
enum class Held { BeforeEnter, BetweenPressAndRelease };

struct HeldUpCase {
    Closes window;
    Leave leave;
    Held held;
};

// The program held up two seconds (a loaded machine may hold it so) as Enter closes one of its
// windows; meanwhile the user goes to the other program and types there. Once it runs again the
// program asks for the focus neither by itself nor with a time after the user's: the other
// program keeps the focus and every key typed into it, then and afterwards.
TEST_F(DesktopKeys, AProgramHeldUpAsEnterClosesAWindowLeavesTheFocusWhereTheUserWent) {
    const HeldUpCase cases[] = {
        {Closes::EventsList, Leave::Click, Held::BeforeEnter},
        {Closes::EventsList, Leave::AltTab, Held::BetweenPressAndRelease},
        {Closes::UnitDialog, Leave::Click, Held::BetweenPressAndRelease},
        {Closes::UnitDialog, Leave::AltTab, Held::BeforeEnter},
        {Closes::SaveAs, Leave::Click, Held::BeforeEnter},
        {Closes::SaveAs, Leave::AltTab, Held::BetweenPressAndRelease},
        {Closes::NotFoundBox, Leave::Click, Held::BeforeEnter},
    };
    for (const HeldUpCase& c : cases) {
        SCOPED_TRACE(std::string(Title(c.window)) +
                     (c.leave == Leave::Click ? ", a click" : ", Alt+Tab") +
                     (c.held == Held::BeforeEnter ? ", held before Enter"
                                                  : ", held between Enter's press and release"));
        const Program program = c.window == Closes::SaveAs ? Program::Pactwright : Program::Velmora;
        if (pid_ < 0 || program != program_) {
            StopProgram();
            program == Program::Velmora ? StartVelmora() : StartPactwright();
        }
        fs::remove(home_ / "Saved.pcl"); // no box asks about writing over it
        EmptySinkThenBackToProgram();
        Open(*this, D(), c.window);
        if (c.held == Held::BeforeEnter) {
            desktop::Hold(pid_);
            Key("Return");
        } else {
            D().Xdotool({"keydown", "Return"});
            ASSERT_TRUE(Gone(Title(c.window)));
            desktop::Hold(pid_);
            D().Xdotool({"keyup", "Return"});
        }
        const auto heldSince = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(GoToSinkAndType(c.leave));
        EXPECT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abc"; }, 5s));
        std::this_thread::sleep_until(heldSince + 2s);
        desktop::Resume(pid_);

        // The program has taken Enter: the window is gone (and Pactwright has saved).
        ASSERT_TRUE(Gone(Title(c.window)));
        if (c.window == Closes::SaveAs)
            EXPECT_TRUE(desktop::WaitFor([&] { return fs::exists(home_ / "Saved.pcl"); }, 20s));
        D().Xdotool({"type", "--delay", "20", "def"});
        EXPECT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcdef"; }, 5s))
            << "the other program holds \"" << desktop::ReadFile(sinkFile_) << "\"";
        EXPECT_FALSE(desktop::WaitFor([&] { return D().ActiveName() != "key sink"; }, 1s))
            << "active: " << D().ActiveName();
    }
}

// A modal window of the programs that a key opens: Velmora's over the events grid or over the
// sequence list (where Enter would delete the sequence), or Pactwright's.
enum class Over { Events, SequenceList, Protocol };

struct Opening {
    const char* name;
    Over over;
    const char* keys;
    const char* title;
};

const Opening kOpenFile{"Velmora's Open File", Over::Events, "ctrl+o", "^Open File$"};
const Opening kUnit{"Velmora's Configure Unit", Over::Events, "alt+o u", "^Configure Unit$"};
const Opening kSaveAs{"Velmora's Save As", Over::Events, "alt+f a", "^Save As$"};
// A window without an owner, which the window manager focuses as it maps it unless told not to.
const Opening kEventsList{"the events list", Over::Events, "O", "Available Events List"};
const Opening kDelete{"the Delete Sequences question", Over::SequenceList, "ctrl+d",
                      "^Delete Sequences$"};
const Opening kProtocolOpen{"Pactwright's Open File", Over::Protocol, "ctrl+o", "^Open File$"};

// The program the window opens over, started unless it runs there already.
void Ready(DesktopKeys& t, const Opening& o, Over& running) {
    if (t.pid_ > 0 && running == o.over)
        return;
    t.StopProgram();
    running = o.over;
    if (o.over == Over::Protocol)
        t.StartPactwright();
    else
        t.StartVelmora(o.over == Over::Events);
}

// Nobody goes away: each window opens active, takes the keys typed into it (Save As saves under
// the name typed), and stays modal: a click on the main window leaves it active.
TEST_F(DesktopKeys, AWindowThatAKeyOpensIsActiveTakesTheKeysAndStaysModal) {
    Over running = Over::Events;
    for (const Opening& o : {kOpenFile, kUnit, kEventsList, kSaveAs, kDelete, kProtocolOpen}) {
        SCOPED_TRACE(o.name);
        Ready(*this, o, running);
        Key(o.keys);
        const auto window = D().Window(o.title);
        ASSERT_TRUE(window);
        ASSERT_TRUE(D().WaitActive(D().Xdotool({"getwindowname", *window}).value_or("?")));
        ASSERT_TRUE(D().Click(Main(), kStatusAcross, kStatusDown));
        EXPECT_FALSE(desktop::WaitFor(
            [&] { return D().Xdotool({"getactivewindow"}).value_or("") != *window; }, 1s))
            << "active: " << D().ActiveName();
        if (std::string(o.title) == kSaveAs.title) {
            D().Xdotool({"type", "--delay", "20", "Typed"});
            Key("Return");
            EXPECT_TRUE(desktop::WaitFor([&] { return fs::exists(home_ / "Typed.ksf"); }, 20s));
        } else {
            Key("Escape");
        }
        EXPECT_TRUE(Gone(o.title));
    }
}

struct HeldOpening {
    Opening window;
    Leave leave;
};

// The program held up as a key opens one of its modal windows; meanwhile the user goes to the
// other program and types there, Enter included. Once it runs again the window shows without
// the focus: the other program keeps it and every key, then and afterwards, and Enter answered
// nothing (no sequence deleted). The user's click on the program then gives the window the keys.
TEST_F(DesktopKeys, AWindowThatAKeyOpensWhileTheProgramIsHeldUpLeavesTheFocusWhereTheUserWent) {
    const HeldOpening cases[] = {
        {kOpenFile, Leave::Click},     {kUnit, Leave::Click},          {kEventsList, Leave::Click},
        {kSaveAs, Leave::AltTab},      {kDelete, Leave::Click},        {kDelete, Leave::AltTab},
        {kProtocolOpen, Leave::Click}, {kProtocolOpen, Leave::AltTab},
    };
    Over running = Over::Events;
    for (const HeldOpening& c : cases) {
        const Opening& o = c.window;
        SCOPED_TRACE(std::string(o.name) + (c.leave == Leave::Click ? ", a click" : ", Alt+Tab"));
        Ready(*this, o, running);
        EmptySinkThenBackToProgram();
        desktop::Hold(pid_);
        Key(o.keys);
        const auto heldSince = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(GoToSinkAndType(c.leave));
        std::this_thread::sleep_until(heldSince + 1s);
        desktop::Resume(pid_);

        const auto window = D().Window(o.title);
        ASSERT_TRUE(window) << "the window did not show";
        D().Xdotool({"type", "--delay", "20", "def"});
        Key("Return");
        EXPECT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcdef"; }, 5s))
            << "the other program holds \"" << desktop::ReadFile(sinkFile_) << "\"";
        EXPECT_FALSE(desktop::WaitFor([&] { return D().ActiveName() != "key sink"; }, 1s))
            << "active: " << D().ActiveName();
        // Enter answered nothing: the window is still there, and takes the keys once the user
        // clicks the program.
        ASSERT_FALSE(D().Windows(o.title).empty()) << "the window was answered";
        ASSERT_TRUE(D().Click(Main(), kStatusAcross, kStatusDown));
        EXPECT_TRUE(desktop::WaitFor(
            [&] { return D().Xdotool({"getactivewindow"}).value_or("") == *window; }, 5s))
            << "active: " << D().ActiveName();
        Key("Escape");
        ASSERT_TRUE(Gone(o.title));
    }
}

// The user clicks the other program and types at once, while the window manager is late with the
// click (held, as a loaded machine holds it): the keys still reach the program, Ctrl+F among them,
// which opens the Find dialog. They were typed for the other program: once the manager has moved
// the focus there, the other program keeps it and every key typed on, and the dialog that the
// keys opened shows without the focus.
TEST_F(DesktopKeys, KeysThatReachTheProgramRightAfterAClickElsewhereLeaveTheFocusThere) {
    ASSERT_NO_FATAL_FAILURE(StartVelmora(false));
    EmptySinkThenBackToProgram();
    const int manager = D().ManagerPid();
    desktop::Hold(manager);
    D().Click(sink_, kSinkAcross, kSinkDown);
    Key("ctrl+f");
    D().Xdotool({"type", "--delay", "20", "xyz"});
    std::this_thread::sleep_for(300ms); // the program reads them
    desktop::Resume(manager);
    EXPECT_EQ(WhatTheClickLost("^Find$", "the Find dialog"), "");
    const auto find = D().Window("^Find$");
    ASSERT_TRUE(find);
    D().Xdotool({"windowactivate", "--sync", *find});
    EXPECT_TRUE(desktop::WaitFor(
        [&] { return D().Xdotool({"getactivewindow"}).value_or("") == *find; }, 5s))
        << "active: " << D().ActiveName();
    Key("Escape");
    ASSERT_TRUE(Gone("^Find$"));
}

// The click measurements' settings: how many runs a gap (DESKTOP_CLICK_RUNS, 3), and whether
// every core is kept busy meanwhile (unless DESKTOP_CLICK_IDLE=1).
std::pair<int, bool> ClickMeasureSettings() {
    const char* runsText = std::getenv("DESKTOP_CLICK_RUNS");
    const char* idleText = std::getenv("DESKTOP_CLICK_IDLE");
    return {runsText ? std::atoi(runsText) : 3, !idleText || std::string(idleText) != "1"};
}

// Not run by default: how often the other program keeps the focus and the keys when the user
// clicks it 20, 50 or 100 ms after the key that opens one of the windows, with every core busy,
// and types there once it is active (--gtest_also_run_disabled_tests; DESKTOP_CLICK_RUNS sets the
// runs of each, 3; DESKTOP_CLICK_IDLE=1 measures the same on an idle machine). A run that did
// not keep them is told.
TEST_F(DesktopKeys, DISABLED_MeasureClicksRightAfterAKeyOpensAWindowLoaded) {
    const auto [runs, loaded] = ClickMeasureSettings();
    Over running = Over::Events;
    for (const Opening& o : {kOpenFile, kUnit, kEventsList, kSaveAs, kDelete, kProtocolOpen}) {
        for (const int afterMs : {20, 50, 100}) {
            int kept = 0;
            for (int run = 0; run < runs; ++run) {
                Ready(*this, o, running);
                EmptySinkThenBackToProgram();
                const auto sink = D().Geometry(sink_);
                ASSERT_TRUE(sink);
                std::string outcome;
                {
                    const auto load = loaded ? std::make_unique<desktop::Load>() : nullptr;
                    // One command: the click follows the key by the time asked, however busy.
                    std::vector<std::string> chain{"key"};
                    std::stringstream keys(o.keys);
                    for (std::string key; keys >> key;)
                        chain.push_back(key);
                    chain.insert(chain.end(),
                                 {"sleep", std::to_string(afterMs / 1000.0), "mousemove",
                                  "--window", sink_, std::to_string(sink->width / 2),
                                  std::to_string(sink->height / 2), "click", "1"});
                    D().Xdotool(chain);
                    outcome = WhatTheClickLost(o.title, "the window");
                }
                if (outcome.empty())
                    ++kept;
                else
                    std::printf("  %s, %d ms, run %d: %s\n", o.name, afterMs, run + 1,
                                outcome.c_str());
                // The window closed again, wherever the focus went.
                ASSERT_TRUE(CloseRacedWindow(o.title));
            }
            std::printf("%s, click %d ms after the key, %s: the other program kept the focus "
                        "and keys %d of %d\n",
                        o.name, afterMs, loaded ? "loaded" : "idle", kept, runs);
            std::fflush(stdout);
        }
    }
}

// A window that the code after a box's answer opens: Save As, once "Save changes?" is answered
// Yes (Enter) as File > Close closes a new document that was changed.
struct AfterAnswer {
    const char* name;
    Program program;
    const char* box;   // the question's title
    const char* title; // the window opened after the answer
};

const AfterAnswer kAnswers[] = {
    {"Velmora's Save As after its question", Program::Velmora, "^Velmora$", "^Save As$"},
    {"Pactwright's Save As after its question", Program::Pactwright, "^Pactwright$",
     "^File Save As$"},
};

// The program of `a` running with a new document changed, its main window active; started
// unless it runs there already.
void ReadyWithAChangedNewDocument(DesktopKeys& t, const AfterAnswer& a) {
    if (t.pid_ > 0 && t.program_ == a.program)
        return;
    t.StopProgram();
    if (a.program == Program::Velmora) {
        t.StartVelmora(false);
        t.Key("ctrl+n");
        ASSERT_TRUE(t.D().Window("^Create Script for what product"));
        ASSERT_TRUE(t.D().WaitActive("Create Script for what product"));
        t.Key("Return");
        ASSERT_TRUE(t.Gone("^Create Script for what product"));
        ASSERT_TRUE(t.D().WaitActive("Velmora"));
        // A sequence named in the new script's list.
        t.Key("Right Right G o Return");
    } else {
        t.StartPactwright();
        t.Key("ctrl+n");
        ASSERT_TRUE(t.D().Window("^Pactwright - Pactwr1$"));
        ASSERT_TRUE(t.D().WaitActive("Pactwr1"));
        t.Key("ctrl+m"); // a new command
    }
}

// File > Close: the question shows, active over the main window. Its window, none when it did
// not show.
std::optional<std::string> AskToSaveOnClose(DesktopKeys& t, const AfterAnswer& a) {
    const std::string main = t.Main();
    t.Key("alt+f c");
    std::string box;
    desktop::WaitFor(
        [&] {
            for (const std::string& id : t.D().Windows(a.box))
                if (id != main)
                    box = id;
            return !box.empty() && t.D().Xdotool({"getactivewindow"}).value_or("") == box;
        },
        20s);
    if (box.empty())
        return std::nullopt;
    return box;
}

// Enter answers the question, Yes: the program saves, and its Save As comes up active and
// takes the keys (the window manager gave the focus back to the main window as the question
// closed, after Enter). Held up as Enter answers, while the user goes to the other program and
// types there: once it runs again Save As shows without the focus, the other program keeping it and
// every key, then and afterwards; the user's click on the program gives Save As the keys.
TEST_F(DesktopKeys, AWindowOpenedAfterABoxIsAnsweredWhileTheProgramIsHeldUpLeavesTheFocusThere) {
    const struct {
        AfterAnswer after;
        std::optional<Leave> leave; // none: the user stays
    } cases[] = {
        {kAnswers[0], std::nullopt}, {kAnswers[1], std::nullopt},  {kAnswers[0], Leave::Click},
        {kAnswers[1], Leave::Click}, {kAnswers[1], Leave::AltTab},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.after.name) + (!c.leave                   ? ", the user stays"
                                                  : *c.leave == Leave::Click ? ", a click"
                                                                             : ", Alt+Tab"));
        ASSERT_NO_FATAL_FAILURE(ReadyWithAChangedNewDocument(*this, c.after));
        EmptySinkThenBackToProgram();
        ASSERT_TRUE(AskToSaveOnClose(*this, c.after)) << "the question did not show";
        if (!c.leave) {
            Key("Return");
            const auto window = D().Window(c.after.title);
            ASSERT_TRUE(window) << "Save As did not show";
            EXPECT_TRUE(desktop::WaitFor(
                [&] { return D().Xdotool({"getactivewindow"}).value_or("") == *window; }, 5s))
                << "active: " << D().ActiveName();
            D().Xdotool({"type", "--delay", "20", "Kept"});
            EXPECT_EQ(desktop::ReadFile(sinkFile_), "") << "keys for Save As reached the other";
            Key("Escape"); // the document stays open, changed
            ASSERT_TRUE(Gone(c.after.title));
            continue;
        }
        desktop::Hold(pid_);
        Key("Return");
        const auto heldSince = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(GoToSinkAndType(*c.leave));
        std::this_thread::sleep_until(heldSince + 1s);
        desktop::Resume(pid_);

        const auto window = D().Window(c.after.title);
        ASSERT_TRUE(window) << "Save As did not show";
        D().Xdotool({"type", "--delay", "20", "def"});
        EXPECT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcdef"; }, 5s))
            << "the other program holds \"" << desktop::ReadFile(sinkFile_) << "\"";
        EXPECT_FALSE(desktop::WaitFor([&] { return D().ActiveName() != "key sink"; }, 1s))
            << "active: " << D().ActiveName();
        ASSERT_TRUE(D().Click(Main(), kStatusAcross, kStatusDown));
        EXPECT_TRUE(desktop::WaitFor(
            [&] { return D().Xdotool({"getactivewindow"}).value_or("") == *window; }, 5s))
            << "active: " << D().ActiveName();
        Key("Escape"); // the document stays open, changed
        ASSERT_TRUE(Gone(c.after.title));
    }
}

// Not run by default: how often the other program keeps the focus and the keys when the user
// clicks it 0 to 100 ms after the Enter that answers the question, and types there once it is
// active; every core busy as in the measurement above, with the same settings.
TEST_F(DesktopKeys, DISABLED_MeasureClicksRightAfterABoxsAnswerOpensAWindowLoaded) {
    const auto [runs, loaded] = ClickMeasureSettings();
    for (const AfterAnswer& a : kAnswers) {
        for (const int afterMs : {0, 5, 10, 20, 50, 100}) {
            int kept = 0;
            for (int run = 0; run < runs; ++run) {
                ASSERT_NO_FATAL_FAILURE(ReadyWithAChangedNewDocument(*this, a));
                EmptySinkThenBackToProgram();
                const auto sink = D().Geometry(sink_);
                ASSERT_TRUE(sink);
                ASSERT_TRUE(AskToSaveOnClose(*this, a)) << "the question did not show";
                std::string outcome;
                {
                    const auto load = loaded ? std::make_unique<desktop::Load>() : nullptr;
                    // One command: the click follows Enter's press by the time asked.
                    D().Xdotool({"keydown", "Return", "sleep", std::to_string(afterMs / 1000.0),
                                 "mousemove", "--window", sink_, std::to_string(sink->width / 2),
                                 std::to_string(sink->height / 2), "click", "1", "keyup",
                                 "Return"});
                    outcome = WhatTheClickLost(a.title, "Save As");
                }
                if (outcome.empty())
                    ++kept;
                else
                    std::printf("  %s, %d ms, run %d: %s\n", a.name, afterMs, run + 1,
                                outcome.c_str());
                // Save As closed again, wherever the focus went; the document stays open.
                ASSERT_TRUE(CloseRacedWindow(a.title));
            }
            std::printf("%s, click %d ms after Enter's press, %s: the other program kept the "
                        "focus and keys %d of %d\n",
                        a.name, afterMs, loaded ? "loaded" : "idle", kept, runs);
            std::fflush(stdout);
        }
    }
}

// Keys at a person's pace: a burst of keys against the same keys typed slowly.
enum class Burst {
    // Three events picked from the events list over the grid, each with a comment.
    ThreeLists,
    // An address out of range, OK clicked; the box, then the address typed again, with the
    // pointer over the dialog; then the script saved.
    UnitBox,
};

const char* Name(Burst burst) {
    return burst == Burst::ThreeLists ? "three lists" : "the unit's range box";
}

// Types the burst with `delayMs` between keys; returns the saved script, or "" when the save
// did not come.
std::string TypeBurst(DesktopKeys& t, desktop::Desktop& d, Burst burst, int delayMs,
                      const fs::path& script) {
    const auto before = fs::last_write_time(script);
    if (burst == Burst::ThreeLists) {
        t.Key("O n Return Right Right Right Right Right c 1 Return Right Right "
              "O f f Return Right Right Right Right Right c 2 Return Right Right "
              "I f O n Return Right Right Right Right Right c 3 Return ctrl+s",
              delayMs);
    } else {
        t.Key("alt+o u");
        const auto dialog = d.Window("^Configure Unit$");
        if (!dialog || !d.WaitActive("Configure Unit"))
            return "";
        d.Click(*dialog, kAddressAcross, kAddressDown, 3); // the address selected
        d.Xdotool({"type", "999"});
        d.Click(*dialog, kOkAcross, kOkDown);
        if (!desktop::WaitFor([&] { return d.Windows("^Velmora$").size() == 2; }, 20s))
            return "";
        t.Key("Return 1 2 Return ctrl+s", delayMs);
    }
    if (!desktop::WaitFor([&] { return fs::last_write_time(script) != before; }, 20s))
        return "";
    // A save is a new file renamed over the old: what is there is whole.
    return desktop::ReadFile(script.string());
}

struct Pace {
    const char* name;
    int delayMs;
    bool loaded;
};

// Keys 30 ms apart, on an idle machine and on one whose every core is busy, leave the same
// script as keys 200 ms apart.
TEST_F(DesktopKeys, KeysAtAPersonsPaceSaveWhatKeysTypedSlowlySave) {
#if !VELMORA_KEY_TYPE_AHEAD_BUILT
    GTEST_SKIP() << "the key type-ahead is not built in: keys typed ahead of a window go as Qt "
                    "delivers them";
#endif
    const Pace paces[] = {
        {"200 ms", 200, false}, {"30 ms", 30, false}, {"30 ms, loaded", 30, true}};
    for (const Burst burst : {Burst::ThreeLists, Burst::UnitBox}) {
        std::string slow;
        for (const Pace& pace : paces) {
            SCOPED_TRACE(std::string(Name(burst)) + ", " + pace.name);
            fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/SCRIPTS/Fountain.ksf", script_,
                          fs::copy_options::overwrite_existing);
            StartVelmora();
            std::string saved;
            {
                const auto load = pace.loaded ? std::make_unique<desktop::Load>() : nullptr;
                saved = TypeBurst(*this, D(), burst, pace.delayMs, script_);
            }
            StopProgram();
            ASSERT_FALSE(saved.empty()) << "not saved";
            if (slow.empty())
                slow = saved;
            else
                EXPECT_EQ(saved, slow);
        }
    }
}

// The lines of a burst's file that differ from the slow one's.
void PrintDifference(const char* burst, const char* pace, const std::string& slow,
                     const std::string& saved) {
    auto lines = [](const std::string& text) {
        std::multiset<std::string> set;
        std::stringstream in(text);
        for (std::string line; std::getline(in, line);)
            set.insert(line);
        return set;
    };
    const auto a = lines(slow), b = lines(saved);
    std::printf("---- %s, %s: differs from the slow file\n", burst, pace);
    for (const std::string& line : a)
        if (b.count(line) < a.count(line))
            std::printf("  slow only: %s\n", line.c_str());
    for (const std::string& line : b)
        if (a.count(line) < b.count(line))
            std::printf("  burst only: %s\n", line.c_str());
}

// Not run by default: how often bursts faster than a person's pace keep the slow result, idle
// and loaded (--gtest_also_run_disabled_tests; DESKTOP_BURST_RUNS sets the runs of each, 4).
TEST_F(DesktopKeys, DISABLED_MeasureFastBursts) {
    const char* runsText = std::getenv("DESKTOP_BURST_RUNS");
    const int runs = runsText ? std::atoi(runsText) : 4;
    for (const Burst burst : {Burst::ThreeLists, Burst::UnitBox}) {
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/SCRIPTS/Fountain.ksf", script_,
                      fs::copy_options::overwrite_existing);
        StartVelmora();
        const std::string slow = TypeBurst(*this, D(), burst, 200, script_);
        StopProgram();
        for (const Pace& pace : {Pace{"0 ms", 0, false}, Pace{"0 ms, loaded", 0, true},
                                 Pace{"5 ms", 5, false}, Pace{"5 ms, loaded", 5, true}}) {
            std::map<std::string, int> outcomes;
            for (int run = 0; run < runs; ++run) {
                fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data/SCRIPTS/Fountain.ksf", script_,
                              fs::copy_options::overwrite_existing);
                StartVelmora();
                std::string saved;
                {
                    const auto load = pace.loaded ? std::make_unique<desktop::Load>() : nullptr;
                    saved = TypeBurst(*this, D(), burst, pace.delayMs, script_);
                }
                StopProgram();
                ++outcomes[saved.empty() ? "not saved" : saved == slow ? "same" : "different"];
                if (!saved.empty() && saved != slow)
                    PrintDifference(Name(burst), pace.name, slow, saved);
            }
            std::printf("%s, %s:", Name(burst), pace.name);
            for (const auto& [outcome, count] : outcomes)
                std::printf(" %s %d of %d;", outcome.c_str(), count, runs);
            std::printf("\n");
        }
    }
}

// The program held up as a key on an Event cell opens the events list, while the user goes to
// the next desktop (Ctrl+Alt+Right). Once it runs again the list opens on the program's desktop,
// a window of its main window (not of the toolkit's hidden leader window), and the user stays
// where they went; back on the program's desktop a click on the program gives the list the keys,
// and Escape closes it.
TEST_F(DesktopKeys, AListOpenedWhileTheProgramIsHeldUpOpensOnTheProgramsDesktop) {
    StartVelmora();
    const std::string main = Main();
    const std::optional<int> home = D().DesktopOf(main);
    ASSERT_TRUE(home);
    // Whatever happens below, the next case starts on the desktop of the other program.
    struct Back {
        desktop::Desktop& d;
        int to;
        ~Back() { d.Xdotool({"set_desktop", std::to_string(to)}); }
    } back{D(), *home};
    desktop::Hold(pid_);
    Key("O");
    Key("ctrl+alt+Right");
    const auto heldSince = std::chrono::steady_clock::now();
    std::optional<int> away;
    ASSERT_TRUE(
        desktop::WaitFor([&] { return (away = D().CurrentDesktop()) && *away != *home; }, 5s))
        << "the desktop did not change";
    std::this_thread::sleep_until(heldSince + 1s);
    desktop::Resume(pid_);

    const char* title = Title(Closes::EventsList);
    std::string list;
    ASSERT_TRUE(desktop::WaitFor(
        [&] {
            for (const std::string& id : D().AnyWindows(title))
                if (D().DesktopOf(id))
                    list = id;
            return !list.empty();
        },
        20s))
        << "the list did not open";
    EXPECT_EQ(D().DesktopOf(list), home);
    EXPECT_EQ(D().WindowProperty(list, "WM_TRANSIENT_FOR"), main);
    EXPECT_EQ(D().CurrentDesktop(), away) << "the program took the user back";

    Key("ctrl+alt+Left");
    ASSERT_TRUE(desktop::WaitFor([&] { return D().CurrentDesktop() == home; }, 5s));
    ASSERT_TRUE(D().Click(Main(), kStatusAcross, kStatusDown));
    EXPECT_TRUE(
        desktop::WaitFor([&] { return D().Xdotool({"getactivewindow"}).value_or("") == list; }, 5s))
        << "active: " << D().ActiveName();
    Key("Escape");
    EXPECT_TRUE(Gone(title));
}

// Whether the process `pid` has a library mapped whose path contains `part`.
bool Loaded(int pid, const std::string& part) {
    return desktop::ReadFile("/proc/" + std::to_string(pid) + "/maps").find(part) !=
           std::string::npos;
}

// Velmora under a desktop whose platform theme offers native file dialogs (GNOME's, which sets
// QT_QPA_PLATFORMTHEME=gtk3), the theme's plugin loaded in the program: File > Open is still the
// program's own dialog (a window of the program's toolkit, which the main window's client leader
// tells); a path typed 30 ms apart right after Ctrl+O opens the file; and held up as Ctrl+O
// reaches it while the user clicks the other program and types there, the dialog leaves the
// other program the focus and every key. Without the plugin the case cannot tell the program's
// dialog from the theme's: it says so and skips (fails under CI).
TEST_F(DesktopKeys, FileOpenIsTheProgramsOwnDialogUnderANativeDialogTheme) {
    program_ = Program::Velmora;
    std::vector<std::string> env = Environment();
    env.push_back("QT_QPA_PLATFORMTHEME=gtk3");
    pid_ = D().Start({std::string(VELMORA_DIST_DIR) + "/velmora", script_.string()}, env);
    ASSERT_TRUE(D().Window("^Velmora$", 60s));
    ASSERT_TRUE(D().WaitActive("Velmora"));
    // Qt loads the platform theme as the program starts, before its first window.
    if (!Loaded(pid_, "/libqgtk3.so")) {
        const char* why = "the gtk3 platform theme did not load in the program (Qt's plugin "
                          "platformthemes/libqgtk3.so, Debian package qt6-gtk-platformtheme)";
        if (desktop::MustRun())
            FAIL() << why;
        GTEST_SKIP() << why;
    }
    const char* title = kOpenFile.title;

    const fs::path opened = home_ / "Opened.ksf";
    fs::copy_file(script_, opened);
    const fs::path settings = home_ / ".config/velmora/velmora.ini";
    // One command for the key and the path: no pause between them ("type" takes what follows).
    ASSERT_TRUE(
        D().Xdotool({"key", "ctrl+o", "sleep", "0.03", "type", "--delay", "30", opened.string()}));
    Key("Return");
    EXPECT_TRUE(desktop::WaitFor(
        [&] {
            return desktop::ReadFile(settings.string()).find(opened.string()) != std::string::npos;
        },
        20s))
        << "not opened (not on the recent files)";
    EXPECT_TRUE(Gone(title));
    ASSERT_TRUE(D().WaitActive("Velmora"));

    Key("ctrl+o");
    const auto dialog = D().Window(title);
    ASSERT_TRUE(dialog);
    const auto leader = D().WindowProperty(Main(), "WM_CLIENT_LEADER");
    ASSERT_TRUE(leader);
    EXPECT_EQ(D().WindowProperty(*dialog, "WM_CLIENT_LEADER"), leader)
        << "not the program's dialog: " << D().Property(*dialog, "WM_WINDOW_ROLE").value_or("");
    ASSERT_TRUE(D().WaitActive("Open File"));
    Key("Escape");
    ASSERT_TRUE(Gone(title));

    EmptySinkThenBackToProgram();
    desktop::Hold(pid_);
    Key("ctrl+o");
    const auto heldSince = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(GoToSinkAndType(Leave::Click));
    std::this_thread::sleep_until(heldSince + 1s);
    desktop::Resume(pid_);
    const auto held = D().Window(title);
    ASSERT_TRUE(held) << "the dialog did not show";
    D().Xdotool({"type", "--delay", "20", "def"});
    EXPECT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcdef"; }, 5s))
        << "the other program holds \"" << desktop::ReadFile(sinkFile_) << "\"";
    EXPECT_FALSE(desktop::WaitFor([&] { return D().ActiveName() != "key sink"; }, 1s))
        << "active: " << D().ActiveName();
    ASSERT_TRUE(D().Click(Main(), kStatusAcross, kStatusDown));
    EXPECT_TRUE(desktop::WaitFor(
        [&] { return D().Xdotool({"getactivewindow"}).value_or("") == *held; }, 5s))
        << "active: " << D().ActiveName();
    Key("Escape");
    EXPECT_TRUE(Gone(title));
}

// ---- A window the program shows after its own closed, none of its windows mapped between ----

std::string ActiveId(desktop::Desktop& d) {
    return d.Xdotool({"getactivewindow"}).value_or("");
}

bool WaitActiveId(desktop::Desktop& d, const std::string& window,
                  std::chrono::milliseconds wait = 10s) {
    return desktop::WaitFor([&] { return ActiveId(d) == window; }, wait);
}

bool Shows(desktop::Desktop& d, const std::string& pattern, const std::string& window) {
    const std::vector<std::string> shown = d.Windows(pattern);
    return std::find(shown.begin(), shown.end(), window) != shown.end();
}

// A box or dialog of `pattern`'s name other than `except`, waited for: the splash bears the
// program's name too.
std::optional<std::string> Dialog(desktop::Desktop& d, const std::string& pattern,
                                  const std::string& except, std::chrono::milliseconds wait) {
    std::string found;
    desktop::WaitFor(
        [&] {
            for (const std::string& id : d.Windows(pattern))
                if (id != except &&
                    d.Run({"xprop", "-id", id, "_NET_WM_WINDOW_TYPE"})
                            .value_or("")
                            .find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos) {
                    found = id;
                    return true;
                }
            return false;
        },
        wait);
    if (found.empty())
        return std::nullopt;
    return found;
}

bool WantsAttention(desktop::Desktop& d, const std::string& window) {
    return d.Run({"xprop", "-id", window, "_NET_WM_STATE"})
               .value_or("")
               .find("_NET_WM_STATE_DEMANDS_ATTENTION") != std::string::npos;
}

// A private installation at `at`: the shipped data folders and the program under a name of its
// own (a hard link, a copy where none can be made), which finds its data beside it. Its product
// files can be held without holding up another test's program.
fs::path PrivateVelmora(const fs::path& at) {
    fs::copy(fs::path(VELMORA_SOURCE_DIR) / "data", at, fs::copy_options::recursive);
    std::error_code linked;
    fs::create_hard_link(fs::path(VELMORA_DIST_DIR) / "velmora", at / "velmora", linked);
    if (linked)
        fs::copy_file(fs::path(VELMORA_DIST_DIR) / "velmora", at / "velmora");
    return at / "velmora";
}

// The other program minimised while this lives, as when the user has only the program on the
// desktop: when one of the program's windows closes, the window manager has no other program's
// window to give the focus back to and parks it on a window of its own. The other program comes
// back, active, at the end.
class OnlyTheProgramOnTheDesktop {
public:
    OnlyTheProgramOnTheDesktop(desktop::Desktop& d, const std::string& other)
        : d_(d), other_(other) {
        d_.Xdotool({"windowminimize", "--sync", other_});
    }
    ~OnlyTheProgramOnTheDesktop() {
        d_.Xdotool({"windowmap", "--sync", other_});
        d_.Xdotool({"windowactivate", "--sync", other_});
    }
    OnlyTheProgramOnTheDesktop(const OnlyTheProgramOnTheDesktop&) = delete;
    OnlyTheProgramOnTheDesktop& operator=(const OnlyTheProgramOnTheDesktop&) = delete;

private:
    desktop::Desktop& d_;
    std::string other_;
};

// The keys the other program has been sent so far, text or not.
int SinkKeys(const std::string& sinkFile) {
    return std::atoi(desktop::ReadFile(sinkFile + ".keys").c_str());
}

// How a program with windows at its start (boxes, a question) is started, and whether the user
// goes to the other program as Enter closes its first window, the program held up meanwhile.
struct StartedFrom {
    const char* name;
    bool alone;         // the other program minimised, as when the program is alone on the desktop
    bool leaves;        // held up as Enter closes the first window while the user goes to the other
    bool wheel = false; // the wheel turned over the other program once the first window closed
};

const StartedFrom kStarts[] = {
    {"alone on the desktop", true, false},
    {"alone on the desktop, held up as Enter closes the first window while the user goes to the "
     "other program (from a task bar)",
     true, true},
    // As from a terminal: when the program's window closes, the window manager gives the focus
    // back to the window that had it before the program's first, which is not the user's move.
    {"from the other program's window", false, false},
    {"from the other program's window, held up as Enter closes the first window while the user "
     "clicks the other program",
     false, true},
    // Nor is a turn of the wheel over that window, with no click: the next window takes the keys.
    {"from the other program's window, the wheel turned over it once the first window closed",
     false, false, true},
};

// The desktop before the program starts: the other program active with its line empty, then
// minimised where the program is to be alone. At the end the other program is shown and active.
class StartSetUp {
public:
    StartSetUp(DesktopKeys& t, const StartedFrom& from) : t_(t), from_(from) {
        t_.D().Xdotool({"windowmap", "--sync", t_.sink_});
        t_.D().Xdotool({"windowactivate", "--sync", t_.sink_});
        EXPECT_TRUE(t_.D().WaitActive("key sink"));
        // Three presses: Ctrl, A and Backspace.
        keys_ = SinkKeys(t_.sinkFile_) + 3;
        t_.Key("ctrl+a BackSpace");
        EXPECT_TRUE(desktop::WaitFor(
            [&] {
                return desktop::ReadFile(t_.sinkFile_).empty() && SinkKeys(t_.sinkFile_) == keys_;
            },
            5s));
        if (from_.alone)
            alone_.emplace(t_.D(), t_.sink_);
    }

    // The number of keys the other program was sent since the set-up.
    int SinkKeysSince() const { return SinkKeys(t_.sinkFile_) - keys_; }

    // Holds the program up and sends Enter to its active window; meanwhile the user goes to the
    // other program and types "abc" there. The program runs again two seconds later.
    void EnterWhileTheUserLeaves(int pid) {
        desktop::Hold(pid);
        t_.Key("Return");
        const auto heldSince = std::chrono::steady_clock::now();
        if (from_.alone)
            t_.D().Xdotool({"windowactivate", "--sync", t_.sink_});
        else
            EXPECT_TRUE(t_.D().Click(t_.sink_, kSinkAcross, kSinkDown));
        EXPECT_TRUE(t_.D().WaitActive("key sink", 5s)) << "active: " << t_.D().ActiveName();
        t_.D().Xdotool({"type", "--delay", "20", "abc"});
        std::this_thread::sleep_until(heldSince + 2s);
        desktop::Resume(pid);
    }

private:
    DesktopKeys& t_;
    const StartedFrom& from_;
    int keys_ = 0;
    std::optional<OnlyTheProgramOnTheDesktop> alone_;
};

// Two product files held by another program past the wait at Velmora's start: a box says so of
// each, one after the other before the main window shows, none of the program's windows mapped
// between them. Each box comes up active and Enter closes it, and the main window after them
// comes up active and takes the keys, with the program alone on the desktop or started from the
// other program's window, also when the user turns the wheel over that window between the boxes
// (a turn is no click): the other program gets none of the keys. Held up as Enter closes the
// first box, while the user goes to the other program: the second box comes up without the
// focus, asking for attention, and the other program keeps every key; the user's click on the
// box gives it the keys.
TEST_F(DesktopKeys, BoxesInARowAtTheStartAreEachActiveAndSoIsTheMainWindowAfterThem) {
    for (const StartedFrom& from : kStarts) {
        SCOPED_TRACE(from.name);
        StopProgram();
        const fs::path install = home_ / ("install" + std::to_string(&from - kStarts));
        const fs::path velmora = PrivateVelmora(install);
        // Neither is the script's product; the first two in the order they are read are
        // Harnel16 and Harnel2, so a free file is read between the two held.
        std::vector<std::unique_ptr<testing_support::HeldFile>> holds;
        for (const char* name : {"Harnel2.cfg", "Harnel4.cfg"}) {
            holds.push_back(std::make_unique<testing_support::HeldFile>(
                (install / "PRODUCTS" / name).string()));
            ASSERT_TRUE(holds.back()->Held());
        }
        StartSetUp setUp(*this, from);
        program_ = Program::Velmora;
        pid_ = D().Start({velmora.string(), script_.string()}, Environment());

        const auto first = Dialog(D(), "^Velmora$", "", 60s);
        ASSERT_TRUE(first) << "the first box did not show";
        ASSERT_TRUE(WaitActiveId(D(), *first)) << "active: " << D().ActiveName();
        if (from.leaves)
            setUp.EnterWhileTheUserLeaves(pid_);
        else
            Key("Return");
        ASSERT_TRUE(desktop::WaitFor([&] { return !Shows(D(), "^Velmora$", *first); }, 20s))
            << "Enter did not close the first box";
        if (from.wheel) {
            // The start waits on the second file meanwhile: one notch down over the other program.
            const auto sink = D().Geometry(sink_);
            ASSERT_TRUE(sink);
            D().Xdotool({"mousemove", "--window", sink_, std::to_string(sink->width / 2),
                         std::to_string(sink->height / 2), "click", "5"});
        }

        const auto second = Dialog(D(), "^Velmora$", *first, 30s);
        ASSERT_TRUE(second) << "the second box did not show";
        if (from.leaves) {
            D().Xdotool({"type", "--delay", "20", "def"});
            Key("Return");
            EXPECT_TRUE(
                desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcdef"; }, 5s))
                << "the other program holds \"" << desktop::ReadFile(sinkFile_) << "\"";
            EXPECT_FALSE(desktop::WaitFor([&] { return D().ActiveName() != "key sink"; }, 1s))
                << "active: " << D().ActiveName();
            EXPECT_TRUE(WantsAttention(D(), *second));
            ASSERT_TRUE(Shows(D(), "^Velmora$", *second)) << "Enter typed elsewhere answered it";
            ASSERT_TRUE(D().Click(*second, 0.5, 0.3));
        }
        EXPECT_TRUE(WaitActiveId(D(), *second)) << "active: " << D().ActiveName();
        Key("Return");
        ASSERT_TRUE(desktop::WaitFor([&] { return !Shows(D(), "^Velmora$", *second); }, 20s))
            << "Enter did not close the second box";
        holds.clear();
        if (from.leaves)
            continue; // the window manager gives the focus back to the other program
        const std::string main = Main();
        EXPECT_TRUE(WaitActiveId(D(), main)) << "active: " << D().ActiveName();
        Key("alt+o u");
        ASSERT_TRUE(D().Window("^Configure Unit$"));
        EXPECT_TRUE(D().WaitActive("Configure Unit")) << "active: " << D().ActiveName();
        Key("Escape");
        EXPECT_TRUE(Gone("^Configure Unit$"));
        EXPECT_EQ(setUp.SinkKeysSince(), 0) << "keys typed for the program reached the other";
    }
}

// Pixels of a window in the colour of the protocol grid's cells: none while it shows only its
// headings.
long GridCellPixels(desktop::Desktop& d, const std::string& window) {
    const std::string rgb =
        d.Run({"import", "-window", window, "-depth", "8", "rgb:-"}).value_or("");
    long cells = 0;
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
        cells += rgb[i] == '\xff' && rgb[i + 1] == '\xff' && rgb[i + 2] == '\xc8';
    return cells;
}

// Pactwright started on a file whose last save was cut off, with the copy of what it held kept
// beside it, alone on the desktop or from the other program's window: its question at the start
// (put the old contents back?) comes up active and Enter answers Yes; the main window after it
// comes up active, its File menu opens on Alt+F, and the device grid shows the device's rows.
// Held up as Enter answers, while the user clicks the other program and types there: the other
// program keeps the focus and every key, and the main window, shown without the focus, shows the
// device's rows all the same.
TEST_F(DesktopKeys, PactwrightAfterItsQuestionAtTheStartIsActiveWithTheGridFilled) {
    const std::string old = desktop::ReadFile(protocol_.string());
    for (const StartedFrom& from : kStarts) {
        if ((from.alone && from.leaves) || from.wheel)
            continue; // the boxes above hold that set-up
        SCOPED_TRACE(from.name);
        StopProgram();
        { std::ofstream(protocol_, std::ios::binary) << std::string(1, '\0') + "[Device]\r\nMa"; }
        testing_support::WriteKeptCopy(protocol_.parent_path() / ".Pelvane.pcl.Ab12Cd.velmora-old",
                                       protocol_, old);
        StartSetUp setUp(*this, from);
        program_ = Program::Pactwright;
        pid_ =
            D().Start({std::string(VELMORA_DIST_DIR) + "/Utilities/pactwright", protocol_.string()},
                      Environment());
        const auto question = Dialog(D(), "^Pactwright$", "", 60s);
        ASSERT_TRUE(question) << "the question did not show";
        ASSERT_TRUE(WaitActiveId(D(), *question)) << "active: " << D().ActiveName();
        if (from.leaves)
            setUp.EnterWhileTheUserLeaves(pid_);
        else
            Key("Return");
        ASSERT_TRUE(D().Window("^Pactwright - Pelvane.pcl$"));
        const std::string main = Main();
        EXPECT_EQ(desktop::ReadFile(protocol_.string()), old);
        if (from.leaves) {
            D().Xdotool({"type", "--delay", "20", "def"});
            EXPECT_TRUE(
                desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcdef"; }, 5s))
                << "the other program holds \"" << desktop::ReadFile(sinkFile_) << "\"";
            EXPECT_FALSE(desktop::WaitFor([&] { return D().ActiveName() != "key sink"; }, 1s))
                << "active: " << D().ActiveName();
        } else {
            EXPECT_TRUE(WaitActiveId(D(), main)) << "active: " << D().ActiveName();
        }
        EXPECT_TRUE(desktop::WaitFor([&] { return GridCellPixels(D(), main) > 10000; }, 5s))
            << "the grid shows only its headings";
        if (from.leaves)
            continue;
        Key("alt+f a");
        EXPECT_TRUE(D().Window("^File Save As$", 10s)) << "Alt+F opened no File menu";
        EXPECT_TRUE(D().WaitActive("File Save As")) << "active: " << D().ActiveName();
        Key("Escape");
        EXPECT_TRUE(Gone("^File Save As$"));
        EXPECT_EQ(setUp.SinkKeysSince(), 0) << "keys typed for the program reached the other";
    }
}

struct HeldWindow {
    const char* name;
    const char* keys;
    const char* title;
    bool modal;
};

// Velmora held up as a key opens its Find dialog over the events, its help, or a compile whose
// download dialog follows; meanwhile the user goes to the other program and types there. Once it
// runs again the window shows without the focus: the other program keeps it and every key. The
// user's click on the main window leaves a modal one active, and brings the main window forward
// past a modeless one; either takes the keys once the user goes to it.
TEST_F(DesktopKeys, FindHelpAndACompilesDialogOpenedWhileHeldUpLeaveTheFocusWhereTheUserWent) {
    const HeldWindow cases[] = {
        {"the Find dialog", "ctrl+f", "^Find$", false},
        {"help", "F1", "^Velmora Help$", false},
        // Last: the compile's window stays the active one of the main window.
        {"a compile's download dialog", "alt+s Return", "^Downloading through ", true},
    };
    StartVelmora();
    for (const HeldWindow& c : cases) {
        SCOPED_TRACE(c.name);
        EmptySinkThenBackToProgram();
        const std::string main = Main();
        desktop::Hold(pid_);
        Key(c.keys);
        const auto heldSince = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(GoToSinkAndType(Leave::Click));
        std::this_thread::sleep_until(heldSince + 1s);
        desktop::Resume(pid_);

        const auto window = D().Window(c.title);
        ASSERT_TRUE(window) << "the window did not show";
        D().Xdotool({"type", "--delay", "20", "def"});
        EXPECT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcdef"; }, 5s))
            << "the other program holds \"" << desktop::ReadFile(sinkFile_) << "\"";
        EXPECT_FALSE(desktop::WaitFor([&] { return D().ActiveName() != "key sink"; }, 1s))
            << "active: " << D().ActiveName();
        ASSERT_TRUE(D().Click(main, kStatusAcross, kStatusDown));
        EXPECT_TRUE(WaitActiveId(D(), c.modal ? *window : main, 5s))
            << "active: " << D().ActiveName();
        D().Xdotool({"windowactivate", "--sync", *window});
        EXPECT_TRUE(WaitActiveId(D(), *window, 5s)) << "active: " << D().ActiveName();
        // Help closes as its window does; the others on Escape.
        Key(std::string(c.title) == "^Velmora Help$" ? "alt+F4" : "Escape");
        ASSERT_TRUE(Gone(c.title));
    }
}

// The hexadecimal window id that follows `label` in `text` ("" when there is none).
std::string WindowIdAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return "";
    const std::size_t start = text.find("0x", at + label.size());
    if (start == std::string::npos)
        return "";
    std::size_t end = start + 2;
    while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end])))
        ++end;
    return text.substr(start, end - start);
}

// Where the keyboard focus is, as the programs tell it: on one of their own windows, on no window,
// on the pointer's root, on the root window or on the window manager's own window (where it parks
// the focus when no managed window has it) it is theirs or nobody's; on another program's window,
// or on the frame the window manager keeps around it, it is that program's.
TEST_F(DesktopKeys, TheFocusOnARootOrTheWindowManagersOwnWindowIsNobodys) {
    const std::string root =
        WindowIdAfter(D().Run({"xwininfo", "-root"}).value_or(""), "Window id:");
    const std::string manager = WindowIdAfter(
        D().Run({"xprop", "-root", "_NET_SUPPORTING_WM_CHECK"}).value_or(""), "window id #");
    const std::string frame = WindowIdAfter(
        D().Run({"xwininfo", "-tree", "-id", sink_}).value_or(""), "Parent window id:");
    ASSERT_FALSE(root.empty() || manager.empty() || frame.empty());
    ASSERT_NE(frame, root) << "the other program's window has no frame";
    const struct {
        const char* name;
        std::string window;
        const char* verdict;
    } cases[] = {
        {"the program's own window", "own", "1"},
        {"no window", "none", "1"},
        {"the pointer's root", "pointer-root", "1"},
        {"the root window", root, "1"},
        {"the window manager's own window", manager, "1"},
        {"another program's window", sink_, "0"},
        {"the frame around another program's window", frame, "0"},
    };
    std::vector<std::string> argv{FOCUS_PROBE_PROGRAM};
    std::string expected;
    for (const auto& c : cases) {
        argv.push_back(c.window);
        expected += std::string(expected.empty() ? "" : "\n") + c.verdict;
    }
    const std::string told = D().Run(argv).value_or("the probe failed");
    std::stringstream lines(told);
    for (const auto& c : cases) {
        std::string line;
        std::getline(lines, line);
        EXPECT_EQ(line, c.verdict) << c.name;
    }
    EXPECT_EQ(told, expected);
    // The other program active again, as the user would leave it.
    ASSERT_TRUE(D().Click(sink_, kSinkAcross, kSinkDown));
    EXPECT_TRUE(D().WaitActive("key sink"));
}

// ---- The first click on a program in the background ----

// Where a main window's toolbar button is, in the window, in both programs: the toolbar under the
// menu bar (one line of the desktop's menu font), its buttons 23 pixels apart after the bar's
// gripper; `index` counts buttons from the left, the first 0, before the first separator.
std::pair<int, int> ToolbarButton(int index) {
    return {8 + 23 * index + 11, 37};
}

// Ctrl+V in a cell being typed into, with nothing of the program's on the clipboard, then with
// its own events there (Ctrl+C in the events grid): the cell keeps what was typed, the program
// goes on, and the script saves what the cells hold.
TEST_F(DesktopKeys, APasteIntoACellBeingTypedIntoLeavesTheProgramRunningAndTheCellAsTyped) {
    // openbox focuses no new window within a second of a press on another program's window,
    // which the case before may end with.
    std::this_thread::sleep_for(1100ms);
    program_ = Program::Velmora;
    pid_ = D().Start({std::string(VELMORA_DIST_DIR) + "/velmora", script_.string()}, Environment());
    ASSERT_TRUE(D().Window("^Velmora$", 60s));
    ASSERT_TRUE(D().WaitActive("Velmora"));
    // Button's events; the first event's Comment.
    Key("Down Return Right Right Right Right Right Right Right Right Right", 50);
    Key("q ctrl+v", 100);
    D().Xdotool({"type", "--delay", "50", "Pasted1"});
    Key("Down", 100);
    // A comment begun and given up, the event copied, the next event's comment begun.
    D().Xdotool({"type", "--delay", "50", "abkxyz"});
    Key("Escape ctrl+c Down q ctrl+v", 200);
    D().Xdotool({"type", "--delay", "50", "Pasted2"});
    Key("Down ctrl+s", 200);
    EXPECT_TRUE(desktop::WaitFor(
        [&] {
            const std::string saved = desktop::ReadFile(script_.string());
            return saved.find("qPasted1") != std::string::npos &&
                   saved.find("qPasted2") != std::string::npos;
        },
        10s))
        << (D().Running(pid_) ? "the script holds no such comments" : "the program ended");
    EXPECT_TRUE(D().Running(pid_));
}

// The user makes a change, goes to the other program, reads there a while, then clicks the
// program's toolbar Save once: the window comes forward and the click saves, every time, in
// Velmora (the events window active) and in Pactwright. Saved, the program closes without asking.
TEST_F(DesktopKeys, TheToolbarsFirstClickFromTheOtherProgramSaves) {
    constexpr int kRuns = 3;
    const std::chrono::milliseconds aways[kRuns] = {1000ms, 300ms, 1500ms};
    for (const Program program : {Program::Velmora, Program::Pactwright}) {
        const bool velmora = program == Program::Velmora;
        SCOPED_TRACE(velmora ? "Velmora" : "Pactwright");
        // openbox focuses no new window within a second of a press on another program's window
        // (the user is taken to be working there), and the case before may end with a click on
        // the other program: the program starts as after a pause, to be active from the start.
        std::this_thread::sleep_for(1100ms);
        if (velmora)
            StartVelmora();
        else
            StartPactwright();
        const fs::path file = velmora ? script_ : protocol_;
        const std::string main = Main();
        const auto [x, y] = ToolbarButton(2); // New, Open, Save
        int saved = 0;
        for (int run = 0; run < kRuns; ++run) {
            // A new event in the events window, a new command in the command tree.
            Key(velmora ? "ctrl+y" : "ctrl+m");
            const std::string before = desktop::ReadFile(file.string());
            ASSERT_TRUE(D().Click(sink_, kSinkAcross, kSinkDown));
            ASSERT_TRUE(D().WaitActive("key sink"));
            std::this_thread::sleep_for(aways[run]);
            D().Xdotool({"mousemove", "--window", main, std::to_string(x), std::to_string(y),
                         "click", "1"});
            const bool now =
                desktop::WaitFor([&] { return desktop::ReadFile(file.string()) != before; }, 5s);
            EXPECT_TRUE(now) << "run " << run << ": the click after " << aways[run].count()
                             << " ms away saved nothing";
            saved += now;
            ASSERT_TRUE(WaitActiveId(D(), main)) << "active: " << D().ActiveName();
        }
        EXPECT_EQ(saved, kRuns);
        // Nothing left to save: the program closes at once, without its question.
        Key("alt+F4");
        EXPECT_TRUE(desktop::WaitFor([&] { return !D().Running(pid_); }, 20s))
            << "still running, active: " << D().ActiveName();
        StopProgram();
    }
}

// The programs started with their requests for the focus, and the windows they map, seen and
// held one at a time (tests/desktop/focus_requests.cpp).
struct HeldRequests {
    explicit HeldRequests(DesktopKeys& t)
        : log(t.home_ / "focus-requests.log"), trigger(t.home_ / "focus-requests.hold") {
        t.moreEnvironment_ = {"LD_PRELOAD=" FOCUS_REQUESTS_LIBRARY,
                              "FOCUS_REQUESTS_LOG=" + log.string(),
                              "FOCUS_REQUESTS_HOLD=" + trigger.string()};
    }
    // The program's next request for the focus, or the next window it maps, stops it.
    void HoldNext() { std::ofstream(trigger).put('\n'); }
    // Whether the program stopped there, waited for.
    static bool Held(int pid) {
        return desktop::WaitFor(
            [&] {
                std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
                std::string text((std::istreambuf_iterator<char>(stat)), {});
                const std::size_t end = text.rfind(')');
                return end != std::string::npos && text.compare(end, 4, ") T ") == 0;
            },
            20s);
    }
    fs::path log;
    fs::path trigger;
};

// Velmora, with a changed new script, gets a second one; File > Exit asks about the first, and
// Tab moves to No. The question, none when it did not show.
std::optional<std::string> AskFirstOfTwoOnExitWithNoChosen(DesktopKeys& t,
                                                           const std::string& main) {
    t.Key("ctrl+n");
    if (!t.D().Window("^Create Script for what product") ||
        !t.D().WaitActive("Create Script for what product"))
        return std::nullopt;
    t.Key("Return");
    if (!t.Gone("^Create Script for what product"))
        return std::nullopt;
    t.Key("Right Right G o Return");
    t.Key("alt+f x");
    std::string box;
    const bool asked = desktop::WaitFor(
        [&] {
            for (const std::string& id : t.D().Windows("^Velmora$"))
                if (id != main)
                    box = id;
            return !box.empty() && ActiveId(t.D()) == box;
        },
        20s);
    if (!asked)
        return std::nullopt;
    t.Key("Tab");
    return box;
}

// The question that Exit asks next once the first is answered, or none when it did not show.
std::optional<std::string> NextQuestion(DesktopKeys& t, const std::string& main,
                                        const std::string& first) {
    std::string next;
    desktop::WaitFor(
        [&] {
            for (const std::string& id : t.D().Windows("^Velmora$"))
                if (id != main && id != first)
                    next = id;
            return !next.empty();
        },
        20s);
    if (next.empty())
        return std::nullopt;
    return next;
}

// Not run by default: how often the other program keeps the focus and the keys when the user
// clicks it 0 to 50 ms after the Enter that answers No to Velmora's first "Save changes?" as
// File > Exit closes two changed scripts, the second question showing; every core busy as in the
// measurements above, with the same settings.
TEST_F(DesktopKeys, DISABLED_MeasureClicksRightAfterAnExitsFirstAnswerLoaded) {
    const auto [runs, loaded] = ClickMeasureSettings();
    for (const int afterMs : {0, 10, 20, 50}) {
        int kept = 0;
        for (int run = 0; run < runs; ++run) {
            StopProgram();
            std::this_thread::sleep_for(1100ms);
            ASSERT_NO_FATAL_FAILURE(ReadyWithAChangedNewDocument(*this, kAnswers[0]));
            EmptySinkThenBackToProgram();
            const std::string main = Main();
            const auto sink = D().Geometry(sink_);
            ASSERT_TRUE(sink);
            const auto first = AskFirstOfTwoOnExitWithNoChosen(*this, main);
            ASSERT_TRUE(first) << "the first question did not show";
            std::string outcome;
            {
                const auto load = loaded ? std::make_unique<desktop::Load>() : nullptr;
                D().Xdotool({"keydown", "Return", "sleep", std::to_string(afterMs / 1000.0),
                             "mousemove", "--window", sink_, std::to_string(sink->width / 2),
                             std::to_string(sink->height / 2), "click", "1", "keyup", "Return"});
                outcome =
                    WhatTheClickLost([&] { return NextQuestion(*this, main, *first).has_value(); },
                                     "the second question");
            }
            if (outcome.empty())
                ++kept;
            else
                std::printf("  click %d ms after Enter's press, run %d: %s\n", afterMs, run + 1,
                            outcome.c_str());
        }
        std::printf("Velmora's second question on Exit, click %d ms after Enter's press, %s: the "
                    "other program kept the focus and keys %d of %d\n",
                    afterMs, loaded ? "loaded" : "idle", kept, runs);
        std::fflush(stdout);
    }
    StopProgram();
}

// A window that the code after a box's answer, a toolbar click or a key opens or activates again,
// the program held right after its look at the focus, before it asks for the focus or maps the
// window: Velmora's second "Save changes?" after No to the first as File > Exit closes two
// changed scripts, Save As after Yes to "Save changes?" as File > Close closes a changed new
// document (both programs), Save As of a changed new script from the toolbar's Save, and the
// help window that F1 in the main window activates again. The user clicks the other program
// while it is held and types there; once it goes on, the other program keeps the focus and every
// key, and the next click on the program gives a modal window the keys.
TEST_F(DesktopKeys, AWindowOpenedByAnAnswerLeavesTheFocusWithTheProgramClickedWhileHeldAtItsLook) {
    HeldRequests requests(*this);
    enum class Chain { ExitNo, CloseYes, ToolbarSave, HelpAgain };
    const struct {
        const char* name;
        Chain chain;
        const AfterAnswer* after;
        const char* title; // the window opened or activated
    } cases[] = {
        {"Velmora's second question after No on Exit", Chain::ExitNo, &kAnswers[0], "^Velmora$"},
        {"Velmora's Save As after Yes on Close", Chain::CloseYes, &kAnswers[0], "^Save As$"},
        {"Pactwright's Save As after Yes on Close", Chain::CloseYes, &kAnswers[1],
         "^File Save As$"},
        {"Velmora's Save As from the toolbar's Save", Chain::ToolbarSave, &kAnswers[0],
         "^Save As$"},
        {"Velmora's help activated again by F1", Chain::HelpAgain, &kAnswers[0], "^Velmora Help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StopProgram();
        // openbox focuses no new window right after a press on another program's window.
        std::this_thread::sleep_for(1100ms);
        if (c.chain == Chain::HelpAgain)
            ASSERT_NO_FATAL_FAILURE(StartVelmora());
        else
            ASSERT_NO_FATAL_FAILURE(ReadyWithAChangedNewDocument(*this, *c.after));
        EmptySinkThenBackToProgram();
        const std::string main = Main();
        std::optional<std::string> again; // the window activated again
        std::set<std::string> before;
        if (c.chain == Chain::ExitNo) {
            const auto box = AskFirstOfTwoOnExitWithNoChosen(*this, main);
            ASSERT_TRUE(box) << "the first question did not show";
            before = {*box};
            requests.HoldNext();
            Key("Return");
        } else if (c.chain == Chain::CloseYes) {
            const auto box = AskToSaveOnClose(*this, *c.after);
            ASSERT_TRUE(box) << "the question did not show";
            requests.HoldNext();
            Key("Return");
        } else if (c.chain == Chain::ToolbarSave) {
            const auto [x, y] = ToolbarButton(2); // New, Open, Save
            requests.HoldNext();
            D().Xdotool({"mousemove", "--window", main, std::to_string(x), std::to_string(y),
                         "click", "1"});
        } else {
            Key("F1");
            again = D().Window(c.title);
            ASSERT_TRUE(again);
            ASSERT_TRUE(WaitActiveId(D(), *again));
            ASSERT_TRUE(D().Click(main, kStatusAcross, kStatusDown));
            ASSERT_TRUE(WaitActiveId(D(), main));
            requests.HoldNext();
            Key("F1");
        }
        ASSERT_TRUE(HeldRequests::Held(pid_)) << "the program asked for no focus, mapped nothing";
        ASSERT_NO_FATAL_FAILURE(GoToSinkAndType(Leave::Click));
        EXPECT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abc"; }, 5s));
        desktop::Resume(pid_);

        std::string window = again.value_or("");
        ASSERT_TRUE(desktop::WaitFor(
            [&] {
                for (const std::string& id : D().Windows(c.title))
                    if (id != main && !before.count(id))
                        window = id;
                return !window.empty();
            },
            20s))
            << "the window did not show";
        std::this_thread::sleep_for(300ms); // time for a late request to be granted
        D().Xdotool({"type", "--delay", "20", "def"});
        EXPECT_TRUE(desktop::WaitFor([&] { return desktop::ReadFile(sinkFile_) == "abcdef"; }, 5s))
            << "the other program holds \"" << desktop::ReadFile(sinkFile_) << "\"";
        EXPECT_FALSE(desktop::WaitFor([&] { return D().ActiveName() != "key sink"; }, 1s))
            << "active: " << D().ActiveName() << "; requests: " << desktop::ReadFile(requests.log);
        if (again)
            continue; // not modal: a click on the main window is the main window's
        ASSERT_TRUE(D().Click(main, kStatusAcross, kStatusDown));
        EXPECT_TRUE(WaitActiveId(D(), window)) << "active: " << D().ActiveName();
        Key("Escape"); // Cancel: the program and its documents stay
        ASSERT_TRUE(desktop::WaitFor([&] { return !Shows(D(), c.title, window); }, 20s));
    }
    StopProgram();
    moreEnvironment_.clear();
}

} // namespace
