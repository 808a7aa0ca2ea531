/*
 * Compiles one script event into bytes appended to its m_bsCompiled. CompileOneEvent resets the
 * per-event compiler state, and CompilePortEvent then decides the path. An event whose first
 * parameter names a port, and that no event-protocol command accepts, goes through
 * CompileExternalEvent under the port's protocol; any other event goes through
 * CompileInternalEvent. Both try the commands of the event's category in turn.
 * MatchEventParameters checks each parameter against a command's Or-groups of And-terms and stores
 * accepted values in CurrentParamValues, from which EvaluateTemplate builds the message bytes. All
 * of this reads and writes the shared compiler state, which callers set before calling.
 */
#include "compiler/event_compile.h"

#include "compiler/compiler_state.h"
#include "compiler/diagnostics.h"
#include "compiler/linked_resources.h"
#include "compiler/name_lookups.h"
#include "compiler/parameter_encoders.h"
#include "script/doc_list.h"
#include "script/protocol.h"
#include "script/protocol_list.h"
#include "script/protocol_references.h"
#include "script/text_utils.h"
#include "script/time_conversions.h"
#include "script/value_parsers.h"
#include "script/vl_doc.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// A frame's length bytes hold at most this.
constexpr std::size_t kMaxFrameLength = 255;

// A version text as a decimal number ("6.4"); 0 for a text that holds none. No locale.
double ReadVersion(std::string_view text) {
    // from_chars skips no blanks, so they are removed first. It reads the longest decimal prefix:
    // "6.4" gives 6.4, "6.4b" also gives 6.4, and "v6" or an empty text gives 0.
    while (!text.empty() && IsNameWhiteSpace(text.front()))
        text.remove_prefix(1);
    double value = 0.0;
    const auto result =
        std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed);
    return result.ec == std::errc() ? value : 0.0;
}

// The commands of a protocol, loaded on first use; none when there is no protocol or its
// commands cannot be read.
std::vector<CCmnd*> CommandsOf(CProtocol* protocol, std::string_view category) {
    std::vector<CCmnd*> commands;
    if (!protocol || !protocol->LoadCommands())
        return commands;
    // A command's category is its name up to a colon: no category holds one.
    if (category.find(':') != std::string_view::npos)
        return commands;
    // Compared in place, the name's length and colon first: this runs for every command of
    // the protocol for every event compiled.
    const std::size_t length = category.size();
    for (const auto& command : protocol->m_poCmndList) {
        const std::string_view name = command->m_strName;
        // For category "goto" (length 4), the names "Goto" and "Goto:Label" pass this test and
        // "Gotox" does not; the prefix is then compared without case.
        if (name.size() < length || (name.size() > length && name[length] != ':'))
            continue;
        if (EqualsNoCase(name.substr(0, length), category))
            commands.push_back(command.get());
    }
    return commands;
}

std::string EventCategory(const CEvnt& event) {
    return NormalizeName(event.m_strEvent, true);
}

// Records the version a compiled command asks for when it is the highest so far.
void TrackFirmware(double version, const std::string& text, const std::string& name,
                   bool external) {
    CompilerState& state = GetCompilerState();
    // The test is strictly greater, so of two commands asking for the same version the first one
    // compiled stays recorded.
    if (version > state.highestFirmware) {
        state.highestFirmware = version;
        state.highestFirmwareText = text;
        state.highestFirmwareCommand = name;
        state.highestFirmwareExternal = external;
    }
}

// An event error: a line in a full compile; in a single-event compile only counted, so that
// the caller, which looks at the error count, sees that the event did not compile.
void EventError(int report, std::string_view text) {
    if (report)
        ReportEventError(text);
    else
        ++GetCompilerState().errorCount;
}

void Append(ByteString& to, const ByteString& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

void AppendWord(ByteString& to, unsigned value) {
    // Low byte first: 0x1234 becomes 0x34, 0x12.
    to.push_back(static_cast<std::uint8_t>(value & 0xFF));
    to.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

// A decimal digit string read with saturation: anything above the limit reads limit + 1.
std::uint32_t ReadDigits(std::string_view digits, std::uint32_t limit) {
    // Expects digits only, as its callers check with AllDigits. It stops once the value passes the
    // limit, so a long string cannot overflow: "99999999" with limit 255 returns 256 at its third
    // digit.
    std::uint64_t value = 0;
    for (char c : digits) {
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > limit)
            return limit + 1;
    }
    return static_cast<std::uint32_t>(value);
}

bool AllDigits(std::string_view text) {
    // An empty text counts as all digits, which lets ByteTimeFrames treat a text without a dot as
    // frames only.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The range of a "byte" or "word" term: two numbers joined by a comma, blanks ignored. A
// single number is the upper bound (from 0); an unreadable bound sets no limit.
bool InRange(std::string_view range, int value, int maximum) {
    // Blanks are dropped first, so " 10 , 20 " reads as 10 to 20: 15 passes and 25 fails. "100"
    // allows 0 to 100, and an empty range allows any value. A bound that ParseWordValue cannot
    // read keeps its default, 0 below and `maximum` above.
    std::string text;
    for (char c : range)
        if (!IsNameWhiteSpace(c))
            text += c;
    if (text.empty())
        return true;
    int lower = 0;
    int upper = maximum;
    const std::size_t comma = text.find(',');
    if (comma == std::string::npos) {
        if (const int v = ParseWordValue(text); v >= 0)
            upper = v;
    } else {
        if (const int v = ParseWordValue(std::string_view(text).substr(0, comma)); v >= 0)
            lower = v;
        if (const int v = ParseWordValue(std::string_view(text).substr(comma + 1)); v >= 0)
            upper = v;
    }
    return lower <= value && value <= upper;
}

// "S.F" or "F": seconds and frames as a frame count of at most 255; -1 otherwise.
int ByteTimeFrames(std::string_view text, double rate) {
    // At rate 25, "2.5" is 2 * 25 + 5 = 55 frames, "200" is 200 frames, and "11.0" is 275, over
    // the limit, so -1. ".5", "5." and parts with non-digits give -1, and a frames part past 255
    // reads 256 and fails the limit. A fractional rate is truncated by the cast: "1.0" at 29.97
    // gives 29.
    const std::size_t dot = text.find('.');
    std::string_view seconds;
    std::string_view frames = text;
    if (dot != std::string_view::npos) {
        seconds = text.substr(0, dot);
        frames = text.substr(dot + 1);
        if (seconds.empty())
            return -1;
    }
    if (frames.empty() || !AllDigits(seconds) || !AllDigits(frames))
        return -1;
    const std::uint32_t s = ReadDigits(seconds, 255);
    const std::uint32_t f = ReadDigits(frames, 255);
    const double total = s == 0 ? f : static_cast<double>(s) * rate + f;
    if (total > 255.0)
        return -1;
    return static_cast<int>(total);
}

// The "contains" rule: the value of the last item whose key's first character occurs in the
// text ("default" applies to an empty text); that character is then removed from the text.
// Items with no value after their key are ignored.
bool MatchContains(std::string_view list, std::string& text, ByteString& value) {
    std::string key;
    int result = -1;
    std::size_t start = 0;
    // Items are split on ',' or '|', and every item is scanned, so a later applying item replaces
    // an earlier one. With list "a:1|b:2" and text "ab", both keys occur and b wins; the value is
    // {2} and every 'b' is erased, leaving "a". The key test looks for one character,
    // case-sensitively. If the last applying item's value cannot be read by ParseByteValue, the
    // whole match fails.
    for (std::size_t i = 0; i <= list.size(); ++i) {
        if (i < list.size() && list[i] != ',' && list[i] != '|')
            continue;
        const std::string_view item = list.substr(start, i - start);
        start = i + 1;
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos || colon == 0 || colon + 1 == item.size())
            continue;
        const std::string_view itemKey = item.substr(0, colon);
        const bool applies = EqualsNoCase(itemKey, "default")
                                 ? text.empty()
                                 : text.find(itemKey.front()) != std::string::npos;
        if (applies) {
            key = std::string(itemKey);
            result = ParseByteValue(item.substr(colon + 1));
        }
    }
    if (key.empty() || result < 0)
        return false;
    if (!EqualsNoCase(key, "default"))
        std::erase(text, key.front());
    value = {static_cast<std::uint8_t>(result)};
    return true;
}

ByteString OneByte(int code) {
    return {static_cast<std::uint8_t>(code)};
}

// One And-term against the text t; on acceptance `value` holds what the term produced.
bool MatchTerm(CVLDoc& doc, const CAnd& term, std::string& t, ByteString& value,
               bool& duplicateLabel) {
    // Lookups get the normalized text, while only the "contains" term changes t itself, so later
    // terms of the same And-group see the characters it removed. Each accepted term replaces
    // value, so the group's last value-producing term decides the parameter's bytes. A string term
    // with an argument only compares, and leaves value as earlier terms set it.
    const std::string name = NormalizeName(t, true);
    auto code = [&value](int c) {
        if (c < 0)
            return false;
        value = OneByte(c);
        return true;
    };
    auto bytes = [&value](ByteString b) {
        if (b.empty())
            return false;
        value = std::move(b);
        return true;
    };
    switch (term.m_nType) {
    case kTypeInput:
        return code(FindInput(doc, name));
    case kTypeOutput:
        return code(FindOutput(doc, name));
    case kTypeFlag:
        return code(FindFlag(doc, name));
    case kTypeVar:
        return code(FindVariable(doc, name));
    case kTypePort:
        return code(doc.FindPort(name));
    case kTypeSequence:
        return code(FindSequence(doc, name));
    case kTypeRemoteInput:
        return code(FindRemoteInput(doc, name));
    case kTypeRemoteOutput:
        return code(FindRemoteOutput(doc, name));
    case kTypeRemoteFlag:
        return code(FindRemoteFlag(doc, name));
    case kTypeRemoteVar:
        return code(FindRemoteVariable(doc, name));
    case kTypeRemotePort:
        return code(FindRemotePort(doc, name));
    case kTypeRemoteSequence:
        return code(FindRemoteSequence(doc, name));
    case kTypePortTypeRemote: {
        // Accepted only for a port within kMaxPorts whose protocol text has an arrow, the form
        // AppendExternalBody treats as a link to another script.
        const int port = doc.FindPort(name);
        if (port < 0 || port >= CProduct::kMaxPorts || !doc.m_pProduct ||
            !HasArrow(doc.m_pProduct->m_Ports[static_cast<std::size_t>(port)].m_strProtocol))
            return false;
        return code(port);
    }
    case kTypeDataString: {
        const int i = FindDataString(doc, name);
        if (i < 0 || static_cast<std::size_t>(i) >= doc.m_poDataStrList.size())
            return false;
        return bytes(
            DataStringToBytes(doc.m_poDataStrList[static_cast<std::size_t>(i)]->m_strData));
    }
    case kTypeLcdString: {
        const int i = FindLcdString(doc, name);
        if (i < 0 || static_cast<std::size_t>(i) >= doc.m_poLcdStrList.size())
            return false;
        return bytes(DataStringToBytes(doc.m_poLcdStrList[static_cast<std::size_t>(i)]->m_strData));
    }
    case kTypeString:
        // With an argument the term is a keyword compared without case; without one, the text
        // itself becomes the bytes.
        if (!term.m_strArg.empty())
            return EqualsNoCase(name, NormalizeName(term.m_strArg, true));
        return bytes(DataStringToBytes(name));
    case kTypeByte: {
        const int v = ParseByteValue(name);
        if (v < 0 || !InRange(term.m_strArg, v, 255))
            return false;
        return code(v);
    }
    case kTypeWord: {
        const int v = ParseWordValue(name);
        if (v < 0 || !InRange(term.m_strArg, v, 65535))
            return false;
        value.clear();
        AppendWord(value, static_cast<unsigned>(v));
        return true;
    }
    case kTypeByteLabel: {
        const int offset = FindLabelByteOffset(name);
        // A -3 from the label lookup is flagged, so that MatchEventParameters reports a duplicate
        // label instead of the parameter's description. Any negative offset rejects the term.
        if (offset == -3)
            duplicateLabel = true;
        return code(offset);
    }
    case kTypeWordLabel: {
        const int offset = FindLabelWordOffset(name);
        if (offset == -3)
            duplicateLabel = true;
        // The word form accepts only offsets above 0, and the offset goes out low byte first.
        if (offset <= 0)
            return false;
        value.clear();
        AppendWord(value, static_cast<unsigned>(offset));
        return true;
    }
    case kTypeByteTime:
        return code(ByteTimeFrames(name, doc.GetFrameRate()));
    case kTypeWordTime: {
        const double frames = RoundHalfUp(EventTimeToFrames(name, doc.GetFrameRate()));
        // The time is rounded to whole frames and then limited to a word; the negated test also
        // rejects a NaN result.
        if (!(frames >= 0.0 && frames <= 65535.0))
            return false;
        value.clear();
        AppendWord(value, static_cast<unsigned>(frames));
        return true;
    }
    case kTypeTime:
        return bytes(TimeTextToBytes(name));
    case kTypeFrameString:
        return bytes(FrameStringToDigits(name));
    case kTypeTimeString:
        return bytes(TimeStringToDigits(name));
    case kTypeTrackString:
        return bytes(TrackStringToDigits(name));
    case kTypeIpAddress:
        return bytes(IpAddressToBytes(name));
    case kTypeQornetValue:
        return bytes(QornetValueToBytes(name));
    case kTypeContains:
        return MatchContains(term.m_strArg, t, value);
    default:
        return false;
    }
}

// The port byte of an external frame: the remap number (low 8 bits) when the port has one,
// else its index. A runaway digit string is no remap number.
std::uint8_t PortByte(const CProductPort& port, int index) {
    constexpr std::uint32_t kMaxRemap = 65535;
    // With remap "300" the byte is 300 & 0xFF = 44. "70000" saturates above 65535 and, like a
    // remap with any non-digit, falls back to the port index.
    const std::string remap = NormalizeName(port.m_strRemap, false);
    if (!remap.empty() && AllDigits(remap)) {
        const std::uint32_t number = ReadDigits(remap, kMaxRemap);
        if (number <= kMaxRemap)
            return static_cast<std::uint8_t>(number & 0xFF);
    }
    return static_cast<std::uint8_t>(index);
}

std::uint8_t HalfSum(std::uint32_t sum) {
    // The low byte of the sum, halved: message bytes 0x10 and 0x20 sum to 0x30 and give 0x18, and
    // a sum of 0x1FF gives 0x7F.
    return static_cast<std::uint8_t>((sum & 0xFF) >> 1);
}

std::uint32_t SumOf(const ByteString& bytes) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    return sum;
}

// Builds and appends the external body of the current command. False (after the event error)
// when the message does not fit in its frame.
bool AppendExternalBody(CVLDoc& doc, const CProtocol& protocol, const CProductPort& port,
                        int portIndex, int report) {
    CompilerState& state = GetCompilerState();
    // The current command and event are dereferenced without a check, so callers must have set
    // both, as CompileExternalEvent does.
    const CCmnd& command = *state.currentCommand;
    CEvnt& event = *state.currentEvent;

    // EvaluateTemplate reuses one buffer in the compiler state but returns a copy, so the three
    // templates can be evaluated in turn. The ack is the message ack followed by the completion
    // ack.
    ByteString ack = EvaluateTemplate(doc, command.m_strMessageAck);
    Append(ack, EvaluateTemplate(doc, command.m_strCompletionAck));
    const ByteString message = EvaluateTemplate(doc, command.m_strMessage);
    const int timeout = ParseWordValue(command.m_strTimeout);
    // An answer is awaited only in a reporting compile with a readable timeout and a non-empty
    // ack. Otherwise the ack is neither checked nor appended.
    const bool expectAnswer = report && timeout >= 0 && !ack.empty();
    // Commands supported from version 6.4 on use the opcodes 38 and 39 instead of 18 and 13.
    const bool newFirmware = ReadVersion(command.m_strSupported) >= 6.4;

    const std::size_t length = message.size();
    // The low byte of the document address with the top bit set: 0x05 becomes 0x85.
    const std::uint8_t address = static_cast<std::uint8_t>((doc.m_wAddress & 0xFF) | 0x80);
    const bool remote = HasArrow(port.m_strProtocol);
    ByteString frame;
    std::size_t lengthByte = length;
    if (EqualsNoCase(protocol.m_strProtocol, "OstrelBus")) {
        // The frame is length + 2, length + 1, the message, then half its byte sum. A message 01
        // 02 03 gives 05 04 01 02 03 03.
        lengthByte = length + 2;
        frame = {static_cast<std::uint8_t>(length + 2), static_cast<std::uint8_t>(length + 1)};
        Append(frame, message);
        frame.push_back(HalfSum(SumOf(message)));
    } else if (EqualsNoCase(protocol.m_strProtocol, "Brevant9")) {
        // A remote port sends the linked script's address as a second address byte, 0 when that
        // script is not open; a Show Controller protocol sends a 0 there. The checksum halves the
        // sum of the address bytes and the message. Unaddressed, a two-byte message gets the
        // length bytes 5 and 4.
        std::uint8_t second = 0;
        bool addressed = false;
        if (remote) {
            const CVLDoc* linked = doc.Services().OpenDocuments().FindScriptByName(
                TextBeforeLastArrow(port.m_strProtocol));
            second = linked ? static_cast<std::uint8_t>(linked->m_wAddress & 0xFF) : 0;
            addressed = true;
        } else if (EqualsNoCase(protocol.m_strType, "Show Controller")) {
            addressed = true;
        }
        const std::size_t extra = addressed ? 4 : 3;
        lengthByte = length + extra;
        frame = {static_cast<std::uint8_t>(length + extra),
                 static_cast<std::uint8_t>(length + extra - 1), address};
        std::uint32_t sum = address;
        if (addressed) {
            frame.push_back(second);
            sum += second;
        }
        Append(frame, message);
        frame.push_back(HalfSum(sum + SumOf(message)));
    } else {
        // Other protocols send a length byte and the message, with no checksum.
        frame = {static_cast<std::uint8_t>(length)};
        Append(frame, message);
    }
    // The casts above wrap past 255, so an oversized frame is refused here before it is used: a
    // 254-byte OstrelBus message needs 256 and fails. The count shown is the larger of the frame
    // and ack lengths.
    if (lengthByte > kMaxFrameLength || (expectAnswer && ack.size() > kMaxFrameLength)) {
        EventError(report,
                   FormatCompileText("Event [%s] is too long to be sent: its frame "
                                     "would hold %u bytes, at most %u fit",
                                     command.GetName().c_str(),
                                     static_cast<unsigned>(std::max(lengthByte, ack.size())),
                                     static_cast<unsigned>(kMaxFrameLength)));
        return false;
    }

    ByteString& body = event.m_bsCompiled;
    // The body is 0, the opcode, the port byte and the frame. An awaited answer adds the timeout
    // (low byte first), the retry count (0 when unreadable), a 0, the ack length and the ack. The
    // body is appended after any bytes the event already holds.
    body.push_back(0);
    body.push_back(expectAnswer ? (newFirmware ? 38 : 18) : (newFirmware ? 39 : 13));
    body.push_back(PortByte(port, portIndex));
    Append(body, frame);
    if (expectAnswer) {
        AppendWord(body, static_cast<unsigned>(timeout));
        const int retries = ParseByteValue(command.m_strRetries);
        body.push_back(static_cast<std::uint8_t>(retries < 0 ? 0 : retries));
        body.push_back(0);
        body.push_back(static_cast<std::uint8_t>(ack.size()));
        Append(body, ack);
    }
    return true;
}

} // namespace

int CheckPortEventOf(CVLDoc& doc, CSeq& sequence, CEvnt& event) {
    // Saves the cursor fields, points them at the given event and restores them afterwards, so
    // this can run in the middle of another compile. The command is restored too, because
    // CompilePortEvent leaves it at the last command tried.
    CompilerState& state = GetCompilerState();
    CVLDoc* const document = state.document;
    CSeq* const currentSequence = state.currentSequence;
    CEvnt* const currentEvent = state.currentEvent;
    CCmnd* const currentCommand = state.currentCommand;
    state.document = &doc;
    state.currentSequence = &sequence;
    state.currentEvent = &event;
    const int answer = CompilePortEvent(doc);
    state.document = document;
    state.currentSequence = currentSequence;
    state.currentEvent = currentEvent;
    state.currentCommand = currentCommand;
    return answer;
}

int CompilePortEvent(CVLDoc& doc) {
    // Returns 1 to compile the event as internal: when there is no event, when the first parameter
    // names no port, or when an event-protocol command of the category accepts the parameters.
    // Returns 0 only when the port is named and none accepts them, which sends the event down the
    // external path. The matching posts no lines and leaves currentCommand at the last command
    // tried.
    CompilerState& state = GetCompilerState();
    const CEvnt* event = state.currentEvent;
    ForgetDeclinedLinkedScript();
    if (!event)
        return 1;
    if (doc.FindPort(NormalizeName(event->GetParam(0), true)) < 0)
        return 1;
    for (CCmnd* command : CommandsOf(doc.Services().EventProtocol(), EventCategory(*event))) {
        state.currentCommand = command;
        if (MatchEventParameters(doc, 0))
            return 1;
    }
    return 0;
}

namespace {

int ParamCountOf(const CCmnd& command) {
    // A negative or oversized count from the protocol is kept within 0 to kMaxParams.
    return std::clamp(command.m_nParamCount, 0, CCmnd::kMaxParams);
}

// The first parameter of the event at or after `from` that is not empty; -1 when none is.
int FirstParamFrom(const CEvnt& event, int from) {
    // A negative start begins at 0, and a start at or past kMaxParams returns -1.
    for (int p = std::max(from, 0); p < CCmnd::kMaxParams; ++p)
        if (!event.GetParam(p).empty())
            return p;
    return -1;
}

// "takes no parameters", "takes 1 parameter", "takes at most 3 parameters".
std::string TakesText(int count, bool atMost) {
    if (count == 0)
        return "takes no parameters";
    return std::string("takes ") + (atMost ? "at most " : "") + std::to_string(count) +
           (count == 1 ? " parameter" : " parameters");
}

// No command of the event's category took its parameters: with no such command at all the
// event is unsupported; otherwise one event error, then each candidate is matched again with
// reporting on, so every refused parameter is named. A parameter that no candidate takes is
// named in the event error itself, a parameter beyond only some candidates below each of them.
void ReportUnmatchedEvent(CVLDoc& doc, const std::vector<CCmnd*>& found, int report,
                          const std::string& unsupportedText) {
    if (found.empty()) {
        EventError(report, unsupportedText);
        return;
    }
    CompilerState& state = GetCompilerState();
    const CEvnt& event = *state.currentEvent;
    // most is the largest parameter count among the candidates. With candidates taking 2 and 3, a
    // filled parameter 4 is beyond all of them and is named in the header as "takes at most 3
    // parameters, but parameter 4 is ...". A filled parameter 3 is beyond only the first
    // candidate, so the header stays empty and the line goes under that candidate.
    int most = 0;
    for (const CCmnd* command : found)
        most = std::max(most, ParamCountOf(*command));
    const int beyondAll = FirstParamFrom(event, most);
    std::string text;
    if (beyondAll >= 0)
        text =
            FormatCompileText("Event [%s] %s, but parameter %d is \"%s\"", event.m_strEvent.c_str(),
                              TakesText(most, found.size() > 1).c_str(), beyondAll + 1,
                              event.GetParam(beyondAll).c_str());
    // With no parameter beyond all candidates, the header is posted with an empty text, and the
    // detail lines below it carry the reason.
    EventError(report, text);
    if (report) {
        for (CCmnd* command : found) {
            state.currentCommand = command;
            const int beyond = FirstParamFrom(event, ParamCountOf(*command));
            if (beyondAll < 0 && beyond >= 0)
                ReportParameterBeyondCommand(command->GetName(),
                                             TakesText(ParamCountOf(*command), false), beyond,
                                             event.GetParam(beyond));
            // Matching again with report 1 names each refused parameter; currentCommand is left at
            // the last candidate.
            MatchEventParameters(doc, 1);
        }
    }
}

// A template that names a parameter or byte line the command does not have gets no bytes for
// it, and the message would go out short: each such line is an event error. False when there
// was one.
bool CheckNamedLines(const CCmnd& command, int report) {
    // Missing references are cached per command in state.missingLines, so a command is scanned
    // once until that cache is cleared, as CompileOneEvent does.
    std::unordered_map<const CCmnd*, std::vector<MissingLineReference>>& known =
        GetCompilerState().missingLines;
    auto found = known.find(&command);
    if (found == known.end())
        found = known.emplace(&command, FindMissingLineReferences(command)).first;
    const std::vector<MissingLineReference>& missing = found->second;
    for (const MissingLineReference& line : missing)
        EventError(report, FormatCompileText("Command [%s] refers to %s in its %s, but has %s",
                                             command.GetName().c_str(),
                                             MissingLineName(line).c_str(), line.where.c_str(),
                                             LineCountText(command, line.param).c_str()));
    return missing.empty();
}

} // namespace

void CompileInternalEvent(CVLDoc& doc, int report) {
    CompilerState& state = GetCompilerState();
    CEvnt* event = state.currentEvent;
    if (!event)
        return;
    const std::string category = EventCategory(*event);

    // The product's list of internal events is checked only in a reporting compile, and only when
    // the product declares a count; the count is capped at the names actually stored. An unlisted
    // event is reported, but compilation goes on.
    if (report && doc.m_pProduct && doc.m_pProduct->m_wEvents != 0) {
        const CProduct& product = *doc.m_pProduct;
        bool listed = false;
        const std::size_t count =
            std::min<std::size_t>(product.m_wEvents, product.m_strEventNames.size());
        for (std::size_t i = 0; i < count && !listed; ++i)
            listed = EqualsNoCase(NormalizeName(product.m_strEventNames[i], true), category);
        if (!listed)
            ReportEventError(FormatCompileText("[%s] is not supported by the %s as an internal "
                                               "event",
                                               event->m_strEvent.c_str(),
                                               product.m_strName.c_str()));
    }
    // The "If" test is a case-sensitive prefix check on the raw event name, while "Goto" is
    // compared on the normalized category without case.
    if (report && state.currentSequence && state.currentSequence->m_nChaseOn &&
        (event->m_strEvent.rfind("If", 0) == 0 || EqualsNoCase(category, "Goto")))
        ReportEventWarning("Conditional Statements used with Timecode Chase Mode");

    std::vector<CCmnd*> found;
    for (CCmnd* command : CommandsOf(doc.Services().EventProtocol(), category)) {
        state.currentCommand = command;
        const double version = ReadVersion(command->m_strSupported);
        // Only commands below the firmware limit are candidates, tried in order; the first whose
        // parameters match compiles the event and returns. In a reporting compile, a command at or
        // above the limit posts an empty event header with its firmware line. It is not offered to
        // ReportUnmatchedEvent.
        if (version < state.firmwareLimit) {
            found.push_back(command);
            if (MatchEventParameters(doc, 0)) {
                TrackFirmware(version, command->m_strSupported, command->GetName(), false);
                // When the templates name lines the command lacks, nothing is appended. Those
                // errors are already counted, so the event still counts as failed.
                if (CheckNamedLines(*command, report))
                    Append(event->m_bsCompiled, EvaluateTemplate(doc, command->m_strMessage));
                return;
            }
        } else if (report) {
            ReportEventError("");
            ReportFirmwareRequirement();
        }
    }
    ReportUnmatchedEvent(
        doc, found, report,
        FormatCompileText("[%s] is not supported as an internal event", event->m_strEvent.c_str()));
}

void CompileExternalEvent(CVLDoc& doc, int report) {
    CompilerState& state = GetCompilerState();
    CEvnt* event = state.currentEvent;
    if (!event || !doc.m_pProduct)
        return;
    // The first parameter names the port; without a valid one there is nothing to compile and
    // nothing is reported.
    const int portIndex = doc.FindPort(NormalizeName(event->GetParam(0), true));
    if (portIndex < 0 || portIndex >= CProduct::kMaxPorts)
        return;
    const CProductPort& port = doc.m_pProduct->m_Ports[static_cast<std::size_t>(portIndex)];

    CProtocol* protocol = nullptr;
    if (!doc.Services().Protocols().FindProtocol(port.m_strProtocol, protocol, false) ||
        !protocol) {
        if (report) {
            // resourceIndex is set so that the port error carries this port and the view opens its
            // editor.
            state.resourceIndex = portIndex;
            ReportPortError(FormatCompileText("[%s] is an unknown or invalid protocol for port %s",
                                              port.m_strProtocol.c_str(), port.m_strName.c_str()));
        } else {
            ++state.errorCount;
        }
        return;
    }

    const double protocolVersion = ReadVersion(protocol->m_strSupported);
    // A protocol at or above the firmware limit is an error, but compilation goes on so the
    // commands' own problems are found too. A protocol below the limit is recorded as external
    // firmware use.
    if (protocolVersion >= state.firmwareLimit) {
        if (report) {
            ReportEventError("");
            // The requirement is the protocol's own: name it and its version, not whichever
            // command the cursor last held.
            CCmnd protocolEntry(protocol->GetDisplayName());
            protocolEntry.m_strSupported = protocol->m_strSupported;
            CCmnd* const previous = state.currentCommand;
            state.currentCommand = &protocolEntry;
            ReportFirmwareRequirement();
            // The temporary entry lives only in this block, so the previous command is restored
            // before the block ends and the state never keeps the entry's address.
            state.currentCommand = previous;
        } else {
            ++state.errorCount;
        }
    } else {
        TrackFirmware(protocolVersion, protocol->m_strSupported, protocol->GetDisplayName(), true);
    }

    const std::string category = EventCategory(*event);
    const std::vector<CCmnd*> found = CommandsOf(protocol, category);
    // Unlike internal events, these commands are not filtered by the firmware limit. The first
    // command that matches is recorded and its body built.
    for (CCmnd* command : found) {
        state.currentCommand = command;
        if (MatchEventParameters(doc, 0)) {
            TrackFirmware(ReadVersion(command->m_strSupported), command->m_strSupported,
                          command->GetName(), true);
            if (CheckNamedLines(*command, report))
                AppendExternalBody(doc, *protocol, port, portIndex, report);
            return;
        }
    }
    ReportUnmatchedEvent(doc, found, report,
                         FormatCompileText("Event [%s] is not supported by the %s protocol",
                                           event->m_strEvent.c_str(),
                                           protocol->GetDisplayName().c_str()));
}

int MatchEventParameters(CVLDoc& doc, int report) {
    CompilerState& state = GetCompilerState();
    const CCmnd* command = state.currentCommand;
    const CEvnt* event = state.currentEvent;
    if (!command || !event)
        return 0;
    ParamValueArray& values = CurrentParamValues();
    // Values of another command's parameters beyond this one's must not leak into its message.
    for (ByteString& value : values)
        value.clear();
    const int count = ParamCountOf(*command);
    bool result = true;
    for (int p = 0; p < count; ++p) {
        const CParam& param = command->m_Params[static_cast<std::size_t>(p)];
        ByteString& value = values[static_cast<std::size_t>(p)];
        value.clear();
        const std::string text = event->GetParam(p);
        bool accepted = false;
        bool duplicateLabel = false;
        if (!text.empty()) {
            const int groups = std::clamp(param.m_nGroupCount, 0, CParam::kMaxGroups);
            // Groups are alternatives, tried until one accepts, and within a group every term must
            // accept. Each group starts from a fresh copy of the text, so characters a "contains"
            // term removed do not carry into the next group. An empty parameter text is never
            // accepted.
            for (int g = 0; g < groups && !accepted; ++g) {
                const COr& group = param.m_Or[static_cast<std::size_t>(g)];
                const int terms = std::clamp(group.m_nTermCount, 0, COr::kMaxTerms);
                // With groups [byte "0,99"] and [string "off"], "42" is accepted by the first
                // group with value {42}. "OFF" fails the first group and is accepted by the
                // keyword, leaving value empty.
                std::string t = text;
                accepted = true;
                for (int a = 0; a < terms && accepted; ++a)
                    accepted = MatchTerm(doc, group.m_And[static_cast<std::size_t>(a)], t, value,
                                         duplicateLabel);
            }
        }
        if (accepted)
            continue;
        result = false;
        if (!report)
            continue;
        // A parameter without a description gets a generic line, and a duplicate label a unit
        // error. Otherwise the description is named together with the text the event gave.
        if (param.m_strDescription.empty())
            ReportParameterNotFound(
                command->GetName(),
                FormatCompileText(
                    "Parameter %d failed parameter check ( no specific error message )", p + 1),
                p, text);
        else if (duplicateLabel)
            ReportUnitError(
                FormatCompileText("[%s] Duplicate Label Found", command->GetName().c_str()));
        else
            ReportParameterNotFound(command->GetName(), param.m_strDescription, p, text);
    }
    // Filled parameters beyond the command's count fail the match without a line here;
    // ReportUnmatchedEvent names them.
    for (int p = count; p < CCmnd::kMaxParams; ++p)
        if (!event->GetParam(p).empty())
            result = false;
    if (report && !result)
        PostCompileMessage("");
    return result ? 1 : 0;
}

ByteString EvaluateTemplate(CVLDoc& doc, std::string_view text) {
    CompilerState& state = GetCompilerState();
    // The length-byte position is reset for every template, so one template's marker never patches
    // another template's message.
    CurrentLengthBytePosition() = -1;
    state.message.clear();

    ForEachTemplateItem(text, [&](std::string_view item) {
        if (!item.empty())
            Append(state.message, EvaluateTemplateItem(doc, item));
    });

    // When an item marked a length byte, the message's total size is added to the byte there,
    // wrapping at 256: a 0 at position 1 of a 6-byte message becomes 6.
    const std::int32_t position = CurrentLengthBytePosition();
    if (position >= 0 && static_cast<std::size_t>(position) < state.message.size())
        state.message[static_cast<std::size_t>(position)] = static_cast<std::uint8_t>(
            state.message[static_cast<std::size_t>(position)] + state.message.size());
    // Returns a copy, because the next call overwrites state.message.
    return state.message;
}

ByteString EvaluateTemplateItem(CVLDoc& /*doc*/, std::string_view item) {
    // Items are tried in order. First each parameter function by number, where the first to give
    // bytes wins; then a parameter reference, which gives only the first byte of that parameter's
    // value, so a word value gives its low byte. Then a quoted literal gives its characters
    // between the quotes, and then a byte number. Anything else adds nothing.
    for (int number = 0; number < kParamFunctionCount; ++number) {
        ByteString result = DispatchParamFunction(item, number);
        if (!result.empty())
            return result;
    }
    if (const int n = FindParamReference(item); n >= 0) {
        const ByteString& value = CurrentParamValues()[static_cast<std::size_t>(n)];
        if (!value.empty())
            return {value.front()};
    }
    if (item.size() >= 2 && item.front() == '"' && item.back() == '"')
        return ByteString(item.begin() + 1, item.end() - 1);
    if (const int value = ParseByteValue(item); value >= 0)
        return {static_cast<std::uint8_t>(value)};
    return {};
}

namespace {

// One event compiled on its own, its lines reported when `report` is 1.
void CompileOneEvent(CVLDoc& doc, CSeq& sequence, int sequenceIndex, CEvnt& event, int eventIndex,
                     int report) {
    CompilerState& state = GetCompilerState();
    // Resets the per-event state: the cursor fields, the firmware limit, both counts and the
    // missing-line cache; the event's bytes are emptied too. highestFirmware is not reset here, so
    // it spans every event compiled.
    state.document = &doc;
    state.currentSequence = &sequence;
    state.currentSequenceIndex = sequenceIndex;
    state.currentEvent = &event;
    state.currentEventIndex = eventIndex;
    state.firmwareLimit = kDefaultFirmwareLimit;
    state.errorCount = 0;
    state.warningCount = 0;
    state.missingLines.clear();
    event.m_bsCompiled.clear();
    if (CompilePortEvent(doc))
        CompileInternalEvent(doc, report);
    else
        CompileExternalEvent(doc, report);
}

} // namespace

bool CompileSingleEvent(CVLDoc& doc, CSeq& sequence, int sequenceIndex, CEvnt& event,
                        int eventIndex) {
    // Report 0 posts nothing and skips the product-list, chase-mode and firmware lines, and
    // failures are only counted, so success means an error count of 0. The event keeps the bytes
    // this compile produced.
    CompileOneEvent(doc, sequence, sequenceIndex, event, eventIndex, 0);
    return GetCompilerState().errorCount == 0;
}

namespace {

// The lines of one compile, kept instead of shown.
class CapturedLines : public CompileMessageSink {
public:
    void ClearMessages() override { lines.clear(); }
    void AddMessage(const std::string& text, int kind, int, int, int,
                    std::int32_t colour) override {
        // Only the text, colour and kind are kept, because SingleEventError reads no indexes.
        lines.push_back({text, colour, kind});
    }
    std::vector<CompileMessage> lines;
};

std::string TrimmedLine(const std::string& text) {
    // Removes the indentation of detail lines, so "       Event [x] ..." reads "Event [x] ...". An
    // all-blank line becomes empty.
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

std::string SingleEventError(CVLDoc& doc, CSeq& sequence, int sequenceIndex, CEvnt& event,
                             int eventIndex) {
    CompilerState& state = GetCompilerState();
    // A reporting compile overwrites the event's bytes and may set the sequence's flag, so both
    // are saved here and restored afterwards. The error and warning counts and the cursor fields
    // are left as this compile sets them.
    const ByteString compiled = event.m_bsCompiled;
    const std::int32_t needsCompile = sequence.m_nNeedsCompile;
    CompileMessageSink* const view = state.compileView;
    CapturedLines captured;
    state.compileView = &captured;
    // Sequence lines are posted even when the sequence is not found by name in the document, so
    // that they reach the capture.
    state.postUnlistedSequence = true;
    CompileOneEvent(doc, sequence, sequenceIndex, event, eventIndex, 1);
    state.postUnlistedSequence = false;
    state.compileView = view;
    event.m_bsCompiled = compiled;
    sequence.m_nNeedsCompile = needsCompile;

    // Built like ReportEventError's header, which names state.currentSequence, here the same
    // sequence.
    const std::string eventPrefix = FormatCompileText(
        "Error: Sequence %s, Event %d: ", sequence.m_strName.c_str(), eventIndex + 1);
    bool errorWithoutText = false;
    // Only red, non-empty lines count, and the first of these decides. A header with text gives
    // its text. An empty header means the next red line holds the reason, returned without
    // indentation. Parameter lines are returned trimmed, other "Error: " lines without the prefix,
    // and any other red line whole. So "Error: Sequence A, Event 3: " followed by "       Event
    // [x] - ..." gives "Event [x] - ...".
    for (const CompileMessage& line : captured.lines) {
        if (line.colour != kColourRed || line.text.empty())
            continue;
        if (errorWithoutText || line.kind == kMsgParameter)
            return TrimmedLine(line.text);
        if (line.text.rfind(eventPrefix, 0) == 0) {
            if (line.text.size() > eventPrefix.size())
                return line.text.substr(eventPrefix.size());
            errorWithoutText = true;
            continue;
        }
        if (line.text.rfind("Error: ", 0) == 0)
            return line.text.substr(7);
        return line.text;
    }
    // Empty when the compile posted no red line.
    return {};
}
