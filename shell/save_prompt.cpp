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
    // Opened from a kept copy whose file has been saved since: a save of these contents as that
    // file would replace newer ones, which the question says.
    const std::string question = document.RecoveredFileSavedSince()
                                     ? "Save " + platform::ContentsFromCopyText(name) + "?\n" +
                                           platform::SavedSinceText(document.RecoveredFor())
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

std::string TitleOrUntitled(const platform::Document& document) {
    return document.GetTitle().empty() ? std::string("Untitled") : document.GetTitle();
}

} // namespace shell
