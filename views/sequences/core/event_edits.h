// The changes both event editors (the event editor and the timeline frame's panes) make to a
// sequence's events, written once beside the model: the mark every change leaves and the paste
// of a clipboard block. Plain C++: the editors read the clipboard and ask the questions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

class CSeq;
namespace platform {
class Document;
}

namespace eventedits {

inline constexpr const char* kPasteCaption = "Paste from Clipboard";

// The script modified and the sequence flagged for compilation (null: the script only).
void MarkModified(platform::Document& doc, CSeq* seq);

// Where a paste puts its events.
struct PastePlace {
    std::size_t position = 0;    // the index the first pasted event takes
    std::size_t replaceable = 0; // events from `position` on the paste may replace
    // Asked, once the block was read, whether the replaceable events go; none when null.
    std::function<bool()> confirmReplace;
    // Every pasted event takes this time when given; else each keeps its own.
    const std::string* time = nullptr;
    // Told when memory runs out.
    const char* noMemory = "";
};

struct PasteOutcome {
    bool changed = false;  // the events changed (even part way)
    std::size_t first = 0; // the index of the first pasted event
    std::string message;   // what to tell the user; empty when nothing
};

// Pastes the clipboard's "VelmoraEvents" bytes into the sequence's events at `place`: the whole
// block is read and checked (its kind, the 32767 rows of a grid) before anything changes.
PasteOutcome PasteEvents(CSeq& seq, std::span<const std::uint8_t> bytes, const PastePlace& place);

} // namespace eventedits
