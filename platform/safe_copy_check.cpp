#include "platform/safe_copy_check.h"

#include "platform/replace_file.h"
#include "platform/ui_services.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// The whole file, or the system's reason why not.
bool ReadBytes(const fs::path& path, std::string& bytes, std::string& reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    bytes.clear();
    bool read = true;
    try {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                reason = std::strerror(errno);
                read = false;
            }
            if (n <= 0)
                break;
            bytes.append(buffer, static_cast<std::size_t>(n));
        }
    } catch (const std::bad_alloc&) {
        reason = std::strerror(ENOMEM);
        read = false;
    }
    ::close(fd);
    return read;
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
    for (const fs::path& copy : LeftSafeCopies(path)) {
        std::string old;
        std::string reason;
        if (!ReadBytes(copy, old, reason)) {
            ShowMessage("A save of " + path + " did not finish. What the file held before that " +
                            "save is kept in " + copy.string() +
                            ", which cannot be read: " + reason + ".",
                        MsgButtons::Ok, MsgIcon::Exclamation);
            continue;
        }
        std::string now;
        if (ReadBytes(path, now, reason) && now == old) {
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
