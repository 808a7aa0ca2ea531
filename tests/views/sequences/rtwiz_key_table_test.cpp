/*
 * Tests the key table that maps a character code to an event with up to four data words and a
 * comment. A table of grammar cases checks how KeyTable::Parse reads lines. A temporary folder
 * tree checks where FindKeyTableFile looks and that it ignores case, and checks the error text
 * LoadKeyTable reports. Two tests load the shipped data/rtwiz.cfg and compile each assigned key as
 * a single event, once per product and once on the example show.
 */
#include "views/sequences/core/rtwiz_key_table.h"

#include "compiler/event_compile.h"
#include "script/vl_doc.h"
#include "tests/support/app_fixture.h"
#include "tests/support/scripted_ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using rtwiz::KeyAssignment;
using rtwiz::KeyTable;

// Builds an expected value in field order: event, the four data words, then the comment. Omitted
// words stay empty, so Assign("") stands for a key with nothing assigned.
KeyAssignment Assign(std::string event, std::string d1 = "", std::string d2 = "",
                     std::string d3 = "", std::string d4 = "", std::string comment = "") {
    return {std::move(event),
            {std::move(d1), std::move(d2), std::move(d3), std::move(d4)},
            std::move(comment)};
}

TEST(RtwizKeyTable, GrammarTable) {
    // Code is the code to look up, not the line's key, so one text can be checked at two codes:
    // "A~Nop" lands at 'A'+128 = 193 and leaves 'A' = 65 empty.
    struct Case {
        const char* what;
        std::string text;
        int code;
        KeyAssignment expected;
    };
    // Each case parses into a fresh table. In "7xEv" the key is '7', 'x' is the separator and "Ev"
    // is the event. In "E\nF Nop" parsing stops at the bare key, so 'F' is never assigned.
    const Case cases[] = {
        {"key, blank, event", "A Nop\n", 'A', Assign("Nop")},
        {"a shifted line goes to the code plus 128", "A~Nop\n", 'A' + 128, Assign("Nop")},
        {"a shifted line leaves the plain key", "A~Nop\n", 'A', Assign("")},
        {"event, data and a comment with its blank", "A OutputOn Light1 ; lamp on\n", 'A',
         Assign("OutputOn", "Light1", "", "", "", " lamp on")},
        {"five words, the sixth ignored", "1 Ev a b c d e\n", '1',
         Assign("Ev", "a", "b", "c", "d")},
        {"a tab inside a word belongs to it", "2 Ev a\tb\n", '2', Assign("Ev", "a\tb")},
        {"leading tabs and blanks are dropped", "3 \t Ev  \tx\n", '3', Assign("Ev", "x")},
        {"a ';' as the last character stays in the text", "4 Ev x;\n", '4', Assign("Ev", "x;")},
        {"only the first ';' starts the comment", "5 Ev;a;b\n", '5',
         Assign("Ev", "", "", "", "", "a;b")},
        {"carriage returns anywhere are dropped", "6 E\rv x\r\n", '6', Assign("Ev", "x")},
        {"the separator is any character", "7xEv\n", '7', Assign("Ev")},
        {"a later line replaces the key", "B One\nB Two t\n", 'B', Assign("Two", "t")},
        {"a blank key skips the line", "  Nop\nC Yes\n", 'C', Assign("Yes")},
        {"a key above 0x7F skips the line", "\xC4 Nop\nC Yes\n", 0xC4, Assign("")},
        {"DEL is a key", "\x7F Nop\n", 0x7F, Assign("Nop")},
        {"empty lines are skipped", "\n\nD Nop", 'D', Assign("Nop")},
        {"a key alone ends the file", "E\nF Nop\n", 'F', Assign("")},
        {"a key and separator alone end the file", "E \nF Nop\n", 'F', Assign("")},
        {"what came before an end stays", "F Nop\nE\n", 'F', Assign("Nop")},
        {"a small letter is its own code", "a Nop\n", 'a', Assign("Nop")},
        {"trailing blanks give empty data", "G Ev   \n", 'G', Assign("Ev")},
    };
    for (const Case& c : cases) {
        // Puts the case's description into any failure message, since all cases share one test.
        SCOPED_TRACE(c.what);
        KeyTable table;
        table.Parse(c.text);
        EXPECT_EQ(table.At(c.code), c.expected);
    }
    // Codes just outside 0 to 255, here -1 and 256, give an empty assignment rather than failing.
    KeyTable table;
    EXPECT_EQ(table.At(-1), KeyAssignment{});
    EXPECT_EQ(table.At(256), KeyAssignment{});
}

TEST(RtwizKeyTable, FoundInProgramThenCurrentThenPathFoldersWithoutRegardToCase) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "rtwiz_find.XXXXXX").string();
    // mkdtemp rewrites the XXXXXX of the buffer in place, which is why pattern is a mutable string
    // passed through data().
    const fs::path root = ::mkdtemp(pattern.data());
    for (const char* dir : {"program", "current", "p1", "p2"})
        fs::create_directory(root / dir);
    auto write = [](const fs::path& file, const char* text) { std::ofstream(file) << text; };

    // Path folders are joined with ':' and listed p1 before p2.
    const std::string path = (root / "p1").string() + ":" + (root / "p2").string();
    // Starts non-empty to show that a search finding nothing clears it.
    fs::path passed = "stale";
    EXPECT_FALSE(rtwiz::FindKeyTableFile(root / "program", root / "current", path, &passed));
    EXPECT_TRUE(passed.empty());
    // A folder of that name is passed over, and named for the message.
    fs::create_directory(root / "p1" / "RTWIZ.cfg");
    EXPECT_FALSE(rtwiz::FindKeyTableFile(root / "program", root / "current", path, &passed));
    EXPECT_EQ(passed, root / "p1" / "RTWIZ.cfg");
    // The upper-case name in p2 is found through the lower-case search.
    write(root / "p2" / "RTWIZ.CFG", "A P2\n");
    EXPECT_EQ(rtwiz::FindKeyTableFile(root / "program", root / "current", path),
              root / "p2" / "RTWIZ.CFG");
    // A file in the current folder is preferred over the one in p2.
    write(root / "current" / "RtWiz.Cfg", "A Current\n");
    EXPECT_EQ(rtwiz::FindKeyTableFile(root / "program", root / "current", path),
              root / "current" / "RtWiz.Cfg");
    // Even with a program-folder entry of that name, the current folder's file is still the
    // result.
    fs::create_directory(root / "program" / "rtwiz.cfg"); // a folder of that name is no file
    EXPECT_EQ(rtwiz::FindKeyTableFile(root / "program", root / "current", path),
              root / "current" / "RtWiz.Cfg");

    KeyTable table;
    ASSERT_TRUE(rtwiz::LoadKeyTable(root / "current" / "RtWiz.Cfg", table));
    EXPECT_EQ(table.At('A').event, "Current");
    std::string reason;
    // The reason receives the system's error text for the failed open.
    EXPECT_FALSE(rtwiz::LoadKeyTable(root / "missing.cfg", table, &reason));
    EXPECT_EQ(reason, "No such file or directory");
    EXPECT_FALSE(rtwiz::LoadKeyTable(root / "program" / "rtwiz.cfg", table, &reason));
    EXPECT_EQ(reason, "Is a directory");
    fs::remove_all(root);
}

// The shipped table assigns events of the shipped event protocol with operands every shipped
// product defines: each one compiles alone, as "Send Events" compiles it, to a real message.
TEST(RtwizKeyTable, ShippedTableCompilesForEveryProduct) {
    KeyTable table;
    ASSERT_TRUE(
        rtwiz::LoadKeyTable(std::filesystem::path(VELMORA_SOURCE_DIR) / "data/rtwiz.cfg", table));
    // The ui gathers any message boxes in boxes; the last test checks none appeared.
    testing_support::ScriptedUi ui;
    testing_support::AppFixture app;
    int assigned = 0;
    for (const char* product : {"Harnel2", "Harnel4", "Harnel16", "CD Pellucor"}) {
        SCOPED_TRACE(product);
        CVLDoc doc(app.App());
        ASSERT_TRUE(doc.InitNewScript(product));
        // The sequence only serves as the context argument for each compile.
        CSeq dummy("dummy", 1);
        // 0x21 through 0x7F runs from '!' to DEL, leaving out blank, control codes and the shifted
        // half.
        for (int code = 0x21; code <= 0x7F; ++code) {
            const KeyAssignment& key = table.At(code);
            if (key.event.empty())
                continue;
            // Counts over all four products with the same table, so 4 * 40 means at least 40 keys
            // are assigned in this range.
            ++assigned;
            CEvnt event;
            event.m_strEvent = key.event;
            event.m_strData1 = key.data[0];
            event.m_strData2 = key.data[1];
            event.m_strData3 = key.data[2];
            event.m_strData4 = key.data[3];
            EXPECT_TRUE(CompileSingleEvent(doc, dummy, 0, event, 0)) << char(code);
            // Nop is exempt from the size check; every other event must compile to more than one
            // byte.
            if (key.event != "Nop") {
                EXPECT_GT(event.m_bsCompiled.size(), 1u) << char(code);
            }
        }
        // No shifted key is expected at 'A' in the shipped table.
        EXPECT_TRUE(table.At('A' + 128).event.empty());
    }
    EXPECT_GE(assigned, 4 * 40);
    EXPECT_EQ(table.At('Q').event, "On");
    EXPECT_EQ(table.At('Q').data[0], "Output5");
    EXPECT_EQ(table.At('Q').comment, "Output 5 on");
}

// The shipped table goes with the shipped example show, which names some of its outputs and
// flags: every key's event compiles alone on it, as "Send Events" compiles it.
TEST(RtwizKeyTable, ShippedTableCompilesOnTheExampleShow) {
    KeyTable table;
    ASSERT_TRUE(
        rtwiz::LoadKeyTable(std::filesystem::path(VELMORA_SOURCE_DIR) / "data/rtwiz.cfg", table));
    testing_support::ScriptedUi ui;
    testing_support::AppFixture app;
    CVLDoc doc(app.App());
    // The example show supplies the names that the keys' operands must resolve against.
    ASSERT_TRUE(doc.OnOpenDocument(std::string(VELMORA_SOURCE_DIR) + "/data/SCRIPTS/Fountain.ksf"));
    CSeq dummy("dummy", 1);
    for (int code = 0x21; code <= 0x7F; ++code) {
        const KeyAssignment& key = table.At(code);
        if (key.event.empty())
            continue;
        CEvnt event;
        event.m_strEvent = key.event;
        event.m_strData1 = key.data[0];
        event.m_strData2 = key.data[1];
        event.m_strData3 = key.data[2];
        event.m_strData4 = key.data[3];
        EXPECT_TRUE(CompileSingleEvent(doc, dummy, 0, event, 0))
            << char(code) << ": " << SingleEventError(doc, dummy, 0, event, 0);
    }
    EXPECT_TRUE(ui.boxes.empty());
}

} // namespace
