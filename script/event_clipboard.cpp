/*
 * Writes events to a clipboard block and reads them back. A block holds a tag byte, a word count,
 * then one record per event. Reading answers which kind of block it found, and gives the events
 * only when every record reads.
 */
#include "script/event_clipboard.h"
#include "script/writable_text.h"

#include "script/clipboard_block.h"
#include "script/sequence_clipboard.h"

#include <algorithm>

namespace clipboard {

bool EventsBlockCutsText(std::span<const CEvnt* const> events) {
    return std::any_of(events.begin(), events.end(),
                       [](const CEvnt* event) { return EventRecordCutsText(*event); });
}

std::vector<std::uint8_t> WriteEventsBlock(std::span<const CEvnt* const> events) {
    BlockWriter out;
    out.Byte(kEventsTag);
    // A selection longer than kMaxBlockEvents is cut to that many events, so the count always fits
    // the word.
    const std::size_t count = std::min(events.size(), kMaxBlockEvents);
    out.Word(static_cast<std::uint16_t>(count));
    for (std::size_t i = 0; i < count; ++i)
        WriteEventRecord(out, *events[i]);
    return out.Take();
}

EventsBlock ReadEventsBlock(std::span<const std::uint8_t> block) {
    EventsBlock result;
    BlockReader in(block);
    std::uint8_t tag = 0;
    // An empty block answers the result as constructed, with no events.
    if (!in.Byte(tag))
        return result;
    if (tag != kEventsTag) {
        result.status = tag == kSequencesTag ? EventsBlock::Status::SequencesBlock
                                             : EventsBlock::Status::UnknownTag;
        return result;
    }
    std::uint16_t count = 0;
    if (!in.Word(count))
        return result;
    std::vector<std::unique_ptr<CEvnt>> events;
    // The reservation is bounded by the block's size as well as the count, so a large count in a
    // short block reserves little.
    events.reserve(std::min<std::size_t>(count, block.size() / 9 + 1));
    for (std::uint16_t i = 0; i < count; ++i) {
        auto event = std::make_unique<CEvnt>();
        // One unreadable record discards every event read before it; the status is left unset.
        if (!ReadEventRecord(in, *event))
            return result;
        events.push_back(std::move(event));
    }
    result.events = std::move(events);
    result.status = EventsBlock::Status::Ok;
    return result;
}

} // namespace clipboard
