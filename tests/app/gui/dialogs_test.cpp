/*
 * Tests the Tools menu, the option, print, welcome and status dialogs, the splash screen and the
 * routing of dialog requests to their dialogs. Each dialog test first registers a WhenModal
 * handler and then makes the call that opens the dialog modally; the handler sets controls found
 * by numeric id with Control<T> and closes the dialog by Click, a key or reject. Message boxes are
 * caught by a ScriptedUi in scope rather than shown. Settings tests point the application's
 * profile into a temporary folder, so a missing file proves nothing was saved.
 */
#include "app/gui/dat_status_dialog.h"
#include "app/gui/options_dialogs.h"
#include "app/gui/print_dialogs.h"
#include "app/gui/settings_fields.h"
#include "app/gui/shell_dialogs.h"
#include "app/gui/splash_screen.h"
#include "app/gui/tools_menu.h"
#include "app/gui/velmora_dialogs.h"
#include "app/vl_app.h"
#include "link/dat_doc.h"
#include "platform/file_handle.h"
#include "platform/profile.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/wait_clock.h"
#include "platform/qt/mdi_template.h"
#include "script/dialog_requests.h"
#include "script/vl_doc.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/support/fast_waits.h"
#include "tests/support/pdf_text.h"
#include "tests/support/program_icon.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using guitest::Click;
using guitest::Control;
using guitest::WhenModal;

namespace {

// Creates a fresh folder under /tmp for one test and deletes it, with everything inside, when the
// test ends.
struct TempDir {
    TempDir() {
        // mkdtemp rewrites the trailing XXXXXX of this writable array in place, so it cannot be a
        // string literal.
        char pattern[] = "/tmp/velmora_gui_XXXXXX";
        // The path is copied out of the local array here, before the array goes out of scope.
        path = mkdtemp(pattern);
    }
    // remove_all deletes the whole tree, so tests may leave files and subfolders behind.
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// Writes text to a file, replacing what was there; executable files get owner read, write and
// execute permissions and nothing more.
void Touch(const fs::path& path, const char* text = "x", bool executable = false) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the permissions change.
    std::ofstream(path) << text;
    if (executable)
        fs::permissions(path, fs::perms::owner_all);
}

// An application whose settings go to velmora.ini in its own temporary folder, with the main
// window's save step wired into the two option commands.
struct AppWithProfile : testsupport::QtAppFirst {
    // dir is declared before app, so the folder already exists when the path is set and is removed
    // only after app is destroyed.
    AppWithProfile() { app.SetProfilePath(dir.path / "velmora.ini"); }
    // Nothing writes the file until a save runs, so its absence shows that no save happened.
    bool ProfileWritten() const { return fs::exists(dir.path / "velmora.ini"); }
    std::string Profile(const char* section, const char* key) const {
        return platform::GetProfileString(dir.path / "velmora.ini", section, key, "<none>");
    }
    // The two commands as the main window runs them.
    bool UserTools() {
        // The callback saves all settings; the dialog tests expect the profile to hold the new
        // values as soon as the call returns true.
        return tools::OnUserDefinedTools(UserToolsOf(app), [this] { app.SaveSettings(); });
    }
    bool GeneralOptions(CVLDoc* script) {
        return options::OnGeneralOptions(
            GeneralOptionsOf(app), [this] { app.SaveSettings(); }, script);
    }
    // Must stay declared before app; see the constructor.
    TempDir dir;
    CVLApp app;
};

// CompanionPath checks the disk on every call: the item turns on when the file appears and off
// when it is deleted, with no restart in between.
TEST(ToolsMenu, CompanionItemsFollowTheFilesWithoutRestart) {
    TempDir dir;
    const tools::CompanionProgram& lumaquill = *tools::FindCompanion(32888);
    EXPECT_FALSE(tools::CompanionPath(dir.path, lumaquill)) << "no Utilities folder";
    fs::create_directory(dir.path / "Utilities");
    EXPECT_FALSE(tools::CompanionPath(dir.path, lumaquill));
    // An empty executable file is enough; nothing here runs it.
    Touch(dir.path / "Utilities" / "lumaquill", "", true); // as built here: no ".exe"
    EXPECT_TRUE(tools::CompanionPath(dir.path, lumaquill));
    // A second companion stays absent, so one file turns on only its own item.
    EXPECT_FALSE(tools::CompanionPath(dir.path, *tools::FindCompanion(32905)));
    fs::remove(dir.path / "Utilities" / "lumaquill");
    EXPECT_FALSE(tools::CompanionPath(dir.path, lumaquill));
}

// make run builds the whole installation it runs Velmora from: the companions of the Tools
// menu beside it (else their items stay greyed there, and the protocols a Pactwright of another
// tree saves never reach this Velmora). Checked on this tree's build rules, through what make
// would run for the target.
TEST(ToolsMenu, MakeRunBuildsTheCompanionsBesideVelmora) {
    // The installation tree is the parent of the dist folder, which is where make run is asked to
    // run from.
    const std::string tree = fs::path(VELMORA_DIST_DIR).parent_path().string();
    // make -n -s prints the commands without running them. The make variables are removed so that
    // flags from a make that is running this test do not change the nested plan.
    const std::string plan =
        testing_support::CommandOutput("cd '" + std::string(VELMORA_SOURCE_DIR) +
                      "' && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -n -s run RUN_DIR='" +
                      tree + "' 2>/dev/null");
    // Collects the names after every --target, each with a leading space, ready to append to the
    // ninja command.
    std::string targets;
    std::istringstream lines(plan);
    for (std::string line; std::getline(lines, line);) {
        // Only cmake build lines can name targets; the rest of the plan is skipped.
        if (line.find("cmake --build") == std::string::npos)
            continue;
        // Words are read from "cmake --build" on, so anything the line runs before it is ignored.
        std::istringstream words(line.substr(line.find("cmake --build")));
        bool named = false;
        for (std::string word; words >> word;) {
            // Names follow --target until the next option. For "cmake --build b --target velmora
            // lumaquill -j4", targets becomes " velmora lumaquill".
            if (word == "--target")
                named = true;
            else if (named && word.rfind("-", 0) == 0)
                named = false;
            else if (named)
                targets += " " + word;
        }
    }
    // No targets means the plan could not be parsed, so the ninja query below would say nothing;
    // the plan is printed to help.
    ASSERT_FALSE(targets.empty()) << plan;
    // ninja -t commands lists every command needed to build the targets, with their dependencies,
    // without building anything.
    const std::string commands = testing_support::CommandOutput("ninja -C '" + tree + "' -t commands" + targets);
    // A link command writes its program with "-o path ", so each program must appear as an output
    // somewhere in that list.
    for (const char* program : {"dist/velmora", "dist/Utilities/pactwright",
                                "dist/Utilities/lumaquill"})
        EXPECT_NE(commands.find(std::string("-o ") + program + " "), std::string::npos)
            << "make run builds" << targets << " without " << program;
}

// An item is enabled only when both the name and the path are set; otherwise it shows the numbered
// placeholder text.
TEST(ToolsMenu, UserToolItemsNeedNameAndPath) {
    struct Case {
        int tool;
        const char* name;
        const char* path;
        const char* text;
        bool enabled;
    } cases[] = {
        {1, "&Editor", "/usr/bin/editor", "&Editor", true},
        {1, "&Editor", "", "User Defined Tool 1", false},
        {2, "", "/usr/bin/editor", "User Defined Tool 2", false},
    };
    for (const Case& c : cases) {
        // The name keeps its & mark in the menu text, where it marks the access key.
        const tools::ItemState item = tools::UserToolItem(c.tool, c.name, c.path);
        EXPECT_EQ(item.text.toStdString(), c.text);
        EXPECT_EQ(item.enabled, c.enabled);
    }
}

// Each kind of start failure gives its own number. A plain file and a folder both give 5, a file
// whose bytes cannot run gives 11, and a program that starts gives 32.
TEST(ToolsMenu, StartFailuresMapToTheirNumbers) {
    TempDir dir;
    Touch(dir.path / "notes.txt");
    // Executable but not a valid program, so starting it fails with 11 rather than 5.
    Touch(dir.path / "garbage", "\x7f\x01\x02 not a program", true);
    struct Case {
        fs::path path;
        int result;
    } cases[] = {
        {dir.path / "missing", 2},   {dir.path / "no-folder" / "tool", 3},
        {dir.path / "notes.txt", 5}, {dir.path, 5},
        {dir.path / "garbage", 11},  {"/bin/true", 32},
    };
    // The path is streamed on failure so the failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(tools::StartProgram(c.path.string()), c.result) << c.path;
    // The error text embeds the number it is given.
    EXPECT_EQ(tools::UserToolErrorText(7),
              "ERROR: LoadModule() failed while loading file; error code = 7");
}

// The box caption is "User Defined Tool N: " plus the name with its & removed.
TEST(ToolsMenu, UserToolErrorBoxNamesTheToolWithoutItsMark) {
    testing_support::ScriptedUi ui;
    // A missing folder reports that the path was not found, and a missing file in an existing
    // folder reports that the file was not found.
    tools::RunUserTool(1, "&Editor", "/nonexistent-folder-x/editor");
    tools::RunUserTool(2, "E&d", "/tmp/velmora-no-such-tool");
    // Each failed start shows exactly one box.
    ASSERT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(ui.boxes[0].caption, "User Defined Tool 1: Editor");
    EXPECT_EQ(ui.boxes[0].text, "ERROR: Path was not found.");
    EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::Stop);
    EXPECT_EQ(ui.boxes[1].caption, "User Defined Tool 2: Ed");
    EXPECT_EQ(ui.boxes[1].text, "ERROR: File was not found.");
}

// The first user tool's default names the Windows calculator: it starts the desktop's
// calculator, and when none is installed the box says so. A path the user set runs as it is.
TEST(ToolsMenu, DefaultCalculatorRunsTheDesktopsOrSaysThereIsNone) {
    // A fresh application still holds its default tools, so the first tool is the calculator.
    AppWithProfile f;
    ASSERT_EQ(f.app.m_strToolName1, "&Calculator");
    // The search path holds only the test's folder while the test runs.
    struct SearchPath {
        // Makes the temporary folder the only entry in PATH, so only programs the test puts there
        // can be found.
        explicit SearchPath(const fs::path& only) {
            const char* old = std::getenv("PATH");
            // An unset PATH is saved as an empty string.
            saved = old ? old : "";
            ::setenv("PATH", only.c_str(), 1);
        }
        // Restores the saved search path when the test ends, whether it passes or fails.
        ~SearchPath() { ::setenv("PATH", saved.c_str(), 1); }
        std::string saved;
    } searchPath(f.dir.path);
    const fs::path ran = f.dir.path / "ran";
    {
        testing_support::ScriptedUi ui;
        // With an empty search path no calculator is found, so the default produces a box instead
        // of a start.
        tools::RunUserTool(1, f.app.m_strToolName1, f.app.m_strToolPath1);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].caption, "User Defined Tool 1: Calculator");
        EXPECT_EQ(ui.boxes[0].icon, platform::MsgIcon::Stop);
        const std::string& text = ui.boxes[0].text;
        // The text must begin with the usual file-not-found line, followed by a blank line.
        EXPECT_EQ(text.rfind("ERROR: File was not found.\n\n", 0), 0u) << text;
        // The box lists every calculator name that was searched for.
        for (const char* program : tools::kDesktopCalculators)
            EXPECT_NE(text.find(program), std::string::npos) << program;
        EXPECT_NE(text.find("No calculator program is installed"), std::string::npos) << text;
    }
    // A shell script that proves it ran by writing a marker file into the test folder.
    const std::string script = "#!/bin/sh\necho calculator > '" + ran.string() + "'\n";
    // The script is saved as mate-calc, the name the test expects to be searched for.
    Touch(f.dir.path / "mate-calc", script.c_str(), true);
    {
        testing_support::ScriptedUi ui;
        tools::RunUserTool(1, f.app.m_strToolName1, f.app.m_strToolPath1);
        // Prints the unexpected box's text; front() is read only when a box exists.
        EXPECT_TRUE(ui.boxes.empty()) << ui.Texts().front();
        // The program starts without waiting for it to finish, so the test polls for up to 10
        // seconds.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // qWait keeps Qt events flowing between checks.
        while (!fs::exists(ran) && std::chrono::steady_clock::now() < until)
            QTest::qWait(20);
        EXPECT_TRUE(fs::exists(ran)) << "the desktop's calculator did not start";
        // A path the user set is run as before, even with a calculator at hand.
        tools::RunUserTool(1, "&Calc", "C:\\Tools\\Calc.Exe");
        // The set path gives a path-not-found box; the calculator search is not used for it.
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, "ERROR: Path was not found.");
    }
    // The stored setting itself is left as it was.
    EXPECT_EQ(f.app.m_strToolPath1, tools::kWindowsCalculator);
}

// Cancel discards edits made in the dialog; OK writes all tools to the profile at once and enables
// the item.
TEST(ToolsDialog, OkWritesTheToolsAtOnceCancelWritesNothing) {
    AppWithProfile f;
    // The field is edited before reject, so the test shows edits are not kept on cancel.
    WhenModal([](QDialog& d) {
        Control<QLineEdit>(d, 320)->setText("Ne&w");
        d.reject();
    });
    EXPECT_FALSE(f.UserTools());
    // Cancel saves nothing, so no profile file appears.
    EXPECT_FALSE(f.ProfileWritten());
    EXPECT_EQ(f.app.m_strToolName1, "&Calculator");

    WhenModal([](QDialog& d) {
        // The dialog opens with the stored default path of the first tool.
        EXPECT_EQ(Control<QLineEdit>(d, 321)->text(), "C:\\Windows\\Calc.Exe");
        Control<QLineEdit>(d, 324)->setText("&Editor");
        Control<QLineEdit>(d, 325)->setText("/usr/bin/editor");
        Click(d, 1);
    });
    EXPECT_TRUE(f.UserTools());
    EXPECT_EQ(f.Profile("Tools", "User Defined Name 2"), "&Editor");
    EXPECT_EQ(f.Profile("Tools", "User Defined Path 2"), "/usr/bin/editor");
    // The stored tool 2 now has both a name and a path, so its menu item is enabled.
    EXPECT_TRUE(tools::UserToolItem(2, f.app.m_strToolName2, f.app.m_strToolPath2).enabled);
}

// Five delay steps, each twice the one before (4, 9, 18, 36, 72 ticks), map to radio indexes 0 to
// 4. Any other value, such as 25 or 0, shows as index 2.
TEST(GeneralOptions, PopupDelayMapping) {
    const std::pair<int, int> ticksToIndex[] = {{4, 0},  {9, 1},  {18, 2}, {36, 3},
                                                {72, 4}, {25, 2}, {0, 2}};
    // The tick count is converted to uint16_t because the delay is stored as an unsigned 16-bit
    // value.
    for (auto [ticks, index] : ticksToIndex)
        EXPECT_EQ(options::PopupDelayIndex(std::uint16_t(ticks)), index) << ticks;
    // A chosen index gives its step's ticks, whatever was stored before: index 4 gives 72, not 18.
    EXPECT_EQ(options::PopupDelayTicks(4, 18), 72);
    // Index -1, meaning no step is chosen, keeps the stored ticks unchanged.
    EXPECT_EQ(options::PopupDelayTicks(-1, 25), 25);
}

// A view whose class name the test sets, which records whether cell tips were enabled.
struct TipsView : platform::View, CellTipsView {
    explicit TipsView(const char* name) : name_(name) {}
    // The dialog tells views apart by this class name, so each instance can act as a different
    // kind of view.
    const char* ViewClassName() const override { return name_; }
    // Stores true as 1 and false as 0.
    void EnableCellTips(bool enable) override { tips = enable; }
    const char* name_;
    // -1 means EnableCellTips was never called.
    int tips = -1;
};

// OK stores the settings in the application, writes them to the profile and passes the hints
// setting to the first grid view only.
TEST(GeneralOptions, OkStoresAndWritesAndTellsTheFirstGridViewOnly) {
    AppWithProfile f;
    // 25 ticks is not one of the steps, so the dialog shows it as index 2.
    f.app.m_wPopupDelay = 25;
    CVLDoc script;
    // Only the second and third views have grid class names; the first has a different name and is
    // skipped.
    TipsView other("CDatView"), events("CEvntView"), ports("CPortView");
    script.AddView(&other);
    script.AddView(&events);
    script.AddView(&ports);

    WhenModal([](QDialog& d) { d.reject(); });
    // Cancel neither writes the profile nor calls any view.
    EXPECT_FALSE(f.GeneralOptions(&script));
    EXPECT_FALSE(f.ProfileWritten());

    WhenModal([](QDialog& d) {
        // Reads the radio button for index 2, which 25 ticks maps to.
        EXPECT_TRUE(Control<QRadioButton>(d, 384)->isChecked()) << "25 shows as 1 Second *";
        Control<QCheckBox>(d, 296)->setChecked(false);
        Control<QCheckBox>(d, 235)->setChecked(false);
        Click(d, 1);
    });
    EXPECT_TRUE(f.GeneralOptions(&script));
    // OK writes back index 2's step of 18 ticks, so the off-step value 25 is replaced by 18.
    EXPECT_EQ(f.app.m_wPopupDelay, 18);
    EXPECT_FALSE(f.app.m_bSpreadsheetHints);
    EXPECT_EQ(f.Profile("General", "Popup Window Delay"), "18");
    EXPECT_EQ(f.Profile("General", "New File At Startup"), "FALSE");
    // The non-grid view is never told, even though it comes first in the document.
    EXPECT_EQ(other.tips, -1);
    EXPECT_EQ(events.tips, 0);
    // The other grid view keeps its old state until it is updated some other way.
    EXPECT_EQ(ports.tips, -1) << "only the first grid view follows at once";
}

// Escape discards every change: check boxes, the delay choice and the profile all stay as they
// were.
TEST(GeneralOptions, CancelLeavesEverySetting) {
    AppWithProfile f;
    f.app.m_bNewFileAtStartup = true;
    f.app.m_bAlwaysPopupEventList = false;
    f.app.m_bSpreadsheetHints = true;
    f.app.m_wPopupDelay = 36;
    // 36 ticks is exactly a step, so its own button is checked.
    WhenModal([](QDialog& d) {
        EXPECT_TRUE(Control<QRadioButton>(d, 385)->isChecked()) << "36 ticks: 2 Seconds";
        Control<QCheckBox>(d, 235)->setChecked(false);
        Control<QCheckBox>(d, 295)->setChecked(true);
        Control<QCheckBox>(d, 296)->setChecked(false);
        Control<QRadioButton>(d, 382)->setChecked(true);
        // Escape rejects the dialog, like Cancel.
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    // A null script is allowed; there are simply no views to tell.
    EXPECT_FALSE(f.GeneralOptions(nullptr));
    EXPECT_TRUE(f.app.m_bNewFileAtStartup);
    EXPECT_FALSE(f.app.m_bAlwaysPopupEventList);
    EXPECT_TRUE(f.app.m_bSpreadsheetHints);
    EXPECT_EQ(f.app.m_wPopupDelay, 36);
    EXPECT_FALSE(f.ProfileWritten());
}

// The request's fields preset the controls, and OK copies the controls back into the same request.
TEST(CompilerOptions, DialogCarriesTheRequestBothWays) {
    testsupport::QtApp();
    CCfgCompilerDlg request;
    request.optimization = 1;
    request.verboseMessages = 0;
    request.maxDetection = 1;
    request.noArchiveOffer = 0;
    request.noCompilerPopups = 0;
    // Checks that fields set to 1 show as ticked and fields set to 0 show as unticked before
    // anything changes.
    WhenModal([](QDialog& d) {
        EXPECT_TRUE(Control<QRadioButton>(d, 223)->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(d, 231)->isChecked());
        EXPECT_TRUE(Control<QCheckBox>(d, 353)->isChecked());
        Control<QCheckBox>(d, 415)->setChecked(true);
        Control<QRadioButton>(d, 222)->setChecked(true);
        Click(d, 1);
    });
    // Choosing the other radio button sets optimization to 0; fields the handler left alone, such
    // as maxDetection, keep their values.
    EXPECT_TRUE(options::RunCompilerDialog(request));
    EXPECT_EQ(request.optimization, 0);
    EXPECT_EQ(request.noCompilerPopups, 1);
    EXPECT_EQ(request.maxDetection, 1);

    // A change made before reject must not reach the request.
    WhenModal([](QDialog& d) {
        Control<QCheckBox>(d, 416)->setChecked(true);
        d.reject();
    });
    // Cancel returns false and leaves noArchiveOffer at 0.
    EXPECT_FALSE(options::RunCompilerDialog(request));
    EXPECT_EQ(request.noArchiveOffer, 0);
}

// Run returns a different value for each button: 1 gives 100, 410 gives 101, and 2 gives 2 itself.
TEST(PrintDialogs, PrintGridAnswersByButton) {
    testsupport::QtApp();
    // Each pair is a button id and the value Run should return for it.
    const std::pair<int, int> buttons[] = {{1, 100}, {410, 101}, {2, 2}};
    for (auto [id, result] : buttons) {
        printing::DCPrintGridDlg dialog;
        // id is copied into the lambda because a structured binding could not be captured directly
        // before C++20.
        WhenModal([id = id](QDialog& d) { Click(d, id); });
        EXPECT_EQ(dialog.Run(), result);
    }
    // From the keyboard: Enter is the default "Print Grid", Esc cancels.
    const std::pair<Qt::Key, int> keys[] = {{Qt::Key_Return, 100}, {Qt::Key_Escape, 2}};
    // Enter gives the same 100 as button 1, the default, and Escape gives the same 2 as button 2.
    for (auto [key, result] : keys) {
        printing::DCPrintGridDlg dialog;
        WhenModal([key = key](QDialog& d) { QTest::keyClick(&d, key); });
        EXPECT_EQ(dialog.Run(), result);
    }
}

// Each button's text shows whole, with room beside it, at 100 % and at 150 % alike.
TEST(PrintDialogs, PrintGridButtonsShowTheirTextsWhole) {
    // Layout is checked on a dialog that is shown, not run modally.
    testsupport::QtApp();
    printing::DCPrintGridDlg dialog;
    // The dialog is shown and events are processed so the layout sets the button sizes before they
    // are measured.
    dialog.show();
    QCoreApplication::processEvents();
    for (int id : {1, 410, 2}) {
        auto* button = Control<QPushButton>(dialog, id);
        ASSERT_NE(button, nullptr);
        const QFontMetrics metrics(button->font());
        // Each button must be at least as wide as its text plus four average characters, so the
        // text has room on both sides.
        EXPECT_GE(button->width(), metrics.horizontalAdvance(button->text()) +
                                       4 * metrics.averageCharWidth())
            << button->text().toStdString();
        // No button may extend past the dialog's edge.
        EXPECT_TRUE(dialog.rect().contains(button->geometry())) << button->text().toStdString();
    }
}

// Opened from a table's window, the dialog still shows the program's icon.
TEST(PrintDialogs, PrintGridShowsTheProgramsIcon) {
    // A parent window with its own icon must not pass that icon to the dialog.
    testsupport::QtApp();
    // Sets a known program icon for the test and gives the picture to compare against.
    const testsupport::ProgramIconSwatch program;
    QWidget table;
    // Blue is a colour the program icon is not, so the parent's icon would show up as a mismatch.
    table.setWindowIcon(testsupport::Swatch(Qt::blue));
    printing::DCPrintGridDlg dialog(&table);
    // Icons are compared as pictures.
    EXPECT_EQ(testsupport::IconPicture(dialog.windowIcon()), program.Picture());
}

// The dialog starts from a shared memory object and writes the choices back into it; when it
// writes depends on how the dialog closes.
TEST(PrintDialogs, SelectionStartsFromAndKeepsItsMemory) {
    // Caught message boxes are checked after the first dialog closes.
    testing_support::ScriptedUi ui;
    testsupport::QtApp();
    printing::PrintSelectionMemory memory;
    {
        printing::CPrintSelectionDlg dialog(memory);
        WhenModal([](QDialog& d) {
            EXPECT_TRUE(Control<QCheckBox>(d, 398)->isChecked());
            EXPECT_FALSE(Control<QCheckBox>(d, 387)->isChecked());
            EXPECT_EQ(Control<QLineEdit>(d, 393)->text(), "1");
            EXPECT_TRUE(Control<QLineEdit>(d, 395)->isEnabled());
            Control<QCheckBox>(d, 387)->setChecked(true);
            Control<QLineEdit>(d, 395)->setText("x7");
            // A field that is not a whole number shows a box and keeps the dialog open.
            Click(d, 1); // not an integer: stays open
            EXPECT_TRUE(d.isVisible());
            // Leading and trailing spaces are allowed and are trimmed when the number is read.
            Control<QLineEdit>(d, 395)->setText(" 7 ");
            Click(d, 1);
        });
        // Run returns the named kPrint, kCancel and kPrintAll constants instead of button ids.
        EXPECT_EQ(dialog.Run(), printing::CPrintSelectionDlg::kPrint);
    }
    // The rejected "x7" produced exactly one box.
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please enter an integer."});
    // The ticked boxes are stored as a bit mask; the change made in the first dialog turns into
    // 0x102.
    EXPECT_EQ(memory.SectionMask(), 0x102u);
    EXPECT_EQ(memory.toSequence, 7);

    // Unticking "Sequences" saves at once, even when the dialog is then cancelled; Print All
    // saves nothing.
    {
        printing::CPrintSelectionDlg dialog(memory);
        WhenModal([](QDialog& d) {
            // The click on 398 is saved at once; turning it off also disables field 393.
            Click(d, 398);
            EXPECT_FALSE(Control<QLineEdit>(d, 393)->isEnabled());
            Click(d, 2);
        });
        // The result is still a cancel, but the mask has already changed.
        EXPECT_EQ(dialog.Run(), printing::CPrintSelectionDlg::kCancel);
    }
    // The mask changed even though the dialog was cancelled.
    EXPECT_EQ(memory.SectionMask(), 0x2u);
    {
        printing::CPrintSelectionDlg dialog(memory);
        // Preview mode only changes the title and the text of button 3.
        dialog.SetPreview(true);
        WhenModal([](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Select Items to Print Preview");
            EXPECT_EQ(Control<QAbstractButton>(d, 3)->text(), "Preview All");
            Control<QCheckBox>(d, 401)->setChecked(true);
            Click(d, 3);
        });
        // Print All, or Preview All, stores nothing, so the box ticked just before it is lost.
        EXPECT_EQ(dialog.Run(), printing::CPrintSelectionDlg::kPrintAll);
    }
    EXPECT_EQ(memory.SectionMask(), 0x2u);
}

// The expected points centre the 601 by 274 picture in the screen, rounded down: (1280-601)/2 =
// 339 and (1024-274)/2 = 375; on a screen at -1024,-100 the point is the screen's corner plus (99,
// 163).
TEST(Splash, PlacedCentredAndInsideTheScreen) {
    struct Case {
        QRect screen;
        QPoint expected;
    } cases[] = {
        {QRect(0, 0, 1280, 1024), QPoint(339, 375)},
        {QRect(1280, 0, 1920, 1080), QPoint(1280 + 659, 403)},
        {QRect(0, 0, 500, 200), QPoint(0, 0)}, // smaller than the picture
        {QRect(-1024, -100, 800, 600), QPoint(-1024 + 99, -100 + 163)},
    };
    // The screen's x is printed to identify the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(CSplashScreen::Position(c.screen), c.expected) << c.screen.x();
    // Position is pure arithmetic, but Picture needs a Qt application.
    testsupport::QtApp();
    // The picture size is what the expected points above are based on.
    EXPECT_EQ(CSplashScreen::Picture().size(), QSize(601, 274));
}

// The welcome appears only while the marker file exists; the box on it deletes the file when the
// dialog closes.
TEST(Welcome, ShownWhileTheMarkerIsThereAndTheBoxRemovesIt) {
    testsupport::QtApp();
    TempDir dir;
    // No marker means false, and no dialog is opened.
    EXPECT_FALSE(ShowWelcomeIfFirstRun(dir.path));
    // The marker's contents do not matter, only that it exists.
    Touch(dir.path / "FRSTTIME.RUN");
    WhenModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Welcome to Velmora!");
        EXPECT_EQ(Control<QLabel>(d, 373)->text(), kProgramNameAndVersion);
        Click(d, 1);
    });
    // Returns true whenever the dialog was shown, whatever the box says.
    EXPECT_TRUE(ShowWelcomeIfFirstRun(dir.path));
    // With the box left unticked the marker stays, so the welcome will show again next time.
    EXPECT_TRUE(fs::exists(dir.path / "FRSTTIME.RUN"));
    WhenModal([](QDialog& d) {
        // Ticking the box is what makes the marker go away.
        Control<QCheckBox>(d, 375)->setChecked(true);
        Click(d, 1);
    });
    // The dialog is still shown this time; the marker is removed when it closes.
    EXPECT_TRUE(ShowWelcomeIfFirstRun(dir.path));
    EXPECT_FALSE(fs::exists(dir.path / "FRSTTIME.RUN"));
    // Once the marker is gone, no dialog opens.
    EXPECT_FALSE(ShowWelcomeIfFirstRun(dir.path));
}

// The welcome's box counts however the dialog closes: Escape and the close box too.
TEST(Welcome, TheBoxCountsWhenTheDialogIsClosedWithoutOk) {
    testsupport::QtApp();
    // Two ways to close the dialog without pressing OK.
    const std::function<void(QDialog&)> closes[] = {
        [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](QDialog& d) { d.close(); },
    };
    // Each way gets its own folder and marker, so the second run does not depend on the first.
    for (const auto& close : closes) {
        TempDir dir;
        Touch(dir.path / "FRSTTIME.RUN");
        WhenModal([&close](QDialog& d) {
            Control<QCheckBox>(d, 375)->setChecked(true);
            close(d);
        });
        EXPECT_TRUE(ShowWelcomeIfFirstRun(dir.path));
        EXPECT_FALSE(fs::exists(dir.path / "FRSTTIME.RUN"));
    }
}

// The three labels show the document's three status lines; for these bytes the middle one is
// empty.
TEST(DatStatus, ShowsTheDocumentsThreeLines) {
    testsupport::QtApp();
    CDatDoc doc;
    const std::uint8_t bytes[] = {0x06, 0x00, 0x05};
    // Loads the bytes from memory, so no file is read.
    doc.LoadImage(bytes, sizeof bytes);
    // The status texts come from the document and are then given to a dialog built around them.
    CDatStatusDlg texts = doc.StatusTexts();
    CDatStatusDialog dialog(texts);
    // Labels are read without showing the dialog; building it fills them in.
    EXPECT_EQ(Control<QLabel>(dialog, 378)->text(), "The Size is 3");
    EXPECT_EQ(Control<QLabel>(dialog, 379)->text(), "");
    EXPECT_EQ(Control<QLabel>(dialog, 380)->text(), "This file IS NOT a valid DAT file!");
}

} // namespace

namespace {

// Each request type opens the dialog registered for it: RunDialog picks the dialog from the type
// of its argument and returns true on OK.
TEST(ShellDialogs, CoreRequestsReachTheirDialogs) {
    testsupport::QtApp();
    platform::qt::ViewRegistry registry;
    // Registers every dialog, with an empty second argument.
    RegisterVelmoraDialogs(registry, {});
    platform::qt::QtUiServices ui;
    // The dialogs only become reachable through ui after this call.
    registry.InstallDialogs(ui);
    CCfgCompilerDlg compiler;
    compiler.maxDetection = 0;
    WhenModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Configure Compiler");
        Control<QCheckBox>(d, 353)->setChecked(true);
        Click(d, 1);
    });
    // OK copies the ticked box back into the request, so maxDetection goes from 0 to 1.
    EXPECT_TRUE(ui.RunDialog(compiler));
    EXPECT_EQ(compiler.maxDetection, 1);
    // Value-initialised, so every field not set below is empty.
    CDatStatusDlg status{};
    status.m_strSize = "The Size is 0";
    WhenModal([](QDialog& d) {
        EXPECT_EQ(Control<QLabel>(d, 378)->text(), "The Size is 0");
        Click(d, 1);
    });
    EXPECT_TRUE(ui.RunDialog(status));
}

} // namespace

namespace {

// While start-up runs, the status text meant for the main window's bar is said on the splash,
// in place of its usual line: a wait for a held file says what it waits for there while it
// waits, the rest of the picture stays, and the line comes back after. The frame's own status
// gets the texts again once start-up is over.
TEST(Splash, SaysWhatStartUpWaitsForWhileItWaits) {
    // While a file is held, opening it waits and reports what it waits for on the splash's bottom
    // line; the top of the picture does not change.
    testsupport::QtApp();
    TempDir dir;
    // The path is held as a string because the expected message is built from it.
    const std::string held = (dir.path / "Mine.pcl").string();
    std::ofstream(held) << "[Device]\r\n";
    // O_CLOEXEC stops any program started during the test from inheriting the lock.
    const int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    // An exclusive flock held through a separate descriptor makes the open below wait and then
    // give up.
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);

    CSplashScreen splash;
    splash.show();
    // The picture with no message, used as the reference for comparisons.
    const QImage idle = splash.grab().toImage();
    // The bottom 45 rows of the 274-row picture (229 + 45 = 274), where the status line is drawn.
    const auto strip = [](const QImage& image) { return image.copy(0, 229, 601, 45); };
    QStringList frame;
    // Texts that reach the frame's status are collected here; SplashStatus is given this hook by
    // reference.
    std::function<void(const QString&)> statusHook = [&frame](const QString& t) { frame << t; };
    platform::qt::QtUiServices ui(&splash);
    // The sink calls the hook through a reference, so whatever the hook holds at the moment of the
    // call is what runs.
    ui.SetStatusSink([&statusHook](const QString& text) { statusHook(text); });
    // Makes ui the global UI service for the wait, and keeps the previous one to put back.
    platform::UiServices* previous = platform::SetUi(&ui);
    QImage waiting;
    QString said;
    {
        // Redirects status texts to the splash until the end of this block.
        const SplashStatus status(splash, statusHook);
        // Samples the message and the picture 50 ms into the wait. The checks after the block
        // expect the wait to keep processing events, since that is the only way this callback can
        // run.
        QTimer::singleShot(50, [&] {
            said = splash.Message();
            waiting = splash.grab().toImage();
        });
        // Shortens the waits by the test factor, so the open gives up quickly.
        const platform::FastWaits fast(testing_support::kFastWaitFactor);
        // The file stays locked for the whole wait, so the open fails.
        EXPECT_FALSE(platform::OpenRegularFile(held).IsOpen());
        // The message is cleared as soon as the wait ends.
        EXPECT_EQ(splash.Message(), QString()) << "the wait is over";
        // The usual status line is back once the wait is over.
        EXPECT_EQ(strip(splash.grab().toImage()), strip(idle));
    }
    // Restores the global UI services before anything else can use them.
    platform::SetUi(previous);
    ::close(holder);
    // The message names the full path of the file being waited on.
    EXPECT_EQ(said,
              QString::fromStdString("Waiting for another program to release " + held + "..."));
    ASSERT_FALSE(waiting.isNull());
    EXPECT_NE(strip(waiting), strip(idle));
    // The top 229 rows stay the same while the message shows.
    EXPECT_EQ(waiting.copy(0, 0, 601, 229), idle.copy(0, 0, 601, 229));
    // During start-up nothing reached the frame's status.
    EXPECT_TRUE(frame.isEmpty());
    // After the block the hook reaches the frame again.
    statusHook(QStringLiteral("Ready"));
    EXPECT_EQ(frame, QStringList{QStringLiteral("Ready")});
}

// The splash closes after at least half a second, then the welcome runs if the marker exists, and
// only after that is the callback called.
TEST(Splash, ClosesAfterHalfASecondThenWelcomesOnAFirstRun) {
    testsupport::QtApp();
    TempDir dir;
    // The marker is written in lower case to show the name is matched without regard to case.
    Touch(dir.path / "frsttime.run"); // found without regard to case
    CSplashScreen splash;
    splash.show();
    splash.BringToFront();
    // Without a message the window is 45 rows shorter than kHeight, the height of the strip
    // compared in the test above.
    EXPECT_EQ(splash.height(), CSplashScreen::kHeight - 45);
    bool welcomed = false;
    bool done = false;
    // Runs when the welcome opens; at that point the splash must already be hidden.
    WhenModal([&](QDialog& d) {
        welcomed = true;
        EXPECT_FALSE(splash.isVisible()) << "the splash goes before the welcome";
        Click(d, 1);
    });
    const auto start = std::chrono::steady_clock::now();
    // Gives the folder to search for the marker, and the callback that runs once all of this is
    // done.
    splash.StartTimer(dir.path, [&] { done = true; });
    // Polls with events for at most 5 seconds, so a timer that never fires fails the test instead
    // of hanging it.
    while (!done && std::chrono::steady_clock::now() - start < std::chrono::seconds(5))
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(done);
    EXPECT_TRUE(welcomed);
    // Checks the lower bound only, so a slow machine cannot make the test fail.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

} // namespace
