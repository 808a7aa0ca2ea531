// Entries named like a file that cannot be read as one, each with the reason the system gives:
// missing, a folder, a FIFO (which must never block an open), a link loop and, except for root
// (whom permissions do not stop), a file nobody may read.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

struct UnreadableFile {
    std::filesystem::path path;
    std::string reason;
};

// Made in `dir`, named <Kind><extension> ("Folder.pcl"); the unreadable file holds `text`.
inline std::vector<UnreadableFile> MakeUnreadableFiles(const std::filesystem::path& dir,
                                                       const std::string& extension,
                                                       const std::string& text) {
    namespace fs = std::filesystem;
    const fs::path folder = dir / ("Folder" + extension);
    fs::create_directory(folder);
    const fs::path fifo = dir / ("Pipe" + extension);
    ::mkfifo(fifo.c_str(), 0600);
    const fs::path loop = dir / ("Loop" + extension);
    fs::create_symlink(loop, loop);
    std::vector<UnreadableFile> files = {
        {dir / ("none" + extension), "No such file or directory"},
        {folder, "Is a directory"},
        {fifo, "Not a regular file"},
        {loop, "Too many levels of symbolic links"},
    };
    if (::geteuid() != 0) {
        const fs::path locked = dir / ("Locked" + extension);
        std::ofstream(locked, std::ios::binary) << text;
        fs::permissions(locked, fs::perms::none);
        files.push_back({locked, "Permission denied"});
    }
    return files;
}

} // namespace testing_support
