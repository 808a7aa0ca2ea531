// The programs beside another program that holds the clipboard and never answers (one that hung
// right after a copy): what the clipboard offers is asked of its owner at most once per change
// of the clipboard, without waiting for the answer, never again for a key, a paint, a menu, the
// states of the commands or a paste key, so keys typed into a cell show at once and save as
// typed.
#include "tests/desktop/desktop.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Keys and a save, once the program has asked what it asks per change of the clipboard, are done
// well within this; each look that asked the owner instead would cost Qt's wait of 5 s.
constexpr auto kPrompt = 2s;
// The first typing after a change: it may take the one wait.
constexpr auto kAfterAChange = 30s;

struct ProgramCase {
    const char* name;
    const char* program; // in the installation tree
    const char* file;    // copied from the source tree's data
    const char* title;   // the main window's, as xdotool matches it
    const char* toCell;  // from the start to the cell typed into
    const char* store;   // after the text typed: stores it, back to the same cell, and saves
    // Where the cell typed into shows its editor, as fractions of the main window's size; none
    // where the test does not know it (Pactwright's grid moves with the protocol's description).
    double editorAcross = 0, editorDown = 0;
};

const ProgramCase kPrograms[] = {
    // Button's events, the first event's Comment.
    {"Velmora", "velmora", "SCRIPTS/Fountain.ksf", "^Velmora$",
     "Down Return Right Right Right Right Right Right Right Right Right", "Down Up ctrl+s", 0.765,
     0.221},
    // The protocol's Description, in the grid beside the tree.
    {"Pactwright", "Utilities/pactwright", "PROTOCOL/PELVANE2.PCL", "^Pactwright", "F6 Right",
     "Return ctrl+s"},
};

class DesktopClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = desktop::CaseHome("desktop-clipboard");
        log_ = home_ / "clipboard-holder.log";
    }

    void TearDown() override {
        for (const int pid : {pid_, holder_})
            if (pid > 0)
                D().Stop(pid);
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    desktop::Desktop& D() { return desktop::Shared(); }

    void Key(const std::string& keys, int delayMs = 50) { D().Key(keys, delayMs); }

    // The lines the holder wrote: "owner" each time it took the clipboard, a request's
    // selection, target and requesting window for each request.
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        std::stringstream in(desktop::ReadFile(log_.string()));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    int Owned() const {
        int n = 0;
        for (const std::string& line : Log())
            n += line == "owner";
        return n;
    }
    // The requests for `selection` ("CLIPBOARD", "PRIMARY"): all of them, or those for its
    // text (other than for its targets).
    int RequestsFor(const std::string& selection, bool targetsToo) const {
        int n = 0;
        for (const std::string& request : Requests())
            n += request.rfind(selection + " ", 0) == 0 &&
                 (targetsToo || request.rfind(selection + " TARGETS ", 0) != 0);
        return n;
    }
    std::vector<std::string> Requests() const {
        std::vector<std::string> requests;
        for (const std::string& line : Log())
            if (line != "owner" && line.rfind("lost ", 0) != 0)
                requests.push_back(line);
        return requests;
    }

    // Waits until the program has asked the owner what the clipboard offers.
    void AskedWhatTheClipboardOffers() const {
        ASSERT_TRUE(desktop::WaitFor(
            [&] {
                for (const std::string& request : Requests())
                    if (request.rfind("CLIPBOARD TARGETS ", 0) == 0)
                        return true;
                return false;
            },
            20s))
            << "the program never asked what the clipboard offers";
    }

    // Takes the clipboard (again, as after another copy: `times` is how often in all).
    // Given `text`, the holder answers as a program that copied it.
    // The whole log, for a failure's message.
    std::string LogText() const { return desktop::ReadFile(log_.string()); }

    // Clicks the middle button (paste the primary selection) on the window `title` at a point
    // given as fractions of its size.
    void MiddleClick(const std::string& title, double across, double down) {
        const std::optional<std::string> window = D().Window(title);
        ASSERT_TRUE(window);
        const std::optional<desktop::Rect> rect = D().Geometry(*window);
        ASSERT_TRUE(rect);
        ASSERT_TRUE(D().Xdotool({"mousemove", "--window", *window,
                                 std::to_string(int(across * rect->width)),
                                 std::to_string(int(down * rect->height)), "click", "2"}));
    }

    void HolderTakes(int times, const std::string& text = {}) {
        if (holder_ < 0)
            holder_ = D().Start(
                text.empty()
                    ? std::vector<std::string>{CLIPBOARD_HOLDER_PROGRAM, log_.string()}
                    : std::vector<std::string>{CLIPBOARD_HOLDER_PROGRAM, log_.string(), text});
        else
            ::kill(holder_, SIGUSR1);
        ASSERT_TRUE(desktop::WaitFor([&] { return Owned() == times; }, 10s))
            << "the other program did not take the clipboard";
    }

    // Types `text` into the cell and stores it: how long after the last key the saved file holds
    // it, or nothing when it did not within `wait`.
    std::optional<std::chrono::milliseconds>
    TypeAndSave(const ProgramCase& p, const std::string& text, std::chrono::milliseconds wait) {
        D().Xdotool({"type", "--delay", "50", text});
        Key(p.store);
        const auto sent = std::chrono::steady_clock::now();
        if (!desktop::WaitFor(
                [&] { return desktop::ReadFile(file_.string()).find(text) != std::string::npos; },
                wait))
            return std::nullopt;
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - sent);
    }

    // Typing at once, `rounds` times, each saved within kPrompt.
    void TypesPromptly(const ProgramCase& p, const std::string& what, int rounds) {
        for (int round = 0; round < rounds; ++round) {
            const std::string text = what + std::to_string(round);
            const auto took = TypeAndSave(p, text, 20s);
            ASSERT_TRUE(took) << text << ": never saved";
            EXPECT_LE(took->count(), std::chrono::milliseconds(kPrompt).count())
                << text << ": saved " << took->count() << " ms after the keys";
        }
    }

    // The program started on a copy of its file, beside the holder, in the cell typed into.
    void StartBesideTheHolder(const ProgramCase& p, bool toCell = true) {
        file_ = home_ / fs::path(p.file).filename();
        fs::copy_file(fs::path(VELMORA_SOURCE_DIR) / "data" / p.file, file_,
                      fs::copy_options::overwrite_existing);
        pid_ = D().Start({std::string(VELMORA_DIST_DIR) + "/" + p.program, file_.string()},
                         {"HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + home_.string(),
                          "XDG_CONFIG_HOME=" + (home_ / ".config").string()});
        ASSERT_TRUE(D().Window(p.title, 60s));
        ASSERT_TRUE(D().WaitActive(p.name));
        if (toCell)
            Key(p.toCell);
    }

    void StopAll() {
        for (int* pid : {&pid_, &holder_})
            if (*pid > 0)
                D().Stop(*pid);
        pid_ = holder_ = -1;
        fs::remove(log_);
    }

    fs::path home_, log_, file_;
    int pid_ = -1;
    int holder_ = -1;
};

// With another program holding the clipboard and never answering: the program started beside it,
// a cell typed into several times and saved, the menus opened and the program left idle. The
// owner is asked at most once, for the formats it offers (at the first look at the Paste state),
// and every typing after that is saved within two seconds. Velmora then sees the owner copy
// again (one more ask at most) and the owner go away (nothing to ask): typing stays prompt.
TEST_F(DesktopClipboard, AnUnansweringOwnerIsAskedOncePerChangeAndTheKeysShowAtOnce) {
    for (const ProgramCase& p : kPrograms) {
        SCOPED_TRACE(p.name);
        // openbox focuses no new window within a second of a press on another program's window,
        // which the case before may end with.
        std::this_thread::sleep_for(1100ms);
        HolderTakes(1);
        StartBesideTheHolder(p);
        ASSERT_TRUE(TypeAndSave(p, "First", kAfterAChange)) << "the typing was never saved";
        const std::vector<std::string> asked = Requests();
        EXPECT_LE(asked.size(), 1u);
        for (const std::string& request : asked)
            EXPECT_EQ(request.rfind("CLIPBOARD TARGETS ", 0), 0u) << request;

        TypesPromptly(p, "Typed", 2);
        // Each menu opened and closed; the second Escape leaves the menu bar.
        Key("alt+e Escape Escape alt+f Escape Escape", 300);
        std::this_thread::sleep_for(3s); // idle: the command states updated again and again
        TypesPromptly(p, "After", 1);
        EXPECT_EQ(Requests(), asked) << "the owner was asked again with no change";

        if (std::string(p.name) == "Velmora") {
            HolderTakes(2);
            ASSERT_TRUE(TypeAndSave(p, "Changed", kAfterAChange));
            TypesPromptly(p, "Again", 1);
            EXPECT_LE(Requests().size(), asked.size() + 1) << "more than one ask for one change";
            D().Stop(holder_);
            holder_ = -1;
            TypesPromptly(p, "Gone", 1);
        }
        EXPECT_TRUE(D().Running(pid_));
        D().Stop(pid_);
        pid_ = -1;
        if (holder_ > 0)
            D().Stop(holder_);
        holder_ = -1;
        fs::remove(log_);
    }
}

// The same owner copying again while the program runs: the program asks it without waiting, so
// the keys typed right after are saved as promptly as any. A paste key (Ctrl+V, Shift+Insert)
// into the cell being typed into, and in Velmora into the Find dialog's field, with no text
// offered (the owner has not answered), inserts nothing, asks the owner nothing and holds
// nothing up.
TEST_F(DesktopClipboard, KeysAndPasteKeysRightAfterAnUnansweringOwnerCopiesWaitForNothing) {
    for (const ProgramCase& p : kPrograms) {
        SCOPED_TRACE(p.name);
        std::this_thread::sleep_for(1100ms); // as in the case above
        HolderTakes(1);
        StartBesideTheHolder(p);
        ASSERT_TRUE(TypeAndSave(p, "First", kAfterAChange)) << "the typing was never saved";

        HolderTakes(2);
        TypesPromptly(p, "Copied", 2);
        const std::vector<std::string> asked = Requests();
        for (const std::string& request : asked)
            EXPECT_EQ(request.rfind("CLIPBOARD TARGETS ", 0), 0u) << request;

        D().Xdotool({"type", "--delay", "50", "Pre"});
        Key("ctrl+v shift+Insert");
        const auto took = TypeAndSave(p, "Post", 20s);
        ASSERT_TRUE(took) << "never saved";
        EXPECT_LE(took->count(), std::chrono::milliseconds(kPrompt).count())
            << "saved " << took->count() << " ms after the keys";
        EXPECT_NE(desktop::ReadFile(file_.string()).find("PrePost"), std::string::npos)
            << "something was pasted between the keys";
        EXPECT_EQ(Requests(), asked) << "a paste key asked the owner";

        if (std::string(p.name) == "Velmora") {
            Key("ctrl+f");
            ASSERT_TRUE(D().Window("^Find$"));
            ASSERT_TRUE(D().WaitActive("Find"));
            D().Xdotool({"type", "--delay", "50", "Pre"});
            Key("ctrl+v shift+Insert Escape");
            const auto sent = std::chrono::steady_clock::now();
            EXPECT_TRUE(desktop::WaitFor([&] { return D().Windows("^Find$").empty(); }, 20s));
            const auto closed = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - sent);
            EXPECT_LE(closed.count(), std::chrono::milliseconds(kPrompt).count())
                << "the Find dialog closed " << closed.count() << " ms after the keys";
            EXPECT_EQ(Requests(), asked) << "a paste key in the Find field asked the owner";
        }
        EXPECT_TRUE(D().Running(pid_));
        StopAll();
    }
}

// Another program that copied text and answers: its answer, come while the program went on, lets
// the paste keys into the cell being typed into paste the text.
TEST_F(DesktopClipboard, TextCopiedByAnAnsweringProgramPastesIntoACell) {
    for (const ProgramCase& p : kPrograms) {
        SCOPED_TRACE(p.name);
        std::this_thread::sleep_for(1100ms); // as in the case above
        HolderTakes(1, "Lamp");
        StartBesideTheHolder(p);
        ASSERT_NO_FATAL_FAILURE(AskedWhatTheClipboardOffers());
        D().Xdotool({"type", "--delay", "50", "Pre"});
        Key("ctrl+v shift+Insert");
        ASSERT_TRUE(TypeAndSave(p, "Post", 20s)) << "never saved";
        EXPECT_NE(desktop::ReadFile(file_.string()).find("PreLampLampPost"), std::string::npos);
        EXPECT_TRUE(D().Running(pid_));
        StopAll();
    }
}

// With an owner that never answers, the cell editor's own menu (the Menu key, as a right click
// opens it) shows its Paste from what the program already knows and asks nothing; the middle
// button's paste of the primary selection, twice, asks its owner once, waiting once at most.
// The keys typed meanwhile all arrive.
TEST_F(DesktopClipboard, TheFieldsMenuAsksNothingAndTheMiddleButtonWaitsOnceAtMost) {
    for (const ProgramCase& p : kPrograms) {
        SCOPED_TRACE(p.name);
        std::this_thread::sleep_for(1100ms); // as in the case above
        HolderTakes(1);
        StartBesideTheHolder(p);
        ASSERT_TRUE(TypeAndSave(p, "First", kAfterAChange)) << "the typing was never saved";
        const std::vector<std::string> asked = Requests();

        D().Xdotool({"type", "--delay", "50", "Pre"});
        Key("Menu Escape", 300);
        const auto took = TypeAndSave(p, "Menu", 20s);
        ASSERT_TRUE(took) << "never saved";
        EXPECT_LE(took->count(), std::chrono::milliseconds(kPrompt).count())
            << "saved " << took->count() << " ms after the keys";
        EXPECT_NE(desktop::ReadFile(file_.string()).find("PreMenu"), std::string::npos);
        EXPECT_EQ(Requests(), asked) << "the field's menu asked the owner";

        if (p.editorAcross > 0) {
            // The cell editor, a multi-line field: the first click waits, the second asks
            // nothing.
            D().Xdotool({"type", "--delay", "50", "Left"});
            MiddleClick(p.title, p.editorAcross, p.editorDown);
            D().Xdotool({"type", "--delay", "50", "Mid"});
            MiddleClick(p.title, p.editorAcross, p.editorDown);
            ASSERT_TRUE(TypeAndSave(p, "Dle", 30s)) << "never saved";
            EXPECT_NE(desktop::ReadFile(file_.string()).find("LeftMidDle"), std::string::npos)
                << "a key typed during the wait was lost, or something was pasted";
            EXPECT_EQ(RequestsFor("PRIMARY", true), 1) << LogText();

            // After another copy, the Find dialog's one-line field: one more wait at most.
            HolderTakes(2);
            Key("ctrl+f");
            ASSERT_TRUE(D().Window("^Find$"));
            ASSERT_TRUE(D().WaitActive("Find"));
            D().Xdotool({"type", "--delay", "50", "Pre"});
            MiddleClick("^Find$", 0.48, 0.19);
            MiddleClick("^Find$", 0.48, 0.19);
            Key("Escape");
            EXPECT_TRUE(desktop::WaitFor([&] { return D().Windows("^Find$").empty(); }, 20s));
            EXPECT_EQ(RequestsFor("PRIMARY", true), 2) << LogText();
            EXPECT_EQ(RequestsFor("CLIPBOARD", false), 0) << LogText();
        }
        EXPECT_TRUE(D().Running(pid_));
        StopAll();
    }
}

// An owner that offers text (answers for its targets) and never gives it: a paste by its keys
// and by the Edit menu, into the cell being typed into and in Pactwright into the cell itself,
// asks it for the text once per change of the clipboard, waiting once, and pastes nothing; the
// keys typed meanwhile all arrive.
TEST_F(DesktopClipboard, AnOwnerThatOffersTextAndNeverGivesItIsWaitedForOncePerChange) {
    for (const ProgramCase& p : kPrograms) {
        SCOPED_TRACE(p.name);
        std::this_thread::sleep_for(1100ms); // as in the case above
        HolderTakes(1, "--offers=UTF8_STRING");
        StartBesideTheHolder(p);
        ASSERT_TRUE(TypeAndSave(p, "First", kAfterAChange)) << "the typing was never saved";
        ASSERT_NO_FATAL_FAILURE(AskedWhatTheClipboardOffers());

        // The Edit menu's Paste first: once it has waited, the clipboard offers nothing.
        D().Xdotool({"type", "--delay", "50", "Pre"});
        Key("alt+e p", 300);
        D().Xdotool({"type", "--delay", "50", "Mid"});
        Key("ctrl+v shift+Insert");
        ASSERT_TRUE(TypeAndSave(p, "Post", 30s)) << "never saved";
        EXPECT_NE(desktop::ReadFile(file_.string()).find("PreMidPost"), std::string::npos)
            << "a key typed during the wait was lost, or something was pasted";
        EXPECT_EQ(RequestsFor("CLIPBOARD", false), 1) << LogText();

        // Another copy: one more wait, once.
        HolderTakes(2);
        D().Xdotool({"type", "--delay", "50", "Again"});
        Key("ctrl+v shift+Insert");
        ASSERT_TRUE(TypeAndSave(p, "More", 30s)) << "never saved";
        EXPECT_NE(desktop::ReadFile(file_.string()).find("AgainMore"), std::string::npos);
        EXPECT_LE(RequestsFor("CLIPBOARD", false), 2) << LogText();

        if (std::string(p.name) == "Pactwright") {
            // Another copy, and Ctrl+V on the cell not being typed into, twice: Pactwright's own
            // paste of a cell's text waits once and says nothing was pasted; then Paste is grey.
            HolderTakes(3);
            for (int paste = 0; paste < 2; ++paste) {
                Key("ctrl+v");
                const bool said = desktop::WaitFor(
                    [&] { return !D().Windows("^Pactwright$").empty(); }, paste == 0 ? 30s : 3s);
                if (paste == 0)
                    EXPECT_TRUE(said) << "no word that nothing was pasted";
                if (said) {
                    Key("Return");
                    EXPECT_TRUE(
                        desktop::WaitFor([&] { return D().Windows("^Pactwright$").empty(); }, 10s));
                }
            }
            EXPECT_LE(RequestsFor("CLIPBOARD", false), 3) << LogText();
        }
        EXPECT_TRUE(D().Running(pid_));
        StopAll();
    }
}

// Another program that copied a long text and sends it in parts: Ctrl+V into the cell being typed
// into pastes it whole.
TEST_F(DesktopClipboard, ALongTextSentInPartsPastesWhole) {
    std::string letters;
    for (int i = 0; i < 3000; ++i)
        letters.push_back(static_cast<char>('a' + i % 26));
    for (const ProgramCase& p : kPrograms) {
        SCOPED_TRACE(p.name);
        std::this_thread::sleep_for(1100ms); // as in the case above
        HolderTakes(1, "--long=3000");
        StartBesideTheHolder(p);
        ASSERT_NO_FATAL_FAILURE(AskedWhatTheClipboardOffers());
        D().Xdotool({"type", "--delay", "50", "Pre"});
        Key("ctrl+v");
        D().Xdotool({"type", "--delay", "50", "Post"});
        // Return ends the edit of a cell grown to several lines, where Down moves in it.
        Key("Return ctrl+s");
        EXPECT_TRUE(desktop::WaitFor(
            [&] {
                return desktop::ReadFile(file_.string()).find("Pre" + letters + "Post") !=
                       std::string::npos;
            },
            20s));
        EXPECT_TRUE(D().Running(pid_));
        StopAll();
    }
}

// An owner that offers sequences (another Velmora's copy) and never gives them: Paste Sequences,
// twice, asks it for them once, waiting once, and says it got nothing.
TEST_F(DesktopClipboard, AnOwnerThatOffersSequencesAndNeverGivesThemIsWaitedForOnce) {
    const ProgramCase& p = kPrograms[0];
    HolderTakes(1, "--offers=VelmoraSeqs");
    StartBesideTheHolder(p, false); // in the Sequences window
    ASSERT_NO_FATAL_FAILURE(AskedWhatTheClipboardOffers());
    for (int paste = 0; paste < 2; ++paste) {
        Key("ctrl+v");
        const bool said = desktop::WaitFor(
            [&] { return !D().Windows("^Paste from Clipboard$").empty(); }, paste == 0 ? 30s : 3s);
        if (paste == 0)
            EXPECT_TRUE(said) << "no word that nothing was pasted";
        if (said) {
            Key("Return");
            EXPECT_TRUE(desktop::WaitFor(
                [&] { return D().Windows("^Paste from Clipboard$").empty(); }, 10s));
        }
    }
    EXPECT_EQ(RequestsFor("CLIPBOARD", false), 1) << LogText();
    EXPECT_TRUE(D().Running(pid_));
}

} // namespace
