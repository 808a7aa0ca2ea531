#include "app/batch_shell.h"
#include "app/command_line.h"
#include "app/vl_app.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/replace_file.h"
#include "platform/wait_clock.h"
#include "script/dialog_requests.h"
#include "script/product.h"
#include "script/vl_doc.h"
#include "tests/app/app_test_support.h"
#include "tests/support/dos_listing.h"
#include "tests/support/fast_waits.h"
#include "tests/support/held_file.h"
#include "tests/support/killed_save.h"
#include "tests/support/scripted_ui.h"

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using app_testing::TempInstall;

class AppStartup : public ::testing::Test {
protected:
    void SetUp() override { app_.SetProfilePath(install_.Profile()); }
    void TearDown() override { app_.ExitInstance(); }
    bool Start() { return app_.InitInstance(shell_); }
    // Fills a folder with `count` copies of a shipped protocol under new names.
    void CopyProtocols(const fs::path& folder, int count) {
        // Each copy is a device of its own, as the files of a real installation are.
        std::string text;
        {
            std::ifstream in(fs::path(VELMORA_SOURCE_DIR) / "data/PROTOCOL/LUMEN24.PCL",
                             std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::size_t model = text.find("Model=Lumen 24");
        for (int i = 0; i < count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "X%04d.pcl", i);
            std::string copy = text;
            copy.replace(model, 14, "Model=" + folder.filename().string() + " " + name);
            std::ofstream(folder / name, std::ios::binary) << copy;
        }
    }

    TempInstall install_;
    testing_support::ScriptedUi ui_;
    BatchShell shell_{stdout};
    CVLApp app_;
};

TEST_F(AppStartup, ShippedDataStartsWithoutAMessage) {
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ui_.boxes.empty()) << ui_.Texts().front();
    EXPECT_EQ(app_.m_nProducts, 4);
    EXPECT_EQ(app_.m_nProtocols, 7);
    ASSERT_NE(app_.m_posEventProtocol, nullptr);
    EXPECT_FALSE(app_.m_posEventProtocol->m_poCmndList.empty());
    EXPECT_EQ(app_.m_strAppDir, install_.Root().string());
    EXPECT_NE(app_.m_pCompileTmp, nullptr);
}

TEST_F(AppStartup, EmptyProductsFolderStops) {
    for (const auto& entry : fs::directory_iterator(install_.Root() / "PRODUCTS"))
        fs::remove(entry.path());
    EXPECT_FALSE(Start());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "Error Loading " + install_.Root().string() +
                                     "/PRODUCTS/*.cfg:  Invalid File or Settings may be Out of "
                                     "Range");
}

TEST_F(AppStartup, NoProtocolsStops) {
    fs::remove_all(install_.Root() / "PROTOCOL");
    EXPECT_FALSE(Start());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "Error Loading " + install_.Root().string() +
                                     "/PROTOCOL/*.pcl:  Invalid File or Settings may be Out of "
                                     "Range");
}

TEST_F(AppStartup, MissingEventProtocolIsToldOnceAndStartUpGoesOn) {
    fs::remove(install_.Root() / "PROTOCOL/QOREVNTS.PCL");
    ASSERT_TRUE(Start());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "Brevant's Event Protocol " + install_.Root().string() +
                                     "/PROTOCOL/QOREVNTS.PCL was not found or invalid");
    EXPECT_EQ(app_.m_posEventProtocol, nullptr);
    EXPECT_EQ(app_.m_nProtocols, 6);
}

TEST_F(AppStartup, BadProductFileIsToldAndSkipped) {
    const fs::path bad = install_.Root() / "PRODUCTS/Broken.cfg";
    std::ofstream(bad) << "[Product]\r\nName=\r\n";
    ASSERT_TRUE(Start());
    // One box names the file, with what the product reader found wrong with it below.
    ASSERT_EQ(ui_.boxes.size(), 1u) << ui_.Texts().back();
    EXPECT_EQ(ui_.boxes.back().text,
              "Error Loading " + bad.string() +
                  ":  Invalid File or Settings may be Out of Range\n" + bad.string() +
                  " is an invalid Product configuration file.  Version=x.xx missing");
    EXPECT_EQ(app_.m_nProducts, 4);
}

// A .pcl that is no file it can read is told with its path and reason in one box, the others
// load.
TEST_F(AppStartup, ProtocolEntriesThatCannotBeReadAreToldWithTheirReason) {
    const fs::path folder = install_.Root() / "PROTOCOL/Folder.pcl";
    fs::create_directory(folder);
    const fs::path fifo = install_.Root() / "PROTOCOL/Pipe.pcl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path loop = install_.Root() / "PROTOCOL/My Protocols/Loop.pcl";
    fs::create_directories(loop.parent_path());
    fs::create_symlink(loop, loop);
    ASSERT_TRUE(Start());
    std::vector<std::string> expected;
    for (const auto& [path, reason] :
         {std::pair{folder, "Is a directory"}, std::pair{fifo, "Not a regular file"},
          std::pair{loop, "Too many levels of symbolic links"}}) {
        expected.push_back("Error Loading " + path.string() +
                           ":  Invalid File or Settings may be Out of Range\nCould not open " +
                           path.string() + " for reading: " + reason);
    }
    EXPECT_EQ(ui_.Texts(), expected);
    EXPECT_EQ(app_.m_nProtocols, 7);
}

// A protocol behind a link, and one longer than a file usually is, load as any other.
TEST_F(AppStartup, LinkedAndLongProtocolsLoadAsAnyOther) {
    const fs::path folder = install_.Root() / "PROTOCOL";
    std::string text;
    {
        std::ifstream in(folder / "LUMEN24.PCL", std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::string remarks;
    while (remarks.size() < 40000)
        remarks += "; A remark that makes the file long before its [Device] section.\r\n";
    std::string renamed = text;
    renamed.replace(renamed.find("Model=Lumen 24"), 14, "Model=Long 24");
    std::ofstream(folder / "Long.pcl", std::ios::binary) << remarks + renamed;
    fs::create_symlink("LUMEN24.PCL", folder / "Linked.pcl");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ui_.boxes.empty()) << ui_.Texts().front();
    EXPECT_EQ(app_.m_nProtocols, 9);
    std::vector<std::string> lumens; // the files the Lumen 24 was read from, in list order
    for (const auto& protocol : app_.m_poProList)
        if (protocol->m_strModel == "Lumen 24")
            lumens.push_back(fs::path(protocol->m_strPath).filename().string());
    EXPECT_EQ(lumens, (std::vector<std::string>{"Linked.pcl", "LUMEN24.PCL"}));
    CProtocol* found = nullptr;
    ASSERT_TRUE(app_.m_poProList.FindProtocol("Orvane_Long_24", found, false));
    EXPECT_EQ(found->m_strPath, (folder / "Long.pcl").string());
    EXPECT_EQ(found->m_strBaudRate, "9600,19200");
    EXPECT_EQ(found->m_strBrevantType, "Lighting Console");
}

// Two files for one device: the first is used, and start-up names each one that is not in one
// box (a link to the same file is no second file: LinkedAndLongProtocolsLoadAsAnyOther).
TEST_F(AppStartup, ASecondFileForADeviceIsNamedAsNotUsed) {
    const fs::path folder = install_.Root() / "PROTOCOL";
    const fs::path mine = folder / "My Protocols";
    fs::create_directories(mine);
    fs::copy_file(folder / "LUMEN24.PCL", mine / "Lumen.pcl");
    fs::copy_file(folder / "MIDIDESK.PCL", mine / "Desk.pcl");
    ASSERT_TRUE(Start());
    CProtocol* lumen = nullptr;
    ASSERT_TRUE(app_.m_poProList.FindProtocol("Orvane_Lumen_24", lumen, false));
    EXPECT_EQ(lumen->m_strPath, (folder / "LUMEN24.PCL").string());
    EXPECT_EQ(ui_.Texts(),
              std::vector<std::string>{
                  "Protocol Files Not Used:  each defines a device that an earlier file defines\n" +
                  (mine / "Desk.pcl").string() + ":  Tessaline_MIDI_Sound_Desk_8 is read from " +
                  (folder / "MIDIDESK.PCL").string() + "\n" + (mine / "Lumen.pcl").string() +
                  ":  Orvane_Lumen_24 is read from " + (folder / "LUMEN24.PCL").string()});
}

// A product file cut short (here after its second port) is told once at start-up, by name and
// reason, instead of surfacing at each compile as ports without a protocol. A folder, a FIFO
// (never waited for) or a link loop named *.cfg is told with the system's reason.
TEST_F(AppStartup, CutAndSpecialProductFilesAreToldWithTheirReason) {
    const fs::path folder = install_.Root() / "PRODUCTS";
    const fs::path cut = folder / "Harnel16.cfg";
    std::string text;
    {
        std::ifstream in(cut, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_NE(text.find("[Port2]"), std::string::npos);
    std::ofstream(cut, std::ios::binary | std::ios::trunc) << text.substr(0, text.find("[Port2]"));
    fs::create_directory(folder / "Folder.cfg");
    ASSERT_EQ(::mkfifo((folder / "Pipe.cfg").c_str(), 0600), 0);
    fs::create_symlink("Loop.cfg", folder / "Loop.cfg");

    ASSERT_TRUE(Start());
    const std::string loadError = ":  Invalid File or Settings may be Out of Range\n";
    const auto opening = [](const fs::path& path, const char* reason) {
        return "Read Product:  Could not open " + path.string() + " for reading: " + reason;
    };
    const std::vector<std::string> expected = {
        "Error Loading " + (folder / "Folder.cfg").string() + loadError +
            opening(folder / "Folder.cfg", "Is a directory"),
        "Error Loading " + cut.string() + loadError + "Read Product:  " + cut.string() +
            " is cut short: its counts call for [Events] Event40, which the file does not have",
        "Error Loading " + (folder / "Loop.cfg").string() + loadError +
            opening(folder / "Loop.cfg", "Too many levels of symbolic links"),
        "Error Loading " + (folder / "Pipe.cfg").string() + loadError +
            opening(folder / "Pipe.cfg", "Not a regular file"),
    };
    EXPECT_EQ(ui_.Texts(), expected);
    EXPECT_EQ(app_.m_nProducts, 3);
    EXPECT_FALSE(app_.m_poProdList.FindByName("Harnel16"));
}

TEST_F(AppStartup, OnlyInvalidProductStillStarts) {
    for (const auto& entry : fs::directory_iterator(install_.Root() / "PRODUCTS"))
        fs::remove(entry.path());
    std::ofstream(install_.Root() / "PRODUCTS/Broken.cfg") << "garbage\n";
    ASSERT_TRUE(Start());
    ASSERT_FALSE(ui_.boxes.empty());
    EXPECT_EQ(ui_.boxes.back().text.rfind("Error Loading ", 0), 0u);
    EXPECT_EQ(app_.m_nProducts, 0);
}

TEST_F(AppStartup, AtMostTwentyProducts) {
    const fs::path folder = install_.Root() / "PRODUCTS";
    for (int i = 0; i < 21; ++i)
        fs::copy_file(folder / "Harnel16.cfg", folder / ("Z" + std::to_string(100 + i) + ".cfg"));
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_EQ(app_.m_nProducts, 20);
    EXPECT_EQ(app_.m_poProdList.GetCount(), 20u);
}

TEST_F(AppStartup, ProtocolLimitCountsBothFolders) {
    struct LimitCase {
        int inProtocol; // added to the 7 shipped ones
        int inMine;
        int expected;
    };
    for (const LimitCase c : {LimitCase{473, 30, 500}, LimitCase{593, 3, 501}}) {
        TempInstall install;
        CopyProtocols(install.Root() / "PROTOCOL", c.inProtocol);
        CopyProtocols(install.Root() / "PROTOCOL/My Protocols", c.inMine);
        CVLApp app;
        app.SetProfilePath(install.Profile());
        BatchShell shell(stdout);
        ASSERT_TRUE(app.InitInstance(shell));
        EXPECT_EQ(app.m_nProtocols, c.expected) << c.inProtocol << "+" << c.inMine;
        EXPECT_EQ(app.m_poProList.GetCount(), static_cast<std::size_t>(c.expected));
        app.ExitInstance();
    }
}

TEST_F(AppStartup, DataFoldersAreFoundWithoutRegardToCase) {
    fs::rename(install_.Root() / "PRODUCTS", install_.Root() / "products");
    fs::rename(install_.Root() / "PROTOCOL", install_.Root() / "Protocol");
    ASSERT_TRUE(Start());
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_EQ(app_.m_nProducts, 4);
}

// Run from the installation it starts in SCRIPTS, yet a file named on its command line is
// found from the folder it was typed in.
TEST_F(AppStartup, StartsInScriptsWhenRunFromTheInstallation) {
    std::ofstream(install_.Root() / "velmora") << "";
    fs::current_path(install_.Root());
    ASSERT_TRUE(Start());
    EXPECT_EQ(fs::current_path(), fs::canonical(install_.Root() / "SCRIPTS"));
    EXPECT_EQ(app_.ProcessCommandLine(ParseCommandLine({"SCRIPTS/Fountain.ksf"})), -1);
    EXPECT_TRUE(ui_.boxes.empty()) << ui_.Texts().front();
    ASSERT_EQ(app_.ScriptTemplate()->Documents().size(), 1u);
    EXPECT_EQ(app_.ScriptTemplate()->Documents()[0]->GetPathName(),
              (install_.Root() / "SCRIPTS/Fountain.ksf").string());
}

// A product or protocol file far larger than any of its kind (here 1 GB, sparse) is refused by
// its size at once, named with its size and the limit; start-up goes on without it. A header
// that reads well in front of the gigabyte changes nothing.
TEST_F(AppStartup, HugeDefinitionFilesAreRefusedByTheirSize) {
    constexpr std::uintmax_t kGigabyte = 1u << 30;
    const fs::path product = install_.Root() / "PRODUCTS/Huge.cfg";
    fs::copy_file(install_.Root() / "PRODUCTS/Harnel16.cfg", product);
    fs::resize_file(product, kGigabyte);
    const fs::path protocol = install_.Root() / "PROTOCOL/Huge.pcl";
    std::ofstream(protocol, std::ios::binary) << "[Device]\r\nMaker=Huge\r\nModel=One\r\n";
    fs::resize_file(protocol, kGigabyte);
    const fs::path mine = install_.Root() / "PROTOCOL/My Protocols/Mine.pcl";
    std::ofstream(mine, std::ios::binary) << "";
    fs::resize_file(mine, kGigabyte);

    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Start());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    const std::string tooLarge = "File too large (1073741824 bytes; ";
    const std::string loadError = ":  Invalid File or Settings may be Out of Range\n";
    // One box for each file: its name, and below it the reason.
    std::vector<std::string> expected = {"Error Loading " + product.string() + loadError +
                                         "Read Product:  Could not open " + product.string() +
                                         " for reading: " + tooLarge +
                                         "a product file is read up to 16777216 bytes)"};
    for (const fs::path& path : {protocol, mine})
        expected.push_back("Error Loading " + path.string() + loadError + "Could not open " +
                           path.string() + " for reading: " + tooLarge +
                           "a protocol file is read up to 16777216 bytes)");
    EXPECT_EQ(ui_.Texts(), expected);
    EXPECT_EQ(app_.m_nProducts, 4);
    EXPECT_EQ(app_.m_nProtocols, 7);
}

// A protocol or product folder that cannot be listed is named with the system's reason.
TEST_F(AppStartup, FoldersThatCannotBeListedAreNamedWithTheReason) {
    const std::string loadError = ":  Invalid File or Settings may be Out of Range\n";
    {
        // My Protocols is told and start-up goes on without it.
        const fs::path mine = install_.Root() / "PROTOCOL/My Protocols";
        fs::remove_all(mine);
        std::ofstream(mine) << "not a folder";
        ASSERT_TRUE(Start());
        EXPECT_EQ(ui_.Texts(),
                  (std::vector<std::string>{"Error Loading " + mine.string() + "/*.pcl" +
                                            loadError + mine.string() + ": Not a directory"}));
        EXPECT_EQ(app_.m_nProtocols, 7);
        app_.ExitInstance();
    }
    for (const char* name : {"PROTOCOL", "PRODUCTS"}) {
        SCOPED_TRACE(name);
        TempInstall install;
        const fs::path folder = install.Root() / name;
        fs::remove_all(folder);
        std::ofstream(folder) << "not a folder";
        testing_support::ScriptedUi ui;
        CVLApp app;
        app.SetProfilePath(install.Profile());
        BatchShell shell(stdout);
        EXPECT_FALSE(app.InitInstance(shell));
        const std::string pattern =
            folder.string() + (std::string(name) == "PROTOCOL" ? "/*.pcl" : "/*.cfg");
        EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"Error Loading " + pattern + loadError +
                                                        folder.string() + ": Not a directory"}));
        app.ExitInstance();
    }
}

// Services on which nobody answers, as in batch mode, that hand every box on to those installed.
class NobodyAnswers : public platform::ForwardingUi {
public:
    NobodyAnswers() : ForwardingUi(platform::Ui()), previous_(platform::SetUi(this)) {}
    ~NobodyAnswers() override { platform::SetUi(previous_); }
    NobodyAnswers(const NobodyAnswers&) = delete;
    NobodyAnswers& operator=(const NobodyAnswers&) = delete;
    bool CanAsk() const override { return false; }

private:
    platform::UiServices* previous_;
};

// A protocol whose save did not finish is told at start-up as an open tells it, with where its
// old text is, not as a file without a [Device] section: where somebody answers, the old text is
// offered back (No leaves the file and its copy as they are, Yes puts it back and the protocol
// loads); where nobody does, the box says where it is; with no copy beside it, the box says so.
TEST_F(AppStartup, AProtocolWhoseSaveDidNotFinishIsToldWithWhereItsOldTextIs) {
    enum Case { Nobody, No, Yes, NoCopy };
    for (const Case c : {Nobody, No, Yes, NoCopy}) {
        SCOPED_TRACE(c);
        TempInstall install;
        const fs::path file = install.Root() / "PROTOCOL/My Protocols/Mine.pcl";
        fs::create_directories(file.parent_path());
        const std::string old = "[Device]\r\nMaker=Mine\r\nModel=One\r\n";
        const std::string cut = std::string(1, '\0') + "[Device]\r\nMa";
        std::ofstream(file, std::ios::binary) << cut;
        const fs::path copy = file.parent_path() / ".Mine.pcl.Ab12Cd.velmora-old";
        if (c != NoCopy)
            testing_support::WriteKeptCopy(copy, file, old);
        testing_support::ScriptedUi ui;
        std::optional<NobodyAnswers> batch;
        if (c == Nobody)
            batch.emplace();
        if (c == No || c == Yes)
            ui.QueueAnswer(c == Yes ? platform::MsgResult::Yes : platform::MsgResult::No);
        CVLApp app;
        app.SetProfilePath(install.Profile());
        BatchShell shell(stdout);
        ASSERT_TRUE(app.InitInstance(shell));
        ASSERT_EQ(ui.boxes.size(), 1u) << testing::PrintToString(ui.Texts());
        const std::string& told = ui.boxes[0].text;
        EXPECT_EQ(told.rfind("A save of " + file.string() + " did not finish", 0), 0u) << told;
        EXPECT_EQ(told.find("[Device]"), std::string::npos) << told;
        EXPECT_EQ(ui.boxes[0].buttons,
                  c == No || c == Yes ? platform::MsgButtons::YesNo : platform::MsgButtons::Ok);
        EXPECT_NE(told.find(c == NoCopy ? std::string("No copy of what it held before was found")
                                        : "is kept in " + copy.string() + "."),
                  std::string::npos)
            << told;
        std::ifstream in(file, std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c == Yes ? old : cut);
        EXPECT_EQ(fs::exists(copy), c == Nobody || c == No);
        EXPECT_EQ(app.m_nProtocols, c == Yes ? 8 : 7);
        app.ExitInstance();
    }
}

// A definition file another program holds at start-up (its save, say) is waited for once, for
// the wait's length (not once more by the look for a save that did not finish), the wait is said
// while it lasts, and the file is told as held, not as one that is invalid; the others load.
TEST_F(AppStartup, AHeldDefinitionFileIsWaitedForOnceAndToldAsHeld) {
    struct Case {
        fs::path file;
        int products;
        int protocols;
    };
    const Case cases[] = {{"PROTOCOL/Mine.pcl", 4, 7},
                          {"PROTOCOL/My Protocols/Mine.pcl", 4, 7},
                          {"PRODUCTS/Harnel16.cfg", 3, 7},
                          // told as held only, not as a missing event protocol besides
                          {"PROTOCOL/QOREVNTS.PCL", 4, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TempInstall install;
        const fs::path file = install.Root() / c.file;
        fs::create_directories(file.parent_path());
        if (!fs::exists(file))
            std::ofstream(file, std::ios::binary) << "[Device]\r\nMaker=Mine\r\nModel=One\r\n";
        testing_support::ScriptedUi ui;
        CVLApp app;
        app.SetProfilePath(install.Profile());
        BatchShell shell(stdout);
        const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        bool started = false;
        platform::WaitClock::duration waited{};
        {
            const platform::FastWaits fast(testing_support::kFastWaitFactor);
            const auto start = platform::WaitClock::now();
            started = app.InitInstance(shell);
            waited = platform::WaitClock::now() - start;
        }
        ::close(held);
        ASSERT_TRUE(started);
        EXPECT_GE(waited, platform::kFileLockWait);
        EXPECT_LT(waited, platform::kFileLockWait * 8 / 5) << "one wait, not two";
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{file.string() + ": " + platform::kHeldForRead});
        EXPECT_EQ(ui.statusTexts,
                  (std::vector<std::string>{
                      "Waiting for another program to release " + file.string() + "...", ""}));
        EXPECT_EQ(app.m_nProducts, c.products);
        EXPECT_EQ(app.m_nProtocols, c.protocols);
        app.ExitInstance();
    }
}

// What a command-line compile of the example script prints and the boxes it shows, with the
// program started with files of the installation held by another program as `held` says.
struct HeldRun {
    std::vector<std::string> startBoxes; // at start-up
    std::vector<std::string> boxes;      // opening and compiling the script
    std::vector<std::string> waits;      // the waits for a held file said while it did that
    std::string out;                     // the compile view's lines
    int status = -1;
};

enum class Hold { AtStart, WholeRun };

struct HeldAs {
    fs::path file;
    Hold hold;
};

// `text` with the installation's folder, which differs from run to run, as "<install>".
std::string InInstall(std::string text, const TempInstall& install) {
    const std::string root = install.Root().string();
    for (std::size_t at = text.find(root); at != std::string::npos; at = text.find(root, at))
        text.replace(at, root.size(), "<install>");
    return text;
}

// The example script is compiled, or with `dos` a DOS listing of it for Harnel16 (as its
// Harnel16 product file holds it) is imported and compiled.
HeldRun RunWithHeldFiles(const std::vector<HeldAs>& held, bool dos = false) {
    TempInstall install;
    testing_support::ScriptedUi ui;
    HeldRun run;
    std::string script = (install.Root() / "SCRIPTS/Fountain.ksf").string();
    if (dos) {
        CProduct harnel16;
        EXPECT_TRUE(harnel16.ReadProductFile((install.Root() / "PRODUCTS/Harnel16.cfg").string()));
        script = (install.Root() / "SCRIPTS/Fountain.ksx").string();
        std::ofstream(script, std::ios::binary) << testing_support::DosListing(harnel16).Text();
    }
    std::FILE* out = std::tmpfile();
    {
        CVLApp app;
        app.SetProfilePath(install.Profile());
        app.entries.countComPorts = [] { return 0; };
        // Offline whatever the machine's own serial port is doing (another run may have it).
        app.entries.comPortFailure = [](int) { return std::string(); };
        app.entries.localTime = [] { return LocalClockTime{12, 0}; };
        BatchShell shell(out);
        const platform::FastWaits fast(testing_support::kFastWaitFactor);
        std::vector<std::optional<testing_support::HeldFile>> holds(held.size());
        for (std::size_t i = 0; i < held.size(); ++i) {
            holds[i].emplace((install.Root() / held[i].file).string());
            EXPECT_TRUE(holds[i]->Held()) << held[i].file;
        }
        EXPECT_TRUE(app.InitInstance(shell));
        for (const std::string& text : ui.Texts())
            run.startBoxes.push_back(InInstall(text, install));
        ui.Clear();
        for (std::size_t i = 0; i < held.size(); ++i)
            if (held[i].hold == Hold::AtStart)
                holds[i].reset();
        run.status = app.RunBatchCompile(script);
        holds.clear();
        for (const std::string& text : ui.Texts())
            run.boxes.push_back(InInstall(text, install));
        for (const std::string& text : ui.statusTexts)
            if (text.starts_with("Waiting for another program"))
                run.waits.push_back(InInstall(text, install));
        app.ExitInstance();
    }
    std::rewind(out);
    for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
        run.out += static_cast<char>(c);
    std::fclose(out);
    run.out = InInstall(run.out, install);
    return run;
}

// A product or the event protocol held at start-up past the wait is read when a script needs it
// once it is free: the script opens and compiles with no error. Held for the whole run, the open
// or the compile says which file is held in one box, and counts no event of the script as an
// error: the open fails (status 1), the compile stops (status 2). A device protocol of one of
// the script's ports the same.
TEST_F(AppStartup, ADefinitionFileHeldAtStartIsReadOnceItIsFree) {
    struct Case {
        const char* file;
        Hold hold;
        int status;
    };
    const Case cases[] = {
        {"PRODUCTS/Harnel16.cfg", Hold::AtStart, CVLApp::kBatchNotDownloaded},
        {"PROTOCOL/QOREVNTS.PCL", Hold::AtStart, CVLApp::kBatchNotDownloaded},
        {"PROTOCOL/PELVANE2.PCL", Hold::AtStart, CVLApp::kBatchNotDownloaded},
        {"PRODUCTS/Harnel16.cfg", Hold::WholeRun, CVLApp::kBatchNotOpened},
        {"PROTOCOL/QOREVNTS.PCL", Hold::WholeRun, CVLApp::kBatchCompileFailed},
        {"PROTOCOL/PELVANE2.PCL", Hold::WholeRun, CVLApp::kBatchCompileFailed},
    };
    const HeldRun free = RunWithHeldFiles({});
    ASSERT_EQ(free.status, CVLApp::kBatchNotDownloaded) << free.out;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.hold == Hold::AtStart ? " at start" : " held"));
        const HeldRun run = RunWithHeldFiles({{c.file, c.hold}});
        const std::string path = "<install>/" + std::string(c.file);
        EXPECT_EQ(run.startBoxes, std::vector<std::string>{path + ": " + platform::kHeldForRead});
        EXPECT_EQ(run.status, c.status) << run.out;
        if (c.hold == Hold::AtStart) {
            // As a run that found every file free.
            EXPECT_EQ(run.boxes, free.boxes);
            EXPECT_EQ(run.out, free.out);
            continue;
        }
        EXPECT_EQ(run.boxes, std::vector<std::string>{path + ": " + platform::kHeldForRead});
        EXPECT_EQ(run.out.find("Error(s)"), std::string::npos) << run.out;
        if (c.status == CVLApp::kBatchCompileFailed)
            EXPECT_NE(run.out.find(path + " could not be read: the script was not compiled.\n"),
                      std::string::npos)
                << run.out;
    }
}

// Two products held at start-up, the script's own freed since and the other held for the whole
// run: the script opens, or the DOS listing imports, and compiles as with every file free, with
// no wait for the other file and no box about it.
TEST_F(AppStartup, AProductFileTheScriptDoesNotNeedCostsItNothing) {
    for (const bool dos : {false, true}) {
        SCOPED_TRACE(dos ? "DOS import" : "script");
        const HeldRun free = RunWithHeldFiles({}, dos);
        ASSERT_EQ(free.status, CVLApp::kBatchNotDownloaded) << free.out;
        const HeldRun run = RunWithHeldFiles(
            {{"PRODUCTS/Harnel16.cfg", Hold::AtStart}, {"PRODUCTS/Pellucor.cfg", Hold::WholeRun}},
            dos);
        EXPECT_EQ(run.startBoxes,
                  (std::vector<std::string>{
                      "<install>/PRODUCTS/Harnel16.cfg: " + std::string(platform::kHeldForRead),
                      "<install>/PRODUCTS/Pellucor.cfg: " + std::string(platform::kHeldForRead)}));
        EXPECT_EQ(run.status, CVLApp::kBatchNotDownloaded) << run.out;
        EXPECT_EQ(run.boxes, free.boxes);
        EXPECT_EQ(run.out, free.out);
        EXPECT_TRUE(run.waits.empty()) << testing::PrintToString(run.waits);
    }
}

// The waits for a held file said on the status bar, each as the file's name.
std::vector<std::string> WaitedFor(const testing_support::ScriptedUi& ui) {
    const std::string prefix = "Waiting for another program to release ";
    std::vector<std::string> files;
    for (const std::string& text : ui.statusTexts)
        if (text.starts_with(prefix))
            files.push_back(fs::path(text.substr(prefix.size(), text.size() - prefix.size() - 3))
                                .filename()
                                .string());
    return files;
}

// Each product file's name with the held-file message, as the boxes say it.
std::vector<std::string> HeldBoxes(const TempInstall& install,
                                   const std::vector<std::string>& files) {
    std::vector<std::string> boxes;
    for (const std::string& file : files)
        boxes.push_back((install.Root() / "PRODUCTS" / file).string() + ": " +
                        platform::kHeldForRead);
    return boxes;
}

// Every lookup of a product by name (a new script's, Configure Unit's, the DOS import's, a
// script's [Unit] type) reads a product file start-up could not read, once it is free, and the
// product is not reported missing where one is still held. The files free now are read first:
// a file still held is waited for, and told as held once, only where the product is in none of
// them. Here Harnel16.cfg and Pellucor.cfg (CD Pellucor) are held at start.
TEST_F(AppStartup, AProductHeldAtStartIsFoundByNameOnceItIsFree) {
    struct Case {
        const char* name;
        bool freed; // Harnel16.cfg, after start-up; Pellucor.cfg stays held
        bool found;
        std::vector<std::string> waitedFor; // and told as held
    };
    const Case cases[] = {
        {"harnel16", true, true, {}},
        {"harnel16", false, false, {"Harnel16.cfg", "Pellucor.cfg"}},
        {"CD Pellucor", true, false, {"Pellucor.cfg"}},
        {"Harnel4", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.freed ? ", Harnel16.cfg freed" : ""));
        TempInstall install;
        testing_support::ScriptedUi ui;
        CVLApp app;
        app.SetProfilePath(install.Profile());
        app.entries.countComPorts = [] { return 0; };
        std::FILE* out = std::tmpfile();
        BatchShell shell(out);
        const platform::FastWaits fast(testing_support::kFastWaitFactor);
        std::optional<testing_support::HeldFile> harnel16;
        harnel16.emplace((install.Root() / "PRODUCTS/Harnel16.cfg").string());
        const testing_support::HeldFile pellucor(
            (install.Root() / "PRODUCTS/Pellucor.cfg").string());
        ASSERT_TRUE(harnel16->Held() && pellucor.Held());
        ASSERT_TRUE(app.InitInstance(shell));
        ui.Clear();
        if (c.freed)
            harnel16.reset();
        bool stillHeld = false;
        AppServices& services = app;
        const auto pos = services.FindProduct(c.name, stillHeld);
        ASSERT_EQ(pos.has_value(), c.found);
        EXPECT_EQ(stillHeld, !c.found);
        if (pos) {
            EXPECT_TRUE(platform::EqualsNoCase(app.m_poProdList.GetAt(*pos).m_strName, c.name));
        }
        EXPECT_EQ(WaitedFor(ui), c.waitedFor);
        EXPECT_EQ(ui.Texts(), HeldBoxes(install, c.waitedFor));
        // What was free has been read, found or not.
        EXPECT_EQ(app.m_nProducts, c.freed ? 3 : 2);
        harnel16.reset();
        app.ExitInstance();
        std::fclose(out);
    }
}

// Within one command a product file still held is waited for and told once: File New and
// Configure Unit read every product file for their lists, and a product chosen that is in a file
// still held (here CD Pellucor) is not waited for, nor told, again; nor is it told missing. The
// next command waits again.
TEST_F(AppStartup, AProductFileStillHeldIsWaitedForOncePerCommand) {
    app_.entries.countComPorts = [] { return 0; };
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    const testing_support::HeldFile harnel2((install_.Root() / "PRODUCTS/Harnel2.cfg").string());
    const testing_support::HeldFile pellucor((install_.Root() / "PRODUCTS/Pellucor.cfg").string());
    ASSERT_TRUE(harnel2.Held() && pellucor.Held());
    ASSERT_TRUE(Start());
    CVLDoc doc(app_);
    ASSERT_TRUE(doc.InitNewScript("Harnel16"));
    const std::vector<std::string> held{"Harnel2.cfg", "Pellucor.cfg"};
    for (const char* command : {"File New", "Configure Unit", "Configure Unit"}) {
        SCOPED_TRACE(command);
        ui_.Clear();
        std::vector<std::string> listed;
        ui_.QueueDialog([&](platform::DialogRequest& request) {
            if (auto* unit = dynamic_cast<CCfgUnitDlg*>(&request)) {
                listed = unit->products;
                unit->product = "CD Pellucor";
            } else if (auto* script = dynamic_cast<CNewScriptDlg*>(&request)) {
                listed = script->products;
                script->product = "CD Pellucor";
            }
            return true;
        });
        if (std::string(command) == "File New") {
            app_.m_wNewDocMode = AppServices::kNewAskProduct;
            CVLDoc created(app_);
            EXPECT_FALSE(created.OnNewDocument());
        } else {
            doc.OnConfigureUnit();
            EXPECT_EQ(doc.m_pProduct->m_strName, "Harnel16");
        }
        EXPECT_EQ(listed, (std::vector<std::string>{"Harnel16", "Harnel4"}));
        EXPECT_EQ(WaitedFor(ui_), held);
        EXPECT_EQ(ui_.Texts(), HeldBoxes(install_, held));
    }
}

// A device protocol that a save left cut off, after start-up or kept so by No at start-up, is
// told by the compile as that, with where its old text is, in one box; not as a file without a
// [Device] section, and no event of the script counts as an error. Put back meanwhile, it is
// read as any other.
TEST_F(AppStartup, ACutOffProtocolIsToldByTheCompileWithWhereItsOldTextIs) {
    enum class When { AfterStart, KeptAtStart, PutBackSince };
    for (const When when : {When::AfterStart, When::KeptAtStart, When::PutBackSince}) {
        SCOPED_TRACE(static_cast<int>(when));
        TempInstall install;
        const fs::path file = install.Root() / "PROTOCOL/PELVANE2.PCL";
        const fs::path copy = install.Root() / "PROTOCOL/.PELVANE2.PCL.Ab12Cd.velmora-old";
        std::string old;
        {
            std::ifstream in(file, std::ios::binary);
            old.assign(std::istreambuf_iterator<char>(in), {});
        }
        const auto cutOff = [&] {
            std::ofstream(file, std::ios::binary) << std::string(1, '\0') << old.substr(0, 40);
            testing_support::WriteKeptCopy(copy, file, old);
        };
        testing_support::ScriptedUi ui;
        CVLApp app;
        app.SetProfilePath(install.Profile());
        app.entries.countComPorts = [] { return 0; };
        app.entries.localTime = [] { return LocalClockTime{12, 0}; };
        std::FILE* out = std::tmpfile();
        BatchShell shell(out);
        if (when != When::AfterStart) {
            cutOff();
            ui.QueueAnswer(platform::MsgResult::No);
        }
        ASSERT_TRUE(app.InitInstance(shell));
        ui.Clear();
        if (when == When::AfterStart)
            cutOff();
        if (when == When::PutBackSince)
            std::ofstream(file, std::ios::binary) << old;
        const int status = app.RunBatchCompile((install.Root() / "SCRIPTS/Fountain.ksf").string());
        std::string printed;
        std::rewind(out);
        for (int c = std::fgetc(out); c != EOF; c = std::fgetc(out))
            printed += static_cast<char>(c);
        std::fclose(out);
        if (when == When::PutBackSince) {
            EXPECT_EQ(status, CVLApp::kBatchNotDownloaded) << printed;
            EXPECT_NE(printed.find("compiled with 0 Error(s)"), std::string::npos) << printed;
            app.ExitInstance();
            continue;
        }
        EXPECT_EQ(status, CVLApp::kBatchCompileFailed) << printed;
        const std::string told = platform::CutOffSaveText(file.string());
        EXPECT_NE(told.find("is kept in " + copy.string()), std::string::npos) << told;
        // The open reads the port's commands and tells it; the compile tells it once.
        std::vector<std::string> boxes = ui.Texts();
        if (when == When::AfterStart) {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(boxes.front(), told);
            boxes.erase(boxes.begin());
        }
        EXPECT_EQ(boxes, std::vector<std::string>{told});
        EXPECT_EQ(printed.find("Error(s)"), std::string::npos) << printed;
        EXPECT_EQ(printed.find("[Device]"), std::string::npos) << printed;
        EXPECT_NE(printed.find(file.string() + " could not be read"), std::string::npos) << printed;
        app.ExitInstance();
    }
}

TEST_F(AppStartup, UntitledScriptsAreNumbered) {
    ASSERT_TRUE(Start());
    // A cancelled new script (the product dialog answers Cancel) uses up no number.
    EXPECT_EQ(app_.OnFileNew(), nullptr);
    std::vector<std::string> titles;
    for (int i = 0; i < 3; ++i) {
        ui_.QueueDialog([](platform::DialogRequest& request) {
            static_cast<CNewScriptDlg&>(request).product = "Harnel16";
            return true;
        });
        CVLDoc* doc = app_.OnFileNew();
        ASSERT_NE(doc, nullptr);
        titles.push_back(doc->GetTitle());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"Script1", "Script2", "Script3"}));
}

TEST_F(AppStartup, CommandLineDecidesTheFirstDocument) {
    ASSERT_TRUE(Start());
    // Empty: a new script of the default product, without a question.
    EXPECT_EQ(app_.ProcessCommandLine({}), -1);
    ASSERT_EQ(app_.ScriptTemplate()->Documents().size(), 1u);
    EXPECT_EQ(app_.ScriptTemplate()->Documents()[0]->m_pProduct->m_strName, "Harnel16");
    EXPECT_EQ(app_.m_wNewDocMode, CVLApp::kNewAskProduct);
    EXPECT_TRUE(ui_.dialogNames.empty());
    // -e: nothing, whatever the setting.
    EXPECT_EQ(app_.ProcessCommandLine(ParseCommandLine({"-e"})), -1);
    EXPECT_EQ(app_.ScriptTemplate()->Documents().size(), 1u);
    // A file that does not open leaves the program running without it.
    EXPECT_EQ(app_.ProcessCommandLine(ParseCommandLine({"/nowhere/x.ksf"})), -1);
    EXPECT_EQ(app_.ScriptTemplate()->Documents().size(), 1u);
    // A file opens once; asked again, the open one answers.
    const std::string script = (install_.Root() / "SCRIPTS/Fountain.ksf").string();
    app_.ProcessCommandLine(ParseCommandLine({script}));
    app_.ProcessCommandLine(ParseCommandLine({script}));
    EXPECT_EQ(app_.ScriptTemplate()->Documents().size(), 2u);
    ASSERT_FALSE(app_.RecentFiles().Entries().empty());
    EXPECT_EQ(app_.RecentFiles().Entries()[0], script);
}

TEST_F(AppStartup, BatchCompileOfANonScriptFails) {
    ASSERT_TRUE(Start());
    const fs::path text = install_.Root() / "notes.txt";
    std::ofstream(text) << "just some notes\n";
    EXPECT_EQ(app_.RunBatchCompile(text.string()), CVLApp::kBatchNotOpened);
    EXPECT_EQ(app_.RunBatchCompile((install_.Root() / "none.ksf").string()),
              CVLApp::kBatchNotOpened);
    EXPECT_FALSE(app_.m_bBatch);
}

} // namespace

namespace {

// In the window a script that is a FIFO, a folder or a device ends at once in the message; a
// FIFO's open used to freeze the window at the splash. A missing script is named the same way,
// and only it is said not to exist.
TEST_F(AppStartup, SpecialFilesAsScriptsEndPromptly) {
    ASSERT_TRUE(Start());
    ASSERT_EQ(::mkfifo((install_.Root() / "pipe.ksf").c_str(), 0600), 0);
    fs::create_directory(install_.Root() / "folder.ksf");
    const std::string missing = "That file doesn't seem to exist any more.\n";
    const std::string unreadable = "That file cannot be read.\n";
    const std::pair<fs::path, std::string> cases[] = {
        {install_.Root() / "pipe.ksf", unreadable},
        {install_.Root() / "folder.ksf", unreadable},
        {fs::path("/dev/zero"), unreadable},
        {install_.Root() / "missing.ksf", missing},
    };
    for (const auto& [path, said] : cases) {
        SCOPED_TRACE(path);
        ui_.boxes.clear();
        EXPECT_EQ(app_.OpenDocumentFile(path.string()), nullptr);
        // The window names the file and says why, as the command line does.
        ASSERT_EQ(ui_.Texts().size(), 1u);
        EXPECT_EQ(ui_.Texts()[0].rfind(said + path.string() + ": ", 0), 0u) << ui_.Texts()[0];
        EXPECT_GT(ui_.Texts()[0].size(), said.size() + path.string().size() + 2);
    }
}

// The recent-file list of an open never replaces a profile that cannot be read.
TEST_F(AppStartup, OpenLeavesAnUnreadableProfileAlone) {
    fs::create_directory(install_.Profile());
    ASSERT_TRUE(Start());
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_NE(app_.OpenDocumentFile((install_.Root() / "SCRIPTS/Fountain.ksf").string()), nullptr);
    EXPECT_TRUE(fs::is_directory(install_.Profile()));
    EXPECT_EQ(ui_.boxes.size(), 1u) << ui_.Texts().back();
    EXPECT_EQ(app_.RecentFiles().Entries().size(), 1u);
}

} // namespace
