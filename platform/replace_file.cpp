#include "platform/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC; // a write that takes nothing finds no room
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool ReadAll(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n == 0;
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

// The open file holds exactly `data` from its start, flushed to the disk.
bool Overwrite(int fd, std::string_view data) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, data) &&
           ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 && ::fsync(fd) == 0;
}

// Makes a change of the folder's entries (a rename, a removed copy) durable; a failure here
// loses nothing.
void SyncFolder(const fs::path& folder) {
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

std::string HiddenBeside(const fs::path& folder, const fs::path& target) {
    return (folder / ("." + target.filename().string() + ".XXXXXX")).string();
}

struct Attempt {
    ReplaceResult result = ReplaceResult::Ok;
    int error = 0;
    bool inFolder = false;     // the folder refused, not the file
    bool ownerRefused = false; // a new file could not be given the old one's owner or group
    std::string kept;          // where the old bytes stayed when they could not be put back
};

Attempt Failed(ReplaceResult result, int error, bool inFolder = false) {
    Attempt attempt;
    attempt.result = result;
    attempt.error = error != 0 ? error : EIO;
    attempt.inFolder = inFolder;
    return attempt;
}

// A new file beside the target, given the target's owner, group and mode, renamed over it.
Attempt WriteBeside(const fs::path& target, const fs::path& folder, std::string_view data,
                    const struct stat* existing, std::optional<mode_t> mode) {
    std::string temp = HiddenBeside(folder, target);
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return Failed(ReplaceResult::CannotCreate, errno, true);
    const auto discard = [&](Attempt attempt) {
        ::unlink(temp.c_str());
        return attempt;
    };

    mode_t wanted;
    if (mode) {
        wanted = *mode;
    } else if (existing) {
        wanted = existing->st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        wanted = 0666 & ~mask;
    }
    // Owner first: a change of owner clears the set-id bits that the mode then puts back.
    struct stat made {};
    if (existing && ::fstat(fd, &made) == 0 &&
        (made.st_uid != existing->st_uid || made.st_gid != existing->st_gid) &&
        ::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
        const int error = errno;
        ::close(fd);
        Attempt attempt = Failed(ReplaceResult::WriteFailed, error);
        attempt.ownerRefused = error == EPERM;
        return discard(attempt);
    }
    if (::fchmod(fd, wanted) != 0 || !WriteAll(fd, data) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        return discard(Failed(ReplaceResult::WriteFailed, error));
    }
    if (::close(fd) != 0)
        return discard(Failed(ReplaceResult::WriteFailed, errno));
    if (std::rename(temp.c_str(), target.c_str()) != 0)
        return discard(Failed(ReplaceResult::WriteFailed, errno));
    SyncFolder(folder);
    return {};
}

// The target written where it is, for a file that must stay the same file. Its old bytes are
// copied beside it first, so a crash part way leaves them on the disk; a failed write puts them
// back, and the copy goes once the file holds either whole.
Attempt WriteInPlace(const fs::path& target, const fs::path& folder, std::string_view data,
                     std::optional<mode_t> mode) {
    int fd = ::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return Failed(ReplaceResult::CannotCreate, errno);
    std::string old;
    bool read = false;
    try {
        read = ReadAll(fd, old);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM; // the old bytes must be held before the file is touched
    }
    if (!read) {
        const int error = errno;
        ::close(fd);
        return Failed(ReplaceResult::CannotCreate, error);
    }
    std::string copy = HiddenBeside(folder, target);
    int copyFd = ::mkstemp(copy.data());
    if (copyFd < 0) {
        const int error = errno;
        ::close(fd);
        return Failed(ReplaceResult::CannotCreate, error, true);
    }
    int error = 0;
    if (!WriteAll(copyFd, old) || ::fsync(copyFd) != 0)
        error = errno;
    if (::close(copyFd) != 0 && error == 0)
        error = errno;
    if (error != 0) {
        ::unlink(copy.c_str());
        ::close(fd);
        return Failed(ReplaceResult::WriteFailed, error);
    }
    SyncFolder(folder);

    Attempt attempt;
    if (!Overwrite(fd, data)) {
        attempt = Failed(ReplaceResult::WriteFailed, errno);
        if (!Overwrite(fd, old))
            attempt.kept = copy;
    } else if (mode) {
        struct stat st {};
        // A mode this user may not set leaves the file's own: the contents are what matter.
        if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) != *mode)
            (void)::fchmod(fd, *mode);
    }
    // The file was flushed: what a close could still report was reported by the flush.
    ::close(fd);
    if (attempt.kept.empty()) {
        ::unlink(copy.c_str());
        SyncFolder(folder);
    }
    return attempt;
}

} // namespace

fs::path FileBehindLinks(const fs::path& path) {
    fs::path target = path;
    std::error_code ec;
    for (int links = 0; fs::is_symlink(target, ec); ++links) {
        if (links == 40)
            return {}; // the system's own limit for a chain of links
        const fs::path next = fs::read_symlink(target, ec);
        if (ec)
            return {};
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

SaveOutcome ReplaceFile(const std::string& path, std::string_view data,
                        std::optional<mode_t> mode) {
    const fs::path target = FileBehindLinks(path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    Attempt attempt;
    if (target.empty()) {
        attempt = Failed(ReplaceResult::CannotCreate, ELOOP);
    } else {
        struct stat st {};
        const bool exists = ::stat(target.c_str(), &st) == 0;
        const bool regular = exists && S_ISREG(st.st_mode);
        // A rename would split a file from its other names, so it keeps its place.
        if (regular && st.st_nlink > 1) {
            attempt = WriteInPlace(target, folder, data, mode);
        } else {
            attempt = WriteBeside(target, folder, data, exists ? &st : nullptr, mode);
            // A file this user may write but not own keeps its owner by being written in place.
            if (attempt.ownerRefused && regular)
                attempt = WriteInPlace(target, folder, data, mode);
        }
    }

    SaveOutcome outcome;
    outcome.result = attempt.result;
    outcome.error = attempt.error;
    outcome.where = path;
    if (outcome.Ok())
        return outcome;
    outcome.reason = std::strerror(attempt.error);
    if (!attempt.kept.empty())
        outcome.reason += "; the old contents are kept in " + attempt.kept;
    // Through a link, the link's name would point the user at the wrong place.
    if (!target.empty() && target != fs::path(path))
        outcome.where = (attempt.inFolder ? folder : target).string();
    return outcome;
}

std::string ReplaceRefusal(const std::string& path) {
    const std::filesystem::path target = FileBehindLinks(path);
    if (target.empty())
        return std::strerror(ELOOP);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return {}; // nothing there yet, or the folder says why when the file is made
    if (S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode))
        return "Not a regular file";
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return std::strerror(EACCES);
    // The system's own word: a read-only mount is not a matter of permission.
    if (::access(target.c_str(), W_OK) != 0)
        return std::strerror(errno);
    return {};
}

bool SaveOutcome::MayBeFull() const {
    return result == ReplaceResult::WriteFailed &&
           (error == 0 || error == ENOSPC || error == EDQUOT);
}

bool SavesInPlace(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::access(path.c_str(), R_OK | W_OK) == 0 &&
           ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

SaveOutcome SaveFile(const std::string& path, std::string_view data) {
    const std::string refusal = ReplaceRefusal(path);
    if (refusal.empty())
        return ReplaceFile(path, data);
    SaveOutcome outcome;
    outcome.result = ReplaceResult::Refused;
    outcome.reason = refusal;
    const fs::path target = FileBehindLinks(path);
    outcome.where = target.empty() ? path : target.string();
    return outcome;
}

} // namespace platform
