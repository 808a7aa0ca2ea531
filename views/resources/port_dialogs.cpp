/*
 * Builds the serial and SCSI port dialogs and the product wizard for a script document. Each port
 * dialog lists loaded protocols matching the port's interface, adds "None", selects the port's
 * protocol and then fills the dependent lists. A filling_ flag makes OnProtocolChanged ignore
 * programmatic changes to the protocol list. On OK, the chosen values are checked against the
 * protocol's own lists and written into the document's product port, keeping a "->" reference
 * while its protocol stays chosen. The wizard lists other open scripts as references and can open
 * one more.
 */
#include "views/resources/port_dialogs.h"

#include "compiler/config_compile.h"
#include "controls/dialogkit/dialog_kit.h"
#include "platform/document.h"
#include "platform/paths.h"
#include "platform/qt/qt_ui_services.h"
#include "script/dialog_requests.h"
#include "script/doc_list.h"
#include "script/product.h"
#include "script/protocol_list.h"
#include "script/text_utils.h"
#include "script/vl_doc.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

using platform::qt::FromQString;
using platform::qt::ToQString;

namespace {

// Always offered in each protocol list, and kept as the protocol whenever the port's name does not
// resolve.
constexpr const char* kNone = "None";
// A protocol with this display name is never offered on a port.
constexpr const char* kEventProtocol = "Brevant_Events";
constexpr const char* kFieldsMessage = "All protocol fields must be filled";
constexpr const char* kFieldsCaption = "Edit Port Protocol Configuration";

// Shows an exclamation box with the given caption; the button pressed is not read.
void Box(const std::string& text, const char* caption) {
    platform::MessageBoxRequest request;
    request.text = text;
    request.caption = caption;
    request.icon = platform::MsgIcon::Exclamation;
    platform::Ui().MessageBox(request);
}

// A sorted list box orders its entries without regard to case.
void AddSorted(QComboBox* box, const std::string& text) {
    const QString item = ToQString(text);
    int at = 0;
    // Linear insertion keeps the list in case-insensitive order, and equal items go after existing
    // ones. For example, inserting "beta" into "alpha","Beta" passes both entries and lands at
    // index 2.
    while (at < box->count() && box->itemText(at).compare(item, Qt::CaseInsensitive) <= 0)
        ++at;
    box->insertItem(at, item);
}

// Selects the first entry that begins with `text` (no case); -1 when none does.
int SelectStarting(QComboBox* box, const std::string& text) {
    const QString start = ToQString(text);
    // Only the first match is selected. On no match the selection is cleared, so the list shows
    // nothing chosen.
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i).startsWith(start, Qt::CaseInsensitive)) {
            box->setCurrentIndex(i);
            return i;
        }
    box->setCurrentIndex(-1);
    return -1;
}

// No checks: the document must have a product and `port` must be within its port array.
CProductPort& PortOf(CVLDoc& doc, int port) {
    return doc.m_pProduct->m_Ports[std::size_t(port)];
}

// The protocols offered are those Velmora read when it started: one saved since is not among
// them, which the dialog says under the lists.
QLabel* ProtocolsReadAtStartNote(QWidget* parent) {
    auto* note = new QLabel(QString::fromLatin1(kProtocolsReadAtStart), parent);
    note->setWordWrap(true);
    return note;
}

QComboBox* MakeList(int id, QWidget* parent) {
    auto* box = dialogs::Named(new QComboBox(parent), id);
    box->setMinimumWidth(200);
    return box;
}

// The protocol the port names (a "->" reference by its part after the last '>').
CProtocol* FindProtocolNamed(const CVLDoc& doc, const std::string& name) {
    CProtocol* found = nullptr;
    // Null when the protocol list reports no match for the name.
    if (!doc.Services().Protocols().FindProtocol(name, found, false))
        return nullptr;
    return found;
}

// Selects the port's own protocol in `list`; a "->" reference is remembered so that it is
// stored again while its protocol stays the one chosen.
void SelectPortProtocol(const CVLDoc& doc, const std::string& named, QComboBox* list,
                        std::string& protocol, std::string& reference, std::string& referenced) {
    if (CProtocol* found = FindProtocolNamed(doc, named)) {
        protocol = found->GetDisplayName();
        if (HasArrow(named)) {
            reference = named;
            referenced = protocol;
        }
    } else {
        // An unresolved name shows "None". A resolved name missing from this list (one filtered
        // out) makes findText return -1 and leaves no selection.
        protocol = kNone;
    }
    list->setCurrentIndex(list->findText(ToQString(protocol)));
}

// A port with a fixed protocol puts the list back to it; true when it did.
bool RefuseFixedProtocol(CVLDoc& doc, int port, QComboBox* list, const std::string& protocol,
                         bool& filling) {
    if (!PortOf(doc, port).m_nFixedProtocol)
        return false;
    Box("The Protocol cannot be changed on this port", "Edit Port Configuration");
    // filling is raised around the reset so the change signal this causes is ignored by
    // OnProtocolChanged. The list returns to the last accepted protocol.
    filling = true;
    list->setCurrentIndex(list->findText(ToQString(protocol)));
    filling = false;
    return true;
}

// A port linked to another script keeps its link while its protocol stays the one chosen.
std::string StoredProtocol(const std::string& protocol, const std::string& reference,
                           const std::string& referenced) {
    // Example: reference "Other->P" with referenced "P". Choosing "P" stores "Other->P", while
    // choosing "Q" stores "Q".
    return !reference.empty() && protocol == referenced ? reference : protocol;
}

} // namespace

std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // The loop runs while start <= size so the item after the last comma is read. Empty items are
    // dropped: "a,,b," gives "a","b", and "" gives nothing.
    while (start <= list.size()) {
        std::size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        std::string item = NormalizeName(std::string_view(list).substr(start, end - start), false);
        if (!item.empty())
            items.push_back(item);
        start = end + 1;
    }
    return items;
}

const CProductPort* ProductPortDefinition(const CVLDoc& doc, int port) {
    if (!doc.m_pProduct || port < 0 || port >= CProduct::kMaxPorts)
        return nullptr;
    CProdList& products = doc.Services().Products();
    std::optional<CProdList::Position> position = doc.m_posProduct;
    // The cached position is trusted only while it is within the list. Otherwise the product is
    // looked up by name, and null is returned if it is absent.
    if (!position || *position >= products.GetCount())
        position = products.FindByName(doc.m_pProduct->m_strName);
    if (!position)
        return nullptr;
    return &products.GetAt(*position).m_Ports[std::size_t(port)];
}

std::string ScriptReference(const CVLDoc& doc) {
    // Without a product the reference is the title followed by "->" and nothing, before
    // normalization.
    const std::string remote = doc.m_pProduct ? doc.m_pProduct->m_strRemoteProtocol : "";
    return NormalizeName(doc.GetTitle() + "->" + remote, true);
}

// ---- Serial ----

CEditSerialConfigDlg::CEditSerialConfigDlg(CVLDoc& doc, int port, QWidget* parent)
    : QDialog(parent), doc_(doc), port_(port) {
    setWindowTitle(QStringLiteral("Edit Serial Port Configuration"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Protocol"), this), 0, 0);
    protocolList_ = MakeList(146, this);
    grid->addWidget(protocolList_, 0, 1);
    // Each row pairs a label id with a list id. The order baud, data bits, stop bits, parity
    // matches the index used by lists, own, settings_ and values_ throughout.
    const struct {
        const char* text;
        int label, id;
    } rows[4] = {{"Baud Rate", 244, 239},
                 {"Data Bits", 245, 141},
                 {"Stop Bits", 246, 142},
                 {"Parity", 247, 144}};
    for (int i = 0; i < 4; ++i) {
        labels_.push_back(
            dialogs::Named(new QLabel(QString::fromLatin1(rows[i].text), this), rows[i].label));
        settings_.push_back(MakeList(rows[i].id, this));
        grid->addWidget(labels_.back(), i + 1, 0);
        grid->addWidget(settings_.back(), i + 1, 1);
    }
    grid->addWidget(ProtocolsReadAtStartNote(this), 5, 0, 1, 2);
    grid->addWidget(dialogs::OkCancel(*this), 6, 0, 1, 2);

    const CProductPort& current = PortOf(doc_, port_);
    const CProductPort* allowed = ProductPortDefinition(doc_, port_);
    // These become empty strings when no product definition is found.
    const std::string lists[4] = {
        allowed ? allowed->m_strBaudRates : "", allowed ? allowed->m_strDataBitsList : "",
        allowed ? allowed->m_strStopBitsList : "", allowed ? allowed->m_strParityList : ""};
    filling_ = true;
    for (const auto& protocol : doc_.Services().Protocols()) {
        const std::string name = protocol->GetDisplayName();
        // Protocols with kEventProtocol's name, a different interface or a location other than
        // "local" are skipped.
        if (name == kEventProtocol ||
            !platform::EqualsNoCase(protocol->m_strInterface, current.m_strInterface) ||
            !platform::EqualsNoCase(protocol->m_strLocation, "local"))
            continue;
        const std::string* own[4] = {&protocol->m_strBaudRate, &protocol->m_strDataBits,
                                     &protocol->m_strStopBits, &protocol->m_strParity};
        bool eligible = true;
        // Each of the four settings must share at least one value with the port's allowed list,
        // and checking stops at the first setting that fails. A setting with an empty list can
        // never pass, since any_of over nothing is false.
        for (int i = 0; i < 4 && eligible; ++i) {
            const auto values = SplitList(*own[i]);
            eligible = std::any_of(values.begin(), values.end(), [&](const std::string& v) {
                return ListContainsName(lists[i], v);
            });
        }
        if (eligible)
            AddSorted(protocolList_, name);
    }
    AddSorted(protocolList_, kNone);
    SelectPortProtocol(doc_, current.m_strProtocol, protocolList_, protocol_, reference_,
                       referenced_);
    filling_ = false;
    // These are the port's stored values. FillSettings tries to select them and may replace one
    // with a protocol's single value.
    values_ = {current.m_strBaudRate, current.m_strDataBits, current.m_strStopBits,
               current.m_strParity};
    FillSettings();
    // The signal is connected only after the initial selection, so that selection never reaches
    // OnProtocolChanged.
    connect(protocolList_, &QComboBox::currentIndexChanged, this, [this] { OnProtocolChanged(); });
    dialogs::CentreOnDesktop(*this);
}

CProtocol* CEditSerialConfigDlg::FindChosen() const {
    return FindProtocolNamed(doc_, protocol_);
}

void CEditSerialConfigDlg::FillSettings() {
    for (int i = 0; i < 4; ++i) {
        // Every control is re-enabled first, so a state disabled by an earlier protocol does not
        // carry over.
        settings_[std::size_t(i)]->setEnabled(true);
        labels_[std::size_t(i)]->setEnabled(true);
    }
    CProtocol* protocol = FindChosen();
    const CProductPort& port = PortOf(doc_, port_);
    // With no resolved protocol, or a non-Serial interface, the four settings stay disabled. An
    // unresolved name is reset to "None".
    if (!protocol || !platform::EqualsNoCase(port.m_strInterface, "Serial")) {
        if (!protocol)
            protocol_ = kNone;
        for (int i = 0; i < 4; ++i) {
            settings_[std::size_t(i)]->setEnabled(false);
            labels_[std::size_t(i)]->setEnabled(false);
        }
        return;
    }
    const CProductPort* allowed = ProductPortDefinition(doc_, port_);
    const std::string lists[4] = {
        allowed ? allowed->m_strBaudRates : "", allowed ? allowed->m_strDataBitsList : "",
        allowed ? allowed->m_strStopBitsList : "", allowed ? allowed->m_strParityList : ""};
    const std::string* own[4] = {&protocol->m_strBaudRate, &protocol->m_strDataBits,
                                 &protocol->m_strStopBits, &protocol->m_strParity};
    // allowed_ starts true, and each setting left with no offered or permitted value clears it.
    allowed_ = true;
    filling_ = true;
    for (int i = 0; i < 4; ++i) {
        QComboBox* box = settings_[std::size_t(i)];
        box->clear();
        const auto values = SplitList(*own[i]);
        for (const std::string& value : values)
            if (ListContainsName(lists[i], value))
                AddSorted(box, value);
        if (box->count() == 0 || values.empty())
            allowed_ = false;
        std::string& current = values_[std::size_t(i)];
        // The stored value is kept if an entry starts with it. Otherwise, if the protocol offers
        // exactly one value and every setting so far was allowed, that value is selected and
        // recorded. Example: current "19200" with protocol baud "9600" becomes "9600".
        if (SelectStarting(box, current) < 0 && values.size() == 1 && allowed_ &&
            box->count() > 0) {
            box->setCurrentIndex(0);
            current = FromQString(box->itemText(0));
        }
    }
    filling_ = false;
    // The warning comes after all four settings are filled, so it appears at most once.
    if (!allowed_)
        Box("This protocol is not allowed on this port.  Please select another one.",
            "Protocol Wizard");
}

void CEditSerialConfigDlg::OnProtocolChanged() {
    if (filling_ || RefuseFixedProtocol(doc_, port_, protocolList_, protocol_, filling_))
        return;
    // protocol_ changes only after the filling and fixed-protocol checks have passed.
    protocol_ = FromQString(protocolList_->currentText());
    FillSettings();
}

void CEditSerialConfigDlg::accept() {
    CProductPort& port = PortOf(doc_, port_);
    if (CProtocol* protocol = FindChosen()) {
        const std::string* own[4] = {&protocol->m_strBaudRate, &protocol->m_strDataBits,
                                     &protocol->m_strStopBits, &protocol->m_strParity};
        bool bad = false;
        // Each selection is checked against the protocol's own list. Valid values go into values_
        // even when another setting fails.
        for (int i = 0; i < 4; ++i) {
            QComboBox* box = settings_[std::size_t(i)];
            const std::string chosen = FromQString(box->currentText());
            if (box->currentIndex() < 0 || !ListContainsName(*own[i], chosen))
                bad = true;
            else
                values_[std::size_t(i)] = chosen;
        }
        // Failures block OK only on a Serial interface. Elsewhere the values held in values_ are
        // stored as they are.
        if (bad && platform::EqualsNoCase(port.m_strInterface, "Serial")) {
            Box(kFieldsMessage, kFieldsCaption);
            return;
        }
    }
    // The port is written only here, after validation. Cancel leaves it untouched.
    port.m_strProtocol = StoredProtocol(protocol_, reference_, referenced_);
    port.m_strBaudRate = values_[0];
    port.m_strDataBits = values_[1];
    port.m_strStopBits = values_[2];
    port.m_strParity = values_[3];
    QDialog::accept();
}

// ---- SCSI ----

CEditScsiConfigDlg::CEditScsiConfigDlg(CVLDoc& doc, int port, QWidget* parent)
    : QDialog(parent), doc_(doc), port_(port) {
    setWindowTitle(QStringLiteral("Edit SCSI Port Configuration"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Protocol"), this), 0, 0);
    protocolList_ = MakeList(146, this);
    grid->addWidget(protocolList_, 0, 1);
    grid->addWidget(dialogs::Named(new QLabel(QStringLiteral("SCSI Address"), this), 244), 1, 0);
    addressList_ = MakeList(253, this);
    grid->addWidget(addressList_, 1, 1);
    grid->addWidget(ProtocolsReadAtStartNote(this), 2, 0, 1, 2);
    grid->addWidget(dialogs::OkCancel(*this), 3, 0, 1, 2);

    const CProductPort& current = PortOf(doc_, port_);
    filling_ = true;
    for (const auto& protocol : doc_.Services().Protocols()) {
        const std::string name = protocol->GetDisplayName();
        // Unlike the serial list, every protocol with the matching interface is offered, with no
        // location or setting filter.
        if (name != kEventProtocol &&
            platform::EqualsNoCase(protocol->m_strInterface, current.m_strInterface))
            AddSorted(protocolList_, name);
    }
    AddSorted(protocolList_, kNone);
    SelectPortProtocol(doc_, current.m_strProtocol, protocolList_, protocol_, reference_,
                       referenced_);
    filling_ = false;
    address_ = current.m_strScsiAddress;
    FillAddresses();
    connect(protocolList_, &QComboBox::currentIndexChanged, this, [this] { OnProtocolChanged(); });
    dialogs::CentreOnDesktop(*this);
}

CProtocol* CEditScsiConfigDlg::FindChosen() const {
    return FindProtocolNamed(doc_, protocol_);
}

void CEditScsiConfigDlg::FillAddresses() {
    addressList_->setEnabled(true);
    // "None", or an unresolved name, disables the address list and keeps address_ unchanged for
    // storage.
    CProtocol* protocol = FindChosen();
    if (!protocol) {
        protocol_ = kNone;
        addressList_->setEnabled(false);
        return;
    }
    filling_ = true;
    addressList_->clear();
    const auto values = SplitList(protocol->m_strAddress);
    for (const std::string& value : values)
        AddSorted(addressList_, value);
    // MatchFixedString compares case-insensitively, so a stored "id3" still selects "ID3".
    const int at = addressList_->findText(ToQString(address_), Qt::MatchFixedString);
    // The previous address is kept if still offered. Otherwise a lone address is chosen
    // automatically, and with several addresses nothing is chosen.
    if (at >= 0)
        addressList_->setCurrentIndex(at);
    else if (values.size() == 1)
        addressList_->setCurrentIndex(0);
    else
        addressList_->setCurrentIndex(-1);
    filling_ = false;
}

void CEditScsiConfigDlg::OnProtocolChanged() {
    if (filling_ || RefuseFixedProtocol(doc_, port_, protocolList_, protocol_, filling_))
        return;
    protocol_ = FromQString(protocolList_->currentText());
    FillAddresses();
}

void CEditScsiConfigDlg::accept() {
    CProductPort& port = PortOf(doc_, port_);
    if (CProtocol* protocol = FindChosen()) {
        const std::string chosen = FromQString(addressList_->currentText());
        // Any resolved protocol without a valid address blocks OK, whatever the port's interface.
        if (addressList_->currentIndex() < 0 || !ListContainsName(protocol->m_strAddress, chosen)) {
            Box(kFieldsMessage, kFieldsCaption);
            return;
        }
        address_ = chosen;
    }
    port.m_strProtocol = StoredProtocol(protocol_, reference_, referenced_);
    port.m_strScsiAddress = address_;
    QDialog::accept();
}

// ---- Product wizard ----

CProductWizDlg::CProductWizDlg(ProductWizRequest& request, QWidget* parent)
    : QDialog(parent), request_(request) {
    setWindowTitle(QStringLiteral("QOR Product Wizard"));
    auto* layout = new QVBoxLayout(this);
    label_ = dialogs::Named(
        new QLabel(QStringLiteral("Other Scripts currently loaded in Velmora"), this), 356);
    layout->addWidget(label_);
    list_ = dialogs::Named(new QListWidget(this), 354);
    list_->setSortingEnabled(true);
    layout->addWidget(list_);
    auto* group =
        new QGroupBox(QStringLiteral("Open another Script, not currently loaded in Velmora"), this);
    auto* groupLayout = new QVBoxLayout(group);
    auto* browse = dialogs::MakeButton(QStringLiteral("Browse"), 355, group);
    groupLayout->addWidget(browse);
    layout->addWidget(group);
    layout->addWidget(dialogs::OkCancel(*this));
    // The list is filled before the signals are connected, so the initial preselection does not
    // rewrite request_.protocol.
    FillList();
    connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelectionChanged(); });
    // A double-click goes through accept, which re-reads the selection.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    connect(browse, &QPushButton::clicked, this, [this] { Browse(); });
    dialogs::CentreOnDesktop(*this);
}

void CProductWizDlg::FillList() {
    list_->clear();
    if (request_.document) {
        const CDocList& scripts = request_.document->Services().OpenDocuments();
        for (std::size_t i = 0; i < scripts.GetCount(); ++i) {
            const CVLDoc* other = scripts.GetAt(i);
            // Null entries and the requesting script itself are left out.
            if (other && other != request_.document)
                list_->addItem(ToQString(ScriptReference(*other)));
        }
    }
    // The first entry starting with the request's normalized protocol is preselected; otherwise
    // nothing is selected.
    const QString start = ToQString(NormalizeName(request_.protocol, true));
    list_->setCurrentRow(-1);
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->text().startsWith(start, Qt::CaseInsensitive)) {
            list_->setCurrentRow(i);
            break;
        }
    // An empty list and its label are disabled, leaving Browse as the way to pick a script.
    const bool any = list_->count() > 0;
    label_->setEnabled(any);
    list_->setEnabled(any);
}

void CProductWizDlg::OnSelectionChanged() {
    QListWidgetItem* item = list_->currentItem();
    if (!item || !request_.document)
        return;
    // The entry's text before its last arrow is the script's title. The protocol is rebuilt from
    // that script's current reference.
    const std::string title = TextBeforeLastArrow(FromQString(item->text()));
    if (const CVLDoc* script =
            request_.document->Services().OpenDocuments().FindScriptByName(title))
        request_.protocol = ScriptReference(*script);
}

void CProductWizDlg::accept() {
    // With no selection the dialog stays open.
    if (!list_->currentItem()) {
        Box("Please select a Script or click Cancel", "QOR Product Wizard");
        return;
    }
    // The request is recomputed from the current selection even if no change signal fired.
    OnSelectionChanged();
    QDialog::accept();
}

void CProductWizDlg::Browse() {
    if (!request_.document)
        return;
    CFileOpenDlg open;
    open.title = "Open File";
    open.filterName = "Velmora files (*.ksf)";
    open.filterMask = "*.ksf";
    // Nothing happens when the open dialog is cancelled or returns an empty path.
    if (!platform::Ui().RunDialog(open) || open.path.empty())
        return;
    request_.document->Services().OpenScript(open.path);
    if (request_.returnTo)
        request_.returnTo->ActivateFrame();
    // The list is refilled after opening so the newly loaded script can appear in it.
    FillList();
}
