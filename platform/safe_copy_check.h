// What a save cut off part way left beside a file (platform::ReplaceFile), looked at when the
// file is next opened: the old contents of a save that did not finish are offered back, and
// whatever else saves left is tidied away. Every document's open goes through here
// (Document::OpenFile).
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Before `path` is read (platform::TidyLeftSaves): when saves of the file did not finish, the
// file holds what no reader takes, so the user is asked once, about the newest, to put its old
// contents back (Yes: every copy goes) or to leave the file and its copies as they are and not
// open it (No). Where nobody can answer (batch mode) the box says what was found and how to
// settle it, and the file is not opened. Answers false when the file is not to be opened: No,
// nobody to ask, or contents that could not be put back (a box says why; the copies stay), or
// a file that another program held for longer than the wait (a box says so).
bool OfferLeftCopies(const std::string& path);

// Whether the copy of a file's old contents at `copy` is still there, looked at right before a
// message names it: another program (another of ours, asked about the same file) may have put
// it back and removed it since it was found.
bool CopyStillThere(const std::filesystem::path& copy);
// What a message says of such a copy that is no longer there, `which` naming it ("its copy"):
// "its copy, <copy>, is gone: another program removed it".
std::string CopyGoneText(const std::string& which, const std::filesystem::path& copy);

// Where a document's contents begin in the bytes read from `path`: 0, or past the mark line of
// a safe copy the user opened itself (what follows is what the copied file held). A copy that
// holds only part of that is told in a box and is not read (nullopt).
std::optional<std::size_t> ContentsStart(const std::string& path, std::string_view bytes);

// Tells in a box that the file `path` is not opened because a save of it did not finish, and
// where what it held before is or may be (CutOffSaveText). A reader calls it for a file that
// begins as a save under way leaves it.
void TellCutOffSave(const std::string& path);

// Whether the contents read from `path` (past a copy's mark line: ContentsStart) are what a save
// written in place and cut off part way left (BeginsAsSaveUnderWay): then they are told as that
// (TellCutOffSave) and the reader reads nothing. Every reader of the documents asks this.
bool RefusedAsCutOffSave(const std::string& path, std::string_view contents);
// The same for contents whose own bytes may begin as such a save leaves a file (an image):
// `passesOwnCheck` tells whether they pass the kind's own check (an image's checksum). Those that
// fail it are a cut-off save only where the file was written in place (MayBeCutOffSave). The
// check is asked only of contents that begin so: it may cost more than the rest of the open.
bool RefusedAsCutOffSave(const std::string& path, std::string_view contents,
                         const std::function<bool(std::string_view)>& passesOwnCheck);

} // namespace platform
