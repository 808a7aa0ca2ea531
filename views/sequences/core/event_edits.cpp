#include "views/sequences/core/event_edits.h"

#include "platform/document.h"
#include "script/event.h"
#include "script/event_clipboard.h"
#include "script/sequence.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>

namespace eventedits {

void MarkModified(platform::Document& doc, CSeq* seq) {
    doc.SetModifiedFlag();
    if (seq)
        seq->m_nNeedsCompile = 1;
}

PasteOutcome PasteEvents(CSeq& seq, std::span<const std::uint8_t> bytes, const PastePlace& place) {
    PasteOutcome outcome;
    if (bytes.empty()) {
        outcome.message = "Error obtaining data from Clipboard";
        return outcome;
    }
    clipboard::EventsBlock block;
    try {
        block = clipboard::ReadEventsBlock(bytes);
    } catch (const std::bad_alloc&) {
        outcome.message = place.noMemory;
        return outcome;
    }
    using Status = clipboard::EventsBlock::Status;
    switch (block.status) {
    case Status::Ok:
        break;
    case Status::SequencesBlock:
        outcome.message = "Cannot Paste sequences into events";
        return outcome;
    case Status::UnknownTag:
        outcome.message = "Unknown data.  Cannot Paste into events";
        return outcome;
    case Status::Damaged:
        outcome.message = "Error obtaining data from Clipboard";
        return outcome;
    }
    auto& list = seq.m_poEventList;
    const std::size_t position = std::min(place.position, list.size());
    const std::size_t replaceable = std::min(place.replaceable, list.size() - position);
    const bool replace = replaceable > 1 && place.confirmReplace && place.confirmReplace();
    const std::size_t removed = replace ? replaceable : 0;
    // The grid shows one row more than there are events.
    if (block.events.size() + list.size() - removed + 1 > clipboard::kMaxPasteRows) {
        char text[80];
        std::snprintf(text, sizeof text, "Pasting %d events would exceed 32767 events",
                      static_cast<int>(block.events.size()));
        outcome.message = text;
        return outcome;
    }
    if (place.time)
        for (auto& event : block.events)
            event->m_strTime = *place.time;
    outcome.first = position;
    outcome.changed = true;
    try {
        list.reserve(list.size() - removed + block.events.size() + 1);
        const auto at = list.begin() + static_cast<std::ptrdiff_t>(position);
        list.erase(at, at + static_cast<std::ptrdiff_t>(removed));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(position),
                    std::make_move_iterator(block.events.begin()),
                    std::make_move_iterator(block.events.end()));
        if (list.empty())
            list.push_back(std::make_unique<CEvnt>());
    } catch (const std::bad_alloc&) {
        outcome.message = place.noMemory;
    }
    return outcome;
}

} // namespace eventedits
