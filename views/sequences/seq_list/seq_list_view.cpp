/*
 * Shows a script's sequences in a grid with one row per sequence plus a trailing empty row for
 * typing a new one. The columns are autostart, loop, name, triggers or timecode, and comment.
 * SeqCel turns the grid's clicks, keys, edits and popup commands into calls on CSeqListView.
 * CSeqListView changes sequences through sequenceedits, whose hints return through OnUpdate to
 * refill one row or the whole grid. The view also inserts, deletes, cuts, copies and pastes runs
 * of sequences via a clipboard block, keeping the document's list non-empty. It stores column
 * widths in the document and records the document's current sequence before event views open.
 */
#include "views/sequences/seq_list/seq_list_view.h"

#include "controls/grid/cel_parts.h"
#include "link/live_commands.h"
#include "platform/qt/clipboard_offer.h"
#include "platform/qt/help.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/qt/virtual_keys.h"
#include "platform/qt/window_focus.h"
#include "platform/ui_services.h"
#include "script/app_services.h"
#include "script/clipboard_block.h"
#include "script/sequence.h"
#include "script/sequence_clipboard.h"
#include "script/text_utils.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "script/writable_text.h"
#include "views/common/sequence_dialogs.h"
#include "views/common/update_hints.h"
#include "views/sequences/core/sequence_edits.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QMimeData>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <set>
#include <utility>

using platform::qt::ToQString;

namespace {

// Headings by grid column: 0 is the autostart flag, 1 the loop flag, 2 the name, 3 the triggers
// and timecode, 4 the comment.
constexpr const char* kHeadings[5] = {"A", "L", "Sequence Name", "Triggers/Timecode Chase",
                                      "Comment"};
// Tips in the same column order, given by GetCellTipText for section 1 only.
constexpr const char* kTips[5] = {
    "AutoStart - Right click to change", "Looping - Right click to change",
    "Use this name in the data column of sequence events",
    "Transitions that affect this sequence - Right click to change", "Documentation"};
constexpr COLORREF kSheetColour = 0xE6FFE6;
constexpr std::uint16_t kEdge = 0x2000;
// Width of the two flag columns, set again on every open and every auto-size.
constexpr int kFlagColumnWidth = 12;
// Return's key code, checked both as a pressed key and through the key state after an edit.
constexpr int kVkReturn = 0x0D;

const char* const kNoMemorySequence =
    "Not enough memory to allocate Sequence ( *pSeq ).  Aborting File Construction...";
const char* const kNoMemoryEvent =
    "Not enough memory to allocate Event ( *pEvent ).  Aborting File Construction...";

// Ok-only boxes get the exclamation icon and every other button set the question icon; the user's
// choice is returned.
platform::MsgResult Box(const std::string& text, const std::string& caption,
                        platform::MsgButtons buttons = platform::MsgButtons::Ok) {
    platform::MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.buttons = buttons;
    request.icon = buttons == platform::MsgButtons::Ok ? platform::MsgIcon::Exclamation
                                                       : platform::MsgIcon::Question;
    return platform::Ui().MessageBox(request);
}

// Formats into a 160-byte buffer, where snprintf cuts longer output. Both numbers are passed even
// when the format uses one.
std::string Format(const char* format, int a, int b = 0) {
    char text[160];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A new sequence with its one "Nop" event, or null after the out-of-memory message.
std::unique_ptr<CSeq> NewSequence(const std::string& name) {
    std::unique_ptr<CSeq> seq;
    try {
        seq = std::make_unique<CSeq>(name, 1);
    } catch (const std::bad_alloc&) {
        platform::ShowMessage(kNoMemorySequence, platform::MsgButtons::Ok, platform::MsgIcon::Stop);
        return nullptr;
    }
    // On failure here the sequence allocated above is freed by its unique_ptr as the function
    // returns null.
    try {
        seq->m_poEventList.push_back(std::make_unique<CEvnt>());
    } catch (const std::bad_alloc&) {
        platform::ShowMessage(kNoMemoryEvent, platform::MsgButtons::Ok, platform::MsgIcon::Stop);
        return nullptr;
    }
    return seq;
}

// The stored level clamped to 1..6, so a stored 0 shows as 1 and a stored 9 as 6.
int ShownLevel(const CSeq& seq) {
    return std::clamp<int>(seq.m_wLevel, 1, 6);
}

// Five blanks for each level above the first: a level-3 sequence named "Intro" shows as ten blanks
// then "Intro".
std::string IndentedName(const CSeq& seq) {
    return std::string(static_cast<std::size_t>(5 * (ShownLevel(seq) - 1)), ' ') + seq.m_strName;
}

// Byte-wise, case-blind comparison, used to find event editors whose sequence shares a removed
// one's name.
bool EqualNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Each field is zero-padded to two digits: {1, 2, 3, 4} gives "label: 01:02:03.04".
QString Timecode(const char* label, const std::array<std::int32_t, 4>& t) {
    char text[80];
    std::snprintf(text, sizeof text, "%s: %2.2d:%2.2d:%2.2d.%2.2d", label, t[0], t[1], t[2], t[3]);
    return QString::fromLatin1(text);
}

} // namespace

// The menu text a property command shows for a sequence. Trigger ids map to trigger index id minus
// kStartTrigger, with ampersands doubled so they show literally in a menu. Any other id gives an
// empty text.
std::string SequencePropertyText(const CSeq& s, unsigned id) {
    switch (id) {
    case vl_ids::kAutostart:
        return s.m_nAutoStart ? "Autostart Enabled" : "Autostart Disabled";
    case vl_ids::kLoop:
        return s.m_nLooping ? "Loop Enabled" : "Loop Disabled";
    case vl_ids::kRestart:
        return s.m_nRestart ? "Restart in " + std::to_string(s.m_wRestartLockout) + " frames..."
                            : "Restart Disabled...";
    case vl_ids::kTimecodeStart:
        // A timecode trigger wins over a chase when both are on.
        if (s.m_nSmpteStartOn)
            return Timecode("Timecode Trigger", s.m_anSmpteStart).toStdString();
        if (s.m_nChaseOn)
            return Timecode("Timecode Chase", s.m_anChaseStart).toStdString();
        return "Timecode Disabled...";
    default:
        if (id >= vl_ids::kStartTrigger && id <= vl_ids::kResetTrigger)
            return DoubleAmpersands(s.GetTriggerText(int(id - vl_ids::kStartTrigger)));
        return {};
    }
}

// ---- SeqCel ----

GVPMenuPtr SeqCel::BuildPropertyMenu(const CSeq& seq) const {
    using namespace seqpopup;
    // The popup's items carry seqpopup ids that OnCommand dispatches and OnUpdatePopupCommand
    // checks. The indent submenu's title shows the current level: level 1 gives "No Indentation",
    // level 4 "Indented 3 Levels".
    auto menu = std::make_shared<GVPMenu>();
    menu->Item(QStringLiteral("Edit Sequence Events"), kEditEvents).Separator();
    const int level = ShownLevel(seq);
    const QString levelText = level == 1   ? QStringLiteral("No Indentation")
                              : level == 2 ? QStringLiteral("Indented 1 Level")
                                           : QStringLiteral("Indented %1 Levels").arg(level - 1);
    GVPMenu& indent = menu->Popup(levelText);
    const char* const indentTexts[6] = {"Do Not Indent",   "Indent 1 Level",  "Indent 2 Levels",
                                        "Indent 3 Levels", "Indent 4 Levels", "Indent 5 Levels"};
    // Item i carries kIndentFirst + i and sets level i + 1.
    for (unsigned i = 0; i < 6; ++i)
        indent.Item(QString::fromLatin1(indentTexts[i]), kIndentFirst + i);
    menu->Item(seq.m_nAutoStart ? QStringLiteral("Autostart Enabled (Select to Toggle)")
                                : QStringLiteral("Autostart Disabled (Select to Toggle)"),
               kAutostart);
    menu->Item(seq.m_nLooping ? QStringLiteral("Loop Enabled (Select to Toggle)")
                              : QStringLiteral("Loop Disabled (Select to Toggle)"),
               kLoop);
    menu->Item(seq.m_nRestart ? QStringLiteral("Restart in %1 frames...").arg(seq.m_wRestartLockout)
                              : QStringLiteral("Restart Disabled..."),
               kRestart);
    menu->Item(seq.m_nSmpteStartOn ? Timecode("Timecode Trigger", seq.m_anSmpteStart)
               : seq.m_nChaseOn    ? Timecode("Timecode Chase", seq.m_anChaseStart)
                                   : QStringLiteral("Timecode  Disabled"),
               kTimecode);
    menu->Separator();
    // Items kTriggerFirst to kTriggerFirst + 3 edit triggers 0 to 3.
    for (unsigned t = 0; t < 4; ++t)
        menu->Item(ToQString(DoubleAmpersands(seq.GetTriggerText(int(t)))), kTriggerFirst + t);
    menu->Separator().Item(QStringLiteral("Help"), kHelp);
    return menu;
}

// Only section 1 gets a menu. The row's sequence becomes the document's current one first; the
// empty row gives no menu.
GVPMenuPtr SeqCel::BuildPopupMenu(int, int row, int section) {
    if (section != 1)
        return nullptr;
    CSeq* seq = view_.SetSequenceToOpen(row);
    return seq ? BuildPropertyMenu(*seq) : nullptr;
}

bool SeqCel::OnUpdatePopupCommand(unsigned id, platform::qt::CommandUi& ui) {
    const CSeq* seq = view_.ActiveSequence();
    // Checks the item of the shown level: level 3 checks kIndentFirst + 2.
    if (seq && id >= seqpopup::kIndentFirst && id < seqpopup::kIndentFirst + 6) {
        ui.SetCheck(ShownLevel(*seq) == int(id - seqpopup::kIndentFirst) + 1 ? 1 : 0);
        return true;
    }
    return false;
}

void SeqCel::OnCommand(int id) {
    using namespace seqpopup;
    // Only ids from kFirst to kEditEvents belong to this menu; others are left alone.
    if (id < int(kFirst) || id > int(kEditEvents))
        return;
    // The command acts on the active row's sequence, made current. On the empty row nothing
    // happens.
    CSeq* seq = view_.SetSequenceToOpen(GetActiveRow());
    if (!seq)
        return;
    const auto uid = unsigned(id);
    if (uid >= kIndentFirst && uid < kIndentFirst + 6) {
        view_.SetLevel(*seq, int(uid - kIndentFirst) + 1);
    } else if (uid == kAutostart) {
        view_.ToggleAutoStart(*seq);
    } else if (uid == kLoop) {
        view_.ToggleLooping(*seq);
    } else if (uid == kRestart) {
        view_.EditRestart(*seq);
    } else if (uid == kTimecode) {
        view_.EditTimecode(*seq);
    } else if (uid >= kTriggerFirst && uid < kTriggerFirst + 4) {
        view_.EditTrigger(*seq, int(uid - kTriggerFirst));
    } else if (uid == kHelp) {
        platform::qt::OpenHelp(view_.Doc().Services().InstallDirectory(), "index.html", {}, &view_);
    } else if (uid == kEditEvents) {
        view_.OpenEventsRouteB(GetActiveRow());
    }
}

// A press, not the release, in either flag column toggles that flag; other columns and the empty
// row do nothing.
void SeqCel::NotifyCellLeftClick(int column, int row, int down, const QRect&, const QPoint&, int) {
    if (!down || (column != 0 && column != 1))
        return;
    CSeq* seq = view_.SetSequenceToOpen(row);
    if (!seq)
        return;
    if (column == 0)
        view_.ToggleAutoStart(*seq);
    else
        view_.ToggleLooping(*seq);
}

// Clears any earlier selection, then selects the whole row, columns 0 to 4.
void SeqCel::NotifySideHeadingLeftClick(int, int row, int down, const QRect&, const QPoint&, int) {
    if (!down || !view_.SequenceAt(row))
        return;
    ClearBlockSelection();
    RepaintAll();
    MoveActiveCell(0, row);
    SelectBlock(0, row, 4, row);
}

void SeqCel::NotifySideHeadingRightClick(int, int row, int down, const QRect& rect,
                                         const QPoint& point, int) {
    if (!view_.SequenceAt(row))
        return;
    // The press only makes the row active; the popup waits for the release.
    if (down) {
        MoveActiveCell(0, row);
        return;
    }
    // The release shows the popup, as a right click in a cell does.
    QPoint global = SideHeading() ? SideHeading()->mapToGlobal(point) : point;
    (void)rect;
    TrackGridPopup(0, row, 1, global);
}

// Columns 0, 1 and 3 are edit-locked in OnInitialUpdate, so double clicks edit only names and
// comments.
void SeqCel::NotifyCellDoubleClick(int column, int row, const QRect&, const QPoint&, int) {
    CELCell cell;
    FetchCell(column, row, cell);
    if (!cell.IsEditLocked())
        StartEdit(column, row, 0);
}

void SeqCel::NotifySideHeadingDoubleClick(int, int row, const QRect&, const QPoint&, int) {
    if (view_.SequenceAt(row))
        view_.OpenEventsRouteB(row);
}

// Each key handled here is zeroed through the reference before returning; unhandled keys go to
// VLCELCtrl's handling.
void SeqCel::NotifyKeyPressed(int& key, int processed) {
    using namespace platform::qt;
    const int column = GetActiveColumn();
    const int row = GetActiveRow();
    const bool control = (KeyFlags() & kMkControl) != 0;
    // With Ctrl held, only T acts, cycling the level. Every other Ctrl key returns unzeroed and is
    // not passed to the base handler.
    if (control) {
        // Control characters never reach the character notification.
        if (key == 'T')
            view_.CycleLevel();
        return;
    }
    switch (key) {
    // Tab moves right through columns 0 to 4, then to column 0 of the next row. On the last cell
    // of the last row it stays.
    case VK_TAB:
        if (column < 4)
            MoveActiveCell(column + 1, row);
        else if (row < GetRowCount() - 1)
            MoveActiveCell(0, row + 1);
        key = 0;
        return;
    case kVkReturn:
        if (view_.SequenceAt(row))
            view_.OpenEventsRouteA();
        key = 0;
        return;
    case VK_ESCAPE:
        // Posted: the frame's closing deletes this grid.
        QTimer::singleShot(0, &view_, [view = &view_] { view->CloseFrame(); });
        key = 0;
        return;
    case VK_INSERT:
    case VK_F1 + 5: // F6
        view_.OnInsertSequence();
        key = 0;
        return;
    case VK_DELETE:
        view_.EraseActiveCell();
        key = 0;
        return;
    case VK_F1 + 1: // F2
        EditActiveCell();
        key = 0;
        return;
    case VK_F1 + 4: // F5
        view_.OnDeleteSequences();
        key = 0;
        return;
    case VK_F1 + 6: // F7
        view_.StartNow();
        key = 0;
        return;
    case VK_F1 + 7: // F8
        view_.ResetNow();
        key = 0;
        return;
    default:
        VLCELCtrl::NotifyKeyPressed(key, processed);
    }
}

// Characters the key handler already processed are skipped. Control characters 19, 4 and 20 (those
// of Ctrl+S, Ctrl+D and Ctrl+T) insert, delete and cycle the level.
void SeqCel::NotifyCharTyped(int& ch, int processed) {
    if (processed)
        return;
    switch (ch) {
    case 19:
        view_.OnInsertSequence();
        return;
    case 4:
        view_.OnDeleteSequences();
        return;
    case 20:
        view_.CycleLevel();
        return;
    default:
        break;
    }
    // Any other character above space, except 127, opens the active cell's editor with it; space
    // and other control characters do nothing.
    if (ch > ' ' && ch != 127)
        EditActiveCellWithKey(ch);
}

// Typing on the trailing empty row first appends a sequence, so the edit lands on a real one. If
// that allocation fails, the edit is refused.
bool SeqCel::AllowEditStart(int, int row, CELEdit*&) {
    if (row == GetRowCount() - 1)
        return view_.AppendForTyping();
    return true;
}

// A cancelled edit, or one on a row without a sequence, ends without storing. A stored text marks
// the script modified.
bool SeqCel::AllowEditFinish(int column, int row, CELEdit*, std::string& text, bool cancelled) {
    if (cancelled)
        return true;
    if (!view_.SequenceAt(row))
        return true;
    // The file could not hold the text: refused as typed, the editor stays open.
    if (const std::string refusal = StoreText(column, row, text); !refusal.empty()) {
        platform::ShowMessage(refusal, platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
        return false;
    }
    view_.Doc().SetModifiedFlag(true);
    return true;
}

// Answers a refusal message, or empty once stored. On success, text is rewritten to what the
// sequence now holds, so the cell shows the stored form. Columns other than 2 and 4 store nothing.
std::string SeqCel::StoreText(int column, int row, std::string& text) {
    CSeq* seq = view_.SequenceAt(row);
    CVLDoc& doc = view_.Doc();
    if (!seq)
        return {};
    if (column == 2) {
        if (text.find(kSequenceNameBracket) != std::string::npos)
            return kSequenceNameBracketMessage;
        // Taken in the form the file holds, and shown so.
        sequenceedits::SetName(doc, *seq, text);
        text = IndentedName(*seq);
    } else if (column == 4) {
        if (std::string refusal = UnwritableTextMessage(FileText::KeyValue, text); !refusal.empty())
            return refusal;
        sequenceedits::SetDescription(doc, *seq, text);
        text = seq->m_strDescription;
    }
    return {};
}

// Picks the next cell after an edit ended by Return. From the name it goes to the comment,
// skipping column 3; from the comment it goes to the next row's name; otherwise one column right.
// Without Return it stays put, and the answer is false in every case.
bool SeqCel::AllowEditContinue(int column, int row, int& nextColumn, int& nextRow) {
    nextColumn = column;
    nextRow = row;
    if (platform::qt::GetKeyState(kVkReturn) < 0) {
        if (column == 2) {
            nextColumn = 4; // the trigger column takes no typing
        } else if (column < 4) {
            nextColumn = column + 1;
        } else if (row < GetRowCount() - 1) {
            nextColumn = 2;
            nextRow = row + 1;
        }
    }
    return false;
}

// Whichever column was sized, the widths of columns 2, 4 and 3 go to document slots first+0,
// first+1 and first+3.
void SeqCel::NotifyColumnSized(int, int&) {
    CVLDoc& doc = view_.Doc();
    // The display only: the script is not marked modified.
    doc.m_awColWidths[CVLDoc::kColSequenceList.first + 0] =
        CVLView::StoredColumnWidth(GetColumnWidth(2));
    doc.m_awColWidths[CVLDoc::kColSequenceList.first + 1] =
        CVLView::StoredColumnWidth(GetColumnWidth(4));
    doc.m_awColWidths[CVLDoc::kColSequenceList.first + 3] =
        CVLView::StoredColumnWidth(GetColumnWidth(3));
}

// Tips come only for section 1, columns 0 to 4 and rows from 0 on; each column has one tip for all
// rows.
int SeqCel::GetCellTipText(int column, int row, int section, std::string& text) {
    if (section != 1 || column < 0 || column > 4 || row < 0)
        return 0;
    text = kTips[column];
    return 1;
}

bool SeqCel::AllowCellReplace(int column, int row, std::string& text) {
    // Only names and comments are typed; the other columns show settings.
    if ((column != 2 && column != 4) || !view_.SequenceAt(row))
        return false;
    // Each replacement goes into the script at once, by the rules of a typed text.
    if (std::string refusal = StoreText(column, row, text); !refusal.empty()) {
        // Only the first refusal of a run of replacements is kept, for NotifyReplaceDone to show
        // once.
        if (replaceRefusal_.empty())
            replaceRefusal_ = std::move(refusal);
        return false;
    }
    view_.Doc().SetModifiedFlag(true);
    return true;
}

// Shows the kept refusal once, clearing it in the same step, then brings the find dialog back to
// the front.
void SeqCel::NotifyReplaceDone() {
    if (replaceRefusal_.empty())
        return;
    platform::ShowMessage(std::exchange(replaceRefusal_, {}), platform::MsgButtons::Ok,
                          platform::MsgIcon::Exclamation);
    if (FindDialog())
        platform::qt::ActivateWithinProgram(*FindDialog());
}

// ---- CSeqListView ----

CSeqListView::CSeqListView(CVLDoc& doc, ViewServices& services, QWidget* parent)
    : CVLView(doc, services, parent), cel_(new SeqCel(*this)) {
    CreateGrid(cel_);
    OfferTableCommands(kSequenceListKind);
    using namespace vl_ids;
    auto& map = Commands();
    // Cut, copy, run and reset stay enabled in every state; their handlers check the selection
    // themselves.
    const auto always = [](platform::qt::CommandUi& ui) { ui.Enable(true); };
    map.On(
        kEditCut, [this] { OnCut(); }, always);
    map.On(
        kEditCopy, [this] { OnCopy(); }, always);
    map.On(
        kEditPaste, [this] { OnPaste(); },
        [](platform::qt::CommandUi& ui) {
            // Paste is enabled only while the clipboard offers the sequences format.
            ui.Enable(
                platform::qt::ClipboardOffers(QString::fromLatin1(clipboard::kSequencesFormat)));
        });
    map.On(
        kInsertSequence, [this] { OnInsertSequence(); },
        [this](platform::qt::CommandUi& ui) {
            // Insert and Delete are both off on the trailing empty row.
            ui.Enable(cel_->GetActiveRow() != cel_->GetRowCount() - 1);
        });
    map.On(
        kDeleteSequences, [this] { OnDeleteSequences(); },
        [this](platform::qt::CommandUi& ui) {
            ui.Enable(cel_->GetActiveRow() < cel_->GetRowCount() - 1);
        });
    map.On(
        kSequenceEvents, [this] { OpenEventsRouteA(); },
        [this](platform::qt::CommandUi& ui) { ui.Enable(ActiveSequence() != nullptr); });
    map.On(
        kRunNow, [this] { StartNow(); }, always);
    map.On(
        kResetSequence, [this] { ResetNow(); }, always);
    // Commands kIndentLevel1 to kIndentLevel1 + 5 set levels 1 to 6; the one matching the active
    // sequence's shown level is checked.
    for (unsigned level = 1; level <= 6; ++level) {
        map.On(
            kIndentLevel1 + level - 1,
            [this, level] {
                if (CSeq* seq = ActiveSequence())
                    SetLevel(*seq, int(level));
            },
            [this, level](platform::qt::CommandUi& ui) {
                ui.Enable(true);
                if (const CSeq* seq = ActiveSequence())
                    ui.SetCheck(ShownLevel(*seq) == int(level) ? 1 : 0);
            });
    }
    // These property commands have no update handler here; OnUpdateCommand gives them their text
    // and enabling.
    map.On(kAutostart, [this] {
        if (CSeq* seq = ActiveSequence())
            ToggleAutoStart(*seq);
    });
    map.On(kLoop, [this] {
        if (CSeq* seq = ActiveSequence())
            ToggleLooping(*seq);
    });
    map.On(kRestart, [this] {
        if (CSeq* seq = ActiveSequence())
            EditRestart(*seq);
    });
    map.On(kTimecodeStart, [this] {
        if (CSeq* seq = ActiveSequence())
            EditTimecode(*seq);
    });
    // Commands kStartTrigger to kStartTrigger + 3 edit triggers 0 to 3 of the active sequence.
    for (unsigned t = 0; t < 4; ++t)
        map.On(kStartTrigger + t, [this, t] {
            if (CSeq* seq = ActiveSequence())
                EditTrigger(*seq, int(t));
        });
}

CSeqListView::~CSeqListView() = default;

std::string CSeqListView::FrameCaption() const {
    const CVLDoc& doc = Doc();
    return doc.ViewTitle(*this);
}

// The edit lock is added after the grid default is stored, so it reaches only the flag and trigger
// columns. Those change through clicks and menus only.
void CSeqListView::OnInitialUpdate() {
    if (Frame())
        SetFrameTitle(FrameCaption());
    CELCell cell;
    cel_->FetchGridDefault(cell);
    cell.SetEdgeStyle(kEdge);
    cell.SetBackground(kSheetColour);
    cel_->StoreGridDefault(cell);
    cel_->SetColumnCount(5, false);
    cell.SetEditLocked(true);
    for (int column : {0, 1, 3})
        cel_->StoreColumnDefault(column, cell);
    FillGrid();
    SizeColumnsAsOpened();
}

// Widths as the script stores them: the flag columns are fixed, and the other three come from the
// document's slots.
void CSeqListView::SizeColumnsAsOpened() {
    const CVLDoc& doc = Doc();
    cel_->ResizeColumn(0, kFlagColumnWidth);
    cel_->ResizeColumn(1, kFlagColumnWidth);
    const auto& widths = doc.m_awColWidths;
    const std::size_t first = CVLDoc::kColSequenceList.first;
    // A default width shows its whole heading; a width the script stored stays as it is.
    const QFontMetrics metrics(cel_->font());
    const struct {
        int column;
        std::size_t stored;
        std::uint16_t byDefault;
    } columns[] = {{2, first + 0, 5155}, {4, first + 1, 8500}, {3, first + 3, 5165}};
    for (const auto& c : columns) {
        // Stored widths are divided by 35 for pixels: the name's default 5155 gives 147 and the
        // comment's 8500 gives 242.
        int width = widths[c.stored] / 35;
        if (widths[c.stored] == c.byDefault)
            width = std::max(
                width, metrics.horizontalAdvance(QString::fromLatin1(kHeadings[c.column])) + 10);
        cel_->ResizeColumn(c.column, width);
    }
    // Shown already (a retrieved script fills a list open since it was empty): fitted at once.
    if (isVisible())
        FitColumnsOnOpen();
    else
        FitColumnsWhenShown();
    cel_->RepaintAll();
}

// Fits to content only the columns still at the document's default width, raising each to its
// minimum. If any was fitted, all three widths are stored back.
void CSeqListView::FitColumnsOnOpen() {
    const std::size_t first = CVLDoc::kColSequenceList.first;
    // The columns, where their widths are stored and their minimums after AutoSize Columns.
    const struct {
        int column;
        std::size_t stored;
        int minimum;
    } columns[] = {{2, first + 0, 100}, {4, first + 1, 75}, {3, first + 3, 75}};
    bool fitted = false;
    for (const auto& c : columns) {
        if (!IsDefaultWidth(c.stored))
            continue;
        // As AutoSize Columns, with the heading measured too: it stays whole.
        cel_->FitColumnWidths(c.column, c.column, 0, 1);
        if (cel_->GetColumnWidth(c.column) < c.minimum)
            cel_->ResizeColumn(c.column, c.minimum);
        fitted = true;
    }
    if (!fitted)
        return;
    int width = cel_->GetColumnWidth(2);
    // One call stores all three widths, whichever column is named.
    cel_->NotifyColumnSized(2, width);
    cel_->RepaintAll();
}

// Writes the headings in row -1 and sizes the grid to the sequences plus one. Row count becomes
// the trailing row, with blank side heading and cells.
void CSeqListView::FillGrid() {
    const CVLDoc& doc = Doc();
    cel_->EnableBlockSelection(1);
    for (int c = 0; c < 5; ++c)
        cel_->WriteCellText(c, -1, kHeadings[c]);
    const int count = int(doc.m_poSeqList.size());
    cel_->SetRowCount(count + 1, false);
    // FillRow takes 1-based rows: row 1 fills grid row 0.
    for (int row = 1; row <= count; ++row)
        FillRow(row);
    cel_->WriteCellText(-1, count, "");
    for (int c = 0; c < 5; ++c)
        cel_->WriteCellText(c, count, "");
}

// The side heading shows the 1-based number padded to three digits: sequence 7 shows "007".
void CSeqListView::FillRow(int row) {
    const CSeq* seq = SequenceAt(row - 1);
    if (!seq)
        return;
    const int r = row - 1;
    cel_->WriteCellText(-1, r, Format("%3.3d", row));
    cel_->WriteCellText(0, r, seq->m_nAutoStart ? "*" : "");
    cel_->WriteCellText(1, r, seq->m_nLooping ? "*" : "");
    cel_->WriteCellText(2, r, IndentedName(*seq));
    cel_->WriteCellText(3, r, seq->GetTimecodeText());
    cel_->WriteCellText(4, r, seq->m_strDescription);
}

// A time-display hint refills every row. A sequence change refills everything when the list
// changed or no sequence is named; otherwise only that sequence's row is refreshed.
// CVLView::OnUpdate then gets every hint too.
void CSeqListView::OnUpdate(platform::View* sender, long hint, void* object) {
    cel_->update();
    if (hint == hints::kTimeDisplay) {
        FillGrid();
        cel_->RepaintAll();
        repaint();
    } else if (const auto* changed = hints::As<hints::SequenceChanged>(hint, object)) {
        if (changed->what & hints::SequenceChanged::kList || !changed->sequence) {
            // Sequences came or went: every row may show another.
            FillGrid();
            cel_->RepaintAll();
        } else {
            RefreshProperties(*changed->sequence);
        }
    }
    CVLView::OnUpdate(sender, hint, object);
}

// Finds the sequence's row by pointer; a sequence not in the document's list changes nothing.
void CSeqListView::RefreshProperties(const CSeq& seq) {
    const CVLDoc& doc = Doc();
    int r = 0;
    while (r < int(doc.m_poSeqList.size()) && doc.m_poSeqList[std::size_t(r)].get() != &seq)
        ++r;
    if (r == int(doc.m_poSeqList.size()))
        return;
    cel_->WriteCellText(0, r, seq.m_nAutoStart ? "*" : "");
    cel_->WriteCellText(1, r, seq.m_nLooping ? "*" : "");
    cel_->WriteCellText(3, r, seq.GetTimecodeText());
    // The name follows its level and the comment its text, unless the grid holds a text not yet
    // stored (an open editor): the model's would overwrite it.
    if (!(cel_->IsEditing() && cel_->GetEditRow() == r)) {
        cel_->WriteCellText(2, r, IndentedName(seq));
        cel_->WriteCellText(4, r, seq.m_strDescription);
    }
    cel_->RepaintAll();
}

// Every command in the property range is answered here, even on the empty row, where text and
// enabling stay as they were. Other ids go to CVLView.
bool CSeqListView::OnUpdateCommand(unsigned id, platform::qt::CommandUi& ui) {
    if (id >= vl_ids::kAutostart && id <= vl_ids::kResetTrigger) {
        // The texts follow the active sequence; on the empty row the item is left as it is.
        if (const CSeq* seq = ActiveSequence()) {
            ui.SetText(ToQString(SequencePropertyText(*seq, id)));
            ui.Enable(true);
        }
        return true;
    }
    return CVLView::OnUpdateCommand(id, ui);
}

// Fits the name, triggers and comment columns to their contents and resets the flag columns. It
// then raises each to its minimum (100, 75 and 75) and stores the widths.
void CSeqListView::AutoSizeColumns() {
    const CVLDoc& doc = Doc();
    cel_->FitColumnWidths(2, 4, int(doc.m_poSeqList.size()) + 1, 0);
    cel_->ResizeColumn(0, kFlagColumnWidth);
    cel_->ResizeColumn(1, kFlagColumnWidth);
    const int minimum[5] = {0, 0, 100, 75, 75};
    for (int c = 2; c < 5; ++c)
        if (cel_->GetColumnWidth(c) < minimum[c])
            cel_->ResizeColumn(c, minimum[c]);
    int width = cel_->GetColumnWidth(2);
    cel_->NotifyColumnSized(2, width);
    cel_->RepaintAll();
}

void CSeqListView::EnableCellTips(bool enable) {
    cel_->EnableCellTips(enable);
}

// Grid rows are 0-based. Null for negative rows, the trailing empty row and any row past the
// document's list, so a row is answered only when grid and list both have it.
CSeq* CSeqListView::SequenceAt(int row) const {
    const CVLDoc& doc = Doc();
    if (row < 0 || row >= cel_->GetRowCount() - 1 || std::size_t(row) >= doc.m_poSeqList.size())
        return nullptr;
    return doc.m_poSeqList[std::size_t(row)].get();
}

CSeq* CSeqListView::ActiveSequence() const {
    return SequenceAt(cel_->GetActiveRow());
}

// Makes the row's sequence the document's current one before event views open. The empty row
// leaves the current sequence as it was.
CSeq* CSeqListView::SetSequenceToOpen(int row) {
    CSeq* seq = SequenceAt(row);
    if (seq)
        Doc().m_posCurrentSeq = seq;
    return seq;
}

// The sequence's index in the document's list, or -1; start and reset send this index.
int CSeqListView::RowOf(const CSeq* seq) const {
    const CVLDoc& doc = Doc();
    for (std::size_t i = 0; i < doc.m_poSeqList.size(); ++i)
        if (doc.m_poSeqList[i].get() == seq)
            return int(i);
    return -1;
}

// Every property below changes through the sequence's edits, whose one hint shows the row again
// here and in every other window that shows the sequence.

void CSeqListView::SetLevel(CSeq& seq, int level) {
    sequenceedits::SetLevel(Doc(), seq, level);
}

// Levels cycle 1 to 6 and back to 1. A stored 9, shown as 6, goes to 1.
void CSeqListView::CycleLevel() {
    if (CSeq* seq = ActiveSequence())
        sequenceedits::SetLevel(Doc(), *seq, ShownLevel(*seq) >= 6 ? 1 : ShownLevel(*seq) + 1);
}

void CSeqListView::ToggleAutoStart(CSeq& seq) {
    sequenceedits::SetAutoStart(Doc(), seq, !seq.m_nAutoStart);
}

void CSeqListView::ToggleLooping(CSeq& seq) {
    sequenceedits::SetLooping(Doc(), seq, !seq.m_nLooping);
}

void CSeqListView::EditRestart(CSeq& seq) {
    EditSequenceRestart(Doc(), seq, this);
}

void CSeqListView::EditTimecode(CSeq& seq) {
    EditSequenceTimecodeStart(Doc(), seq, this);
}

void CSeqListView::EditTrigger(CSeq& seq, int index) {
    CVLDoc& doc = Doc();
    // The trigger edit is reported only when the sequence's own editor answers true.
    if (seq.EditTrigger(&doc, index))
        sequenceedits::TriggerEdited(doc, seq, index);
}

void CSeqListView::StartNow() {
    if (CSeq* seq = ActiveSequence())
        showlink::StartSequenceNow(Doc(), RowOf(seq));
}

void CSeqListView::ResetNow() {
    if (CSeq* seq = ActiveSequence())
        showlink::ResetSequenceNow(Doc(), RowOf(seq));
}

void CSeqListView::OpenEventsRouteA() {
    CSeq* seq = SetSequenceToOpen(cel_->GetActiveRow());
    if (!seq)
        return;
    // A new event editor each time, also beside one already open on the sequence.
    Services().OpenNewView(Doc(), kEventEditorKind);
}

// Opens the timeline when the document's m_nViewTimeLine is set, otherwise the event editor; the
// row's sequence becomes current first.
void CSeqListView::OpenEventsRouteB(int row) {
    CVLDoc& doc = Doc();
    if (!SetSequenceToOpen(row))
        return;
    Services().OpenNewView(doc, doc.m_nViewTimeLine ? kTimelineKind : kEventEditorKind);
}

// Delete empties the name or the comment of the active sequence through the edits. Other columns
// and the empty row do nothing.
void CSeqListView::EraseActiveCell() {
    const int column = cel_->GetActiveColumn();
    CSeq* seq = ActiveSequence();
    if (!seq || (column != 2 && column != 4))
        return;
    if (column == 2)
        sequenceedits::SetName(Doc(), *seq, std::string());
    else
        sequenceedits::SetDescription(Doc(), *seq, std::string());
}

// Appends a sequence with an empty name and its one event. Answers false, refusing the edit, if
// allocation failed.
bool CSeqListView::AppendForTyping() {
    CVLDoc& doc = Doc();
    std::unique_ptr<CSeq> seq = NewSequence(std::string());
    if (!seq)
        return false;
    doc.m_poSeqList.push_back(std::move(seq));
    // The hint fills the grid again, with the new row.
    sequenceedits::ListChanged(doc, false);
    return true;
}

// The new sequence goes before the active row's sequence and takes its row; the active cell stays
// at the same column and row. Nothing happens on the empty row.
void CSeqListView::OnInsertSequence() {
    const int column = cel_->GetActiveColumn();
    const int row = cel_->GetActiveRow();
    if (!SequenceAt(row))
        return;
    CVLDoc& doc = Doc();
    std::unique_ptr<CSeq> seq = NewSequence(std::string());
    if (!seq)
        return;
    doc.m_poSeqList.insert(doc.m_poSeqList.begin() + row, std::move(seq));
    sequenceedits::ListChanged(doc, true);
    update();
    cel_->ClearBlockSelection();
    cel_->RepaintAll();
    cel_->MoveActiveCell(column, row);
}

// first and last must be valid indexes of the list. Frames showing the sequences close and the
// current-sequence pointer is cleared before the erase, since both still read the sequences.
void CSeqListView::RemoveRows(int first, int last) {
    CVLDoc& doc = Doc();
    std::vector<const CSeq*> removed;
    for (int row = first; row <= last; ++row)
        removed.push_back(doc.m_poSeqList[std::size_t(row)].get());
    // Every frame that shows one of them closes: its own views by identity, the event editors
    // also by name without regard to case.
    std::vector<platform::View*> targets;
    for (platform::View* view : doc.Views()) {
        const auto* shown = dynamic_cast<const CVLView*>(view);
        const CSeq* seq = shown ? shown->ShownSequence() : nullptr;
        if (!seq)
            continue;
        const bool editor = HasRole(*view, &ViewKind::eventEditor);
        for (const CSeq* gone : removed)
            if (seq == gone || (editor && EqualNoCase(seq->m_strName, gone->m_strName))) {
                targets.push_back(view);
                break;
            }
    }
    // A frame with two panes closes once; a closed frame's views may be gone already.
    std::set<const void*> closed;
    // The attached views are read again for each target, since closing a frame can detach views
    // collected earlier.
    for (platform::View* view : targets) {
        const auto& attached = doc.Views();
        if (std::find(attached.begin(), attached.end(), view) == attached.end())
            continue;
        const void* frame = view->FrameId();
        // Views with the same frame id close it once; views without a frame id are each closed.
        if (frame && !closed.insert(frame).second)
            continue;
        view->CloseFrame();
    }
    // The document's current sequence must not be left pointing at one that is about to be erased.
    for (const CSeq* gone : removed)
        if (doc.m_posCurrentSeq == gone)
            doc.m_posCurrentSeq = nullptr;
    doc.m_poSeqList.erase(doc.m_poSeqList.begin() + first, doc.m_poSeqList.begin() + last + 1);
}

// Deletes the first contiguous run of selected name cells from the top; later runs stay. With rows
// 2 to 4 and 7 selected, rows 2 to 4 go after asking "Delete Sequences 3 - 5".
void CSeqListView::OnDeleteSequences() {
    CVLDoc& doc = Doc();
    const int lastSeqRow = cel_->GetRowCount() - 2;
    int first = -1;
    for (int row = 0; row <= lastSeqRow; ++row)
        if (cel_->IsCellSelected(2, row, nullptr)) {
            first = row;
            break;
        }
    if (first < 0 || !SequenceAt(first))
        return;
    int last = first;
    while (last + 1 <= lastSeqRow && cel_->IsCellSelected(2, last + 1, nullptr))
        ++last;
    std::string question;
    if (first == last) {
        const CSeq* seq = SequenceAt(first);
        question = seq->m_strName.empty()
                       ? Format("Delete Sequence %d.  Are you sure?", first + 1)
                       : "Delete Sequence " + seq->m_strName + ".  Are you sure?";
    } else {
        question = Format("Delete Sequences %d - %d.  Are you sure?", first + 1, last + 1);
    }
    if (Box(question, "Delete Sequences", platform::MsgButtons::OkCancel) !=
        platform::MsgResult::Ok)
        return;
    RemoveRows(first, last);
    // Deleting every sequence leaves a new "Default" one in the list.
    RefillKeepingOneSequence();
    cel_->ClearBlockSelection();
    cel_->RepaintAll();
    // The active cell stays on the row if a sequence now fills it; otherwise it moves to column 1
    // of the row above. With 5 sequences, deleting rows 3 and 4 leaves 3, so the cell goes to row
    // 2.
    const int count = int(doc.m_poSeqList.size());
    if (first + 1 > count)
        cel_->MoveActiveCell(1, std::max(0, first - 1));
    else
        cel_->MoveActiveCell(2, first);
}

// A row counts as selected by its cell in the active column.
bool CSeqListView::IsRowSelected(int row) const {
    return cel_->IsCellSelected(cel_->GetActiveColumn(), row, nullptr) != 0;
}

// The list is never left empty, and every window showing it is refilled through the list hint.
void CSeqListView::RefillKeepingOneSequence() {
    CVLDoc& doc = Doc();
    if (doc.m_poSeqList.empty()) {
        if (std::unique_ptr<CSeq> seq = NewSequence("Default"))
            doc.m_poSeqList.push_back(std::move(seq));
    }
    // Every window that shows the list's sequences follows; the grid is filled again.
    sequenceedits::ListChanged(doc, true);
    update();
}

// The run starts at the first selected row among all but the last sequence; if none is selected,
// it starts at the last sequence. It then extends over the following selected rows. False only for
// an empty list.
bool CSeqListView::CopyRun(int& first, int& last) const {
    const CVLDoc& doc = Doc();
    const int count = int(doc.m_poSeqList.size());
    if (count == 0)
        return false;
    first = count - 1;
    for (int row = 0; row < count - 1; ++row)
        if (IsRowSelected(row)) {
            first = row;
            break;
        }
    last = first;
    while (last + 1 < count && IsRowSelected(last + 1))
        ++last;
    return true;
}

// Refuses a run too large for the block, and stops if the user declines cutting long texts.
// Answers false on either, or on lack of memory; OnCut removes rows only on true.
bool CSeqListView::WriteClipboard(bool cut, int first, int last) {
    const CVLDoc& doc = Doc();
    const std::string caption = cut ? "Cut to Clipboard" : "Copy to Clipboard";
    std::vector<const CSeq*> run;
    for (int row = first; row <= last; ++row)
        run.push_back(doc.m_poSeqList[std::size_t(row)].get());
    if (!clipboard::SequencesFitBlock(run)) {
        // The block counts sequences in one byte and events in two.
        Box(Format(cut ? "Cutting %d sequences would exceed 255 sequences"
                       : "Copying %d sequences would exceed 255 sequences",
                   int(run.size())),
            caption);
        return false;
    }
    if (clipboard::SequencesBlockCutsText(run) &&
        Box(clipboard::kCutTextsQuestion, caption, platform::MsgButtons::YesNo) !=
            platform::MsgResult::Yes)
        return false;
    try {
        const std::vector<std::uint8_t> block = clipboard::WriteSequencesBlock(run);
        auto* data = new QMimeData; // the clipboard takes it
        data->setData(
            QString::fromLatin1(clipboard::kSequencesFormat),
            QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
        QApplication::clipboard()->setMimeData(data);
    } catch (const std::bad_alloc&) {
        Box(cut ? "Error cutting data to the Clipboard:  No memory available"
                : "Error copying data to the Clipboard:  No memory available",
            caption);
        return false;
    }
    return true;
}

void CSeqListView::OnCopy() {
    int first = 0, last = 0;
    if (CopyRun(first, last))
        WriteClipboard(false, first, last);
}

// The rows go only after the clipboard holds them.
void CSeqListView::OnCut() {
    int first = 0, last = 0;
    if (!CopyRun(first, last) || !WriteClipboard(true, first, last))
        return;
    RemoveRows(first, last);
    RefillKeepingOneSequence();
    cel_->ClearBlockSelection();
    cel_->RepaintAll();
}

// The target is the first selected row's run, or the trailing empty row when nothing is selected,
// so the paste appends.
void CSeqListView::OnPaste() {
    CVLDoc& doc = Doc();
    const std::string caption = "Paste from Clipboard";
    const int rows = cel_->GetRowCount();
    const int lastRow = rows - 1;
    int first = lastRow;
    for (int row = 0; row < lastRow; ++row)
        if (IsRowSelected(row)) {
            first = row;
            break;
        }
    int last = first;
    while (last + 1 < rows && IsRowSelected(last + 1))
        ++last;
    // Read and check the whole block before anything changes.
    const QByteArray bytes =
        platform::qt::ClipboardData(QString::fromLatin1(clipboard::kSequencesFormat))
            .value_or(QByteArray());
    if (bytes.isEmpty()) {
        Box("Error obtaining data from Clipboard", caption);
        return;
    }
    clipboard::SequencesBlock block;
    try {
        block = clipboard::ReadSequencesBlock(
            {reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size())});
    } catch (const std::bad_alloc&) {
        // Nothing has changed yet.
        platform::ShowMessage(kNoMemorySequence, platform::MsgButtons::Ok, platform::MsgIcon::Stop);
        return;
    }
    using Status = clipboard::SequencesBlock::Status;
    switch (block.status) {
    case Status::EventsBlock:
        Box("Cannot paste events by themselves into full sequences", caption);
        return;
    case Status::UnknownTag:
        Box("Unknown data.  Cannot Paste into sequences", "Paste from Clibpard");
        return;
    case Status::Damaged:
        Box("Error obtaining data from Clipboard", caption);
        return;
    case Status::Ok:
        break;
    }
    bool replace = false;
    // With several rows selected, the user may replace them; the trailing empty row is never part
    // of the replaced run. Otherwise the sequences are inserted before the first row.
    if (last > first) {
        if (last == lastRow)
            --last;
        replace = Box("Are you sure you want to replace the current selection?", caption,
                      platform::MsgButtons::YesNo) == platform::MsgResult::Yes;
    }
    // At most 255 sequences may remain: with 250 and no replacement, pasting 6 gives 6 + 250 + 1 =
    // 257 and is refused, while pasting 5 fits.
    const int remaining = int(doc.m_poSeqList.size()) - (replace ? last - first + 1 : 0);
    if (int(block.sequences.size()) + remaining + 1 > 256) {
        Box(Format("Pasting %d sequences would exceed 255 sequences", int(block.sequences.size())),
            caption);
        return;
    }
    // The guard skips removal when the target is the empty row.
    if (replace && SequenceAt(first))
        RemoveRows(first, last);
    // Clamped so that pasting on the empty row appends at the end.
    int at = std::min(first, int(doc.m_poSeqList.size()));
    const int firstPasted = at;
    try {
        for (auto& seq : block.sequences)
            doc.m_poSeqList.insert(doc.m_poSeqList.begin() + at++, std::move(seq));
    } catch (const std::bad_alloc&) {
        // What was removed and inserted so far stays, and the list shows it.
        platform::ShowMessage(kNoMemorySequence, platform::MsgButtons::Ok, platform::MsgIcon::Stop);
    }
    // Afterwards, the first pasted sequence's name is the active and only selected cell.
    RefillKeepingOneSequence();
    cel_->MoveActiveCell(2, firstPasted);
    cel_->ClearBlockSelection();
    cel_->SelectOneCell(2, firstPasted);
    cel_->RepaintAll();
}

// For each sequence list of the document: brings its frame forward, marks the script modified and
// refills the grid. It then sizes the columns from the stored widths and sends a repaint hint.
void ShowRetrievedScript(CVLDoc& doc) {
    // A copy of the view list is iterated, not the document's own.
    const std::vector<platform::View*> views = doc.Views();
    for (platform::View* view : views) {
        auto* list = dynamic_cast<CSeqListView*>(view);
        if (!list)
            continue;
        list->ActivateFrame();
        doc.SetModifiedFlag(true);
        list->FillGrid();
        // The widths are the retrieved script's, as when it is opened from a file.
        list->SizeColumnsAsOpened();
        hints::SendRepaint(doc);
    }
}
