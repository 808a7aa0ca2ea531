#include "views/sequences/live/real_time_wizard.h"

#include "compiler/event_compile.h"
#include "controls/dialogkit/dialog_kit.h"
#include "controls/dialogkit/screen_fit.h"
#include "controls/toolbox/grid_list.h"
#include "link/live_commands.h"
#include "platform/paths.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "script/vl_doc.h"
#include "views/sequences/core/sequence_edits.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QThread>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

using platform::qt::FromQString;
using platform::qt::ToQString;

namespace {

const char* const kNoMemorySequence =
    "Not enough memory to allocate Sequence ( *pSeq ).  Aborting File Construction...";

const QStringList kRowHeadings = {"Time", "Event", "Data1", "Data2", "Data3", "Data4", "Comment"};
const QStringList kKeyHeadings = {"Key", "Event", "Data1", "Data2", "Data3", "Data4", "Comment"};

bool Ask(const std::string& text) {
    return platform::Ui().MessageBox({text, platform::DefaultCaption(),
                                      platform::MsgButtons::OkCancel}) == platform::MsgResult::Ok;
}

void SetUpList(CYNGridList& list, const QStringList& headings) {
    for (int c = 0; c < headings.size(); ++c)
        list.InsertColumn(c, headings[c]);
    list.DistributeColumnWidths();
    list.EnableCellEditing(true);
}

// Widths that show every text whole: each column as wide as its heading (with room for a sort
// arrow) and the widest text it can hold, which is a text of the key table or, in the first
// column, `firstWidest`; the comment column takes what is left of the list's width. A text wider
// than that scrolls the list sideways. Answers the width all columns need.
int FitColumns(CYNGridList& list, const rtwiz::KeyTable& keys, const QString& firstWidest) {
    const QFontMetrics fm(list.font());
    const int space = std::max(fm.horizontalAdvance(QLatin1Char(' ')), 1);
    const int count = list.GetColumnCount();
    std::vector<int> widths(static_cast<std::size_t>(count), 0);
    auto widen = [&](int column, const QString& text) {
        if (column >= count)
            return;
        // The cell draws its text 2 pixels in from each side; a blank more keeps words apart.
        int& width = widths[static_cast<std::size_t>(column)];
        width = std::max(width, fm.horizontalAdvance(text) + 4 + space);
    };
    // A sorted column's heading leaves room for its arrow (2 blanks before the text, 6 after).
    const int headingRoom = (list.SortingEnabled() ? 8 : 2) * space + 4;
    for (int c = 0; c < count; ++c) {
        const QString heading = list.headerItem()->text(c);
        widths[static_cast<std::size_t>(c)] = std::max(list.header()->sectionSizeHint(c),
                                                       fm.horizontalAdvance(heading) + headingRoom);
    }
    widen(0, firstWidest);
    for (int code = 0; code < rtwiz::KeyTable::kCodes; ++code) {
        const rtwiz::KeyAssignment& key = keys.At(code);
        widen(1, ToQString(key.event));
        for (int d = 0; d < 4; ++d)
            widen(2 + d, ToQString(key.data[static_cast<std::size_t>(d)]));
        widen(6, ToQString(key.comment));
    }
    int needed = 0;
    for (int width : widths)
        needed += width;
    if (count > 0) {
        int& last = widths.back();
        last = std::max(last, list.viewport()->width() - (needed - last));
    }
    for (int c = 0; c < count; ++c)
        list.setColumnWidth(c, widths[static_cast<std::size_t>(c)]);
    return needed;
}

// The list at least as wide as its columns need, within the screen it is on.
void WidenForColumns(CYNGridList& list, int needed) {
    const int frame = 2 * list.frameWidth();
    int wanted = needed + frame + list.verticalScrollBar()->sizeHint().width();
    if (const QScreen* screen = list.screen())
        wanted = std::min(wanted, screen->availableGeometry().width() * 9 / 10);
    list.setMinimumWidth(std::max(list.minimumWidth(), wanted));
}

// The services while a recorded key's event goes out. A send waits on the line (the 8-bit
// framing alone pauses 200 ms) with paint pumps that drop user input, as a transfer's do; keys
// pressed meanwhile would be lost to the recording. Here the keys that record reach the list
// at once, so their rows take the clock's time of the press; every other input is dropped as
// before, so nothing else (Close above all) runs in the middle of a send. The rest is the
// installed services'.
class RecordingKeysUi : public QObject, public platform::ForwardingUi {
public:
    explicit RecordingKeysUi(QWidget& list) : ForwardingUi(platform::Ui()), list_(list) {
        previous_ = platform::SetUi(this);
    }
    ~RecordingKeysUi() override { platform::SetUi(previous_); }
    RecordingKeysUi(const RecordingKeysUi&) = delete;
    RecordingKeysUi& operator=(const RecordingKeysUi&) = delete;

    void PumpPaint() override {
        QCoreApplication* app = QCoreApplication::instance();
        if (!app || QThread::currentThread() != app->thread() || pumping_)
            return;
        pumping_ = true;
        app->installEventFilter(this);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        app->removeEventFilter(this);
        pumping_ = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
            return !RecordsOnList(watched, *static_cast<QKeyEvent*>(event));
        case QEvent::Close:
            // The close box in the middle of a send would close the link under it: the window
            // stays, and the user closes it again.
            if (watched != list_.window())
                return false;
            event->ignore();
            return true;
        default:
            return platform::qt::IsUserInput(event->type());
        }
    }

private:
    // A printing key without Ctrl, Alt or Meta for the list (not for a cell editor): one that
    // records a row. Enter, Escape, Tab and the arrows are not. The window system brings a key
    // to the window first, which hands it on to its focus widget.
    bool RecordsOnList(QObject* watched, const QKeyEvent& key) const {
        const QWidget* window = list_.window();
        const bool forList = watched == &list_ ||
                             (watched == window->windowHandle() && window->focusWidget() == &list_);
        if (!forList || key.text().isEmpty())
            return false;
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
            return false;
        const char16_t c = key.text().front().unicode();
        return c >= 0x20 && c < 0x7F;
    }

    QWidget& list_;
    platform::UiServices* previous_ = nullptr;
    bool pumping_ = false;
};

// The last eight characters (minutes, seconds and frames of HH:MM:SS.FF).
QString LastEight(const QString& text) {
    return text.size() > 8 ? text.right(8) : text;
}

} // namespace

rtwiz::KeyTable LoadWizardKeyTable() {
    rtwiz::KeyTable table;
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    const char* path = std::getenv("PATH");
    std::filesystem::path passed;
    const auto file = rtwiz::FindKeyTableFile(platform::InstallDirectory(),
                                              error ? std::filesystem::path() : current,
                                              path ? path : "", &passed);
    // A file that is there but cannot be read is named with the reason; a folder or a pipe of
    // that name, met when no file was found, likewise.
    const std::filesystem::path tried = file ? *file : passed;
    std::string reason;
    if (tried.empty() || !rtwiz::LoadKeyTable(tried, table, &reason)) {
        std::string text = kNoKeyTable;
        if (!tried.empty())
            text += "\n" + tried.string() + ": " + reason;
        platform::Ui().MessageBox({text, platform::DefaultCaption(), platform::MsgButtons::Ok});
    }
    return table;
}

// ---- DCRTWizKeyAssign ----

DCRTWizKeyAssign::DCRTWizKeyAssign(QWidget* parent)
    : QDialog(parent), list_(dialogs::Named(new CYNGridList(this), 1000)) {
    setWindowTitle(tr("Real Time Wizard Key Assignments"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(new QLabel(
        tr("Edit RTWIZ.CFG to change key assignments. Click on a column to sort."), this));
    QPushButton* close = dialogs::MakeButton(tr("Close"), 2, this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(close, 0, Qt::AlignRight);
    dialogs::KeepInSight(*close);
    list_->setMinimumSize(600, 300);
    SetUpList(*list_, kKeyHeadings);
    list_->EnableSorting(true);
    keys_ = LoadWizardKeyTable();
    const rtwiz::KeyTable& keys = keys_;
    // One row for each character code 33 to 128, with its plain assignment. Nothing edited here
    // is kept.
    for (int code = 33; code <= 128; ++code) {
        const rtwiz::KeyAssignment& key = keys.At(code);
        const int row = list_->InsertItem(list_->GetItemCount(),
                                          ToQString(std::string(1, static_cast<char>(code))));
        list_->SetItemText(row, 1, ToQString(key.event));
        for (int d = 0; d < 4; ++d)
            list_->SetItemText(row, 2 + d, ToQString(key.data[static_cast<std::size_t>(d)]));
        list_->SetItemText(row, 6, ToQString(key.comment));
    }
    WidenForColumns(*list_, FitColumns(*list_, keys_, QStringLiteral("W")));
    dialogs::CentreOnParent(*this);
}

// ---- CDRTWiz ----

CDRTWiz::CDRTWiz(CVLDoc& doc, QWidget* parent)
    : ClockDialog(doc, {445, 444, 436, 435, 434, 446}, parent),
      list_(dialogs::Named(new CYNGridList(this), 1000)),
      sendEvents_(dialogs::MakeCheck(tr("Send Events"), 450, this)), sendStatus_(new QLabel(this)) {
    keys_ = LoadWizardKeyTable();
    setWindowTitle(ToQString("RTWiz for " + doc.GetScriptName()));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    // Failures are shown in red, as the compile view shows errors; the line keeps its height
    // when empty so that the list does not jump.
    sendStatus_->setObjectName(QStringLiteral("sendStatus"));
    QPalette red = sendStatus_->palette();
    red.setColor(QPalette::WindowText, QColor(0xC0, 0, 0));
    sendStatus_->setPalette(red);
    sendStatus_->setMinimumHeight(sendStatus_->fontMetrics().height());
    sendStatus_->setWordWrap(true);
    layout->addWidget(sendStatus_);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    AddClockControls(*grid, 0);
    sendEvents_->setChecked(true);
    grid->addWidget(sendEvents_, 3, 1);
    QPushButton* viewCfg = dialogs::MakeButton(tr("View CFG"), 451, this);
    QPushButton* clearAll = dialogs::MakeButton(tr("Clear All"), 452, this);
    QPushButton* close = dialogs::MakeButton(tr("Close"), 2, this);
    for (QPushButton* button : {viewCfg, clearAll, close})
        button->setAutoDefault(false);
    grid->addWidget(viewCfg, 0, 3);
    grid->addWidget(clearAll, 1, 3);
    grid->addWidget(close, 2, 3);
    // On a small screen the wizard scrolls: Close stays below what scrolls.
    dialogs::KeepInSight(*close);
    connect(viewCfg, &QPushButton::clicked, this, [this] { OnViewCfg(); });
    connect(clearAll, &QPushButton::clicked, this, [this] { OnClearAll(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(sendEvents_, &QCheckBox::clicked, this, [this] {
        // Nothing is sent any more: what the line did no longer matters.
        if (!sendEvents_->isChecked()) {
            sendStatus_->clear();
            unsent_ = 0;
        }
        FocusList();
    });
    SetHelp(list_, tr("Press the keys of rtwiz.cfg here: each records its event at the clock's "
                      "time."));
    SetHelp(sendEvents_, tr("Sends each recorded event to the controller at once."));
    SetHelp(viewCfg, tr("Lists the key assignments of rtwiz.cfg."));
    SetHelp(clearAll, tr("Deletes every recorded row."));
    SetHelp(close, tr("Closes the wizard, offering to keep the rows as RTWizSequence."));

    OpenLink();
    SetUpList(*list_, kRowHeadings);
    list_->SetShowSelectionAlways(true);
    connect(list_, &CYNGridList::KeyDown, this,
            [this](int vk, int character) { OnListKeyDown(vk, character); });
    list_->setMinimumSize(640, 240);
    WidenForColumns(*list_, FitColumns(*list_, keys_, QStringLiteral("00:00.00")));
    dialogs::CentreOnParent(*this);
}

void CDRTWiz::showEvent(QShowEvent* event) {
    ClockDialog::showEvent(event);
    // The widths follow the list's width once the layout has given it one.
    layout()->activate();
    FitColumns(*list_, keys_, QStringLiteral("00:00.00"));
    FocusList();
}

void DCRTWizKeyAssign::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    layout()->activate();
    FitColumns(*list_, keys_, QStringLiteral("W"));
}

void CDRTWiz::FocusList() {
    list_->setFocus(Qt::OtherFocusReason);
}

void CDRTWiz::OnListKeyDown(int, int character) {
    // Only keys with a 7-bit printing character record: Enter, Escape and Tab belong to the
    // dialog, and modifiers, arrows and function keys have no character.
    if (character < 0x20 || character >= 128)
        return;
    const rtwiz::KeyAssignment& key = keys_.At(character);
    const int row = list_->InsertItem(list_->GetItemCount(), LastEight(CurrentTimeEdit()->text()));
    list_->SetItemText(row, 1, ToQString(key.event));
    for (int d = 0; d < 4; ++d)
        list_->SetItemText(row, 2 + d, ToQString(key.data[static_cast<std::size_t>(d)]));
    list_->SetItemText(row, 6, ToQString(key.comment));
    list_->MarkItemSelected(-1, false);
    list_->MarkItemSelected(row, true);
    list_->ScrollItemIntoView(row, 0, false);
    ++rows_;
    if (sendEvents_->isChecked())
        SendKeyEvent(character, key);
}

void CDRTWiz::SendKeyEvent(int character, const rtwiz::KeyAssignment& key) {
    // A key without an event has nothing to send; its empty row says so.
    if (key.event.empty())
        return;
    // A key pressed while an event goes out is recorded at once; its event follows in turn.
    pending_.push_back({character, key});
    if (sending_)
        return;
    sending_ = true;
    RecordingKeysUi keys(*list_);
    while (!pending_.empty()) {
        const PendingKey next = std::move(pending_.front());
        pending_.pop_front();
        SendOneKeyEvent(next.character, next.key);
    }
    sending_ = false;
}

void CDRTWiz::SendOneKeyEvent(int character, const rtwiz::KeyAssignment& key) {
    CSeq dummy("dummy", 1);
    CEvnt event;
    event.m_strTime = "00:00.00";
    event.m_strEvent = key.event;
    event.m_strData1 = key.data[0];
    event.m_strData2 = key.data[1];
    event.m_strData3 = key.data[2];
    event.m_strData4 = key.data[3];
    // No message box here: it would take the keys the user goes on pressing. The status line
    // tells once per run of failures and clears when an event reaches the controller again.
    switch (showlink::SendEventNow(Document(), Link(), dummy, event)) {
    case showlink::LiveEventResult::Sent:
        unsent_ = 0;
        sendStatus_->clear();
        break;
    case showlink::LiveEventResult::NothingToSend:
        break;
    case showlink::LiveEventResult::CompileErrors: {
        std::string words = key.event;
        for (const std::string& data : key.data) {
            if (!data.empty())
                words += " " + data;
        }
        // The first error tells what to change in the key table or the script.
        const std::string error = SingleEventError(Document(), dummy, -1, event, -1);
        sendStatus_->setText(ToQString("Could not download this event.  It compiled with "
                                       "errors!  (Key " +
                                       std::string(1, static_cast<char>(character)) + ": " + words +
                                       ")" + (error.empty() ? std::string() : "\n" + error)));
        break;
    }
    case showlink::LiveEventResult::LineFailed:
        ++unsent_;
        sendStatus_->setText(ToQString(
            WithDevice(Link(), kHardwareErrorText) +
            (unsent_ > 1 ? " (" + std::to_string(unsent_) + " events not sent)" : std::string())));
        break;
    }
}

void CDRTWiz::OnClearAll() {
    if (rows_ > 0 && Ask("Clear all events you've entered?")) {
        platform::WaitCursor wait;
        list_->DeleteAllItems();
        rows_ = 0;
    }
    FocusList();
}

void CDRTWiz::OnViewCfg() {
    DCRTWizKeyAssign dialog(this);
    dialog.exec();
    FocusList();
}

void CDRTWiz::CreateRTWizSequence() {
    platform::WaitCursor wait;
    std::unique_ptr<CSeq> seq;
    try {
        seq = std::make_unique<CSeq>("RTWizSequence", 1);
        seq->m_strDescription = "Generated by the Real Time Wizard";
    } catch (const std::bad_alloc&) {
        platform::ShowMessage(kNoMemorySequence);
        return;
    }
    const auto cut = [](const QString& text) { return FromQString(text.left(200)); };
    for (int row = 0; row < list_->GetItemCount(); ++row) {
        try {
            auto event = std::make_unique<CEvnt>();
            event->m_strLabel.clear();
            event->m_strTime = cut(LastEight(list_->GetItemText(row, 0)));
            event->m_strEvent = cut(list_->GetItemText(row, 1));
            event->m_strData1 = cut(list_->GetItemText(row, 2));
            event->m_strData2 = cut(list_->GetItemText(row, 3));
            event->m_strData3 = cut(list_->GetItemText(row, 4));
            event->m_strData4 = cut(list_->GetItemText(row, 5));
            event->m_strComment = cut(list_->GetItemText(row, 6));
            seq->m_poEventList.push_back(std::move(event));
        } catch (const std::bad_alloc&) {
            platform::ShowMessage("Not enough memory to allocate Event ( *pEvent ).  Aborting "
                                  "File Construction...");
        }
    }
    // Its texts (typed into the list's cells, or the key table's) become what the file holds,
    // and every window that lists the script's sequences shows it.
    if (!sequenceedits::AddSequence(Document(), std::move(seq)))
        platform::ShowMessage(kNoMemorySequence);
}

void CDRTWiz::reject() {
    if (closing_)
        return;
    closing_ = true;
    if (rows_ > 0 && Ask("Create RTWizSequence with events you've entered?"))
        CreateRTWizSequence();
    ClockDialog::reject();
    closing_ = false;
}

void CDRTWiz::closeEvent(QCloseEvent* event) {
    reject();
    event->accept();
}
