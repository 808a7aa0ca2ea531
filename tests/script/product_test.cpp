/*
 * Tests how product definition files are read into CProduct, how a script's copy takes a product's
 * definition in two ways, how CProdList finds products by name, and the product files shipped with
 * the sources. The files are section-and-key text with CR LF or LF line ends. The Read helper runs
 * ReadProductFile while a ScriptedUi is alive and returns the result together with every message
 * the reader showed, so each failure is checked by its exact text. TempDir gives a test its own
 * directory of files, which is removed when it is destroyed. The ShippedProducts fixture reads
 * every shipped .cfg file before each of its tests and checks them as one list.
 */
#include "script/product.h"

#include "platform/paths.h"
#include "tests/script/definition_snapshot.h"
#include "tests/support/scripted_ui.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// mkdtemp fills in the XXXXXX part of the template in place and creates a new directory under that
// name. The destructor removes the directory with everything written into it.
class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/velmora-product-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    // Writes in binary mode so the CR LF ends in the text reach the file unchanged, and returns
    // the full path for the reader.
    std::string Write(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
    fs::path path;
};

// A product file with the given [Product] counts and extra sections.
std::string ProductText(const std::string& productKeys, const std::string& more = "") {
    // [Configuration] with its Version key comes first because a file without it is rejected.
    // productKeys land inside [Product] after Name, and more follows as further sections.
    return "[Configuration]\r\nVersion=1.00\r\n[Product]\r\nName=Test\r\n" + productKeys + more;
}

struct ReadResult {
    bool ok;
    std::vector<std::string> messages;
    std::unique_ptr<CProduct> product;
};

// The ScriptedUi must outlive the read so that it catches each message ReadProductFile shows; its
// texts are taken before it goes out of scope.
ReadResult Read(const std::string& path) {
    testing_support::ScriptedUi ui;
    auto product = std::make_unique<CProduct>();
    bool ok = product->ReadProductFile(path);
    return {ok, ui.Texts(), std::move(product)};
}

TEST(ProductRead, BadFilesGiveTheirMessage) {
    TempDir t;
    const std::string missing = (t.path / "missing.cfg").string();
    const std::string folder = (t.path / "folder.cfg").string();
    // A directory, a named pipe and a symbolic link to itself each fail to open, and the message
    // carries the system's reason text for each.
    fs::create_directory(folder);
    const std::string noVersion = t.Write("nover.cfg", "[Product]\r\nName=X\r\nInputs=4\r\n");
    const std::string pipe = (t.path / "pipe.cfg").string();
    // The reader must refuse the pipe as not a regular file, since opening a FIFO for reading
    // blocks until a writer appears.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string loop = (t.path / "loop.cfg").string();
    // A link named loop.cfg that points at loop.cfg resolves to itself, which gives the
    // too-many-links error.
    fs::create_symlink("loop.cfg", loop);
    const auto cannotOpen = [](const std::string& path, const char* reason) {
        return "Read Product:  Could not open " + path + " for reading: " + reason;
    };
    // Cut short: the counts call for sections or entries the file ends before.
    const auto cut = [](const std::string& path, const char* missing) {
        return "Read Product:  " + path + " is cut short: its counts call for " + missing +
               ", which the file does not have";
    };
    // With Events=3 and only Event1 present, the message names Event3, the last entry the count
    // calls for.
    const std::string noEvents = t.Write(
        "noevents.cfg", ProductText("Ports=1\r\nEvents=3\r\n", "[Port0]\r\nName=A\r\n"
                                                                "[Events]\r\nEvent1=Nop\r\n"));
    // Port sections are numbered from 0, so Ports=3 needs [Port0] to [Port2], and only the first
    // two exist.
    const std::string noPort = t.Write(
        "noport.cfg", ProductText("Ports=3\r\n", "[Port0]\r\nName=A\r\n[Port1]\r\nName=B\r\n"));
    // Inputs=4 with no [Inputs] section at all is cut short as well, reported by Input4.
    const std::string noInputs = t.Write("noinputs.cfg", ProductText("Inputs=4\r\n"));

    struct Case {
        std::string path;
        std::string message;
    } cases[] = {
        {missing, cannotOpen(missing, "No such file or directory")},
        {folder, cannotOpen(folder, "Is a directory")},
        {pipe, cannotOpen(pipe, "Not a regular file")}, // and not waited for
        {loop, cannotOpen(loop, "Too many levels of symbolic links")},
        {noVersion, noVersion + " is an invalid Product configuration file.  Version=x.xx missing"},
        {noEvents, cut(noEvents, "[Events] Event3")},
        {noPort, cut(noPort, "[Port2]")},
        {noInputs, cut(noInputs, "[Inputs] Input4")},
    };
    // Each bad file must fail with exactly one message. Only the version message has no "Read
    // Product:" prefix.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto r = Read(c.path);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message});
    }
}

// The smallest refused counts here are 257 inputs or outputs, 65 flags, vars or ports, and 257
// events, reported under the word Commands. The whole-product read below accepts 256 inputs and 64
// flags.
TEST(ProductRead, CountsOverTheirLimitsStopTheRead) {
    TempDir t;
    struct Case {
        const char* keys;
        const char* message;
    } cases[] = {
        {"Inputs=257", "Read Product:  Number of Inputs has exceeded maximum"},
        // Checked before narrowing: these must not wrap round to an acceptable count.
        {"Inputs=65537", "Read Product:  Number of Inputs has exceeded maximum"},
        {"Inputs=-1", "Read Product:  Number of Inputs has exceeded maximum"},
        {"Inputs=-65536", "Read Product:  Number of Inputs has exceeded maximum"},
        {"Inputs=99999999999999999999999", "Read Product:  Number of Inputs has exceeded maximum"},
        {"Outputs=257", "Read Product:  Number of Outputs has exceeded maximum"},
        {"Flags=65", "Read Product:  Number of Flags has exceeded maximum"},
        {"Vars=65", "Read Product:  Number of Vars has exceeded maximum"},
        {"Ports=65", "Read Product:  Number of Ports has exceeded maximum"},
        {"Ports=4294967360", "Read Product:  Number of Ports has exceeded maximum"},
        {"Events=257", "Read Product:  Number of Commands has exceeded maximum"},
        // The first count over its limit is the one reported.
        {"Events=999\r\nVars=100\r\nInputs=300",
         "Read Product:  Number of Inputs has exceeded maximum"},
    };
    // In 16 bits, 65537 would wrap to 1 and -65536 to 0, and 4294967360 (2^32 + 64) would be 64 in
    // 32 bits. Each must still be refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case rewrites the same file. In the last case Inputs is reported though Events and
        // Vars come first in the file, so the order of the checks is the reader's own.
        auto r = Read(t.Write("bad.cfg", ProductText(std::string(c.keys) + "\r\n")));
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.messages, std::vector<std::string>{c.message});
    }
}

TEST(ProductRead, ReadsAWholeProduct) {
    TempDir t;
    // Version may hold any text. The file mixes the case of section and key names, adds entries
    // past each count, and has a serial, an SCSI and another kind of port.
    const std::string path = t.Write(
        "full.cfg",
        "; a product\r\n[configuration]\r\nversion = anything\r\n"
        "[PRODUCT]\r\nname = Stage Box\r\nHelpFile=box.chm\r\nRemoteProtocol=Remote_9\r\n"
        "Lcd=16x2\r\nInputs=256\r\nOutputs=3\r\nFlags=64\r\nVars=2\r\nPorts=4\r\nEvents=2\r\n"
        "[Inputs]\r\nInput1=Door,n\r\nInput2=Door;N remark\r\nInput3=Button , N\r\n"
        "Input256=Last,Y N\r\n"
        "[Outputs]\r\nOutput1=Lamp\r\nOutput2=Fan,;N\r\nOutput4=beyond the count\r\n"
        "[Flags]\r\nFlag64=Top,xN\r\n"
        "[Port0]\r\nName=Host,N\r\nRemap=16\r\nInterface=serial\r\nProtocol=None,N\r\n"
        "BaudRates=19200 ,9600,38400\r\nDataBits=8,7\r\nStopBits=1,2\r\nParity=N,E,O\r\n"
        "Address=4,5\r\n"
        "[Port1]\r\nName=Disc\r\nInterface=SCSI\r\nProtocol=Disc_Player\r\nAddress=3,4,5\r\n"
        "BaudRates=9600\r\n"
        "[Port2]\r\nName=Net\r\nInterface=Ethernet\r\nBaudRates=9600\r\nAddress=1\r\n"
        "[Port4]\r\nName=NotRead\r\n"
        "[Events]\r\nEvent1=Nop\r\nEvent2=Display\r\nEvent3=Beyond\r\n");
    auto r = Read(path);
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.messages.empty());
    const CProduct& p = *r.product;
    EXPECT_EQ(p.m_strName, "Stage Box");
    EXPECT_EQ(p.m_strFilePath, path);
    EXPECT_EQ(p.m_strHelpFile, "box.chm");
    EXPECT_EQ(p.m_strRemoteProtocol, "Remote_9");
    EXPECT_EQ(p.m_strLcd, "16x2");
    EXPECT_EQ(p.m_wInputs, 256);
    EXPECT_EQ(p.m_wOutputs, 3);
    EXPECT_EQ(p.m_wFlags, 64);
    EXPECT_EQ(p.m_wVars, 2);
    EXPECT_EQ(p.m_wPorts, 4);
    EXPECT_EQ(p.m_wMemory, 8); // no Memory key
    EXPECT_EQ(p.m_wEvents, 2);

    // A resource value is a name, then optionally ',' and N in either case to fix it. "Door,n" and
    // "Button , N" are fixed. "Door;N remark" (';' starts a remark), "Last,Y N", "Fan,;N" and
    // "Top,xN" are not. Input4 has no key; Output4 lies beyond Outputs=3.
    struct Entry {
        const CProductResource& entry;
        const char* name;
        int fixed;
    } entries[] = {
        {p.m_Inputs[0], "Door", 1}, {p.m_Inputs[1], "Door", 0},   {p.m_Inputs[2], "Button", 1},
        {p.m_Inputs[3], "", 0},     {p.m_Inputs[255], "Last", 0}, {p.m_Outputs[0], "Lamp", 0},
        {p.m_Outputs[1], "Fan", 0}, {p.m_Outputs[3], "", 0},      {p.m_Flags[63], "Top", 1},
        {p.m_Vars[0], "", 0},
    };
    for (const auto& e : entries) {
        EXPECT_EQ(e.entry.m_strName, e.name);
        EXPECT_EQ(e.entry.m_nFixedName, e.fixed) << e.name;
    }

    // For a serial port the BaudRates list is kept as written, and its first entry, trimmed,
    // becomes the baud rate (19200). Data bits, parity and stop bits work the same way, and the
    // Address key is not taken.
    const CProductPort& serial = p.m_Ports[0];
    EXPECT_EQ(serial.m_strName, "Host");
    EXPECT_EQ(serial.m_nFixedName, 1);
    EXPECT_EQ(serial.m_strProtocol, "None");
    EXPECT_EQ(serial.m_nFixedProtocol, 1);
    EXPECT_EQ(serial.m_strRemap, "16");
    EXPECT_EQ(serial.m_strBaudRates, "19200 ,9600,38400");
    EXPECT_EQ(serial.m_strBaudRate, "19200");
    EXPECT_EQ(serial.m_strDataBits, "8");
    EXPECT_EQ(serial.m_strStopBitsList, "1,2");
    EXPECT_EQ(serial.m_strParity, "N");
    EXPECT_EQ(serial.m_strAddressList, ""); // a serial port has no SCSI address
    EXPECT_EQ(serial.m_strScsiAddress, "");

    // For an SCSI port it is the other way round: the address list is kept and its first entry
    // becomes the SCSI address, while BaudRates is ignored.
    const CProductPort& scsi = p.m_Ports[1];
    EXPECT_EQ(scsi.m_strProtocol, "Disc_Player");
    EXPECT_EQ(scsi.m_nFixedProtocol, 0);
    EXPECT_EQ(scsi.m_strAddressList, "3,4,5");
    EXPECT_EQ(scsi.m_strScsiAddress, "3");
    EXPECT_EQ(scsi.m_strBaudRates, "");

    // An interface that is neither serial nor SCSI takes neither list.
    const CProductPort& other = p.m_Ports[2];
    EXPECT_EQ(other.m_strInterface, "Ethernet");
    EXPECT_EQ(other.m_strBaudRates, "");
    EXPECT_EQ(other.m_strAddressList, "");
    EXPECT_EQ(p.m_Ports[3].m_strName, ""); // counted, but without a section
    EXPECT_EQ(p.m_Ports[4].m_strName, ""); // beyond the count

    // Event names are stored by position for the first Events entries only; Event3 is beyond the
    // count.
    EXPECT_EQ(p.m_strEventNames[0], "Nop");
    EXPECT_EQ(p.m_strEventNames[1], "Display");
    EXPECT_EQ(p.m_strEventNames[2], "");
}

// Memory is read as a number and held to 0..65535; a value that is not a number leaves the default
// of 8.
TEST(ProductRead, MemoryAndLongTexts) {
    TempDir t;
    struct Case {
        const char* memory;
        int expected;
    } cases[] = {{"Memory=64\r\n", 64},
                 {"Memory=65535\r\n", 65535},
                 {"Memory=70000\r\n", 65535}, // held to 16 bits instead of wrapping
                 {"Memory=-5\r\n", 0},
                 {"Memory=lots\r\n", 8}};
    for (const auto& c : cases) {
        auto r = Read(t.Write("m.cfg", ProductText(c.memory)));
        ASSERT_TRUE(r.ok);
        EXPECT_EQ(r.product->m_wMemory, c.expected) << c.memory;
    }
    // Text values are held to 255 characters.
    std::string longName(400, 'x');
    // This file ends its lines with LF alone, which the reader accepts too. The 255-character
    // limit applies to the product name and to resource entries alike.
    auto r = Read(t.Write("long.cfg", "[Configuration]\nVersion=1\n[Product]\nName=" + longName +
                                          "\nInputs=1\n[Inputs]\nInput1=" + longName + ",N\n"));
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.product->m_strName, std::string(255, 'x'));
    EXPECT_EQ(r.product->m_Inputs[0].m_strName, std::string(255, 'x'));
    EXPECT_EQ(r.product->m_Inputs[0].m_nFixedName, 0); // the option was cut off with the rest
}

// A product of the list and a script's private copy for the copy operations.
std::unique_ptr<CProduct> ListProduct() {
    // Fewer inputs, ports and events than ScriptCopy has, input 2 and port 0 fixed by the product,
    // and the allowed-rate lists filled in.
    auto p = std::make_unique<CProduct>();
    p->m_strName = "Harnel16";
    p->m_strFilePath = "/opt/velmora/PRODUCTS/Harnel16.cfg";
    p->m_strLcd = "40x2";
    p->m_wInputs = 4;
    p->m_wFlags = 2;
    p->m_wPorts = 2;
    p->m_wMemory = 64;
    p->m_wEvents = 1;
    for (int i = 0; i < 4; ++i)
        p->m_Inputs[i].m_strName = "Input" + std::to_string(i + 1);
    p->m_Inputs[1].m_nFixedName = 1;
    p->m_Flags[0].m_strName = "Flag1";
    p->m_Flags[1].m_strName = "Flag2";
    for (int i = 0; i < 2; ++i) {
        CProductPort& port = p->m_Ports[i];
        port.m_strName = "Port" + std::to_string(i);
        port.m_strInterface = "Serial";
        port.m_strProtocol = "None";
        port.m_strBaudRate = "9600";
        port.m_strDataBits = "8";
        port.m_strStopBits = "1";
        port.m_strParity = "N";
        port.m_strBaudRates = "9600,19200";
    }
    p->m_Ports[0].m_nFixedName = 1;
    p->m_Ports[0].m_nFixedProtocol = 1;
    p->m_Ports[1].m_strRemap = "5";
    p->m_strEventNames[0] = "Nop";
    return p;
}

// An older private definition with more of everything: six inputs, three ports and three events.
// It has its own names, comments, protocols and error sequences, an empty first input name and a
// flag name beyond any flag count.
std::unique_ptr<CProduct> ScriptCopy() {
    auto s = std::make_unique<CProduct>();
    s->m_strName = "Old";
    s->m_wInputs = 6;
    s->m_wPorts = 3;
    s->m_wEvents = 3;
    for (int i = 0; i < 6; ++i) {
        s->m_Inputs[i].m_strName = "Mine" + std::to_string(i + 1);
        s->m_Inputs[i].m_strComment = "note" + std::to_string(i + 1);
    }
    s->m_Inputs[0].m_strName = "";
    s->m_Flags[5].m_strName = "Stale";
    for (int i = 0; i < 3; ++i) {
        CProductPort& port = s->m_Ports[i];
        port.m_strName = "Video" + std::to_string(i);
        port.m_strComment = "player";
        port.m_strProtocol = "Brevant_Pelvane_2";
        port.m_strBaudRate = "38400";
        port.m_strErrorSequence = "Error" + std::to_string(i);
        port.m_strScsiAddress = "2";
    }
    s->m_strEventNames = {"A", "B", "C"};
    return s;
}

// ApplyFrom takes the product's counts and texts. It keeps a name the script gave unless the
// product fixes it or the script's is empty. Everything beyond the new counts is cleared, comments
// included.
TEST(ProductCopy, ApplyingAProductKeepsTheScriptsOwnNamesUnlessFixed) {
    auto product = ListProduct();
    auto script = ScriptCopy();
    script->ApplyFrom(*product);
    const CProduct& s = *script;
    EXPECT_EQ(s.m_strName, "Harnel16");
    EXPECT_EQ(s.m_strFilePath, product->m_strFilePath);
    EXPECT_EQ(s.m_wInputs, 4);
    EXPECT_EQ(s.m_wMemory, 64);
    EXPECT_EQ(s.m_Inputs[0].m_strName, "Input1"); // was empty
    EXPECT_EQ(s.m_Inputs[1].m_strName, "Input2"); // fixed by the product
    EXPECT_EQ(s.m_Inputs[1].m_nFixedName, 1);
    EXPECT_EQ(s.m_Inputs[2].m_strName, "Mine3"); // the script's own
    EXPECT_EQ(s.m_Inputs[2].m_strComment, "note3");
    EXPECT_EQ(s.m_Inputs[4].m_strName, ""); // beyond the new count
    EXPECT_EQ(s.m_Inputs[4].m_strComment, "");
    EXPECT_EQ(s.m_Flags[0].m_strName, "Flag1");
    EXPECT_EQ(s.m_Flags[5].m_strName, "");

    // A port with fixed name and protocol takes both from the product, and its communication
    // settings are reset; its comment and error sequence stay.
    const CProductPort& fixed = s.m_Ports[0];
    EXPECT_EQ(fixed.m_strName, "Port0");
    EXPECT_EQ(fixed.m_strProtocol, "None");
    EXPECT_EQ(fixed.m_strBaudRate, "9600"); // settings return to the product's defaults
    EXPECT_EQ(fixed.m_strComment, "player");
    EXPECT_EQ(fixed.m_strErrorSequence, "Error0");
    // A port without a fixed name or protocol keeps the script's name and protocol, yet still
    // takes the product's remap and interface.
    const CProductPort& free = s.m_Ports[1];
    EXPECT_EQ(free.m_strName, "Video1");
    EXPECT_EQ(free.m_strProtocol, "Brevant_Pelvane_2");
    EXPECT_EQ(free.m_strRemap, "5");
    EXPECT_EQ(free.m_strInterface, "Serial");
    EXPECT_EQ(free.m_strBaudRates, ""); // the allowed lists stay with the list's product
    // Port 2 is beyond the product's two ports, so every field of it is cleared.
    const CProductPort& gone = s.m_Ports[2];
    EXPECT_EQ(gone.m_strName, "");
    EXPECT_EQ(gone.m_strProtocol, "");
    EXPECT_EQ(gone.m_strComment, "");
    EXPECT_EQ(gone.m_strErrorSequence, "");
    EXPECT_EQ(gone.m_strScsiAddress, "");

    // Event names are the product's, and names past its one event are cleared.
    EXPECT_EQ(s.m_strEventNames[0], "Nop");
    EXPECT_EQ(s.m_strEventNames[1], "");
}

TEST(ProductCopy, ANewScriptTakesTheProductsNamesAndKeepsComments) {
    auto product = ListProduct();
    auto script = ScriptCopy();
    // CopyDefinition takes the product's names even where the script had its own, port names and
    // protocols included, but the comments stay.
    script->CopyDefinition(*product);
    const CProduct& s = *script;
    EXPECT_EQ(s.m_strName, "Harnel16");
    EXPECT_EQ(s.m_strLcd, "40x2");
    EXPECT_EQ(s.m_wPorts, 2);
    EXPECT_EQ(s.m_Inputs[2].m_strName, "Input3");
    EXPECT_EQ(s.m_Inputs[2].m_strComment, "note3");
    EXPECT_EQ(s.m_Ports[1].m_strName, "Port1");
    EXPECT_EQ(s.m_Ports[1].m_strProtocol, "None");
    EXPECT_EQ(s.m_Ports[1].m_strBaudRate, "9600");
    EXPECT_EQ(s.m_Ports[1].m_strComment, "player");
    EXPECT_EQ(s.m_Ports[0].m_nFixedProtocol, 1);
    EXPECT_EQ(s.m_strEventNames[0], "Nop");
    // A plain copy is the whole product, as the list holds it.
    CProduct whole = *product;
    // Copy-assigning carries every field, the allowed lists included, which ApplyFrom leaves
    // behind.
    EXPECT_EQ(whole.m_Ports[0].m_strBaudRates, "9600,19200");
}

// Every field of the product's definition reaches the script's copy, by either copy.
TEST(ProductCopy, BothCopiesTakeEveryDefinitionField) {
    // Every field is set to a value unlike a new CProduct's, and every name is fixed, so both
    // copies must carry each one across.
    CProduct product;
    product.m_strName = "Quarnel8";
    product.m_strFilePath = "/opt/velmora/PRODUCTS/Quarnel8.cfg";
    product.m_strHelpFile = "quarnel.hlp";
    product.m_strRemoteProtocol = "Brevant_9_Bit_Control";
    product.m_strLcd = "16x2";
    product.m_wInputs = 3;
    product.m_wOutputs = 4;
    product.m_wFlags = 5;
    product.m_wVars = 6;
    product.m_wPorts = 2;
    product.m_wMemory = 128;
    product.m_wEvents = 2;
    const auto fill = [](auto& resources, int count, const std::string& word) {
        for (int i = 0; i < count; ++i) {
            resources[i].m_strName = word + std::to_string(i + 1);
            resources[i].m_nFixedName = 1;
        }
    };
    fill(product.m_Inputs, 3, "In");
    fill(product.m_Outputs, 4, "Out");
    fill(product.m_Flags, 5, "Fl");
    fill(product.m_Vars, 6, "Va");
    for (int i = 0; i < 2; ++i) {
        CProductPort& port = product.m_Ports[i];
        port.m_strName = "Port" + std::to_string(i);
        port.m_strProtocol = "Proto" + std::to_string(i);
        port.m_strRemap = std::to_string(i + 4);
        port.m_strInterface = i == 0 ? "Serial" : "SCSI";
        port.m_strBaudRate = "19200";
        port.m_strDataBits = "7";
        port.m_strStopBits = "2";
        port.m_strParity = "E";
        port.m_strScsiAddress = "3";
        port.m_nFixedName = 1;
        port.m_nFixedProtocol = 1;
    }
    product.m_strEventNames[0] = "Nop";
    product.m_strEventNames[1] = "Wait";

    using Copy = void (CProduct::*)(const CProduct&);
    // Both copy members share one signature, so the same checks run through a pointer to member. A
    // fresh CProduct is the script each time.
    for (const auto& [name, copy] :
         {std::pair<const char*, Copy>{"copy", &CProduct::CopyDefinition},
          std::pair<const char*, Copy>{"apply", &CProduct::ApplyFrom}}) {
        SCOPED_TRACE(name);
        CProduct script;
        (script.*copy)(product);
        EXPECT_EQ(script.m_strName, product.m_strName);
        EXPECT_EQ(script.m_strFilePath, product.m_strFilePath);
        EXPECT_EQ(script.m_strHelpFile, product.m_strHelpFile);
        EXPECT_EQ(script.m_strRemoteProtocol, product.m_strRemoteProtocol);
        EXPECT_EQ(script.m_strLcd, product.m_strLcd);
        EXPECT_EQ(script.m_wInputs, 3);
        EXPECT_EQ(script.m_wOutputs, 4);
        EXPECT_EQ(script.m_wFlags, 5);
        EXPECT_EQ(script.m_wVars, 6);
        EXPECT_EQ(script.m_wPorts, 2);
        EXPECT_EQ(script.m_wMemory, 128);
        EXPECT_EQ(script.m_wEvents, 2);
        EXPECT_EQ(script.m_Inputs[2].m_strName, "In3");
        EXPECT_EQ(script.m_Outputs[3].m_strName, "Out4");
        EXPECT_EQ(script.m_Flags[4].m_strName, "Fl5");
        EXPECT_EQ(script.m_Vars[5].m_strName, "Va6");
        EXPECT_EQ(script.m_Vars[5].m_nFixedName, 1);
        for (int i = 0; i < 2; ++i) {
            const CProductPort& from = product.m_Ports[i];
            const CProductPort& to = script.m_Ports[i];
            EXPECT_EQ(to.m_strName, from.m_strName);
            EXPECT_EQ(to.m_strProtocol, from.m_strProtocol);
            EXPECT_EQ(to.m_strRemap, from.m_strRemap);
            EXPECT_EQ(to.m_strInterface, from.m_strInterface);
            EXPECT_EQ(to.m_strBaudRate, "19200");
            EXPECT_EQ(to.m_strDataBits, "7");
            EXPECT_EQ(to.m_strStopBits, "2");
            EXPECT_EQ(to.m_strParity, "E");
            EXPECT_EQ(to.m_strScsiAddress, "3");
            EXPECT_EQ(to.m_nFixedName, 1);
            EXPECT_EQ(to.m_nFixedProtocol, 1);
        }
        EXPECT_EQ(script.m_strEventNames[0], "Nop");
        EXPECT_EQ(script.m_strEventNames[1], "Wait");
    }
}

TEST(ProductList, FindsByNameExactlyOrWithoutCase) {
    CProdList list;
    for (const char* name : {"Harnel16", "Harnel4", "harnel16"}) {
        auto p = std::make_unique<CProduct>();
        p->m_strName = name;
        list.Add(std::move(p));
    }
    // Add ignores a null product, so the count stays at three.
    list.Add(nullptr);
    EXPECT_EQ(list.GetCount(), 3u);
    // FindByName matches exactly and returns an optional position: "harnel16" is found at 2
    // although position 0 differs only in case, and "HARNEL4" is not found. FindByNameNoCase
    // returns the first match without case, and a mere prefix never matches.
    EXPECT_EQ(list.FindByName("harnel16"), 2u);
    EXPECT_EQ(list.FindByName("Harnel16"), 0u);
    EXPECT_FALSE(list.FindByName("HARNEL4"));
    EXPECT_EQ(list.FindByNameNoCase("HARNEL4"), 1u);
    EXPECT_FALSE(list.FindByNameNoCase("Harnel"));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"Harnel16", "Harnel4", "harnel16"}));
    EXPECT_EQ(list.GetAt(1).m_strName, "Harnel4");
}

// The products the installation ships.
class ShippedProducts : public ::testing::Test {
protected:
    // Reads each .cfg file of the data folder in the order ListFilesSorted gives. No shipped file
    // may cause a message. The streamed front() is evaluated only when the check fails, which is
    // when a message exists.
    void SetUp() override {
        testing_support::ScriptedUi ui;
        for (const auto& file : platform::ListFilesSorted(
                 fs::path(VELMORA_SOURCE_DIR) / "data" / "PRODUCTS", ".cfg")) {
            auto product = std::make_unique<CProduct>();
            EXPECT_TRUE(product->ReadProductFile(file.string())) << file;
            list.Add(std::move(product));
        }
        EXPECT_TRUE(ui.Texts().empty()) << ui.Texts().front();
    }
    // A name that is not in the list records a failure and falls back to the first product, so the
    // test can go on.
    const CProduct& Get(const char* name) {
        auto pos = list.FindByName(name);
        EXPECT_TRUE(pos) << name;
        return list.GetAt(pos.value_or(0));
    }
    CProdList list;
};

TEST(ProductRead, LooksKeysUpWithoutCaseWholeAndFirstOnly) {
    // Sections and keys match without regard to case and whole (Input1 is not Input10 nor
    // Input1x); the first of several equal keys or sections counts, even with an empty value;
    // blanks around names and values are dropped; a comment line is no key.
    TempDir dir;
    const std::string path = dir.Write(
        "keys.cfg", "[configuration]\r\nVERSION=2\r\n"
                    "[PRODUCT]\r\nname = Keys \r\nINPUTS=10\r\nports=3\r\nEvents=2\r\n"
                    "Outputs=1\r\nOutput1=InProduct\r\n"
                    "[Inputs]\r\nInput10=Ten\r\nInput1x=Wrong\r\nInput=Wrong\r\n"
                    "Input1 = One\r\ninput2=First\r\nInput2=Second\r\nInput3=\r\n"
                    "Input3=Later\r\n;Input4=Remark\r\nInput04=Zero\r\nInput5=Five ; remark\r\n"
                    "Input6=Six,n\r\nInput7\r\nInput8=\r\n"
                    "[Outputs]\r\nOutput2=NotCounted\r\n"
                    "[inputs]\r\nInput9=SecondSection\r\n"
                    "[Port10]\r\nName=PortTen\r\n"
                    "[ port1 ]\r\nNAME=PortOne,N\r\ninterface=serial\r\nBaudRates=9600,300\r\n"
                    "[Port2]\r\nName=Scsi\r\nInterface=SCSI\r\naddress= 5 ,6\r\nNAME=Later\r\n"
                    "Remap=\r\nRemap=7\r\nAddress=8\r\n"
                    "[Events]\r\nEVENT1=Start\r\nEvent10=Wrong\r\nEvent2=Stop\r\n");
    ReadResult r = Read(path);
    ASSERT_TRUE(r.ok) << (r.messages.empty() ? "" : r.messages.front());
    const CProduct& p = *r.product;
    EXPECT_EQ(p.m_strName, "Keys");
    const struct {
        int input;
        const char* name;
        int fixed;
    } inputs[] = {{1, "One", 0}, {2, "First", 0}, {3, "", 0}, {4, "", 0}, {5, "Five", 0},
                  {6, "Six", 1}, {7, "", 0},      {8, "", 0}, {9, "", 0}, {10, "Ten", 0}};
    // Input1 is found despite the blanks. input2 and Input3 keep their first values, even an empty
    // one. Input04 is not Input4, and Input7 without '=' gives nothing. A ';' after a value starts
    // a remark. Input9 sits in the second [inputs] section, which is not read.
    for (const auto& c : inputs) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(p.m_Inputs[c.input - 1].m_strName, c.name);
        EXPECT_EQ(p.m_Inputs[c.input - 1].m_nFixedName, c.fixed);
    }
    // Output1 is a key of [Product], not of [Outputs], and Output2 lies past Outputs=1, so output
    // 1 has no name.
    EXPECT_EQ(p.m_Outputs[0].m_strName, "");
    EXPECT_EQ(p.m_wPorts, 3);
    // [Port10] is not [Port0], so port 0 has no name, while "[ port1 ]" matches once its blanks
    // are dropped.
    EXPECT_EQ(p.m_Ports[0].m_strName, "");
    EXPECT_EQ(p.m_Ports[1].m_strName, "PortOne");
    EXPECT_EQ(p.m_Ports[1].m_nFixedName, 1);
    EXPECT_EQ(p.m_Ports[1].m_strBaudRate, "9600");
    EXPECT_EQ(p.m_Ports[1].m_strBaudRates, "9600,300");
    // The address list is trimmed only at its ends, and the SCSI address is its first entry,
    // trimmed. The later NAME, Remap and Address keys of [Port2] are ignored, so the empty first
    // Remap stands.
    EXPECT_EQ(p.m_Ports[2].m_strScsiAddress, "5");
    EXPECT_EQ(p.m_Ports[2].m_strAddressList, "5 ,6");
    EXPECT_EQ(p.m_Ports[2].m_strName, "Scsi");
    EXPECT_EQ(p.m_Ports[2].m_strRemap, "");
    // EVENT1 matches Event1 without case; Event10 lies past Events=2.
    EXPECT_EQ(p.m_strEventNames[0], "Start");
    EXPECT_EQ(p.m_strEventNames[1], "Stop");
}

TEST_F(ShippedProducts, ReadAsPinned) {
    // Everything the reader makes of the shipped product files, field by field.
    std::string got;
    // Each product's snapshot text is appended in list order, and the whole is compared with the
    // pinned file; an empty difference means every field matches.
    for (const auto& product : list)
        got += definition_snapshot::OfProduct(*product);
    EXPECT_EQ(definition_snapshot::DifferenceFromPinned("shipped_products.txt", got), "");
}

TEST_F(ShippedProducts, LoadWithoutMessagesInNameOrder) {
    // The list keeps the order in which SetUp read the files.
    EXPECT_EQ(list.Names(),
              (std::vector<std::string>{"Harnel16", "Harnel2", "Harnel4", "CD Pellucor"}));
}

TEST_F(ShippedProducts, HoldWhatTheScriptWizardBuilds) {
    // The wizard names input 1, flags 1, 2 and 4 to n + 3, and ports 1 to n for n players
    // (up to 16 on Harnel16, 4 on Harnel4), and writes LCD lines of 40 characters.
    struct Need {
        const char* product;
        int players;
    } needs[] = {{"Harnel16", 16}, {"Harnel4", 4}};
    // The player ports leave port 0 out, so n players need n + 1 ports, with ports 1 to n serial.
    for (const auto& n : needs) {
        const CProduct& p = Get(n.product);
        EXPECT_GE(p.m_wInputs, 1);
        EXPECT_GE(p.m_wFlags, n.players + 3);
        EXPECT_EQ(p.m_wPorts, n.players + 1);
        EXPECT_EQ(p.m_strLcd, "40x2");
        for (int i = 1; i <= n.players; ++i)
            EXPECT_TRUE(platform::EqualsNoCase(p.m_Ports[i].m_strInterface, "Serial"));
        // Only the first m_wEvents names count as the product's events.
        std::set<std::string> events(p.m_strEventNames.begin(),
                                     p.m_strEventNames.begin() + p.m_wEvents);
        for (const char* e :
             {"Display", "Start", "IfOff", "Goto", "Toggle", "On", "Off", "Reset", "Pause", "Nop"})
            EXPECT_TRUE(events.count(e)) << n.product << " lacks " << e;
    }
    EXPECT_EQ(Get("Harnel2").m_strLcd, "16x2");
}

TEST_F(ShippedProducts, KnowEveryEventTheDosImportRenamesTo) {
    // The renaming table: old name, blanks or a comma, new name; ';' lines are remarks.
    std::ifstream in(fs::path(VELMORA_SOURCE_DIR) / "data" / "Utilities" / "IMPORT.FLT",
                     std::ios::binary);
    ASSERT_TRUE(in);
    const CProduct& harnel16 = Get("Harnel16");
    std::set<std::string> events(harnel16.m_strEventNames.begin(),
                                 harnel16.m_strEventNames.begin() + harnel16.m_wEvents);
    int pairs = 0;
    // After the CR is removed, empty lines and ';' remarks are skipped. The new name is whatever
    // follows the first run of blanks, tabs or commas after the old name.
    for (std::string line; std::getline(in, line);) {
        ASSERT_TRUE(!line.empty() && line.back() == '\r') << "every line ends in CR LF";
        line.pop_back();
        if (line.empty() || line.front() == ';')
            continue;
        size_t sep = line.find_first_of(" \t,");
        ASSERT_NE(sep, std::string::npos) << line;
        std::string newName = line.substr(line.find_first_not_of(" \t,", sep));
        EXPECT_TRUE(events.count(newName)) << newName;
        ++pairs;
    }
    // At least four pairs must have been checked, so an empty table or one holding only remarks
    // cannot pass.
    EXPECT_GE(pairs, 4);
}

TEST_F(ShippedProducts, DefaultPortSettingsPassTheCompilersChecks) {
    // The baud rates a serial port may default to, OFF among them.
    const std::set<std::string> bauds{"300",   "1200",  "2400",  "4800", "9600",
                                      "19200", "31250", "38400", "OFF"};
    for (const auto& product : list) {
        std::set<std::string> scsiAddresses;
        for (int i = 0; i < product->m_wPorts; ++i) {
            const CProductPort& port = product->m_Ports[i];
            SCOPED_TRACE(product->m_strName + " port " + std::to_string(i));
            EXPECT_FALSE(port.m_strName.empty());
            EXPECT_TRUE(port.m_strRemap.empty());
            // Interface names are compared without case. A port that is not serial must be SCSI,
            // with an address from 0 to 6 that no other port of the same product uses by default.
            if (platform::EqualsNoCase(port.m_strInterface, "Serial")) {
                EXPECT_TRUE(bauds.count(port.m_strBaudRate));
                EXPECT_TRUE(port.m_strParity == "N" || port.m_strParity == "E" ||
                            port.m_strParity == "O");
                EXPECT_TRUE(port.m_strDataBits == "8" || port.m_strDataBits == "7");
                EXPECT_TRUE(port.m_strStopBits == "1" || port.m_strStopBits == "2");
                // Only the first ten entries of a list are looked at.
                EXPECT_LE(std::count(port.m_strBaudRates.begin(), port.m_strBaudRates.end(), ','),
                          9);
            } else {
                ASSERT_TRUE(platform::EqualsNoCase(port.m_strInterface, "SCSI"));
                // An address that is not a number makes stoi throw, which gtest reports as a
                // failure of this test.
                int address = std::stoi(port.m_strScsiAddress);
                EXPECT_GE(address, 0);
                EXPECT_LE(address, 6);
                EXPECT_TRUE(scsiAddresses.insert(port.m_strScsiAddress).second)
                    << "two SCSI ports share an address by default";
            }
        }
    }
}

} // namespace
