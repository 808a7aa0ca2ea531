/*
 * Checks how CVLApp reads and writes its profile: defaults when there is none, words read without
 * regard to case, numbers clamped to their ranges, hand-edited files kept line for line, device
 * lists, the serial-port map, and profiles that cannot be read or written. The fixture gives each
 * test a fresh folder. A test usually writes profile text, loads it into a new CVLApp, changes
 * members, saves and reads the file back. Where a ScriptedUi is made, it collects the boxes shown,
 * so a test can check that a problem is told exactly once.
 */
#include "app/vl_app.h"
#include "platform/profile.h"
#include "platform/serial_device.h"
#include "script/profile_numbers.h"
#include "tests/app/app_test_support.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_ui.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

class AppSettings : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX inside the buffer and returns it, so the writable
        // string must stay whole until the path is taken; each test gets its own empty folder.
        std::string pattern = (fs::temp_directory_path() / "velmora-settings-XXXXXX").string();
        dir_ = ::mkdtemp(pattern.data());
        profile_ = dir_ / "velmora.ini";
    }
    // remove_all also takes the folders, links and blocking files that some tests put in the
    // profile's place.
    void TearDown() override { fs::remove_all(dir_); }
    // Binary mode keeps each CR LF of a test's text as written; the temporary stream closes at the
    // end of the statement, so the text is on disk before the next Load.
    void Write(const std::string& text) { std::ofstream(profile_, std::ios::binary) << text; }
    std::string Read() const {
        std::ifstream in(profile_, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    void Load(CVLApp& app) {
        app.SetProfilePath(profile_);
        app.LoadSettings();
    }

    fs::path dir_;
    fs::path profile_;
};

TEST_F(AppSettings, MissingProfileGivesEveryDefault) {
    CVLApp app;
    Load(app);
    EXPECT_TRUE(app.m_bNewFileAtStartup);
    EXPECT_TRUE(app.m_bAlwaysPopupEventList);
    EXPECT_EQ(app.m_wPopupDelay, 18);
    EXPECT_EQ(app.m_strFontFace, "Arial");
    EXPECT_EQ(app.m_wFontPointSize, 8);
    EXPECT_FALSE(app.m_bEventsInFrames);
    EXPECT_TRUE(app.m_bTimecodeStartAdded);
    EXPECT_TRUE(app.m_bSpreadsheetHints);
    EXPECT_EQ(app.m_strToolName1, "&Calculator");
    EXPECT_EQ(app.m_strToolPath1, "C:\\Windows\\Calc.Exe");
    EXPECT_EQ(app.m_strToolName2, "");
    EXPECT_EQ(app.m_nCommMethod, 0);
    EXPECT_EQ(app.m_nEthernetDevice, -1);
    EXPECT_EQ(app.m_nSerialPort, 0);
    EXPECT_EQ(app.m_nSerialTimeout, 3000);
    EXPECT_EQ(app.m_nSerialDelay, 3);
    EXPECT_EQ(app.m_nSerialBandwidth, 128);
    EXPECT_EQ(app.m_nSerialBitMode, 1);
    EXPECT_FALSE(app.m_bVerboseMessages);
    EXPECT_EQ(app.m_nNumQuenlows, 0);
    EXPECT_TRUE(app.m_poQuenlowList.IsEmpty());
    EXPECT_TRUE(app.m_bNoCompilerPopups);
    EXPECT_FALSE(app.m_bNoArchiveOffer);
    EXPECT_EQ(app.PopupDelayTicks(), 18);
    EXPECT_FALSE(fs::exists(profile_)) << "reading never writes";
}

TEST_F(AppSettings, WordsAreReadWithoutRegardToCase) {
    // Only some words count: true, frames and Not Added are taken, while yes is not a true word
    // and leaves Always Popup Event List false. NumQuenlows=2 with keys for device 1 alone makes
    // device 2 from defaults.
    Write("[General]\nNew File At Startup=true\nAlways Popup Event List=yes\n"
          "View Events=frames\nView Events Start Timecode=Not Added\nPopup Window Delay=36\n"
          "Font Face=Courier\nFont Point Size=11\n"
          "[Download]\nMessages=Quiet\nNumQuenlows=2\nQuenlowName1=Lobby\nQuenlowIP1=10.0.0.5\n"
          "QuenlowLogin1=show\nQuenlowPassword1=secret\nNoCompilerPopups=false\n");
    CVLApp app;
    Load(app);
    EXPECT_TRUE(app.m_bNewFileAtStartup);
    EXPECT_FALSE(app.m_bAlwaysPopupEventList);
    EXPECT_TRUE(app.m_bEventsInFrames);
    EXPECT_FALSE(app.m_bTimecodeStartAdded);
    EXPECT_EQ(app.m_wPopupDelay, 36);
    EXPECT_EQ(app.PopupDelayTicks(), 36);
    EXPECT_EQ(app.m_strFontFace, "Courier");
    EXPECT_EQ(app.m_wFontPointSize, 11);
    EXPECT_TRUE(app.m_bVerboseMessages) << "anything but Minimal is verbose";
    EXPECT_FALSE(app.m_bNoCompilerPopups);
    ASSERT_EQ(app.m_poQuenlowList.GetCount(), 2u);
    EXPECT_EQ(app.m_poQuenlowList.GetAt(0)->m_strName, "Lobby");
    EXPECT_EQ(app.m_poQuenlowList.GetAt(0)->m_strIP, "10.0.0.5");
    EXPECT_EQ(app.m_poQuenlowList.GetAt(0)->m_strLogin, "show");
    EXPECT_EQ(app.m_poQuenlowList.GetAt(0)->m_strPassword, "secret");
    // Device 2 has no keys, so each field takes its default; the IP's default is the same text as
    // the name's.
    EXPECT_EQ(app.m_poQuenlowList.GetAt(1)->m_strName, "Default Name");
    EXPECT_EQ(app.m_poQuenlowList.GetAt(1)->m_strIP, "Default Name");
    EXPECT_EQ(app.m_poQuenlowList.GetAt(1)->m_strLogin, "Default Login");
    // The link reads the very same settings.
    EXPECT_EQ(&app.Settings().verbose, &app.m_bVerboseMessages);
    EXPECT_EQ(&app.Devices(), &app.m_poQuenlowList);

    // Saving writes each word in one spelling, whatever case it was read in: Quiet becomes
    // Verbose, frames becomes Frames.
    app.SaveSettings();
    const std::string text = Read();
    EXPECT_NE(text.find("Messages=Verbose"), std::string::npos);
    EXPECT_NE(text.find("View Events=Frames"), std::string::npos);
    EXPECT_NE(text.find("View Events Start Timecode=Not Added"), std::string::npos);
}

TEST_F(AppSettings, ARemovedDeviceLeavesItsOldKeysUnread) {
    Write("[Download]\nNumQuenlows=2\nQuenlowName1=A\nQuenlowName2=B\n");
    CVLApp app;
    Load(app);
    // Removing device A leaves B first; the save renumbers it to QuenlowName1 and writes
    // NumQuenlows=1, but the file's old QuenlowName2 stays.
    app.m_poQuenlowList.RemoveAt(0);
    app.SaveSettings();
    const std::string text = Read();
    EXPECT_NE(text.find("NumQuenlows=1"), std::string::npos);
    EXPECT_NE(text.find("QuenlowName1=B"), std::string::npos);
    EXPECT_NE(text.find("QuenlowName2=B"), std::string::npos);
    CVLApp next;
    Load(next);
    ASSERT_EQ(next.m_poQuenlowList.GetCount(), 1u);
    EXPECT_EQ(next.m_poQuenlowList.GetAt(0)->m_strName, "B");
}

TEST_F(AppSettings, WrittenByOneRunReadByTheNext) {
    CVLApp first;
    Load(first);
    // The changed values span bools, numbers, strings and the device list, so each kind is seen to
    // survive a save and a load.
    first.m_bNewFileAtStartup = false;
    first.m_wPopupDelay = 72;
    first.m_strToolName2 = "&Notes";
    first.m_strToolPath2 = "/usr/bin/gedit";
    first.m_nSerialPort = 3;
    first.m_nSerialTimeout = 10000;
    first.m_bNoArchiveOffer = true;
    CQuenlowOb device;
    device.m_strName = "Stage";
    device.m_strIP = "192.168.1.20";
    first.m_poQuenlowList.AddTail(device);
    first.SaveSettings();
    // Only the owner may read or write the saved profile: the mode bits, masked to perms::all,
    // equal 0600.
    EXPECT_EQ(fs::status(profile_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    CVLApp second;
    Load(second);
    EXPECT_FALSE(second.m_bNewFileAtStartup);
    EXPECT_EQ(second.m_wPopupDelay, 72);
    EXPECT_EQ(second.m_strToolName2, "&Notes");
    EXPECT_EQ(second.m_strToolPath2, "/usr/bin/gedit");
    EXPECT_EQ(second.m_nSerialPort, 3);
    EXPECT_EQ(second.m_nSerialTimeout, 10000);
    EXPECT_TRUE(second.m_bNoArchiveOffer);
    ASSERT_EQ(second.m_poQuenlowList.GetCount(), 1u);
    EXPECT_EQ(second.m_poQuenlowList.GetAt(0)->m_strIP, "192.168.1.20");
    // Font settings are read, never written.
    EXPECT_EQ(Read().find("Font"), std::string::npos);
}

TEST_F(AppSettings, HandEditedProfileKeepsItsCommentsUnknownKeysAndOrder) {
    // A hand-edited profile with CR LF endings, comments, a blank line, a key the program does not
    // know (Colour) and sections in a hand-chosen order.
    const std::string original = "; my settings\r\n"
                                 "[Download]\r\n"
                                 "SerialPort=2\r\n"
                                 "Colour=green\r\n"
                                 "\r\n"
                                 "; ports of this machine\r\n"
                                 "[Serial Ports]\r\n"
                                 "COM1=/dev/ttyUSB0\r\n"
                                 "[General]\r\n"
                                 "Font Face=Courier\r\n"
                                 "Popup Window Delay=9\r\n";
    Write(original);
    CVLApp app;
    Load(app);
    app.m_nSerialPort = 1;
    app.SaveSettings();
    const std::string text = Read();
    // Every original line but the changed one stays, in its order.
    std::string expected = original;
    // 12 is the length of SerialPort=2, so only that key's value changes in the expected text.
    expected.replace(expected.find("SerialPort=2"), 12, "SerialPort=1");
    // getline splits on LF and leaves the CR on each line, so each whole line must be found at or
    // after the end of the previous match: the lines keep their order, and new lines may come
    // between them.
    std::size_t at = 0;
    std::istringstream lines(expected);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line;
        at = found + line.size();
    }
    EXPECT_NE(text.find("Font Face=Courier"), std::string::npos);
    // A setting absent from the file is added to it on save, here NoArchiveOffer with its default.
    EXPECT_NE(text.find("NoArchiveOffer=FALSE"), std::string::npos);
}

TEST_F(AppSettings, SerialPortsSectionMapsComPorts) {
    // Keys are matched without regard to case (com3), and backslashes in a path are read as
    // slashes.
    Write("[Serial Ports]\nCOM1=/dev/ttyUSB0\ncom3=\\dev\\ttyACM1\n");
    CVLApp app;
    Load(app);
    EXPECT_EQ(app.SerialPortPath(1), "/dev/ttyUSB0");
    EXPECT_EQ(app.SerialPortPath(2), "");
    EXPECT_EQ(app.SerialPortPath(3), "/dev/ttyACM1");
}

TEST_F(AppSettings, NothingIsWrittenWithoutAProfileOrThroughTheHook) {
    CVLApp app;
    app.SaveSettings(); // no profile path: nothing to write, no crash
    int saves = 0;
    app.SetProfilePath(profile_);
    // With a hook set, SaveSettings calls it instead of writing: one call, and no file made.
    app.SetSaveSettingsHook([&](CVLApp&) { ++saves; });
    app.SaveSettings();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(fs::exists(profile_));
}

} // namespace

namespace {

// Each number of the profile at both ends of its range, one past them and far beyond: what the
// program holds afterwards is always inside the range the code using it can carry.
TEST_F(AppSettings, EveryProfileNumberIsClampedToItsRange) {
    // held reads the member under test back as an int, since the members differ in type.
    struct Case {
        const char* section;
        const char* key;
        std::function<int(const CVLApp&)> held;
        int low;
        int high;
    };
    const Case cases[] = {
        {"General", "Popup Window Delay", [](const CVLApp& a) { return int(a.m_wPopupDelay); }, 0,
         72},
        {"General", "Font Point Size", [](const CVLApp& a) { return int(a.m_wFontPointSize); }, 1,
         72},
        {"Download", "CommMethod", [](const CVLApp& a) { return a.m_nCommMethod; }, 0, 1},
        {"Download", "EthernetDevice", [](const CVLApp& a) { return a.m_nEthernetDevice; }, -1,
         255},
        {"Download", "SerialPort", [](const CVLApp& a) { return a.m_nSerialPort; }, 0, 9},
        {"Download", "SerialTimeout", [](const CVLApp& a) { return a.m_nSerialTimeout; }, 500,
         30000},
        {"Download", "SerialBandwidth", [](const CVLApp& a) { return a.m_nSerialBandwidth; }, 8,
         256},
        {"Download", "SerialDelay", [](const CVLApp& a) { return a.m_nSerialDelay; }, 0, 4},
        {"Download", "SerialBitMode", [](const CVLApp& a) { return a.m_nSerialBitMode; }, 0, 1},
        {"Download", "NumQuenlows", [](const CVLApp& a) { return a.m_nNumQuenlows; }, 0, 256},
    };
    // The table must list every profile number, so a number added later cannot go untested.
    ASSERT_EQ(ProfileNumbers().size(), std::size(cases));
    for (const Case& c : cases) {
        const ProfileNumber& number = FindProfileNumber(c.section, c.key);
        EXPECT_EQ(number.low, c.low) << c.key;
        EXPECT_EQ(number.high, c.high) << c.key;
        // Eight inputs per number: both ends, one past each, the int limits and 20-digit values
        // outside int. For SerialTimeout, 499 reads as 500 and 99999999999999999999 as 30000, so a
        // number too big for int clamps rather than failing.
        const std::pair<std::string, int> values[] = {
            {std::to_string(c.low), c.low},
            {std::to_string(c.high), c.high},
            {std::to_string(c.low - 1), c.low},
            {std::to_string(c.high + 1), c.high},
            {"-2147483648", c.low},
            {"2147483647", c.high},
            {"-99999999999999999999", c.low},
            {"99999999999999999999", c.high},
        };
        for (const auto& [text, expected] : values) {
            SCOPED_TRACE(std::string(c.key) + "=" + text);
            // Each profile holds only the key under test, so the others keep their defaults.
            Write(std::string("[") + c.section + "]\n" + c.key + "=" + text + "\n");
            CVLApp app;
            Load(app);
            EXPECT_EQ(c.held(app), expected);
        }
    }
    // Far beyond: the device count no longer allocates until memory runs out.
    Write("[Download]\nNumQuenlows=2147483647\n");
    CVLApp app;
    Load(app);
    // NumQuenlows clamps to 256, so exactly 256 devices are made, all from defaults.
    EXPECT_EQ(app.m_poQuenlowList.GetCount(), 256u);
}

// A profile that exists but cannot be read is never replaced: not by the recent-file list of an
// open, not by a settings change. The user hears of it once.
// A settings file that cannot be read, for every user, root included: a folder in its place,
// binary data, a file in place of the settings folder. Start-up says so once, names what is
// wrong, and nothing is written for the rest of the run.
TEST_F(AppSettings, UnreadableProfileIsNeverWrittenAndToldOnce) {
    // The literal is split because E is a hex digit and would join the escape before it; the NULs
    // are added separately, as a literal's NUL would end the char-pointer construction. The
    // section after them would turn New File At Startup off if the file were parsed.
    const std::string binary = std::string("\x7f"
                                           "ELF\x02\x01\x01") +
                               std::string(3, '\0') + "[General]\nNew File At Startup=FALSE\n";
    // Each case gives the profile path, what to put on disk before loading, and the system's
    // reason expected in the box; in the third, the profile's folder is a plain file.
    const struct {
        const char* name;
        fs::path profile;
        std::function<void()> make;
        std::string told;
    } cases[] = {
        {"a folder in its place", dir_ / "velmora.ini",
         [&] { fs::create_directories(dir_ / "velmora.ini" / "kept"); }, "Is a directory"},
        {"binary data", dir_ / "velmora.ini",
         [&] { std::ofstream(dir_ / "velmora.ini", std::ios::binary) << binary; },
         "Not a text file"},
        {"a file in place of its folder", dir_ / "velmora" / "velmora.ini",
         [&] { std::ofstream(dir_ / "velmora", std::ios::binary) << binary; },
         (dir_ / "velmora").string() + " is a file, not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        c.make();
        testing_support::ScriptedUi ui;
        CVLApp app;
        app.SetProfilePath(c.profile);
        app.LoadSettings();
        EXPECT_TRUE(app.m_bNewFileAtStartup); // the defaults, not what binary data might say
        // Both a settings change and a recent file are saved, to show that neither writes nor adds
        // a second box.
        app.m_nSerialDelay = 2;
        app.SaveSettings();
        app.AddRecentFile("/shows/a.ksf");
        app.SaveSettings();
        EXPECT_TRUE(app.ProfileUnreadable());
        // Exactly one box, with the path, the reason and that saving stays off for the run.
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{"The settings file " + c.profile.string() +
                                           " cannot be read: " + c.told +
                                           ".\nSettings will not be saved until Velmora is "
                                           "restarted."});
        // Whichever of the two paths is a regular file must still hold the binary bytes unchanged;
        // in the folder case neither is, and nothing is checked.
        for (const fs::path& kept : {dir_ / "velmora.ini", dir_ / "velmora"}) {
            if (fs::is_regular_file(kept)) {
                std::ifstream in(kept, std::ios::binary);
                EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), binary);
            }
        }
    }
    EXPECT_TRUE(fs::is_regular_file(dir_ / "velmora"));
}

TEST_F(AppSettings, ProfileThatBecomesUnreadableIsNotReplacedByAnUpdate) {
    const std::string text =
        "[General]\nPopup Window Delay=9\n; mine\n[Serial Ports]\nCOM1=/dev/x\n";
    Write(text);
    testing_support::ScriptedUi ui;
    CVLApp app;
    Load(app);
    EXPECT_FALSE(app.ProfileUnreadable());
    // Swapped for something unreadable after start-up: the next write finds it so and stops.
    fs::rename(profile_, dir_ / "saved.ini");
    fs::create_directory(profile_);
    app.SaveSettings();
    EXPECT_TRUE(fs::is_directory(profile_));
    // The first save that meets the folder tells it once and writes nothing.
    EXPECT_EQ(ui.Texts().size(), 1u);
    // Back in place, still nothing is written for the rest of the run.
    fs::remove(profile_);
    fs::rename(dir_ / "saved.ini", profile_);
    app.SaveSettings();
    // Byte for byte the same text: once the profile is unreadable, no later save writes, even with
    // the file back in place.
    EXPECT_EQ(Read(), text);
    EXPECT_EQ(ui.Texts().size(), 1u);
}

// A settings file that cannot be read through its links: the user is told the path and the
// reason once, and the link and what it points at stay. One that cannot be written is told once,
// and the settings kept in memory go to the file at the first write that succeeds.
TEST_F(AppSettings, ProfileThatCannotBeWrittenIsToldAndNothingIsLost) {
    const struct {
        const char* name;
        std::function<void()> make;
        std::string told;
    } cases[] = {
        {"a link into a folder that is a file",
         [&] {
             // An empty profile becomes the regular file blocker, and the profile becomes a
             // relative link through blocker as if it were a folder.
             Write("");
             fs::rename(profile_, dir_ / "blocker");
             fs::create_symlink("blocker/velmora.ini", profile_);
         },
         " cannot be read: " + (dir_ / "blocker").string() +
             " is a file, not a folder.\nSettings will not be saved until Velmora is restarted."},
        {"a loop of links",
         [&] {
             // Two relative links point at each other, so resolving either fails with too many
             // levels of links.
             fs::create_symlink("velmora.ini", dir_ / "other.ini");
             fs::create_symlink("other.ini", profile_);
         },
         " cannot be read: Too many levels of symbolic links.\nSettings will not be saved until "
         "Velmora is restarted."},
    };
    for (const auto& c : cases) {
        fs::remove_all(dir_);
        fs::create_directory(dir_);
        c.make();
        testing_support::ScriptedUi ui;
        CVLApp app;
        Load(app);
        app.m_nSerialDelay = 2;
        app.SaveSettings();
        app.AddRecentFile("/shows/a.ksf");
        app.SaveSettings();
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{"The settings file " + profile_.string() + c.told})
            << c.name;
        // The link is not replaced by a file, and no save made a folder named blocker.
        EXPECT_TRUE(fs::is_symlink(profile_)) << c.name;
        EXPECT_FALSE(fs::is_directory(dir_ / "blocker")) << c.name;
    }

    // A write the system refuses (the file-size limit stops it, for the super-user too).
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    // The profile is a link to real.ini, which holds kept followed by a newline.
    Write("kept\n");
    fs::rename(profile_, dir_ / "real.ini");
    fs::create_symlink("real.ini", profile_);
    testing_support::ScriptedUi ui;
    CVLApp app;
    Load(app);
    {
        // While limit lives, both saves are refused with File too large; the second must not add a
        // box.
        testing_support::FileSizeLimit limit(4);
        ASSERT_TRUE(limit.Set());
        app.m_nSerialDelay = 2;
        app.AddRecentFile("/shows/a.ksf");
        app.SaveSettings();
        app.SaveSettings();
    }
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"The settings file " + profile_.string() +
                                                   " cannot be written: File too large.\nThe "
                                                   "file is left as it was; the settings are "
                                                   "written again at the next change."});
    {
        std::ifstream real(dir_ / "real.ini", std::ios::binary);
        std::stringstream text;
        text << real.rdbuf();
        EXPECT_EQ(text.str(), "kept\n") << "what the link points at is as it was";
    }
    // Once the limit is gone, the next change writes without a new box, and every setting held in
    // memory reaches real.ini through the link, including those changed while writes failed.
    app.m_wPopupDelay = 7;
    app.SaveSettings();
    EXPECT_EQ(ui.Texts().size(), 1u);
    EXPECT_TRUE(fs::is_symlink(profile_));
    const fs::path written = dir_ / "real.ini";
    EXPECT_EQ(platform::GetProfileInt(written, "Download", "SerialDelay", -1), 2);
    EXPECT_EQ(platform::GetProfileInt(written, "General", "Popup Window Delay", -1), 7);
    EXPECT_EQ(platform::GetProfileString(written, "Recent File List", "File1", ""), "/shows/a.ksf");
}

} // namespace
