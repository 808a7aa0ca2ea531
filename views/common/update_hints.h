// The hints a script's views send each other through the document's UpdateAllViews (sender
// none, so the view that made the change hears it too), sent and read through the platform's
// typed hints (Send, As), never as a bare number and pointer. The hints of one sequence carry the
// sequence beside what they say of it, so a view of another sequence leaves them alone: an index
// alone would name an event of whichever sequence the receiver shows.
#pragma once

#include "platform/update_hint.h"
#include "views/sequences/core/events_changed.h"
#include "views/sequences/core/sequence_changed.h"

#include <span>

class CSeq;

namespace hints {

using platform::hints::As;
using platform::hints::Send;

// Any edit of the script's content that needs only a repaint of the other views.
inline constexpr long kRepaint = 0;
// The skip mark of one event was toggled in the timeline's event grid.
inline constexpr long kSkipToggled = 2;
// The way event times are shown changed (in frames, with the timecode start added).
inline constexpr long kTimeDisplay = 4;
// kEventsChanged (8) and its EventsChanged: views/sequences/core/events_changed.h, sent by the
// edit model (views/sequences/core/event_edits.h).
// kSequenceChanged (9) and its SequenceChanged: views/sequences/core/sequence_changed.h, sent by
// the sequences' edits (views/sequences/core/sequence_edits.h).

// The objects of the hints of one sequence.
struct SkipToggled {
    static constexpr long kHint = kSkipToggled;
    const CSeq* sequence;
    int event; // its index in the sequence
};

// Sending; every view of `document` has had the hint when these return.
void SendRepaint(platform::Document& document);
void SendTimeDisplay(platform::Document& document);
void SendSkipToggled(platform::Document& document, const CSeq& sequence, int event);
void SendEventsChanged(platform::Document& document, const CSeq& sequence, unsigned what,
                       std::span<const int> events = {}, const platform::View* origin = nullptr,
                       unsigned fields = EventsChanged::kAllFields);
void SendSequenceChanged(platform::Document& document, const CSeq& sequence,
                         unsigned what = SequenceChanged::kAll);

// Receiving: As<SkipToggled>(hint, object) and so on.
// The sequence a hint concerns; null for the hints of the whole script (0 and 4).
const CSeq* SequenceOf(long hint, const void* object);
// Whether a view that shows `shown` (null: no one sequence) takes the hint: a hint of another
// sequence is not its concern.
bool Concerns(long hint, const void* object, const CSeq* shown);

} // namespace hints
