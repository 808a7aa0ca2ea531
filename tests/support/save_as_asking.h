// A Save As answered as the programs' own dialog answers it: a file at the name taken is asked
// about as the dialog closes (platform::ConfirmSaveName), and the save is told what the answers
// covered.
#pragma once

#include "platform/save_name.h"
#include "script/dialog_requests.h"
#include "tests/support/scripted_ui.h"

#include <optional>
#include <string>

namespace testing_support {

// Queues the next dialog, a Save As that takes `path`; No to a question about it cancels it.
inline void QueueSaveAsAsking(ScriptedUi& ui, const std::string& path) {
    ui.QueueDialog([path](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CSaveAsDlg&>(request);
        platform::SaveNameAnswer answer;
        const std::optional<std::string> taken = platform::ConfirmSaveName(
            path, dialog.defaultExtension, dialog.savedSince, dialog.since, &answer, false);
        if (!taken)
            return false;
        dialog.path = *taken;
        dialog.answered = answer;
        return true;
    });
}

} // namespace testing_support
