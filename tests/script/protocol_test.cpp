#include "platform/file_lock.h"
#include "platform/replace_file.h"
#include "platform/wait_clock.h"
#include "script/protocol.h"
#include "script/protocol_list.h"
#include "tests/support/fast_waits.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/unreadable_files.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const std::string kNoMatch = "Read Protocol:  Could not match command for parameter";
const std::string kTooManyOr =
    "Read Protocol:  Maximum number of Or'd types for parameter has been exceeded";
const std::string kTooManyAnd =
    "Read Protocol:  Maximum number of And'd types for Or has been exceeded";

// A term written as "type" or "type=arg".
std::string Describe(const CParam& p) {
    std::string out;
    for (int g = 0; g < p.m_nGroupCount; ++g) {
        if (g)
            out += " | ";
        const COr& group = p.m_Or[static_cast<std::size_t>(g)];
        for (int t = 0; t < group.m_nTermCount; ++t) {
            const CAnd& term = group.m_And[static_cast<std::size_t>(t)];
            if (t)
                out += " & ";
            out += kParamTypeKeywords[term.m_nType];
            if (!term.m_strArg.empty())
                out += "=" + term.m_strArg;
        }
    }
    return out;
}

TEST(ParamTypes, ParsesTypeExpressions) {
    struct Case {
        const char* text;
        const char* groups;
        const char* description;
    } cases[] = {
        {"port, \"A valid Port\"", "port", "A valid Port"},
        {"datastring|string, \"A valid Data or local String\"", "datastring | string",
         "A valid Data or local String"},
        {"byte(0 - 255)", "byte=0-255", ""},
        {"\"Bank 1\"|\"Two\"", "string=Bank1 | string=Two", ""},
        {"BYTE", "byte", ""},
        {"byte|", "byte | ", ""}, // the empty second group counts
        {"contains(s:1,m:2)&byte(1,20), \"x\"", "contains=s:1,m:2 & byte=1,20", "x"},
        {"\"a,b|c&d(e)\"", "string=a,b|c&d(e)", ""},
        {"byte(\"q\")", "byte=\"q\"", ""},
        {"byte, \"Level ( 0 - 255 )\" tail", "byte",
         "Level ( 0 - 255 )"}, // text outside quotes dropped
        {"byte, unquoted", "byte", ""},
        {"input|output|flag|var|port", "input | output | flag | var | port", ""},
        {"input&output&flag, \"three\"", "input & output & flag", "three"},
        {"  word ( 1 , 16 ) ", "word=1,16", ""},
        {"qornetvalue|ipaddress|porttyperemote", "qornetvalue | ipaddress | porttyperemote", ""},
    };
    for (const auto& c : cases) {
        testing_support::ScriptedUi ui;
        CParam p;
        p.m_strText = c.text;
        ASSERT_TRUE(p.ParseTypes()) << c.text;
        EXPECT_EQ(Describe(p), c.groups) << c.text;
        EXPECT_EQ(p.m_strDescription, c.description) << c.text;
        EXPECT_TRUE(ui.boxes.empty()) << c.text;
    }
}

TEST(ParamTypes, RefusesBadExpressionsWithOneMessage) {
    struct Case {
        const char* text;
        const std::string& message;
    } cases[] = {
        {"nosuch", kNoMatch},
        {"(1,2)", kNoMatch}, // a '(' with no keyword before it
        {")", kNoMatch},     // a ')' with no term to take its argument
        {"byte|(3)", kNoMatch},
        {"byte|)", kNoMatch},
        {"byte|word|flag|var|port|input", kTooManyOr},
        {"byte|word|flag|var|port|", kTooManyOr}, // a sixth group, even an empty one
        {"byte||||||", kTooManyOr},
        {"byte|word|flag|var|port|, \"d\"", kTooManyOr},
        {"byte|word|flag|var|port|)", kTooManyOr},
        {"byte&word&flag&var", kTooManyAnd},
        {"\"a\"&\"b\"&\"c\"&\"d\"", kTooManyAnd},
        {"byte(0-255", kNoMatch}, // the unclosed argument is taken for a keyword
    };
    for (const auto& c : cases) {
        testing_support::ScriptedUi ui;
        CParam p;
        p.m_strText = c.text;
        EXPECT_FALSE(p.ParseTypes()) << c.text;
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.message}) << c.text;
        EXPECT_LE(p.m_nGroupCount, CParam::kMaxGroups) << c.text;
    }
}

TEST(Command, CategoryIsTheNameBeforeTheFirstColon) {
    EXPECT_EQ(CCmnd("Play:Now").GetCategory(), "Play");
    EXPECT_EQ(CCmnd("A:B:C").GetCategory(), "A");
    EXPECT_EQ(CCmnd("Nop").GetCategory(), "Nop");
    EXPECT_EQ(CCmnd(":x").GetCategory(), "");
    EXPECT_EQ(CCmnd("Play:Now").GetName(), "Play:Now");
}

TEST(Command, CommandNameIsTheNameAfterTheFirstColonWithoutColons) {
    struct Case {
        const char* name;
        const char* command;
    } cases[] = {
        {"Play:Now", "Now"}, {"Lamp:On:Off", "OnOff"}, {"Cat:", ""}, {"Nop", ""},
        {":x", "x"},         {"a::b:", "b"},           {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCmnd(c.name).GetCommandName(), c.command) << c.name;
}

TEST(Protocol, DisplayNameJoinsMakerAndModel) {
    struct Case {
        const char* maker;
        const char* model;
        const char* name;
    } cases[] = {
        {"Brevant", "Pelvane 2", "Brevant_Pelvane_2"},
        {"Brevant", "", "Brevant"},
        {"", "Model X", "Model_X"},
        {"A\tB", "C\r\nD", "A_B_C__D"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        CProtocol p;
        p.m_strMaker = c.maker;
        p.m_strModel = c.model;
        EXPECT_EQ(p.GetDisplayName(), c.name);
    }
    EXPECT_EQ(CProtocol::UnderscoreBlanks(" a\vb\f"), "_a_b_");
}

class ProtocolFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/velmora-pcl-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        return path;
    }
    std::filesystem::path dir;
    testing_support::ScriptedUi ui;
};

const char* const kDevice = "[Device]\r\nMaker=Brevant\r\nModel=Test Unit\r\n";

TEST_F(ProtocolFileTest, ReadsTheDeviceSectionWithDefaults) {
    std::string path = Write("t.pcl", std::string("[Early]\r\nMessage=1\r\n") + kDevice +
                                          "Version=1.00\r\nBaudRate=9600,19200\r\n"
                                          "[Cmd:One]\r\nMessage=h01\r\n");
    CProtocol p;
    ASSERT_TRUE(p.ReadDevice(path));
    EXPECT_EQ(p.m_strPath, path);
    EXPECT_EQ(p.m_strLocation, "Local");
    EXPECT_EQ(p.m_strBrevantType, "Show Controller");
    EXPECT_EQ(p.m_strBaudRate, "9600,19200");
    EXPECT_EQ(p.m_strVersion, "1.00");
    EXPECT_EQ(p.m_strInterface, "");
    EXPECT_EQ(p.GetDisplayName(), "Brevant_Test_Unit");
    EXPECT_FALSE(p.IsLoaded());
    EXPECT_TRUE(p.m_poCmndList.empty());

    // Sections before [Device] are no commands.
    ASSERT_TRUE(p.LoadCommands());
    ASSERT_EQ(p.m_poCmndList.size(), 1u);
    EXPECT_EQ(p.m_poCmndList[0]->GetName(), "Cmd:One");
    EXPECT_TRUE(ui.boxes.empty());
}

// Each message names the file, and what is wrong with it when the system can tell; nothing
// but a regular file is opened, so a pipe never blocks the read.
TEST_F(ProtocolFileTest, ReportsFilesThatCannotBeReadWithTheirPathAndReason) {
    for (const auto& c : testing_support::MakeUnreadableFiles(dir, ".pcl", kDevice)) {
        ui.Clear();
        CProtocol p;
        EXPECT_FALSE(p.ReadDevice(c.path.string()));
        EXPECT_EQ(ui.Texts(), (std::vector<std::string>{
                                  "Could not open " + c.path.string() + " for reading: " + c.reason,
                                  "Read Protocol:  Could not read file\n" + c.path.string()}));
    }
    ui.Clear();
    CProtocol p;
    // A '[Device]' that is not at the start of its line is no header.
    const std::string noDevice = Write("nodev.pcl", "; [Device]\r\nx=[Device]\r\n[Dev]\r\n");
    EXPECT_FALSE(p.ReadDevice(noDevice));
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              "Read Protocol:  Could not find [Device] Section.\n" + noDevice});
    EXPECT_TRUE(p.m_strPath.empty());
}

// A shipped protocol cut short anywhere is refused at load with what is missing, not left to
// fail at every compile.
TEST_F(ProtocolFileTest, AFileCutShortIsToldAtLoad) {
    std::ifstream in(std::string(VELMORA_SOURCE_DIR) + "/data/PROTOCOL/PELVANE2.PCL",
                     std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GT(whole.size(), 3000u);
    const struct {
        std::size_t length;
        std::string what;
    } cases[] = {
        {1000, "The [Device] Section names no Maker and no Model: the file may be cut short."},
        {3000, "Command [UnMute:Video] has no Message: the file may be cut short."},
    };
    for (const auto& c : cases) {
        ui.Clear();
        const std::string path = Write("cut.pcl", whole.substr(0, c.length));
        CProtocol p;
        EXPECT_FALSE(p.ReadDevice(path));
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Read Protocol:  " + c.what + "\n" + path});
        // The editor opens it with a warning, so that it can be mended.
        ui.Clear();
        CProtocol lenient;
        lenient.SetReading(ProtocolReading::Lenient);
        EXPECT_TRUE(lenient.ReadDevice(path));
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Warning: " + c.what + "\n" + path});
        EXPECT_TRUE(lenient.LoadCommands());
    }
    ui.Clear();
    CProtocol p;
    EXPECT_TRUE(p.ReadDevice(Write("whole.pcl", whole)));
    EXPECT_TRUE(ui.Texts().empty());
}

// Whether the last command lacks the Message that another one has is decided by the last
// command with a name (a header without one ends the commands), whether the file is opened by
// its path or by its name in its opened folder.
TEST_F(ProtocolFileTest, TheLastNamedCommandTellsWhetherTheFileIsCutShort) {
    const struct {
        const char* commands;
        const char* missing; // the command told, or null when the file reads without a word
    } cases[] = {
        {"[A]\r\nMessage=1\r\n[B]\r\nMessage=2\r\n[]\r\nx=1\r\n", nullptr},
        {"[A]\r\nMessage=1\r\n[B]\r\nTimeout=2\r\n[]\r\nMessage=3\r\n", "B"},
        {"[A]\r\nTimeout=1\r\n[B]\r\nMessage=\r\n", nullptr},
        {"[A]\r\nTimeout=1\r\n[B]\r\nMessage=2\r\n[C]\r\n;Message=3\r\n", "C"},
        {"[A]\r\nMessage=1\r\n[B]\r\nMessage=2\r\n[C]\r\nMessage=3\r\n", nullptr},
    };
    const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.commands);
        const std::string path = Write("cmds.pcl", std::string(kDevice) + c.commands);
        for (int opened : {-1, folder}) {
            ui.Clear();
            CProtocol p;
            EXPECT_EQ(p.ReadDevice(path, opened, "cmds.pcl"), c.missing == nullptr);
            if (c.missing)
                EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                                          "Read Protocol:  Command [" + std::string(c.missing) +
                                          "] has no Message: the file may be cut short.\n" + path});
            else
                EXPECT_TRUE(ui.Texts().empty());
        }
    }
    ::close(folder);
}

TEST_F(ProtocolFileTest, ReadsCommandsWithAllTheirKeys) {
    std::string text = kDevice;
    text += "\r\n[Cmd:Full]\r\ndescription=All of it\r\nsupported=2.50\r\nretries=3\r\n"
            "timeout=500\r\nmessageack=h06\r\ncompletionack=\"OK\"\r\n";
    for (int n = 1; n <= 11; ++n)
        text += "param" + std::to_string(n) + "=byte\r\n";
    for (int n = 1; n <= 21; ++n)
        text += "byte" + std::to_string(n) + "=h" + std::to_string(n) + "\r\n";
    text += "message=h01, @byte(Param1)\r\n";
    text += "\r\n[Cmd:Gaps]\r\nParam1=port\r\nParam2=word\r\nParam4=var\r\n"
            "Param3=\r\nByte2=1\r\nMessage=h02\r\n";
    text += "[Cmd:LF]\nParam1=flag, \"see [manual]\"\nMessage=h03";
    CProtocol p;
    ASSERT_TRUE(p.ReadDevice(Write("t.pcl", text)));
    ASSERT_TRUE(p.LoadCommands());
    ASSERT_EQ(p.m_poCmndList.size(), 3u);

    const CCmnd& full = *p.m_poCmndList[0];
    EXPECT_EQ(full.m_strDescription, "All of it");
    EXPECT_EQ(full.m_strSupported, "2.50");
    EXPECT_EQ(full.m_strRetries, "3");
    EXPECT_EQ(full.m_strTimeout, "500");
    EXPECT_EQ(full.m_strMessageAck, "h06");
    EXPECT_EQ(full.m_strCompletionAck, "\"OK\"");
    EXPECT_EQ(full.m_strMessage, "h01, @byte(Param1)");
    EXPECT_EQ(full.m_nParamCount, 10);
    EXPECT_EQ(full.m_nByteCount, 20);
    EXPECT_EQ(full.m_strBytes[19], "h20");
    EXPECT_EQ(Describe(full.m_Params[9]), "byte");

    const CCmnd& gaps = *p.m_poCmndList[1];
    EXPECT_EQ(gaps.m_nParamCount, 2); // Param3 is empty: Param4 is not read
    EXPECT_EQ(gaps.m_nByteCount, 0);  // no Byte1: Byte2 is not read
    EXPECT_EQ(gaps.m_Params[2].m_strText, "");
    EXPECT_EQ(gaps.m_Params[3].m_strText, "");

    const CCmnd& lf = *p.m_poCmndList[2];
    EXPECT_EQ(lf.m_Params[0].m_strDescription, "see [manual]");
    EXPECT_EQ(lf.m_strMessage, "h03");
    EXPECT_TRUE(ui.boxes.empty());
}

// The editor keeps every numbered line up to the last one the section has: a gap, a comment or
// a trailing empty line reads as an empty text, and nothing after it is lost.
TEST_F(ProtocolFileTest, LenientReadingKeepsTheNumberedLinesAfterAGap) {
    const std::string text = std::string(kDevice) +
                             "[A:Gaps]\r\nParam1=port\r\nParam2=word\r\nParam4=var\r\n"
                             "Param3=\r\nByte2=1\r\nByte3=;old\r\nByte4= \r\nMessage=h02\r\n"
                             "[B:Tail]\nParam1=byte\nparam2=\nParam11=byte\nByte21=h1\n"
                             "[C:None]\r\n;Param1=byte\r\nParam1 =byte\r\nMessage=h03\r\n";
    CProtocol p;
    p.SetReading(ProtocolReading::Lenient);
    ASSERT_TRUE(p.ReadDevice(Write("t.pcl", text)));
    ASSERT_TRUE(p.LoadCommands());
    ASSERT_EQ(p.m_poCmndList.size(), 3u);
    auto lines = [](const CCmnd& c) {
        std::string out;
        for (int n = 0; n < c.m_nParamCount; ++n)
            out += "P[" + c.m_Params[static_cast<std::size_t>(n)].m_strText + "]";
        for (int n = 0; n < c.m_nByteCount; ++n)
            out += "B[" + c.m_strBytes[static_cast<std::size_t>(n)] + "]";
        return out;
    };
    EXPECT_EQ(lines(*p.m_poCmndList[0]), "P[port]P[word]P[]P[var]B[]B[1]B[]B[]");
    EXPECT_EQ(Describe(p.m_poCmndList[0]->m_Params[3]), "var");
    EXPECT_EQ(lines(*p.m_poCmndList[1]), "P[byte]P[]");
    EXPECT_EQ(lines(*p.m_poCmndList[2]), "");
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(ProtocolFileTest, LooksKeysUpWithoutCaseWholeAndFirstFilledOnly) {
    // Sections and keys match without regard to case and whole (Param1 is not Param10, Byte1
    // not Byte11, Message not MessageAck); blanks before '=' belong to the key; the first line
    // of a key with a value counts, an empty value or a remark is no value; a key of the next
    // section is not the current one's.
    std::string text = "[device]\r\nMAKER=Brevant\r\nmodel=Keys\r\nVersion=\r\nVersion=2.0\r\n"
                       "Date =Wrong\r\nDescription=  Lead blanks \r\nLocation=;remark\r\n"
                       "Author=A;B\r\nType=First\r\ntype=Second\r\nBaudRates=Wrong\r\n"
                       "BaudRate=9600\r\nProtocolX=Wrong\r\n;Protocol=Remark\r\nInterface\r\n"
                       "\r\n[Cmd:Keys]\r\nMessageAck=ack\r\nPARAM10=word\r\nByte11=First\r\n";
    for (int n = 1; n <= 11; ++n)
        text += "byte" + std::to_string(n) + "=h" + std::to_string(n) + "\r\n";
    for (int n = 1; n <= 9; ++n)
        text += (n == 2 ? "Param2=\r\nparam2=port\r\n" : "Param" + std::to_string(n) + "=byte\r\n");
    text += "Message=first\r\nmessage=second\r\nDescriptionX=Wrong\r\n"
            "[Cmd:Next]\r\nDescription=Next's\r\nCompletionAck=Next's\r\nMessage=next\r\n";
    CProtocol p;
    ASSERT_TRUE(p.ReadDevice(Write("keys.pcl", text)));
    EXPECT_EQ(p.GetDisplayName(), "Brevant_Keys");
    EXPECT_EQ(p.m_strVersion, "2.0");
    EXPECT_EQ(p.m_strDate, "");
    EXPECT_EQ(p.m_strDescription, "Lead blanks ");
    EXPECT_EQ(p.m_strLocation, "Local");
    EXPECT_EQ(p.m_strAuthor, "A;B");
    EXPECT_EQ(p.m_strType, "First");
    EXPECT_EQ(p.m_strBaudRate, "9600");
    EXPECT_EQ(p.m_strProtocol, "");
    EXPECT_EQ(p.m_strInterface, "");
    ASSERT_TRUE(p.LoadCommands());
    ASSERT_EQ(p.m_poCmndList.size(), 2u);
    const CCmnd& keys = *p.m_poCmndList[0];
    EXPECT_EQ(keys.m_strMessage, "first");
    EXPECT_EQ(keys.m_strMessageAck, "ack");
    EXPECT_EQ(keys.m_strDescription, "");
    EXPECT_EQ(keys.m_strCompletionAck, "");
    EXPECT_EQ(keys.m_nParamCount, 10);
    EXPECT_EQ(Describe(keys.m_Params[0]), "byte");
    EXPECT_EQ(Describe(keys.m_Params[1]), "port");
    EXPECT_EQ(Describe(keys.m_Params[9]), "word");
    EXPECT_EQ(keys.m_nByteCount, 11);
    EXPECT_EQ(keys.m_strBytes[0], "h1");
    EXPECT_EQ(keys.m_strBytes[10], "First");
    EXPECT_EQ(keys.m_strBytes[11], "");
    EXPECT_EQ(p.m_poCmndList[1]->m_strDescription, "Next's");
    EXPECT_TRUE(ui.boxes.empty());

    // The device section is the first header that begins with "Device", in any case.
    CProtocol early;
    ASSERT_TRUE(early.ReadDevice(Write("early.pcl", "[DEVICES]\r\nMaker=Early\r\nMessage=m\r\n"
                                                    "[Device]\r\nMaker=Late\r\nMessage=n\r\n")));
    EXPECT_EQ(early.m_strMaker, "Early");
    ASSERT_TRUE(early.LoadCommands());
    ASSERT_EQ(early.m_poCmndList.size(), 1u);
    EXPECT_EQ(early.m_poCmndList[0]->m_strName, "Device");
}

TEST_F(ProtocolFileTest, LoadsOnceAndRetriesAFailedLoadWithoutDuplicates) {
    std::string good = std::string(kDevice) + "[A:1]\r\nParam1=byte\r\n[B:2]\r\nParam1=var\r\n";
    std::string bad = std::string(kDevice) + "[A:1]\r\nParam1=byte\r\n[B:2]\r\nParam1=nosuch\r\n";
    std::string path = Write("t.pcl", bad);
    CProtocol p;
    ASSERT_TRUE(p.ReadDevice(path));
    EXPECT_FALSE(p.LoadCommands());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kNoMatch});
    EXPECT_FALSE(p.IsLoaded());
    EXPECT_TRUE(p.m_poCmndList.empty());

    Write("t.pcl", good);
    ASSERT_TRUE(p.LoadCommands());
    ASSERT_EQ(p.m_poCmndList.size(), 2u);
    EXPECT_TRUE(p.IsLoaded());

    // Once loaded, the file is not read again.
    std::filesystem::remove(path);
    EXPECT_TRUE(p.LoadCommands());
    EXPECT_EQ(p.m_poCmndList.size(), 2u);
    EXPECT_EQ(ui.boxes.size(), 1u);

    // Reading the device section again starts over: no commands, not loaded.
    Write("t.pcl", good);
    ASSERT_TRUE(p.ReadDevice(path));
    EXPECT_FALSE(p.IsLoaded());
    EXPECT_TRUE(p.m_poCmndList.empty());
    ASSERT_TRUE(p.LoadCommands());
    EXPECT_EQ(p.m_poCmndList.size(), 2u);
}

TEST_F(ProtocolFileTest, LoadReportsAFileThatWentAway) {
    std::string path = Write("t.pcl", kDevice);
    CProtocol p;
    ASSERT_TRUE(p.ReadDevice(path));
    Write("t.pcl", "[Other]\r\n");
    EXPECT_FALSE(p.LoadCommands());
    std::filesystem::remove(path);
    EXPECT_FALSE(p.LoadCommands());
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{
                              "Read Protocol:  Could not find [Device] Section.\n" + path,
                              "Could not open " + path + " for reading: No such file or directory",
                              "Read Protocol:  Could not read file\n" + path}));
}

// Commands read after the device section from a file that a save has since left cut off are
// told as that, with where its old text is, and from one another program holds past the wait as
// held: one box each, and CommandsRefused() tells the caller that the file's text is not at
// fault, as it is for a file that lost its [Device] section.
TEST_F(ProtocolFileTest, LoadTellsAFileCutOffOrHeldSinceAsThat) {
    enum class Since { CutOff, Held, NoDevice };
    for (const Since since : {Since::CutOff, Since::Held, Since::NoDevice}) {
        SCOPED_TRACE(static_cast<int>(since));
        ui.Clear();
        const std::string path = Write("t.pcl", kDevice);
        CProtocol p;
        ASSERT_TRUE(p.ReadDevice(path));
        int held = -1;
        if (since == Since::CutOff)
            Write("t.pcl", std::string(1, '\0') + "[Dev");
        if (since == Since::NoDevice)
            Write("t.pcl", "[Other]\r\n");
        if (since == Since::Held) {
            held = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
        }
        bool loaded = true;
        {
            const platform::FastWaits fast(testing_support::kFastWaitFactor);
            loaded = p.LoadCommands();
        }
        if (held >= 0)
            ::close(held);
        EXPECT_FALSE(loaded);
        EXPECT_EQ(p.CommandsRefused(), since != Since::NoDevice);
        const std::string told =
            since == Since::CutOff ? platform::CutOffSaveText(path)
            : since == Since::Held
                ? "Could not open " + path + " for reading: " + platform::kHeldForRead
                : "Read Protocol:  Could not find [Device] Section.\n" + path;
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{told});
    }
}

TEST_F(ProtocolFileTest, BracketsInValuesMakeNoPhantomCommands) {
    std::string text = std::string(kDevice) +
                       "Description=see [Phantom] here\r\n"
                       "[Cmd:One]\r\nDescription=uses [brackets] and [more]\r\nMessage=h01\r\n";
    CProtocol p;
    ASSERT_TRUE(p.ReadDevice(Write("t.pcl", text)));
    EXPECT_EQ(p.m_strDescription, "see [Phantom] here");
    ASSERT_TRUE(p.LoadCommands());
    ASSERT_EQ(p.m_poCmndList.size(), 1u);
    EXPECT_EQ(p.m_poCmndList[0]->m_strDescription, "uses [brackets] and [more]");
}

TEST_F(ProtocolFileTest, LenientReadingWarnsAndKeepsTheParameterText) {
    std::string text = std::string(kDevice) +
                       "[A:1]\r\nParam1=bogus, \"d\"\r\nParam2=byte|word|flag|var|port|input\r\n"
                       "Param3=byte&word&flag&var\r\nParam4=byte\r\nByte1=h01\r\n"
                       "[B:2]\r\nParam1=(3)\r\nMessage=h02\r\n";
    std::string path = Write("t.pcl", text);

    CProtocol lenient;
    lenient.SetReading(ProtocolReading::Lenient);
    ASSERT_TRUE(lenient.ReadDevice(path));
    ASSERT_TRUE(lenient.LoadCommands());
    EXPECT_EQ(ui.Texts(),
              (std::vector<std::string>{
                  "Warning: I couldn't make much sense of the Param\n\" bogus \" in the Command "
                  "\" A:1 \"",
                  kTooManyOr, kTooManyAnd,
                  "Warning: I couldn't make much sense of the Param\n\"  \" in the Command \" "
                  "B:2 \""}));
    ASSERT_EQ(lenient.m_poCmndList.size(), 2u);
    const CCmnd& a = *lenient.m_poCmndList[0];
    EXPECT_EQ(a.m_nParamCount, 4);
    EXPECT_EQ(a.m_Params[0].m_strText, "bogus, \"d\"");
    EXPECT_EQ(a.m_Params[2].m_strText, "byte&word&flag&var");
    EXPECT_EQ(a.m_nByteCount, 1);
    EXPECT_EQ(lenient.m_poCmndList[1]->m_strMessage, "h02");
    EXPECT_TRUE(lenient.IsLoaded());

    // The same file read strictly stops at the first bad parameter.
    ui.Clear();
    CProtocol strict;
    ASSERT_TRUE(strict.ReadDevice(path));
    EXPECT_FALSE(strict.LoadCommands());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{kNoMatch});
    EXPECT_TRUE(strict.m_poCmndList.empty());
}

// Records the order of wait-cursor changes and message boxes.
class CursorLog : public testing_support::ScriptedUi {
public:
    void BeginWaitCursor() override { log += "("; }
    void EndWaitCursor() override { log += ")"; }
    platform::MsgResult MessageBox(const platform::MessageBoxRequest& request) override {
        log += "!";
        return ScriptedUi::MessageBox(request);
    }
    std::string log;
};

TEST_F(ProtocolFileTest, EndsTheWaitCursorBeforeEveryMessage) {
    std::string path =
        Write("t.pcl", std::string(kDevice) + "[A:1]\r\nParam1=byte&word&flag&var\r\n");
    CursorLog log;
    CProtocol p;
    ASSERT_TRUE(p.ReadDevice(path));
    EXPECT_FALSE(p.LoadCommands());
    EXPECT_FALSE(p.ReadDevice((dir / "none.pcl").string()));
    // The file reader's own message comes while the cursor still shows, as it does not
    // know about it; the protocol reader's messages always come after the cursor ended.
    EXPECT_EQ(log.log, "()()!(!)!");
    EXPECT_EQ(log.Texts().front(), kTooManyAnd);
}

// The listing takes every entry whose extension is .pcl in any case, sorted without regard to
// case, and tells which are regular files (a link followed); the rest of the folder is left.
TEST_F(ProtocolFileTest, ListsTheFolderByExtensionAndTellsTheRegularFiles) {
    for (const char* name : {"b.PCL", "A.pcl", ".pcl", "c.pcl.bak", "noext", "d.pclx", "..pcl"})
        Write(name, kDevice);
    std::filesystem::create_directory(dir / "e.pcl");
    std::filesystem::create_symlink("A.pcl", dir / "f.pcl");
    std::filesystem::create_symlink("gone.pcl", dir / "G.pcl");
    ASSERT_EQ(::mkfifo((dir / "h.pcl").c_str(), 0600), 0);
    std::vector<std::string> got;
    for (const ProtocolFileEntry& entry : ListProtocolFiles(dir)) {
        EXPECT_EQ(entry.path, (dir / entry.name).string());
        got.push_back(entry.name + (entry.regular ? " regular" : ""));
    }
    EXPECT_EQ(got, (std::vector<std::string>{"..pcl regular", "A.pcl regular", "b.PCL regular",
                                             "e.pcl", "f.pcl regular", "G.pcl", "h.pcl"}));
    EXPECT_TRUE(ListProtocolFiles(dir / "none").empty());
}

TEST(ProtocolList, FindsProtocolsByDisplayName) {
    CProList list;
    auto add = [&](const char* maker, const char* model) {
        auto p = std::make_unique<CProtocol>();
        p->m_strMaker = maker;
        p->m_strModel = model;
        return list.AddTail(std::move(p));
    };
    CProtocol* events = add("Brevant", "Events");
    CProtocol* pelvane = add("Brevant", "Pelvane 2");
    CProtocol* second = add("brevant", "pelvane 2"); // a later duplicate is never found
    ASSERT_EQ(list.GetCount(), 3u);
    (void)second;

    CProtocol* pos = pelvane;
    EXPECT_FALSE(list.FindProtocol("Brevant_Events", pos, false));
    EXPECT_EQ(pos, nullptr);
    EXPECT_TRUE(list.FindProtocol("brevant_events", pos, true));
    EXPECT_EQ(pos, events);

    struct Case {
        const char* name;
        CProtocol* expected;
    } cases[] = {
        {"Brevant_Pelvane_2", pelvane},
        {"BREVANT_PELVANE_2", pelvane},
        {"Show1->Brevant_Pelvane_2", pelvane},
        {"a->b->Brevant_Pelvane_2", pelvane},
        {"Brevant Pelvane 2", nullptr}, // names are identifiers
        {"None", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(list.FindProtocol(c.name, pos, false), c.expected != nullptr) << c.name;
        EXPECT_EQ(pos, c.expected) << c.name;
    }
    EXPECT_TRUE(CProList::HasArrow("a>b"));
    EXPECT_FALSE(CProList::HasArrow("a-b"));
}

} // namespace
