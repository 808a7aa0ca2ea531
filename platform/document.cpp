#include "platform/document.h"

#include "platform/replace_file.h"
#include "platform/safe_copy_check.h"
#include "platform/save_name.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>

namespace platform {

View::~View() {
    if (document_)
        document_->RemoveView(this);
}

Document::Document() = default;

Document::~Document() {
    for (View* v : views_)
        v->document_ = nullptr;
}

void Document::SetPathName(const std::string& path) {
    path_ = path;
    if (!path.empty()) {
        // Given a path once saved there: contents from a copy saved as the file it was made for
        // leave the copy done with.
        if (origin_)
            RemoveCopySavedAsItsFile(*origin_, path);
        recoveredFor_.clear();
        origin_.reset();
    }
    size_t slash = path.find_last_of("/\\");
    title_ = slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Document::OpenFile(const std::string& path) {
    // Only the mark line is read: whether the file is a safe copy the user opened.
    std::optional<bool> marked = BeginsWithCopyMark(path);
    if (!OfferLeftCopies(path) || !OnOpenDocument(path))
        return false;
    // A mark that could not be read at first is looked for again (the reader strips one it finds);
    // where it still cannot be read, a file named as the program names its copies counts as one:
    // what was read of it is a copy's contents, never taken for its file's own.
    if (!marked)
        marked = BeginsWithCopyMark(path);
    const bool copy = marked.value_or(!CopiedFilePath(path).empty());
    if (copy) {
        // What the copied file held, to be saved under a name the user chooses, that file's
        // offered: never over the copy, which would then be taken for nobody's. A copy renamed
        // by hand is titled by its own name and offers no file.
        std::string unread;
        std::optional<CopyOrigin> origin = OriginOfCopy(path, &unread);
        SetPathName(std::string());
        if (!origin) {
            // Read once as a copy, then not again: its file cannot be compared with it, but these
            // are a copy's contents all the same, never taken for the file's own. Its names tell
            // that file, also where it was opened by a name a user gave it.
            origin.emplace();
            origin->copy = path;
            origin->file = FileOfCopy(path);
            origin->unread = unread.empty() ? std::strerror(EIO) : unread;
        }
        recoveredFor_ = origin->file;
        origin_ = std::make_unique<CopyOrigin>(std::move(*origin));
        SetTitle(std::filesystem::path(recoveredFor_.empty() ? path : recoveredFor_)
                     .filename()
                     .string());
        SetModifiedFlag(true);
        OnOpenedFromCopy();
        // Known to have been saved since: said as it opens. Where nobody can tell, the command
        // that would write or send the contents asks.
        if (RecoveredFileSince().Yes())
            ShowMessage(path + " holds what " + recoveredFor_ + " held before a save.\n" +
                            SavedSinceText(recoveredFor_),
                        MsgButtons::Ok, MsgIcon::Information);
    }
    return true;
}

SinceCopy Document::RecoveredFileSince() const {
    if (!origin_ || recoveredFor_.empty())
        return {};
    if (commands_ == 0)
        return SavedSince(*origin_);
    if (!commandSince_)
        commandSince_ = SavedSince(*origin_);
    return *commandSince_;
}

Document::SinceCopyCommand::SinceCopyCommand(const Document& document) : document_(document) {
    ++document_.commands_;
}

Document::SinceCopyCommand::~SinceCopyCommand() {
    if (--document_.commands_ == 0) {
        document_.commandSince_.reset();
        document_.agreed_.reset();
        document_.chosen_.reset();
    }
}

void Document::AgreedOverNewer(const SinceCopy& since) const {
    if (commands_ > 0)
        agreed_ = since;
}

void Document::ChoseName(const std::string& path, const std::optional<FileSeen>& replaces,
                         bool changedWhileAsked) const {
    if (commands_ > 0)
        chosen_ = ChosenName{path, replaces, changedWhileAsked};
}

SaveOutcome Document::SaveContents(const std::string& path, std::string_view data) const {
    const bool fromCopy = origin_ && !recoveredFor_.empty();
    const bool chosen = chosen_ && chosen_->path == path;
    if (!fromCopy && !chosen)
        return SaveFile(path, data);
    OverNewerCheck check;
    if (fromCopy) {
        check.origin = origin_.get();
        const auto ask = [this](const SinceCopy& since, std::optional<ChangedWhen> again) {
            return ConfirmOverNewer(recoveredFor_, since,
                                    "Do you want to replace it with these older contents?",
                                    "It is not replaced.", again);
        };
        check.confirm = [ask](const SinceCopy& since) { return ask(since, std::nullopt); };
        check.confirmAgain = [ask](const SinceCopy& since, ChangedWhen when) {
            return ask(since, when);
        };
        // Agreed to in this command already: not asked again while the file holds still what
        // the user was told of.
        check.agreed = agreed_;
    }
    if (chosen) {
        check.chosen = true;
        check.replaces = chosen_->replaces;
        check.changedWhileAsked = chosen_->changedWhileAsked;
        check.confirmReplace = [path](std::optional<ChangedWhen> changed) {
            return ConfirmReplaceFound(path, changed);
        };
    }
    return SaveFile(path, data, &check);
}

void Document::AddView(View* view) {
    if (!view || view->document_ == this)
        return;
    if (view->document_)
        view->document_->RemoveView(view);
    views_.push_back(view);
    view->document_ = this;
    view->OnAttached();
}

void Document::RemoveView(View* view) {
    auto it = std::find(views_.begin(), views_.end(), view);
    if (it == views_.end())
        return;
    views_.erase(it);
    view->document_ = nullptr;
}

void Document::UpdateAllViews(View* sender, long hint, void* object) {
    // A view may detach itself while it updates: walk a copy.
    std::vector<View*> views = views_;
    for (View* v : views)
        if (v != sender && v->document_ == this)
            v->OnUpdate(sender, hint, object);
}

} // namespace platform
