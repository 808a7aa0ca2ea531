// The sequence list in the real main window against the controller emulator: the live start and
// reset carry the active row's index, and "Upload Script from Unit" shows the archived sequences.
#include "app/gui/vl_frame.h"
#include "app/vl_app.h"
#include "link/script_archive.h"
#include "script/vl_doc.h"
#include "tests/app/app_test_support.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/app/gui/main_window_fixture.h"
#include "tests/support/controller_emulator.h"
#include "tests/support/qt_test_app.h"
#include "views/sequences/seq_list/seq_list_view.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QTest>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>

namespace {

struct LiveSequenceList : guitest::MainWindowFixture {
    void Start(const std::string& com1) {
        // Port 1 is mapped to the emulator's slave path. The [Download] section sets serial port
        // index 0 and a 1000 ms time-out.
        WriteProfile({{1, com1}},
                     "[Download]\nSerialPort=0\nSerialTimeout=1000\nNoCompilerPopups=TRUE\n");
        ASSERT_NO_FATAL_FAILURE(StartWindow());
    }
    // Finds the sequence list frame whose view belongs to `doc`, or nullptr when that script has
    // none open.
    CSeqListView* ListOf(const CVLDoc& doc) {
        for (QMdiSubWindow* frame : window->MdiArea()->subWindowList())
            if (auto* list = dynamic_cast<CSeqListView*>(frame->widget()))
                if (&list->Doc() == &doc)
                    return list;
        return nullptr;
    }
};

TEST_F(LiveSequenceList, StartAndResetCarryTheActiveRowAndTheEmptyRowSendsNothing) {
    testing_support::ControllerEmulator emulator;
    ASSERT_TRUE(emulator.Start());
    Start(emulator.SlavePath());
    CVLDoc* doc = app.OpenDocumentFile((install.Root() / "SCRIPTS/Fountain.ksf").string());
    ASSERT_NE(doc, nullptr);
    CSeqListView* list = ListOf(*doc);
    ASSERT_NE(list, nullptr);
    // Copies the bytes of every request the emulator has received, in arrival order, so each call
    // sees the current total.
    const auto messages = [&emulator] {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& request : emulator.Requests())
            out.push_back(request.message);
        return out;
    };
    // Column 2, row 2 is made active. The expected messages below show the row index as each
    // message's second byte.
    list->Cel()->MoveActiveCell(2, 2);
    EXPECT_TRUE(window->RouteCommand(vl_ids::kRunNow));
    // Each send is awaited for up to 3 s before the active row moves, so the reset cannot pick up
    // a row meant for the run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages().size() == 1; }, 3000));
    list->Cel()->MoveActiveCell(2, 1);
    EXPECT_TRUE(window->RouteCommand(vl_ids::kResetSequence));
    ASSERT_TRUE(QTest::qWaitFor([&] { return messages().size() == 2; }, 3000));
    // The empty row: nothing goes out.
    list->Cel()->MoveActiveCell(2, list->Cel()->GetRowCount() - 1);
    window->RouteCommand(vl_ids::kRunNow);
    window->RouteCommand(vl_ids::kResetSequence);
    // A fixed wait is used because the check is that nothing arrives, which a wait-for-condition
    // cannot prove.
    QTest::qWait(200);
    const std::vector<std::vector<std::uint8_t>> expected = {{0x18, 2}, {0x1B, 1}};
    EXPECT_EQ(messages(), expected);
    emulator.Stop();
}

// Its suite is labelled timing: the archive travels at the emulator's pace.
using ScriptUploadList = LiveSequenceList;

TEST_F(ScriptUploadList, TheNewListShowsTheRetrievedSequences) {
    std::ifstream source(install.Root() / "SCRIPTS/Fountain.ksf", std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(source), {}};
    // The script's own text is packed, then given a header with its name. The header and packed
    // bytes together form the archive the emulator hands back on upload.
    const auto packed = showlink::PackArchiveText(text);
    ASSERT_TRUE(packed.has_value());
    const auto header = showlink::MakeArchiveHeader(*packed, "LOBBY");
    testing_support::EmulatorOptions options;
    options.archive.assign(header.begin(), header.end());
    options.archive.insert(options.archive.end(), packed->begin(), packed->end());
    testing_support::ControllerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());
    Start(emulator.SlavePath());
    // The first modal dialog gets its button 1 clicked. The handler then arms a second one that
    // accepts the next modal box.
    guitest::WhenModal([](QDialog& dialog) {
        guitest::Click(dialog, 1);
        guitest::WhenModal([](QDialog& box) { box.accept(); });
    });
    EXPECT_TRUE(window->RouteCommand(vl_ids::kUploadScript));
    CVLDoc* doc = app.ActiveScript();
    ASSERT_NE(doc, nullptr);
    ASSERT_EQ(doc->m_poSeqList.size(), 3u);
    CSeqListView* list = ListOf(*doc);
    ASSERT_NE(list, nullptr);
    // Three sequences show as four rows: the trailing empty row follows them.
    ASSERT_EQ(list->Cel()->GetRowCount(), 4);
    for (int row = 0; row < 3; ++row) {
        const std::string shown = list->Cel()->ReadCellText(2, row);
        EXPECT_NE(shown.find(doc->m_poSeqList[std::size_t(row)]->m_strName), std::string::npos)
            << shown;
        EXPECT_FALSE(doc->m_poSeqList[std::size_t(row)]->m_strName.empty());
    }
    // The uploaded script is marked modified, since it has not been saved to a file.
    EXPECT_TRUE(doc->IsModified());
    // Its names, triggers and descriptions show whole, as when the script is opened from a file.
    QCoreApplication::processEvents();
    for (int c = 2; c < 5; ++c) {
        const int opened = list->Cel()->GetColumnWidth(c);
        // Fitting must not ask for more than the opened width, so columns 2 to 4 already show
        // their text whole when the list opens.
        list->Cel()->FitColumnWidths(c, c, 0, 1);
        EXPECT_GE(opened, list->Cel()->GetColumnWidth(c)) << "column " << c;
    }
    emulator.Stop();
}

} // namespace
