/*
 * Dialogs that pick how a download reaches its target, over a serial port or an Ethernet device.
 * CCfgCommDlg edits data_, a copy of the CommDialogRequest; only when its OK passes the read in
 * DoDataExchange are the fields copied back into the request. CAdvCommDlg edits that same copy's
 * timing, packet size and framing. CCommQuenlowDlg edits one network device, with its address
 * entered through CIPAddressCtrl and converted by ParseDottedAddress and DottedAddress. A serial
 * port is listed only while its device path passes ProbeSerialDevice, and DeviceStatusLine shows
 * why the chosen path cannot be opened.
 */
#include "app/gui/comm_dialogs.h"

#include "controls/dialogkit/dialog_kit.h"
#include "link/serial_link.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/serial_device.h"
#include "platform/ui_services.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

using platform::qt::FromQString;
using platform::qt::ToQString;

namespace comm {

namespace {

// Ports are indexed 0..7 into m_strPortDevices and shown as COM1..COM8.
constexpr int kComPorts = 8;

platform::MsgResult Ask(const std::string& text, const std::string& caption,
                        platform::MsgButtons buttons, platform::MsgIcon icon) {
    platform::MessageBoxRequest request;
    // Falls back to the platform's default caption when none is given, and returns whichever
    // button closed the box.
    request.text = text;
    request.caption = caption.empty() ? platform::DefaultCaption() : caption;
    request.buttons = buttons;
    request.icon = icon;
    return platform::Ui().MessageBox(request);
}

// A device name another device holds: Yes replaces that one, No asks for a name again.
platform::MsgResult AskOverwrite() {
    // Callers treat Cancel as giving up the whole add or edit, Yes as removing the other device,
    // and No as showing the device dialog again.
    return Ask("Name already exists, do you wish to overwrite?", std::string(),
               platform::MsgButtons::YesNoCancel, platform::MsgIcon::Question);
}

// The text as paragraphs: a single line break becomes a blank, so that the box wraps the lines
// to its own width; an empty line still parts two paragraphs.
std::string AsParagraphs(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        // For example, "a\nb\n\nc" becomes "a b\n\nc": the first break has no break beside it, and
        // each break of the pair has one. A lone break at either end also becomes a blank.
        const bool single = text[i] == '\n' && (i == 0 || text[i - 1] != '\n') &&
                            (i + 1 == text.size() || text[i + 1] != '\n');
        if (single)
            text[i] = ' ';
    }
    return text;
}

// A device path is one line of the profile: a text pasted with a line break inside is no path.
bool HasLineBreak(const QString& text) {
    // Both characters are checked, so breaks pasted as CR only, LF only or CRLF are all caught.
    return text.contains(u'\n') || text.contains(u'\r');
}

// The path of the COM port's device row as typed, without the blanks and line ends around it.
QString TypedDevice(const QComboBox& row) {
    return row.currentText().trimmed();
}

QString LineBreakRefusal(int port) {
    // The port is zero-based: port 0 gives "COM1 Device".
    return QStringLiteral("The path in COM%1 Device holds a line break: a device path is one "
                          "line. Type or paste a single path.")
        .arg(port + 1);
}

} // namespace

// Why the device row's path cannot be opened, in two lines of the row's width whatever the
// path: a path too long for them is shortened in its middle, and the whole text is the tip.
// Its height stays two lines and its width is the row's, so the dialog keeps its size.
class DeviceStatusLine : public QLabel {
public:
    explicit DeviceStatusLine(QWidget* parent) : QLabel(parent) {
        setWordWrap(true);
        setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // Ignored width keeps a long text from widening the layout, and the fixed height reserves
        // the two lines even while the label is empty.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        const QMargins margins = contentsMargins();
        setFixedHeight(2 * fontMetrics().lineSpacing() + margins.top() + margins.bottom());
    }
    // `path` and the reason it cannot be opened; an empty reason clears the line.
    void SetStatus(const QString& path, const QString& reason) {
        path_ = path;
        reason_ = reason;
        // The tip always holds the full, unshortened text; with no path it is just the reason.
        setToolTip(reason.isEmpty() || path.isEmpty() ? reason
                                                      : path + QStringLiteral(": ") + reason);
        Fit();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        // The shortening depends on the width, so the text is fitted again after every resize.
        Fit();
    }

private:
    void Fit() {
        if (reason_.isEmpty()) {
            setText(QString());
            return;
        }
        const QRect room = contentsRect();
        const QFontMetrics metrics = fontMetrics();
        const QString whole = path_.isEmpty() ? reason_ : path_ + QStringLiteral(": ") + reason_;
        const QRect needed = metrics.boundingRect(room, Qt::TextWordWrap, whole);
        // The whole text is shown as it is when it fits, when there is no path to shorten, or
        // while the width is not yet known (zero or less before the first layout).
        if (room.width() <= 0 || path_.isEmpty() ||
            (needed.width() <= room.width() && needed.height() <= room.height())) {
            setText(whole);
            return;
        }
        // The path on the first line, the reason on the second.
        const QString path = metrics.elidedText(path_, Qt::ElideMiddle,
                                                room.width() - metrics.horizontalAdvance(u':') - 1);
        setText(path + QStringLiteral(":\n") +
                metrics.elidedText(reason_, Qt::ElideRight, room.width()));
    }

    QString path_;
    QString reason_;
};

namespace {

// The list index of the device shown as `name`: the last one of that name, -1 for none.
int DeviceIndexByName(const CQuenlowList& devices, const std::string& name) {
    int found = -1;
    // The whole list is scanned and a later match replaces an earlier one: with "Stage" at indexes
    // 1 and 3, the result is 3.
    for (int i = 0; i < int(devices.GetCount()); ++i)
        if (devices.GetAt(i)->m_strName == name)
            found = i;
    return found;
}

} // namespace

std::optional<std::uint32_t> ParseDottedAddress(const std::string& text) {
    std::uint32_t address = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (p == end || *p != '.')
                return std::nullopt;
            ++p;
        }
        unsigned value = 0;
        const auto [next, error] = std::from_chars(p, end, value);
        if (error != std::errc() || next == p || value > 255)
            return std::nullopt;
        // The first part ends up in the top byte, because each new part shifts the earlier ones up
        // by 8 bits.
        address = (address << 8) | value;
        p = next;
    }
    if (p != end)
        return std::nullopt;
    return address;
}

std::string DottedAddress(std::uint32_t address) {
    return std::to_string((address >> 24) & 0xFF) + "." + std::to_string((address >> 16) & 0xFF) +
           "." + std::to_string((address >> 8) & 0xFF) + "." + std::to_string(address & 0xFF);
}

// ---- Address control ----

CIPAddressCtrl::CIPAddressCtrl(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("field_%1").arg(i));
        auto* validator = new QIntValidator(0, 255, field);
        // The fields are read back with the C locale's digits: no grouping of the user's.
        validator->setLocale(QLocale::c());
        field->setValidator(validator);
        field->setMaxLength(3);
        field->setAlignment(Qt::AlignCenter);
        field->setFixedWidth(field->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        // Every edit calls `changed` when it is set. This callback is how CCommQuenlowDlg learns
        // that the address was touched.
        connect(field, &QLineEdit::textChanged, this, [this] {
            if (changed)
                changed();
        });
        fields_[std::size_t(i)] = field;
        layout->addWidget(field);
        if (i < 3)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
    }
    layout->addStretch();
}

void CIPAddressCtrl::SetAddress(std::uint32_t address) {
    for (int i = 0; i < 4; ++i)
        fields_[std::size_t(i)]->setText(QString::number((address >> (24 - 8 * i)) & 0xFF));
}

void CIPAddressCtrl::ClearAddress() {
    for (QLineEdit* field : fields_)
        field->clear();
}

std::uint32_t CIPAddressCtrl::Address() const {
    std::uint32_t address = 0;
    for (QLineEdit* field : fields_)
        address = (address << 8) | (field->text().toUInt() & 0xFF);
    return address;
}

// ---- Device dialog ----

CCommQuenlowDlg::CCommQuenlowDlg(CQuenlowOb& device, QWidget* parent)
    : DataExchangeDialog(parent), device_(device) {
    placement = dialogs::CentreOnParent;
    setWindowTitle(QStringLiteral("Add/Edit Quenlow Configuration"));
    auto* form = new QFormLayout;
    name_ = dialogs::Named(new QLineEdit(this), 464);
    address_ = dialogs::Named(new CIPAddressCtrl(this), 460);
    login_ = dialogs::Named(new QLineEdit(this), 461);
    password_ = dialogs::Named(new QLineEdit(this), 462);
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Name"), name_);
    form->addRow(QStringLiteral("IP Address"), address_);
    form->addRow(QStringLiteral("Login"), login_);
    form->addRow(QStringLiteral("Password"), password_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(dialogs::OkCancel(*this));
}

void CCommQuenlowDlg::DoDataExchange(dialogs::DataExchange& dx) {
    dx.Text(name_, device_.m_strName);
    dx.Text(login_, device_.m_strLogin);
    dx.Text(password_, device_.m_strPassword);
    // The address is written back only when a field was edited since the last fill. A stored text
    // that does not parse, shown as blank fields, is therefore kept instead of becoming 0.0.0.0.
    if (dx.IsReading()) {
        if (addressEdited_)
            device_.m_strIP = DottedAddress(address_->Address());
        return;
    }
    // Detached while the fields are filled, so that the fill's own textChanged signals do not
    // count as an edit.
    address_->changed = nullptr;
    // A text that is no address leaves the fields blank.
    if (const std::optional<std::uint32_t> address = ParseDottedAddress(device_.m_strIP))
        address_->SetAddress(*address);
    else
        address_->ClearAddress();
    addressEdited_ = false;
    address_->changed = [this] { addressEdited_ = true; };
}

void CCommQuenlowDlg::accept() {
    // An empty name keeps the dialog open and moves the focus back to the name field.
    if (name_->text().isEmpty()) {
        Ask("You must enter a Device Name!", "Insufficient Data", platform::MsgButtons::Ok,
            platform::MsgIcon::Exclamation);
        name_->setFocus();
        return;
    }
    DataExchangeDialog::accept();
}

// ---- Advanced dialog ----

CAdvCommDlg::CAdvCommDlg(CommDialogRequest& settings, QWidget* parent)
    : DataExchangeDialog(parent), settings_(settings) {
    placement = dialogs::CentreOnDesktop;
    setWindowTitle(QStringLiteral("Advanced Communications"));
    timeout_ = dialogs::Named(new QComboBox(this), 261);
    // The order of the items matters: DoDataExchange turns indexes into timeout and packet-size
    // values with the showlink functions.
    timeout_->addItems({QStringLiteral("1/2 Second ( faster, less reliable )"),
                        QStringLiteral("1 Second"), QStringLiteral("3 Seconds *"),
                        QStringLiteral("10 Seconds"),
                        QStringLiteral("30 Seconds ( slower, more reliable )")});
    packetSize_ = dialogs::Named(new QComboBox(this), 264);
    packetSize_->addItems({QStringLiteral("8 bytes ( slower, more reliable )"),
                           QStringLiteral("16 bytes"), QStringLiteral("32 bytes"),
                           QStringLiteral("64 bytes"), QStringLiteral("128 bytes *"),
                           QStringLiteral("256 bytes ( faster, less reliable )")});
    pacing_ = dialogs::Named(new QComboBox(this), 267);
    // For pacing, the list index itself is the stored value, 0..4.
    pacing_->addItems({QStringLiteral("0 ms ( faster, less reliable )"), QStringLiteral("50 ms"),
                       QStringLiteral("100 ms"), QStringLiteral("150 ms *"),
                       QStringLiteral("200 ms ( slower, more reliable )")});
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Serial Port Timeout"), this), 0, 0);
    grid->addWidget(timeout_, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Download Data Packet Size"), this), 1, 0);
    grid->addWidget(packetSize_, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Packet Pacing ( Delay between Packets )"), this), 2,
                    0);
    grid->addWidget(pacing_, 2, 1);

    auto* mode = new QGroupBox(QStringLiteral("Download Mode"), this);
    auto* radios = new QVBoxLayout(mode);
    nineBit_ = dialogs::MakeRadio(QStringLiteral("Brevant 9-bit"), 466, mode);
    eightBit_ = dialogs::MakeRadio(QStringLiteral("Brevant 8-bit"), 467, mode);
    radios->addWidget(nineBit_);
    radios->addWidget(eightBit_);

    QPushButton* tips = dialogs::MakeButton(QStringLiteral("Tips"), 269, this);
    connect(tips, &QPushButton::clicked, this, [this] { OnTips(); });
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(mode);
    bottom->addStretch();
    bottom->addWidget(tips, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(bottom);
    layout->addWidget(dialogs::OkCancel(*this));
}

void CAdvCommDlg::DoDataExchange(dialogs::DataExchange& dx) {
    if (!dx.IsReading()) {
        timeout_->setCurrentIndex(showlink::TimeoutIndex(settings_.m_nTimeout));
        packetSize_->setCurrentIndex(showlink::PacketSizeIndex(settings_.m_nPacketSize));
        // A stored pacing outside 0..4 shows no selection at all.
        pacing_->setCurrentIndex(
            settings_.m_nPacing >= 0 && settings_.m_nPacing <= 4 ? settings_.m_nPacing : -1);
    } else {
        settings_.m_nTimeout =
            showlink::TimeoutForIndex(timeout_->currentIndex(), settings_.m_nTimeout);
        settings_.m_nPacketSize =
            showlink::PacketSizeForIndex(packetSize_->currentIndex(), settings_.m_nPacketSize);
        // A pacing left without a selection keeps its value rather than becoming -1.
        if (pacing_->currentIndex() >= 0)
            settings_.m_nPacing = pacing_->currentIndex();
    }
    // A stored mode of 1 selects the 9-bit radio, and any other value the 8-bit one. Reading back
    // gives only 1 or 0, so after OK a stored 2 becomes 0.
    int framing = settings_.m_nBitMode == 1 ? 0 : 1; // the radios' order: 9-bit, 8-bit
    dx.Radio({nineBit_, eightBit_}, framing);
    if (dx.IsReading())
        settings_.m_nBitMode = framing == 0 ? 1 : 0;
}

void CAdvCommDlg::OnTips() {
    // Passed through AsParagraphs so that the box wraps the hard-broken lines to its own width.
    Ask(AsParagraphs(
            "If you are downloading directly to a Show Controller, the optimum selection\n"
            "is 256 byte Packet Size and 0 ms Pacing.  If you are downloading through\n"
            "a Reelvox or Tembrel, select the defaults for Packet Size and Pacing.\n\n"
            "The Timeout doesn't matter that much, and should generally be left\n"
            "at 3 seconds.\n\n"
            "If you are using a USB to Serial adapter, you most likely need to use\n"
            "the Brevant 8-bit Mode instead of Brevant 9-bit.  Before doing so, you might\n"
            "want to verify that the firmware of your Show Controller is capable of doing this.\n"
            "If not, a firmware upgrade will be required to use this feature.\n\n"
            "Troubleshooting:  If you are having problems, first try changing the method\n"
            "of communication, then try increasing the timeout, then try decreasing the\n"
            "packet size and increasing the pacing."),
        "Advanced Communication Tips", platform::MsgButtons::Ok, platform::MsgIcon::None);
}

// ---- Communication dialog ----

CCfgCommDlg::CCfgCommDlg(CommDialogRequest& request, std::function<void()> saveSettings,
                         QWidget* parent)
    : DataExchangeDialog(parent), request_(request), data_(request),
      saveSettings_(std::move(saveSettings)) {
    // request_ is changed only in DoDataExchange's read. Until then, every handler and the
    // sub-dialogs work on data_.
    placement = dialogs::CentreOnDesktop;
    setWindowTitle(QStringLiteral("Download Connection"));
    message_ =
        dialogs::Named(new QLabel(QStringLiteral("Do you want to Download Now?"), this), 367);
    message_->setWordWrap(true);

    auto* method = new QGroupBox(QStringLiteral("Method"), this);
    auto* methodRow = new QHBoxLayout(method);
    serial_ = dialogs::MakeRadio(QStringLiteral("Serial"), 369, method);
    ethernet_ = dialogs::MakeRadio(QStringLiteral("Ethernet"), 370, method);
    methodRow->addWidget(serial_);
    methodRow->addWidget(ethernet_);
    connect(serial_, &QRadioButton::clicked, this, [this] { OnMethod(0); });
    connect(ethernet_, &QRadioButton::clicked, this, [this] { OnMethod(1); });

    auto* serialBox = new QGroupBox(QStringLiteral("Serial Settings"), this);
    auto* serialGrid = new QGridLayout(serialBox);
    ports_ = dialogs::Named(new QComboBox(serialBox), 468);
    advanced_ = dialogs::MakeButton(QStringLiteral("Advanced"), 260, serialBox);
    serialGrid->addWidget(new QLabel(QStringLiteral("COM Port"), serialBox), 0, 0);
    serialGrid->addWidget(ports_, 0, 1);
    serialGrid->addWidget(advanced_, 0, 2);
    deviceLabel_ = new QLabel(serialBox);
    portDevice_ = new QComboBox(serialBox);
    portDevice_->setObjectName(QStringLiteral("serial_device"));
    portDevice_->setEditable(true);
    portDevice_->setInsertPolicy(QComboBox::NoInsert);
    portDevice_->setMinimumContentsLength(24);
    portDevice_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    portDevice_->setToolTip(QStringLiteral("The device of this COM port: choose one of the serial "
                                           "devices present or type its path"));
    // Kept while empty, so that the dialog does not jump as the device changes.
    deviceStatus_ = new DeviceStatusLine(serialBox);
    deviceStatus_->setObjectName(QStringLiteral("serial_device_status"));
    serialGrid->addWidget(deviceLabel_, 1, 0);
    serialGrid->addWidget(portDevice_, 1, 1, 1, 2);
    serialGrid->addWidget(deviceStatus_, 2, 1, 1, 2);
    serialGrid->setColumnStretch(1, 1);
    // activated comes only from a choice made by the user, so the refills in FillPorts do not call
    // OnPortChosen.
    connect(ports_, &QComboBox::activated, this, [this] { OnPortChosen(); });
    connect(portDevice_, &QComboBox::activated, this, [this] { OnPortDeviceChosen(); });
    // Enter or a loss of focus also takes a typed path. When both signals follow one choice, the
    // second call finds the path unchanged and only redraws the row.
    connect(portDevice_->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { OnPortDeviceChosen(); });
    connect(advanced_, &QPushButton::clicked, this, [this] { OnAdvanced(); });

    auto* ethernetBox = new QGroupBox(QStringLiteral("Ethernet Settings"), this);
    auto* ethernetGrid = new QGridLayout(ethernetBox);
    devices_ = dialogs::Named(new QComboBox(ethernetBox), 454);
    devices_->setMinimumContentsLength(20);
    add_ = dialogs::MakeButton(QStringLiteral("Add"), 470, ethernetBox);
    edit_ = dialogs::MakeButton(QStringLiteral("Edit"), 465, ethernetBox);
    delete_ = dialogs::MakeButton(QStringLiteral("Delete"), 466, ethernetBox);
    ethernetGrid->addWidget(new QLabel(QStringLiteral("Device"), ethernetBox), 0, 0);
    ethernetGrid->addWidget(devices_, 0, 1, 1, 3);
    ethernetGrid->addWidget(add_, 1, 1);
    ethernetGrid->addWidget(edit_, 1, 2);
    ethernetGrid->addWidget(delete_, 1, 3);
    connect(devices_, &QComboBox::activated, this, [this] { OnDeviceChosen(); });
    connect(add_, &QPushButton::clicked, this, [this] { OnAddDevice(); });
    connect(edit_, &QPushButton::clicked, this, [this] { OnEditDevice(); });
    connect(delete_, &QPushButton::clicked, this, [this] { OnDeleteDevice(); });

    verbose_ = dialogs::MakeCheck(QStringLiteral("Download Messages Verbose"), 471, this);

    QDialogButtonBox* buttons = dialogs::OkCancel(*this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setText(QStringLiteral("Download"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(message_);
    layout->addWidget(method);
    layout->addWidget(serialBox);
    layout->addWidget(ethernetBox);
    layout->addWidget(verbose_);
    layout->addWidget(buttons);
}

void CCfgCommDlg::DoDataExchange(dialogs::DataExchange& dx) {
    // The write direction fills the controls from data_ through OnInitDialog.
    if (!dx.IsReading()) {
        OnInitDialog();
        return;
    }
    dx.Check(verbose_, data_.m_bVerbose);
    // The profile holds a path on one line: a pasted text of several lines would be lost there.
    if (HasLineBreak(TypedDevice(*portDevice_))) {
        // The exchange fails with its message on the field and returns before any copying, so
        // request_ keeps its old values.
        dx.Fail(portDevice_->lineEdit(), LineBreakRefusal(DevicePort()));
        return;
    }
    // A path typed and not yet taken (OK pressed by Enter in the field).
    OnPortDeviceChosen();
    // Only these fields go back to the request. The title, message and mode flags that data_ also
    // carries are not copied.
    request_.m_nPort = data_.m_nPort;
    request_.m_nTimeout = data_.m_nTimeout;
    request_.m_nPacing = data_.m_nPacing;
    request_.m_nPacketSize = data_.m_nPacketSize;
    request_.m_nBitMode = data_.m_nBitMode;
    request_.m_nMethod = data_.m_nMethod;
    request_.m_nDevice = data_.m_nDevice;
    request_.m_devices = data_.m_devices;
    request_.m_bVerbose = data_.m_bVerbose;
    request_.m_strPortDevices = data_.m_strPortDevices;
}

void CCfgCommDlg::EnableDevices(bool on) {
    // Add is left enabled so that a first device can still be added.
    devices_->setEnabled(on);
    delete_->setEnabled(on);
    edit_->setEnabled(on);
    ethernet_->setEnabled(on);
}

void CCfgCommDlg::OnInitDialog() {
    verbose_->setChecked(data_.m_bVerbose);
    (data_.m_nMethod == 1 ? ethernet_ : serial_)->setChecked(true);

    // With no network devices the dialog is forced to serial, method 0, and no chosen device.
    if (!data_.m_devices.IsEmpty()) {
        EnableDevices(true);
        RefillDeviceCombo();
    } else {
        devices_->clear();
        EnableDevices(false);
        serial_->setChecked(true);
        data_.m_nMethod = 0;
        UpdateTitle();
        data_.m_nDevice = -1;
    }

    // The devices as the profile names them now, where the request leaves them open.
    for (std::size_t i = 0; i < data_.m_strPortDevices.size(); ++i)
        if (data_.m_strPortDevices[i].empty())
            data_.m_strPortDevices[i] = platform::SerialDevicePathForPort(int(i) + 1);
    // What the device row offers: the devices present, and those the ports name that exist (a
    // device can move from one port to another).
    deviceChoices_.clear();
    // The devices present come first, then the ports' own paths that probe and are not already
    // listed.
    for (const std::string& device : platform::ListSerialDevices())
        deviceChoices_ << ToQString(device);
    for (const std::string& device : data_.m_strPortDevices)
        if (!deviceChoices_.contains(ToQString(device)) && ProbeSerialDevice(device))
            deviceChoices_ << ToQString(device);
    // Passing -1 forces no port into the list. When no port probes and network devices exist, the
    // method switches to Ethernet.
    if (FillPorts(-1) == 0 && !data_.m_devices.IsEmpty()) {
        ethernet_->setChecked(true);
        data_.m_nMethod = 1;
    }
    ShowPortDevice();

    UpdateTitle();
    if (data_.m_bSettingsOnly)
        ok_->setText(QStringLiteral("Set"));
    else if (data_.m_bRetrieve)
        ok_->setText(QStringLiteral("Retrieve"));
    message_->setText(ToQString(data_.m_strMessage));
}

void CCfgCommDlg::UpdateTitle() {
    setWindowTitle(ToQString(data_.Title()));
}

// The entry whose name matches the device at m_nDevice is selected; with duplicate names, findText
// picks the first. When m_nDevice gives no device, the first entry is selected and m_nDevice
// becomes 0.
void CCfgCommDlg::RefillDeviceCombo() {
    devices_->clear();
    for (int i = 0; i < int(data_.m_devices.GetCount()); ++i)
        devices_->addItem(ToQString(data_.m_devices.GetAt(i)->m_strName));
    if (devices_->count() == 0)
        return;
    const CQuenlowOb* device = data_.m_devices.GetAt(data_.m_nDevice);
    const int at = device ? devices_->findText(ToQString(device->m_strName)) : -1;
    if (at >= 0) {
        devices_->setCurrentIndex(at);
    } else {
        devices_->setCurrentIndex(0);
        data_.m_nDevice = 0;
    }
}

void CCfgCommDlg::OnMethod(int method) {
    data_.m_nMethod = method;
    UpdateTitle();
}

void CCfgCommDlg::OnPortChosen() {
    const QString text = ports_->currentText();
    // "COM3" gives port 2. Text of three characters or fewer leaves the port unchanged.
    if (text.size() > 3)
        data_.m_nPort = text.mid(3).toInt() - 1;
    ShowPortDevice();
    UpdateTitle();
}

int CCfgCommDlg::DevicePort() const {
    const QString text = ports_->currentText();
    if (text.size() > 3)
        return text.mid(3).toInt() - 1;
    // With no port listed, this falls back to a stored port in 0..7, or to 0, so indexing
    // m_strPortDevices stays in range.
    return data_.m_nPort >= 0 && data_.m_nPort < kComPorts ? data_.m_nPort : 0;
}

int CCfgCommDlg::FillPorts(int keep) {
    ports_->clear();
    for (int i = 0; i < kComPorts; ++i)
        if (i == keep || ProbeSerialDevice(data_.m_strPortDevices[std::size_t(i)]))
            ports_->addItem(QStringLiteral("COM%1").arg(i + 1));
    const bool any = ports_->count() > 0;
    ports_->setEnabled(any);
    advanced_->setEnabled(any);
    serial_->setEnabled(any);
    if (!any)
        return 0;
    int at = ports_->findText(QStringLiteral("COM%1").arg((keep >= 0 ? keep : data_.m_nPort) + 1));
    // When the wanted port is not listed, the first listed port is chosen and stored: with only
    // COM2 and COM5 listed and m_nPort at 0, m_nPort becomes 1.
    if (at < 0) {
        at = 0;
        data_.m_nPort = ports_->itemText(0).mid(3).toInt() - 1;
    }
    ports_->setCurrentIndex(at);
    return ports_->count();
}

void CCfgCommDlg::ShowPortDevice() {
    const int port = DevicePort();
    const std::string& path = data_.m_strPortDevices[std::size_t(port)];
    deviceLabel_->setText(QStringLiteral("COM%1 Device").arg(port + 1));
    // While this is set, OnPortDeviceChosen ignores the signals raised by the refill.
    filling_ = true;
    portDevice_->clear();
    portDevice_->addItems(deviceChoices_);
    // A path that is not among the choices selects nothing (-1); the following setEditText still
    // shows it.
    portDevice_->setCurrentIndex(portDevice_->findText(ToQString(path)));
    portDevice_->setEditText(ToQString(path));
    // The list shows whole names, however long the stable ones are, within the screen.
    int listWidth = portDevice_->view()->sizeHintForColumn(0) + 24;
    if (const QScreen* shown = screen())
        listWidth = std::min(listWidth, shown->availableGeometry().width());
    portDevice_->view()->setMinimumWidth(listWidth);
    filling_ = false;
    const std::string failure = SerialDeviceFailure(path);
    // The failure is the path and the system's reason.
    const std::string prefix = path + ": ";
    // A failure that starts with "path: " is split into its path and reason. Any other text shows
    // as the reason alone, and an empty failure clears the line.
    if (failure.compare(0, prefix.size(), prefix) == 0)
        deviceStatus_->SetStatus(ToQString(path), ToQString(failure.substr(prefix.size())));
    else
        deviceStatus_->SetStatus(QString(), ToQString(failure));
}

void CCfgCommDlg::OnPortDeviceChosen() {
    if (filling_)
        return;
    const int port = DevicePort();
    const QString typed = TypedDevice(*portDevice_);
    // Not taken: the row keeps the text to be mended and says what is wrong; Set refuses it.
    if (HasLineBreak(typed)) {
        deviceStatus_->SetStatus(QString(), QStringLiteral("The path holds a line break: a device "
                                                           "path is one line."));
        return;
    }
    std::string path = FromQString(typed);
    // A bare name is taken from /dev, as the system names its devices.
    if (!path.empty() && path.front() != '/')
        path = "/dev/" + path;
    std::string& device = data_.m_strPortDevices[std::size_t(port)];
    // An empty field or the same path stores nothing; the redraw puts the stored path back into
    // the field.
    if (path.empty() || path == device) {
        ShowPortDevice();
        return;
    }
    device = path;
    // The port stays listed while its device is chosen, even one that is missing (the row says
    // why), and others appear or go as their devices do.
    data_.m_nPort = port;
    FillPorts(port);
    ShowPortDevice();
    UpdateTitle();
}

void CCfgCommDlg::OnDeviceChosen() {
    // Chosen by name, so with duplicates the last one is taken, and -1 when no name matches.
    data_.m_nDevice = DeviceIndexByName(data_.m_devices, FromQString(devices_->currentText()));
    UpdateTitle();
}

void CCfgCommDlg::OnAdvanced() {
    // The advanced dialog edits data_ directly, so its changes reach the request only if this
    // dialog's OK then passes.
    CAdvCommDlg dialog(data_, this);
    dialog.Run();
}

bool CCfgCommDlg::RunDeviceDialog(CQuenlowOb& device) {
    CCommQuenlowDlg dialog(device, this);
    return dialog.Run() == QDialog::Accepted;
}

// The same device is shown again on No, with what was typed. A clash is judged against the names
// in the combo box.
void CCfgCommDlg::OnAddDevice() {
    CQuenlowOb device;
    for (;;) {
        if (!RunDeviceDialog(device))
            return;
        // A name not yet in the list ends the loop at once.
        if (devices_->findText(ToQString(device.m_strName)) < 0)
            break;
        const platform::MsgResult answer = AskOverwrite();
        if (answer == platform::MsgResult::Cancel)
            return;
        if (answer == platform::MsgResult::Yes) {
            // Yes removes the last device of that name and then appends the new one, which becomes
            // the chosen device.
            const int existing = DeviceIndexByName(data_.m_devices, device.m_strName);
            if (existing >= 0)
                data_.m_devices.RemoveAt(existing);
            break;
        }
        // No: the device dialog again, with what was typed.
    }
    data_.m_devices.AddTail(device);
    data_.m_nDevice = int(data_.m_devices.GetCount()) - 1;
    RefillDeviceCombo();
    EnableDevices(true);
    UpdateTitle();
}

// The dialog works on a copy, so Cancel leaves the list untouched.
void CCfgCommDlg::OnEditDevice() {
    int index = DeviceIndexByName(data_.m_devices, FromQString(devices_->currentText()));
    CQuenlowOb* device = data_.m_devices.GetAt(index);
    if (!device)
        return;
    CQuenlowOb edited = *device;
    for (;;) {
        if (!RunDeviceDialog(edited))
            return;
        // Names stay unique: a name another device holds gets Add's question.
        const int other = DeviceIndexByName(data_.m_devices, edited.m_strName);
        if (other < 0 || other == index)
            break;
        const platform::MsgResult answer = AskOverwrite();
        if (answer == platform::MsgResult::Cancel)
            return;
        if (answer == platform::MsgResult::Yes) {
            data_.m_devices.RemoveAt(other);
            // Removing a device before the edited one shifts it down: editing index 3 into the
            // name held at index 1 leaves the edited device at index 2.
            if (other < index)
                --index;
            break;
        }
        // No: the device dialog again, with what was typed.
    }
    *data_.m_devices.GetAt(index) = edited;
    // Only an accepted edit runs this callback, and it runs before this dialog closes; Add and
    // Delete do not call it.
    if (saveSettings_)
        saveSettings_();
    // The combo box shows the edited name, so that choosing and deleting by name still work.
    data_.m_nDevice = index;
    RefillDeviceCombo();
    UpdateTitle();
}

void CCfgCommDlg::OnDeleteDevice() {
    const int position = devices_->currentIndex();
    const std::string name = FromQString(devices_->currentText());
    if (position < 0)
        return;
    // Every device with the shown name is removed. Counting down keeps each RemoveAt from shifting
    // entries that are still to be checked.
    for (int i = int(data_.m_devices.GetCount()) - 1; i >= 0; --i)
        if (data_.m_devices.GetAt(i)->m_strName == name)
            data_.m_devices.RemoveAt(i);
    RefillDeviceCombo();
    if (data_.m_devices.IsEmpty()) {
        EnableDevices(false);
        serial_->setChecked(true);
        data_.m_nMethod = 0;
        data_.m_nDevice = -1;
    } else {
        // The selection stays at the same position, or moves to the last entry when the deleted
        // one was last.
        const int at = position < devices_->count() ? position : devices_->count() - 1;
        devices_->setCurrentIndex(at);
        // The chosen device is the one shown.
        data_.m_nDevice = DeviceIndexByName(data_.m_devices, FromQString(devices_->itemText(at)));
    }
    UpdateTitle();
}

// Returns true only when the dialog is accepted, and only then does `request` hold the choices
// made.
bool RunCommDialog(CommDialogRequest& request, QWidget* parent,
                   std::function<void()> saveSettings) {
    CCfgCommDlg dialog(request, std::move(saveSettings), parent);
    return dialog.Run() == QDialog::Accepted;
}

} // namespace comm
