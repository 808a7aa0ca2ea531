// A script's window closed while a cell's text is still being typed, in every grid the script
// shows: the close box of the sequence list, File > Close and Exit first take the typing as Enter
// would (or stay when the view refuses it), then ask about saving; nothing of the edit runs once
// the script is gone (the sanitizer build reports a use after free). Save takes the typing the
// same way, also in a cell that holds more than a paste or the keys may bring.
#include "app/command_ids.h"
#include "controls/grid/cel_parts.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "tests/app/gui/main_window_fixture.h"
#include "views/common/vl_view.h"
#include "views/gridbase/vl_cel_ctrl.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
namespace pq = platform::qt;

// A grid kind of the script and the cell typed into (a comment or description column: any text
// is taken there as typed).
struct GridKind {
    const char* name;
    const ViewKind& kind;
    unsigned openCommand; // 0: opened by the services (the event editor) or open already
    int column;
    int row;
};

const GridKind kGrids[] = {
    {"event editor", kEventEditorKind, 0, 8, 0},
    {"sequence list", kSequenceListKind, 0, 4, 0},
    {"Inputs", kInputKind, vl_ids::kInputs, 1, 0},
    {"Outputs", kOutputKind, vl_ids::kOutputs, 1, 1},
    {"Flags", kFlagKind, vl_ids::kFlags, 1, 0},
    {"Data Strings", kDataStringKind, vl_ids::kDataStrings, 2, 0},
    {"LCD Strings", kLcdStringKind, vl_ids::kLcdStrings, 2, 1},
    {"Ports", kPortKind, vl_ids::kPorts, 3, 1},
};

enum class CloseWay { SequenceListCloseBox, FileClose, Exit };

struct ClosingWhileTyping : guitest::MainWindowFixture {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StartWindow([this](CVLFrame&) { ScriptUi(); }, true));
    }

    // A copy of the example script of its own for each case: a Yes saves into it.
    CVLDoc* OpenCopy(const std::string& name) {
        path = install.Root() / "SCRIPTS" / name;
        fs::copy_file(install.Root() / "SCRIPTS" / "Fountain.ksf", path,
                      fs::copy_options::overwrite_existing);
        CVLDoc* doc = app.OpenDocumentFile(path.string());
        QCoreApplication::processEvents();
        return doc;
    }
    static CVLView* ViewOf(CVLDoc& doc, const ViewKind& kind) {
        for (platform::View* view : doc.Views())
            if (KindOf(*view) == &kind)
                return dynamic_cast<CVLView*>(view);
        return nullptr;
    }
    CVLView* Open(CVLDoc& doc, const GridKind& grid) {
        if (grid.openCommand)
            EXPECT_TRUE(window->RouteCommand(grid.openCommand));
        else if (&grid.kind == &kEventEditorKind)
            window->Services().OpenView(doc, kEventEditorKind, doc.m_poSeqList[1].get());
        QCoreApplication::processEvents();
        return ViewOf(doc, grid.kind);
    }
    // Clicks the cell and types, without Enter: the cell's editor holds the text.
    static void Type(VLCELCtrl& cel, int column, int row, const char* text) {
        QRect rect;
        cel.GetCellRect(column, row, rect);
        QTest::mouseClick(cel.CellArea(), Qt::LeftButton, {}, rect.center());
        QTest::keyClicks(cel.CellArea(), QString(QChar(text[0])));
        ASSERT_TRUE(cel.IsEditing());
        QTest::keyClicks(cel.Editor(), text + 1);
    }
    void Close(CloseWay way, CVLDoc& doc) {
        switch (way) {
        case CloseWay::SequenceListCloseBox:
            guitest::ClickCloseBox(*ViewOf(doc, kSequenceListKind)->Frame());
            break;
        case CloseWay::FileClose:
            window->RouteCommand(vl_ids::kFileClose);
            break;
        case CloseWay::Exit:
            window->RouteCommand(vl_ids::kAppExit);
            break;
        }
        // Whatever the close left queued runs now, and the windows it closed go.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    static std::string CellText(VLCELCtrl& cel, int column, int row) {
        const char* text = cel.ReadCellText(column, row);
        return text ? text : "";
    }
    bool ScriptOpen() const {
        return app.ScriptTemplate() && !app.ScriptTemplate()->Documents().empty();
    }
    std::string FileText() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    fs::path path;
};

// Each grid, each way to close: Cancel keeps the script with the typed text taken, Yes saves
// it into the file.
TEST_F(ClosingWhileTyping, TheTypedTextIsTakenAndTheSaveQuestionAsked) {
    const CloseWay ways[] = {CloseWay::SequenceListCloseBox, CloseWay::FileClose, CloseWay::Exit};
    int n = 0;
    for (const GridKind& grid : kGrids) {
        for (CloseWay way : ways) {
            SCOPED_TRACE(std::string(grid.name) + ", close " + std::to_string(int(way)));
            const std::string name = "Typed" + std::to_string(++n) + ".ksf";
            const std::string text = "Typed" + std::to_string(n) + "Text";
            if (!window->isVisible())
                window->show();
            CVLDoc* doc = OpenCopy(name);
            ASSERT_NE(doc, nullptr);
            ASSERT_FALSE(doc->IsModified());
            CVLView* view = Open(*doc, grid);
            ASSERT_NE(view, nullptr);
            VLCELCtrl& cel = *view->Grid();
            ASSERT_NO_FATAL_FAILURE(Type(cel, grid.column, grid.row, text.c_str()));

            scripted->Clear();
            scripted->QueueAnswer(platform::MsgResult::Cancel);
            Close(way, *doc);
            ASSERT_TRUE(ScriptOpen());
            EXPECT_EQ(scripted->Texts(), std::vector<std::string>{"Save changes to " + name + "?"});
            EXPECT_FALSE(cel.IsEditing());
            EXPECT_EQ(CellText(cel, grid.column, grid.row), text);
            EXPECT_TRUE(doc->IsModified());

            scripted->Clear();
            scripted->QueueAnswer(platform::MsgResult::Yes);
            Close(way, *doc);
            EXPECT_EQ(scripted->Texts(), std::vector<std::string>{"Save changes to " + name + "?"});
            EXPECT_FALSE(ScriptOpen());
            EXPECT_NE(FileText().find(text), std::string::npos);
        }
    }
}

// Text a view refuses keeps its window and the script open, with no question: the refusal is
// shown instead. That holds for the close box of the sequence list and of the view's own window.
// The next close, with nothing typed, goes without a question.
TEST_F(ClosingWhileTyping, RefusedTextKeepsTheWindowOpen) {
    struct Case {
        const GridKind& grid;
        int column;
        const char* text;
        const char* refusal;
    } cases[] = {
        {kGrids[0], 1, "9Label", "Labels cannot start with digits ( 0 - 9 )"},
        {kGrids[1], 2, "Bad]Name", nullptr},
        {kGrids[2], 0, "Bad;Name", nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        for (bool ownBox : {false, true}) {
            SCOPED_TRACE(std::string(c.grid.name) + (ownBox ? ", own close box" : ""));
            CVLDoc* doc = OpenCopy("Refused" + std::to_string(++n) + ".ksf");
            ASSERT_NE(doc, nullptr);
            CVLView* view = Open(*doc, c.grid);
            ASSERT_NE(view, nullptr);
            VLCELCtrl& cel = *view->Grid();
            ASSERT_NO_FATAL_FAILURE(Type(cel, c.column, c.grid.row, c.text));

            scripted->Clear();
            if (ownBox) {
                guitest::ClickCloseBox(*view->Frame());
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            } else {
                Close(CloseWay::SequenceListCloseBox, *doc);
            }
            ASSERT_TRUE(ScriptOpen());
            ASSERT_EQ(ViewOf(*doc, c.grid.kind), view);
            ASSERT_EQ(scripted->Texts().size(), 1u);
            if (c.refusal)
                EXPECT_EQ(scripted->Texts()[0], c.refusal);
            EXPECT_EQ(scripted->Texts()[0].find("Save changes"), std::string::npos);
            EXPECT_NE(CellText(cel, c.column, c.grid.row), c.text);
            if (cel.IsEditing())
                QTest::keyClick(cel.Editor(), Qt::Key_Escape);
            QCoreApplication::processEvents();
            doc->SetModifiedFlag(false);

            scripted->Clear();
            Close(CloseWay::SequenceListCloseBox, *doc);
            EXPECT_TRUE(scripted->Texts().empty());
            EXPECT_FALSE(ScriptOpen());
        }
    }
}

} // namespace

// A real box takes the focus from the cell's editor while it is up and gives it back: the
// refusal of a text is shown once, whichever close box asked, in every grid that refuses a text.
TEST_F(ClosingWhileTyping, ARefusalIsShownOnce) {
    struct Case {
        const GridKind& grid;
        int column;
        const char* text;
    } cases[] = {
        {kGrids[0], 1, "Go;1"},    {kGrids[1], 2, "Bad]Name"}, {kGrids[2], 0, "Bad;Name"},
        {kGrids[3], 0, "Lamp;1"},  {kGrids[4], 0, "Flag;1"},   {kGrids[5], 0, ";d1"},
        {kGrids[6], 1, "h01;h02"},
    };
    scripted->whileShown = guitest::BoxTakingTheFocus(window.get());
    enum class Box { OwnWindow, MainWindow };
    int n = 0;
    for (const Case& c : cases) {
        for (Box way : {Box::OwnWindow, Box::MainWindow}) {
            SCOPED_TRACE(std::string(c.grid.name) +
                         (way == Box::OwnWindow ? ", own close box" : ", main window's"));
            CVLDoc* doc = OpenCopy("Once" + std::to_string(++n) + ".ksf");
            ASSERT_NE(doc, nullptr);
            CVLView* view = Open(*doc, c.grid);
            ASSERT_NE(view, nullptr);
            VLCELCtrl& cel = *view->Grid();
            view->Frame()->activateWindow();
            ASSERT_NO_FATAL_FAILURE(Type(cel, c.column, c.grid.row, c.text));

            scripted->Clear();
            if (way == Box::OwnWindow)
                guitest::ClickCloseBox(*view->Frame());
            else
                window->close();
            QCoreApplication::processEvents();
            QCoreApplication::processEvents();
            ASSERT_TRUE(ScriptOpen());
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(scripted->Texts().size(), 1u);
            EXPECT_TRUE(cel.IsEditing());

            scripted->Clear();
            if (cel.IsEditing())
                QTest::keyClick(cel.Editor(), Qt::Key_Escape);
            QCoreApplication::processEvents();
            EXPECT_TRUE(scripted->Texts().empty());
            doc->SetModifiedFlag(false);
            Close(CloseWay::SequenceListCloseBox, *doc);
            EXPECT_FALSE(ScriptOpen());
        }
    }
    scripted->whileShown = nullptr;
}

// A cell that holds a longer text than a paste or the keys may bring (a file another editor
// wrote), in every grid: what the user deletes there stays deleted, Save taking the open edit
// as Enter would; a paste with no room left inserts nothing, one with some room is cut to it,
// and either says so in a box (a real one takes the focus), after which the edit goes on where
// it was. The script saved and read again holds what the cell showed.
TEST_F(ClosingWhileTyping, ALongCellKeepsWhatTheUserDeletedAndSaysWhenAPasteDoesNotFit) {
    // The model's text of each grid's cell, in the order of kGrids.
    using Field = std::string& (*)(CVLDoc&);
    const Field fields[] = {
        [](CVLDoc& d) -> std::string& { return d.m_poSeqList[1]->m_poEventList[0]->m_strComment; },
        [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_strDescription; },
        [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Inputs[0].m_strComment; },
        [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Outputs[1].m_strComment; },
        [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Flags[0].m_strComment; },
        [](CVLDoc& d) -> std::string& { return d.m_poDataStrList[0]->m_strComment; },
        [](CVLDoc& d) -> std::string& { return d.m_poLcdStrList[1]->m_strComment; },
        [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Ports[1].m_strComment; },
    };
    static_assert(std::size(fields) == std::size(kGrids));
    const int limit = CELCtrl::kMaxCellText;
    const struct {
        int held; // the cell's text as read, 'c's
        const char* said;
        std::string kept; // after two Backspaces, the paste of "0123456789" and one Backspace
    } cases[] = {
        {5000, CELCtrl::kNoRoomPasteMessage, std::string(4997, 'c')},
        {limit - 3, CELCtrl::kCutPasteMessage, std::string(limit - 5, 'c') + "0123"},
    };
    scripted->whileShown = guitest::BoxTakingTheFocus(window.get());
    int n = 0;
    for (std::size_t g = 0; g < std::size(kGrids); ++g) {
        const GridKind& grid = kGrids[g];
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(grid.name) + ", " + std::to_string(c.held) + " characters");
            CVLDoc* doc = OpenCopy("Long" + std::to_string(++n) + ".ksf");
            ASSERT_NE(doc, nullptr);
            if (doc->m_poDataStrList.empty())
                doc->m_poDataStrList.push_back(std::make_unique<CDataStr>("Intro", "h01", ""));
            fields[g](*doc) = std::string(std::size_t(c.held), 'c');
            ASSERT_TRUE(doc->OnSaveDocument(path.string()));
            Close(CloseWay::FileClose, *doc);
            ASSERT_FALSE(ScriptOpen());
            doc = app.OpenDocumentFile(path.string());
            ASSERT_NE(doc, nullptr);
            CVLView* view = Open(*doc, grid);
            ASSERT_NE(view, nullptr);
            VLCELCtrl& cel = *view->Grid();
            view->Frame()->activateWindow();
            cel.MoveActiveCell(grid.column, grid.row);
            cel.CellArea()->setFocus();
            QCoreApplication::processEvents();

            QTest::keyClick(cel.CellArea(), Qt::Key_F2);
            ASSERT_TRUE(cel.IsEditing());
            CELEdit* editor = cel.Editor();
            ASSERT_EQ(editor->toPlainText().size(), c.held);
            QTest::keyClick(editor, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClick(editor, Qt::Key_Backspace);
            QTest::keyClick(editor, Qt::Key_Backspace);
            QApplication::clipboard()->setText(QStringLiteral("0123456789"));
            scripted->Clear();
            QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
            QCoreApplication::processEvents();
            EXPECT_EQ(scripted->Texts(), std::vector<std::string>{c.said});
            ASSERT_TRUE(cel.IsEditing());
            QTest::keyClick(editor, Qt::Key_Backspace);
            EXPECT_EQ(editor->toPlainText().toStdString(), c.kept);

            // Save with the edit still open (the Return meant for it answered the box).
            QTest::keyClick(editor, Qt::Key_S, Qt::ControlModifier);
            QCoreApplication::processEvents();
            EXPECT_FALSE(cel.IsEditing());
            EXPECT_FALSE(doc->IsModified());
            EXPECT_EQ(fields[g](*doc), c.kept);
            Close(CloseWay::FileClose, *doc);
            ASSERT_FALSE(ScriptOpen());
            doc = app.OpenDocumentFile(path.string());
            ASSERT_NE(doc, nullptr);
            EXPECT_EQ(fields[g](*doc), c.kept);
            doc->SetModifiedFlag(false);
            Close(CloseWay::FileClose, *doc);
        }
    }
    scripted->whileShown = nullptr;
}

// Ctrl+S with a cell still being typed into saves the typing, taken as Enter takes it, in every
// grid; a text the view refuses is shown, stays in the editor, and nothing is saved.
TEST_F(ClosingWhileTyping, SaveTakesTheTypingOrSavesNothingWhenItIsRefused) {
    const struct {
        const GridKind& grid;
        int column;
        std::string text;
        const char* refusal; // null: taken
    } cases[] = {
        {kGrids[0], 8, "SavedNote", nullptr},
        {kGrids[1], 4, "SavedNote", nullptr},
        {kGrids[2], 1, "SavedNote", nullptr},
        {kGrids[5], 2, "SavedNote", nullptr},
        {kGrids[7], 3, "SavedNote", nullptr},
        {kGrids[0], 1, "9Label", "Labels cannot start with digits ( 0 - 9 )"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.grid.name) + ", " + c.text);
        CVLDoc* doc = OpenCopy("Saved" + std::to_string(++n) + ".ksf");
        ASSERT_NE(doc, nullptr);
        CVLView* view = Open(*doc, c.grid);
        ASSERT_NE(view, nullptr);
        VLCELCtrl& cel = *view->Grid();
        const std::string before = FileText();
        ASSERT_NO_FATAL_FAILURE(Type(cel, c.column, c.grid.row, c.text.c_str()));

        scripted->Clear();
        QTest::keyClick(cel.Editor(), Qt::Key_S, Qt::ControlModifier);
        QCoreApplication::processEvents();
        if (c.refusal) {
            EXPECT_EQ(scripted->Texts(), std::vector<std::string>{c.refusal});
            EXPECT_TRUE(cel.IsEditing());
            EXPECT_EQ(FileText(), before);
            QTest::keyClick(cel.Editor(), Qt::Key_Escape);
            QCoreApplication::processEvents();
        } else {
            EXPECT_TRUE(scripted->Texts().empty()) << scripted->Texts().front();
            EXPECT_FALSE(cel.IsEditing());
            EXPECT_EQ(CellText(cel, c.column, c.grid.row), c.text);
            EXPECT_FALSE(doc->IsModified());
            EXPECT_NE(FileText().find(c.text), std::string::npos);
        }
        doc->SetModifiedFlag(false);
        Close(CloseWay::FileClose, *doc);
        ASSERT_FALSE(ScriptOpen());
    }
}
