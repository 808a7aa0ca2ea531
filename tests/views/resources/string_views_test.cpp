/*
 * Tests the two string tables (data strings and LCD strings) over a script fixture: grid layout
 * and tips, clipboard copy, cut and paste of string blocks in the "VelmoraStrings" format, refusal
 * of texts the script file cannot hold, insert and delete, row heading selection, and the LCD
 * wizard's line encoding. The fixture seeds six data strings d1 to d6, with data h01 to h06 and
 * comments c1 to c6, and empties the clipboard. Helpers read the block on the clipboard as raw
 * bytes or put one there, so tests can compare exact encodings or feed bad ones. The fixture's ui
 * records each message box and answers the next one with a queued result.
 */
#include "platform/qt/virtual_keys.h"
#include "script/text_resources.h"
#include "tests/views/resources/resource_test_support.h"
#include "views/resources/string_views.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace resources_test;
using platform::MsgResult;

struct StringViewTest : ::testing::Test, ScriptFixture {
    // Seeds the six data strings. The clipboard is cleared so a block left by an earlier test
    // cannot reach a paste here.
    StringViewTest() {
        for (int i = 1; i <= 6; ++i)
            doc.m_poDataStrList.push_back(std::make_unique<CDataStr>(
                "d" + std::to_string(i), "h0" + std::to_string(i), "c" + std::to_string(i)));
        QApplication::clipboard()->clear();
    }
    // Names in list order, so a whole list can be compared after a paste, cut or delete.
    std::vector<std::string> DataNames(const CVLDoc& script) const {
        std::vector<std::string> names;
        for (const auto& s : script.m_poDataStrList)
            names.push_back(s->m_strName);
        return names;
    }
    std::vector<std::string> LcdNames(const CVLDoc& script) const {
        std::vector<std::string> names;
        for (const auto& s : script.m_poLcdStrList)
            names.push_back(s->m_strName);
        return names;
    }
    // Selects rows first to last (0-based) as a mouse drag over the name column does.
    static void SelectRows(StrCel& cel, int first, int last) {
        // Clearing first keeps an earlier block from joining the new one; columns 0 to 2 cover
        // name, data and comment, so whole rows are selected.
        cel.ClearBlockSelection();
        cel.MoveActiveCell(0, first);
        cel.SelectBlock(0, first, 2, last);
    }
    // An empty result means no string block is on the clipboard, either because nothing is there
    // or because it holds another format.
    static std::vector<std::uint8_t> ClipboardBlock() {
        const QMimeData* data = QApplication::clipboard()->mimeData();
        if (!data || !data->hasFormat("VelmoraStrings"))
            return {};
        const QByteArray bytes = data->data("VelmoraStrings");
        return {bytes.begin(), bytes.end()};
    }
    // The clipboard takes ownership of the QMimeData passed to setMimeData, so it is not deleted
    // here.
    static void PutBlock(const std::vector<std::uint8_t>& block) {
        auto* data = new QMimeData;
        data->setData("VelmoraStrings", QByteArray(reinterpret_cast<const char*>(block.data()),
                                                   qsizetype(block.size())));
        QApplication::clipboard()->setMimeData(data);
    }
};

// Six strings give seven rows, the last one empty and without a number; side headings are 1-based
// with three digits.
TEST_F(StringViewTest, RowsHeadingsColoursAndTips) {
    Shown<CDataStrView> data(doc, services);
    StrCel& cel = data.view.Cel();
    EXPECT_EQ(cel.GetRowCount(), 7);
    // Column -1 reads the side heading and row -1 the top heading.
    EXPECT_EQ(Cell(cel, -1, 0), "001");
    EXPECT_EQ(Cell(cel, -1, 5), "006");
    EXPECT_EQ(Cell(cel, -1, 6), "");
    // Row 2 is the third string, so its data column shows h03.
    EXPECT_EQ(Cell(cel, 1, 2), "h03");
    EXPECT_EQ(Cell(cel, 1, -1), "String Data");
    EXPECT_EQ(DefaultBackground(cel), 0xE6E6E6u);
    EXPECT_EQ(data.view.FrameCaption(), "Data Strings of Show");
    std::string tip;
    cel.GetCellTipText(1, 0, 1, tip);
    EXPECT_EQ(tip, "Place text in quotes, preface hex values with 'h'");

    // With no LCD strings the table shows only the empty trailing row.
    Shown<CLcdStrView> lcd(doc, services);
    EXPECT_EQ(lcd.view.Cel().GetRowCount(), 1);
    EXPECT_EQ(Cell(lcd.view.Cel(), -1, 0), "");
    EXPECT_EQ(DefaultBackground(lcd.view.Cel()), 0xC8DCF0u);
    lcd.view.Cel().GetCellTipText(1, 0, 1, tip);
    EXPECT_EQ(tip, "Place text in quotes, use h0D for new line. Right click for wizard");
    EXPECT_EQ(lcd.view.FrameCaption(), "LCD Strings of Show");
}

// Strings 2 to 4 of 6 go on the clipboard as exactly tag, count and three records; pasted on
// the empty row they come back as strings 7 to 9.
TEST_F(StringViewTest, CopyWritesTheBlockAndPasteAppendsIt) {
    Shown<CDataStrView> data(doc, services);
    StrCel& cel = data.view.Cel();
    // Rows 1 to 3 are strings 2 to 4.
    SelectRows(cel, 1, 3);
    data.view.OnCopy();
    const std::vector<std::uint8_t> expected = {
        2,   3,   0,   2, 'd', '2', 3, 'h', '0', '2', 2,   'c', '2', 2, 'd', '3', 3,
        'h', '0', '3', 2, 'c', '3', 2, 'd', '4', 3,   'h', '0', '4', 2, 'c', '4'};
    EXPECT_EQ(ClipboardBlock(), expected);
    // CanPaste is static, so it reads only the clipboard, not this view.
    EXPECT_TRUE(CStringView::CanPaste());

    cel.ClearBlockSelection();
    // Row 6 is the empty trailing row, so the paste appends after d6.
    cel.MoveActiveCell(0, 6);
    // Marks are cleared so the Marked check below sees only the paste.
    ClearMarks(doc);
    data.view.OnPaste();
    EXPECT_EQ(DataNames(doc),
              (std::vector<std::string>{"d1", "d2", "d3", "d4", "d5", "d6", "d2", "d3", "d4"}));
    // Index 8 is the third pasted string, the copy of string 4.
    EXPECT_EQ(doc.m_poDataStrList[8]->m_strData, "h04");
    EXPECT_EQ(Cell(cel, -1, 8), "009");
    // Nine strings plus the empty row.
    EXPECT_EQ(cel.GetRowCount(), 10);
    EXPECT_TRUE(Marked(doc));
    // A paste on the empty row asks nothing.
    EXPECT_TRUE(ui.boxes.empty());
}

// Either table pastes the other's strings, in another script as well.
TEST_F(StringViewTest, StringsMoveBetweenTablesAndScripts) {
    Shown<CDataStrView> data(doc, services);
    // Rows 4 and 5 hold d5 and d6; the cut leaves four.
    SelectRows(data.view.Cel(), 4, 5);
    data.view.OnCut();
    EXPECT_EQ(DataNames(doc), (std::vector<std::string>{"d1", "d2", "d3", "d4"}));

    CVLDoc other(app.App());
    other.InitNewScript(CVLDoc::kDefaultProduct);
    Shown<CLcdStrView> lcd(other, services);
    // The paste into the LCD table of the new script brings the comments along, as c6 shows.
    lcd.view.OnPaste();
    EXPECT_EQ(LcdNames(other), (std::vector<std::string>{"d5", "d6"}));
    EXPECT_EQ(other.m_poLcdStrList[1]->m_strComment, "c6");

    SelectRows(lcd.view.Cel(), 0, 0);
    lcd.view.OnCopy();
    data.view.Cel().ClearBlockSelection();
    data.view.Cel().MoveActiveCell(0, 0);
    SelectRows(data.view.Cel(), 0, 0);
    // d5 lands before d1, at index 0.
    data.view.OnPaste(); // one selected row: inserts before it without asking
    EXPECT_EQ(DataNames(doc), (std::vector<std::string>{"d5", "d1", "d2", "d3", "d4"}));
    EXPECT_TRUE(ui.boxes.empty());
}

// A paste over several rows asks: Yes replaces them, No inserts before them.
TEST_F(StringViewTest, PasteOverASelectionAsks) {
    // A block of one string named "x" with empty data and comment.
    PutBlock(EncodeStringsBlock({{"x", "", ""}}));
    Shown<CDataStrView> data(doc, services);
    StrCel& cel = data.view.Cel();
    SelectRows(cel, 1, 2);
    // No inserts the block before the two selected rows and leaves them in place.
    ui.QueueAnswer(MsgResult::No);
    data.view.OnPaste();
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"Are you sure you want to replace the current selection?"});
    EXPECT_EQ(ui.boxes[0].caption, "Paste from Clipboard");
    EXPECT_EQ(DataNames(doc), (std::vector<std::string>{"d1", "x", "d2", "d3", "d4", "d5", "d6"}));
    // Rows 2 and 3 now hold d2 and d3; Yes replaces both with the single "x", so seven strings
    // become six.
    SelectRows(cel, 2, 3);
    ui.QueueAnswer(MsgResult::Yes);
    data.view.OnPaste();
    EXPECT_EQ(DataNames(doc), (std::vector<std::string>{"d1", "x", "x", "d4", "d5", "d6"}));
}

// Foreign, truncated or oversized blocks change nothing.
TEST_F(StringViewTest, BadBlocksChangeNothing) {
    Shown<CDataStrView> data(doc, services);
    // The active cell is on the empty row, so a good block would append.
    data.view.Cel().MoveActiveCell(0, 6);
    struct Case {
        std::vector<std::uint8_t> block;
        const char* message;
    };
    // With six strings present, 32761 more would make 32767, which the message refuses.
    std::vector<std::uint8_t> huge = EncodeStringsBlock(std::vector<StringRecord>(32761));
    const Case cases[] = {
        {{7, 1, 0, 0, 0, 0}, "Unknown data.  Cannot Paste into Strings"},
        {{2, 2, 0, 0, 0, 0}, "Unknown data.  Cannot Paste into Strings"},
        {{2, 1, 0, 9, 'a'}, "Unknown data.  Cannot Paste into Strings"},
        {huge, "Pasting 32761 strings would exceed 32767 strings"},
    };
    // Each bad case must raise one box with the paste caption and leave both the count and the
    // modified state untouched.
    for (const Case& c : cases) {
        ui.Clear();
        PutBlock(c.block);
        // ClearMarks lets IsModified show whether the refused paste changed anything.
        ClearMarks(doc);
        data.view.OnPaste();
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(ui.boxes[0].caption, "Paste from Clipboard");
        EXPECT_EQ(doc.m_poDataStrList.size(), 6u);
        EXPECT_FALSE(doc.IsModified());
    }
    // One string fewer fits exactly.
    huge = EncodeStringsBlock(std::vector<StringRecord>(32760));
    PutBlock(huge);
    ui.Clear();
    data.view.OnPaste();
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(doc.m_poDataStrList.size(), 32766u);

    // Plain text carries no string block, which gives a different message from unknown data.
    QApplication::clipboard()->setText("plain");
    ui.Clear();
    data.view.OnPaste();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Error obtaining data from Clipboard"});
}

// Copy takes nothing without a selection, the last string alone when it is selected, and asks
// before cutting a text longer than 255 bytes.
TEST_F(StringViewTest, CopyRulesAndLongTexts) {
    Shown<CDataStrView> data(doc, services);
    StrCel& cel = data.view.Cel();
    cel.ClearBlockSelection();
    // With no selection and the active cell on the empty row, copy writes nothing.
    cel.MoveActiveCell(0, 6);
    data.view.OnCopy();
    EXPECT_TRUE(ClipboardBlock().empty());
    // Row 5 is d6, the last string.
    SelectRows(cel, 5, 5);
    data.view.OnCut();
    // Three header bytes, then each field as one length byte and its text: "d6" is 3 bytes, "h06"
    // 4 and "c6" 3.
    EXPECT_EQ(ClipboardBlock().size(), 3u + 3u + 4u + 3u);
    EXPECT_EQ(doc.m_poDataStrList.size(), 5u);

    // Cleared so the empty check below reflects only the refused cut.
    QApplication::clipboard()->clear();
    // A 300-byte name is longer than the 255 a field can carry.
    doc.m_poDataStrList[0]->m_strName = std::string(300, 'n');
    SelectRows(cel, 0, 0);
    // No abandons the cut entirely: nothing goes to the clipboard and no string is removed.
    ui.QueueAnswer(MsgResult::No);
    data.view.OnCut();
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Copy to Clipboard");
    EXPECT_TRUE(ClipboardBlock().empty());
    EXPECT_EQ(doc.m_poDataStrList.size(), 5u);
    // Yes lets the copy go ahead with the name cut short; byte 3, the first after the header, is
    // its length, 255.
    ui.QueueAnswer(MsgResult::Yes);
    data.view.OnCopy();
    ASSERT_FALSE(ClipboardBlock().empty());
    EXPECT_EQ(ClipboardBlock()[3], 255);
}

// Insert, Delete with its question, renumbering, and the enabling of both.
// A string's text the script file could not hold where it stands is refused as typed or
// replaced, with the character named. The saved script reopens with every string as the table
// kept it.
TEST_F(StringViewTest, TextsTheFileCannotHoldAreRefusedTypedAndMadeWritableOtherwise) {
    // column picks name, data or comment; row picks the string.
    struct Case {
        int column, row;
        const char* text;
        bool replaced;       // by the find dialog's Replace, else typed
        const char* message; // typed and refused: the box
        const char* kept;    // else: the text the string keeps
    } cases[] = {
        {0, 0, "a=b", false, "A string's name must not contain '='.", nullptr},
        {0, 0, ";d1", false, "A string's name must not start with ';'.", nullptr},
        {1, 0, "h01;h02", false, "A string's data must not contain ';' outside double quotes.",
         nullptr},
        {1, 1, "\"a;b\"", false, nullptr, "\"a;b\""},
        {2, 1, " spaced ", false, nullptr, "spaced"},
        {0, 2, "a=b", true, "A string's name must not contain '='.", nullptr},
        {1, 3, "h01;h02", true, "A string's data must not contain ';' outside double quotes.",
         nullptr},
        {1, 4, "\"a;b\"", true, nullptr, "\"a;b\""},
        {2, 4, " spaced ", true, nullptr, "spaced"},
    };
    Shown<CDataStrView> strings(doc, services);
    StrCel& cel = strings.view.Cel();
    for (const Case& c : cases) {
        ui.Clear();
        // field refers to the live member, so the checks below see what the view stored.
        CDataStr& string = *doc.m_poDataStrList[static_cast<std::size_t>(c.row)];
        std::string& field = c.column == 0   ? string.m_strName
                             : c.column == 1 ? string.m_strData
                                             : string.m_strComment;
        // Kept to prove that a refusal leaves the field unchanged.
        const std::string before = field;
        if (c.replaced) {
            ReplaceCell(cel, c.column, c.row, c.text);
        } else {
            // Finish returns true when the text is accepted, which is exactly when no message is
            // expected.
            EXPECT_EQ(Finish(cel, c.column, c.row, c.text), c.message == nullptr) << c.text;
        }
        if (c.message) {
            ASSERT_EQ(ui.boxes.size(), 1u) << c.text;
            EXPECT_EQ(ui.boxes[0].text, c.message);
            EXPECT_EQ(field, before) << c.text;
        } else {
            EXPECT_TRUE(ui.boxes.empty()) << c.text;
            // Surrounding spaces are trimmed from a comment, and a ';' inside double quotes is
            // accepted in data.
            EXPECT_EQ(field, c.kept) << c.text;
            if (c.replaced)
                EXPECT_EQ(Cell(cel, c.column, c.row), c.kept) << c.text << ": the cell shows it";
        }
    }
    // Every string, including those changed above, must read back field for field after the save
    // and reopen.
    const std::unique_ptr<CVLDoc> reopened = Reopened(doc);
    ASSERT_TRUE(reopened);
    ASSERT_EQ(reopened->m_poDataStrList.size(), doc.m_poDataStrList.size());
    for (std::size_t i = 0; i < doc.m_poDataStrList.size(); ++i) {
        const CDataStr& a = *doc.m_poDataStrList[i];
        const CDataStr& b = *reopened->m_poDataStrList[i];
        EXPECT_EQ(b.m_strName, a.m_strName);
        EXPECT_EQ(b.m_strData, a.m_strData);
        EXPECT_EQ(b.m_strComment, a.m_strComment);
    }
}

TEST_F(StringViewTest, InsertAndDeleteStrings) {
    Shown<CLcdStrView> lcd(doc, services);
    // The strings are added after the view was shown, so FillGrid refreshes the grid.
    for (int i = 1; i <= 6; ++i)
        doc.m_poLcdStrList.push_back(std::make_unique<CLcdStr>("l" + std::to_string(i), "", ""));
    lcd.view.FillGrid();
    StrCel& cel = lcd.view.Cel();
    // Records the last Enable call; enabled starts true, so a command that never calls Enable
    // reads as enabled.
    struct Ui : platform::qt::CommandUi {
        void Enable(bool on) override { enabled = on; }
        void SetCheck(int) override {}
        void SetText(const QString&) override {}
        bool enabled = true;
    };
    auto enabled = [&](unsigned id) {
        Ui state;
        lcd.view.OnUpdateCommand(id, state);
        return state.enabled;
    };
    // On the empty row both commands are disabled, and OnInsertString does nothing there.
    cel.MoveActiveCell(1, 6);
    EXPECT_FALSE(enabled(vl_ids::kInsertString));
    EXPECT_FALSE(enabled(vl_ids::kDeleteStrings));
    lcd.view.OnInsertString();
    EXPECT_EQ(doc.m_poLcdStrList.size(), 6u);

    // Inserting on row 2 puts an empty string before l3; the active cell moves down a row to stay
    // on l3, in the same column.
    cel.MoveActiveCell(1, 2);
    EXPECT_TRUE(enabled(vl_ids::kInsertString));
    lcd.view.OnInsertString();
    EXPECT_EQ(LcdNames(doc), (std::vector<std::string>{"l1", "l2", "", "l3", "l4", "l5", "l6"}));
    EXPECT_EQ(cel.GetActiveRow(), 3);
    EXPECT_EQ(cel.GetActiveColumn(), 1);

    // Rows 1 to 3 show as "Strings 2 - 4", numbered from 1.
    SelectRows(cel, 1, 3);
    ui.QueueAnswer(MsgResult::Ok);
    lcd.view.OnDeleteStrings();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Delete Strings 2 - 4.  Are you sure?"});
    EXPECT_EQ(ui.boxes[0].caption, "Delete LCD Strings");
    EXPECT_EQ(LcdNames(doc), (std::vector<std::string>{"l1", "l4", "l5", "l6"}));
    // Renumbering: l6, now at row 3, shows 004, and row 4 is the empty row without a number.
    EXPECT_EQ(Cell(cel, -1, 3), "004");
    EXPECT_EQ(Cell(cel, -1, 4), "");
    // Only the first run of a split selection goes; Cancel keeps everything.
    cel.ClearBlockSelection();
    cel.MoveActiveCell(0, 0);
    cel.SelectBlock(0, 0, 2, 0);
    ui.Clear();
    // A single row gives the singular "String 1"; Cancel deletes nothing.
    ui.QueueAnswer(MsgResult::Cancel);
    lcd.view.OnDeleteStrings();
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Delete String 1.  Are you sure?"});
    EXPECT_EQ(doc.m_poLcdStrList.size(), 4u);
}

// Typing on the empty last row starts string 001; Enter on it appends; Delete empties a field.
TEST_F(StringViewTest, TheEmptyRowStartsStringsAndDeleteEmptiesFields) {
    Shown<CLcdStrView> lcd(doc, services);
    lcd.view.show();
    StrCel& cel = lcd.view.Cel();
    cel.MoveActiveCell(0, 0);
    ClearMarks(doc);
    // Typing on the empty row creates string 001, starts an edit and adds a new empty row, which
    // marks the script.
    int ch = 'W';
    cel.NotifyCharTyped(ch, 0);
    EXPECT_TRUE(cel.IsEditing());
    EXPECT_EQ(doc.m_poLcdStrList.size(), 1u);
    EXPECT_EQ(Cell(cel, -1, 0), "001");
    EXPECT_EQ(cel.GetRowCount(), 2);
    EXPECT_TRUE(Marked(doc));
    // The typed edit is dropped so Finish can set the data column of the new string.
    cel.AbandonEdit();
    EXPECT_TRUE(Finish(cel, 1, 0, "\"HI\""));
    EXPECT_EQ(doc.m_poLcdStrList[0]->m_strData, "\"HI\"");

    // Row 1 is now the empty row; Enter there appends a second string.
    cel.MoveActiveCell(0, 1);
    Key(cel, platform::qt::VK_RETURN);
    EXPECT_EQ(doc.m_poLcdStrList.size(), 2u);

    // Delete on the data cell empties that field and marks the script.
    cel.MoveActiveCell(1, 0);
    ClearMarks(doc);
    Key(cel, platform::qt::VK_DELETE);
    EXPECT_EQ(doc.m_poLcdStrList[0]->m_strData, "");
    EXPECT_TRUE(Marked(doc));
    // Tab runs along the row and on to the next.
    cel.MoveActiveCell(2, 0);
    Key(cel, platform::qt::VK_TAB);
    EXPECT_EQ(cel.GetActiveColumn(), 0);
    EXPECT_EQ(cel.GetActiveRow(), 1);
}

// A row heading selects its string's row: the data table on the press and on the release, the
// LCD table on the press only; the empty last row is never selected.
TEST_F(StringViewTest, RowHeadingsSelectTheirRow) {
    // Three LCD strings, so row 2 exists in both tables.
    for (int i = 0; i < 3; ++i)
        doc.m_poLcdStrList.push_back(std::make_unique<CLcdStr>("l", "", ""));
    Shown<CDataStrView> data(doc, services);
    Shown<CLcdStrView> lcd(doc, services);
    struct Case {
        StrCel* cel;
        int down;
        bool selects;
    };
    // down 1 is the press, 0 the release; the LCD table ignores the release.
    const Case cases[] = {{&data.view.Cel(), 1, true},
                          {&data.view.Cel(), 0, true},
                          {&lcd.view.Cel(), 1, true},
                          {&lcd.view.Cel(), 0, false}};
    for (const Case& c : cases) {
        c.cel->ClearBlockSelection();
        c.cel->MoveActiveCell(1, 0);
        c.cel->NotifySideHeadingLeftClick(-1, 2, c.down, {}, {}, 0);
        EXPECT_EQ(c.cel->IsCellSelected(2, 2, nullptr) != 0, c.selects) << c.down;
        // A heading click that does not select leaves the active cell on row 0.
        EXPECT_EQ(c.cel->GetActiveRow(), c.selects ? 2 : 0);
    }
    // The empty trailing row, which a heading press must not select.
    const int last = data.view.Cel().GetRowCount() - 1;
    data.view.Cel().ClearBlockSelection();
    data.view.Cel().NotifySideHeadingLeftClick(-1, last, 1, {}, {}, 0);
    EXPECT_EQ(data.view.Cel().IsCellSelected(0, last, nullptr), 0);
}

// The wizard's two lines from the data and back, with the refusals.
TEST(LcdWizardText, DecodesAndEncodesTheTwoLines) {
    const LcdLines hello = DecodeLcdLines("\"HELLO\", h0d, \"WORLD\"", 40);
    EXPECT_EQ(hello.line1, "HELLO");
    EXPECT_EQ(hello.line2, "WORLD");
    EXPECT_FALSE(hello.forceBlank1);
    EXPECT_TRUE(hello.refusal.empty());
    LcdWizardRequest lines;
    lines.width = 40;
    lines.line1 = "HELLO";
    lines.line2 = "WORLD";
    // Each line is padded with spaces to the width: 5 + 35 = 40.
    EXPECT_EQ(EncodeLcdLines(lines),
              "\"HELLO" + std::string(35, ' ') + "\", h0d, \"WORLD" + std::string(35, ' ') + "\"");

    const LcdLines second = DecodeLcdLines("h0d, \"Two\"", 16);
    EXPECT_EQ(second.line1, "");
    EXPECT_EQ(second.line2, "Two");
    lines = {};
    lines.width = 16;
    lines.line2 = "Two";
    EXPECT_EQ(EncodeLcdLines(lines), "h0d, \"Two" + std::string(13, ' ') + "\"");
    lines.line2.clear();
    EXPECT_EQ(EncodeLcdLines(lines), "");
    lines.forceBlank1 = true;
    EXPECT_EQ(EncodeLcdLines(lines), "\"" + std::string(16, ' ') + "\"");
    const LcdLines blank = DecodeLcdLines("\"" + std::string(16, ' ') + "\"", 16);
    EXPECT_TRUE(blank.forceBlank1);
    EXPECT_EQ(blank.line1, "");

    lines = {};
    lines.width = 16;
    lines.line1 = std::string(20, 'L');
    // A line longer than the width is kept whole, neither padded nor cut.
    EXPECT_EQ(EncodeLcdLines(lines), "\"" + std::string(20, 'L') + "\"");
    // A quote in a line travels as h22 between quoted runs and reads back the same.
    lines.line1 = "say \"hi\"";
    const std::string quoted = EncodeLcdLines(lines);
    EXPECT_EQ(DecodeLcdLines(quoted, 16).line1, "say \"hi\"");

    // Two h0d codes, or any other hex code such as h07, are refused with the text that the string
    // cannot be edited.
    EXPECT_EQ(DecodeLcdLines("h0d, h0d", 40).refusal,
              "More than one carriage return was found.\nThis string cannot be edited by LCD "
              "Wizard");
    EXPECT_EQ(DecodeLcdLines("\"a\", h07", 40).refusal,
              "Special Characters were found.\nThis string cannot be edited by LCD Wizard");
}

TEST_F(StringViewTest, TheWizardEditsTheActiveStringOrRefuses) {
    // Row 0 holds a string the wizard can read; row 1 holds one with two carriage returns.
    doc.m_poLcdStrList.push_back(std::make_unique<CLcdStr>("msg", "\"A\", h0d, \"B\"", ""));
    doc.m_poLcdStrList.push_back(std::make_unique<CLcdStr>("bad", "h0d, h0d", ""));
    Shown<CLcdStrView> lcd(doc, services);
    StrCel& cel = lcd.view.Cel();
    // On row 1 the wizard refuses: one box, no dialog, data unchanged, script not modified.
    cel.MoveActiveCell(1, 1);
    ClearMarks(doc);
    lcd.view.OnLcdWizard();
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "LCD Wizard");
    EXPECT_TRUE(ui.dialogNames.empty());
    EXPECT_EQ(doc.m_poLcdStrList[1]->m_strData, "h0d, h0d");
    EXPECT_FALSE(doc.IsModified());

    cel.MoveActiveCell(1, 0);
    ui.QueueDialog([](platform::DialogRequest& request) {
        auto& wizard = dynamic_cast<LcdWizardRequest&>(request);
        EXPECT_EQ(wizard.width, 40);
        EXPECT_EQ(wizard.line1, "A");
        EXPECT_EQ(wizard.line2, "B");
        wizard.line2.clear();
        return true;
    });
    lcd.view.OnLcdWizard();
    EXPECT_EQ(doc.m_poLcdStrList[0]->m_strData, "\"A" + std::string(39, ' ') + "\"");
    EXPECT_EQ(Cell(cel, 1, 0), doc.m_poLcdStrList[0]->m_strData);
    EXPECT_TRUE(Marked(doc));

    // A display the wizard does not know offers none.
    doc.m_pProduct->m_strLcd = "None";
    ui.Clear();
    lcd.view.OnLcdWizard();
    EXPECT_TRUE(ui.dialogNames.empty());
}

} // namespace
