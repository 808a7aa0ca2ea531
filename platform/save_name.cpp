/*
 * Builds the wording that save and replace questions share, and decides what happens when a chosen
 * save name meets an existing file. The *Fact functions return a sentence without its full stop so
 * callers can add more text; the *Text functions add the stop. ConfirmSaveName adds the default
 * extension, finds an existing file whatever its case (ResolveNoCase), asks when needed, and
 * records in SaveNameAnswer what a Yes covered.
 */
#include "platform/save_name.h"

#include "platform/paths.h"
#include "platform/ui_services.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::string SavedSinceFact(const std::string& file) {
    return std::filesystem::path(file).filename().string() +
           " has been saved since the copy these contents come from was made";
}

std::string SavedSinceText(const std::string& file) {
    return SavedSinceFact(file) + ": what it holds now is newer than they are.";
}

std::string ContentsFromCopyText(const std::string& file) {
    return "the contents opened from the copy of " +
           std::filesystem::path(file).filename().string();
}

// A Yes outranks every other state. Otherwise an empty string means there is nothing to say, and
// callers must handle that empty text.
std::string SinceCopyFact(const std::string& file, const SinceCopy& since) {
    if (since.Yes())
        return SavedSinceFact(file);
    if (!since.CannotTell())
        return {};
    const std::string name = std::filesystem::path(file).filename().string();
    // A copy that could not be read again is reported ahead of the file's own state.
    if (since.copyUnread)
        return "The copy these contents come from could not be read again (" + since.reason +
               "), so whether " + name + " has been saved since that copy was made is not known";
    return name +
           (since.held ? " is held by another program"
                       : " could not be read (" + since.reason + ")") +
           ", so whether it has been saved since the copy these contents come from was made is "
           "not known";
}

std::string SinceCopyText(const std::string& file, const SinceCopy& since) {
    if (since.Yes())
        return SavedSinceText(file);
    const std::string fact = SinceCopyFact(file, since);
    // No full stop is added to an empty fact, so "nothing to say" stays empty.
    return fact.empty() ? fact : fact + ".";
}

std::string ChangedMeanwhileText(const std::string& file, ChangedWhen when) {
    return std::filesystem::path(file).filename().string() + " was changed by another program " +
           (when == ChangedWhen::WhileAsked ? "while the question was up." : "after your answer.");
}

bool ConfirmReplaceFound(const std::string& path, std::optional<ChangedWhen> changed) {
    const std::string name = std::filesystem::path(path).filename().string();
    const std::string question =
        changed ? ChangedMeanwhileText(path, *changed) + "\nDo you want to replace it?"
                : name + " already exists.\nDo you want to replace it?";
    return ShowMessage(question, MsgButtons::YesNo, MsgIcon::Exclamation, 1) == MsgResult::Yes;
}

bool ConfirmOverNewer(const std::string& file, const SinceCopy& since, const std::string& question,
                      const std::string& otherwise, std::optional<ChangedWhen> again) {
    // A change found on an earlier try comes first, on its own line, ahead of the fact about the
    // copy.
    const std::string fact = (again ? ChangedMeanwhileText(file, *again) + "\n" : std::string()) +
                             SinceCopyFact(file, since);
    // With nobody to ask, the fact and the otherwise text are shown, and the answer counts as No.
    if (!Ui().CanAsk()) {
        ShowMessage(fact + ".\n" + otherwise, MsgButtons::Ok, MsgIcon::Exclamation);
        return false;
    }
    return ShowMessage(fact + ".\n" + question, MsgButtons::YesNo, MsgIcon::Exclamation, 1) ==
           MsgResult::Yes;
}

std::optional<std::string> ConfirmSaveName(const std::string& chosen,
                                           const std::string& defaultExtension,
                                           const std::string& olderThan, const SinceCopy& since,
                                           SaveNameAnswer* answer, bool dialogAsks) {
    SaveNameAnswer given;
    // The answer is copied out only when a path is returned, so a refusal (nullopt) leaves *answer
    // untouched.
    const auto taken = [&](const std::filesystem::path& path) {
        if (answer)
            *answer = given;
        return path.string();
    };
    std::filesystem::path target(chosen);
    // Only a name with no extension gets the default: with defaultExtension ".txt", "report"
    // becomes "report.txt" while "report.md" is kept.
    if (target.extension().empty())
        target += defaultExtension;
    const std::string name = target.filename().string();
    const auto existing = ResolveNoCase(target.parent_path(), name);
    // No file has that name in any case, so there is nothing to ask.
    if (!existing)
        return taken(target);
    const std::string existingName = existing->filename().string();
    // What a Yes agrees to replace: the file as it is while the question is up, not what another
    // program saves there meanwhile (the save looks again). A look right after the answer tells
    // whether it changed while the question was up, which a question asked again then says.
    given.replaces = SeenAt(existing->string());
    // Runs only after a Yes, and compares a fresh look with the one taken before the question.
    const auto answered = [&] {
        given.changedWhileAsked = SeenAt(existing->string()) != given.replaces;
    };
    std::error_code ec;
    // The existing file is the one these contents were copied from, so replacing it writes older
    // contents over it. The error_code form does not throw, and an error counts as a different
    // file.
    if (!olderThan.empty() && std::filesystem::equivalent(*existing, olderThan, ec)) {
        if (!ConfirmOverNewer(existing->string(), since,
                              "Do you want to replace it with these older contents?",
                              "It is not replaced."))
            return std::nullopt;
        answered();
        given.agreedOverNewer = true;
        // The existing file's own spelling is returned, not the chosen one.
        return taken(*existing);
    }
    // The file dialog asked about the very name it answered, unless it was told not to ask.
    const bool asked = dialogAsks && olderThan.empty() && target.string() == chosen &&
                       existingName == name && std::filesystem::exists(target, ec);
    if (!asked) {
        const std::string question =
            existingName == name ? existingName + " already exists.\nDo you want to replace it?"
                                 : existingName + " already exists, and " + name +
                                       " differs from it only in case.\nDo you want to replace " +
                                       existingName + "?";
        if (ShowMessage(question, MsgButtons::YesNo, MsgIcon::Exclamation, 1) != MsgResult::Yes)
            return std::nullopt;
        answered();
    }
    // One file, not a second one beside it that differs only in case.
    return taken(*existing);
}

} // namespace platform
