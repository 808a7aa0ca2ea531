// What a save cut off part way left beside a file (platform::ReplaceFile), looked at when the
// file is next opened: the old contents of a save that did not finish are offered back, and
// whatever else saves left is tidied away. Every document's open goes through here
// (Document::OpenFile).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class SafeCopyCheck {
public:
    // Before `path` is read (platform::TidyLeftSaves): when saves of the file did not finish,
    // the user is asked once, about the newest, to put its old contents back (Yes: every copy
    // goes), to keep the file as it is (No: the copies go once the file has been read, see
    // Settle), or to leave everything alone (Cancel). Where nobody can answer (batch mode) the
    // box says what was found and how to settle it, and the file is not opened. Answers false
    // when the file is not to be opened: Cancel, nobody to ask, or contents that could not be
    // put back (a box says why; the copies stay).
    bool Offer(const std::string& path);
    // The file was read as it is: the copies the user let go are removed.
    void Settle();

private:
    std::vector<std::filesystem::path> letGo_;
};

} // namespace platform
