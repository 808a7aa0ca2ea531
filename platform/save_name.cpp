#include "platform/save_name.h"

#include "platform/paths.h"
#include "platform/ui_services.h"

#include <filesystem>
#include <system_error>

namespace platform {

std::optional<std::string> ConfirmSaveName(const std::string& chosen,
                                           const std::string& defaultExtension) {
    std::filesystem::path target(chosen);
    if (target.extension().empty())
        target += defaultExtension;
    const std::string name = target.filename().string();
    const auto existing = ResolveNoCase(target.parent_path(), name);
    if (!existing)
        return target.string();
    const std::string existingName = existing->filename().string();
    std::error_code ec;
    // The file dialog asked about the very name it answered.
    const bool asked =
        target.string() == chosen && existingName == name && std::filesystem::exists(target, ec);
    if (!asked) {
        const std::string question =
            existingName == name ? existingName + " already exists.\nDo you want to replace it?"
                                 : existingName + " already exists, and " + name +
                                       " differs from it only in case.\nDo you want to replace " +
                                       existingName + "?";
        if (ShowMessage(question, MsgButtons::YesNo, MsgIcon::Exclamation, 1) != MsgResult::Yes)
            return std::nullopt;
    }
    // One file, not a second one beside it that differs only in case.
    return existing->string();
}

} // namespace platform
