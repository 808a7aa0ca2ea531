/*
 * Resolves names against another open script when the current event's port protocol links to one
 * with an arrow: the script named before the last arrow is found among the open documents, or
 * opened after asking the user, and the input, output, flag, variable, port and sequence lookups
 * then run on it. ResolveLinkedScript is the one path to that script; each FindRemote function
 * calls it and passes the script to the matching local lookup. A process-wide Declined record
 * carries a refusal across the several lookups of one event, so the user is asked once; a Cancel
 * sets the document's abort request, which stops all further prompts.
 */
#include "compiler/linked_resources.h"

#include "compiler/compiler_state.h"
#include "compiler/diagnostics.h"
#include "compiler/name_lookups.h"
#include "script/doc_list.h"
#include "script/download_settings.h"
#include "script/text_utils.h"
#include "script/vl_doc.h"

#include <filesystem>

namespace {

// The script the user declined to open, or could not locate, for the event being compiled:
// one event tries several commands and matches, and asks about that script only once.
struct Declined {
    // Compared only by identity with the compiler's current event, never dereferenced.
    const CEvnt* event = nullptr;
    std::string name;
};

// A function-local static, shared by every document and compile run until it is cleared.
Declined& LastDeclined() {
    static Declined declined;
    return declined;
}

// The frame the user works in, brought to the front again after another script was opened.
void ActivateFrameOf(CVLDoc& doc) {
    if (!doc.Views().empty())
        doc.Views().front()->ActivateFrame();
}

// Marks a successful remote lookup, so the compile ends with its caution.
int Found(int code) {
    // A negative code means not found and is passed through unchanged; any hit sets the compiler
    // state's linkedResources flag.
    if (code >= 0)
        GetCompilerState().linkedResources = true;
    return code;
}

} // namespace

// After this, the next lookup may ask again, even for the same event and script.
void ForgetDeclinedLinkedScript() {
    LastDeclined() = {};
}

CVLDoc* ResolveLinkedScript(CVLDoc& doc) {
    const CEvnt* event = GetCompilerState().currentEvent;
    if (!event || !doc.m_pProduct)
        return nullptr;
    // The event's first parameter names the port; an unknown port or an index outside the
    // product's port table gives no linked script.
    const int port = doc.FindPort(NormalizeName(event->GetParam(0), true));
    if (port < 0 || port >= CProduct::kMaxPorts)
        return nullptr;
    // Held by reference because the port's protocol text is rewritten below when the user picks
    // another script.
    std::string& protocol = doc.m_pProduct->m_Ports[static_cast<std::size_t>(port)].m_strProtocol;
    if (!HasArrow(protocol))
        return nullptr;
    const std::string name = TextBeforeLastArrow(protocol);

    CDocList& scripts = doc.Services().OpenDocuments();
    // A script that is already open is used without any prompt.
    if (CVLDoc* linked = scripts.FindScriptByName(name))
        return linked;
    // After a Cancel the compile is ending: ask nothing more.
    if (doc.m_nAbortRequested)
        return nullptr;
    Declined& declined = LastDeclined();
    // Same event and same script name as the last refusal: no second prompt during this event's
    // lookups.
    if (declined.event == event && declined.name == name)
        return nullptr;
    // Remembered until the script is found below.
    declined = {event, name};

    const platform::MsgResult answer = platform::ShowMessage(
        "The script " + name +
            " is not currently loaded.  It is needed to compile remote resources.  May I open "
            "it now?",
        platform::MsgButtons::YesNoCancel, platform::MsgIcon::Question);
    if (answer == platform::MsgResult::Cancel) {
        doc.m_nAbortRequested = 1;
        return nullptr;
    }
    if (answer != platform::MsgResult::Yes)
        return nullptr;

    // The script is first opened by name; focus then goes back to the frame the user was working
    // in.
    doc.Services().OpenScript(name);
    ActivateFrameOf(doc);
    CVLDoc* linked = scripts.FindScriptByName(name);
    if (!linked) {
        platform::ShowMessage("The script " + name +
                              " could not be found in the default directory.  Please locate it "
                              "manually.");
        // Manual locate: a cancelled dialog or an empty path ends the lookup with no script.
        CFileOpenDlg dialog;
        dialog.title = "Open File";
        dialog.filterName = "Velmora files (*.ksf)";
        dialog.filterMask = "*.ksf";
        if (!platform::Ui().RunDialog(dialog) || dialog.path.empty())
            return nullptr;
        CVLDoc* opened = doc.Services().OpenScript(dialog.path);
        ActivateFrameOf(doc);
        if (opened)
            linked = scripts.FindScriptByName(opened->GetTitle());
        if (!linked) {
            platform::ShowMessage("Unable to successfully load " +
                                  std::filesystem::path(dialog.path).filename().string());
            return nullptr;
        }
    }

    const std::string newName = linked->GetTitle();
    // Case-insensitive, so only a differently named script rewrites the port, e.g. script B with
    // remote protocol R makes the port's protocol "B->R"; a script without a product leaves
    // nothing after the arrow.
    if (!EqualsNoCase(newName, name)) {
        // The port now names the script the user chose, with that script's remote protocol.
        const std::string remote =
            linked->m_pProduct ? linked->m_pProduct->m_strRemoteProtocol : std::string();
        protocol = newName + "->" + remote;
        const std::string text = "The Script " + newName + " has replaced " + name +
                                 " for this Product Wizard Connection!";
        PostCompileMessage(text, kColourOrange);
        // The replacement is always posted to the compile view; the popup appears only when the
        // settings allow compiler popups.
        if (!doc.Services().Settings().noCompilerPopups)
            platform::ShowMessage(text);
    }
    // A script found clears the refusal, so later events may ask about it again.
    LastDeclined() = {};
    return linked;
}

int FindRemoteInput(CVLDoc& doc, std::string_view name) {
    CVLDoc* linked = ResolveLinkedScript(doc);
    // -1 when no script is linked; otherwise the linked script's own code, with its bases, e.g. an
    // input from 128 and a flag from 64.
    return linked ? Found(FindInput(*linked, name)) : -1;
}

int FindRemoteOutput(CVLDoc& doc, std::string_view name) {
    CVLDoc* linked = ResolveLinkedScript(doc);
    return linked ? Found(FindOutput(*linked, name)) : -1;
}

int FindRemoteFlag(CVLDoc& doc, std::string_view name) {
    CVLDoc* linked = ResolveLinkedScript(doc);
    return linked ? Found(FindFlag(*linked, name)) : -1;
}

int FindRemoteVariable(CVLDoc& doc, std::string_view name) {
    CVLDoc* linked = ResolveLinkedScript(doc);
    return linked ? Found(FindVariable(*linked, name)) : -1;
}

int FindRemotePort(CVLDoc& doc, std::string_view name) {
    CVLDoc* linked = ResolveLinkedScript(doc);
    return linked ? Found(linked->FindPort(name)) : -1;
}

int FindRemoteSequence(CVLDoc& doc, std::string_view name) {
    CVLDoc* linked = ResolveLinkedScript(doc);
    return linked ? Found(FindSequence(*linked, name)) : -1;
}
