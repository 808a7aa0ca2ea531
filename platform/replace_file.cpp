#include "platform/replace_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <new>
#include <random>
#include <string>
#include <sys/file.h>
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

// The names of this program's own files beside a target: ".<name>.XXXXXX.velmora-old" for a
// safe copy of the old bytes, ".<name>.XXXXXX.velmora-new" for a new file on its way to the
// target's name. No other program makes names that end so (a copy tool's temporary is
// ".<name>.XXXXXX"), and a copy carries a mark inside as well.
constexpr std::string_view kCopyEnd = ".velmora-old";
constexpr std::string_view kNewEnd = ".velmora-new";
static_assert(kCopyEnd.size() == kNewEnd.size());

// The part of the target's name that those names carry: all of it, or as much as leaves them
// within the longest name a folder entry may have (cut where a UTF-8 character begins).
std::string NamePart(const std::string& fileName) {
    const std::size_t room = NAME_MAX - (2 + kUniqueLength + kCopyEnd.size());
    if (fileName.size() <= room)
        return fileName;
    std::size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(fileName[cut]) & 0xC0) == 0x80)
        --cut;
    return fileName.substr(0, cut);
}

std::string OwnName(const fs::path& folder, const fs::path& target, std::string_view letters,
                    std::string_view end) {
    return (folder / ("." + NamePart(target.filename().string()) + "." + std::string(letters) +
                      std::string(end)))
        .string();
}

// Whether `entry` is a name OwnName makes with `end`, for any target's name part when `part` is
// empty.
bool IsOwnName(std::string_view entry, std::string_view end, std::string_view part) {
    const std::size_t fixed = 2 + kUniqueLength + end.size();
    if (entry.size() <= fixed || entry.front() != '.' ||
        entry.substr(entry.size() - end.size()) != end)
        return false;
    entry.remove_suffix(end.size());
    const std::string_view letters = entry.substr(entry.size() - kUniqueLength);
    if (letters.find_first_not_of(kUniqueLetters) != std::string_view::npos)
        return false;
    entry.remove_suffix(kUniqueLength);
    if (entry.back() != '.')
        return false;
    const std::string_view name = entry.substr(1, entry.size() - 2);
    return part.empty() || name == part;
}

// A fingerprint of the bytes a save writes, so that a copy can tell whether its save finished
// also for a file whose own first byte is a NUL. Eight bytes a step: the in-place save hashes
// everything it writes.
std::uint64_t Fingerprint(std::string_view data) {
    constexpr std::uint64_t kMultiplier = 0xff51afd7ed558ccdULL;
    std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ data.size();
    std::size_t i = 0;
    for (; i + 8 <= data.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data.data() + i, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 32;
    }
    std::uint64_t tail = 0;
    if (i < data.size())
        std::memcpy(&tail, data.data() + i, data.size() - i);
    hash = (hash ^ tail) * kMultiplier;
    return hash ^ (hash >> 29);
}

// A safe copy begins with a line that no text file and no other program's file begins with:
// the mark, then the device and inode of the file it belongs to, the size of the old bytes
// that follow the line, the size and fingerprint of what the save writes, and when it began.
constexpr std::string_view kCopyMark{"\0velmora safe copy 1", 21};

struct CopyHeader {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
    std::uint64_t newPrint = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};

std::string CopyHeaderLine(const CopyHeader& h) {
    std::string line(kCopyMark);
    char number[24];
    const auto put = [&](std::uint64_t value, int base) {
        const auto end = std::to_chars(number, number + sizeof number, value, base).ptr;
        line += ' ';
        line.append(number, end);
    };
    put(h.device, 10);
    put(h.inode, 10);
    put(h.oldSize, 10);
    put(h.newSize, 10);
    put(h.newPrint, 16);
    put(static_cast<std::uint64_t>(h.seconds), 10);
    put(static_cast<std::uint64_t>(h.nanoseconds), 10);
    line += '\n';
    return line;
}

// The header of the bytes a copy begins with; the line's length goes to `length`.
std::optional<CopyHeader> ParseCopyHeader(std::string_view bytes, std::size_t& length) {
    if (bytes.substr(0, kCopyMark.size()) != kCopyMark)
        return std::nullopt;
    const std::size_t end = bytes.find('\n');
    if (end == std::string_view::npos)
        return std::nullopt;
    const char* at = bytes.data() + kCopyMark.size();
    const char* stop = bytes.data() + end;
    CopyHeader h;
    std::uint64_t seconds = 0;
    std::uint64_t nanoseconds = 0;
    const std::pair<std::uint64_t*, int> fields[] = {
        {&h.device, 10},   {&h.inode, 10}, {&h.oldSize, 10},  {&h.newSize, 10},
        {&h.newPrint, 16}, {&seconds, 10}, {&nanoseconds, 10}};
    for (const auto& [value, base] : fields) {
        if (at == stop || *at != ' ')
            return std::nullopt;
        const auto read = std::from_chars(at + 1, stop, *value, base);
        if (read.ec != std::errc() || read.ptr == at + 1)
            return std::nullopt;
        at = read.ptr;
    }
    if (at != stop)
        return std::nullopt;
    h.seconds = static_cast<std::int64_t>(seconds);
    h.nanoseconds = static_cast<std::int64_t>(nanoseconds);
    length = end + 1;
    return h;
}

// A file being written beside the target. It has no name while the system allows that
// (O_TMPFILE), so a crash before it is complete leaves nothing behind.
struct NewFile {
    int fd = -1;
    std::string name; // empty while it has none
    fs::path folder;
    fs::path target;

    std::string_view end; // which of the program's own files it is

    NewFile(const fs::path& inFolder, const fs::path& forTarget, std::string_view kind)
        : folder(inFolder), target(forTarget), end(kind) {}
    ~NewFile() { Discard(); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Answers 0 or the errno of the failure. The file is locked while this save holds it, so
    // that an open meanwhile takes it for neither a copy left behind nor a leftover.
    int Open() {
        // A named file descriptor of /proc links an unnamed file into its folder.
        static const bool unnamedFiles = ::access("/proc/self/fd", X_OK) == 0;
        if (unnamedFiles) {
            fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
            if (fd >= 0) {
                (void)::flock(fd, LOCK_EX | LOCK_NB);
                return 0;
            }
            // Only a file system without unnamed files is worth the named way.
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        name = OwnName(folder, target, "XXXXXX", end); // for mkostemps
        fd = ::mkostemps(name.data(), static_cast<int>(end.size()), O_CLOEXEC);
        if (fd < 0) {
            name.clear();
            return errno;
        }
        (void)::flock(fd, LOCK_EX | LOCK_NB);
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

    // The file is no longer wanted: removed when it has a name, then closed (which lets its
    // lock go only once nobody can find it).
    void Discard() {
        if (!name.empty())
            ::unlink(name.c_str());
        name.clear();
        if (fd >= 0)
            ::close(fd);
        fd = -1;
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

// Whether a failed change of a file's mode or owner says the file system keeps none (a FAT
// volume through a user-space driver answers so), rather than that this user may not.
bool KeepsNoModes(int error) {
    return error == ENOSYS || error == EOPNOTSUPP || error == EPERM;
}

// Gives the open file the mode `wanted` unless it has it already; a file system that keeps no
// modes leaves the file its own, as it does every file. Answers 0 or the errno of the failure.
int SetMode(int fd, mode_t wanted) {
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (st.st_mode & 07777) == wanted)
        return 0;
    if (::fchmod(fd, wanted) == 0 || KeepsNoModes(errno))
        return 0;
    return errno;
}

// A new file beside the target, given the target's owner, group and mode, renamed over it.
Attempt WriteBeside(const fs::path& target, const fs::path& folder, std::string_view data,
                    const struct stat* existing, std::optional<mode_t> mode) {
    NewFile file(folder, target, kNewEnd);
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
        ::fchown(file.fd, existing->st_uid, existing->st_gid) != 0 && errno != ENOSYS &&
        errno != EOPNOTSUPP) {
        // EPERM: this user may not give the file that owner, so it is written in place.
        Attempt attempt = Failed(ReplaceResult::WriteFailed, errno);
        attempt.ownerRefused = attempt.error == EPERM;
        return attempt;
    }
    if (const int error = SetMode(file.fd, wanted))
        return Failed(ReplaceResult::WriteFailed, error);
    if (!WriteAll(file.fd, data) || ::fsync(file.fd) != 0)
        return Failed(ReplaceResult::WriteFailed, errno);
    // An unnamed file needs a name to be renamed over the target.
    if (file.name.empty()) {
        if (const int error =
                file.LinkUnique([&] { return OwnName(folder, target, UniqueLetters(), kNewEnd); }))
            return Failed(ReplaceResult::WriteFailed, error);
    }
    if (std::rename(file.name.c_str(), target.c_str()) != 0)
        return Failed(ReplaceResult::WriteFailed, errno);
    file.Keep();
    // Flushed already: what a close could still report was reported by the flush.
    file.Close();
    SyncFolder(folder);
    return {};
}

// A copy of the old bytes beside the target, complete and on the disk under its name (a safe
// copy's) before the target is touched. It stays open and locked in `file` until the save is
// over. Answers 0 or the errno of the failure; `created` tells whether the file could be made
// at all.
int WriteSafeCopy(NewFile& file, std::string_view old, const struct stat& target,
                  std::string_view data, bool& created) {
    created = false;
    if (const int error = file.Open())
        return error;
    created = true;
    CopyHeader header;
    header.device = target.st_dev;
    header.inode = target.st_ino;
    header.oldSize = old.size();
    header.newSize = data.size();
    header.newPrint = Fingerprint(data);
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    header.seconds = now.tv_sec;
    header.nanoseconds = now.tv_nsec;
    // Whoever may read the file may read what it held.
    if (const int error = SetMode(file.fd, (target.st_mode & 0666) | S_IRUSR | S_IWUSR))
        return error;
    if (!WriteAll(file.fd, CopyHeaderLine(header)) || !WriteAll(file.fd, old) ||
        ::fsync(file.fd) != 0)
        return errno != 0 ? errno : EIO;
    if (const int error = file.LinkUnique(
            [&] { return OwnName(file.folder, file.target, UniqueLetters(), kCopyEnd); }))
        return error;
    SyncFolder(file.folder);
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
    NewFile copy(folder, target, kCopyEnd);
    bool created = false;
    if (const int error = WriteSafeCopy(copy, old, st, data, created)) {
        ::close(fd);
        return created ? Failed(ReplaceResult::WriteFailed, error)
                       : Failed(ReplaceResult::CannotCreate, error, true);
    }

    Attempt attempt;
    if (!OverwriteMarked(fd, data)) {
        attempt = Failed(ReplaceResult::WriteFailed, errno);
        if (!OverwriteMarked(fd, old)) {
            attempt.kept = copy.name;
            copy.Keep();
        }
    } else if (mode) {
        // A mode this user may not set leaves the file's own: the contents are what matter.
        if ((st.st_mode & 07777) != *mode)
            (void)::fchmod(fd, *mode);
    }
    // The file was flushed: what a close could still report was reported by the flush.
    ::close(fd);
    // The copy goes (unless it is all that holds the old bytes), at the system's own pace:
    // should a crash bring it back, the file is whole and the next open removes it.
    return attempt;
}

// The whole of an open file, read from its start.
bool ReadFrom(int fd, std::string& out) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && ReadAll(fd, out);
}

// A file this program made beside a target, open and locked for the look at it. Not open when
// a save holds it now (or it cannot be opened or is not a plain file).
struct OwnFile {
    int fd = -1;
    explicit OwnFile(const fs::path& path) {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                        (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK))) {
            ::close(fd);
            fd = -1;
        }
    }
    ~OwnFile() {
        if (fd >= 0)
            ::close(fd);
    }
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;
};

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

std::vector<LeftCopy> TidyLeftSaves(const std::string& path) {
    std::vector<LeftCopy> left;
    const fs::path target = FileBehindLinks(path);
    struct stat file {};
    if (target.empty() || !target.has_filename() || ::stat(target.c_str(), &file) != 0 ||
        !S_ISREG(file.st_mode))
        return left;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string part = NamePart(target.filename().string());
    // What the file holds, read once and only when a copy of it is found.
    std::optional<std::string> now;
    const auto holds = [&]() -> const std::string* {
        if (!now) {
            now.emplace();
            const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
            const bool read = fd >= 0 && ReadAll(fd, *now);
            if (fd >= 0)
                ::close(fd);
            if (!read)
                now.reset();
        }
        return now ? &*now : nullptr;
    };
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (IsOwnName(entry, kNewEnd, part)) {
            // A new file whose rename never came: the save was not told done, and the file
            // holds what it held before.
            if (const OwnFile own(it->path()); own.fd >= 0)
                ::unlink(it->path().c_str());
            continue;
        }
        if (!IsOwnName(entry, kCopyEnd, {}))
            continue;
        const OwnFile own(it->path());
        if (own.fd < 0)
            continue;
        std::string bytes;
        if (!ReadFrom(own.fd, bytes))
            continue;
        std::size_t length = 0;
        const std::optional<CopyHeader> header = ParseCopyHeader(bytes, length);
        if (!header) {
            if (bytes.empty()) // a copy cut off before its first byte: nothing of anybody's
                ::unlink(it->path().c_str());
            continue;
        }
        // A copy lies in a folder of its file, on its file system, whose number may change
        // from one mount to the next: the inode tells the file.
        if (header->inode != static_cast<std::uint64_t>(file.st_ino))
            continue; // another file's
        const std::string_view old = std::string_view(bytes).substr(length);
        const std::string* current = holds();
        if (!current)
            continue; // what cannot be compared is not removed
        // A copy cut off before it was complete was made before the file was touched; one that
        // holds what the file holds, or whose save wrote what it holds, is of no more use; and
        // a file that reads whole (no NUL first) was written since by somebody else.
        const bool unfinished =
            old.size() == header->oldSize && *current != old &&
            !(current->size() == header->newSize && Fingerprint(*current) == header->newPrint) &&
            !current->empty() && current->front() == '\0';
        if (!unfinished) {
            ::unlink(it->path().c_str());
            continue;
        }
        LeftCopy copy;
        copy.path = it->path();
        copy.began.tv_sec = static_cast<time_t>(header->seconds);
        copy.began.tv_nsec = static_cast<long>(header->nanoseconds);
        copy.old.assign(old);
        left.push_back(std::move(copy));
    }
    std::sort(left.begin(), left.end(), [](const LeftCopy& a, const LeftCopy& b) {
        return a.began.tv_sec != b.began.tv_sec ? a.began.tv_sec > b.began.tv_sec
                                                : a.began.tv_nsec > b.began.tv_nsec;
    });
    return left;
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
    // What refused: the folder when no file could be made in it; through a link, the file
    // behind it, since the link's name would point the user at the wrong place.
    if (attempt.inFolder) {
        std::error_code ec;
        const fs::path here = folder == "." ? fs::current_path(ec) : folder;
        outcome.where = (ec ? folder : here).string();
    } else if (!target.empty() && target != fs::path(path)) {
        outcome.where = target.string();
    }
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
