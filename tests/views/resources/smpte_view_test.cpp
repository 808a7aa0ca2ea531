#include "tests/app/gui/gui_test_support.h"
#include "tests/views/resources/resource_test_support.h"
#include "views/common/search_list_box.h"
#include "views/resources/smpte_view.h"
#include "views/sequences/core/sequence_edits.h"

#include <QCheckBox>
#include <QLabel>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

namespace {

using namespace resources_test;
using guitest::Click;
using guitest::ClickMark;
using guitest::Control;
using guitest::WhenModal;

struct SmpteViewTest : ::testing::Test, ScriptFixture {
    SmpteViewTest() { FiveSequences(); }
    // Five sequences, of which "Three" starts at 10:00 and "Five" at 09:30.
    void FiveSequences() {
        doc.m_poSeqList.clear();
        for (const char* name : {"One", "Two", "Three", "Four", "Five"})
            doc.m_poSeqList.push_back(std::make_unique<CSeq>(name, 1));
        Trigger(2, {10, 0, 0, 0});
        Trigger(4, {9, 30, 0, 0});
    }
    void Trigger(int index, std::array<std::int32_t, 4> time) {
        CSeq& sequence = *doc.m_poSeqList[std::size_t(index)];
        sequence.m_nSmpteStartOn = 1;
        sequence.m_anSmpteStart = time;
    }
    static std::vector<std::string> Rows(CsmpteView& view) {
        std::vector<std::string> rows;
        for (int r = 0; r < view.Cel().GetRowCount(); ++r)
            rows.push_back(Cell(view.Cel(), -1, r) + "|" + Cell(view.Cel(), 0, r) + "|" +
                           Cell(view.Cel(), 1, r) + "|" + Cell(view.Cel(), 2, r));
        return rows;
    }
};

// Rows in time order, a title that says how to sort, and the headings sorting both ways.
TEST_F(SmpteViewTest, TriggersInTimeOrder) {
    Shown<CsmpteView> table(doc, services);
    EXPECT_EQ(Rows(table.view), (std::vector<std::string>{"00001|09:30:00.00|  5|Five",
                                                          "00002|10:00:00.00|  3|Three"}));
    EXPECT_EQ(table.view.FrameCaption(), "Timecode Triggers of Show - Double Left or Right Click "
                                         "Column Header to Sort Up or Down");
    EXPECT_EQ(DefaultBackground(table.view.Cel()), 0xFFFFFFu);
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(table.view.Cel().GetColumnWidth(c), 100);
    table.view.Cel().NotifyTopHeadingRightClick(0, -1, 0, {}, {}, 0);
    EXPECT_EQ(Cell(table.view.Cel(), 2, 0), "Three");
    table.view.Cel().NotifyTopHeadingLeftClick(2, -1, 0, {}, {}, 0);
    EXPECT_EQ(Cell(table.view.Cel(), 2, 0), "Five");
    std::string tip;
    EXPECT_EQ(table.view.Cel().GetCellTipText(0, 0, 1, tip), 1);
    EXPECT_FALSE(tip.empty());
}

TEST_F(SmpteViewTest, NoTriggersLeaveOneEmptyRowThatDoesNothing) {
    for (auto& sequence : doc.m_poSeqList)
        sequence->m_nSmpteStartOn = 0;
    Shown<CsmpteView> table(doc, services);
    EXPECT_EQ(Rows(table.view), std::vector<std::string>{"|||"});
    table.view.Cel().NotifyCellDoubleClick(0, 0, {}, {}, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A double click opens the sequence's timecode dialog; switching the trigger off there with the
// mouse takes its row away; a row whose sequence is gone does nothing.
TEST_F(SmpteViewTest, DoubleClickEditsAndRefreshes) {
    Shown<CsmpteView> table(doc, services);
    std::string title;
    WhenModal([&](QDialog& d) {
        title = d.windowTitle().toStdString();
        ClickMark(d, 182);
        Click(d, 1);
    });
    ClearMarks(doc);
    table.view.Cel().NotifyCellDoubleClick(2, 0, {}, {}, 0);
    EXPECT_EQ(title, "Timecode Trigger of Five");
    EXPECT_EQ(doc.m_poSeqList[4]->m_nSmpteStartOn, 0);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.m_poSeqList[4]->m_nNeedsCompile, 1);
    EXPECT_EQ(Rows(table.view), std::vector<std::string>{"00001|10:00:00.00|  3|Three"});

    doc.m_poSeqList.resize(2);
    table.view.Cel().NotifySideHeadingDoubleClick(-1, 0, {}, {}, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The last trigger switched off, in each way a trigger goes off, leaves the one empty row, which
// opens nothing, also once the script is saved; the saved script holds no trigger. Triggers
// that go off while others stay take no other row along.
TEST_F(SmpteViewTest, TheLastTriggerOffLeavesNoRowBehind) {
    const struct {
        const char* name;
        std::function<void(SmpteViewTest&, CsmpteView&)> off;
    } cases[] = {
        {"the timecode dialog, its box clicked",
         [](SmpteViewTest&, CsmpteView& view) {
             WhenModal([](QDialog& d) {
                 ClickMark(d, 182);
                 Click(d, 1);
             });
             view.Cel().NotifyCellDoubleClick(0, 0, {}, {}, 0);
         }},
        {"the cue list's take-back",
         [](SmpteViewTest& t, CsmpteView&) {
             CSeq& three = *t.doc.m_poSeqList[2];
             sequenceedits::SetTimecodeTrigger(t.doc, three, false, three.m_anSmpteStart);
         }},
        {"the sequence deleted",
         [](SmpteViewTest& t, CsmpteView&) {
             t.doc.m_poSeqList.erase(t.doc.m_poSeqList.begin() + 2);
             sequenceedits::ListChanged(t.doc, false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FiveSequences();
        doc.m_poSeqList[4]->m_nSmpteStartOn = 0;
        Shown<CsmpteView> table(doc, services);
        ASSERT_EQ(Rows(table.view), std::vector<std::string>{"00001|10:00:00.00|  3|Three"});
        c.off(*this, table.view);
        // (A row left behind would open a dialog no step closes.)
        ASSERT_EQ(Rows(table.view), std::vector<std::string>{"|||"});
        table.view.Cel().NotifyCellDoubleClick(0, 0, {}, {}, 0);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

        const std::string path =
            (std::filesystem::temp_directory_path() / "smpte_triggers_off.ksf").string();
        ASSERT_TRUE(doc.OnSaveDocument(path));
        EXPECT_EQ(Rows(table.view), std::vector<std::string>{"|||"});
        std::ifstream file(path, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        EXPECT_NE(text.find("[Sequence"), std::string::npos);
        EXPECT_EQ(text.find("SmpteStartTrigger"), std::string::npos);
        CVLDoc reopened{app.App()};
        ASSERT_TRUE(reopened.OnOpenDocument(path));
        std::filesystem::remove(path);
        Shown<CsmpteView> again(reopened, services);
        EXPECT_EQ(Rows(again.view), std::vector<std::string>{"|||"});
    }

    // Of three triggers, the earliest off, then the latest moved to the end of the day: each
    // fill sorts only the rows it wrote.
    FiveSequences();
    Trigger(0, {8, 0, 0, 0});
    Shown<CsmpteView> table(doc, services);
    sequenceedits::SetTimecodeTrigger(doc, *doc.m_poSeqList[0], false, {8, 0, 0, 0});
    EXPECT_EQ(Rows(table.view), (std::vector<std::string>{"00001|09:30:00.00|  5|Five",
                                                          "00002|10:00:00.00|  3|Three"}));
    sequenceedits::SetTimecodeTrigger(doc, *doc.m_poSeqList[4], true, {23, 0, 0, 0});
    EXPECT_EQ(Rows(table.view), (std::vector<std::string>{"00001|10:00:00.00|  3|Three",
                                                          "00002|23:00:00.00|  5|Five"}));
}

// "Add SMPTE Trigger" lists the sequences, shows the chosen one's description, and leads to its
// timecode dialog; Ok with nothing chosen opens nothing more.
TEST_F(SmpteViewTest, AddTriggerPicksASequence) {
    doc.m_poSeqList[1]->m_strDescription = "second\nof five";
    {
        DCAddSmpteTrigger dialog(doc);
        EXPECT_EQ(dialog.List()->count(), 5);
        EXPECT_EQ(dialog.List()->item(0)->text(), "Five"); // sorted
        EXPECT_EQ(dialog.Answer(), -1);
        EXPECT_EQ(dialog.Comment()->text(), "");
        dialog.List()->OnChar(u'T');
        dialog.List()->OnChar(u'w');
        EXPECT_EQ(dialog.List()->currentItem()->text(), "Two");
        EXPECT_EQ(dialog.Answer(), 2);
        EXPECT_EQ(dialog.Comment()->text(), "second\nof five");
        EXPECT_EQ(dialog.height(), 262 + 16);
    }
    Shown<CsmpteView> table(doc, services);
    std::vector<std::string> titles;
    WhenModal([&](QDialog& d) {
        titles.push_back(d.windowTitle().toStdString());
        auto* list = Control<CSearchListBox>(d, 413);
        list->setCurrentRow(list->count() - 1); // "Two"
        WhenModal([&](QDialog& start) {
            titles.push_back(start.windowTitle().toStdString());
            Control<QCheckBox>(start, 182)->setChecked(true);
            Click(start, 1);
        });
        Click(d, 1);
    });
    table.view.Cel().HandleCommand(200);
    EXPECT_EQ(titles, (std::vector<std::string>{"Add SMPTE Trigger", "Timecode Trigger of Two"}));
    EXPECT_EQ(table.view.Cel().GetRowCount(), 3);

    WhenModal([](QDialog& d) { Click(d, 1); });
    table.view.Cel().HandleCommand(200);
    EXPECT_EQ(table.view.Cel().GetRowCount(), 3);
}

} // namespace
