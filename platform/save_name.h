// The name a Save As writes to once the file dialog has answered. Names are matched without
// regard to case when read, so a second spelling of an existing file is no new file: it is
// the same file to every program of the suite, and a folder must not hold both.
#pragma once

#include <optional>
#include <string>

namespace platform {

// `chosen` is the file dialog's answer, which asked already about replacing that exact name
// when it exists. A name without an extension gets `defaultExtension` (".pcl"). A file there
// whose name differs only in case, or that the added extension names, is asked about (both
// names told); Yes answers the existing file, so it is replaced where it is. nullopt: the user
// said No and wants another name.
std::optional<std::string> ConfirmSaveName(const std::string& chosen,
                                           const std::string& defaultExtension);

} // namespace platform
