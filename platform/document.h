// The document base of the document/view programs: a document has a path, a title, a modified
// flag and the views attached to it; a change is told to the views by UpdateAllViews. No user
// interface here: the Qt layer attaches its views through the View interface.
#pragma once

#include "platform/replace_file.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Document;

// A view of a document. The Qt layer derives its views from this (through an adapter); tests
// attach plain objects.
class View {
public:
    virtual ~View();

    Document* GetDocument() const { return document_; }

    // Called once the view is attached to its document (GetDocument answers it from now on).
    virtual void OnAttached() {}
    // Called by Document::UpdateAllViews for every view but the sender.
    virtual void OnUpdate(View* /*sender*/, long /*hint*/, void* /*object*/) {}
    // The class name of the view, as the documents' title and lookup logic ask for it
    // ("CSeqView", "CCompileView", ...).
    virtual const char* ViewClassName() const { return "View"; }
    // The frame window holding the view: an identity to compare views by frame, the frame's
    // window number (1, 2, ... when the document shows in several frames, 0 otherwise), its
    // title, and a request to close it.
    virtual const void* FrameId() const { return this; }
    virtual int FrameWindowNumber() const { return 0; }
    virtual void SetFrameTitle(const std::string& /*title*/) {}
    virtual void CloseFrame() {}
    // Brings the view's frame to the front.
    virtual void ActivateFrame() {}
    // What the view shows of its document beyond the document itself, for its frame title
    // (the sequence an event view edits); empty for most views.
    virtual std::string ViewSubject() const { return {}; }

private:
    friend class Document;
    Document* document_ = nullptr;
};

class Document {
public:
    Document();
    virtual ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    const std::string& GetPathName() const { return path_; }
    // Sets the path and, as the framework does, the title to the file name (with extension).
    // A document's save gives it the path it saved to: one opened from a kept copy and saved as
    // the file the copy was made for removes the copy (RemoveCopySavedAsItsFile).
    virtual void SetPathName(const std::string& path);
    const std::string& GetTitle() const { return title_; }
    virtual void SetTitle(const std::string& title) { title_ = title; }

    virtual bool IsModified() const { return modified_; }
    virtual void SetModifiedFlag(bool modified = true) { modified_ = modified; }

    void AddView(View* view);
    void RemoveView(View* view);
    const std::vector<View*>& Views() const { return views_; }
    // Tells every attached view but the sender about a change.
    void UpdateAllViews(View* sender, long hint = 0, void* object = nullptr);

    virtual bool OnNewDocument() { return true; }
    // Opens the document from the file `path`: what a save of the file left beside it is
    // looked at first (OfferLeftCopies), then OnOpenDocument reads it. Every template opens a
    // file this way. A safe copy opened itself (its readers read what follows its mark line)
    // opens as what the file it was made for held: modified, without a path, titled with that
    // file's name, so that Save asks for a name, offering that file (RecoveredFor).
    bool OpenFile(const std::string& path);
    // The file whose old contents the document holds, when it was opened from a copy the
    // program kept of them beside that file; empty otherwise, and again once it has a path.
    const std::string& RecoveredFor() const { return recoveredFor_; }
    // Whether that file has been saved since the copy was made (platform::SavedSince): yes (it
    // holds newer contents than the document, which a save over it would replace), no, or
    // nobody can tell (it could not be read). The file is read (and waited for, when held) once
    // per command: while a SinceCopyCommand of the document lives, the first answer holds. No for
    // a document not opened from a copy.
    SinceCopy RecoveredFileSince() const;
    // One command of the user's on the document (a save, a close that asks about saving): what
    // it asks and writes goes by one look at the file the document's copy was made for.
    class SinceCopyCommand {
    public:
        explicit SinceCopyCommand(const Document& document);
        ~SinceCopyCommand();
        SinceCopyCommand(const SinceCopyCommand&) = delete;
        SinceCopyCommand& operator=(const SinceCopyCommand&) = delete;

    private:
        const Document& document_;
    };
    // The user, asked in this command, agreed that these contents replace what `since` found in
    // that file: the save does not ask again while the file still holds it.
    void AgreedOverNewer(const SinceCopy& since) const;
    // The user chose `path` in this command's Save As, and agreed to replace the file there as
    // `replaces` tells it (nullopt: nothing was there): the save of it writes over that alone.
    // `changedWhileAsked`: a look right after the answer found that file changed already
    // (OverNewerCheck::changedWhileAsked).
    void ChoseName(const std::string& path, const std::optional<FileSeen>& replaces,
                   bool changedWhileAsked = false) const;
    // Saves `data` as the file `path` names (platform::SaveFile). For contents opened from a
    // copy the save has the last word on writing them over the copy's file, once it holds the
    // file (OverNewerCheck): it asks "Do you want to replace it with these older contents?" (No
    // the default) unless the user agreed to what the file holds in this command already, and
    // No leaves it as it is (ReplaceResult::Declined). A name chosen in this command's Save As
    // (ChoseName) is written over only as the user agreed to: a file made there since it was
    // chosen, or one changed since the user agreed to replace it, is asked about
    // (platform::ConfirmReplaceFound), and No leaves it as it is (Declined).
    SaveOutcome SaveContents(const std::string& path, std::string_view data) const;
    virtual bool OnOpenDocument(const std::string& /*path*/) { return true; }
    // Called by OpenFile once a safe copy opened itself has made the document what its file
    // held (RecoveredFor, the title): what the document shows of its own name follows it.
    virtual void OnOpenedFromCopy() {}
    virtual bool OnSaveDocument(const std::string& /*path*/) { return true; }
    virtual void OnCloseDocument() {}

private:
    std::string path_;
    std::string title_;
    std::string recoveredFor_;
    std::unique_ptr<CopyOrigin> origin_; // of the copy opened, while recoveredFor_ is set
    // The command under way: its look at the copy's file, and what the user agreed to.
    mutable int commands_ = 0;
    mutable std::optional<SinceCopy> commandSince_;
    mutable std::optional<SinceCopy> agreed_;
    struct ChosenName {
        std::string path;
        std::optional<FileSeen> replaces;
        bool changedWhileAsked = false;
    };
    mutable std::optional<ChosenName> chosen_;
    bool modified_ = false;
    std::vector<View*> views_;
};

} // namespace platform
