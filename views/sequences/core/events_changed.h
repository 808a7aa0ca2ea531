// The hint every change of a sequence's events sends (through the edit model of
// event_edits.h): plain C++, so the edit model sends it without a view library, and every
// view reads it through views/common/update_hints.h.
#pragma once

#include <span>

class CSeq;
namespace platform {
class View;
}

namespace hints {

// The events of one sequence changed, or which of them are selected: every event editor,
// timeline grid and timeline of that sequence shows the model again from it, the sender too.
inline constexpr long kEventsChanged = 8;

struct EventsChanged {
    static constexpr long kHint = kEventsChanged;
    // What changed; any combination.
    enum What : unsigned {
        kTimes = 1,     // times were written and the events sorted by them (a drag or a nudge)
        kList = 2,      // events added, removed, moved or replaced: every row may hold another
        kTexts = 4,     // texts of events changed in place: `fields` of `events` (all events
                        // when `events` is empty)
        kSelection = 8, // `events` are the selected ones now (never sent with kTexts)
    };
    // The fields of an event, one bit per column of the event grid.
    enum Field : unsigned {
        kSkip = 1u << 0,
        kLabel = 1u << 1,
        kTime = 1u << 2,
        kEvent = 1u << 3,
        kData1 = 1u << 4,
        kData2 = 1u << 5,
        kData3 = 1u << 6,
        kData4 = 1u << 7,
        kComment = 1u << 8,
        kAllFields = (1u << 9) - 1,
    };
    const CSeq* sequence;
    unsigned what;
    std::span<const int> events;  // indexes in the sequence: changed, selected, inserted or
                                  // first pasted
    const platform::View* origin; // the view that made the change (it shows the model too)
    unsigned fields = kAllFields; // with kTexts: which fields of `events` changed
};

} // namespace hints
