/*
 * Implements the cue list dialog on top of the clock dialog with three lists: Sequences, Cues on
 * Deck and SMPTE Triggers. Each item records the address of its CSeq under Qt::UserRole. At
 * construction, each sequence of the document goes to Triggers when its SMPTE start is on and to
 * Sequences otherwise, both sorted by text. Cues move from Sequences to the deck, are reordered by
 * a drag built on the deck's viewport events, are fired to Triggers with Current Time as their
 * trigger, and can be unfired back to the deck. Start Seq and Reset Seq send live commands for the
 * selected sequence by switching the link's unit to the script's address and then back to the
 * SMPTE unit.
 */
#include "views/sequences/live/cue_list.h"

#include "controls/dialogkit/dialog_kit.h"
#include "controls/dialogkit/screen_fit.h"
#include "link/live_commands.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "script/time_conversions.h"
#include "script/vl_doc.h"
#include "views/sequences/core/sequence_edits.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <algorithm>
#include <cstdio>

using platform::qt::ToQString;

namespace {

// These are the live command codes for starting and resetting a sequence; SequenceCommand also
// tests them to pick its fallback call when the link is closed.
constexpr std::uint8_t kStartSequence = 24;
constexpr std::uint8_t kResetSequence = 27;
constexpr const char* kHardwareError = "Hardware error transmitting serial message";

// The item stores the sequence's address as an integer under Qt::UserRole; a null item gives null.
CSeq* SequenceOf(const QListWidgetItem* item) {
    return item ? reinterpret_cast<CSeq*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// The sequence stays owned by the document's list; the item only records its address.
QListWidgetItem* MakeItem(const QString& text, CSeq* seq) {
    auto* item = new QListWidgetItem(text);
    item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(seq)));
    return item;
}

// Inserts in order of the texts without regard to case (after equal ones), or at the end.
void AddItem(QListWidget* list, QListWidgetItem* item, bool sorted) {
    // Scanning past equal texts puts a new item after its duplicates. For example, with "a" and
    // "B" present, inserting "b" compares at or below both and lands at row 2, after "B".
    int at = list->count();
    if (sorted) {
        at = 0;
        while (at < list->count() &&
               list->item(at)->text().compare(item->text(), Qt::CaseInsensitive) <= 0)
            ++at;
    }
    list->insertItem(at, item);
}

// Clears first so that only the chosen row is selected; an out-of-range row, such as 0 on an empty
// list, leaves the list with no selection.
void SelectRow(QListWidget* list, int row) {
    list->clearSelection();
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
        list->item(row)->setSelected(true);
    }
}

// Uses the selection rather than the current item, because a list keeps its current item after
// another list's focus clears its selection.
int SelectedRow(const QListWidget* list) {
    const auto selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

// Gives the sequence's position in the document's list, which is the index the live commands send
// and which messages show plus one; returns -1 when the sequence is absent.
int IndexOf(const CVLDoc& doc, const CSeq* seq) {
    for (std::size_t i = 0; i < doc.m_poSeqList.size(); ++i)
        if (doc.m_poSeqList[i].get() == seq)
            return static_cast<int>(i);
    return -1;
}

void Box(const std::string& text) {
    platform::Ui().MessageBox({text, platform::DefaultCaption(), platform::MsgButtons::Ok});
}

} // namespace

QString CDCueList::TriggerRow(const CSeq& seq) {
    char time[32];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d.%02d ", seq.m_anSmpteStart[0],
                  seq.m_anSmpteStart[1], seq.m_anSmpteStart[2], seq.m_anSmpteStart[3]);
    // The name follows the time after one space; Latin-1 is enough for the digits and separators.
    return QString::fromLatin1(time) + ToQString(seq.m_strName);
}

CDCueList::CDCueList(CVLDoc& doc, QWidget* parent)
    : ClockDialog(doc, {425, 424, 5, 4, 3, 426}, parent),
      sequences_(dialogs::Named(new QListWidget(this), 418)),
      deck_(dialogs::Named(new QListWidget(this), 417)),
      triggers_(dialogs::Named(new QListWidget(this), 419)),
      sendTriggers_(dialogs::MakeCheck(tr("Send Triggers"), 430, this)),
      deckGuide_(new QFrame(deck_->viewport())) {
    // The window title is the script's name after the fixed prefix.
    setWindowTitle(ToQString("CueList for " + doc.GetScriptName()));
    // The deck reorders by a drag of its own, with the mouse held over the list: the desktop's
    // drag and drop is not needed for a move within one list, and not every platform has it.
    deck_->setDragDropMode(QAbstractItemView::NoDragDrop);
    // The viewport, not the list itself, receives the mouse events, so the drag is watched there.
    deck_->viewport()->installEventFilter(this);
    // The guide is a child of the deck's viewport, so its geometry uses the same coordinates as
    // the mouse events the filter sees.
    deckGuide_->setFrameShape(QFrame::HLine);
    deckGuide_->setLineWidth(2);
    // The guide lets mouse events pass through, so it never takes a press or release away from the
    // rows under it.
    deckGuide_->setAttribute(Qt::WA_TransparentForMouseEvents);
    deckGuide_->hide();
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(tr("Sequences"), this), 0, 0);
    grid->addWidget(new QLabel(tr("Cues on Deck"), this), 0, 2);
    grid->addWidget(new QLabel(tr("SMPTE Triggers"), this), 0, 4);
    grid->addWidget(sequences_, 1, 0, 4, 1);
    grid->addWidget(deck_, 1, 2, 4, 1);
    grid->addWidget(triggers_, 1, 4, 4, 1);
    QPushButton* toDeck = dialogs::MakeButton(QStringLiteral("->"), 420, this);
    QPushButton* fromDeck = dialogs::MakeButton(QStringLiteral("<-"), 421, this);
    QPushButton* fire = dialogs::MakeButton(QStringLiteral("->"), 422, this);
    QPushButton* unfire = dialogs::MakeButton(QStringLiteral("<-"), 423, this);
    grid->addWidget(toDeck, 2, 1);
    grid->addWidget(fromDeck, 3, 1);
    grid->addWidget(fire, 2, 3);
    grid->addWidget(unfire, 3, 3);
    // The clock controls take rows 0 to 2 of their own grid below the lists, Send Triggers goes
    // under Send SMPTE in row 3, and the sequence buttons fill column 3.
    auto* clock = new QGridLayout;
    grid->addLayout(clock, 5, 0, 1, 5);
    AddClockControls(*clock, 0);
    clock->addWidget(sendTriggers_, 3, 1);
    QPushButton* startSeq = dialogs::MakeButton(tr("Start Seq"), 6, this);
    QPushButton* resetSeq = dialogs::MakeButton(tr("Reset Seq"), 7, this);
    QPushButton* close = dialogs::MakeButton(tr("Close"), 2, this);
    clock->addWidget(startSeq, 0, 3);
    clock->addWidget(resetSeq, 1, 3);
    clock->addWidget(close, 2, 3);
    // On a small screen the cue list scrolls: Close stays below what scrolls.
    dialogs::KeepInSight(*close);
    // None of these buttons takes Enter, which leaves Start Timer as the only default button.
    for (QPushButton* button : {toDeck, fromDeck, fire, unfire, startSeq, resetSeq, close})
        button->setAutoDefault(false);
    connect(toDeck, &QPushButton::clicked, this, [this] { OnToDeck(); });
    connect(fromDeck, &QPushButton::clicked, this, [this] { OnFromDeck(); });
    connect(fire, &QPushButton::clicked, this, [this] { OnFireCue(); });
    connect(unfire, &QPushButton::clicked, this, [this] { OnUnfireCue(); });
    connect(startSeq, &QPushButton::clicked, this, [this] { OnStartSeq(); });
    connect(resetSeq, &QPushButton::clicked, this, [this] { OnResetSeq(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    SetHelp(sequences_, tr("The sequences without an SMPTE start trigger."));
    SetHelp(deck_, tr("The cues to fire, in the order you drag them to."));
    SetHelp(triggers_, tr("The sequences with an SMPTE start trigger, in time order."));
    SetHelp(toDeck, tr("Puts the selected sequence on deck."));
    SetHelp(fromDeck, tr("Takes the selected cue off deck."));
    SetHelp(fire, tr("Fires the selected cue: its start trigger is the Current Time."));
    SetHelp(unfire, tr("Takes a fired cue back to the deck, without its trigger."));
    SetHelp(sendTriggers_, tr("Starts each fired sequence on the controller at once."));
    SetHelp(startSeq, tr("Starts the selected sequence on the controller now."));
    SetHelp(resetSeq, tr("Resets the selected sequence on the controller now."));
    // Each list is also filtered for its own focus and key events; eventFilter uses them to keep a
    // single selection and to cancel a deck drag.
    for (QListWidget* list : {sequences_, deck_, triggers_})
        list->installEventFilter(this);

    // A sequence with its SMPTE start on begins in Triggers with its time row; every other
    // sequence begins in Sequences under its name.
    for (const auto& seq : doc.m_poSeqList) {
        if (seq->m_nSmpteStartOn)
            AddItem(triggers_, MakeItem(TriggerRow(*seq), seq.get()), true);
        else
            AddItem(sequences_, MakeItem(ToQString(seq->m_strName), seq.get()), true);
    }
    // The first sequence starts selected; when there are none, no list has a selection.
    SelectRow(sequences_, 0);
    OpenLink();
    // After OpenLink the unit is the SMPTE interface; the sequence commands switch it to the
    // script's address and set it back after each send.
    Link().SetUnit(kSmpteUnit);
    for (QListWidget* list : {sequences_, deck_, triggers_})
        list->setMinimumSize(170, 200);
    dialogs::CentreOnParent(*this);
}

bool CDCueList::eventFilter(QObject* watched, QEvent* event) {
    // Deck viewport mouse events go to the drag first and are swallowed when it takes them; every
    // other viewport event passes on unchanged.
    if (watched == deck_->viewport()) {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
             type == QEvent::MouseButtonRelease) &&
            DeckMouseEvent(type, *static_cast<QMouseEvent*>(event)))
            return true;
        return ClockDialog::eventFilter(watched, event);
    }
    if (watched == deck_ && deckDragRow_ >= 0) {
        // Losing the focus while a cue is pressed ends the press or drag without moving anything,
        // and the FocusOut itself still passes on.
        if (event->type() == QEvent::FocusOut) {
            EndDeckDrag();
        } else if (event->type() == QEvent::KeyPress &&
                   static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
            EndDeckDrag(); // the drag only: the dialog stays
            return true;
        }
    }
    // One selection among the three lists: the list taking the focus keeps its own.
    if (event->type() == QEvent::FocusIn)
        for (QListWidget* list : {sequences_, deck_, triggers_})
            if (list != watched)
                list->clearSelection();
    return ClockDialog::eventFilter(watched, event);
}

// Above the first row (negative y) the drop row is 0, and below the last row itemAt finds nothing,
// so the drop goes at the end.
int CDCueList::DeckDropRow(const QPoint& point) const {
    // The rows span the list's width: only the height counts, wherever the pointer is across.
    QListWidgetItem* item = deck_->itemAt(QPoint(1, point.y()));
    if (!item)
        return point.y() < 0 ? 0 : deck_->count();
    const int row = deck_->row(item);
    // The lower half of a row gives the row after it. For example, for row 2 centred at y = 50, y
    // = 55 gives 3 and y = 45 gives 2.
    return point.y() > deck_->visualItemRect(item).center().y() ? row + 1 : row;
}

// Runs on every press, release and cancel, resetting both the pressed row and the dragging flag so
// a stale row never carries over to the next press.
void CDCueList::EndDeckDrag() {
    deckDragRow_ = -1;
    deckDragging_ = false;
    deckGuide_->hide();
    deck_->viewport()->unsetCursor();
}

bool CDCueList::DeckMouseEvent(QEvent::Type type, const QMouseEvent& event) {
    const QPoint point = event.position().toPoint();
    if (type == QEvent::MouseButtonPress) {
        // A new press first ends any leftover drag; only a left press on a cue then records the
        // row and the press point.
        EndDeckDrag();
        if (event.button() == Qt::LeftButton)
            if (QListWidgetItem* item = deck_->itemAt(point)) {
                deckDragRow_ = deck_->row(item);
                deckPressPoint_ = point;
            }
        return false; // the list selects the pressed cue as ever
    }
    // With no cue pressed, moves and releases belong to the list.
    if (deckDragRow_ < 0)
        return false;
    if (type == QEvent::MouseMove) {
        // A move with the left button up means the release was not seen here, so the drag ends
        // without a move.
        if (!(event.buttons() & Qt::LeftButton)) {
            EndDeckDrag();
            return false;
        }
        // Until the pointer has travelled the platform's drag distance, the move is swallowed; a
        // small jitter stays a click and does not extend the list's selection.
        if (!deckDragging_ &&
            (point - deckPressPoint_).manhattanLength() < QApplication::startDragDistance())
            return true;
        deckDragging_ = true;
        deck_->viewport()->setCursor(Qt::SizeVerCursor);
        // The guide lies on the edge the cue would be put at.
        const int row = DeckDropRow(point);
        int y = 0;
        // y is the top of the row the cue would go before, or one past the bottom of the last row
        // when dropping at the end; an empty deck leaves y at 0.
        if (deck_->count() > 0)
            y = row < deck_->count() ? deck_->visualItemRect(deck_->item(row)).top()
                                     : deck_->visualItemRect(deck_->item(row - 1)).bottom() + 1;
        // The guide is three pixels tall, centred on that edge and clamped to 0 at the top, across
        // the viewport's full width.
        deckGuide_->setGeometry(0, std::max(0, y - 1), deck_->viewport()->width(), 3);
        deckGuide_->show();
        deckGuide_->raise();
        return true;
    }
    // The button is let go: a drag puts the cue where its guide was.
    if (event.button() != Qt::LeftButton)
        return false;
    const int from = deckDragRow_;
    const bool dragged = deckDragging_;
    EndDeckDrag();
    // A press and release that never passed the drag distance is an ordinary click and is left to
    // the list.
    if (!dragged)
        return false;
    int to = DeckDropRow(point);
    // A drop just before or just after the cue itself leaves it in place. Taking the cue out first
    // shifts the later rows up, so a target below it drops by one: from row 1 to drop row 4
    // inserts at 3.
    if (from < deck_->count() && to != from && to != from + 1) {
        QListWidgetItem* item = deck_->takeItem(from);
        if (to > from)
            --to;
        deck_->insertItem(to, item);
        SelectRow(deck_, to);
    }
    return true;
}

void CDCueList::FocusList() {
    // After each clock action, and when Send SMPTE is clicked, the focus returns to the deck, the
    // list cues are fired from.
    deck_->setFocus(Qt::OtherFocusReason);
}

// A new item is made with the new text and the same sequence, and the old item is deleted, because
// the text differs between lists.
void CDCueList::MoveItem(QListWidget* from, QListWidget* to, bool sorted, const QString& text) {
    const int row = SelectedRow(from);
    if (row < 0)
        return;
    CSeq* seq = SequenceOf(from->item(row));
    auto* item = MakeItem(text, seq);
    AddItem(to, item, sorted);
    delete from->takeItem(row);
    // At most one of from and to keeps a selection: from keeps the same row, or its new last row,
    // and only when from is empty does to select its first item.
    for (QListWidget* list : {sequences_, deck_, triggers_})
        if (list != from && list != to)
            list->clearSelection();
    // For example, taking the last of three rows (row 2) leaves two rows, and min(2, 1) selects
    // row 1.
    if (from->count() > 0) {
        SelectRow(from, std::min(row, from->count() - 1));
        to->clearSelection();
    } else {
        SelectRow(to, 0);
    }
}

void CDCueList::OnToDeck() {
    // Acts only when the current item is also selected, because a list keeps its current item
    // after another list's focus clears its selection. New cues go to the end of the deck, not in
    // sorted order.
    if (QListWidgetItem* item = sequences_->currentItem(); item && item->isSelected())
        MoveItem(sequences_, deck_, false, item->text());
}

void CDCueList::OnFromDeck() {
    if (QListWidgetItem* item = deck_->currentItem(); item && item->isSelected())
        MoveItem(deck_, sequences_, true, item->text());
}

void CDCueList::OnFireCue() {
    const int row = SelectedRow(deck_);
    CSeq* seq = row >= 0 ? SequenceOf(deck_->item(row)) : nullptr;
    if (!seq)
        return;
    std::uint16_t h = 0, m = 0, s = 0, f = 0;
    // An invalid Current Time stops the fire before the trigger or any list changes.
    if (ParseTimecodeText(CurrentTimeEdit()->text().toStdString(), h, m, s, f) != 0) {
        Box(kInvalidTime);
        return;
    }
    // Every window that shows the sequence's timecode trigger follows.
    sequenceedits::SetTimecodeTrigger(Document(), *seq, true, {h, m, s, f});
    // Triggers is sorted by text, and each row begins with the zero-padded time, so the rows sort
    // by trigger time.
    MoveItem(deck_, triggers_, true, TriggerRow(*seq));
    sequences_->clearSelection();
    if (sendTriggers_->isChecked()) {
        const int index = IndexOf(Document(), seq);
        // The index is checked before being narrowed to one byte for the start command.
        if (index > showlink::kMaxLiveSequenceIndex) {
            // The trigger stays; the index would wrap and start another sequence.
            char text[160];
            std::snprintf(text, sizeof text,
                          "Sequence %d cannot be started now: only the first %d sequences of a "
                          "script can be addressed by a live command.",
                          index + 1, showlink::kMaxLiveSequenceIndex + 1);
            Box(text);
        } else {
            // The start command goes to the low byte of the script's address, and the unit goes
            // back to the SMPTE interface afterwards, whether or not the send worked.
            Link().SetUnit(static_cast<std::uint8_t>(Document().m_wAddress & 0xFF));
            if (!Link().SendCommand({kStartSequence, static_cast<std::uint8_t>(index)}))
                Box(WithDevice(Link(), kHardwareError));
            Link().SetUnit(kSmpteUnit);
        }
    }
}

void CDCueList::OnUnfireCue() {
    const int row = SelectedRow(triggers_);
    CSeq* seq = row >= 0 ? SequenceOf(triggers_->item(row)) : nullptr;
    if (!seq)
        return;
    // The trigger is turned off with the sequence's stored start passed back unchanged, and the
    // cue returns to the end of the deck under its plain name.
    sequenceedits::SetTimecodeTrigger(Document(), *seq, false, seq->m_anSmpteStart);
    MoveItem(triggers_, deck_, false, ToQString(seq->m_strName));
    sequences_->clearSelection();
}

int CDCueList::GetSelectedSequenceIndex() const {
    // The lists are checked in the order Sequences, deck, Triggers, and the first list with a
    // selection wins.
    for (QListWidget* list : {sequences_, deck_, triggers_}) {
        const int row = SelectedRow(list);
        if (row >= 0)
            return IndexOf(Document(), SequenceOf(list->item(row)));
    }
    return -1;
}

void CDCueList::SequenceCommand(std::uint8_t command) {
    const int index = GetSelectedSequenceIndex();
    // With no sequence selected in any list, nothing is sent.
    if (index < 0)
        return;
    if (!Link().IsOpen()) {
        // Only then: the live command opens the same port itself.
        if (command == kStartSequence)
            showlink::StartSequenceNow(Document(), index);
        else
            showlink::ResetSequenceNow(Document(), index);
        return;
    }
    // On this path the index is checked before it is narrowed to one byte, and the message counts
    // sequences from 1.
    if (index > showlink::kMaxLiveSequenceIndex) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Sequence %d cannot be %s now: only the first %d sequences of a script can "
                      "be addressed by a live command.",
                      index + 1, command == kStartSequence ? "started" : "reset",
                      showlink::kMaxLiveSequenceIndex + 1);
        Box(text);
        return;
    }
    // As with a fired cue, the command goes to the low byte of the script's address, and the unit
    // is set back to the SMPTE interface afterwards.
    Link().SetUnit(static_cast<std::uint8_t>(Document().m_wAddress & 0xFF));
    if (!Link().SendCommand({command, static_cast<std::uint8_t>(index)}))
        Box(WithDevice(Link(), kHardwareError));
    Link().SetUnit(kSmpteUnit);
}

void CDCueList::OnStartSeq() {
    SequenceCommand(kStartSequence);
}

void CDCueList::OnResetSeq() {
    SequenceCommand(kResetSequence);
}

void CDCueList::closeEvent(QCloseEvent* event) {
    // Asks only when cues remain on deck; choosing anything but OK ignores the event, which keeps
    // the dialog open.
    if (deck_->count() > 0 &&
        platform::Ui().MessageBox({"There are still Cues On-Deck! These will be returned to the "
                                   "regular sequence list if you exit now.",
                                   platform::DefaultCaption(), platform::MsgButtons::OkCancel}) !=
            platform::MsgResult::Ok) {
        event->ignore();
        return;
    }
    ClockDialog::closeEvent(event);
}
