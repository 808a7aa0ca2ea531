#include "platform/safe_copy_check.h"

#include "platform/file_handle.h"
#include "platform/replace_file.h"
#include "platform/ui_services.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The whole file, or the system's reason why not.
bool ReadBytes(const fs::path& path, std::string& bytes, std::string& reason) {
    struct stat st {};
    const FileHandle file = OpenRegularFile(path.string(), &reason, &st);
    if (!file.IsOpen())
        return false;
    try {
        bytes.assign(static_cast<std::size_t>(st.st_size), '\0');
    } catch (const std::bad_alloc&) {
        reason = std::strerror(ENOMEM);
        return false;
    }
    int error = 0;
    bytes.resize(ReadFully(file, bytes.data(), bytes.size(), &error));
    if (error != 0) {
        reason = std::strerror(error);
        return false;
    }
    return true;
}

std::string Question(const std::string& path, const fs::path& copy) {
    const std::string name = fs::path(path).filename().string();
    return "A save of " + path +
           " did not finish. What the file held before that save is kept in " + copy.string() +
           ".\n\nPut that back into " + name + "?\n\nYes: " + name +
           " gets its old contents back, and the copy is removed.\nNo: " + name +
           " opens as it is now, and the copy is removed once it has opened.\nCancel: nothing "
           "changes, and " +
           name + " is not opened.";
}

} // namespace

bool SafeCopyCheck::Offer(const std::string& path) {
    letGo_.clear();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return true; // the open says what is wrong with it
    const std::vector<fs::path> copies = LeftSafeCopies(path);
    if (copies.empty())
        return true;
    // What the file holds now, read once: compared with every copy left beside it.
    std::string now;
    std::string nowReason;
    const bool nowRead = ReadBytes(path, now, nowReason);
    for (const fs::path& copy : copies) {
        std::string old;
        std::string reason;
        if (!ReadBytes(copy, old, reason)) {
            ShowMessage("A save of " + path + " did not finish. What the file held before that " +
                            "save is kept in " + copy.string() +
                            ", which cannot be read: " + reason + ".",
                        MsgButtons::Ok, MsgIcon::Exclamation);
            continue;
        }
        if (nowRead && now == old) {
            ::unlink(copy.c_str()); // the save was cut off before it changed the file
            continue;
        }
        switch (ShowMessage(Question(path, copy), MsgButtons::YesNoCancel, MsgIcon::Question, 2)) {
        case MsgResult::Yes: {
            const SaveOutcome saved = SaveFile(path, old);
            if (!saved.Ok()) {
                ShowMessage("The old contents of " + path + " could not be put back.\n" +
                                saved.where + ": " + saved.reason + "\nThey are still kept in " +
                                copy.string() + ".",
                            MsgButtons::Ok, MsgIcon::Exclamation);
                return false;
            }
            ::unlink(copy.c_str());
            now = std::move(old);
            break;
        }
        case MsgResult::No:
            letGo_.push_back(copy);
            break;
        default:
            letGo_.clear();
            return false;
        }
    }
    return true;
}

void SafeCopyCheck::Settle() {
    for (const fs::path& copy : letGo_)
        ::unlink(copy.c_str());
    letGo_.clear();
}

} // namespace platform
