// One open protocol file: the protocol read leniently (so a file Velmora refuses can still be
// mended), its new-document defaults, opening, and saving with the file-name rule and the
// save prompt. Every box and file dialog goes through the user-interface services.
#pragma once

#include "pactwright/core/protocol_comments.h"
#include "platform/document.h"
#include "script/protocol.h"

#include <functional>
#include <memory>
#include <string>

namespace pactwright {

class CPactwrightDoc : public platform::Document {
public:
    CPactwrightDoc();

    CProtocol& Protocol() { return protocol_; }
    const CProtocol& Protocol() const { return protocol_; }

    bool OnNewDocument() override;
    bool OnOpenDocument(const std::string& path) override;
    // Opened from a kept copy: the File Name row names the file the copy was made for, as the
    // title does and Save proposes, not the copy's own hidden name.
    void OnOpenedFromCopy() override;
    // Writes the protocol file: asks about parameter and byte lines the reader would drop,
    // then replaces the file as a whole, so a failed save leaves the old file as it was. A
    // protocol that is as it was read is written as the very bytes it was read from (its
    // comments, key order and line ends included); an edited one is written afresh with the
    // file's comment lines before the lines they belong to.
    bool OnSaveDocument(const std::string& path) override;
    // Takes the command at list position `index` out of the protocol, and its comment lines
    // with it.
    void RemoveCommand(std::size_t index);
    // The comment lines of the command at list position `index`, which Copy takes with it.
    CommandComments CommentsOf(std::size_t index) const;
    // Appends `command` (New Command, Paste) under a name no other command has, with the
    // comment lines it brings; answers it.
    CCmnd* AppendCommand(std::unique_ptr<CCmnd> command, CommandComments comments = {});

    // Asks, before a save, about Param and Byte lines the commands' templates name but do not
    // have (Velmora refuses to compile them); false when the user cancels.
    bool ConfirmMissingLines() const;

    // Saves under `name`, or (empty) under a name asked for with the Save As dialog. With
    // `replace` the name becomes the document's path.
    bool DoSave(const std::string& name, bool replace);
    // The Save As dialog offering `name`; true with the chosen path in `name`.
    virtual bool PromptSaveFileName(std::string& name);
    // The name a save without a name offers: the path; for a protocol opened from a kept copy,
    // the file the copy was made for; for a protocol never saved, the name its File Name row
    // holds, else the title cut to 8 characters and before the first of " #%;/\", in
    // newFileFolder.
    std::string ProposedSaveName() const;
    // Where a protocol that was never saved is offered to be saved (the installation's
    // PROTOCOL/My Protocols); empty: the current folder.
    std::string newFileFolder;
    bool OnFileSave();
    bool OnFileSaveAs();

    // Told each path the document takes from an open or a save (the recent-file list).
    std::function<void(const std::string& path)> onPathChosen;

private:
    CProtocol protocol_;
    // The file's bytes as last read or written, and the text the writer made of the protocol
    // then: while it makes the same text, nothing has been edited.
    std::string fileBytes_;
    std::string fileModelText_;
    // The file's comment lines, tied to the lines of the protocol.
    ProtocolComments comments_;
    bool haveFile_ = false;
};

} // namespace pactwright
