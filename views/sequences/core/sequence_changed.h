// The hint every change of a sequence's properties sends (through sequence_edits.h): plain C++,
// so the sequences' edits send it without a view library, and every view reads it through
// views/common/update_hints.h.
#pragma once

class CSeq;

namespace hints {

// The properties of one sequence changed: the sequence list shows its row again, its windows
// their titles and times, the timecode trigger table its rows.
inline constexpr long kSequenceChanged = 9;

struct SequenceChanged {
    static constexpr long kHint = kSequenceChanged;
    // What changed; any combination.
    enum What : unsigned {
        kName = 1,        // its name: the titles of its windows follow
        kDescription = 2, // its comment
        kLevel = 4,       // its indentation in the list
        kOptions = 8,     // AutoStart, Looping, Restart and its lockout
        kTriggers = 16,   // its start, stop, pause and reset triggers
        kTimecode = 32,   // its timecode trigger, its chase, the chase's mode and start: times
                          // shown with the start follow
        kList = 64,       // sequences were added to, removed from or moved in the script's
                          // list (`sequence` null: every view hears it)
        kAll = 63,        // every property of `sequence`
    };
    const CSeq* sequence;
    unsigned what = kAll;
};

} // namespace hints
