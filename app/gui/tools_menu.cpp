/*
 * Runs helper and user-defined programs from the Tools menu. Companions are fixed entries in
 * kCompanions, found in a "Utilities" folder under the application directory without regard to
 * case, and started detached with no error shown. User tools come from settings. StartProgram
 * returns a numeric code in which 32 or more means started, and RunUserTool turns a lower code
 * into a Stop message box through UserToolErrorText. A path naming the Windows calculator is
 * swapped for the first desktop calculator on the search path. CUserdefDlg edits the names and
 * paths of the two tools, and OnUserDefinedTools saves only on OK.
 */
#include "app/gui/tools_menu.h"

#include "controls/dialogkit/dialog_kit.h"
#include "platform/paths.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <cstdio>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::qt::FromQString;
using platform::qt::ToQString;

namespace tools {

// A linear search of kCompanions by menu command. Returns nullptr when no entry matches.
const CompanionProgram* FindCompanion(unsigned command) {
    for (const CompanionProgram& program : kCompanions)
        if (program.command == command)
            return &program;
    return nullptr;
}

std::optional<fs::path> CompanionPath(const std::string& appDir, const CompanionProgram& program) {
    const std::optional<fs::path> utilities = platform::FindNoCase(appDir, "Utilities");
    if (!utilities)
        return std::nullopt;
    std::string name = program.fileName;
    std::optional<fs::path> found = platform::FindNoCase(*utilities, name);
    // The retry drops the last four characters of the name.
    if (!found) // built here without the ".exe"
        found = platform::FindNoCase(*utilities, name.substr(0, name.size() - 4));
    std::error_code ec;
    // A folder or broken entry with the right name counts as not found.
    if (found && fs::is_regular_file(*found, ec))
        return found;
    return std::nullopt;
}

void StartCompanion(const std::string& appDir, const CompanionProgram& program) {
    // A missing program does nothing, and the result of startDetached is not checked.
    if (const std::optional<fs::path> path = CompanionPath(appDir, program))
        QProcess::startDetached(ToQString(path->string()), {});
}

ItemState UserToolItem(int tool, const std::string& name, const std::string& path) {
    // The item is enabled only when both name and path are set. For example, tool 2 with an empty
    // path gives "User Defined Tool 2", disabled.
    if (!name.empty() && !path.empty())
        return {ToQString(name), true};
    return {QStringLiteral("User Defined Tool %1").arg(tool), false};
}

int StartProgram(const std::string& setting) {
    // Settings may hold backslashes.
    const std::string path = platform::ToForwardSlashes(setting);
    fs::path program = path;
    // A path with any slash is not searched. "tools\run" becomes "tools/run" and is taken relative
    // to the working directory.
    if (path.find('/') == std::string::npos) {
        // A bare name is looked for along the search path, as the platform's start does.
        const QString found = QStandardPaths::findExecutable(ToQString(path));
        if (found.isEmpty())
            return 2;
        program = FromQString(found);
    }
    std::error_code ec;
    const fs::file_status status = fs::status(program, ec);
    // Codes: 2 means the file is missing. 3 means its named folder does not exist, so "tools/run"
    // with no "tools" directory gives 3.
    if (!fs::exists(status)) {
        const fs::path folder = program.parent_path();
        if (!folder.empty() && !fs::is_directory(folder, ec))
            return 3;
        return 2;
    }
    // A directory, or a file without execute permission, gives 5.
    if (fs::is_directory(status) || ::access(program.c_str(), X_OK) != 0)
        return 5;
    if (!QProcess::startDetached(ToQString(program.string()), {}))
        return 11;
    // Any value of 32 or more means started, and RunUserTool tests for that.
    return 32;
}

std::string UserToolErrorText(int result) {
    switch (result) {
    case 0:
        return "ERROR: System is out of memory, executable file was corrupt, or relocations "
               "were invalid.";
    case 2:
        return "ERROR: File was not found.";
    case 3:
        return "ERROR: Path was not found.";
    case 5:
        return "ERROR: An attempt was made to dynamically link to a task, or there was a sharing "
               "or network-protection error.";
    case 6:
        return "ERROR: Library required seperate data segments for each task.";
    case 8:
        return "ERROR: There was insufficient memory to start the application.";
    case 10:
        return "ERROR: The Windows version is incorrect.";
    case 11:
        return "ERROR: The executable file was invalid.  Either it was not a Windows application "
               "or there was an error in the .EXE image.";
    case 12:
        return "ERROR: This application was designed for a different operating system.";
    case 13:
        return "ERROR: This application was designed for MS-DOS 4.0.";
    case 14:
        return "ERROR: The type of executable file was unknown.";
    case 15:
        return "ERROR: An attempt was made to load a real-mode application ( developed for an "
               "earlier version of Windows ).";
    case 16:
        return "ERROR: An attempt was made to load a second instance of an executable file "
               "containing multiple data segments that were not marked read-only.";
    case 19:
        return "ERROR: An attempt was made to load a compressed executable file.  The file must "
               "be decompressed before it can be loaded.";
    case 20:
        return "ERROR: A Dynamic-Link Library (DLL) file was invalid.  One of the DLLs required "
               "to run this application was corrupt.";
    case 21:
        return "ERROR: This application requires Microsoft Windows 32-bit extensions.";
    case 22:
        return "ERROR: This application was designed for MS-DOS.";
    // Any code without a case, negative ones included, gets the generic line with its number. 96
    // bytes hold that text for any int.
    default: {
        char text[96];
        std::snprintf(text, sizeof text,
                      "ERROR: LoadModule() failed while loading file; error code = %d", result);
        return text;
    }
    }
}

std::string UserToolCaption(int tool, const std::string& name) {
    std::string caption = "User Defined Tool " + std::to_string(tool) + ": ";
    // Every '&' is dropped, so a doubled "&&" disappears too. Tool 1 named "&Calc" gives "User
    // Defined Tool 1: Calc".
    for (char c : name)
        if (c != '&')
            caption += c;
    return caption;
}

bool IsWindowsCalculator(const std::string& path) {
    // Both sides are compared with forward slashes and without regard to case, so either slash
    // spelling matches.
    return platform::EqualsNoCase(platform::ToForwardSlashes(path),
                                  platform::ToForwardSlashes(kWindowsCalculator));
}

std::string FindDesktopCalculator() {
    // The first name in kDesktopCalculators that is on the search path wins. Empty when there is
    // none.
    for (const char* program : kDesktopCalculators) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (!found.isEmpty())
            return FromQString(found);
    }
    return {};
}

namespace {

std::string NoCalculatorText() {
    std::string names;
    const std::size_t count = std::size(kDesktopCalculators);
    // Names are joined as "a, b or c" for three, "a or b" for two, and "a" alone for one.
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            names += i + 1 == count ? " or " : ", ";
        names += kDesktopCalculators[i];
    }
    return UserToolErrorText(2) + "\n\n" + kWindowsCalculator +
           " is the Windows calculator. No calculator program is installed here to take its "
           "place: none of " +
           names +
           " is on the search path. Install one, or name another program in Tools > User "
           "Defined Tools.";
}

} // namespace

void RunUserTool(int tool, const std::string& name, const std::string& path) {
    std::string program = path;
    bool noCalculator = false;
    if (IsWindowsCalculator(path)) {
        program = FindDesktopCalculator();
        noCalculator = program.empty();
    }
    // A missing calculator reuses code 2 to skip StartProgram, but gets its own longer text.
    const int result = noCalculator ? 2 : StartProgram(program);
    if (result >= 32)
        return;
    platform::MessageBoxRequest box;
    box.text = noCalculator ? NoCalculatorText() : UserToolErrorText(result);
    box.caption = UserToolCaption(tool, name);
    box.icon = platform::MsgIcon::Stop;
    platform::Ui().MessageBox(box);
}

CUserdefDlg::CUserdefDlg(UserToolFields tools, QWidget* parent)
    : ExchangeDialog(parent), tools_(tools) {
    placement = dialogs::CentreOnDesktop;
    setWindowTitle(QStringLiteral("User Defined Tools"));
    auto* layout = new QVBoxLayout(this);
    // The lambda fills the member pointers through references, so name1_ and path1_ are set once
    // the first call returns.
    auto group = [&](const QString& title, int nameId, int pathId, QLineEdit*& name,
                     QLineEdit*& path) {
        auto* box = new QGroupBox(title, this);
        auto* grid = new QGridLayout(box);
        name = dialogs::Named(new QLineEdit(box), nameId);
        path = dialogs::Named(new QLineEdit(box), pathId);
        path->setMinimumWidth(320);
        grid->addWidget(new QLabel(QStringLiteral("Name to appear in Tool Menu"), box), 0, 0);
        grid->addWidget(name, 0, 1);
        grid->addWidget(
            new QLabel(QStringLiteral("Path and file name of Program to be executed"), box), 1, 0);
        grid->addWidget(path, 1, 1);
        layout->addWidget(box);
    };
    group(QStringLiteral("User Defined Tool #1"), 320, 321, name1_, path1_);
    group(QStringLiteral("User Defined Tool #2"), 324, 325, name2_, path2_);
    layout->addWidget(dialogs::OkCancel(*this));
}

void CUserdefDlg::DoDataExchange(dialogs::DataExchange& dx) {
    dx.Text(name1_, tools_.name1);
    dx.Text(path1_, tools_.path1);
    dx.Text(name2_, tools_.name2);
    dx.Text(path2_, tools_.path2);
}

bool OnUserDefinedTools(UserToolFields tools, const std::function<void()>& saveSettings,
                        QWidget* parent) {
    CUserdefDlg dialog(tools, parent);
    // Cancel returns false without calling saveSettings. An empty saveSettings is skipped even on
    // OK.
    if (dialog.Run() != QDialog::Accepted)
        return false;
    if (saveSettings)
        saveSettings();
    return true;
}

} // namespace tools
