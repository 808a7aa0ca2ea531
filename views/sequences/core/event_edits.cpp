/*
 * Applies edits to a sequence's events: typed and dialog texts, skip marks, times, moves, inserts,
 * deletes and pastes. CheckText refuses a text with a message and a caption, or rewrites it into
 * the form the file holds. SetText and SetEvent then store it and call Changed, which marks the
 * document and the sequence as modified and sends an EventsChanged hint naming the events and
 * fields. A label rename can carry the data fields that jump to it, all of them or none.
 * ReplaceRun holds jump targets until Finish, which skips those naming a label whose rename was
 * refused.
 */
#include "views/sequences/core/event_edits.h"

#include "platform/document.h"
#include "platform/update_hint.h"
#include "script/app_services.h"
#include "script/event.h"
#include "script/event_clipboard.h"
#include "script/label_references.h"
#include "script/sequence.h"
#include "script/text_utils.h"
#include "script/time_conversions.h"
#include "script/time_wizard.h"
#include "script/vl_doc.h"
#include "script/writable_text.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace eventedits {

namespace {

using Hint = hints::EventsChanged;

// The kind of text each typed column holds in the file; none for the skip mark and the time
// (a time is taken in its own normal form).
std::optional<FileText> KindOf(int column) {
    switch (column) {
    case kLabelColumn:
        return FileText::Label;
    case kEventColumn:
        return FileText::EventName;
    case kData1Column:
    case kData2Column:
    case kData3Column:
        return FileText::Data;
    case kData4Column:
        return FileText::LastData;
    case kCommentColumn:
        return FileText::Comment;
    default:
        return std::nullopt;
    }
}

// The dialog caption of each column, indexed by column; Refused takes the caption from here.
constexpr const char* kEditCaptions[kColumns] = {
    "Edit Event",      "Edit Event Label", "Edit Event Time",
    "Edit Event",      "Edit Event Data",  "Edit Event Data",
    "Edit Event Data", "Edit Event Data",  "Edit Event Comment"};

// `column` must be a valid column, since it indexes kEditCaptions.
Refusal Refused(int column, std::string message) {
    return {std::move(message), kEditCaptions[column]};
}

// The file reads a row's data fields in order: an empty one before a filled one would read
// back with the later texts moved up.
Refusal CheckDataOrder(const CEvnt& event, int column, const std::string& text) {
    // Only the data columns are checked; the text in `column` counts as already stored.
    if (column < kData1Column || column > kData4Column)
        return {};
    const auto data = [&](int c) -> const std::string& {
        return c == column ? text : *FieldText(event, c);
    };
    // With Data1 "X" and Data2 empty, typing "Y" into Data3 finds Data2 empty before Data3 and
    // gives "Data2 cannot be empty while Data3 holds a value".
    for (int empty = kData1Column; empty < kData4Column; ++empty) {
        if (!data(empty).empty())
            continue;
        for (int later = empty + 1; later <= kData4Column; ++later)
            if (!data(later).empty()) {
                char message[96];
                std::snprintf(message, sizeof message,
                              "Data%d cannot be empty while Data%d holds a value",
                              empty - kData1Column + 1, later - kData1Column + 1);
                return Refused(column, message);
            }
    }
    return {};
}

// The range is given both in frames and as timecode; with startAdded, both ends move by the start
// offset.
Refusal TimeRefusal(const TimeEntry& time) {
    char message[200];
    if (time.startAdded)
        std::snprintf(message, sizeof message,
                      "Time is invalid.  Range is ( %i - %i ) or ( %s - %s )", time.startOffset,
                      time.startOffset + 65535,
                      FramesToTimecodeText(time.startOffset, time.rate).c_str(),
                      FramesToTimecodeText(time.startOffset + 65535.0, time.rate).c_str());
    else
        std::snprintf(message, sizeof message,
                      "Time is invalid.  Range is ( %i - %i ) or ( %s - %s )", 0, 65535, "00:00.00",
                      timewizard::MaxEventTimeText(time.rate).c_str());
    return Refused(kTimeColumn, message);
}

bool IsSkipped(const CEvnt& event) {
    return !event.m_strSkip.empty();
}

// Events added or removed; with `select`, the event at `first` is named as selected.
void ListChanged(platform::Document& doc, CSeq& seq, std::size_t first, bool select,
                 const platform::View* origin) {
    // `first` is passed as the selected event only when `select` is set.
    const int events[] = {static_cast<int>(first)};
    if (select)
        Changed(doc, seq, Hint::kList | Hint::kSelection, events, origin);
    else
        Changed(doc, seq, Hint::kList, {}, origin);
}

// Where the rule of label_references.h finds the commands of the script's events.
LabelProtocols LabelProtocolsOf(CVLDoc& doc) {
    AppServices& services = doc.Services();
    return {services.EventProtocol(), &services.Protocols(), doc.m_pProduct.get()};
}

// The data column of a data field's bit of label_references.h.
constexpr int DataColumn(int field) {
    return kData1Column + field;
}

// An index out of range gives null, so the edits below do nothing for it.
CEvnt* EventAt(CSeq& seq, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= seq.m_poEventList.size())
        return nullptr;
    return seq.m_poEventList[static_cast<std::size_t>(index)].get();
}

} // namespace

// A pointer to the field a column holds, or null for a column outside the nine; callers check the
// range first.
std::string* FieldText(CEvnt& event, int column) {
    switch (column) {
    case kSkipColumn:
        return &event.m_strSkip;
    case kLabelColumn:
        return &event.m_strLabel;
    case kTimeColumn:
        return &event.m_strTime;
    case kEventColumn:
        return &event.m_strEvent;
    case kData1Column:
        return &event.m_strData1;
    case kData2Column:
        return &event.m_strData2;
    case kData3Column:
        return &event.m_strData3;
    case kData4Column:
        return &event.m_strData4;
    case kCommentColumn:
        return &event.m_strComment;
    default:
        return nullptr;
    }
}

const std::string* FieldText(const CEvnt& event, int column) {
    return FieldText(const_cast<CEvnt&>(event), column);
}

// One bit per column, so column 3 gives 8; columns out of range give 0.
unsigned FieldBit(int column) {
    return column >= 0 && column < kColumns ? 1u << column : 0u;
}

// m_nNeedsCompile marks the sequence for compiling again; a null seq marks only the document.
void MarkModified(platform::Document& doc, CSeq* seq) {
    doc.SetModifiedFlag();
    if (seq)
        seq->m_nNeedsCompile = 1;
}

// Every edit below ends here: mark as modified first, then send the hint.
void Changed(platform::Document& doc, CSeq& seq, unsigned what, std::span<const int> events,
             const platform::View* origin, unsigned fields) {
    MarkModified(doc, &seq);
    platform::hints::Send(doc, Hint{&seq, what, events, origin, fields});
}

// An empty Refusal means the text is accepted, possibly rewritten into its stored form.
Refusal CheckText(const CEvnt& event, int column, std::string& text, const TimeEntry& time) {
    if (column == kSkipColumn) {
        text = event.m_strSkip; // the skip mark changes only by its click and its dialog
        return {};
    }
    if (column == kTimeColumn) {
        // A time is digits, ':' and '.' (blanks around them aside); the reading below would
        // take letters as nothing.
        const std::size_t first = text.find_first_not_of(' ');
        // Blanks at both ends are trimmed: "  1:02.5 " becomes "1:02.5". An entry left empty means
        // the current time, normalized again.
        text = first == std::string::npos
                   ? std::string()
                   : text.substr(first, text.find_last_not_of(' ') - first + 1);
        if (text.empty())
            text = event.m_strTime;
        if (text.find_first_not_of("0123456789:.") != std::string::npos)
            return TimeRefusal(time);
        // The time is normalized for the frame rate, the start offset and the frames setting; an
        // empty result means it could not be read.
        const std::string normal = NormalizeTimeEntry(
            text, time.rate, time.startOffset, TimeEntrySettings{time.inFrames, time.startAdded});
        if (normal.empty())
            return TimeRefusal(time);
        text = normal;
        return {};
    }
    if (column == kLabelColumn) {
        // The normalized name is used only for these checks: "9lives" is refused, and the text
        // itself is made writable below.
        const std::string checked = NormalizeName(text, true);
        if (!checked.empty() && checked[0] >= '0' && checked[0] <= '9')
            return Refused(column, "Labels cannot start with digits ( 0 - 9 )");
        if (!checked.empty() && checked[0] == '*')
            return Refused(column, "Labels cannot start with an asterisk");
    }
    const std::optional<FileText> kind = KindOf(column);
    // The skip and time columns return above, so only a column outside the known ones reaches
    // this.
    if (!kind)
        return Refused(kSkipColumn, "Unknown column");
    // What the file could not hold is refused as typed; the rest is taken in the form the
    // file holds (a name's blanks as '_').
    if (std::string refusal = UnwritableTextMessage(*kind, text); !refusal.empty())
        return Refused(column, std::move(refusal));
    MakeTextWritable(*kind, text);
    // Checked after MakeTextWritable, so a text that becomes empty there is refused too.
    if (column == kEventColumn && text.empty())
        return Refused(column, "An event must have an event name");
    return CheckDataOrder(event, column, text);
}

// Nothing happens for a bad index or column. A refused text is not stored, and an unchanged one
// sends no hint. `changed` names the event and any event whose jumps were renamed, and `fields`
// names the label and the data columns touched.
Refusal SetText(CVLDoc& doc, CSeq& seq, int index, int column, std::string& text,
                const TimeEntry& time, const platform::View* origin, bool renameReferences) {
    CEvnt* event = EventAt(seq, index);
    if (!event || column < 0 || column >= kColumns)
        return {};
    if (Refusal refusal = CheckText(*event, column, text, time))
        return refusal;
    std::string& field = *FieldText(*event, column);
    if (field == text)
        return {};
    std::vector<int> changed{index};
    unsigned fields = FieldBit(column);
    // Every event that names the old label is checked before any is written; the new texts wait in
    // `renamed`, so a refusal leaves all events as they were.
    if (renameReferences && column == kLabelColumn && !field.empty()) {
        // The jumps to the label follow it: each parameter that names it (a plain string that
        // spells it is left alone). Each of them must hold the new name as it stands, or the
        // label keeps its name.
        const LabelProtocols where = LabelProtocolsOf(doc);
        std::vector<std::pair<int, CEvnt>> renamed;
        for (std::size_t e = 0; e < seq.m_poEventList.size(); ++e) {
            const CEvnt& named = *seq.m_poEventList[e];
            if (FieldsNamingLabel(named, field, where) == 0)
                continue;
            // A label that other events name cannot be cleared.
            if (text.empty())
                return Refused(column, "The label " + field + " is named by other events");
            CEvnt now = named;
            // The bits give the data fields rewritten, from bit 0 for Data1 to bit 3 for Data4.
            const unsigned data = RenameLabelReferences(now, field, text, where);
            for (int f = 0; f < 4; ++f) {
                if (!(data & (1u << f)))
                    continue;
                const int c = DataColumn(f);
                const FileText kind = c == kData4Column ? FileText::LastData : FileText::Data;
                if (std::string refusal = UnwritableTextMessage(kind, *FieldText(now, c));
                    !refusal.empty())
                    return Refused(column, std::move(refusal));
                fields |= FieldBit(c);
            }
            renamed.emplace_back(static_cast<int>(e), std::move(now));
        }
        // Onto a name another label has, the jumps would join that label's and could no
        // longer be told apart (nor compiled: the name is then defined twice).
        if (!renamed.empty())
            for (std::size_t e = 0; e < seq.m_poEventList.size(); ++e)
                if (static_cast<int>(e) != index &&
                    SameLabel(seq.m_poEventList[e]->m_strLabel, text))
                    return Refused(column, "The label " + field + " is named by other events");
        // Written only after every check passed. The edited event can itself name its label, so
        // the list is sorted and its duplicates are dropped.
        for (auto& [e, now] : renamed) {
            *seq.m_poEventList[static_cast<std::size_t>(e)] = std::move(now);
            changed.push_back(e);
        }
        std::sort(changed.begin(), changed.end());
        changed.erase(std::unique(changed.begin(), changed.end()), changed.end());
    }
    field = text;
    Changed(doc, seq, Hint::kTexts, changed, origin, fields);
    return {};
}

Refusal ClearText(CVLDoc& doc, CSeq& seq, int index, int column, const platform::View* origin) {
    CEvnt* event = EventAt(seq, index);
    // The skip column is excluded: its mark changes only through ToggleSkip and SetSkip.
    if (!event || column < kLabelColumn || column >= kColumns)
        return {};
    if (column == kEventColumn)
        return Refused(column, "An event must have an event name");
    if (column == kTimeColumn) {
        // Stored as it stands: the start is always a valid time.
        const int events[] = {index};
        const std::string start[] = {"00:00.00"};
        SetTimes(doc, seq, events, start, origin);
        return {};
    }
    std::string text;
    // Clearing goes through SetText, so a label other events name cannot be cleared, nor a data
    // field while a later one holds text.
    return SetText(doc, seq, index, column, text, TimeEntry{}, origin);
}

void ToggleSkip(CVLDoc& doc, CSeq& seq, int index, const platform::View* origin) {
    if (const CEvnt* event = EventAt(seq, index))
        SetSkip(doc, seq, index, !IsSkipped(*event), origin);
}

// "*" is the skip mark. Setting the state the event already has sends no hint.
void SetSkip(CVLDoc& doc, CSeq& seq, int index, bool skipped, const platform::View* origin) {
    CEvnt* event = EventAt(seq, index);
    if (!event || IsSkipped(*event) == skipped)
        return;
    event->m_strSkip = skipped ? "*" : "";
    const int events[] = {index};
    Changed(doc, seq, Hint::kTexts, events, origin, Hint::kSkip);
}

Refusal SetEvent(CVLDoc& doc, CSeq& seq, int index, CEvnt edited, const platform::View* origin) {
    CEvnt* event = EventAt(seq, index);
    if (!event)
        return {};
    // The dialog cannot change the skip mark: the stored one is kept.
    edited.m_strSkip = event->m_strSkip;
    // Each text the dialog changed is checked as if typed, against the event as the dialog
    // leaves it (the data fields' order is the order of all four).
    const TimeEntry time{doc.GetFrameRate()};
    // Only texts that differ are checked; CheckText may rewrite them in `edited`. Any refusal
    // stops before anything is stored.
    for (int c = kLabelColumn; c < kColumns; ++c) {
        std::string& then = *FieldText(edited, c);
        if (then != *FieldText(*event, c))
            if (Refusal refusal = CheckText(edited, c, then, time))
                return refusal;
    }
    unsigned fields = 0;
    // Differing fields are moved in and their bits collected; with no difference no hint is sent.
    for (int c = 0; c < kColumns; ++c) {
        std::string& now = *FieldText(*event, c);
        std::string& then = *FieldText(edited, c);
        if (now != then) {
            now = std::move(then);
            fields |= FieldBit(c);
        }
    }
    if (fields == 0)
        return {};
    const int events[] = {index};
    Changed(doc, seq, Hint::kTexts, events, origin, fields);
    return {};
}

Refusal ReplaceRun::Replace(CVLDoc& doc, CSeq& seq, int index, int column, std::string& text,
                            const TimeEntry& time, bool& stored, const platform::View* origin) {
    // `stored` tells the caller whether the text was written now.
    stored = false;
    const CEvnt* event = EventAt(seq, index);
    if (!event || column < 0 || column >= kColumns)
        return {};
    const std::string& was = *FieldText(*event, column);
    // A data field that LabelFields marks as a label target is held back: renaming the label in
    // the same run may already carry it along.
    if (column >= kData1Column && column <= kData4Column &&
        (LabelFields(*event, LabelProtocolsOf(doc)) & (1u << (column - kData1Column)))) {
        // A jump's target waits to learn whether its label is renamed; what typing refuses is
        // refused now.
        std::string checked = text;
        if (Refusal refusal = CheckText(*event, column, checked, time))
            return refusal;
        // The event pointer, old text and new text let Finish see whether the field was changed or
        // removed meanwhile.
        waiting_.push_back({event, index, column, was, text});
        return {};
    }
    // When a label change is refused, its old name is kept so Finish leaves the jumps to it alone.
    const std::string label = column == kLabelColumn ? was : std::string();
    if (Refusal refusal = SetText(doc, seq, index, column, text, time, origin, true)) {
        if (!label.empty())
            refusedLabels_.push_back(label);
        return refusal;
    }
    stored = true;
    return {};
}

Refusal ReplaceRun::Finish(CVLDoc& doc, CSeq& seq, const TimeEntry& time,
                           const platform::View* origin) {
    // Both lists are taken and cleared, so the run is ready for the next replace.
    const std::vector<Waiting> waiting = std::exchange(waiting_, {});
    const std::vector<std::string> refused = std::exchange(refusedLabels_, {});
    Refusal first;
    const LabelProtocols where = LabelProtocolsOf(doc);
    for (const Waiting& w : waiting) {
        const CEvnt* event = EventAt(seq, w.index);
        // Skipped when the event at the index is a different one or gone, or the field no longer
        // holds its old text.
        if (event != w.event || *FieldText(*event, w.column) != w.was)
            continue; // gone, or the label's rename took it along
        const unsigned bit = 1u << (w.column - kData1Column);
        // Jumps to a label whose rename was refused are left as they are, so they still point at
        // that label.
        if (std::any_of(refused.begin(), refused.end(), [&](const std::string& label) {
                return (FieldsNamingLabel(*event, label, where) & bit) != 0;
            }))
            continue;
        std::string text = w.text;
        // Every waiting field is tried; the first refusal is the one returned.
        if (Refusal refusal = SetText(doc, seq, w.index, w.column, text, time, origin);
            refusal && !first)
            first = std::move(refusal);
    }
    return first;
}

// Events and times pair by position, up to the shorter list; times are stored without checks. The
// changed events are sorted and sent with the time field.
void SetTimes(CVLDoc& doc, CSeq& seq, std::span<const int> events,
              std::span<const std::string> times, const platform::View* origin) {
    std::vector<int> changed;
    for (std::size_t k = 0; k < events.size() && k < times.size(); ++k)
        if (CEvnt* event = EventAt(seq, events[k]); event && event->m_strTime != times[k]) {
            event->m_strTime = times[k];
            changed.push_back(events[k]);
        }
    if (changed.empty())
        return;
    std::sort(changed.begin(), changed.end());
    Changed(doc, seq, Hint::kTexts, changed, origin, Hint::kTime);
}

// Sets the times, sorts the sequence by time, and returns the events' new indexes in the order
// given. An invalid index is dropped from the result.
std::vector<int> MoveEvents(CVLDoc& doc, CSeq& seq, std::span<const int> events,
                            std::span<const std::string> times, const platform::View* origin) {
    std::vector<const CEvnt*> moved;
    for (std::size_t k = 0; k < events.size() && k < times.size(); ++k)
        if (CEvnt* event = EventAt(seq, events[k])) {
            event->m_strTime = times[k];
            moved.push_back(event);
        }
    seq.SortEventsByTime(doc.GetFrameRate());
    // The sort moved the events: find each again.
    std::vector<int> now;
    const auto& list = seq.m_poEventList;
    for (const CEvnt* event : moved)
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].get() == event) {
                now.push_back(static_cast<int>(i));
                break;
            }
    Changed(doc, seq, Hint::kTimes, {}, origin);
    return now;
}

// The index is clamped to the list's end. An allocation failure returns false and sends nothing.
bool InsertEvent(CVLDoc& doc, CSeq& seq, std::size_t index, bool raiseOrder, bool select,
                 const platform::View* origin) {
    auto& list = seq.m_poEventList;
    try {
        auto event = std::make_unique<CEvnt>();
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())),
                    std::move(event));
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (raiseOrder)
        seq.CheckEventOrder(doc.GetFrameRate(), true);
    ListChanged(doc, seq, index, select, origin);
    return true;
}

// The rows must be ascending, since each erase moves later events up by one. For rows {2, 5},
// event 2 is erased, then event 5 is now at 4.
bool DeleteEvents(CVLDoc& doc, CSeq& seq, std::span<const int> rows, const platform::View* origin) {
    auto& list = seq.m_poEventList;
    std::size_t removed = 0;
    for (int row : rows) {
        const auto at = static_cast<std::size_t>(row) - removed;
        if (row < 0 || at >= list.size())
            continue;
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
        ++removed;
    }
    bool kept = true;
    // A sequence always keeps at least one event; false only if that blank one cannot be made.
    if (list.empty()) {
        try {
            list.push_back(std::make_unique<CEvnt>());
        } catch (const std::bad_alloc&) {
            kept = false;
        }
    }
    if (removed > 0)
        Changed(doc, seq, Hint::kList, {}, origin);
    return kept;
}

// Marks the sequence as modified and sends a texts hint that names no events and no fields.
void EventsCopied(CVLDoc& doc, CSeq& seq, const platform::View* origin) {
    Changed(doc, seq, Hint::kTexts, {}, origin, 0);
}

// On failure, outcome.message says why; outcome.changed is set once the list is about to change.
PasteOutcome PasteEvents(CSeq& seq, std::span<const std::uint8_t> bytes, const PastePlace& place) {
    PasteOutcome outcome;
    if (bytes.empty()) {
        outcome.message = "Error obtaining data from Clipboard";
        return outcome;
    }
    clipboard::EventsBlock block;
    try {
        block = clipboard::ReadEventsBlock(bytes);
    } catch (const std::bad_alloc&) {
        outcome.message = place.noMemory;
        return outcome;
    }
    using Status = clipboard::EventsBlock::Status;
    switch (block.status) {
    case Status::Ok:
        break;
    case Status::SequencesBlock:
        outcome.message = "Cannot Paste sequences into events";
        return outcome;
    case Status::UnknownTag:
        outcome.message = "Unknown data.  Cannot Paste into events";
        return outcome;
    case Status::Damaged:
        outcome.message = "Error obtaining data from Clipboard";
        return outcome;
    }
    auto& list = seq.m_poEventList;
    // Both are clamped to the list: the replaced run cannot pass its end, and replacing is
    // confirmed only when more than one event would go.
    const std::size_t position = std::min(place.position, list.size());
    const std::size_t replaceable = std::min(place.replaceable, list.size() - position);
    const bool replace = replaceable > 1 && place.confirmReplace && place.confirmReplace();
    const std::size_t removed = replace ? replaceable : 0;
    // The grid shows one row more than there are events.
    if (block.events.size() + list.size() - removed + 1 > clipboard::kMaxPasteRows) {
        char text[80];
        std::snprintf(text, sizeof text, "Pasting %d events would exceed 32767 events",
                      static_cast<int>(block.events.size()));
        outcome.message = text;
        return outcome;
    }
    // A given time overrides every pasted event's time.
    if (place.time)
        for (auto& event : block.events)
            event->m_strTime = *place.time;
    outcome.first = position;
    outcome.changed = true;
    try {
        // Reserving first makes an allocation failure happen before the list is touched; the moves
        // of unique_ptrs that follow then need no new memory.
        list.reserve(list.size() - removed + block.events.size() + 1);
        const auto at = list.begin() + static_cast<std::ptrdiff_t>(position);
        list.erase(at, at + static_cast<std::ptrdiff_t>(removed));
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(position),
                    std::make_move_iterator(block.events.begin()),
                    std::make_move_iterator(block.events.end()));
        if (list.empty())
            list.push_back(std::make_unique<CEvnt>());
    } catch (const std::bad_alloc&) {
        outcome.message = place.noMemory;
    }
    return outcome;
}

// Also sends the list hint; the first pasted event is named as selected only when it is not at
// position 0.
PasteOutcome PasteEvents(CVLDoc& doc, CSeq& seq, std::span<const std::uint8_t> bytes,
                         const PastePlace& place, bool select, const platform::View* origin) {
    PasteOutcome outcome = PasteEvents(seq, bytes, place);
    if (outcome.changed)
        ListChanged(doc, seq, outcome.first, select && outcome.first != 0, origin);
    return outcome;
}

} // namespace eventedits
