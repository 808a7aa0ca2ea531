#include "platform/profile.h"

#include "tests/support/killed_save.h"

#include <climits>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/velmora-profile-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

unsigned Mode(const fs::path& p) {
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

// Sets an environment variable for a scope and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

const char* const kSample = "; settings\r\n"
                            "orphan=before any section\r\n"
                            "[General]\r\n"
                            "  New File At Startup =  TRUE  \r\n"
                            "Popup Window Delay=18\r\n"
                            "Formula=a=b\r\n"
                            "Quoted=\"kept\"\r\n"
                            ";Commented=1\r\n"
                            "Popup Window Delay=99\r\n"
                            "\r\n"
                            "[ Download ]\n"
                            "SerialPort=3\n"
                            "[general]\n"
                            "Late=second section of the same name\n";

TEST(ProfileRead, FindsValuesAsTheProfileFunctionsDo) {
    struct Case {
        const char* section;
        const char* key;
        const char* expected; // nullptr: the default
    } cases[] = {
        {"General", "New File At Startup", "TRUE"}, // blanks around key and value dropped
        {"GENERAL", "new file at startup", "TRUE"}, // no regard to case
        {"General", "Popup Window Delay", "18"},    // the first of two equal keys
        {"General", "Formula", "a=b"},              // the value runs to the end of the line
        {"General", "Quoted", "\"kept\""},          // no quoting
        {"General", ";Commented", nullptr},         // a remark is no key
        {"General", "orphan", nullptr},             // keys before the first section belong to none
        {"Download", "SerialPort", "3"},            // blanks inside the brackets dropped
        {"Download", "Popup Window Delay", nullptr},
        {"General", "Late", nullptr}, // only the first of two equal sections counts
        {"Missing", "SerialPort", nullptr},
    };
    platform::ProfileFile profile;
    profile.Parse(kSample);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(profile.GetString(c.section, c.key, "<default>"),
                  c.expected ? c.expected : "<default>");
    }
    // A copy answers alike after the profile it was copied from has gone.
    auto copy = std::make_unique<platform::ProfileFile>(profile);
    profile = platform::ProfileFile();
    for (const auto& c : cases)
        EXPECT_EQ(copy->GetString(c.section, c.key, "<default>"),
                  c.expected ? c.expected : "<default>");
}

TEST(ProfileRead, IntegersAndBooleans) {
    struct Case {
        const char* value;
        int expected;
    } ints[] = {
        {"42", 42},
        {"  -7 ", -7},
        {"+5", 5},
        {"12abc", 12},
        {"abc", -1}, // no number: the default
        {"", -1},
        {"- 3", -1},
        {"2147483647", INT_MAX},
        {"99999999999999999999999999", INT_MAX}, // saturates, never wraps
        {"-99999999999999999999999999", INT_MIN},
        {"65537", 65537}, // no narrowing here: callers check their limits
    };
    for (const auto& c : ints) {
        SCOPED_TRACE(c.value);
        platform::ProfileFile profile;
        profile.Parse(std::string("[S]\nk=") + c.value + "\n");
        EXPECT_EQ(profile.GetInt("S", "k", -1), c.expected);
    }
    platform::ProfileFile profile;
    profile.Parse("[S]\na=TRUE\nb=true\nc=yes\nd=FALSE\n");
    EXPECT_TRUE(profile.GetBool("S", "a", false));
    EXPECT_TRUE(profile.GetBool("S", "b", false));
    EXPECT_FALSE(profile.GetBool("S", "c", true));
    EXPECT_FALSE(profile.GetBool("S", "d", true));
    EXPECT_TRUE(profile.GetBool("S", "missing", true));
    EXPECT_EQ(profile.GetInt("S", "missing", 18), 18);
}

TEST(ProfileWrite, ChangesOnlyWhatItMust) {
    struct Case {
        const char* name;
        const char* before;
        const char* section;
        const char* key;
        const char* value;
        const char* after;
    } cases[] = {
        {"update keeps the file's key spelling, the order and every other line",
         "; top\r\n[A]\r\nx=1\r\n; note\r\n  Key One = old \r\nz=3\r\n\r\n[B]\r\nKey One=b\r\n",
         "a", "KEY ONE", "new",
         "; top\r\n[A]\r\nx=1\r\n; note\r\nKey One=new\r\nz=3\r\n\r\n[B]\r\nKey One=b\r\n"},
        {"new key goes after the section's last line, before the blank ones",
         "[A]\nx=1\n\n\n[B]\ny=2\n", "A", "n", "5", "[A]\nx=1\nn=5\n\n\n[B]\ny=2\n"},
        {"new key in the last section of a file without a final line ending", "[A]\nx=1", "A", "y",
         "2", "[A]\nx=1\ny=2\n"},
        {"new key in an empty section", "[A]\n[B]\n", "A", "k", "v", "[A]\nk=v\n[B]\n"},
        {"new section at the end, parted by a blank line", "[A]\nx=1\n", "B", "k", "v",
         "[A]\nx=1\n\n[B]\nk=v\n"},
        {"new section after a final blank line adds no second one", "[A]\nx=1\n\n", "B", "k", "v",
         "[A]\nx=1\n\n[B]\nk=v\n"},
        {"new lines take the file's line ending", "[A]\r\nx=1\r\n", "B", "k", "v",
         "[A]\r\nx=1\r\n\r\n[B]\r\nk=v\r\n"},
        {"each line keeps its own ending", "[A]\r\nx=1\ny=2\r\n", "A", "x", "9",
         "[A]\r\nx=9\ny=2\r\n"},
        {"empty file", "", "General", "New File At Startup", "FALSE",
         "[General]\nNew File At Startup=FALSE\n"},
        {"empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::ProfileFile profile;
        profile.Parse(c.before);
        EXPECT_TRUE(profile.SetString(c.section, c.key, c.value));
        EXPECT_EQ(profile.Text(), c.after);
        EXPECT_EQ(profile.GetString(c.section, c.key, "<default>"), c.value);
    }
}

// Many writes in a row keep the lookup index in step with the lines: after keys are added to
// an earlier section, the later sections' keys (and the repeated section's, which never count)
// are found where a fresh read of the text finds them, and an update changes the right line.
TEST(ProfileWrite, ManyWritesAnswerAsAFreshRead) {
    platform::ProfileFile profile;
    profile.Parse("; top\n[A]\na=1\n\n[B]\nb=2\n[A]\nhidden=9\n[C]\nc=3\n");
    for (int i = 0; i < 200; ++i) {
        const std::string n = std::to_string(i);
        ASSERT_TRUE(profile.SetString(i % 2 ? "A" : "b", "k" + n, n));
        if (i % 7 == 0)
            ASSERT_TRUE(profile.SetString("C", "c", "c" + n));
        if (i == 100)
            ASSERT_TRUE(profile.SetString("D", "d", "new"));
    }
    ASSERT_TRUE(profile.SetString("B", "b", "changed"));
    platform::ProfileFile fresh;
    fresh.Parse(profile.Text());
    EXPECT_EQ(fresh.Text(), profile.Text());
    for (const char* section : {"A", "B", "C", "D"}) {
        for (int i = 0; i < 200; ++i) {
            const std::string key = "k" + std::to_string(i);
            EXPECT_EQ(profile.Find(section, key), fresh.Find(section, key)) << section << key;
        }
        for (const char* key : {"a", "b", "c", "d", "hidden"})
            EXPECT_EQ(profile.Find(section, key), fresh.Find(section, key)) << section << key;
    }
    EXPECT_EQ(fresh.GetString("B", "b", ""), "changed");
    EXPECT_EQ(fresh.GetString("C", "c", ""), "c196");
    EXPECT_EQ(fresh.GetString("A", "k199", ""), "199");
    EXPECT_FALSE(fresh.Find("A", "hidden"));
    // The added keys sit in their own sections, before the repeated [A].
    const std::string text = profile.Text();
    EXPECT_LT(text.find("k199=199"), text.find("[B]"));
    EXPECT_LT(text.find("k198=198"), text.find("\n[A]\nhidden"));
}

TEST(ProfileWrite, RefusesWhatALineCannotHold) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"A", "x", "two\nlines"}, // would add a key of its own
        {"A", "x", "cr\rinside"}, {"A", "x=y", "1"}, {"A", "", "1"},   {"", "x", "1"},
        {"A]", "x", "1"},         {"A", "[B]", "1"}, {"A", ";x", "1"}, {"A\n", "x", "1"},
    };
    for (const auto& c : cases) {
        platform::ProfileFile profile;
        profile.Parse("[A]\nx=1\n");
        EXPECT_FALSE(profile.SetString(c.section, c.key, c.value)) << c.section << c.key;
        EXPECT_EQ(profile.Text(), "[A]\nx=1\n");
    }
}

TEST(ProfileFiles, WriteCreatesAPrivateFileAndReadsBack) {
    TempDir t;
    fs::path path = t.path / "new folder" / "velmora.ini";
    EXPECT_EQ(platform::GetProfileString(path, "General", "Font Face", "Arial"), "Arial");
    ASSERT_TRUE(platform::WriteProfileBool(path, "General", "Spreadsheet Hints", true));
    ASSERT_TRUE(platform::WriteProfileInt(path, "Download", "SerialTimeout", 3000));
    ASSERT_TRUE(platform::WriteProfileString(path, "Tools", "User Defined Path 1", "/usr/bin/bc"));
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_TRUE(platform::GetProfileBool(path, "general", "spreadsheet hints", false));
    EXPECT_EQ(platform::GetProfileInt(path, "Download", "SerialTimeout", 0), 3000);
    EXPECT_EQ(platform::GetProfileString(path, "Tools", "User Defined Path 1", ""), "/usr/bin/bc");
    EXPECT_EQ(ReadFile(path), "[General]\nSpreadsheet Hints=TRUE\n\n[Download]\n"
                              "SerialTimeout=3000\n\n[Tools]\nUser Defined Path 1=/usr/bin/bc\n");
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()),
              1);
}

TEST(ProfileFiles, RewriteKeepsTheRestAndMakesTheFilePrivate) {
    TempDir t;
    fs::path path = t.path / "velmora.ini";
    const std::string before = "; kept\r\n[Recent File List]\r\nFile1=/shows/a.ksf\r\n\r\n"
                               "[Download]\r\nSerialPort=0\r\nMessages=Minimal\r\n";
    WriteFile(path, before);
    chmod(path.c_str(), 0644);
    ASSERT_TRUE(platform::WriteProfileInt(path, "download", "serialport", 2));
    EXPECT_EQ(ReadFile(path), "; kept\r\n[Recent File List]\r\nFile1=/shows/a.ksf\r\n\r\n"
                              "[Download]\r\nSerialPort=2\r\nMessages=Minimal\r\n");
    EXPECT_EQ(Mode(path), 0600u);
}

// A user's profile written by the super-user (a program started with sudo) stays the user's,
// and a profile with another name linked to it stays one file.
TEST(ProfileFiles, RewriteKeepsTheOwnerAndOtherNames) {
    TempDir t;
    const fs::path path = t.path / "velmora.ini";
    const fs::path other = t.path / "shared.ini";
    WriteFile(path, "[A]\nx=1\n");
    fs::create_hard_link(path, other);
    const bool root = geteuid() == 0;
    if (root)
        ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_TRUE(platform::WriteProfileString(path, "A", "x", "2"));
    EXPECT_EQ(ReadFile(other), "[A]\nx=2\n");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(t.path), fs::directory_iterator()), 2);
}

TEST(ProfileFiles, AProfileThatCannotBeReadIsNotReplaced) {
    TempDir t;
    fs::path path = t.path / "velmora.ini";
    fs::create_directory(path); // exists, but is no file
    EXPECT_FALSE(platform::WriteProfileString(path, "General", "x", "1"));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(platform::GetProfileString(path, "General", "x", "default"), "default");
}

TEST(ProfileFiles, WritingThroughALinkChangesItsTarget) {
    TempDir t;
    WriteFile(t.path / "real.ini", "[A]\nx=1\n");
    fs::create_symlink(t.path / "real.ini", t.path / "link.ini");
    ASSERT_TRUE(platform::WriteProfileString(t.path / "link.ini", "A", "x", "2"));
    EXPECT_TRUE(fs::is_symlink(t.path / "link.ini"));
    EXPECT_EQ(ReadFile(t.path / "real.ini"), "[A]\nx=2\n");

    // A link to a file that is not there yet, through a relative link in another folder:
    // the first write makes the file it points to, and the link stays.
    fs::create_directory(t.path / "store");
    fs::create_symlink("store/next.ini", t.path / "dangling.ini");
    fs::create_symlink("../dangling.ini", t.path / "store" / "chain.ini");
    ASSERT_TRUE(platform::WriteProfileString(t.path / "store" / "chain.ini", "B", "y", "3"));
    EXPECT_TRUE(fs::is_symlink(t.path / "dangling.ini"));
    EXPECT_TRUE(fs::is_symlink(t.path / "store" / "chain.ini"));
    EXPECT_EQ(ReadFile(t.path / "store" / "next.ini"), "[B]\ny=3\n");

    // A loop of links is not written through: the write fails and the links stay.
    fs::create_symlink("loop2.ini", t.path / "loop1.ini");
    fs::create_symlink("loop1.ini", t.path / "loop2.ini");
    EXPECT_FALSE(platform::WriteProfileString(t.path / "loop1.ini", "A", "x", "1"));
    EXPECT_TRUE(fs::is_symlink(t.path / "loop1.ini"));
}

TEST(ProfileFiles, DefaultPathFollowsTheConfigurationFolder) {
    {
        ScopedEnv xdg("XDG_CONFIG_HOME", "/srv/config");
        EXPECT_EQ(platform::DefaultProfilePath(), fs::path("/srv/config/velmora/velmora.ini"));
        EXPECT_EQ(platform::DefaultProfilePath("pactwright.ini"),
                  fs::path("/srv/config/velmora/pactwright.ini"));
    }
    ScopedEnv home("HOME", "/home/show");
    for (const char* unusable : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        ScopedEnv xdg("XDG_CONFIG_HOME", unusable);
        EXPECT_EQ(platform::DefaultProfilePath(),
                  fs::path("/home/show/.config/velmora/velmora.ini"));
    }
}

TEST(ProfileFiles, CallsWithoutAPathUseTheProgramsProfile) {
    TempDir t;
    ScopedEnv xdg("XDG_CONFIG_HOME", t.path.c_str());
    ASSERT_TRUE(platform::WriteProfileString("Tools", "User Defined Name 1", "&Calculator"));
    ASSERT_TRUE(platform::WriteProfileBool("General", "New File At Startup", false));
    EXPECT_EQ(platform::GetProfileString("Tools", "User Defined Name 1", ""), "&Calculator");
    EXPECT_FALSE(platform::GetProfileBool("General", "New File At Startup", true));
    EXPECT_EQ(Mode(t.path / "velmora" / "velmora.ini"), 0600u);
    EXPECT_EQ(Mode(t.path / "velmora") & 0077u, 0u);
}

// A settings file with a second name, written where it is, and the program killed at each step
// of the write: the next read finds the old settings or the new ones. A file the write left
// half written gets back what it held before, with its mode, by whichever name it is read, and
// nothing is left beside it.
TEST(ProfileFilesTraced, AWriteKilledAtAnyStepLeavesOldOrNewSettingsByEitherName) {
    REQUIRE_TRACING();
    TempDir t;
    const fs::path file = t.path / "velmora.ini";
    const fs::path shared = t.path / "shared.ini";
    const std::string old =
        "[General]\nPopup Window Delay=123456\n[Recent File List]\nFile1=/a.ksf\n";
    const auto reset = [&] {
        for (const auto& entry : fs::directory_iterator(t.path))
            fs::remove(entry.path());
        WriteFile(file, old);
        ::chmod(file.c_str(), 0644); // as the user left it
        fs::create_hard_link(file, shared);
    };
    int putBack = 0;
    for (const fs::path& read : {file, shared}) {
        const auto look = [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step << " read as " << read);
            const std::string before = ReadFile(file);
            const bool cut = !before.empty() && before.front() == '\0';
            platform::ProfileFile profile;
            ASSERT_TRUE(profile.Load(read)) << profile.LoadError();
            EXPECT_EQ(profile.GetInt("General", "Popup Window Delay", 0),
                      ReadFile(file) == old ? 123456 : 36);
            EXPECT_EQ(profile.GetString("Recent File List", "File1", ""), "/a.ksf");
            EXPECT_EQ(!profile.PutBack().empty(), cut);
            putBack += cut;
            if (cut) {
                EXPECT_EQ(ReadFile(shared), old);
                EXPECT_EQ(Mode(file), 0644u) << "put back as it was, its mode too";
            }
            EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
        };
        const auto write = [&] {
            ::_exit(platform::WriteProfileInt(file, "General", "Popup Window Delay", 36) ? 0 : 4);
        };
        EXPECT_GT(testing_support::ForEachKilledStep(reset, write, look), 3);
    }
    EXPECT_GT(putBack, 0);
    EXPECT_EQ(platform::GetProfileInt(shared, "General", "Popup Window Delay", 0), 36);
}

// Settings with a second name whose write was cut off part way, repaired by the next read
// (which puts the old settings back by itself) or by the next write of a setting, and the
// program killed at each step of the repair: the read after finds the old settings, or those
// the write made, whole in the file or put back, never the cut-off bytes (no "Not a text file",
// no setting at its default); nothing is left beside the file.
TEST(ProfileFilesTraced, ARepairOfACutOffWriteKilledAtAnyStepKeepsTheOldSettings) {
    REQUIRE_TRACING();
    TempDir t;
    const fs::path file = t.path / "velmora.ini";
    const fs::path shared = t.path / "shared.ini";
    const std::string old = "[General]\nPopup Window Delay=123456\n[Serial Ports]\n"
                            "COM1=/dev/ttyUSB3\n[Recent File List]\nFile1=/a.ksf\n";
    const std::string written = "[General]\nPopup Window Delay=36\n[Serial Ports]\n"
                                "COM1=/dev/ttyUSB3\n[Recent File List]\nFile1=/a.ksf\n";
    const auto cutOff = [&] {
        return platform::WriteProfileInt(file, "General", "Popup Window Delay", 36);
    };
    enum Repair { Read, Write };
    for (const Repair repair : {Read, Write}) {
        SCOPED_TRACE(repair);
        for (const auto& entry : fs::directory_iterator(t.path))
            fs::remove(entry.path());
        WriteFile(file, old);
        fs::create_hard_link(file, shared);
        const auto run = [&] {
            platform::ProfileFile profile;
            ::_exit((repair == Read ? profile.Load(file) : cutOff()) ? 0 : 4);
        };
        int putBack = 0;
        const auto look = [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step);
            const std::string now = ReadFile(file);
            const bool whole = now == old || now == written;
            EXPECT_TRUE(whole || (!now.empty() && now.front() == '\0'));
            platform::ProfileFile profile;
            ASSERT_TRUE(profile.Load(shared)) << profile.LoadError();
            EXPECT_EQ(profile.PutBack().empty(), whole);
            putBack += !whole;
            EXPECT_EQ(ReadFile(file), whole ? now : old);
            EXPECT_EQ(profile.GetInt("General", "Popup Window Delay", 0),
                      ReadFile(file) == old ? 123456 : 36);
            EXPECT_EQ(profile.GetString("Serial Ports", "COM1", ""), "/dev/ttyUSB3");
            EXPECT_EQ(profile.GetString("Recent File List", "File1", ""), "/a.ksf");
            EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
        };
        EXPECT_GT(testing_support::ForEachKilledRepair(file, cutOff, run, look), 3);
        EXPECT_GT(putBack, 0);
        EXPECT_EQ(ReadFile(file), repair == Read ? old : written);
        EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
    }
}

} // namespace
