// Documents opened after a box, on a real desktop: the program's menu bar follows the document
// window the open makes active, although the window system told the program nothing of that
// window while the box had the program's activation.
#include "tests/desktop/desktop.h"
#include "tests/support/killed_save.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class DesktopOpen : public ::testing::Test {
protected:
    void SetUp() override { home_ = desktop::CaseHome("desktop-open"); }

    void TearDown() override {
        if (pid_ > 0)
            D().Stop(pid_);
        std::error_code ignored;
        fs::remove_all(home_, ignored);
    }

    desktop::Desktop& D() { return desktop::Shared(); }

    std::vector<std::string> Environment() const {
        return {"HOME=" + home_.string(), "XDG_RUNTIME_DIR=" + home_.string(),
                "XDG_CONFIG_HOME=" + (home_ / ".config").string()};
    }

    void Key(const std::string& keys) { D().Key(keys, 30); }

    // `file` as a save left it cut off, the old contents `old` kept beside it; or, `whole`, with
    // such a copy beside it and saved since (its copy, opened, says so in a box). The copy's
    // path.
    fs::path KeepCopy(const fs::path& file, const std::string& old, bool whole) {
        std::ofstream(file, std::ios::binary)
            << (whole ? old : std::string(1, '\0') + "[Unit]\r\nFi");
        const fs::path copy =
            file.parent_path() / ("." + file.filename().string() + ".Ab12Cd.velmora-old");
        testing_support::WriteKeptCopy(copy, file, old);
        if (whole)
            std::ofstream(file, std::ios::binary | std::ios::app) << "; newer\r\n";
        return copy;
    }

    // Whether the active window is a box of the program's (a dialog window of its name).
    bool BoxIsActive(const std::string& name) {
        const std::string active = D().Xdotool({"getactivewindow"}).value_or("");
        return !active.empty() && D().ActiveName() == name &&
               D().Run({"xprop", "-id", active, "_NET_WM_WINDOW_TYPE"})
                       .value_or("")
                       .find("_NET_WM_WINDOW_TYPE_DIALOG") != std::string::npos;
    }
    bool BoxActive(const std::string& name) {
        return desktop::WaitFor([&] { return BoxIsActive(name); }, 60s);
    }
    // The main window active again once the box closed.
    bool MainActive(const std::string& name) {
        return desktop::WaitFor(
            [&] { return D().ActiveName().rfind(name, 0) == 0 && !BoxIsActive(name); }, 20s);
    }

    // Whether the menu bar holds the document's menus: Alt+F, then A, runs the document's Save
    // As (the program's own File menu has no A), whose dialog then closes again.
    bool DocumentMenus(const std::string& saveAs) {
        Key("alt+f a");
        if (!D().Window(saveAs, 5s)) {
            Key("Escape Escape");
            return false;
        }
        EXPECT_TRUE(D().WaitActive(saveAs.substr(1, saveAs.size() - 2)))
            << "active: " << D().ActiveName();
        Key("Escape");
        return desktop::WaitFor([&] { return D().Windows(saveAs).empty(); }, 20s);
    }

    fs::path home_;
    int pid_ = -1;
};

// Velmora: a script a save left cut off, opened from the command line and by File Open, Yes
// answered to putting its old contents back; and a kept copy of a script saved since opened by
// File Open, its word answered OK. After each, the menu bar is the script's: its File menu runs
// Save As.
TEST_F(DesktopOpen, VelmorasMenuBarIsTheScriptsAfterTheBoxOfItsOpen) {
    const std::string old =
        desktop::ReadFile((fs::path(VELMORA_SOURCE_DIR) / "data/SCRIPTS/Fountain.ksf").string());
    const fs::path first = home_ / "First.ksf";
    KeepCopy(first, old, false);
    pid_ = D().Start({std::string(VELMORA_DIST_DIR) + "/velmora", first.string()}, Environment());
    ASSERT_TRUE(BoxActive("Velmora")) << "active: " << D().ActiveName();
    Key("Return");
    ASSERT_TRUE(MainActive("Velmora")) << "active: " << D().ActiveName();
    EXPECT_TRUE(DocumentMenus("^Save As$")) << "from the command line";

    const struct {
        const char* way;
        const char* name;
        bool fromCopy;
    } ways[] = {
        {"File Open", "Second.ksf", false},
        {"File Open of a kept copy", "Third.ksf", true},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        const fs::path file = home_ / w.name;
        const fs::path copy = KeepCopy(file, old, w.fromCopy);
        Key("ctrl+o");
        ASSERT_TRUE(D().Window("^Open File$", 20s));
        ASSERT_TRUE(D().WaitActive("Open File"));
        D().Xdotool({"type", "--delay", "20", (w.fromCopy ? copy : file).string()});
        Key("Return");
        ASSERT_TRUE(BoxActive("Velmora")) << "active: " << D().ActiveName();
        Key("Return");
        ASSERT_TRUE(MainActive("Velmora")) << "active: " << D().ActiveName();
        EXPECT_TRUE(DocumentMenus("^Save As$"));
    }
}

// Pactwright: a protocol a save left cut off, opened by File Open, Yes answered to putting its
// old contents back: the menu bar is the protocol's, its File menu runs Save As.
TEST_F(DesktopOpen, PactwrightsMenuBarIsTheProtocolsAfterTheBoxOfItsOpen) {
    const std::string old =
        desktop::ReadFile((fs::path(VELMORA_SOURCE_DIR) / "data/PROTOCOL/PELVANE2.PCL").string());
    pid_ =
        D().Start({std::string(VELMORA_DIST_DIR) + "/Utilities/pactwright", "-e"}, Environment());
    ASSERT_TRUE(D().Window("^Pactwright", 60s));
    ASSERT_TRUE(D().WaitActive("Pactwright"));
    const fs::path file = home_ / "Work.pcl";
    std::ofstream(file, std::ios::binary) << std::string(1, '\0') + "[Device]\r\nMa";
    testing_support::WriteKeptCopy(home_ / ".Work.pcl.Ab12Cd.velmora-old", file, old);
    Key("ctrl+o");
    ASSERT_TRUE(D().Window("^Open File$", 20s));
    ASSERT_TRUE(D().WaitActive("Open File"));
    D().Xdotool({"type", "--delay", "20", file.string()});
    Key("Return");
    ASSERT_TRUE(BoxActive("Pactwright")) << "active: " << D().ActiveName();
    Key("Return");
    ASSERT_TRUE(MainActive("Pactwright")) << "active: " << D().ActiveName();
    EXPECT_TRUE(DocumentMenus("^File Save As$"));
}

} // namespace
