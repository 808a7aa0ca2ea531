/*
 * Runs the event grid of one sequence: EventCel, the grid control, turns clicks, keys, typed
 * characters, edits, Replace runs and popup commands into eventedits calls, which change the model
 * and send hints. CEvntView answers those hints in OnUpdate, either refilling the whole grid or
 * redrawing only the changed cells, and handles the view's commands: insert, delete, run now,
 * copy, cut and paste of events, time display and sequence properties. EventRows is the grid's
 * memory and fills each row from its event only when the row is first read or written. The grid
 * always has one row more than the sequence has events; typing, editing or pasting on that empty
 * last row appends or places events there. OnInitialUpdate must run first, since it takes the
 * sequence from the document and builds the columns.
 */
#include "views/sequences/event_editor/event_view.h"

#include "compiler/popup_request.h"
#include "controls/grid/cel_mem.h"
#include "controls/grid/cel_parts.h"
#include "link/live_commands.h"
#include "platform/qt/clipboard_offer.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/qt/virtual_keys.h"
#include "platform/qt/window_focus.h"
#include "platform/ui_services.h"
#include "script/clipboard_block.h"
#include "script/event_clipboard.h"
#include "script/sequence_clipboard.h"
#include "script/text_utils.h"
#include "script/time_conversions.h"
#include "script/writable_text.h"
#include "views/common/sequence_dialogs.h"
#include "views/common/update_hints.h"
#include "views/sequences/core/event_edits.h"
#include "views/sequences/core/sequence_edits.h"
#include "views/sequences/event_editor/event_dialog_requests.h"
#include "views/sequences/event_editor/event_dialogs.h"
#include "views/sequences/seq_list/seq_list_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMimeData>
#include <QStyle>
#include <algorithm>
#include <cstdio>
#include <new>
#include <optional>

namespace {

// Headings by grid column: 0 is the skip mark, 1 the label, 2 the time, 3 the event, 4 to 7 the
// data fields and 8 the comment; every switch on a column below uses these indexes.
constexpr const char* kHeadings[EventCel::kColumns] = {"R",     "Label", "Time",  "Event",  "Data1",
                                                       "Data2", "Data3", "Data4", "Comment"};
// Floors that AutoSizeColumns applies after fitting; the comment column's floor also bounds the
// widest stored width in OnInitialUpdate.
constexpr int kMinimumWidths[EventCel::kColumns] = {12, 50, 60, 60, 50, 50, 50, 50, 100};
// Data1 at its default width shows a whole resource name of 15 characters (the width the
// script listings give the column), such as an output or a sequence name.
constexpr const char* kData1DefaultText = "Show_Running_15";
// Background written into the grid's default cell in OnInitialUpdate, so every cell starts with
// it.
constexpr COLORREF kCellBackground = 0xC8FFFF;
// Edge style written into the same default cell.
constexpr std::uint16_t kEdge3d = 0x2000;
// Shown when inserting or appending an event fails, and handed to a paste as its own message for
// that case.
constexpr const char* kNoMemory =
    "Not enough memory to allocate Event ( *pEvent ).  Aborting File Construction...";

// The VK codes the grid reports.
constexpr int kVkReturn = 0x0D, kVkControl = 0x11, kVkEscape = 0x1B, kVkInsert = 0x2D,
              kVkDelete = 0x2E, kVkF2 = 0x71, kVkF5 = 0x74, kVkF6 = 0x75, kVkF7 = 0x76;

// One-based and zero-padded to six digits: row 0 gives "000001" and row 41 gives "000042".
std::string RowHeading(int row) {
    char text[16];
    std::snprintf(text, sizeof text, "%6.6d", row + 1);
    return text;
}

using eventedits::FieldText;

// One-button box used for refusals from the edit model, the fixed help texts and memory failures.
void Box(const std::string& text, const std::string& caption) {
    platform::Ui().MessageBox({text, caption, platform::MsgButtons::Ok});
}

} // namespace

// ---- EventCel ----

EventCel::EventCel(CEvntView& view) : view_(view) {}

// Null for no sequence, a negative row or the empty last row (row equal to the event count), which
// is how every caller tells the empty row from an event row.
CEvnt* EventCel::EventAt(int row) const {
    CSeq* seq = view_.Sequence();
    if (!seq || row < 0 || row >= static_cast<int>(seq->m_poEventList.size()))
        return nullptr;
    return seq->m_poEventList[static_cast<std::size_t>(row)].get();
}

// Any resize writes all nine current widths back into the sequence.
void EventCel::NotifyColumnSized(int, int&) {
    view_.StoreEventColumnWidths();
}

// Only the button-down on column 0 of an event row toggles the skip mark; releases and other
// columns do nothing here.
void EventCel::NotifyCellLeftClick(int column, int row, int down, const QRect&, const QPoint&,
                                   int) {
    CSeq* seq = view_.Sequence();
    if (!down || column != 0 || !EventAt(row))
        return;
    // Toggled from what the model holds, whatever this grid last showed.
    eventedits::ToggleSkip(view_.Doc(), *seq, row, &view_);
    // When SelectsOnTimeline holds, a further hint names the sequence and row whose skip changed.
    if (view_.SelectsOnTimeline())
        hints::SendSkipToggled(view_.Doc(), *seq, row);
}

void EventCel::NotifyCellDoubleClick(int, int, const QRect&, const QPoint&, int) {
    EditActiveCell();
}

// The base class handles the key first; the active cell is read after it, so cases act on the cell
// as it stands once the grid has moved.
void EventCel::NotifyKeyPressed(int& key, int processed) {
    VLCELCtrl::NotifyKeyPressed(key, processed);
    const int column = GetActiveColumn(), row = GetActiveRow();
    switch (key) {
    case kVkControl:
        break;
    // Escape closes this view's frame.
    case kVkEscape:
        view_.CloseFrame();
        break;
    case kVkInsert:
    case kVkF6:
        view_.OnInsertEvent();
        break;
    case kVkDelete:
        // Delete clears only columns 2 to 8 (time through comment); the skip and label columns and
        // the empty row are left alone.
        if (EventAt(row) && column >= 2 && column <= 8)
            if (const eventedits::Refusal refusal =
                    eventedits::ClearText(view_.Doc(), *view_.Sequence(), row, column, &view_))
                Box(refusal.message, refusal.caption);
        break;
    case kVkF2:
        EditActiveCell();
        break;
    case kVkF5:
        view_.OnDeleteEvents();
        break;
    case kVkF7:
        view_.OnExecuteEventNow();
        break;
    default:
        break;
    }
}

// Inserts at index equal to the event count, that is after the last event; on failure shows the
// no-memory box and returns false so the caller stops.
bool EventCel::AppendEvent() {
    CSeq* seq = view_.Sequence();
    if (!eventedits::InsertEvent(view_.Doc(), *seq, seq->m_poEventList.size(), false, false,
                                 &view_)) {
        Box(kNoMemory, platform::DefaultCaption());
        return false;
    }
    return true;
}

// initialChar is -1 when Enter opened the list, otherwise the character typed, which the list
// takes as its first typed-ahead character.
void EventCel::OpenEventsList(int row, int initialChar) {
    CEvnt* event = EventAt(row);
    if (!event)
        return;
    // The list picks into a copy: the pick goes into the model through the edit model.
    CEvnt edited = *event;
    EventsListRequest request;
    request.document = &view_.Doc();
    request.event = &edited;
    request.initialChar = initialChar;
    // A cancelled list leaves the model untouched.
    if (!platform::Ui().RunDialog(request))
        return;
    // On a refusal the box has been shown and the active cell stays where it was.
    if (!Taken(
            eventedits::SetEvent(view_.Doc(), *view_.Sequence(), row, std::move(edited), &view_)))
        return;
    // The pick leaves the Event cell current, so the next Right goes on to the event's Data1.
    MoveActiveCell(3, row);
}

// True when the edit model raised no refusal; otherwise shows the refusal's message and caption
// and returns false.
bool EventCel::Taken(const eventedits::Refusal& refusal) {
    if (!refusal)
        return true;
    Box(refusal.message, refusal.caption);
    return false;
}

// Typed characters are routed here: Tab moves, Enter moves or opens the event list, other
// printable characters open an editor.
void EventCel::NotifyCharTyped(int& ch, int processed) {
    const int column = GetActiveColumn(), row = GetActiveRow();
    const int lastRow = GetRowCount() - 1;
    // Tab steps right, wrapping from column 8 to column 0 of the next row; on the last row's
    // column 8 it stays. With lastRow 5, Tab at (8, 3) lands on (0, 4).
    if (ch == '\t') {
        if (column < 8)
            MoveActiveCell(column + 1, row);
        else if (row != lastRow)
            MoveActiveCell(0, row + 1);
        return;
    }
    // Space and control characters count as not printable here, so they never start an editor.
    const bool printable = ch > 0x20 && ch != 0x7F;
    // With the always-popup setting the event column opens the list instead of an editor; on the
    // empty row an event is appended first so the list has an event to edit.
    if (column == 3 && view_.Settings().alwaysPopupEventList && (ch == '\r' || printable)) {
        if (row == lastRow && !AppendEvent())
            return;
        OpenEventsList(row, ch == '\r' ? -1 : ch);
        return;
    }
    // Enter steps right, or from column 8 to the label column of the next row; stepping onto the
    // empty row appends an event first, and a failed append leaves the cursor in place.
    if (ch == '\r') {
        ClearBlockSelection();
        if (column < 8) {
            MoveActiveCell(column + 1, row);
        } else if (row != lastRow) {
            if (row + 1 == lastRow && !AppendEvent())
                return;
            MoveActiveCell(1, row + 1);
        }
        RepaintAll();
        return;
    }
    // Only a character the grid did not already consume opens an editor seeded with it.
    if (printable && !processed)
        EditActiveCellWithKey(ch);
}

// Returning false stops the editor from opening: a failed append on the empty row, or the event
// column under always-popup, where the list is used instead.
bool EventCel::AllowEditStart(int column, int row, CELEdit*&) {
    // The new event's row shows it from the hint; the grid keeps its layout while an editor
    // opens (a relayout would abandon it).
    if (row == GetRowCount() - 1 && !AppendEvent())
        return false;
    if (column == 3 && view_.Settings().alwaysPopupEventList)
        return false;
    return true;
}

// Runs the base fetch, then replaces its text for the one cell being edited.
void EventCel::NotifyCellFetched(int column, int row, CELCell& cell) {
    VLCELCtrl::NotifyCellFetched(column, row, cell);
    // An editor opens on what the model holds, whatever the cell showed before.
    if (IsEditing() && !InFinish() && column == GetEditColumn() && row == GetEditRow())
        if (const CEvnt* event = EventAt(row))
            cell.SetText(view_.CellText(*event, column));
}

// Applies a finished edit to the model with the current time entry rules (frame rate, start
// offset, frames mode, timecode start).
bool EventCel::AllowEditFinish(int column, int row, CELEdit* editor, std::string& text,
                               bool cancelled) {
    // A cancelled edit and an edit on the empty row are accepted without storing anything.
    if (cancelled)
        return true;
    const CEvnt* event = EventAt(row);
    if (!event)
        return true;
    if (const eventedits::Refusal refusal = eventedits::SetText(
            view_.Doc(), *view_.Sequence(), row, column, text, view_.TimeEntryNow(), &view_)) {
        Box(refusal.message, refusal.caption);
        // The editor stays open with what was typed, selected to be typed over or mended.
        if (editor) {
            editor->selectAll();
            editor->setFocus();
        }
        return false;
    }
    // A finished edit marks the script even when the event kept its texts.
    view_.MarkChanged();
    // The cell shows the model's rendering of what was stored, so a time typed in one form comes
    // back in the view's current display form.
    text = view_.CellText(*event, column);
    return true;
}

// Picks where an editor closed with Return goes next: the next column, else the label column of
// the next row, else the same cell with a new event appended.
bool EventCel::AllowEditContinue(int column, int row, int& nextColumn, int& nextRow) {
    // A non-negative state means Return is not held, so no next cell is chosen.
    if (platform::qt::GetKeyState(kVkReturn) >= 0)
        return false;
    const int lastRow = GetRowCount() - 1;
    if (column < kColumns - 1) {
        nextColumn = column + 1;
        nextRow = row;
    } else if (row != lastRow) {
        nextColumn = 1;
        nextRow = row + 1;
    } else {
        nextColumn = column;
        nextRow = row;
        // Reached only on the empty last row; the append's failure box, if any, is the only sign
        // of failure here.
        AppendEvent();
    }
    return false;
}

// Tips only for section 1 (the cells) and valid columns; returns 1 when text was set, 0 for none.
int EventCel::GetCellTipText(int column, int, int section, std::string& text) {
    static const char* const kTips[kColumns] = {"Skip compilation of event",
                                                "Name used as destination of Goto and If events",
                                                "Time of event in MM:SS.FF or absolute frames",
                                                "Right click for a list of events",
                                                "Operand of event",
                                                "Additional data needed by some events",
                                                "Additional data needed by some events",
                                                "Additional data needed by some events",
                                                "Documentation"};
    if (section != 1 || column < 0 || column >= kColumns)
        return 0;
    text = kTips[column];
    return 1;
}

// Each cell of a Replace goes through replaceRun_, which carries state across the whole run until
// NotifyReplaceDone.
bool EventCel::AllowCellReplace(int column, int row, std::string& text) {
    const CEvnt* event = EventAt(row);
    if (!event)
        return false; // the empty row holds no event to replace in
    // Each replacement goes into the model at once, by the rules of a typed text; a label
    // takes the events that name it along, and a jump waits for the end of the Replace to
    // learn whether its label was renamed.
    bool stored = false;
    if (const eventedits::Refusal refusal =
            replaceRun_.Replace(view_.Doc(), *view_.Sequence(), row, column, text,
                                view_.TimeEntryNow(), stored, &view_)) {
        // Only the first refusal of a run is kept; later ones are dropped so one box is shown per
        // Replace.
        if (!replaceRefusal_)
            replaceRefusal_ = refusal;
        return false;
    }
    // Nothing stored means the grid must not write the text itself.
    if (!stored)
        return false; // the model's hint shows it when it is stored
    text = view_.CellText(*event, column);
    return true;
}

// Ends a Replace run: Finish settles what waited for the run's end; with no sequence the run's
// state is simply reset.
void EventCel::NotifyReplaceDone() {
    if (CSeq* seq = view_.Sequence()) {
        if (eventedits::Refusal refusal =
                replaceRun_.Finish(view_.Doc(), *seq, view_.TimeEntryNow(), &view_);
            refusal && !replaceRefusal_)
            replaceRefusal_ = std::move(refusal);
    } else {
        replaceRun_ = {};
    }
    if (!replaceRefusal_)
        return;
    // Cleared before the box so the next Replace run starts with no refusal.
    const eventedits::Refusal refusal = std::exchange(replaceRefusal_, {});
    Box(refusal.message, refusal.caption);
    // The find dialog is brought back in front after the box so the user can go on replacing.
    if (FindDialog())
        platform::qt::ActivateWithinProgram(*FindDialog());
}

// Builds the right-click menu for one cell of an event row; ids are 500 + 10 × column + item
// index, and the separator takes no id.
GVPMenuPtr EventCel::BuildPopupMenu(int column, int row, int section) {
    if (section != 1 || column < 0 || column >= kColumns || !EventAt(row))
        return nullptr;
    auto menu = std::make_shared<GVPMenu>();
    // For Data2 (column 5) this gives "Event Wizard" 550, "Resource List" 551 and "Help" 552.
    const unsigned base = 500 + 10 * static_cast<unsigned>(column);
    unsigned n = 0;
    const auto item = [&](const char* text) { menu->Item(text, base + n++); };
    switch (column) {
    case 0:
        item("Remark Help");
        break;
    case 1:
        item("Label Help");
        break;
    case 2:
        item("Time Wizard");
        break;
    case 3:
        item("Event Wizard");
        break;
    case 8:
        item("Comment Help");
        break;
    default:
        item("Event Wizard");
        item("Resource List");
        break;
    }
    menu->Separator();
    item("Help");
    // The item count per column lets OnCommand reject ids that are not on the menu last built for
    // that column.
    itemCounts_[static_cast<std::size_t>(column)] = static_cast<int>(n);
    return menu;
}

// Accepts only ids from 500 to 590, which covers columns 0 to 8 with up to ten items each.
void EventCel::OnCommand(int id) {
    VLCELCtrl::OnCommand(id);
    if (id < 500 || id > 590)
        return;
    // An id of 561 splits into column 6 and item 1.
    const int column = (id - 500) / 10, item = (id - 500) % 10;
    // Only an item of the popup last built for that column, on an event row.
    if (column >= kColumns || item >= ItemCount(column) || !EventAt(GetActiveRow()))
        return;
    RunPopupCommand(id);
}

// Runs one popup item; the last item of every column's menu is Help, so for the time column 520 is
// Time Wizard and 521 Help.
void EventCel::RunPopupCommand(int id) {
    const int row = GetActiveRow();
    CEvnt* event = EventAt(row);
    CVLDoc& doc = view_.Doc();
    if (!event)
        return;
    const int column = (id - 500) / 10, item = (id - 500) % 10;
    const bool help = item == ItemCount(column) - 1;
    if (help) {
        view_.Services().OpenHelp();
        return;
    }
    switch (id) {
    case 500: {
        RemarkRequest request;
        // Choice 0 stands for a set skip mark (non-empty skip text) and 1 for none; on OK, choice
        // 0 sets the mark and 1 clears it.
        request.choice = event->m_strSkip.empty() ? 1 : 0;
        if (!platform::Ui().RunDialog(request))
            return;
        eventedits::SetSkip(doc, *view_.Sequence(), row, request.choice == 0, &view_);
        return;
    }
    // The label column's only item besides Help shows a fixed explanation.
    case 510:
        Box("An Event Label allows other events to reference the labeled event.  "
            "For example, when using an\n\nIFON ( output or flag ) GOTO label\n\nevent,"
            "a Label can be the location Tarnix jumps to if the output or flag is on.\n"
            "Labels can be any alphanumeric string that does not begin with a digit",
            "Label Help");
        return;
    case 520:
        RunTimeWizard();
        return;
    // Unlike OpenEventsList, a pick from the popup moves the cursor down to the next row's event
    // column.
    case 530: {
        CEvnt edited = *event;
        EventsListRequest request;
        request.document = &doc;
        request.event = &edited;
        if (!platform::Ui().RunDialog(request))
            return;
        if (Taken(eventedits::SetEvent(doc, *view_.Sequence(), row, std::move(edited), &view_)))
            MoveActiveCell(3, row + 1);
        return;
    }
    case 580:
        Box("A Comment is used to describe each event.  "
            "Any text can be put into an event comment",
            "Comment Help");
        return;
    default:
        break;
    }
    // Reached only for data columns 4 to 7, giving data 1 to 4; item 0 is the data field wizard
    // and item 1 the resource list. Id 560 gives column 6, data 3, wizard.
    const int data = column - 3; // 1 to 4
    if (item == 0) {
        CEvnt edited = *event;
        DataFieldRequest request;
        request.document = &doc;
        request.event = &edited;
        request.parameter = data;
        platform::Ui().RunDialog(request);
        // Whatever the wizard leaves goes in by the rules of typing.
        Taken(eventedits::SetEvent(doc, *view_.Sequence(), row, std::move(edited), &view_));
        return;
    }
    // The chosen data field of a copy is edited through a reference, so writing it below changes
    // the copy before it goes to the model.
    CEvnt edited = *event;
    std::string& field = *FieldText(edited, column);
    ResourceListRequest request;
    request.document = &doc;
    request.name = field;
    request.eventName = event->m_strEvent;
    if (!platform::Ui().RunDialog(request))
        return;
    field = request.name;
    Taken(eventedits::SetEvent(doc, *view_.Sequence(), row, std::move(edited), &view_));
}

// Plans new times for the selected run of events and stores all of them in one SetTimes call.
void EventCel::RunTimeWizard() {
    CSeq* seq = view_.Sequence();
    CVLDoc& doc = view_.Doc();
    const int events = static_cast<int>(seq->m_poEventList.size());
    // With no events the wizard is not opened.
    if (events == 0)
        return;
    const timewizard::EventRun run = timewizard::SelectedRun(
        events, [this](int row) { return IsCellSelected(2, row, nullptr) != 0; });
    TimeWizardRequest request;
    request.severalEvents = run.Several();
    request.choice = 0;
    // The last event's time text is given to the dialog as the sequence's current length.
    request.currentLength = seq->m_poEventList.back()->m_strTime;
    request.document = &doc;
    request.eventsInFrames = view_.Settings().eventsInFrames;
    if (!platform::Ui().RunDialog(request))
        return;
    std::vector<std::string> times;
    times.reserve(static_cast<std::size_t>(events));
    // Plan works on a snapshot of every event's time text, indexed by row.
    for (const auto& event : seq->m_poEventList)
        times.push_back(event->m_strTime);
    const timewizard::Outcome outcome =
        timewizard::Plan(times, run,
                         {request.choice, request.firstText, request.incrementText,
                          request.skipZero, request.wholeSeconds},
                         {doc.GetFrameRate(), request.eventsInFrames, view_.WizardConversion()});
    // A stopped plan changes nothing and shows its message.
    if (outcome.Stopped()) {
        Box(outcome.stopMessage, "Time Wizard");
        return;
    }
    std::vector<int> changed;
    std::vector<std::string> newTimes;
    // Each planned time carries its event's index; the two vectors stay in step, position for
    // position.
    for (const timewizard::NewTime& time : outcome.times) {
        changed.push_back(time.event);
        newTimes.push_back(time.time);
    }
    eventedits::SetTimes(doc, *seq, changed, newTimes, &view_);
}

// ---- CEvntView ----

// The event grid's memory. Filling the grid marks every row as owed its event's texts; a row is
// filled from its event when anything first reads or writes it (painting, editing, copying),
// so opening a long sequence fills only the rows on screen. What works on the whole sheet
// (find, sort, columns inserted or deleted) fills every owed row first.
class EventRows : public CELMem {
public:
    explicit EventRows(CEvntView& view) : view_(view) {}

    // Marks the first rows as owed; a negative count owes nothing. Resets the counter to match.
    void Owe(int rows) {
        owed_.assign(static_cast<std::size_t>(std::max(rows, 0)), true);
        owedCount_ = owed_.size();
    }
    // Stops early once no owed rows remain.
    void PayAll() {
        for (std::size_t row = 0; owedCount_ > 0 && row < owed_.size(); ++row)
            Pay(static_cast<int>(row));
    }

    // Each read or write of a row fills it first, so the grid never sees a stale or blank owed
    // row.
    int GetCell(int column, int row, CELCell& cell) override {
        Pay(row);
        return CELMem::GetCell(column, row, cell);
    }
    int SetCell(int column, int row, const CELCell& cell) override {
        Pay(row);
        return CELMem::SetCell(column, row, cell);
    }
    int DeleteCell(int column, int row) override {
        Pay(row);
        return CELMem::DeleteCell(column, row);
    }
    int FindPreviousTextColumn(int& column, int row) override {
        Pay(row);
        return CELMem::FindPreviousTextColumn(column, row);
    }
    // The owed marks move with the rows; a row put in owes nothing.
    int InsertRow(int row) override {
        if (row >= 0 && static_cast<std::size_t>(row) < owed_.size())
            owed_.insert(owed_.begin() + row, false);
        return CELMem::InsertRow(row);
    }
    // Keeps the counter in step when an owed row goes.
    int DeleteRow(int row) override {
        if (row >= 0 && static_cast<std::size_t>(row) < owed_.size()) {
            if (owed_[std::size_t(row)])
                --owedCount_;
            owed_.erase(owed_.begin() + row);
        }
        return CELMem::DeleteRow(row);
    }
    // Changing columns shifts cells in every row, so all owed rows are filled before the layout
    // changes.
    int InsertColumn(int column) override {
        PayAll();
        return CELMem::InsertColumn(column);
    }
    int DeleteColumn(int column) override {
        PayAll();
        return CELMem::DeleteColumn(column);
    }
    // After emptying, nothing is owed.
    int Empty() override {
        Owe(0);
        return CELMem::Empty();
    }
    int FindFirst(const std::string& text, int& column, int& row, int flags) override {
        PayAll();
        return CELMem::FindFirst(text, column, row, flags);
    }
    int FindNext(const std::string& text, int& column, int& row, int flags) override {
        PayAll();
        return CELMem::FindNext(text, column, row, flags);
    }
    int SortBy(const int* columns, int count, int flags) override {
        PayAll();
        return CELMem::SortBy(columns, count, flags);
    }

private:
    // Rows outside the marks or already filled are ignored.
    void Pay(int row) {
        if (row < 0 || static_cast<std::size_t>(row) >= owed_.size() || !owed_[std::size_t(row)])
            return;
        // Cleared first: filling reads the row back through this source.
        owed_[std::size_t(row)] = false;
        --owedCount_;
        view_.FillRow(row);
    }

    CEvntView& view_;
    std::vector<bool> owed_;
    // Number of rows still marked owed, letting PayAll stop early.
    std::size_t owedCount_ = 0;
};

// rows_ exists before the grid is attached to it; the grid is created first, then given rows_ as
// its memory, then the commands are declared.
CEvntView::CEvntView(CVLDoc& doc, ViewServices& services, QWidget* parent)
    : CVLView(doc, services, parent), rows_(std::make_unique<EventRows>(*this)),
      cel_(new EventCel(*this)) {
    CreateGrid(cel_);
    cel_->SetDataSource(rows_.get());
    DeclareCommands();
}

CEvntView::~CEvntView() {
    // The grid outlives this object's members as a child widget: it goes back to its own memory.
    cel_->SetDataSource(nullptr);
}

// Empty when no sequence is shown.
std::string CEvntView::ViewSubject() const {
    return seq_ ? seq_->m_strName : std::string();
}

// A sequence "Intro" in script "Show" gives "[Intro] of Show".
std::string CEvntView::FrameCaption() const {
    const CVLDoc& doc = Doc();
    return "[" + ViewSubject() + "] of " + doc.GetScriptName();
}

// The title is set only once both the frame and a sequence exist.
void CEvntView::OnDraw() {
    if (Frame() && seq_)
        SetFrameTitle(FrameCaption());
}

// Each On binds a command id to an action and, where given, an updater that sets its menu text,
// enabled state or check.
void CEvntView::DeclareCommands() {
    using namespace vl_ids;
    Commands()
        .On(kInsertEvent, [this] { OnInsertEvent(); })
        .On(kDeleteEvents, [this] { OnDeleteEvents(); })
        .On(kRunNow, [this] { OnExecuteEventNow(); })
        .On(
            kEditCopy,
            [this] {
                // The edit model is told about the copy only when a sequence is shown.
                CopyEvents(false);
                if (seq_)
                    eventedits::EventsCopied(Doc(), *seq_, this);
            },
            [](platform::qt::CommandUi& ui) { ui.SetText("&Copy Events\tCtrl+C"); })
        .On(
            kEditCut,
            [this] {
                // A cut deletes, without asking, only when the copy succeeded; the script is
                // marked changed either way.
                if (CopyEvents(true))
                    DeleteEvents(false);
                MarkChanged();
            },
            [](platform::qt::CommandUi& ui) { ui.SetText("Cu&t Events\tCtrl+X"); })
        .On(
            kEditPaste, [this] { PasteEvents(); },
            [](platform::qt::CommandUi& ui) {
                ui.SetText("&Paste Events\tCtrl+V");
                // Paste is enabled only while the clipboard offers the events format.
                ui.Enable(ClipboardOffersEvents());
            })
        .On(
            kEventsInFrames, [this] { ToggleEventsInFrames(); },
            [this](platform::qt::CommandUi& ui) {
                // A button greyed while another window was active must come back with this one.
                ui.Enable(true);
                ui.SetCheck(Settings().eventsInFrames);
            })
        .On(
            kEventsWithTimecode, [this] { ToggleTimecodeStart(); },
            [this](platform::qt::CommandUi& ui) {
                // Only a chasing sequence has a start to add.
                ui.Enable(seq_ && seq_->m_nChaseOn != 0);
                ui.SetCheck(Settings().timecodeStartAdded);
            })
        .On(
            kAutostart, [this] { ToggleAutoStart(); }, PropertyText(kAutostart))
        .On(
            kLoop, [this] { ToggleLoop(); }, PropertyText(kLoop))
        .On(
            kRestart,
            [this] {
                if (seq_)
                    EditSequenceRestart(Doc(), *seq_, this);
            },
            PropertyText(kRestart))
        .On(
            kTimecodeStart, [this] { EditTimecodeStart(); }, PropertyText(kTimecodeStart));
    // Six commands from kIndentLevel1 map to levels 1 to 6, each checked when the sequence has
    // that level.
    for (int level = 1; level <= 6; ++level)
        Commands().On(
            kIndentLevel1 + static_cast<unsigned>(level - 1),
            [this, level] { SetIndentation(level); },
            [this, level](platform::qt::CommandUi& ui) {
                ui.SetCheck(seq_ && seq_->m_wLevel == level);
            });
    // Four trigger commands from kStartTrigger, each editing trigger 0 to 3.
    for (int trigger = 0; trigger < 4; ++trigger) {
        const unsigned id = kStartTrigger + static_cast<unsigned>(trigger);
        Commands().On(
            id, [this, trigger] { EditTrigger(trigger); }, PropertyText(id));
    }
    OfferTableCommands(kEventEditorKind);
}

// Builds an updater that shows the sequence's text for this property; with no sequence the menu
// text is left as it was.
platform::qt::CommandMap::Updater CEvntView::PropertyText(unsigned id) const {
    return [this, id](platform::qt::CommandUi& ui) {
        if (seq_)
            ui.SetText(platform::qt::ToQString(SequencePropertyText(*seq_, id)));
    };
}

void CEvntView::EditTimecodeStart() {
    if (seq_)
        EditSequenceTimecodeStart(Doc(), *seq_, this);
}

// Takes the document's current sequence, then sets the grid's default cell, block selection,
// columns and headings (row -1) before filling and sizing.
void CEvntView::OnInitialUpdate() {
    CVLDoc& doc = Doc();
    seq_ = doc.m_posCurrentSeq;
    OnUpdate(nullptr, 0, nullptr);
    CELCell cell;
    cel_->FetchGridDefault(cell);
    cell.SetEdgeStyle(kEdge3d);
    cell.SetBackground(kCellBackground);
    cel_->StoreGridDefault(cell);
    cel_->EnableBlockSelection(1);
    cel_->SetColumnCount(EventCel::kColumns, false);
    for (int c = 0; c < EventCel::kColumns; ++c)
        cel_->WriteCellText(c, -1, kHeadings[c]);
    FillGrid();
    if (seq_) {
        // A stored width never makes one column wider than the program's window.
        const int widest = std::max(kMinimumWidths[EventCel::kColumns - 1], window()->width());
        // A default width shows its whole heading, the time column a whole time with its
        // frames, and Data1 a whole name.
        const QFontMetrics metrics(cel_->font());
        const CSeq defaults("", 1);
        for (int c = 0; c < EventCel::kColumns; ++c) {
            const auto i = static_cast<std::size_t>(c);
            // Stored widths are 35 times the pixel width: a stored 3500 gives 100 pixels.
            int width = seq_->m_awEventColWidths[i] / 35;
            // Widths still equal to a fresh sequence's defaults are widened to fit their sample
            // text plus 10 pixels.
            if (seq_->m_awEventColWidths[i] == defaults.m_awEventColWidths[i]) {
                const char* text = c == 2   ? "00:00:00.00"
                                   : c == 4 ? kData1DefaultText
                                            : kHeadings[c];
                width = std::max(width, metrics.horizontalAdvance(QString::fromLatin1(text)) + 10);
            }
            // Every width, stored or widened, is capped at the widest.
            cel_->ResizeColumn(c, std::min(width, widest));
        }
    }
    cel_->SetRowHeadingWidth(50);
    // A frame that opens at its kind's default shows every column of the grid, the comment's
    // heading whole, as far as the program's window allows.
    auto* placed = dynamic_cast<platform::qt::PlacementFrame*>(Frame());
    // Sums row heading, vertical scroll bar, 2 pixels, both frame edges and every column for the
    // frame's default width.
    if (placed && FitsColumns()) {
        int width =
            cel_->GetRowHeadingWidth() + cel_->Info().vScrollWidth + 2 +
            2 * placed->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, placed);
        for (int c = 0; c < EventCel::kColumns; ++c)
            width += cel_->GetColumnWidth(c);
        placed->WidenDefault(width);
    }
    cel_->RepaintAll();
    OnDraw();
}

// Filters the hints for this view, then either refills the grid or writes only the changed texts.
void CEvntView::OnUpdate(platform::View* sender, long hint, void* object) {
    if (!HintConcernsView(hint, object))
        return;
    const auto* changed = hints::As<hints::EventsChanged>(hint, object);
    using What = hints::EventsChanged::What;
    // A new start of the sequence's chase moves the times shown with it.
    const auto* properties = hints::As<hints::SequenceChanged>(hint, object);
    const bool startShown = properties && properties->sequence &&
                            properties->what & hints::SequenceChanged::kTimecode &&
                            Settings().timecodeStartAdded;
    // Full refill for a time display change, a change of chase start while that start is shown, or
    // a change of event times or of the event list.
    if (hint == hints::kTimeDisplay || startShown ||
        (changed && changed->what & (What::kTimes | What::kList))) {
        // Rows move under an editor another view left open: its text would land on whichever
        // event comes to its row, so the edit goes.
        if (changed && changed->origin != this && cel_->IsEditing())
            cel_->AbandonEdit();
        FillGrid();
        update();
    } else if (changed && changed->what & What::kTexts) {
        // Texts changed in place: their cells alone are written and drawn again.
        ShowChangedTexts(*changed);
        // Texts-only changes return here, skipping the grid update and the base handling below.
        return;
    }
    // Every other concerned hint repaints the grid and goes to the base view.
    cel_->update();
    CVLView::OnUpdate(sender, hint, object);
}

// fields is a bit set of columns; with no fields nothing is done.
void CEvntView::ShowChangedTexts(const hints::EventsChanged& changed) {
    if (!seq_ || changed.fields == 0)
        return;
    if (changed.events.empty()) {
        // Every event: rows are filled again when next shown.
        rows_->Owe(static_cast<int>(seq_->m_poEventList.size()));
        cel_->RepaintAll();
        return;
    }
    // Only the changed cells are written and drawn again.
    for (int row : changed.events) {
        // FillRow rewrites only cells whose text differs; only flagged columns are redrawn.
        FillRow(row);
        for (int c = 0; c < EventCel::kColumns; ++c)
            if (changed.fields & eventedits::FieldBit(c))
                cel_->RedrawCell(c, row);
    }
    // An editor open here on a changed cell, with nothing typed yet, shows the new text: an
    // Enter would otherwise give the old one back.
    const int column = cel_->GetEditColumn(), row = cel_->GetEditRow();
    CELEdit* editor = cel_->Editor();
    if (cel_->IsEditing() && !cel_->InFinish() && editor && !editor->document()->isModified() &&
        changed.fields & eventedits::FieldBit(column) &&
        std::find(changed.events.begin(), changed.events.end(), row) != changed.events.end())
        if (const CEvnt* event = cel_->EventAt(row))
            editor->SetText(CellText(*event, column));
}

// Only the time column is formatted; every other column shows its field text as stored.
std::string CEvntView::CellText(const CEvnt& event, int column) const {
    return column == eventedits::kTimeColumn ? TimeCellText(event)
                                             : *eventedits::FieldText(event, column);
}

// The rules by which typed times are read: frame rate, shown start offset, frames mode and whether
// the timecode start is added.
eventedits::TimeEntry CEvntView::TimeEntryNow() const {
    const CVLDoc& doc = Doc();
    const ViewSettings settings = Settings();
    return {doc.GetFrameRate(), ShownStartOffset(), settings.eventsInFrames,
            settings.timecodeStartAdded};
}

// Converts the stored time to frames; with the timecode start shown, adds the chase start and
// formats it as timecode; in frames mode shows whole frames. With neither setting the stored text
// is shown unchanged.
std::string CEvntView::TimeCellText(const CEvnt& event) const {
    const CVLDoc& doc = Doc();
    if (!seq_)
        return event.m_strTime;
    const double rate = doc.GetFrameRate();
    const ViewSettings settings = Settings();
    double frames = EventTimeToFrames(event.m_strTime, rate);
    std::string text = event.m_strTime;
    if (settings.timecodeStartAdded) {
        frames += seq_->m_dChaseStart;
        text = FramesToTimecodeText(frames, rate);
    }
    // A negative frame count keeps the text form even in frames mode.
    if (settings.eventsInFrames && frames >= 0)
        text = std::to_string(static_cast<unsigned long>(RoundHalfUp(frames)));
    return text;
}

// The chase start truncated to whole frames, or 0 when the start is not shown.
int CEvntView::ShownStartOffset() const {
    return seq_ && Settings().timecodeStartAdded ? static_cast<int>(seq_->m_dChaseStart) : 0;
}

// Rows outside the events, including the empty last row, are ignored; the heading goes in column
// -1.
void CEvntView::FillRow(int row) {
    if (!seq_ || row < 0 || row >= static_cast<int>(seq_->m_poEventList.size()))
        return;
    CEvnt& event = *seq_->m_poEventList[static_cast<std::size_t>(row)];
    const auto put = [&](int column, const std::string& text) {
        const char* held = cel_->ReadCellText(column, row);
        // Writing only differing text avoids needless cell writes.
        if (!held || text != held)
            cel_->WriteCellText(column, row, text);
    };
    put(-1, RowHeading(row));
    for (int c = 0; c < EventCel::kColumns; ++c)
        put(c, CellText(event, c));
}

// Sizes the grid to the events plus the empty row, owes every event row and clears stale text from
// the empty row.
void CEvntView::FillGrid() {
    if (!seq_)
        return;
    // Counts every refill.
    ++fills_;
    const int events = static_cast<int>(seq_->m_poEventList.size());
    // An editor opening on the new last row keeps its place: no relayout under it.
    cel_->SetRowCount(events + 1, !cel_->IsEditing());
    // Rows are filled when first asked for.
    rows_->Owe(events);
    // Starts at -1 to clear the empty row's heading too, such as text left from a row that held an
    // event before a delete.
    for (int c = -1; c < EventCel::kColumns; ++c) {
        const char* held = cel_->ReadCellText(c, events);
        if (held && *held)
            cel_->WriteCellText(c, events, "");
    }
    cel_->RepaintAll();
}

// Writes each column's current pixel width into the sequence through StoredColumnWidth.
void CEvntView::StoreEventColumnWidths() {
    if (!seq_)
        return;
    for (int c = 0; c < EventCel::kColumns; ++c)
        seq_->m_awEventColWidths[static_cast<std::size_t>(c)] =
            StoredColumnWidth(cel_->GetColumnWidth(c));
}

// Fits columns to their contents, raises any below its floor, then stores the widths in the
// sequence.
void CEvntView::AutoSizeColumns() {
    if (!FitsColumns())
        return;
    cel_->FitColumnWidths(0, EventCel::kColumns - 1, -1, 2);
    for (int c = 0; c < EventCel::kColumns; ++c)
        if (cel_->GetColumnWidth(c) < kMinimumWidths[c])
            cel_->ResizeColumn(c, kMinimumWidths[c]);
    cel_->RepaintAll();
    StoreEventColumnWidths();
    cel_->RepaintAll();
}

void CEvntView::EnableCellTips(bool enable) {
    cel_->EnableCellTips(enable);
}

// Marks the document changed for this sequence, which may be null.
void CEvntView::MarkChanged() {
    eventedits::MarkModified(Doc(), seq_);
}

// Inserts a new event at the active row's index, the empty row included; after the edit the cursor
// returns to the same column and row.
void CEvntView::OnInsertEvent() {
    if (!seq_)
        return;
    const int column = cel_->GetActiveColumn(), row = cel_->GetActiveRow();
    if (row < 0 || row >= cel_->GetRowCount())
        return;
    if (!eventedits::InsertEvent(Doc(), *seq_, static_cast<std::size_t>(row), RaisesOrderOnInsert(),
                                 SelectsOnTimeline() && row != 0, this)) {
        Box(kNoMemory, platform::DefaultCaption());
        return;
    }
    cel_->ClearBlockSelection();
    cel_->RepaintAll();
    cel_->MoveActiveCell(column, row);
}

void CEvntView::OnDeleteEvents() {
    DeleteEvents(true);
    MarkChanged();
}

// Deletes every event whose cell in the active column is selected; with ask, a confirmation
// showing the count comes first. Returns false only for no sequence or a declined question.
bool CEvntView::DeleteEvents(bool ask) {
    if (!seq_)
        return false;
    const int column = cel_->GetActiveColumn();
    std::vector<int> rows;
    const int events = static_cast<int>(seq_->m_poEventList.size());
    for (int row = 0; row < events; ++row)
        if (cel_->IsCellSelected(column, row, nullptr))
            rows.push_back(row);
    if (ask) {
        char text[96];
        std::snprintf(text, sizeof text, "Remove the %d selected event(s). Are you sure?",
                      static_cast<int>(rows.size()));
        if (platform::Ui().MessageBox({text, "Delete Events", platform::MsgButtons::OkCancel}) !=
            platform::MsgResult::Ok)
            return false;
    }
    eventedits::DeleteEvents(Doc(), *seq_, rows, this);
    cel_->ClearBlockSelection();
    cel_->RepaintAll();
    // Deleting rows 3, 4 and 5 puts the cursor on 5 − 3 + 1 = 3, where the following row slid up,
    // capped at the last grid row.
    if (!rows.empty())
        cel_->MoveActiveCell(column, std::min(rows.back() - static_cast<int>(rows.size()) + 1,
                                              cel_->GetRowCount() - 1));
    return true;
}

// Sends the active row's event to the link at once; nothing on the empty row.
void CEvntView::OnExecuteEventNow() {
    CVLDoc& doc = Doc();
    CEvnt* event = seq_ ? cel_->EventAt(cel_->GetActiveRow()) : nullptr;
    if (event)
        showlink::DownloadEventNow(doc, *seq_, *event);
}

// The setting is shared through Services; this grid refills now and the hint lets other views
// refresh.
void CEvntView::ToggleEventsInFrames() {
    ViewSettings settings = Settings();
    Services().SetTimeDisplay(!settings.eventsInFrames, settings.timecodeStartAdded);
    FillGrid();
    update();
    hints::SendTimeDisplay(Doc());
}

void CEvntView::ToggleTimecodeStart() {
    ViewSettings settings = Settings();
    Services().SetTimeDisplay(settings.eventsInFrames, !settings.timecodeStartAdded);
    FillGrid();
    update();
    hints::SendTimeDisplay(Doc());
}

// Level 1 is reported as None and level n as n − 1: level 3 shows "Level 2".
void CEvntView::SetIndentation(int level) {
    if (!seq_)
        return;
    sequenceedits::SetLevel(Doc(), *seq_, level);
    ShowStatus(level == 1 ? std::string("Indentation set to None")
                          : "Indentation set to Level " + std::to_string(level - 1));
}

void CEvntView::ToggleAutoStart() {
    if (!seq_)
        return;
    sequenceedits::SetAutoStart(Doc(), *seq_, !seq_->m_nAutoStart);
    // Read after the set, so the status shows the stored value.
    ShowStatus(seq_->m_nAutoStart ? "Autostart Enabled" : "Autostart Disabled");
}

void CEvntView::ToggleLoop() {
    if (!seq_)
        return;
    sequenceedits::SetLooping(Doc(), *seq_, !seq_->m_nLooping);
    ShowStatus(seq_->m_nLooping ? "Loop Enabled" : "Loop Disabled");
}

// The trigger is edited through the sequence; TriggerEdited runs only when that edit reports true.
void CEvntView::EditTrigger(int index) {
    CVLDoc& doc = Doc();
    if (seq_ && seq_->EditTrigger(&doc, index))
        sequenceedits::TriggerEdited(doc, *seq_, index);
}

// A timed popup naming the sequence and its new state, with the delay from the settings.
void CEvntView::ShowStatus(const std::string& state) {
    ::CPopupDlg popup;
    popup.title = "Sequence Properties";
    popup.message = "Sequence: " + ViewSubject();
    popup.detail = state;
    popup.delayTicks = Settings().popupDelay;
    platform::Ui().RunDialog(popup);
}

namespace {

// The one format name used to copy, paste and enable Paste.
QString EventsFormat() {
    return QString::fromLatin1(clipboard::kEventsFormat);
}

// Formats a pattern holding %d with the count.
std::string Counted(const char* pattern, std::size_t count) {
    char text[128];
    std::snprintf(text, sizeof text, pattern, static_cast<int>(count));
    return text;
}

} // namespace

bool CEvntView::ClipboardOffersEvents() {
    return platform::qt::ClipboardOffers(EventsFormat());
}

// Event rows whose active-column cell is selected, in ascending order; the empty row is never
// included.
std::vector<int> CEvntView::SelectedEventRows() const {
    std::vector<int> rows;
    if (!seq_)
        return rows;
    const int column = cel_->GetActiveColumn();
    const int events = static_cast<int>(seq_->m_poEventList.size());
    for (int row = 0; row < events; ++row)
        if (cel_->IsCellSelected(column, row, nullptr))
            rows.push_back(row);
    return rows;
}

// Returns true only when the clipboard was set; false for no selection, too many events, a
// declined question or lack of memory.
bool CEvntView::CopyEvents(bool cut) {
    const std::vector<int> rows = SelectedEventRows();
    if (rows.empty())
        return false;
    const std::string caption = cut ? "Cut to Clipboard" : "Copy to Clipboard";
    // The block counts its events in two bytes: a longer run is refused whole.
    if (rows.size() > clipboard::kMaxBlockEvents) {
        platform::Ui().MessageBox({Counted(cut ? "Cutting %d events would exceed 65535 events"
                                               : "Copying %d events would exceed 65535 events",
                                           rows.size()),
                                   caption, platform::MsgButtons::Ok});
        return false;
    }
    std::vector<const CEvnt*> events;
    events.reserve(rows.size());
    for (int row : rows)
        events.push_back(seq_->m_poEventList[static_cast<std::size_t>(row)].get());
    // When the block would cut texts, a No cancels the copy, and so a cut deletes nothing.
    if (clipboard::EventsBlockCutsText(events) &&
        platform::Ui().MessageBox({clipboard::kCutTextsQuestion, caption,
                                   platform::MsgButtons::YesNo}) != platform::MsgResult::Yes)
        return false;
    try {
        const std::vector<std::uint8_t> block = clipboard::WriteEventsBlock(events);
        auto* data = new QMimeData; // the clipboard takes it
        data->setData(EventsFormat(), QByteArray(reinterpret_cast<const char*>(block.data()),
                                                 static_cast<qsizetype>(block.size())));
        QApplication::clipboard()->setMimeData(data);
    } catch (const std::bad_alloc&) {
        Box("Selection size too large:  Not enough memory to perform copy", "Copy to Clipboard");
        return false;
    }
    return true;
}

// An empty array when the clipboard lacks the events format.
QByteArray CEvntView::ClipboardEventBytes() {
    return platform::qt::ClipboardData(EventsFormat()).value_or(QByteArray());
}

// A view over the array's bytes, valid only while the array lives; in PasteEvents the temporary
// array lasts through the call that reads it.
std::span<const std::uint8_t> CEvntView::BytesOf(const QByteArray& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

// Pastes the clipboard's events before the first run of selected rows, offering to replace the
// selected events of that run.
void CEvntView::PasteEvents() {
    if (!seq_)
        return;
    const int column = cel_->GetActiveColumn();
    const int emptyRow = static_cast<int>(seq_->m_poEventList.size());
    // The run of selected rows the paste goes before (the empty row may end it).
    int first = emptyRow;
    // With nothing selected, first stays at the empty row and the paste appends.
    for (int row = 0; row < emptyRow; ++row)
        if (cel_->IsCellSelected(column, row, nullptr)) {
            first = row;
            break;
        }
    int last = first;
    while (last + 1 <= emptyRow && cel_->IsCellSelected(column, last + 1, nullptr))
        ++last;
    eventedits::PastePlace place;
    place.position = static_cast<std::size_t>(first);
    // Counts selected event rows of the run, never the empty row: rows 2 to 4 selected with
    // emptyRow 10 give position 2, replaceable 3; only row 10 selected gives position 10,
    // replaceable 0.
    place.replaceable =
        static_cast<std::size_t>(std::max(0, std::min(last, emptyRow - 1) - first + 1));
    // Asked by the paste before it replaces any selected events.
    place.confirmReplace = [] {
        return platform::Ui().MessageBox({"Are you sure you want to replace the current "
                                          "selection?",
                                          eventedits::kPasteCaption,
                                          platform::MsgButtons::YesNo}) == platform::MsgResult::Yes;
    };
    place.noMemory = kNoMemory;
    const eventedits::PasteOutcome outcome = eventedits::PasteEvents(
        Doc(), *seq_, BytesOf(ClipboardEventBytes()), place, SelectsOnTimeline(), this);
    // A message is shown whether or not the paste changed anything.
    if (!outcome.message.empty())
        Box(outcome.message, eventedits::kPasteCaption);
    if (!outcome.changed)
        return;
    // After a change, the cursor and a single selected cell go to the label column of the first
    // pasted row.
    cel_->MoveActiveCell(1, first);
    cel_->ClearBlockSelection();
    cel_->SelectOneCell(1, first);
    cel_->RepaintAll();
}
