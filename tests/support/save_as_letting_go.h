// A Save As answered while another program holds the file it proposes: the other program lets go
// as the dialog closes, while the save that follows waits for the file.
#pragma once

#include "script/dialog_requests.h"
#include "tests/support/held_file.h"
#include "tests/support/scripted_ui.h"

#include <optional>
#include <string>
#include <thread>

namespace testing_support {

// Queues the next dialog, a Save As: `told` gets what it was told, the path it answers is `path`
// (the one it proposes when empty), and `hold` is let go of soon after on `release`'s thread.
inline void QueueSaveAsLettingGo(ScriptedUi& ui, std::optional<HeldFile>& hold,
                                 std::jthread& release, CSaveAsDlg& told,
                                 const std::string& path = {}) {
    ui.QueueDialog([&hold, &release, &told, path](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CSaveAsDlg&>(request);
        told = dialog;
        if (!path.empty())
            dialog.path = path;
        release = ReleaseLater(hold);
        return true;
    });
}

} // namespace testing_support
