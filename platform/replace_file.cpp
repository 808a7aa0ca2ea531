#include "platform/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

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

bool WriteAllAt(int fd, std::string_view data, off_t at) {
    return ::lseek(fd, at, SEEK_SET) == at && WriteAll(fd, data);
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

// The open file holds exactly `data`, flushed to the disk. Until it does, its first byte is a
// NUL, which no text file begins with and the readers refuse: a crash or a kill at any point
// leaves the old bytes, the new ones, or a file that reads as neither, never the new text
// followed by the old text's tail. The first byte's own writes change no size, so flushing their
// data is enough.
bool OverwriteMarked(int fd, std::string_view data) {
    if (data.empty())
        return ::ftruncate(fd, 0) == 0 && ::fsync(fd) == 0;
    return WriteAllAt(fd, std::string_view("\0", 1), 0) && ::fdatasync(fd) == 0 &&
           ::ftruncate(fd, static_cast<off_t>(data.size())) == 0 &&
           WriteAllAt(fd, data.substr(1), 1) && ::fsync(fd) == 0 &&
           WriteAllAt(fd, data.substr(0, 1), 0) && ::fdatasync(fd) == 0;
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

constexpr std::size_t kUniqueLength = 6;
constexpr std::string_view kUniqueLetters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string UniqueLetters() {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kUniqueLetters.size() - 1);
    std::string letters(kUniqueLength, 'X');
    for (char& c : letters)
        c = kUniqueLetters[pick(random)];
    return letters;
}

// A safe copy of the old bytes: ".<name>.XXXXXX", the name a file is looked for by when it is
// opened. A file being written is ".<name>~XXXXXX" while it has a name at all, so that a save
// cut off while writing it is never taken for a copy of the old contents.
std::string SafeCopyName(const fs::path& folder, const fs::path& target) {
    return (folder / ("." + target.filename().string() + "." + UniqueLetters())).string();
}

std::string NewFileName(const fs::path& folder, const fs::path& target, std::string_view letters) {
    return (folder / ("." + target.filename().string() + "~" + std::string(letters))).string();
}

// A file being written beside the target. It has no name while the system allows that
// (O_TMPFILE), so a crash before it is complete leaves nothing behind.
struct NewFile {
    int fd = -1;
    std::string name; // empty while it has none
    fs::path folder;
    fs::path target;

    NewFile(const fs::path& inFolder, const fs::path& forTarget)
        : folder(inFolder), target(forTarget) {}
    ~NewFile() { Discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Answers 0 or the errno of the failure.
    int Open() {
        // A named file descriptor of /proc links an unnamed file into its folder.
        static const bool unnamedFiles = ::access("/proc/self/fd", X_OK) == 0;
        if (unnamedFiles) {
            fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
            if (fd >= 0)
                return 0;
            // Only a file system without unnamed files is worth the named way.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        name = NewFileName(folder, target, "XXXXXX"); // for mkstemp
        fd = ::mkstemp(name.data());
        if (fd < 0) {
            name.clear();
            return errno;
        }
        return 0;
    }

    // Gives the complete file the new name `to`, unless something has that name (EEXIST).
    // Answers 0 or the errno of the failure.
    int LinkAs(const std::string& to) {
        if (name.empty()) {
            const std::string self = "/proc/self/fd/" + std::to_string(fd);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW) != 0)
                return errno;
            name = to;
            return 0;
        }
        if (::link(name.c_str(), to.c_str()) != 0) {
            if (errno == EEXIST)
                return errno;
            // A file system without hard links: a rename that replaces nothing, or a plain one
            // where the system cannot promise that (six random letters seldom meet).
            if (::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0 &&
                (errno != EINVAL || std::rename(name.c_str(), to.c_str()) != 0))
                return errno;
        } else {
            ::unlink(name.c_str());
        }
        name = to;
        return 0;
    }

    // Gives the complete file a new name that nothing has, made by `makeName`.
    template <typename MakeName> int LinkUnique(MakeName makeName) {
        for (int tries = 0;; ++tries) {
            const int error = LinkAs(makeName());
            if (error != EEXIST || tries == 100)
                return error;
        }
    }

    // Closes the file; answers 0 or the errno of the failure.
    int Close() {
        const int closed = ::close(fd);
        fd = -1;
        return closed == 0 ? 0 : errno;
    }

    // The file is no longer wanted: closed, and removed when it has a name.
    void Discard() {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
        if (!name.empty())
            ::unlink(name.c_str());
        name.clear();
    }

    // The file now stands under its name for good.
    void Keep() { name.clear(); }
};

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
    NewFile file(folder, target);
    if (const int error = file.Open())
        return Failed(ReplaceResult::CannotCreate, error, true);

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
    if (existing && ::fstat(file.fd, &made) == 0 &&
        (made.st_uid != existing->st_uid || made.st_gid != existing->st_gid) &&
        ::fchown(file.fd, existing->st_uid, existing->st_gid) != 0) {
        Attempt attempt = Failed(ReplaceResult::WriteFailed, errno);
        attempt.ownerRefused = attempt.error == EPERM;
        return attempt;
    }
    if (::fchmod(file.fd, wanted) != 0 || !WriteAll(file.fd, data) || ::fsync(file.fd) != 0)
        return Failed(ReplaceResult::WriteFailed, errno);
    // An unnamed file needs a name to be renamed over the target.
    if (file.name.empty()) {
        if (const int error =
                file.LinkUnique([&] { return NewFileName(folder, target, UniqueLetters()); }))
            return Failed(ReplaceResult::WriteFailed, error);
    }
    if (const int error = file.Close())
        return Failed(ReplaceResult::WriteFailed, error);
    if (std::rename(file.name.c_str(), target.c_str()) != 0)
        return Failed(ReplaceResult::WriteFailed, errno);
    file.Keep();
    SyncFolder(folder);
    return {};
}

// A copy of the old bytes beside the target, complete and on the disk under its name (a safe
// copy's) before the target is touched. Answers 0 or the errno of the failure; `created` tells
// whether the file could be made at all.
int WriteSafeCopy(const fs::path& target, const fs::path& folder, std::string_view old,
                  mode_t targetMode, std::string& copy, bool& created) {
    NewFile file(folder, target);
    created = false;
    if (const int error = file.Open())
        return error;
    created = true;
    // Whoever may read the file may read what it held.
    if (::fchmod(file.fd, (targetMode & 0666) | S_IRUSR | S_IWUSR) != 0 ||
        !WriteAll(file.fd, old) || ::fsync(file.fd) != 0)
        return errno != 0 ? errno : EIO;
    if (const int error = file.LinkUnique([&] { return SafeCopyName(folder, target); }))
        return error;
    copy = file.name;
    if (const int error = file.Close()) {
        file.Discard();
        return error;
    }
    file.Keep();
    SyncFolder(folder);
    return 0;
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
    struct stat st {};
    if (read && ::fstat(fd, &st) != 0)
        read = false;
    if (!read) {
        const int error = errno;
        ::close(fd);
        return Failed(ReplaceResult::CannotCreate, error);
    }
    std::string copy;
    bool created = false;
    if (const int error = WriteSafeCopy(target, folder, old, st.st_mode, copy, created)) {
        ::close(fd);
        return created ? Failed(ReplaceResult::WriteFailed, error)
                       : Failed(ReplaceResult::CannotCreate, error, true);
    }

    Attempt attempt;
    if (!OverwriteMarked(fd, data)) {
        attempt = Failed(ReplaceResult::WriteFailed, errno);
        if (!OverwriteMarked(fd, old))
            attempt.kept = copy;
    } else if (mode) {
        // A mode this user may not set leaves the file's own: the contents are what matter.
        if ((st.st_mode & 07777) != *mode)
            (void)::fchmod(fd, *mode);
    }
    // The file was flushed: what a close could still report was reported by the flush.
    ::close(fd);
    // The copy's removal is left to the system's own pace: should a crash bring it back, the
    // next open offers it, and the file is whole either way.
    if (attempt.kept.empty())
        ::unlink(copy.c_str());
    return attempt;
}

bool IsSafeCopyOf(std::string_view entry, std::string_view fileName) {
    if (entry.size() != fileName.size() + 2 + kUniqueLength || entry.front() != '.' ||
        entry.substr(1, fileName.size()) != fileName || entry[fileName.size() + 1] != '.')
        return false;
    const std::string_view letters = entry.substr(fileName.size() + 2);
    return letters.find_first_not_of(kUniqueLetters) == std::string_view::npos;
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

std::vector<fs::path> LeftSafeCopies(const std::string& path) {
    const fs::path target = FileBehindLinks(path);
    std::vector<fs::path> copies;
    if (target.empty() || !target.has_filename())
        return copies;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string fileName = target.filename().string();
    std::vector<std::pair<struct timespec, fs::path>> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        struct stat st {};
        if (IsSafeCopyOf(entry, fileName) && ::lstat(it->path().c_str(), &st) == 0 &&
            S_ISREG(st.st_mode))
            found.emplace_back(st.st_mtim, it->path());
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec > b.first.tv_sec
                                                : a.first.tv_nsec > b.first.tv_nsec;
    });
    for (auto& [time, copy] : found)
        copies.push_back(std::move(copy));
    return copies;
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
