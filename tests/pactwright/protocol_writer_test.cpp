// The protocol file as Pactwright writes it, read back by Velmora's strict reader.
#include "pactwright/core/item_rows.h"
#include "pactwright/core/pactwright_doc.h"
#include "pactwright/core/protocol_writer.h"
#include "tests/pactwright/protocol_snapshot.h"
#include "tests/support/as_user.h"
#include "tests/support/scripted_ui.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using pactwright::CPactwrightDoc;
using pactwright_test::ApplyReadingRules;
using pactwright_test::Snapshot;

// Reads the bytes unchanged in binary mode, so the "\r\n" line ends the writer puts out are
// compared exactly.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets a fresh folder from mkdtemp that is removed with everything in it when the
// fixture is destroyed; ui records every message box text, so a test can check that a save showed
// none.
struct WriterTest : ::testing::Test {
    WriterTest() {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // literal; dir copies the result before tmpl goes out of scope.
        char tmpl[] = "/tmp/pactwright-writer-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~WriterTest() override { fs::remove_all(dir); }
    // Velmora's reading of a file.
    std::string StrictSnapshot(const fs::path& path) {
        // ReadDevice runs before LoadCommands. A failure is recorded with EXPECT rather than
        // ASSERT, so the snapshot of whatever was read is still returned and compared.
        CProtocol read;
        EXPECT_TRUE(read.ReadDevice(path.string())) << path;
        EXPECT_TRUE(read.LoadCommands()) << path;
        return Snapshot(read);
    }
    fs::path dir;
    testing_support::ScriptedUi ui;
};

TEST_F(WriterTest, ANewDocumentWritesItsKeysInOrder) {
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // A new document stamps its own date, so the expected text takes it from the document; every
    // other value is fixed.
    const std::string date = doc.Protocol().m_strDate;
    // Device keys are written capitalised in a fixed order with CRLF line ends and a blank line
    // after "[Device]", then the single default command MessageOut with its keys in lower case.
    EXPECT_EQ(pactwright::WriteProtocolText(doc.Protocol()),
              "[Device]\r\n\r\nVersion=Your Revision Number\r\nDate=" + date +
                  "\r\nDescription=Name of Protocol as it will appear in Velmora\r\n"
                  "Location=Local\r\nAuthor=Your Name\r\nMaker=Brand\r\n"
                  "Model=Specific Model Number\r\nSupported=5.00\r\n"
                  "Type=Video Switcher, for example\r\nInterface=Serial\r\nDataBits=8\r\n"
                  "StopBits=1\r\nParity=N\r\nBaudRate=9600\r\nProtocol=Custom\r\nBrevantType=\r\n"
                  "\r\n[MessageOut]\r\ndescription=Sends a Data or local String out a port\r\n"
                  "param1=port, \"A valid Port\"\r\n"
                  "param2=datastring|string, \"A valid Data or local String\"\r\n"
                  "message=@string(param2)\r\n");
}

// Each case edits a new document; written and read back strictly, it gives the model the
// reading rules make of it.
TEST_F(WriterTest, RoundTripsThroughTheStrictReader) {
    // 5000 characters, used by the long-value case for a device key, a message and a byte line.
    const std::string longValue(5000, 'x');
    struct Case {
        const char* name;
        std::function<void(CProtocol&)> edit;
    } cases[] = {
        {"new document", [](CProtocol&) {}},
        {"brackets in values",
         [](CProtocol& p) {
             // Brackets inside values, including a message that looks like "[x]=1", must come back
             // as values and not as a section or key.
             p.m_strDescription = "see [Phantom] here";
             p.m_poCmndList[0]->m_strDescription = "uses [brackets]";
             p.m_poCmndList[0]->m_strMessage = "[x]=1";
         }},
        {"very long values",
         [&](CProtocol& p) {
             p.m_strModel = longValue;
             p.m_poCmndList[0]->m_strMessage = longValue + "end";
             // Each count is set together with its array, so that the written lines match what was
             // filled in.
             p.m_poCmndList[0]->m_strBytes[0] = longValue;
             p.m_poCmndList[0]->m_nByteCount = 1;
             p.m_poCmndList[0]->m_strSupported = "after";
         }},
        {"ten parameters and twenty byte lines",
         [](CProtocol& p) {
             // Fills Param1 to Param10 and Byte1 to Byte20; for n=3 the parameter reads byte(0-3),
             // "P3" and the byte line reads h3.
             CCmnd& c = *p.m_poCmndList[0];
             for (int n = 0; n < 10; ++n)
                 c.m_Params[static_cast<std::size_t>(n)].m_strText =
                     "byte(0-" + std::to_string(n) + "), \"P" + std::to_string(n) + "\"";
             for (int n = 0; n < 20; ++n)
                 c.m_strBytes[static_cast<std::size_t>(n)] = "h" + std::to_string(n);
             c.m_nParamCount = 10;
             c.m_nByteCount = 20;
             c.m_strRetries = "3";
             c.m_strTimeout = "500";
             c.m_strMessageAck = "h06";
             c.m_strCompletionAck = "\"OK\"";
         }},
        {"categories and nested colons",
         [](CProtocol& p) {
             // Names with several colons, a trailing colon and a double colon. Each is added after
             // MessageOut as a new command with message h01.
             for (const char* name : {"Lamp:On:Off", "Cat:", "Lamp:Dim", "a::b"}) {
                 auto c = std::make_unique<CCmnd>(name);
                 c->m_strMessage = "h01";
                 p.m_poCmndList.push_back(std::move(c));
             }
         }},
        {"pasted multi-line text",
         [](CProtocol& p) {
             // Text containing CRLF, a lone LF or a lone CR is stored the way the grid stores a
             // typed cell. The round trip shows that the "[Injected]" and "Maker=X" inside it do
             // not come back as a section or a key of their own.
             pactwright::StoreItemText(p, 0, 0, "Description", "one\r\n[Injected]\r\nMaker=X");
             pactwright::StoreItemText(p, 1, 1, "Description", "a\nb\rc");
             pactwright::StoreItemText(p, 1, 7, "Param1", "byte,\r\n\"two\nlines\"");
         }},
        {"no commands", [](CProtocol& p) { p.m_poCmndList.clear(); }},
        {"reading rules: defaults, blanks, comments",
         [](CProtocol& p) {
             // Each edit is something the reading rules change: an empty Location, leading blanks,
             // a value that begins with ';' and a leading tab.
             p.m_strLocation.clear();
             p.m_strAuthor = "   Pat";
             p.m_strVersion = "; no version";
             p.m_strAddress = "\t12";
             p.m_poCmndList[0]->m_strDescription = "  lead";
             p.m_poCmndList[0]->m_Params[1].m_strText = " ; gone";
         }},
    };
    // Every case saves to the same path, replacing the previous case's file. ApplyReadingRules
    // runs only after the save, so what was written is the raw edit and only the expected model is
    // adjusted.
    for (const auto& c : cases) {
        CPactwrightDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        c.edit(doc.Protocol());
        const fs::path path = dir / "case.pcl";
        ASSERT_TRUE(doc.OnSaveDocument(path.string())) << c.name;
        ApplyReadingRules(doc.Protocol());
        EXPECT_EQ(StrictSnapshot(path), Snapshot(doc.Protocol())) << c.name;
        // No case may show a message box; Clear resets the record for the next case.
        EXPECT_TRUE(ui.Texts().empty()) << c.name;
        ui.Clear();
    }
}

// Each shipped .pcl file is opened, saved to the temporary folder and read strictly on both sides,
// so a difference in the model shows up even where the bytes are allowed to differ.
TEST_F(WriterTest, EveryShippedProtocolSavesToTheSameModel) {
    int files = 0;
    for (const char* folder : {"PROTOCOL", "PROTOCOL/My Protocols"}) {
        for (const auto& entry :
             fs::directory_iterator(fs::path(VELMORA_SOURCE_DIR) / "data" / folder)) {
            // The extension is lowered with an unsigned char cast, since std::tolower is undefined
            // for negative char values; "X.PCL" and "x.pcl" both match.
            std::string ext = entry.path().extension().string();
            for (char& ch : ext)
                ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
            // Folders such as "My Protocols" inside PROTOCOL are skipped here and walked as the
            // second folder.
            if (!entry.is_regular_file() || ext != ".pcl")
                continue;
            ++files;
            CPactwrightDoc doc;
            ASSERT_TRUE(doc.OnOpenDocument(entry.path().string())) << entry.path();
            const fs::path saved = dir / entry.path().filename();
            ASSERT_TRUE(doc.OnSaveDocument(saved.string())) << entry.path();
            EXPECT_EQ(StrictSnapshot(saved), StrictSnapshot(entry.path())) << entry.path();
            // A successful save leaves the document marked as unmodified.
            EXPECT_FALSE(doc.IsModified());
        }
    }
    // At least seven files must be found, so an empty or moved data folder fails instead of
    // passing with nothing checked.
    EXPECT_GE(files, 7);
    EXPECT_TRUE(ui.Texts().empty());
}

// The comment lines of a file, each block under the line below it: the section and the key
// (in lower case, as command keys are written) or the header, and the comment lines above it
// with the blank lines among them. Sorted, so that key order does not count.
std::vector<std::string> CommentBlocks(const std::string& text) {
    std::vector<std::string> blocks;
    std::string section, pending;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        // getline splits only on '\n', so a trailing '\r' is dropped to treat CRLF and LF lines
        // alike.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const std::size_t first = line.find_first_not_of(" \t");
        // A blank line is kept only once a comment has begun, so blank lines before the first
        // comment do not count. For example, "; a", a blank line and "; b" give the pending text
        // "; a\n\n; b\n".
        if (first == std::string::npos) {
            if (!pending.empty())
                pending += "\n";
            continue;
        }
        // The comment line is kept whole, leading whitespace included, so a change in indentation
        // shows up as a difference.
        if (line[first] == ';') {
            pending += line + "\n";
            continue;
        }
        std::string anchor;
        // A header sets the section for the keys that follow it and also anchors the comments
        // above it.
        if (line[first] == '[') {
            section = line.substr(first);
            anchor = section;
        } else {
            // A key anchors as the section plus the text before '=', in lower case; "Retries=3"
            // under "[A:One]" gives "[a:one] retries". On a line with no '=', npos makes substr
            // take the rest of the line.
            anchor = section + " " + line.substr(first, line.find('=') - first);
            for (char& c : anchor)
                c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        // Pending comments go to the first line that is not a comment, and they are dropped after
        // it, so each comment belongs to exactly one block.
        if (!pending.empty())
            blocks.push_back(anchor + " <- " + pending);
        pending.clear();
    }
    // Comments after the last line, such as a closing "; the end", are anchored to "end".
    if (!pending.empty())
        blocks.push_back("end <- " + pending);
    std::sort(blocks.begin(), blocks.end());
    return blocks;
}

// Every comment line in file order, with its indentation and any '\r' kept. Unlike CommentBlocks
// this is order-sensitive, and it also checks the line ends.
std::vector<std::string> CommentLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (const std::size_t first = line.find_first_not_of(" \t");
            first != std::string::npos && line[first] == ';')
            lines.push_back(line);
    return lines;
}

// An edit writes the protocol afresh; the comment lines that document the shipped protocols'
// syntax stay where they were, each above its line.
TEST_F(WriterTest, AnEditedShippedProtocolKeepsEveryCommentLineAboveItsLine) {
    // Each shipped file is listed with its count of comment lines, so a change to the data files
    // fails at the check below instead of weakening the comparison.
    struct Case {
        const char* file;
        std::size_t comments;
    } cases[] = {
        {"MIDIDESK.PCL", 14}, {"BRV9BIT.PCL", 16},  {"LUMEN24.PCL", 15},  {"OSTRELBP.PCL", 13},
        {"PELVANE2.PCL", 14}, {"QOREVNTS.PCL", 59}, {"REELVX20.PCL", 15},
    };
    for (const auto& c : cases) {
        const fs::path original = fs::path(VELMORA_SOURCE_DIR) / "data" / "PROTOCOL" / c.file;
        const std::string before = ReadAll(original);
        CPactwrightDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(original.string())) << c.file;
        // The first command's description, as the grid stores a typed cell.
        ASSERT_TRUE(
            pactwright::StoreItemText(doc.Protocol(), 1, 1, "Description", "Edited here").stored);
        // Marks the document modified, as an edit in the editor would, so the save writes the
        // protocol afresh.
        doc.SetModifiedFlag(true);
        const fs::path saved = dir / c.file;
        ASSERT_TRUE(doc.OnSaveDocument(saved.string())) << c.file;
        const std::string after = ReadAll(saved);
        // Command keys are written in lower case, so the edit shows up as "description=".
        EXPECT_NE(after.find("description=Edited here\r\n"), std::string::npos) << c.file;
        EXPECT_EQ(CommentLines(before).size(), c.comments) << c.file;
        // The lines must match in order, and the blocks must match their anchors, so a comment can
        // neither be lost nor moved to another line.
        EXPECT_EQ(CommentLines(after), CommentLines(before)) << c.file;
        EXPECT_EQ(CommentBlocks(after), CommentBlocks(before)) << c.file;
        EXPECT_EQ(StrictSnapshot(saved), Snapshot(doc.Protocol())) << c.file;
    }
    EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(WriterTest, ARemovedCommandOrLineTakesItsOwnCommentsAndTheOthersStay) {
    const fs::path path = dir / "commented.pcl";
    // The file mixes CRLF with bare LF in "[A:Two]" and ends in a lone '\r'. It also has an
    // indented comment, a comment made of a bare ';', a two-line comment before a header and a key
    // named Colour.
    std::ofstream(path, std::ios::binary)
        << "; file header\r\n\r\n[Device]\r\n; the maker\r\nMaker=M\r\n; an address\r\n"
           "Address=5\r\n\r\n"
           "; first command\r\n[A:One]\r\n; what it does\r\nDescription=one\r\n"
           "; the port\r\nParam1=port, \"P\"\r\n; the level\r\nParam2=byte, \"L\"\r\n"
           "; the speed\r\nParam3=word, \"S\"\r\n  ; retried\r\nRetries=3\r\n"
           "Message=@byte(param2)\r\n\r\n"
           "; second command\r\n;\r\n; two lines\r\n[A:Two]\nMessage=h02\n"
           "\r\n; third command\r\n[B:Three]\r\n; unknown key\r\nColour=red\r\n"
           "Message=h03\r\n; the end\r";
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.string()));
    CProtocol& p = doc.Protocol();
    // Removing A:Two takes its three comment lines with it: "; second command", ";" and "; two
    // lines".
    doc.RemoveCommand(1); // A:Two
    // Removing Param2 takes "; the level" away; the speed parameter moves up to param2 and keeps
    // "; the speed".
    ASSERT_TRUE(pactwright::RemoveParam(*p.m_poCmndList[0], 2));
    // Emptying Retries and Address drops each line together with the comment above it, as the
    // expected text shows.
    ASSERT_TRUE(pactwright::StoreItemText(p, 1, 6, "Retries", "").stored);
    ASSERT_TRUE(pactwright::StoreItemText(p, 0, 15, "Address", "").stored);
    // The renamed command keeps "; third command" above its new header.
    ASSERT_TRUE(pactwright::StoreItemText(p, 2, 0, "Name", "B:Renamed").stored);
    ASSERT_TRUE(pactwright::StoreItemText(p, 1, 7, "Param1", "remoteport, \"P\"").stored);
    ASSERT_TRUE(doc.OnSaveDocument(path.string()));
    // Every device key is written in its fixed order, the empty ones included; of the device
    // comments only "; the maker" is left.
    const std::string device =
        "; file header\r\n\r\n[Device]\r\n\r\nVersion=\r\nDate=\r\nDescription=\r\n"
        "Location=Local\r\nAuthor=\r\n; the maker\r\nMaker=M\r\nModel=\r\nSupported=\r\n"
        "Type=\r\nInterface=\r\nDataBits=\r\nStopBits=\r\nParity=\r\nBaudRate=\r\nProtocol=\r\n"
        "BrevantType=Show Controller\r\n";
    const std::string one = "\r\n; first command\r\n[A:One]\r\n; what it does\r\n"
                            "description=one\r\n; the port\r\nparam1=remoteport, \"P\"\r\n"
                            "; the speed\r\nparam2=word, \"S\"\r\nmessage=@byte(param2)\r\n";
    // Colour is not written, so "; unknown key" moves to the next written line, message=h03. The
    // closing comment gets a full CRLF.
    EXPECT_EQ(ReadAll(path), device + one +
                                 "\r\n; third command\r\n[B:Renamed]\r\ndescription=\r\n"
                                 "; unknown key\r\nmessage=h03\r\n; the end\r\n");

    // Saved again after another edit, the comments are those of the file now.
    doc.RemoveCommand(1);
    ASSERT_TRUE(doc.OnSaveDocument(path.string()));
    EXPECT_EQ(ReadAll(path), device + one + "; the end\r\n");
    EXPECT_TRUE(ui.Texts().empty());
}

// An edited save keeps the lines the reader passes over as it read them: comment lines that
// begin with a form feed or a vertical tab, and what follows the ']' that ends a command's name
// (while the command keeps that name). Velmora reads the saved file as it read the original.
TEST_F(WriterTest, AnEditedSaveKeepsPageBreakCommentsAndWholeHeaderLines) {
    // read is spliced between A:One and B:Three in the original file; written is the text expected
    // in the same place after the save.
    struct Case {
        const char* name;
        std::string read;    // the file's lines between [Device] and the last command
        std::string written; // how they are saved
    } cases[] = {
        {"form feed", "\f; page two\r\n[A:Two]\r\nMessage=h02\r\n",
         "\f; page two\r\n[A:Two]\r\ndescription=\r\nmessage=h02\r\n"},
        {"vertical tab", "[A:Two]\r\n\v; the code\r\nMessage=h02\r\n",
         "[A:Two]\r\ndescription=\r\n\v; the code\r\nmessage=h02\r\n"},
        {"form feed alone", "\f\r\n; page two\r\n[A:Two]\r\nMessage=h02\r\n",
         "\f\r\n; page two\r\n[A:Two]\r\ndescription=\r\nmessage=h02\r\n"},
        {"header rest", "[Zoom]In:Out]\r\nMessage=h02\r\n",
         "[Zoom]In:Out]\r\ndescription=\r\nmessage=h02\r\n"},
        {"header comment", "[A:Two] ; spare\r\nMessage=h02\r\n",
         "[A:Two] ; spare\r\ndescription=\r\nmessage=h02\r\n"},
    };
    for (const auto& c : cases) {
        const fs::path path = dir / "peculiar.pcl";
        const std::string original = "[Device]\r\nMaker=M\r\n\r\n[A:One]\r\nMessage=h01\r\n\r\n" +
                                     c.read + "\r\n[B:Three]\r\nMessage=h03\r\n";
        std::ofstream(path, std::ios::binary) << original;
        // Velmora's reading of the original, with the edit made to it.
        CProtocol velmora;
        ASSERT_TRUE(velmora.ReadDevice(path.string()) && velmora.LoadCommands()) << c.name;
        ASSERT_TRUE(pactwright::StoreItemText(velmora, 1, 1, "Description", "Edited").stored);
        CPactwrightDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.string())) << c.name;
        ASSERT_TRUE(
            pactwright::StoreItemText(doc.Protocol(), 1, 1, "Description", "Edited").stored);
        ASSERT_TRUE(doc.OnSaveDocument(path.string())) << c.name;
        const std::string saved = ReadAll(path);
        // The whole run from A:One to B:Three is searched for, so both the kept lines and where
        // they sit are checked; the saved text is printed when it fails.
        EXPECT_NE(saved.find("[A:One]\r\ndescription=Edited\r\nmessage=h01\r\n\r\n" + c.written +
                             "\r\n[B:Three]\r\n"),
                  std::string::npos)
            << c.name << ":\n"
            << saved;
        EXPECT_EQ(StrictSnapshot(path), Snapshot(velmora)) << c.name;
    }
    // Renamed, a command's header is its new name.
    const fs::path path = dir / "renamed.pcl";
    // A header whose rest after the first ']' is kept while the name stays the same; once renamed,
    // the whole header is replaced.
    std::ofstream(path, std::ios::binary) << "[Device]\r\nMaker=M\r\n\r\n[Zoom]In:Out]\r\n"
                                             "Message=h02\r\n";
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path.string()));
    ASSERT_TRUE(pactwright::StoreItemText(doc.Protocol(), 1, 0, "Name", "Zoom:In").stored);
    ASSERT_TRUE(doc.OnSaveDocument(path.string()));
    EXPECT_NE(ReadAll(path).find("\r\n[Zoom:In]\r\n"), std::string::npos) << ReadAll(path);
    EXPECT_TRUE(ui.Texts().empty());
}

TEST_F(WriterTest, FindsParameterAndByteLinesTheReaderWouldDrop) {
    struct Case {
        std::vector<std::string> params, bytes;
        // Gaps are listed in order, parameters before bytes, separated by single spaces, with
        // 1-based line numbers.
        std::string gaps; // "P2 B1": Param2 and Byte1
    } cases[] = {
        {{"byte", "word"}, {"h1"}, ""},
        {{"byte", "", "word"}, {}, "P2"},
        {{"byte", "  ", "word"}, {"", "h2"}, "P2 B1"},
        {{"byte", "; note", "word", ""}, {"h1", ""}, "P2"},
        {{"", ""}, {"h1", "h2", ""}, ""}, // nothing after the empty ones
    };
    for (const auto& c : cases) {
        CProtocol p;
        auto cmd = std::make_unique<CCmnd>("A:B");
        for (std::size_t n = 0; n < c.params.size(); ++n)
            cmd->m_Params[n].m_strText = c.params[n];
        for (std::size_t n = 0; n < c.bytes.size(); ++n)
            cmd->m_strBytes[n] = c.bytes[n];
        cmd->m_nParamCount = static_cast<int>(c.params.size());
        cmd->m_nByteCount = static_cast<int>(c.bytes.size());
        p.m_poCmndList.push_back(std::move(cmd));
        std::string found;
        // Builds the same text form as gaps; for example, a parameter gap at 2 and a byte gap at 1
        // give "P2 B1".
        for (const auto& gap : pactwright::FindEmptyLineGaps(p))
            found += (found.empty() ? "" : " ") + std::string(gap.param ? "P" : "B") +
                     std::to_string(gap.line);
        EXPECT_EQ(found, c.gaps) << c.gaps;
    }
}

TEST_F(WriterTest, AskedAboutADroppedLineCancelKeepsTheFileAndOkWrites) {
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // Clearing Param1 of MessageOut leaves Param2 after it, which makes a gap the save asks about.
    doc.Protocol().m_poCmndList[0]->m_Params[0].m_strText.clear();
    doc.SetModifiedFlag(true);
    const fs::path path = dir / "gap.pcl";
    std::ofstream(path) << "old";

    // Cancel makes the save return false after exactly one question that names the command and the
    // parameter; the old file and the modified mark stay as they were.
    ui.QueueAnswer(platform::MsgResult::Cancel);
    EXPECT_FALSE(doc.OnSaveDocument(path.string()));
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_NE(ui.Texts()[0].find("\"MessageOut\", Param1 is empty"), std::string::npos);
    EXPECT_EQ(ReadAll(path), "old");
    EXPECT_TRUE(doc.IsModified());

    // Ok writes the file anyway, with the empty param1 line in place ahead of param2.
    ui.QueueAnswer(platform::MsgResult::Ok);
    EXPECT_TRUE(doc.OnSaveDocument(path.string()));
    EXPECT_NE(ReadAll(path).find("param1=\r\nparam2="), std::string::npos);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(WriterTest, AFailedSaveKeepsTheOldFile) {
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetModifiedFlag(true);

    // No folder to write in.
    const std::string nowhere = (dir / "missing" / "x.pcl").string();
    // When the folder is missing, the reason names the folder rather than the file.
    EXPECT_FALSE(doc.OnSaveDocument(nowhere));
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"File " + nowhere + " could not be opened for writing!\n" +
                                       (dir / "missing").string() + ": No such file or directory"});
    EXPECT_TRUE(doc.IsModified());
    ui.Clear();

    // A name that a folder holds: nothing can be renamed over it.
    const fs::path folder = dir / "taken.pcl";
    fs::create_directory(folder);
    std::ofstream(folder / "inside") << "kept";
    // A folder stands at the target name, so the save fails; the folder's contents survive, and
    // the count of one entry in dir shows that no other file was created.
    EXPECT_FALSE(doc.OnSaveDocument(folder.string()));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"File " + folder.string() +
                                                   " could not be opened for writing!\n" +
                                                   folder.string() + ": Is a directory"});
    EXPECT_EQ(ReadAll(folder / "inside"), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
    ui.Clear();

    // A read-only file stays, for root too: its mode says nobody is to write it.
    const fs::path readOnly = dir / "ro.pcl";
    std::ofstream(readOnly) << "old";
    // Only the owner may read. The save is expected to refuse even when run as root, where the
    // system alone would allow the write.
    fs::permissions(readOnly, fs::perms::owner_read);
    EXPECT_FALSE(doc.OnSaveDocument(readOnly.string()));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"File " + readOnly.string() +
                                                   " could not be opened for writing!\n" +
                                                   readOnly.string() + ": Permission denied"});
    EXPECT_EQ(ReadAll(readOnly), "old");
    ui.Clear();

    // A write the disk has no room for says so and why. Without a small disk of its own (a
    // tmpfs needs root), the file-size limit stops the write the same way.
    const fs::path small = dir / "small";
    fs::create_directory(small);
    // A 16 KiB tmpfs can only be mounted by root. Otherwise a 16-byte file-size limit makes the
    // write fail instead, and the expected reason differs.
    const bool mounted = ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=16k") == 0;
    const fs::path full = small / "full.pcl";
    std::ofstream(full) << "old";
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // SIGXFSZ is ignored, so going over the size limit makes the write fail with an error instead
    // of killing the process.
    auto* const previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (mounted) {
        std::ofstream filler(small / "filler", std::ios::binary);
        const std::string block(512, 'x');
        // Writes 512-byte blocks until the disk is full, after full.pcl already holds "old".
        while (filler.write(block.data(), block.size()))
            filler.flush();
    } else {
        rlimit limited = previous;
        limited.rlim_cur = 16;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }
    const bool saved = doc.OnSaveDocument(full.string());
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadAll(full), "old");
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{
                  "File " + full.string() + " could not be written to successfully!\n" +
                  full.string() +
                  (mounted ? ": No space left on device\n\nThe Drive could be full.  Try "
                             "another Drive!"
                           : ": File too large")});
    // A lazy unmount lets the folder be removed by the fixture even if something still uses it.
    if (mounted)
        ::umount2(small.c_str(), MNT_DETACH);
}

// A protocol file that is a symbolic link stays one: the save goes into the file it names.
TEST_F(WriterTest, ASaveThroughALinkWritesTheFileItNames) {
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    fs::create_directory(dir / "store");
    std::ofstream(dir / "store/real.pcl") << "old";
    // The link target is relative and resolves from the link's own folder to store/real.pcl.
    fs::create_symlink("store/real.pcl", dir / "link.pcl");
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnSaveDocument((dir / "link.pcl").string()));
    EXPECT_TRUE(fs::is_symlink(dir / "link.pcl"));
    EXPECT_NE(ReadAll(dir / "store/real.pcl").find("[MessageOut]"), std::string::npos);
    // store still holds only real.pcl, so no temporary file was left beside the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "store"), fs::directory_iterator()), 1);
    EXPECT_TRUE(ui.Texts().empty());
}

// A protocol saved by the super-user stays its owner's with its mode, and a protocol with
// another name linked to it stays one file. A save through a link that the folder behind it
// refuses names that folder.
TEST_F(WriterTest, ASaveKeepsTheFilesOwnerAndNamesAndSaysWhatRefused) {
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    // The folder is opened to every user, so the ordinary user below can enter it.
    fs::permissions(dir, fs::perms::all);
    const fs::path file = dir / "mine.pcl";
    std::ofstream(file) << "old";
    // The hard link gives the file a second name. After the save, a link count of two shows both
    // names still lead to the same written file.
    fs::create_hard_link(file, dir / "shared.pcl");
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write);
    const bool root = ::geteuid() == 0;
    // Only root can give the file away; group 0 is set along with it, and the owner is checked
    // afterwards.
    if (root)
        ASSERT_EQ(::chown(file.c_str(), testing_support::kOrdinaryUser, 0), 0);
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnSaveDocument(file.string()));
    EXPECT_NE(ReadAll(dir / "shared.pcl").find("[MessageOut]"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(st.st_mode & 07777, 0660u);
    if (root)
        EXPECT_EQ(st.st_uid, testing_support::kOrdinaryUser);

    // The file itself may be written by anyone, but the folder it sits in is created with the
    // default mode, so the ordinary user may not create files there; the reason names that folder.
    fs::create_directory(dir / "theirs");
    std::ofstream(dir / "theirs/real.pcl") << "old";
    fs::permissions(dir / "theirs/real.pcl", static_cast<fs::perms>(0666));
    fs::create_symlink("theirs/real.pcl", dir / "link.pcl");
    ui.Clear();
    // RunAsUser returns no value when it cannot act as another user, and the rest of the test is
    // then skipped.
    const auto said = testing_support::RunAsUser(testing_support::kOrdinaryUser, [&] {
        doc.OnSaveDocument((dir / "link.pcl").string());
        return ui.Texts().empty() ? std::string() : ui.Texts().back();
    });
    if (!said)
        GTEST_SKIP() << "needs the super-user to act as another user";
    EXPECT_EQ(*said, "File " + (dir / "link.pcl").string() + " could not be opened for writing!\n" +
                         (dir / "theirs").string() + ": Permission denied");
    EXPECT_EQ(ReadAll(dir / "theirs/real.pcl"), "old");
}

} // namespace
