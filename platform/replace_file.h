// Replacing a file's contents without ever leaving it half written: the bytes go to a new file
// in the same folder, are flushed to the disk and then renamed over the target. On any failure
// the old file stays as it was. SaveFile is the way every program saves a document.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

enum class ReplaceResult {
    Ok,
    Refused,      // the target may not be replaced (ReplaceRefusal); nothing was written
    CannotCreate, // no temporary file could be made beside the target
    WriteFailed,  // writing, flushing or renaming failed; the target is untouched
};

// A link is followed: what it points to is replaced. The file keeps its mode (a new one gets
// the umask's). On a failure `error`, when given, gets the failing call's errno (ELOOP for a
// loop of links).
ReplaceResult ReplaceFile(const std::string& path, std::string_view data, int* error = nullptr);

// The file a path names once its symbolic links are followed, also when the last link points
// to nothing yet (a dangling link): a write there keeps the links. Empty for a loop of links.
std::filesystem::path FileBehindLinks(const std::filesystem::path& path);

// Why ReplaceFile must not replace what `path` names, in the system's words; empty when nothing
// stands in the way (also when nothing is there yet). A rename would replace a folder's entry,
// a device, or a file the user may not write, so each is refused: a file is read-only when its
// mode lets nobody write it (the system does not hold the super-user to that, but a user marked
// it so) or when the system refuses this user the write ("Permission denied", "Read-only file
// system", ...).
std::string ReplaceRefusal(const std::string& path);

// How a save went. `reason` is the system's word for a failure ("Permission denied", "No space
// left on device", ...), empty on success; `error` the failing call's errno, 0 when the target
// was refused before anything was written.
struct SaveOutcome {
    ReplaceResult result = ReplaceResult::Ok;
    std::string reason;
    int error = 0;
    bool Ok() const { return result == ReplaceResult::Ok; }
    // A failure whose cause may be a full drive (or is unknown).
    bool MayBeFull() const;
};

// Whether Save writes `path` where it is: something is there (through its links) that this user
// may read and write and whose mode lets somebody write it (the super-user included). Otherwise
// Save asks for a name, as Save As does (a new document, a read-only or missing file); what
// stands there but cannot be replaced (a folder) is refused by SaveFile with its reason.
bool SavesInPlace(const std::string& path);

// Saves `data` as the file `path` names: a target that ReplaceRefusal refuses is left alone
// (Refused), anything else is replaced by ReplaceFile, through its links.
SaveOutcome SaveFile(const std::string& path, std::string_view data);

} // namespace platform
