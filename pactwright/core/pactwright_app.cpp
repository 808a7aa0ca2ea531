/*
 * Keeps the editor's state outside any window: the scratch command made at construction, folder
 * lookups beside the program, and the file a command line names. It also keeps the recent-file
 * list in the profile at profilePath_. Each change to the list is saved at once by loading,
 * changing and saving the whole profile, so its other sections are written back with it. Failures
 * go through TellProfileProblem, which shows each distinct reason once and forgets it after a
 * successful save.
 */
#include "pactwright/core/pactwright_app.h"

#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/ui_services.h"

namespace pactwright {

namespace {
constexpr const char* kRecentSection = "Recent File List";
}

CPactwrightApp::CPactwrightApp() : scratch_(std::make_unique<CCmnd>("New Command")) {}

// For a program folder /opt/x/bin, the folder looked for is /opt/x/Protocol in any case. When none
// exists, that path is still given as spelled.
std::string CPactwrightApp::DefaultFolderFor(const std::filesystem::path& programDir) {
    const std::filesystem::path root = programDir.parent_path();
    if (auto found = platform::ResolveNoCase(root, "Protocol"))
        return found->string();
    return (root / "Protocol").string();
}

std::string CPactwrightApp::NewProtocolFolderFor(const std::string& protocolFolder) {
    // An empty protocol folder gives an empty answer, so no folder is proposed.
    if (protocolFolder.empty())
        return {};
    if (auto found = platform::ResolveNoCase(protocolFolder, "My Protocols"))
        return found->string();
    return protocolFolder;
}

// Arguments {"My", "File.pcl"} give "My File.pcl". Any text starting with "-e", such as "-edit x",
// gives nothing.
std::optional<std::string> CPactwrightApp::FileOfCommandLine(const std::vector<std::string>& args) {
    std::string text;
    for (const std::string& arg : args)
        text += (text.empty() ? "" : " ") + arg;
    if (text.empty())
        return std::nullopt;
    // A Linux path begins with '/': "/e" counts only as the whole text.
    if (text.size() >= 2 && text[0] == '-' && (text[1] == 'e' || text[1] == 'E'))
        return std::nullopt;
    if (text == "/e" || text == "/E")
        return std::nullopt;
    return text;
}

void CPactwrightApp::LoadRecentFiles() {
    platform::ProfileFile profile;
    auto& entries = recent_.MutableEntries();
    // The list is emptied first, so an unset path or an unreadable profile leaves it empty rather
    // than stale.
    entries.clear();
    if (profilePath_.empty())
        return;
    if (!profile.Load(profilePath_)) {
        TellProfileProblem(" cannot be read: " + profile.LoadError() + ".");
        return;
    }
    // Keys File1 up to File<kSize> are read in order. Entries that Lists refuses leave no gap, so
    // later ones move up.
    for (std::size_t i = 1; i <= CRecentFileList::kSize; ++i) {
        // A copy listed by an earlier version stays off the list.
        const std::string path = profile.GetString(kRecentSection, "File" + std::to_string(i), "");
        if (CRecentFileList::Lists(path))
            entries.push_back(path);
    }
}

void CPactwrightApp::SaveRecentFiles() {
    if (profilePath_.empty())
        return;
    // A profile that exists but cannot be read is never replaced by one holding the recent
    // files alone.
    platform::ProfileFile profile;
    if (!profile.Load(profilePath_)) { // a missing profile starts empty
        TellProfileProblem(" cannot be read: " + profile.LoadError() + ".");
        return;
    }
    const auto& entries = recent_.Entries();
    // Every slot is written, and slots past the list's end are written empty, so entries removed
    // since the last save do not remain in the profile.
    for (std::size_t i = 0; i < CRecentFileList::kSize; ++i)
        profile.SetString(kRecentSection, "File" + std::to_string(i + 1),
                          i < entries.size() ? entries[i] : std::string());
    if (!profile.Save(profilePath_)) {
        TellProfileProblem(" cannot be written: " + profile.SaveError() + ".");
        return;
    }
    // Clearing the last told problem means the same failure is shown again if it happens later.
    profileProblem_.clear();
}

void CPactwrightApp::TellProfileProblem(const std::string& problem) {
    // Told once, until the reason changes or a write succeeds.
    if (problem == profileProblem_)
        return;
    profileProblem_ = problem;
    platform::ShowMessage("The settings file " + profilePath_.string() + problem,
                          platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
}

void CPactwrightApp::AddRecentFile(const std::string& path) {
    recent_.Add(path);
    SaveRecentFiles();
}

void CPactwrightApp::RemoveRecentFile(const std::string& path) {
    recent_.Remove(path);
    SaveRecentFiles();
}

} // namespace pactwright
