// The real velmora program in batch mode, against the controller emulator.
#include "app/vl_app.h"
#include "link/script_transfer.h"
#include "script/product.h"
#include "tests/app/batch_run.h"
#include "tests/support/as_user.h"
#include "tests/support/controller_emulator.h"
#include "tests/support/dos_listing.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using batch_testing::RunResult;
using batch_testing::Slurp;

class VelmoraBatch : public batch_testing::BatchFolder {};

TEST_F(VelmoraBatch, CleanScriptWithoutAPortCompilesAndExits3) {
    WriteProfile("");
    const RunResult run = Velmora("-c Fountain.ksf");
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_TRUE(fs::exists(dir_ / "Fountain.DAT"));
    EXPECT_NE(run.out.find("Compiling sequence Fountain_Show"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Fountain.ksf compiled with 0 Error(s), 0 Warning(s)"),
              std::string::npos);
    // The device tried (COM1, the configured port) and why it did not open.
    EXPECT_NE(run.out.find("Script not Downloaded, Communications Offline (/nonexistent/tty: No "
                           "such file or directory)"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.err, "");
}

// The "Serial Ports" mapping is read at each listing and opening of a port, so a mapping changed
// by hand after start-up is the one used.
TEST(SerialPortMapping, IsReadAgainAtEveryLookup) {
    const fs::path dir = fs::path(::testing::TempDir()) / "velmora_port_mapping";
    fs::create_directories(dir);
    const fs::path profile = dir / "velmora.ini";
    auto map = [&profile](const std::string& com2) {
        std::ofstream out(profile);
        out << "[Serial Ports]\nCOM2=" << com2 << "\n";
    };
    map("/dev/first");
    CVLApp app;
    app.SetProfilePath(profile);
    app.LoadSettings();
    EXPECT_EQ(app.SerialPortPath(2), "/dev/first");
    map("\\dev\\second");
    EXPECT_EQ(app.SerialPortPath(2), "/dev/second");
    EXPECT_EQ(app.SerialPortPath(1), "");
    fs::remove_all(dir);
}

TEST_F(VelmoraBatch, DownloadsToTheControllerAndExits0) {
    testing_support::ControllerEmulator emulator;
    ASSERT_TRUE(emulator.Start());
    WriteProfile(emulator.SlavePath(), "SerialPort=0\n");
    const RunResult run = Velmora("/C" + (dir_ / "Fountain.ksf").string());
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    const auto image = emulator.StoredImage();
    std::ifstream dat(dir_ / "Fountain.DAT", std::ios::binary);
    const std::vector<std::uint8_t> written((std::istreambuf_iterator<char>(dat)),
                                            std::istreambuf_iterator<char>());
    ASSERT_FALSE(written.empty());
    // The controller holds the written image with its memory banks (64 KB: 8) patched in.
    std::vector<std::uint8_t> expected = written;
    showlink::PatchMemoryBanks(expected.data(), expected.size(), 64);
    EXPECT_EQ(expected[showlink::kImageBankOffset], 8);
    EXPECT_EQ(image, expected);
    emulator.Stop();
}

TEST_F(VelmoraBatch, RefusedDownloadExits3) {
    testing_support::EmulatorOptions options;
    options.nakRequest = true;
    testing_support::ControllerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());
    WriteProfile(emulator.SlavePath(), "SerialPort=0\nSerialTimeout=500\n");
    const RunResult run = Velmora("-c Fountain.ksf");
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    emulator.Stop();
}

TEST_F(VelmoraBatch, ScriptWithErrorsExits2) {
    WriteProfile("");
    std::string text = Slurp(dir_ / "Fountain.ksf");
    const std::string good = "On      Pump_Jets";
    text.replace(text.find(good), good.size(), "On      No_Such_Output");
    std::ofstream(dir_ / "Broken.ksf", std::ios::binary) << text;
    const RunResult run = Velmora("-c Broken.ksf");
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_NE(run.out.find("Script Compiled with Errors."), std::string::npos) << run.out;
    EXPECT_FALSE(fs::exists(dir_ / "Broken.DAT"));
}

TEST_F(VelmoraBatch, ScriptNamedLikeItsImageStaysAndExits2) {
    WriteProfile("");
    const std::string script = Slurp(dir_ / "Fountain.ksf");
    for (const std::string name : {"Show.DAT", "show.dat"}) {
        SCOPED_TRACE(name);
        fs::copy_file(dir_ / "Fountain.ksf", dir_ / name, fs::copy_options::overwrite_existing);
        const RunResult run = Velmora("-c " + name);
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        const std::string image = fs::path(name).stem().string() + ".DAT";
        EXPECT_NE(run.out.find("Unable to write " + image), std::string::npos) << run.out;
        EXPECT_EQ(Slurp(dir_ / name), script);
        fs::remove(dir_ / name);
    }
}

TEST_F(VelmoraBatch, FileThatIsNoScriptExits1WithItsMessageOnStandardError) {
    WriteProfile("");
    const RunResult missing = Velmora("-c missing.ksf");
    EXPECT_EQ(missing.status, 1);
    // The message names the file as the program looked for it, and says why.
    EXPECT_EQ(missing.err, "Velmora: That file doesn't seem to exist any more.\n" +
                               (dir_ / "missing.ksf").string() + ": No such file or directory\n");
    std::ofstream(dir_ / "notes.txt") << "not a script\n";
    EXPECT_EQ(Velmora("-c notes.txt").status, 1);
}

// Started from its own folder the program changes into SCRIPTS; a file named on the command
// line is still found from the folder it was typed in.
TEST_F(VelmoraBatch, ARelativePathIsFoundFromTheFolderItWasTypedIn) {
    WriteProfile("");
    const fs::path programFolder = fs::path(VELMORA_PROGRAM).parent_path();
    const fs::path relative = fs::relative(dir_ / "Fountain.ksf", programFolder);
    ASSERT_TRUE(relative.is_relative());
    const RunResult run = Velmora("-c '" + relative.string() + "'", "", programFolder);
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.out.find("Fountain.ksf compiled with 0 Error(s), 0 Warning(s)"),
              std::string::npos)
        << run.out;
    EXPECT_TRUE(fs::exists(dir_ / "Fountain.DAT"));
}

// An image file that is a symbolic link stays one: the new image goes into the file it names.
TEST_F(VelmoraBatch, AnImageThatIsALinkIsWrittenThroughIt) {
    WriteProfile("");
    fs::create_directory(dir_ / "images");
    std::ofstream(dir_ / "images/fountain.bin", std::ios::binary) << "old image";
    fs::create_symlink("images/fountain.bin", dir_ / "Fountain.DAT");
    const RunResult run = Velmora("-c Fountain.ksf");
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_TRUE(fs::is_symlink(dir_ / "Fountain.DAT"));
    const std::string image = Slurp(dir_ / "images/fountain.bin");
    EXPECT_NE(image, "old image");
    EXPECT_GT(image.size(), 100u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "images"), fs::directory_iterator()), 1)
        << "no temporary file is left behind";
}

// Everything in the folder made the user's, as a user's own show folder is.
void GiveToUser(const fs::path& folder) {
    const uid_t user = testing_support::kOrdinaryUser;
    ASSERT_EQ(::lchown(folder.c_str(), user, user), 0);
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        ASSERT_EQ(::lchown(entry.path().c_str(), user, user), 0) << entry.path();
}

const std::string kAsUser = "setpriv --reuid=65534 --regid=65534 --clear-groups --";

// The super-user's compile of a user's script leaves the user's image the user's, with its mode
// and its other name: the user's next compile writes it again, and both names hold it.
TEST_F(VelmoraBatch, AUsersImageStaysTheUsersAndOneFile) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the super-user to act as another user";
    WriteProfile("");
    const fs::path image = dir_ / "Fountain.DAT";
    std::ofstream(image, std::ios::binary) << "old image";
    fs::create_directory(dir_ / "shows");
    fs::create_hard_link(image, dir_ / "shows/Current.DAT");
    ::chmod(image.c_str(), 0664);
    GiveToUser(dir_);
    const std::string script = "-c '" + (dir_ / "Fountain.ksf").string() + "'";
    for (const std::string& who : {std::string(), kAsUser}) {
        SCOPED_TRACE(who.empty() ? "super-user" : "user");
        const RunResult run = Velmora(script, who);
        EXPECT_EQ(run.status, 3) << run.out << run.err;
        EXPECT_EQ(run.out.find("Unable to write"), std::string::npos) << run.out;
        struct stat st {};
        ASSERT_EQ(::stat(image.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, testing_support::kOrdinaryUser);
        EXPECT_EQ(st.st_gid, testing_support::kOrdinaryUser);
        EXPECT_EQ(st.st_mode & 07777, 0664u);
        EXPECT_EQ(st.st_nlink, 2u);
        EXPECT_GT(st.st_size, 100);
        EXPECT_EQ(Slurp(dir_ / "shows/Current.DAT"), Slurp(image));
    }
}

// An image that is a link into a folder the user may not write in: the line names that folder
// and the system's reason, not the link.
TEST_F(VelmoraBatch, AnImageLinkThatCannotBeWrittenNamesTheFolderBehindIt) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the super-user to act as another user";
    WriteProfile("");
    fs::create_symlink("theirs/Fountain.DAT", dir_ / "Fountain.DAT");
    GiveToUser(dir_);
    fs::create_directory(dir_ / "theirs");
    std::ofstream(dir_ / "theirs/Fountain.DAT", std::ios::binary) << "old image";
    ::chmod((dir_ / "theirs/Fountain.DAT").c_str(), 0666);
    const RunResult run = Velmora("-c '" + (dir_ / "Fountain.ksf").string() + "'", kAsUser);
    EXPECT_EQ(run.status, 2) << run.out << run.err;
    EXPECT_NE(run.out.find("Unable to write " + (dir_ / "Fountain.DAT").string() + ": " +
                           (dir_ / "theirs").string() + ": Permission denied\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(Slurp(dir_ / "theirs/Fountain.DAT"), "old image");
}

// A script the user may not read is there: the command line says it cannot be read, with the
// system's reason, not that it does not exist (which only a missing one is said to).
TEST_F(VelmoraBatch, AScriptTheUserMayNotReadIsToldAsUnreadableNotMissing) {
    WriteProfile("");
    const fs::path script = dir_ / "Locked.ksf";
    fs::copy_file(dir_ / "Fountain.ksf", script);
    const bool root = ::geteuid() == 0;
    if (root)
        GiveToUser(dir_);
    ::chmod(script.c_str(), 0);
    const RunResult run = Velmora("-c '" + script.string() + "'", root ? kAsUser : "");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_EQ(run.err,
              "Velmora: That file cannot be read.\n" + script.string() + ": Permission denied\n");
}

// A DOS listing whose labels the script file cannot hold as they stand ("1End", "*Done") is
// imported with its jumps following the renamed labels: it compiles as the listing meant.
TEST_F(VelmoraBatch, AnImportedListingWithRenamedLabelsCompiles) {
    WriteProfile("");
    CProduct harnel4;
    ASSERT_TRUE(
        harnel4.ReadProductFile(std::string(VELMORA_SOURCE_DIR) + "/data/PRODUCTS/Harnel4.cfg"));
    testing_support::DosListing listing(harnel4);
    testing_support::DosSequencePage page;
    page.name = "Jumps";
    page.events = {
        testing_support::DosEventLine("", "00:00.00", "Goto", "1End"),
        testing_support::DosEventLine("", "00:00.01", "IfOn", "Input1", "1end"),
        testing_support::DosEventLine("", "00:00.02", "IfVarEQ", "Var1", "5", "*Done"),
        testing_support::DosEventLine("*Done", "00:00.03", "Nop"),
        testing_support::DosEventLine("1End", "00:01.00", "Nop"),
    };
    listing.AddPage(page);
    std::ofstream(dir_ / "old.ksx", std::ios::binary) << listing.Text();
    const RunResult run = Velmora("-c old.ksx");
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.out.find("compiled with 0 Error(s)"), std::string::npos) << run.out;
}

TEST_F(VelmoraBatch, HelpAndBadArguments) {
    const RunResult help = Velmora("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("3  compiled, but not downloaded"), std::string::npos);
    const RunResult bad = Velmora("-c");
    EXPECT_EQ(bad.status, 4);
    EXPECT_NE(bad.err.find("-c needs the script file"), std::string::npos);
}

} // namespace
