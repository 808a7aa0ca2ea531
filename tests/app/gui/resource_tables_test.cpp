// The resource tables in the real main window: the View menu's commands open them under their
// titles and Print Grid prints them under their subtitles, compile messages lead to their rows,
// and a product change reaches the open tables.
#include "script/dialog_requests.h"
#include "script/product.h"
#include "script/view_kind.h"
#include "tests/app/gui/main_window_fixture.h"
#include "tests/support/pdf_text.h"
#include "views/common/vl_view.h"
#include "views/gridbase/vl_cel_ctrl.h"
#include "views/reports/compile_view.h"
#include "views/resources/name_views.h"
#include "views/resources/port_view.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>

namespace {

namespace pq = platform::qt;

// Fixture for the resource-table tests: the window starts with `scripted` answering its message
// boxes and dialogs, but is not made active. SetUp waits until the window is exposed, then opens
// the example script.
struct ResourceTables : guitest::MainWindowFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindow([this](CVLFrame&) { ScriptUi(); }));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Events are processed so that the script's first views are up before a test runs. If the
        // open fails, doc_ stays null, so each test asserts on it first.
        doc_ = OpenScript();
        QCoreApplication::processEvents();
    }
    // Returns the first view of the script whose class name matches. It is null when none matches,
    // and also when the matching view is not a T, since dynamic_cast yields null for a wrong type.
    template <typename T = platform::View> T* ViewOf(const char* viewClass) {
        for (platform::View* view : doc_->Views())
            if (std::string_view(view->ViewClassName()) == viewClass)
                return dynamic_cast<T*>(view);
        return nullptr;
    }
    std::string TitleOf(const char* viewClass) {
        // Yields an empty string when the view is missing, is not framed or has no frame yet. A
        // title check then fails instead of dereferencing null.
        auto* framed = ViewOf<pq::FramedView>(viewClass);
        return framed && framed->Frame() ? framed->Frame()->windowTitle().toStdString() : "";
    }

    CVLDoc* doc_ = nullptr;
};

TEST_F(ResourceTables, TheViewMenuOpensEveryTable) {
    ASSERT_NE(doc_, nullptr);
    QTemporaryDir dir;
    const std::string pdf = dir.filePath(QStringLiteral("grid.pdf")).toStdString();
    // Both printing questions are answered without a dialog. The printer is pointed at a PDF in
    // the temporary directory, so what Print Grid wrote can be read back as text.
    window->Services().Printing().askPrintGrid = [](QWidget*) { return 100; };
    window->Services().Printing().askPrinter = [&pdf](QPrinter& printer, QWidget*, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    // Print Grid prints the active table under the script's name and the table's subtitle.
    const auto expectPrintedUnder = [&](const std::string& subtitle) {
        // The previous table's PDF is removed first. Otherwise a Print Grid that writes nothing
        // would pass on the old file's text.
        std::remove(pdf.c_str());
        EXPECT_TRUE(window->RouteCommand(vl_ids::kPrintGrid));
        const std::string text = testing_support::PdfText(pdf);
        EXPECT_NE(text.find("Fountain"), std::string::npos) << text.substr(0, 400);
        EXPECT_NE(text.find(subtitle), std::string::npos) << subtitle << "\n"
                                                          << text.substr(0, 400);
    };
    // Before any View command, the active table is the sequence list that opened with the script.
    expectPrintedUnder("Sequence List");
    const struct {
        unsigned id;
        const char* viewClass;
        const char* title;
        const char* subtitle;
    } tables[] = {
        {vl_ids::kInputs, "CInputView", "Inputs of Fountain", "Inputs"},
        {vl_ids::kOutputs, "COutputView", "Outputs of Fountain", "Outputs"},
        {vl_ids::kFlags, "CFlagView", "Flags of Fountain", "Flags"},
        {vl_ids::kVariables, "CVarView", "Vars of Fountain", "Variables"},
        {vl_ids::kPorts, "CPortView", "Ports of Fountain", "Ports"},
        {vl_ids::kDataStrings, "CDataStrView", "Data Strings of Fountain", "Data Strings"},
        {vl_ids::kLcdStrings, "CLcdStrView", "LCD Strings of Fountain", "LCD Strings"},
        {vl_ids::kXReference, "CXRefView",
         "Cross Reference of Fountain - Double Left or Right Click Column Header to Sort Up or "
         "Down",
         "Cross Reference"},
        {vl_ids::kSmpteTriggers, "CsmpteView",
         "Timecode Triggers of Fountain - Double Left or Right Click Column Header to Sort Up "
         "or Down",
         "Timecode Triggers"},
    };
    // Each command must make its view, title its frame, make that frame the active sub-window, and
    // then print that table under its own subtitle.
    for (const auto& table : tables) {
        ASSERT_TRUE(window->RouteCommand(table.id)) << table.viewClass;
        QCoreApplication::processEvents();
        ASSERT_NE(ViewOf(table.viewClass), nullptr) << table.viewClass;
        EXPECT_EQ(TitleOf(table.viewClass), table.title);
        auto* framed = ViewOf<pq::FramedView>(table.viewClass);
        EXPECT_EQ(window->MdiArea()->activeSubWindow(), framed->Frame());
        expectPrintedUnder(table.subtitle);
    }
    // The table holds 128 rows. Column 0 of row 1 is the second input, which the example script
    // names Door_Open.
    auto* inputs = ViewOf<CInputView>("CInputView");
    EXPECT_EQ(inputs->Cel().GetRowCount(), 128);
    std::string name;
    inputs->Cel().CopyCellText(0, 1, name);
    EXPECT_EQ(name, "Door_Open");
    // A second View command brings the open table forward.
    const std::size_t views = doc_->Views().size();
    ASSERT_TRUE(window->RouteCommand(vl_ids::kInputs));
    EXPECT_EQ(doc_->Views().size(), views);
    EXPECT_EQ(window->MdiArea()->activeSubWindow(), ViewOf<pq::FramedView>("CInputView")->Frame());
}

// Every table opens with its columns at least as wide as AutoSize Columns makes them: their
// names and texts whole, in a window as large as the user's.
TEST_F(ResourceTables, TablesOpenSizedToWhatTheyHold) {
    ASSERT_NE(doc_, nullptr);
    // Maximized, so the widths are judged in a window as large as a user's.
    window->showMaximized();
    QCoreApplication::processEvents();
    // Texts longer than the example's are put straight into the script before any of these tables
    // opens. Each table must then size its columns to them on opening.
    doc_->m_poLcdStrList.push_back(std::make_unique<CLcdStr>(
        "Fountain_Closed_For_Maintenance_Message",
        "\"Fountain closed for maintenance today     \", h0d, \"Please come back tomorrow \"",
        "Shown on the panel in the lobby while the pumps are serviced"));
    CProduct& product = *doc_->m_pProduct;
    product.m_Inputs[0].m_strName = "Day/Night_Button";
    product.m_Inputs[1].m_strComment = "The key switch beside the pump house door, read at dawn";
    product.m_Outputs[1].m_strName = "Lobby_Fountain_Main_Pump";
    product.m_Flags[0].m_strName = "Day/Night_Button_Held";
    product.m_Vars[0].m_strName = "Minutes_Since_Sunset";
    product.m_Ports[0].m_strName = "Lobby_Panel_Serial_Port";
    product.m_Ports[0].m_strComment = "The LCD panel behind the ticket desk, 9600 baud";
    doc_->m_poSeqList[0]->m_nSmpteStartOn = 1;
    doc_->m_poSeqList[0]->m_strName = "Fountain_Show_At_Sunset_With_Lights";
    const struct {
        unsigned id;
        const char* viewClass;
    } tables[] = {{vl_ids::kXReference, "CXRefView"}, {vl_ids::kLcdStrings, "CLcdStrView"},
                  {vl_ids::kInputs, "CInputView"},    {vl_ids::kOutputs, "COutputView"},
                  {vl_ids::kFlags, "CFlagView"},      {vl_ids::kVariables, "CVarView"},
                  {vl_ids::kPorts, "CPortView"},      {vl_ids::kSmpteTriggers, "CsmpteView"}};
    // For each table, the opened widths are recorded first, because AutoSize Columns changes them.
    // The open command leaves this table active, so AutoSize Columns acts on it, and no opened
    // width may be narrower than the width it sets.
    for (const auto& table : tables) {
        ASSERT_TRUE(window->RouteCommand(table.id)) << table.viewClass;
        QCoreApplication::processEvents();
        auto* view = ViewOf<CVLView>(table.viewClass);
        ASSERT_NE(view, nullptr) << table.viewClass;
        VLCELCtrl& grid = *view->Grid();
        std::vector<int> opened;
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            opened.push_back(grid.GetColumnWidth(c));
        ASSERT_TRUE(window->RouteCommand(vl_ids::kAutoSizeColumns));
        for (int c = 0; c < grid.GetColumnCount(); ++c)
            EXPECT_GE(opened[std::size_t(c)], grid.GetColumnWidth(c))
                << table.viewClass << " column " << c;
    }
}

// A width the user gave a column stays when its table opens; the others fit what they hold.
TEST_F(ResourceTables, AWidthTheUserSetStays) {
    ASSERT_NE(doc_, nullptr);
    window->showMaximized();
    QCoreApplication::processEvents();
    doc_->m_pProduct->m_Outputs[0].m_strName = "Lobby_Fountain_Main_Pump";
    doc_->m_pProduct->m_Outputs[0].m_strComment = "Runs from dawn to dusk with the lights";
    // The stored width for the Outputs table's first column is kept in units 35 times a pixel. So
    // 60 * 35 = 2100 stored opens the column at 60, even though the long name would want it wider.
    doc_->m_awColWidths[CVLDoc::kColOutput.first + 0] = 60 * 35;
    ASSERT_TRUE(window->RouteCommand(vl_ids::kOutputs));
    QCoreApplication::processEvents();
    auto* view = ViewOf<CVLView>("COutputView");
    ASSERT_NE(view, nullptr);
    VLCELCtrl& grid = *view->Grid();
    EXPECT_EQ(grid.GetColumnWidth(0), 60);
    const int opened = grid.GetColumnWidth(1);
    // Column 1 has no stored width, so the width it opened with must already be at least what
    // fitting it gives.
    grid.FitColumnWidths(1, 1, 0, 1);
    EXPECT_GE(opened, grid.GetColumnWidth(1));
}

// A compile message of each resource kind opens its table at the resource's row.
TEST_F(ResourceTables, CompileMessagesLeadToTheirRows) {
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(window->RouteCommand(vl_ids::kCompileScript));
    QCoreApplication::processEvents();
    auto* compile = ViewOf<CCompileView>("CCompileView");
    ASSERT_NE(compile, nullptr);
    // Each case pairs a message kind and a resource index with the table that double-clicking the
    // message must open, and the row it must make active.
    const struct {
        int kind;
        int resource;
        const char* viewClass;
    } cases[] = {{2, 1, "CInputView"}, {3, 3, "COutputView"}, {4, 0, "CFlagView"},
                 {5, 2, "CVarView"},   {6, 1, "CPortView"},   {7, 0, "CDataStrView"},
                 {8, 1, "CLcdStrView"}};
    doc_->m_poDataStrList.push_back(std::make_unique<CDataStr>("Hello", "\"hi\"", ""));
    for (const auto& c : cases) {
        // Each message is appended, so the double-click goes to column 0 of the last row, the
        // message just added.
        compile->AddMessage("Error: something", c.kind, c.resource, -1, -1, 0x0000FF);
        compile->Cel().NotifyCellDoubleClick(0, compile->Cel().GetRowCount() - 1, {}, {}, 0);
        QCoreApplication::processEvents();
        auto* table = ViewOf<CVLView>(c.viewClass);
        ASSERT_NE(table, nullptr) << c.viewClass;
        EXPECT_EQ(table->Grid()->GetActiveRow(), c.resource) << c.viewClass;
        // The compile error dialog is closed before the next case adds its message.
        doc_->CloseCompileErrorDialog();
    }
}

// Configure Unit's product change shows the new product's entries in the open tables.
TEST_F(ResourceTables, AProductChangeReachesOpenTables) {
    ASSERT_NE(doc_, nullptr);
    ASSERT_TRUE(window->RouteCommand(vl_ids::kInputs));
    ASSERT_TRUE(window->RouteCommand(vl_ids::kPorts));
    QCoreApplication::processEvents();
    // The Configure Unit dialog is answered with OK and a different product, with no dialog shown.
    scripted->QueueDialog([](platform::DialogRequest& request) {
        static_cast<CCfgUnitDlg&>(request).product = "Harnel4";
        return true;
    });
    doc_->OnConfigureUnit();
    // Both tables were open before the change. Their row counts must follow the new product's
    // counts without being reopened.
    EXPECT_EQ(ViewOf<CInputView>("CInputView")->Cel().GetRowCount(), doc_->m_pProduct->m_wInputs);
    EXPECT_EQ(doc_->m_pProduct->m_strName, "Harnel4");
    EXPECT_EQ(ViewOf<CPortView>("CPortView")->Cel().GetRowCount(), doc_->m_pProduct->m_wPorts);
}

// A save writes each text as the file holds it and keeps that form: every open window shows what
// was written (an unnamed data string's name, an event's comment on one line) at once, and the
// script is saved, not modified.
TEST_F(ResourceTables, ASaveShowsWhatItWroteInEveryWindow) {
    ASSERT_NE(doc_, nullptr);
    // What a reopen would read otherwise: a string without a name, a comment over two lines.
    doc_->m_poDataStrList.push_back(std::make_unique<CDataStr>("", "\"x\"", ""));
    // The index of the string just added, which is also its row in the Data Strings table.
    const int row = static_cast<int>(doc_->m_poDataStrList.size()) - 1;
    CSeq& seq = *doc_->m_poSeqList[0];
    seq.m_poEventList[0]->m_strComment = "first\nsecond";
    ASSERT_TRUE(window->RouteCommand(vl_ids::kDataStrings));
    window->Services().OpenView(*doc_, kEventEditorKind, &seq);
    QCoreApplication::processEvents();
    auto* strings = ViewOf<CVLView>("CDataStrView");
    auto* events = ViewOf<CVLView>("CEvntView");
    ASSERT_TRUE(strings && events);
    // A cell with no text reads as an empty string, so a missing text compares as "".
    const auto cell = [](CVLView& view, int column, int row) {
        const char* text = view.Grid()->ReadCellText(column, row);
        return std::string(text ? text : "");
    };
    ASSERT_EQ(cell(*strings, 0, row), "");

    EXPECT_TRUE(window->RouteCommand(vl_ids::kFileSave));
    // The save names the unnamed string after its position, counting from one. For example, with
    // three strings, row is 2 and the name is datastring3.
    const std::string name = "datastring" + std::to_string(row + 1);
    EXPECT_EQ(doc_->m_poDataStrList.back()->m_strName, name);
    EXPECT_EQ(cell(*strings, 0, row), name);
    // The save puts the two-line comment on one line, and the open event editor's column 8 shows
    // that at once.
    EXPECT_EQ(seq.m_poEventList[0]->m_strComment, "first second");
    EXPECT_EQ(cell(*events, 8, 0), "first second");
    // The save leaves the script unmodified even though it rewrote these texts.
    EXPECT_FALSE(doc_->IsModified());
}

} // namespace
