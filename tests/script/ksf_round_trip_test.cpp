// Opening and saving a script the program wrote gives the same file, byte for byte, and the
// same model.
#include "tests/script/ksf_test_support.h"

#include <gtest/gtest.h>

namespace {

using ksf_test::KsfTest;
using ksf_test::Save;

// Builds one event row. skip sets the '*' skip mark, and the trailing fields default to empty.
std::unique_ptr<CEvnt> Event(std::string label, std::string time, std::string name,
                             std::string d1 = "", std::string d2 = "", std::string d3 = "",
                             std::string d4 = "", std::string comment = "", bool skip = false) {
    auto e = std::make_unique<CEvnt>();
    e->m_strSkip = skip ? "*" : "";
    e->m_strLabel = std::move(label);
    e->m_strTime = std::move(time);
    e->m_strEvent = std::move(name);
    e->m_strData1 = std::move(d1);
    e->m_strData2 = std::move(d2);
    e->m_strData3 = std::move(d3);
    e->m_strData4 = std::move(d4);
    e->m_strComment = std::move(comment);
    return e;
}

// A script that uses every section and every kind of value the writer knows.
void FillRichScript(CVLDoc& doc) {
    // The description holds a '~' and a ';', and the later save-and-reopen checks that both
    // survive.
    doc.m_strDescription = "First line~Second line; with a semicolon";
    doc.m_strVersion = "2.3b";
    doc.m_strAuthor1 = "Ana Quill";
    // The literal is split because 'c' is a hex digit. "\xE9crivain" would make a single escape
    // out of range, so the split keeps the byte E9 followed by "crivain".
    doc.m_strAuthor3 = "Third \xE9"
                       "crivain";
    doc.m_nWriteProtected = 1;
    doc.m_wAddress = 17;
    doc.m_wFrameRate = 2;
    doc.m_wClockSource = 1;
    doc.m_strExternalFrequency = "59.94";
    doc.m_nOptimization = 1;
    doc.m_nMessages = 0;
    doc.m_nErrorDetection = 1;
    doc.m_nViewTimeLine = 1;
    doc.m_anWindowPos[CVLDoc::kWinInput] = {10, 20, 300, 400};
    doc.m_anMaximized[CVLDoc::kWinInput] = 1;
    doc.m_anWindowPos[CVLDoc::kWinSequenceList] = {0, 0, 640, 480};
    doc.m_anMinimized[CVLDoc::kWinSequenceList] = 1;
    doc.m_anWindowPos[CVLDoc::kWinCompileError] = {5, 6, 7, 8};
    doc.m_anWindowPos[CVLDoc::kWinXRef] = {1, 2, 3, 4};
    doc.m_anMaximized[CVLDoc::kWinXRef] = 1;
    // Column widths are one flat array. kColPort.first and kColXRef.first are the start indexes of
    // each table's columns.
    doc.m_awColWidths[CVLDoc::kColPort.first + 2] = 1234;
    doc.m_awColWidths[CVLDoc::kColXRef.first + 7] = 99;

    CProduct& p = *doc.m_pProduct;
    p.m_Inputs[0].m_strName = "Door_Sensor";
    p.m_Inputs[0].m_strComment = " front door, left";
    p.m_Inputs[5].m_strName = "Go";
    p.m_Inputs[9].m_strComment = "only a comment";
    p.m_Inputs[9].m_strName = "";
    p.m_Outputs[127].m_strName = "Last_Output";
    // Byte values above 0x7F in names, data, labels and comments check that such bytes survive a
    // save and a reopen unchanged.
    p.m_Flags[3].m_strName = "Show\xB0Running";
    p.m_Vars[0].m_strName = "Counter";
    p.m_Vars[0].m_strComment = "counts loops";
    p.m_Ports[1].m_strName = "Projector";
    p.m_Ports[1].m_strProtocol = "Brevant_Pelvane_2";
    p.m_Ports[1].m_strBaudRate = "19200";
    p.m_Ports[1].m_strErrorSequence = "OnError";
    p.m_Ports[1].m_strComment = "left stage";
    p.m_Ports[2].m_strComment = "spare";
    p.m_Ports[3].m_strErrorSequence = "Recover";
    p.m_Ports[3].m_strStopBits = "2";

    doc.m_poDataStrList.push_back(
        std::make_unique<CDataStr>("Greeting", "\"Hello; world\" and more", "shown first"));
    doc.m_poDataStrList.push_back(std::make_unique<CDataStr>("", "unnamed", ""));
    doc.m_poDataStrList.push_back(
        std::make_unique<CDataStr>("Long", std::string(900, 'x') + " tail \xFC", "a long one"));
    doc.m_poLcdStrList.push_back(std::make_unique<CLcdStr>("Line1", "Welcome", ""));
    doc.m_poLcdStrList.push_back(std::make_unique<CLcdStr>("Line2", "Bienvenue \xE0 tous", "fr"));

    // Drops the sequence a new document starts with, so the script holds exactly the three built
    // below.
    doc.m_poSeqList.clear();
    // The second argument is the sequence level, which the reopen checks as m_wLevel on "X".
    auto main = std::make_unique<CSeq>("Main_Show", 1);
    main->m_strDescription = "The main show; runs at start";
    main->m_nAutoStart = 1;
    main->m_nLooping = 1;
    main->m_nRestart = 1;
    main->m_wRestartLockout = 30;
    main->m_nSmpteStartOn = 1;
    main->m_anSmpteStart = {1, 2, 3, 4};
    main->m_nChaseOn = 1;
    main->m_anChaseStart = {0, 59, 59, 29};
    main->m_nChaseMode = 1;
    main->m_anWindowPos = {11, 22, 333, 444};
    main->m_nMaximized = 1;
    main->m_awEventColWidths[4] = 4000;
    // Each of the four triggers gets a different mix of input, variable, comparison and combine,
    // so the loop over triggers later compares distinct values.
    main->m_aTriggers[CSeq::Start].m_strIoName = "Go";
    main->m_aTriggers[CSeq::Start].m_strVariable = "Counter";
    main->m_aTriggers[CSeq::Start].m_wComparison = CTrigger::GE;
    main->m_aTriggers[CSeq::Start].m_strValue = "5";
    main->m_aTriggers[CSeq::Stop].m_strIoName = "Door_Sensor";
    main->m_aTriggers[CSeq::Stop].m_nGoesOn = 0;
    main->m_aTriggers[CSeq::Pause].m_strVariable = "Counter";
    main->m_aTriggers[CSeq::Pause].m_wComparison = CTrigger::NE;
    main->m_aTriggers[CSeq::Pause].m_strValue = "0";
    main->m_aTriggers[CSeq::Reset].m_strIoName = "Go";
    main->m_aTriggers[CSeq::Reset].m_wCombine = CTrigger::Or;
    main->m_aTriggers[CSeq::Reset].m_strVariable = "Counter";
    main->m_aTriggers[CSeq::Reset].m_wComparison = CTrigger::LT;
    main->m_aTriggers[CSeq::Reset].m_strValue = "2";
    auto& ev = main->m_poEventList;
    ev.push_back(Event("Top", "00:00.00", "SetOutput", "Last_Output", "On"));
    ev.push_back(Event("", "00:01.15", "SendString", "Projector", "Greeting", "", "", "say hi"));
    ev.push_back(Event("Skipped", "00:02.00", "Nop", "", "", "", "", "", true));
    // Data1 is quoted and holds a ';', and the comment holds a ';'. Both must come back unsplit.
    ev.push_back(Event("", "00:03.00", "SendData", "\"quoted; text here\"", "x", "y",
                       "several  words  of data4", "trailing comment ; with semicolon"));
    ev.push_back(Event("Lbl\xE4", "01:00.00", "Goto", "Top", "", "", "", "back \xB5"));
    ev.push_back(Event("", "01:00.01", "Nop", "a", "b", "c", "d"));
    doc.m_poSeqList.push_back(std::move(main));

    auto second = std::make_unique<CSeq>("X", 3);
    second->m_nFreezeWhileWaiting = 1;
    second->m_wRestartLockout = 0;
    second->m_nMinimized = 1;
    second->m_poEventList.push_back(Event("Only", "00:00.00", "Nop"));
    doc.m_poSeqList.push_back(std::move(second));

    // A sequence with no events, which must still be written and read back.
    doc.m_poSeqList.push_back(std::make_unique<CSeq>("Empty_Sequence", 2));
}

// Saves the rich script, reopens it with no boxes, and checks that the second save matches the
// first and that every set field returns.
TEST_F(KsfTest, RichScriptSavesOpensAndSavesIdentically) {
    auto doc = NewDoc();
    FillRichScript(*doc);
    // Save changes the model as well: a data string without a name is given "datastring" plus its
    // one-based position.
    const std::string first = Save(*doc);
    // Data strings without a name get theirs for good.
    EXPECT_EQ(doc->m_poDataStrList[1]->m_strName, "datastring2");

    ui.Clear();
    auto reread = Load(first);
    // front() is reached only when the list is not empty, so it prints the first unexpected
    // message.
    EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
    EXPECT_TRUE(ksf_test::SameText(first, Save(*reread)));

    // The model came back.
    EXPECT_EQ(reread->m_strDescription, doc->m_strDescription);
    EXPECT_EQ(reread->m_strAuthor3, "Third \xE9"
                                    "crivain");
    EXPECT_EQ(reread->m_nWriteProtected, 1);
    EXPECT_EQ(reread->m_wAddress, 17);
    EXPECT_EQ(reread->m_wFrameRate, 2);
    EXPECT_EQ(reread->m_wClockSource, 1);
    EXPECT_EQ(reread->m_strExternalFrequency, "59.94");
    EXPECT_EQ(reread->m_nOptimization, 1);
    EXPECT_EQ(reread->m_nMessages, 0);
    EXPECT_EQ(reread->m_nErrorDetection, 1);
    EXPECT_EQ(reread->m_anWindowPos, doc->m_anWindowPos);
    EXPECT_EQ(reread->m_anMaximized, doc->m_anMaximized);
    EXPECT_EQ(reread->m_anMinimized, doc->m_anMinimized);
    EXPECT_EQ(reread->m_awColWidths, doc->m_awColWidths);
    EXPECT_EQ(reread->m_nViewTimeLine, 1);

    const CProduct& p = *reread->m_pProduct;
    EXPECT_EQ(p.m_Inputs[0].m_strName, "Door_Sensor");
    EXPECT_EQ(p.m_Inputs[0].m_strComment, " front door, left");
    EXPECT_EQ(p.m_Inputs[9].m_strName, "");
    EXPECT_EQ(p.m_Inputs[9].m_strComment, "only a comment");
    EXPECT_EQ(p.m_Flags[3].m_strName, "Show\xB0Running");
    EXPECT_EQ(p.m_Ports[1].m_strProtocol, "Brevant_Pelvane_2");
    EXPECT_EQ(p.m_Ports[1].m_strErrorSequence, "OnError");
    EXPECT_EQ(p.m_Ports[1].m_strComment, "left stage");
    EXPECT_EQ(p.m_Ports[3].m_strStopBits, "2");

    ASSERT_EQ(reread->m_poDataStrList.size(), 3u);
    EXPECT_EQ(reread->m_poDataStrList[0]->m_strData, "\"Hello; world\" and more");
    EXPECT_EQ(reread->m_poDataStrList[2]->m_strData, doc->m_poDataStrList[2]->m_strData);
    EXPECT_EQ(reread->m_poLcdStrList[1]->m_strComment, "fr");

    ASSERT_EQ(reread->m_poSeqList.size(), 3u);
    const CSeq& main = *reread->m_poSeqList[0];
    EXPECT_EQ(main.m_strName, "Main_Show");
    EXPECT_EQ(main.m_strDescription, "The main show; runs at start");
    EXPECT_EQ(main.m_wRestartLockout, 30);
    EXPECT_EQ(main.m_anSmpteStart, (std::array<std::int32_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(main.m_anChaseStart, (std::array<std::int32_t, 4>{0, 59, 59, 29}));
    EXPECT_EQ(main.m_nChaseMode, 1);
    EXPECT_EQ(main.m_anWindowPos, (std::array<std::int32_t, 4>{11, 22, 333, 444}));
    EXPECT_EQ(main.m_awEventColWidths[4], 4000);
    // The four triggers are compared field by field against the document that was saved.
    for (int t = 0; t < 4; ++t) {
        const CTrigger& a = doc->m_poSeqList[0]->m_aTriggers[t];
        const CTrigger& b = main.m_aTriggers[t];
        EXPECT_EQ(b.m_strIoName, a.m_strIoName) << t;
        EXPECT_EQ(b.m_nGoesOn, a.m_nGoesOn) << t;
        EXPECT_EQ(b.m_wCombine, a.m_wCombine) << t;
        EXPECT_EQ(b.m_strVariable, a.m_strVariable) << t;
        EXPECT_EQ(b.m_wComparison, a.m_wComparison) << t;
        EXPECT_EQ(b.m_strValue, a.m_strValue) << t;
    }
    ASSERT_EQ(main.m_poEventList.size(), 6u);
    const CEvnt& quoted = *main.m_poEventList[3];
    EXPECT_EQ(quoted.m_strData1, "\"quoted; text here\"");
    // Only the first 24 characters are compared, because the reopened Data4 carries the blanks
    // that fill its column.
    EXPECT_EQ(quoted.m_strData4.substr(0, 24), "several  words  of data4");
    EXPECT_EQ(quoted.m_strComment, "trailing comment ; with semicolon");
    EXPECT_EQ(main.m_poEventList[2]->m_strSkip, "*");
    EXPECT_EQ(main.m_poEventList[2]->m_strLabel, "Skipped");
    EXPECT_EQ(main.m_poEventList[4]->m_strLabel, "Lbl\xE4");
    EXPECT_EQ(main.m_poEventList[4]->m_strComment, "back \xB5");
    EXPECT_EQ(reread->m_poSeqList[1]->m_strName, "X");
    EXPECT_EQ(reread->m_poSeqList[1]->m_wLevel, 3);
    EXPECT_EQ(reread->m_poSeqList[1]->m_nMinimized, 1);
    EXPECT_TRUE(reread->m_poSeqList[2]->m_poEventList.empty());
}

// The rich script round-trips on each product, with headers on or off and with the app's serial
// port setting changed per case. Clock source and frame rate are set to 0 for every product.
TEST_F(KsfTest, RoundTripOverProductsAndSettings) {
    struct Case {
        const char* product;
        bool headers;
        std::int32_t serialPort;
    } cases[] = {{"Harnel16", false, 0},
                 {"Harnel4", true, 9},
                 {"Harnel2", false, 3},
                 {"CD Pellucor", true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.product);
        // The setting lives on the app object, not on the document, so it is set before the
        // document is made.
        app.App().m_nSerialPort = c.serialPort;
        auto doc = NewDoc(c.product);
        FillRichScript(*doc);
        doc->m_nWriteHeaders = c.headers ? 1 : 0;
        doc->m_wClockSource = 0;
        doc->m_wFrameRate = 0;
        const std::string first = Save(*doc);
        ui.Clear();
        auto reread = Load(first);
        EXPECT_TRUE(ksf_test::SameText(first, Save(*reread)));
        EXPECT_EQ(reread->m_nWriteHeaders, c.headers ? 1 : 0);
        // The product written in [Unit] is the product the reopen builds.
        EXPECT_EQ(reread->m_pProduct->m_strName, c.product);
    }
}

// Files saved by the program must reopen and save to the same bytes.
TEST_F(KsfTest, FixtureFileOpensAndSavesIdentically) {
    // Written by the program: every section, [Smpte] among them, both older comment blocks.
    for (const char* name : {"full_form.ksf", "scsi_ports.ksf"}) {
        SCOPED_TRACE(name);
        const std::string text = ksf_test::ReadDataFile(name);
        // Guards against a missing data file. An empty text would only test the [Unit] refusal.
        ASSERT_FALSE(text.empty());
        auto doc = Load(text);
        EXPECT_TRUE(ksf_test::SameText(text, Save(*doc)));
    }
}

// 40 sequences of 50 events each. Every 7th event has a label, every 3rd has a comment, and the
// outputs cycle Output1 to Output9.
TEST_F(KsfTest, LargeScriptRoundTrip) {
    auto doc = NewDoc();
    doc->m_poSeqList.clear();
    for (int s = 0; s < 40; ++s) {
        auto seq = std::make_unique<CSeq>("Seq" + std::to_string(s), 1);
        for (int e = 0; e < 50; ++e)
            seq->m_poEventList.push_back(Event(e % 7 ? "" : "L" + std::to_string(e), "00:01.00",
                                               "SetOutput", "Output" + std::to_string(e % 9 + 1),
                                               "On", "", "", e % 3 ? "" : "note"));
        doc->m_poSeqList.push_back(std::move(seq));
    }
    const std::string first = Save(*doc);
    auto reread = Load(first);
    ASSERT_EQ(reread->m_poSeqList.size(), 40u);
    EXPECT_EQ(reread->m_poSeqList[39]->m_poEventList.size(), 50u);
    // Besides the counts, the second save must equal the first at this size.
    EXPECT_TRUE(ksf_test::SameText(first, Save(*reread)));
}

} // namespace

namespace {

// The parts of a script that a value must never change: the sequences, their names and the
// number of events of each, and the strings.
struct Structure {
    // Sequence names in order, alongside the event count of each one.
    std::vector<std::string> names;
    std::vector<std::size_t> events;
    std::size_t dataStrings = 0;
    std::size_t lcdStrings = 0;
    // The defaulted operator compares all four members, so any change in names, counts or string
    // totals fails the equality.
    bool operator==(const Structure&) const = default;
};

// Sums a document into the shape that injected text must not change.
Structure StructureOf(const CVLDoc& doc) {
    Structure s;
    for (const auto& seq : doc.m_poSeqList) {
        s.names.push_back(seq->m_strName);
        s.events.push_back(seq->m_poEventList.size());
    }
    s.dataStrings = doc.m_poDataStrList.size();
    s.lcdStrings = doc.m_poLcdStrList.size();
    return s;
}

} // namespace

// Whatever way a line break reaches a value, the writer keeps it on its line: every text field
// given a CR, an LF, a CR LF or a header-like line writes the same file as the text with
// blanks in their place, and the script reads back with the same structure.
TEST_F(KsfTest, NoValueSplitsItsLineOrStartsASection) {
    using Setter = void (*)(CVLDoc&, const std::string&);
    // Each entry names a text field and writes a given text into it on the rich script.
    const struct {
        const char* field;
        Setter set;
    } fields[] = {
        {"script description", [](CVLDoc& d, const std::string& t) { d.m_strDescription = t; }},
        {"input name",
         [](CVLDoc& d, const std::string& t) { d.m_pProduct->m_Inputs[0].m_strName = t; }},
        {"input comment",
         [](CVLDoc& d, const std::string& t) { d.m_pProduct->m_Inputs[0].m_strComment = t; }},
        {"port comment",
         [](CVLDoc& d, const std::string& t) { d.m_pProduct->m_Ports[1].m_strComment = t; }},
        {"data string name",
         [](CVLDoc& d, const std::string& t) { d.m_poDataStrList[0]->m_strName = t; }},
        {"data string data",
         [](CVLDoc& d, const std::string& t) { d.m_poDataStrList[0]->m_strData = t; }},
        {"lcd string comment",
         [](CVLDoc& d, const std::string& t) { d.m_poLcdStrList[1]->m_strComment = t; }},
        {"sequence name", [](CVLDoc& d, const std::string& t) { d.m_poSeqList[0]->m_strName = t; }},
        {"sequence description",
         [](CVLDoc& d, const std::string& t) { d.m_poSeqList[0]->m_strDescription = t; }},
        {"trigger value",
         [](CVLDoc& d, const std::string& t) { d.m_poSeqList[0]->m_aTriggers[0].m_strValue = t; }},
        {"event label",
         [](CVLDoc& d, const std::string& t) {
             // Event index 1 is the second row of Main_Show, which has six rows.
             d.m_poSeqList[0]->m_poEventList[1]->m_strLabel = t;
         }},
        {"event time",
         [](CVLDoc& d, const std::string& t) {
             d.m_poSeqList[0]->m_poEventList[1]->m_strTime = t;
         }},
        {"event name",
         [](CVLDoc& d, const std::string& t) {
             d.m_poSeqList[0]->m_poEventList[1]->m_strEvent = t;
         }},
        {"event data1",
         [](CVLDoc& d, const std::string& t) {
             d.m_poSeqList[0]->m_poEventList[1]->m_strData1 = t;
         }},
        {"event data4",
         [](CVLDoc& d, const std::string& t) {
             d.m_poSeqList[0]->m_poEventList[1]->m_strData4 = t;
         }},
        {"event comment",
         [](CVLDoc& d, const std::string& t) {
             d.m_poSeqList[0]->m_poEventList[1]->m_strComment = t;
         }},
    };
    // A lone CR, a lone LF, CR LF with a faked sequence header, and the same header inside quotes.
    const char* const texts[] = {
        "note\r 00:00.00 Nop",
        "note\n 00:00.00 Nop",
        "note\r\n 00:09.00 Nop\r\n[Sequence: Injected]\r\n 00:00.00 Nop",
        "\"quoted\r\n[Sequence: Injected]\"",
    };
    for (const auto& f : fields) {
        for (const char* text : texts) {
            // The same text with each CR and LF turned into a blank, so the length stays the same.
            std::string blanks = text;
            for (char& c : blanks)
                if (c == '\r' || c == '\n')
                    c = ' ';
            auto plain = NewDoc();
            FillRichScript(*plain);
            f.set(*plain, blanks);
            // The file the blank form gives, and below the structure that file reads back as, set
            // the standard the line-break form must match.
            const std::string expected = Save(*plain);
            const Structure structure = StructureOf(*Load(expected));

            auto doc = NewDoc();
            FillRichScript(*doc);
            f.set(*doc, text);
            const std::string saved = Save(*doc);
            // Line breaks must be written exactly as blanks would be.
            EXPECT_TRUE(ksf_test::SameText(expected, saved)) << f.field;
            EXPECT_EQ(StructureOf(*Load(saved)), structure) << f.field;
            // These checks confirm the standard itself kept the rich script's shape. The second
            // sequence is still "X" and Main_Show still has six events, so no injected header
            // split a sequence.
            EXPECT_EQ(structure.names[1], "X") << f.field;
            EXPECT_EQ(structure.events[0], 6u) << f.field;
        }
    }
}

// Whatever way a text reached the script, the save keeps it in the form the file holds, and
// the reopen reads exactly that: a ';' that would start a comment, a '*' or a digit that would
// make a label a skip mark or a time, a ',' that would split a port line or a trigger, a '='
// that would end a string's name.
TEST_F(KsfTest, EveryTextReadsBackAsTheSaveKeepsIt) {
    using Pick = std::string& (*)(CVLDoc&);
    // Each case gives a field, the text written into it, and the form the file holds it in. For
    // example, a ';' becomes '_', a leading '*' or digit gets a '_' in front, and a label's outer
    // blanks go while its inner ones become '_'.
    const struct {
        const char* field;
        Pick pick;
        const char* text;
        const char* kept;
    } cases[] = {
        {"label",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[1]->m_strLabel; },
         "Done;1", "Done_1"},
        {"skip-mark label",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[1]->m_strLabel; },
         "*Done", "_*Done"},
        {"time-like label",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[1]->m_strLabel; },
         "1Done", "_1Done"},
        {"label with blanks",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[1]->m_strLabel; },
         " two \"quoted words\" ", "two_\"quoted_words\""},
        {"event",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[1]->m_strEvent; },
         "Send;String", "Send_String"},
        {"Data1",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[1]->m_strData1; },
         "01:00:00;05", "01:00:00_05"},
        {"quoted Data1",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[1]->m_strData1; },
         "\"01:00:00;05\"", "\"01:00:00;05\""},
        {"Data2 with an open quote",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[5]->m_strData2; },
         "say \"hi there", "say__hi_there"},
        {"Data3 in brackets",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[5]->m_strData3; },
         "[x]", "_x]"},
        {"Data4",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[5]->m_strData4; },
         "a\tb;c", "a b_c"},
        {"comment",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[5]->m_strComment; },
         "two\r\nlines; kept", "two  lines; kept"},
        {"sequence description",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_strDescription; },
         " ;the main show", "_the main show"},
        {"trigger input",
         [](CVLDoc& d) -> std::string& {
             // In trigger fields, ',' and ';' become '_' as well as blanks: ";Door, left" is kept
             // as "_Door__left".
             return d.m_poSeqList[0]->m_aTriggers[CSeq::Stop].m_strIoName;
         },
         ";Door, left", "_Door__left"},
        {"trigger value",
         [](CVLDoc& d) -> std::string& {
             return d.m_poSeqList[0]->m_aTriggers[CSeq::Start].m_strValue;
         },
         "5,6", "5_6"},
        {"input name",
         [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Inputs[0].m_strName; },
         "Door;Sensor", "Door_Sensor"},
        {"variable name",
         [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Vars[0].m_strName; }, ";Counter",
         "_Counter"},
        {"output comment",
         [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Outputs[127].m_strComment; },
         "a\nb ;c", "a b ;c"},
        {"port baud rate",
         [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Ports[1].m_strBaudRate; }, "19,200",
         "19_200"},
        {"port protocol",
         [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Ports[2].m_strProtocol; }, "No;ne",
         "No_ne"},
        {"data string name",
         [](CVLDoc& d) -> std::string& { return d.m_poDataStrList[0]->m_strName; }, "Greet=ing",
         "Greet_ing"},
        {"data string data",
         [](CVLDoc& d) -> std::string& { return d.m_poDataStrList[0]->m_strData; }, ";\"Hello",
         "__Hello"},
        {"LCD string comment",
         [](CVLDoc& d) -> std::string& { return d.m_poLcdStrList[1]->m_strComment; }, " fr ", "fr"},
        {"script description", [](CVLDoc& d) -> std::string& { return d.m_strDescription; },
         "\t;first", "_first"},
        {"author", [](CVLDoc& d) -> std::string& { return d.m_strAuthor1; }, "Ana\r\nQuill",
         "Ana  Quill"},
    };
    // Each case writes its text, saves, then checks that the model, the reopened model and a
    // second save all agree on the kept form.
    for (const auto& c : cases) {
        auto doc = NewDoc();
        FillRichScript(*doc);
        // pick returns a reference into the document, so this writes the field itself.
        c.pick(*doc) = c.text;
        const std::string saved = Save(*doc);
        // Save rewrites the field in the model in place, so the open script already shows what the
        // file holds.
        EXPECT_EQ(c.pick(*doc), c.kept) << c.field << ": the script keeps what the file holds";
        auto reopened = Load(saved);
        std::string read = c.pick(*reopened);
        if (std::string_view(c.field) == "Data4")
            read.erase(read.find_last_not_of(' ') + 1); // the blanks that fill Data4's column
        EXPECT_EQ(read, c.kept) << c.field;
        EXPECT_EQ(StructureOf(*reopened), StructureOf(*doc)) << c.field;
        // The reopened script saves to the same bytes as the first save.
        EXPECT_TRUE(ksf_test::SameText(Save(*reopened), saved)) << c.field;
    }
}

// A text holding a NUL (a script an earlier version saved from a paste) is kept up to its NUL,
// as the tables show it: the save writes no NUL, and the reopen reads what the script keeps.
TEST_F(KsfTest, ATextEndsAtItsFirstNul) {
    using Pick = std::string& (*)(CVLDoc&);
    const struct {
        const char* field;
        Pick pick;
    } fields[] = {
        {"label",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[1]->m_strLabel; }},
        {"Data1",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[1]->m_strData1; }},
        {"Data4",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_poEventList[5]->m_strData4; }},
        {"comment",
         [](CVLDoc& d) -> std::string& {
             return d.m_poSeqList[0]->m_poEventList[5]->m_strComment;
         }},
        {"sequence name", [](CVLDoc& d) -> std::string& { return d.m_poSeqList[1]->m_strName; }},
        {"sequence description",
         [](CVLDoc& d) -> std::string& { return d.m_poSeqList[0]->m_strDescription; }},
        {"trigger value",
         [](CVLDoc& d) -> std::string& {
             return d.m_poSeqList[0]->m_aTriggers[CSeq::Start].m_strValue;
         }},
        {"input name",
         [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Inputs[0].m_strName; }},
        {"output comment",
         [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Outputs[127].m_strComment; }},
        {"port protocol",
         [](CVLDoc& d) -> std::string& { return d.m_pProduct->m_Ports[2].m_strProtocol; }},
        {"data string data",
         [](CVLDoc& d) -> std::string& { return d.m_poDataStrList[0]->m_strData; }},
        {"LCD string comment",
         [](CVLDoc& d) -> std::string& { return d.m_poLcdStrList[1]->m_strComment; }},
        {"script description", [](CVLDoc& d) -> std::string& { return d.m_strDescription; }},
        {"author", [](CVLDoc& d) -> std::string& { return d.m_strAuthor1; }},
    };
    // The length is given so the string holds "Qab", a NUL and then "cd". Built from the literal
    // alone, it would stop at the NUL.
    const std::string held("Qab\0cd", 6);
    for (const auto& f : fields) {
        auto doc = NewDoc();
        FillRichScript(*doc);
        f.pick(*doc) = held;
        const std::string saved = Save(*doc);
        // No NUL byte may reach the file.
        EXPECT_EQ(saved.find('\0'), std::string::npos) << f.field;
        // The model itself is cut back to the text before the NUL.
        EXPECT_EQ(f.pick(*doc), "Qab") << f.field << ": the script keeps what the file holds";
        auto reopened = Load(saved);
        std::string read = f.pick(*reopened);
        if (std::string_view(f.field) == "Data4")
            read.erase(read.find_last_not_of(' ') + 1); // the blanks that fill Data4's column
        EXPECT_EQ(read, "Qab") << f.field;
        EXPECT_EQ(StructureOf(*reopened), StructureOf(*doc)) << f.field;
    }
}

// A text that would lead its line with a header bracket or a comment mark loses those marks,
// not its sequence or its row.
TEST_F(KsfTest, LeadingBracketsAndSemicolonsKeepRowsAndStrings) {
    // Each case writes text that would lead its line with a '[' header bracket or a ';' comment
    // mark.
    const struct {
        const char* field;
        void (*set)(CVLDoc&);
    } cases[] = {
        {"label",
         [](CVLDoc& d) {
             d.m_poSeqList[0]->m_poEventList[1]->m_strLabel = "[Sequence: Injected]";
         }},
        {"skipped label",
         [](CVLDoc& d) { d.m_poSeqList[0]->m_poEventList[2]->m_strLabel = ";[x]"; }},
        {"time", [](CVLDoc& d) { d.m_poSeqList[0]->m_poEventList[1]->m_strTime = ";00:01.15"; }},
        // Line breaks become blanks, and blanks, tabs and '*' marks are passed over before the
        // reader looks at a row's first text.
        {"time after a line break",
         [](CVLDoc& d) { d.m_poSeqList[0]->m_poEventList[1]->m_strTime = "\n[00:01.15"; }},
        {"time after tabs and a line break",
         [](CVLDoc& d) { d.m_poSeqList[0]->m_poEventList[1]->m_strTime = "\t\t\n;00:01.15"; }},
        {"time after a skip mark",
         [](CVLDoc& d) { d.m_poSeqList[0]->m_poEventList[1]->m_strTime = "*[00:01.15"; }},
        {"data string name",
         [](CVLDoc& d) { d.m_poDataStrList[0]->m_strName = "[Sequence: Injected]"; }},
        {"lcd string name", [](CVLDoc& d) { d.m_poLcdStrList[0]->m_strName = ";;"; }},
    };
    for (const auto& c : cases) {
        auto doc = NewDoc();
        FillRichScript(*doc);
        // The structure of the untouched rich script after a save and a reopen, which the changed
        // script must reproduce.
        const Structure before = StructureOf(*Load(Save(*doc)));
        c.set(*doc);
        // Same sequence names, event counts and string counts: nothing started a section or was
        // read as a comment.
        EXPECT_EQ(StructureOf(*Load(Save(*doc))), before) << c.field;
    }
}

// A sequence's name is its section header's text, which ends at the first ']' and at the line's
// end and holds the name form: the name is saved as the name the script then keeps, and read
// back as that name, so the events that name the sequence still find it. A file that holds
// such a header reads as it always did.
TEST_F(KsfTest, SequenceNamesReadBackAsTheScriptKeepsThem) {
    // Each name set on the second sequence, and the form that the save leaves in the model and the
    // reopen reads. A ']' or a blank becomes '_', outer blanks go, and a quoted CR LF becomes two
    // blanks.
    const struct {
        const char* name;
        const char* kept;
    } cases[] = {
        {"Cue A]B", "Cue_A_B"}, {"]", "_"},
        {"Cue]]", "Cue__"},     {"\"Cue\r\nA\"", "\"Cue  A\""},
        {"Cue\nA]", "Cue_A_"},  {" Cue A ", "Cue_A"},
    };
    for (const auto& c : cases) {
        auto doc = NewDoc();
        FillRichScript(*doc);
        doc->m_poSeqList[1]->m_strName = c.name;
        // Save changes the name in the document as well, so the next check reads the kept form
        // back from the model.
        const Structure before = StructureOf(*Load(Save(*doc)));
        EXPECT_EQ(doc->m_poSeqList[1]->m_strName, c.kept);
        ASSERT_EQ(before.names.size(), 3u);
        EXPECT_EQ(before.names[1], c.kept);
        // Main_Show, the renamed sequence and the empty one keep their six, one and zero events.
        EXPECT_EQ(before.events, (std::vector<std::size_t>{6, 1, 0}));
    }
    // A new document saves a single sequence under the header "[Sequence: Default]".
    std::string text = Save(*NewDoc());
    const std::string header = "[Sequence: Default]";
    // Puts in a header whose name has a ']' inside it. The reader ends the name at the first ']',
    // so the sequence is named "Cue_A".
    text.replace(text.find(header), header.size(), "[Sequence: Cue_A]B]");
    auto old = Load(text);
    ASSERT_EQ(old->m_poSeqList.size(), 1u);
    EXPECT_EQ(old->m_poSeqList[0]->m_strName, "Cue_A");
}
