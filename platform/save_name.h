// The name a Save As writes to once the file dialog has answered. Names are matched without
// regard to case when read, so a second spelling of an existing file is no new file: it is
// the same file to every program of the suite, and a folder must not hold both.
#pragma once

#include "platform/replace_file.h"

#include <optional>
#include <string>

namespace platform {

// What the user answered about the name ConfirmSaveName takes, for the save that follows
// (OverNewerCheck::chosen): an answer covers the file as it was when it was given.
struct SaveNameAnswer {
    bool agreedOverNewer = false; // Yes to replacing what `olderThan` holds with older contents
    // The file there as it was when the user agreed to replace it (SeenAt: asked here, or, where
    // the file dialog asked, as it closed); nullopt: nothing was there.
    std::optional<FileSeen> replaces;
    // A look right after the answer found the file otherwise: it changed while the question was
    // up (OverNewerCheck::changedWhileAsked).
    bool changedWhileAsked = false;
};

// `chosen` is the file dialog's answer. With `dialogAsks`, the dialog asked already about
// replacing that exact name when it exists, and its answer covers the file as it is now, not as
// it was while that question was up; without, every file there is asked about here. A name
// without an extension gets `defaultExtension` (".pcl"). A file there whose name differs only in
// case, or that the added extension names, is asked about (both names told); Yes answers the
// existing file, so it is replaced where it is. nullopt: the user said No and wants another name.
// `olderThan` is, for a document opened from a kept copy, the file that copy was made for once
// it may hold newer contents: `since` tells what the command's look at it found. Choosing that
// file asks whether what it holds is to be replaced with the copy's older contents, saying why
// (SinceCopyFact), and Yes sets `answer->agreedOverNewer`; any other file there is asked about
// as the dialog asks. `answer` also gets what the answers covered.
std::optional<std::string>
ConfirmSaveName(const std::string& chosen, const std::string& defaultExtension,
                const std::string& olderThan = {}, const SinceCopy& since = {},
                SaveNameAnswer* answer = nullptr, bool dialogAsks = true);

// The first line of a question of a write asked again since the file `file` changed after the
// user was asked about it, saying when: "show.ksf was changed by another program while the
// question was up." or "show.ksf was changed by another program after your answer."
std::string ChangedMeanwhileText(const std::string& file, ChangedWhen when);
// The save's question about a file found at `path`, a name the user chose, that the user did not
// agree to replace: one made there since the name was chosen (nullopt: "show.ksf already
// exists.\nDo you want to replace it?", as the file dialog asks), or the one the user agreed to
// replace, changed since (`changed` tells when: ChangedMeanwhileText first). Yes and No, No the
// default; Yes answers true.
bool ConfirmReplaceFound(const std::string& path, std::optional<ChangedWhen> changed);

// What a document opened from a kept copy says of the file `file` the copy was made for once it
// has been saved since: as it opens, and where its save proposes that file.
std::string SavedSinceText(const std::string& file);
// Its first part, without a full stop: "show.ksf has been saved since the copy these contents
// come from was made", also the reason given where something is not done for it.
std::string SavedSinceFact(const std::string& file);
// How such contents are named wherever they would go under that file's name (Save's question,
// the compile view, the archive offer): "the contents opened from the copy of show.ksf".
std::string ContentsFromCopyText(const std::string& file);
// What is known of `file`, the file a kept copy was made for, as `since` tells it, without a full
// stop: SavedSinceFact once it has been saved since; where nobody can tell, why: "show.ksf is
// held by another program, so whether it has been saved since the copy these contents come from
// was made is not known". Empty when it has not been saved since.
std::string SinceCopyFact(const std::string& file, const SinceCopy& since);
// The same as a sentence: SavedSinceText once it has been saved since.
std::string SinceCopyText(const std::string& file, const SinceCopy& since);
// Asks before contents opened from a kept copy of `file`, which has been saved since, or of
// which nobody can tell (`since`), take the place of what it, or what is made of it, holds now:
// says so (SinceCopyFact), then asks `question` (Yes and No, No the default, Escape answers No);
// Yes answers true. Where nobody answers (batch mode) nothing is asked: the box says so and
// `otherwise`, what is not done then, and the answer is false. `again`: asked again since the
// file changed after the user was asked, which the box says first, and when
// (ChangedMeanwhileText).
bool ConfirmOverNewer(const std::string& file, const SinceCopy& since, const std::string& question,
                      const std::string& otherwise,
                      std::optional<ChangedWhen> again = std::nullopt);

} // namespace platform
