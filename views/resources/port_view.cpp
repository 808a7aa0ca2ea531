/*
 * Shows each port of the script's product copy as one row of a four-column grid (name, protocol,
 * error sequence, comment) and writes edits straight back into that port. Typed texts,
 * find-and-replace texts and Delete all pass through MyPortCel, which refuses fixed fields and
 * texts the port line cannot hold, stores the rest in their writable form and has the view mark
 * the script changed. The popup, opened by a right click or by Enter on the protocol column, runs
 * the protocol wizard (the serial or SCSI dialog, chosen by the port's interface) or the product
 * wizard. The product wizard points the protocol at another script's reference. After a dialog
 * changes a port, the grid is refilled from the product and the protocol's commands are loaded.
 */
#include "views/resources/port_view.h"

#include "controls/grid/cel_parts.h"
#include "platform/paths.h"
#include "platform/qt/colors.h"
#include "platform/qt/placement.h"
#include "platform/qt/virtual_keys.h"
#include "script/product.h"
#include "script/protocol_list.h"
#include "script/text_utils.h"
#include "script/writable_text.h"
#include "views/resources/port_dialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cstdio>

namespace {

// Indexed by column 0 to 3, in the same order as FieldOf, so heading, tip and field of a column
// always agree.
constexpr const char* kHeadings[4] = {"Port Name", "Protocol", "Error Seq", "Port Comment"};
constexpr const char* kTips[4] = {
    "Use this name in the data column of sequence events",
    ("Protocol used for 2-way communication. Use 'custom' to send using Msgout. Right click for "
     "wizards"),
    "Name of sequence to start if incorrect response", "Documentation"};
constexpr const char* kEditCaption = "Edit Port Configuration";

void Box(const std::string& text) {
    platform::MessageBoxRequest request;
    request.text = text;
    request.caption = kEditCaption;
    platform::Ui().MessageBox(request);
}

// The interface name is compared without regard to case, so "scsi" and "SCSI" both count.
bool IsScsi(const CProductPort& port) {
    return platform::EqualsNoCase(port.m_strInterface, "SCSI");
}

// Any column other than 0, 1 or 2, including a negative one, lands on the comment, so callers that
// must not write the comment check the range first.
std::string& FieldOf(CProductPort& port, int column) {
    switch (column) {
    case 0:
        return port.m_strName;
    case 1:
        return port.m_strProtocol;
    case 2:
        return port.m_strErrorSequence;
    default:
        return port.m_strComment;
    }
}

// A character the port line of the script file could not hold in the column's field.
std::string SeparatorRefusal(int column, const std::string& text) {
    // The comment column is judged by comment rules and every other column by port-field rules;
    // the clamp keeps the name lookup inside the four entries for any column number.
    static constexpr const char* kNames[] = {"The Name", "The Protocol", "The Error Seq",
                                             "The Comment"};
    return UnwritableTextMessage(column == 3 ? FileText::Comment : FileText::PortField, text,
                                 kNames[std::clamp(column, 0, 3)]);
}

// The text as the port line holds it.
void MakeCellWritable(int column, std::string& text) {
    MakeTextWritable(column == 3 ? FileText::Comment : FileText::PortField, text);
}

} // namespace

// ---- MyPortCel ----

MyPortCel::MyPortCel(CPortView& view) : EditedCel(view), view_(view) {}

// The item ids are the ones OnUpdatePopupCommand and OnCommand switch on; the column, row and
// section are not used, so the menu is the same on every cell.
GVPMenuPtr MyPortCel::BuildPopupMenu(int, int, int) {
    auto menu = std::make_shared<GVPMenu>();
    menu->Item(QStringLiteral("Protocol Wizard"), kProtocolWizard)
        .Item(QStringLiteral("QOR Product Wizard"), kProductWizard)
        .Separator()
        .Item(QStringLiteral("Help"), kHelp)
        .Item(QStringLiteral("Properties"), kProperties);
    return menu;
}

// The checks tell which wizard fits the current protocol: a protocol holding an arrow, that is a
// reference to another script, checks the product wizard, otherwise the protocol wizard is
// checked. The product wizard is greyed only for a SCSI port; Help and Properties are always
// greyed.
bool MyPortCel::OnUpdatePopupCommand(unsigned id, platform::qt::CommandUi& ui) {
    const CProductPort* port = view_.Port(GetActiveRow());
    const bool arrow = port && HasArrow(port->m_strProtocol);
    switch (id) {
    case kProtocolWizard:
        ui.Enable(true);
        ui.SetCheck(arrow ? 0 : 1);
        return true;
    case kProductWizard:
        ui.Enable(!(port && IsScsi(*port)));
        ui.SetCheck(arrow ? 1 : 0);
        return true;
    case kHelp:
    case kProperties:
        ui.Enable(false);
        return true;
    default:
        return false;
    }
}

void MyPortCel::OnCommand(int id) {
    if (id == int(kProtocolWizard))
        view_.RunProtocolWizard();
    else if (id == int(kProductWizard))
        view_.RunProductWizard();
}

void MyPortCel::NotifyCellRightClick(int column, int row, int down, const QRect&,
                                     const QPoint& point, int) {
    // Only the press opens the popup, and only over a cell: a heading gives a negative column or
    // row.
    if (down && column >= 0 && row >= 0)
        TrackGridPopup(column, row, 1, CellArea()->mapToGlobal(point));
}

// Returns false with no message for a row without a port, so Delete does nothing there.
bool MyPortCel::MayClear(int c, int r) {
    CProductPort* port = view_.Port(r);
    if (!port)
        return false;
    // Emptying is a change like any other: fixed fields refuse it as they refuse an edit.
    if (c == 0 && port->m_nFixedName) {
        Box("The Name cannot be changed on this port");
        return false;
    }
    if (c == 1 && port->m_nFixedProtocol) {
        Box("The Protocol cannot be changed on this port");
        return false;
    }
    return true;
}

bool MyPortCel::ClearField(int c, int r) {
    CProductPort* port = view_.Port(r);
    if (!port)
        return false;
    FieldOf(*port, c).clear();
    return true;
}

// Enter walks the row: from Name or Error Seq it edits the next column; on Protocol it offers the
// wizards first; on Comment it goes to the next row's Name, or edits Comment again on the last
// row.
void MyPortCel::OnTableKey(int key, int c, int r, int n) {
    using namespace platform::qt;
    switch (key) {
    case VK_RETURN:
        if (c == 0 || c == 2) {
            MoveActiveCell(c + 1, r);
            EditActiveCell();
        } else if (c == 1) {
            // The middle of the screen the port's window is on.
            const QScreen* screen = platform::qt::ScreenOf(*this);
            // Without a known screen, an 800 by 600 area stands in for it.
            const QRect desktop = screen ? screen->geometry() : QRect(0, 0, 800, 600);
            const GVPMenuPtr menu = BuildPopupMenu(c, r, 1);
            // The first item, the protocol wizard, becomes the default, so a second Enter picks
            // it.
            menu->items.front().isDefault = true;
            const int items = int(menu->items.size());
            TrackGridPopup(c, r, 1,
                           QPoint(desktop.center().x() - 50, desktop.center().y() - 10 * items));
            MoveActiveCell(2, r);
            EditActiveCell();
        } else {
            if (r < n - 1)
                MoveActiveCell(0, r + 1);
            EditActiveCell();
        }
        break;
    case VK_ESCAPE:
        view_.CloseFrameSoon();
        break;
    default:
        break;
    }
}

// Always answers true, so the editor closes whatever happened; a cancelled edit stores nothing,
// and a refused text is said in a box and then swapped for the port's current value.
bool MyPortCel::AllowEditFinish(int column, int row, CELEdit*, std::string& text, bool cancelled) {
    if (cancelled)
        return true;
    CProductPort* port = view_.Port(row);
    if (!port)
        return true;
    // A refused text gives way to the port's value at once, so the cell never shows what the
    // port does not hold.
    if (const std::string refusal = StoreText(column, row, text); !refusal.empty()) {
        Box(refusal);
        text = FieldOf(*port, column);
    }
    view_.MarkChanged();
    return true;
}

// The fixed-field checks come before the character check, so a fixed field gives its own refusal
// whatever the text holds. MakeCellWritable changes `text` in place, so the caller's cell shows
// exactly what the port stores, and a new protocol has its commands loaded at once.
std::string MyPortCel::StoreText(int column, int row, std::string& text) {
    CProductPort* port = view_.Port(row);
    if (!port || column < 0 || column > 3)
        return {};
    if (column == 0 && port->m_nFixedName)
        return "The Name cannot be changed on this port";
    if (column == 1 && port->m_nFixedProtocol)
        return "The Protocol cannot be changed on this port";
    if (std::string refusal = SeparatorRefusal(column, text); !refusal.empty())
        return refusal;
    MakeCellWritable(column, text);
    FieldOf(*port, column) = text;
    if (column == 1)
        view_.LoadProtocolCommands(text);
    return {};
}

int MyPortCel::GetCellTipText(int column, int, int section, std::string& text) {
    // Only section 1 of the four columns has a tip; answers 1 when `text` was set and 0 otherwise.
    if (section != 1 || column < 0 || column > 3)
        return 0;
    text = kTips[column];
    return 1;
}

bool MyPortCel::AllowCellReplace(int column, int row, std::string& text) {
    // Each replacement goes into the script at once, by the rules of a typed text: fixed
    // fields and texts the port line cannot hold are refused.
    if (!view_.Port(row))
        return false;
    // Note answers false on a refusal, so that cell keeps its old text; only the first refusal of
    // the Replace is kept, and it is shown once NotifyReplaceDone runs.
    return replace_.Note(StoreText(column, row, text), kEditCaption, platform::MsgIcon::None);
}

void MyPortCel::NotifyReplaceDone() {
    // Marks the script and shows the kept refusal once for the whole Replace, not once per cell.
    replace_.Finish(view_, *this);
}

// ---- CPortView ----

CPortView::CPortView(CVLDoc& doc, ViewServices& services, QWidget* parent)
    : CResourceView(doc, services, parent), cel_(new MyPortCel(*this)) {
    CreateGrid(cel_);
    OfferTableCommands(kPortKind);
}

// The product's port count, capped at CProduct::kMaxPorts; 0 when the script has no product, which
// leaves the table empty.
int CPortView::PortCount() const {
    const CVLDoc& doc = Doc();
    return doc.m_pProduct ? std::min<int>(doc.m_pProduct->m_wPorts, CProduct::kMaxPorts) : 0;
}

// Null for any row outside 0 to PortCount()-1, so one null check in each caller covers both a
// missing product and a bad row.
CProductPort* CPortView::Port(int row) const {
    CVLDoc& doc = Doc();
    if (row < 0 || row >= PortCount())
        return nullptr;
    return &doc.m_pProduct->m_Ports[std::size_t(row)];
}

void CPortView::OnInitialUpdate() {
    SetDefaultCell(*cel_, platform::qt::RGB(255, 220, 255));
    cel_->SetColumnCount(4, false);
    for (int c = 0; c < 4; ++c)
        cel_->WriteCellText(c, -1, kHeadings[c]);
    FillGrid();
    ApplyColumnWidths(WidthGroup());
    FitColumnsWhenShown();
    OnDraw();
}

// The active cell is read before the row count changes and put back only if its row still exists.
// The row headings are two digits: port 3 shows "03".
void CPortView::FillGrid() {
    const int column = cel_->GetActiveColumn(), row = cel_->GetActiveRow();
    const int count = PortCount();
    cel_->SetRowCount(count, false);
    for (int k = 0; k < count; ++k) {
        char heading[16];
        std::snprintf(heading, sizeof heading, "%2.2d", k);
        cel_->WriteCellText(-1, k, heading);
        CProductPort& port = *Port(k);
        for (int c = 0; c < 4; ++c)
            cel_->WriteCellText(c, k, FieldOf(port, c));
    }
    if (column >= 0 && row >= 0 && row < count)
        cel_->MoveActiveCell(column, row);
    cel_->RepaintAll();
}

void CPortView::OnUpdate(platform::View* sender, long hint, void* object) {
    // Hint 0 refills the grid, except while a cell is being edited, so an open editor's text is
    // not overwritten.
    if (hint == 0 && !cel_->IsEditing())
        FillGrid();
    CResourceView::OnUpdate(sender, hint, object);
}

void CPortView::LoadProtocolCommands(const std::string& protocol) {
    CVLDoc& doc = Doc();
    CProtocol* found = nullptr;
    // Commands are loaded only when the name is found and the lookup gives a protocol; an unknown
    // name does nothing.
    if (doc.Services().Protocols().FindProtocol(protocol, found, false) && found)
        found->LoadCommands();
}

void CPortView::RefreshAfterDialog() {
    update();
    repaint();
}

// The dialog is chosen by the port's interface: SCSI gets the SCSI dialog and "Serial", in any
// case, gets the serial dialog; any other interface opens neither. Either way the port's protocol
// then has its commands loaded, whether the dialog was accepted or not.
void CPortView::RunProtocolWizard() {
    CVLDoc& doc = Doc();
    const int row = cel_->GetActiveRow();
    CProductPort* port = Port(row);
    if (!port)
        return;
    const auto edit = [&](auto request) {
        request.document = &doc;
        request.port = row;
        // On OK the dialog has already stored into the port, so the view only redraws and marks
        // the script.
        if (platform::Ui().RunDialog(request)) {
            FillGrid();
            RefreshAfterDialog();
            MarkChanged();
        }
    };
    if (IsScsi(*port))
        edit(EditScsiConfigRequest{});
    if (platform::EqualsNoCase(port->m_strInterface, "Serial"))
        edit(EditSerialConfigRequest{});
    LoadProtocolCommands(port->m_strProtocol);
}

void CPortView::RunProductWizard() {
    CVLDoc& doc = Doc();
    CProductPort* port = Port(cel_->GetActiveRow());
    if (!port)
        return;
    // The request carries the port's protocol in and the chosen reference out; on a cancel the
    // port is left untouched.
    ProductWizRequest request;
    request.document = &doc;
    request.returnTo = this;
    request.protocol = port->m_strProtocol;
    if (!platform::Ui().RunDialog(request))
        return;
    cel_->setFocus();
    port->m_strProtocol = request.protocol;
    // Accepting also sets the port's serial settings to 9600 baud, "9" data bits, 1 stop bit and
    // parity "N", replacing whatever the port held.
    port->m_strBaudRate = "9600";
    port->m_strDataBits = "9";
    port->m_strStopBits = "1";
    port->m_strParity = "N";
    // Only the protocol after the last "->" is looked up: a reference "Other_Script->Proto" loads
    // the commands of "Proto".
    LoadProtocolCommands(TextAfterLastArrow(request.protocol));
    FillGrid();
    RefreshAfterDialog();
    MarkChanged();
}
