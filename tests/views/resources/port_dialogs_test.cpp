/*
 * Drives the serial, SCSI and product-wizard port dialogs directly, without showing them, against
 * a script built on the fixture's ports and protocols. Each test sets port fields through Port,
 * builds a dialog for a port index, picks entries with Choose and reads the offered lists back
 * with Items. It then calls accept and checks both the dialog result and what accept wrote into
 * the port. Message boxes go to the fixture's scripted UI, collected in ui.boxes instead of
 * blocking, and dialog requests a wizard raises are answered by callbacks queued on that UI.
 */
#include "script/dialog_requests.h"
#include "script/product.h"
#include "tests/views/resources/resource_test_support.h"
#include "views/resources/port_dialogs.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace resources_test;
using testing_support::PortFixture;

// Collects the entry texts in list order, so a whole list is compared with one vector; an empty
// box gives an empty vector.
std::vector<std::string> Items(const QComboBox* box) {
    std::vector<std::string> items;
    for (int i = 0; i < box->count(); ++i)
        items.push_back(box->itemText(i).toStdString());
    return items;
}

// findText returns -1 for a text the box lacks, and index -1 clears the selection; setCurrentIndex
// emits Qt's change signals, so the dialog reacts as it would to a user's pick.
void Choose(QComboBox* box, const char* text) {
    box->setCurrentIndex(box->findText(QString::fromLatin1(text)));
}

// gtest builds a fresh fixture for each test, so every test starts from a new script, new ports
// and an empty scripted UI.
struct PortDialogTest : ::testing::Test, ScriptFixture {
    // Returns a reference into the product's port vector, so fields written before a dialog is
    // built are what it reads, and reads after accept see what it stored; k must be a valid port
    // index.
    CProductPort& Port(int k) { return doc.m_pProduct->m_Ports[std::size_t(k)]; }
};

// Only local serial protocols with an allowed value for every setting are offered, and each
// setting lists only the values both the port and the protocol allow.
TEST_F(PortDialogTest, SerialOffersWhatBothSidesAllow) {
    CEditSerialConfigDlg dialog(doc, PortFixture::kPartialPort);
    const std::vector<std::string> offered = Items(dialog.ProtocolList());
    // The expected order is plain alphabetical, with "None" sorted in among the protocol names
    // rather than placed first.
    const std::vector<std::string> expected = {"Brevant_Pelvane_2", "None", "Orvane_Lumen_24",
                                               "Test_Dual"};
    EXPECT_EQ(offered, expected);

    Choose(dialog.ProtocolList(), "Test_Dual");
    // Setting(0) holds the baud rates, as the checks against m_strBaudRate in the next test show;
    // each list keeps only the values both the port and the protocol allow.
    EXPECT_EQ(Items(dialog.Setting(0)), std::vector<std::string>{"9600"});
    EXPECT_EQ(Items(dialog.Setting(3)), std::vector<std::string>{"N"});
    // With one value left it is selected at once, so accept finds every field filled.
    EXPECT_EQ(dialog.Setting(0)->currentText(), "9600");
    // Neither building the dialog nor choosing the protocol raised a message box.
    EXPECT_TRUE(ui.boxes.empty());
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // accept writes the chosen protocol into the fixture's port itself.
    EXPECT_EQ(Port(PortFixture::kPartialPort).m_strProtocol, "Test_Dual");
}

// One value is taken when the stored one is not offered; among two nothing is chosen and OK
// asks for the fields, changing nothing.
TEST_F(PortDialogTest, SingleValuesAreTakenAndMissingFieldsRefused) {
    // A stored baud rate the single-value protocol does not offer, so the only offered value has
    // to replace it.
    Port(1).m_strBaudRate = "9600";
    {
        CEditSerialConfigDlg dialog(doc, 1);
        Choose(dialog.ProtocolList(), "Test_Single");
        // 4800 is the only baud rate this port and protocol share, so it is chosen over the stored
        // 9600.
        EXPECT_EQ(dialog.Setting(0)->currentText(), "4800");
        dialog.accept();
        EXPECT_EQ(Port(1).m_strBaudRate, "4800");
        EXPECT_EQ(Port(1).m_strProtocol, "Test_Single");
    }
    // No protocol and a baud rate the dual protocol does not offer, so its list has more than one
    // value and none of them matches.
    Port(1).m_strProtocol = "None";
    Port(1).m_strBaudRate = "2400";
    CEditSerialConfigDlg dialog(doc, 1);
    Choose(dialog.ProtocolList(), "Test_Dual");
    // Index -1: nothing is selected when the stored value is absent and there are two choices.
    EXPECT_EQ(dialog.Setting(0)->currentIndex(), -1);
    dialog.accept();
    // accept refuses while a setting is empty, leaving the dialog open and the port as it was.
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "All protocol fields must be filled");
    EXPECT_EQ(ui.boxes[0].caption, "Edit Port Protocol Configuration");
    EXPECT_EQ(Port(1).m_strProtocol, "None");
}

// Both dialogs of the Protocol Wizard say that the protocols they offer are those Velmora read
// at its start.
TEST_F(PortDialogTest, TheProtocolListsSayVelmoraReadsProtocolsAtStart) {
    // Both dialogs exist at once; findChildren walks the widget tree of a dialog that was never
    // shown.
    CEditSerialConfigDlg serial(doc, PortFixture::kPartialPort);
    CEditScsiConfigDlg scsi(doc, PortFixture::kScsiPort);
    for (QDialog* dialog : {static_cast<QDialog*>(&serial), static_cast<QDialog*>(&scsi)}) {
        int notes = 0;
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            notes += label->text().startsWith("Velmora reads protocols only when it starts:");
        // The window title in the failure message tells which of the two dialogs failed.
        EXPECT_EQ(notes, 1) << dialog->windowTitle().toStdString();
    }
}

TEST_F(PortDialogTest, NoneDisablesTheSettingsAndKeepsThem) {
    Port(1).m_strProtocol = "Orvane_Lumen_24";
    Port(1).m_strBaudRate = "19200";
    CEditSerialConfigDlg dialog(doc, 1);
    EXPECT_EQ(dialog.ProtocolList()->currentText(), "Orvane_Lumen_24");
    EXPECT_EQ(dialog.Setting(0)->currentText(), "19200");
    Choose(dialog.ProtocolList(), "None");
    // Four settings, Setting(0) to Setting(3), are all greyed.
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(dialog.Setting(i)->isEnabled());
    dialog.accept();
    EXPECT_EQ(Port(1).m_strProtocol, "None");
    EXPECT_EQ(Port(1).m_strBaudRate, "19200");
}

// A stored protocol the port does not allow is kept selected, with the message.
TEST_F(PortDialogTest, AStoredProtocolThePortRefusesIsNamed) {
    // A protocol the partial port does not allow; the warning comes while the dialog is being
    // built, before any pick.
    Port(PortFixture::kPartialPort).m_strProtocol = "Brevant_9_Bit_Control";
    CEditSerialConfigDlg dialog(doc, PortFixture::kPartialPort);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text,
              "This protocol is not allowed on this port.  Please select another one.");
    EXPECT_EQ(ui.boxes[0].caption, "Protocol Wizard");
    dialog.accept();
    // OK is still refused with the missing-fields message, the latest box after the constructor's
    // warning.
    EXPECT_EQ(ui.Texts().back(), "All protocol fields must be filled");
}

// On the fixed port the pick is undone at once and explained in one box, the selection returning
// to the stored protocol.
TEST_F(PortDialogTest, AFixedProtocolCannotBeChanged) {
    CEditSerialConfigDlg dialog(doc, PortFixture::kFixedPort);
    EXPECT_EQ(dialog.ProtocolList()->currentText(), "Brevant_Pelvane_2");
    Choose(dialog.ProtocolList(), "Orvane_Lumen_24");
    EXPECT_EQ(dialog.ProtocolList()->currentText(), "Brevant_Pelvane_2");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "The Protocol cannot be changed on this port");
    EXPECT_EQ(ui.boxes[0].caption, "Edit Port Configuration");
}

// A port linked to another script keeps its link unless another protocol is chosen.
TEST_F(PortDialogTest, ALinkStaysUntilAnotherProtocolIsChosen) {
    // A link is the script name, "->", then the protocol; the dialog selects only the part after
    // the arrow.
    Port(1).m_strProtocol = "Main.ksf->Brevant_Pelvane_2";
    Port(1).m_strBaudRate = "9600";
    {
        CEditSerialConfigDlg dialog(doc, 1);
        EXPECT_EQ(dialog.ProtocolList()->currentText(), "Brevant_Pelvane_2");
        // Accepting without a new pick keeps the whole linked text, not only the part shown.
        dialog.accept();
        EXPECT_EQ(Port(1).m_strProtocol, "Main.ksf->Brevant_Pelvane_2");
    }
    CEditSerialConfigDlg dialog(doc, 1);
    Choose(dialog.ProtocolList(), "Orvane_Lumen_24");
    dialog.accept();
    // Picking another protocol stores it without the script part.
    EXPECT_EQ(Port(1).m_strProtocol, "Orvane_Lumen_24");
}

TEST_F(PortDialogTest, ScsiOffersItsProtocolsAndAddresses) {
    const int port = PortFixture::kScsiPort;
    CEditScsiConfigDlg dialog(doc, port);
    EXPECT_EQ(Items(dialog.ProtocolList()),
              (std::vector<std::string>{"None", "Test_Disk", "Test_Tape"}));
    // The address list is grey until a protocol is chosen, and then lists only that protocol's
    // addresses.
    EXPECT_FALSE(dialog.AddressList()->isEnabled());
    Choose(dialog.ProtocolList(), "Test_Tape");
    // A protocol with a single address selects it at once.
    EXPECT_EQ(Items(dialog.AddressList()), std::vector<std::string>{"5"});
    EXPECT_EQ(dialog.AddressList()->currentText(), "5");
    Choose(dialog.ProtocolList(), "Test_Disk");
    EXPECT_EQ(Items(dialog.AddressList()), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(dialog.AddressList()->currentText(), "0"); // the stored address
    // Clearing the address makes the next accept refuse with the missing-fields box.
    dialog.AddressList()->setCurrentIndex(-1);
    dialog.accept();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"All protocol fields must be filled"});
    // Index 2 of {"0", "1", "2"} is "2", which accept stores as the address text.
    dialog.AddressList()->setCurrentIndex(2);
    dialog.accept();
    EXPECT_EQ(Port(port).m_strProtocol, "Test_Disk");
    EXPECT_EQ(Port(port).m_strScsiAddress, "2");
}

// The wizard lists the other open scripts as a port names them, with '_' for blanks; with
// none it refuses OK until Browse opens one.
TEST_F(PortDialogTest, ProductWizardListsOtherScriptsNormalised) {
    // The wizard reads and writes the caller's request: protocol carries the port's current
    // protocol in and the chosen link out.
    ProductWizRequest request;
    request.document = &doc;
    request.protocol = "None";
    {
        CProductWizDlg dialog(request);
        // With no other script open, the list and its label are greyed and empty.
        EXPECT_EQ(dialog.Scripts()->count(), 0);
        EXPECT_FALSE(dialog.Scripts()->isEnabled());
        EXPECT_FALSE(dialog.ListLabel()->isEnabled());
        dialog.accept();
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Please select a Script or click Cancel"});
        EXPECT_EQ(ui.boxes[0].caption, "QOR Product Wizard");

        // Owns the scripts the hook opens, for the rest of this block.
        std::vector<std::unique_ptr<CVLDoc>> opened;
        // Replaces the application's open-script hook, so Browse gets a new default script titled
        // with the chosen path instead of reading a file.
        app.App().entries.openScript = [&](const std::string& path) {
            opened.push_back(std::make_unique<CVLDoc>(app.App()));
            opened.back()->InitNewScript(CVLDoc::kDefaultProduct);
            opened.back()->SetTitle(path);
            return opened.back().get();
        };
        // Answers the file-open request Browse raises; returning true accepts it with the path set
        // here.
        ui.QueueDialog([](platform::DialogRequest& r) {
            auto& open = dynamic_cast<CFileOpenDlg&>(r);
            EXPECT_EQ(open.title, "Open File");
            EXPECT_EQ(open.filterName, "Velmora files (*.ksf)");
            // The blank in this name is what the list shows as '_'.
            open.path = "Main Stage.ksf";
            return true;
        });
        dialog.Browse();
        ASSERT_EQ(dialog.Scripts()->count(), 1);
        // The entry joins the normalised script title and a protocol from the opened script with
        // "->".
        EXPECT_EQ(dialog.Scripts()->item(0)->text(), "Main_Stage.ksf->Brevant_9_Bit_Control");
        EXPECT_TRUE(dialog.Scripts()->isEnabled());
        dialog.Scripts()->setCurrentRow(0);
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        // accept writes the selected entry into the request exactly as it is listed.
        EXPECT_EQ(request.protocol, "Main_Stage.ksf->Brevant_9_Bit_Control");
        // Clears the hook so later tests fall back to the application's own behaviour.
        app.App().entries.openScript = nullptr;
    }
}

} // namespace
