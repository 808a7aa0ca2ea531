// The edit model of a sequence's events: every change any window makes to them (a typed text,
// a pick from a list or a popup, Replace, the skip mark, insert, delete, cut, paste, the Time
// Wizard) goes through here. Each change checks what it stores by the same rules whichever
// window asks, changes the model, marks the document (modified, the sequence needs compiling)
// and sends one EventsChanged hint naming the sequence and what changed, so that every window
// of the sequence shows the model, the sender too. Plain C++: the views read the clipboard and
// ask the questions; tests, benchmarks and fuzz targets link it without Qt.
#pragma once

#include "views/sequences/core/events_changed.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CEvnt;
class CSeq;
class CVLDoc;
namespace platform {
class Document;
class View;
} // namespace platform

namespace eventedits {

inline constexpr const char* kPasteCaption = "Paste from Clipboard";

// The columns of an event grid, one per field of an event.
enum Column : int {
    kSkipColumn,
    kLabelColumn,
    kTimeColumn,
    kEventColumn,
    kData1Column,
    kData2Column,
    kData3Column,
    kData4Column,
    kCommentColumn,
    kColumns
};

// An event's text in a column; null outside the columns.
std::string* FieldText(CEvnt& event, int column);
const std::string* FieldText(const CEvnt& event, int column);
// The hint's bit of a column (0 outside the columns).
unsigned FieldBit(int column);

// How a typed time is read: the frame rate and the shown times' settings.
struct TimeEntry {
    double rate = 30.0;
    int startOffset = 0; // added to shown times, in whole frames
    bool inFrames = false;
    bool startAdded = false;
};

// The script modified and the sequence flagged for compilation (null: the script only).
void MarkModified(platform::Document& doc, CSeq* seq);

// The one ending of every change: the document marked and the hint sent to every view.
// `what`, `events` and `fields` as in hints::EventsChanged.
void Changed(platform::Document& doc, CSeq& seq, unsigned what, std::span<const int> events = {},
             const platform::View* origin = nullptr,
             unsigned fields = hints::EventsChanged::kAllFields);

// A text refused, with the caption of the box that says so.
struct Refusal {
    std::string message; // empty: taken
    const char* caption = "";
    explicit operator bool() const { return !message.empty(); }
};

// What `text`, typed into `column` of `event`, would store: the refusal, or none with `text`
// made the stored form (a name's blanks as '_', a time in its normal MM:SS.FF form; an empty
// time keeps the event's time). Changes nothing.
Refusal CheckText(const CEvnt& event, int column, std::string& text, const TimeEntry& time);

// Stores `text` typed into `column` of event `index` when CheckText takes it; nothing is
// marked or sent when the event holds it already. With `renameReferences` (Replace), a label
// taken with another name takes with it the parameters of the sequence's events that name the
// old label (script/label_references.h); a label that one of them could not hold as it stands
// is refused, and so is one onto the name of another label of the sequence (its jumps would join
// that label's). Answers the refusal; `text` becomes the stored form.
Refusal SetText(CVLDoc& doc, CSeq& seq, int index, int column, std::string& text,
                const TimeEntry& time, const platform::View* origin = nullptr,
                bool renameReferences = false);

// What the Delete key stores when it clears `column` of event `index`: a cleared time is the
// start (00:00.00, as the compiler takes an empty time); an event name, or a data field with a
// later one filled, cannot be cleared (the file would read the row back as another).
Refusal ClearText(CVLDoc& doc, CSeq& seq, int index, int column,
                  const platform::View* origin = nullptr);

// The skip mark of event `index` set or cleared as the model holds it now.
void ToggleSkip(CVLDoc& doc, CSeq& seq, int index, const platform::View* origin = nullptr);
void SetSkip(CVLDoc& doc, CSeq& seq, int index, bool skipped,
             const platform::View* origin = nullptr);

// Event `index` takes the texts of `edited` (a dialog's result: the Event list's pick, the
// data-field wizard, the Resource List) by the rules of typing each of them (CheckText, the
// data fields' order seen as the dialog leaves them): nothing is stored when one is refused,
// and the refusal is answered. Only the fields that differ are stored and named in the hint;
// the skip mark changes only by its own click and dialog.
Refusal SetEvent(CVLDoc& doc, CSeq& seq, int index, CEvnt edited,
                 const platform::View* origin = nullptr);

// One Replace of the find dialog (Replace, or Replace All over many cells) in a sequence's
// events. Each replacement is stored at once as SetText stores it with renameReferences, but
// for a data field that names a label: it waits for the end of the Replace, and is dropped when
// the Replace could not rename the label it names (a Replace whose label is refused renames
// nothing that names the label) or when the label's rename took the field along already.
class ReplaceRun {
public:
    // The replacement `text` of `column` of event `index`. Answers the refusal; `stored` tells
    // whether it is in the model now (`text` its stored form), else refused or waiting.
    Refusal Replace(CVLDoc& doc, CSeq& seq, int index, int column, std::string& text,
                    const TimeEntry& time, bool& stored, const platform::View* origin = nullptr);
    // Stores the replacements that waited; answers the first refusal among them.
    Refusal Finish(CVLDoc& doc, CSeq& seq, const TimeEntry& time,
                   const platform::View* origin = nullptr);

private:
    struct Waiting {
        const CEvnt* event;
        int index;
        int column;
        std::string was;
        std::string text;
    };
    std::vector<Waiting> waiting_;
    std::vector<std::string> refusedLabels_; // the labels this Replace could not rename
};

// New times of events (the Time Wizard): each `times[k]` for event `events[k]`.
void SetTimes(CVLDoc& doc, CSeq& seq, std::span<const int> events,
              std::span<const std::string> times, const platform::View* origin = nullptr);

// Events moved in time (a drag or a nudge on the timeline): each `events[k]` takes `times[k]`,
// then the events are put in order of their times. Answers where each moved event is now.
std::vector<int> MoveEvents(CVLDoc& doc, CSeq& seq, std::span<const int> events,
                            std::span<const std::string> times,
                            const platform::View* origin = nullptr);

// A new event before `index` (at the end when past it); with `raiseOrder` the times are put in
// order after (the frame rate `rate`). `select` names the new event as selected in the hint.
// Answers false when memory ran out (nothing changed).
bool InsertEvent(CVLDoc& doc, CSeq& seq, std::size_t index, bool raiseOrder, bool select,
                 const platform::View* origin = nullptr);
// The events at `rows` (ascending) removed; a sequence keeps one event. Answers false when
// memory ran out for the empty event a sequence left without any takes.
bool DeleteEvents(CVLDoc& doc, CSeq& seq, std::span<const int> rows,
                  const platform::View* origin = nullptr);
// A copy put the events on the clipboard: the script is marked, as every copy of events marks
// it, and the windows hear it (nothing of the events changed).
void EventsCopied(CVLDoc& doc, CSeq& seq, const platform::View* origin = nullptr);

// Where a paste puts its events.
struct PastePlace {
    std::size_t position = 0;    // the index the first pasted event takes
    std::size_t replaceable = 0; // events from `position` on the paste may replace
    // Asked, once the block was read, whether the replaceable events go; none when null.
    std::function<bool()> confirmReplace;
    // Every pasted event takes this time when given; else each keeps its own.
    const std::string* time = nullptr;
    // Told when memory runs out.
    const char* noMemory = "";
};

struct PasteOutcome {
    bool changed = false;  // the events changed (even part way)
    std::size_t first = 0; // the index of the first pasted event
    std::string message;   // what to tell the user; empty when nothing
};

// Pastes the clipboard's "VelmoraEvents" bytes into the sequence's events at `place`: the whole
// block is read and checked (its kind, the 32767 rows of a grid) before anything changes.
// Changes the model only; PasteEvents below with a document also marks it and sends the hint.
PasteOutcome PasteEvents(CSeq& seq, std::span<const std::uint8_t> bytes, const PastePlace& place);
PasteOutcome PasteEvents(CVLDoc& doc, CSeq& seq, std::span<const std::uint8_t> bytes,
                         const PastePlace& place, bool select,
                         const platform::View* origin = nullptr);

} // namespace eventedits
