#include "platform/replace_file.h"

#include "platform/document.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/profile.h"
#include "platform/safe_copy_check.h"
#include "platform/save_name.h"
#include "platform/wait_clock.h"
#include "tests/support/as_user.h"
#include "tests/support/changed_meanwhile.h"
#include "tests/support/fast_waits.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/held_file.h"
#include "tests/support/killed_save.h"
#include "tests/support/scripted_ui.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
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
TEST(ReplaceFileTraced, ASaveKilledAtAnyStepLeavesTheOldTheNewOrAnUnfinishedSaveFoundByEveryName) {
    REQUIRE_TRACING();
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
// file that merely has the name of a copy or of a new file on its way (empty or not) are
// neither offered nor removed, beside a file a save left half written or a whole one.
TEST(ReplaceFile, TheLookAtAnOpenTakesOnlyTheProgramsOwnFiles) {
    const std::vector<std::pair<std::string, std::string>> strangers = {
        {".work.ksf.backup", "somebody's text"},
        {".work.ksf.Ab12Cd", "somebody's text"},
        {".work.ksf.Ab12Cd.velmora-old", "somebody's text"},
        {".work.ksf.Ab12Cd.velmora-new~", "somebody's text"},
        {".work.ksf~Ab12Cd", "somebody's text"},
        {".work.ksf.ABCDEH.velmora-new", "somebody's text"},
        {".work.ksf.ABCDEH.velmora-old", ""},
        {".work.ksf.ABCDEF.velmora-new", ""}};
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        OpenFolder folder;
        const fs::path file = folder.path / "work.ksf";
        Write(file, whole ? std::string("[Unit]\r\n") : std::string(1, '\0') + "half written");
        for (const auto& [name, text] : strangers)
            Write(folder.path / name, text);
        const platform::SaveLook look = platform::LookAtLeftSaves(file.string());
        EXPECT_TRUE(look.left.empty());
        EXPECT_TRUE(look.kept.empty());
        EXPECT_EQ(look.cutOff, !whole);
        EXPECT_EQ(folder.Names().size(), strangers.size() + 1);
        for (const auto& [name, text] : strangers)
            EXPECT_EQ(Read(folder.path / name), text) << name;
    }
}

// No save writes over a copy the program keeps of a file's old contents, by the copy's name,
// through a link to it or by another name of it (a hard link, which its mark line tells): refused
// with why, naming the file the copy is of, the copy as it was. A
// user's file that merely has the name of a copy or of a save's new file, and a copy renamed by
// hand, are saved as any other file.
TEST(ReplaceFile, SaveFileWritesNoCopyOfTheProgramsOver) {
    OpenFolder folder;
    const fs::path file = folder.path / "work.ksf";
    Write(file, std::string(1, '\0') + "half written");
    const fs::path copy = folder.path / ".work.ksf.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(copy, file, "[Unit]\r\n");
    const std::string kept = Read(copy);
    fs::create_symlink(copy, folder.path / "link.ksf");
    fs::create_hard_link(copy, folder.path / "restore.ksf");
    // Only the copy's own contents are advised to go back as the file: another document's are
    // not what that file held.
    const std::string refused = "it is the copy the program keeps of what work.ksf held before "
                                "a save, which no save writes over; save under another name";
    for (const fs::path& target : {copy, folder.path / "link.ksf", folder.path / "restore.ksf"}) {
        for (const std::string contents : {"[Unit]\r\n", "[Unit]\r\nSequences=1\r\n", "new"}) {
            SCOPED_TRACE(testing::Message() << target << " " << testing::PrintToString(contents));
            const platform::SaveOutcome saved = platform::SaveFile(target.string(), contents);
            EXPECT_EQ(saved.result, platform::ReplaceResult::Refused);
            EXPECT_EQ(saved.where,
                      target.filename() == "restore.ksf" ? target.string() : copy.string());
            EXPECT_EQ(saved.reason, contents == "[Unit]\r\n"
                                        ? refused + " (as work.ksf to put those contents back)"
                                        : refused);
            EXPECT_EQ(Read(copy), kept);
        }
    }
    fs::copy_file(copy, folder.path / "rescued.ksf");
    Write(folder.path / ".work.ksf.Xy34Zw.velmora-old", "somebody's text");
    Write(folder.path / ".work.ksf.ABCDEF.velmora-new", "somebody's text");
    for (const char* name :
         {"rescued.ksf", ".work.ksf.Xy34Zw.velmora-old", ".work.ksf.ABCDEF.velmora-new"}) {
        EXPECT_TRUE(platform::SaveFile((folder.path / name).string(), "new").Ok()) << name;
        EXPECT_EQ(Read(folder.path / name), "new") << name;
    }
}

// A save that ends whole is done with every copy kept beside the file of what it held before
// saves, whichever of its names a copy was made for, with one name (a new file renamed over it)
// and with two (written where it is): none is left to put older contents back over the new ones
// later. A copy of another file stays, and a save that is refused removes nothing.
TEST(ReplaceFile, AWholeSaveRemovesTheCopiesKeptOfItsFile) {
    for (const int names : {1, 2}) {
        SCOPED_TRACE(names);
        OpenFolder folder;
        const fs::path file = folder.path / "show.ksf";
        Write(file, std::string(1, '\0') + "half written");
        if (names == 2)
            fs::create_hard_link(file, folder.path / "other.ksf");
        const fs::path another = folder.path / "else.ksf";
        Write(another, "[Unit]\r\n");
        const fs::path byName = folder.path / ".show.ksf.Ab12Cd.velmora-old";
        const fs::path byOther = folder.path / ".other.ksf.Ef34Gh.velmora-old";
        const fs::path ofAnother = folder.path / ".else.ksf.Ij56Kl.velmora-old";
        testing_support::WriteKeptCopy(byName, file, "old");
        testing_support::WriteKeptCopy(byOther, file, "older");
        testing_support::WriteKeptCopy(ofAnother, another, "else");

        ::chmod(file.c_str(), 0444);
        EXPECT_EQ(platform::SaveFile(file.string(), "new").result,
                  platform::ReplaceResult::Refused);
        EXPECT_EQ(testing_support::CopiesBeside(file),
                  (std::vector<fs::path>{ofAnother, byOther, byName}));
        ::chmod(file.c_str(), 0644);

        ASSERT_TRUE(platform::SaveFile(file.string(), "new").Ok());
        EXPECT_EQ(Read(file), "new");
        EXPECT_EQ(testing_support::CopiesBeside(file), std::vector<fs::path>{ofAnother});
    }
}

// A copy the program kept is done with once it is used: put back at an open, its file saved
// whole (by two names, or by one that a save left cut off), its file found whole at an open, its
// contents saved as its file, the settings put back at a read. Each way, only the program's own
// name of the copy goes: a name the user gave it (a hard link, to keep it) is the user's file
// and stays with what it holds.
TEST(ReplaceFile, AUsedCopyLosesOnlyTheProgramsOwnName) {
    const std::string old = "[General]\nKept=1\n";
    std::optional<platform::CopyOrigin> origin;
    struct Way {
        const char* what;
        bool cutOff; // the file as a save cut off part way leaves it
        bool twoNames;
        std::function<void(const fs::path& file, const fs::path& mine)> use;
        std::string after; // what the file holds then
    };
    const Way ways[] = {
        {"put back at an open", true, true,
         [](const fs::path& file, const fs::path&) {
             testing_support::ScriptedUi ui;
             ui.QueueAnswer(platform::MsgResult::Yes);
             EXPECT_TRUE(platform::OfferLeftCopies(file.string()));
         },
         old},
        {"its file saved whole by two names", true, true,
         [](const fs::path& file, const fs::path&) {
             EXPECT_TRUE(platform::SaveFile(file.string(), "new").Ok());
         },
         "new"},
        {"its file saved whole, cut off with one name", true, false,
         [](const fs::path& file, const fs::path&) {
             EXPECT_TRUE(platform::SaveFile(file.string(), "new").Ok());
         },
         "new"},
        {"its file found whole at an open", false, true,
         [](const fs::path& file, const fs::path&) {
             EXPECT_TRUE(platform::LookAtLeftSaves(file.string()).left.empty());
         },
         "[General]\nNow=1\n"},
        {"its contents saved as its file", false, false,
         [&](const fs::path& file, const fs::path& mine) {
             origin = platform::OriginOfCopy(mine.string());
             ASSERT_TRUE(origin);
             EXPECT_EQ(origin->file, file.string());
             ASSERT_TRUE(platform::SaveFile(file.string(), old).Ok());
             platform::RemoveCopySavedAsItsFile(*origin, file.string());
         },
         old},
        {"the settings put back at a read", true, false,
         [](const fs::path& file, const fs::path&) {
             platform::ProfileFile profile;
             EXPECT_TRUE(profile.Load(file)) << profile.LoadError();
             EXPECT_FALSE(profile.PutBack().empty());
         },
         old},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        OpenFolder folder;
        const fs::path file = folder.path / "show.ini";
        Write(file, way.cutOff ? std::string(1, '\0') + "half" : std::string("[General]\nNow=1\n"));
        if (way.twoNames)
            fs::create_hard_link(file, folder.path / "other.ini");
        const fs::path copy = folder.path / ".show.ini.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, old);
        const fs::path mine = folder.path / "restore.ini";
        fs::create_hard_link(copy, mine);
        const std::string kept = Read(copy);
        way.use(file, mine);
        EXPECT_EQ(Read(file), way.after);
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_EQ(Read(mine), kept);
        EXPECT_EQ(Stat(mine).st_nlink, 1u);
    }
}

// A copy's mark ties it to its file by the inode number and the file's birth: a file made after
// the copy's file lost its names may get the number it freed, and is not that file. A mark
// without a birth (as copies were marked before) ties it by the number and the copy's name, which
// must name the file. A copy that is not the file's stays, at the look of an open and at a whole
// save alike; one that is goes, whichever name of the file it was made for.
TEST(ReplaceFile, ACopyIsTiedToItsFileByMoreThanTheInodeNumber) {
    enum Birth { TheFiles, Earlier, None };
    struct Case {
        const char* what;
        Birth birth;
        const char* namedFor;
        bool tied;
    };
    const Case cases[] = {
        {"the number and the birth", TheFiles, "show.ksf", true},
        {"the number and the birth, by another name", TheFiles, "other.ksf", true},
        {"the number and the birth, by a name since gone", TheFiles, "gone.ksf", true},
        {"the number of a file made before it", Earlier, "show.ksf", false},
        {"the number, no birth, named for the file", None, "show.ksf", true},
        {"the number, no birth, named by its other name", None, "other.ksf", true},
        {"the number, no birth, named for a file gone", None, "gone.ksf", false},
    };
    for (const Case& c : cases) {
        for (const bool atSave : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (atSave ? ", at a save" : ", at a look"));
            OpenFolder folder;
            const fs::path file = folder.path / "show.ksf";
            Write(file, "[Unit]\r\nnow");
            fs::create_hard_link(file, folder.path / "other.ksf");
            const fs::path copy =
                folder.path / ("." + std::string(c.namedFor) + ".Ab12Cd.velmora-old");
            struct statx sx {};
            ASSERT_EQ(::statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_BTIME, &sx), 0);
            if (c.birth != None && (sx.stx_mask & STATX_BTIME) == 0)
                GTEST_SKIP() << "this file system keeps no birth time";
            std::string mark = std::string("\0velmora safe copy 1\0 ", 22) +
                               std::to_string(Stat(file).st_dev) + " " +
                               std::to_string(sx.stx_ino) + " 3 1 0 1700000000 0";
            if (c.birth != None)
                mark += " " + std::to_string(sx.stx_btime.tv_sec - (c.birth == Earlier ? 60 : 0)) +
                        " " + std::to_string(sx.stx_btime.tv_nsec);
            Write(copy, mark + "\nold");
            if (atSave) {
                ASSERT_TRUE(platform::SaveFile(file.string(), "[Unit]\r\nnew").Ok());
            } else {
                const platform::SaveLook look = platform::LookAtLeftSaves(file.string());
                EXPECT_TRUE(look.left.empty());
                EXPECT_FALSE(look.cutOff);
            }
            EXPECT_EQ(fs::exists(copy), !c.tied);
        }
    }
}

// Beside a file that a save cut off, a copy marked with the number the file has but the birth
// of a file made before it is no copy of it: neither offered nor removed, and the refusal of the
// file says that no copy was found.
TEST(ReplaceFile, ACopyOfAnEarlierFileWithTheSameNumberIsNeitherOfferedNorRemoved) {
    OpenFolder folder;
    const fs::path file = folder.path / "show.ksf";
    Write(file, std::string(1, '\0') + "half");
    struct statx sx {};
    ASSERT_EQ(::statx(AT_FDCWD, file.c_str(), 0, STATX_INO | STATX_BTIME, &sx), 0);
    if ((sx.stx_mask & STATX_BTIME) == 0)
        GTEST_SKIP() << "this file system keeps no birth time";
    const fs::path copy = folder.path / ".show.ksf.Ab12Cd.velmora-old";
    Write(copy, std::string("\0velmora safe copy 1\0 ", 22) + std::to_string(Stat(file).st_dev) +
                    " " + std::to_string(sx.stx_ino) + " 3 1 0 1700000000 0 " +
                    std::to_string(sx.stx_btime.tv_sec - 60) + " 0\nold");
    const platform::SaveLook look = platform::LookAtLeftSaves(file.string());
    EXPECT_TRUE(look.cutOff);
    EXPECT_TRUE(look.left.empty());
    EXPECT_TRUE(look.kept.empty());
    EXPECT_NE(platform::CutOffSaveText(file.string())
                  .find("No copy of what it held before was found beside it."),
              std::string::npos);
    EXPECT_TRUE(fs::exists(copy));
}

// A copy tells whether the file it was made for has been saved since (reached by the copy's
// name or by another name of it): not while the file is as a save cut off leaves it, nor while
// it holds what the copy holds or is missing; so once it reads whole with other contents. Where
// the file cannot be read (another program holds it past the wait, or it is no file), nobody can
// tell, and it is not taken for unsaved. A save onto the copy then says which, rather than
// advising a save of the copy's contents over a file that may hold newer ones.
TEST(ReplaceFile, ACopyTellsWhetherItsFileHasBeenSavedSince) {
    using Answer = platform::SinceCopy::Answer;
    enum class Then { Written, Missing, Held, Folder };
    struct Case {
        const char* what;
        Then then;
        std::string file;
        Answer answer;
        std::string advice; // what the refusal of a save onto the copy ends with
    };
    const std::string newer = "work.ksf has been saved since the copy was made: what it holds now "
                              "is newer than these contents)";
    const std::string unknown = "whether work.ksf has been saved since the copy was made is not "
                                "known: ";
    const Case cases[] = {
        {"cut off", Then::Written, std::string(1, '\0') + "half", Answer::No,
         "as work.ksf to put those contents back)"},
        {"put back", Then::Written, "[Unit]\r\nold", Answer::No,
         "as work.ksf to put those contents back)"},
        {"missing", Then::Missing, "", Answer::No, "as work.ksf to put those contents back)"},
        {"saved since", Then::Written, "[Unit]\r\nnewer", Answer::Yes, newer},
        {"saved empty", Then::Written, "", Answer::Yes, newer},
        {"held", Then::Held, "[Unit]\r\nnewer", Answer::CannotTell,
         unknown + "another program holds it)"},
        {"held, put back", Then::Held, "[Unit]\r\nold", Answer::CannotTell,
         unknown + "another program holds it)"},
        {"a folder", Then::Folder, "", Answer::CannotTell,
         unknown + "it could not be read, Is a directory)"},
    };
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFolder folder;
        const fs::path file = folder.path / "work.ksf";
        Write(file, std::string(1, '\0') + "half");
        const fs::path copy = folder.path / ".work.ksf.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, "[Unit]\r\nold");
        const fs::path restore = folder.path / "restore.ksf";
        fs::create_hard_link(copy, restore);
        if (c.then == Then::Missing || c.then == Then::Folder)
            fs::remove(file);
        else
            Write(file, c.file); // the same file: written where it is
        if (c.then == Then::Folder)
            fs::create_directory(file);
        std::optional<testing_support::HeldFile> held;
        if (c.then == Then::Held) {
            held.emplace(file.string());
            ASSERT_TRUE(held->Held());
        }
        for (const fs::path& opened : {copy, restore}) {
            const std::optional<platform::CopyOrigin> origin =
                platform::OriginOfCopy(opened.string());
            ASSERT_TRUE(origin) << opened;
            EXPECT_EQ(origin->file, file.string()) << opened;
            const platform::SinceCopy since = platform::SavedSince(*origin);
            EXPECT_EQ(since.answer, c.answer) << opened;
            EXPECT_EQ(since.held, c.then == Then::Held) << opened;
            EXPECT_EQ(since.MayBeNewer(), c.answer != Answer::No) << opened;
        }
        const std::string kept = "it is the copy the program keeps of what work.ksf held before a "
                                 "save, which no save writes over; save under another name (";
        EXPECT_EQ(platform::SaveFile(copy.string(), "[Unit]\r\nold").reason, kept + c.advice);
        // Another document's contents are neither: only another name is advised.
        EXPECT_EQ(platform::SaveFile(copy.string(), "new").reason, kept.substr(0, kept.size() - 2));
    }
    EXPECT_FALSE(platform::OriginOfCopy("/nonexistent/.work.ksf.Ab12Cd.velmora-old"));
}

// The save's own look, had once it holds the file it writes: contents opened from a copy go over
// the file the copy was made for (by any of its names) only when it has not been saved since, or
// the check says yes; otherwise nothing is written. Another file is written with no question. A
// file that another program wrote newer contents into while it held it, and let go of while the
// save waited, is asked about: no look made before the save's hold is the last word.
TEST(ReplaceFile, TheSavesOwnLookAtTheCopysFileIsHadUnderItsHold) {
    enum class Then { Old, Newer, NewerWhileHeld };
    struct Case {
        const char* what;
        Then then;
        const char* savedAs; // the name the save is made by
        bool yes;            // the check's answer, where asked
        bool asked;
    };
    const Case cases[] = {
        {"not saved since", Then::Old, "work.ksf", false, false},
        {"saved since, no", Then::Newer, "work.ksf", false, true},
        {"saved since, yes", Then::Newer, "work.ksf", true, true},
        {"saved since, by another name", Then::Newer, "link.ksf", false, true},
        {"another file", Then::Newer, "other.ksf", false, false},
        {"newer while held", Then::NewerWhileHeld, "work.ksf", false, true},
    };
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFolder folder;
        const fs::path file = folder.path / "work.ksf";
        const std::string old = "[Unit]\r\nold", newer = "[Unit]\r\nnewer";
        Write(file, old);
        const fs::path copy = folder.path / ".work.ksf.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, old);
        fs::create_hard_link(file, folder.path / "link.ksf");
        Write(folder.path / "other.ksf", newer);
        const std::optional<platform::CopyOrigin> origin = platform::OriginOfCopy(copy.string());
        ASSERT_TRUE(origin);
        if (c.then == Then::Newer)
            Write(file, newer);
        std::optional<testing_support::HeldFile> hold;
        std::jthread release;
        if (c.then == Then::NewerWhileHeld) {
            ASSERT_FALSE(platform::SavedSince(*origin).MayBeNewer());
            hold.emplace(file.string());
            Write(file, newer);
            release = testing_support::ReleaseLater(hold);
        }
        std::vector<platform::SinceCopy> asked;
        platform::OverNewerCheck check;
        check.origin = &*origin;
        check.confirm = [&](const platform::SinceCopy& since) {
            asked.push_back(since);
            return c.yes;
        };
        const fs::path target = folder.path / c.savedAs;
        const std::string before = Read(target);
        const platform::SaveOutcome saved = platform::SaveFile(target.string(), old, &check);
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked)
            EXPECT_TRUE(asked.front().Yes());
        const bool written = !c.asked || c.yes;
        EXPECT_EQ(saved.result,
                  written ? platform::ReplaceResult::Ok : platform::ReplaceResult::Declined);
        EXPECT_EQ(Read(target), written ? old : before);
    }
}

// The save's question about a copy's file is asked with the file let go of: another program
// may lock, read and save it meanwhile. After a yes the save holds the file again and looks
// again: it writes only while the file is still what the user answered about, and asks again
// with what it found otherwise.
TEST(ReplaceFile, TheSavesQuestionWaitsWithTheFileLetGoAndItsAnswerIsLookedAtAgain) {
    enum class Meanwhile { Nothing, InPlace, Renamed, SameSizeSameTimes, HeldThenWritten };
    struct Case {
        const char* what;
        Meanwhile meanwhile; // what another program does while the first question is up
        std::vector<bool> answers;
        std::size_t asked;
        bool written;
    };
    const Case cases[] = {
        {"nothing, yes", Meanwhile::Nothing, {true}, 1, true},
        {"nothing, no", Meanwhile::Nothing, {false}, 1, false},
        {"written in place, yes then no", Meanwhile::InPlace, {true, false}, 2, false},
        {"written in place, yes twice", Meanwhile::InPlace, {true, true}, 2, true},
        {"renamed over, yes then no", Meanwhile::Renamed, {true, false}, 2, false},
        {"same size, times put back, yes then no", Meanwhile::SameSizeSameTimes, {true, false}, 2,
         false},
        {"held, written, let go in the wait, yes then no", Meanwhile::HeldThenWritten,
         {true, false}, 2, false},
    };
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFolder folder;
        const fs::path file = folder.path / "work.ksf";
        const std::string old = "[Unit]\r\nold", newer = "[Unit]\r\nnewer",
                          newest = "[Unit]\r\nnewesT";
        Write(file, old);
        const fs::path copy = folder.path / ".work.ksf.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, old);
        const std::optional<platform::CopyOrigin> origin = platform::OriginOfCopy(copy.string());
        ASSERT_TRUE(origin);
        Write(file, newer);
        std::string expected = newer;
        std::optional<testing_support::HeldFile> hold;
        std::jthread release;
        std::vector<platform::SinceCopy> asked;
        platform::OverNewerCheck check;
        check.origin = &*origin;
        check.confirm = [&](const platform::SinceCopy& since) {
            asked.push_back(since);
            // Nobody holds the file while the user is asked: another program takes it at once.
            const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
            ::close(fd);
            if (asked.size() == 1) {
                switch (c.meanwhile) {
                case Meanwhile::Nothing:
                    break;
                case Meanwhile::InPlace: {
                    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << newest;
                    expected = newest;
                    break;
                }
                case Meanwhile::Renamed:
                    Write(folder.path / "w.tmp", newest);
                    fs::rename(folder.path / "w.tmp", file);
                    expected = newest;
                    break;
                case Meanwhile::SameSizeSameTimes: {
                    // As on a file system whose times step by seconds: only the bytes tell.
                    const struct stat before = Stat(file);
                    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary)
                        << "[Unit]\r\nnewor";
                    const struct timespec times[2] = {before.st_atim, before.st_mtim};
                    ::utimensat(AT_FDCWD, file.c_str(), times, 0);
                    expected = "[Unit]\r\nnewor";
                    break;
                }
                case Meanwhile::HeldThenWritten:
                    hold.emplace(file.string());
                    std::fstream(file, std::ios::in | std::ios::out | std::ios::binary) << newest;
                    expected = newest;
                    release = testing_support::ReleaseLater(hold);
                    break;
                }
            }
            return asked.size() <= c.answers.size() && c.answers[asked.size() - 1];
        };
        const platform::SaveOutcome saved = platform::SaveFile(file.string(), old, &check);
        release = {};
        ASSERT_EQ(asked.size(), c.asked);
        for (const platform::SinceCopy& since : asked)
            EXPECT_TRUE(since.Yes());
        if (c.asked == 2)
            EXPECT_NE(asked[0].seen, asked[1].seen);
        EXPECT_EQ(saved.result,
                  c.written ? platform::ReplaceResult::Ok : platform::ReplaceResult::Declined);
        EXPECT_EQ(Read(file), c.written ? old : expected);
    }
}

// What the user agreed to earlier in the command (Save As) answers the save's own look only
// while the file is still that: the same file with the same bytes, or one that could not be read
// for the same reason. A hold is never agreed past.
TEST(ReplaceFile, AnEarlierAgreementCoversOnlyTheFileAsItWasThen) {
    using Answer = platform::SinceCopy::Answer;
    const auto yes = [](std::uint64_t inode, std::uint64_t print) {
        platform::SinceCopy since;
        since.answer = Answer::Yes;
        since.seen = {1, inode, 10, 100, 200, print};
        return since;
    };
    const auto cannotTell = [](bool held, const char* reason) {
        platform::SinceCopy since;
        since.answer = Answer::CannotTell;
        since.held = held;
        since.reason = reason;
        return since;
    };
    struct Case {
        const char* what;
        platform::SinceCopy earlier, now;
        bool agreed;
    };
    const Case cases[] = {
        {"the same file", yes(7, 1), yes(7, 1), true},
        {"other bytes, same times", yes(7, 1), yes(7, 2), false},
        {"another file", yes(7, 1), yes(8, 1), false},
        {"unread for the same reason", cannotTell(false, "EIO"), cannotTell(false, "EIO"), true},
        {"unread for another reason", cannotTell(false, "EIO"), cannotTell(false, "EACCES"), false},
        {"held, then saved since", cannotTell(true, ""), yes(7, 1), false},
        {"held both times", cannotTell(true, ""), cannotTell(true, ""), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.now.AgreedBy(c.earlier), c.agreed) << c.what;
}

// A question of a save asked again because the file changed says so first, and when: while the
// first question was up, or after the user's yes (here while another program held it and the
// save waited). It never repeats the first question's words.
TEST(ReplaceFile, AQuestionAskedAgainSaysWhenTheFileChanged) {
    const auto cases = testing_support::ChangedMeanwhileCases("work.ksf");
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFolder folder;
        const fs::path file = folder.path / "work.ksf";
        const std::string old = "[Unit]\r\nold";
        Write(file, old);
        const fs::path copy = folder.path / ".work.ksf.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, old);
        Write(file, "[Unit]\r\nnewer");
        testing_support::ScriptedUi ui;
        platform::Document doc;
        ASSERT_TRUE(doc.OpenFile(copy.string()));
        ASSERT_TRUE(doc.RecoveredFileSince().Yes());
        ui.Clear();
        ui.QueueAnswer(platform::MsgResult::Yes);
        ui.QueueAnswer(platform::MsgResult::No);
        std::optional<testing_support::HeldFile> hold;
        ui.whileShown = [&](const platform::MessageBoxRequest&) {
            if (ui.boxes.size() != 1)
                return;
            // Another program saves it while the question is up, or takes it then and saves it
            // once the save waits for it.
            if (c.afterTheAnswer)
                hold.emplace(file.string());
            else
                Write(file, "[Unit]\r\nnewest");
        };
        ui.whileStatus = [&](const std::string& text) {
            if (hold && text.starts_with("Waiting for another program to release ")) {
                Write(file, "[Unit]\r\nnewest");
                hold.reset();
            }
        };
        EXPECT_TRUE(doc.SaveContents(file.string(), old).Declined());
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_EQ(ui.boxes[1].text, c.said + ui.boxes[0].text);
        EXPECT_EQ(ui.boxes[1].defaultButton, 1);
        EXPECT_EQ(Read(file), "[Unit]\r\nnewest");
    }
}

// Save As's "show.ksf already exists. Do you want to replace it?": Yes agrees to replace the file
// as it was while the question was up. Another program's save of it while the question was up,
// or after the answer, is asked about again, in words that say which, and No leaves it. The file
// dialog's own question (the very name it answered) covers the file as it was when the dialog
// closed. A name that differs only in case is one file.
TEST(ReplaceFile, AYesToReplaceAFileCoversItAsItWasWhenAsked) {
    enum class Change { None, WhileAsked, AfterTheAnswer, AfterTheDialog };
    struct Case {
        const char* what;
        const char* typed;
        Change change;
        std::vector<platform::MsgResult> answers;
        std::vector<std::string> asked;
        bool written;
    };
    using platform::MsgResult;
    const std::string exists = "show.ksf already exists.\nDo you want to replace it?";
    const std::string whileUp = "show.ksf was changed by another program while the question was "
                                "up.\nDo you want to replace it?";
    const std::string after =
        "show.ksf was changed by another program after your answer.\nDo you want to replace it?";
    const Case cases[] = {
        {"asked, unchanged", "show", Change::None, {MsgResult::Yes}, {exists}, true},
        {"asked, changed meanwhile, no again",
         "show",
         Change::WhileAsked,
         {MsgResult::Yes, MsgResult::No},
         {exists, whileUp},
         false},
        {"asked, changed meanwhile, yes again",
         "show",
         Change::WhileAsked,
         {MsgResult::Yes, MsgResult::Yes},
         {exists, whileUp},
         true},
        {"asked, changed after the answer, no again",
         "show",
         Change::AfterTheAnswer,
         {MsgResult::Yes, MsgResult::No},
         {exists, after},
         false},
        {"the dialog asked, unchanged", "show.ksf", Change::None, {}, {}, true},
        {"the dialog asked, changed after",
         "show.ksf",
         Change::AfterTheDialog,
         {MsgResult::No},
         {after},
         false},
        {"another case, changed meanwhile, no again",
         "SHOW.ksf",
         Change::WhileAsked,
         {MsgResult::Yes, MsgResult::No},
         {"show.ksf already exists, and SHOW.ksf differs from it only in case.\nDo you want to "
          "replace show.ksf?",
          whileUp},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFolder folder;
        const fs::path file = folder.path / "show.ksf";
        Write(file, "[Unit]\r\ntheirs");
        testing_support::ScriptedUi ui;
        for (const MsgResult answer : c.answers)
            ui.QueueAnswer(answer);
        const auto change = [&] { std::ofstream(file, std::ios::app) << "NEWER"; };
        ui.whileShown = [&](const platform::MessageBoxRequest&) {
            if (ui.boxes.size() == 1 && c.change == Change::WhileAsked)
                change();
        };
        platform::SaveNameAnswer answer;
        const std::optional<std::string> name =
            platform::ConfirmSaveName((folder.path / c.typed).string(), ".ksf", {}, {}, &answer);
        ASSERT_EQ(name, file.string());
        ASSERT_TRUE(answer.replaces);
        if (c.change == Change::AfterTheAnswer || c.change == Change::AfterTheDialog)
            change();
        platform::OverNewerCheck check;
        check.chosen = true;
        check.replaces = answer.replaces;
        check.changedWhileAsked = answer.changedWhileAsked;
        check.confirmReplace = [&](std::optional<platform::ChangedWhen> changed) {
            return platform::ConfirmReplaceFound(*name, changed);
        };
        const platform::SaveOutcome saved = platform::SaveFile(*name, "[Unit]\r\nmine", &check);
        EXPECT_EQ(ui.Texts(), c.asked);
        EXPECT_EQ(saved.result,
                  c.written ? platform::ReplaceResult::Ok : platform::ReplaceResult::Declined);
        EXPECT_EQ(Read(file), c.written                  ? "[Unit]\r\nmine"
                              : c.change == Change::None ? "[Unit]\r\ntheirs"
                                                         : "[Unit]\r\ntheirsNEWER");
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"show.ksf"});
    }
}

// A file another program makes at a name the user chose while nothing had it, in the moment the
// save gives its written file that name, is never written over unasked: it is asked about as
// though it had stood there when the name was chosen. No leaves it, and nothing of the save's
// behind; Yes replaces it. One made read-only is refused as a save refuses it at first, unasked.
// A file the user agreed to replace, or a plain save's, that is gone in that moment is no
// trouble: the save makes it.
TEST(ReplaceFileTraced, AFileMadeAtAChosenNameAsTheSaveNamesItsFileIsAskedAbout) {
    REQUIRE_TRACING();
    enum class Before { Nothing, Agreed, PlainSave };
    enum class Then { Made, MadeReadOnly, Removed }; // in that moment
    struct Case {
        const char* what;
        Before before;
        Then then;
        bool yes;
        int asked;
        const char* left;
    };
    const Case cases[] = {
        {"nothing there, made, no", Before::Nothing, Then::Made, false, 1, "theirs"},
        {"nothing there, made, yes", Before::Nothing, Then::Made, true, 1, "mine"},
        {"nothing there, made read-only, yes", Before::Nothing, Then::MadeReadOnly, true, 0,
         "theirs"},
        {"agreed to, removed", Before::Agreed, Then::Removed, false, 0, "mine"},
        {"a plain save, removed", Before::PlainSave, Then::Removed, false, 0, "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFolder folder;
        const fs::path file = folder.path / "show.ksf";
        if (c.before != Before::Nothing)
            Write(file, "old");
        const std::optional<int> status = testing_support::WithActAsAFileIsNamed(
            folder.path,
            [&] {
                if (c.then == Then::Removed) {
                    fs::remove(file);
                    return;
                }
                Write(file, "theirs");
                if (c.then == Then::MadeReadOnly)
                    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read |
                                              fs::perms::others_read);
            },
            [&] {
                platform::OverNewerCheck check;
                check.chosen = true;
                if (c.before == Before::Agreed)
                    check.replaces = platform::SeenAt(file.string());
                int asked = 0;
                bool changed = false;
                check.confirmReplace = [&](std::optional<platform::ChangedWhen> wasChanged) {
                    ++asked;
                    changed = changed || wasChanged;
                    return c.yes;
                };
                const platform::SaveOutcome saved = platform::SaveFile(
                    file.string(), "mine", c.before == Before::PlainSave ? nullptr : &check);
                const bool refused = c.then == Then::MadeReadOnly;
                const bool written = !refused && (c.asked == 0 || c.yes);
                ::_exit(saved.Ok() != written                       ? 1
                        : !written && !refused && !saved.Declined() ? 2
                        : asked != c.asked                          ? 3
                        : changed                                   ? 4
                        : refused && (saved.result != platform::ReplaceResult::Refused ||
                                      saved.reason != "Permission denied" ||
                                      saved.where != file.string())
                            ? 5
                            : 0);
            });
        if (!status)
            GTEST_SKIP() << "no system call can be watched here";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(Read(file), c.left);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"show.ksf"});
    }
}

// A file the save replaces that another program makes read-only, or renames another file over,
// while the save writes its new file (as the new file is flushed) is looked at once more before
// the new file takes its name: one made read-only is refused as a save refuses it at first,
// unasked, a plain save's too; another file in its place is asked about as changed after the
// answer, and stays on No. Nothing of the save's is left behind.
TEST(ReplaceFileTraced, AFileChangedAsTheNewFileIsWrittenIsLookedAtAgain) {
    REQUIRE_TRACING();
    enum class Then { MadeReadOnly, RenamedOver };
    struct Case {
        const char* what;
        bool agreed; // a name chosen in Save As, its file agreed to; else a plain save
        Then then;
        bool yes;
        int asked;
        const char* left;
    };
    const Case cases[] = {
        {"agreed to, made read-only", true, Then::MadeReadOnly, true, 0, "old"},
        {"a plain save, made read-only", false, Then::MadeReadOnly, true, 0, "old"},
        {"agreed to, another renamed over it, no", true, Then::RenamedOver, false, 1, "theirs"},
        {"agreed to, another renamed over it, yes", true, Then::RenamedOver, true, 1, "mine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFolder folder;
        const fs::path file = folder.path / "show.ksf";
        Write(file, "old");
        bool acted = false;
        const std::optional<int> status = testing_support::WithFailingCalls(
            [&](const testing_support::SyscallEntry& call) {
                if (acted || call.number != SYS_fsync)
                    return 0;
                acted = true;
                if (c.then == Then::MadeReadOnly) {
                    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read |
                                              fs::perms::others_read);
                } else {
                    Write(folder.path / "theirs.tmp", "theirs");
                    fs::rename(folder.path / "theirs.tmp", file);
                }
                return 0;
            },
            [&] {
                platform::OverNewerCheck check;
                check.chosen = true;
                check.replaces = platform::SeenAt(file.string());
                int asked = 0;
                bool afterAnswer = false;
                check.confirmReplace = [&](std::optional<platform::ChangedWhen> when) {
                    ++asked;
                    afterAnswer = when == platform::ChangedWhen::AfterAnswer;
                    return c.yes;
                };
                const platform::SaveOutcome saved =
                    platform::SaveFile(file.string(), "mine", c.agreed ? &check : nullptr);
                const bool refused = c.then == Then::MadeReadOnly;
                const bool written = !refused && c.yes;
                ::_exit(saved.Ok() != written                       ? 1
                        : !written && !refused && !saved.Declined() ? 2
                        : asked != c.asked                          ? 3
                        : asked > 0 && !afterAnswer                 ? 4
                        : refused && (saved.result != platform::ReplaceResult::Refused ||
                                      saved.reason != "Permission denied" ||
                                      saved.where != file.string())
                            ? 5
                            : 0);
            });
        if (!status)
            GTEST_SKIP() << "no system call can be watched here";
        EXPECT_TRUE(acted) << "the save flushed no new file";
        EXPECT_EQ(*status, 0);
        EXPECT_EQ(Read(file), c.left);
        EXPECT_EQ(folder.Names(), std::vector<std::string>{"show.ksf"});
    }
}

// Whether a traced child's call looks at the file `path` names: a stat of it by that path.
bool LooksAt(const testing_support::SyscallEntry& call, const fs::path& path) {
    switch (call.number) {
    case SYS_stat:
    case SYS_lstat:
        return testing_support::ChildText(call.child, call.args[0]) == path.string();
    case SYS_newfstatat:
    case SYS_statx:
        return testing_support::ChildText(call.child, call.args[1]) == path.string();
    default:
        return false;
    }
}

// A file the save replaces that another program makes read-only, or renames another file over,
// at any point from the save's start to the moment its new file takes the name: wherever the
// save looks at the file after that, the change is seen, as the last look before the rename
// sees one; only one after the save's last look at it goes unseen. A file made read-only is
// then refused, never written over keeping mode 0444; another file put in place of one the user
// agreed to replace is asked about, and stays on No.
TEST(ReplaceFileTraced, AChangeAnywhereBeforeTheLastLookIsSeen) {
    REQUIRE_TRACING();
    enum class Then { MadeReadOnly, RenamedOver };
    struct Case {
        const char* what;
        bool agreed; // a name chosen in Save As, its file agreed to; else a plain save
        Then then;
    };
    const Case cases[] = {
        {"a plain save, made read-only", false, Then::MadeReadOnly},
        {"agreed to, made read-only", true, Then::MadeReadOnly},
        {"agreed to, another renamed over it, no", true, Then::RenamedOver},
    };
    // The child's exit status: what the save answered and whether it asked.
    enum : int { kWritten = 1, kRefused = 2, kDeclined = 4, kAsked = 8 };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int points = 0;
        for (int at = 0;; ++at) {
            SCOPED_TRACE("at stop " + std::to_string(at));
            OpenFolder folder;
            const fs::path file = folder.path / "show.ksf";
            Write(file, "old");
            ::chmod(file.c_str(), 0644);
            // What the user agreed to replace, before the save began.
            const std::optional<platform::FileSeen> agreed = platform::SeenAt(file.string());
            int stop = 0;
            bool named = false;  // the save's new file has entered its rename over the file
            bool acted = false;  // the other program changed the file
            bool looked = false; // the save looked at the file after that
            const std::optional<int> status = testing_support::WithFailingCalls(
                [&](const testing_support::SyscallEntry& call) {
                    const bool opens = call.number == SYS_open || call.number == SYS_openat;
                    named = named || (!opens && testing_support::NamedPath(call) == file.string());
                    if (stop++ == at && !named) {
                        acted = true;
                        if (c.then == Then::MadeReadOnly) {
                            ::chmod(file.c_str(), 0444);
                        } else {
                            Write(folder.path / "theirs.tmp", "theirs");
                            fs::rename(folder.path / "theirs.tmp", file);
                        }
                    } else if (acted && !named && LooksAt(call, file)) {
                        looked = true;
                    }
                    return 0;
                },
                [&] {
                    platform::OverNewerCheck check;
                    check.chosen = true;
                    check.replaces = agreed;
                    bool asked = false;
                    check.confirmReplace = [&](std::optional<platform::ChangedWhen>) {
                        asked = true;
                        return false;
                    };
                    const platform::SaveOutcome saved =
                        platform::SaveFile(file.string(), "mine", c.agreed ? &check : nullptr);
                    ::_exit((saved.Ok() ? kWritten : 0) |
                            (saved.result == platform::ReplaceResult::Refused ? kRefused : 0) |
                            (saved.Declined() ? kDeclined : 0) | (asked ? kAsked : 0));
                });
            if (!status)
                GTEST_SKIP() << "no system call can be watched here";
            if (!acted)
                break;
            ++points;
            struct stat now {};
            ASSERT_EQ(::stat(file.c_str(), &now), 0);
            if (*status & kWritten) {
                EXPECT_FALSE(looked) << "written over a change the save looked at";
                EXPECT_EQ(Read(file), "mine");
                EXPECT_EQ(now.st_mode & 07777, 0644u) << "the new file keeps the old file's mode";
            } else if (c.then == Then::MadeReadOnly) {
                EXPECT_EQ(*status, kRefused);
                EXPECT_EQ(Read(file), "old");
            } else {
                EXPECT_EQ(*status, kDeclined | kAsked);
                EXPECT_EQ(Read(file), "theirs");
            }
            EXPECT_EQ(folder.Names(), std::vector<std::string>{"show.ksf"});
        }
        EXPECT_GT(points, 10) << "the save made few calls";
    }
}

// A link put at the name while a question of the save is up (one asked again, since the file
// changed after the user's yes) is followed once it is answered, as the save's first look
// follows one: the file behind it is what is looked at, asked about and written, and the link
// stays a link.
TEST(ReplaceFile, ALinkPutAtTheNameWhileAQuestionIsUpIsFollowed) {
    for (const bool fromCopy : {true, false}) {
        SCOPED_TRACE(fromCopy ? "older contents" : "a chosen name");
        OpenFolder folder;
        const fs::path file = folder.path / "work.ksf";
        const fs::path elsewhere = folder.path / "elsewhere.ksf";
        const std::string old = "[Unit]\r\nold";
        Write(file, old);
        Write(elsewhere, "[Unit]\r\nelsewhere");
        const fs::path copy = folder.path / ".work.ksf.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, old);
        const std::optional<platform::CopyOrigin> origin = platform::OriginOfCopy(copy.string());
        ASSERT_TRUE(origin);
        Write(file, "[Unit]\r\nnewer");
        platform::OverNewerCheck check;
        int asked = 0;
        const auto answer = [&] {
            if (++asked == 1) {
                fs::remove(file);
                fs::create_symlink("elsewhere.ksf", file);
            }
            return true;
        };
        if (fromCopy) {
            check.origin = &*origin;
            check.agreed = platform::SavedSince(*origin);
            ASSERT_TRUE(check.agreed->Yes());
            check.confirm = [&](const platform::SinceCopy&) { return answer(); };
        } else {
            check.chosen = true;
            check.replaces = platform::SeenAt(file.string());
            check.confirmReplace = [&](std::optional<platform::ChangedWhen>) { return answer(); };
        }
        Write(file, "[Unit]\r\nnewest"); // after the user's yes: asked again
        const platform::SaveOutcome saved = platform::SaveFile(file.string(), old, &check);
        EXPECT_TRUE(saved.Ok()) << saved.reason;
        EXPECT_EQ(asked, 2) << "the file behind the link is asked about";
        EXPECT_TRUE(fs::is_symlink(file));
        EXPECT_EQ(Read(elsewhere), old);
    }
    // One that leads to a file no save writes (read-only) is refused as the first look refuses it.
    OpenFolder folder;
    const fs::path file = folder.path / "work.ksf";
    const fs::path locked = folder.path / "locked.ksf";
    Write(file, "[Unit]\r\ntheirs");
    Write(locked, "[Unit]\r\nlocked");
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    platform::OverNewerCheck check;
    check.chosen = true;
    check.replaces = platform::SeenAt(file.string());
    int asked = 0;
    check.confirmReplace = [&](std::optional<platform::ChangedWhen>) {
        ++asked;
        fs::remove(file);
        fs::create_symlink("locked.ksf", file);
        return true;
    };
    Write(file, "[Unit]\r\nchanged");
    const platform::SaveOutcome saved = platform::SaveFile(file.string(), "[Unit]\r\nmine", &check);
    EXPECT_EQ(saved.result, platform::ReplaceResult::Refused);
    EXPECT_EQ(saved.reason, "Permission denied");
    EXPECT_EQ(saved.where, locked.string());
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(fs::is_symlink(file));
    EXPECT_EQ(Read(locked), "[Unit]\r\nlocked");
}

// Putting a copy's old contents back into a file a save cut off writes only over the file as the
// question found it: one that another program saved while the question was up (by a rename, in
// place, or holding it while the put-back waited) keeps what it holds, the copy stays, and the
// user is told. The file then opens as it is. What the user is told is true of what happened:
// a change made after the answer, while the put-back waited for another program's hold, is not
// said to have come while the question was up, and a copy that another program (a second of
// ours, asked the same) put back and removed is said to be gone, not still kept.
TEST(ReplaceFile, APutBackWritesOnlyOverTheFileItsQuestionWasAbout) {
    const std::string old = "[Device]\nName=old\n", newer = "[Device]\nName=newer\n";
    const std::string whileUp = "was changed by another program while the question was up, so "
                                "nothing was put back into it. ";
    const std::string whileHeld = "was changed by another program after your answer, while it "
                                  "was held, so nothing was put back into it. ";
    const std::string notBack = "could not be put back.\n";
    struct Files {
        fs::path file, copy, folder;
        std::optional<testing_support::HeldFile> hold;
    };
    const auto renamed = [&](Files& f) {
        Write(f.folder / "w.tmp", newer);
        fs::rename(f.folder / "w.tmp", f.file);
    };
    const auto inPlace = [&](Files& f) { Write(f.file, newer); };
    const auto hold = [](Files& f) { f.hold.emplace(f.file.string()); };
    const auto letGo = [](Files& f) { f.hold.reset(); };
    // A second program asked the same, which answered first: the file gets the old contents
    // back, and the copy goes.
    const auto putBack = [&](Files& f) {
        Write(f.file, old);
        fs::remove(f.copy);
    };
    const auto all = [](auto... steps) { return [=](Files& f) { (steps(f), ...); }; };
    const auto none = [](Files&) {};
    struct Case {
        const char* what;
        std::function<void(Files&)> whileAsked, whenWaiting;
        bool opened;
        std::optional<std::string> holds; // nullopt: no file there
        bool copyStays;
        std::string said; // what the box after the answer begins with, past the path; empty: none
        std::string kept; // how it ends
    };
    const std::string stillKept = "What it held before the save that did not finish is still "
                                  "kept in ";
    const std::string gone = "The copy of what it held before the save that did not finish, ";
    const Case cases[] = {
        {"nothing", none, none, true, old, false, "", ""},
        {"saved by a rename", renamed, none, true, newer, true, whileUp, stillKept},
        {"saved in place", inPlace, none, true, newer, true, whileUp, stillKept},
        {"removed", [](Files& f) { fs::remove(f.file); }, none, true, std::nullopt, true, whileUp,
         stillKept},
        {"saved, then held over the put-back's wait", all(inPlace, hold), letGo, true, newer, true,
         whileUp, stillKept},
        {"saved while held, let go in the put-back's wait", hold, all(inPlace, letGo), true, newer,
         true, whileHeld, stillKept},
        {"put back by another program", putBack, none, true, old, false, whileUp, gone},
        {"put back by another program that held it in the put-back's wait", hold,
         all(putBack, letGo), true, old, false, whileHeld, gone},
        {"held past the wait", hold, none, false, std::string(1, '\0') + "half", true, notBack,
         "\nThey are still kept in "},
        {"held past the wait, the copy removed meanwhile", hold,
         [](Files& f) { fs::remove(f.copy); }, false, std::string(1, '\0') + "half", false, notBack,
         "\nThe copy that kept them, "},
    };
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenFolder folder;
        Files f;
        f.folder = folder.path;
        f.file = folder.path / "work.pcl";
        Write(f.file, std::string(1, '\0') + "half");
        f.copy = folder.path / ".work.pcl.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(f.copy, f.file, old);
        testing_support::ScriptedUi ui;
        ui.QueueAnswer(platform::MsgResult::Yes);
        ui.whileShown = [&](const platform::MessageBoxRequest&) {
            if (ui.boxes.size() == 1)
                c.whileAsked(f);
        };
        int waits = 0;
        ui.whileStatus = [&](const std::string& text) {
            if (text.starts_with("Waiting for another program to release ") && waits++ == 0)
                c.whenWaiting(f);
        };
        EXPECT_EQ(platform::OfferLeftCopies(f.file.string()), c.opened);
        f.hold.reset();
        EXPECT_EQ(fs::exists(f.file), c.holds.has_value());
        if (c.holds) {
            EXPECT_EQ(Read(f.file), *c.holds);
        }
        EXPECT_EQ(fs::exists(f.copy), c.copyStays);
        if (c.said.empty()) {
            EXPECT_EQ(ui.boxes.size(), 1u);
            continue;
        }
        ASSERT_EQ(ui.boxes.size(), 2u);
        const std::string& told = ui.boxes[1].text;
        const std::string about = c.said == notBack ? "The old contents of " + f.file.string() + " "
                                                    : f.file.string() + " ";
        EXPECT_EQ(told.rfind(about + c.said, 0), 0u) << told;
        EXPECT_TRUE(told.ends_with(c.kept + f.copy.string() +
                                   (c.copyStays ? "." : ", is gone: another program removed it.")))
            << told;
    }
}

// The settings put back at a read of a file a save cut off, which another program holds past
// the put-back's wait (it lets the read go on: a shared hold): the put-back fails, and the
// reason names the copy of the old settings only while it is still there; removed by another
// program meanwhile, it is said to be gone.
TEST(ReplaceFile, TheSettingsPutBackNamesItsCopyOnlyWhileItIsThere) {
    const std::string old = "[General]\r\nA=1\r\n";
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "the copy removed in the wait" : "the copy kept");
        OpenFolder folder;
        const fs::path file = folder.path / "velmora.ini";
        const std::string cut = std::string(1, '\0') + "[Gen";
        Write(file, cut);
        const fs::path copy = folder.path / ".velmora.ini.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, old);
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(fd, LOCK_SH), 0);
        testing_support::ScriptedUi ui;
        ui.whileStatus = [&](const std::string& text) {
            if (removed && text.starts_with("Waiting for another program to release "))
                fs::remove(copy);
        };
        platform::ProfileFile profile;
        EXPECT_FALSE(profile.Load(file));
        ::close(fd);
        EXPECT_EQ(profile.LoadError(),
                  removed ? "Not a text file; what it held before a save that did not finish could "
                            "not be put back: another program holds this file; nothing was "
                            "written; its copy, " +
                                copy.string() + ", is gone: another program removed it"
                          : "Not a text file; what it held before a save that did not finish is "
                            "kept in " +
                                copy.string() +
                                ", and could not be put back: another program holds this file; "
                                "nothing was written");
        EXPECT_EQ(Read(file), cut);
        EXPECT_EQ(fs::exists(copy), !removed);
    }
}

// A document opened from a copy that cannot be read a second time as the open reads it (here it
// changes between the two reads) holds a copy's contents all the same, also opened by a name a
// user gave the copy (a hard link): whether its file has been saved since cannot be told, so its
// save over that file asks, No the default, and never takes the contents for the file's own.
TEST(ReplaceFile, ContentsFromACopyReadOnlyOnceStillComeFromACopy) {
    struct CopyDoc : platform::Document {
        bool OnOpenDocument(const std::string& path) override {
            contents = Read(path);
            Write(path, contents.substr(0, contents.size() / 2)); // changed after the read
            return true;
        }
        std::string contents;
    };
    for (const bool usersName : {false, true}) {
        SCOPED_TRACE(usersName ? "by a user's name" : "by its own name");
        OpenFolder folder;
        const fs::path file = folder.path / "show.ksf";
        Write(file, "[Unit]\r\nold");
        const fs::path copy = folder.path / ".show.ksf.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, "[Unit]\r\nold");
        const fs::path mine = folder.path / "mine.ksf";
        if (usersName)
            fs::create_hard_link(copy, mine);
        Write(file, "[Unit]\r\nnewer");
        testing_support::ScriptedUi ui;
        CopyDoc doc;
        ASSERT_TRUE(doc.OpenFile((usersName ? mine : copy).string()));
        EXPECT_EQ(doc.RecoveredFor(), file.string());
        const platform::SinceCopy since = doc.RecoveredFileSince();
        EXPECT_TRUE(since.CannotTell());
        EXPECT_TRUE(since.copyUnread);
        ui.QueueAnswer(platform::MsgResult::No);
        EXPECT_TRUE(doc.SaveContents(file.string(), "[Unit]\r\nold").Declined());
        EXPECT_EQ(Read(file), "[Unit]\r\nnewer");
        ASSERT_FALSE(ui.boxes.empty());
        const platform::MessageBoxRequest& asked = ui.boxes.back();
        EXPECT_EQ(asked.buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(asked.defaultButton, 1);
        EXPECT_NE(asked.text.find("The copy these contents come from could not be read again"),
                  std::string::npos)
            << asked.text;
    }
}

// The file a copy was made for: beside the copy, under the name the copy's own name carries,
// also when no file has it now; under its whole name where that had to be shortened in the
// copy's, which the file the copy's mark names tells. A copy renamed by hand tells none.
TEST(ReplaceFile, ACopyTellsTheFileItWasMadeFor) {
    OpenFolder folder;
    // The most of a file's name that a copy's name leaves room for.
    const std::size_t carried =
        static_cast<std::size_t>(NAME_MAX) - std::string_view("..Ab12Cd.velmora-old").size();
    const std::string longName = std::string(carried + 10, 'L') + ".ksf";
    Write(folder.path / "work.ksf", "[Unit]\r\n");
    Write(folder.path / longName, "[Unit]\r\n");
    Write(folder.path / (std::string(carried + 10, 'L') + ".bak"), "another file");
    const fs::path cut = folder.path / ("." + longName.substr(0, carried) + ".Ab12Cd.velmora-old");
    testing_support::WriteKeptCopy(cut, folder.path / longName, "old");
    const fs::path gone = folder.path / ".gone.ksf.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(gone, folder.path / "work.ksf", "old");
    const fs::path work = folder.path / ".work.ksf.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(work, folder.path / "work.ksf", "old");
    fs::copy_file(work, folder.path / "rescued.ksf");
    const std::pair<fs::path, std::string> cases[] = {
        {work, (folder.path / "work.ksf").string()},
        {gone, (folder.path / "gone.ksf").string()},
        {cut, (folder.path / longName).string()},
        {folder.path / "rescued.ksf", ""},
    };
    for (const auto& [copy, made] : cases)
        EXPECT_EQ(platform::CopiedFilePath(copy.string()), made) << copy;
}

// A safe copy as a save writes it for the file `of`: its mark line, then `old`, of which the mark
// counts `oldSize` bytes; the save it was made for wrote other bytes than the file holds.
void WriteCopy(const fs::path& copy, const fs::path& of, const std::string& old,
               std::size_t oldSize) {
    const struct stat st = Stat(of);
    Write(copy, std::string("\0velmora safe copy 1\0 ", 22) + std::to_string(st.st_dev) + " " +
                    std::to_string(st.st_ino) + " " + std::to_string(oldSize) +
                    " 1 0 1700000000 0\n" + old);
}

// How many bytes this process has read so far, by every read call.
std::uint64_t BytesRead() {
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

// Beside a file a save did not finish, nothing of the file's is removed: a copy that holds all
// its old bytes is offered, one that holds only part of them (its size is not the one its mark
// line counts), one that cannot be read and one too large to be read stay and are named with
// why; the file told as cut off says where its old contents may be, also when they are beside
// another of its names in another folder. Beside a whole file the same copies go.
TEST(ReplaceFile, BesideAFileThatIsNotWholeNothingOfItsOwnIsRemoved) {
    OpenFolder folder;
    const fs::path file = folder.path / "work.ksf";
    const std::string old = "[Unit]\r\nDescription=old\r\n";
    const fs::path part = folder.path / ".work.ksf.Ab12Cd.velmora-old";
    const fs::path full = folder.path / ".Other.ksf.Xy34Zw.velmora-old";
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole);
        Write(file, whole ? old : std::string(1, '\0') + "[Unit]\r\nDescr");
        fs::create_hard_link(file, folder.path / "Other.ksf");
        WriteCopy(part, file, old.substr(0, 9), old.size());
        WriteCopy(full, file, old, old.size());
        const platform::SaveLook look = platform::LookAtLeftSaves(file.string());
        EXPECT_EQ(look.cutOff, !whole);
        if (whole) {
            EXPECT_TRUE(look.left.empty());
            EXPECT_EQ(folder.Names(), (std::vector<std::string>{"Other.ksf", "work.ksf"}));
            fs::remove(folder.path / "Other.ksf");
            continue;
        }
        ASSERT_EQ(look.left.size(), 1u);
        EXPECT_EQ(look.left[0].path, full);
        EXPECT_EQ(look.left[0].old, old);
        ASSERT_EQ(look.kept.size(), 1u);
        EXPECT_EQ(look.kept[0].path, part);
        EXPECT_NE(look.kept[0].why.find("only part"), std::string::npos);
        EXPECT_EQ(Read(part).substr(Read(part).size() - 9), old.substr(0, 9));
        const std::string told = platform::CutOffSaveText(file.string());
        EXPECT_NE(told.find(part.string() + ", which holds only part"), std::string::npos) << told;
        EXPECT_NE(told.find(full.string()), std::string::npos) << told;
        fs::remove(full);
        fs::remove(folder.path / "Other.ksf");
    }

    // The file's other name in another folder: its copy is there, where no look goes.
    Write(file, std::string(1, '\0') + "[Unit]\r\nDescr");
    fs::create_directory(folder.path / "elsewhere");
    fs::create_hard_link(file, folder.path / "elsewhere/Show.ksf");
    WriteCopy(folder.path / "elsewhere/.Show.ksf.Ab12Cd.velmora-old", file, old, old.size());
    std::string told = platform::CutOffSaveText(file.string());
    EXPECT_EQ(told.rfind("A save of " + file.string() + " did not finish", 0), 0u) << told;
    EXPECT_NE(told.find("The file has 2 names: what it held before may be kept beside another of "
                        "them, in a file whose name ends .velmora-old"),
              std::string::npos)
        << told;

    // A copy this user cannot read is named, with the system's reason.
    fs::remove(folder.path / "elsewhere/Show.ksf");
    WriteCopy(part, file, old, old.size());
    ::chmod(part.c_str(), 0);
    ::chmod(file.c_str(), 0666);
    if (::geteuid() == 0) {
        told = RunAsUser(kOrdinaryUser, [&] {
                   return platform::CutOffSaveText(file.string());
               }).value_or("");
    } else {
        told = platform::CutOffSaveText(file.string());
    }
    EXPECT_NE(told.find(part.string() + ", which cannot be read: Permission denied"),
              std::string::npos)
        << told;
    EXPECT_TRUE(fs::exists(part));
}

// A put-back of old contents that a program before this one cut off left a second copy, of the
// cut-off bytes, newer than the one of the old contents: the look offers the old contents alone,
// never takes the file for whole because it holds those cut-off bytes, and removes both copies
// only once the file holds the old contents. The oldest copy has nothing older to be told by: its
// old bytes may begin with a NUL (an image's).
TEST(ReplaceFile, ACopyOfACutOffFileIsNeitherOfferedNorProofThatTheFileIsWhole) {
    OpenFolder folder;
    const fs::path file = folder.path / "work.ksf";
    const fs::path older = folder.path / ".work.ksf.Ab12Cd.velmora-old";
    const fs::path newer = folder.path / ".other.ksf.Xy34Zw.velmora-old";
    const std::string old = "[Unit]\r\nDescription=old\r\n";
    const std::string cut = std::string(1, '\0') + "[Unit]\r\nDescription=ne";
    const std::string mix = std::string(1, '\0') + "Unit]\r\nDescription=old";
    struct Case {
        std::string file;
        std::string olderOld; // empty: no older copy
        bool cutOff;
    } cases[] = {
        {cut, old, true},  // as the put-back found it, or killed before it wrote
        {mix, old, true},  // killed while it wrote
        {old, old, false}, // done
        {mix, "", true},   // the cut-off bytes' copy alone: the oldest, taken as kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.file) + " " + testing::PrintToString(c.olderOld));
        for (const auto& entry : fs::directory_iterator(folder.path))
            fs::remove(entry.path());
        Write(file, c.file);
        fs::create_hard_link(file, folder.path / "other.ksf");
        if (!c.olderOld.empty())
            testing_support::WriteKeptCopy(older, file, c.olderOld, 1700000000);
        testing_support::WriteKeptCopy(newer, file, cut, 1700000100);
        const platform::SaveLook look = platform::LookAtLeftSaves(file.string());
        EXPECT_EQ(look.cutOff, c.cutOff);
        EXPECT_TRUE(look.kept.empty());
        if (!c.cutOff) {
            EXPECT_TRUE(look.left.empty());
            EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
            continue;
        }
        ASSERT_EQ(look.left.size(), 1u);
        EXPECT_EQ(look.left[0].path, c.olderOld.empty() ? newer : older);
        EXPECT_EQ(look.left[0].old, c.olderOld.empty() ? cut : old);
        EXPECT_EQ(testing_support::CopiesBeside(file).size(), c.olderOld.empty() ? 1u : 2u);
        EXPECT_EQ(Read(file), c.file);
    }
}

// The look reads a file named like a copy no further than its mark line until the copy proves
// to be the file's: a huge one costs nothing (no matter whose it is, or whether it is anybody's),
// and one of the file's own goes beside a whole file without being read.
TEST(ReplaceFile, TheLookReadsOnlyTheMarkLineOfALargeFile) {
    OpenFolder folder;
    const fs::path file = folder.path / "work.ksf";
    const fs::path other = folder.path / "other.ksf";
    Write(file, "[Unit]\r\n");
    Write(other, "[Unit]\r\n");
    constexpr std::uintmax_t kHuge = 64u << 20;
    struct Case {
        const char* what;
        fs::path mark; // the file its mark names; none when empty
        bool stays;
    };
    const Case cases[] = {{"no mark", {}, true},
                          {"another file's", other, true},
                          {"this file's, which is whole", file, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path big = folder.path / ".work.ksf.Ab12Cd.velmora-old";
        if (c.mark.empty())
            Write(big, "");
        else
            WriteCopy(big, c.mark, "", kHuge);
        fs::resize_file(big, kHuge);
        const std::uint64_t before = BytesRead();
        EXPECT_TRUE(platform::TidyLeftSaves(file.string()).empty());
        EXPECT_LT(BytesRead() - before, 1u << 20);
        EXPECT_EQ(fs::exists(big), c.stays);
        fs::remove(big);
    }
}

// A put-back over a file that nobody holds reads the file once, to find it still as its question
// found it: the look at it as it was before a wait for another program's hold, which only tells
// when a change came (APutBackWritesOnlyOverTheFileItsQuestionWasAbout), is had only where the
// put-back waits.
TEST(ReplaceFile, APutBackReadsAFileNobodyHoldsOnce) {
    OpenFolder folder;
    const fs::path file = folder.path / "work.pcl";
    const std::string cut = std::string(1, '\0') + std::string(4 << 20, 'x');
    Write(file, cut);
    platform::OverNewerCheck asRead;
    asRead.onlyAsSeen = platform::SeenAt(file.string());
    const std::uint64_t before = BytesRead();
    EXPECT_TRUE(platform::SaveFile(file.string(), "[Device]\nName=old\n", &asRead).Ok());
    const std::uint64_t read = BytesRead() - before;
    EXPECT_GE(read, cut.size());
    EXPECT_LT(read, 2 * cut.size());
    EXPECT_EQ(Read(file), "[Device]\nName=old\n");
}

// The files beside a file that the look of an open or a save opens are those whose names may be
// copies of it: a copy named for another file there is that file's, and one named for a file
// gone that was made before the file was cannot be its (a save makes the copies of a file that
// is there). Neither is opened (the system tells every open of a watched file), both stay, and
// the file's own copies, by either of its names, are found as before.
TEST(ReplaceFile, OnlyNamesThatMayBeTheFilesCopiesAreOpened) {
    struct Way {
        const char* what;
        bool cutOff;
        bool twoNames;
        bool save; // a save of "new"; otherwise the look of an open
    };
    const Way ways[] = {
        {"the look at a whole file", false, true, false},
        {"the look at a cut-off file", true, true, false},
        {"a save by two names", false, true, true},
        {"a save of a cut-off file with one name", true, false, true},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        OpenFolder folder;
        const fs::path gone = folder.path / "gone.ksf";
        const fs::path ofGone = folder.path / ".gone.ksf.Mn78Op.velmora-old";
        Write(gone, "[Unit]\r\n");
        testing_support::WriteKeptCopy(ofGone, gone, "gone");
        fs::remove(gone);
        // Made later than that copy also where the file system counts time coarsely.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const fs::path file = folder.path / "show.ksf";
        Write(file, way.cutOff ? std::string(1, '\0') + "half written" : std::string("[Unit]\r\n"));
        if (way.twoNames)
            fs::create_hard_link(file, folder.path / "other.ksf");
        const fs::path another = folder.path / "else.ksf";
        Write(another, "[Unit]\r\n");
        const fs::path ofAnother = folder.path / ".else.ksf.Ij56Kl.velmora-old";
        testing_support::WriteKeptCopy(ofAnother, another, "else");
        const fs::path byName = folder.path / ".show.ksf.Ab12Cd.velmora-old";
        const fs::path byOther = folder.path / ".other.ksf.Ef34Gh.velmora-old";
        testing_support::WriteKeptCopy(byName, file, "old");
        testing_support::WriteKeptCopy(byOther, file, "old", 1700000100);

        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(watch, 0);
        for (const fs::path& stranger : {ofGone, ofAnother})
            ASSERT_GE(::inotify_add_watch(watch, stranger.c_str(), IN_OPEN), 0);
        if (way.save) {
            EXPECT_TRUE(platform::SaveFile(file.string(), "new").Ok());
            EXPECT_EQ(Read(file), "new");
        } else {
            const platform::SaveLook look = platform::LookAtLeftSaves(file.string());
            EXPECT_EQ(look.cutOff, way.cutOff);
            EXPECT_EQ(look.left.size(), way.cutOff ? 2u : 0u);
        }
        alignas(struct inotify_event) char events[4096];
        EXPECT_LE(::read(watch, events, sizeof events), 0) << "a file not the file's was opened";
        ::close(watch);
        EXPECT_EQ(testing_support::CopiesBeside(file),
                  way.cutOff && !way.save
                      ? (std::vector<fs::path>{ofAnother, ofGone, byOther, byName})
                      : (std::vector<fs::path>{ofAnother, ofGone}));
    }
}

// Runs `save` in a child process this one traces and holds it as it is about to change a file
// at the first step at which `mid` answers true. Answers the held child, or -1.
pid_t HoldSave(const std::function<void()>& save, const std::function<bool()>& mid) {
    const pid_t child = testing_support::TracedChild(save);
    if (child < 0)
        return -1;
    int status = 0;
    testing_support::TraceStop stop;
    while ((stop = testing_support::NextSyscallStop(child, status)) ==
           testing_support::TraceStop::Syscall) {
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) >
                0 &&
            info.op == PTRACE_SYSCALL_INFO_ENTRY && testing_support::ChangesFiles(info.entry.nr) &&
            mid())
            return child;
    }
    if (stop == testing_support::TraceStop::Lost)
        testing_support::EndTracedChild(child);
    return -1;
}

// Lets a held child go on untraced; answers its exit status.
int LetGo(pid_t child) {
    ::ptrace(PTRACE_DETACH, child, nullptr, nullptr);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Exit statuses of a save in a child process.
constexpr int kSaved = 0;
constexpr int kBusy = 5;

[[noreturn]] void SaveAndExit(const fs::path& path, const std::string& text) {
    const platform::SaveOutcome saved = platform::SaveFile(path.string(), text);
    ::_exit(saved.Ok() ? kSaved : saved.reason == platform::kHeldForSave ? kBusy : 4);
}

// Two saves of one file by its two names at the same moment never write between each other's
// steps: the first is held part way (its new text shorter than the old, written after the
// truncation), and the second, by the other name, waits until the first has ended, then writes
// its own text whole; held longer than the wait, the second is refused, saying why, and the
// file holds the first's text whole.
TEST(ReplaceFileTraced, TwoSavesOfOneFileByTwoNamesNeverMix) {
    REQUIRE_TRACING();
    OpenFolder folder;
    const fs::path file = folder.path / "show.ksf";
    const fs::path other = folder.path / "other.ksf";
    const std::string old(4000, 'o');
    const std::string first = "[Unit]\r\nfirst save\r\n";
    const std::string second = "[Unit]\r\n" + std::string(3000, 's') + "\r\n";
    for (const bool outwaited : {false, true}) {
        SCOPED_TRACE(outwaited);
        for (const std::string& name : folder.Names())
            fs::remove(folder.path / name);
        Write(file, old);
        fs::create_hard_link(file, other);
        const pid_t held = HoldSave([&] { SaveAndExit(file, first); },
                                    [&] {
                                        const std::string now = Read(file);
                                        return now.size() == first.size() && now.front() == '\0';
                                    });
        ASSERT_GT(held, 0) << "no step of the first save left it part way";
        const pid_t waiting = ::fork();
        if (waiting == 0) {
            if (outwaited) {
                const platform::FastWaits fast(testing_support::kFastWaitFactor);
                SaveAndExit(other, second);
            }
            SaveAndExit(other, second);
        }
        int status = 0;
        if (outwaited) {
            ASSERT_EQ(::waitpid(waiting, &status, 0), waiting);
            EXPECT_EQ(WEXITSTATUS(status), kBusy);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_EQ(::waitpid(waiting, &status, WNOHANG), 0) << "the second save did not wait";
        }
        EXPECT_EQ(LetGo(held), kSaved);
        if (!outwaited) {
            ASSERT_EQ(::waitpid(waiting, &status, 0), waiting);
            EXPECT_EQ(WEXITSTATUS(status), kSaved);
        }
        EXPECT_EQ(Read(other), outwaited ? first : second);
        EXPECT_EQ(Stat(file).st_ino, Stat(other).st_ino);
        EXPECT_EQ(folder.Names(), (std::vector<std::string>{"other.ksf", "show.ksf"}));
    }
}

// A read of a file while a save of it runs waits until the save has ended, then reads what the
// save wrote, whole: by one name (a new file renamed over it, which the read then opens) and by
// two (the file written where it is, its first byte a NUL meanwhile). So reads a document, the
// settings, and the look at an open, which took a running save for one that did not finish.
TEST(ReplaceFileTraced, AReadDuringASaveWaitsAndReadsWhatTheSaveWrote) {
    REQUIRE_TRACING();
    OpenFolder folder;
    const fs::path file = folder.path / "velmora.ini";
    const std::string old = "[General]\r\n" + std::string(4000, 'o') + "\r\n";
    const std::string saved = "[General]\r\nPort=COM2\r\n";
    struct Reader {
        const char* name;
        std::function<std::string()> read;
        std::string expected;
    };
    const Reader readers[] = {
        {"document",
         [&] {
             std::string why;
             struct stat st {};
             const platform::FileHandle opened = platform::OpenRegularFile(file, &why, &st);
             std::string bytes(static_cast<std::size_t>(st.st_size), '\0');
             bytes.resize(platform::ReadFully(opened, bytes.data(), bytes.size()));
             return opened.IsOpen() ? bytes : why;
         },
         saved},
        {"settings",
         [&] {
             platform::ProfileFile profile;
             return profile.Load(file) ? profile.Text() : profile.LoadError();
         },
         saved},
        {"look",
         [&] {
             const platform::SaveLook look = platform::LookAtLeftSaves(file);
             return std::string(look.held ? "held" : look.cutOff ? "cut off" : "whole");
         },
         "whole"},
    };
    for (const bool twoNames : {false, true}) {
        for (const Reader& reader : readers) {
            SCOPED_TRACE(testing::Message() << reader.name << (twoNames ? " two names" : ""));
            for (const std::string& name : folder.Names())
                fs::remove(folder.path / name);
            Write(file, old);
            if (twoNames)
                fs::create_hard_link(file, folder.path / "other.ini");
            // Held with the new bytes written but not yet in place: under the new file's name,
            // or part way in the file itself.
            const pid_t held =
                HoldSave([&] { SaveAndExit(file, saved); },
                         [&] {
                             if (!twoNames) {
                                 const auto names = folder.Names();
                                 return std::any_of(names.begin(), names.end(), [](auto& name) {
                                     return name.ends_with(".velmora-new");
                                 });
                             }
                             const std::string now = Read(file);
                             return now.size() == saved.size() && now.front() == '\0';
                         });
            ASSERT_GT(held, 0) << "no step of the save was found";
            std::atomic<bool> done{false};
            std::string got;
            std::thread read([&] {
                got = reader.read();
                done = true;
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(done) << "the read did not wait for the save";
            EXPECT_EQ(LetGo(held), kSaved);
            read.join();
            EXPECT_EQ(got, reader.expected);
        }
    }
}

// On a network file system (NFS) only a descriptor open for writing takes an exclusive lock.
// A save there still holds the file: it waits for a read that holds it (and past the wait is
// refused), rather than writing under it; and the look still leaves alone the copy that a
// running save holds beside the file it writes in place.
TEST(ReplaceFile, OnANetworkFileSystemASaveStillHoldsTheFile) {
    OpenFolder folder;
    const fs::path file = folder.path / "show.ksf";
    Write(file, "old");
    const int reading = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(reading, LOCK_SH), 0);
    const std::optional<int> save = testing_support::WithNetworkFileSystemLocks([&] {
        const platform::FastWaits fast(testing_support::kFastWaitFactor);
        SaveAndExit(file, "new");
    });
    ::close(reading);
    if (!save)
        GTEST_SKIP() << "no system call can be made to fail here";
    EXPECT_EQ(*save, kBusy);
    EXPECT_EQ(Read(file), "old");

    Write(file, std::string(1, '\0') + "ne");
    fs::create_hard_link(file, folder.path / "other.ksf");
    const fs::path copy = folder.path / ".show.ksf.Ab12Cd.velmora-old";
    WriteCopy(copy, file, "old", 3);
    const int saving = ::open(copy.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(saving, LOCK_EX), 0);
    const std::optional<int> offered = testing_support::WithNetworkFileSystemLocks(
        [&] { ::_exit(static_cast<int>(platform::TidyLeftSaves(file).size())); });
    ::close(saving);
    EXPECT_EQ(offered, 0);
    EXPECT_TRUE(fs::exists(copy));
}

// Saves of one file at the same moment, from threads and from processes, by one name and by
// two: the file always ends as one save's whole text. A save of a file another save holds past
// the wait is refused with why, whichever kind of file it is: a document or the settings.
TEST(ReplaceFile, SavesAtTheSameMomentLeaveOneWholeSave) {
    OpenFolder folder;
    const fs::path file = folder.path / "show.ksf";
    const fs::path other = folder.path / "other.ksf";
    const std::string a = "[Unit]\r\n" + std::string(200, 'a') + "\r\n";
    const std::string b = "[Unit]\r\n" + std::string(9000, 'b') + "\r\n";
    for (const bool twoNames : {false, true}) {
        SCOPED_TRACE(twoNames);
        for (const std::string& name : folder.Names())
            fs::remove(folder.path / name);
        Write(file, std::string(5000, 'o'));
        if (twoNames)
            fs::create_hard_link(file, other);
        const fs::path second = twoNames ? other : file;
        for (int round = 0; round < 8; ++round) {
            const pid_t child = ::fork();
            if (child == 0)
                SaveAndExit(second, b);
            std::thread thread([&] { EXPECT_TRUE(platform::SaveFile(file.string(), a).Ok()); });
            EXPECT_TRUE(platform::SaveFile(second.string(), round % 2 ? a : b).Ok());
            thread.join();
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_EQ(WEXITSTATUS(status), kSaved);
            const std::string now = Read(file);
            ASSERT_TRUE(now == a || now == b) << "round " << round << ": " << now.size();
        }
        EXPECT_EQ(folder.Names().size(), twoNames ? 2u : 1u);
    }

    // Held by another program (this test's own lock on the file, which is no save): refused
    // after the wait, unchanged, saying what is known; a read of it is refused so as well.
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    const fs::path settings = folder.path / "velmora.ini";
    Write(settings, "[General]\r\nA=1\r\n");
    for (const fs::path& held : {file, settings}) {
        SCOPED_TRACE(held);
        const std::string before = Read(held);
        platform::ProfileFile profile;
        ASSERT_TRUE(profile.Load(held));
        const int fd = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_EQ(::flock(fd, LOCK_EX), 0);
        if (held == settings) {
            ASSERT_TRUE(profile.SetString("General", "A", "2"));
            EXPECT_FALSE(profile.Save(held));
            EXPECT_EQ(profile.SaveError(), "another program holds this file; nothing was written");
            EXPECT_FALSE(profile.Load(held));
            EXPECT_EQ(profile.LoadError(),
                      "another program holds this file (it may be saving it); it was not read");
        } else {
            const platform::SaveOutcome saved = platform::SaveFile(held.string(), "new");
            EXPECT_EQ(saved.result, platform::ReplaceResult::CannotCreate);
            EXPECT_EQ(saved.where + ": " + saved.reason,
                      held.string() + ": another program holds this file; nothing was written");
            std::string why;
            EXPECT_FALSE(platform::OpenRegularFile(held.string(), &why).IsOpen());
            EXPECT_EQ(why,
                      "another program holds this file (it may be saving it); it was not read");
        }
        ::close(fd);
        EXPECT_EQ(Read(held), before);
    }
}

// A file system that keeps no modes or owners (a FAT volume through a user-space driver)
// answers every change of them with a failure: a save whose text is written whole goes through.
TEST(ReplaceFileTraced, AModeOrOwnerTheFileSystemCannotKeepDoesNotStopASave) {
    REQUIRE_TRACING();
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
