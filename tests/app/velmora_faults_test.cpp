// The velmora program in batch mode given broken, hostile and extreme input: every run ends
// promptly with its message and exit status, and leaves every file of the user as it was.
#include "platform/file_lock.h"
#include "platform/replace_file.h"
#include "tests/app/batch_run.h"
#include "tests/support/controller_emulator.h"
#include "tests/support/killed_save.h"

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using batch_testing::RunResult;
using batch_testing::Slurp;

// Every regular file under a folder with its bytes, and every folder, by relative path.
std::map<std::string, std::string> Snapshot(const fs::path& root) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string name = fs::relative(entry.path(), root).string();
        if (name == "out.txt" || name == "err.txt" || name == "status.txt")
            continue;
        if (entry.is_regular_file())
            files[name] = Slurp(entry.path());
        else
            files[name] = entry.is_directory() ? "<folder>" : "<special>";
    }
    return files;
}

class VelmoraFaults : public batch_testing::BatchFolder {
protected:
    void SetUp() override {
        BatchFolder::SetUp();
        script_ = Slurp(dir_ / "Fountain.ksf");
        WriteProfile("");
    }
    void TearDown() override {
        for (const fs::path& mount : mounts_)
            ::umount2(mount.c_str(), MNT_DETACH);
        BatchFolder::TearDown();
    }

    // A small tmpfs at `folder` where the machine allows one (root in most containers).
    bool MountTmpfs(const fs::path& folder, const std::string& options) {
        if (std::getenv("VELMORA_TEST_NO_MOUNT"))
            return false;
        if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0)
            return false;
        mounts_.push_back(folder);
        return true;
    }

    // An installation of the run's own (the program and its definition folders), run from
    // now on: a file held there touches no other run.
    fs::path PrivateInstallation() {
        const fs::path install = dir_ / "install";
        const fs::path built = fs::path(VELMORA_PROGRAM).parent_path();
        fs::create_directory(install);
        for (const char* folder : {"PRODUCTS", "PROTOCOL"})
            fs::copy(built / folder, install / folder, fs::copy_options::recursive);
        fs::create_hard_link(VELMORA_PROGRAM, install / "velmora");
        program_ = install / "velmora";
        return install;
    }

    std::string script_;
    std::vector<fs::path> mounts_;
};

constexpr auto kPrompt = std::chrono::seconds(20);

// A profile the program cannot read stays byte for byte after an open and a batch compile,
// and the user is told once which file and why.
TEST_F(VelmoraFaults, UnreadableProfileIsNeverReplaced) {
    const std::string text =
        "[General]\r\nPopup Window Delay=36\r\n; written by hand\r\n"
        "[Download]\r\nNumQuenlows=1\r\nQuenlowName1=Lobby\r\n"
        "QuenlowPassword1=secret\r\n[Serial Ports]\r\nCOM1=/nonexistent/tty\r\n"
        "COM2=/nonexistent/tty\r\n[Recent File List]\r\nFile1=/shows/a.ksf\r\n";
    std::ofstream(ProfilePath(), std::ios::binary) << text;
    fs::permissions(ProfilePath(), fs::perms::none);
    // Root reads any file: the run goes as an ordinary user then.
    std::string prefix;
    if (::geteuid() == 0) {
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups --";
        for (const fs::path& folder : {dir_, dir_ / "config", dir_ / "config/velmora"})
            fs::permissions(folder, fs::perms::all);
        fs::permissions(dir_ / "Fountain.ksf", fs::perms::all);
    }
    const auto before = Snapshot(dir_ / "config");
    const RunResult run = Velmora("-c Fountain.ksf", prefix);
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_EQ(Snapshot(dir_ / "config"), before);
    fs::permissions(ProfilePath(), fs::perms::owner_read);
    EXPECT_EQ(Slurp(ProfilePath()), text);
    const std::string message = "Velmora: The settings file " + ProfilePath().string() +
                                " cannot be read: Permission denied.\nSettings will not be saved "
                                "until Velmora is restarted.\n";
    EXPECT_EQ(run.err.find(message), 0u) << run.err;
    EXPECT_EQ(run.err.find("cannot be read", message.size()), std::string::npos) << run.err;
    EXPECT_TRUE(fs::exists(dir_ / "Fountain.DAT"));
}

// A settings folder that is a file, and a settings file of binary data: the run says so once,
// with the path and what is wrong, goes on with the defaults and leaves the file as it was.
TEST_F(VelmoraFaults, SettingsThatAreNoSettingsAreToldOnceAndKept) {
    const std::string binary = std::string("\x7f"
                                           "ELF\x02\x01\x01") +
                               std::string(3, '\0') + "[General]\nNew File At Startup=FALSE\n";
    const struct {
        const char* name;
        fs::path file;
        std::string reason;
    } cases[] = {
        {"the settings folder is a file", dir_ / "config/velmora",
         (dir_ / "config/velmora").string() + " is a file, not a folder"},
        {"binary data", ProfilePath(), "Not a text file"},
    };
    // As an ordinary user, the machine's own serial port cannot be opened: the download that the
    // default settings try ends at once.
    std::string prefix;
    if (::geteuid() == 0) {
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups --";
        fs::permissions(dir_, fs::perms::all);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_ / "config");
        fs::remove(dir_ / "Fountain.DAT");
        fs::create_directories(c.file.parent_path());
        std::ofstream(c.file, std::ios::binary) << binary;
        const RunResult run = Velmora("-c Fountain.ksf", prefix);
        EXPECT_EQ(run.status, 3) << run.out << run.err;
        const std::string message = "Velmora: The settings file " + ProfilePath().string() +
                                    " cannot be read: " + c.reason +
                                    ".\nSettings will not be saved until Velmora is restarted.\n";
        EXPECT_EQ(run.err.find(message), 0u) << run.err;
        EXPECT_EQ(run.err.find("The settings file", message.size()), std::string::npos) << run.err;
        EXPECT_EQ(Slurp(c.file), binary);
        EXPECT_TRUE(fs::exists(dir_ / "Fountain.DAT"));
    }
}

// A script whose last save was cut off part way, compiled without a person there, by either of
// its names: the run says what it found and how to settle it, asks nothing it cannot take,
// compiles nothing and changes nothing.
TEST_F(VelmoraFaults, ACutOffSaveStopsABatchCompileSayingHowToSettleIt) {
    const fs::path file = dir_ / "Fountain.ksf";
    fs::create_hard_link(file, dir_ / "Second.ksf");
    ASSERT_TRUE(testing_support::LeaveUnfinishedSave(
        file, [&] { platform::SaveFile(file.string(), "[Unit]\r\nDescription=new\r\n"); }));
    const auto copies = testing_support::CopiesBeside(file);
    ASSERT_EQ(copies.size(), 1u);
    const auto before = Snapshot(dir_);
    for (const char* name : {"Fountain.ksf", "Second.ksf"}) {
        SCOPED_TRACE(name);
        const RunResult run = Velmora(std::string("-c ") + name);
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        const std::string found = "Velmora: A save of " + (dir_ / name).string() +
                                  " did not finish. What the file held before that save (begun ";
        EXPECT_EQ(run.err.find(found), 0u) << run.err;
        EXPECT_NE(run.err.find("is kept in " + copies[0].string() +
                               ".\nThe file is not opened: open it in the window to put that "
                               "back.\n"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("Yes:"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("[Unit]"), std::string::npos) << run.err;
        EXPECT_EQ(Snapshot(dir_), before);
    }
}

// The copy kept of a script compiled from the command line. Where the script has been saved
// since, or another program holds it past the wait (nobody can tell whether it was), nobody is
// there to ask: the run writes no image over what may be the newer text's, downloads nothing,
// says why on standard error and exits 2, every file as it was. Where it was not, the script's
// image is written from the copy's contents, as ever (no port: exit 3).
TEST_F(VelmoraFaults, ACopyOfAScriptSavedSinceWritesNoImageOverTheNewerOnes) {
    const fs::path file = dir_ / "Fountain.ksf";
    const fs::path copy = dir_ / ".Fountain.ksf.Ab12Cd.velmora-old";
    const fs::path image = dir_ / "Fountain.DAT";
    const std::string since = "Fountain.ksf has been saved since the copy these contents come "
                              "from was made";
    const std::string held = "Fountain.ksf is held by another program, so whether it has been "
                             "saved since the copy these contents come from was made is not known";
    enum class File { SavedSince, Held, NotSaved };
    for (const File kind : {File::SavedSince, File::Held, File::NotSaved}) {
        SCOPED_TRACE(static_cast<int>(kind));
        testing_support::WriteKeptCopy(copy, file, script_);
        std::ofstream(file, std::ios::binary)
            << script_ << (kind != File::NotSaved ? "; newer\r\n" : "");
        std::ofstream(image, std::ios::binary) << "the newer text's image";
        // The user's files, not the settings the run keeps.
        const auto files = [this] {
            auto all = Snapshot(dir_);
            all.erase("config/velmora/velmora.ini");
            return all;
        };
        const auto before = files();
        int holder = -1;
        if (kind == File::Held) {
            holder = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        }
        const RunResult run = Velmora("-c " + copy.filename().string());
        if (holder >= 0)
            ::close(holder);
        if (kind != File::NotSaved) {
            const std::string fact = kind == File::Held ? held : since;
            EXPECT_EQ(run.status, 2) << run.out << run.err;
            EXPECT_NE(run.err.find("Velmora: " + fact +
                                   ".\nFountain.DAT is not written from these older contents, "
                                   "and nothing is downloaded.\n"),
                      std::string::npos)
                << run.err;
            EXPECT_NE(run.out.find("Compiling the contents opened from the copy of Fountain.ksf"),
                      std::string::npos)
                << run.out;
            EXPECT_NE(run.out.find("The contents opened from the copy of Fountain.ksf compiled "
                                   "with 0 Error(s), 0 Warning(s)\n"
                                   "Script Compiled, but its image could not be written (" +
                                   image.string() + ": " + fact + "), so it was not downloaded."),
                      std::string::npos)
                << run.out;
            EXPECT_EQ(run.out.find("Download"), std::string::npos) << run.out;
            EXPECT_EQ(files(), before);
        } else {
            EXPECT_EQ(run.status, 3) << run.out << run.err;
            EXPECT_EQ(run.err, "");
            EXPECT_NE(run.out.find("Compiling Fountain.ksf...\n"), std::string::npos) << run.out;
            EXPECT_NE(Slurp(image), "the newer text's image");
            EXPECT_EQ(Slurp(file), script_);
        }
    }
}

// A script whose name is as long as a folder entry's may be compiles into its image (whose name
// is as long), with nothing left beside them.
TEST_F(VelmoraFaults, AScriptWithTheLongestNameWritesItsImage) {
    const std::string stem(251, 'F');
    fs::copy_file(dir_ / "Fountain.ksf", dir_ / (stem + ".ksf"));
    fs::remove(dir_ / "Fountain.ksf");
    const RunResult run = Velmora("-c " + stem + ".ksf");
    EXPECT_EQ(run.err.find("Unable to write"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("Unable to write"), std::string::npos) << run.out;
    ASSERT_TRUE(fs::exists(dir_ / (stem + ".DAT"))) << run.out << run.err;
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
}

// An image that cannot be stored ends the run with status 2, told as what it is, not as a
// compile error: the line names the file and the system's reason, the summary says the script
// compiled but its image could not be written and why, and the old image stays. A read-only
// image file (mode 0444) stays for the super-user too: its mode says nobody is to write it. An
// image another program holds (a lock on it) is waited for, then left to it.
TEST_F(VelmoraFaults, FailedImageWriteIsToldAsItself) {
    enum Kind { ReadOnly, Full, Folder, ReadOnlyFile, Held };
    for (const Kind kind : {ReadOnly, Full, Folder, ReadOnlyFile, Held}) {
        SCOPED_TRACE(kind);
        const fs::path folder = dir_ / ("show" + std::to_string(kind));
        fs::create_directory(folder);
        std::string prefix;
        std::string reason;
        bool mounted = false;
        if (kind == ReadOnly)
            mounted = MountTmpfs(folder, "size=1m");
        if (kind == Full)
            mounted = MountTmpfs(folder, "size=16k,nr_inodes=64");
        std::ofstream(folder / "Fountain.ksf", std::ios::binary) << script_;
        if (kind == Folder) {
            fs::create_directory(folder / "Fountain.DAT");
            std::ofstream(folder / "Fountain.DAT" / "kept.txt") << "kept";
            reason = "Is a directory";
        } else {
            std::ofstream(folder / "Fountain.DAT", std::ios::binary) << "old image";
        }
        if (kind == ReadOnlyFile) {
            fs::permissions(folder / "Fountain.DAT",
                            fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
            reason = "Permission denied";
        }
        if (kind == ReadOnly) {
            if (mounted) {
                ASSERT_EQ(
                    ::mount("tmpfs", folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
                reason = "Read-only file system";
            } else {
                fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec |
                                            fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
                reason = "Permission denied";
                // Root writes into any folder: the run goes as an ordinary user then.
                if (::geteuid() == 0) {
                    prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups --";
                    for (const fs::path& open : {dir_, dir_ / "config", dir_ / "config/velmora"})
                        fs::permissions(open, fs::perms::owner_all | fs::perms::group_read |
                                                  fs::perms::group_exec | fs::perms::others_read |
                                                  fs::perms::others_exec);
                }
            }
        }
        if (kind == Full) {
            if (mounted) {
                // Fill what is left, so the image's first write finds the disk full.
                std::ofstream filler(folder / "filler", std::ios::binary);
                const std::string block(512, 'x');
                while (filler.write(block.data(), block.size()))
                    filler.flush();
                reason = "No space left on device";
            } else {
                // The same failure without a disk of its own: the write is refused by a limit.
                prefix = "prlimit --fsize=0 --";
                reason = "File too large";
            }
        }
        int held = -1;
        if (kind == Held) {
            held = ::open((folder / "Fountain.DAT").c_str(), O_RDONLY | O_CLOEXEC);
            ASSERT_EQ(::flock(held, LOCK_EX), 0);
            reason = "another program holds this file; nothing was written";
        }
        const auto before = Snapshot(folder);
        const RunResult run = Velmora("-c '" + (folder / "Fountain.ksf").string() + "'", prefix);
        if (held >= 0)
            ::close(held);
        EXPECT_EQ(run.status, 2) << run.out << run.err;
        const std::string image = (folder / "Fountain.DAT").string();
        EXPECT_NE(run.out.find("Unable to write " + image + ": " + reason + "\n"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("Fountain.ksf compiled with 0 Error(s), 0 Warning(s)\n"
                               "Script Compiled, but its image could not be written (" +
                               image + ": " + reason + "), so it was not downloaded.\n"),
                  std::string::npos)
            << run.out;
        EXPECT_EQ(run.out.find("Fix the errors"), std::string::npos) << run.out;
        // The summary follows the count, and no download is tried after it.
        EXPECT_EQ(run.out.find("Successfully"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("Download"), std::string::npos) << run.out;
        EXPECT_EQ(Snapshot(folder), before);
    }
}

// A product or the event protocol another program holds for the whole run, from before the
// program starts: start-up waits for it once and says so; the open or the compile waits once
// more, says again which file is held, and counts no event of the script as an error. The run
// has an installation of its own, so that the hold touches no other run.
TEST_F(VelmoraFaults, ADefinitionFileHeldForTheWholeRunIsToldAsHeld) {
    const fs::path install = PrivateInstallation();
    struct Case {
        const char* file;
        int status;
    };
    for (const Case& c : {Case{"PRODUCTS/Harnel16.cfg", 1}, Case{"PROTOCOL/QOREVNTS.PCL", 2}}) {
        SCOPED_TRACE(c.file);
        const std::string file = (install / c.file).string();
        const int held = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        const RunResult run = Velmora("-c Fountain.ksf");
        ::close(held);
        EXPECT_EQ(run.status, c.status) << run.out << run.err;
        const std::string told = file + ": " + platform::kHeldForRead;
        const std::size_t first = run.err.find(told);
        ASSERT_NE(first, std::string::npos) << run.err;
        EXPECT_NE(run.err.find(told, first + told.size()), std::string::npos) << run.err;
        for (const char* wrong : {"Syntax Error", "could not be read successfully", "Error(s)",
                                  "not supported", "not found"})
            EXPECT_EQ((run.err + run.out).find(wrong), std::string::npos)
                << wrong << run.err << run.out;
        if (c.status == 2)
            EXPECT_NE(run.out.find(file + " could not be read: the script was not compiled."),
                      std::string::npos)
                << run.out;
    }
}

// Two products held from before the program starts: the script's own (Harnel16) freed while
// start-up waits for the other, which stays held for the whole run. The script opens and
// compiles, and the file it does not use is told once, by start-up, not again by the open.
TEST_F(VelmoraFaults, AProductFileTheScriptDoesNotUseDoesNotStopIt) {
    const fs::path install = PrivateInstallation();
    const std::string own = (install / "PRODUCTS/Harnel16.cfg").string();
    const std::string other = (install / "PRODUCTS/Pellucor.cfg").string();
    const int ownHeld = ::open(own.c_str(), O_RDONLY | O_CLOEXEC);
    const int otherHeld = ::open(other.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(ownHeld, LOCK_EX), 0);
    ASSERT_EQ(::flock(otherHeld, LOCK_EX), 0);
    // Harnel16.cfg is let go once start-up has told it as held, or at the latest as the run ends.
    std::atomic<bool> ended{false};
    std::thread release([&] {
        while (!ended && Slurp(dir_ / "err.txt").find(own + ": ") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ::close(ownHeld);
    });
    const RunResult run = Velmora("-c Fountain.ksf");
    ended = true;
    release.join();
    ::close(otherHeld);
    EXPECT_EQ(run.status, 3) << run.out << run.err;
    EXPECT_NE(run.out.find("Fountain.ksf compiled with 0 Error(s)"), std::string::npos) << run.out;
    for (const std::string& file : {own, other}) {
        const std::string told = file + ": " + platform::kHeldForRead;
        const std::size_t first = run.err.find(told);
        EXPECT_NE(first, std::string::npos) << run.err;
        if (first != std::string::npos) {
            EXPECT_EQ(run.err.find(told, first + told.size()), std::string::npos) << run.err;
        }
    }
}

// A FIFO, a folder or a device given as a script or an image ends at once with the message and
// the path; a FIFO's open used to wait for a writer for good.
TEST_F(VelmoraFaults, SpecialFilesEndPromptly) {
    ASSERT_EQ(::mkfifo((dir_ / "pipe.ksf").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir_ / "pipe.dat").c_str(), 0600), 0);
    fs::create_directory(dir_ / "folder.ksf");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {(dir_ / "pipe.ksf").string(), "Not a regular file"},
        {(dir_ / "pipe.dat").string(), "Not a regular file"},
        {(dir_ / "folder.ksf").string(), "Is a directory"},
        {"/dev/zero", "Not a regular file"},
    };
    const auto before = Snapshot(dir_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const RunResult run = Velmora("-c '" + c.path + "'");
        EXPECT_EQ(run.status, 1) << run.out << run.err;
        EXPECT_LT(run.took, kPrompt);
        EXPECT_EQ(run.err,
                  "Velmora: That file cannot be read.\n" + c.path + ": " + c.reason + "\n");
    }
    EXPECT_EQ(Snapshot(dir_), before);
}

// Numbers far beyond their ranges: start-up no longer allocates without bound, and a download
// paced by a huge "SerialDelay" goes out at the longest pacing offered.
TEST_F(VelmoraFaults, ExtremeProfileNumbersAreClamped) {
    testing_support::ControllerEmulator emulator;
    ASSERT_TRUE(emulator.Start());
    WriteProfile(emulator.SlavePath(),
                 "CommMethod=-7\nSerialPort=-2147483648\nNumQuenlows=2147483647\n"
                 "EthernetDevice=2147483647\nSerialDelay=42949673\nSerialBandwidth=99999999999\n"
                 "SerialTimeout=2147483647\nSerialBitMode=-1\nMessages=Verbose\n");
    std::ofstream(ProfilePath(), std::ios::app) << "[General]\nPopup Window Delay=-1\n";
    const RunResult run = Velmora("-c Fountain.ksf");
    EXPECT_EQ(run.status, 0) << run.out << run.err;
    EXPECT_LT(run.took, std::chrono::seconds(40));
    EXPECT_NE(run.out.find("Download Mode set to Brevant 8-bit"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Packet Size set to 256 bytes"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("Packet Pacing set to 200 ms"), std::string::npos) << run.out;
    EXPECT_FALSE(emulator.StoredImage().empty());
    emulator.Stop();
}

// What a file or a controller says reaches the terminal with its control characters visible.
TEST_F(VelmoraFaults, EscapeSequencesAreMadeVisible) {
    testing_support::EmulatorOptions options;
    options.firmwareLine = "\x1b]0;owned\x07Ver 5.80\x1b[2J";
    testing_support::ControllerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());
    WriteProfile(emulator.SlavePath(), "SerialPort=0\n");
    std::string text = script_;
    const std::string good = "[Sequence: Fountain_Show]";
    text.replace(text.find(good), good.size(),
                 "[Sequence: Fountain\x1b[2J\x9b"
                 "31mShow]");
    std::ofstream(dir_ / "Hostile.ksf", std::ios::binary) << text;

    const RunResult clean = Velmora("-c Fountain.ksf");
    const RunResult hostile = Velmora("-c Hostile.ksf");
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("[\\x1b]0;owned\\x07Ver 5.80\\x1b[2J]"), std::string::npos)
        << clean.out;
    EXPECT_NE(hostile.out.find("Compiling sequence Fountain\\x1b[2J\\x9b31mShow"),
              std::string::npos)
        << hostile.out;
    for (const RunResult* run : {&clean, &hostile}) {
        for (const std::string* output : {&run->out, &run->err}) {
            for (const char c : *output) {
                const auto byte = static_cast<unsigned char>(c);
                EXPECT_FALSE((byte < 0x20 && c != '\n' && c != '\t') || byte == 0x7F ||
                             (byte >= 0x80 && byte < 0xA0))
                    << "raw control byte " << int(byte) << " in " << *output;
            }
        }
    }
    emulator.Stop();
}

} // namespace
