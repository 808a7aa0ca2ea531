// The main window's own commands on real widgets: the view commands of the active script, the
// commands it hands to the active table by the table's class, the compiled image's dump and
// retrieval, the check marks and the tools of a script.
#include "app/gui/comm_dialogs.h"
#include "app/gui/velmora_templates.h"
#include "app/gui/vl_frame.h"
#include "app/gui/vl_resources.h"
#include "controls/commandbars/aux_data.h"
#include "controls/commandbars/control_popup.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/menu_bar.h"
#include "controls/commandbars/mouse_manager.h"
#include "controls/commandbars/popup_bar.h"
#include "controls/commandbars/tool_bar.h"
#include "controls/toolbox/status_bar.h"
#include "link/dat_doc.h"
#include "link/script_archive.h"
#include "platform/file_lock.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/serial_device.h"
#include "script/dialog_requests.h"
#include "script/text_utils.h"
#include "script/vl_doc.h"
#include "tests/app/app_test_support.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/app/gui/main_window_fixture.h"
#include "tests/support/controller_emulator.h"
#include "tests/support/held_file.h"
#include "tests/support/killed_save.h"
#include "tests/support/pdf_text.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/save_as_letting_go.h"
#include "tests/support/scripted_ui.h"
#include "views/common/column_fit_view.h"
#include "views/common/update_hints.h"
#include "views/common/vl_view.h"
#include "views/gridbase/print_services.h"
#include "views/gridbase/vl_cel_ctrl.h"
#include "views/reports/compile_view.h"
#include "views/reports/list_views.h"
#include "views/sequences/seq_list/seq_list_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>
#include <set>

namespace {

namespace fs = std::filesystem;
using namespace vl_ids;

// A table view under any of the program's class names, with a small grid, offering the table
// commands of its kind: the cross reference is a table that is not edited, the inputs one that
// is.
class TableView : public CVLView, public ColumnFitView {
public:
    TableView(const char* name, CVLDoc& doc, ViewServices& services)
        : CVLView(doc, services), name_(name) {
        OfferTableCommands(*FindViewKind(name));
        CreateGrid(new VLCELCtrl);
        Grid()->SetColumnCount(2);
        Grid()->SetRowCount(2);
        Grid()->WriteCellText(0, 0, "Pump_Jets");
        resize(400, 300);
    }
    const char* ViewClassName() const override { return name_; }
    void AutoSizeColumns() override { ++fits; }
    void OnUpdate(platform::View* sender, long hint, void* object) override {
        hints.push_back(hint);
        CVLView::OnUpdate(sender, hint, object);
    }
    int fits = 0;
    std::vector<long> hints;

private:
    const char* name_;
};

// The update of one command as a menu item would take it.
struct ItemUi : platform::qt::CommandUi {
    explicit ItemUi(unsigned id) : CommandUi(id) {}
    void Enable(bool on) override {
        enabled = on;
        enableChanged = true;
    }
    void SetCheck(int state) override { check = state; }
    void SetText(const QString&) override {}
    bool enabled = true;
    int check = -1;
};

struct FrameCommands : guitest::MainWindowFixture {
    // The profile sends COM1 to `com1` (none: nowhere) and the other ports nowhere.
    void Start(const std::string& com1 = "", const std::string& download = "") {
        WriteProfile(com1.empty() ? std::map<int, std::string>{}
                                  : std::map<int, std::string>{{1, com1}},
                     "[Download]\n" + download);
        ASSERT_NO_FATAL_FAILURE(StartWindow([this](CVLFrame& frame) {
            for (const char* name : {"CInputView", "CXRefView"})
                frame.Views().RegisterView(name,
                                           [name, this](platform::Document& document,
                                                        QWidget*) -> platform::qt::CreatedView {
                                               auto* doc = dynamic_cast<CVLDoc*>(&document);
                                               if (!doc)
                                                   return {};
                                               auto* view =
                                                   new TableView(name, *doc, window->Services());
                                               return {view, view};
                                           });
            // A view class that makes no view, as a template's view that cannot be made.
            frame.Views().RegisterView(
                "COutputView",
                [](platform::Document&, QWidget*) -> platform::qt::CreatedView { return {}; });
        }));
    }

    ItemUi Update(unsigned id) {
        ItemUi ui(id);
        window->DoUpdate(ui, true);
        return ui;
    }

    template <typename View> std::vector<View*> Views() const {
        std::vector<View*> views;
        for (QMdiSubWindow* frame : window->MdiArea()->subWindowList())
            if (auto* view = dynamic_cast<View*>(frame->widget()))
                views.push_back(view);
        return views;
    }

    TableView* ActiveTable() const {
        QMdiSubWindow* frame = window->MdiArea()->currentSubWindow();
        return frame ? dynamic_cast<TableView*>(frame->widget()) : nullptr;
    }
};

TEST_F(FrameCommands, ViewCommandsNeedAScriptAndBringAnOpenViewForward) {
    Start();
    testing_support::ScriptedUi ui;
    EXPECT_TRUE(window->RouteCommand(kInputs));
    EXPECT_TRUE(window->RouteCommand(kXReference));
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Command failed.", "Command failed."}));
    EXPECT_TRUE(window->MdiArea()->subWindowList().empty());
    ui.Clear();

    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    QMdiSubWindow* sequences = window->MdiArea()->currentSubWindow();
    sequences->showMaximized();
    EXPECT_TRUE(window->RouteCommand(kInputs));
    ASSERT_EQ(Views<TableView>().size(), 1u);
    TableView* inputs = ActiveTable();
    ASSERT_NE(inputs, nullptr);
    // A table window first shows maximised when the active child was.
    EXPECT_TRUE(window->MdiArea()->currentSubWindow()->isMaximized());
    EXPECT_STREQ(inputs->ViewClassName(), "CInputView");

    // Behind the sequence list, then asked for again: the same frame comes forward.
    window->MdiArea()->setActiveSubWindow(sequences);
    sequences->showNormal();
    EXPECT_TRUE(window->RouteCommand(kInputs));
    EXPECT_EQ(Views<TableView>().size(), 1u);
    EXPECT_EQ(ActiveTable(), inputs);

    // A template whose view does not exist opens nothing and says nothing.
    EXPECT_TRUE(window->RouteCommand(kOutputs));
    EXPECT_EQ(window->MdiArea()->subWindowList().size(), 2u);
    EXPECT_TRUE(window->RouteCommand(kXReference));
    EXPECT_EQ(Views<TableView>().size(), 2u);
    EXPECT_TRUE(ui.Texts().empty());

    // Enabling by the script's product.
    CProduct& product = *doc->m_pProduct;
    product.m_wInputs = 16;
    product.m_wPorts = 0;
    const struct {
        unsigned id;
        const char* lcd;
        bool enabled;
    } cases[] = {
        {kInputs, "40x2", true},      {kPorts, "40x2", false},     {kLcdStrings, "40x2", true},
        {kLcdStrings, "NONE", false}, {kLcdStrings, "", false},    {kDataStrings, "", true},
        {kSmpteTriggers, "", true},   {kXReference, "None", true},
    };
    for (const auto& c : cases) {
        product.m_strLcd = c.lcd;
        EXPECT_EQ(Update(c.id).enabled, c.enabled) << c.id << " " << c.lcd;
    }
    product.m_wInputs = 0;
    EXPECT_FALSE(Update(kInputs).enabled);
}

TEST_F(FrameCommands, TheCompileViewsGridFollowsTheProgramsSettingsAndNumbering) {
    Start();
    testing_support::ScriptedUi ui;
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    for (const bool hints : {false, true}) {
        app.m_bSpreadsheetHints = hints;
        const std::int32_t next = app.m_nNextGridId;
        auto* compile = dynamic_cast<CCompileView*>(window->CreateViewFrame(*doc));
        ASSERT_NE(compile, nullptr);
        EXPECT_EQ(compile->Cel().Info().cellTips, hints);
        EXPECT_EQ(app.m_nNextGridId, next + 1) << "the grid takes the program's next number";
        compile->Frame()->close();
    }
}

TEST_F(FrameCommands, TheCompileViewLeadsToTheViewItsMessageNames) {
    Start();
    testing_support::ScriptedUi ui;
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    doc->m_pProduct->m_wInputs = 16;
    auto* compile = dynamic_cast<CCompileView*>(window->CreateViewFrame(*doc));
    ASSERT_NE(compile, nullptr);
    // An input: its table opens with the named row active, and comes forward when asked again.
    compile->AddMessage("Error: input 2", 2, 1, -1, -1, 0x0000FF);
    compile->GoToMessage();
    ASSERT_EQ(Views<TableView>().size(), 1u);
    TableView* inputs = Views<TableView>().front();
    EXPECT_STREQ(inputs->ViewClassName(), "CInputView");
    EXPECT_EQ(inputs->Grid()->GetActiveRow(), 1);
    window->MdiArea()->setActiveSubWindow(compile->Frame());
    compile->GoToMessage();
    EXPECT_EQ(Views<TableView>().size(), 1u);
    EXPECT_EQ(ActiveTable(), inputs);
    // A sequence: the sequence list comes forward.
    ASSERT_FALSE(doc->m_poSeqList.empty());
    compile->AddMessage("Error: sequence", 9, 0, -1, -1, 0x0000FF);
    compile->GoToMessage();
    auto* list = dynamic_cast<CSeqListView*>(window->MdiArea()->currentSubWindow()->widget());
    EXPECT_NE(list, nullptr);
    doc->CloseCompileErrorDialog();
}

TEST_F(FrameCommands, AHintReachesEveryViewOfItsScriptTheSenderIncluded) {
    Start();
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(window->RouteCommand(kInputs));
    EXPECT_TRUE(window->RouteCommand(kXReference));
    const std::vector<TableView*> tables = Views<TableView>();
    ASSERT_EQ(tables.size(), 2u);
    for (TableView* table : tables)
        table->hints.clear();
    auto* list = dynamic_cast<CSeqListView*>(
        platform::qt::MdiDocTemplate::ViewOfFrame(window->MdiArea()->subWindowList().front()));
    ASSERT_NE(list, nullptr);

    // The inputs view changed the script: it sends with no sender and hears its own hint.
    doc->m_poSeqList.front()->m_strName = "Renamed";
    doc->UpdateAllViews(nullptr, hints::kTimeDisplay);
    for (TableView* table : tables)
        EXPECT_EQ(table->hints, std::vector<long>{hints::kTimeDisplay});
    // Hint 4 rebuilds the sequence list from the script.
    EXPECT_STREQ(list->Cel()->ReadCellText(2, 0), "Renamed");
}

TEST_F(FrameCommands, TableCommandsReachTheActiveTable) {
    Start();
    testing_support::ScriptedUi ui;
    EXPECT_FALSE(Update(kAutoSizeColumns).enabled) << "no script";
    EXPECT_FALSE(Update(kPrintGrid).enabled);
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    doc->m_strAuthor1 = "Stage Crew";
    EXPECT_TRUE(Update(kAutoSizeColumns).enabled);

    // The cross reference is not edited: Replace only finds.
    window->RouteCommand(kXReference);
    TableView* xref = ActiveTable();
    ASSERT_NE(xref, nullptr);
    doc->SetModifiedFlag(false);
    EXPECT_TRUE(window->RouteCommand(kEditReplace));
    EXPECT_TRUE(xref->Grid()->IsFindDialogOpen());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(window->RouteCommand(kAutoSizeColumns));
    EXPECT_EQ(xref->fits, 1);

    // Print Grid: the script's name, its first author and the table's own subtitle.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("grid.pdf"));
    window->Services().Printing().askPrintGrid = [](QWidget*) { return 100; };
    window->Services().Printing().askPrinter = [&pdf](QPrinter& printer, QWidget*, bool) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    };
    // Every job starts from the printer Print Setup set up.
    window->Printer().setPageOrientation(QPageLayout::Landscape);
    EXPECT_TRUE(window->RouteCommand(kPrintGrid));
    const std::string text = testing_support::PdfText(pdf.toStdString());
    for (const char* part : {"Fountain", "Cross Reference", "Stage Crew", "Pump_Jets"})
        EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
    const std::string info = testing_support::CommandOutput("pdfinfo '" + pdf.toStdString() + "'");
    int width = 0, height = 0;
    const auto at = info.find("Page size:");
    ASSERT_NE(at, std::string::npos);
    std::sscanf(info.c_str() + at, "Page size: %d x %d", &width, &height);
    EXPECT_GT(width, height) << info;

    // An edited table: Replace opens the replace dialog and takes the script as changed.
    window->RouteCommand(kInputs);
    TableView* inputs = ActiveTable();
    ASSERT_NE(inputs, xref);
    EXPECT_TRUE(window->RouteCommand(kEditFind));
    EXPECT_TRUE(inputs->Grid()->IsFindDialogOpen());
    EXPECT_FALSE(doc->IsModified()) << "Find changes nothing";
    inputs->Grid()->FindDialogClosed();
    EXPECT_TRUE(window->RouteCommand(kEditReplace));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(ui.Texts().empty());
}

// The toolbar's Compile and Download button says on the status bar and in its tooltip what it
// does in the window that is active: in a compiled image's window it downloads the image as it
// is, as that window's menu item says, and in a script's it compiles and downloads.
TEST_F(FrameCommands, TheCompileButtonSaysWhatItDoesInTheActiveWindow) {
    Start();
    testing_support::ScriptedUi ui;
    CGVPToolBar* bar = nullptr;
    CGVPControl* button = nullptr;
    CGVPCommandBars* bars = window->GetCommandBars();
    for (int i = 0; i < bars->GetCount() && !button; ++i)
        if ((bar = dynamic_cast<CGVPToolBar*>(bars->GetToolBar(i))))
            button = bar->GetControls()->FindControlById(kCompileScript);
    ASSERT_NE(button, nullptr);
    const auto said = [&] {
        button->SetSelected(1);
        const QString text = window->StatusBar()->GetPaneText(0);
        button->SetSelected(0);
        return text.toStdString();
    };
    const auto tip = [&] { return bar->TooltipAt(button->GetRect().center()).toStdString(); };
    ASSERT_NE(OpenScript(), nullptr);
    EXPECT_EQ(said(), "Compile the script and download it to the unit");
    EXPECT_EQ(tip(), "Compile and Download");
    const auto image = install.Root() / "SCRIPTS/Show.DAT";
    std::ofstream(image, std::ios::binary) << std::string("\x03\x00\x01\x02", 4);
    ASSERT_TRUE(window->OpenFile(image.string()));
    EXPECT_EQ(said(), "Download the compiled show to the unit");
    EXPECT_EQ(tip(), "Download DAT");
}

TEST_F(FrameCommands, ImageDumpChecksAndScriptTools) {
    Start();
    testing_support::ScriptedUi ui;
    const auto image = install.Root() / "SCRIPTS/Show.DAT";
    std::ofstream(image, std::ios::binary) << std::string("\x03\x00\x01\x02", 4);
    EXPECT_FALSE(Update(kFilePrint).enabled) << "no document";

    // On a script, View Compiled Data does nothing.
    ASSERT_NE(OpenScript(), nullptr);
    const auto before = window->MdiArea()->subWindowList().size();
    EXPECT_TRUE(window->RouteCommand(kViewCompiledData));
    EXPECT_EQ(window->MdiArea()->subWindowList().size(), before);

    // On an image it opens the dump once, then brings it forward.
    ASSERT_TRUE(window->OpenFile(image.string()));
    QMdiSubWindow* main = window->MdiArea()->currentSubWindow();
    EXPECT_TRUE(window->RouteCommand(kViewCompiledData));
    ASSERT_EQ(Views<CDatHexView>().size(), 1u);
    EXPECT_EQ(Views<CDatHexView>()[0]->Lines().size(), 3u);
    window->MdiArea()->setActiveSubWindow(main);
    EXPECT_TRUE(window->RouteCommand(kViewCompiledData));
    EXPECT_EQ(Views<CDatHexView>().size(), 1u);
    EXPECT_EQ(window->MdiArea()->currentSubWindow()->widget(), Views<CDatHexView>()[0]);
    // An image opened from disk asks for no retrieval.
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.dialogNames.empty());

    // The settings' check marks; the views toggle them.
    app.m_bEventsInFrames = true;
    app.m_bTimecodeStartAdded = false;
    EXPECT_EQ(Update(kEventsInFrames).check, 1);
    EXPECT_EQ(Update(kEventsWithTimecode).check, 0);
    EXPECT_FALSE(Update(kMonitor).enabled);

    // The cue list and the wizard are the sequence views' tools; the routing of a tool with
    // them taken away: disabled until one exists, then run on the active script.
    EXPECT_TRUE(window->HasHandler(kRealTimeWizard));
    window->Tools().Unregister(kCueList);
    window->Tools().Unregister(kRealTimeWizard);
    EXPECT_FALSE(Update(kCueList).enabled);
    EXPECT_FALSE(window->HasHandler(kRealTimeWizard));
    CVLDoc* ranOn = nullptr;
    window->Tools().Register<CVLDoc>(kCueList, [&ranOn](CVLDoc& doc, QWidget*) { ranOn = &doc; });
    EXPECT_FALSE(Update(kCueList).enabled) << "an image is active";
    ui.Clear();
    EXPECT_TRUE(window->RouteCommand(kCueList));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Command failed."});
    for (QMdiSubWindow* frame : window->MdiArea()->subWindowList())
        if (dynamic_cast<CVLView*>(frame->widget()))
            window->MdiArea()->setActiveSubWindow(frame);
    EXPECT_TRUE(Update(kCueList).enabled);
    EXPECT_TRUE(window->RouteCommand(kCueList));
    EXPECT_EQ(ranOn, app.ActiveScript());
    EXPECT_NE(ranOn, nullptr);
}

// "&File Status" on an image shows its sizes and checksum through the program's own dialog.
TEST_F(FrameCommands, FileStatusOfAnImageShowsItsDialog) {
    Start();
    const auto image = install.Root() / "SCRIPTS/Show.DAT";
    std::ofstream(image, std::ios::binary) << std::string("\x03\x00\x01\x02", 4);
    ASSERT_TRUE(window->OpenFile(image.string()));
    ASSERT_TRUE(Update(kFileStatus).enabled);
    QString title, size;
    guitest::WhenModal([&](QDialog& d) {
        title = d.windowTitle();
        if (auto* label = guitest::Control<QLabel>(d, 378))
            size = label->text();
        d.reject();
    });
    EXPECT_TRUE(window->RouteCommand(kFileStatus));
    EXPECT_EQ(title, "DAT File Status");
    EXPECT_TRUE(size.startsWith("The Size is ")) << size.toStdString();
}

// An image opened from the copy a save kept of it holds what no file holds: File > Close, the
// window's own close and File > Exit ask, as for a script; Cancel keeps it, No lets it go, and
// Yes saves it under a name the user gives (the file the copy was made for offered). An image
// opened from its own file closes without a word. Download DAT cancelled at its dialog leaves
// the window showing the image, not the log's first line.
TEST_F(FrameCommands, AnImageFromAKeptCopyAsksBeforeItCloses) {
    Start();
    testing_support::ScriptedUi ui;
    const fs::path file = install.Root() / "SCRIPTS/Show.DAT";
    const std::string bytes("\x03\x00\x01\x02", 4);
    std::ofstream(file, std::ios::binary) << bytes;
    const fs::path copy = install.Root() / "SCRIPTS/.Show.DAT.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(copy, file, bytes);
    const auto images = [this] { return Views<CDatView>().size(); };
    const std::vector<std::string> question{"Save changes to Show.DAT?"};
    for (const int how : {0, 1, 2}) { // File > Close, the window's close, File > Exit
        SCOPED_TRACE(how);
        ASSERT_TRUE(window->OpenFile(copy.string())) << testing::PrintToString(ui.Texts());
        ASSERT_EQ(images(), 1u);
        const auto close = [&] {
            if (how == 0)
                window->RouteCommand(kFileClose);
            else if (how == 1)
                window->MdiArea()->currentSubWindow()->close();
            else
                window->close();
        };
        ui.Clear();
        ui.QueueAnswer(platform::MsgResult::Cancel);
        close();
        EXPECT_EQ(ui.Texts(), question);
        EXPECT_EQ(images(), 1u) << "Cancel keeps it";
        EXPECT_TRUE(window->isVisible());
        if (how == 2)
            break; // No to Exit ends the program: the fixture's own close does that
        ui.Clear();
        ui.QueueAnswer(platform::MsgResult::No);
        close();
        QCoreApplication::processEvents();
        EXPECT_EQ(ui.Texts(), question);
        EXPECT_EQ(images(), 0u);
    }
    ui.QueueAnswer(platform::MsgResult::No);
    window->MdiArea()->closeAllSubWindows();
    QCoreApplication::processEvents();
    ASSERT_EQ(images(), 0u);

    // Yes: saved where the user says, and then it closes.
    ASSERT_TRUE(window->OpenFile(copy.string()));
    const fs::path saved = install.Root() / "SCRIPTS/Kept.DAT";
    std::string offered;
    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::Yes);
    ui.QueueDialog([&](platform::DialogRequest& request) {
        auto& save = dynamic_cast<CSaveAsDlg&>(request);
        offered = save.path;
        save.path = saved.string();
        return true;
    });
    EXPECT_TRUE(window->RouteCommand(kFileClose));
    QCoreApplication::processEvents();
    EXPECT_EQ(offered, file.string());
    EXPECT_EQ(images(), 0u);
    std::ifstream in(saved, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), bytes);

    // Its own file: no question; Download DAT cancelled shows the image again.
    ASSERT_TRUE(window->OpenFile(file.string()));
    ui.Clear();
    EXPECT_TRUE(window->RouteCommand(kCompileScript)); // the dialog is cancelled
    ASSERT_EQ(Views<CDatView>().size(), 1u);
    EXPECT_EQ(Views<CDatView>()[0]->Lines(), DatViewLines(4, 3, true));
    EXPECT_TRUE(window->RouteCommand(kFileClose));
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(images(), 0u);
}

// Every dialog request the core can make (each declares its kDialogName) has its handler in the
// program, except those of the dialogs not built yet, whose commands stay greyed; a request of
// theirs reports the missing dialog.
TEST_F(FrameCommands, EveryDialogTheCoreRequestsHasItsHandler) {
    Start();
    const std::set<std::string> notBuilt;
    std::set<std::string> requests;
    const std::regex declared(R"re(kDialogName\s*=\s*"([A-Za-z]+)")re");
    for (const char* folder :
         {"platform", "foundation", "reproducer", "script", "compiler", "link", "app"}) {
        for (const auto& entry :
             fs::recursive_directory_iterator(fs::path(VELMORA_SOURCE_DIR) / folder)) {
            if (entry.path().extension() != ".h")
                continue;
            std::ifstream in(entry.path());
            const std::string text((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
            for (std::sregex_iterator m(text.begin(), text.end(), declared), end; m != end; ++m)
                requests.insert((*m)[1]);
        }
    }
    EXPECT_GE(requests.size(), 13u);
    for (const std::string& name : requests)
        EXPECT_EQ(window->UiServices().HasDialogHandler(name), notBuilt.count(name) == 0) << name;
}

// "Upload DAT from Unit" opens an image view, which asks its own document's retrieval once the
// event loop comes back: the controller's image fills it.
// Its own suite: it waits on a controller in real time (rerun when a loaded machine is late).
using ImageRetrieval = FrameCommands;

TEST_F(ImageRetrieval, UploadDatFromUnitFillsTheNewImageView) {
    testing_support::EmulatorOptions options;
    options.image.assign(700, 0x5A);
    std::uint16_t sum = 0;
    for (std::size_t i = 2; i < options.image.size(); ++i)
        sum = std::uint16_t(sum + options.image[i]);
    options.image[0] = std::uint8_t(sum & 0xFF);
    options.image[1] = std::uint8_t(sum >> 8);
    testing_support::ControllerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());
    Start(emulator.SlavePath(), "SerialPort=0\nSerialTimeout=1000\n");
    testing_support::ScriptedUi ui;
    ui.QueueDialog([](platform::DialogRequest& request) {
        return std::string(request.DialogName()) == "CCfgCommDlg";
    });
    EXPECT_TRUE(window->RouteCommand(kUploadDat));
    ASSERT_EQ(Views<CDatView>().size(), 1u);
    CDatView* view = Views<CDatView>()[0];
    auto* doc = dynamic_cast<CDatDoc*>(view->GetDocument());
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(ui.dialogNames.empty()) << "not before the event loop comes back";
    QElapsedTimer clock;
    clock.start();
    while (doc->Image() != options.image && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(doc->Image(), options.image);
    EXPECT_EQ(ui.dialogNames, std::vector<std::string>{"CCfgCommDlg"});
    const std::vector<std::string> lines = view->Lines();
    auto has = [&lines](const std::string& text) {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    };
    EXPECT_TRUE(has("DAT file successfully Retrieved"));
    EXPECT_TRUE(has("The Size is 700"));
    emulator.Stop();

    // The retrieved image has no file yet: Save asks for its name and writes the bytes.
    const std::string saved = (install.Root() / "SCRIPTS/Retrieved.dat").string();
    ui.QueueDialog([&saved](platform::DialogRequest& request) {
        static_cast<CSaveAsDlg&>(request).path = saved;
        return true;
    });
    EXPECT_TRUE(Update(kFileSave).enabled);
    EXPECT_TRUE(Update(kFileSaveAs).enabled);
    EXPECT_TRUE(window->RouteCommand(kFileSave));
    EXPECT_EQ(ui.dialogNames.back(), "CSaveAsDlg");
    EXPECT_EQ(doc->GetPathName(), saved);
    EXPECT_EQ(view->Frame()->windowTitle(), QStringLiteral("Retrieved.dat"));
    EXPECT_TRUE(window->RouteCommand(kFileClose));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(Views<CDatView>().empty());

    // Opened again it holds the same bytes, and it joined the recent files.
    ASSERT_TRUE(window->OpenFile(saved));
    ASSERT_EQ(Views<CDatView>().size(), 1u);
    auto* reopened = dynamic_cast<CDatDoc*>(Views<CDatView>()[0]->GetDocument());
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->Image(), options.image);
    ASSERT_FALSE(app.RecentFiles().Entries().empty());
    EXPECT_EQ(app.RecentFiles().Entries().front(), saved);
}

} // namespace

namespace {

// "Upload Script from Unit": once the script is back under its own name every window's title
// carries that name, and the status bar leaves its reading text once the reading is over.
// Its own suite: it waits on a controller in real time.
using ScriptUpload = FrameCommands;

// A controller that holds Fountain.ksf archived under `name`.
testing_support::EmulatorOptions HoldingFountain(const fs::path& root, const std::string& name) {
    std::ifstream source(root / "SCRIPTS/Fountain.ksf", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(source), {}};
    const auto packed = showlink::PackArchiveText(text);
    testing_support::EmulatorOptions options;
    if (!packed)
        return options;
    const auto header = showlink::MakeArchiveHeader(*packed, name);
    options.archive.assign(header.begin(), header.end());
    options.archive.insert(options.archive.end(), packed->begin(), packed->end());
    return options;
}

TEST_F(ScriptUpload, EveryTitleFollowsTheRetrievedName) {
    const testing_support::EmulatorOptions options = HoldingFountain(install.Root(), "LOBBY");
    ASSERT_FALSE(options.archive.empty());
    testing_support::ControllerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());
    Start(emulator.SlavePath(), "SerialPort=0\nSerialTimeout=1000\n");
    QString told;
    QString statusWhileTold;
    guitest::WhenModal([&](QDialog& dialog) {
        guitest::Click(dialog, 1);
        guitest::WhenModal([&](QDialog& box) {
            told = qobject_cast<QMessageBox*>(&box) ? static_cast<QMessageBox&>(box).text() : "";
            statusWhileTold = window->StatusBar()->GetPaneText(0);
            box.accept();
        });
    });
    EXPECT_TRUE(window->RouteCommand(kUploadScript));
    EXPECT_EQ(told, QStringLiteral("Retrieval Successful"));
    // The reading was over before the outcome was told.
    EXPECT_EQ(statusWhileTold, QStringLiteral("Ready"));
    CVLDoc* doc = app.ActiveScript();
    ASSERT_NE(doc, nullptr);
    const std::string name = doc->GetScriptName();
    ASSERT_NE(name, "Script1") << "the retrieval gave the script its name";
    const auto children = window->MdiArea()->subWindowList();
    ASSERT_GE(children.size(), 2);
    for (QMdiSubWindow* child : children) {
        const std::string title = child->windowTitle().toStdString();
        EXPECT_NE(title.find(name), std::string::npos) << title;
        EXPECT_EQ(title.find("Script1"), std::string::npos) << title;
    }
    EXPECT_EQ(window->StatusBar()->GetPaneText(0), QStringLiteral("Ready"));
    emulator.Stop();
}

// The retrieved script joins the recent files under its stored name, on no disk until saved.
// While it is open its entry brings its window forward; once it is closed unsaved, choosing
// the entry says the file is not there, and the entry leaves the list and the settings file.
TEST_F(ScriptUpload, ARecentEntryThatDoesNotOpenLeavesTheList) {
    const testing_support::EmulatorOptions options =
        HoldingFountain(install.Root(), "Lobby"); // retrieved as Lobby.KSF
    ASSERT_FALSE(options.archive.empty());
    testing_support::ControllerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());
    Start(emulator.SlavePath(), "SerialPort=0\nSerialTimeout=1000\n");
    app.AddRecentFile(OpenScript()->GetPathName()); // a script that stays on the list
    ASSERT_TRUE(window->RouteCommand(kFileClose));
    guitest::WhenModal([&](QDialog& dialog) {
        guitest::Click(dialog, 1);
        guitest::WhenModal([&](QDialog& box) { box.accept(); }); // "Retrieval Successful"
    });
    EXPECT_TRUE(window->RouteCommand(kUploadScript));
    emulator.Stop();
    CVLDoc* retrieved = app.ActiveScript();
    ASSERT_NE(retrieved, nullptr);
    ASSERT_EQ(app.RecentFiles().Entries().front(), "Lobby.KSF");
    const auto profileText = [this] {
        std::ifstream in(install.Profile());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    EXPECT_NE(profileText().find("Lobby.KSF"), std::string::npos);

    auto scriptedUi = std::make_unique<testing_support::ScriptedUi>();
    testing_support::ScriptedUi& ui = *scriptedUi;
    EXPECT_TRUE(window->RouteCommand(kFileMru1));
    EXPECT_EQ(app.ActiveScript(), retrieved);
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_EQ(app.ScriptTemplate()->Documents().size(), 1u);

    ui.QueueAnswer(platform::MsgResult::No); // asked to save it, perhaps
    ASSERT_TRUE(window->RouteCommand(kFileClose));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(app.ScriptTemplate()->Documents().empty());
    ui.Clear();
    const std::vector<std::string> before(app.RecentFiles().Entries().begin() + 1,
                                          app.RecentFiles().Entries().end());
    EXPECT_TRUE(window->RouteCommand(kFileMru1));
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_TRUE(ui.Texts()[0].starts_with("That file doesn't seem to exist any more."))
        << ui.Texts()[0];
    EXPECT_TRUE(app.ScriptTemplate()->Documents().empty());
    EXPECT_EQ(app.RecentFiles().Entries(), before);
    EXPECT_EQ(profileText().find("Lobby.KSF"), std::string::npos) << profileText();
    scriptedUi.reset();
    ASSERT_NO_FATAL_FAILURE(RestartWindow());
    EXPECT_EQ(app.RecentFiles().Entries(), before);
}

// Communications from the menu runs the real dialog in settings mode; Cancel keeps everything.
TEST_F(FrameCommands, CommunicationsOkTakesTheDialogAndCancelChangesNothing) {
    Start("", "CommMethod=1\nEthernetDevice=1\nNumQuenlows=2\nQuenlowName1=Stage\n"
              "QuenlowIP1=10.0.0.5\nQuenlowName2=Booth\nQuenlowIP2=10.0.0.6\n");
    ASSERT_EQ(app.Devices().GetCount(), 2u);
    auto profileText = [this] {
        std::ifstream in(install.Profile());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string before = profileText();
    QString title, okText, message;
    bool ethernet = false, serialEnabled = true;
    guitest::WhenModal([&](QDialog& dialog) {
        title = dialog.windowTitle();
        okText = guitest::Control<QPushButton>(dialog, 1)->text();
        message = guitest::Control<QLabel>(dialog, 367)->text();
        ethernet = guitest::Control<QRadioButton>(dialog, 370)->isChecked();
        serialEnabled = guitest::Control<QRadioButton>(dialog, 369)->isEnabled();
        guitest::Click(dialog, 466); // delete the chosen device
        EXPECT_EQ(guitest::Control<QComboBox>(dialog, 454)->count(), 1);
        guitest::Click(dialog, 2);
    });
    EXPECT_TRUE(window->RouteCommand(kCommunications));
    EXPECT_EQ(title, QStringLiteral("Communication Settings"));
    EXPECT_EQ(okText, QStringLiteral("Set"));
    EXPECT_EQ(message, QStringLiteral("Select communication options below."));
    EXPECT_TRUE(ethernet) << "no serial port here, but devices";
    EXPECT_FALSE(serialEnabled);
    EXPECT_EQ(app.Devices().GetCount(), 2u);
    EXPECT_EQ(profileText(), before);

    guitest::WhenModal([](QDialog& dialog) {
        guitest::Click(dialog, 466);
        guitest::Control<QCheckBox>(dialog, 471)->setChecked(true);
        guitest::Click(dialog, 1);
    });
    EXPECT_TRUE(window->RouteCommand(kCommunications));
    ASSERT_EQ(app.Devices().GetCount(), 1u);
    EXPECT_EQ(app.Devices().GetAt(0)->m_strName, "Stage");
    EXPECT_EQ(app.m_nEthernetDevice, 0);
    EXPECT_EQ(app.m_nNumQuenlows, 1);
    EXPECT_TRUE(app.m_bVerboseMessages);
    EXPECT_NE(profileText().find("NumQuenlows=1"), std::string::npos) << profileText();
}

// The dialog itself, with no serial port on the machine.
struct CommDialogs : ::testing::Test, testsupport::QtAppFirst {
    CommDialogs() {
        previous = platform::SetSerialPortLookup([](int) { return std::string("/nonexistent"); });
        for (const char* name : {"Stage", "Booth", "Lobby"}) {
            CQuenlowOb device;
            device.m_strName = name;
            device.m_strIP = "10.0.0.1";
            request.m_devices.AddTail(device);
        }
        request.m_strTitleSuffix = " to a Harnel16";
    }
    ~CommDialogs() override { platform::SetSerialPortLookup(previous); }

    testing_support::ScriptedUi ui;
    CommDialogRequest request;
    platform::SerialPortLookup previous;
};

TEST_F(CommDialogs, DevicesAreAddedAndDeletedOnTheCopy) {
    request.m_nMethod = 0;
    request.m_nDevice = 2;
    comm::CCfgCommDlg dialog(request, {});
    dialog.OnInitDialog();
    auto* devices = guitest::Control<QComboBox>(dialog, 454);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Downloading through Lobby to a Harnel16"));
    EXPECT_EQ(dialog.Data().m_nMethod, 1);
    EXPECT_FALSE(guitest::Control<QComboBox>(dialog, 468)->isEnabled());
    EXPECT_EQ(devices->currentText(), QStringLiteral("Lobby"));

    // Deleting the last entry selects the new last one, and that device is the choice.
    dialog.OnDeleteDevice();
    EXPECT_EQ(devices->currentText(), QStringLiteral("Booth"));
    EXPECT_EQ(dialog.Data().m_nDevice, 1);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Downloading through Booth to a Harnel16"));

    // A name already there, answered No: the device dialog again with what was typed.
    QString reopenedWith;
    guitest::WhenModal([&](QDialog& first) {
        guitest::Control<QLineEdit>(first, 464)->setText(QStringLiteral("Stage"));
        guitest::WhenModal([&](QDialog& second) {
            reopenedWith = guitest::Control<QLineEdit>(second, 464)->text();
            guitest::Click(second, 2);
        });
        guitest::Click(first, 1);
    });
    ui.QueueAnswer(platform::MsgResult::No);
    dialog.OnAddDevice();
    EXPECT_EQ(reopenedWith, QStringLiteral("Stage"));
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"Name already exists, do you wish to overwrite?"});
    EXPECT_EQ(dialog.Data().m_devices.GetCount(), 2u);

    // Deleting the rest goes back to the serial method.
    dialog.OnDeleteDevice();
    dialog.OnDeleteDevice();
    EXPECT_TRUE(dialog.Data().m_devices.IsEmpty());
    EXPECT_EQ(dialog.Data().m_nMethod, 0);
    EXPECT_EQ(dialog.Data().m_nDevice, -1);
    EXPECT_TRUE(guitest::Control<QRadioButton>(dialog, 369)->isChecked());
    EXPECT_FALSE(guitest::Control<QRadioButton>(dialog, 370)->isEnabled());
    EXPECT_EQ(request.m_devices.GetCount(), 3u) << "the request changes only on OK";
}

TEST_F(CommDialogs, DeviceDialogKeepsTheAddressAsDottedTextAndNeedsAName) {
    CQuenlowOb values;
    values.m_strName = "Stage";
    values.m_strIP = "192.168.1.20";
    comm::CCommQuenlowDlg device(values);
    QStringList fields;
    guitest::WhenModal([&](QDialog& dialog) {
        auto* address = guitest::Control<comm::CIPAddressCtrl>(dialog, 460);
        for (int i = 0; i < 4; ++i)
            fields << address->Field(i)->text();
        address->Field(3)->setText(QStringLiteral("77"));
        guitest::Control<QLineEdit>(dialog, 464)->clear();
        guitest::Click(dialog, 1);
        EXPECT_TRUE(dialog.isVisible()) << "no name: the dialog stays";
        guitest::Control<QLineEdit>(dialog, 464)->setText(QStringLiteral("Booth"));
        guitest::Click(dialog, 1);
    });
    EXPECT_EQ(device.exec(), QDialog::Accepted);
    EXPECT_EQ(fields, (QStringList{"192", "168", "1", "20"}));
    EXPECT_EQ(values.m_strIP, "192.168.1.77");
    EXPECT_EQ(values.m_strName, "Booth");
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, "You must enter a Device Name!");
    EXPECT_EQ(ui.boxes[0].caption, "Insufficient Data");
}

// The device dialog stores only what OK reads: an address left alone keeps its text, and a
// refused OK followed by Cancel leaves the device as it was.
TEST_F(CommDialogs, DeviceDialogChangesTheDeviceOnlyOnOk) {
    struct Case {
        const char* name;
        const char* address;
        std::function<void(QDialog&)> steps;
        int result;
        const char* storedAddress;
        const char* storedName;
    };
    const Case cases[] = {
        {"an empty address left alone", "", [](QDialog& d) { guitest::Click(d, 1); },
         QDialog::Accepted, "", "Stage"},
        {"a text that is no address, left alone", "lobby.local",
         [](QDialog& d) { guitest::Click(d, 1); }, QDialog::Accepted, "lobby.local", "Stage"},
        {"one field edited", "lobby.local",
         [](QDialog& d) {
             guitest::Control<comm::CIPAddressCtrl>(d, 460)->Field(0)->setText("10");
             guitest::Click(d, 1);
         },
         QDialog::Accepted, "10.0.0.0", "Stage"},
        {"no name refused, then Cancel", "10.0.0.1",
         [](QDialog& d) {
             guitest::Control<QLineEdit>(d, 464)->clear();
             guitest::Control<comm::CIPAddressCtrl>(d, 460)->Field(3)->setText("9");
             guitest::Click(d, 1);
             EXPECT_TRUE(d.isVisible());
             guitest::Click(d, 2);
         },
         QDialog::Rejected, "10.0.0.1", "Stage"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuenlowOb values;
        values.m_strName = "Stage";
        values.m_strLogin = "show";
        values.m_strIP = c.address;
        comm::CCommQuenlowDlg device(values);
        guitest::WhenModal(c.steps);
        EXPECT_EQ(device.Run(), c.result);
        EXPECT_EQ(values.m_strIP, c.storedAddress);
        EXPECT_EQ(values.m_strName, c.storedName);
        EXPECT_EQ(values.m_strLogin, "show");
    }
}

TEST_F(CommDialogs, AdvancedCancelKeepsTheSettings) {
    request.m_nTimeout = 1000;
    request.m_nPacketSize = 64;
    request.m_nPacing = 2;
    request.m_nBitMode = 1;
    comm::CCfgCommDlg dialog(request, {});
    dialog.OnInitDialog();
    guitest::WhenModal([](QDialog& advanced) {
        guitest::Control<QComboBox>(advanced, 261)->setCurrentIndex(4);
        guitest::Control<QComboBox>(advanced, 264)->setCurrentIndex(0);
        guitest::Control<QComboBox>(advanced, 267)->setCurrentIndex(0);
        guitest::Control<QRadioButton>(advanced, 467)->setChecked(true);
        guitest::Click(advanced, 2);
    });
    dialog.OnAdvanced();
    EXPECT_EQ(dialog.Data().m_nTimeout, 1000);
    EXPECT_EQ(dialog.Data().m_nPacketSize, 64);
    EXPECT_EQ(dialog.Data().m_nPacing, 2);
    EXPECT_EQ(dialog.Data().m_nBitMode, 1);
}

// The Tips of the Advanced dialog come as paragraphs the box wraps, not as broken lines.
TEST_F(CommDialogs, AdvancedTipsAreParagraphs) {
    comm::CCfgCommDlg dialog(request, {});
    dialog.OnInitDialog();
    guitest::WhenModal([](QDialog& advanced) {
        guitest::Click(advanced, 269);
        guitest::Click(advanced, 2);
    });
    dialog.OnAdvanced();
    ASSERT_EQ(ui.boxes.size(), 1u);
    const std::string& text = ui.boxes[0].text;
    EXPECT_EQ(ui.boxes[0].caption, "Advanced Communication Tips");
    EXPECT_EQ(text.rfind("If you are downloading directly to a Show Controller, the optimum "
                         "selection is 256 byte Packet Size",
                         0),
              0u)
        << text;
    // Four paragraphs, no break inside one.
    std::size_t breaks = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) {
        ASSERT_LT(at + 1, text.size());
        EXPECT_EQ(text[at + 1], '\n') << text.substr(0, at);
        ++breaks;
    }
    EXPECT_EQ(breaks, 3u);
}

TEST_F(CommDialogs, AdvancedLeavesAnUnofferedTimeoutAsItIs) {
    request.m_nTimeout = 2000;
    request.m_nPacketSize = 128;
    request.m_nBitMode = 1;
    comm::CCfgCommDlg dialog(request, {});
    dialog.OnInitDialog();
    int shownTimeout = 0, shownPacket = -1;
    guitest::WhenModal([&](QDialog& advanced) {
        shownTimeout = guitest::Control<QComboBox>(advanced, 261)->currentIndex();
        shownPacket = guitest::Control<QComboBox>(advanced, 264)->currentIndex();
        guitest::Control<QComboBox>(advanced, 264)->setCurrentIndex(5);
        guitest::Control<QRadioButton>(advanced, 467)->setChecked(true);
        guitest::Click(advanced, 1);
    });
    dialog.OnAdvanced();
    EXPECT_EQ(shownTimeout, -1);
    EXPECT_EQ(shownPacket, 4);
    EXPECT_EQ(dialog.Data().m_nTimeout, 2000);
    EXPECT_EQ(dialog.Data().m_nPacketSize, 256);
    EXPECT_EQ(dialog.Data().m_nBitMode, 0);
}

// What the main frame's keys did while a modal window had the keyboard.
struct FrameKeysSeen {
    bool menuTracked = false; // Alt or a mnemonic reached the menu bar
    bool otherModal = false;  // an accelerator opened a window of its own
};

// Alt, Alt+F then C (the File menu's Close), and Ctrl+O, typed into the open modal window.
FrameKeysSeen PressFrameKeys(CVLFrame& frame, QWidget& modal) {
    FrameKeysSeen seen;
    // A window opened by a key would wait for a person: it is noted and sent away.
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* now = QApplication::activeModalWidget();
        if (now && now != &modal) {
            seen.otherModal = true;
            if (auto* dialog = qobject_cast<QDialog*>(now))
                dialog->reject();
        }
    });
    watch.start();
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != &modal)
        target = &modal;
    auto* mouse = CGVPMouseManager::GetMouseManager();
    auto note = [&] {
        QCoreApplication::processEvents();
        seen.menuTracked |= frame.GetMenuBar()->IsTrackingMode() || mouse->IsTracking();
    };
    QTest::keyClick(target, Qt::Key_Alt);
    note();
    QTest::keyClick(target, Qt::Key_F, Qt::AltModifier);
    note();
    QTest::keyClick(target, Qt::Key_C);
    note();
    QTest::keyClick(target, Qt::Key_O, Qt::ControlModifier);
    QTest::qWait(30);
    watch.stop();
    mouse->EndTracking();
    return seen;
}

// While a box, a dialog or a file dialog is open, the frame behind it takes none of its keys.
TEST_F(FrameCommands, FrameKeysDoNothingWhileAModalWindowIsOpen) {
    Start();
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    QApplication::setActiveWindow(window.get());
    // The keys do reach the frame when nothing blocks it.
    QWidget* own = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClick(own, Qt::Key_Alt);
    EXPECT_TRUE(window->GetMenuBar()->IsTrackingMode());
    CGVPMouseManager::GetMouseManager()->EndTracking();
    // To the frame: Escape in the sequence list closes the list's window.
    QTest::keyClick(window.get(), Qt::Key_Escape);

    const struct {
        const char* kind;
        std::function<void()> open;
    } modals[] = {
        {"message box", [] { platform::ShowMessage("Keys typed here are the box's own."); }},
        {"dialog", [this] { window->RouteCommand(kCommunications); }},
        {"file dialog", [this] { window->RouteCommand(kFileOpen); }},
    };
    for (const auto& modal : modals) {
        FrameKeysSeen seen;
        bool opened = false;
        guitest::WhenModal([&](QDialog& dialog) {
            opened = true;
            seen = PressFrameKeys(*window, dialog);
            dialog.reject();
        });
        modal.open();
        EXPECT_TRUE(opened) << modal.kind;
        EXPECT_FALSE(seen.menuTracked) << modal.kind;
        EXPECT_FALSE(seen.otherModal) << modal.kind;
        EXPECT_EQ(app.ScriptTemplate()->Documents().size(), 1u) << modal.kind;
        EXPECT_TRUE(window->isVisible()) << modal.kind;
    }
}

// The texts update handlers give reach the items of the menu as it is opened and drawn: the
// user tools show their names, not the resource's placeholder.
TEST_F(FrameCommands, MenuItemsShowTheTextsTheirUpdatesGive) {
    Start();
    app.m_strToolName1 = "&Calculator";
    app.m_strToolPath1 = "/usr/bin/true";
    app.m_strToolName2 = "";
    QApplication::setActiveWindow(window.get());
    CGVPMenuBar* bar = window->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    QWidget* own = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClick(own, Qt::Key_T, Qt::AltModifier);
    auto* tools = dynamic_cast<CGVPControlPopup*>(bar->GetControl(bar->GetPopupedIndex()));
    ASSERT_NE(tools, nullptr);
    auto* popup = dynamic_cast<CGVPPopupBar*>(tools->GetCommandBar());
    ASSERT_TRUE(popup && popup->isVisible());
    QCoreApplication::processEvents();
    CGVPControl* first = popup->GetControls()->FindControlById(kUserTool1);
    CGVPControl* second = popup->GetControls()->FindControlById(kUserTool2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetCaption(), QStringLiteral("&Calculator"));
    EXPECT_TRUE(first->GetEnabled());
    EXPECT_EQ(second->GetCaption(), QStringLiteral("User Defined Tool 2"));
    EXPECT_FALSE(second->GetEnabled());
    // Drawn whole: the popup is as wide as its longest item.
    EXPECT_GE(popup->width(), popup->fontMetrics().horizontalAdvance(QStringLiteral("Calculator")));
    CGVPMouseManager::GetMouseManager()->EndTracking();
}

// Edit > Sequence Properties shows the current sequence's settings, not resource names.
TEST_F(FrameCommands, SequencePropertiesShowTheSequencesSettings) {
    Start();
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    ASSERT_FALSE(doc->m_poSeqList.empty());
    CSeq& sequence = *doc->m_poSeqList[0];
    sequence.m_nAutoStart = 1;
    sequence.m_nLooping = 0;
    sequence.m_nRestart = 1;
    sequence.m_wRestartLockout = 30;
    sequence.m_nSmpteStartOn = 1;
    sequence.m_anSmpteStart = {1, 2, 3, 4};
    QApplication::setActiveWindow(window.get());
    CGVPMenuBar* bar = window->GetMenuBar();
    QWidget* own = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
    QTest::keyClick(own, Qt::Key_E, Qt::AltModifier);
    auto* edit = dynamic_cast<CGVPControlPopup*>(bar->GetControl(bar->GetPopupedIndex()));
    ASSERT_NE(edit, nullptr);
    auto* popup = dynamic_cast<CGVPPopupBar*>(edit->GetCommandBar());
    ASSERT_NE(popup, nullptr);
    CGVPControlPopup* properties = nullptr;
    for (int i = 0; i < popup->GetControlCount(); ++i)
        if (popup->GetControl(i)->GetCaption() == QStringLiteral("&Sequence Properties"))
            properties = dynamic_cast<CGVPControlPopup*>(popup->GetControl(i));
    ASSERT_NE(properties, nullptr);
    popup->ClickControl(properties, true);
    auto* sub = dynamic_cast<CGVPPopupBar*>(properties->GetCommandBar());
    ASSERT_TRUE(sub && sub->isVisible());
    QCoreApplication::processEvents();
    const std::pair<unsigned, QString> shown[] = {
        {kAutostart, "Autostart Enabled"},
        {kLoop, "Loop Disabled"},
        {kRestart, "Restart in 30 frames..."},
        {kTimecodeStart, "Timecode Trigger: 01:02:03.04"},
        {kStartTrigger, platform::qt::ToQString(DoubleAmpersands(sequence.GetTriggerText(0)))},
    };
    for (const auto& [id, text] : shown) {
        CGVPControl* item = sub->GetControls()->FindControlById(id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetCaption(), text) << id;
    }
    for (int i = 0; i < sub->GetControlCount(); ++i)
        EXPECT_FALSE(sub->GetControl(i)->GetCaption().startsWith(QStringLiteral("PM_")))
            << sub->GetControl(i)->GetCaption().toStdString();
    CGVPMouseManager::GetMouseManager()->EndTracking();
}

// Runs `step` on the next modal window of type T (polling until one is open).
template <typename T> void WhenModalOf(std::function<void(T&)> step) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, step = std::move(step)] {
        if (auto* window = qobject_cast<T*>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            step(*window);
        }
    });
    timer->start();
}

// Every open dialog of Velmora, File > Open and a request for a file to open (the product
// wizard's Browse, the compile's linked script), is the toolkit's own file dialog, never the one
// a desktop's platform theme would offer, choosing an existing file over the main window; the
// kinds of file it offers are named as the request names them, scripts first.
TEST_F(FrameCommands, OpenDialogsAreTheToolkitsOwnOverTheMainWindow) {
    Start();
    const struct {
        const char* name;
        std::function<void()> open;
        QStringList kinds;
    } opens[] = {
        {"File > Open",
         [this] { window->RouteCommand(kFileOpen); },
         {"Velmora files (*.ksf)", "DOS Script files (*.ksx)", "Compiled files (*.dat)",
          "All Files (*.*)"}},
        {"a file to open",
         [] {
             CFileOpenDlg request;
             request.title = "Open File";
             request.filterName = "Velmora files (*.ksf)";
             request.filterMask = "*.ksf";
             platform::Ui().RunDialog(request);
         },
         {"Velmora files (*.ksf)", "All Files (*)"}},
    };
    for (const auto& open : opens) {
        bool shown = false, own = false, existing = false;
        QWidget* over = nullptr;
        QStringList kinds;
        WhenModalOf<QFileDialog>([&](QFileDialog& dialog) {
            shown = true;
            own = dialog.testOption(QFileDialog::DontUseNativeDialog);
            existing = dialog.fileMode() == QFileDialog::ExistingFile;
            over = dialog.parentWidget() ? dialog.parentWidget()->window() : nullptr;
            kinds = dialog.nameFilters();
            dialog.reject();
        });
        open.open();
        ASSERT_TRUE(shown) << open.name;
        EXPECT_TRUE(own) << open.name;
        EXPECT_TRUE(existing) << open.name;
        EXPECT_EQ(over, window.get()) << open.name;
        EXPECT_EQ(kinds, open.kinds) << open.name;
    }
}

// Save As to "Show.KSF" beside an existing "Show.ksf": the same file, so the overwrite question
// comes; No asks for another name, Yes replaces the file there is (no second file appears) and
// puts it on the recent-file list.
TEST_F(FrameCommands, SaveAsAsksBeforeReplacingANameThatDiffersOnlyInCase) {
    Start();
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    const fs::path folder = install.Root() / "SCRIPTS";
    { std::ofstream(folder / "Show.ksf") << "old"; }
    const QString typed = QString::fromStdString((folder / "Show.KSF").string());
    for (const bool replace : {false, true}) {
        QString question;
        int fileDialogs = 0;
        std::function<void(QFileDialog&)> pick = [&](QFileDialog& dialog) {
            ++fileDialogs;
            if (fileDialogs > 1 && !replace) {
                dialog.reject(); // asked again for a name: give up
                return;
            }
            WhenModalOf<QMessageBox>([&](QMessageBox& box) {
                question = box.text();
                box.button(replace ? QMessageBox::Yes : QMessageBox::No)->click();
                if (!replace)
                    WhenModalOf<QFileDialog>(pick);
            });
            dialog.selectFile(typed);
            static_cast<QDialog&>(dialog).accept(); // the file dialog's own checks run
        };
        WhenModalOf<QFileDialog>(pick);
        EXPECT_TRUE(window->RouteCommand(kFileSaveAs));
        EXPECT_EQ(question, QStringLiteral("Show.ksf already exists, and Show.KSF differs from it "
                                           "only in case.\nDo you want to replace Show.ksf?"))
            << replace;
        EXPECT_EQ(fileDialogs, replace ? 1 : 2);
        EXPECT_FALSE(fs::exists(folder / "Show.KSF")) << "never a second file";
        std::ifstream in(folder / "Show.ksf");
        const std::string text{std::istreambuf_iterator<char>(in), {}};
        if (replace) {
            EXPECT_NE(text, "old");
            EXPECT_EQ(doc->GetPathName(), (folder / "Show.ksf").string());
            // The name chosen joins the recent files, as an opened file's does.
            ASSERT_FALSE(app.RecentFiles().Entries().empty());
            EXPECT_EQ(app.RecentFiles().Entries().front(), (folder / "Show.ksf").string());
        } else {
            EXPECT_EQ(text, "old");
        }
    }
}

// Save As to a script that exists, Yes to "already exists", and another program saves that script
// (adds to it) while the question is up, or after the answer while it holds the script and the
// save waits for it: the answer covered the script as it was, so the save asks again, saying
// which, and No leaves the other program's text, the document still modified and not renamed.
// The same whether the name was typed with its extension (which the file dialog could have asked
// about itself) or without.
TEST_F(FrameCommands, SaveAsAsksAgainAboutAFileSavedByAnotherProgramAroundItsQuestion) {
    Start();
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    const std::string before = doc->GetPathName();
    const fs::path other = install.Root() / "SCRIPTS" / "Other.ksf";
    const auto save = [&other] {
        std::ofstream(other, std::ios::binary | std::ios::app) << "NEWER";
    };
    for (const bool afterTheAnswer : {false, true}) {
        for (const char* typed : {"Other", "Other.ksf"}) {
            SCOPED_TRACE(testing::Message()
                         << typed << (afterTheAnswer ? ", after" : ", while up"));
            doc->SetModifiedFlag(true);
            { std::ofstream(other, std::ios::binary) << "theirs"; }
            std::optional<testing_support::HeldFile> hold;
            const std::function<void(const QString&)> shown = window->statusHook;
            window->statusHook = [&](const QString& text) {
                if (shown)
                    shown(text);
                if (hold &&
                    text.startsWith(QStringLiteral("Waiting for another program to release"))) {
                    save();
                    hold.reset();
                }
            };
            std::vector<std::string> asked;
            WhenModalOf<QFileDialog>([&](QFileDialog& dialog) {
                WhenModalOf<QMessageBox>([&](QMessageBox& box) {
                    asked.push_back(box.text().toStdString());
                    if (afterTheAnswer)
                        hold.emplace(other.string());
                    else
                        save();
                    WhenModalOf<QMessageBox>([&](QMessageBox& again) {
                        asked.push_back(again.text().toStdString());
                        again.button(QMessageBox::No)->click();
                    });
                    box.button(QMessageBox::Yes)->click();
                });
                dialog.selectFile(QString::fromStdString((other.parent_path() / typed).string()));
                static_cast<QDialog&>(dialog).accept();
            });
            EXPECT_TRUE(window->RouteCommand(kFileSaveAs));
            window->statusHook = shown;
            hold.reset();
            EXPECT_EQ(asked, (std::vector<std::string>{
                                 "Other.ksf already exists.\nDo you want to replace it?",
                                 std::string("Other.ksf was changed by another program ") +
                                     (afterTheAnswer ? "after your answer."
                                                     : "while the question was up.") +
                                     "\nDo you want to replace it?"}));
            std::ifstream in(other, std::ios::binary);
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "theirsNEWER");
            EXPECT_TRUE(doc->IsModified());
            EXPECT_EQ(doc->GetPathName(), before);
        }
    }
}

// A script opened from the copy a save kept of a file that has been saved since, through the
// program's own dialogs: the open says so; Save proposes the file, the dialog's caption saying
// so, and taking it asks whether the newer text is to be replaced with the older (not the plain
// question about an existing file); Yes replaces it, and the copy, done with, goes. Neither the
// copy nor an empty entry joins the recent files; the file saved does.
TEST_F(FrameCommands, AScriptFromACopyOfAFileSavedSinceSaysSoAndTheCopyGoesOnceSaved) {
    Start();
    const fs::path folder = install.Root() / "SCRIPTS";
    const fs::path file = folder / "Show.ksf";
    fs::copy_file(folder / "Fountain.ksf", file);
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    const std::string older = read(file);
    const fs::path copy = folder / ".Show.ksf.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(copy, file, older);
    std::ofstream(file, std::ios::binary | std::ios::app) << "; newer\r\n"; // saved since
    const std::string newer = read(file);
    const std::vector<std::string> recent = app.RecentFiles().Entries();
    const std::string since = "Show.ksf has been saved since the copy these contents come from "
                              "was made: what it holds now is newer than they are.";

    QString told;
    {
        // Answered while the open runs only: a box that never comes leaves nothing waiting.
        QTimer answer;
        answer.setInterval(5);
        QObject::connect(&answer, &QTimer::timeout, [&told] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told = box->text();
                box->accept();
            }
        });
        answer.start();
        ASSERT_TRUE(window->OpenFile(copy.string()));
    }
    EXPECT_EQ(told.toStdString(),
              copy.string() + " holds what " + file.string() + " held before a save.\n" + since);
    EXPECT_EQ(app.RecentFiles().Entries(), recent);
    CVLDoc* doc = app.ActiveScript();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->GetTitle(), "Show.ksf");

    QString caption, offered, question;
    QStringList body;
    WhenModalOf<QFileDialog>([&](QFileDialog& dialog) {
        caption = dialog.windowTitle();
        offered = dialog.selectedFiles().value(0);
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            body << label->text();
        WhenModalOf<QMessageBox>([&](QMessageBox& box) {
            question = box.text();
            box.button(QMessageBox::Yes)->click();
        });
        static_cast<QDialog&>(dialog).accept(); // the file dialog's own checks run
    });
    EXPECT_TRUE(window->RouteCommand(kFileSave));
    // Said in the dialog's body: a window manager cuts a long title in the middle.
    EXPECT_EQ(caption.toStdString(), "Save As");
    EXPECT_TRUE(body.contains(QString::fromStdString(since))) << body.join('|').toStdString();
    EXPECT_EQ(offered.toStdString(), file.string());
    EXPECT_EQ(question.toStdString(), "Show.ksf has been saved since the copy these contents come "
                                      "from was made.\nDo you want to replace it with these "
                                      "older contents?");
    EXPECT_EQ(doc->GetPathName(), file.string());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(read(file), newer);
    EXPECT_FALSE(fs::exists(copy));
    ASSERT_FALSE(app.RecentFiles().Entries().empty());
    EXPECT_EQ(app.RecentFiles().Entries().front(), file.string());
    for (const std::string& entry : app.RecentFiles().Entries())
        EXPECT_FALSE(entry.empty());
}

// A script opened from a kept copy, its file saved since and held by another program past the
// first look (nobody can tell then), and freed while the save waits for it: the save itself looks
// again once it holds the file, and asks before the older contents replace the newer ones. No
// writes nothing and keeps the copy (and the document, whose close stops); Yes writes. Save, Save
// As, Close and Exit alike, each reading the file once before its work: one wait, not two.
TEST_F(FrameCommands, OlderContentsGoOverAFileHeldPastTheFirstLookOnlyAfterTheSavesOwnQuestion) {
    Start();
    testing_support::ScriptedUi ui;
    const fs::path folder = install.Root() / "SCRIPTS";
    const fs::path file = folder / "Show.ksf";
    const fs::path copy = folder / ".Show.ksf.Ab12Cd.velmora-old";
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    const std::string held = "Show.ksf is held by another program, so whether it has been saved "
                             "since the copy these contents come from was made is not known";
    const std::string question = "Show.ksf has been saved since the copy these contents come from "
                                 "was made.\nDo you want to replace it with these older contents?";
    enum class Way { Save, SaveAs, Close, Exit };
    struct Case {
        Way way;
        platform::MsgResult answer; // to the save's own question
    };
    using platform::MsgResult;
    for (const Case c : {Case{Way::Save, MsgResult::No}, Case{Way::Save, MsgResult::Yes},
                         Case{Way::SaveAs, MsgResult::No}, Case{Way::Close, MsgResult::No},
                         Case{Way::Close, MsgResult::Yes}, Case{Way::Exit, MsgResult::No}}) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.way) << " " << (c.answer == MsgResult::Yes));
        fs::remove(file);
        fs::copy_file(folder / "Fountain.ksf", file);
        testing_support::WriteKeptCopy(copy, file, read(file));
        ASSERT_TRUE(window->OpenFile(copy.string())) << testing::PrintToString(ui.Texts());
        CVLDoc* doc = app.ActiveScript();
        ASSERT_NE(doc, nullptr);
        std::ofstream(file, std::ios::binary | std::ios::app) << "; newer\r\n"; // saved since
        const std::string newer = read(file);

        std::optional<testing_support::HeldFile> hold(std::in_place, file.string());
        ASSERT_TRUE(hold->Held());
        std::jthread release;
        CSaveAsDlg told;
        ui.Clear();
        const bool closing = c.way == Way::Close || c.way == Way::Exit;
        if (closing)
            ui.QueueAnswer(MsgResult::Yes); // save the contents first
        testing_support::QueueSaveAsLettingGo(ui, hold, release, told, file.string());
        ui.QueueAnswer(c.answer);
        const auto waited = testing_support::TimedWithFastWaits([&] {
            if (c.way == Way::Exit)
                window->close();
            else
                window->RouteCommand(c.way == Way::Save     ? kFileSave
                                     : c.way == Way::SaveAs ? kFileSaveAs
                                                            : kFileClose);
            QCoreApplication::processEvents();
        });
        release = {};
        EXPECT_GE(waited, platform::kFileLockWait);
        EXPECT_LT(waited, 2 * platform::kFileLockWait);

        std::vector<std::string> boxes{question};
        if (closing)
            boxes.insert(boxes.begin(),
                         "Save the contents opened from the copy of Show.ksf?\n" + held + ".");
        EXPECT_EQ(ui.Texts(), boxes);
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(ui.boxes.back().defaultButton, 1);
        EXPECT_EQ(told.savedSince, file.string());
        EXPECT_TRUE(told.since.CannotTell() && told.since.held);
        if (c.answer == MsgResult::No) {
            EXPECT_EQ(read(file), newer);
            EXPECT_TRUE(fs::exists(copy));
            ASSERT_EQ(app.ActiveScript(), doc) << "the close stops";
            EXPECT_TRUE(doc->IsModified());
            EXPECT_TRUE(doc->GetPathName().empty());
            EXPECT_TRUE(window->isVisible());
        } else {
            EXPECT_EQ(read(file).find("; newer"), std::string::npos); // the copy's contents
            EXPECT_FALSE(fs::exists(copy));
        }
        if (app.ActiveScript() && app.ActiveScript()->IsModified())
            ui.QueueAnswer(MsgResult::No);
        window->MdiArea()->closeAllSubWindows();
        QCoreApplication::processEvents();
        ASSERT_EQ(app.ActiveScript(), nullptr);
    }
}

// The installation's protocol work.pcl as a save cut it off (`cut`), what it held before kept
// beside it (`old`) in `copy`.
struct CutOffProtocol {
    fs::path file;
    fs::path copy;
};
CutOffProtocol MakeCutOffProtocol(const fs::path& root, const std::string& cut,
                                  const std::string& old) {
    const fs::path file = root / "PROTOCOL/My Protocols/work.pcl";
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << cut;
    const fs::path copy = file.parent_path() / ".work.pcl.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(copy, file, old);
    return {file, copy};
}

// A protocol whose save did not finish, with the copy of what it held kept beside it: the start
// asks in the program's own box whether to put that back, Yes its default. Escape answers No, as
// its No says: nothing changes, the file stays as the save left it and the copy stays.
TEST_F(FrameCommands, EscapeOnTheStartsPutBackQuestionChangesNothing) {
    const std::string cut = std::string(1, '\0') + "[Device]\r\nMa";
    const CutOffProtocol made =
        MakeCutOffProtocol(install.Root(), cut, "[Device]\r\nMaker=Mine\r\nModel=One\r\n");
    const fs::path file = made.file;
    const fs::path copy = made.copy;
    QString asked;
    WhenModalOf<QMessageBox>([&](QMessageBox& box) {
        asked = box.text();
        QTest::keyClick(&box, Qt::Key_Escape);
    });
    Start();
    EXPECT_TRUE(asked.contains(QStringLiteral("Put that back into work.pcl?")))
        << asked.toStdString();
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), cut);
    EXPECT_TRUE(fs::exists(copy));
}

// The same protocol saved whole by another program while the start's question is up (a new file
// renamed over it): Return (Yes) puts nothing back over that newer text, the copy stays, the
// program says why, and the start loads the protocol as it is now.
TEST_F(FrameCommands, TheStartsPutBackLeavesAProtocolSavedWholeWhileItsQuestionWasUp) {
    const CutOffProtocol made =
        MakeCutOffProtocol(install.Root(), std::string(1, '\0') + "[Device]\r\nMa",
                           "[Device]\r\nMaker=Mine\r\nModel=One\r\n");
    const fs::path file = made.file;
    const fs::path copy = made.copy;
    const std::string newer = "[Device]\r\nMaker=Mine\r\nModel=Two\r\n";
    QString told;
    WhenModalOf<QMessageBox>([&](QMessageBox& box) {
        ASSERT_TRUE(box.text().contains(QStringLiteral("Put that back into work.pcl?")));
        const fs::path renamed = file.parent_path() / "w.tmp";
        std::ofstream(renamed, std::ios::binary) << newer;
        fs::rename(renamed, file);
        WhenModalOf<QMessageBox>([&](QMessageBox& second) {
            told = second.text();
            QTest::keyClick(&second, Qt::Key_Return);
        });
        QTest::keyClick(&box, Qt::Key_Return);
    });
    Start();
    EXPECT_TRUE(told.contains(QStringLiteral("was changed by another program while the question "
                                             "was up, so nothing was put back into it")))
        << told.toStdString();
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newer);
    EXPECT_TRUE(fs::exists(copy));
}

// The same protocol put back by another program (a second Velmora, started on the same file,
// that answered its own question first) while the question is up: Return (Yes) puts nothing
// back, and the program says that the copy is gone, not that it is still kept; the start loads
// the protocol as the other program put it back.
TEST_F(FrameCommands, TheStartsPutBackSaysTheCopyIsGoneWhenAnotherProgramPutItBack) {
    const std::string old = "[Device]\r\nMaker=Mine\r\nModel=One\r\n";
    const CutOffProtocol made =
        MakeCutOffProtocol(install.Root(), std::string(1, '\0') + "[Device]\r\nMa", old);
    const fs::path file = made.file;
    const fs::path copy = made.copy;
    QString told;
    WhenModalOf<QMessageBox>([&](QMessageBox& box) {
        ASSERT_TRUE(box.text().contains(QStringLiteral("Put that back into work.pcl?")));
        std::ofstream(file, std::ios::binary) << old;
        fs::remove(copy);
        WhenModalOf<QMessageBox>([&](QMessageBox& second) {
            told = second.text();
            QTest::keyClick(&second, Qt::Key_Return);
        });
        QTest::keyClick(&box, Qt::Key_Return);
    });
    Start();
    EXPECT_EQ(told.toStdString(),
              file.string() +
                  " was changed by another program while the question was up, so nothing was put "
                  "back into it. The copy of what it held before the save that did not finish, " +
                  copy.string() + ", is gone: another program removed it.");
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    EXPECT_FALSE(fs::exists(copy));
}

// The same protocol saved whole by another program after the answer, while it held the file and
// the put-back waited for it: the program says that the change came then, not while the question
// was up; nothing is put back, the copy stays.
TEST_F(FrameCommands, TheStartsPutBackTellsAProtocolSavedWhileHeldAfterTheAnswer) {
    const CutOffProtocol made =
        MakeCutOffProtocol(install.Root(), std::string(1, '\0') + "[Device]\r\nMa",
                           "[Device]\r\nMaker=Mine\r\nModel=One\r\n");
    const fs::path file = made.file;
    const fs::path copy = made.copy;
    const std::string newer = "[Device]\r\nMaker=Mine\r\nModel=Two\r\n";
    std::optional<testing_support::HeldFile> hold;
    std::function<void(const QString&)> shown;
    QString told;
    WhenModalOf<QMessageBox>([&](QMessageBox& box) {
        ASSERT_TRUE(box.text().contains(QStringLiteral("Put that back into work.pcl?")));
        hold.emplace(file.string());
        // The other program saves and lets go once the put-back waits for it.
        shown = window->statusHook;
        window->statusHook = [&](const QString& text) {
            shown(text);
            if (hold && text.startsWith(QStringLiteral("Waiting for another program to release"))) {
                std::ofstream(file, std::ios::binary) << newer;
                hold.reset();
            }
        };
        WhenModalOf<QMessageBox>([&](QMessageBox& second) {
            told = second.text();
            QTest::keyClick(&second, Qt::Key_Return);
        });
        QTest::keyClick(&box, Qt::Key_Return);
    });
    Start();
    if (shown)
        window->statusHook = shown;
    hold.reset();
    EXPECT_EQ(told.toStdString(),
              file.string() +
                  " was changed by another program after your answer, while it was held, so "
                  "nothing was put back into it. What it held before the save that did not "
                  "finish is still kept in " +
                  copy.string() + ".");
    std::ifstream in(file, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), newer);
    EXPECT_TRUE(fs::exists(copy));
}

// Save on a read-only script (mode 0444 in a folder the user may write) offers Save As with
// the same name; Yes to the file dialog's question still replaces nothing: the save refuses the
// file as one it could not open for writing, for the super-user too. A script whose path has
// become a folder is refused by Save with the path and the reason.
TEST_F(FrameCommands, SaveRefusesAReadOnlyScriptAndAFolderInItsPlace) {
    Start();
    const fs::path file = install.Root() / "SCRIPTS" / "Locked.ksf";
    fs::copy_file(install.Root() / "SCRIPTS" / "Fountain.ksf", file);
    CVLDoc* doc = OpenScript("Locked.ksf");
    ASSERT_NE(doc, nullptr);
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const auto text = [&file] {
        std::ifstream in(file);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    const std::string before = text();
    doc->SetModifiedFlag(true);

    QString offered, question, refusal;
    WhenModalOf<QFileDialog>([&](QFileDialog& dialog) {
        offered = dialog.selectedFiles().value(0);
        WhenModalOf<QMessageBox>([&](QMessageBox& box) {
            question = box.text();
            box.button(QMessageBox::Yes)->click();
            WhenModalOf<QMessageBox>([&](QMessageBox& next) {
                refusal = next.text();
                next.accept();
            });
        });
        static_cast<QDialog&>(dialog).accept(); // the file dialog asks about the existing file
    });
    EXPECT_TRUE(window->RouteCommand(kFileSave));
    EXPECT_EQ(offered.toStdString(), file.string());
    EXPECT_EQ(question, QStringLiteral("Locked.ksf already exists.\nDo you want to replace it?"));
    EXPECT_EQ(refusal.toStdString(), "File " + file.string() +
                                         " could not be opened for writing!\n" + file.string() +
                                         ": Permission denied");
    EXPECT_EQ(text(), before);
    EXPECT_TRUE(doc->IsModified());

    fs::permissions(file, fs::perms::owner_all);
    fs::remove(file);
    fs::create_directory(file);
    refusal.clear();
    WhenModalOf<QMessageBox>([&](QMessageBox& box) {
        refusal = box.text();
        box.accept();
    });
    EXPECT_TRUE(window->RouteCommand(kFileSave));
    EXPECT_EQ(refusal.toStdString(), "File " + file.string() +
                                         " could not be opened for writing!\n" + file.string() +
                                         ": Is a directory");
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(doc->IsModified());
}

// Cascade moves the children, it does not shrink them to their title bars (nor stores such a
// size); a maximised child shows in the main title and draws no caption of its own; the main
// window starts inside the screen.
TEST_F(FrameCommands, CascadeAndMaximiseKeepUsableWindows) {
    Start();
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_LE(window->width(), screen.width());
    EXPECT_LE(window->height(), screen.height());
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(window->RouteCommand(kInputs));
    EXPECT_TRUE(window->RouteCommand(kXReference));
    const auto children = window->MdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 3);
    EXPECT_TRUE(window->RouteCommand(kWindowCascade));
    QCoreApplication::processEvents();
    for (QMdiSubWindow* child : children) {
        EXPECT_GE(child->width(), 200) << child->windowTitle().toStdString();
        EXPECT_GE(child->height(), 150) << child->windowTitle().toStdString();
    }
    EXPECT_GE(doc->m_anWindowPos[CVLDoc::kWinSequenceList][2], 200);
    EXPECT_GE(doc->m_anWindowPos[CVLDoc::kWinSequenceList][3], 150);

    QMdiSubWindow* sequences = nullptr;
    for (QMdiSubWindow* child : children)
        if (child->windowTitle() == QStringLiteral("Sequences of Fountain"))
            sequences = child;
    ASSERT_NE(sequences, nullptr);
    window->MdiArea()->setActiveSubWindow(sequences);
    auto settle = [] {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        platform::qt::IdleUpdater::Instance().RunNow();
    };
    sequences->showMaximized();
    settle();
    EXPECT_TRUE(sequences->isMaximized());
    EXPECT_TRUE(sequences->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora - [Sequences of Fountain]"));
    EXPECT_EQ(sequences->widget()->mapTo(sequences, QPoint(0, 0)), QPoint(0, 0))
        << "no caption above the content";
    sequences->showNormal();
    settle();
    EXPECT_TRUE(sequences->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora"));
    EXPECT_GT(sequences->widget()->mapTo(sequences, QPoint(0, 0)).y(), 0) << "its caption is back";
}

// "Compile Script and Download": the frame's keys behind the download dialog leave the script
// open, and neither a close request nor the frame's own close frees it while the dialog and the
// download run.
// Its own suite: it downloads to a controller in real time.
using ModalDownload = FrameCommands;

TEST_F(ModalDownload, TheScriptBehindTheDownloadDialogStaysAndTheDownloadRuns) {
    testing_support::ControllerEmulator emulator;
    ASSERT_TRUE(emulator.Start());
    Start(emulator.SlavePath(), "SerialPort=0\nSerialTimeout=1000\nNoArchiveOffer=TRUE\n");
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    FrameKeysSeen seen;
    std::size_t openDuringDialog = 0;
    bool frameStayed = false;
    guitest::WhenModal([&](QDialog& dialog) {
        seen = PressFrameKeys(*window, dialog);
        app.CloseDocument(doc);
        window->close();
        frameStayed = window->isVisible();
        openDuringDialog = app.ScriptTemplate()->Documents().size();
        guitest::Click(dialog, 1);
    });
    EXPECT_TRUE(window->RouteCommand(kCompileScript));
    EXPECT_FALSE(seen.menuTracked);
    EXPECT_FALSE(seen.otherModal);
    EXPECT_EQ(openDuringDialog, 1u);
    EXPECT_TRUE(frameStayed);
    ASSERT_EQ(app.ScriptTemplate()->Documents().size(), 1u);
    EXPECT_EQ(app.ScriptTemplate()->Documents()[0].get(), doc);
    const std::vector<std::uint8_t> image(doc->m_hpbShow.begin(),
                                          doc->m_hpbShow.begin() + doc->m_wImageLength);
    ASSERT_FALSE(image.empty());
    EXPECT_EQ(emulator.StoredImage(), image);
    // Once the download is over the script closes as ever.
    app.CloseDocument(doc);
    EXPECT_TRUE(app.ScriptTemplate()->Documents().empty());
}

// "Compile Script and Download" through the window's command on the contents opened from the
// copy of a file saved since, or of one another program holds past the wait (nobody can tell
// whether it was): the question says which before the file's image is written; No leaves the
// newer text's image as it is and sends the controller nothing, Yes writes the image beside the
// file and downloads it. The archive offer of such contents then stores nothing on Enter or on
// Escape: No is its default.
TEST_F(ModalDownload, ContentsFromACopyOfAFileSavedSinceCompileToItsImageOnlyAfterYes) {
    testing_support::ControllerEmulator emulator;
    ASSERT_TRUE(emulator.Start());
    Start(emulator.SlavePath(), "SerialPort=0\nSerialTimeout=1000\nNoArchiveOffer=FALSE\n");
    const fs::path folder = install.Root() / "SCRIPTS";
    const fs::path file = folder / "Show.ksf";
    fs::copy_file(folder / "Fountain.ksf", file);
    const auto read = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), {}};
    };
    const fs::path copy = folder / ".Show.ksf.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(copy, file, read(file));
    std::ofstream(file, std::ios::binary | std::ios::app) << "; newer\r\n"; // saved since
    const fs::path image = folder / "Show.DAT";

    // Every box is told and answered (the question with `reply`, the archive offer by the key
    // `archiveKey`), the download dialog taken.
    std::vector<std::string> told;
    QMessageBox::StandardButton reply = QMessageBox::No;
    int archiveKey = Qt::Key_Escape;
    QTimer answer;
    answer.setInterval(5);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told.push_back(box->text().toStdString());
            if (box->text().contains(QStringLiteral("compress and store")))
                QTest::keyClick(box, Qt::Key(archiveKey));
            else if (QAbstractButton* button = box->button(reply))
                button->click();
            else
                box->accept();
        } else if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            guitest::Click(*dialog, 1);
        }
    });
    answer.start();
    ASSERT_TRUE(window->OpenFile(copy.string()));
    CVLDoc* doc = app.ActiveScript();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->GetTitle(), "Show.ksf");
    const std::string since = "Show.ksf has been saved since the copy these contents come from "
                              "was made";
    const std::string held = "Show.ksf is held by another program, so whether it has been saved "
                             "since the copy these contents come from was made is not known";
    const std::string offer = "Download Successful!\n\nDo you want to compress and store the "
                              "contents opened from the copy of Show.ksf as well?\n";
    struct Run {
        bool held;
        QMessageBox::StandardButton reply;
        int archiveKey;
    };
    for (const Run run :
         {Run{false, QMessageBox::No, Qt::Key_Escape}, Run{false, QMessageBox::Yes, Qt::Key_Escape},
          Run{true, QMessageBox::No, Qt::Key_Escape},
          Run{true, QMessageBox::Yes, Qt::Key_Return}}) {
        SCOPED_TRACE(testing::Message() << run.held << " " << (run.reply == QMessageBox::Yes) << " "
                                        << run.archiveKey);
        std::ofstream(image, std::ios::binary) << "the newer text's image";
        const std::size_t requests = emulator.Requests().size();
        std::optional<testing_support::HeldFile> hold;
        if (run.held) {
            hold.emplace(file.string());
            ASSERT_TRUE(hold->Held());
        }
        const std::string fact = run.held ? held : since;
        const std::string question = fact + ".\nDo you want to write Show.DAT from these older "
                                            "contents and download it?";
        told.clear();
        reply = run.reply;
        archiveKey = run.archiveKey;
        EXPECT_TRUE(window->RouteCommand(kCompileScript));
        hold.reset();
        EXPECT_EQ(std::count(told.begin(), told.end(), question), 1)
            << testing::PrintToString(told);
        if (run.reply == QMessageBox::No) {
            EXPECT_EQ(read(image), "the newer text's image");
            EXPECT_EQ(emulator.Requests().size(), requests);
            continue;
        }
        EXPECT_EQ(read(image).size(), doc->m_wImageLength);
        const std::vector<std::uint8_t> sent(doc->m_hpbShow.begin(),
                                             doc->m_hpbShow.begin() + doc->m_wImageLength);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(emulator.StoredImage(), sent);
        const std::string named =
            offer + (run.held ? fact + "." : since + ": what it holds now is newer than they are.");
        EXPECT_EQ(std::count(told.begin(), told.end(), named), 1) << testing::PrintToString(told);
        EXPECT_TRUE(emulator.StoredArchive().empty());
    }
    answer.stop();
}

} // namespace
