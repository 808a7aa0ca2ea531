// The question every program of the suite asks before a modified document closes.
#pragma once

#include <functional>
#include <string>

namespace platform {
class Document;
}

namespace shell {

// "Save changes to <name>?" with Yes, No and Cancel, asked only while `document` is modified;
// for a document opened from a kept copy whose file may hold newer contents (saved since, or
// nobody can tell), a question that names them as the copy's and says why. The file is looked at
// once for the question and the save it leads to.
// Typing still open in the document's windows ends first, as Enter ends it; a refusal of it
// keeps the document open without a question. Yes saves it by `save`. Answers whether the close
// may go on: nothing to ask, saved, or No; Cancel and a failed save keep the document open.
bool AskToSaveChanges(const platform::Document& document, const std::string& name,
                      const std::function<bool()>& save);

// Save and Save As: typing still open in the document's windows is part of what is saved, ended
// first as Enter ends it; a refusal of it (shown by the view) saves nothing. Answers what `save`
// answers, false after a refusal.
bool SaveWithOpenTyping(const platform::Document& document, const std::function<bool()>& save);

// How the question names a document by default: its title, "Untitled" when it has none.
std::string TitleOrUntitled(const platform::Document& document);

} // namespace shell
