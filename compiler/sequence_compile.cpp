/*
 * Compiles sequences into the show image. Each sequence gets two words in the sequence table, then
 * a record of fixed-size header, a table of word offsets to each active event's code ended by a
 * zero word, and then the event code. An event is compiled by writing its time as two bytes and
 * letting the event compiler append its body; CompilerState's cursor tells each step which
 * sequence and event are current. CompileSequenceForSize lets events with identical code share one
 * copy through FindIdenticalCompiledEvent, while CompileSequenceForSpeed reuses a sequence's
 * earlier header and event code when none is pending and writes every event's code. Every append
 * goes through RecordAppender, which ends the run at the first refused write.
 */
#include "compiler/sequence_compile.h"

#include "compiler/compiler_state.h"
#include "compiler/config_compile.h"
#include "compiler/diagnostics.h"
#include "compiler/event_compile.h"
#include "compiler/name_lookups.h"
#include "compiler/show_image.h"
#include "script/text_utils.h"
#include "script/time_conversions.h"
#include "script/value_parsers.h"
#include "script/vl_doc.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// Indexed by trigger number 0 to 3, for the names in trigger messages.
constexpr std::array<const char*, 4> kTriggerNames = {"Start", "Stop", "Pause", "Reset"};

const char* SequenceName(const CompilerState& state) {
    return state.currentSequence ? state.currentSequence->m_strName.c_str() : "";
}

// Every image append of this file goes through here: on a refused write the size error is
// posted once and the run is ended as an abort.
class RecordAppender {
public:
    RecordAppender(CVLDoc& doc, CompilerState& state) : doc_(doc), image_(state) {}

    bool Byte(std::uint8_t value) { return Check(image_.AppendByte(value)); }
    bool Word(std::uint16_t value) { return Check(image_.AppendWord(value)); }
    bool Bytes(const ByteString& bytes) {
        for (std::uint8_t value : bytes) {
            if (!Byte(value))
                return false;
        }
        return true;
    }
    // A code offset that does not fit a word can never be part of an image.
    bool Offset(long long offset) {
        if (offset < 0 || offset > 0xFFFF)
            return Check(false);
        return Word(static_cast<std::uint16_t>(offset));
    }
    ShowImageWriter& Image() { return image_; }

private:
    // The abort request makes CompileEvents and both compile variants stop, so each caller returns
    // at the first false.
    bool Check(bool written) {
        if (!written) {
            ReportUnitError(ImageSizeErrorText());
            doc_.m_nAbortRequested = 1;
        }
        return written;
    }

    CVLDoc& doc_;
    ShowImageWriter image_;
};

// Present, non-REM'd events: exactly those that get an offset word and are counted in the header.
std::size_t CountActiveEvents(const CSeq& sequence) {
    return static_cast<std::size_t>(
        std::count_if(sequence.m_poEventList.begin(), sequence.m_poEventList.end(),
                      [](const auto& event) { return event && event->m_strSkip.empty(); }));
}

// Steps shared by both variants: the cursor, the sequence's own checks and its two sequence
// table entries. Answers the record's offset.
std::size_t StartSequence(CVLDoc& doc, bool forSize) {
    CompilerState& state = GetCompilerState();
    // The cursor's sequence index must already name an entry of the script's sequence list.
    const std::size_t index = static_cast<std::size_t>(state.currentSequenceIndex);
    CSeq& sequence = *doc.m_poSeqList[index];
    state.currentSequence = &sequence;

    if (sequence.m_strName.empty())
        ReportSequenceWarning(
            FormatCompileText("Sequence %d has no name", state.currentSequenceIndex + 1));
    if (doc.m_nMessages) {
        // The size variant always recompiles, so its message never says linking.
        const bool compiling = forSize || sequence.m_nNeedsCompile;
        PostCompileMessage(FormatCompileText(compiling ? "Compiling sequence %s"
                                                       : "Linking already compiled sequence %s",
                                             sequence.m_strName.c_str()));
    }
    // Chase mode excludes looping and restart; the flags are cleared on the sequence itself, so
    // the header compiled afterwards has them off.
    if (sequence.m_nChaseOn) {
        if (sequence.m_nLooping) {
            ReportSequenceWarning("Sequence cannot be looped. It is currently in Timecode Chase "
                                  "Mode.");
            sequence.m_nLooping = 0;
        }
        if (sequence.m_nRestart) {
            ReportSequenceWarning("Sequence cannot Restart. It is currently in Timecode Chase "
                                  "Mode.");
            sequence.m_nRestart = 0;
        }
    }

    // The first count words of the table hold each record's offset, the next count words the
    // offset just past its header. With 3 sequences, sequence 1 at 0x200 gets words at table+2 and
    // table+8, holding 0x200 and 0x200 plus the header size.
    ShowImageWriter image(state);
    const std::size_t record = image.Length();
    const std::size_t count = doc.m_poSeqList.size();
    image.PutWord(show_image::kSequenceTable + 2 * index, static_cast<std::uint16_t>(record));
    image.PutWord(show_image::kSequenceTable + 2 * count + 2 * index,
                  static_cast<std::uint16_t>(record + show_image::kSequenceHeaderSize));
    return record;
}

// Compiles every event of the current sequence; false when the run was aborted meanwhile.
bool CompileEvents(CVLDoc& doc) {
    CompilerState& state = GetCompilerState();
    CSeq& sequence = *state.currentSequence;
    // The out-of-order time check starts afresh for each sequence.
    state.lastEventTime = 0.0;
    state.lastEventIndex = 0;
    state.currentEventIndex = 0;
    for (std::size_t i = 0; i < sequence.m_poEventList.size(); ++i) {
        CEvnt* event = sequence.m_poEventList[i].get();
        state.currentEventIndex = static_cast<int>(i);
        state.currentEvent = event;
        if (!event)
            continue;
        if (!event->m_strSkip.empty()) {
            ReportEventWarning("This event is REM'd out.  Event not compiled.");
        } else {
            // The time is compiled first because it replaces the event's compiled bytes with the
            // two time bytes; the body is then appended after them.
            CompileEventTime(doc);
            // Non-zero means the event compiles as internal; zero sends it through the port's
            // device protocol.
            if (CompilePortEvent(doc))
                CompileInternalEvent(doc, 1);
            else
                CompileExternalEvent(doc, 1);
        }
        // Checked after every event, so a Cancel or an image error stops the sequence at once.
        if (doc.m_nAbortRequested)
            return false;
    }
    return true;
}

bool AppendHeader(RecordAppender& out, const CSeq& sequence) {
    // A stored header is zero-padded, or cut, to the fixed header size.
    ByteString header = sequence.m_bsHeader;
    header.resize(show_image::kSequenceHeaderSize, 0);
    return out.Bytes(header);
}

// 0xFF stands for no I/O. Inputs are tried first and come back from 128, so the byte tells an
// input from an output; an unknown name is reported and also gives 0xFF.
int IoCode(CVLDoc& doc, int trigger) {
    const CTrigger& condition = GetCompilerState().currentSequence->m_aTriggers[trigger];
    const std::string name = NormalizeName(condition.m_strIoName, true);
    if (name.empty())
        return 0xFF;
    int code = FindInput(doc, name);
    if (code < 0)
        code = FindOutput(doc, name);
    if (code < 0) {
        ReportSequenceError(FormatCompileText(
            "Sequence %s Setup, %s Trigger: [%s] is not a valid input or output name",
            SequenceName(GetCompilerState()), kTriggerNames[trigger],
            condition.m_strIoName.c_str()));
        return 0xFF;
    }
    return code;
}

std::uint8_t VariableByte(CVLDoc& doc, int trigger) {
    const CTrigger& condition = GetCompilerState().currentSequence->m_aTriggers[trigger];
    const std::string name = NormalizeName(condition.m_strVariable, true);
    if (name.empty())
        return 0xFF;
    const int code = FindVariable(doc, name);
    if (code < 0) {
        ReportSequenceError(
            FormatCompileText("Sequence %s Setup, %s Trigger: [%s] is not a valid variable name",
                              SequenceName(GetCompilerState()), kTriggerNames[trigger],
                              condition.m_strVariable.c_str()));
        return 0xFF;
    }
    return static_cast<std::uint8_t>(code);
}

// The compare byte is a variable's index when the value names one, else the low byte of its
// leading number, e.g. "300" gives 44; range errors are reported by EncodeTriggerCondition, not
// here.
std::uint8_t CompareValueByte(CVLDoc& doc, int trigger) {
    const CTrigger& condition = GetCompilerState().currentSequence->m_aTriggers[trigger];
    const std::string value = NormalizeName(condition.m_strValue, true);
    if (value.empty())
        return 0xFF;
    const int variable = FindVariable(doc, value);
    if (variable >= 0)
        return static_cast<std::uint8_t>(variable);
    return static_cast<std::uint8_t>(ReadLeadingInt(value) & 0xFF);
}

// The text follows the document's frame-rate code; each quoted range is the longest time under the
// 65535-frame limit checked in CompileEventTime.
const char* InvalidTimeFormat(std::uint16_t frameRateCode) {
    switch (frameRateCode) {
    case 0:
        return "[%s] is not a valid time ( 00:00.00 - 45:30.15 )";
    case 1:
        return "[%s] is not a valid time ( 00:00.00 - 43:41.10 )";
    case 2:
        return "[%s] is not a valid time ( 00:00.00 - 36:26.20 )";
    default:
        return "[%s] is not a valid time ( 00:00.00 - 36:24.15 )";
    }
}

} // namespace

// The byte adds 0x80 when the compare value is a variable, 6 for OR, 6 more when no I/O is named,
// and a comparison code from 1 to 6. E.g. no I/O, variable V compared to variable W, OR,
// comparison index 2: 0x80 + 6 + 6 + 5 = 0x91. An out-of-range trigger, a missing sequence, or a
// variable or value given alone yields 0.
std::uint8_t EncodeTriggerCondition(CVLDoc& doc, int trigger) {
    CompilerState& state = GetCompilerState();
    if (!state.currentSequence || trigger < 0 || trigger > 3)
        return 0;
    const CTrigger& condition = state.currentSequence->m_aTriggers[trigger];
    const char* sequenceName = SequenceName(state);
    const char* triggerName = kTriggerNames[trigger];
    const std::string variable = NormalizeName(condition.m_strVariable, true);
    const std::string value = NormalizeName(condition.m_strValue, true);
    const std::string io = NormalizeName(condition.m_strIoName, true);

    if (variable.empty() && !value.empty()) {
        ReportSequenceError(FormatCompileText(
            "Sequence %s Setup, %s Trigger: There is no variable to compare to %s", sequenceName,
            triggerName, condition.m_strValue.c_str()));
        return 0;
    }
    if (!variable.empty() && value.empty()) {
        ReportSequenceError(FormatCompileText(
            "Sequence %s Setup, %s Trigger: variable %s has no variable/literal to compare to",
            sequenceName, triggerName, condition.m_strVariable.c_str()));
        return 0;
    }

    int result = 0;
    if (!value.empty()) {
        if (FindVariable(doc, value) >= 0) {
            result |= 0x80;
        } else {
            bool overflow = false;
            const int number = ReadLeadingInt(value, &overflow);
            // A literal must fit a byte, 0 to 255; the error is reported but the encoding goes on.
            if (overflow || number < 0 || number > 255) {
                ReportSequenceError(FormatCompileText(
                    trigger == 0 ? "Sequence %s Setup, %s Trigger: variable/literal %s is invalid."
                                 : "Sequence %s Setup, %s Trigger: variable/literal %s is invalid",
                    sequenceName, triggerName, condition.m_strValue.c_str()));
            } else if (!ParseWholeDecimal(value)) {
                // Compiled as the number its leading digits give, but the user should know.
                ReportSequenceWarning(FormatCompileText(
                    "Sequence %s Setup, %s Trigger: [%s] is neither a variable name nor a "
                    "decimal number; it is compared as %d",
                    sequenceName, triggerName, condition.m_strValue.c_str(), number));
            }
        }
    }

    // The combine mode counts only when an I/O or a variable is named; AND adds nothing, and any
    // other value is reported and encoded as AND.
    if (!io.empty() || !variable.empty()) {
        if (condition.m_wCombine == CTrigger::Or)
            result += 6;
        else if (condition.m_wCombine != CTrigger::And)
            ReportSequenceError(FormatCompileText(
                "Internal Error: Sequence %s Setup, ( AND, OR ) Out of Range Integer",
                sequenceName));
    }
    // With no variable, no comparison is encoded and the byte holds only the combine part, or 0.
    if (variable.empty())
        return static_cast<std::uint8_t>(result);
    if (io.empty())
        result += 6;
    // Maps the stored comparison index, in the order EQ, NEQ, GT, LT, GE, LE of the error text, to
    // the code written, e.g. GT (2) becomes 5.
    static constexpr std::array<int, 6> kComparisonCodes = {1, 2, 5, 3, 6, 4};
    if (condition.m_wComparison < kComparisonCodes.size())
        result += kComparisonCodes[condition.m_wComparison];
    else
        ReportSequenceError(FormatCompileText(
            "Internal Error: Sequence %s Setup, ( EQ, NEQ, GT, LT, GE, LE ) Out of Range Integer",
            sequenceName));
    return static_cast<std::uint8_t>(result & 0xFF);
}

// Header bytes: 0-1 active event count, low byte first; 2 options; 3-4 restart lockout; 5-12
// condition and I/O byte for each trigger; 13-20 compare value and variable byte for each trigger;
// 21 chase mode; 22-24 chase start in frames. E.g. restart, auto start and the Stop trigger on
// give options 0x01 | 0x04 | 0x20 = 0x25.
void CompileSequenceHeader(CVLDoc& doc) {
    CompilerState& state = GetCompilerState();
    CSeq& sequence = *state.currentSequence;
    ByteString header(show_image::kSequenceHeaderSize, 0);

    const std::size_t events = CountActiveEvents(sequence);
    header[0] = static_cast<std::uint8_t>(events & 0xFF);
    header[1] = static_cast<std::uint8_t>((events >> 8) & 0xFF);

    std::uint8_t options = 0;
    if (sequence.m_nRestart)
        options |= 0x01;
    if (sequence.m_nLooping)
        options |= 0x02;
    if (sequence.m_nAutoStart)
        options |= 0x04;
    if (sequence.m_nFreezeWhileWaiting)
        options |= 0x08;
    for (int t = 0; t < 4; ++t) {
        if (sequence.m_aTriggers[t].m_nGoesOn)
            options |= static_cast<std::uint8_t>(0x10 << t);
    }
    header[2] = options;

    // 0 when chase is off, else 3 or 1 by the chase mode.
    header[21] = !sequence.m_nChaseOn ? 0 : (sequence.m_nChaseMode ? 3 : 1);
    const auto& chase = sequence.m_anChaseStart;
    const double frames =
        HmsfToFrames(static_cast<std::uint8_t>(chase[0]), static_cast<std::uint8_t>(chase[1]),
                     static_cast<std::uint8_t>(chase[2]), static_cast<std::uint8_t>(chase[3]),
                     doc.GetFrameRate());
    // Clamping keeps the conversion to an integer defined for any double; only the low 24 bits are
    // stored.
    const long long whole = static_cast<long long>(std::clamp(frames, -1.0e15, 1.0e15));
    header[22] = static_cast<std::uint8_t>(whole & 0xFF);
    header[23] = static_cast<std::uint8_t>((whole >> 8) & 0xFF);
    header[24] = static_cast<std::uint8_t>((whole >> 16) & 0xFF);

    header[3] = static_cast<std::uint8_t>(sequence.m_wRestartLockout & 0xFF);
    header[4] = static_cast<std::uint8_t>(sequence.m_wRestartLockout >> 8);

    for (int t = 0; t < 4; ++t) {
        header[5 + 2 * t] = EncodeTriggerCondition(doc, t);
        header[6 + 2 * t] = static_cast<std::uint8_t>(IoCode(doc, t));
    }
    // Trigger t writes its compare value at 13 + 2t and its variable at 14 + 2t, so trigger 0 uses
    // 13 and 14 and trigger 3 uses 19 and 20.
    for (int t = 0; t < 4; ++t) {
        header[14 + 2 * t] = VariableByte(doc, t);
        header[13 + 2 * t] = CompareValueByte(doc, t);
    }
    sequence.m_bsHeader = std::move(header);
}

// Reads "m:ss.ff", "ss.ff" or plain frames: digits go to the current field, ':' leaves minutes for
// seconds, '.' in minutes means the digits were seconds, and any separator in seconds moves to
// frames. E.g. "1:02.10" at a rate of 30 gives 1*60*30 + 2*30 + 10 = 1870 frames.
void CompileEventTime(CVLDoc& doc) {
    CompilerState& state = GetCompilerState();
    CEvnt& event = *state.currentEvent;
    const std::string& text = event.m_strTime;

    enum class Field { Minutes, Seconds, Frames };
    Field field = Field::Minutes;
    std::string collected, minutes, seconds, frames;
    // A time with stray characters is one error, however many it holds.
    bool stray = false;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            (field == Field::Minutes ? collected : field == Field::Seconds ? seconds : frames) += c;
        } else if (field == Field::Minutes && c == ':') {
            minutes = std::move(collected);
            collected.clear();
            field = Field::Seconds;
        } else if (field == Field::Minutes && c == '.') {
            seconds = std::move(collected);
            collected.clear();
            field = Field::Frames;
        } else if (field == Field::Seconds && (c == ':' || c == '.')) {
            field = Field::Frames;
        } else if (!stray) {
            stray = true;
            ReportEventError(FormatCompileText("[%s] is not a valid time", text.c_str()));
        }
    }
    // With no separator every digit is a frame count, so "150" is 150 frames.
    if (field == Field::Minutes)
        frames = std::move(collected);

    const long long m = ReadLeadingInt(minutes);
    const long long s = ReadLeadingInt(seconds);
    const long long f = ReadLeadingInt(frames);
    long long time = 0;
    // With zero minutes and seconds the frames are used as they are and must lie in 0 to 65535.
    if (m == 0 && s == 0) {
        if (f < 0 || f > 65535)
            ReportEventError(
                FormatCompileText("[%s] is not a valid time ( 0 - 65535 ) frames", text.c_str()));
        time = f & 0xFFFF;
    } else {
        const double rate = doc.GetFrameRate();
        const double total = static_cast<double>(m) * 60.0 * rate + static_cast<double>(s) * rate +
                             static_cast<double>(f);
        // A total above 65535 is reported but still encoded by its low 16 bits.
        if (total > 65535.0)
            ReportEventError(FormatCompileText(InvalidTimeFormat(doc.m_wFrameRate), text.c_str()));
        time = static_cast<long long>(std::clamp(RoundHalfUp(total), -1.0e15, 1.0e15)) & 0xFFFF;
    }

    // Only with error detection on; time-0 events are not checked and do not move the mark, and an
    // equal time neither warns nor moves it. The warning names, 1-based, the event holding the
    // latest time so far.
    if (doc.m_nErrorDetection && time > 0) {
        const double current = static_cast<double>(time);
        if (state.lastEventTime > current) {
            ReportEventWarning(FormatCompileText(
                "Time is earlier than Event %d's time (Time possibly out of order)",
                state.lastEventIndex + 1));
        }
        if (current > state.lastEventTime) {
            state.lastEventTime = current;
            state.lastEventIndex = state.currentEventIndex;
        }
    }
    // Replaces any earlier compiled bytes with the time, low byte first; the event compiler
    // appends the body after it.
    event.m_bsCompiled = {static_cast<std::uint8_t>(time & 0xFF),
                          static_cast<std::uint8_t>((time >> 8) & 0xFF)};
}

// codeOffset starts past the header, one offset word per active event and the closing zero word: a
// record at 0x100 with 3 active events puts the first code at 0x100 plus the header size plus 8.
void CompileSequenceForSize(CVLDoc& doc) {
    CompilerState& state = GetCompilerState();
    const std::size_t record = StartSequence(doc, true);
    CSeq& sequence = *state.currentSequence;
    CompileSequenceHeader(doc);
    if (!CompileEvents(doc))
        return;
    // A later CompileSequenceForSpeed then recompiles this sequence instead of reusing it.
    sequence.m_nNeedsCompile = 1;

    RecordAppender out(doc, state);
    if (!AppendHeader(out, sequence))
        return;
    const std::size_t events = CountActiveEvents(sequence);
    long long codeOffset =
        static_cast<long long>(record + show_image::kSequenceHeaderSize + 2 * events + 2);
    for (std::size_t i = 0; i < sequence.m_poEventList.size(); ++i) {
        CEvnt* event = sequence.m_poEventList[i].get();
        if (!event || !event->m_strSkip.empty())
            continue;
        state.currentEventIndex = static_cast<int>(i);
        state.currentEvent = event;
        // Identical bytes already placed, in this or an earlier sequence, are pointed at instead
        // of written again; the saved byte count stops at UINT32_MAX rather than wrapping.
        const int found = FindIdenticalCompiledEvent();
        if (found < 0) {
            if (!out.Offset(codeOffset))
                return;
            // Recorded so that later events, here or in later sequences, can share this code.
            auto original = std::make_unique<COriginalEvent>();
            original->m_wOffset = static_cast<std::uint16_t>(codeOffset);
            original->m_bsCode = event->m_bsCompiled;
            state.originalEvents.push_back(std::move(original));
            codeOffset += static_cast<long long>(event->m_bsCompiled.size());
            event->m_nSharedCompile = 0;
        } else {
            if (!out.Offset(found))
                return;
            const std::size_t size = event->m_bsCompiled.size();
            state.bytesSaved = size > UINT32_MAX - state.bytesSaved
                                   ? UINT32_MAX
                                   : state.bytesSaved + static_cast<std::uint32_t>(size);
            event->m_nSharedCompile = 1;
            if (doc.m_nMessages) {
                PostCompileMessage(
                    FormatCompileText("%s %s %s %s %s Duplicate Event!", event->m_strTime.c_str(),
                                      event->m_strEvent.c_str(), event->m_strData1.c_str(),
                                      event->m_strData2.c_str(), event->m_strData3.c_str()));
            }
        }
    }
    if (!out.Word(0))
        return;
    // Writes code only for events that were not shared, in the same order as the offsets above, so
    // each offset lands on its code; empty code added nothing to the offsets either.
    for (const auto& event : sequence.m_poEventList) {
        if (!event || !event->m_strSkip.empty() || event->m_nSharedCompile ||
            event->m_bsCompiled.empty())
            continue;
        if (!out.Bytes(event->m_bsCompiled))
            return;
    }
}

// Unlike the size variant, nothing is shared: every active event gets its own code, even when
// identical to another's.
void CompileSequenceForSpeed(CVLDoc& doc) {
    CompilerState& state = GetCompilerState();
    const std::size_t record = StartSequence(doc, false);
    CSeq& sequence = *state.currentSequence;
    // A sequence never compiled has nothing to reuse.
    if (sequence.m_nNeedsCompile || sequence.m_bsHeader.size() != show_image::kSequenceHeaderSize) {
        sequence.m_nNeedsCompile = 0;
        CompileSequenceHeader(doc);
        if (!CompileEvents(doc))
            return;
    }
    // Once the run has counted any error, nothing of this sequence is appended to the image.
    if (state.errorCount > 0)
        return;

    RecordAppender out(doc, state);
    if (!AppendHeader(out, sequence))
        return;
    const std::size_t events = CountActiveEvents(sequence);
    long long codeOffset =
        static_cast<long long>(record + show_image::kSequenceHeaderSize + 2 * events + 2);
    for (const auto& event : sequence.m_poEventList) {
        if (!event || !event->m_strSkip.empty())
            continue;
        if (!out.Offset(codeOffset))
            return;
        // Advanced by each event's bytes, so the table points at the code the loop below writes in
        // the same order.
        codeOffset += static_cast<long long>(event->m_bsCompiled.size());
    }
    if (!out.Word(0))
        return;
    for (const auto& event : sequence.m_poEventList) {
        if (!event || !event->m_strSkip.empty())
            continue;
        if (!out.Bytes(event->m_bsCompiled))
            return;
    }
}
