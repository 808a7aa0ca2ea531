/*
 * Formats compile diagnostics, counts them in the compiler state and routes them to the one
 * compile view registered there. The Report functions raise a saturating error or warning count
 * (the parameter detail lines count nothing), add their prefix, leave the cut line in
 * state.messageText and hand it on. PostCompileMessage then calls the registered sink's
 * AddMessage, or drops the line when no sink is registered. Sequence and event lines take their
 * index from a by-name lookup of the current sequence. Such a line is posted only when that
 * sequence is found or postUnlistedSequence is set. A sink must be registered through
 * DirectCompileMessages before any line appears, and a destroyed sink unregisters itself.
 */
#include "compiler/diagnostics.h"

#include "compiler/compiler_state.h"
#include "compiler/name_lookups.h"
#include "platform/document.h"
#include "script/protocol.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// substr clamps to the text's length, so a shorter text comes back whole and a 1500-character text
// comes back as its first 1024 characters.
std::string CutText(std::string_view text) {
    return std::string(text.substr(0, kMaxMessageText));
}

// The index of the first sequence named as the current one; -1 when there is none (the line is
// then counted but not shown).
int CurrentSequenceIndex(const CompilerState& state) {
    if (!state.document || !state.currentSequence)
        return -1;
    return FindSequence(*state.document, state.currentSequence->m_strName);
}

void MarkCurrentSequence(CompilerState& state) {
    // With no current sequence nothing is marked; otherwise m_nNeedsCompile flags the sequence for
    // another compile.
    if (state.currentSequence)
        state.currentSequence->m_nNeedsCompile = 1;
}

void CountError(CompilerState& state) {
    // The count stops at UINT32_MAX instead of wrapping to 0, which would read as an error-free
    // compile to callers that test the count for zero.
    if (state.errorCount < UINT32_MAX)
        ++state.errorCount;
}

void CountWarning(CompilerState& state) {
    // Saturates in the same way as CountError.
    if (state.warningCount < UINT32_MAX)
        ++state.warningCount;
}

void Post(CompilerState& state, std::string text, std::int32_t colour, int kind, int resource,
          int event, int param) {
    // The cut line stays in state.messageText as the last line reported. PostCompileMessage cuts
    // it again, which changes nothing for text already within the limit.
    state.messageText = CutText(text);
    PostCompileMessage(state.messageText, colour, kind, resource, event, param);
}

std::string Prefixed(const char* prefix, std::string_view text) {
    std::string line(prefix);
    line.append(text);
    return line;
}

void ResourceWarning(std::string_view text, int kind) {
    CompilerState& state = GetCompilerState();
    CountWarning(state);
    // Resource warnings are orange and carry state.resourceIndex, so the caller sets that index
    // before reporting; the event and parameter slots stay -1.
    Post(state, Prefixed("Warning: ", text), kColourOrange, kind, state.resourceIndex, -1, -1);
}

void SequenceLine(std::string line, std::int32_t colour, int kind, int event, int param) {
    CompilerState& state = GetCompilerState();
    const int sequence = CurrentSequenceIndex(state);
    // state.messageText is updated even when the line is not posted. The sequence index goes into
    // the resource slot. An unfound sequence (-1) is posted only while postUnlistedSequence is
    // set, as SingleEventError does while capturing lines.
    state.messageText = CutText(line);
    if (sequence >= 0 || state.postUnlistedSequence)
        PostCompileMessage(state.messageText, colour, kind, sequence, event, param);
}

std::string CurrentSequenceName(const CompilerState& state) {
    return state.currentSequence ? state.currentSequence->m_strName : std::string();
}

} // namespace

CompileMessageSink::~CompileMessageSink() {
    CompilerState& state = GetCompilerState();
    // Only the registered sink clears the registration, so destroying some other sink leaves the
    // compile view in place. After this, PostCompileMessage drops lines instead of reaching a
    // destroyed object.
    if (state.compileView == this)
        state.compileView = nullptr;
}

CompileMessageSink* FindCompileView(const platform::Document& document) {
    // Views are checked in the document's order. A null view, a view without the compile-output
    // role, or a view with that role that is not a CompileMessageSink is passed over, and the
    // search goes on.
    for (platform::View* view : document.Views()) {
        if (view && HasRole(*view, &ViewKind::compileOutput)) {
            if (auto* sink = dynamic_cast<CompileMessageSink*>(view))
                return sink;
        }
    }
    return nullptr;
}

std::string FormatCompileText(const char* format, ...) {
    // One byte more than the limit leaves room for vsnprintf's terminator, so at most 1024
    // characters are kept: a 2000-character result is cut to its first 1024.
    char buffer[kMaxMessageText + 1];
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // A negative result is an encoding error, and the buffer's contents are then not used.
    if (written < 0)
        return std::string();
    return std::string(buffer);
}

void DirectCompileMessages(CompileMessageSink* view) {
    // Passing null unregisters the view, and later lines are dropped until another view is
    // registered.
    GetCompilerState().compileView = view;
}

void PostCompileMessage(std::string_view text, std::int32_t colour, int kind, int resource,
                        int event, int param) {
    // Lines posted here are neither counted nor prefixed; MatchEventParameters posts its blank
    // separator line this way.
    CompileMessageSink* view = GetCompilerState().compileView;
    if (view)
        view->AddMessage(CutText(text), kind, resource, event, param, colour);
}

void ReportUnitError(std::string_view text) {
    CompilerState& state = GetCompilerState();
    // Unit and configuration errors are both red with no indexes. They differ only in kind,
    // kMsgPlain here and kMsgUnit below, which decides the editor the view opens.
    CountError(state);
    Post(state, Prefixed("Error: ", text), kColourRed, kMsgPlain, -1, -1, -1);
}

void ReportConfigurationError(std::string_view text) {
    CompilerState& state = GetCompilerState();
    CountError(state);
    Post(state, Prefixed("Error: ", text), kColourRed, kMsgUnit, -1, -1, -1);
}

void ReportSequenceWarning(std::string_view text) {
    CompilerState& state = GetCompilerState();
    // Counted but the sequence is not marked: only sequence and event errors and the detail lines
    // flag it for compiling.
    CountWarning(state);
    SequenceLine(Prefixed("Warning: ", text), kColourRed, kMsgSequence, -1, -1);
}

void ReportSequenceError(std::string_view text) {
    CompilerState& state = GetCompilerState();
    CountError(state);
    // The sequence is marked before the line is posted, so it is flagged even when the line is not
    // shown.
    MarkCurrentSequence(state);
    SequenceLine(Prefixed("Error: ", text), kColourRed, kMsgSequence, -1, -1);
}

void ReportPortError(std::string_view text) {
    CompilerState& state = GetCompilerState();
    CountError(state);
    // The port comes from state.resourceIndex, which CompileExternalEvent sets to the port index
    // just before reporting.
    Post(state, Prefixed("Error: ", text), kColourRed, kMsgPort, state.resourceIndex, -1, -1);
}

void ReportInputWarning(std::string_view text) {
    ResourceWarning(text, kMsgInput);
}
void ReportOutputWarning(std::string_view text) {
    ResourceWarning(text, kMsgOutput);
}
void ReportFlagWarning(std::string_view text) {
    ResourceWarning(text, kMsgFlag);
}
void ReportVariableWarning(std::string_view text) {
    ResourceWarning(text, kMsgVariable);
}
void ReportPortWarning(std::string_view text) {
    ResourceWarning(text, kMsgPort);
}
void ReportDataStringWarning(std::string_view text) {
    ResourceWarning(text, kMsgDataString);
}
void ReportLcdStringWarning(std::string_view text) {
    ResourceWarning(text, kMsgLcdString);
}

void ReportEventError(std::string_view text) {
    CompilerState& state = GetCompilerState();
    CountError(state);
    MarkCurrentSequence(state);
    // The text is copied into a std::string because a string_view need not end in a terminator for
    // %s. The event is shown 1-based while the event slot keeps the 0-based index: index 4 reads
    // "Event 5". An empty text leaves the line ending at "Event 5: ", which SingleEventError reads
    // as a header whose reason follows.
    const std::string tail(text);
    SequenceLine(FormatCompileText("Error: Sequence %s, Event %d: %s",
                                   CurrentSequenceName(state).c_str(), state.currentEventIndex + 1,
                                   tail.c_str()),
                 kColourRed, kMsgEvent, state.currentEventIndex, -1);
}

void ReportEventWarning(std::string_view text) {
    CompilerState& state = GetCompilerState();
    // An empty text still posts the header line but adds no warning, and warnings never mark the
    // sequence.
    if (!text.empty())
        CountWarning(state);
    const std::string tail(text);
    SequenceLine(FormatCompileText("Warning: Sequence %s, Event %d: %s",
                                   CurrentSequenceName(state).c_str(), state.currentEventIndex + 1,
                                   tail.c_str()),
                 kColourOrange, kMsgEvent, state.currentEventIndex, -1);
}

void ReportParameterNotFound(std::string_view commandName, std::string_view description, int param,
                             std::string_view text) {
    CompilerState& state = GetCompilerState();
    MarkCurrentSequence(state);
    const std::string command(commandName);
    const std::string what(description);
    // The line is indented to sit under the event error header. The parameter is shown 1-based and
    // passed 0-based into the parameter slot: param 2 reads "parameter 3".
    std::string line = FormatCompileText("       Event [%s] - %s was not found as parameter %d",
                                         command.c_str(), what.c_str(), param + 1);
    // What the event names (a sequence, a label, ...) is told, not only what was wanted.
    if (!text.empty())
        line += ": \"" + std::string(text) + "\"";
    SequenceLine(line, kColourRed, kMsgParameter, state.currentEventIndex, param);
}

void ReportParameterBeyondCommand(std::string_view commandName, std::string_view takes, int param,
                                  std::string_view text) {
    CompilerState& state = GetCompilerState();
    MarkCurrentSequence(state);
    const std::string command(commandName);
    const std::string what(takes);
    const std::string given(text);
    SequenceLine(FormatCompileText("       Event [%s] %s, but parameter %d is \"%s\"",
                                   command.c_str(), what.c_str(), param + 1, given.c_str()),
                 kColourRed, kMsgParameter, state.currentEventIndex, param);
}

void ReportFirmwareRequirement() {
    CompilerState& state = GetCompilerState();
    MarkCurrentSequence(state);
    // With no current command the name and version are empty. Callers post ReportEventError("")
    // first, so this line sits under the event's header.
    const std::string command = state.currentCommand ? state.currentCommand->GetName() : "";
    const std::string version = state.currentCommand ? state.currentCommand->m_strSupported : "";
    SequenceLine(FormatCompileText(
                     "       Event [%s] is only supported by SCU Version %s firmware and above",
                     command.c_str(), version.c_str()),
                 kColourRed, kMsgParameter, state.currentEventIndex, -1);
}
