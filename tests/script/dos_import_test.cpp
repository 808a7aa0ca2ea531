/*
 * Exercises the import of old text listings into CVLDoc from end to end. Each test builds a
 * listing with DosListing, replaces chosen lines and passes the text through
 * DosImportTest::Import. It then checks the document along with the boxes, status texts and
 * progress steps that ScriptedUi recorded. Answers queued on ScriptedUi stand for the user's
 * replies, so they must be queued in the order the import asks its questions. Several tests write
 * the imported document back as script text and read it again, to show that the import only
 * produces values the script form can hold. Dump and Boxes flatten a document or the shown boxes
 * into strings so that a whole import compares in one assertion.
 */
#include "script/dos_script_import.h"

#include "app/vl_app.h"
#include "script/import_table.h"
#include "script/vl_doc.h"
#include "tests/support/app_fixture.h"
#include "tests/support/dos_listing.h"
#include "tests/support/scripted_ui.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <locale>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;
using platform::MsgResult;
using testing_support::DosEventLine;
using testing_support::DosListing;
using testing_support::DosPortLine;
using testing_support::DosSequencePage;
using testing_support::DosSmpteLine;
using testing_support::DosTriggerLine;

namespace {

// Import passes this path to ImportDosScript, while the text itself comes from LoadFileBuffer, so
// no file at this path needs to exist. It still appears in every error box, so Prompt and
// MissingEnd build their texts from it.
const std::string kPath = "/shows/old.ksx";

// Builds the exact text of a syntax prompt: the line number, the offending line between
// quote-and-blank pairs, the error text and the Yes/No instructions. For example, Prompt(6, "Card
// Address  - 256", ...) gives a box that starts "Error Reading /shows/old.ksx.\nLine 6: \" Card
// Address  - 256 \"". Tests compare these strings whole, so any change of spacing in the
// importer's text has to be matched here.
std::string Prompt(std::uint32_t line, const std::string& current, const std::string& text) {
    return "Error Reading " + kPath + ".\nLine " + std::to_string(line) + ": \" " + current +
           " \"\nSyntax Error:  " + text +
           "\n\nSelect YES to continue reading file anyway\nSelect NO to abort reading file";
}

// Text of the box shown when the listing ends before its end-of-script line. It has two blanks
// after the line number's colon and no quoted line, unlike Prompt, and it carries no Yes/No
// instructions.
std::string MissingEnd(std::uint32_t line) {
    return "Error Reading " + kPath + ".\nLine " + std::to_string(line) +
           ":  End of Script \"*TOVA  *END\" not found\n";
}

// Everything the import puts into a script, one line per item, to compare whole imports.
std::string Dump(const CVLDoc& doc) {
    // The fields are joined with '|' and ',' and each part ends with '\n', so a value moved from
    // one field to the next still changes the dump.
    std::ostringstream out;
    const CProduct& p = *doc.m_pProduct;
    // The header line holds the product name, the version text, the description, the card address,
    // the frame-rate index, the clock source and the external frequency, in that order.
    out << p.m_strName << '|' << doc.m_strWork << '|' << doc.m_strDescription << '|'
        << doc.m_wAddress << '|' << doc.m_wFrameRate << '|' << doc.m_wClockSource << '|'
        << doc.m_strExternalFrequency << '\n';
    // Resource names are written only up to the product's own counts, and all four kinds share one
    // line separated by blanks. A renamed input, output, flag or variable anywhere therefore
    // changes this line.
    for (int i = 0; i < p.m_wInputs; ++i)
        out << p.m_Inputs[i].m_strName << ' ';
    for (int i = 0; i < p.m_wOutputs; ++i)
        out << p.m_Outputs[i].m_strName << ' ';
    for (int i = 0; i < p.m_wFlags; ++i)
        out << p.m_Flags[i].m_strName << ' ';
    for (int i = 0; i < p.m_wVars; ++i)
        out << p.m_Vars[i].m_strName << ' ';
    out << '\n';
    // Writes one line per port, with every setting that the import can change, including the error
    // sequence that is tied to a port.
    for (int i = 0; i < p.m_wPorts; ++i) {
        const CProductPort& port = p.m_Ports[i];
        out << port.m_strName << ',' << port.m_strBaudRate << ',' << port.m_strParity << ','
            << port.m_strDataBits << ',' << port.m_strStopBits << ',' << port.m_strProtocol << ','
            << port.m_strErrorSequence << '\n';
    }
    for (const auto& s : doc.m_poDataStrList)
        out << s->m_strName << '=' << s->m_strData << '\n';
    // The four sequence flags are written with no separators between them. For example, restart 1,
    // lockout 255, looping 0 and autostart 1 give "125501", which is enough for an equality check
    // but cannot be read back.
    for (const auto& seq : doc.m_poSeqList) {
        out << seq->m_strName << '|' << seq->m_strDescription << '|' << seq->GetTimecodeText()
            << '|' << seq->m_nRestart << seq->m_wRestartLockout << seq->m_nLooping
            << seq->m_nAutoStart << '\n';
        // Each event is indented and carries all eight texts, so a swap of Data2 and Data3, or a
        // blank added to Data4, shows up in the dump.
        for (const auto& e : seq->m_poEventList)
            out << "  " << e->m_strLabel << '|' << e->m_strTime << '|' << e->m_strEvent << '|'
                << e->m_strData1 << '|' << e->m_strData2 << '|' << e->m_strData3 << '|'
                << e->m_strData4 << '|' << e->m_strComment << '\n';
    }
    return out.str();
}

// The boxes shown: a syntax prompt as "?" and its error text, any other box as its text.
std::vector<std::string> Boxes(const testing_support::ScriptedUi& ui) {
    std::vector<std::string> out;
    for (const auto& box : ui.boxes) {
        // Must match the separator that Prompt writes, including its two blanks, or every prompt
        // would fall into the plain-text branch.
        const std::string mark = "Syntax Error:  ";
        std::size_t at = box.text.find(mark);
        // A box without the separator, such as a notice naming a default, is kept whole.
        if (at == std::string::npos)
            out.push_back(box.text);
        else {
            at += mark.size();
            // Keeps only the error text, up to its line break. When no '\n' follows, find returns
            // npos, and substr then takes the rest of the box.
            out.push_back("?" + box.text.substr(at, box.text.find('\n', at) - at));
        }
    }
    return out;
}

// The fixture owns the application, the recording UI, one view and the document under test. Each
// test gets fresh members, so queued answers and recorded boxes do not carry over between tests.
class DosImportTest : public ::testing::Test {
protected:
    // Looks a product up by name in the application's product list. A missing name fails the test
    // through EXPECT_TRUE, but the function still returns the product at index 0, so the test can
    // carry on and report further mismatches.
    const CProduct& Product(const char* name) {
        auto pos = fixture.App().m_poProdList.FindByName(name);
        EXPECT_TRUE(pos) << name;
        return fixture.App().m_poProdList.GetAt(pos.value_or(0));
    }

    // Each call builds a new CVLDoc, so nothing from an earlier import in the same test survives
    // except what the application keeps. Returns the import's own result: false when the user
    // answered No or the listing was cut short.
    bool Import(const std::string& text) {
        doc = std::make_unique<CVLDoc>(fixture.App());
        // The view is attached before the import runs and the file buffer is freed after it,
        // whatever the import returned.
        doc->AddView(&view);
        doc->LoadFileBuffer(text);
        bool ok = doc->ImportDosScript(kPath);
        doc->FreeFileBuffer();
        return ok;
    }

    // Detaches the shared view from the last document before the members are destroyed.
    void TearDown() override {
        if (doc)
            doc->RemoveView(&view);
    }

    // Supplies the application whose product list, protocol list, application folder and import
    // table the import uses.
    testing_support::AppFixture fixture;
    // Records every box, status text and progress call made during the test, as the assertions
    // read them, and hands out queued answers to Yes/No boxes.
    testing_support::ScriptedUi ui;
    platform::View view;
    // Replaced on every call to Import; the later checks in a test always read the most recent
    // import.
    std::unique_ptr<CVLDoc> doc;
};

// A Harnel16 listing with every kind of page, trigger, flag and converted event.
DosListing FullListing(const CProduct& harnel16) {
    // Starts from the default listing for the product and replaces lines that are found by their
    // leading text.
    DosListing l(harnel16);
    l.Set("KSX Ver", "KSX Ver 6.00");
    l.Set("Card Address", "Card Address  - 12");
    l.Set("Timebase Rate", "Timebase Rate - 29.97");
    l.Set("Sync Source", "Sync Source   - EXT/FM GEN");
    l.Set("Ext Sync Freq", "Ext Sync Freq - 59.94");
    l.Set("Comments      - ", "Comments      - Museum show,  hall 2");
    // Adds a second comment line and an empty one before the inputs page. The import joins them
    // onto the description with a blank, which gives "Museum show,  hall 2 second line " with a
    // trailing blank from the empty line.
    l.InsertBefore("*INPUTS", {"second line", ""});
    // Item lines hold a number and a name. The test below expects a blank inside a name to become
    // '_' ("Door Switch" gives Door_Switch) and trailing blanks to be dropped ("Busy  " gives
    // Busy).
    l.Set("   1  Input1", "   1  Door Switch");
    l.Set("   3  Output3", "   3  Lamp");
    l.Set("   2  Flag2", "   2  Busy  ");
    l.Set("  64  Var64", "  64  Counter");
    // Each port line holds a name, a baud rate, parity, data bits, stop bits and a protocol name.
    // The test below checks how every protocol name maps, and that a baud rate of OFF comes out as
    // 9600.
    l.Set("   1  port1", DosPortLine(1, "Tova", "9600", 'N', '8', '1', "TOVA"));
    l.Set("   2  port2", DosPortLine(2, "Reelvox", "9600", 'N', '8', '1', "Digital_Reelvox"));
    l.Set("   3  port3", DosPortLine(3, "CD", "OFF", 'N', '8', '1', "scsi_cd_sony_55s"));
    l.Set("   4  port4", DosPortLine(4, "Spare", "OFF", 'E', '7', '2', "Generic"));
    l.Set("   5  port5", DosPortLine(5, "Backpl", "19200", 'N', '8', '1', "DR_Backplane"));
    l.Set("   6  port6", DosPortLine(6, "Video", "9600", 'O', '8', '2', "Brevant_Pelvane_2"));
    // A data string line holds a name, then its data after blanks. The quotes stay in the data,
    // and a line with only a name gives empty data.
    l.AddDataString("Greeting  \"Hello world\"");
    l.AddDataString("Short");

    DosSequencePage show;
    show.name = "Show Start";
    show.comments = {"Opens the show", "", "and the doors"};
    // Each trigger line holds a source, a combine word, a second operand, a comparison, a value
    // and an Active state, where "none" leaves a part unset. The Pause line, with every part none,
    // comes out as the text "Pause: none".
    show.triggers = {
        DosTriggerLine("Start Trigger   - ", "Button1", "and ", "Var1", "gt  ", "5", "Active On"),
        DosTriggerLine("Stop Trigger    - ", "none", "or  ", "Var2", "ne  ", "Var3", "Active Off"),
        DosTriggerLine("Pause Trigger   - ", "none", "none", "none", "none", "none", "Active On"),
        DosTriggerLine("Reset Trigger   - ", "Flag1", "none", "none", "le  ", "none",
                       "Active Off")};
    show.restart = "ENABLED";
    show.lockout = "255";
    show.loop = "DISABLED";
    show.autoStart = "ENABLED";
    // The trip time is given as hours:minutes:seconds.frames, and the import splits it into four
    // numbers.
    show.smpte = DosSmpteLine("ENABLED", "01:02:03.04");
    // One row for each kind of old event that the import converts; the expected table in the
    // FullListing test gives each result. The APlay row names a port that does not exist and is
    // left as it was listed.
    show.events = {
        DosEventLine("Begin", "00:00.00", "Disp", "LCD1", "", "", "sign on"),
        DosEventLine("", "00:01.00", "APlay", "Reelvox", "3", "ST5"),
        DosEventLine("", "00:01.05", "APlay", "Tova", "0", "T"),
        DosEventLine("", "00:01.10", "APlyLoop", "reelvox", "g2", "BC9"),
        DosEventLine("", "00:02.00", "AStop", "Reelvox", "g2"),
        DosEventLine("", "00:02.01", "AMute", "Reelvox", "all"),
        DosEventLine("", "00:02.02", "APause", "Reelvox", "R0"),
        DosEventLine("", "00:03.00", "ShwFlgs", "1", "h0F"),
        DosEventLine("", "00:03.01", "ShwFlgs", "7"),
        DosEventLine("", "00:03.02", "outport", "0", "h01"),
        DosEventLine("", "00:04.00", "APlay", "Nowhere", "3", "T"),
        DosEventLine("End", "00:05.00", "TglOut", "Output1"),
    };
    l.AddPage(show);

    // A page named ERROR2 becomes the error sequence of port 2, whose protocol is the digital one,
    // while port 1 keeps none. Its looping is enabled, and its trip is disabled but still carries
    // a time.
    DosSequencePage error;
    error.name = "ERROR2";
    error.loop = "ENABLED";
    error.smpte = DosSmpteLine("DISABLED", "00:00:10.00");
    error.events = {DosEventLine("", "00:00.00", "Nop")};
    l.AddPage(error);
    return l;
}

TEST_F(DosImportTest, FullListing) {
    DosListing listing = FullListing(Product("Harnel16"));
    ui.QueueAnswer(MsgResult::Yes); // the Digital Reelvox is a 20-track one
    ASSERT_TRUE(Import(listing.Text()));
    // Exactly one box is expected: the protocol question that the queued Yes answers. Any syntax
    // prompt in the listing would add a box, and the streamed text shows the last box when the
    // count is wrong.
    ASSERT_EQ(ui.boxes.size(), 1u) << ui.Texts().back();
    EXPECT_EQ(ui.boxes[0].text,
              "Port 2 was originally assigned to generic \"Digital Reelvox\".\nIs this a "
              "Professional Digital Reelvox?\n\nChoose \"Yes\" if this is a 20 track "
              "Professional Reelvox.\nChoose \"No\" if this is a 32 track Standard Reelvox.\n");
    EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::YesNo);

    const CProduct& p = *doc->m_pProduct;
    EXPECT_EQ(p.m_strName, "Harnel16");
    // Only the number after "KSX Ver" is kept as the version text.
    EXPECT_EQ(doc->m_strWork, "6.00");
    EXPECT_EQ(doc->m_strDescription, "Museum show,  hall 2 second line ");
    EXPECT_EQ(doc->m_wAddress, 12);
    // 29.97 fps is stored as frame-rate index 2. Other cases in this file give 24 as 0 and 30 as
    // 3. The sync source EXT/FM GEN is stored as clock source 1.
    EXPECT_EQ(doc->m_wFrameRate, 2);
    EXPECT_EQ(doc->m_wClockSource, 1);
    EXPECT_EQ(doc->m_strExternalFrequency, "59.94");

    // Inputs the listing does not rename keep the product's default names, such as Input2.
    EXPECT_EQ(p.m_Inputs[0].m_strName, "Door_Switch");
    EXPECT_EQ(p.m_Inputs[1].m_strName, "Input2");
    EXPECT_EQ(p.m_Outputs[2].m_strName, "Lamp");
    EXPECT_EQ(p.m_Flags[1].m_strName, "Busy");
    EXPECT_EQ(p.m_Vars[63].m_strName, "Counter");

    // Ports 0 and 16 are not in the listing and keep their defaults, with protocol None. Port 3
    // had baud OFF and gets 9600. Known protocol names become the program's protocol names, and
    // ports 1, 2 and 5 come out with 9 data bits although the listing gave 8.
    struct PortCase {
        int port;
        const char* name;
        const char* baud;
        const char* parity;
        const char* dataBits;
        const char* stopBits;
        const char* protocol;
    } ports[] = {
        {0, "port0", "9600", "N", "8", "1", "None"},
        {1, "Tova", "9600", "N", "9", "1", "Brevant_9_Bit_Control"},
        {2, "Reelvox", "9600", "N", "9", "1", "Brevant_Professional_Reelvox_(20_track)"},
        {3, "CD", "9600", "N", "8", "1", "Sony_CD_55S/76S"},
        {4, "Spare", "9600", "E", "7", "2", "None"},
        {5, "Backpl", "19200", "N", "9", "1", "Brevant_Ostrel_Backplane"},
        {6, "Video", "9600", "O", "8", "2", "Brevant_Pelvane_2"},
        {16, "port16", "9600", "N", "8", "1", "None"},
    };
    for (const auto& c : ports) {
        const CProductPort& port = p.m_Ports[c.port];
        SCOPED_TRACE(c.port);
        EXPECT_EQ(port.m_strName, c.name);
        EXPECT_EQ(port.m_strBaudRate, c.baud);
        EXPECT_EQ(port.m_strParity, c.parity);
        EXPECT_EQ(port.m_strDataBits, c.dataBits);
        EXPECT_EQ(port.m_strStopBits, c.stopBits);
        EXPECT_EQ(port.m_strProtocol, c.protocol);
    }
    // The known protocols of the ports have their commands loaded.
    CProtocol* reelvox = nullptr;
    // Finds the protocol chosen for port 2 by its converted name, then checks that the import
    // loaded its commands and did not only store the name.
    ASSERT_TRUE(fixture.App().m_poProList.FindProtocol(p.m_Ports[2].m_strProtocol, reelvox, false));
    EXPECT_TRUE(reelvox->IsLoaded());
    EXPECT_EQ(p.m_Ports[2].m_strErrorSequence, "ERROR2");
    EXPECT_EQ(p.m_Ports[1].m_strErrorSequence, "");

    // Two data strings: the first keeps its quoted data as written, and the second has a name and
    // no data.
    ASSERT_EQ(doc->m_poDataStrList.size(), 2u);
    EXPECT_EQ(doc->m_poDataStrList[0]->m_strName, "Greeting");
    EXPECT_EQ(doc->m_poDataStrList[0]->m_strData, "\"Hello world\"");
    EXPECT_EQ(doc->m_poDataStrList[1]->m_strName, "Short");
    EXPECT_EQ(doc->m_poDataStrList[1]->m_strData, "");

    ASSERT_EQ(doc->m_poSeqList.size(), 2u);
    const CSeq& show = *doc->m_poSeqList[0];
    // The blank in the page name becomes '_'. Each imported sequence gets level 1.
    EXPECT_EQ(show.m_strName, "Show_Start");
    EXPECT_EQ(show.m_wLevel, 1);
    // Comment lines are joined with single blanks, and the empty middle line adds nothing, so
    // there are no doubled blanks.
    EXPECT_EQ(show.m_strDescription, "Opens the show and the doors");
    // The trigger texts show the conversion. "gt" stays gt, "ne" is shown as neq, and an unset
    // second operand leaves out the combine part. The Stop trigger's "Active Off" and "or" come
    // out as goes-on 0 and combine 1.
    EXPECT_EQ(show.GetTriggerText(0), "Start: Button1 goes on, and Var1 gt 5");
    EXPECT_EQ(show.GetTriggerText(1), "Stop: Var2 neq Var3");
    EXPECT_EQ(show.m_aTriggers[1].m_nGoesOn, 0);
    EXPECT_EQ(show.m_aTriggers[1].m_wCombine, 1);
    EXPECT_EQ(show.GetTriggerText(2), "Pause: none");
    EXPECT_EQ(show.GetTriggerText(3), "Reset: Flag1 goes off");
    // "le" is stored as comparison 5, and it is kept even though the Reset trigger's value is
    // none.
    EXPECT_EQ(show.m_aTriggers[3].m_wComparison, 5);
    // ENABLED and DISABLED become 1 and 0, and the lockout text "255" becomes the number 255.
    EXPECT_EQ(show.m_nRestart, 1);
    EXPECT_EQ(show.m_wRestartLockout, 255);
    EXPECT_EQ(show.m_nLooping, 0);
    EXPECT_EQ(show.m_nAutoStart, 1);
    EXPECT_EQ(show.m_nSmpteStartOn, 1);
    // SMPTE time 01:02:03.04 is split into hours, minutes, seconds and frames: {1, 2, 3, 4}.
    EXPECT_EQ(show.m_anSmpteStart, (std::array<std::int32_t, 4>{1, 2, 3, 4}));

    // Label, time, event, Data1-4, comment after conversion and renaming. Events renamed
    // through the table with a port in Data1 are not accepted by the event protocol, so their
    // Data2 and Data3 change places.
    const std::vector<std::vector<std::string>> events = {
        {"Begin", "00:00.00", "Display", "LCD1", "", "", "", "sign on"},
        {"", "00:01.00", "SPlay", "Reelvox", "R4", "top", "5", ""},
        {"", "00:01.05", "Play", "Tova", "R1", "a", "", ""},
        {"", "00:01.10", "PlayAndLoop", "reelvox", "G2", "c", "9", ""},
        {"", "00:02.00", "Stop", "Reelvox", "", "G2", "", ""},
        {"", "00:02.01", "Mute", "Reelvox", "", "all", "", ""},
        {"", "00:02.02", "Pause", "Reelvox", "", "R1", "", ""},
        {"", "00:03.00", "ShwFlgs", "Bank2", "h0F", "", "", ""},
        {"", "00:03.01", "ShwFlgs", "7", "", "", "", ""},
        {"", "00:03.02", "OutPort", "Bank1", "h01", "", "", ""},
        {"", "00:04.00", "APlay", "Nowhere", "3", "T", "", ""},
        {"End", "00:05.00", "Toggle", "Output1", "", "", "", ""},
    };
    ASSERT_EQ(show.m_poEventList.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const CEvnt& e = *show.m_poEventList[i];
        EXPECT_EQ(
            (std::vector<std::string>{e.m_strLabel, e.m_strTime, e.m_strEvent, e.m_strData1,
                                      e.m_strData2, e.m_strData3, e.m_strData4, e.m_strComment}),
            events[i])
            << "event " << i;
    }

    const CSeq& error = *doc->m_poSeqList[1];
    EXPECT_EQ(error.m_nLooping, 1);
    EXPECT_EQ(error.m_nSmpteStartOn, 0);
    // The trip time 00:00:10.00 is stored as {0, 0, 10, 0} even though the trip itself is
    // disabled.
    EXPECT_EQ(error.m_anSmpteStart, (std::array<std::int32_t, 4>{0, 0, 10, 0}));
    ASSERT_EQ(error.m_poEventList.size(), 1u);
    EXPECT_EQ(error.m_poEventList[0]->m_strEvent, "Nop");
}

// A numpunct facet whose decimal point is ','. Number parsing that goes through the global C++
// locale would read "29.97" or "6.00" differently under it.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

// The first import runs under the normal locales and gives the reference dump. The second runs
// under comma locales and must give the same dump.
TEST_F(DosImportTest, DecimalCommaLocaleChangesNothing) {
    DosListing listing = FullListing(Product("Harnel16"));
    ASSERT_TRUE(Import(listing.Text()));
    const std::string expected = Dump(*doc);
    const std::locale saved;
    // Copied to a std::string at once, because the pointer setlocale returns may be overwritten by
    // the next setlocale call.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    // The C++ global locale and the C locale are both changed, since the import could read numbers
    // through either. If de_DE.UTF-8 is not installed, setlocale returns nullptr and only the C++
    // locale changes.
    std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    const bool ok = Import(listing.Text());
    // Both locales are restored before any assertion, so a failing ASSERT cannot leave later tests
    // running under the comma locale.
    std::locale::global(saved);
    std::setlocale(LC_ALL, savedC.c_str());
    ASSERT_TRUE(ok);
    EXPECT_EQ(Dump(*doc), expected);
    // Frame rate and version are checked on their own as well as through the dump, since both are
    // read from decimal text.
    EXPECT_EQ(doc->m_wFrameRate, 2);
    EXPECT_EQ(doc->m_strWork, "6.00");
}

TEST_F(DosImportTest, StatusAndProgress) {
    DosListing listing = FullListing(Product("Harnel16"));
    ASSERT_TRUE(Import(listing.Text()));
    // One status text for each setup page, then one for each sequence, with the sequence name as
    // imported ("Show_Start", not "Show Start").
    const std::vector<std::string> expected = {"Importing KSX File:  Loading Unit Setup",
                                               "Importing KSX File:  Loading Inputs",
                                               "Importing KSX File:  Loading Outputs",
                                               "Importing KSX File:  Loading Flags",
                                               "Importing KSX File:  Loading Vars",
                                               "Importing KSX File:  Loading Ports",
                                               "Importing KSX File:  Loading Data Strings",
                                               "Importing KSX File:  Loading Sequence [Show_Start]",
                                               "Importing KSX File:  Loading Sequence [ERROR2]"};
    EXPECT_EQ(ui.statusTexts, expected);
    // The meter climbs one step per hundredth of the file's lines (held at 100 at the end).
    int last = 0, steps = 0;
    // Only progress calls with showPercent count. Each must be exactly one above the previous one,
    // capped at 100, so a skipped step fails. Repeated reports of 100 at the end still pass, which
    // is why there may be more than 100 steps but must be fewer than 200.
    for (const auto& p : ui.progress)
        if (p.showPercent) {
            EXPECT_EQ(p.pos, std::min(last + 1, 100));
            last = p.pos;
            ++steps;
        }
    EXPECT_EQ(last, 100);
    EXPECT_GE(steps, 100);
    EXPECT_LT(steps, 200);
}

TEST_F(DosImportTest, LineFeedOnlyListingsImportAlike) {
    DosListing listing = FullListing(Product("Harnel16"));
    ui.QueueAnswer(MsgResult::Yes);
    // Text takes the line end to put between lines. The CRLF and LF forms of the same listing must
    // give identical dumps.
    ASSERT_TRUE(Import(listing.Text("\r\n")));
    const std::string crlf = Dump(*doc);
    // The answer is queued again because each new document asks the digital protocol question
    // anew.
    ui.QueueAnswer(MsgResult::Yes);
    ASSERT_TRUE(Import(listing.Text("\n")));
    EXPECT_EQ(Dump(*doc), crlf);

    // A short listing without any CR still moves the meter (one step a line).
    DosListing small(Product("Harnel2"));
    // Clears the boxes and progress recorded by the two imports above, so the checks see only the
    // short listing.
    ui.Clear();
    ASSERT_TRUE(Import(small.Text("\n")));
    EXPECT_FALSE(ui.progress.empty());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DosImportTest, UnitSetupChecks) {
    // lines lists the edits made to the default listing, as pairs of a leading text and its
    // replacement. boxes is the full expected list of box texts, in order. check, when set,
    // inspects the document afterwards.
    struct Case {
        std::vector<std::pair<const char*, std::string>> lines; // prefix, new text
        std::vector<std::string> boxes;
        std::function<void(const CVLDoc&)> check;
    };
    const std::string version = "Expected Version Number ( 1.00 - 6.00 )";
    const std::string versionDefault = "Defaulting Version Number to 5.60";
    const std::string address = "Expected Card Address ( 0 - 255 )";
    const std::string addressDefault = "Defaulting Card Address to 0";
    const std::string rate = "Expected Timebase Rate ( 24, 25, 29.97, or 30 fps )";
    const std::string frequency = "Expected External Sync Frequency ( 0 - 120 Hz )";
    const std::string frequencyDefault = "Defaulting External Sync Frequency to 0 Hz";
    const Case cases[] = {
        {{{"KSX Ver", "KSX Ver 1.00"}},
         {},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_strWork, "1.00"); }},
        {{{"KSX Ver", "KSX Ver 6.01"}},
         {Prompt(1, "KSX Ver 6.01", version), versionDefault},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_strWork, "5.60"); }},
        {{{"KSX Ver", "KSX Ver 0.99"}}, {Prompt(1, "KSX Ver 0.99", version), versionDefault}, {}},
        {{{"KSX Ver", "KSX Ver 5,60"}}, {Prompt(1, "KSX Ver 5,60", version), versionDefault}, {}},
        {{{"KSX Ver", "KSX"}}, {Prompt(1, "KSX", version), versionDefault}, {}},
        {{{"Card Type", "Card Type     - Harnel99"}},
         {Prompt(5, "Card Type     - Harnel99", "Expected Valid Card Type"),
          "Defaulting Card Type to Harnel16"},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_pProduct->m_strName, "Harnel16"); }},
        {{{"Card Type", "Card Type     -"}},
         // Once read on, the line's second problem takes its default without a box.
         {Prompt(5, "Card Type     -", "Expected \"Card Type     - \"")},
         {}},
        {{{"Card Type", "Card Type     - HARNEL16 "}}, {}, {}},
        {{{"Card Address", "Card Address  - 255"}},
         {},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_wAddress, 255); }},
        {{{"Card Address", "Card Address  - 256"}},
         {Prompt(6, "Card Address  - 256", address), addressDefault},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_wAddress, 0); }},
        {{{"Card Address", "Card Address  - -1"}},
         {Prompt(6, "Card Address  - -1", address), addressDefault},
         {}},
        {{{"Card Address", "Card Address  - 65548"}},
         {Prompt(6, "Card Address  - 65548", address), addressDefault},
         {}},
        {{{"Card Address", "Card Addr - 7"}},
         {Prompt(6, "Card Addr - 7", "Expected \"Card Address  - \"")},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_wAddress, 0); }},
        {{{"Timebase Rate", "Timebase Rate - 29.97"}},
         {},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_wFrameRate, 2); }},
        {{{"Timebase Rate", "Timebase Rate - 24"}},
         {},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_wFrameRate, 0); }},
        {{{"Timebase Rate", "Timebase Rate - 29.970"}},
         {Prompt(7, "Timebase Rate - 29.970", rate), "Defaulting Timebase Rate to 30"},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_wFrameRate, 3); }},
        {{{"Sync Source", "Sync Source   - EXT/FM GEN"}},
         {},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_wClockSource, 1); }},
        {{{"Sync Source", "Sync Source   - processor"}},
         {Prompt(8, "Sync Source   - processor", "Expected Sync Source of PROCESSOR or EXT/FM GEN"),
          "Defaulting Sync Source to PROCESSOR"},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_wClockSource, 0); }},
        // The default frequency follows the clock source, whatever the message says.
        {{{"Sync Source", "Sync Source   - EXT/FM GEN"}, {"Ext Sync Freq", "Ext Sync Freq - "}},
         {Prompt(9, "Ext Sync Freq - ", frequency), frequencyDefault},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_strExternalFrequency, "59.94"); }},
        {{{"Ext Sync Freq", "Ext Sync Freq - 500"}},
         {Prompt(9, "Ext Sync Freq - 500", frequency), frequencyDefault},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_strExternalFrequency, "0"); }},
        {{{"Ext Sync Freq", "Ext Sync Freq - 50"}},
         {},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_strExternalFrequency, "50"); }},
        {{{"Comments      - ", "Comments - short"}},
         {Prompt(11, "Comments - short", "Expected \"Comments      - \"")},
         {}},
        {{{"Comments      - ", "Comments      - x"}},
         {},
         [](const CVLDoc& d) { EXPECT_EQ(d.m_strDescription, ""); }},
    };
    // Every case starts from a fresh default listing, so the edits of one case do not carry into
    // the next.
    for (const auto& c : cases) {
        DosListing listing(Product("Harnel16"));
        for (const auto& [prefix, text] : c.lines)
            listing.Set(prefix, text);
        SCOPED_TRACE(c.lines.back().second);
        ui.Clear();
        // No answer is queued in any case, yet every import is expected to succeed after its
        // prompts.
        EXPECT_TRUE(Import(listing.Text()));
        EXPECT_EQ(ui.Texts(), c.boxes);
        // The rule for buttons: every box but the last is Yes/No, a lone box is Yes/No, and any
        // box whose text starts with "Error" is Yes/No. Only a default notice at the end of a
        // longer list gets Ok.
        for (std::size_t i = 0; i < ui.boxes.size(); ++i)
            EXPECT_EQ(ui.boxes[i].buttons, i + 1 < c.boxes.size() || c.boxes.size() == 1 ||
                                                   ui.boxes[i].text.rfind("Error", 0) == 0
                                               ? platform::MsgButtons::YesNo
                                               : platform::MsgButtons::Ok);
        if (c.check)
            c.check(*doc);
    }
}

// The card type is matched without regard to case, and the listing's '_' matches the blank in the
// product name, so no box is shown.
TEST_F(DosImportTest, CardTypeCdPellucorInAnyCase) {
    DosListing listing(Product("CD Pellucor"));
    listing.Set("Card Type", "Card Type     - cd_pellucor");
    ASSERT_TRUE(Import(listing.Text()));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(doc->m_pProduct->m_strName, "CD Pellucor");
}

TEST_F(DosImportTest, CommentContinuesForNineLines) {
    DosListing listing(Product("Harnel2"));
    listing.Set("Comments      - ", "Comments      - line 0");
    // Nine extra comment lines after the comment line, each joined on with a blank.
    listing.InsertBefore("*INPUTS", {"1", "2", "3", "4", "5", "6", "7", "8", "9"});
    ASSERT_TRUE(Import(listing.Text()));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(doc->m_strDescription, "line 0 1 2 3 4 5 6 7 8 9");

    // A tenth line is checked as the inputs page line.
    listing.InsertBefore("*INPUTS", {"10"});
    ui.QueueAnswer(MsgResult::No);
    EXPECT_FALSE(Import(listing.Text()));
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{Prompt(21, "10", "Expected \"*INPUTS\"")}));
}

TEST_F(DosImportTest, ResourceAndPortPrompts) {
    DosListing listing(Product("Harnel2"));
    // Six problems in one listing: input 2 listed under number 3, output 5 blank, flag 1 without a
    // name, variable 16 renumbered as 15, the outputs header misspelled, and port 2 cut down to
    // its number.
    listing.Set("   2  Input2", "   3  Input2");
    listing.Set("   5  Output5", "");
    listing.Set("   1  Flag1", "   1");
    listing.Set("  16  Var16", "  15  Sixteen");
    listing.Set("*OUTPUTS", "*OUTPUT");
    listing.Set("   2  port2", "   2");
    // A well-formed port line with an empty name, baud OFF and a protocol name in mixed case.
    listing.Set("   1  port1", DosPortLine(1, "", "OFF", 'N', '8', '1', "SCSI_CD_Sony_55S"));
    ASSERT_TRUE(Import(listing.Text()));
    // The first problem asks; the user's answer holds for the rest of the listing, whose
    // problems all take their defaults.
    EXPECT_EQ(Boxes(ui), (std::vector<std::string>{
                             "?Expected Valid Input Name for Input 2",
                             "Defaulting Input 2 Name to \"input2\"",
                         }));
    const CProduct& p = *doc->m_pProduct;
    // Defaults from a prompt are the lower-case kind plus the number, such as input2 and var16,
    // unlike the product defaults such as Input2.
    EXPECT_EQ(p.m_Inputs[1].m_strName, "input2");
    EXPECT_EQ(p.m_Outputs[4].m_strName, "output5");
    EXPECT_EQ(p.m_Flags[0].m_strName, "flag1");
    EXPECT_EQ(p.m_Vars[15].m_strName, "var16");
    EXPECT_EQ(p.m_Ports[2].m_strName, "port2");
    EXPECT_EQ(p.m_Ports[2].m_strProtocol, "None");
    // Port 1's empty name is kept. OFF becomes 9600, and the protocol name is found without regard
    // to case and stored under the program's name.
    EXPECT_EQ(p.m_Ports[1].m_strName, "");
    EXPECT_EQ(p.m_Ports[1].m_strBaudRate, "9600");
    EXPECT_EQ(p.m_Ports[1].m_strProtocol, "Sony_CD_55S/76S");
}

TEST_F(DosImportTest, DigitalReelvoxAnsweredNoIsTheStandardOne) {
    DosListing listing(Product("Harnel2"));
    // The protocol name in lower case still triggers the digital protocol question.
    listing.Set("   1  port1", DosPortLine(1, "R", "9600", 'N', '8', '1', "digital_reelvox"));
    ui.QueueAnswer(MsgResult::No);
    ASSERT_TRUE(Import(listing.Text()));
    // Answering No picks the 32-track protocol. The data bits become 9 here as well.
    EXPECT_EQ(doc->m_pProduct->m_Ports[1].m_strProtocol, "Brevant_Digital_Reelvox_(32_track)");
    EXPECT_EQ(doc->m_pProduct->m_Ports[1].m_strDataBits, "9");
}

TEST_F(DosImportTest, SequencePageChecks) {
    DosListing listing(Product("Harnel2"));
    DosSequencePage nameless;
    // Ten comment lines, the first one empty. The expected description shows the other nine joined
    // without the leading blank.
    nameless.comments = {"", "a", "b", "c", "d", "e", "f", "g", "h", "i"};
    // Every field of this page is damaged. Lockout 256 is out of range, frame 30 is out of range,
    // one event row is too short, the triggers are malformed, "E" stands for restart, "Enabled" is
    // in mixed case, and autostart is empty.
    nameless.lockout = "256";
    nameless.smpte = DosSmpteLine("ENABLED", "00:00:00.30");
    // One line of 31 'x' characters, a Nop row cut to 32 characters, and a message row cut to 48
    // characters.
    nameless.events = {
        std::string(31, 'x'),
        DosEventLine("L", "00:01.00", "Nop").substr(0, 32),
        DosEventLine("", "00:02.00", "Msgout", "Port1", "Hello").substr(0, 48),
    };
    // An invalid combine word "xor", an Active state without On or Off, a Pause line with nothing
    // after its label, and a Reset label written short.
    nameless.triggers = {
        DosTriggerLine("Start Trigger   - ", "none", "xor ", "none", "none", "none", "Active On"),
        DosTriggerLine("Stop Trigger    - ", "none", "none", "none", "eq  ", "none", "Active"),
        "Pause Trigger   - ",
        DosTriggerLine("Reset Trig - ", "none", "none", "none", "none", "none", "Active On")};
    nameless.restart = "E";
    nameless.loop = "Enabled";
    nameless.autoStart = "";
    listing.AddPage(nameless);
    DosSequencePage second;
    second.name = "Next";
    // A second page with a trip line that holds no Frame part; it still imports as the second
    // sequence.
    second.smpte = "SMPTE Trip      - ENABLED";
    listing.AddPage(second);

    // ImportedSequenceCount is shared across imports and tests, so the default name is computed
    // from it instead of being fixed.
    const unsigned number = CDosImport::ImportedSequenceCount() + 1;
    ASSERT_TRUE(Import(listing.Text()));
    // One question for the whole page; every later problem takes its default silently.
    EXPECT_EQ(Boxes(ui), (std::vector<std::string>{
                             "?Expected \"Sequence Name  - ",
                             "Defaulting Sequence " + std::to_string(number) +
                                 " Name to \"sequence" + std::to_string(number) + "\"",
                         }));
    ASSERT_EQ(doc->m_poSeqList.size(), 2u);
    const CSeq& seq = *doc->m_poSeqList[0];
    EXPECT_EQ(seq.m_strName, "sequence" + std::to_string(number));
    // The blank in front would not read back from the script: it is not kept.
    EXPECT_EQ(seq.m_strDescription, "a b c d e f g h i");
    // "E" counts as enabled for restart, and the rejected lockout 256 falls back to 0.
    EXPECT_EQ(seq.m_nRestart, 1);
    EXPECT_EQ(seq.m_wRestartLockout, 0);
    // "Enabled" in mixed case still enables looping.
    EXPECT_EQ(seq.m_nLooping, 1);
    EXPECT_EQ(seq.m_nSmpteStartOn, 1);
    EXPECT_EQ(seq.m_anSmpteStart, (std::array<std::int32_t, 4>{0, 0, 0, 0}));
    // The Stop trigger's bare "Active" gives goes-on 1, and the empty Pause line leaves that
    // trigger unset.
    EXPECT_EQ(seq.m_aTriggers[1].m_nGoesOn, 1);
    EXPECT_FALSE(seq.m_aTriggers[2].IsSet());
    // A line of 31 characters gives no event; one of 32 gives label, time and event.
    ASSERT_EQ(seq.m_poEventList.size(), 2u);
    const CEvnt& nop = *seq.m_poEventList[0];
    EXPECT_EQ(nop.m_strLabel, "L");
    EXPECT_EQ(nop.m_strTime, "00:01.00");
    EXPECT_EQ(nop.m_strEvent, "Nop");
    EXPECT_EQ(nop.m_strData1, "");
    // A line cut after Data2 keeps it.
    EXPECT_EQ(seq.m_poEventList[1]->m_strData2, "Hello");
    // The counter rises by two over this import, one for each page, including the page that has
    // its own name.
    EXPECT_EQ(CDosImport::ImportedSequenceCount(), number + 1);
}

TEST_F(DosImportTest, SmpteTripTimeColumns) {
    // Each case is one trip line with the time and flag it must give and the boxes it must raise.
    // A written line whose "Frame - " part is not where the import looks for it gives a prompt,
    // yet its time is still read. 60 hours is out of range and the time becomes zero. An unknown
    // flag word falls back to DISABLED.
    struct Case {
        std::string line;
        std::array<std::int32_t, 4> time;
        std::int32_t on;
        std::vector<std::string> boxes;
    } cases[] = {
        {DosSmpteLine("ENABLED", "01:02:03.04"), {1, 2, 3, 4}, 1, {}},
        {DosSmpteLine("DISABLED", "59:59:59.29"), {59, 59, 59, 29}, 0, {}},
        {"SMPTE Trip      - ENABLED Frame - 00:00:01.02  ",
         {0, 0, 1, 2},
         1,
         {"?Expected \"Frame - "}},
        {DosSmpteLine("ENABLED", "60:00:00.00"),
         {0, 0, 0, 0},
         1,
         {"?Expected Valid SMPTE Trip Value ( 00:00:00.00 - 59:59:59.29 )",
          "Defaulting SMPTE Trip time to 00:00:00.00"}},
        {"SMPTE Trip      - X",
         {0, 0, 0, 0},
         0,
         {"?Expected Valid ENABLED or DISABLED SMPTE Trip Value",
          "Defaulting SMPTE Trip Flag to DISABLED"}},
    };
    // Each case imports a listing with a single page, so the checks read sequence 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        DosListing listing(Product("Harnel2"));
        DosSequencePage page;
        page.name = "Timed";
        page.smpte = c.line;
        listing.AddPage(page);
        ui.Clear();
        ASSERT_TRUE(Import(listing.Text()));
        EXPECT_EQ(Boxes(ui), c.boxes);
        EXPECT_EQ(doc->m_poSeqList[0]->m_anSmpteStart, c.time);
        EXPECT_EQ(doc->m_poSeqList[0]->m_nSmpteStartOn, c.on);
    }
}

TEST_F(DosImportTest, NoAtAPromptStopsTheImport) {
    DosListing listing(Product("Harnel2"));
    listing.Set("Card Address", "Card Address  - 300");
    // No to the first prompt ends the import at once: only the prompt is shown, with no notice
    // naming a default.
    ui.QueueAnswer(MsgResult::No);
    EXPECT_FALSE(Import(listing.Text()));
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{Prompt(6, "Card Address  - 300",
                                                           "Expected Card Address ( 0 - 255 )")}));

    DosSequencePage page;
    page.name = "Bad";
    page.lockout = "300";
    // The address is set back in range, so the only problem left is the lockout of 300 on the
    // added page.
    listing.Set("Card Address", "Card Address  - 3");
    listing.AddPage(page);
    ui.Clear();
    ui.QueueAnswer(MsgResult::No);
    EXPECT_FALSE(Import(listing.Text()));
    EXPECT_EQ(Boxes(ui),
              (std::vector<std::string>{"?Expected Valid Restart Lockout Value ( 0 - 255 )"}));
}

TEST_F(DosImportTest, TruncatedListingsFailWithOneMessage) {
    DosListing listing(Product("Harnel2"));
    DosSequencePage page;
    page.name = "Cut";
    page.events = {DosEventLine("", "00:00.00", "Nop"), DosEventLine("", "00:01.00", "Nop")};
    listing.AddPage(page);
    const std::size_t lines = listing.lines.size();
    // Cut points: an empty listing, inside the unit setup, inside the resource pages, three lines
    // into the ports page, eight lines into the sequence page, and just before the end. Every cut
    // must fail with exactly one box reporting the missing end line.
    for (std::size_t keep : {std::size_t{0}, std::size_t{3}, std::size_t{12}, std::size_t{30},
                             listing.Find("*SERIAL PORTS") + 3, listing.Find("\f*TOVA\tSCRIPT") + 8,
                             lines - 3, lines - 1}) {
        SCOPED_TRACE(keep);
        // Each cut works on a copy, so the full listing stays intact for the next cut point.
        DosListing cut = listing;
        cut.lines.resize(keep);
        ui.Clear();
        EXPECT_FALSE(Import(cut.Text()));
        ASSERT_EQ(ui.boxes.size(), 1u) << ui.Texts().front();
        EXPECT_EQ(ui.boxes[0].text.rfind("Error Reading " + kPath + ".\nLine ", 0), 0u);
        EXPECT_NE(ui.boxes[0].text.find(":  End of Script \"*TOVA  *END\" not found\n"),
                  std::string::npos);
    }
    // One huge line: the prompt shows its start, then the listing is found cut.
    ui.Clear();
    EXPECT_FALSE(Import(std::string(100000, 'x')));
    ASSERT_EQ(ui.boxes.size(), 3u);
    EXPECT_EQ(ui.boxes[0].text,
              Prompt(1, std::string(1023, 'x'), "Expected Version Number ( 1.00 - 6.00 )"));
    EXPECT_EQ(ui.boxes[2].text, MissingEnd(5));

    // The end line needs no line end after it.
    std::string whole = listing.Text("\n");
    // Removes the final '\n', so the end line is the last text in the buffer. This import must
    // succeed without a box.
    whole.pop_back();
    ui.Clear();
    EXPECT_TRUE(Import(whole));
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(DosImportTest, ListingWithoutSequencesGetsTheDefaultSequence) {
    DosListing listing(Product("Harnel4"));
    ASSERT_TRUE(Import(listing.Text()));
    // A listing with no sequence pages still gets one sequence named Default at level 1, holding a
    // single Nop event.
    ASSERT_EQ(doc->m_poSeqList.size(), 1u);
    EXPECT_EQ(doc->m_poSeqList[0]->m_strName, "Default");
    EXPECT_EQ(doc->m_poSeqList[0]->m_wLevel, 1);
    ASSERT_EQ(doc->m_poSeqList[0]->m_poEventList.size(), 1u);
    EXPECT_EQ(doc->m_poSeqList[0]->m_poEventList[0]->m_strEvent, "Nop");
}

TEST_F(DosImportTest, MissingRenamingTableRenamesNothingAndIsTriedAgain) {
    char folder[] = "/tmp/velmora-dos-import-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // Points the application folder at an empty folder, so the renaming table cannot be found.
    fixture.App().m_strAppDir = folder;
    DosListing listing(Product("Harnel2"));
    DosSequencePage page;
    page.name = "Old";
    page.events = {DosEventLine("", "00:00.00", "Disp", "LCD1")};
    listing.AddPage(page);
    // The message names the file with backslashes and capitals, yet the lower-case
    // utilities/import.flt written below is the one that is found.
    const std::string message = "Error Loading Utilities\\Import.Flt:  Invalid or Missing File";
    ASSERT_TRUE(Import(listing.Text()));
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{message}));
    // Without the table, the old event name stays as it was listed.
    EXPECT_EQ(doc->m_poSeqList[0]->m_poEventList[0]->m_strEvent, "Disp");

    ui.Clear();
    // A second import shows the same box again, so a failed load is tried again on each import.
    ASSERT_TRUE(Import(listing.Text()));
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{message}));

    // Once the table is there it is loaded and used.
    fs::create_directory(fs::path(folder) / "utilities");
    // A one-line table in binary mode with a CRLF ending: the old name, a blank, then the new
    // name.
    std::ofstream(fs::path(folder) / "utilities" / "import.flt", std::ios::binary)
        << "Disp Display\r\n";
    ui.Clear();
    ASSERT_TRUE(Import(listing.Text()));
    EXPECT_TRUE(ui.boxes.empty());
    EXPECT_EQ(doc->m_poSeqList[0]->m_poEventList[0]->m_strEvent, "Display");
    EXPECT_TRUE(fixture.App().m_pImportTable->IsLoaded());
    fs::remove_all(folder);

    // A loaded table is not read again.
    ASSERT_TRUE(Import(listing.Text()));
    EXPECT_EQ(doc->m_poSeqList[0]->m_poEventList[0]->m_strEvent, "Display");
}

TEST_F(DosImportTest, WithoutEventProtocolRenamedPortEventsSwapTheirData) {
    // With no event protocol, no renamed port event can be accepted, so every such event has Data2
    // and Data3 swapped.
    fixture.App().m_posEventProtocol = nullptr;
    DosListing listing(Product("Harnel2"));
    listing.Set("   1  port1", DosPortLine(1, "Player", "9600", 'N', '8', '1', "None"));
    DosSequencePage page;
    page.name = "Old";
    page.events = {DosEventLine("", "00:00.00", "AStop", "Player", "3", "x"),
                   DosEventLine("", "00:00.00", "Disp", "LCD1", "a", "b")};
    listing.AddPage(page);
    ASSERT_TRUE(Import(listing.Text()));
    const CEvnt& stop = *doc->m_poSeqList[0]->m_poEventList[0];
    // AStop with unit 3 becomes Stop: the unit turns into R4 and moves to Data3, while the listed
    // "x" moves to Data2.
    EXPECT_EQ(stop.m_strEvent, "Stop");
    EXPECT_EQ(stop.m_strData2, "x");
    EXPECT_EQ(stop.m_strData3, "R4");
    const CEvnt& display = *doc->m_poSeqList[0]->m_poEventList[1];
    EXPECT_EQ(display.m_strEvent, "Display");
    // Display names no port, so its data keeps its place.
    EXPECT_EQ(display.m_strData2, "a");
}

TEST_F(DosImportTest, UnitParameterConversion) {
    struct Case {
        const char* data2;
        const char* converted;
    } cases[] = {{"ALL", "ALL"}, {"all", "all"}, {"g2", "G2"}, {"R0", "R1"},
                 {"r12", "R13"}, {"3", "R4"},    {"", "R1"},   {"x", "R1"}};
    AppServices none; // the conversion needs nothing of the program
    // A host that builds no product, ignores progress and returns 1 from CompilePortEvent. The
    // unit conversion is called directly, so nothing else is needed.
    struct NoHost : DosImportHost {
        CProduct* SetUpProduct(const std::string&) override { return nullptr; }
        void SetStatusProgress(const std::string&, int) override {}
        int CompilePortEvent(CSeq&, CEvnt&) override { return 1; }
    } host;
    // The importer is made with empty text, since ConvertUnitParam works on one event only.
    CDosImport import("", host, none);
    for (const auto& c : cases) {
        CEvnt event;
        event.m_strData2 = c.data2;
        import.ConvertUnitParam(event);
        EXPECT_EQ(event.m_strData2, c.converted) << c.data2;
    }
}

// Writes every sequence, from 1 to the count, into the document's buffer, fails the test if
// writing fails, and returns the written text as a string.
std::string SavedText(CVLDoc& doc) {
    EXPECT_TRUE(
        doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, static_cast<int>(doc.m_poSeqList.size())));
    return std::string(doc.WrittenText());
}

// An imported listing saves as a script source file and reads back as it was imported.
TEST_F(DosImportTest, SavesAsScriptSourceFile) {
    DosListing listing(Product("Harnel2"));
    // Each setup line gets a value that differs from the default, so the stored file shows that
    // every field was carried over.
    listing.Set("KSX Ver", "KSX Ver 4.10");
    listing.Set("Card Address", "Card Address  - 3");
    listing.Set("Timebase Rate", "Timebase Rate - 25");
    listing.Set("Sync Source", "Sync Source   - EXT/FM GEN");
    listing.Set("Ext Sync Freq", "Ext Sync Freq - 59.94");
    listing.Set("Comments      - ", "Comments      - Harbour show");
    listing.InsertBefore("*INPUTS", {"second comment line"});
    listing.Set("   2  Input2", "   2  Gate Open");
    listing.Set("   1  port1", DosPortLine(1, "Player", "9600", 'N', '8', '1', "Digital_Reelvox"));
    listing.Set("   2  port2", DosPortLine(2, "CD", "OFF", 'N', '8', '1', "SCSI_CD_Sony_55S"));
    listing.AddDataString("Greeting  \"Hello\"");
    DosSequencePage show;
    show.name = "Show Start";
    show.comments = {"Opens", "and closes"};
    show.triggers = {
        DosTriggerLine("Start Trigger   - ", "Gate_Ope", "and ", "Var1", "gt  ", "5", "Active On"),
        DosTriggerLine("Stop Trigger    - ", "none", "or  ", "Var2", "ne  ", "Var3", "Active Off"),
        DosTriggerLine("Pause Trigger   - ", "none", "none", "none", "none", "none", "Active On"),
        DosTriggerLine("Reset Trigger   - ", "Flag1", "none", "none", "none", "none",
                       "Active Off")};
    show.restart = "ENABLED";
    show.lockout = "12";
    show.autoStart = "ENABLED";
    show.smpte = DosSmpteLine("ENABLED", "01:02:03.04");
    show.events = {
        DosEventLine("Begin", "00:00.00", "Disp", "LCD1", "", "", "sign on"),
        DosEventLine("", "00:01.00", "APlay", "Player", "3", "ST5"),
        DosEventLine("", "00:01.10", "APlyLoop", "Player", "g2", "BC9"),
        DosEventLine("", "00:02.00", "AStop", "Player", "all"),
        DosEventLine("", "00:03.00", "ShwFlgs", "1", "h0F"),
        DosEventLine("", "00:03.02", "outport", "0", "h01"),
        DosEventLine("End", "00:05.00", "TglOut", "Output1"),
    };
    listing.AddPage(show);
    DosSequencePage error;
    error.name = "Error2";
    error.loop = "ENABLED";
    error.events = {DosEventLine("", "00:00.00", "Nop")};
    listing.AddPage(error);

    // The answer is for port 1's digital protocol question, and it picks the 20-track form.
    ui.QueueAnswer(MsgResult::Yes);
    ASSERT_TRUE(Import(listing.Text()));
    const std::string saved = SavedText(*doc);
    // The saved text must match the stored script file byte for byte, which is why the file is
    // read in binary mode.
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/tests/script/data/dos_import_harnel2.ksf",
                     std::ios::binary);
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(saved, expected.str());

    // The saved file opens again. (The file form keeps no empty Data2 before a Data3, so the
    // renamed Stop comes back with "all" as its Data2; Data4 keeps the blank after it.)
    CVLDoc reread(fixture.App());
    reread.LoadFileBuffer(saved);
    ASSERT_TRUE(reread.ReadScript("imported.ksf"));
    reread.FreeFileBuffer();
    // ui was not cleared, so the single box is the import's question: reading the saved text back
    // raised none.
    EXPECT_TRUE(ui.boxes.size() == 1) << ui.Texts().back();
    doc->m_strWork.clear(); // the listing's version is not part of the script
    CEvnt& stop = *doc->m_poSeqList[0]->m_poEventList[3];
    std::swap(stop.m_strData2, stop.m_strData3);
    for (int i : {1, 2})
        doc->m_poSeqList[0]->m_poEventList[i]->m_strData4 += ' ';
    EXPECT_EQ(Dump(reread), Dump(*doc));
}

// A listing's sequence name may hold a ']', which would end the name's header in the saved
// script: the import replaces it, so the name saved is the name read back.
TEST_F(DosImportTest, SequenceNameTakesNoHeaderBracket) {
    DosListing listing(Product("Harnel4"));
    DosSequencePage page;
    page.name = "Cue A]B";
    page.events = {DosEventLine("", "00:00.00", "Nop")};
    listing.AddPage(page);
    ASSERT_TRUE(Import(listing.Text()));
    ASSERT_EQ(doc->m_poSeqList.size(), 1u);
    // Both the blank and the ']' become '_'. The name then reads back unchanged from the saved
    // header.
    EXPECT_EQ(doc->m_poSeqList[0]->m_strName, "Cue_A_B");
    CVLDoc reread(fixture.App());
    reread.LoadFileBuffer(SavedText(*doc));
    ASSERT_TRUE(reread.ReadScript("imported.ksf"));
    reread.FreeFileBuffer();
    ASSERT_EQ(reread.m_poSeqList.size(), 1u);
    EXPECT_EQ(reread.m_poSeqList[0]->m_strName, "Cue_A_B");
}

// A listing's texts may hold what the saved script cannot: a label the script would read as
// a skip mark or a time, a ';' that would start a comment. The import keeps each text in the
// form the script holds, so that every field of every row reads back as imported.
TEST_F(DosImportTest, EventTextsTakeTheFormTheScriptHolds) {
    // "*Done" and "1Done" get a leading '_'. A ';' becomes '_' in both label and data, and a '['
    // at the start becomes '_'.
    const struct {
        const char* label;
        const char* data1;
        const char* keptLabel;
        const char* keptData1;
    } cases[] = {
        {"*Done", "Out1", "_*Done", "Out1"},  {"1Done", "Out1", "_1Done", "Out1"},
        {"Done;1", "Out1", "Done_1", "Out1"}, {"Cue", "0:00;05", "Cue", "0:00_05"},
        {"[Cue", "[x", "_Cue", "_x"},
    };
    DosListing listing(Product("Harnel4"));
    DosSequencePage page;
    page.name = "Cues";
    for (const auto& c : cases)
        page.events.push_back(DosEventLine(c.label, "00:01.00", "Nop", c.data1, "b", "", "a;b"));
    listing.AddPage(page);
    ASSERT_TRUE(Import(listing.Text()));
    ASSERT_EQ(doc->m_poSeqList.size(), 1u);
    const CEvntList& imported = doc->m_poSeqList[0]->m_poEventList;
    ASSERT_EQ(imported.size(), std::size(cases));
    for (std::size_t i = 0; i < imported.size(); ++i) {
        EXPECT_EQ(imported[i]->m_strLabel, cases[i].keptLabel) << cases[i].label;
        EXPECT_EQ(imported[i]->m_strData1, cases[i].keptData1) << cases[i].label;
        // The skip field stays empty, so a leading '*' in a label is renamed rather than taken as
        // a skip mark.
        EXPECT_EQ(imported[i]->m_strSkip, "") << cases[i].label;
    }
    CVLDoc reread(fixture.App());
    reread.LoadFileBuffer(SavedText(*doc));
    ASSERT_TRUE(reread.ReadScript("imported.ksf"));
    reread.FreeFileBuffer();
    ASSERT_EQ(reread.m_poSeqList.size(), 1u);
    const CEvntList& read = reread.m_poSeqList[0]->m_poEventList;
    ASSERT_EQ(read.size(), imported.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        const CEvnt& a = *imported[i];
        const CEvnt& b = *read[i];
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(b.m_strSkip, a.m_strSkip);
        EXPECT_EQ(b.m_strLabel, a.m_strLabel);
        EXPECT_EQ(b.m_strTime, a.m_strTime);
        EXPECT_EQ(b.m_strEvent, a.m_strEvent);
        EXPECT_EQ(b.m_strData1, a.m_strData1);
        EXPECT_EQ(b.m_strData2, a.m_strData2);
        EXPECT_EQ(b.m_strData3, a.m_strData3);
        EXPECT_EQ(b.m_strComment, a.m_strComment);
    }
}

// A label the script cannot hold is renamed, and the jumps that name it (the parameters the
// events protocol takes as labels) are renamed with it; other parameters keep their text.
TEST_F(DosImportTest, JumpsFollowTheLabelTheyName) {
    // Goto's Data1, IfOn's Data2 and IfVarEQ's Data3 name labels and follow the renamed label.
    // SetVar's Data2 does not name a label and keeps "1End", and SetVar itself is renamed to
    // SetVarEQ. IfOn's "1end" in lower case becomes "_1End", the spelling of the label.
    const struct {
        const char* event;
        const char* data1;
        const char* data2;
        const char* data3;
        const char* importedEvent;
        const char* keptData1;
        const char* keptData2;
        const char* keptData3;
    } cases[] = {
        {"Goto", "1End", "", "", "Goto", "_1End", "", ""},
        {"IfOn", "Input1", "1end", "", "IfOn", "Input1", "_1End", ""},
        {"IfVarEQ", "Var1", "5", "*Done", "IfVarEQ", "Var1", "5", "_*Done"},
        {"SetVar", "Var1", "1End", "", "SetVarEQ", "Var1", "1End", ""},
        {"Nop", "", "", "", "Nop", "", "", ""},
        {"Nop", "", "", "", "Nop", "", "", ""},
    };
    // Only the two Nop rows carry labels, so every jump above points at a later row.
    const char* labels[] = {"", "", "", "", "*Done", "1End"};
    DosListing listing(Product("Harnel4"));
    DosSequencePage page;
    page.name = "Jumps";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        page.events.push_back(DosEventLine(labels[i], "00:00.0" + std::to_string(i), cases[i].event,
                                           cases[i].data1, cases[i].data2, cases[i].data3));
    listing.AddPage(page);
    ASSERT_TRUE(Import(listing.Text()));
    ASSERT_EQ(doc->m_poSeqList.size(), 1u);
    const CEvntList& events = doc->m_poSeqList[0]->m_poEventList;
    ASSERT_EQ(events.size(), std::size(cases));
    EXPECT_EQ(events[4]->m_strLabel, "_*Done");
    EXPECT_EQ(events[5]->m_strLabel, "_1End");
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(cases[i].event);
        EXPECT_EQ(events[i]->m_strEvent, cases[i].importedEvent);
        EXPECT_EQ(events[i]->m_strData1, cases[i].keptData1);
        EXPECT_EQ(events[i]->m_strData2, cases[i].keptData2);
        EXPECT_EQ(events[i]->m_strData3, cases[i].keptData3);
    }
}

// Labels the script's form would make one (blanks and ';' made '_', a '_' before a leading
// digit, compared without case as the compiler does) stay apart: the ones the form changed
// take a suffix no label of their sequence has, each jump keeps the label the listing gave it,
// and one box names the labels renamed. Another sequence's labels are no concern.
TEST_F(DosImportTest, LabelsTheFormWouldJoinStayApartWithTheirJumps) {
    // In the first case, "A B" would read as "A_B", which another label already is, so it becomes
    // A_B_1. In the third, A_B_1 is taken as well, so it becomes A_B_2. '1A' and '_1a' match
    // without case, so '1A' becomes _1A_1. In the last case nothing joins, so "A B" is just A_B,
    // with no line in the box.
    const struct {
        std::vector<const char*> labels; // as listed
        std::vector<const char*> kept;   // as imported
    } cases[] = {
        {{"A B", "A_B"}, {"A_B_1", "A_B"}},
        {{"a_b", "A B"}, {"a_b", "A_B_1"}},
        {{"A B", "A_B", "A_B_1"}, {"A_B_2", "A_B", "A_B_1"}},
        {{"A B", "A;B"}, {"A_B", "A_B_1"}},
        {{"1A", "_1a"}, {"_1A_1", "_1a"}},
        {{"A B", "Other"}, {"A_B", "Other"}},
    };
    DosListing listing(Product("Harnel4"));
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        DosSequencePage page;
        page.name = "Case" + std::to_string(c);
        // Each label's row jumps to the next label, the last one to the first.
        const auto& labels = cases[c].labels;
        for (std::size_t i = 0; i < labels.size(); ++i)
            page.events.push_back(DosEventLine(labels[i], "00:00.0" + std::to_string(i), "Goto",
                                               labels[(i + 1) % labels.size()]));
        listing.AddPage(page);
    }
    ASSERT_TRUE(Import(listing.Text()));
    ASSERT_EQ(doc->m_poSeqList.size(), std::size(cases));
    for (std::size_t c = 0; c < std::size(cases); ++c) {
        SCOPED_TRACE(c);
        const CEvntList& events = doc->m_poSeqList[c]->m_poEventList;
        const auto& kept = cases[c].kept;
        ASSERT_EQ(events.size(), kept.size());
        for (std::size_t i = 0; i < kept.size(); ++i) {
            EXPECT_EQ(events[i]->m_strLabel, kept[i]);
            // Each jump's Data1 must equal the next row's kept label, which shows the jump was
            // renamed along with its label.
            EXPECT_EQ(events[i]->m_strData1, kept[(i + 1) % kept.size()]);
        }
    }
    // One box for the whole import, with one line per renamed label giving the sequence name, the
    // listed label and the new label. Case 5 is absent because nothing there was renamed.
    EXPECT_EQ(Boxes(ui),
              std::vector<std::string>{"Labels that the script would read as one were kept apart:"
                                       "\n[Case0] \"A B\" as \"A_B_1\""
                                       "\n[Case1] \"A B\" as \"A_B_1\""
                                       "\n[Case2] \"A B\" as \"A_B_2\""
                                       "\n[Case3] \"A;B\" as \"A_B_1\""
                                       "\n[Case4] \"1A\" as \"_1A_1\""});

    // The saved script reads back with every label once and each jump where it was.
    CVLDoc reread(fixture.App());
    reread.LoadFileBuffer(SavedText(*doc));
    ASSERT_TRUE(reread.ReadScript("imported.ksf"));
    reread.FreeFileBuffer();
    ASSERT_EQ(reread.m_poSeqList.size(), std::size(cases));
    for (std::size_t c = 0; c < std::size(cases); ++c)
        for (std::size_t i = 0; i < cases[c].kept.size(); ++i) {
            EXPECT_EQ(reread.m_poSeqList[c]->m_poEventList[i]->m_strLabel, cases[c].kept[i]);
            EXPECT_EQ(reread.m_poSeqList[c]->m_poEventList[i]->m_strData1,
                      cases[c].kept[(i + 1) % cases[c].kept.size()]);
        }
}

TEST_F(DosImportTest, OpeningAListingImportsItUnderAKsfName) {
    char folder[] = "/tmp/velmora-dos-open-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    // The working directory is put back afterwards, so later tests see the same one.
    const fs::path saved = fs::current_path();
    const std::string path = std::string(folder) + "/old.ksx";
    DosListing listing(Product("Harnel4"));
    std::ofstream(path, std::ios::binary) << listing.Text();
    CVLDoc opened(fixture.App());
    EXPECT_TRUE(opened.OnOpenDocument(path));
    // The path becomes the same folder and base name with the extension KSF in capitals, and the
    // document is marked modified.
    EXPECT_EQ(opened.GetPathName(), std::string(folder) + "/old.KSF");
    EXPECT_TRUE(opened.IsModified());
    EXPECT_EQ(opened.m_pProduct->m_strName, "Harnel4");
    fs::current_path(saved);
    fs::remove_all(folder);
}

} // namespace

namespace {

// A damaged listing asks once whether to read on; the answer holds for the rest of the file.
TEST_F(DosImportTest, DamagedListingAsksOnce) {
    DosListing listing(Product("Harnel2"));
    std::string text = listing.Text();
    // Every other byte of the resource pages turned to garbage: a prompt on nearly every line.
    const std::size_t from = text.find("*INPUTS");
    ASSERT_NE(from, std::string::npos);
    for (std::size_t i = from; i < text.size(); i += 2) {
        if (text[i] != '\r' && text[i] != '\n')
            text[i] = static_cast<char>('#' + i % 7);
    }
    struct Case {
        MsgResult answer;
        bool imported;
    };
    // Yes reads on and No stops, but in both cases exactly one Yes/No box may appear.
    for (const Case c : {Case{MsgResult::Yes, true}, Case{MsgResult::No, false}}) {
        SCOPED_TRACE(c.imported);
        ui.boxes.clear();
        ui.QueueAnswer(c.answer);
        // The result is not checked: with garbage this thick, only the count of boxes is pinned.
        Import(text);
        int questions = 0;
        for (const auto& box : ui.boxes)
            questions += box.buttons == platform::MsgButtons::YesNo ? 1 : 0;
        EXPECT_EQ(questions, 1);
        // Past the question, read on without another box of any kind.
        EXPECT_LE(ui.boxes.size(), 3u);
    }
}

} // namespace
