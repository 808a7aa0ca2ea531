/*
 * Handles what cut-off saves left beside a file when it is opened, and what a file's own bytes say
 * about such a save. OfferLeftCopies takes one look through LookAtLeftSaves, refuses while the
 * file is held, and otherwise asks about the newest left copy. It writes that copy's old contents
 * back through SaveFile, guarded by an OverNewerCheck built from what the look saw. When, Found
 * and Question only build message text. Readers call ContentsStart and the RefusedAsCutOffSave
 * overloads on the bytes they read, and the refusals are told through TellCutOffSave.
 */
#include "platform/safe_copy_check.h"

#include "platform/file_lock.h"
#include "platform/replace_file.h"
#include "platform/ui_services.h"

#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace platform {

namespace {

// Gives the start time as local time to the second. If localtime_r fails, or strftime returns 0
// because the text would not fit in 32 bytes, the fixed wording is used instead of a partial
// string.
std::string When(const struct timespec& time) {
    struct tm local {};
    char text[32];
    if (::localtime_r(&time.tv_sec, &local) == nullptr ||
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0)
        return "an unknown time";
    return text;
}

// What was found: the newest copy first, and each older one said to be older.
std::string Found(const std::string& path, const std::vector<LeftCopy>& copies) {
    // Needs a non-empty list whose front is the newest copy. OfferLeftCopies returns before this
    // is reached when there are no copies, so front() is never called on an empty list.
    std::string text = "A save of " + path + " did not finish. What the file held before " +
                       (copies.size() > 1 ? "the newest such save" : "that save") + " (begun " +
                       When(copies.front().began) + ") is kept in " + copies.front().path.string() +
                       ".";
    // Starting at 1 skips the copy already named above, so with a single copy this loop adds
    // nothing.
    for (std::size_t i = 1; i < copies.size(); ++i)
        text += "\nAn older save that did not finish either (begun " + When(copies[i].began) +
                ") left " + copies[i].path.string() + "; it goes with the newer one.";
    return text;
}

std::string Question(const std::string& path, const std::vector<LeftCopy>& copies) {
    // The Yes and No lines use only the file name, so docs/notes.txt is called notes.txt.
    const std::string name = fs::path(path).filename().string();
    // The wording follows the count: two copies give "the copies are" and "the copies stay".
    const std::string copy = copies.size() > 1 ? "the copies are" : "the copy is";
    const std::string kept = copies.size() > 1 ? "the copies stay" : "the copy stays";
    return Found(path, copies) + "\n\nPut that back into " + name + "?\n\nYes: " + name +
           " gets its old contents back, and " + copy + " removed.\nNo: nothing changes: " + name +
           " stays as the save left it, " + kept + ", and " + name + " is not opened.";
}

} // namespace

bool OfferLeftCopies(const std::string& path) {
    const SaveLook look = LookAtLeftSaves(path);
    // A held file is neither opened nor offered anything, and any left copies the look found are
    // ignored.
    if (look.held) {
        ShowMessage(path + ": " + kHeldForRead, MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    const std::vector<LeftCopy>& copies = look.left;
    if (copies.empty())
        return true;
    // With nobody to answer, the copies are only reported and the open is refused, so the file is
    // never opened while it is still in the cut-off state.
    if (!Ui().CanAsk()) {
        ShowMessage(Found(path, copies) + "\nThe file is not opened: open it in the window to " +
                        "put that back.",
                    MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    // Any answer but Yes leaves the file and its copies as they were found.
    if (ShowMessage(Question(path, copies), MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
        return false;
    // Written only while the file is still what the question was about: another program may
    // have saved it whole while the question was up, or while the put-back waited for its hold.
    OverNewerCheck asAnswered;
    // (A file the look could not read to the end is taken as changed: nothing is put back.)
    asAnswered.onlyAsSeen = look.seen.value_or(FileSeen{});
    // Only the newest copy's old contents are written back; older copies are just removed after a
    // successful write.
    const SaveOutcome saved = SaveFile(path, copies.front().old, &asAnswered);
    // The copy is named only where it is still there: another program (a second Velmora asked
    // the same) may have put it back and removed it meanwhile.
    const fs::path& newest = copies.front().path;
    // Checked after the write, so the message matches whether the copy exists at that moment.
    const bool kept = CopyStillThere(newest);
    // Returns true: the open goes on with the file as the other program left it, and no copy is
    // removed.
    if (saved.Changed()) {
        ShowMessage(path + " was changed by another program " +
                        (saved.changedInWait ? "after your answer, while it was held"
                                             : "while the question was up") +
                        ", so nothing was put back into it. " +
                        (kept ? "What it held before the save that did not finish is still kept "
                                "in " +
                                    newest.string() + "."
                              : CopyGoneText("The copy of what it held before the save that "
                                             "did not finish",
                                             newest) +
                                    "."),
                    MsgButtons::Ok, MsgIcon::Exclamation);
        return true;
    }
    // A failed write refuses the open; saved.where and saved.reason name the failing step and its
    // cause.
    if (!saved.Ok()) {
        ShowMessage("The old contents of " + path + " could not be put back.\n" + saved.where +
                        ": " + saved.reason +
                        (kept ? "\nThey are still kept in " + newest.string() + "."
                              : "\n" + CopyGoneText("The copy that kept them", newest) + "."),
                    MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    // Runs only after a successful write, and removes every copy, older ones included.
    for (const LeftCopy& copy : copies)
        RemoveUsedCopy(copy.path);
    return true;
}

// lstat does not follow links, so a symbolic link left at the copy's path counts as there even if
// its target is gone.
bool CopyStillThere(const std::filesystem::path& copy) {
    struct stat st {};
    return ::lstat(copy.c_str(), &st) == 0;
}

std::string CopyGoneText(const std::string& which, const std::filesystem::path& copy) {
    return which + ", " + copy.string() + ", is gone: another program removed it";
}

// The copied contents end where bytes end, so their start is the length difference: 120 bytes
// holding 100 bytes of contents start at offset 20.
std::optional<std::size_t> ContentsStart(const std::string& path, std::string_view bytes) {
    std::string_view old;
    switch (OldContentsOf(bytes, old)) {
    case CopiedContents::None:
        return 0;
    case CopiedContents::Whole:
        return bytes.size() - old.size();
    // A partial copy leaves the switch and reaches the box below; CopiedFileName gives the name of
    // the file the copy was taken from.
    case CopiedContents::Part:
        break;
    }
    ShowMessage(path + " is a copy of what " + CopiedFileName(path) +
                    " held before a save, but it holds only part of that: it was cut off while "
                    "it was written. It is not opened.",
                MsgButtons::Ok, MsgIcon::Exclamation);
    return std::nullopt;
}

void TellCutOffSave(const std::string& path) {
    ShowMessage(CutOffSaveText(path), MsgButtons::Ok, MsgIcon::Exclamation);
}

// Without a check of its own, any contents that begin as a save under way are refused.
bool RefusedAsCutOffSave(const std::string& path, std::string_view contents) {
    if (!BeginsAsSaveUnderWay(contents))
        return false;
    TellCutOffSave(path);
    return true;
}

bool RefusedAsCutOffSave(const std::string& path, std::string_view contents,
                         const std::function<bool(std::string_view)>& passesOwnCheck) {
    // Short-circuiting keeps MayBeCutOffSave from looking at the file unless the contents also
    // fail the kind's own check.
    if (!BeginsAsSaveUnderWay(contents) || passesOwnCheck(contents) || !MayBeCutOffSave(path))
        return false;
    TellCutOffSave(path);
    return true;
}

} // namespace platform
