/*
 * Builds and runs the four script set-up dialogs on top of the exchange-dialog kit. Each
 * constructor lays out named controls, and DoDataExchange either fills them from the core's
 * request (writing) or reads them back on OK (reading). "Configure Unit", "Configure Script" and
 * the wizard read into local copies and store them in the request only when no check has failed,
 * so a refused OK leaves the request as it was. Texts the script keeps as key values pass through
 * KeyValue, which either fails the exchange with a message or rewrites the text into its writable
 * form. Each Run function builds its dialog on the stack and answers whether it closed with
 * Accepted.
 */
#include "app/gui/config_dialogs.h"

#include "controls/dialogkit/data_exchange.h"
#include "controls/dialogkit/dialog_kit.h"
#include "platform/qt/plain_text_edit.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "script/dialog_requests.h"
#include "script/writable_text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>

using platform::qt::FromQString;
using platform::qt::ToQString;

namespace config {

namespace {

// The names as a sorted list shows them: without regard to case, equal ones in the given order.
QStringList SortedNoCase(const std::vector<std::string>& names) {
    // std::stable_sort keeps names that differ only in case in their input order, so {"b", "A",
    // "a"} becomes {"A", "a", "b"}.
    QStringList list;
    for (const std::string& name : names)
        list << ToQString(name);
    std::stable_sort(list.begin(), list.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return list;
}

// The list's own prefix search: the first entry that begins with the text, in any case.
int FindPrefix(const QStringList& entries, const QString& text) {
    // A linear scan where the first match wins: "harn" finds "Harnel16" at whatever index it sorts
    // to, and -1 means no entry begins with the text.
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[i].startsWith(text, Qt::CaseInsensitive))
            return i;
    return -1;
}

// A text the script keeps as a key's value, read on OK: one the file could not hold fails the
// reading with the message that names the character; the rest is taken in the form the file
// holds.
void KeyValue(dialogs::DataExchange& dx, QWidget* field, std::string& text, const char* noun) {
    // Only an OK's reading is checked, and nothing more once an earlier field has failed, so no
    // later field replaces that failure.
    if (!dx.IsReading() || dx.Failed())
        return;
    // An empty refusal means the file can hold the text, and only then does MakeTextWritable
    // rewrite it in place.
    if (const std::string refusal = UnwritableTextMessage(FileText::KeyValue, text, noun);
        !refusal.empty()) {
        dx.Fail(field, ToQString(refusal));
        return;
    }
    MakeTextWritable(FileText::KeyValue, text);
}

// The same for the description, whose lines the script keeps as one, each line break a '~'.
void Description(dialogs::DataExchange& dx, QWidget* field, std::string& lines) {
    if (!dx.IsReading() || dx.Failed())
        return;
    std::string joined;
    // Each CR, LF or CR LF pair becomes one '~': "a\r\nb\nc" joins to "a~b~c", while "\r\r" gives
    // two.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i] == '\r' || lines[i] == '\n') {
            joined += '~';
            if (lines[i] == '\r' && i + 1 < lines.size() && lines[i + 1] == '\n')
                ++i;
        } else {
            joined += lines[i];
        }
    }
    // The joined form is only checked; the request keeps its line breaks. The drop in length says
    // how many leading characters KeyValue removed, e.g. 10 before and 8 after erases the first 2
    // of the unjoined text.
    const std::size_t before = joined.size();
    KeyValue(dx, field, joined, "The Description");
    // Only what stood before the first line can have gone (its blanks).
    if (!dx.Failed())
        lines.erase(0, before - joined.size());
}

// Copies the combo's item texts so that FindPrefix can search them.
QStringList ComboEntries(const QComboBox& combo) {
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    return entries;
}

} // namespace

// ---- "File New" ----

CNewScriptDialog::CNewScriptDialog(CNewScriptDlg& request, QWidget* parent)
    : DataExchangeDialog(parent), request_(request) {
    placement = dialogs::CentreOnDesktop;
    setWindowTitle(QStringLiteral("Create Script for what product?"));
    products_ = dialogs::Named(new QComboBox(this), 254);
    products_->setMinimumContentsLength(20);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(products_);
    layout->addWidget(dialogs::OkCancel(*this));
}

// Reading takes the combo's current text; writing refills the sorted list and picks the entry to
// offer.
void CNewScriptDialog::DoDataExchange(dialogs::DataExchange& dx) {
    if (dx.IsReading()) {
        request_.product = FromQString(products_->currentText());
        return;
    }
    products_->clear();
    products_->addItems(SortedNoCase(request_.products));
    // Without a Harnel16 the first product is offered.
    const int harnel = FindPrefix(ComboEntries(*products_), QStringLiteral("Harnel16"));
    // Harnel16 when a prefix matches, else the first entry, else -1 for an empty list, which
    // accept() turns into a Cancel.
    products_->setCurrentIndex(harnel >= 0 ? harnel : (products_->count() > 0 ? 0 : -1));
}

void CNewScriptDialog::accept() {
    // With no product there is nothing to make a script for: OK acts as Cancel.
    if (products_->currentIndex() < 0) {
        reject();
        return;
    }
    DataExchangeDialog::accept();
}

bool RunNewScriptDialog(CNewScriptDlg& request, QWidget* parent) {
    CNewScriptDialog dialog(request, parent);
    // True only when OK got past accept() and its exchange.
    return dialog.Run() == QDialog::Accepted;
}

// ---- "Configure Unit" ----

CCfgUnitDialog::CCfgUnitDialog(CCfgUnitDlg& request, QWidget* parent)
    : DataExchangeDialog(parent), request_(request) {
    placement = dialogs::CentreOnDesktop;
    setWindowTitle(QStringLiteral("Configure Unit"));
    unitTypes_ = dialogs::Named(new QListWidget(this), 161);
    frameRate_ = dialogs::Named(new QComboBox(this), 121);
    // The chosen index is stored as the request's frame rate, so this order fixes the numbers:
    // index 2 is "29.97 FPS".
    frameRate_->addItems({QStringLiteral("24 FPS"), QStringLiteral("25 FPS"),
                          QStringLiteral("29.97 FPS"), QStringLiteral("30 FPS")});
    address_ = dialogs::Named(new QLineEdit(this), 122);

    auto* clock = new QGroupBox(QStringLiteral("Clock Timing Source"), this);
    processor_ = dialogs::MakeRadio(QStringLiteral("Processor"), 125, clock);
    external_ = dialogs::MakeRadio(QStringLiteral("External"), 126, clock);
    frequency_ = dialogs::Named(new QComboBox(clock), 232);
    // Editable for values the list lacks, but NoInsert keeps typed values out of the list.
    frequency_->setEditable(true);
    frequency_->setInsertPolicy(QComboBox::NoInsert);
    frequency_->addItems({QStringLiteral("0"), QStringLiteral("24.0"), QStringLiteral("25.0"),
                          QStringLiteral("29.97"), QStringLiteral("30.0"), QStringLiteral("48.0"),
                          QStringLiteral("50.0"), QStringLiteral("59.94"), QStringLiteral("60.0")});
    frequencyLabel_ = dialogs::Named(new QLabel(QStringLiteral("External Frequency"), clock), 233);
    hzLabel_ = dialogs::Named(new QLabel(QStringLiteral("Hz"), clock), 234);
    auto* clockGrid = new QGridLayout(clock);
    clockGrid->addWidget(processor_, 0, 0);
    clockGrid->addWidget(external_, 1, 0);
    clockGrid->addWidget(frequencyLabel_, 2, 0);
    clockGrid->addWidget(frequency_, 2, 1);
    clockGrid->addWidget(hzLabel_, 2, 2);
    // Only External enables the frequency row; OnValuesShown sets the first state from the stored
    // clock source.
    connect(processor_, &QRadioButton::clicked, this, [this] { EnableFrequency(false); });
    connect(external_, &QRadioButton::clicked, this, [this] { EnableFrequency(true); });

    // Keeps selectedProduct_ on the list's current entry for accept() to compare and for the read
    // to store; with no current item it is left as it was.
    const auto take = [this] {
        if (QListWidgetItem* item = unitTypes_->currentItem())
            selectedProduct_ = FromQString(item->text());
    };
    connect(unitTypes_, &QListWidget::currentRowChanged, this, take);
    connect(unitTypes_, &QListWidget::itemDoubleClicked, this, take);

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Unit Type"), this), 0, 0);
    form->addWidget(unitTypes_, 1, 0, 4, 1);
    form->addWidget(new QLabel(QStringLiteral("Frame Rate"), this), 0, 1);
    form->addWidget(frameRate_, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("Unit Address"), this), 2, 1);
    form->addWidget(address_, 3, 1);
    form->addWidget(clock, 4, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(dialogs::OkCancel(*this));
}

void CCfgUnitDialog::EnableFrequency(bool on) {
    frequency_->setEnabled(on);
    frequencyLabel_->setEnabled(on);
    hzLabel_->setEnabled(on);
}

void CCfgUnitDialog::DoDataExchange(dialogs::DataExchange& dx) {
    // Starting from the request's values means writing shows them and anything not read keeps its
    // stored value.
    int frameRate = request_.frameRate;
    int address = request_.address;
    int clockSource = request_.clockSource;
    std::string frequency = request_.externalFrequency;
    if (dx.IsReading()) {
        // -1 when no rate is selected; the store clamps it to 0.
        frameRate = frameRate_->currentIndex();
    } else {
        ShowUnitTypes();
        // A stored rate of 4 or more shows no selection rather than a wrong one.
        frameRate_->setCurrentIndex(frameRate < frameRate_->count() ? frameRate : -1);
    }
    dx.Integer(address_, address, 0, 255);
    // Index 0 is Processor and 1 is External, the value the frequency check and the enabling test
    // for.
    dx.Radio({processor_, external_}, clockSource);
    // The frequency counts only with an external clock; then the compiler must take it.
    if (dx.IsReading() && clockSource == 1)
        dx.NumberText(frequency_->lineEdit(), frequency, 0.0, kMaxExternalFrequency);
    else if (dx.IsReading())
        frequency = FromQString(frequency_->currentText());
    // Runs after either branch, so a typed frequency is also checked for what the file can hold;
    // on writing it returns at once.
    KeyValue(dx, frequency_->lineEdit(), frequency, "The External Frequency");
    if (!dx.IsReading()) {
        // Shows the first entry that begins with the stored text, so "59" shows "59.94"; without
        // one the text goes into the edit field as it is.
        const int entry = FindPrefix(ComboEntries(*frequency_), ToQString(frequency));
        if (entry >= 0)
            frequency_->setCurrentIndex(entry);
        else
            frequency_->setEditText(ToQString(frequency));
    }
    // Writing stores nothing, and a failed read leaves the request untouched.
    if (dx.Failed() || !dx.IsReading())
        return;
    // max turns a -1 (no selection) into 0 before the unsigned cast.
    request_.frameRate = std::uint16_t(std::max(frameRate, 0));
    request_.address = std::uint16_t(address);
    request_.clockSource = std::uint16_t(clockSource);
    request_.externalFrequency = frequency;
    // The product comes from the list's signals, not from the exchange.
    request_.product = selectedProduct_;
}

void CCfgUnitDialog::ShowUnitTypes() {
    // Set on every writing, so accept() compares against the type last shown.
    openingProduct_ = request_.product;
    selectedProduct_ = request_.product;
    const QStringList names = SortedNoCase(request_.products);
    {
        // Blocking the signals keeps the refill from reporting row changes to selectedProduct_;
        // the setCurrentRow below, outside the blocker, does report, so selectedProduct_ takes
        // that entry's full text.
        QSignalBlocker quiet(unitTypes_);
        unitTypes_->clear();
        unitTypes_->addItems(names);
    }
    const int current = FindPrefix(names, ToQString(request_.product));
    // Without a match no row is current and selectedProduct_ stays the request's text.
    if (current >= 0)
        unitTypes_->setCurrentRow(current);
}

void CCfgUnitDialog::OnValuesShown() {
    EnableFrequency(request_.clockSource == 1);
}

void CCfgUnitDialog::accept() {
    // Asked only when the selection changed; any answer but Yes keeps the dialog open and reads
    // nothing.
    if (selectedProduct_ != openingProduct_) {
        platform::MessageBoxRequest box;
        box.text = kUnitTypeQuestion;
        box.caption = "Configure Unit";
        box.buttons = platform::MsgButtons::YesNo;
        box.icon = platform::MsgIcon::Question;
        if (platform::Ui().MessageBox(box) != platform::MsgResult::Yes)
            return;
    }
    DataExchangeDialog::accept();
}

bool RunCfgUnitDialog(CCfgUnitDlg& request, QWidget* parent) {
    CCfgUnitDialog dialog(request, parent);
    return dialog.Run() == QDialog::Accepted;
}

// ---- "Configure Script" ----

CCfgScriptDialog::CCfgScriptDialog(CCfgScriptDlg& request, QWidget* parent)
    : DataExchangeDialog(parent), request_(request) {
    placement = dialogs::CentreOnDesktop;
    setWindowTitle(QStringLiteral("Configure Script"));
    description_ = dialogs::Named(new platform::qt::PlainTextEdit(this), 111);
    // Tab moves to the next field instead of typing a tab into the description.
    description_->setTabChangesFocus(true);
    version_ = dialogs::Named(new QLineEdit(this), 112);
    for (int i = 0; i < 3; ++i)
        authors_[i] = dialogs::Named(new QLineEdit(this), 113 + i);
    writeProtected_ = dialogs::MakeCheck(QStringLiteral("Script Write Protected"), 118, this);
    // Shown but never read back, so the request's write-protect flag is unchanged by OK.
    writeProtected_->setEnabled(false);
    writeHeaders_ = dialogs::MakeCheck(QStringLiteral("Write Comment Blocks above"), 221, this);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 0, 0, Qt::AlignTop);
    grid->addWidget(description_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Version"), this), 1, 0);
    grid->addWidget(version_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Author(s)"), this), 2, 0);
    for (int i = 0; i < 3; ++i)
        grid->addWidget(authors_[i], 2 + i, 1);
    grid->addWidget(writeProtected_, 5, 1);
    auto* headers = new QHBoxLayout;
    headers->addWidget(writeHeaders_);
    headers->addWidget(new QLabel(QStringLiteral("Sequences in KSF files"), this));
    headers->addStretch();
    grid->addLayout(headers, 6, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(dialogs::OkCancel(*this));
    resize(460, 0);
}

void CCfgScriptDialog::DoDataExchange(dialogs::DataExchange& dx) {
    // A whole copy: every field is stored together at the end, and only if each check passed.
    CCfgScriptDlg values = request_;
    bool writeProtected = values.writeProtected != 0;
    bool writeHeaders = values.writeHeaders != 0;
    dx.Text(description_, values.description, CCfgScriptDlg::kMaxDescription);
    // Runs after the text was read, joining its lines for the check and trimming the leading
    // blanks the check removed.
    Description(dx, description_, values.description);
    dx.Text(version_, values.version, CCfgScriptDlg::kMaxText);
    KeyValue(dx, version_, values.version, "The Version");
    std::string* const authors[3] = {&values.author1, &values.author2, &values.author3};
    for (int i = 0; i < 3; ++i) {
        dx.Text(authors_[i], *authors[i], CCfgScriptDlg::kMaxText);
        KeyValue(dx, authors_[i], *authors[i], "The Author");
    }
    // Written only, matching the disabled box: its state is never read.
    if (!dx.IsReading())
        writeProtected_->setChecked(writeProtected);
    dx.Check(writeHeaders_, writeHeaders);
    if (dx.Failed() || !dx.IsReading())
        return;
    // The check box's state becomes 1 or 0 in the request.
    values.writeHeaders = writeHeaders ? 1 : 0;
    request_ = values;
}

void CCfgScriptDialog::OnValuesShown() {
    // The length limits are applied once the values are in the fields.
    dialogs::LimitLength(*description_, int(CCfgScriptDlg::kMaxDescription));
    dialogs::LimitLength(*version_, int(CCfgScriptDlg::kMaxText));
    for (QLineEdit* author : authors_)
        dialogs::LimitLength(*author, int(CCfgScriptDlg::kMaxText));
}

bool RunCfgScriptDialog(CCfgScriptDlg& request, QWidget* parent) {
    CCfgScriptDialog dialog(request, parent);
    return dialog.Run() == QDialog::Accepted;
}

// ---- Script Wizard ----

CScriptGenDialog::CScriptGenDialog(CScriptGenDlg& request, QWidget* parent)
    : DataExchangeDialog(parent), request_(request) {
    // Unlike the three other dialogs, centred on its parent.
    placement = dialogs::CentreOnParent;
    setWindowTitle(QStringLiteral("Script Wizard"));
    auto* intro = new QLabel(QString::fromLatin1(CScriptGenDlg::kIntroText), this);
    intro->setWordWrap(true);
    showName_ = dialogs::Named(new QLineEdit(this), 224);
    author_ = dialogs::Named(new QLineEdit(this), 225);
    players_ = dialogs::Named(new QLineEdit(this), 228);

    auto* sync = new QGroupBox(QStringLiteral("Show Synchronization"), this);
    internal_ = dialogs::MakeRadio(QStringLiteral("Internal ( Processor )"), 125, sync);
    external_ = dialogs::MakeRadio(QStringLiteral("External ( PLNs or Sync Gen )"), 126, sync);
    auto* syncColumn = new QVBoxLayout(sync);
    syncColumn->addWidget(internal_);
    syncColumn->addWidget(external_);
    auto* product = new QGroupBox(QStringLiteral("Product Type"), this);
    harnel16_ = dialogs::MakeRadio(QStringLiteral("Harnel16"), 229, product);
    harnel4_ = dialogs::MakeRadio(QStringLiteral("Harnel4"), 230, product);
    auto* productColumn = new QVBoxLayout(product);
    productColumn->addWidget(harnel16_);
    productColumn->addWidget(harnel4_);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Show Name"), this), 0, 0);
    grid->addWidget(showName_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Your Name"), this), 1, 0);
    grid->addWidget(author_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Number of Video Players"), this), 2, 0);
    grid->addWidget(players_, 2, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(sync);
    groups->addWidget(product);

    QDialogButtonBox* buttons = dialogs::OkCancel(*this);
    // OK is relabelled Create and made the default button, so Enter creates the script.
    QPushButton* create = buttons->button(QDialogButtonBox::Ok);
    create->setText(QStringLiteral("Create"));
    create->setDefault(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(grid);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    resize(480, 0);
}

void CScriptGenDialog::DoDataExchange(dialogs::DataExchange& dx) {
    // A copy, stored as a whole at the end only if every field passed.
    CScriptGenDlg values = request_;
    dx.Text(showName_, values.showName, std::size_t(CScriptGenDlg::kMaxShowName));
    // The show name stands in double quotes in the LCD strings the wizard makes: a '"' of its
    // own must close again, and a ';' must stay inside them.
    if (dx.IsReading() && !dx.Failed())
        if (const std::string refusal = UnwritableTextMessage(
                FileText::StringData, "\"" + values.showName + "\"", "The Show Name");
            !refusal.empty())
            dx.Fail(showName_, ToQString(refusal));
    // The show name stands in double quotes in the LCD strings the wizard makes: a '"' of its
    // own must close again, and a ';' must stay inside them.
    if (dx.IsReading() && !dx.Failed())
        if (const std::string refusal = UnwritableTextMessage(
                FileText::StringData, "\"" + values.showName + "\"", "The Show Name");
            !refusal.empty())
            dx.Fail(showName_, ToQString(refusal));
    // The author's name is read with no length limit, then checked as a key value.
    dx.Text(author_, values.author);
    KeyValue(dx, author_, values.author, "Your Name");
    // Refused outside kMinPlayers to kMaxPlayers.
    dx.Integer(players_, values.players, CScriptGenDlg::kMinPlayers, CScriptGenDlg::kMaxPlayers);
    // 0 is Internal and 1 External; below, 0 is Harnel16 and 1 Harnel4.
    dx.Radio({internal_, external_}, values.synchronisation);
    dx.Radio({harnel16_, harnel4_}, values.product);
    // A failed field leaves the request as it was.
    if (!dx.Failed() && dx.IsReading())
        request_ = values;
}

void CScriptGenDialog::OnValuesShown() {
    // Only the show name gets a length cap on screen.
    dialogs::LimitLength(*showName_, CScriptGenDlg::kMaxShowName);
}

bool RunScriptGenDialog(CScriptGenDlg& request, QWidget* parent) {
    CScriptGenDialog dialog(request, parent);
    return dialog.Run() == QDialog::Accepted;
}

} // namespace config
