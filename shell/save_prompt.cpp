#include "shell/save_prompt.h"

#include "platform/document.h"
#include "platform/qt/mdi_view.h"
#include "platform/save_name.h"
#include "platform/ui_services.h"

namespace shell {

bool AskToSaveChanges(const platform::Document& document, const std::string& name,
                      const std::function<bool()>& save) {
    // Typing still open in one of the document's windows is a change like any other.
    if (!platform::qt::FinishPendingEdits(document))
        return false;
    if (!document.IsModified())
        return true;
    // The question and the save it leads to go by one look at the file a kept copy the document
    // was opened from was made for: opened so, the question says what the contents are, and why
    // a save of them as that file may replace newer ones.
    const platform::Document::SinceCopyCommand command(document);
    const platform::SinceCopy since = document.RecoveredFileSince();
    const std::string question =
        since.MayBeNewer() ? "Save " + platform::ContentsFromCopyText(name) + "?\n" +
                                 platform::SinceCopyText(document.RecoveredFor(), since)
                           : "Save changes to " + name + "?";
    switch (platform::ShowMessage(question, platform::MsgButtons::YesNoCancel,
                                  platform::MsgIcon::Exclamation)) {
    case platform::MsgResult::Yes:
        return save && save();
    case platform::MsgResult::No:
        return true;
    default:
        return false;
    }
}

bool SaveWithOpenTyping(const platform::Document& document, const std::function<bool()>& save) {
    return platform::qt::FinishPendingEdits(document) && save && save();
}

std::string TitleOrUntitled(const platform::Document& document) {
    return document.GetTitle().empty() ? std::string("Untitled") : document.GetTitle();
}

} // namespace shell
