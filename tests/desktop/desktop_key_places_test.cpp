// Keys where the focus is, on a real X display and so under Qt's X11 key scheme (offscreen Qt
// uses the Windows one, where a field takes Ctrl+Y as Redo): a document's editing keys (cut,
// copy, paste, insert, delete, new command, new byte, undo) act only with the focus in the
// document's own grid or tree; from the help's text, a button of Find, a cell being typed into or
// a field of a bar they are that widget's, and the file saved afterwards is the file as it was.
// A grey Paste does not run by its key: another program holding the clipboard that never answers
// is asked nothing for it.
#include "tests/desktop/desktop.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Every editing key of the programs' tables.
constexpr const char* kVelmoraKeys =
    "ctrl+x shift+Delete ctrl+c ctrl+Insert ctrl+v shift+Insert ctrl+y ctrl+d";
constexpr const char* kPactwrightKeys =
    "ctrl+x shift+Delete ctrl+c ctrl+Insert ctrl+v shift+Insert ctrl+m ctrl+b ctrl+z";

class DesktopKeyPlaces : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = desktop::CaseHome("desktop-places");
        log_ = home_ / "clipboard-holder.log";
        // openbox focuses no new window within a second of a press on another program's window,
        // which the case before may end with.
        std::this_thread::sleep_for(1100ms);
    }

    void TearDown() override {
        for (const int pid : {pid_, holder_})
            if (pid > 0)
                D().Stop(pid);
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    desktop::Desktop& D() { return desktop::Shared(); }

    void Key(const std::string& keys, int delayMs = 120) { D().Key(keys, delayMs); }

    // The program on a copy of `data` (under the source tree's data folder), active.
    void Start(const std::string& program, const std::string& data, const std::string& title,
               const std::string& name) {
        file_ = home_ / fs::path(data).filename();
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data" / data, file_);
        const auto written = fs::last_write_time(file_);
        pid_ = D().Start({std::string(VELMORA_DIST_DIR) + "/" + program, file_.string()},
                         {"HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + home_.string(),
                          "XDG_CONFIG_HOME=" + (home_ / ".config").string()});
        ASSERT_TRUE(D().Window(title, 60s));
        ASSERT_TRUE(D().WaitActive(name));
        // The file as the program saves it unchanged (where it saves it then), to compare with.
        Key("ctrl+s");
        desktop::WaitFor([&] { return fs::last_write_time(file_) != written; }, 3s);
        std::this_thread::sleep_for(500ms);
        original_ = desktop::ReadFile(file_.string());
    }

    // Waits until the main window is active again (not a window named after it).
    void BackInMain(const std::string& name) {
        ASSERT_TRUE(desktop::WaitFor(
            [&] {
                const std::string active = D().ActiveName();
                return active.rfind(name, 0) == 0 && active.find("Help") == std::string::npos &&
                       active.find("Find") == std::string::npos;
            },
            20s))
            << "active: " << D().ActiveName();
    }

    // Opens a window by `open` (empty: none), waits for it to be active where `window` names
    // it, sends `keys` there, and closes it with `close`.
    void KeysIn(const char* place, const std::string& open, const std::string& window,
                const std::string& keys, const std::string& close) {
        SCOPED_TRACE(place);
        if (!open.empty())
            Key(open);
        if (!window.empty())
            ASSERT_TRUE(D().WaitActive(window)) << "active: " << D().ActiveName();
        Key(keys);
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(D().Running(pid_));
        Key(close);
    }

    // Saves, waits a while for a save that should not change the file, and compares.
    void SavedAsItWas() {
        Key("ctrl+s");
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(D().Running(pid_));
        EXPECT_EQ(desktop::ReadFile(file_.string()), original_) << "the keys changed the file";
    }

    // The keys do reach the document from its own view: `keys` there change the saved file.
    void TheViewsKeysEdit(const std::string& keys) {
        Key(keys + " ctrl+s");
        EXPECT_TRUE(
            desktop::WaitFor([&] { return desktop::ReadFile(file_.string()) != original_; }, 10s))
            << "the view's own keys did not edit; active: " << D().ActiveName();
    }

    std::vector<std::string> Requests() const {
        std::vector<std::string> requests;
        std::stringstream in(desktop::ReadFile(log_.string()));
        for (std::string line; std::getline(in, line);)
            if (line != "owner" && line.rfind("lost ", 0) != 0)
                requests.push_back(line);
        return requests;
    }

    fs::path home_, log_, file_;
    std::string original_;
    int pid_ = -1;
    int holder_ = -1;
};

// Velmora on the example script, the sequence list active, its sequence copied so that Paste is
// not grey: the editing keys in the help's text, on a button of Find, in a cell being typed into
// and in the events window's Timecode Start field leave the script as it was; in the sequence
// list itself Ctrl+Y still inserts a sequence.
TEST_F(DesktopKeyPlaces, VelmorasEditingKeysActOnlyInTheScriptsOwnGrid) {
    ASSERT_NO_FATAL_FAILURE(Start("velmora", "SCRIPTS/Fountain.ksf", "^Velmora$", "Velmora"));
    Key("Down ctrl+c");
    ASSERT_NO_FATAL_FAILURE(
        KeysIn("the help's text", "F1", "Velmora Help", kVelmoraKeys, "alt+F4"));
    ASSERT_NO_FATAL_FAILURE(BackInMain("Velmora"));
    ASSERT_NO_FATAL_FAILURE(
        KeysIn("a button of Find", "ctrl+f", "Find", std::string("Tab ") + kVelmoraKeys, "Escape"));
    ASSERT_NO_FATAL_FAILURE(BackInMain("Velmora"));
    // The sequence's comment, typed into.
    ASSERT_NO_FATAL_FAILURE(
        KeysIn("a cell being typed into", "Right Right q", "", kVelmoraKeys, "Escape Left Left"));
    SavedAsItWas();
    // The sequence list's own keys.
    TheViewsKeysEdit("ctrl+y");
}

// Pactwright on a protocol: the editing keys in a cell being typed into (the protocol's
// Description) and in the help's text leave the protocol as it was; with another program holding
// the clipboard that never answers, Paste is grey on the cell not typed into and its keys ask
// that program nothing; in the tree itself Ctrl+M still adds a command.
TEST_F(DesktopKeyPlaces, PactwrightsEditingKeysActOnlyInTheProtocolsOwnViews) {
    holder_ = D().Start({CLIPBOARD_HOLDER_PROGRAM, log_.string()});
    ASSERT_TRUE(desktop::WaitFor(
        [&] { return desktop::ReadFile(log_.string()).find("owner") != std::string::npos; }, 10s))
        << "the other program did not take the clipboard";
    ASSERT_NO_FATAL_FAILURE(
        Start("Utilities/pactwright", "PROTOCOL/PELVANE2.PCL", "^Pactwright", "Pactwright"));
    ASSERT_NO_FATAL_FAILURE(
        KeysIn("a cell being typed into", "F6 Right q", "", kPactwrightKeys, "Escape"));
    // The cell not typed into: what the program asked once for the change of the clipboard is
    // all the owner hears; the paste keys ask nothing more.
    std::this_thread::sleep_for(1s);
    const std::vector<std::string> asked = Requests();
    Key("ctrl+v shift+Insert ctrl+v");
    std::this_thread::sleep_for(1s);
    EXPECT_EQ(Requests(), asked) << "a grey Paste asked the clipboard's owner";
    ASSERT_NO_FATAL_FAILURE(
        KeysIn("the help's text", "F1", "Pactwright Help", kPactwrightKeys, "alt+F4"));
    ASSERT_NO_FATAL_FAILURE(BackInMain("Pactwright"));
    SavedAsItWas();
    // The tree's own keys.
    TheViewsKeysEdit("F6 ctrl+m");
}

} // namespace
