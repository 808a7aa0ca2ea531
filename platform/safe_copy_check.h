// The safe copy that a save cut off part way left beside a file (platform::ReplaceFile), offered
// back when the file is next opened: the user is told where the old contents are and chooses.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

class SafeCopyCheck {
public:
    // Before `path` is read: a copy that holds what the file holds goes without a word; about
    // each other one the user is asked to put its contents back (Yes: the copy goes), to keep
    // the file as it is (No: the copy goes once the file has been read, see Settle), or to leave
    // both alone (Cancel). Answers false when the file is not to be opened: Cancel, or contents
    // that could not be put back (a box says why; the copy stays).
    bool Offer(const std::string& path);
    // The file was read as it is: the copies the user let go are removed.
    void Settle();

private:
    std::vector<std::filesystem::path> letGo_;
};

} // namespace platform
