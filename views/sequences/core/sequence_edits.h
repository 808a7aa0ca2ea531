// The one place a sequence's properties change: its name, description, indentation, options,
// triggers, timecode trigger and chase, whichever window or dialog asks (the sequence list's
// cells, keys, menu and popup, the event editors' menu, the option dialogs, the frames' timecode
// controls, the cue list, the timecode trigger table, the cross reference). Each change stores
// what the file holds, marks the script as that change asks and sends one SequenceChanged hint,
// so that every window showing the sequence follows at once, the sender too. The list of
// sequences changing (a paste, a new sequence) is told the same way. Plain C++: the views run
// the dialogs; tests link it without Qt.
#pragma once

#include "views/sequences/core/sequence_changed.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CSeq;
class CVLDoc;

namespace sequenceedits {

using Hint = hints::SequenceChanged;

// The ending of every change: the script marked modified, with a new name every sequence marked
// for compiling, with new options, triggers or timecode this sequence flagged for compiling
// (its indentation and description are the file's only); then the hint.
void Changed(CVLDoc& doc, CSeq& seq, unsigned what);

// The name from a cell: leading blanks dropped, in the form the file holds. Marked as every
// accepted edit of the name is, also when it stays; answers whether the name changed.
bool SetName(CVLDoc& doc, CSeq& seq, const std::string& text);
// The description, in the form the file holds; marked also when it stays.
void SetDescription(CVLDoc& doc, CSeq& seq, const std::string& text);
// Indentation 1 (none) to 6; marked also when it stays.
void SetLevel(CVLDoc& doc, CSeq& seq, int level);
void SetAutoStart(CVLDoc& doc, CSeq& seq, bool on);
void SetLooping(CVLDoc& doc, CSeq& seq, bool on);
void SetRestart(CVLDoc& doc, CSeq& seq, bool on, std::uint16_t lockout);

// What "Timecode Start Time" sets: hours, minutes, seconds and frames of the trigger and the
// chase.
struct Timecode {
    bool triggerOn = false;
    std::array<std::int32_t, 4> trigger{};
    bool chaseOn = false;
    int chaseMode = 0; // 0 reset mode, 1 jam sync
    std::array<std::int32_t, 4> chase{};
};
Timecode TimecodeOf(const CSeq& seq);
// The trigger and the chase; the start follows the chase's time at the script's frame rate.
void SetTimecode(CVLDoc& doc, CSeq& seq, const Timecode& timecode);
// The timecode trigger alone (the cue list fires or takes back a cue).
void SetTimecodeTrigger(CVLDoc& doc, CSeq& seq, bool on, const std::array<std::int32_t, 4>& time);
// The frames' mode: 0 internal (no chase, the start back to 00:00:00.00), 1 jam sync, 2 reset
// mode. Marked only when the chase or its mode changed; told in any case.
void SetChaseMode(CVLDoc& doc, CSeq& seq, int index);
// The chase's start from an hh:mm:ss.ff text; `typed` (the frames' start field) marks the script.
void SetChaseStart(CVLDoc& doc, CSeq& seq, const std::string& text, bool typed);

// Trigger `index` as the trigger dialog stored it: its texts made the file's, then marked and
// told.
void TriggerEdited(CVLDoc& doc, CSeq& seq, int index);

// The list of sequences changed (a paste, an insert, a delete, a new sequence): with
// `compileAll` every sequence is marked for compiling, else the script only modified; every
// view hears it.
void ListChanged(CVLDoc& doc, bool compileAll);
// A new sequence made elsewhere (the Real Time Wizard's): its texts made the file's, appended to
// the script's list, flagged for compiling, the script marked modified and every view told.
// Answers it, or null when memory ran out (nothing changed).
CSeq* AddSequence(CVLDoc& doc, std::unique_ptr<CSeq> seq);

// The order check before the timeline opens: whether the events are in order of their times,
// changing nothing.
bool EventsInOrder(const CSeq& seq, double frameRate);
// Each time earlier than its predecessor raised to it, every time in its normal form, through
// the edit model of the events (marked, told).
void RaiseEventOrder(CVLDoc& doc, CSeq& seq);

// Before the script is written (a save, an archive, a listing): every text the file could not
// hold as it stands made so (an unnamed data or LCD string takes its default name), each change
// through the edits that own it, so that every window shows what the file holds.
void MakeScriptWritable(CVLDoc& doc, std::uint32_t flags, int first, int last);

} // namespace sequenceedits
