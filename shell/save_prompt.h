// The question every program of the suite asks before a modified document closes.
#pragma once

#include <functional>
#include <string>

namespace platform {
class Document;
}

namespace shell {

// "Save changes to <name>?" with Yes, No and Cancel, asked only while `document` is modified.
// Yes saves it by `save`. Answers whether the close may go on: nothing to ask, saved, or No;
// Cancel and a failed save keep the document open.
bool AskToSaveChanges(const platform::Document& document, const std::string& name,
                      const std::function<bool()>& save);

// How the question names a document by default: its title, "Untitled" when it has none.
std::string TitleOrUntitled(const platform::Document& document);

} // namespace shell
