/*
 * Checks the platform layer: looking up and listing paths without regard to case, the install
 * folder override, OpenRegularFile's refusal of anything but a free regular file, CP1252 and UTF-8
 * conversion, scripted message boxes, and Document's view list with plain and typed update hints.
 * TempDir gives a test its own folder under /tmp and removes it when destroyed. ScriptedUi records
 * each message box and status text and answers with queued results. The only state shared between
 * tests is the install folder override, which InstallDirectoryOverride clears with an empty string
 * before it ends.
 */
#include "platform/cp1252.h"
#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "platform/update_hint.h"
#include "tests/support/held_file.h"
#include "tests/support/scripted_ui.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class TempDir {
public:
    TempDir() {
        char tmpl[] = "/tmp/velmora-test-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(path); }
    // Creates any missing parent folders, then a one-byte file that holds "x".
    void Touch(const fs::path& rel) {
        fs::create_directories((path / rel).parent_path());
        std::ofstream(path / rel) << "x";
    }
    fs::path path;
};

TEST(Paths, FindsNamesWithoutRegardToCase) {
    TempDir t;
    t.Touch("Protocol/qorevnts.pcl");
    t.Touch("Protocol/My Protocols/a.pcl");
    // A path with backslashes and upper case resolves to the lower-case file on disk, and the
    // result keeps the case found on disk.
    auto hit = platform::ResolveNoCase(t.path, "PROTOCOL\\QOREVNTS.PCL");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->filename(), "qorevnts.pcl");
    EXPECT_TRUE(platform::ResolveNoCase(t.path, "protocol/MY PROTOCOLS/A.PCL"));
    EXPECT_FALSE(platform::ResolveNoCase(t.path, "PROTOCOL/missing.pcl"));
    // A base folder that does not exist gives no result rather than an error.
    EXPECT_FALSE(platform::FindNoCase(t.path / "nowhere", "x"));
}

TEST(Paths, ListsFilesSortedWithoutRegardToCase) {
    TempDir t;
    for (const char* n : {"b.cfg", "A.CFG", "c.Cfg", "notes.txt", "a2.cfg"})
        t.Touch(n);
    // A folder named dir.cfg is not listed, even though it has the extension.
    fs::create_directories(t.path / "dir.cfg");
    std::vector<std::string> names;
    for (const auto& p : platform::ListFilesSorted(t.path, ".cfg"))
        names.push_back(p.filename().string());
    // The case-insensitive order puts A.CFG before a2.cfg; notes.txt is left out by its extension.
    EXPECT_EQ(names, (std::vector<std::string>{"A.CFG", "a2.cfg", "b.cfg", "c.Cfg"}));
    // Without an extension, all five files are listed and the folder is still left out.
    EXPECT_EQ(platform::ListFilesSorted(t.path).size(), 5u);
}

TEST(Paths, InstallDirectoryOverride) {
    auto real = platform::InstallDirectory();
    EXPECT_FALSE(real.empty());
    platform::SetInstallDirectory("/opt/show/");
    // A trailing slash is removed; setting an empty string restores the folder found at first.
    EXPECT_EQ(platform::InstallDirectory(), "/opt/show");
    platform::SetInstallDirectory("");
    EXPECT_EQ(platform::InstallDirectory(), real);
}

// Only a regular file opens for reading; anything else is refused at once with its reason.
TEST(Paths, OpenRegularFileRefusesEverythingElse) {
    TempDir t;
    std::ofstream(t.path / "show.ksf") << "x";
    fs::create_directory(t.path / "folder.ksf");
    // A FIFO with no writer, which a plain open for reading would wait on; the case shows it is
    // refused at once.
    ASSERT_EQ(::mkfifo((t.path / "pipe.ksf").c_str(), 0600), 0);
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {(t.path / "show.ksf").string(), ""},
        {(t.path / "folder.ksf").string(), "Is a directory"},
        {(t.path / "pipe.ksf").string(), "Not a regular file"},
        {"/dev/zero", "Not a regular file"},
        {(t.path / "missing.ksf").string(), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string reason;
        struct stat info {};
        const platform::FileHandle file = platform::OpenRegularFile(c.path, &reason, &info);
        // The reason is empty exactly when the file opened, and then info holds its stat result, a
        // size of one byte.
        EXPECT_EQ(file.IsOpen(), *c.reason == '\0');
        EXPECT_EQ(reason, c.reason);
        if (file.IsOpen()) {
            EXPECT_EQ(info.st_size, 1);
        }
    }
}

// Under HeldFileNoWait a file another program holds is given up at once, as held, without a
// wait said on the status bar; that is noted there, not in a HeldFileWatch (whose owner would
// take it for a file told as held). A free file opens as ever.
TEST(Paths, AHeldFileIsGivenUpAtOnceWhereNoWaitIsWanted) {
    TempDir t;
    const std::string path = (t.path / "Pellucor.cfg").string();
    std::ofstream(path) << "x";
    testing_support::ScriptedUi ui;
    // The same steps run twice, first with the file held by HeldFile and then with it free.
    for (const bool held : {true, false}) {
        SCOPED_TRACE(held ? "held" : "free");
        std::optional<testing_support::HeldFile> hold;
        if (held) {
            hold.emplace(path);
            ASSERT_TRUE(hold->Held());
        }
        const platform::HeldFileWatch watch;
        const platform::HeldFileNoWait noWait;
        std::string reason;
        const auto start = platform::WaitClock::now();
        const platform::FileHandle file = platform::OpenRegularFile(path, &reason);
        // Opening must take well under kFileLockWait, which shows that no wait was made for the
        // held file.
        EXPECT_LT(platform::WaitClock::now() - start, platform::kFileLockWait / 5);
        EXPECT_EQ(file.IsOpen(), !held);
        EXPECT_EQ(reason, held ? platform::kHeldForRead : "");
        EXPECT_EQ(noWait.Held(), held);
        // Only the HeldFileNoWait reports the hold; the HeldFileWatch stays clear and the status
        // bar stays empty.
        EXPECT_FALSE(watch.Held());
        EXPECT_TRUE(ui.statusTexts.empty()) << testing::PrintToString(ui.statusTexts);
    }
}

TEST(Cp1252, RoundTripsEveryMappedByte) {
    std::string all;
    // Every byte from 1 to 255 converted to UTF-8 and back must give the same bytes.
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    std::string utf8 = platform::Cp1252ToUtf8(all);
    EXPECT_EQ(platform::Cp1252ToUtf8("\x80"), "\xE2\x82\xAC"); // euro sign
    EXPECT_EQ(platform::Cp1252ToUtf8("\xE9"), "\xC3\xA9");     // e acute
    EXPECT_EQ(platform::Utf8ToCp1252(utf8), all);
    // A character outside the code page and a cut-off two-byte sequence both become "?".
    EXPECT_EQ(platform::Utf8ToCp1252("\xE4\xB8\xAD"), "?"); // not in the code page
    EXPECT_EQ(platform::Utf8ToCp1252("\xC3"), "?");         // truncated sequence
}

TEST(UiServices, ScriptedAnswersAndDefaults) {
    testing_support::ScriptedUi ui;
    // Only one answer is queued. The second and third boxes answer No and Yes with the queue
    // empty, so an unqueued box takes its answer from its arguments.
    ui.QueueAnswer(platform::MsgResult::No);
    EXPECT_EQ(platform::ShowMessage("first", platform::MsgButtons::YesNo), platform::MsgResult::No);
    EXPECT_EQ(platform::ShowMessage("second", platform::MsgButtons::YesNo,
                                    platform::MsgIcon::Exclamation, 1),
              platform::MsgResult::No);
    EXPECT_EQ(platform::ShowMessage("third", platform::MsgButtons::YesNoCancel),
              platform::MsgResult::Yes);
    EXPECT_EQ(ui.Texts(), (std::vector<std::string>{"first", "second", "third"}));
    EXPECT_EQ(ui.boxes[1].icon, platform::MsgIcon::Exclamation);
    // A box shown without a caption gets "Velmora".
    EXPECT_EQ(ui.boxes[0].caption, "Velmora");
}

} // namespace

#include "platform/document.h"

namespace {

// Records each hint it receives, in order.
struct RecordingView : platform::View {
    std::vector<long> hints;
    void OnUpdate(platform::View*, long hint, void*) override { hints.push_back(hint); }
};

TEST(Document, PathSetsTitleAndViewsHearUpdatesButTheSender) {
    platform::Document doc;
    doc.SetPathName("/shows/park/Main Show.ksf");
    EXPECT_EQ(doc.GetTitle(), "Main Show.ksf");
    RecordingView a, b;
    doc.AddView(&a);
    doc.AddView(&b);
    // Adding the same view twice keeps one entry, so b hears each update once.
    doc.AddView(&b); // once only
    // a sent the update, so only b hears it.
    doc.UpdateAllViews(&a, 7);
    EXPECT_TRUE(a.hints.empty());
    EXPECT_EQ(b.hints, std::vector<long>{7});
    {
        // c adds a third view; at the end of the block its destructor takes it off the document's
        // list.
        RecordingView c;
        doc.AddView(&c);
        EXPECT_EQ(doc.Views().size(), 3u);
    } // a destroyed view leaves its document
    EXPECT_EQ(doc.Views().size(), 2u);
    EXPECT_EQ(b.GetDocument(), &doc);
}

// A typed hint reaches the views but the sender with its object, and reads as no other hint.
struct Renamed {
    // Each typed hint carries its own number, and Renamed also carries the object it sends.
    static constexpr long kHint = 5;
    const std::string* name;
};
struct Removed {
    static constexpr long kHint = 6;
};

TEST(Document, TypedHintsCarryTheirObject) {
    struct NameView : platform::View {
        std::vector<std::string> names;
        int others = 0;
        void OnUpdate(platform::View*, long hint, void* object) override {
            // As gives the object only for a hint sent with Send; the bare Removed::kHint number
            // below matches neither type and is counted in others.
            if (const auto* renamed = platform::hints::As<Renamed>(hint, object))
                names.push_back(*renamed->name);
            else if (!platform::hints::As<Removed>(hint, object))
                ++others;
        }
    };
    platform::Document doc;
    NameView sender, other;
    doc.AddView(&sender);
    doc.AddView(&other);
    const std::string name = "Lamp";
    // The sender is skipped, so only other records "Lamp".
    platform::hints::Send(doc, Renamed{&name}, &sender);
    platform::hints::Send(doc, Removed{});
    doc.UpdateAllViews(nullptr, Removed::kHint); // a bare number carries no object
    EXPECT_TRUE(sender.names.empty());
    EXPECT_EQ(other.names, std::vector<std::string>{"Lamp"});
    // Each view counts only the bare update, since the sender heard just that one and Removed and
    // Renamed were matched.
    EXPECT_EQ(other.others, 1);
    EXPECT_EQ(sender.others, 1);
}

} // namespace
