/*
 * Keeps a sequence's header name writable, sets the defaults of its four triggers, edits a trigger
 * through a dialog, and orders and checks its event times. SortEventsByTime and CheckTimeOrder
 * both read times through TimeTextToFrames at a given frame rate and compare whole frames through
 * TruncatedFrames, so sorting and checking agree on which events tie. CheckEventOrder copies the
 * event times out, lets CheckTimeOrder rewrite them and stores them back. GetTriggerText and
 * GetTimecodeText build the display texts of the triggers and the timecode settings.
 */
#include "script/sequence.h"

#include "platform/one_line_text.h"
#include "script/dialog_requests.h"
#include "script/text_utils.h"
#include "script/time_conversions.h"
#include "script/vl_doc.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// An event's time in whole frames, truncated toward zero as the ordering compares them.
long long TruncatedFrames(double frames) {
    // NaN counts as frame 0, and the clamp keeps the cast within long long's range, since
    // converting a larger double is undefined. 29.97 gives 29 and -0.5 gives 0.
    if (std::isnan(frames))
        return 0;
    return static_cast<long long>(std::clamp(frames, -9.0e18, 9.0e18));
}

// Unlike the writer's form, this time text ends with a blank.
std::string TimeText(const std::array<std::int32_t, 4>& time) {
    return TwoDigitText(time[0]) + ':' + TwoDigitText(time[1]) + ':' + TwoDigitText(time[2]) + '.' +
           TwoDigitText(time[3]) + ' ';
}

} // namespace

bool IsWritableSequenceName(std::string_view name) {
    // A bracket, a line break or a NUL anywhere makes the name unwritable.
    if (name.find(kSequenceNameBracket) != std::string_view::npos || platform::HasLineBreak(name) ||
        name.find('\0') != std::string_view::npos)
        return false;
    // The header holds the name form: no white space at the ends or outside double quotes.
    bool quoted = false;
    // Quotes toggle the quoted state, and white space passes only inside quotes and never as the
    // first or last character. So "a b" in quotes passes, while a b without quotes, or a name
    // starting with a blank, does not.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '"')
            quoted = !quoted;
        else if (IsNameWhiteSpace(name[i]) && (!quoted || i == 0 || i + 1 == name.size()))
            return false;
    }
    return true;
}

bool MakeSequenceNameWritable(std::string& name) {
    // A name that already passes is left unchanged and false is answered; otherwise the name is
    // converted and true tells the caller the model changed.
    if (IsWritableSequenceName(name))
        return false;
    platform::EndAtNul(name);
    name = NormalizeName(name, true);
    // Each line-break character left (between double quotes) a blank, as the writer has always
    // put such a name on its line.
    for (char& c : name) {
        if (c == '\r' || c == '\n')
            c = ' ';
        else if (c == kSequenceNameBracket)
            c = '_';
    }
    return true;
}

CSeq::CSeq(std::string name, std::uint16_t level) : m_strName(std::move(name)), m_wLevel(level) {
    // Every trigger starts as goes on, combined with And and compared with EQ.
    for (CTrigger& trigger : m_aTriggers) {
        trigger.m_nGoesOn = 1;
        trigger.m_wCombine = CTrigger::And;
        trigger.m_wComparison = CTrigger::EQ;
    }
}

CSeq::~CSeq() = default;

bool CSeq::EditTrigger(CVLDoc* document, int index) {
    // An index outside the four triggers, or a dialog that returns false, answers false and leaves
    // the trigger unchanged.
    if (index < 0 || index >= static_cast<int>(m_aTriggers.size()))
        return false;
    CTrigger& trigger = m_aTriggers[static_cast<std::size_t>(index)];
    CSeqTriggerDlg dialog;
    dialog.document = document;
    dialog.sequence = this;
    dialog.triggerIndex = index;
    dialog.combine = trigger.m_wCombine;
    dialog.comparison = trigger.m_wComparison;
    // The dialog works with goes-off, the inverse of m_nGoesOn, so any nonzero m_nGoesOn becomes 0
    // there.
    dialog.goesOff = trigger.m_nGoesOn == 0 ? 1 : 0;
    if (!platform::Ui().RunDialog(dialog))
        return false;
    trigger.m_wCombine = dialog.combine;
    trigger.m_wComparison = dialog.comparison;
    trigger.m_nGoesOn = dialog.goesOff == 0 ? 1 : 0;
    // The trigger is part of the script's text and of its image: both must be saved and built.
    m_nNeedsCompile = 1;
    if (document)
        document->SetModifiedFlag(true);
    return true;
}

void CSeq::SortEventsByTime(double frameRate) {
    // Each key is computed once per event. The stable sort keeps events of the same whole frame in
    // their old order, so times of 29.97 and 29.5 frames both sort as frame 29.
    std::vector<std::pair<long long, std::unique_ptr<CEvnt>>> keyed;
    keyed.reserve(m_poEventList.size());
    for (auto& event : m_poEventList)
        keyed.emplace_back(TruncatedFrames(TimeTextToFrames(event->m_strTime, frameRate)),
                           std::move(event));
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < keyed.size(); ++i)
        m_poEventList[i] = std::move(keyed[i].second);
}

// Every time from the second on is rewritten, in order or not, and the first is left as it is.
// With raise, a time whose whole frame is below the previous one takes the previous exact count,
// and the next time compares against that raised value.
bool CheckTimeOrder(std::vector<std::string>& times, double frameRate, bool raise) {
    bool inOrder = true;
    for (std::size_t i = 1; i < times.size(); ++i) {
        const double previous = TimeTextToFrames(times[i - 1], frameRate);
        double current = TimeTextToFrames(times[i], frameRate);
        if (TruncatedFrames(current) < TruncatedFrames(previous)) {
            inOrder = false;
            if (raise)
                current = previous;
        }
        // Written from the exact count: the truncated one would move a time at 29.97 on every
        // check (00:01.00 is 29.97 frames, which truncated reads back as 00:00.29).
        times[i] = FramesToMinSecText(current, frameRate);
    }
    return inOrder;
}

bool CSeq::CheckEventOrder(double frameRate, bool raise) {
    std::vector<std::string> times;
    times.reserve(m_poEventList.size());
    for (const auto& event : m_poEventList)
        times.push_back(event->m_strTime);
    const bool inOrder = CheckTimeOrder(times, frameRate, raise);
    for (std::size_t i = 0; i < times.size(); ++i)
        m_poEventList[i]->m_strTime = std::move(times[i]);
    return inOrder;
}

std::string CSeq::GetTriggerText(int index) const {
    static const char* const kPrefixes[] = {"Start: ", "Stop: ", "Pause: ", "Reset: "};
    static const char* const kComparisons[] = {" eq ", " neq ", " gt ", " lt ", " ge ", " le "};
    // An out-of-range index answers an empty text, and an unset trigger answers its prefix and
    // "none".
    if (index < 0 || index >= static_cast<int>(m_aTriggers.size()))
        return {};
    const CTrigger& trigger = m_aTriggers[static_cast<std::size_t>(index)];
    std::string text = kPrefixes[index];
    if (!trigger.IsSet())
        return text + "none";
    if (!trigger.m_strIoName.empty()) {
        text += trigger.m_strIoName;
        text += trigger.m_nGoesOn ? " goes on" : " goes off";
        if (!trigger.m_strVariable.empty())
            text += trigger.m_wCombine == CTrigger::And ? ", and " : ", or ";
    }
    if (!trigger.m_strVariable.empty()) {
        text += trigger.m_strVariable;
        // A comparison outside the six known ones is shown without a name.
        text += trigger.m_wComparison <= CTrigger::LE ? kComparisons[trigger.m_wComparison] : " ";
        // An empty value shows a placeholder text in its place.
        text += trigger.m_strValue.empty() ? "(var/literal missing)" : trigger.m_strValue;
    }
    return text;
}

std::string CSeq::GetTimecodeText() const {
    std::string text;
    auto add = [&text](const std::string& part) {
        if (!text.empty())
            text += "; ";
        text += part;
    };
    // The parts come in a fixed order: the start trigger, the SMPTE start, the chase start, then
    // stop, pause and reset, joined by "; ". Only a value of exactly 1 shows the SMPTE and chase
    // parts.
    if (m_aTriggers[Start].IsSet())
        add(GetTriggerText(Start));
    if (m_nSmpteStartOn == 1)
        add("Timecode Trigger: " + TimeText(m_anSmpteStart));
    if (m_nChaseOn == 1)
        add("Timecode Chase: " + TimeText(m_anChaseStart));
    for (int index : {Stop, Pause, Reset})
        if (m_aTriggers[static_cast<std::size_t>(index)].IsSet())
            add(GetTriggerText(index));
    return text;
}
