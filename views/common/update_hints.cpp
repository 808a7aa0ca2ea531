/*
 * Wraps the document's UpdateAllViews in one sender per hint, each with a null sender, and reads a
 * received hint back to the sequence it names, so a view can drop the hints of sequences it does
 * not show. The whole-script hints go as bare numbers with no object.
 */
#include "views/common/update_hints.h"

#include "platform/document.h"

namespace hints {

void SendRepaint(platform::Document& document) {
    document.UpdateAllViews(nullptr, kRepaint);
}

void SendTimeDisplay(platform::Document& document) {
    document.UpdateAllViews(nullptr, kTimeDisplay);
}

void SendSkipToggled(platform::Document& document, const CSeq& sequence, int event) {
    Send(document, SkipToggled{&sequence, event});
}

void SendEventsChanged(platform::Document& document, const CSeq& sequence, unsigned what,
                       std::span<const int> events, const platform::View* origin, unsigned fields) {
    Send(document, EventsChanged{&sequence, what, events, origin, fields});
}

void SendSequenceChanged(platform::Document& document, const CSeq& sequence, unsigned what) {
    Send(document, SequenceChanged{&sequence, what});
}

const CSeq* SequenceOf(long hint, const void* object) {
    if (!object)
        return nullptr;
    // Every object of a sequence's hint starts with its sequence.
    switch (hint) {
    case kSkipToggled:
        return As<SkipToggled>(hint, object)->sequence;
    case kEventsChanged:
        return As<EventsChanged>(hint, object)->sequence;
    case kSequenceChanged:
        return As<SequenceChanged>(hint, object)->sequence;
    default:
        return nullptr;
    }
}

// The hint is taken unless both sides name a sequence and they differ: a whole-script hint (null
// sequence) or a view of no one sequence (null shown) always concerns it.
bool Concerns(long hint, const void* object, const CSeq* shown) {
    const CSeq* sequence = SequenceOf(hint, object);
    return !sequence || !shown || sequence == shown;
}

} // namespace hints
