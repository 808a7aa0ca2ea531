/*
 * Applies every change of a sequence's properties, and of the list of sequences, to the CSeq and
 * CVLDoc, and ends each one in Changed or ListChanged, which mark compiling, set the modified flag
 * and send one SequenceChanged hint. Setters first bring text into the file's form with the
 * writable helpers. The timecode setters keep the chase start's frame count and text in step with
 * its four fields through StartFollowsChase. MakeScriptWritable runs before a write: it compares
 * copies taken before and after normalising to pick the hint bits and event fields to report, then
 * leaves the tables to ScriptFileWriter.
 */
#include "views/sequences/core/sequence_edits.h"

#include "platform/update_hint.h"
#include "script/event.h"
#include "script/script_file.h"
#include "script/sequence.h"
#include "script/time_conversions.h"
#include "script/vl_doc.h"
#include "script/writable_text.h"
#include "views/sequences/core/event_edits.h"

#include <algorithm>
#include <new>
#include <string>
#include <utility>
#include <vector>

namespace sequenceedits {

namespace {

// What a change of these properties marks beyond the script: a name every sequence (another
// sequence may name it), options, triggers and timecode their own sequence.
constexpr unsigned kCompiledOwn = Hint::kOptions | Hint::kTriggers | Hint::kTimecode;

// Keeps only the low 8 bits, so 300 becomes 44.
std::uint8_t Byte(std::int32_t value) {
    return static_cast<std::uint8_t>(value);
}

// The chase's start as a frame count and its text, from its hours, minutes, seconds and frames.
void StartFollowsChase(const CVLDoc& doc, CSeq& seq) {
    const double rate = doc.GetFrameRate();
    const auto& t = seq.m_anChaseStart;
    // The four entries are hours, minutes, seconds and frames, in that order.
    seq.m_dChaseStart = HmsfToFrames(Byte(t[0]), Byte(t[1]), Byte(t[2]), Byte(t[3]), rate);
    seq.m_strChaseStart = FramesToTimecodeText(seq.m_dChaseStart, rate);
}

} // namespace

// A name sets compiling for the whole script because other sequences may name this one;
// kDescription and kLevel only set the modified flag; a `what` of 0 still sets the flag and sends
// a hint.
void Changed(CVLDoc& doc, CSeq& seq, unsigned what) {
    if (what & Hint::kName)
        doc.MarkForCompile();
    if (what & kCompiledOwn)
        seq.m_nNeedsCompile = 1;
    doc.SetModifiedFlag(true);
    platform::hints::Send(doc, Hint{&seq, what});
}

bool SetName(CVLDoc& doc, CSeq& seq, const std::string& text) {
    // Only spaces are dropped, not tabs; an all-space text gives an empty name, and "  Intro"
    // gives "Intro".
    const std::size_t start = text.find_first_not_of(' ');
    std::string name = start == std::string::npos ? std::string() : text.substr(start);
    MakeSequenceNameWritable(name);
    // The comparison comes after normalising, so a text that normalises to the current name
    // reports false but is still marked.
    const bool renamed = name != seq.m_strName;
    seq.m_strName = std::move(name);
    Changed(doc, seq, Hint::kName);
    return renamed;
}

void SetDescription(CVLDoc& doc, CSeq& seq, const std::string& text) {
    seq.m_strDescription = text;
    MakeTextWritable(FileText::KeyValue, seq.m_strDescription);
    Changed(doc, seq, Hint::kDescription);
}

void SetLevel(CVLDoc& doc, CSeq& seq, int level) {
    // Out-of-range levels are pinned, not refused: 0 becomes 1 and 9 becomes 6.
    seq.m_wLevel = static_cast<std::uint16_t>(std::clamp(level, 1, 6));
    Changed(doc, seq, Hint::kLevel);
}

void SetAutoStart(CVLDoc& doc, CSeq& seq, bool on) {
    seq.m_nAutoStart = on ? 1 : 0;
    Changed(doc, seq, Hint::kOptions);
}

void SetLooping(CVLDoc& doc, CSeq& seq, bool on) {
    seq.m_nLooping = on ? 1 : 0;
    Changed(doc, seq, Hint::kOptions);
}

void SetRestart(CVLDoc& doc, CSeq& seq, bool on, std::uint16_t lockout) {
    seq.m_nRestart = on ? 1 : 0;
    seq.m_wRestartLockout = lockout;
    Changed(doc, seq, Hint::kOptions);
}

Timecode TimecodeOf(const CSeq& seq) {
    Timecode timecode;
    timecode.triggerOn = seq.m_nSmpteStartOn != 0;
    timecode.trigger = seq.m_anSmpteStart;
    timecode.chaseOn = seq.m_nChaseOn != 0;
    // Any nonzero stored mode reads as 1.
    timecode.chaseMode = seq.m_nChaseMode != 0 ? 1 : 0;
    timecode.chase = seq.m_anChaseStart;
    return timecode;
}

void SetTimecode(CVLDoc& doc, CSeq& seq, const Timecode& timecode) {
    seq.m_nSmpteStartOn = timecode.triggerOn ? 1 : 0;
    seq.m_anSmpteStart = timecode.trigger;
    seq.m_nChaseOn = timecode.chaseOn ? 1 : 0;
    seq.m_nChaseMode = timecode.chaseMode;
    seq.m_anChaseStart = timecode.chase;
    // Recomputes the start's frame count and text from the chase fields just stored.
    StartFollowsChase(doc, seq);
    Changed(doc, seq, Hint::kTimecode);
}

void SetTimecodeTrigger(CVLDoc& doc, CSeq& seq, bool on, const std::array<std::int32_t, 4>& time) {
    seq.m_nSmpteStartOn = on ? 1 : 0;
    // Switching the trigger off keeps its old time.
    if (on)
        seq.m_anSmpteStart = time;
    Changed(doc, seq, Hint::kTimecode);
}

void SetChaseMode(CVLDoc& doc, CSeq& seq, int index) {
    if (index < 0 || index > 2)
        return;
    // Index 0 gives chase 0 and mode 0, index 1 gives chase 1 and mode 1 (jam sync), and index 2
    // gives chase 1 and mode 0 (reset mode).
    const int chase = index == 0 ? 0 : 1;
    const int mode = index == 1 ? 1 : 0;
    // The mode counts only while chasing, so a non-chasing sequence whose stored mode is rewritten
    // from 1 to 0 is not marked.
    const bool changed = seq.m_nChaseOn != chase || (chase && seq.m_nChaseMode != mode);
    seq.m_nChaseOn = chase;
    seq.m_nChaseMode = mode;
    if (index == 0) {
        seq.m_anChaseStart = {0, 0, 0, 0};
        StartFollowsChase(doc, seq);
    }
    // The mode is saved and compiled with the sequence.
    if (changed) {
        Changed(doc, seq, Hint::kTimecode);
        return;
    }
    // Views follow, but nothing is marked or flagged for compiling.
    platform::hints::Send(doc, Hint{&seq, Hint::kTimecode});
}

void SetChaseStart(CVLDoc& doc, CSeq& seq, const std::string& text, bool typed) {
    // Reads up to two characters from `at` and skips non-digits. For "01:02:03.04" the reads at 0,
    // 3, 6 and 9 give 1, 2, 3 and 4; the frames always come from the last two characters.
    const auto number = [&](std::size_t at) {
        int value = 0;
        for (std::size_t i = at; i < at + 2 && i < text.size(); ++i)
            if (text[i] >= '0' && text[i] <= '9')
                value = value * 10 + (text[i] - '0');
        return value;
    };
    // The frame count comes from the text itself, not from the four fields.
    seq.m_dChaseStart = EventTimeToFrames(text, doc.GetFrameRate());
    seq.m_strChaseStart = text;
    seq.m_anChaseStart = {number(0), number(3), number(6),
                          number(text.size() >= 2 ? text.size() - 2 : 0)};
    if (typed) {
        Changed(doc, seq, Hint::kTimecode);
        return;
    }
    // A start put back to zero for a sequence that no longer chases: the file does not hold it.
    platform::hints::Send(doc, Hint{&seq, Hint::kTimecode});
}

void TriggerEdited(CVLDoc& doc, CSeq& seq, int index) {
    // An index outside the triggers skips normalising but still marks and tells.
    if (index >= 0 && index < static_cast<int>(seq.m_aTriggers.size()))
        MakeTriggerWritable(seq.m_aTriggers[static_cast<std::size_t>(index)]);
    Changed(doc, seq, Hint::kTriggers);
}

void ListChanged(CVLDoc& doc, bool compileAll) {
    if (compileAll)
        doc.MarkForCompile();
    doc.SetModifiedFlag(true);
    platform::hints::Send(doc, Hint{nullptr, Hint::kList});
}

// A null sequence returns null and sends nothing.
CSeq* AddSequence(CVLDoc& doc, std::unique_ptr<CSeq> seq) {
    if (!seq)
        return nullptr;
    MakeSequenceWritable(*seq);
    CSeq* added = seq.get();
    // If push_back throws, the list is left unchanged and `seq`, still owning the sequence, frees
    // it on return.
    try {
        doc.m_poSeqList.push_back(std::move(seq));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Flagged only after the push succeeds, so a failure flags nothing; compileAll stays false
    // because only this sequence needs compiling.
    added->m_nNeedsCompile = 1;
    ListChanged(doc, false);
    return added;
}

namespace {

// Entry i is event i's time text, in list order.
std::vector<std::string> Times(const CSeq& seq) {
    std::vector<std::string> times;
    times.reserve(seq.m_poEventList.size());
    for (const auto& event : seq.m_poEventList)
        times.push_back(event->m_strTime);
    return times;
}

} // namespace

bool EventsInOrder(const CSeq& seq, double frameRate) {
    std::vector<std::string> times = Times(seq);
    return CheckTimeOrder(times, frameRate, false);
}

void RaiseEventOrder(CVLDoc& doc, CSeq& seq) {
    std::vector<std::string> times = Times(seq);
    // With true, the times are rewritten in place; every index from 0 to n-1 is then passed so
    // that each time goes through eventedits::SetTimes.
    CheckTimeOrder(times, doc.GetFrameRate(), true);
    std::vector<int> events(times.size());
    for (std::size_t i = 0; i < events.size(); ++i)
        events[i] = static_cast<int>(i);
    eventedits::SetTimes(doc, seq, events, times);
}

void MakeScriptWritable(CVLDoc& doc, std::uint32_t flags, int first, int last) {
    // Sequence numbers are 1-based and inclusive; a range outside the list skips the sequences but
    // still handles the tables.
    if ((flags & CVLDoc::kWriteSequences) && first >= 1 &&
        last <= static_cast<int>(doc.m_poSeqList.size())) {
        for (int number = first; number <= last; ++number) {
            CSeq& seq = *doc.m_poSeqList[static_cast<std::size_t>(number - 1)];
            // The sequence's own texts.
            const std::string name = seq.m_strName, description = seq.m_strDescription;
            const auto triggers = seq.m_aTriggers;
            if (MakeSequenceKeysWritable(seq)) {
                unsigned what = 0;
                if (seq.m_strName != name)
                    what |= Hint::kName;
                if (seq.m_strDescription != description)
                    what |= Hint::kDescription;
                for (std::size_t t = 0; t < triggers.size(); ++t) {
                    const CTrigger& was = triggers[t];
                    const CTrigger& now = seq.m_aTriggers[t];
                    if (was.m_strIoName != now.m_strIoName ||
                        was.m_strVariable != now.m_strVariable || was.m_strValue != now.m_strValue)
                        what |= Hint::kTriggers;
                }
                // `what` stays 0 when none of the compared texts differ.
                Changed(doc, seq, what);
            }
            // Its events, in one hint naming the rows and fields that changed.
            std::vector<int> events;
            unsigned fields = 0;
            for (std::size_t e = 0; e < seq.m_poEventList.size(); ++e) {
                CEvnt& event = *seq.m_poEventList[e];
                // Nearly every event is writable: only one that is not is copied, to tell
                // which of its fields change.
                if (IsEventWritable(event))
                    continue;
                // The copy is made only for an event that is not already writable.
                const CEvnt before = event;
                if (!MakeEventWritable(event))
                    continue;
                events.push_back(static_cast<int>(e));
                // `fields` is the union over all changed events, so each event listed is reported
                // with every field bit.
                for (int c = 0; c < eventedits::kColumns; ++c)
                    if (*eventedits::FieldText(before, c) != *eventedits::FieldText(event, c))
                        fields |= eventedits::FieldBit(c);
            }
            if (!events.empty())
                eventedits::Changed(doc, seq, hints::EventsChanged::kTexts, events, nullptr,
                                    fields);
        }
    }
    // The tables' texts: the tables show them again from the model.
    if (ScriptFileWriter(doc).MakeTextsWritable(flags & ~CVLDoc::kWriteSequences, first, last)) {
        doc.SetModifiedFlag(true);
        doc.UpdateAllViews(nullptr, 0);
    }
}

} // namespace sequenceedits
