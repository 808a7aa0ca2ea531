/*
 * Tests for CEvnt and its helpers: the values a fresh event starts with, how GetParam numbers its
 * parameters, that the text resource types keep the three strings they are given, and that
 * IsEventWritable agrees with MakeEventWritable. In GetParam, the non-empty fields among Data1 to
 * Data3 come first, then the pieces of Data4 split at runs of white space.
 */
#include "script/event.h"
#include "script/text_resources.h"
#include "script/writable_text.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(CEvnt, Defaults) {
    CEvnt event;
    EXPECT_EQ(event.m_strTime, "00:00.00");
    EXPECT_EQ(event.m_strEvent, "Nop");
    EXPECT_TRUE(event.m_strSkip.empty());
    EXPECT_TRUE(event.m_strLabel.empty());
    EXPECT_TRUE(event.m_strData4.empty());
    EXPECT_TRUE(event.m_bsCompiled.empty());
    EXPECT_EQ(event.m_nSharedCompile, 0);
}

TEST(CEvnt, GetParamPacksDataAndSplitsData4) {
    struct Case {
        const char* data1;
        const char* data2;
        const char* data3;
        const char* data4;
        // In the first case Data1 and Data3 are empty and are skipped, so "x" from Data2 becomes
        // parameter 0 and Data4 fills 1 to 3.
        std::vector<std::string> params; // parameters 0.. ; the rest must be empty
    } cases[] = {
        {"", "x", "", "a \"b c\" d", {"x", "a", "\"b c\"", "d"}},
        {"p", "q", "r", "s", {"p", "q", "r", "s"}},
        {"", "", "", "", {}},
        {"", "", "", "  a", {"", "a"}},                  // a leading run leaves an empty one
        {"", "", "", "a \t\r\n b", {"a", "b"}},          // a run of white space ends one piece
        {"", "", "", "x\"y z\"w v", {"x\"y z\"w", "v"}}, // quotes inside a piece stay
        {"", "", "", "\"open a b", {"\"open a b"}},      // an unclosed quote runs to the end
        {"1",
         "2",
         "3",
         "4 5 6 7 8 9 10 11 12",
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}},
    };
    for (const auto& c : cases) {
        CEvnt event;
        event.m_strData1 = c.data1;
        event.m_strData2 = c.data2;
        event.m_strData3 = c.data3;
        event.m_strData4 = c.data4;
        // Only indices 0 to 9 exist. In the last case three data fields plus nine pieces make
        // twelve, so "11" and "12" are never returned.
        for (int i = 0; i < 10; ++i) {
            const std::string expected =
                i < static_cast<int>(c.params.size()) ? c.params[static_cast<std::size_t>(i)] : "";
            EXPECT_EQ(event.GetParam(i), expected) << "Data4 \"" << c.data4 << "\" param " << i;
        }
        // Indices outside 0 to 9 give an empty text rather than failing.
        EXPECT_EQ(event.GetParam(-1), "");
        EXPECT_EQ(event.GetParam(10), "");
    }
}

TEST(TextResources, HoldTheirThreeTexts) {
    CDataStr data("Hello", "\"Hi\" 13 10", "greeting");
    EXPECT_EQ(data.m_strName, "Hello");
    EXPECT_EQ(data.m_strData, "\"Hi\" 13 10");
    EXPECT_EQ(data.m_strComment, "greeting");
    CLcdStr lcd("Line1", "Welcome", "");
    EXPECT_EQ(lcd.m_strName, "Line1");
    EXPECT_EQ(lcd.m_strData, "Welcome");
    EXPECT_EQ(lcd.m_strComment, "");
}

// The save skips the events the check passes, so the check must pass only those the writer
// leaves as they are, in every field.
TEST(CEvnt, WritableCheckAgreesWithTheWriter) {
    // Member pointers put each text into each field in turn: 8 fields times 22 texts gives 176
    // events.
    const std::vector<std::string CEvnt::*> fields = {
        &CEvnt::m_strLabel, &CEvnt::m_strTime,  &CEvnt::m_strEvent, &CEvnt::m_strData1,
        &CEvnt::m_strData2, &CEvnt::m_strData3, &CEvnt::m_strData4, &CEvnt::m_strComment};
    const std::vector<std::string> texts = {
        "",    "Cue1",  "00:10.05", " lead", "trail ", "tab\t",   "a;b",         ";a",
        "[x",  "x]",    "*x",       "1x",    "\"open", "\"a;b\"", "line\nbreak", "a=b",
        "a,b", "a b c", "Output1",  "_x",    "\r",     "x\t "};
    int writable = 0, unwritable = 0;
    for (const auto field : fields)
        for (const std::string& text : texts) {
            CEvnt event;
            event.*field = text;
            const bool checked = IsEventWritable(event);
            // MakeEventWritable changes a copy and returns true when it altered something, so a
            // passed check must mean nothing was altered.
            CEvnt made = event;
            EXPECT_EQ(checked, !MakeEventWritable(made)) << text;
            (checked ? writable : unwritable) += 1;
        }
    // Requiring both outcomes keeps a check that always answers the same way from passing.
    EXPECT_GT(writable, 0);
    EXPECT_GT(unwritable, 0);
}

} // namespace
