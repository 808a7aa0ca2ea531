/*
 * Tests the port table view: a grid with one row per product port and four columns (name,
 * protocol, error sequence and comment), its right-click menu of wizards, and the ways typed,
 * deleted and replaced text reach the ports. Each test shows a CPortView on the fixture script
 * through Shown and takes its MyPortCel grid. It drives that grid by column and row, by keys and
 * by command ids, then checks the port fields, the cells and the marks an edit sets. Message boxes
 * and dialog requests go to the fixture's scripted UI, so refusals are checked by their text and
 * the wizards are answered by queued callbacks.
 */
#include "controls/commandbars/popup_bar.h"
#include "platform/qt/virtual_keys.h"
#include "script/product.h"
#include "tests/views/resources/resource_test_support.h"
#include "views/resources/port_dialogs.h"
#include "views/resources/port_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using namespace resources_test;
using testing_support::PortFixture;

struct PortViewTest : ::testing::Test, ScriptFixture {
    CProductPort& Port(int k) { return doc.m_pProduct->m_Ports[std::size_t(k)]; }

    // The popup item states as the grid's update handler gives them.
    struct State {
        // Starts true, so an item the handler never disables reads as enabled.
        bool enabled = true;
        // 0 is unchecked and 1 checked, as the popup test expects.
        int check = 0;
    };
    // Records what the update handler passes to Enable and SetCheck; SetText is ignored, so item
    // texts are checked through the built menu instead.
    struct RecordingUi : platform::qt::CommandUi {
        void Enable(bool on) override { state.enabled = on; }
        void SetCheck(int s) override { state.check = s; }
        void SetText(const QString&) override {}
        State state;
    };
    // A fresh recorder for each call, so the state comes only from this id's update for whichever
    // cell is active.
    State ItemState(MyPortCel& cel, unsigned id) {
        RecordingUi ui;
        cel.OnUpdatePopupCommand(id, ui);
        return ui.state;
    }
};

TEST_F(PortViewTest, ShowsEveryPortWithItsFields) {
    Port(1).m_strName = "Projector";
    Port(1).m_strProtocol = "Brevant_Pelvane_2";
    Port(1).m_strErrorSequence = "Recover";
    Port(1).m_strComment = "booth";
    Shown<CPortView> ports(doc, services);
    MyPortCel& cel = ports.view.Cel();
    // One row for each port the product declares in m_wPorts.
    EXPECT_EQ(cel.GetRowCount(), doc.m_pProduct->m_wPorts);
    const char* headings[] = {"Port Name", "Protocol", "Error Seq", "Port Comment"};
    // Row -1 reads the top headings.
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(Cell(cel, c, -1), headings[c]);
    // Column -1 reads the side heading: the port index padded to two digits.
    EXPECT_EQ(Cell(cel, -1, 0), "00");
    EXPECT_EQ(Cell(cel, -1, 1), "01");
    EXPECT_EQ(Cell(cel, 0, 1), "Projector");
    EXPECT_EQ(Cell(cel, 1, 1), "Brevant_Pelvane_2");
    EXPECT_EQ(Cell(cel, 2, 1), "Recover");
    EXPECT_EQ(Cell(cel, 3, 1), "booth");
    EXPECT_EQ(DefaultBackground(cel), 0xFFDCFFu);
    // The caption joins the table name with the script title "Show.ksf" minus its extension.
    EXPECT_EQ(ports.view.FrameCaption(), "Ports of Show");
    std::string tip;
    // GetCellTipText overwrites tip, since the second expectation holds only the second text.
    cel.GetCellTipText(1, 0, 1, tip);
    EXPECT_EQ(tip, "Protocol used for 2-way communication. Use 'custom' to send using Msgout. "
                   "Right click for wizards");
    cel.GetCellTipText(2, 0, 1, tip);
    EXPECT_EQ(tip, "Name of sequence to start if incorrect response");
}

// The check follows "->" in the protocol; a SCSI port greys the product wizard; Help and
// Properties are always grey.
TEST_F(PortViewTest, PopupChecksAndGreys) {
    // A linked protocol, which moves the check from the protocol wizard item to the product wizard
    // item.
    Port(1).m_strProtocol = "Other.ksf->Brevant_9_Bit_Control";
    Shown<CPortView> ports(doc, services);
    MyPortCel& cel = ports.view.Cel();
    const GVPMenuPtr menu = cel.BuildPopupMenu(1, 0, 1);
    ASSERT_EQ(menu->items.size(), 5u);
    EXPECT_EQ(menu->items[0].text, "Protocol Wizard");
    EXPECT_EQ(menu->items[1].text, "QOR Product Wizard");
    EXPECT_TRUE(menu->items[2].separator);

    // MoveActiveCell takes the column first; the update handler judges the active cell, not the
    // cell the menu was built for.
    cel.MoveActiveCell(1, 0);
    // Ids 500 to 503 follow the menu order: 500 runs the Protocol Wizard and 501 the product
    // wizard, as the wizard test's HandleCommand calls show.
    EXPECT_EQ(ItemState(cel, 500).check, 1);
    EXPECT_EQ(ItemState(cel, 501).check, 0);
    EXPECT_TRUE(ItemState(cel, 501).enabled);
    EXPECT_FALSE(ItemState(cel, 502).enabled);
    EXPECT_FALSE(ItemState(cel, 503).enabled);
    cel.MoveActiveCell(1, 1);
    EXPECT_EQ(ItemState(cel, 500).check, 0);
    EXPECT_EQ(ItemState(cel, 501).check, 1);
    // On the SCSI port only the product wizard is greyed; there, command 500 opens the SCSI
    // dialog.
    cel.MoveActiveCell(1, PortFixture::kScsiPort);
    EXPECT_FALSE(ItemState(cel, 501).enabled);
}

// Refused texts leave the port as it was and the cell shows the port's value again at once.
TEST_F(PortViewTest, RefusedEditsShowThePortAgain) {
    // Marks port 0's name as fixed, so renaming it is refused.
    Port(0).m_nFixedName = 1;
    Shown<CPortView> ports(doc, services);
    MyPortCel& cel = ports.view.Cel();
    // Kept so that after the loop it shows no refused edit reached the name.
    const std::string midi = Port(0).m_strName;
    struct Case {
        int column, row;
        const char* typed;
        const char* message;
    };
    // Each case pairs a cell and its typed text with the one refusal it must give: fixed fields
    // first, then separators the port line cannot carry.
    const Case cases[] = {
        {0, 0, "Renamed", "The Name cannot be changed on this port"},
        {1, PortFixture::kFixedPort, "Orvane_Lumen_24",
         "The Protocol cannot be changed on this port"},
        {0, 1, "A,B", "The Name must not contain ','."},
        {1, 1, "x;y", "The Protocol must not contain ';'."},
        {2, 1, "Seq;2", "The Error Seq must not contain ';'."},
    };
    for (const Case& c : cases) {
        ui.Clear();
        const std::string before = Cell(cel, c.column, c.row);
        std::string typed = c.typed;
        // A refusal still returns true; it writes the port's value back into typed, so the cell
        // shows it again at once.
        EXPECT_TRUE(cel.AllowEditFinish(c.column, c.row, nullptr, typed, false));
        EXPECT_EQ(typed, before) << c.typed;
        ASSERT_EQ(ui.boxes.size(), 1u) << c.typed;
        EXPECT_EQ(ui.boxes[0].text, c.message);
        EXPECT_EQ(ui.boxes[0].caption, "Edit Port Configuration");
    }
    EXPECT_EQ(Port(0).m_strName, midi);
    EXPECT_EQ(Port(PortFixture::kFixedPort).m_strProtocol, "Brevant_Pelvane_2");
    // The error sequence starts empty, so the refused "Seq;2" left it that way.
    EXPECT_EQ(Port(1).m_strErrorSequence, "");

    // Delete on a fixed field is refused the same way.
    ui.Clear();
    cel.MoveActiveCell(1, PortFixture::kFixedPort);
    // Delete acts on the active cell and goes through the same refusal, leaving both the port and
    // the cell.
    Key(cel, platform::qt::VK_DELETE);
    EXPECT_EQ(Port(PortFixture::kFixedPort).m_strProtocol, "Brevant_Pelvane_2");
    EXPECT_EQ(Cell(cel, 1, PortFixture::kFixedPort), "Brevant_Pelvane_2");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"The Protocol cannot be changed on this port"});
}

TEST_F(PortViewTest, AcceptedEditsAndDeleteStoreAndMark) {
    Shown<CPortView> ports(doc, services);
    MyPortCel& cel = ports.view.Cel();
    // Cleared after the view is shown, so Marked sees only the edit.
    ClearMarks(doc);
    EXPECT_TRUE(Finish(cel, 1, 1, "Orvane_Lumen_24"));
    EXPECT_EQ(Port(1).m_strProtocol, "Orvane_Lumen_24");
    EXPECT_TRUE(Marked(doc));
    CProtocol* lumen = nullptr;
    // Storing a known protocol also has the application load it, as IsLoaded shows.
    ASSERT_TRUE(app.App().Protocols().FindProtocol("Orvane_Lumen_24", lumen, false));
    EXPECT_TRUE(lumen->IsLoaded());
    // A protocol nobody knows is stored all the same.
    EXPECT_TRUE(Finish(cel, 1, 5, "custom"));
    EXPECT_EQ(Port(5).m_strProtocol, "custom");

    Port(1).m_strComment = "rack";
    // FillGrid rereads the ports, so the comment set directly on the port is in the cell before
    // Delete clears it.
    ports.view.FillGrid();
    cel.MoveActiveCell(3, 1);
    ClearMarks(doc);
    Key(cel, platform::qt::VK_DELETE);
    EXPECT_EQ(Port(1).m_strComment, "");
    EXPECT_EQ(Cell(cel, 3, 1), "");
    EXPECT_TRUE(Marked(doc));
}

// A replacement is stored at once as typing stores it: fixed fields and texts the port line
// cannot carry are refused, said once for the whole Replace.
TEST_F(PortViewTest, ReplaceRefusesFixedFieldsAsTypingDoes) {
    Shown<CPortView> ports(doc, services);
    MyPortCel& cel = ports.view.Cel();
    ClearMarks(doc);
    // ReplaceCell first writes a text of its own into the cell, so the Replace All changes only
    // that cell.
    ReplaceCell(cel, 3, 1, "replaced comment");
    EXPECT_EQ(Port(1).m_strComment, "replaced comment");
    EXPECT_TRUE(Marked(doc));
    EXPECT_TRUE(ui.boxes.empty());
    for (const auto& [column, row, text, refusal] :
         {std::tuple{1, PortFixture::kFixedPort, "Replaced",
                     "The Protocol cannot be changed on this port"},
          std::tuple{0, 2, "a,b", "The Name must not contain ','."}}) {
        ui.Clear();
        // Only columns 0 and 1 occur in these cases, so the field compared is either the name or
        // the protocol.
        const std::string before = column == 0 ? Port(row).m_strName : Port(row).m_strProtocol;
        ReplaceCell(cel, column, row, text);
        EXPECT_EQ(column == 0 ? Port(row).m_strName : Port(row).m_strProtocol, before);
        ASSERT_EQ(ui.boxes.size(), 1u) << text;
        EXPECT_EQ(ui.boxes[0].text, refusal);
        EXPECT_EQ(ui.boxes[0].caption, "Edit Port Configuration");
    }
}

// Protocol Wizard opens the dialog of the port's interface; the product wizard stores the
// chosen link and the link's line settings.
TEST_F(PortViewTest, WizardsRunTheirDialogsAndApplyTheResults) {
    Shown<CPortView> ports(doc, services);
    MyPortCel& cel = ports.view.Cel();
    // The active row picks the port whose interface decides which dialog command 500 opens.
    cel.MoveActiveCell(1, PortFixture::kScsiPort);
    // Answers the SCSI request by writing a protocol straight into the port and returning true, as
    // an accepted dialog would.
    ui.QueueDialog([&](platform::DialogRequest& request) {
        auto& scsi = dynamic_cast<EditScsiConfigRequest&>(request);
        EXPECT_EQ(scsi.port, PortFixture::kScsiPort);
        doc.m_pProduct->m_Ports[std::size_t(scsi.port)].m_strProtocol = "Test_Disk";
        return true;
    });
    ClearMarks(doc);
    cel.HandleCommand(500);
    // dialogNames records every dialog requested; here it holds the SCSI one only.
    EXPECT_EQ(ui.dialogNames, std::vector<std::string>{"CEditScsiConfigDlg"});
    // After an accepted dialog the row is filled again from the port.
    EXPECT_EQ(Cell(cel, 1, PortFixture::kScsiPort), "Test_Disk");
    EXPECT_TRUE(Marked(doc));

    cel.MoveActiveCell(0, 1);
    // Returning false cancels the serial dialog, so nothing may be marked.
    ui.QueueDialog([](platform::DialogRequest& request) {
        EXPECT_EQ(std::string(request.DialogName()), "CEditSerialConfigDlg");
        return false;
    });
    ClearMarks(doc);
    cel.HandleCommand(500);
    EXPECT_FALSE(doc.IsModified());

    ui.QueueDialog([](platform::DialogRequest& request) {
        auto& wizard = dynamic_cast<ProductWizRequest&>(request);
        // The request carries the port's current protocol in.
        EXPECT_EQ(wizard.protocol, "None");
        wizard.protocol = "Main_Stage.ksf->Brevant_9_Bit_Control";
        return true;
    });
    cel.HandleCommand(501);
    EXPECT_EQ(Port(1).m_strProtocol, "Main_Stage.ksf->Brevant_9_Bit_Control");
    // The line settings are stored as text, like the protocol.
    EXPECT_EQ(Port(1).m_strBaudRate, "9600");
    EXPECT_EQ(Port(1).m_strDataBits, "9");
    EXPECT_EQ(Port(1).m_strStopBits, "1");
    EXPECT_EQ(Port(1).m_strParity, "N");
    EXPECT_EQ(Cell(cel, 1, 1), "Main_Stage.ksf->Brevant_9_Bit_Control");
    EXPECT_TRUE(Marked(doc));
    CProtocol* remote = nullptr;
    // The protocol after the arrow is loaded, as for a protocol typed into the cell.
    ASSERT_TRUE(app.App().Protocols().FindProtocol("Brevant_9_Bit_Control", remote, false));
    EXPECT_TRUE(remote->IsLoaded());
}

// Enter walks name, the protocol popup, error sequence, comment, the next row's name.
TEST_F(PortViewTest, EnterWalksThroughThePopup) {
    Shown<CPortView> ports(doc, services);
    // A shown, active window with focus lets key handling and the popup run as they do for a user.
    ports.view.show();
    MyPortCel& cel = ports.view.Cel();
    ports.view.activateWindow();
    // Stops the test if the window never becomes active, since the focus and popup steps depend on
    // it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&ports.view));
    // Keys are handled by the cell area, which must hold focus.
    cel.CellArea()->setFocus();
    cel.MoveActiveCell(0, 1);
    // Return on the name column moves to the protocol column and starts an edit there.
    Key(cel, platform::qt::VK_RETURN);
    EXPECT_EQ(cel.GetActiveColumn(), 1);
    EXPECT_TRUE(cel.IsEditing());
    // Ends the edit without storing, so the next Return moves on instead of finishing it.
    cel.AbandonEdit();
    // The popup comes up; Escape takes it down without a pick.
    bool popupSeen = false;
    // Queued before the Return that opens the popup, so it runs from the event processing during
    // that Return, finds the visible popup and sends Escape to close it.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* bar = dynamic_cast<CGVPPopupBar*>(w); bar && bar->isVisible())
                popupSeen = true;
        // Escape goes to the focused widget, or to the active window when nothing has focus.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget()
                                                      : QApplication::activeWindow();
        // With no target no key is sent, and popupSeen alone records what happened.
        if (!target)
            return;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
    });
    // Return on the protocol column opens the popup; after Escape the cursor moves on to the error
    // sequence and edits it.
    Key(cel, platform::qt::VK_RETURN);
    EXPECT_EQ(cel.GetActiveColumn(), 2);
    EXPECT_TRUE(cel.IsEditing());
    cel.AbandonEdit();
    Key(cel, platform::qt::VK_RETURN);
    EXPECT_EQ(cel.GetActiveColumn(), 3);
    cel.AbandonEdit();
    Key(cel, platform::qt::VK_RETURN);
    // Return on the last column wraps to the next row's name.
    EXPECT_EQ(cel.GetActiveColumn(), 0);
    EXPECT_EQ(cel.GetActiveRow(), 2);
    cel.AbandonEdit();
    // Checked last, after the popup is gone and the queued callback has run.
    EXPECT_TRUE(popupSeen);
}

} // namespace
