#include "platform/replace_file.h"

#include "tests/support/as_user.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/killed_save.h"

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using testing_support::kOrdinaryUser;
using testing_support::RunAsUser;

namespace {

// A folder anybody may write in, so that a user's save can make its files there.
class OpenFolder {
public:
    OpenFolder() {
        char tmpl[] = "/tmp/replace-file-XXXXXX";
        path = ::mkdtemp(tmpl);
        ::chmod(path.c_str(), 0777);
    }
    ~OpenFolder() { fs::remove_all(path); }
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(path))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path path;
};

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Write(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary) << text;
}

struct stat Stat(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0) << p;
    return st;
}

struct FileOwner {
    uid_t uid;
    gid_t gid;
    mode_t mode;
};

// A file made as `owner` says, holding "old".
void MakeFile(const fs::path& p, const FileOwner& owner) {
    Write(p, "old");
    ASSERT_EQ(::chown(p.c_str(), owner.uid, owner.gid), 0);
    ASSERT_EQ(::chmod(p.c_str(), owner.mode), 0);
}

void ExpectOwner(const fs::path& p, const FileOwner& owner) {
    const struct stat st = Stat(p);
    EXPECT_EQ(st.st_uid, owner.uid);
    EXPECT_EQ(st.st_gid, owner.gid);
    EXPECT_EQ(st.st_mode & 07777, owner.mode);
}

std::string SaveAsUser(const fs::path& p, const std::string& text) {
    const auto out = RunAsUser(kOrdinaryUser, [&] {
        const platform::SaveOutcome saved = platform::SaveFile(p.string(), text);
        return saved.Ok() ? std::string("saved") : saved.where + ": " + saved.reason;
    });
    return out.value_or("no super-user");
}

// The super-user's save of a user's file leaves it the user's: the user can save it again.
TEST(ReplaceFile, TheSuperUsersSaveKeepsOwnerGroupAndMode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the super-user may give a file to another user";
    const uid_t user = kOrdinaryUser;
    const FileOwner cases[] = {
        {user, user, 0640}, {0, user, 0660}, {user, 0, 02755}, {user, user, 0604}};
    OpenFolder folder;
    const fs::path file = folder.path / "Show.ksf";
    for (const FileOwner& owner : cases) {
        SCOPED_TRACE(testing::Message()
                     << owner.uid << ":" << owner.gid << " " << std::oct << owner.mode);
        MakeFile(file, owner);
        ASSERT_TRUE(platform::SaveFile(file.string(), "new").Ok());
        EXPECT_EQ(Read(file), "new");
        ExpectOwner(file, owner);
    }
    // The owner's own next save goes through.
    MakeFile(file, {user, user, 0644});
    ASSERT_TRUE(platform::SaveFile(file.string(), "by root").Ok());
    EXPECT_EQ(SaveAsUser(file, "by the user"), "saved");
    EXPECT_EQ(Read(file), "by the user");
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"Show.ksf"});
}

// A user may write a file of another owner (through its group) but not give a new file that
// owner: the file is written where it is and stays the other's.
TEST(ReplaceFile, AUsersSaveOfAnotherOwnersFileKeepsItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the super-user to set up another owner";
    const uid_t user = kOrdinaryUser;
    const FileOwner cases[] = {{0, user, 0664}, {user, 0, 0646}};
    OpenFolder folder;
    const fs::path file = folder.path / "Show.ksf";
    for (const FileOwner& owner : cases) {
        SCOPED_TRACE(testing::Message() << owner.uid << ":" << owner.gid);
        MakeFile(file, owner);
        EXPECT_EQ(SaveAsUser(file, "new"), "saved");
        EXPECT_EQ(Read(file), "new");
        ExpectOwner(file, owner);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"Show.ksf"});
    }
}

// A file with several names stays one file: every name sees the new bytes, also when they are
// fewer. A failed write leaves the old bytes under every name, and no copy behind.
TEST(ReplaceFile, AFileWithOtherNamesStaysOneFile) {
    OpenFolder folder;
    const fs::path file = folder.path / "Show.DAT";
    const fs::path other = folder.path / "Other.DAT";
    Write(file, "old image");
    fs::create_hard_link(file, other);
    const ino_t inode = Stat(file).st_ino;
    for (const std::string& image : {std::string(3000, 'n'), std::string("short")}) {
        ASSERT_TRUE(platform::SaveFile(file.string(), image).Ok());
        EXPECT_EQ(Read(other), image);
        EXPECT_EQ(Stat(file).st_ino, inode);
        EXPECT_EQ(Stat(other).st_nlink, 2u);
    }
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Other.DAT", "Show.DAT"}));

    // The file-size limit stops the write part way, for the super-user too.
    platform::SaveOutcome saved;
    {
        testing_support::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Set());
        saved = platform::SaveFile(other.string(), std::string(3000, 'x'));
    }
    EXPECT_EQ(saved.result, platform::ReplaceResult::WriteFailed);
    EXPECT_EQ(saved.reason, "File too large");
    EXPECT_EQ(Read(file), "short");
    EXPECT_EQ(Stat(file).st_ino, inode);
    EXPECT_EQ(Stat(file).st_size, 5);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Other.DAT", "Show.DAT"}));
}

// A save through a symbolic link that fails names what failed behind it, the file or its
// folder, with the system's reason; a path without a link keeps its own name.
TEST(ReplaceFile, AFailureThroughALinkNamesWhatRefused) {
    OpenFolder folder;
    const fs::path& dir = folder.path;
    fs::create_directory(dir / "store");
    Write(dir / "store/locked.ksf", "old");
    ::chmod((dir / "store/locked.ksf").c_str(), 0444);
    fs::create_symlink("store/locked.ksf", dir / "locked.ksf");
    fs::create_symlink("missing/real.ksf", dir / "dangling.ksf");
    struct Case {
        fs::path path;
        std::string said;
    };
    const Case cases[] = {
        {dir / "locked.ksf", (dir / "store/locked.ksf").string() + ": Permission denied"},
        {dir / "dangling.ksf", (dir / "missing").string() + ": No such file or directory"},
        {dir / "missing/plain.ksf", (dir / "missing").string() + ": No such file or directory"},
    };
    for (const Case& c : cases) {
        const platform::SaveOutcome saved = platform::SaveFile(c.path.string(), "new");
        EXPECT_EQ(saved.where + ": " + saved.reason, c.said) << c.path;
    }
    EXPECT_EQ(Read(dir / "store/locked.ksf"), "old");

    // The file behind the link may be written, its folder not: the folder is what refused.
    fs::create_directory(dir / "theirs");
    ::chmod((dir / "theirs").c_str(), 0755);
    Write(dir / "theirs/real.ksf", "old");
    ::chmod((dir / "theirs/real.ksf").c_str(), 0666);
    fs::create_symlink("theirs/real.ksf", dir / "mine.ksf");
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs the super-user to act as another user";
    EXPECT_EQ(SaveAsUser(dir / "mine.ksf", "new"),
              (dir / "theirs").string() + ": Permission denied");
    // Without a link as well: the file may be written, its folder is what refused.
    EXPECT_EQ(SaveAsUser(dir / "theirs/real.ksf", "new"),
              (dir / "theirs").string() + ": Permission denied");
    EXPECT_EQ(Read(dir / "theirs/real.ksf"), "old");
}

// A save killed at each of its steps, as a crash or a kill of the program leaves it: the file
// holds its old bytes, its new ones, or a first byte that no reader takes for text, never the
// new text followed by the old one's tail. Whenever it holds neither, the next open finds the
// old bytes by every name of the file, and only then; whatever else the save left goes at that
// look (a copy of a save that had finished, the new file of a rename that never came).
TEST(ReplaceFile, ASaveKilledAtAnyStepLeavesTheOldTheNewOrAnUnfinishedSaveFoundByEveryName) {
    if (!testing_support::TracingWorks())
        GTEST_SKIP() << "this machine lets no process trace another";
    const std::string old = "[Unit]\r\nSequences=3\r\n[Seq1]\r\n[Seq2]\r\n[Seq3]\r\nold tail\r\n";
    const std::string updated = "[Unit]\r\nSequences=1\r\n[Seq1]\r\n";
    // The longest name a folder entry may have leaves no room for the copies' own names.
    const std::string longName = std::string(251, 'L') + ".ksf";
    enum Kind { OneName, TwoNames, AnotherOwner, LongNames };
    for (const Kind kind : {OneName, TwoNames, AnotherOwner, LongNames}) {
        SCOPED_TRACE(kind);
        if (kind == AnotherOwner && ::geteuid() != 0)
            continue; // only the super-user can set up a file of another owner
        OpenFolder folder;
        const fs::path file = folder.path / (kind == LongNames ? longName : "Show.ksf");
        const fs::path other =
            folder.path / (kind == LongNames ? "M" + longName.substr(1) : "Other.ksf");
        const bool linked = kind == TwoNames || kind == LongNames;
        const auto reset = [&] {
            for (const std::string& name : folder.Names())
                fs::remove(folder.path / name);
            Write(file, old);
            ::chmod(file.c_str(), 0666); // root's, written by the user through its mode
            if (linked)
                fs::create_hard_link(file, other);
        };
        const auto save = [&] {
            if (kind == AnotherOwner && !testing_support::BecomeUser(kOrdinaryUser))
                ::_exit(3);
            ::_exit(platform::SaveFile(file.string(), updated).Ok() ? 0 : 4);
        };
        int unfinished = 0;
        const auto look = [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step);
            const std::string now = Read(file);
            if (linked)
                EXPECT_EQ(Read(other), now);
            EXPECT_EQ(Stat(file).st_uid, kind == AnotherOwner ? 0u : ::geteuid());
            const bool cut = now != old && now != updated;
            if (cut) {
                ++unfinished;
                ASSERT_FALSE(now.empty());
                EXPECT_EQ(now.front(), '\0') << now;
            }
            for (const fs::path& name : {other, file}) {
                if (!fs::exists(name))
                    continue;
                const std::vector<platform::LeftCopy> left = platform::TidyLeftSaves(name);
                ASSERT_EQ(left.size(), cut ? 1u : 0u) << name;
                if (cut)
                    EXPECT_EQ(left[0].old, old);
            }
            if (!cut)
                EXPECT_EQ(folder.Names().size(), linked ? 2u : 1u)
                    << testing::PrintToString(folder.Names());
        };
        EXPECT_GT(testing_support::ForEachKilledStep(reset, save, look), 3);
        EXPECT_EQ(Read(file), updated);
        EXPECT_EQ(folder.Names().size(), linked ? 2u : 1u);
        EXPECT_EQ(unfinished > 0, linked || kind == AnotherOwner);
    }
}

// Only what this program made is looked at: a user's backup, a copy tool's temporary and a
// file that merely has the copies' name are neither offered nor removed, even beside a file a
// save left half written.
TEST(ReplaceFile, TheLookAtAnOpenTakesOnlyTheProgramsOwnFiles) {
    OpenFolder folder;
    const fs::path file = folder.path / "work.ksf";
    Write(file, std::string(1, '\0') + "half written");
    const std::vector<std::string> strangers = {
        ".work.ksf.backup", ".work.ksf.Ab12Cd", ".work.ksf.Ab12Cd.velmora-old",
        ".work.ksf.Ab12Cd.velmora-new~", ".work.ksf~Ab12Cd"};
    for (const std::string& name : strangers)
        Write(folder.path / name, "somebody's text");
    EXPECT_TRUE(platform::TidyLeftSaves(file.string()).empty());
    EXPECT_EQ(folder.Names().size(), strangers.size() + 1);
}

// A file system that keeps no modes or owners (a FAT volume through a user-space driver)
// answers every change of them with a failure: a save whose text is written whole goes through.
TEST(ReplaceFile, AModeOrOwnerTheFileSystemCannotKeepDoesNotStopASave) {
    if (!testing_support::TracingWorks())
        GTEST_SKIP() << "this machine lets no process trace another";
    struct Case {
        long call;
        int error;
    };
    const Case cases[] = {{SYS_fchmod, ENOSYS},
                          {SYS_fchmod, EPERM},
                          {SYS_fchmod, EOPNOTSUPP},
                          {SYS_fchown, ENOSYS},
                          {SYS_fchown, EOPNOTSUPP}};
    OpenFolder folder;
    const fs::path file = folder.path / "Show.ksf";
    for (const bool twoNames : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.call << " " << c.error << " " << twoNames);
            for (const std::string& name : folder.Names())
                fs::remove(folder.path / name);
            Write(file, "old");
            ::chmod(file.c_str(), 0644);
            if (::geteuid() == 0)
                ASSERT_EQ(::chown(file.c_str(), kOrdinaryUser, kOrdinaryUser), 0);
            if (twoNames)
                fs::create_hard_link(file, folder.path / "Other.ksf");
            const auto status = testing_support::WithFailingCall(c.call, c.error, [&] {
                const platform::SaveOutcome saved = platform::SaveFile(file.string(), "new");
                if (!saved.Ok())
                    std::fprintf(stderr, "%s: %s\n", saved.where.c_str(), saved.reason.c_str());
                ::_exit(saved.Ok() ? 0 : 4);
            });
            if (!status)
                GTEST_SKIP() << "no system call can be made to fail here";
            EXPECT_EQ(*status, 0);
            EXPECT_EQ(Read(file), "new");
            EXPECT_EQ(folder.Names().size(), twoNames ? 2u : 1u);
        }
    }
}

// A name as long as a folder entry may have (255 bytes, 248 among them) saves, with one name
// and with two, and leaves nothing beside it.
TEST(ReplaceFile, TheLongestNamesSave) {
    OpenFolder folder;
    for (const std::size_t length : {248u, 255u}) {
        for (const bool twoNames : {false, true}) {
            SCOPED_TRACE(testing::Message() << length << " " << twoNames);
            for (const std::string& name : folder.Names())
                fs::remove(folder.path / name);
            // Multi-byte characters where the name is cut for the copies' names.
            std::string name = std::string(length - 4 - 40, 'n');
            while (name.size() + 2 <= length - 4)
                name += "\xc3\xa9";
            name.resize(length - 4, 'n');
            const fs::path file = folder.path / (name + ".ksf");
            Write(file, "old");
            ASSERT_TRUE(fs::exists(file));
            if (twoNames)
                fs::create_hard_link(file, folder.path / "Other.ksf");
            const platform::SaveOutcome saved = platform::SaveFile(file.string(), "new");
            EXPECT_TRUE(saved.Ok()) << saved.where << ": " << saved.reason;
            EXPECT_EQ(Read(file), "new");
            EXPECT_EQ(folder.Names().size(), twoNames ? 2u : 1u);
        }
    }
}

} // namespace
