// A sequence's properties as a user sets them, from the sequence list's popup and Edit menu, the
// event editor's menu and the option dialogs: every open window that shows them shows the new
// state at once, as a whole paint of it would, with nothing clicked or reopened first.
#include "controls/grid/cel_parts.h"
#include "script/dialog_requests.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/view_services_fixture.h"
#include "tests/views/sequences/event_fixtures.h"
#include "views/common/update_hints.h"
#include "views/sequences/event_editor/event_view.h"
#include "views/sequences/seq_list/seq_list_view.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QScreen>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using guitest::Click;
using guitest::Control;
using guitest::WhenModal;
using testing_support::ScriptedUi;

// Until the windows have drawn what they owe.
void Settle() {
    for (int pass = 0; pass < 10; ++pass)
        QCoreApplication::processEvents();
}

// What the screen shows of the widget is what a whole paint of it draws now.
bool ShownAsWhole(QWidget& widget) {
    QImage screen = widget.window()->screen()->grabWindow(widget.window()->winId()).toImage();
    screen = screen.copy(QRect(widget.mapTo(widget.window(), QPoint(0, 0)), widget.size()));
    return screen.convertToFormat(QImage::Format_RGB32) ==
           widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct SequenceWindows : ::testing::Test, testsupport::QtAppFirst {
    SequenceWindows() {
        services.settings.timecodeStartAdded = true;
        for (const char* time : {"00:01.00", "00:03.00"}) {
            auto event = std::make_unique<CEvnt>();
            event->m_strTime = time;
            event->m_strEvent = "On";
            Intro().m_poEventList.push_back(std::move(event));
        }
        list = &Open<CSeqListView>(QPoint(0, 0));
        editor = &Open<CEvntView>(QPoint(0, 340));
        Settle();
        doc->SetModifiedFlag(false);
    }
    ~SequenceWindows() override {
        for (auto& view : views)
            doc->RemoveView(view.get());
    }
    CSeq& Intro() { return *doc->m_poSeqList[0]; }
    template <typename View> View& Open(QPoint at) {
        doc->m_posCurrentSeq = &Intro();
        auto view = std::make_unique<View>(*doc, services);
        View& shown = *view;
        views.push_back(std::move(view));
        doc->AddView(&shown);
        shown.OnInitialUpdate();
        shown.setGeometry(QRect(at + QPoint(20, 40), QSize(760, 260)));
        shown.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown));
        return shown;
    }
    std::string ListCell(int column, int row) {
        const char* text = list->Cel()->ReadCellText(column, row);
        return text ? text : "";
    }
    std::string EditorCell(int column, int row) {
        const char* text = editor->Cel().ReadCellText(column, row);
        return text ? text : "";
    }
    // The list's popup on the row of the sequence, and one of its items.
    void Popup(int row, unsigned item) {
        list->Cel()->MoveActiveCell(2, row);
        ASSERT_TRUE(list->Cel()->BuildPopupMenu(2, row, 1));
        list->Cel()->HandleCommand(int(item));
    }

    ScriptedUi ui;
    eventtest::FixtureServices app;
    std::unique_ptr<CVLDoc> doc = eventtest::MakeScript(app);
    testing_support::TestViewServices services;
    std::vector<std::unique_ptr<platform::View>> views;
    CSeqListView* list = nullptr;
    CEvntView* editor = nullptr;
};

TEST_F(SequenceWindows, EachPropertySetAnywhereShowsInEveryWindowAtOnce) {
    const struct {
        const char* step;
        std::function<void()> act;
        std::function<void()> expect;
        bool compiled = true; // the sequence is flagged for compiling (not for its indentation)
    } steps[] = {
        {"the list's popup, Start: none, an input picked",
         [&] {
             // The trigger dialog stores the picked input into the sequence, as on its OK.
             ui.QueueDialog([](platform::DialogRequest& request) {
                 auto& dialog = dynamic_cast<CSeqTriggerDlg&>(request);
                 dialog.sequence->m_aTriggers[std::size_t(dialog.triggerIndex)].m_strIoName =
                     "Stop_Btn";
                 return true;
             });
             Popup(0, seqpopup::kTriggerFirst);
         },
         [&] { EXPECT_EQ(ListCell(3, 0), "Start: Stop_Btn goes on"); }},
        {"the Edit menu's Loop", [&] { list->OnCommand(vl_ids::kLoop); },
         [&] { EXPECT_EQ(ListCell(1, 0), "*"); }},
        {"the event editor's AutoStart", [&] { editor->OnCommand(vl_ids::kAutostart); },
         [&] { EXPECT_EQ(ListCell(0, 0), "*"); }},
        {"the popup's indentation", [&] { Popup(0, seqpopup::kIndentFirst + 2); },
         [&] { EXPECT_EQ(ListCell(2, 0), "          Intro"); }, false},
        {"the popup's timecode dialog, a chase at one minute",
         [&] {
             WhenModal([](QDialog& d) {
                 Click(d, 471);
                 QLineEdit* minutes = Control<QLineEdit>(d, 189);
                 minutes->setFocus();
                 minutes->selectAll();
                 QTest::keyClicks(minutes, "1");
                 Click(d, 1);
             });
             Popup(0, seqpopup::kTimecode);
         },
         [&] {
             EXPECT_EQ(ListCell(3, 0), "Start: Stop_Btn goes on; Timecode Chase: 00:01:00.00 ");
             // Times are shown with the sequence's start.
             EXPECT_EQ(EditorCell(2, 0), "00:01:01.00");
         }},
        {"the event editor's Restart dialog",
         [&] {
             WhenModal([](QDialog& d) {
                 Click(d, 290);
                 Click(d, 1);
             });
             editor->OnCommand(vl_ids::kRestart);
         },
         [&] { EXPECT_EQ(Intro().m_nRestart, 1); }},
    };
    QApplication::setActiveWindow(list);
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        doc->SetModifiedFlag(false);
        Intro().m_nNeedsCompile = 0;
        step.act();
        Settle();
        step.expect();
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(Intro().m_nNeedsCompile, step.compiled ? 1 : 0);
        EXPECT_TRUE(ShownAsWhole(*list->Cel()->CellArea())) << "the list";
        EXPECT_TRUE(ShownAsWhole(*editor->Cel().CellArea())) << "the event editor";
    }
}

} // namespace
