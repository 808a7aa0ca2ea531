// Replacing a file's contents without ever leaving it half written: the bytes go to a new file
// in the same folder, are flushed to the disk and then renamed over the target. On any failure
// the old file stays as it was. SaveFile is the way every program saves a document.
// A file that must be written where it is gets a safe copy of its old bytes beside it first;
// a save cut off part way leaves that copy, which TidyLeftSaves finds when the file is opened.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <time.h>
#include <vector>

namespace platform {

enum class ReplaceResult {
    Ok,
    Refused,      // the target may not be replaced (ReplaceRefusal); nothing was written
    CannotCreate, // no temporary file (or copy) could be made beside the target, or a target
                  // kept in its place could not be opened; nothing was written
    WriteFailed,  // writing, flushing or renaming failed; the target holds its old bytes
    Declined,     // the check made right before the write (OverNewerCheck) said no; nothing was
                  // written, and the user was told why already
    Changed,      // the file is no longer as it was when the write was decided on
                  // (OverNewerCheck::onlyAsSeen); nothing was written
};

// How a save went. `reason` is the system's word for a failure ("Permission denied", "No space
// left on device", ...), empty on success; `error` the failing call's errno, 0 when the target
// was refused before anything was written. `where` is what the reason is about: the path saved,
// or, when that path is a symbolic link, the file it leads to or that file's folder (whichever
// refused), since the link itself is seldom the cause.
struct SaveOutcome {
    ReplaceResult result = ReplaceResult::Ok;
    std::string reason;
    int error = 0;
    std::string where;
    bool Ok() const { return result == ReplaceResult::Ok; }
    // Not written since the user said no to it: nothing more is to be said.
    bool Declined() const { return result == ReplaceResult::Declined; }
    // Not written since the file changed after the write was decided on.
    bool Changed() const { return result == ReplaceResult::Changed; }
    // Changed, found only after the save waited for another program's hold on the file: at its
    // start, before the wait, the file was still as the write was decided on
    // (OverNewerCheck::onlyAsSeen), so the change came after that, while it was held.
    bool changedInWait = false;
    // A failure whose cause may be a full drive (or is unknown).
    bool MayBeFull() const;
};

struct OverNewerCheck;

// Replaces the contents of the file `path` names; a link is followed: what it points to is
// replaced. The file stays the same file to its users: a new file takes the replaced one's
// owner, group and mode (`mode`, when given, is the mode instead; a file made new gets the
// umask's) where the file system keeps them: one that cannot keep a mode or an owner does not
// stop the save. Where a new file cannot be that (other names are hard links to the file, or
// this user may not give a file its owner or group), the file is written where it is, after a
// copy of its old bytes beside it (".<name>.XXXXXX.velmora-old", flushed to the disk under that
// name, marked inside with the file it belongs to and the save it was made for): a failure puts
// those back, and should even that fail the copy stays and the reason names it. While such a
// file is written its first byte is a NUL, so a crash part way leaves the old bytes, the new
// ones, or a file that no reader takes for text, and the copy beside it. A file that such a save
// left cut off holds no old contents: written in place again (its old contents put back, or
// anything saved over it), the newest copy that holds its old contents stays their one source,
// and its copies go only once the file holds the new bytes whole. A save that ends whole removes
// the copies kept beside the file of what it held before saves (whichever of its names they were
// made for): they are done with. A new file being written beside the target is
// ".<name>.XXXXXX.velmora-new" while it has a name; in both, a name too long for that is
// shortened.
// A save holds the file itself (every name of it) from its start to its end: a second save of
// the file, and every reader of it (OpenRegularFile), waits until the first has ended. A save
// that finds the file held, by another save or by any program that locks it, waits (the window
// painting, the status bar saying so) and gives up after a few seconds (CannotCreate, nothing
// written, the reason says that another program holds the file). Once it holds the file, right
// before it writes, `check` (when given) has the last word on contents opened from a kept copy,
// on a name chosen in Save As, or on old contents put back; a question it asks is asked with the
// file let go of, and the name is followed, the file held and looked at again after the answer
// or after a file was found made at a chosen name at the last moment: what stands there then is
// refused as SaveFile refuses it (another file a link leads to, a file made read-only). The file
// a new file replaces is looked at once more right before the new file takes its name, and
// compared with the file as it stood no later than the look that decided the write (SaveFile's
// refusal, or the first look of this call): one that changed since (made read-only, another file
// put in its place) is looked at again so, and what stands there then refused or asked about;
// the written file goes. Twice at most: the third new file of one save takes the name without
// that last look. A file written where it is is compared so once it is open.
SaveOutcome ReplaceFile(const std::string& path, std::string_view data,
                        std::optional<mode_t> mode = std::nullopt,
                        const OverNewerCheck* check = nullptr);

// The file a path names once its symbolic links are followed, also when the last link points
// to nothing yet (a dangling link): a write there keeps the links. Empty for a loop of links.
std::filesystem::path FileBehindLinks(const std::filesystem::path& path);

// A safe copy that a save written in place left because it did not finish: the file holds
// neither what it held before that save nor what the save wrote.
struct LeftCopy {
    std::filesystem::path path;
    struct timespec began {}; // when that save began
    std::string old;          // what the file held before it
};

// A copy beside a file that may hold what the file held before a save but cannot be offered
// back, and why ("cannot be read: Permission denied", ...).
struct KeptCopy {
    std::filesystem::path path;
    std::string why;
};

// What the look beside a file found.
// A file as a look found it: which file, its size, its times and a fingerprint of its bytes
// (where the file system keeps coarse times, as FAT's 2 seconds, a rewrite of the same size
// within them changes only the bytes). A later look tells by it whether the file is still what
// the user was asked about.
struct FileSeen {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified = 0, changed = 0; // nanoseconds
    std::uint64_t print = 0;
    bool operator==(const FileSeen&) const = default;
};

struct SaveLook {
    std::vector<LeftCopy> left; // the copies of saves that did not finish, the newest first
    std::vector<KeptCopy> kept; // copies of it that cannot be offered; they stay
    bool cutOff = false;        // the file is not whole: a save of it did not finish
    bool held = false; // another program held the file for longer than the wait: not looked at
    // Where copies are offered (`left`): the cut-off file as the look found it, which putting
    // one back may write over only while it is still that (OverNewerCheck::onlyAsSeen).
    std::optional<FileSeen> seen;
};

// The byte a save written in place keeps first in the file until the file holds all that the
// save writes: no text begins with it, so no reader takes such a file for a script, a protocol
// or settings.
inline constexpr char kSaveUnderWay = '\0';

// Whether bytes read from a file (all of them, or at least its first kCopyMarkRoom) begin as a
// save written in place leaves the file until it is complete: with kSaveUnderWay, and not with a
// safe copy's mark line (OldContentsOf tells that). Such bytes are nobody's contents: a reader
// refuses them as a save that did not finish, no save keeps them as old contents, and no copy's
// old bytes that begin so prove the file whole. The rule every reader, the look and every save
// written in place go by.
bool BeginsAsSaveUnderWay(std::string_view bytes);

// Looks beside the file `path` names (through its links) for what its saves left, whichever of
// the file's names they were made for, and tidies it. The file is whole when it does not begin
// as a save under way leaves it (BeginsAsSaveUnderWay), or holds what one of the saves wrote or
// what it held before one: then every copy of it is of no more use and is removed. A copy's old
// bytes count as what the file held only when they are whole by the same rule against the
// copies older than it (a save of a file that an older save had cut off never keeps those bytes;
// a copy that did is neither offered nor proof of anything). Beside a file that is not whole
// nothing of its own is removed; the copies that hold all of its old bytes are answered. A new
// file whose rename never came is removed. Only the program's own files are taken: a copy by
// its mark line, read alone until the copy proves to be the file's; a file without a mark by the
// name the program gave it for its inode. A mark ties a copy to its file by the inode number and
// the file's birth; where the mark or the file system keeps no birth, by the number and the
// copy's name, which must name the file: a file that merely got the number its file freed is not
// taken for it, and its copies stay. The folder's names are read where they lie, and only a
// file whose name may be a copy's of the file is opened: one named for one of the file's names,
// or for a name no entry has any more and made after the file was; one named for another file
// there is that file's. What a save running now holds is left alone, and a
// save of the file itself that runs now is waited for (FileLockWait), the file held meanwhile.
SaveLook LookAtLeftSaves(const std::string& path);
// The copies LookAtLeftSaves answers.
std::vector<LeftCopy> TidyLeftSaves(const std::string& path);

// What to tell of a file that a save did not finish (a reader found it begins as a save under
// way leaves it): that it is not opened, and where what it held before is or may be: a copy
// beside it, one that cannot be used and why, or beside another of its names.
std::string CutOffSaveText(const std::string& path);

// The most a safe copy's mark line takes: a reader that reads a file into a buffer of a fixed
// size leaves this much more room for a copy opened itself.
inline constexpr std::size_t kCopyMarkRoom = 512;

// Whether the file `path` names, which begins with a NUL, may be what a save cut off part way
// left, for a file whose own bytes may begin so (an image): only a save written in place leaves
// that, so the file has other names, or copies of it are kept beside it.
bool MayBeCutOffSave(const std::string& path);

// A safe copy opened as a file of its own: the bytes after its mark line are what the file it
// was made for held.
enum class CopiedContents { None, Whole, Part };
// Whether `bytes` are a safe copy's and hold all the old bytes its mark counts; `old` is set to
// what follows the mark line.
CopiedContents OldContentsOf(std::string_view bytes, std::string_view& old);
// Whether the file at `path` begins with a safe copy's mark line (only that line is read).
bool IsSafeCopy(const std::string& path);
// The same, nullopt when its first bytes cannot be read: nobody can tell.
std::optional<bool> BeginsWithCopyMark(const std::string& path);
// The name of the file that a copy named `path` was made for (".show.ksf.AbCdEf.velmora-old"
// was made for show.ksf); any other path's own file name.
std::string CopiedFileName(const std::string& path);
// The file that a copy named `path` was made for: in the copy's folder, under the name the
// copy's own name carries, or, where that name had to be shortened, under the whole name of the
// file the copy's mark line names. Empty when `path` is not named as the program names a copy.
std::string CopiedFilePath(const std::string& path);

// Why no save may write `contents` to what `path` names (through its links): it is one of the
// program's own files, a copy of what a file held before a save (its name and its mark line, or
// the name the program gave it, tell it; under another name of it, a hard link, its mark line) or
// the new file of a save. Empty for anything else, also for a user's file that merely has such a
// name. SaveFile refuses such a file. Where the contents are the copy's own, the refusal advises
// saving them as the file the copy was made for, or, where that file has been saved since
// (SavedSince), says so instead; of other contents it advises only another name.
std::string OwnFileRefusal(const std::string& path, std::string_view contents);

// What a document opened from a safe copy keeps of it, to tell later whether the file the copy
// was made for has been saved since, also once the copy is gone.
struct CopyOrigin {
    std::string copy; // the copy opened, by the name it was opened by
    // The file the copy was made for: CopiedFilePath, or for a copy opened by another of its
    // names (a hard link), that of its name as the program named it. Empty when none tells it.
    std::string file;
    std::uint64_t oldSize = 0; // what the copy holds: its size and fingerprint
    std::uint64_t oldPrint = 0;
    std::uint64_t newSize = 0; // what the save it was made for wrote
    std::uint64_t newPrint = 0;
    // Why the copy, opened already, could not be read again for the above (empty when it was):
    // whether its file has been saved since cannot be told, but it is the copy's file all the same.
    std::string unread;
};
// The origin of the safe copy at `path` (through its links), read whole; nullopt when it is no
// safe copy, holds only part of its old bytes or cannot be read (`why`, when given, says which).
std::optional<CopyOrigin> OriginOfCopy(const std::string& path, std::string* why = nullptr);
// CopyOrigin::file of the copy at `path`, told by its names alone, as for a copy that cannot be
// read again: CopiedFilePath, or for another name of a copy (a hard link), that of the name the
// program gave it. Empty when none tells it.
std::string FileOfCopy(const std::string& path);
// Whether the file a copy was made for has been saved since: yes, no, or nobody can tell, since
// the file could not be read (another program held it for longer than the wait, or the system
// refused it). Contents whose file may hold newer ones are never taken for its own.
struct SinceCopy {
    enum class Answer { No, Yes, CannotTell };
    Answer answer = Answer::No;
    bool held = false;       // cannot tell: another program held the file
    bool copyUnread = false; // cannot tell: the copy itself could not be read again (reason)
    std::string reason; // cannot tell otherwise: why it could not be read, in the system's words
    // Yes: the file as it was found, so that a later look tells whether it still holds what the
    // user was asked about.
    FileSeen seen;
    bool Yes() const { return answer == Answer::Yes; }
    bool CannotTell() const { return answer == Answer::CannotTell; }
    // Whether the file may hold newer contents than the copy: saved since, or nobody can tell.
    bool MayBeNewer() const { return answer != Answer::No; }
    // Whether a user who agreed to replace what `earlier` found agreed to replace what this look
    // finds: the same file holding the same bytes, or a file that could not be read for the same
    // reason again. A hold is never agreed past: what it hid is looked at once it ends.
    bool AgreedBy(const SinceCopy& earlier) const;
};
// Whether the file `origin` was made for has been saved since: it reads whole (it does not begin
// as a save under way leaves it, or holds what that save wrote) and holds other contents than
// the copy. A save of the copy's contents over it would put older contents in place of newer.
// No file named, or none there (any longer): no. The file is read once, and waited for once when
// another program holds it; a caller asks once per command and carries the answer.
SinceCopy SavedSince(const CopyOrigin& origin);
// After the contents opened from the copy `origin` tells of were saved whole as `saved`: when
// that is the file the copy was made for (whichever of its names), the copy, done with, is
// removed (RemoveUsedCopy), provided it still holds what it held when it was opened.
void RemoveCopySavedAsItsFile(const CopyOrigin& origin, const std::string& saved);

// When a file that a question is asked again about changed: while the user's earlier question
// about it was up (a look right after the answer found it changed already), or after the answer.
enum class ChangedWhen { WhileAsked, AfterAnswer };

// The last word on a write, had by the save once it holds the file it writes, right before the
// write, so that no save or hold that ends in between is missed:
// - contents opened from a kept copy (`origin`): when the file written is the one the copy was
//   made for (whichever of its names) and it has been saved since, or nobody can tell
//   (SavedSince), `confirm` is asked, and the file is written only when it answers true
//   (ReplaceResult::Declined otherwise). `agreed` is what the user agreed to earlier in the same
//   command (a question of Save As): while the file is still that, nothing is asked.
// - a name the user chose in Save As (`chosen`): `replaces` is the file that stood there as it
//   was when the user agreed to replace it, nullopt when nothing did. The file is written over
//   only while it is still that; where nothing was, the written file gets the name only while
//   nothing has it (a file made there meanwhile is never replaced unasked). Anything else found
//   there is asked about with `confirmReplace` (`changed`: when the file the user agreed to
//   replace changed; nullopt: a file is there where there was none); false declines.
// `changedWhileAsked`: the question of the command that `agreed` and `replaces` answer found the
// file changed already right after its answer.
// Each question waits with the file let go of; after a yes the save follows the name's links
// again, holds the file again and looks again, and writes only while the file is still what the
// answer was about (SinceCopy::AgreedBy, FileSeen), else asks again with what it found now: a
// question asked again because the file changed since the question the user said yes to was
// asked is asked by `confirmAgain` (`confirm` where there is none), in words that say so, and
// when: while that question was up, or after the answer (the file as the question found it is
// looked at again right after the answer).
// - old contents put back over a file a save cut off (`onlyAsSeen`): the file is written only
//   while it is still what the look found (FileSeen), else nothing is (ReplaceResult::Changed;
//   SaveOutcome::changedInWait when the file was still that before the save's wait for a hold).
struct OverNewerCheck {
    const CopyOrigin* origin = nullptr;
    std::function<bool(const SinceCopy& since)> confirm;
    std::function<bool(const SinceCopy& since, ChangedWhen when)> confirmAgain;
    std::optional<SinceCopy> agreed;
    bool chosen = false;
    std::optional<FileSeen> replaces;
    bool changedWhileAsked = false;
    std::function<bool(std::optional<ChangedWhen> changed)> confirmReplace;
    std::optional<FileSeen> onlyAsSeen;
};

// What stands at `path` (its links followed) as a look finds it now: nothing (nullopt), or a file
// as FileSeen tells it; of one whose bytes cannot be read, its status alone (`print` 0). What a
// Save As's answer about a name covers (OverNewerCheck::replaces).
std::optional<FileSeen> SeenAt(const std::string& path);

// Removes a copy of what a file held before a save once it is used or done with (put back, saved
// as its file, or its file whole again): every way a copy goes goes through here. Only the names
// the program gave it go (".<name>.XXXXXX.velmora-old" beside its file); reached by another name,
// which a user gave it to keep it (a hard link), the copy's own names in that folder go, and the
// user's name stays with its contents: the user's file from then on.
void RemoveUsedCopy(const std::filesystem::path& copy);

// Why ReplaceFile must not replace what `path` names, in the system's words; empty when nothing
// stands in the way (also when nothing is there yet). A rename would replace a folder's entry,
// a device, or a file the user may not write, so each is refused: a file is read-only when its
// mode lets nobody write it (the system does not hold the super-user to that, but a user marked
// it so) or when the system refuses this user the write ("Permission denied", "Read-only file
// system", ...).
std::string ReplaceRefusal(const std::string& path);

// Whether Save writes `path` where it is: something is there (through its links) that this user
// may read and write and whose mode lets somebody write it (the super-user included). Otherwise
// Save asks for a name, as Save As does (a new document, a read-only or missing file); what
// stands there but cannot be replaced (a folder) is refused by SaveFile with its reason.
bool SavesInPlace(const std::string& path);

// Saves `data` as the file `path` names: a target that OwnFileRefusal or ReplaceRefusal refuses
// is left alone (Refused), anything else is replaced by ReplaceFile, through its links.
SaveOutcome SaveFile(const std::string& path, std::string_view data,
                     const OverNewerCheck* check = nullptr);

} // namespace platform
