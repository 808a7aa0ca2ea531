/*
 * Builds the Qt dialogs that answer the event grids' requests and registers each one with the view
 * registry, so that a request of a given type runs its dialog modally. Each dialog keeps a
 * reference to its request, fills its controls from the request's fields, and writes the user's
 * choices back into the request only in its own accept(); Cancel leaves the request as it was. The
 * two list dialogs use PrefixTypeAheadList, which collects typed characters and asks
 * eventwizard::FindTyped which row to make current. Those two dialogs then refresh a comment or
 * variations text whenever the current row changes.
 */
#include "views/sequences/event_editor/event_dialogs.h"

#include "controls/dialogkit/dialog_kit.h"
#include "controls/dialogkit/screen_fit.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/placement.h"
#include "platform/qt/qt_ui_services.h"
#include "script/event.h"
#include "script/time_conversions.h"
#include "script/vl_doc.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

using platform::qt::FromQString;
using platform::qt::ToQString;

namespace {

// The keys that keyPressEvent lets through without clearing the typed search; every other
// non-character key resets it.
bool IsModifierKey(int key) {
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}

} // namespace

// The prefixes are handed to every FindTyped call along with the entries.
PrefixTypeAheadList::PrefixTypeAheadList(std::vector<std::string> prefixes, QWidget* parent)
    : QListWidget(parent), prefixes_(std::move(prefixes)) {}

// A copy of the entries is kept beside the list items so that FindTyped searches the same strings
// the rows show, and an index it returns is a row number.
void PrefixTypeAheadList::SetEntries(const std::vector<std::string>& entries) {
    entries_ = entries;
    clear();
    for (const std::string& entry : entries)
        addItem(ToQString(entry));
}

// Only characters from 0x20 to 0xFF take part in the search; others are ignored. For example, with
// "ab" typed and no entry matching "abx", typing x restarts the search with "x" alone. If that
// also finds nothing, the current row stays, but "x" remains the typed text.
void PrefixTypeAheadList::ForwardChar(int c) {
    if (c < 0x20 || c > 0xFF)
        return;
    typed_ += static_cast<char>(c);
    // A negative result means no entry matches the typed text.
    int found = eventwizard::FindTyped(entries_, prefixes_, typed_);
    if (found < 0) {
        // A character that continues nothing starts a new search.
        typed_ = std::string(1, static_cast<char>(c));
        found = eventwizard::FindTyped(entries_, prefixes_, typed_);
    }
    if (found >= 0)
        setCurrentRow(found);
}

// An empty string stands for "nothing chosen": there is no current item, or the current item is
// not selected. Both dialogs' accept() treat it as Cancel.
std::string PrefixTypeAheadList::CurrentEntry() const {
    const QListWidgetItem* item = currentItem();
    return item && item->isSelected() ? FromQString(item->text()) : std::string();
}

// A single printable character above space, typed without Control, goes to the prefix search and
// is not passed on, so QListWidget's own keyboard search never sees it. Space, navigation keys and
// Control combinations reach the base class.
void PrefixTypeAheadList::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (text.size() == 1 && text[0].unicode() > 0x20 &&
        !(event->modifiers() & Qt::ControlModifier)) {
        ForwardChar(text[0].unicode());
        return;
    }
    // A modifier pressed on the way to a capital continues the search.
    if (!IsModifierKey(event->key()))
        typed_.clear();
    // Arrows, Home, End and the like still move the row through the base class after the search
    // has been reset.
    QListWidget::keyPressEvent(event);
}

namespace {

// OnTips joins these pieces in order with nothing between them, so each piece carries its own
// trailing spaces or line breaks.
const char* const kTips[] = {
    "Time is used to determine when each event occurs.  Time can ",
    "can be described in either Standard Time ( MM:SS.FF ) or Absolute",
    "Frames ( FFFFF ).  Time cannot exceed 65535 Frames, which is approximately",
    "35 minutes, depending upon the frame rate set in Configuration | Unit.\n\n",
    "Time ALWAYS begins at Zero at the beginning ",
    "of each sequence, and continues to progress forward until the end of ",
    "the sequence.  Time can never go backward, and events with event ",
    "times LESS than the CURRENT RUNNING TIME are executed immediately."};

// Every label here is created through dialogs::Named with its numeric id.
QLabel* MakeLabel(const QString& text, int id, QWidget* parent) {
    return dialogs::Named(new QLabel(text, parent), id);
}

// OK (id 1) is the default button and Cancel has id 2. QDialog::accept is virtual, so the
// connection reaches each dialog's overriding accept(), which copies the fields into the request
// before closing.
QDialogButtonBox* StackedOkCancel(QDialog& dialog, const char* okText = "OK",
                                  const char* cancelText = "Cancel") {
    auto* box = new QDialogButtonBox(Qt::Vertical, &dialog);
    auto* ok = dialogs::MakeButton(okText, 1);
    auto* cancel = dialogs::MakeButton(cancelText, 2);
    ok->setDefault(true);
    box->addButton(ok, QDialogButtonBox::AcceptRole);
    box->addButton(cancel, QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return box;
}

} // namespace

// ---- Time Wizard (159) ----

CEvntWizTimeDlg::CEvntWizTimeDlg(TimeWizardRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    // The wording of the first two choices follows severalEvents, and incremental fill is
    // available only when several events are selected.
    setWindowTitle("Time Wizard");
    auto* selected = new QGroupBox("Wizards That Apply to selected Events", this);
    auto* whole = new QGroupBox("Wizards That Apply to the Entire Sequence", this);
    auto* params = new QGroupBox("Wizard Parameters", this);
    const bool several = request.severalEvents;
    radios_[0] = dialogs::MakeRadio(several ? "Add Time to Events" : "Add Time to Event", 271);
    radios_[1] =
        dialogs::MakeRadio(several ? "Subtract Time from Events" : "Subtract Time from Event", 272);
    radios_[2] = dialogs::MakeRadio("Incrementally Fill Times in Events", 273);
    radios_[3] = dialogs::MakeRadio("Expand or Compress Overall Sequence Length, Spacing", 343);
    radios_[2]->setEnabled(several);
    // One group across the two group boxes: exactly one choice is on.
    auto* group = new QButtonGroup(this);
    for (int i = 0; i < 4; ++i)
        group->addButton(radios_[i], i);
    auto* sl = new QVBoxLayout(selected);
    for (int i = 0; i < 3; ++i)
        sl->addWidget(radios_[i]);
    auto* wl = new QVBoxLayout(whole);
    wl->addWidget(radios_[3]);
    wl->addWidget(MakeLabel("All Event Times Proportional to Specified Time", 346, whole));

    // The same zero text, "0" in frames or "00:00.00" otherwise, is what Choose writes back into
    // the fields.
    const bool frames = request.eventsInFrames;
    skipZero_ = dialogs::MakeCheck(frames ? "Do not modify events with 0 times"
                                          : "Do not modify events with 00:00.00 times",
                                   280);
    firstLabel_ = MakeLabel("Time to Add", 275, params);
    first_ = dialogs::Named(new QLineEdit(frames ? "0" : "00:00.00", params), 274);
    // Stays blank until the fill choice gives it text.
    incrementLabel_ = MakeLabel("", 279, params);
    increment_ = dialogs::Named(new QLineEdit(params), 277);
    length_ = MakeLabel("Current Length of Sequence is MM:SS.FF", 345, params);
    seconds_ = dialogs::MakeCheck("Round off Event Times to the Second", 347);
    auto* pl = new QGridLayout(params);
    pl->addWidget(skipZero_, 0, 0, 1, 2);
    pl->addWidget(firstLabel_, 1, 0);
    pl->addWidget(first_, 1, 1);
    pl->addWidget(incrementLabel_, 2, 0);
    pl->addWidget(increment_, 2, 1);
    pl->addWidget(length_, 3, 0, 1, 2);
    pl->addWidget(seconds_, 4, 0, 1, 2);

    auto* buttons = StackedOkCancel(*this);
    auto* tips = dialogs::MakeButton("Tips", 269);
    buttons->addButton(tips, QDialogButtonBox::ActionRole);
    connect(tips, &QPushButton::clicked, this, [this] { OnTips(); });
    // clicked fires only for user clicks, so the programmatic setChecked calls below do not run
    // Choose.
    for (int i = 0; i < 4; ++i)
        connect(radios_[i], &QRadioButton::clicked, this, [this, i] { Choose(i); });

    auto* left = new QVBoxLayout;
    left->addWidget(selected);
    left->addWidget(whole);
    left->addWidget(params);
    auto* top = new QHBoxLayout(this);
    top->addLayout(left);
    top->addWidget(buttons, 0, Qt::AlignTop);

    // Add is checked first so that one button is on even when the request's choice is outside 0 to
    // 3.
    radios_[0]->setChecked(true);
    if (request.choice >= 0 && request.choice < 4)
        radios_[request.choice]->setChecked(true);
    // These hidden widgets match the layout Choose gives to Add and Subtract: only the first time
    // field and the skip-zero box are shown.
    increment_->hide();
    length_->hide();
    seconds_->hide();
    // The boxes are made before the groups that hold them.
    dialogs::TabInLayoutOrder(*this);
    dialogs::CentreOnDesktop(*this);
}

// Each call reshapes the parameter box for the choice and resets the first field. For Add,
// Subtract and Fill the field becomes the zero text, so a value the user typed earlier is lost on
// switching.
void CEvntWizTimeDlg::Choose(int choice) {
    const QString zero = request_.eventsInFrames ? "0" : "00:00.00";
    switch (choice) {
    case 0:
    case 1:
        firstLabel_->setText(choice == 0 ? "Time to Add" : "Time to Subtract");
        incrementLabel_->setText("");
        first_->setText(zero);
        increment_->hide();
        length_->hide();
        skipZero_->show();
        seconds_->hide();
        break;
    case 2:
        length_->setText("");
        firstLabel_->setText("Start Time to Fill");
        incrementLabel_->setText("Filled Time Increments");
        first_->setText(zero);
        increment_->setText(zero);
        increment_->show();
        length_->hide();
        skipZero_->hide();
        seconds_->hide();
        break;
    // Covers choice 3 and any other value. The first field is preset to the current length so the
    // user edits the new length from there.
    default: {
        firstLabel_->setText("New Overall Length");
        incrementLabel_->setText("");
        increment_->hide();
        skipZero_->hide();
        length_->show();
        seconds_->show();
        if (request_.eventsInFrames) {
            // Without a document the length text is converted at 30 frames per second.
            const double rate = request_.document ? request_.document->GetFrameRate() : 30.0;
            const auto n = static_cast<unsigned long>(
                RoundHalfUp(EventTimeToFrames(request_.currentLength, rate)));
            length_->setText(QString("Sequence length is currently %1 frames ").arg(n));
            first_->setText(QString::number(n));
        } else {
            length_->setText("Sequence length is currently " + ToQString(request_.currentLength));
            first_->setText(ToQString(request_.currentLength));
        }
        break;
    }
    }
}

// The tips are shown in a message box with only an OK button.
void CEvntWizTimeDlg::OnTips() {
    std::string text;
    for (const char* piece : kTips)
        text += piece;
    platform::Ui().MessageBox({text, "Event Wizard- Time Tips", platform::MsgButtons::Ok});
}

// choice becomes the index of the checked radio; the button group keeps at most one on. Every text
// and check is copied whether or not it is visible, so the grid must look at choice to know which
// fields apply.
void CEvntWizTimeDlg::accept() {
    for (int i = 0; i < 4; ++i)
        if (radios_[i]->isChecked())
            request_.choice = i;
    request_.firstText = FromQString(first_->text());
    request_.incrementText = FromQString(increment_->text());
    request_.skipZero = skipZero_->isChecked();
    request_.wholeSeconds = seconds_->isChecked();
    QDialog::accept();
}

// ---- Resource List (176) ----

DCResource::DCResource(ResourceListRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setWindowTitle("Resource List");
    // The preset order serves as the type-ahead prefixes.
    std::vector<std::string> prefixes(std::begin(eventwizard::kPresetOrder),
                                      std::end(eventwizard::kPresetOrder));
    list_ = dialogs::Named(new PrefixTypeAheadList(prefixes, this), 404);
    comment_ = MakeLabel("Comment", 402, this);
    comment_->setWordWrap(true);
    comment_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    // Room for a short comment below the list, which gives up the height a longer one needs.
    comment_->setMinimumHeight(2 * comment_->fontMetrics().height());
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeLabel("Resources", 403, this), 0, 0);
    grid->addWidget(list_, 1, 0);
    grid->addWidget(StackedOkCancel(*this, "Ok"), 0, 1, 2, 1, Qt::AlignTop);
    grid->addWidget(comment_, 2, 0, 1, 2);
    grid->setRowStretch(1, 1);

    // The starting size is set before centring, so centring uses it; ShowComment later changes the
    // height and places the dialog again.
    resize(340, 262);
    dialogs::CentreOnDesktop(*this);
    // Without a document the list stays empty, and OK then acts as Cancel.
    if (request.document) {
        const eventwizard::ResourceList resources =
            eventwizard::BuildResourceList(*request.document, request.name, request.eventName);
        list_->SetEntries(resources.entries);
        if (resources.highlighted >= 0)
            list_->setCurrentRow(resources.highlighted);
        // The signal connections below are made only after this initial row is set, so that
        // setting it shows a comment only when showComment asks for one.
        if (resources.showComment)
            ShowComment();
    }
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowComment(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // The initial character is forwarded after the connections, so a row it selects also updates
    // the comment.
    if (request.initialChar >= 0)
        list_->ForwardChar(request.initialChar);
}

// The height comes from eventwizard::ResourceDialogHeight for the comment text, and the width is
// kept. The dialog is centred horizontally with its top 150 pixels above the screen's vertical
// centre; with no screen found it is not moved.
void DCResource::ShowComment() {
    const std::string comment =
        request_.document ? eventwizard::ResourceComment(*request_.document, list_->CurrentEntry())
                          : std::string();
    comment_->setText(ToQString(comment));
    const int height = eventwizard::ResourceDialogHeight(comment);
    resize(width(), height);
    if (const QScreen* screen = platform::qt::ScreenOf(*this)) {
        const QRect desk = screen->availableGeometry();
        move(desk.left() + desk.width() / 2 - width() / 2, desk.top() + desk.height() / 2 - 150);
    }
    // On a small screen that place is above the screen's top, and the grown dialog reaches
    // below it: the whole dialog is kept on the screen.
    dialogs::FitWindowToScreen(*this);
}

// The picked name is the entry without its first seven characters. An entry of seven characters or
// fewer still accepts but leaves name as preset.
void DCResource::accept() {
    const std::string entry = list_->CurrentEntry();
    // Nothing highlighted (an empty list) closes as Cancel.
    if (entry.empty()) {
        reject();
        return;
    }
    if (entry.size() > 7)
        request_.name = entry.substr(7);
    QDialog::accept();
}

// ---- Available events (148) ----

CAvailEventsListDlg::CAvailEventsListDlg(EventsListRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setWindowTitle("Event Wizard - Available Events List");
    // The events list is kept in events_ because ShowVariations needs its specific part each time
    // the row changes.
    list_ = dialogs::Named(new PrefixTypeAheadList({std::string(eventwizard::kInternal),
                                                    std::string(eventwizard::kExternal),
                                                    std::string(eventwizard::kBoth)},
                                                   this),
                           249);
    protocol_ = MakeLabel("", 252, this);
    variations_ = dialogs::Named(new QPlainTextEdit(this), 325);
    variations_->setReadOnly(true);
    auto* grid = new QGridLayout(this);
    grid->addWidget(protocol_, 0, 0);
    grid->addWidget(list_, 1, 0);
    grid->addWidget(StackedOkCancel(*this, "Ok"), 0, 1, 2, 1, Qt::AlignTop);
    grid->addWidget(variations_, 2, 0, 1, 2);
    resize(460, 420);
    dialogs::CentreOnDesktop(*this);
    // Both a document and an event are needed; with either missing the list and label stay empty.
    if (request.document && request.event) {
        events_ = eventwizard::BuildEventsList(*request.document, *request.event);
        protocol_->setText(ToQString(events_.label));
        list_->SetEntries(events_.entries);
        if (events_.highlighted >= 0)
            list_->setCurrentRow(events_.highlighted);
        // Unlike the resource comment, the variations text is filled right away, whatever row is
        // highlighted.
        ShowVariations();
    }
    connect(list_, &QListWidget::currentRowChanged, this, [this] { ShowVariations(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    if (request.initialChar >= 0)
        list_->ForwardChar(request.initialChar);
}

// Without a document the text is left as it is. With nothing selected, the current entry passed on
// is empty.
void CAvailEventsListDlg::ShowVariations() {
    if (!request_.document)
        return;
    variations_->setPlainText(ToQString(
        eventwizard::VariationsText(*request_.document, events_.specific, list_->CurrentEntry())));
}

// The chosen name, without the entry's first five characters, is written straight into the event
// the request points to. An entry of five characters or fewer accepts without changing it.
void CAvailEventsListDlg::accept() {
    const std::string entry = list_->CurrentEntry();
    // Nothing highlighted (an empty list) closes as Cancel.
    if (entry.empty()) {
        reject();
        return;
    }
    if (entry.size() > 5 && request_.event)
        request_.event->m_strEvent = entry.substr(5);
    QDialog::accept();
}

// ---- Data field help (165) ----

CEWDataDlg::CEWDataDlg(DataFieldRequest& request, QWidget* parent) : QDialog(parent) {
    // The request is only read: help text and label come from DataFieldHelp, and are left default
    // when the document or event is missing. Unlike the other dialogs, this one is centred on its
    // parent.
    setWindowTitle("Event Wizard - Data Field");
    eventwizard::DataHelp help;
    if (request.document && request.event)
        help = eventwizard::DataFieldHelp(*request.document, *request.event, request.parameter);
    auto* text = dialogs::Named(new QPlainTextEdit(ToQString(help.text), this), 323);
    text->setReadOnly(true);
    auto* ok = dialogs::MakeButton("OK", 1, this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* grid = new QGridLayout(this);
    grid->addWidget(MakeLabel(ToQString(help.label), 324, this), 0, 0);
    grid->addWidget(ok, 0, 1);
    grid->addWidget(text, 1, 0, 1, 2);
    resize(460, 300);
    dialogs::CentreOnParent(*this);
}

// ---- Remark Help (153) ----

CEvntWizRemDlg::CEvntWizRemDlg(RemarkRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setWindowTitle("Remark Help");
    auto* layout = new QVBoxLayout;
    for (const char* line :
         {"Remarking an event comments it out.", "The compiler will not compile a remarked event,",
          "while the event itself is left intact", "in the sequence."})
        layout->addWidget(new QLabel(line, this));
    // With choice 0 REM is checked, with 1 "Do not REM" is checked, and with -1 setChecked(false)
    // leaves both radios off.
    rem_ = dialogs::MakeRadio("REM this event", 255, this);
    keep_ = dialogs::MakeRadio("Do not REM this event", 256, this);
    layout->addWidget(rem_);
    layout->addWidget(keep_);
    (request.choice == 0 ? rem_ : keep_)->setChecked(request.choice >= 0);
    auto* top = new QHBoxLayout(this);
    top->addLayout(layout);
    top->addWidget(StackedOkCancel(*this), 0, Qt::AlignTop);
    dialogs::CentreOnDesktop(*this);
}

// choice stays -1 when neither radio was ever turned on.
void CEvntWizRemDlg::accept() {
    request_.choice = rem_->isChecked() ? 0 : keep_->isChecked() ? 1 : -1;
    QDialog::accept();
}

// Each lambda builds its dialog on the stack and runs it modally. It answers true only for
// Accepted, by which time the dialog's accept() has written into the request.
void RegisterEventDialogs(platform::qt::ViewRegistry& registry) {
    // Each dialog belongs to the window of the grid it was opened from (not to the toolkit's
    // hidden leader window, which would let the window manager put it on another desktop).
    registry.RegisterDialog<TimeWizardRequest>([](TimeWizardRequest& r, QWidget* owner) {
        return CEvntWizTimeDlg(r, owner).exec() == QDialog::Accepted;
    });
    registry.RegisterDialog<ResourceListRequest>([](ResourceListRequest& r, QWidget* owner) {
        return DCResource(r, owner).exec() == QDialog::Accepted;
    });
    registry.RegisterDialog<EventsListRequest>([](EventsListRequest& r, QWidget* owner) {
        return CAvailEventsListDlg(r, owner).exec() == QDialog::Accepted;
    });
    registry.RegisterDialog<DataFieldRequest>([](DataFieldRequest& r, QWidget* owner) {
        return CEWDataDlg(r, owner).exec() == QDialog::Accepted;
    });
    registry.RegisterDialog<RemarkRequest>([](RemarkRequest& r, QWidget* owner) {
        return CEvntWizRemDlg(r, owner).exec() == QDialog::Accepted;
    });
}
