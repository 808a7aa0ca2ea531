#include "platform/replace_file.h"

#include "platform/file_handle.h"
#include "platform/file_lock.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <type_traits>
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

// The names of this program's own files beside a target: ".<name>.XXXXXX.velmora-old" for a
// safe copy of the old bytes, ".<name>.XXXXXX.velmora-new" for a new file on its way to the
// target's name. No other program makes names that end so (a copy tool's temporary is
// ".<name>.XXXXXX"), and a copy carries a mark inside as well.
constexpr std::string_view kCopyEnd = ".velmora-old";
constexpr std::string_view kNewEnd = ".velmora-new";
static_assert(kCopyEnd.size() == kNewEnd.size());

// The part of the target's name that those names carry: all of it, or as much as leaves them
// within the longest name a folder entry may have (cut where a UTF-8 character begins).
constexpr std::size_t kPartRoom = NAME_MAX - (2 + kUniqueLength + kCopyEnd.size());

std::string NamePart(const std::string& fileName) {
    if (fileName.size() <= kPartRoom)
        return fileName;
    std::size_t cut = kPartRoom;
    while (cut > 1 && (static_cast<unsigned char>(fileName[cut]) & 0xC0) == 0x80)
        --cut;
    return fileName.substr(0, cut);
}

// The letters of the name of one of this program's own files: drawn from the file's inode and
// the try, so that the name itself tells the file for the program's own. A file that merely has
// such a name (a user's, or a copy of one of ours that a tool made) has another inode and is
// left alone.
constexpr int kNameTries = 100;

std::string OwnLetters(std::uint64_t inode, int attempt) {
    std::uint64_t x = inode * 0x9e3779b97f4a7c15ULL + static_cast<std::uint64_t>(attempt) + 1;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    x ^= x >> 31;
    std::string letters(kUniqueLength, 'X');
    for (char& c : letters) {
        c = kUniqueLetters[x % kUniqueLetters.size()];
        x /= kUniqueLetters.size();
    }
    return letters;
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

// Calls `each(dir, entry)` for the entries of `folder` in the order the folder lists them, `dir`
// the folder open, until `each` answers false. The folder is read in large blocks and each entry
// is handed over where it lies, before anything is made of it: a look through thousands of names
// costs a test of each.
template <typename Each> void ForEachEntry(const fs::path& folder, Each&& each) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0)
        return;
    constexpr std::size_t kListing = 65536;
    const auto listing = std::make_unique_for_overwrite<char[]>(kListing);
    for (bool more = true; more;) {
        const ssize_t got = ::getdents64(dir, listing.get(), kListing);
        if (got <= 0)
            break;
        for (std::size_t at = 0; more && at < static_cast<std::size_t>(got);) {
            const auto* entry = reinterpret_cast<const struct dirent64*>(listing.get() + at);
            at += entry->d_reclen;
            more = each(dir, *entry);
        }
    }
    ::close(dir);
}

// Calls `each(dir, name, end)` for every entry of `folder` that has a name the program gives its
// own files (`end` kCopyEnd for a copy's, kNewEnd for a new file's) and may be a plain file, `dir`
// the folder open, until `each` answers false. Most entries cost a look at their first letter.
template <typename Each> void ForEachOwnName(const fs::path& folder, Each&& each) {
    ForEachEntry(folder, [&](int dir, const struct dirent64& entry) {
        if (entry.d_name[0] != '.' || (entry.d_type != DT_REG && entry.d_type != DT_UNKNOWN))
            return true;
        const std::string_view name(entry.d_name);
        for (const std::string_view end : {kCopyEnd, kNewEnd})
            if (IsOwnName(name, end, {}))
                return each(dir, static_cast<const char*>(entry.d_name), end);
        return true;
    });
}

// Calls `each(dir, name)` for every entry of `folder` that has a name the program gives its
// copies and may be a plain file, `dir` the folder open; an `each` that answers a bool ends the
// listing with false.
template <typename Each> void ForEachCopyName(const fs::path& folder, Each&& each) {
    ForEachOwnName(folder, [&](int dir, const char* name, std::string_view end) {
        if (end != kCopyEnd)
            return true;
        if constexpr (std::is_void_v<decltype(each(dir, name))>) {
            each(dir, name);
            return true;
        } else {
            return static_cast<bool>(each(dir, name));
        }
    });
}

// Whether `entry`, one of OwnName's names, is the name this program gave the file with inode
// `inode`.
bool NamedForInode(std::string_view entry, std::string_view end, std::uint64_t inode) {
    const std::string_view letters =
        entry.substr(entry.size() - end.size() - kUniqueLength, kUniqueLength);
    for (int attempt = 0; attempt <= kNameTries; ++attempt)
        if (OwnLetters(inode, attempt) == letters)
            return true;
    return false;
}

// The target's name part of one of OwnName's names.
std::string_view NamePartOf(std::string_view entry, std::string_view end) {
    return entry.substr(1, entry.size() - end.size() - kUniqueLength - 2);
}

// A fingerprint of the bytes a save writes, so that a copy can tell whether its save finished
// also for a file whose own first byte is a NUL. Eight bytes a step: the in-place save hashes
// everything it writes. Copies on the disk keep fingerprints: the value never changes.
constexpr std::uint64_t kPrintMultiplier = 0xff51afd7ed558ccdULL;

std::uint64_t PrintStart(std::uint64_t size) {
    return 0x9e3779b97f4a7c15ULL ^ size;
}

// Folds the `words` eight-byte steps at `at` into `hash`, two a turn of the loop: the save hashes
// megabytes, and the loop's own counting is then a smaller part of the work.
[[gnu::always_inline]] inline std::uint64_t FoldWords(std::uint64_t hash, const char* at,
                                                      std::size_t words) {
    const auto fold = [&hash](const char* from) {
        std::uint64_t word;
        std::memcpy(&word, from, 8);
        hash = (hash ^ word) * kPrintMultiplier;
        hash ^= hash >> 32;
    };
    const char* const end = at + words * 8;
    for (; end - at >= 16; at += 16) {
        fold(at);
        fold(at + 8);
    }
    if (at != end)
        fold(at);
    return hash;
}

// The end of a fingerprint: the last bytes, fewer than a step, as one word.
std::uint64_t PrintEnd(std::uint64_t hash, std::uint64_t tail) {
    hash = (hash ^ tail) * kPrintMultiplier;
    return hash ^ (hash >> 29);
}

std::uint64_t Fingerprint(std::string_view data) {
    const std::size_t words = data.size() / 8;
    const std::uint64_t hash = FoldWords(PrintStart(data.size()), data.data(), words);
    std::uint64_t tail = 0;
    if (data.size() > words * 8)
        std::memcpy(&tail, data.data() + words * 8, data.size() - words * 8);
    return PrintEnd(hash, tail);
}

// A safe copy begins with a line that no text file and no other program's file begins with:
// the mark, then the device and inode of the file it belongs to, the size of the old bytes
// that follow the line, the size and fingerprint of what the save writes, when it began, and,
// where the file system keeps one, when the file was made (copies made before that was kept
// end after the save's time).
constexpr std::string_view kCopyMark{"\0velmora safe copy 1", 21};

// When a file was made, where its file system keeps that: it tells the file from one made later
// that got the inode number it freed.
struct FileBirth {
    bool known = false;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    bool operator==(const FileBirth&) const = default;
};

FileBirth BirthOf(int dir, const char* path, int flags) {
    struct statx sx {};
    FileBirth birth;
    if (::statx(dir, path, flags, STATX_INO | STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME) != 0) {
        birth.known = true;
        birth.seconds = sx.stx_btime.tv_sec;
        birth.nanoseconds = sx.stx_btime.tv_nsec;
    }
    return birth;
}

// The birth of an open file, or of the file a path names (its links followed).
FileBirth BirthOf(int fd) {
    return BirthOf(fd, "", AT_EMPTY_PATH);
}
FileBirth BirthOf(const fs::path& path) {
    return BirthOf(AT_FDCWD, path.c_str(), 0);
}

struct CopyHeader {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t oldSize = 0;
    std::uint64_t newSize = 0;
    std::uint64_t newPrint = 0;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
    FileBirth birth; // of the file it belongs to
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
    if (h.birth.known) {
        put(static_cast<std::uint64_t>(h.birth.seconds), 10);
        put(static_cast<std::uint64_t>(h.birth.nanoseconds), 10);
    }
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
    if (at != stop) {
        std::uint64_t bornSeconds = 0;
        std::uint64_t bornNanoseconds = 0;
        for (std::uint64_t* value : {&bornSeconds, &bornNanoseconds}) {
            if (at == stop || *at != ' ')
                return std::nullopt;
            const auto read = std::from_chars(at + 1, stop, *value);
            if (read.ec != std::errc() || read.ptr == at + 1)
                return std::nullopt;
            at = read.ptr;
        }
        if (at != stop)
            return std::nullopt;
        h.birth.known = true;
        h.birth.seconds = static_cast<std::int64_t>(bornSeconds);
        h.birth.nanoseconds = static_cast<std::int64_t>(bornNanoseconds);
    }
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
        // At once under the name its inode gives it, by which a look tells it for the program's.
        return LinkOwn();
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

    // Gives the file the first of the names its inode gives it (OwnLetters) that nothing has,
    // unless it has one of them already.
    int LinkOwn() {
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return errno;
        const std::uint64_t inode = st.st_ino;
        if (!name.empty() && NamedForInode(fs::path(name).filename().string(), end, inode))
            return 0;
        for (int attempt = 0;; ++attempt) {
            const int error = LinkAs(OwnName(folder, target, OwnLetters(inode, attempt), end));
            if (error != EEXIST || attempt == kNameTries)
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
    bool nameTaken = false;    // a file that may not be replaced got the target's name meanwhile
    bool changed = false;      // the file replaced changed while the new one was written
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

// Whether a look at a file found it as an earlier one did: the same file, with the same mode,
// owner, size and times (a file made read-only, or another put in its place, is not).
bool Unchanged(const struct stat& now, const struct stat& then) {
    return now.st_dev == then.st_dev && now.st_ino == then.st_ino && now.st_mode == then.st_mode &&
           now.st_uid == then.st_uid && now.st_gid == then.st_gid && now.st_size == then.st_size &&
           now.st_mtim.tv_sec == then.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == then.st_mtim.tv_nsec &&
           now.st_ctim.tv_sec == then.st_ctim.tv_sec && now.st_ctim.tv_nsec == then.st_ctim.tv_nsec;
}

// What stands at a path (its links followed) as a save's look found it: what the last look
// before the write compares with. It is taken no later than the look that decides the write
// (the refusal of a file made read-only, the question whether a file there is the one agreed
// to): a file changed between that look and the write is then never taken for the one decided on.
struct Looked {
    bool exists = false;
    struct stat st {};
};

Looked LookAt(const std::string& path) {
    Looked looked;
    const fs::path target = FileBehindLinks(path);
    looked.exists = !target.empty() && ::stat(target.c_str(), &looked.st) == 0;
    return looked;
}

// A new file beside the target, given the target's owner, group and mode, renamed over it; with
// `noReplace`, given the target's name only while nothing has it (nameTaken otherwise); with
// `lastLook`, renamed over it only while it is still as `existing` found it (changed otherwise).
Attempt WriteBeside(const fs::path& target, const fs::path& folder, std::string_view data,
                    const struct stat* existing, std::optional<mode_t> mode, bool noReplace,
                    bool lastLook) {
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
    if (noReplace) {
        // A link, or a rename that replaces nothing: a file another program made at the name
        // since it was looked at stays, and the new file goes.
        if (const int error = file.LinkAs(target.string())) {
            Attempt attempt = Failed(ReplaceResult::WriteFailed, error);
            attempt.nameTaken = error == EEXIST;
            return attempt;
        }
    } else {
        // The last look before the name goes over: the file the save decided to replace, as it
        // was then. One that another program made read-only, or put another file in place of,
        // while the new file was written is looked at again as after an answer (the new file
        // goes): it is refused or asked about as it stands now. One removed meanwhile is no
        // trouble: the name then replaces nothing.
        if (existing && lastLook) {
            struct stat now {};
            if (::stat(target.c_str(), &now) == 0 && !Unchanged(now, *existing)) {
                Attempt attempt = Failed(ReplaceResult::WriteFailed, EAGAIN);
                attempt.changed = true;
                return attempt;
            }
        }
        // An unnamed file needs a name to be renamed over the target.
        if (file.name.empty()) {
            if (const int error = file.LinkOwn())
                return Failed(ReplaceResult::WriteFailed, error);
        }
        if (std::rename(file.name.c_str(), target.c_str()) != 0)
            return Failed(ReplaceResult::WriteFailed, errno);
    }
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
                  const FileBirth& born, std::string_view data, bool& created) {
    created = false;
    if (const int error = file.Open())
        return error;
    created = true;
    CopyHeader header;
    header.device = target.st_dev;
    header.inode = target.st_ino;
    header.birth = born;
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
    if (const int error = file.LinkOwn())
        return error;
    SyncFolder(file.folder);
    return 0;
}

// What the look beside a file found, and the copies of it whose marks could be read: those that
// go once the file reads whole.
struct Beside {
    SaveLook look;
    std::vector<fs::path> copies;
};

// The look beside the file `target`, open as `fd` (-1 when it could not be opened: then only
// what saves left of their own goes) with the status `file`; whoever calls it holds the file.
Beside LookBeside(const fs::path& target, int fd, const struct stat& file);

// The target written where it is, for a file that must stay the same file. Its old contents are
// copied beside it first, so a crash part way leaves them on the disk; a failed write puts the
// file's bytes back, and the copy goes once the file holds either whole.
// A file that a save cut off part way left (one that begins so, with copies of it beside it that
// do not prove it whole) holds no old contents: the newest copy that holds them stays their one
// source. A copy made now keeps those (none when they are what is written, as when they are put
// back, or when no copy holds them), and once the file holds the new bytes whole every copy of
// it goes, the older ones first. With `lastLook`, the file is written only while it is still as
// that look found it (changed otherwise, nothing written): it is looked at once open.
Attempt WriteInPlace(const fs::path& target, const fs::path& folder, std::string_view data,
                     std::optional<mode_t> mode, const struct stat* lastLook) {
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
    if (lastLook && !Unchanged(st, *lastLook)) {
        ::close(fd);
        Attempt attempt = Failed(ReplaceResult::WriteFailed, EAGAIN);
        attempt.changed = true;
        return attempt;
    }
    // Only a file that begins as a save under way leaves it costs a look: the save holds it.
    // With no copy of it beside, nothing tells its bytes from contents that begin so (an image
    // may): they are kept.
    std::optional<Beside> cutOff;
    if (BeginsAsSaveUnderWay(old)) {
        cutOff = LookBeside(target, fd, st);
        if (!cutOff->look.cutOff || (cutOff->copies.empty() && cutOff->look.kept.empty()))
            cutOff.reset();
    }
    const std::string* keep = &old;
    if (cutOff)
        keep = cutOff->look.left.empty() ? nullptr : &cutOff->look.left.front().old;
    NewFile copy(folder, target, kCopyEnd);
    if (keep && !(cutOff && *keep == data)) {
        bool created = false;
        if (const int error = WriteSafeCopy(copy, *keep, st, BirthOf(fd), data, created)) {
            ::close(fd);
            return created ? Failed(ReplaceResult::WriteFailed, error)
                           : Failed(ReplaceResult::CannotCreate, error, true);
        }
    }

    Attempt attempt;
    if (!OverwriteMarked(fd, data)) {
        attempt = Failed(ReplaceResult::WriteFailed, errno);
        if (!OverwriteMarked(fd, old)) {
            if (!copy.name.empty()) {
                attempt.kept = copy.name;
                copy.Keep();
            } else if (keep) {
                attempt.kept = cutOff->look.left.front().path.string();
            }
        }
    } else {
        if (mode && (st.st_mode & 07777) != *mode) {
            // A mode this user may not set leaves the file's own: the contents are what matter.
            (void)::fchmod(fd, *mode);
        }
        // The file reads whole: what a cut-off save left of it is of no more use.
        if (cutOff)
            for (const fs::path& older : cutOff->copies)
                RemoveUsedCopy(older);
    }
    // The file was flushed: what a close could still report was reported by the flush.
    ::close(fd);
    // The copy goes (unless it is all that holds the old bytes), at the system's own pace:
    // should a crash bring it back, the file is whole and the next open removes it.
    return attempt;
}

// Holds the file a save replaces for the whole save, whichever of its names the save came by:
// the lock is on the file itself, so a second save of it, in this program or another, waits
// until the first has ended and never writes between its steps, and a reader waits for it
// (FileLockWait). A file system that keeps no locks saves without one.
class SaveLock {
public:
    SaveLock() = default;
    ~SaveLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;

    // Answers false when another held the file for longer than the wait. `beforeWaiting`, when
    // given, runs as the file is first found held, before the wait (FileLockWait::BeforeWaiting).
    bool Take(const fs::path& target, const std::function<void()>* beforeWaiting = nullptr) {
        Release(); // what an earlier look held: the name may lead to another file by now
        const std::string shown = target.string();
        FileLockWait wait(shown);
        wait.BeforeWaiting(beforeWaiting);
        struct NoteWait {
            const FileLockWait& of;
            bool& into;
            ~NoteWait() { into = into || of.Waited(); }
        } note{wait, waited_};
        for (;;) {
            fd_ = OpenToLock(target);
            struct stat held {};
            if (fd_ < 0 || ::fstat(fd_, &held) != 0 || !S_ISREG(held.st_mode))
                return Release(); // nothing there yet, or nothing a lock is for
            switch (wait.Take(fd_, LOCK_EX)) {
            case FileLock::None:
                return Release(); // no locks on this file system
            case FileLock::Held:
                Release();
                return false;
            case FileLock::Taken: {
                // The name may lead to another file by now: the one a save that just ended
                // renamed over it.
                struct stat named {};
                if (::stat(target.c_str(), &named) != 0 ||
                    (named.st_ino == held.st_ino && named.st_dev == held.st_dev))
                    return true;
                break;
            }
            }
            ::close(fd_);
            fd_ = -1;
        }
    }

    // Lets go of the file.
    bool Release() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
        return true;
    }

    // Whether a Take had to wait for another's hold on the file.
    bool Waited() const { return waited_; }

private:
    // An exclusive lock on a network file system (NFS) needs the file open for writing, which
    // changes nothing in it (neither truncated nor made). A file this user may not open so
    // (read-only in a folder the user may write, a running program) is held as far as a
    // descriptor for reading can hold it: everywhere but there.
    static int OpenToLock(const fs::path& target) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd >= 0 || errno == ENOENT)
            return fd;
        return ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }

    int fd_ = -1;
    bool waited_ = false;
};

// How much of a file named like a copy the look reads at first: its mark line, which is far
// shorter, so that a large file of that name costs no more than a small one.
constexpr std::size_t kHeadRoom = kCopyMarkRoom;

// Reads `size` bytes at `at`, fewer only at the file's end. Answers how many, or -1.
ssize_t ReadAt(int fd, char* to, std::size_t size, off_t at) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, to + done, size - done, at + static_cast<off_t>(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// The first bytes of an open file, as many as hold a copy's mark line.
std::string Head(int fd) {
    std::string head(kHeadRoom, '\0');
    const ssize_t n = ReadAt(fd, head.data(), head.size(), 0);
    head.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return head;
}

constexpr std::size_t kBlock = 65536; // a multiple of the fingerprint's step

// Whether `size` bytes of `a` from `aAt` on are those of `b` from `bAt` on, a block at a time.
bool SameBytes(int a, off_t aAt, int b, off_t bAt, std::uint64_t size) {
    std::string one(kBlock, '\0');
    std::string two(kBlock, '\0');
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - done));
        const off_t step = static_cast<off_t>(done);
        if (ReadAt(a, one.data(), want, aAt + step) != static_cast<ssize_t>(want) ||
            ReadAt(b, two.data(), want, bAt + step) != static_cast<ssize_t>(want) ||
            std::memcmp(one.data(), two.data(), want) != 0)
            return false;
        done += want;
    }
    return true;
}

// Fingerprint of `size` bytes of an open file from `at` on, read a block at a time; nullopt when
// fewer could be read.
std::optional<std::uint64_t> FingerprintOf(int fd, off_t at, std::uint64_t size) {
    std::uint64_t hash = PrintStart(size);
    std::string block(kBlock, '\0');
    std::uint64_t done = 0;
    std::uint64_t tail = 0;
    while (done < size) {
        const std::size_t want =
            static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - done));
        if (ReadAt(fd, block.data(), want, at + static_cast<off_t>(done)) !=
            static_cast<ssize_t>(want))
            return std::nullopt;
        const std::size_t words = want / 8;
        hash = FoldWords(hash, block.data(), words);
        if (want > words * 8) // only the last block ends part way through a step
            std::memcpy(&tail, block.data() + words * 8, want - words * 8);
        done += want;
    }
    return PrintEnd(hash, tail);
}

std::int64_t Nanoseconds(const struct timespec& t) {
    return static_cast<std::int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The file open as `fd` (`st` its status) as it is now: nullopt when its bytes cannot be read.
std::optional<FileSeen> SeenOf(int fd, const struct stat& st) {
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::optional<std::uint64_t> print = FingerprintOf(fd, 0, size);
    if (!print)
        return std::nullopt;
    return FileSeen{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    size, Nanoseconds(st.st_mtim), Nanoseconds(st.st_ctim), *print};
}

// A file this program may have made beside a target, open for the look at it. Not open when it
// cannot be opened (`error` says why). Held only once it proves to be of interest (Hold).
struct OwnFile {
    int fd = -1;
    int error = 0;
    struct stat st {};
    explicit OwnFile(const fs::path& path) : OwnFile(AT_FDCWD, path.c_str()) {}
    OwnFile(int dir, const char* name) {
        fd = ::openat(dir, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
        if (fd < 0)
            error = errno;
    }
    // Whether it is a plain file that no save holds now; it is closed otherwise.
    bool Hold() {
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || HeldBySave())) {
            ::close(fd);
            fd = -1;
        }
        return fd >= 0;
    }
    // A save holds its files exclusively. A network file system (NFS) lets only a descriptor
    // open for writing take an exclusive lock: there a shared one tells as well.
    bool HeldBySave() const {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return false;
        if (errno == EBADF && ::flock(fd, LOCK_SH | LOCK_NB) == 0)
            return false;
        return errno == EWOULDBLOCK;
    }
    OwnFile(OwnFile&& other) noexcept
        : fd(std::exchange(other.fd, -1)), error(other.error), st(other.st) {}
    ~OwnFile() {
        if (fd >= 0)
            ::close(fd);
    }
    OwnFile(const OwnFile&) = delete;
    OwnFile& operator=(const OwnFile&) = delete;
    OwnFile& operator=(OwnFile&&) = delete;
};

// A copy of the file looked at, found beside it.
struct FoundCopy {
    fs::path path;
    OwnFile file;
    CopyHeader header;
    std::size_t length = 0; // of its mark line
    bool whole = false;     // holds all of the old bytes its mark line counts
    bool sound = true;      // those are contents, not what a save cut off part way left
};

// The one rule for what a save written in place and cut off part way left. Bytes of the file
// looked at (all of it, or the old bytes a copy keeps of it), `size` of them from `at` on in
// `fd`, are whole contents when they do not begin as a save under way leaves the file
// (BeginsAsSaveUnderWay), or when they are all that one of the saves of `saves` wrote, or all
// that the file held before one of them as a sound copy keeps it. Any other bytes are what a save
// cut off part way left: never old contents to keep, nor proof that the file is whole. Nullopt
// when they cannot be read.
std::optional<bool> HoldsWhole(int fd, off_t at, std::uint64_t size,
                               const std::vector<const FoundCopy*>& saves) {
    std::string head(static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeadRoom)), '\0');
    if (ReadAt(fd, head.data(), head.size(), at) != static_cast<ssize_t>(head.size()))
        return std::nullopt;
    if (!BeginsAsSaveUnderWay(head))
        return true;
    std::optional<std::optional<std::uint64_t>> print; // read once, and only when a size fits
    for (const FoundCopy* save : saves) {
        if (size == save->header.newSize) {
            if (!print)
                print = FingerprintOf(fd, at, size);
            if (*print && **print == save->header.newPrint)
                return true;
        }
        if (save->whole && save->sound && size == save->header.oldSize &&
            SameBytes(fd, at, save->file.fd, static_cast<off_t>(save->length), size))
            return true;
    }
    return false;
}

bool Earlier(const CopyHeader& a, const CopyHeader& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.nanoseconds < b.nanoseconds;
}

// Whether a file named like a copy is named for the file looked at: by its name, or by another
// of its names in the folder.
bool BelongsBy(std::string_view entry, const std::string& part, const fs::path& folder,
               const struct stat& file) {
    const std::string_view named = NamePartOf(entry, kCopyEnd);
    if (named == part)
        return true;
    struct stat other {};
    return ::stat((folder / std::string(named)).c_str(), &other) == 0 &&
           other.st_ino == file.st_ino && other.st_dev == file.st_dev;
}

// Whether the copy named `entry`, marked `header`, was made for the file looked at (`file`, born
// `birth`, whose name carries `part`). The inode number alone does not tell it: a file made in
// the folder after the copy's file lost its names may get the number it freed. The file's birth
// tells it where both the mark and the file system keep one; otherwise the copy's name must name
// the file. A copy whose file cannot be told is not taken for its.
bool MadeFor(const CopyHeader& header, std::string_view entry, const std::string& part,
             const fs::path& folder, const struct stat& file, const FileBirth& birth) {
    if (header.inode != static_cast<std::uint64_t>(file.st_ino))
        return false;
    if (header.birth.known && birth.known)
        return header.birth == birth;
    return BelongsBy(entry, part, folder, file);
}

// Whether the file named like a copy `entry`, in the folder open as `dir`, may be a copy of the
// file looked at (`file`, born `birth`, whose name carries `part`), by what the folder tells of
// its name: only such a file is opened, its mark read and compared (MadeFor), so that a look
// beside thousands of files, copies of other files among them, costs little more than one beside
// the file alone. A copy's name carries the name of its file as it was when the copy was made. A
// name that is one of the file's may be its; one that names another file is that file's. A name
// that names nothing any more (one since removed or renamed, or a long one shortened) ties a copy
// to the file only by the file's birth, so only where the file system keeps births, and only a
// copy made after the file was: a save makes the copies of a file that is there.
bool MayBeCopyOf(int dir, std::string_view entry, const std::string& part, const struct stat& file,
                 const FileBirth& birth) {
    const std::string_view named = NamePartOf(entry, kCopyEnd);
    if (named == part)
        return true;
    struct stat other {};
    if (::fstatat(dir, std::string(named).c_str(), &other, 0) == 0) {
        if (other.st_ino == file.st_ino && other.st_dev == file.st_dev)
            return true;
        // A part as long as a shortened one may be the start of a longer name of the file.
        if (named.size() + 4 <= kPartRoom)
            return false;
    }
    if (!birth.known)
        return false;
    const FileBirth made = BirthOf(dir, std::string(entry).c_str(), AT_SYMLINK_NOFOLLOW);
    return !made.known || made.seconds > birth.seconds ||
           (made.seconds == birth.seconds && made.nanoseconds >= birth.nanoseconds);
}

Beside LookBeside(const fs::path& target, int fd, const struct stat& file) {
    Beside beside;
    SaveLook& look = beside.look;
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string part = NamePart(target.filename().string());
    const FileBirth birth = fd >= 0 ? BirthOf(fd) : BirthOf(target);
    std::vector<FoundCopy> found;
    std::vector<KeptCopy> unreadable;
    // Only the names and the types the folder's listing gives so far: most folders have no such
    // file, and the look costs them nothing.
    ForEachOwnName(folder, [&](int dir, const char* name, std::string_view end) {
        const std::string_view entry(name);
        if (end == kNewEnd) {
            // A new file whose rename never came: the save was not told done, and the file
            // holds what it held before. Only one the program named for its inode goes.
            if (NamePartOf(entry, kNewEnd) == part) {
                if (OwnFile own(dir, name);
                    own.Hold() && NamedForInode(entry, kNewEnd, own.st.st_ino))
                    ::unlinkat(dir, name, 0);
            }
            return true;
        }
        if (!MayBeCopyOf(dir, entry, part, file, birth))
            return true;
        OwnFile own(dir, name);
        if (own.fd < 0) {
            if (own.error != 0 && own.error != ELOOP && BelongsBy(entry, part, folder, file))
                unreadable.push_back(
                    {folder / name, "cannot be read: " + std::string(std::strerror(own.error))});
            return true;
        }
        const std::string head = Head(own.fd);
        std::size_t length = 0;
        const std::optional<CopyHeader> header = ParseCopyHeader(head, length);
        if (!header) {
            // A copy cut off before its first byte, under the name the program gave it: nothing
            // of anybody's.
            if (head.empty() && own.Hold() && own.st.st_size == 0 &&
                NamedForInode(entry, kCopyEnd, own.st.st_ino))
                ::unlinkat(dir, name, 0);
            return true;
        }
        // A copy lies in a folder of its file, on its file system, whose number may change
        // from one mount to the next: the inode and the birth tell the file.
        if (!MadeFor(*header, entry, part, folder, file, birth) || !own.Hold())
            return true; // another file's, one whose file cannot be told, or a save's now
        FoundCopy copy{folder / name, std::move(own), *header, length};
        copy.whole = static_cast<std::uint64_t>(copy.file.st.st_size) == length + header->oldSize;
        found.push_back(std::move(copy));
        return true;
    });
    if (fd < 0)
        return beside; // what cannot be compared is not removed

    // A copy keeps what the file held when its save began, which is whole contents unless an
    // older save of the file had been cut off then (a save before this rule copied such bytes).
    // The oldest has nothing to be told by: it is taken as kept (an image may begin with a NUL).
    std::vector<FoundCopy*> byAge;
    for (FoundCopy& copy : found)
        byAge.push_back(&copy);
    std::sort(byAge.begin(), byAge.end(),
              [](const FoundCopy* a, const FoundCopy* b) { return Earlier(a->header, b->header); });
    std::vector<const FoundCopy*> saves;
    for (FoundCopy* copy : byAge) {
        if (!saves.empty() && copy->whole)
            copy->sound = HoldsWhole(copy->file.fd, static_cast<off_t>(copy->length),
                                     copy->header.oldSize, saves)
                              .value_or(true); // unread, it is offered as it stands
        saves.push_back(copy);
        beside.copies.push_back(copy->path);
    }

    struct stat now {};
    if (::fstat(fd, &now) != 0)
        return beside;
    const std::optional<bool> holdsWhole =
        HoldsWhole(fd, 0, static_cast<std::uint64_t>(now.st_size), saves);
    if (!holdsWhole)
        return beside;
    const bool whole = *holdsWhole;
    look.cutOff = !whole;

    if (whole) {
        // A copy of a save that finished, that never changed the file, or of a file written
        // since by somebody else, is of no more use.
        for (const FoundCopy& copy : found)
            RemoveUsedCopy(copy.path);
        beside.copies.clear();
        return beside;
    }
    // Nothing of a file that is not whole goes: each copy may be all there is of its old bytes.
    for (const FoundCopy& copy : found) {
        if (!copy.sound)
            continue; // what a cut-off save left, which an older copy stands for
        if (!copy.whole) {
            look.kept.push_back({copy.path, "holds only part of what the file held before a save "
                                            "(it was cut off while it was written)"});
            continue;
        }
        LeftCopy left;
        left.path = copy.path;
        left.began.tv_sec = static_cast<time_t>(copy.header.seconds);
        left.began.tv_nsec = static_cast<long>(copy.header.nanoseconds);
        try {
            left.old.resize(static_cast<std::size_t>(copy.header.oldSize));
        } catch (const std::exception&) {
            look.kept.push_back(
                {copy.path, "is too large to be read: " + std::string(std::strerror(ENOMEM))});
            continue;
        }
        if (ReadAt(copy.file.fd, left.old.data(), left.old.size(),
                   static_cast<off_t>(copy.length)) != static_cast<ssize_t>(left.old.size())) {
            look.kept.push_back({copy.path, "cannot be read: " + std::string(std::strerror(
                                                                     errno != 0 ? errno : EIO))});
            continue;
        }
        look.left.push_back(std::move(left));
    }
    for (KeptCopy& copy : unreadable)
        look.kept.push_back(std::move(copy));
    std::sort(look.left.begin(), look.left.end(), [](const LeftCopy& a, const LeftCopy& b) {
        return a.began.tv_sec != b.began.tv_sec ? a.began.tv_sec > b.began.tv_sec
                                                : a.began.tv_nsec > b.began.tv_nsec;
    });
    // Read only where there is something to put back: what a put-back may write over.
    if (!look.left.empty())
        look.seen = SeenOf(fd, now);
    return beside;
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

SaveLook LookAtLeftSaves(const std::string& path) {
    const fs::path target = FileBehindLinks(path);
    if (target.empty() || !target.has_filename())
        return {};
    // Not while a save of the file runs, which no look may take for one that did not finish:
    // the file is held as a reader holds it until the look is over.
    struct stat file {};
    const FileHandle opened = OpenRegularFile(target.string(), nullptr, &file);
    if (!opened.IsOpen()) {
        if (errno == EWOULDBLOCK) {
            SaveLook look;
            look.held = true;
            return look;
        }
        if (::stat(target.c_str(), &file) != 0 || !S_ISREG(file.st_mode))
            return {};
    }
    return LookBeside(target, opened.IsOpen() ? opened.Get() : -1, file).look;
}

std::vector<LeftCopy> TidyLeftSaves(const std::string& path) {
    return LookAtLeftSaves(path).left;
}

std::string CutOffSaveText(const std::string& path) {
    const SaveLook look = LookAtLeftSaves(path);
    std::string text = "A save of " + path +
                       " did not finish: the file holds neither what it held before that save "
                       "nor what the save wrote, so it is not opened.";
    for (const LeftCopy& copy : look.left)
        text += "\nWhat it held before is kept in " + copy.path.string() + ": open " +
                fs::path(path).filename().string() + " again to put that back.";
    for (const KeptCopy& copy : look.kept)
        text +=
            "\nWhat it held before may be in " + copy.path.string() + ", which " + copy.why + ".";
    struct stat st {};
    const fs::path target = FileBehindLinks(path);
    if (look.left.empty() && !target.empty() && ::stat(target.c_str(), &st) == 0 && st.st_nlink > 1)
        text += "\nThe file has " + std::to_string(st.st_nlink) +
                " names: what it held before may be kept beside another of them, in a file "
                "whose name ends " +
                std::string(kCopyEnd) + ". Opening that file opens what it holds.";
    else if (look.left.empty() && look.kept.empty())
        text += "\nNo copy of what it held before was found beside it.";
    return text;
}

bool BeginsAsSaveUnderWay(std::string_view bytes) {
    std::size_t length = 0;
    return !bytes.empty() && bytes.front() == kSaveUnderWay &&
           !ParseCopyHeader(bytes.substr(0, kHeadRoom), length);
}

bool MayBeCutOffSave(const std::string& path) {
    struct stat st {};
    const fs::path target = FileBehindLinks(path);
    if (!target.empty() && ::stat(target.c_str(), &st) == 0 && st.st_nlink > 1)
        return true;
    const SaveLook look = LookAtLeftSaves(path);
    return look.cutOff && (!look.left.empty() || !look.kept.empty());
}

CopiedContents OldContentsOf(std::string_view bytes, std::string_view& old) {
    std::size_t length = 0;
    const std::optional<CopyHeader> header = ParseCopyHeader(bytes.substr(0, kHeadRoom), length);
    if (!header)
        return CopiedContents::None;
    old = bytes.substr(length);
    return old.size() == header->oldSize ? CopiedContents::Whole : CopiedContents::Part;
}

std::optional<bool> BeginsWithCopyMark(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    std::string head(kHeadRoom, '\0');
    const ssize_t n = ReadAt(fd, head.data(), head.size(), 0);
    ::close(fd);
    if (n < 0)
        return std::nullopt;
    head.resize(static_cast<std::size_t>(n));
    std::size_t length = 0;
    return ParseCopyHeader(head, length).has_value();
}

bool IsSafeCopy(const std::string& path) {
    return BeginsWithCopyMark(path).value_or(false);
}

std::string CopiedFileName(const std::string& path) {
    const std::string name = fs::path(path).filename().string();
    if (!IsOwnName(name, kCopyEnd, {}))
        return name;
    return std::string(NamePartOf(name, kCopyEnd));
}

namespace {

// The mark line of the file at `path`, when it begins with one.
std::optional<CopyHeader> MarkOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    const std::string head = Head(fd);
    ::close(fd);
    std::size_t length = 0;
    return ParseCopyHeader(head, length);
}

} // namespace

std::string CopiedFilePath(const std::string& path) {
    const fs::path copy(path);
    const std::string name = copy.filename().string();
    if (!IsOwnName(name, kCopyEnd, {}))
        return {};
    const std::string part(NamePartOf(name, kCopyEnd));
    const fs::path named = copy.parent_path() / part;
    const std::optional<CopyHeader> mark = MarkOf(path);
    struct stat st {};
    if (!mark || (::stat(named.c_str(), &st) == 0 && st.st_ino == mark->inode))
        return named.string();
    // A shortened name: another entry of the folder whose name it is, and which is the file the
    // mark names. Only a name longer than the part that begins with it is looked at.
    const fs::path folder = copy.has_parent_path() ? copy.parent_path() : fs::path(".");
    std::string found;
    ForEachEntry(folder, [&](int dir, const struct dirent64& each) {
        const std::string_view entry(each.d_name);
        if (entry.size() <= part.size() || !entry.starts_with(part) ||
            NamePart(std::string(entry)) != part || ::fstatat(dir, each.d_name, &st, 0) != 0 ||
            !S_ISREG(st.st_mode) || st.st_ino != mark->inode)
            return true;
        found = (copy.parent_path() / entry).string();
        return false;
    });
    return found.empty() ? named.string() : found;
}

namespace {

// Why a safe copy at `target` is not saved over with `contents`: what it keeps, and, when the
// contents are the copy's own, the save that would put them back, unless the file it was made
// for has been saved since and holds newer contents. Other contents (another document's) are
// not what that file held: no such advice is true of them.
std::string CopyRefusal(const fs::path& target, std::string_view contents) {
    const std::optional<CopyOrigin> origin = OriginOfCopy(target.string());
    const std::string file = origin ? origin->file : CopiedFilePath(target.string());
    if (file.empty())
        return "it is a copy the program keeps of what a file held before a save, which no save "
               "writes over; save under another name";
    const std::string of = fs::path(file).filename().string();
    const std::string refusal = "it is the copy the program keeps of what " + of +
                                " held before a save, which no save writes over; save under "
                                "another name";
    if (!origin || contents.size() != origin->oldSize || Fingerprint(contents) != origin->oldPrint)
        return refusal;
    const std::string kept = refusal + " (";
    const SinceCopy since = SavedSince(*origin);
    if (since.Yes())
        return kept + of +
               " has been saved since the copy was made: what it holds now is newer "
               "than these contents)";
    if (since.CannotTell())
        return kept + "whether " + of + " has been saved since the copy was made is not known: " +
               (since.held ? "another program holds it" : "it could not be read, " + since.reason) +
               ")";
    return kept + "as " + of + " to put those contents back)";
}

// Whether the file at `target` begins as a save written in place leaves it until it is complete.
bool BeginsCutOff(const fs::path& target) {
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return false;
    // Most files begin otherwise: their first byte tells it, and only a NUL costs the mark's room.
    char first = 0;
    const bool cutOff =
        ReadAt(fd, &first, 1, 0) == 1 && first == kSaveUnderWay && BeginsAsSaveUnderWay(Head(fd));
    ::close(fd);
    return cutOff;
}

// After a save of `target` ended whole: the copies kept beside it of what the file held before
// a save, made for it before this save (`before`, born `bornBefore`) or for what stands there
// now, are of no more use, whichever of the file's names they were made for. One left would
// later offer to put its older contents back over newer ones. Copies a save holds now are left
// alone. Only names the program gives its copies are looked at, and nothing is made of any other
// entry of the folder, so that a save beside thousands of files costs little more.
void RemoveDoneCopies(const fs::path& target, const fs::path& folder, const struct stat& before,
                      const FileBirth& bornBefore) {
    struct stat now {};
    const bool replaced = ::stat(target.c_str(), &now) == 0 &&
                          (now.st_ino != before.st_ino || now.st_dev != before.st_dev);
    const FileBirth bornNow = replaced ? BirthOf(target) : bornBefore;
    const std::string part = NamePart(target.filename().string());
    ForEachCopyName(folder, [&](int dir, const char* entry) {
        // Only a file whose name may be a copy's of the file is opened, and only one whose mark
        // proves it the file's is held.
        if (!MayBeCopyOf(dir, entry, part, before, bornBefore) &&
            !(replaced && MayBeCopyOf(dir, entry, part, now, bornNow)))
            return;
        OwnFile own(dir, entry);
        if (own.fd < 0)
            return;
        std::size_t length = 0;
        const std::optional<CopyHeader> header = ParseCopyHeader(Head(own.fd), length);
        if (header &&
            (MadeFor(*header, entry, part, folder, before, bornBefore) ||
             (replaced && MadeFor(*header, entry, part, folder, now, bornNow))) &&
            own.Hold())
            RemoveUsedCopy(folder / entry);
    });
}

} // namespace

namespace {

// CopyOrigin::file of the copy `target` (its links followed) whose status is `st`.
std::string FileOfCopyAt(const fs::path& target, const struct stat& st) {
    std::string file = CopiedFilePath(target.string());
    if (!file.empty())
        return file;
    // Another name of a copy (a hard link): the name the program gave it tells the file.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    ForEachCopyName(folder, [&](int dir, const char* entry) {
        struct stat other {};
        if (::fstatat(dir, entry, &other, AT_SYMLINK_NOFOLLOW) != 0 || other.st_ino != st.st_ino ||
            other.st_dev != st.st_dev)
            return true;
        file = CopiedFilePath((folder / entry).string());
        return false;
    });
    return file;
}

} // namespace

std::string FileOfCopy(const std::string& path) {
    std::string file = CopiedFilePath(path);
    if (!file.empty())
        return file;
    const fs::path target = FileBehindLinks(path);
    struct stat st {};
    if (target.empty() || ::stat(target.c_str(), &st) != 0)
        return {};
    return FileOfCopyAt(target, st);
}

std::optional<CopyOrigin> OriginOfCopy(const std::string& path, std::string* why) {
    const auto fails = [&](std::string reason) -> std::optional<CopyOrigin> {
        if (why)
            *why = std::move(reason);
        return std::nullopt;
    };
    const fs::path target = FileBehindLinks(path);
    if (target.empty())
        return fails(std::strerror(ELOOP));
    struct stat st {};
    std::string reason;
    const FileHandle opened = OpenRegularFile(target.string(), &reason, &st);
    if (!opened.IsOpen())
        return fails(reason);
    std::size_t length = 0;
    const std::optional<CopyHeader> header = ParseCopyHeader(Head(opened.Get()), length);
    if (!header || static_cast<std::uint64_t>(st.st_size) != length + header->oldSize)
        return fails("it no longer holds all that it held");
    CopyOrigin origin;
    origin.copy = path;
    origin.oldSize = header->oldSize;
    origin.newSize = header->newSize;
    origin.newPrint = header->newPrint;
    const std::optional<std::uint64_t> oldPrint =
        FingerprintOf(opened.Get(), static_cast<off_t>(length), header->oldSize);
    if (!oldPrint)
        return fails(std::strerror(EIO));
    origin.oldPrint = *oldPrint;
    origin.file = FileOfCopyAt(target, st);
    return origin;
}

namespace {

SinceCopy CannotTellSince(std::string reason, bool held) {
    SinceCopy since;
    since.answer = SinceCopy::Answer::CannotTell;
    since.held = held;
    since.reason = std::move(reason);
    return since;
}

// Whether the file open as `fd` (`st` its status), the one `origin` was made for, has been saved
// since the copy was made: it reads whole and holds other contents than the copy.
SinceCopy SinceCopyOf(const CopyOrigin& origin, int fd, const struct stat& st) {
    if (!origin.unread.empty()) {
        // Nothing to compare the file with: contents from a copy all the same.
        SinceCopy since = CannotTellSince(origin.unread, false);
        since.copyUnread = true;
        return since;
    }
    SinceCopy since;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    bool unread = false;
    const auto holds = [&](std::uint64_t wantSize, std::uint64_t wantPrint) {
        if (size != wantSize)
            return false;
        const std::optional<std::uint64_t> print = FingerprintOf(fd, 0, size);
        unread = unread || !print;
        return print && *print == wantPrint;
    };
    // Cut off by a save: the copy's contents are what belongs there.
    const bool cutOff = BeginsAsSaveUnderWay(Head(fd)) && !holds(origin.newSize, origin.newPrint);
    const bool old = !cutOff && holds(origin.oldSize, origin.oldPrint);
    if (unread)
        return CannotTellSince(std::strerror(EIO), false);
    if (!cutOff && !old) {
        const std::optional<FileSeen> seen = SeenOf(fd, st);
        if (!seen)
            return CannotTellSince(std::strerror(EIO), false);
        since.answer = SinceCopy::Answer::Yes;
        since.seen = *seen;
    }
    return since;
}

// The file a save holds already (`target`) as it is now, for a write that may go only while it is
// still as a look found it; nullopt when it is gone or cannot be read.
std::optional<FileSeen> SeenUnderSave(const fs::path& target) {
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    const FileHandle opened(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    return SeenOf(fd, st);
}

// A file's status alone, for one whose bytes cannot be read.
FileSeen StatusSeen(const struct stat& st) {
    return FileSeen{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                    static_cast<std::uint64_t>(st.st_size), Nanoseconds(st.st_mtim),
                    Nanoseconds(st.st_ctim), 0};
}

// SeenAt of a path whose links are followed already.
std::optional<FileSeen> SeenAtTarget(const fs::path& target) {
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return errno == ENOENT || errno == ENOTDIR ? std::nullopt
                                                   : std::optional<FileSeen>(FileSeen{});
    if (!S_ISREG(st.st_mode))
        return StatusSeen(st);
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? std::nullopt : std::optional<FileSeen>(StatusSeen(st));
    const FileHandle opened(fd);
    if (::fstat(fd, &st) != 0)
        return StatusSeen(st);
    return SeenOf(fd, st).value_or(StatusSeen(st));
}

// SavedSince for a save that holds `target`, the file it writes, already: when that is the file
// `origin` was made for, it is read under that hold (a lock of the save's own would wait for it).
// Another file: no.
SinceCopy SavedSinceUnderSave(const CopyOrigin& origin, const fs::path& target) {
    if (origin.file.empty())
        return {};
    const fs::path file = FileBehindLinks(origin.file);
    if (file.empty())
        return CannotTellSince(std::strerror(ELOOP), false);
    struct stat ofFile {}, ofTarget{};
    if (::stat(file.c_str(), &ofFile) != 0 || ::stat(target.c_str(), &ofTarget) != 0 ||
        ofFile.st_ino != ofTarget.st_ino || ofFile.st_dev != ofTarget.st_dev)
        return {};
    const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return errno == ENOENT ? SinceCopy{} : CannotTellSince(std::strerror(errno), false);
    const FileHandle opened(fd);
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return CannotTellSince(std::strerror(errno), false);
    return SinceCopyOf(origin, fd, st);
}

} // namespace

std::optional<FileSeen> SeenAt(const std::string& path) {
    const fs::path target = FileBehindLinks(path);
    if (target.empty())
        return FileSeen{}; // a loop of links: something that is no file
    return SeenAtTarget(target);
}

bool SinceCopy::AgreedBy(const SinceCopy& earlier) const {
    if (answer != earlier.answer)
        return false;
    switch (answer) {
    case Answer::No:
        return true;
    case Answer::Yes:
        return seen == earlier.seen;
    case Answer::CannotTell:
        return !held && !earlier.held && copyUnread == earlier.copyUnread &&
               reason == earlier.reason;
    }
    return false;
}

SinceCopy SavedSince(const CopyOrigin& origin) {
    if (origin.file.empty())
        return {};
    const fs::path target = FileBehindLinks(origin.file);
    if (target.empty())
        return CannotTellSince(std::strerror(ELOOP), false);
    struct stat st {};
    std::string reason;
    const FileHandle opened = OpenRegularFile(target.string(), &reason, &st);
    if (!opened.IsOpen()) {
        const int error = errno;
        // Gone (or its folder is): nothing there holds newer contents.
        if (error == ENOENT)
            return {};
        return CannotTellSince(reason, error == EWOULDBLOCK);
    }
    return SinceCopyOf(origin, opened.Get(), st);
}

void RemoveCopySavedAsItsFile(const CopyOrigin& origin, const std::string& saved) {
    if (origin.file.empty())
        return;
    struct stat file {
    }, target{};
    if (::stat(origin.file.c_str(), &file) != 0 || ::stat(saved.c_str(), &target) != 0 ||
        file.st_dev != target.st_dev || file.st_ino != target.st_ino)
        return;
    const std::optional<CopyOrigin> now = OriginOfCopy(origin.copy);
    if (now && now->oldSize == origin.oldSize && now->oldPrint == origin.oldPrint &&
        now->newSize == origin.newSize && now->newPrint == origin.newPrint)
        RemoveUsedCopy(FileBehindLinks(origin.copy));
}

void RemoveUsedCopy(const fs::path& copy) {
    if (IsOwnName(copy.filename().string(), kCopyEnd, {})) {
        ::unlink(copy.c_str());
        return;
    }
    // Another name of a copy, which a user gave it to keep it: that is the user's file now, and
    // stays. Only the names the program gave the copy go.
    struct stat st {};
    if (::lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2)
        return;
    ForEachCopyName(copy.has_parent_path() ? copy.parent_path() : fs::path("."),
                    [&](int dir, const char* entry) {
                        struct stat other {};
                        if (::fstatat(dir, entry, &other, AT_SYMLINK_NOFOLLOW) == 0 &&
                            other.st_ino == st.st_ino && other.st_dev == st.st_dev)
                            ::unlinkat(dir, entry, 0);
                    });
}

std::string OwnFileRefusal(const std::string& path, std::string_view contents) {
    const fs::path target = FileBehindLinks(path);
    const std::string name = target.filename().string();
    const bool copy = IsOwnName(name, kCopyEnd, {});
    if (!copy && !IsOwnName(name, kNewEnd, {})) {
        // Another name of a copy (a hard link to it) leads to the same bytes: its mark tells it.
        // A copy of one's bytes that a user made as a file of its own (one name) is the user's.
        struct stat st {};
        if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2 ||
            !MarkOf(target.string()))
            return {};
        return CopyRefusal(target, contents);
    }
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return {};
    // Saved over, a copy would hold what nobody can tell from the file's old contents, and the
    // file it was made for would lose them; a save's new file belongs to that save.
    if (!copy)
        return NamedForInode(name, kNewEnd, st.st_ino)
                   ? "it is the new file of a save of " + std::string(NamePartOf(name, kNewEnd)) +
                         ", which no save writes over; save under another name"
                   : std::string();
    if (!NamedForInode(name, kCopyEnd, st.st_ino) && !MarkOf(target.string()))
        return {};
    return CopyRefusal(target, contents);
}

namespace {

// What SaveFile refuses to write `data` over at `path` (OwnFileRefusal, ReplaceRefusal), nothing
// written; nullopt when nothing stands in the way.
std::optional<SaveOutcome> SaveRefusal(const std::string& path, std::string_view data) {
    std::string refusal = OwnFileRefusal(path, data);
    if (refusal.empty())
        refusal = ReplaceRefusal(path);
    if (refusal.empty())
        return std::nullopt;
    SaveOutcome outcome;
    outcome.result = ReplaceResult::Refused;
    outcome.reason = refusal;
    const fs::path target = FileBehindLinks(path);
    outcome.where = target.empty() ? path : target.string();
    return outcome;
}

// ReplaceFile, the file as `decided` found it: the look the caller decided the write by, or one
// taken before the save's own looks.
SaveOutcome ReplaceLooked(const std::string& path, std::string_view data,
                          std::optional<mode_t> mode, const OverNewerCheck* check, Looked decided) {
    fs::path target = FileBehindLinks(path);
    fs::path folder;
    Attempt attempt;
    if (target.empty()) {
        attempt = Failed(ReplaceResult::CannotCreate, ELOOP);
    } else {
        SaveLock lock;
        std::optional<SinceCopy> agreed = check ? check->agreed : std::nullopt;
        const bool chosen = check && check->chosen;
        // What the user agreed to replace at a chosen name, once they agreed to any.
        bool toReplace = chosen && check->replaces;
        FileSeen replaces = toReplace ? *check->replaces : FileSeen{};
        // The last answer came with the file changed already since its question was asked.
        bool changedWhileAsked = check && check->changedWhileAsked;
        const auto notWritten = [&path](ReplaceResult result) {
            SaveOutcome outcome;
            outcome.result = result;
            outcome.where = path;
            return outcome;
        };
        // The file as it is before any wait for a hold: a change found only after the wait came
        // while another program held it, which the caller tells apart from one made earlier.
        // Looked at only as the save finds the file held: a save that waits for nobody needs it
        // not.
        std::optional<FileSeen> beforeWait;
        bool lookedBeforeWait = false;
        std::function<void()> lookBeforeWait;
        if (check && check->onlyAsSeen)
            lookBeforeWait = [&] {
                if (!lookedBeforeWait)
                    beforeWait = SeenUnderSave(target);
                lookedBeforeWait = true;
            };
        const std::function<void()>* beforeWaiting = lookBeforeWait ? &lookBeforeWait : nullptr;
        // How often the file was found changed at the last look before the rename: a file that
        // another program keeps changing gets the rename without that look the third time.
        int changedAtLastLook = 0;
        for (bool looked = false;; looked = true) {
            // After an answer, or a file found at the name at the last moment: the name may lead
            // elsewhere now (a link put there meanwhile), and is followed as it was at first.
            // What it leads to, or a file made or changed there meanwhile (one made read-only),
            // is refused as a save refuses it at first.
            if (looked) {
                decided = LookAt(path);
                if (std::optional<SaveOutcome> refused = SaveRefusal(path, data))
                    return *refused;
                target = FileBehindLinks(path);
            }
            if (target.empty()) {
                attempt = Failed(ReplaceResult::CannotCreate, ELOOP);
                break;
            }
            folder = target.parent_path();
            if (folder.empty())
                folder = ".";
            if (!lock.Take(target, beforeWaiting)) {
                SaveOutcome busy;
                busy.result = ReplaceResult::CannotCreate;
                busy.error = EWOULDBLOCK;
                busy.reason = kHeldForSave;
                busy.where = target == fs::path(path) ? path : target.string();
                return busy;
            }
            // The last word on older contents is had here, the file held: no save or hold that
            // ended since an earlier look lets them over newer ones unasked.
            if (check && check->onlyAsSeen && SeenUnderSave(target) != check->onlyAsSeen) {
                SaveOutcome changed = notWritten(ReplaceResult::Changed);
                changed.changedInWait = lock.Waited() && beforeWait == check->onlyAsSeen;
                return changed;
            }
            // What stands at a name the user chose, and what the user agreed to replace there.
            std::optional<FileSeen> there;
            if (chosen)
                there = SeenAtTarget(target);
            const SinceCopy since =
                check && check->origin ? SavedSinceUnderSave(*check->origin, target) : SinceCopy{};
            const bool older = since.MayBeNewer();
            const bool olderAgreed = !older || (agreed && since.AgreedBy(*agreed));
            const bool nameAgreed = !there || (toReplace && *there == replaces);
            // Nothing stood at a chosen name: a file made there since is not written over.
            const bool nameFree = chosen && !there;
            if (olderAgreed && nameAgreed) {
                struct stat st {};
                const bool exists = ::stat(target.c_str(), &st) == 0;
                if (nameFree && exists)
                    continue; // made there since the look: asked about as below
                // Changed since the look that decided the write (made read-only, another file
                // put in its place): looked at again before anything is written.
                const bool lastLook = changedAtLastLook < 2;
                if (lastLook &&
                    (exists != decided.exists || (exists && !Unchanged(st, decided.st)))) {
                    ++changedAtLastLook;
                    continue;
                }
                const bool regular = exists && S_ISREG(st.st_mode);
                // Copies of what the file held are made only by saves written in place, and kept
                // beside it only where one did not finish (the look at an open removes them once
                // the file reads whole): only a file with other names, or one that begins as such
                // a save left it, may have any, and only then does the save look through the
                // folder for them.
                const bool mayHaveCopies = regular && (st.st_nlink > 1 || BeginsCutOff(target));
                const FileBirth born = mayHaveCopies ? BirthOf(target) : FileBirth{};
                // A rename would split a file from its other names, so it keeps its place.
                const struct stat* asLooked = lastLook ? &st : nullptr;
                if (regular && st.st_nlink > 1) {
                    attempt = WriteInPlace(target, folder, data, mode, asLooked);
                } else {
                    attempt = WriteBeside(target, folder, data, exists ? &st : nullptr, mode,
                                          nameFree, lastLook);
                    // A file this user may write but not own keeps its owner by being written in
                    // place.
                    if (attempt.ownerRefused && regular)
                        attempt = WriteInPlace(target, folder, data, mode, asLooked);
                }
                if (attempt.result == ReplaceResult::Ok && mayHaveCopies)
                    RemoveDoneCopies(target, folder, st, born);
                // A file made at the name at the last moment is asked about as though it had been
                // there when the name was chosen; one changed as the new file was written, as it
                // stands now.
                if (attempt.changed) {
                    ++changedAtLastLook;
                    continue;
                }
                if (!attempt.nameTaken)
                    break;
                continue;
            }
            // No question waits with the file held: another program may read or save it
            // meanwhile, and what the answer is about is looked at again once it is held again.
            // The file as the question finds it: looked at again right after the answer.
            const std::optional<FileSeen> asked = chosen ? there : SeenAtTarget(target);
            lock.Release();
            // A file made read-only since the save began is refused as it would have been then,
            // unasked.
            if (std::optional<SaveOutcome> refused = SaveRefusal(path, data))
                return *refused;
            // Asked again: the file changed since the question the user said yes to was asked.
            const bool changed =
                chosen ? toReplace && !(there && *there == replaces) : agreed.has_value();
            std::optional<ChangedWhen> when;
            if (changed)
                when = changedWhileAsked ? ChangedWhen::WhileAsked : ChangedWhen::AfterAnswer;
            if (older) {
                const bool yes = when && check->confirmAgain ? check->confirmAgain(since, *when)
                                 : check->confirm            ? check->confirm(since)
                                                             : false;
                if (!yes)
                    return notWritten(ReplaceResult::Declined);
                agreed = since;
            } else if (!check->confirmReplace || !check->confirmReplace(when)) {
                return notWritten(ReplaceResult::Declined);
            }
            changedWhileAsked = SeenAt(path) != asked;
            toReplace = there.has_value();
            replaces = there.value_or(FileSeen{});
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

} // namespace

SaveOutcome ReplaceFile(const std::string& path, std::string_view data, std::optional<mode_t> mode,
                        const OverNewerCheck* check) {
    return ReplaceLooked(path, data, mode, check, LookAt(path));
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

SaveOutcome SaveFile(const std::string& path, std::string_view data, const OverNewerCheck* check) {
    // Taken before the refusal's look: a file made read-only after it is not written over.
    const Looked decided = LookAt(path);
    if (std::optional<SaveOutcome> refused = SaveRefusal(path, data))
        return *refused;
    return ReplaceLooked(path, data, std::nullopt, check, decided);
}

} // namespace platform
