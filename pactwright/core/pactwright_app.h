// The application's own state, without a window: the scratch command (the command clipboard of
// every open document), the folder the Open dialog starts in, the recent-file list kept in
// pactwright.ini, and the command line.
#pragma once

#include "pactwright/core/protocol_comments.h"
#include "platform/recent_file_list.h"
#include "script/protocol.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pactwright {

class CPactwrightApp {
public:
    CPactwrightApp();

    CCmnd& Scratch() { return *scratch_; }
    // The comment lines of the command last copied, pasted with it.
    CommandComments& ScratchComments() { return scratchComments_; }

    // The installation's protocol folder: the "Protocol" folder (any case) beside the
    // program's folder. `programDir` is the folder that holds the program.
    static std::string DefaultFolderFor(const std::filesystem::path& programDir);
    std::string m_strDefaultFolder;
    // Where a new protocol is saved: "My Protocols" (any case) in the protocol folder, which
    // Velmora reads after the protocol folder itself; the protocol folder when it has none.
    static std::string NewProtocolFolderFor(const std::string& protocolFolder);

    // The file a command line names: the arguments joined by single blanks. Nothing for none,
    // for "-e" or "-E" with or without more text, and for "/e" or "/E" as the whole text.
    static std::optional<std::string> FileOfCommandLine(const std::vector<std::string>& args);

    // The recent files, kept in the profile's section "Recent File List".
    const CRecentFileList& RecentFiles() const { return recent_; }
    void SetProfilePath(std::filesystem::path path) { profilePath_ = std::move(path); }
    const std::filesystem::path& ProfilePath() const { return profilePath_; }
    // Reads the list; a profile that cannot be read (binary data, a file where its folder
    // should be, no permission) is told, once, and keeps its contents.
    void LoadRecentFiles();
    void AddRecentFile(const std::string& path);
    void RemoveRecentFile(const std::string& path);

private:
    void SaveRecentFiles();
    void TellProfileProblem(const std::string& problem);

    std::unique_ptr<CCmnd> scratch_;
    CommandComments scratchComments_;
    CRecentFileList recent_;
    std::filesystem::path profilePath_;
    std::string profileProblem_; // the last settings-file failure told to the user
};

} // namespace pactwright
