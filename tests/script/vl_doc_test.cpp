#include "script/vl_doc.h"

#include "app/vl_app.h"
#include "platform/replace_file.h"
#include "platform/wait_clock.h"
#include "script/dialog_requests.h"
#include "script/view_kind.h"
#include "tests/support/app_fixture.h"
#include "tests/support/as_user.h"
#include "tests/support/changed_meanwhile.h"
#include "tests/support/fast_waits.h"
#include "tests/support/held_file.h"
#include "tests/support/killed_save.h"
#include "tests/support/save_as_asking.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/unreadable_files.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::MsgResult;

namespace {

// A view as the frames hold them: a class name, a frame it lives in, and a record of what
// the document asked of it.
class TestView : public platform::View {
public:
    TestView(const char* viewClass, const void* frame, std::string subject = {})
        : viewClass_(viewClass), frame_(frame), subject_(std::move(subject)) {}

    const char* ViewClassName() const override { return viewClass_; }
    const void* FrameId() const override { return frame_; }
    void SetFrameTitle(const std::string& title) override { title_ = title; }
    void CloseFrame() override { ++closes_; }
    void ActivateFrame() override { ++activations_; }
    std::string ViewSubject() const override { return subject_; }
    void OnUpdate(platform::View*, long, void*) override { ++updates_; }

    std::string title_;
    int closes_ = 0;
    int activations_ = 0;
    int updates_ = 0;

private:
    const char* viewClass_;
    const void* frame_;
    std::string subject_;
};

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "vl_doc_test.XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

class VLDocTest : public ::testing::Test {
protected:
    void SetUp() override { savedDir_ = fs::current_path(); }
    void TearDown() override { fs::current_path(savedDir_); }

    // A new script for `product`, the user's prompts cleared.
    std::unique_ptr<CVLDoc> NewScript(const std::string& product = "Harnel16") {
        auto document = std::make_unique<CVLDoc>(app.App());
        EXPECT_TRUE(document->InitNewScript(product));
        ui.Clear();
        return document;
    }

    testing_support::ScriptedUi ui;
    testing_support::AppFixture app;
    fs::path savedDir_;
};

// The cases that trace a child process of their own, a suite apart: where this machine lets no
// process trace another, CTest shows that suite skipped (REQUIRE_TRACING).
using VLDocTestTraced = VLDocTest;

TEST_F(VLDocTest, ConstructionDefaults) {
    CVLDoc document(app.App());
    EXPECT_EQ(document.m_hpbShow.size(), 65535u);
    EXPECT_EQ(document.m_pProduct, nullptr);
    EXPECT_TRUE(document.m_poSeqList.empty());
    EXPECT_EQ(document.m_nCompiledOK, 0);
    EXPECT_EQ(document.m_nCreatedForUpload, 0);
    for (const auto& position : document.m_anWindowPos)
        EXPECT_EQ(position, (std::array<std::int32_t, 4>{-1, -1, -1, -1}));
    for (int flag : document.m_anMaximized)
        EXPECT_EQ(flag, 0);
    // Spot checks of the width groups: first and last of the sequence list, ports, SMPTE.
    EXPECT_EQ(document.m_awColWidths[CVLDoc::kColSequenceList.first], 5155);
    EXPECT_EQ(document.m_awColWidths[CVLDoc::kColSequenceList.first + 3], 5165);
    EXPECT_EQ(document.m_awColWidths[CVLDoc::kColPort.first + 1], 5960);
    EXPECT_EQ(document.m_awColWidths[CVLDoc::kColXRef.first + 2], 0);
    EXPECT_EQ(document.m_awColWidths[CVLDoc::kColSmpte.first + 1], 8500);
    EXPECT_EQ(CVLDoc::kColSmpte.first + CVLDoc::kColSmpte.count, CVLDoc::kColWidthCount);
}

TEST_F(VLDocTest, InitNewScriptSetsDefaultsAndCopiesProduct) {
    CVLDoc document(app.App());
    document.m_strDescription = "old";
    document.m_wFrameRate = 0;
    document.m_nMessages = 0;
    ASSERT_TRUE(document.InitNewScript("Harnel4"));
    EXPECT_TRUE(ui.boxes.empty());

    EXPECT_EQ(document.m_strFileFormat, "Ver 1.0");
    EXPECT_EQ(document.m_strDescription, "");
    EXPECT_EQ(document.m_strExternalFrequency, "0");
    EXPECT_EQ(document.m_wFrameRate, 3);
    EXPECT_EQ(document.m_wClockSource, 0);
    EXPECT_EQ(document.m_nWriteHeaders, 1);
    EXPECT_EQ(document.m_nMessages, 1);
    EXPECT_EQ(document.m_nOptimization, 0);

    ASSERT_NE(document.m_pProduct, nullptr);
    EXPECT_EQ(document.m_pProduct->m_strName, "Harnel4");
    EXPECT_EQ(document.m_pProduct->m_wPorts, 5);
    ASSERT_TRUE(document.m_posProduct.has_value());
    EXPECT_EQ(app.App().m_poProdList.GetAt(*document.m_posProduct).m_strName, "Harnel4");

    ASSERT_EQ(document.m_poSeqList.size(), 1u);
    const CSeq& sequence = *document.m_poSeqList.front();
    EXPECT_EQ(sequence.m_strName, "Default");
    EXPECT_EQ(sequence.m_wLevel, 1);
    EXPECT_EQ(sequence.m_poEventList.size(), 1u);

    // A second set-up keeps what the script has and appends another default sequence.
    ASSERT_TRUE(document.InitNewScript("Harnel16"));
    EXPECT_EQ(document.m_pProduct->m_strName, "Harnel16");
    EXPECT_EQ(document.m_poSeqList.size(), 2u);
}

TEST_F(VLDocTest, InitNewScriptProductLookup) {
    CVLDoc document(app.App());
    // A name that matches only without regard to case still opens with that product.
    ASSERT_TRUE(document.InitNewScript("hARNEL4"));
    EXPECT_EQ(document.m_pProduct->m_strName, "Harnel4");
    EXPECT_TRUE(ui.boxes.empty());

    CVLDoc unknown(app.App());
    EXPECT_FALSE(unknown.InitNewScript("Harnel99"));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Harnel99 Product was not found in list of "
                                                   "*.CFG files.  Aborting File Construction..."});
    EXPECT_TRUE(unknown.m_poSeqList.empty());
}

TEST_F(VLDocTest, InitNewScriptLoadsThePortProtocols) {
    CProduct& listed = app.App().m_poProdList.GetAt(*app.App().m_poProdList.FindByName("Harnel4"));
    listed.m_Ports[1].m_strProtocol = "Orvane_Lumen_24";
    CProtocol* protocol = nullptr;
    ASSERT_TRUE(app.App().m_poProList.FindProtocol("Orvane_Lumen_24", protocol, false));
    ASSERT_FALSE(protocol->IsLoaded());

    auto document = NewScript("Harnel4");
    EXPECT_TRUE(protocol->IsLoaded());
    EXPECT_FALSE(protocol->m_poCmndList.empty());
}

TEST_F(VLDocTest, FrameRateAndScriptName) {
    CVLDoc document(app.App());
    const std::pair<std::uint16_t, double> rates[] = {{0, 24.0}, {1, 25.0}, {2, 29.97},
                                                      {3, 30.0}, {4, 30.0}, {65535, 30.0}};
    for (auto [code, rate] : rates) {
        document.m_wFrameRate = code;
        EXPECT_DOUBLE_EQ(document.GetFrameRate(), rate) << code;
    }

    const std::pair<const char*, const char*> names[] = {
        {"/shows/Show.ksf", "Show"}, {"/shows/a.b.KSF", "a.b"}, {"/shows/.ksf", ".ksf"},
        {"/shows/plain", "plain"},   {"/shows/x.", "x"},        {"C:\\shows\\old.ksf", "old"}};
    for (auto [path, name] : names) {
        document.SetPathName(path);
        EXPECT_EQ(document.GetScriptName(), name) << path;
    }
}

TEST_F(VLDocTest, MarkForCompileReachesOnlyScriptsLinkingToThisOne) {
    auto a = NewScript();
    auto b = NewScript();
    auto c = NewScript();
    a->SetPathName("/shows/A.ksf");
    b->SetPathName("/shows/B.ksf");
    c->SetPathName("/shows/C.ksf");
    b->m_pProduct->m_Ports[3].m_strProtocol = "a.KSF->Orvane_Lumen_24";
    c->m_pProduct->m_Ports[2].m_strProtocol = "B.ksf->Tessaline_MIDI_Sound_Desk_8";
    for (CVLDoc* document : {a.get(), b.get(), c.get()}) {
        document->m_nCompiledOK = 1;
        for (auto& sequence : document->m_poSeqList)
            sequence->m_nNeedsCompile = 0;
    }

    a->MarkForCompile();
    EXPECT_EQ(a->m_nCompiledOK, 0);
    EXPECT_EQ(a->m_poSeqList[0]->m_nNeedsCompile, 1);
    EXPECT_EQ(b->m_nCompiledOK, 0);
    EXPECT_EQ(b->m_poSeqList[0]->m_nNeedsCompile, 1);
    // C links to B only: one level deep.
    EXPECT_EQ(c->m_nCompiledOK, 1);
    EXPECT_EQ(c->m_poSeqList[0]->m_nNeedsCompile, 0);

    // The pass is over: marking B now reaches C.
    b->MarkForCompile();
    EXPECT_EQ(c->m_poSeqList[0]->m_nNeedsCompile, 1);
}

TEST_F(VLDocTest, StatusProgressNeedsAViewAndShowsTheModifiedMark) {
    auto document = NewScript();
    document->SetStatusProgress("Reading", 50);
    document->SetModifiedFlag(true);
    EXPECT_TRUE(ui.statusTexts.empty());
    EXPECT_TRUE(ui.progress.empty());
    EXPECT_TRUE(ui.paneTexts.empty());

    TestView view("CSeqListView", &ui);
    document->AddView(&view);
    document->SetStatusProgress("Reading KSF File:  Loading Unit Setup", 250);
    ASSERT_EQ(ui.statusTexts, std::vector<std::string>{"Reading KSF File:  Loading Unit Setup"});
    ASSERT_EQ(ui.progress.size(), 1u);
    EXPECT_EQ(ui.progress[0].pane, 1);
    EXPECT_EQ(ui.progress[0].range, 100);
    EXPECT_EQ(ui.progress[0].pos, 100);
    ASSERT_EQ(ui.paneTexts.size(), 1u);
    EXPECT_EQ(ui.paneTexts[0].pane, 2);
    EXPECT_EQ(ui.paneTexts[0].text, "MOD");
    EXPECT_EQ(ui.paneTexts[0].colour, platform::kPaneTextRed);

    // An empty text leaves the pane's text; a negative percent resets the meter.
    ui.Clear();
    document->SetStatusProgress("", -1);
    EXPECT_TRUE(ui.statusTexts.empty());
    ASSERT_EQ(ui.progress.size(), 1u);
    EXPECT_EQ(ui.progress[0].pos, 0);

    // Clearing the modified flag takes the mark away and clears compiled OK.
    ui.Clear();
    document->m_nCompiledOK = 1;
    document->SetModifiedFlag(false);
    EXPECT_EQ(document->m_nCompiledOK, 0);
    ASSERT_EQ(ui.paneTexts.size(), 1u);
    EXPECT_EQ(ui.paneTexts[0].text, "   ");
    EXPECT_EQ(ui.paneTexts[0].colour, platform::kPaneTextDefault);
    document->RemoveView(&view);
}

TEST_F(VLDocTest, ConfigureScriptStoresLineBreaksAsTildes) {
    auto document = NewScript();
    document->m_strDescription = "first~second";
    document->m_nWriteProtected = 1;
    TestView view("CSeqListView", &ui);
    document->AddView(&view);

    std::string shown;
    int shownProtected = 0;
    ui.QueueDialog([&](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CCfgScriptDlg&>(request);
        shown = dialog.description;
        shownProtected = dialog.writeProtected;
        // A dialog may hand back CR LF, LF or CR line ends; none loses a character.
        dialog.description = "one\r\ntwo\nthree\rfour";
        dialog.version = "2.1";
        dialog.author1 = std::string(300, 'a');
        dialog.writeHeaders = 0;
        return true;
    });
    for (auto& sequence : document->m_poSeqList)
        sequence->m_nNeedsCompile = 0;
    document->OnConfigureScript();

    EXPECT_EQ(shown, "first\r\nsecond");
    EXPECT_EQ(shownProtected, 1);
    EXPECT_EQ(document->m_strDescription, "one~two~three~four");
    EXPECT_EQ(document->m_strVersion, "2.1");
    EXPECT_EQ(document->m_strAuthor1.size(), 256u);
    EXPECT_EQ(document->m_nWriteHeaders, 0);
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->m_poSeqList[0]->m_nNeedsCompile, 1);
    EXPECT_GE(view.updates_, 1);

    // Cancel changes nothing.
    document->SetModifiedFlag(false);
    document->OnConfigureScript();
    EXPECT_EQ(document->m_strDescription, "one~two~three~four");
    EXPECT_FALSE(document->IsModified());
    document->RemoveView(&view);
}

TEST_F(VLDocTest, ConfigureUnitAppliesAnotherProduct) {
    auto document = NewScript("Harnel16");
    document->m_pProduct->m_Inputs[0].m_strName = "DoorSwitch";
    std::vector<std::string> offered;
    std::string current;
    ui.QueueDialog([&](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CCfgUnitDlg&>(request);
        offered = dialog.products;
        current = dialog.product;
        dialog.product = "Harnel4";
        dialog.address = 12;
        dialog.frameRate = 1;
        dialog.clockSource = 1;
        dialog.externalFrequency = "59.94";
        return true;
    });
    document->OnConfigureUnit();

    EXPECT_EQ(offered, app.App().m_poProdList.Names());
    EXPECT_EQ(current, "Harnel16");
    EXPECT_EQ(document->m_pProduct->m_strName, "Harnel4");
    EXPECT_EQ(document->m_pProduct->m_wPorts, 5);
    EXPECT_EQ(document->m_pProduct->m_Inputs[0].m_strName, "DoorSwitch"); // the script's own
    EXPECT_EQ(app.App().m_poProdList.GetAt(*document->m_posProduct).m_strName, "Harnel4");
    EXPECT_EQ(document->m_wAddress, 12);
    EXPECT_EQ(document->m_wFrameRate, 1);
    EXPECT_EQ(document->m_wClockSource, 1);
    EXPECT_EQ(document->m_strExternalFrequency, "59.94");
    EXPECT_TRUE(document->IsModified());
}

TEST_F(VLDocTest, CompilerOptionsSaveSettingsAndMarkModifiedEvenUnchanged) {
    auto document = NewScript();
    int saves = 0;
    app.App().SetSaveSettingsHook([&](CVLApp&) { ++saves; });
    app.App().m_bNoCompilerPopups = true;
    ui.QueueDialog([](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CCfgCompilerDlg&>(request);
        EXPECT_EQ(dialog.noCompilerPopups, 1);
        EXPECT_EQ(dialog.verboseMessages, 1);
        return true;
    });
    document->OnCompilerOptions();
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(document->IsModified());

    ui.QueueDialog([](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CCfgCompilerDlg&>(request);
        dialog.optimization = 1;
        dialog.verboseMessages = 0;
        dialog.maxDetection = 1;
        dialog.noCompilerPopups = 0;
        dialog.noArchiveOffer = 1;
        return true;
    });
    document->OnCompilerOptions();
    EXPECT_EQ(document->m_nOptimization, 1);
    EXPECT_EQ(document->m_nMessages, 0);
    EXPECT_EQ(document->m_nErrorDetection, 1);
    EXPECT_FALSE(app.App().m_bNoCompilerPopups);
    EXPECT_TRUE(app.App().m_bNoArchiveOffer);
    EXPECT_EQ(saves, 2);
}

TEST_F(VLDocTest, NewDocumentModes) {
    CVLApp& application = app.App();
    {
        application.m_wNewDocMode = CVLApp::kNewAskProduct;
        std::vector<std::string> offered;
        ui.QueueDialog([&](platform::DialogRequest& request) {
            auto& dialog = dynamic_cast<CNewScriptDlg&>(request);
            offered = dialog.products;
            dialog.product = "Harnel2";
            return true;
        });
        CVLDoc document(app.App());
        ASSERT_TRUE(document.OnNewDocument());
        EXPECT_EQ(offered, application.m_poProdList.Names());
        EXPECT_EQ(document.m_pProduct->m_strName, "Harnel2");
        EXPECT_EQ(document.m_nCreatedForUpload, 0);
    }
    {
        CVLDoc cancelled(app.App()); // no dialog answer queued: Cancel
        EXPECT_FALSE(cancelled.OnNewDocument());
        EXPECT_EQ(cancelled.m_pProduct, nullptr);
    }
    for (std::uint16_t mode : {1, 7}) {
        application.m_wNewDocMode = mode;
        CVLDoc document(app.App());
        ASSERT_TRUE(document.OnNewDocument());
        EXPECT_EQ(document.m_pProduct->m_strName, "Harnel16");
        EXPECT_EQ(document.m_nCreatedForUpload, 0);
    }
    {
        application.m_wNewDocMode = CVLApp::kNewUploadFromUnit;
        CVLDoc document(app.App());
        ASSERT_TRUE(document.OnNewDocument());
        EXPECT_EQ(document.m_pProduct->m_strName, "Harnel16");
        EXPECT_EQ(document.m_nCreatedForUpload, 1);
    }
    {
        application.m_wNewDocMode = CVLApp::kNewScriptWizard;
        ui.Clear();
        CVLDoc document(app.App());
        EXPECT_FALSE(document.OnNewDocument()); // the wizard's dialog is cancelled
        EXPECT_EQ(ui.dialogNames, std::vector<std::string>{"CScriptGenDlg"});
        EXPECT_TRUE(ui.Texts().empty());
    }
}

TEST_F(VLDocTest, CompileUsesTheCompileViewOrTheTemplate) {
    auto document = NewScript();
    std::vector<CVLDoc*> compiled;
    app.App().entries.compile = [&](CVLDoc& which) { compiled.push_back(&which); };

    // No compile view and no template: nothing is compiled.
    document->m_nCompiledOK = 1;
    document->m_poSeqList[0]->m_nNeedsCompile = 0;
    document->CompileScript();
    EXPECT_TRUE(compiled.empty());
    EXPECT_EQ(document->m_nCompiledOK, 0);
    EXPECT_EQ(document->m_poSeqList[0]->m_nNeedsCompile, 1);

    struct Template : platform::ViewTemplate {
        std::vector<std::unique_ptr<TestView>> made;
        bool fail = false;
        platform::View* CreateViewFrame(platform::Document& doc) override {
            if (fail)
                return nullptr;
            made.push_back(std::make_unique<TestView>("CCompileView", this));
            doc.AddView(made.back().get());
            return made.back().get();
        }
    } compileTemplate;
    app.App().m_pCompileTmp = &compileTemplate;

    compileTemplate.fail = true;
    document->CompileScript();
    EXPECT_TRUE(compiled.empty());

    compileTemplate.fail = false;
    document->CompileScript();
    ASSERT_EQ(compiled, std::vector<CVLDoc*>{document.get()});
    ASSERT_EQ(compileTemplate.made.size(), 1u);

    // The second compile finds the view and brings it forward.
    document->CompileScript();
    EXPECT_EQ(compiled.size(), 2u);
    EXPECT_EQ(compileTemplate.made.size(), 1u);
    EXPECT_EQ(compileTemplate.made[0]->activations_, 1);

    app.App().m_pCompileTmp = nullptr;
    document->RemoveView(compileTemplate.made[0].get());
}

TEST_F(VLDocTest, ViewTitlesFollowTheViewClass) {
    auto document = NewScript();
    document->SetPathName("/shows/Finale.ksf");
    const std::pair<const char*, const char*> cases[] = {
        {"CSeqListView", "Sequences of Finale"},
        {"CInputView", "Inputs of Finale"},
        {"COutputView", "Outputs of Finale"},
        {"CFlagView", "Flags of Finale"},
        {"CVarView", "Vars of Finale"},
        {"CPortView", "Ports of Finale"},
        {"CDataStrView", "Data Strings of Finale"},
        {"CLcdStrView", "LCD Strings of Finale"},
        {"CXRefView", "Cross Reference of Finale - Double Left or Right Click Column Header to "
                      "Sort Up or Down"},
        {"CsmpteView", "Timecode Triggers of Finale - Double Left or Right Click Column Header "
                       "to Sort Up or Down"},
        {"CEvntView", "[Opening Act] of Finale"},
        {"CCompileView", ""}};
    std::vector<std::unique_ptr<TestView>> views;
    for (auto [viewClass, title] : cases) {
        views.push_back(std::make_unique<TestView>(viewClass, &ui, "Opening Act"));
        document->AddView(views.back().get());
    }
    document->UpdateViewTitles();
    for (std::size_t i = 0; i < views.size(); ++i) {
        EXPECT_EQ(views[i]->title_, cases[i].second);
        EXPECT_EQ(views[i]->updates_, 1);
    }

    document->CloseAllFrames();
    for (const auto& view : views)
        EXPECT_EQ(view->closes_, 1);
    for (const auto& view : views)
        document->RemoveView(view.get());
}

// Each kind the code names is the row of the class and template it is named for, and every row
// of the table is named once: a row put among the others binds no name to another kind.
TEST(ViewKinds, EachNamedKindIsTheRowOfItsClass) {
    const struct {
        const ViewKind& kind;
        const char* className;
        const char* docTemplate;
    } named[] = {
        {kSequenceListKind, "CSeqListView", "m_pScriptTmp"},
        {kImageKind, "CDatView", "m_pDatTmp"},
        {kImageDumpKind, "CDatHexView", "m_pDatHexTmp"},
        {kInputKind, "CInputView", "m_pInputTmp"},
        {kOutputKind, "COutputView", "m_pOutputTmp"},
        {kFlagKind, "CFlagView", "m_pFlagTmp"},
        {kVarKind, "CVarView", "m_pVarTmp"},
        {kPortKind, "CPortView", "m_pPortTmp"},
        {kDataStringKind, "CDataStrView", "m_pDataStrTmp"},
        {kLcdStringKind, "CLcdStrView", "m_pLcdStrTmp"},
        {kEventEditorKind, "CEvntView", "m_pEventTmp"},
        {kCompileViewKind, "CCompileView", "m_pCompileTmp"},
        {kXRefKind, "CXRefView", "m_pXRefTmp"},
        {kSmpteKind, "CsmpteView", "m_psmpteTmp"},
        {kTimelineKind, "CVwTimeline", "m_pTimeTmp"},
    };
    std::set<const ViewKind*> rows;
    for (const auto& n : named) {
        EXPECT_EQ(n.kind.className, n.className);
        EXPECT_EQ(n.kind.docTemplate.member, n.docTemplate) << n.className;
        EXPECT_EQ(FindViewKind(n.className), &n.kind) << n.className;
        rows.insert(&n.kind);
    }
    EXPECT_EQ(rows.size(), std::size(named));
    EXPECT_EQ(AllViewKinds().size(), std::size(named));
    for (const ViewKind& kind : AllViewKinds())
        EXPECT_EQ(rows.count(&kind), 1u) << kind.className;
    // The roles the code asks of a kind sit on the kinds named for them.
    EXPECT_TRUE(kCompileViewKind.compileOutput);
    EXPECT_TRUE(kEventEditorKind.eventEditor);
    EXPECT_TRUE(kSequenceListKind.sequenceOverview);
    EXPECT_TRUE(kImageDumpKind.imageDump);
    for (const ViewKind& kind : AllViewKinds()) {
        EXPECT_EQ(kind.compileOutput, &kind == &kCompileViewKind) << kind.className;
        EXPECT_EQ(kind.eventEditor, &kind == &kEventEditorKind) << kind.className;
        EXPECT_EQ(kind.imageDump, &kind == &kImageDumpKind) << kind.className;
    }
}

TEST_F(VLDocTest, OpenMissingFileOpensNothing) {
    TempDir dir;
    CVLDoc document(app.App());
    EXPECT_FALSE(document.OnOpenDocument((dir / "gone.ksf").string()));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"That file doesn't seem to exist any more.\n" +
                                                   (dir / "gone.ksf").string() +
                                                   ": No such file or directory"});
    EXPECT_EQ(document.GetPathName(), "");
    // A folder is no script either: the message names it and the reason.
    ui.Clear();
    EXPECT_FALSE(document.OnOpenDocument(dir.Path().string()));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"That file cannot be read.\n" +
                                                   dir.Path().string() + ": Is a directory"});
}

// Only a file that is not there is said not to exist any more: one that is there but cannot be
// read as a script (a folder, a pipe, a loop of links, a file the user may not read) is said to
// be unreadable, with the system's reason.
TEST_F(VLDocTest, AnOpenSaysMissingOnlyOfAFileThatIsNotThere) {
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0755); // a user's way into it, for the file the user may not read
    const std::string missing = "That file doesn't seem to exist any more.\n";
    const std::string unreadable = "That file cannot be read.\n";
    WriteFile(dir / "Show.ksf", "[Unit]\r\n");
    struct Case {
        fs::path path;
        std::string reason, said;
    };
    std::vector<Case> cases = {
        {dir / "Show.ksf" / "Inner.ksf", "Not a directory", missing},
    };
    for (const auto& [path, reason] :
         testing_support::MakeUnreadableFiles(dir.Path(), ".ksf", "[Unit]\r\n"))
        cases.push_back(
            {path, reason, reason == "No such file or directory" ? missing : unreadable});
    CVLDoc document(app.App());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        ui.Clear();
        EXPECT_FALSE(document.OnOpenDocument(c.path.string()));
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.said + c.path.string() + ": " + c.reason});
    }
    // A file the user may not read, which the super-user reads all the same: opened by the user.
    const fs::path locked = dir / "Locked.ksf";
    if (::geteuid() != 0)
        return; // among the cases above
    WriteFile(locked, "[Unit]\r\n");
    ::chmod(locked.c_str(), 0);
    ui.Clear();
    const auto said = testing_support::RunAsUser(testing_support::kOrdinaryUser, [&] {
        document.OnOpenDocument(locked.string());
        return ui.Texts().empty() ? std::string() : ui.Texts().back();
    });
    ASSERT_TRUE(said);
    EXPECT_EQ(*said, unreadable + locked.string() + ": Permission denied");
}

TEST_F(VLDocTest, FailedReadLeavesNoDocumentRegistered) {
    TempDir dir;
    const fs::path file = dir / "broken.ksf";
    WriteFile(file, "no sections at all\r\n");
    auto document = std::make_unique<CVLDoc>(app.App());
    EXPECT_FALSE(document->OnOpenDocument(file.string()));
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "File " + file.string() + " could not be read successfully!");
    EXPECT_EQ(document->FileBufferSize(), 0u);
    document.reset(); // the caller gives the document up
    EXPECT_TRUE(app.App().m_poDocList.IsEmpty());
}

TEST_F(VLDocTest, DosScriptIsChosenByTheFilesOwnExtension) {
    TempDir dir;
    const fs::path listing = dir / "old.Ksx";
    WriteFile(listing, "DOS listing\r\n");
    app.App().m_bImportKsx = false; // no flag left from an earlier File Open decides
    CVLDoc document(app.App());
    EXPECT_FALSE(document.OnOpenDocument(listing.string()));
    // Imported, not read: the one-line listing ends before its end line.
    ASSERT_FALSE(ui.boxes.empty());
    EXPECT_EQ(ui.boxes.back().text, "Error Reading " + listing.string() +
                                        ".\nLine 5:  End of Script \"*TOVA  *END\" not found\n");
    EXPECT_TRUE(fs::exists(listing));
}

TEST(VLDocImport, ImportedScriptNeverTakesTheListingsName) {
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\shows\\old.ksx", "C:\\shows\\old.KSF"},
        {"/shows/old.Ksx", "/shows/old.KSF"},
        {"/shows/old.KSX", "/shows/old.KSF"},
        {"/shows/old.ksf", "/shows/old.ksf"},
        {"ksx", "ksx"}};
    for (auto [listing, script] : cases)
        EXPECT_EQ(CVLDoc::ImportedScriptPath(listing), script) << listing;
}

TEST_F(VLDocTest, SaveAndOpenRoundTrip) {
    TempDir dir;
    const fs::path file = dir / "Show.ksf";
    {
        auto document = NewScript("Harnel4");
        document->m_strDescription = "Opening night";
        document->SetModifiedFlag(true);
        ASSERT_TRUE(document->OnSaveDocument(file.string()));
        EXPECT_TRUE(ui.boxes.empty());
        EXPECT_FALSE(document->IsModified());
        EXPECT_EQ(document->FileBufferSize(), 0u);
        EXPECT_TRUE(document->WrittenText().empty()); // the buffer lives only for the save
    }
    const std::string text = ReadFile(file);
    EXPECT_NE(text.find("Opening night"), std::string::npos);
    EXPECT_EQ(text.find('\0'), std::string::npos); // the final NUL is not part of the file

    fs::current_path(fs::temp_directory_path());
    CVLDoc reopened(app.App());
    ASSERT_TRUE(reopened.OnOpenDocument(file.string()));
    EXPECT_EQ(reopened.GetPathName(), file.string());
    EXPECT_EQ(reopened.GetTitle(), "Show.ksf");
    EXPECT_EQ(reopened.GetScriptName(), "Show");
    EXPECT_FALSE(reopened.IsModified());
    EXPECT_TRUE(reopened.AddToRecentFiles());
    EXPECT_EQ(reopened.m_pProduct->m_strName, "Harnel4");
    EXPECT_EQ(reopened.m_strDescription, "Opening night");
    EXPECT_EQ(fs::current_path(), dir.Path()); // the script's folder becomes current
    EXPECT_EQ(reopened.FileBufferSize(), 0u);
}

TEST_F(VLDocTest, UnitTypeInOtherCaseOpensWithThatProduct) {
    TempDir dir;
    const fs::path file = dir / "Case.ksf";
    ASSERT_TRUE(NewScript("Harnel4")->OnSaveDocument(file.string()));
    std::string text = ReadFile(file);
    const std::size_t type = text.find("Type=Harnel4\r\n");
    ASSERT_NE(type, std::string::npos);
    text.replace(type, 12, "Type=HARNEL4");
    WriteFile(file, text);

    ui.Clear();
    CVLDoc document(app.App());
    ASSERT_TRUE(document.OnOpenDocument(file.string()));
    EXPECT_EQ(document.m_pProduct->m_strName, "Harnel4");
    EXPECT_TRUE(ui.boxes.empty()) << ui.Texts().front();
}

TEST_F(VLDocTest, SaveSizesItsBufferFromTheScript) {
    TempDir dir;
    const fs::path file = dir / "Long.ksf";
    auto document = NewScript();
    // Far beyond any estimate from the sequence and event counts.
    document->m_strDescription = std::string(200000, 'x');
    for (int i = 0; i < 50; ++i)
        document->m_poSeqList.push_back(std::make_unique<CSeq>(std::string(3000, 's'), 1));
    ASSERT_TRUE(document->OnSaveDocument(file.string()));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_GT(fs::file_size(file), 350000u);

    // The same text whatever the pass: what was written is exactly what was counted.
    ASSERT_TRUE(document->WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 51));
    EXPECT_EQ(document->WrittenText().size(), document->WriteTotal());
    EXPECT_EQ(document->WriteCapacity(), document->WriteTotal() + 1);
    EXPECT_EQ(ReadFile(file), std::string(document->WrittenText()));
    document->FreeFileBuffer();
}

TEST_F(VLDocTest, FailedSaveKeepsTheOldFileAndTheModifiedFlag) {
    TempDir dir;
    auto document = NewScript();
    document->SetModifiedFlag(true);
    const fs::path nowhere = dir / "missing" / "Show.ksf";
    EXPECT_FALSE(document->OnSaveDocument(nowhere.string()));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              "File " + nowhere.string() + " could not be opened for writing!\n" +
                              (dir / "missing").string() + ": No such file or directory"});
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->FileBufferSize(), 0u);

    // A target that cannot be replaced (a folder, a read-only file, for the super-user too)
    // leaves it as it was, and the message says why.
    ui.Clear();
    const fs::path folder = dir / "Folder.ksf";
    fs::create_directory(folder);
    WriteFile(folder / "inside", "kept");
    EXPECT_FALSE(document->OnSaveDocument(folder.string()));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"File " + folder.string() +
                                                   " could not be opened for writing!\n" +
                                                   folder.string() + ": Is a directory"});
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(ReadFile(folder / "inside"), "kept");
    ui.Clear();
    const fs::path locked = folder / "Locked.ksf";
    WriteFile(locked, "old text");
    ::chmod(locked.c_str(), 0444);
    EXPECT_FALSE(document->OnSaveDocument(locked.string()));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"File " + locked.string() +
                                                   " could not be opened for writing!\n" +
                                                   locked.string() + ": Permission denied"});
    EXPECT_EQ(ReadFile(locked), "old text");
    fs::remove(locked);
    // No temporary file is left behind.
    int entries = 0;
    for (const auto& entry : fs::directory_iterator(dir.Path())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1);

    // On a read-only mount the message says so, as the system does (a tmpfs needs root).
    const fs::path mount = dir / "mount";
    fs::create_directory(mount);
    if (::mount("tmpfs", mount.c_str(), "tmpfs", 0, "size=64k") == 0) {
        const fs::path onMount = mount / "Show.ksf";
        WriteFile(onMount, "old text");
        ASSERT_EQ(::mount("tmpfs", mount.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
        ui.Clear();
        EXPECT_FALSE(document->OnSaveDocument(onMount.string()));
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{"File " + onMount.string() +
                                           " could not be opened for writing!\n" +
                                           onMount.string() + ": Read-only file system"});
        EXPECT_EQ(ReadFile(onMount), "old text");
        ::umount2(mount.c_str(), MNT_DETACH);
    }
}

// A script that is a symbolic link stays one: the save goes into the file it names.
TEST_F(VLDocTest, SaveThroughALinkWritesTheFileItNames) {
    TempDir dir;
    fs::create_directory(dir / "store");
    WriteFile(dir / "store" / "Real.ksf", "old text");
    fs::create_symlink("store/Real.ksf", dir / "Show.ksf");
    auto document = NewScript();
    ASSERT_TRUE(document->OnSaveDocument((dir / "Show.ksf").string()));
    EXPECT_TRUE(fs::is_symlink(dir / "Show.ksf"));
    EXPECT_NE(ReadFile(dir / "store" / "Real.ksf"), "old text");
    EXPECT_EQ(ReadFile(dir / "store" / "Real.ksf"), ReadFile(dir / "Show.ksf"));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(VLDocTest, SaveReplacesTheFileKeepingItsMode) {
    TempDir dir;
    const fs::path file = dir / "Show.ksf";
    WriteFile(file, "old text");
    ::chmod(file.c_str(), 0640);
    auto document = NewScript();
    ASSERT_TRUE(document->OnSaveDocument(file.string()));
    EXPECT_NE(ReadFile(file), "old text");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A script saved by the super-user stays its owner's with its mode, and a script with another
// name linked to it stays one file. A save through a link that the folder behind it refuses
// names that folder.
TEST_F(VLDocTest, SaveKeepsTheFilesOwnerAndNamesAndSaysWhatRefused) {
    TempDir dir;
    ::chmod(dir.Path().c_str(), 0777);
    const fs::path file = dir / "Show.ksf";
    WriteFile(file, "old text");
    fs::create_hard_link(file, dir / "Copy.ksf");
    ::chmod(file.c_str(), 0640);
    const bool root = ::geteuid() == 0;
    if (root)
        ASSERT_EQ(::chown(file.c_str(), testing_support::kOrdinaryUser, 0), 0);
    auto document = NewScript();
    ASSERT_TRUE(document->OnSaveDocument(file.string()));
    EXPECT_NE(ReadFile(file), "old text");
    EXPECT_EQ(ReadFile(dir / "Copy.ksf"), ReadFile(file));
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_nlink, 2u);
    if (root)
        EXPECT_EQ(st.st_uid, testing_support::kOrdinaryUser);

    fs::create_directory(dir / "theirs");
    WriteFile(dir / "theirs" / "Real.ksf", "old text");
    ::chmod((dir / "theirs" / "Real.ksf").c_str(), 0666);
    fs::create_symlink("theirs/Real.ksf", dir / "Linked.ksf");
    const auto said = testing_support::RunAsUser(testing_support::kOrdinaryUser, [&] {
        document->OnSaveDocument((dir / "Linked.ksf").string());
        return ui.Texts().empty() ? std::string() : ui.Texts().back();
    });
    if (!said)
        GTEST_SKIP() << "needs the super-user to act as another user";
    EXPECT_EQ(*said, "File " + (dir / "Linked.ksf").string() +
                         " could not be opened for writing!\n" + (dir / "theirs").string() +
                         ": Permission denied");
    EXPECT_EQ(ReadFile(dir / "theirs" / "Real.ksf"), "old text");
}

// A script saved with Ctrl+S and the program killed at each step of the save: the next open
// reads the old script, the new one, or refuses the file, never a mix of the two. Whenever the
// file was changed and the save did not finish, the open by either name says where the old
// contents are (and says nothing otherwise) and
// puts them back when asked (Yes); No opens the file as it is and lets the copy go once it has
// opened. A file with two names is written where it is (as one of another owner is), a file
// with one name replaced by a rename.
TEST_F(VLDocTestTraced, ASaveKilledAtAnyStepLeavesAScriptThatReadsAsOldOrNewAndOffersTheOldBack) {
    REQUIRE_TRACING();
    TempDir dir;
    const fs::path file = dir / "Show.ksf";
    const fs::path other = dir / "Other.ksf";
    auto oldScript = NewScript();
    for (int i = 2; i <= 4; ++i)
        oldScript->m_poSeqList.push_back(std::make_unique<CSeq>("Seq" + std::to_string(i), 1));
    auto newScript = NewScript();
    newScript->m_strDescription = "The new show";
    ASSERT_TRUE(oldScript->OnSaveDocument(file.string()));
    const std::string oldText = ReadFile(file);
    ASSERT_TRUE(newScript->OnSaveDocument(file.string()));
    const std::string newText = ReadFile(file);
    ASSERT_LT(newText.size(), oldText.size()); // so an in-place write would leave a tail

    const auto question = [&](const fs::path& asked) {
        for (const auto& box : ui.boxes)
            if (box.text.rfind("A save of " + asked.string() + " did not finish.", 0) == 0)
                return box;
        return platform::MessageBoxRequest{};
    };
    enum Kind { OneName, TwoNames };
    for (const Kind kind : {OneName, TwoNames}) {
        SCOPED_TRACE(kind);
        const auto reset = [&] {
            for (const auto& entry : fs::directory_iterator(dir.Path()))
                fs::remove(entry.path());
            WriteFile(file, oldText);
            ::chmod(file.c_str(), 0666);
            if (kind == TwoNames)
                fs::create_hard_link(file, other);
        };
        const auto save = [&] { ::_exit(newScript->OnSaveDocument(file.string()) ? 0 : 4); };
        int refused = 0;
        const auto look = [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step);
            const std::string now = ReadFile(file);
            if (kind == TwoNames)
                EXPECT_EQ(ReadFile(other), now);
            ui.Clear();
            CVLDoc opened(app.App());
            if (now == oldText || now == newText) {
                ui.QueueAnswer(MsgResult::No); // should a copy be offered: keep the file
                ASSERT_TRUE(opened.OpenFile(file.string())) << testing::PrintToString(ui.Texts());
                EXPECT_EQ(opened.m_poSeqList.size(), now == oldText ? 4u : 1u);
                // A copy of a save that never changed the file, or that finished, goes without
                // a question.
                EXPECT_EQ(ui.boxes.size(), 0u) << testing::PrintToString(ui.Texts());
            } else {
                ++refused;
                // Found by whichever name is opened; No leaves the file and its copy as they
                // are and opens nothing (no reader takes a cut-off script).
                const fs::path name = kind == TwoNames ? other : file;
                ui.QueueAnswer(MsgResult::No);
                EXPECT_FALSE(opened.OpenFile(name.string()));
                const platform::MessageBoxRequest asked = question(name);
                EXPECT_EQ(asked.buttons, platform::MsgButtons::YesNo)
                    << testing::PrintToString(ui.Texts());
                EXPECT_NE(asked.text.find("No: nothing changes"), std::string::npos) << asked.text;
                EXPECT_EQ(asked.text.find("opens as it is now"), std::string::npos) << asked.text;
                EXPECT_EQ(ui.boxes.size(), 1u) << testing::PrintToString(ui.Texts());
                EXPECT_EQ(ReadFile(file), now);
                const std::vector<fs::path> copies = testing_support::CopiesBeside(file);
                ASSERT_EQ(copies.size(), 1u);
                EXPECT_NE(asked.text.find(copies[0].string()), std::string::npos) << asked.text;

                // The copy opened itself, or a copy of it made by hand: the old script, under
                // no path, titled with the file's name, to be saved under a name chosen.
                fs::copy_file(copies[0], dir / "rescued.txt");
                for (const fs::path& copy : {copies[0], dir / "rescued.txt"}) {
                    ui.Clear();
                    CVLDoc fromCopy(app.App());
                    ASSERT_TRUE(fromCopy.OpenFile(copy.string()))
                        << testing::PrintToString(ui.Texts());
                    EXPECT_TRUE(ui.boxes.empty()) << testing::PrintToString(ui.Texts());
                    EXPECT_EQ(fromCopy.m_poSeqList.size(), 4u);
                    EXPECT_EQ(fromCopy.GetPathName(), "");
                    EXPECT_EQ(fromCopy.GetTitle(),
                              copy == copies[0] ? std::string("Show.ksf") : "rescued.txt");
                    EXPECT_TRUE(fromCopy.IsModified());
                }
                fs::remove(dir / "rescued.txt");
                EXPECT_EQ(testing_support::CopiesBeside(file), copies);

                // The copy where the open does not look (beside another name in another
                // folder): the file is told as a save that did not finish, with where to look.
                fs::create_directory(dir / "elsewhere");
                const fs::path away = dir / "elsewhere" / copies[0].filename();
                fs::rename(copies[0], away);
                ui.Clear();
                EXPECT_FALSE(opened.OpenFile(name.string()));
                ASSERT_EQ(ui.boxes.size(), 1u);
                EXPECT_EQ(ui.boxes[0].text.rfind("A save of " + name.string() +
                                                     " did not finish: the file holds neither",
                                                 0),
                          0u)
                    << ui.boxes[0].text;
                EXPECT_NE(ui.boxes[0].text.find(kind == TwoNames ? "ends .velmora-old"
                                                                 : "No copy of what it held"),
                          std::string::npos)
                    << ui.boxes[0].text;
                fs::rename(away, copies[0]);
                fs::remove(dir / "elsewhere");

                ui.Clear();
                ui.QueueAnswer(MsgResult::Yes);
                CVLDoc restored(app.App());
                ASSERT_TRUE(restored.OpenFile(file.string())) << testing::PrintToString(ui.Texts());
                EXPECT_EQ(ui.boxes.size(), 1u) << testing::PrintToString(ui.Texts());
                EXPECT_EQ(restored.m_poSeqList.size(), 4u);
                EXPECT_EQ(ReadFile(file), oldText);
                if (kind == TwoNames)
                    EXPECT_EQ(ReadFile(other), oldText);
            }
            EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
            struct stat st {};
            ASSERT_EQ(::stat(file.c_str(), &st), 0);
            EXPECT_EQ(st.st_nlink, kind == TwoNames ? 2u : 1u);
            EXPECT_EQ(st.st_mode & 0777, 0666u);
        };
        const int steps = testing_support::ForEachKilledStep(reset, save, look);
        EXPECT_GT(steps, 3);
        EXPECT_EQ(ReadFile(file), newText);
        EXPECT_EQ(refused > 0, kind == TwoNames) << refused;
    }
}

// A script with two names whose save was cut off part way, repaired, and the program killed at
// each step of the repair: its old text put back by Yes to the question, the copy opened itself
// and saved over it as proposed, or the new script saved over it again. The next open, by the
// other name, finds the old script or the new one whole in the file, or asks and puts the old
// one back with Yes, never taking the cut-off bytes for either; nothing is left beside it.
TEST_F(VLDocTestTraced, ARepairOfACutOffSaveKilledAtAnyStepKeepsTheOldScript) {
    REQUIRE_TRACING();
    TempDir dir;
    const fs::path file = dir / "show.ksf";
    const fs::path other = dir / "other.ksf";
    auto oldScript = NewScript();
    for (int i = 2; i <= 4; ++i)
        oldScript->m_poSeqList.push_back(std::make_unique<CSeq>("Seq" + std::to_string(i), 1));
    auto newScript = NewScript();
    newScript->m_strDescription = "The new show";
    ASSERT_TRUE(newScript->OnSaveDocument(file.string()));
    const std::string newText = ReadFile(file);
    ASSERT_TRUE(oldScript->OnSaveDocument(file.string()));
    const std::string oldText = ReadFile(file);
    fs::create_hard_link(file, other);

    using testing_support::Repair;
    for (const Repair repair : {Repair::PutBack, Repair::CopySavedOver, Repair::SavedOverAgain}) {
        SCOPED_TRACE(testing_support::RepairName(repair));
        const auto run = [&] {
            testing_support::RunRepairAndExit(
                repair, file, [&] { return std::make_unique<CVLDoc>(app.App()); },
                [&] { return newScript->OnSaveDocument(file.string()); },
                [&] { ui.QueueAnswer(MsgResult::Yes); });
        };
        int asked = 0;
        const auto look = [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step);
            const std::string now = ReadFile(file);
            const bool whole = now == oldText || now == newText;
            EXPECT_TRUE(whole || (!now.empty() && now.front() == '\0'));
            ui.Clear();
            ui.QueueAnswer(MsgResult::Yes);
            CVLDoc opened(app.App());
            ASSERT_TRUE(opened.OpenFile(other.string())) << testing::PrintToString(ui.Texts());
            EXPECT_EQ(ui.boxes.size(), whole ? 0u : 1u) << testing::PrintToString(ui.Texts());
            asked += !whole;
            EXPECT_EQ(ReadFile(file), whole ? now : oldText);
            EXPECT_EQ(opened.m_poSeqList.size(), ReadFile(file) == oldText ? 4u : 1u);
            EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
        };
        const int steps = testing_support::ForEachKilledRepair(
            file, [&] { newScript->OnSaveDocument(file.string()); }, run, look);
        EXPECT_GT(steps, 3);
        EXPECT_GT(asked, 0);
        EXPECT_EQ(ReadFile(file), repair == Repair::SavedOverAgain ? newText : oldText);
        EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
        // Back to the old script for the next repair.
        ASSERT_TRUE(oldScript->OnSaveDocument(file.string()));
    }
}

// A save of a script that another program holds (its save, or any lock on the file, by any of
// its names) waits, the window painting and the status bar saying so, and past the wait is
// refused saying what is known: the file is untouched and the script stays modified in the
// window, to be saved again.
TEST_F(VLDocTest, ASaveOfAScriptAnotherProgramHoldsWaitsThenIsRefusedAndTheScriptStaysModified) {
    TempDir dir;
    const fs::path file = dir / "Show.ksf";
    auto script = NewScript();
    ASSERT_TRUE(script->OnSaveDocument(file.string()));
    script->SetPathName(file.string());
    fs::create_hard_link(file, dir / "Other.ksf");
    const std::string before = ReadFile(file);
    script->m_strDescription = "Changed";
    script->SetModifiedFlag(true);
    const int held = ::open((dir / "Other.ksf").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    {
        const platform::FastWaits fast(testing_support::kFastWaitFactor);
        ui.Clear();
        EXPECT_FALSE(script->OnFileSave());
    }
    ::close(held);
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_NE(ui.boxes[0].text.find(file.string() +
                                    ": another program holds this file; nothing was written"),
              std::string::npos)
        << ui.boxes[0].text;
    EXPECT_EQ(ui.statusTexts,
              (std::vector<std::string>{
                  "Waiting for another program to release " + file.string() + "...", ""}));
    EXPECT_GT(ui.paintPumps, 5);
    EXPECT_TRUE(script->IsModified());
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_TRUE(script->OnFileSave());
    EXPECT_FALSE(script->IsModified());
    EXPECT_NE(ReadFile(dir / "Other.ksf").find("Changed"), std::string::npos);
}

// A script opened while another program writes it where it is (holding it, its first byte a
// NUL meanwhile) opens once that program is done, as it left it: no save that did not finish is
// told. Held past the wait, the open says that another program holds the file and opens
// nothing.
TEST_F(VLDocTest, AScriptOpenedWhileAnotherProgramHoldsItWaitsForIt) {
    TempDir dir;
    const fs::path file = dir / "Show.ksf";
    auto script = NewScript();
    script->m_strDescription = "Whole";
    ASSERT_TRUE(script->OnSaveDocument(file.string()));
    const std::string text = ReadFile(file);
    fs::create_hard_link(file, dir / "Other.ksf");
    for (const bool released : {true, false}) {
        SCOPED_TRACE(released);
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        ASSERT_EQ(::pwrite(fd, "", 1, 0), 1);
        std::thread writer([&] {
            if (!released)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(::pwrite(fd, text.data(), 1, 0), 1);
            ::close(fd);
        });
        ui.Clear();
        CVLDoc opened(app.App());
        if (released) {
            EXPECT_TRUE(opened.OpenFile(file.string()));
            EXPECT_EQ(opened.m_strDescription, "Whole");
            EXPECT_TRUE(ui.boxes.empty()) << testing::PrintToString(ui.Texts());
        } else {
            const platform::FastWaits fast(testing_support::kFastWaitFactor);
            EXPECT_FALSE(opened.OpenFile(file.string()));
            EXPECT_EQ(ui.Texts(),
                      (std::vector<std::string>{
                          file.string() +
                          ": another program holds this file (it may be saving it); it was not "
                          "read"}));
            EXPECT_EQ(::pwrite(fd, text.data(), 1, 0), 1);
            ::close(fd);
        }
        writer.join();
        EXPECT_EQ(ReadFile(file), text);
    }
}

TEST_F(VLDocTest, SaveGoesThroughSaveAsWhenThereIsNoPath) {
    TempDir dir;
    auto document = NewScript();
    int frame = 0;
    TestView view("CSeqListView", &frame);
    document->AddView(&view);
    document->SetModifiedFlag(true);

    const fs::path chosen = dir / "Chosen.ksf";
    ui.QueueDialog([&](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CSaveAsDlg&>(request);
        EXPECT_EQ(dialog.filter, "Velmora files (*.ksf)");
        dialog.path = chosen.string();
        return true;
    });
    EXPECT_TRUE(document->OnFileSave());
    EXPECT_EQ(ui.dialogNames, std::vector<std::string>{"CSaveAsDlg"});
    EXPECT_TRUE(fs::exists(chosen));
    EXPECT_EQ(document->GetPathName(), chosen.string());
    EXPECT_FALSE(document->IsModified());
    EXPECT_EQ(view.title_, "Sequences of Chosen");

    // Save now writes to the path without asking.
    ui.Clear();
    document->SetModifiedFlag(true);
    EXPECT_TRUE(document->OnFileSave());
    EXPECT_TRUE(ui.dialogNames.empty());
    EXPECT_FALSE(document->IsModified());

    // Save As cancelled: nothing saved, still modified.
    document->SetModifiedFlag(true);
    EXPECT_FALSE(document->OnFileSaveAs());
    EXPECT_TRUE(document->IsModified());

    // A file made read-only is not saved over in place (whoever runs the program): Save asks
    // for a name.
    ui.Clear();
    ::chmod(chosen.c_str(), 0444);
    EXPECT_FALSE(document->OnFileSave());
    EXPECT_EQ(ui.dialogNames, std::vector<std::string>{"CSaveAsDlg"});
    EXPECT_TRUE(document->IsModified());
    document->RemoveView(&view);
}

// A script opened from the copy a save kept of its old text offers the file the copy was made
// for, in that file's folder, not its bare name in whatever folder the dialog opens in.
TEST_F(VLDocTest, AScriptFromAKeptCopyOffersItsFile) {
    TempDir dir;
    const fs::path file = dir / "Show.ksf";
    ASSERT_TRUE(NewScript()->OnSaveDocument(file.string()));
    const std::string text = ReadFile(file);
    WriteFile(file, std::string(1, '\0') + text.substr(1, 20));
    const fs::path copy = dir / ".Show.ksf.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(copy, file, text);
    CVLDoc opened(app.App());
    ASSERT_TRUE(opened.OpenFile(copy.string())) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(opened.GetTitle(), "Show.ksf");
    std::string offered;
    ui.QueueDialog([&](platform::DialogRequest& request) {
        offered = dynamic_cast<CSaveAsDlg&>(request).path;
        return false;
    });
    EXPECT_FALSE(opened.OnFileSave());
    EXPECT_EQ(offered, file.string());
}

// A script opened by the name a user gave the copy a save kept of its old text (a hard link, to
// keep it) and saved as proposed: the file gets that text back, the copy's own name goes, and
// the user's name stays with what it held, the user's file from then on. The file has two names,
// or one that the save left cut off.
TEST_F(VLDocTest, AUsersNameForAKeptCopyStaysWhenTheCopyIsSavedAsItsFile) {
    for (const bool twoNames : {true, false}) {
        SCOPED_TRACE(twoNames);
        TempDir dir;
        const fs::path file = dir / "Show.ksf";
        ASSERT_TRUE(NewScript()->OnSaveDocument(file.string()));
        const std::string text = ReadFile(file);
        WriteFile(file, std::string(1, '\0') + text.substr(1, 20));
        if (twoNames)
            fs::create_hard_link(file, dir / "Other.ksf");
        const fs::path copy = dir / ".Show.ksf.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, text);
        const fs::path mine = dir / "restore.ksf";
        fs::create_hard_link(copy, mine);
        const std::string kept = ReadFile(copy);
        ui.Clear();
        CVLDoc opened(app.App());
        ASSERT_TRUE(opened.OpenFile(mine.string())) << testing::PrintToString(ui.Texts());
        std::string offered;
        ui.QueueDialog([&](platform::DialogRequest& request) {
            offered = dynamic_cast<CSaveAsDlg&>(request).path;
            return true;
        });
        ASSERT_TRUE(opened.OnFileSave()) << testing::PrintToString(ui.Texts());
        EXPECT_EQ(offered, file.string());
        EXPECT_EQ(opened.GetPathName(), file.string());
        EXPECT_EQ(ReadFile(file), text);
        EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
        EXPECT_EQ(ReadFile(mine), kept);
        EXPECT_EQ(fs::hard_link_count(mine), 1u);
    }
}

// A script opened from the copy that a save killed part way kept of it (the file has two names)
// and saved as proposed gets the file its old text back, and the copy, done with, goes: nothing
// is left to offer that older text back over what the file is saved with later. A copy opened
// while its file has been saved since says so as it opens, and its Save proposes the file
// saying so too (the dialog then asks about that file in words of its own).
TEST_F(VLDocTestTraced, ACopySavedAsProposedGoesAndOneOfAFileSavedSinceSaysSo) {
    REQUIRE_TRACING();
    TempDir dir;
    const fs::path file = dir / "Show.ksf";
    ASSERT_TRUE(NewScript()->OnSaveDocument(file.string()));
    fs::create_hard_link(file, dir / "Other.ksf");
    const std::string text = ReadFile(file);
    ASSERT_TRUE(testing_support::LeaveUnfinishedSave(
        file, [&] { platform::SaveFile(file.string(), "[Unit]\r\nDescription=new\r\n"); }));
    const std::vector<fs::path> copies = testing_support::CopiesBeside(file);
    ASSERT_EQ(copies.size(), 1u);
    std::string savedSince = "not asked";
    const auto saveAs = [&](bool take) {
        ui.QueueDialog([&savedSince, take](platform::DialogRequest& request) {
            savedSince = dynamic_cast<CSaveAsDlg&>(request).savedSince;
            return take;
        });
    };
    {
        CVLDoc opened(app.App());
        ASSERT_TRUE(opened.OpenFile(copies[0].string())) << testing::PrintToString(ui.Texts());
        EXPECT_TRUE(ui.Texts().empty()) << testing::PrintToString(ui.Texts());
        saveAs(true);
        ASSERT_TRUE(opened.OnFileSave()) << testing::PrintToString(ui.Texts());
        EXPECT_EQ(savedSince, "");
        EXPECT_EQ(opened.GetPathName(), file.string());
        EXPECT_EQ(ReadFile(file), text);
        EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
    }

    // A copy of a file saved since (kept beside it by a program that did not yet remove it).
    auto newer = NewScript();
    newer->m_strDescription = "Newer";
    ASSERT_TRUE(newer->OnSaveDocument(file.string()));
    testing_support::WriteKeptCopy(copies[0], file, text);
    ui.Clear();
    CVLDoc opened(app.App());
    ASSERT_TRUE(opened.OpenFile(copies[0].string())) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              copies[0].string() + " holds what " + file.string() +
                              " held before a save.\nShow.ksf has been saved since the copy "
                              "these contents come from was made: what it holds now is newer "
                              "than they are."});
    EXPECT_TRUE(opened.RecoveredFileSince().Yes());
    saveAs(false);
    EXPECT_FALSE(opened.OnFileSave());
    EXPECT_EQ(savedSince, file.string());
}

// Save As to a name nothing had when the dialog closed: a file another program makes there in
// the moment the save gives its written script that name is not written over unasked. It is
// asked about as though it had been there when the dialog closed; No leaves it as it is, the
// script modified and nothing of the save's beside it, Yes replaces it. One made read-only is
// refused, unasked, as a read-only file found there a moment earlier is.
TEST_F(VLDocTestTraced, SaveAsToANewNameAsksAboutAFileMadeThereAsTheSaveNamesItsFile) {
    REQUIRE_TRACING();
    const std::string exists = "Chosen.ksf already exists.\nDo you want to replace it?";
    struct Case {
        const char* what;
        bool readOnly;
        bool yes;
        bool saved;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"no", false, false, false, {exists}},
        {"yes", false, true, true, {exists}},
        {"read-only", true, true, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path chosen = dir / "Chosen.ksf";
        std::vector<std::string> told = c.told;
        if (c.readOnly)
            told.push_back("File " + chosen.string() + " could not be opened for writing!\n" +
                           chosen.string() + ": Permission denied");
        auto document = NewScript();
        document->SetModifiedFlag(true);
        const std::optional<int> status = testing_support::WithActAsAFileIsNamed(
            dir.Path(),
            [&] {
                WriteFile(chosen, "theirs");
                if (c.readOnly)
                    fs::permissions(chosen, fs::perms::owner_read | fs::perms::group_read |
                                                fs::perms::others_read);
            },
            [&] {
                ui.QueueDialog([&](platform::DialogRequest& request) {
                    dynamic_cast<CSaveAsDlg&>(request).path = chosen.string();
                    return true;
                });
                ui.QueueAnswer(c.yes ? MsgResult::Yes : MsgResult::No);
                const bool saved = document->OnFileSaveAs();
                ::_exit(saved != c.saved                                    ? 1
                        : document->IsModified() == c.saved                 ? 2
                        : ui.Texts() != told                                ? 3
                        : !c.told.empty() && ui.boxes[0].defaultButton != 1 ? 4
                        : (document->GetPathName() == chosen) != c.saved    ? 5
                                                                            : 0);
            });
        if (!status)
            GTEST_SKIP() << "no system call can be watched here";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(ReadFile(chosen) == "theirs", !c.saved);
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.Path()))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"Chosen.ksf"});
    }
}

// A kept copy that cannot be read as often as it is opened still opens as a copy's contents,
// never as a file of its own: one whose first look fails (the system refuses that open), and one
// opened by a name a user gave it (a hard link) that cannot be read again once the reader has
// read it. Its Save As to the file it was made for, which has been saved since (or of which
// nobody can tell), asks whether the newer script is to be replaced with the older, and No
// leaves it.
TEST_F(VLDocTestTraced, AKeptCopyThatALookOrASecondReadFailsStillOpensAsACopy) {
    REQUIRE_TRACING();
    for (const bool usersName : {false, true}) {
        SCOPED_TRACE(usersName ? "a user's name, its second read fails" : "its first look fails");
        TempDir dir;
        const fs::path file = dir / "Show.ksf";
        ASSERT_TRUE(NewScript()->OnSaveDocument(file.string()));
        const std::string older = ReadFile(file);
        auto newer = NewScript();
        newer->m_strDescription = "Newer";
        ASSERT_TRUE(newer->OnSaveDocument(file.string()));
        const std::string newest = ReadFile(file);
        const fs::path copy = dir / ".Show.ksf.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, older);
        const fs::path mine = dir / "restore.ksf";
        if (usersName)
            fs::create_hard_link(copy, mine);
        const auto open = [&] {
            CVLDoc opened(app.App());
            if (!opened.OpenFile((usersName ? mine : copy).string()))
                ::_exit(1);
            if (opened.RecoveredFor() != file.string() || !opened.GetPathName().empty())
                ::_exit(2);
            ui.Clear();
            ui.QueueDialog([&](platform::DialogRequest& request) {
                dynamic_cast<CSaveAsDlg&>(request).path = file.string();
                return true;
            });
            ui.QueueAnswer(MsgResult::No);
            const bool saved = opened.OnFileSaveAs();
            ::_exit(saved                                                             ? 3
                    : ui.Texts().size() != 1                                          ? 4
                    : ui.Texts()[0].find("these older contents") == std::string::npos ? 5
                    : !opened.IsModified()                                            ? 6
                                                                                      : 0);
        };
        // By the user's name: its first look, the look beside it and the reader's read.
        const std::optional<int> status =
            usersName ? testing_support::WithOpensFailingAfter({mine, copy}, 3, EIO, open)
                      : testing_support::WithFirstOpenFailing(copy, EACCES, open);
        if (!status)
            GTEST_SKIP() << "no system call can be made to fail here";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(ReadFile(file), newest);
    }
}

// Save As of a script opened from a kept copy, to the file the copy was made for, which has been
// saved since: Yes to replacing its newer text covers the file as it was while the question was
// up. Another program's save of it while the question was up, or after the answer (while it held
// the file and the save waited), is asked about again, in words that say which; No leaves it.
TEST_F(VLDocTest, SaveAsOverTheCopysFileAsksAgainSayingWhenItChanged) {
    const std::string asked = "Show.ksf has been saved since the copy these contents come from "
                              "was made.\nDo you want to replace it with these older contents?";
    const auto cases = testing_support::ChangedMeanwhileCases("Show.ksf");
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const fs::path file = dir / "Show.ksf";
        ASSERT_TRUE(NewScript()->OnSaveDocument(file.string()));
        const fs::path copy = dir / ".Show.ksf.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, ReadFile(file));
        WriteFile(file, "[Unit]\r\nDescription=newer\r\n");
        const std::string newest = "[Unit]\r\nDescription=newest\r\n";
        CVLDoc opened(app.App());
        ASSERT_TRUE(opened.OpenFile(copy.string()));
        ui.Clear();
        testing_support::QueueSaveAsAsking(ui, file.string());
        ui.QueueAnswer(MsgResult::Yes);
        ui.QueueAnswer(MsgResult::No);
        std::optional<testing_support::HeldFile> hold;
        ui.whileShown = [&](const platform::MessageBoxRequest&) {
            if (ui.boxes.size() != 1)
                return;
            if (c.afterTheAnswer)
                hold.emplace(file.string());
            else
                WriteFile(file, newest);
        };
        ui.whileStatus = [&](const std::string& text) {
            if (hold && text.starts_with("Waiting for another program to release ")) {
                WriteFile(file, newest);
                hold.reset();
            }
        };
        EXPECT_FALSE(opened.OnFileSaveAs());
        ui.whileShown = nullptr;
        ui.whileStatus = nullptr;
        EXPECT_EQ(ui.Texts(), (std::vector<std::string>{asked, c.said + asked}));
        EXPECT_EQ(ReadFile(file), newest);
        EXPECT_TRUE(opened.IsModified());
        EXPECT_TRUE(fs::exists(copy));
    }
}

TEST_F(VLDocTest, CloseDocumentClearsTheModifiedFlag) {
    auto document = NewScript();
    document->SetModifiedFlag(true);
    document->OnCloseDocument();
    EXPECT_FALSE(document->IsModified());
}

} // namespace
