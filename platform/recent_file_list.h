// Files recently opened, newest first, as a program's File menu lists them and its profile
// keeps them (Velmora in "Recent File List", Pactwright likewise).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class CRecentFileList {
public:
    static constexpr std::size_t kSize = 4;
    const std::vector<std::string>& Entries() const { return entries_; }
    // Moves or inserts `path` at the front; the oldest entry beyond the size drops out. A path
    // that Lists refuses leaves the list as it is.
    void Add(const std::string& path);
    // Whether `path` is for the list: not empty (a document without a file), and no safe copy
    // the program keeps of a file's old contents, by its name or its mark line (a document
    // opened from one is saved under the file's name, which the list then names).
    static bool Lists(const std::string& path);
    void Remove(const std::string& path);
    std::vector<std::string>& MutableEntries() { return entries_; }

private:
    std::vector<std::string> entries_;
};
