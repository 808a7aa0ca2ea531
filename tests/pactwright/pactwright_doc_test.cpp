// The document without a window: new-document defaults, opening good and bad files, the save
// name rule, Save and Save As, and the save prompt.
#include "pactwright/core/command_tree_model.h"
#include "pactwright/core/item_rows.h"
#include "pactwright/core/pactwright_doc.h"
#include "script/dialog_requests.h"
#include "tests/support/changed_meanwhile.h"
#include "tests/support/held_file.h"
#include "tests/support/killed_save.h"
#include "tests/support/save_as_asking.h"
#include "tests/support/save_as_letting_go.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/unreadable_files.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <regex>

namespace {

namespace fs = std::filesystem;
using pactwright::CPactwrightDoc;

struct DocTest : ::testing::Test {
    DocTest() {
        char tmpl[] = "/tmp/pactwright-doc-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    ~DocTest() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const fs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    fs::path dir;
    testing_support::ScriptedUi ui;
};

// The cases that trace a child process of their own, a suite apart: where this machine lets no
// process trace another, CTest shows that suite skipped (REQUIRE_TRACING).
using DocTestTraced = DocTest;

TEST_F(DocTest, ANewDocumentHoldsTheDefaultsAndOneCommand) {
    // Dates are English whatever the user's locale.
    setlocale(LC_TIME, "fr_FR.UTF-8");
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    setlocale(LC_TIME, "C");
    const CProtocol& p = doc.Protocol();
    EXPECT_TRUE(std::regex_match(
        p.m_strDate, std::regex("(Sun|Mon|Tues|Wednes|Thurs|Fri|Satur)day, (January|February|March|"
                                "April|May|June|July|August|September|October|November|December) "
                                "[0-3][0-9], 20[0-9][0-9]")))
        << p.m_strDate;
    EXPECT_EQ(p.m_strPath, "MyProtocol.pcl");
    EXPECT_EQ(p.m_strBrevantType, "");
    EXPECT_EQ(p.m_strAddress, "");
    EXPECT_EQ(p.m_strLocation, "Local");
    ASSERT_EQ(p.m_poCmndList.size(), 1u);
    const CCmnd& c = *p.m_poCmndList[0];
    EXPECT_EQ(c.m_strName, "MessageOut");
    EXPECT_EQ(c.m_nParamCount, 2);
    EXPECT_EQ(c.m_nByteCount, 0);
    EXPECT_EQ(c.m_Params[1].m_strText, "datastring|string, \"A valid Data or local String\"");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(p.GetReading(), ProtocolReading::Lenient);
}

TEST_F(DocTest, OpensGoodFilesAndRefusesBadOnesWithTheirMessages) {
    const std::string device = "[Device]\r\nMaker=M\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool opens;
        std::vector<std::string> messages; // "%s" stands for the path
        int commands;
    } cases[] = {
        {"LF line ends", "[Device]\nMaker=M\n[A:B]\nMessage=h01\nParam1=byte\n", true, {}, 1},
        {"no last line end", device + "[A:B]\r\nMessage=h01", true, {}, 1},
        {"no device",
         "[Other]\r\nMaker=M\r\n",
         false,
         {"Read Protocol:  Could not find [Device] Section.\n%s"},
         0},
        {"empty file", "", false, {"Read Protocol:  Could not find [Device] Section.\n%s"}, 0},
        // Cut short, as Velmora refuses it: opened with a word, to be mended.
        {"last command without a message",
         device + "[A:B]\r\nMessage=h01\r\n[A:C]\r\nParam1=byte\r\n",
         true,
         {"Warning: Command [A:C] has no Message: the file may be cut short.\n%s"},
         2},
        {"no maker and no model",
         "[Device]\r\nVersion=1\r\n[A:B]\r\nMessage=h01\r\n",
         true,
         {"Warning: The [Device] Section names no Maker and no Model: the file may be cut "
          "short.\n%s"},
         1},
        {"bad type words",
         device + "[A:B]\r\nParam1=nonsense, \"d\"\r\nParam2=byte\r\n",
         true,
         {"Warning: I couldn't make much sense of the Param\n\" nonsense \" in the Command \" "
          "A:B \""},
         1},
        {"binary bytes",
         device + std::string("[\0\xff]\r\nParam1=\x01(\r\n", 17),
         true,
         {"Warning: I couldn't make much sense of the Param\n\" \x01 \" in the Command \" " +
          std::string("\0\xff", 2) + " \""},
         1},
    };
    for (const auto& c : cases) {
        const std::string path = Write("case.pcl", c.bytes);
        std::vector<std::string> messages = c.messages;
        for (std::string& m : messages)
            if (const std::size_t at = m.find("%s"); at != std::string::npos)
                m.replace(at, 2, path);
        CPactwrightDoc doc;
        EXPECT_EQ(doc.OnOpenDocument(path), c.opens) << c.name;
        EXPECT_EQ(ui.Texts(), messages) << c.name;
        EXPECT_EQ(doc.Protocol().m_poCmndList.size(), static_cast<std::size_t>(c.commands))
            << c.name;
        if (c.opens) {
            EXPECT_EQ(doc.GetPathName(), path) << c.name;
            EXPECT_FALSE(doc.IsModified()) << c.name;
        } else {
            EXPECT_EQ(doc.GetPathName(), "") << c.name;
        }
        ui.Clear();
    }
    // The parameter the reader could not make sense of keeps its text.
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(
        Write("bad.pcl", device + "[A:B]\r\nParam1=nonsense\r\nParam2=byte\r\n")));
    EXPECT_EQ(doc.Protocol().m_poCmndList[0]->m_nParamCount, 2);
    EXPECT_EQ(doc.Protocol().m_poCmndList[0]->m_Params[0].m_strText, "nonsense");
}

// What is no file to read is told in one box with its path and why, and a pipe does not block
// the open. A file far larger than a protocol (1 GB, sparse, behind a good header) is refused
// by its size at once.
TEST_F(DocTest, RefusesWhatIsNoReadableFileWithThePathAndTheReason) {
    auto files = testing_support::MakeUnreadableFiles(dir, ".pcl", "[Device]\r\nMaker=M\r\n");
    const fs::path huge = Write("Huge.pcl", "[Device]\r\nMaker=M\r\n[A:B]\r\nMessage=h01\r\n");
    fs::resize_file(huge, std::uintmax_t{1} << 30);
    files.push_back({huge, "File too large (1073741824 bytes; a protocol file is read up to "
                           "16777216 bytes)"});
    for (const auto& c : files) {
        ui.Clear();
        CPactwrightDoc doc;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(doc.OnOpenDocument(c.path.string()));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.path;
        EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Read Protocol:  Could not read file\n" +
                                                        c.path.string() + ": " + c.reason}));
        EXPECT_EQ(doc.GetPathName(), "");
    }
}

// A file with gaps in its numbered lines opens with every line, the empty ones as empty rows;
// unedited it is saved as the very bytes it was read from, after the gap question.
TEST_F(DocTest, AProtocolWithGapsKeepsEveryLineAndSavesUneditedAsItWasRead) {
    const std::string original = "; made by hand\r\n[Device]\r\nMaker=M\r\nModel=X\r\n\r\n"
                                 "[A:Gap]\r\nparam1=port, \"P\"\r\nparam2=\r\nparam3=byte\r\n"
                                 "byte2=h02\r\nmessage=@byte(param3)\r\n"
                                 "[B:Plain]\nMessage=h01\nUnknown=kept\n";
    const std::string path = Write("gaps.pcl", original);
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(path));
    EXPECT_TRUE(ui.Texts().empty());
    std::vector<std::string> rows;
    for (const auto& row : pactwright::RowsOfItem(doc.Protocol(), 1))
        rows.push_back(row.heading + "=" + row.data);
    EXPECT_EQ(rows, (std::vector<std::string>{
                        "Name=A:Gap", "Description=", "Supported=", "MsgAck=", "CmpAck=",
                        "Timeout=", "Retries=", "Param1=port, \"P\"", "Param2=", "Param3=byte",
                        "Byte1=", "Byte2=h02", "Message=@byte(param3)"}));

    const auto fileText = [&] {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Ctrl+S with no edit: asked about both gaps; cancelled, nothing is written.
    ui.QueueAnswer(platform::MsgResult::Cancel);
    EXPECT_FALSE(doc.OnFileSave());
    ASSERT_EQ(ui.Texts().size(), 1u);
    EXPECT_NE(ui.Texts()[0].find("\"A:Gap\", Param2 is empty"), std::string::npos);
    Write("gaps.pcl", "changed on disk");
    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::Ok);
    ui.QueueAnswer(platform::MsgResult::Ok);
    ASSERT_TRUE(doc.OnFileSave());
    ASSERT_EQ(ui.Texts().size(), 2u);
    EXPECT_NE(ui.Texts()[1].find("\"A:Gap\", Byte1 is empty"), std::string::npos);
    EXPECT_EQ(fileText(), original);

    // Edited, the writer writes every line, the empty ones included.
    pactwright::StoreItemText(doc.Protocol(), 1, 8, "Param2", "var");
    doc.SetModifiedFlag(true);
    ui.Clear();
    ui.QueueAnswer(platform::MsgResult::Ok);
    ASSERT_TRUE(doc.OnFileSave());
    EXPECT_EQ(ui.Texts().size(), 1u); // Byte1 only
    const std::string written = fileText();
    EXPECT_NE(written.find("param1=port, \"P\"\r\nparam2=var\r\nparam3=byte\r\nbyte1=\r\n"
                           "byte2=h02\r\nmessage=@byte(param3)\r\n"),
              std::string::npos)
        << written;
    CPactwrightDoc again;
    ASSERT_TRUE(again.OnOpenDocument(path));
    EXPECT_EQ(again.Protocol().m_poCmndList[0]->m_nParamCount, 3);
    EXPECT_EQ(again.Protocol().m_poCmndList[0]->m_nByteCount, 2);
}

// What an opened document shows: the tree, one node a line, then every item's rows.
std::string Shown(const CProtocol& protocol) {
    std::string s;
    auto tree = [&](auto& self, const pactwright::TreeNode& node, int depth) -> void {
        s += std::string(static_cast<std::size_t>(depth) * 2, ' ') + node.text + " #" +
             std::to_string(node.item) + "\n";
        for (const auto& child : node.children)
            self(self, child, depth + 1);
    };
    pactwright::CommandTreeModel model;
    model.Fill(protocol);
    tree(tree, model.Root(), 0);
    for (int item = -1; item <= static_cast<int>(protocol.m_poCmndList.size()); ++item) {
        s += "item " + std::to_string(item) + "\n";
        for (const auto& row : pactwright::RowsOfItem(protocol, item))
            s += "  " + row.heading + "=" + row.data + "\n";
    }
    return s;
}

TEST_F(DocTest, AnOpenedProtocolShowsItsTreeAndRows) {
    // Keys in any case, a key that begins another (Param1, Param10; Message, MessageAck),
    // repeated keys (the first with a value counts), categories differing only in case.
    std::string text =
        "[device]\r\nDESCRIPTION=Shown\r\nmaker=M\r\nModel=X 1\r\nAddress=5\r\n"
        "Location=\r\nlocation=Here\r\n"
        "[lamp:On]\r\nmessageACK=ack\r\nMESSAGE=1\r\nParam1=byte, \"Level\"\r\n"
        "Byte1=h01\r\nbyte1=h02\r\n"
        "[Lamp:Off]\r\nMessage=2\r\nMessage=Later\r\n"
        "[Lamp:On:Slow]\r\nMessage=3\r\n[Foo]\r\nMessage=4\r\n[Foo:Bar]\r\nMessage=5\r\n"
        "[Cat:]\r\nMessage=6\r\n"
        "[bar:Zed]\r\nDescription=z\r\nSupported=5\r\nRetries=3\r\nTimeout=100\r\n"
        "CompletionAck=c\r\nMessageAck=a\r\nByte2=b2\r\nByte1=b1\r\nMessage=7\r\n";
    for (int n = 10; n >= 1; --n)
        text += "Param" + std::to_string(n) + "=word, \"P" + std::to_string(n) + "\"\r\n";
    text += "[Lamp:Dim]\r\nMessage=8\r\n";
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(Write("shown.pcl", text)));
    EXPECT_TRUE(ui.boxes.empty());
    std::string shown = Shown(doc.Protocol());
    shown.replace(shown.find(doc.Protocol().m_strPath), doc.Protocol().m_strPath.size(), "<path>");
    EXPECT_EQ(shown, R"(Shown #0
  bar #-1
    Zed #7
  Cat #6
  Foo #4
    Bar #5
  lamp #-1
    On #1
  Lamp #-1
    Off #2
    OnSlow #3
    Dim #8
item -1
  This is a Command Category.=Expand its tree and select a specific command.
item 0
  Description=Shown
  File Name=<path>
  Version=
  Location=Here
  Date=
  Author=
  Maker=M
  Model=X 1
  Supported=
  Interface=
  Type=
  Data Bits=
  Stop Bits=
  Parity=
  Baud Rate=
  Address=5
  Protocol=
  BrevantType=Show Controller
item 1
  Name=lamp:On
  Description=
  Supported=
  MsgAck=ack
  CmpAck=
  Timeout=
  Retries=
  Param1=byte, "Level"
  Byte1=h01
  Message=1
item 2
  Name=Lamp:Off
  Description=
  Supported=
  MsgAck=
  CmpAck=
  Timeout=
  Retries=
  Message=2
item 3
  Name=Lamp:On:Slow
  Description=
  Supported=
  MsgAck=
  CmpAck=
  Timeout=
  Retries=
  Message=3
item 4
  Name=Foo
  Description=
  Supported=
  MsgAck=
  CmpAck=
  Timeout=
  Retries=
  Message=4
item 5
  Name=Foo:Bar
  Description=
  Supported=
  MsgAck=
  CmpAck=
  Timeout=
  Retries=
  Message=5
item 6
  Name=Cat:
  Description=
  Supported=
  MsgAck=
  CmpAck=
  Timeout=
  Retries=
  Message=6
item 7
  Name=bar:Zed
  Description=z
  Supported=5
  MsgAck=a
  CmpAck=c
  Timeout=100
  Retries=3
  Param1=word, "P1"
  Param2=word, "P2"
  Param3=word, "P3"
  Param4=word, "P4"
  Param5=word, "P5"
  Param6=word, "P6"
  Param7=word, "P7"
  Param8=word, "P8"
  Param9=word, "P9"
  Param10=word, "P10"
  Byte1=b1
  Byte2=b2
  Message=7
item 8
  Name=Lamp:Dim
  Description=
  Supported=
  MsgAck=
  CmpAck=
  Timeout=
  Retries=
  Message=8
)");
}

// A protocol saved and Pactwright killed at each step of the save: the file holds the old
// protocol, the new one, or is refused, never the new text followed by the old one's tail (which
// would read as a protocol with commands the user removed). Whenever the file was changed and the
// save did not finish, the next open says where the old contents are and puts them back on Yes.
TEST_F(DocTestTraced,
       ASaveKilledAtAnyStepLeavesTheOldOrNewProtocolOrARefusedFileAndOffersTheOldBack) {
    REQUIRE_TRACING();
    const std::string old = "[Device]\r\nMaker=M\r\nModel=X\r\n[A:B]\r\nMessage=h01\r\n"
                            "[C:D]\r\nMessage=h02\r\n[E:F]\r\nMessage=h03\r\n";
    const fs::path file = dir / "M.PCL";
    const fs::path other = dir / "Linked.PCL";
    CPactwrightDoc saving;
    Write("M.PCL", old);
    ASSERT_TRUE(saving.OnOpenDocument(file.string()));
    saving.RemoveCommand(2);
    saving.RemoveCommand(1);
    int refused = 0;
    for (const bool twoNames : {false, true}) {
        SCOPED_TRACE(twoNames);
        const auto reset = [&] {
            for (const auto& entry : fs::directory_iterator(dir))
                fs::remove(entry.path());
            Write("M.PCL", old);
            if (twoNames)
                fs::create_hard_link(file, other);
        };
        const auto save = [&] { ::_exit(saving.OnSaveDocument(file.string()) ? 0 : 4); };
        const auto look = [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step);
            std::ifstream in(file, std::ios::binary);
            const std::string now{std::istreambuf_iterator<char>(in), {}};
            ui.Clear();
            CPactwrightDoc opened;
            // Found by whichever name is opened.
            const fs::path asked = twoNames ? other : file;
            ui.QueueAnswer(platform::MsgResult::No); // should a copy be offered: keep the file
            if (opened.OpenFile(asked.string())) {
                EXPECT_EQ(opened.Protocol().m_poCmndList.size(), now == old ? 3u : 1u);
                EXPECT_TRUE(ui.boxes.empty()) << testing::PrintToString(ui.Texts());
                EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
                return;
            }
            ++refused;
            // No: the question alone, nothing read, the file and its copy as they were.
            ASSERT_EQ(ui.boxes.size(), 1u) << testing::PrintToString(ui.Texts());
            EXPECT_EQ(ui.boxes[0].text.rfind("A save of " + asked.string() + " did not finish.", 0),
                      0u)
                << ui.boxes[0].text;
            EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::YesNo);
            const std::vector<fs::path> copies = testing_support::CopiesBeside(file);
            ASSERT_EQ(copies.size(), 1u);
            {
                std::ifstream again(file, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), now);
            }
            // The copy opened itself: the old protocol, to be saved under a name chosen.
            ui.Clear();
            CPactwrightDoc fromCopy;
            ASSERT_TRUE(fromCopy.OpenFile(copies[0].string()))
                << testing::PrintToString(ui.Texts());
            EXPECT_EQ(fromCopy.Protocol().m_poCmndList.size(), 3u);
            EXPECT_EQ(fromCopy.GetPathName(), "");
            EXPECT_EQ(fromCopy.GetTitle(), "M.PCL");
            EXPECT_TRUE(fromCopy.IsModified());
            // Where the open cannot find the copy: told as a save that did not finish.
            fs::create_directory(dir / "elsewhere");
            fs::rename(copies[0], dir / "elsewhere" / copies[0].filename());
            ui.Clear();
            EXPECT_FALSE(opened.OpenFile(asked.string()));
            ASSERT_EQ(ui.boxes.size(), 1u) << testing::PrintToString(ui.Texts());
            EXPECT_EQ(ui.boxes[0].text.rfind("A save of " + asked.string() +
                                                 " did not finish: the file holds neither",
                                             0),
                      0u)
                << ui.boxes[0].text;
            fs::rename(dir / "elsewhere" / copies[0].filename(), copies[0]);
            fs::remove(dir / "elsewhere");
            ui.Clear();
            ui.QueueAnswer(platform::MsgResult::Yes);
            ASSERT_TRUE(opened.OpenFile(file.string())) << testing::PrintToString(ui.Texts());
            EXPECT_EQ(opened.Protocol().m_poCmndList.size(), 3u);
            EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
            if (twoNames) {
                std::ifstream linked(other, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(linked), {}), old);
            }
        };
        EXPECT_GT(testing_support::ForEachKilledStep(reset, save, look), 3);
        CPactwrightDoc saved;
        ASSERT_TRUE(saved.OnOpenDocument(file.string()));
        EXPECT_EQ(saved.Protocol().m_poCmndList.size(), 1u);
    }
    EXPECT_GT(refused, 0);
}

// A protocol with two names whose save was cut off part way, repaired, and Pactwright killed at
// each step of the repair: its old text put back by Yes to the question, the copy opened itself
// and saved over it as proposed, or the new protocol saved over it again. The next open finds
// the old protocol or the new one whole, or asks and puts the old one back with Yes, never
// taking the cut-off bytes for either; nothing is left beside it.
TEST_F(DocTestTraced, ARepairOfACutOffSaveKilledAtAnyStepKeepsTheOldProtocol) {
    REQUIRE_TRACING();
    const std::string old = "[Device]\r\nMaker=M\r\nModel=X\r\n[A:B]\r\nMessage=h01\r\n"
                            "[C:D]\r\nMessage=h02\r\n[E:F]\r\nMessage=h03\r\n";
    const fs::path file = dir / "M.PCL";
    const fs::path other = dir / "Linked.PCL";
    const auto read = [](const fs::path& path) { return testing_support::FileBytes(path); };
    CPactwrightDoc saving;
    Write("M.PCL", old);
    ASSERT_TRUE(saving.OnOpenDocument(file.string()));
    saving.RemoveCommand(2);
    saving.RemoveCommand(1);
    ASSERT_TRUE(saving.OnSaveDocument(file.string()));
    const std::string saved = read(file);
    Write("M.PCL", old);
    fs::create_hard_link(file, other);

    using testing_support::Repair;
    for (const Repair repair : {Repair::PutBack, Repair::CopySavedOver, Repair::SavedOverAgain}) {
        SCOPED_TRACE(testing_support::RepairName(repair));
        const auto run = [&] {
            testing_support::RunRepairAndExit(
                repair, file, [] { return std::make_unique<CPactwrightDoc>(); },
                [&] { return saving.OnSaveDocument(file.string()); },
                [&] { ui.QueueAnswer(platform::MsgResult::Yes); });
        };
        int asked = 0;
        const auto look = [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step);
            const std::string now = read(file);
            const bool whole = now == old || now == saved;
            EXPECT_TRUE(whole || (!now.empty() && now.front() == '\0'));
            ui.Clear();
            ui.QueueAnswer(platform::MsgResult::Yes);
            CPactwrightDoc opened;
            ASSERT_TRUE(opened.OpenFile(other.string())) << testing::PrintToString(ui.Texts());
            EXPECT_EQ(ui.boxes.size(), whole ? 0u : 1u) << testing::PrintToString(ui.Texts());
            asked += !whole;
            EXPECT_EQ(read(file), whole ? now : old);
            EXPECT_EQ(opened.Protocol().m_poCmndList.size(), read(file) == old ? 3u : 1u);
            EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
        };
        const int steps = testing_support::ForEachKilledRepair(
            file, [&] { saving.OnSaveDocument(file.string()); }, run, look);
        EXPECT_GT(steps, 3);
        EXPECT_GT(asked, 0);
        EXPECT_EQ(read(file), repair == Repair::SavedOverAgain ? saved : old);
        EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
        // Back to the old protocol, in place, for the next repair.
        std::ofstream(file, std::ios::binary) << old;
    }
}

// A protocol opened from the copy a save kept of its old text offers the file the copy was made
// for, where that file is (not in the folder of new protocols); the copy itself, typed as the
// name or reached through a link, is refused with why and stays as it was, the protocol still
// unsaved. The offer taken, the file gets its old text back, and the copy, done with, goes.
TEST_F(DocTest, AProtocolFromAKeptCopyOffersItsFileAndNeverSavesOverTheCopy) {
    const std::string old = "[Device]\r\nMaker=M\r\nModel=X\r\n[A:B]\r\nMessage=h01\r\n";
    fs::create_directory(dir / "My Protocols");
    const fs::path file = Write("My Protocols/work.pcl", std::string(1, '\0') + "[Device]\r\nMa");
    const fs::path copy = dir / "My Protocols/.work.pcl.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(copy, file, old);
    const fs::path link = dir / "link.pcl";
    fs::create_symlink(copy, link);
    const auto read = [](const fs::path& path) { return testing_support::FileBytes(path); };
    const std::string kept = read(copy);
    CPactwrightDoc doc;
    doc.newFileFolder = (dir / "New").string();
    ASSERT_TRUE(doc.OpenFile(copy.string())) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(doc.GetTitle(), "work.pcl");
    EXPECT_EQ(doc.Protocol().m_strPath, file.string()) << "the File Name row, as the title";
    for (const fs::path& typed : {copy, link}) {
        SCOPED_TRACE(typed);
        ui.Clear();
        std::string offered;
        ui.QueueDialog([&](platform::DialogRequest& r) {
            auto& save = dynamic_cast<CSaveAsDlg&>(r);
            offered = save.path;
            save.path = typed.string();
            return true;
        });
        EXPECT_FALSE(doc.OnFileSave());
        EXPECT_EQ(offered, file.string());
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{
                      "File " + typed.string() + " could not be opened for writing!\n" +
                      copy.string() +
                      ": it is the copy the program keeps of what work.pcl held before a save, "
                      "which no save writes over; save under another name (as work.pcl to put "
                      "those contents back)"});
        EXPECT_EQ(read(copy), kept);
        EXPECT_EQ(doc.GetPathName(), "");
        EXPECT_TRUE(doc.IsModified());
    }
    ui.Clear();
    ui.QueueDialog([](platform::DialogRequest&) { return true; });
    ASSERT_TRUE(doc.OnFileSaveAs()) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(doc.GetPathName(), file.string());
    EXPECT_EQ(read(file), old);
    EXPECT_FALSE(fs::exists(copy)) << "done with once its file is saved whole";
}

// A protocol opened from a kept copy whose file has been saved since, and which another program
// holds past the save's first look (nobody can tell then) and lets go of while the save waits for
// it: the save looks again once it holds the file, and the older text replaces the newer only
// after Yes to its question (No the default). No writes nothing and keeps the copy.
TEST_F(DocTest, OlderTextGoesOverAFileHeldPastTheFirstLookOnlyAfterTheSavesQuestion) {
    const std::string old = "[Device]\r\nMaker=M\r\nModel=X\r\n[A:B]\r\nMessage=h01\r\n";
    const std::string newer = "[Device]\r\nMaker=M\r\nModel=Newer\r\n";
    const fs::path copy = dir / ".work.pcl.Ab12Cd.velmora-old";
    const auto read = [](const fs::path& path) { return testing_support::FileBytes(path); };
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    for (const platform::MsgResult answer : {platform::MsgResult::No, platform::MsgResult::Yes}) {
        SCOPED_TRACE(answer == platform::MsgResult::Yes);
        const fs::path file = Write("work.pcl", old);
        testing_support::WriteKeptCopy(copy, file, old);
        CPactwrightDoc doc;
        ASSERT_TRUE(doc.OpenFile(copy.string())) << testing::PrintToString(ui.Texts());
        Write("work.pcl", newer);
        std::optional<testing_support::HeldFile> hold(std::in_place, file.string());
        std::jthread release;
        CSaveAsDlg told;
        ui.Clear();
        testing_support::QueueSaveAsLettingGo(ui, hold, release, told);
        ui.QueueAnswer(answer);
        EXPECT_EQ(doc.OnFileSave(), answer == platform::MsgResult::Yes);
        EXPECT_TRUE(told.since.CannotTell() && told.since.held);
        EXPECT_EQ(told.savedSince, file.string());
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                                  "work.pcl has been saved since the copy these contents come "
                                  "from was made.\nDo you want to replace it with these older "
                                  "contents?"});
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(ui.boxes.back().defaultButton, 1);
        EXPECT_EQ(read(file), answer == platform::MsgResult::Yes ? old : newer);
        EXPECT_EQ(fs::exists(copy), answer == platform::MsgResult::No);
        EXPECT_EQ(doc.IsModified(), answer == platform::MsgResult::No);
    }
}

// Save As of a protocol opened from a kept copy, to the file the copy was made for, which has been
// saved since: another program's save of that file while the question about replacing its newer
// text was up, or after the answer (while it held the file and the save waited), is asked about
// again, in words that say which; No leaves it.
TEST_F(DocTest, SaveAsOverTheCopysFileAsksAgainSayingWhenItChanged) {
    const std::string asked = "work.pcl has been saved since the copy these contents come from "
                              "was made.\nDo you want to replace it with these older contents?";
    const auto cases = testing_support::ChangedMeanwhileCases("work.pcl");
    const std::string old = "[Device]\r\nMaker=M\r\n", newest = "[Device]\r\nMaker=Newest\r\n";
    const fs::path copy = dir / ".work.pcl.Ab12Cd.velmora-old";
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = Write("work.pcl", old);
        testing_support::WriteKeptCopy(copy, file, old);
        Write("work.pcl", "[Device]\r\nMaker=Newer\r\n");
        CPactwrightDoc doc;
        ASSERT_TRUE(doc.OpenFile(copy.string())) << testing::PrintToString(ui.Texts());
        ui.Clear();
        testing_support::QueueSaveAsAsking(ui, file.string());
        ui.QueueAnswer(platform::MsgResult::Yes);
        ui.QueueAnswer(platform::MsgResult::No);
        std::optional<testing_support::HeldFile> hold;
        ui.whileShown = [&](const platform::MessageBoxRequest&) {
            if (ui.boxes.size() != 1)
                return;
            if (c.afterTheAnswer)
                hold.emplace(file.string());
            else
                Write("work.pcl", newest);
        };
        ui.whileStatus = [&](const std::string& text) {
            if (hold && text.starts_with("Waiting for another program to release ")) {
                Write("work.pcl", newest);
                hold.reset();
            }
        };
        EXPECT_FALSE(doc.OnFileSaveAs());
        ui.whileShown = nullptr;
        ui.whileStatus = nullptr;
        EXPECT_EQ(ui.Texts(), (std::vector<std::string>{asked, c.said + asked}));
        EXPECT_EQ(testing_support::FileBytes(file), newest);
        EXPECT_TRUE(doc.IsModified());
        EXPECT_TRUE(fs::exists(copy));
    }
}

// A protocol opened by the name a user gave a kept copy (a hard link, to keep it) and saved as
// the file it offers: the file gets its old text back, the copy's own name goes, and the user's
// name stays with what it held.
TEST_F(DocTest, AUsersNameForAKeptCopyStaysWhenTheCopyIsSavedAsItsFile) {
    const std::string old = "[Device]\r\nMaker=M\r\nModel=X\r\n[A:B]\r\nMessage=h01\r\n";
    const fs::path file = Write("work.pcl", std::string(1, '\0') + "[Device]\r\nMa");
    fs::create_hard_link(file, dir / "shared.pcl");
    const fs::path copy = dir / ".work.pcl.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(copy, file, old);
    const fs::path mine = dir / "hard.pcl";
    fs::create_hard_link(copy, mine);
    const auto read = [](const fs::path& path) { return testing_support::FileBytes(path); };
    const std::string kept = read(copy);
    CPactwrightDoc doc;
    doc.newFileFolder = (dir / "New").string();
    ASSERT_TRUE(doc.OpenFile(mine.string())) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(doc.GetTitle(), "work.pcl");
    std::string offered;
    ui.QueueDialog([&](platform::DialogRequest& r) {
        offered = dynamic_cast<CSaveAsDlg&>(r).path;
        return true;
    });
    ASSERT_TRUE(doc.OnFileSave()) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(offered, file.string());
    EXPECT_EQ(read(file), old);
    EXPECT_EQ(read(dir / "shared.pcl"), old);
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(read(mine), kept);
    EXPECT_EQ(fs::hard_link_count(mine), 1u);
}

TEST_F(DocTest, SaveOffersTheTitleCutToEightCharactersOrThePath) {
    struct Case {
        const char* title;
        const char* offered;
    } cases[] = {
        {"Pactwr1", "Pactwr1"}, {"Pactwr123", "Pactwr12"}, {"My Proto", "My"},         {"a#b", "a"},
        {"x%y;z", "x"},         {"ab/cd\\e", "ab"},        {"123456789 ", "12345678"},
    };
    for (const auto& c : cases) {
        CPactwrightDoc doc;
        doc.SetTitle(c.title);
        std::string offered;
        ui.QueueDialog([&](platform::DialogRequest& r) {
            auto& save = dynamic_cast<CSaveAsDlg&>(r);
            offered = save.path;
            EXPECT_EQ(save.title, "File Save As");
            EXPECT_EQ(save.filter, "Protocol files (*.pcl)");
            return false;
        });
        EXPECT_FALSE(doc.OnFileSaveAs());
        EXPECT_EQ(offered, c.offered) << c.title;
    }
    CPactwrightDoc opened;
    opened.SetPathName("/some/where/p.pcl");
    EXPECT_EQ(opened.ProposedSaveName(), "/some/where/p.pcl");
}

// A protocol never saved is offered in the folder Velmora reads the user's protocols from,
// under the name its File Name row holds.
TEST_F(DocTest, SaveAsOfANewProtocolOffersItsFileNameInMyProtocols) {
    const fs::path mine = dir / "PROTOCOL" / "My Protocols";
    struct Case {
        const char* fileName; // the File Name row; null: as a new document has it
        std::string offered;
    } cases[] = {
        {nullptr, (mine / "MyProtocol.pcl").string()},
        {"Lights.pcl", (mine / "Lights.pcl").string()},
        {"/elsewhere/Dimmer.pcl", (mine / "Dimmer.pcl").string()},
        {"C:\\Velmora\\Protocol\\Old.pcl", (mine / "Old.pcl").string()},
        {"", (mine / "Pactwr1").string()}, // no name in the row: the title
    };
    for (const auto& c : cases) {
        CPactwrightDoc doc;
        doc.newFileFolder = mine.string();
        ASSERT_TRUE(doc.OnNewDocument());
        doc.SetTitle("Pactwr1");
        if (c.fileName)
            ASSERT_TRUE(
                pactwright::StoreItemText(doc.Protocol(), 0, 1, "File Name", c.fileName).stored);
        std::string offered;
        ui.QueueDialog([&](platform::DialogRequest& r) {
            offered = dynamic_cast<CSaveAsDlg&>(r).path;
            return false;
        });
        EXPECT_FALSE(doc.OnFileSaveAs());
        EXPECT_EQ(offered, c.offered) << (c.fileName ? c.fileName : "new");
    }
    // Once saved, the document's own path is offered.
    CPactwrightDoc saved;
    saved.newFileFolder = mine.string();
    ASSERT_TRUE(saved.OnNewDocument());
    saved.SetPathName((dir / "Saved.pcl").string());
    EXPECT_EQ(saved.ProposedSaveName(), (dir / "Saved.pcl").string());
}

TEST_F(DocTest, SaveWritesInPlaceOrAsksForANameAndTellsTheRecentList) {
    CPactwrightDoc doc;
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetTitle("Pactwr1");
    std::vector<std::string> recent;
    doc.onPathChosen = [&](const std::string& path) { recent.push_back(path); };
    const std::string chosen = (dir / "Chosen.pcl").string();
    ui.QueueDialog([&](platform::DialogRequest& r) {
        dynamic_cast<CSaveAsDlg&>(r).path = chosen;
        return true;
    });
    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnFileSave()); // no path yet: Save As
    EXPECT_EQ(doc.GetPathName(), chosen);
    EXPECT_EQ(doc.GetTitle(), "Chosen.pcl");
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(recent, std::vector<std::string>{chosen});
    EXPECT_EQ(ui.dialogNames.size(), 1u);

    doc.SetModifiedFlag(true);
    ASSERT_TRUE(doc.OnFileSave()); // in place, no dialog
    EXPECT_EQ(ui.dialogNames.size(), 1u);
    EXPECT_TRUE(fs::exists(chosen));

    fs::permissions(chosen, fs::perms::owner_read); // read-only for root too
    EXPECT_FALSE(doc.OnFileSave());                 // read-only: the Save As dialog, cancelled
    EXPECT_EQ(ui.dialogNames.size(), 2u);
}

// Save As to a name nothing had when the dialog closed: a protocol file another program makes
// there in the moment the save gives its written file that name is asked about as though it had
// been there when the dialog closed, never written over unasked. No leaves it, the protocol
// modified and without that path, and nothing of the save's beside it. One made read-only is
// refused, unasked, as a read-only file found there a moment earlier is.
TEST_F(DocTestTraced, SaveAsToANewNameAsksAboutAFileMadeThereAsTheSaveNamesItsFile) {
    REQUIRE_TRACING();
    const fs::path chosen = dir / "Chosen.pcl";
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "writable");
        fs::remove(chosen);
        const std::vector<std::string> told{
            readOnly ? "File " + chosen.string() + " could not be opened for writing!\n" +
                           chosen.string() + ": Permission denied"
                     : "Chosen.pcl already exists.\nDo you want to replace it?"};
        CPactwrightDoc doc;
        ASSERT_TRUE(doc.OnNewDocument());
        doc.SetModifiedFlag(true);
        const std::optional<int> status = testing_support::WithActAsAFileIsNamed(
            dir,
            [&] {
                Write("Chosen.pcl", "theirs");
                if (readOnly)
                    fs::permissions(chosen, fs::perms::owner_read | fs::perms::group_read |
                                                fs::perms::others_read);
            },
            [&] {
                ui.QueueDialog([&](platform::DialogRequest& r) {
                    dynamic_cast<CSaveAsDlg&>(r).path = chosen.string();
                    return true;
                });
                ui.QueueAnswer(readOnly ? platform::MsgResult::Yes : platform::MsgResult::No);
                const bool saved = doc.OnFileSaveAs();
                ::_exit(saved                        ? 1
                        : !doc.IsModified()          ? 2
                        : !doc.GetPathName().empty() ? 3
                        : ui.Texts() != told         ? 4
                                                     : 0);
            });
        if (!status)
            GTEST_SKIP() << "no system call can be watched here";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(testing_support::FileBytes(chosen), "theirs");
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        EXPECT_EQ(names, std::vector<std::string>{"Chosen.pcl"});
    }
}

} // namespace
