// Replace through the find dialog in every table a script offers it in, the dialog left open:
// what it replaces is the script's at once, so Save, Close (and "Save changes?" Yes) and Exit
// write it, and a refill of the table keeps it. A refusal is said once, as typing says it.
#include "app/command_ids.h"
#include "controls/commandbars/menu_bar.h"
#include "controls/commandbars/mouse_manager.h"
#include "controls/grid/cel_parts.h"
#include "script/dialog_requests.h"
#include "script/sequence.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "tests/app/gui/main_window_fixture.h"
#include "views/common/vl_view.h"
#include "views/gridbase/vl_cel_ctrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace fs = std::filesystem;

enum class CloseWay { FileClose, SequenceListCloseBox, Exit };

struct ReplaceInTables : guitest::MainWindowFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindow([this](CVLFrame&) { ScriptUi(); }, true));
    }

    // The example script under a name of its own, with a variable and a data string named.
    CVLDoc* OpenCopy(const std::string& name) {
        path = install.Root() / "SCRIPTS" / name;
        std::string text = Read(install.Root() / "SCRIPTS" / "Fountain.ksf");
        Insert(text, "[Vars]", "Var01=Count_Var");
        Insert(text, "[DataStrings]", "Hello_Str= \"hello\"");
        std::ofstream(path, std::ios::binary) << text;
        if (!window->isVisible())
            window->show();
        CVLDoc* doc = app.OpenDocumentFile(path.string());
        QCoreApplication::processEvents();
        return doc;
    }
    static void Insert(std::string& text, const std::string& header, const std::string& line) {
        const std::size_t at = text.find(header);
        ASSERT_NE(at, std::string::npos) << header;
        text.insert(text.find('\n', at) + 1, line + "\r\n");
    }
    static std::string Read(const fs::path& file) {
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static CVLView* ViewOf(CVLDoc& doc, const ViewKind& kind) {
        for (platform::View* view : doc.Views())
            if (KindOf(*view) == &kind)
                return dynamic_cast<CVLView*>(view);
        return nullptr;
    }
    // The table's window, active (the sequence list is, once its script opens).
    CVLView* Open(CVLDoc& doc, unsigned command, const ViewKind& kind) {
        if (command)
            EXPECT_TRUE(window->RouteCommand(command));
        QCoreApplication::processEvents();
        return ViewOf(doc, kind);
    }
    // Ctrl+H in the active table: its replace dialog.
    CELFindDialog* OpenReplace(VLCELCtrl& cel) {
        EXPECT_TRUE(window->RouteCommand(vl_ids::kEditReplace));
        return cel.FindDialog();
    }
    static void Fill(CELFindDialog& dialog, const char* find, const char* with, bool whole,
                     bool matchCase) {
        dialog.findEdit->setText(QString::fromLatin1(find));
        dialog.replaceEdit->setText(QString::fromLatin1(with));
        dialog.wholeCell->setChecked(whole);
        dialog.matchCase->setChecked(matchCase);
    }
    void Close(CloseWay way, CVLDoc& doc) {
        switch (way) {
        case CloseWay::FileClose:
            window->RouteCommand(vl_ids::kFileClose);
            break;
        case CloseWay::SequenceListCloseBox:
            guitest::ClickCloseBox(*ViewOf(doc, kSequenceListKind)->Frame());
            break;
        case CloseWay::Exit:
            window->RouteCommand(vl_ids::kAppExit);
            break;
        }
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    bool ScriptOpen() const {
        return app.ScriptTemplate() && !app.ScriptTemplate()->Documents().empty();
    }
    std::string FileText() const { return Read(path); }

    fs::path path;
};

// Each table: Replace All, Save with the dialog open; then Find Next and Replace, and the
// script closed with the dialog still open, "Save changes?" answered Yes. The file holds both.
TEST_F(ReplaceInTables, EveryReplacementReachesTheFileWithTheDialogOpen) {
    struct Case {
        const char* name;
        const ViewKind& kind;
        unsigned openCommand; // 0: the sequence list, open with its script
        const char* find;
        const char* with;
        bool whole, matchCase;
        const char* saved; // in the file after the Replace All and the save
        const char* gone;  // no longer in the file
        const char* kept;  // still in the file: what names the old text stays as it is
    } cases[] = {
        {"sequence list", kSequenceListKind, 0, "Fountain_Show", "ShowZ", false, false,
         "[Sequence: ShowZ]", "[Sequence: Fountain_Show]", nullptr},
        {"Inputs", kInputKind, vl_ids::kInputs, "Door", "Gate", false, false, "Input02=Gate_Open",
         "Door_Open", nullptr},
        {"Outputs", kOutputKind, vl_ids::kOutputs, "Pump", "Pomp", false, false,
         "Output01=Pomp_Main", "Output01=Pump_Main", "Pump_Main"},
        {"Flags", kFlagKind, vl_ids::kFlags, "Show_Running", "Show_Live", true, false,
         "Flag01=Show_Live", "Flag01=Show_Running", "Show_Running"},
        {"Variables", kVarKind, vl_ids::kVariables, "Count_Var", "Tally_Var", true, true,
         "Var01=Tally_Var", "Count_Var", nullptr},
        {"Data Strings", kDataStringKind, vl_ids::kDataStrings, "hello", "goodbye", false, true,
         "\"goodbye\"", "\"hello\"", nullptr},
        {"LCD Strings", kLcdStringKind, vl_ids::kLcdStrings, "ready", "set", false, true,
         "\"Fountain set ", "Fountain ready", "Ready_Msg"},
        {"Ports", kPortKind, vl_ids::kPorts, "Wall", "Screen", false, false, "Port01=Screen",
         "Port01=Wall", nullptr},
    };
    const CloseWay ways[] = {CloseWay::FileClose, CloseWay::SequenceListCloseBox, CloseWay::Exit};
    int n = 0;
    for (const Case& c : cases) {
        const CloseWay way = ways[n % 3];
        SCOPED_TRACE(std::string(c.name) + ", close " + std::to_string(int(way)));
        const std::string name = "Replaced" + std::to_string(++n) + ".ksf";
        CVLDoc* doc = OpenCopy(name);
        ASSERT_NE(doc, nullptr);
        CVLView* view = Open(*doc, c.openCommand, c.kind);
        ASSERT_NE(view, nullptr);
        VLCELCtrl& cel = *view->Grid();
        CELFindDialog* dialog = OpenReplace(cel);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(doc->IsModified()) << "opening Replace takes the script as changed";

        scripted->Clear();
        Fill(*dialog, c.find, c.with, c.whole, c.matchCase);
        QTest::mouseClick(dialog->replaceAll, Qt::LeftButton);
        EXPECT_TRUE(scripted->Texts().empty());
        ASSERT_TRUE(cel.IsFindDialogOpen());
        EXPECT_TRUE(window->RouteCommand(vl_ids::kFileSave));
        EXPECT_FALSE(doc->IsModified());
        std::string file = FileText();
        EXPECT_NE(file.find(c.saved), std::string::npos) << file;
        EXPECT_EQ(file.find(c.gone), std::string::npos) << file;
        if (c.kept)
            EXPECT_NE(file.find(c.kept), std::string::npos) << file;

        // The replacement holds what is searched for: Replace stops at the cell it replaced.
        const std::string with2 = std::string(c.with) + "2";
        Fill(*dialog, c.with, with2.c_str(), false, true);
        QTest::mouseClick(dialog->findNext, Qt::LeftButton);
        QTest::mouseClick(dialog->replace, Qt::LeftButton);
        EXPECT_TRUE(scripted->Texts().empty());
        ASSERT_TRUE(cel.IsFindDialogOpen());
        scripted->QueueAnswer(platform::MsgResult::Yes);
        Close(way, *doc);
        EXPECT_EQ(scripted->Texts(), std::vector<std::string>{"Save changes to " + name + "?"});
        ASSERT_FALSE(ScriptOpen());
        file = FileText();
        EXPECT_NE(file.find(with2), std::string::npos) << file;
    }
}

// A Replace All that typing would refuse in some cells stores the others and says the refusal
// once; the saved file holds what was stored and the names the file could not hold stay.
TEST_F(ReplaceInTables, ARefusalIsSaidOnceAndTheRestIsStored) {
    CVLDoc* doc = OpenCopy("Refused.ksf");
    ASSERT_NE(doc, nullptr);
    VLCELCtrl& cel = *ViewOf(*doc, kSequenceListKind)->Grid();
    CELFindDialog* dialog = OpenReplace(cel);
    ASSERT_NE(dialog, nullptr);
    scripted->Clear();
    Fill(*dialog, "o", "]", false, false);
    QTest::mouseClick(dialog->replaceAll, Qt::LeftButton);
    EXPECT_EQ(scripted->Texts(), std::vector<std::string>{kSequenceNameBracketMessage});
    EXPECT_EQ(std::string(cel.ReadCellText(2, 1)), "Button");
    EXPECT_TRUE(cel.IsFindDialogOpen());

    EXPECT_TRUE(window->RouteCommand(vl_ids::kFileSave));
    const std::string file = FileText();
    for (const char* text : {"[Sequence: AutoExec]", "[Sequence: Button]",
                             "[Sequence: Fountain_Show]", "Description=Sign-]n at power up",
                             "Description=The sh]w button starts the show unless it runs"})
        EXPECT_NE(file.find(text), std::string::npos) << text << "\n" << file;
}

// Configure Unit while the dialog is open fills the Outputs table again from the script: the
// replacements are there, in the table and in the file.
TEST_F(ReplaceInTables, ConfigureUnitKeepsWhatWasReplaced) {
    CVLDoc* doc = OpenCopy("Configured.ksf");
    ASSERT_NE(doc, nullptr);
    CVLView* outputs = Open(*doc, vl_ids::kOutputs, kOutputKind);
    ASSERT_NE(outputs, nullptr);
    VLCELCtrl& cel = *outputs->Grid();
    CELFindDialog* dialog = OpenReplace(cel);
    ASSERT_NE(dialog, nullptr);
    Fill(*dialog, "Pump", "Pomp", false, false);
    QTest::mouseClick(dialog->replaceAll, Qt::LeftButton);

    scripted->Clear();
    scripted->QueueDialog([](platform::DialogRequest& request) {
        EXPECT_NE(dynamic_cast<CCfgUnitDlg*>(&request), nullptr);
        return true; // OK, the same product
    });
    EXPECT_TRUE(window->RouteCommand(vl_ids::kCfgUnit));
    EXPECT_EQ(scripted->dialogNames.size(), 1u);
    EXPECT_EQ(std::string(cel.ReadCellText(0, 0)), "Pomp_Main");
    EXPECT_EQ(std::string(cel.ReadCellText(0, 1)), "Pomp_Jets");

    EXPECT_TRUE(window->RouteCommand(vl_ids::kFileSave));
    const std::string file = FileText();
    EXPECT_NE(file.find("Output01=Pomp_Main"), std::string::npos) << file;
    EXPECT_NE(file.find("Output02=Pomp_Jets"), std::string::npos) << file;
    dialog->close();
    EXPECT_FALSE(doc->IsModified()) << "closing the dialog changes nothing";
}

// The dialogs' keys are their own: a mnemonic or F10 there never leaves the frame's menu bar
// taking the keys, so Alt+A (Replace All) and then Ctrl+S save the replacement, and what is
// typed after Alt+F (Find Next) in the find dialog reaches its field.
TEST_F(ReplaceInTables, TheDialogsKeysLeaveTheMenuBarAlone) {
    CVLDoc* doc = OpenCopy("Keys.ksf");
    ASSERT_NE(doc, nullptr);
    CVLView* outputs = Open(*doc, vl_ids::kOutputs, kOutputKind);
    ASSERT_NE(outputs, nullptr);
    VLCELCtrl& cel = *outputs->Grid();
    auto menuTakesKeys = [this] {
        return window->GetMenuBar()->IsTrackingMode() ||
               CGVPMouseManager::GetMouseManager()->IsTracking();
    };

    CELFindDialog* dialog = OpenReplace(cel);
    ASSERT_NE(dialog, nullptr);
    Fill(*dialog, "Pump", "Pomp", false, false);
    QApplication::setActiveWindow(dialog);
    dialog->replaceEdit->setFocus();
    QTest::keyClick(dialog->replaceEdit, Qt::Key_A, Qt::AltModifier);
    EXPECT_FALSE(menuTakesKeys());
    // The button clicks when its press shows.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return std::string(cel.ReadCellText(0, 0)) == "Pomp_Main"; }));
    QTest::keyClick(dialog->replaceEdit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_NE(FileText().find("Output01=Pomp_Main"), std::string::npos) << FileText();
    dialog->close();

    ASSERT_TRUE(window->RouteCommand(vl_ids::kEditFind));
    CELFindDialog* find = cel.FindDialog();
    ASSERT_NE(find, nullptr);
    QApplication::setActiveWindow(find);
    find->findEdit->setFocus();
    find->findEdit->setText("Pomp");
    for (const auto key : {Qt::Key_F, Qt::Key_F10}) {
        CGVPMouseManager::GetMouseManager()->EndTracking(); // each key on its own
        QTest::keyClick(find->findEdit, key, key == Qt::Key_F ? Qt::AltModifier : Qt::NoModifier);
        EXPECT_FALSE(menuTakesKeys()) << key;
    }
    QTest::keyClicks(find->findEdit, "_J");
    EXPECT_EQ(find->findEdit->text(), "Pomp_J");
    find->close();
}

} // namespace
