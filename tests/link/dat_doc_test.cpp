#include "link/dat_doc.h"

#include "link/comm_dialog.h"
#include "link/controller_protocol.h"
#include "link/script_transfer.h"
#include "platform/file_lock.h"
#include "script/dialog_requests.h"
#include "tests/link/link_fixtures.h"
#include "tests/support/as_user.h"
#include "tests/support/fast_waits.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/held_file.h"
#include "tests/support/killed_save.h"
#include "tests/support/save_as_letting_go.h"
#include "tests/support/scripted_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using link_tests::EmulatedPort;
using link_tests::MemoryApplication;
using testing_support::EmulatorOptions;

class ListView : public DatListView {
public:
    void AddLine(const std::string& text) override { lines.push_back(text); }
    void ClearLines() override {
        lines.clear();
        ++clears;
    }
    // What the view shows of the image at rest, enough to tell it from a log.
    void ShowImage() override {
        lines.clear();
        if (auto* doc = dynamic_cast<CDatDoc*>(GetDocument()))
            lines.push_back("The Size is " + std::to_string(doc->FileSize()));
    }
    bool Has(const std::string& text) const {
        return std::find(lines.begin(), lines.end(), text) != lines.end();
    }
    std::vector<std::string> lines;
    int clears = 0;
};

// In a folder of this process's own: the suites of this program run side by side, as may two
// runs of it.
std::filesystem::path TempFile(const std::string& name) {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::path(::testing::TempDir()) /
                    ("dat_doc_test." + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder / name;
}

void WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::vector<std::uint8_t> ValidImage(std::size_t n) {
    std::vector<std::uint8_t> image(n);
    for (std::size_t i = 2; i < n; ++i) {
        image[i] = static_cast<std::uint8_t>(i * 13);
    }
    const auto sum = showlink::ComputedChecksum(image.data(), n);
    image[0] = static_cast<std::uint8_t>(sum & 0xFF);
    image[1] = static_cast<std::uint8_t>(sum >> 8);
    return image;
}

TEST(DatDoc, LoadJudgesTheChecksumAndStatusTellsIt) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        bool valid;
        std::string checksumLine;
        std::string verdict;
    };
    const Case cases[] = {
        {{0x05, 0x00, 0x05}, true, "The Checksum is 0005", "The Checksum passed validation"},
        {{0x06, 0x00, 0x05}, false, "", "This file IS NOT a valid DAT file!"},
        {{0x01}, false, "", "This file IS NOT a valid DAT file!"},
        // Shorter than the checksum word and one byte: no image, whatever the bytes sum to.
        {{0x00, 0x00}, false, "", "This file IS NOT a valid DAT file!"},
        {{0x00}, false, "", "This file IS NOT a valid DAT file!"},
        {{}, false, "", "This file IS NOT a valid DAT file!"},
        {ValidImage(65535), true, "", "The Checksum passed validation"},
    };
    testing_support::ScriptedUi ui;
    for (const auto& c : cases) {
        const auto path = TempFile("status.dat");
        WriteFile(path, c.bytes);
        CDatDoc doc;
        ASSERT_TRUE(doc.OnOpenDocument(path.string()));
        EXPECT_EQ(doc.ChecksumValid(), c.valid);
        EXPECT_EQ(doc.GetPathName(), path.string());
        doc.OnFileStatus();
        ASSERT_EQ(ui.dialogNames.back(), "CDatStatusDlg");
        const auto texts = doc.StatusTexts();
        EXPECT_EQ(texts.m_strSize, "The Size is " + std::to_string(c.bytes.size()));
        if (!c.checksumLine.empty() || !c.valid) {
            EXPECT_EQ(texts.m_strChecksum, c.checksumLine);
        }
        EXPECT_EQ(texts.m_strValidation, c.verdict);
    }
}

TEST(DatDoc, LongFileIsCutAndSavingWritesBackWhatWasLoaded) {
    std::vector<std::uint8_t> bytes(70000);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
    }
    const auto in = TempFile("long.dat");
    const auto out = TempFile("long-saved.dat");
    WriteFile(in, bytes);
    CDatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(in.string()));
    EXPECT_EQ(doc.DatLength(), 65535);
    // Its real size is shown, and it is no image even when the part held sums right.
    EXPECT_EQ(doc.StatusTexts().m_strSize, "The Size is 70000");
    EXPECT_FALSE(doc.ChecksumValid());
    const auto valid = ValidImage(65535);
    std::copy(valid.begin(), valid.end(), bytes.begin());
    WriteFile(in, bytes);
    ASSERT_TRUE(doc.OnOpenDocument(in.string()));
    EXPECT_EQ(doc.FileSize(), 70000u);
    EXPECT_FALSE(doc.ChecksumValid());
    ASSERT_TRUE(doc.OnSaveDocument(out.string()));
    EXPECT_EQ(ReadFile(out), std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 65535));
    EXPECT_FALSE(doc.OnOpenDocument((TempFile("missing") / "x.dat").string()));
}

TEST(DatDoc, SpecialFilesEndPromptlyWithTheirMessage) {
    const auto folder = TempFile("special-dat");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "folder.dat");
    ASSERT_EQ(::mkfifo((folder / "pipe.dat").c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {(folder / "pipe.dat").string(), "Not a regular file"},
        {(folder / "folder.dat").string(), "Is a directory"},
        {"/dev/zero", "Not a regular file"},
        {(folder / "missing.dat").string(), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        testing_support::ScriptedUi ui;
        CDatDoc doc;
        // A FIFO without a writer used to block here for good.
        EXPECT_FALSE(doc.OnOpenDocument(c.path));
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{"Unable to open " + c.path + ": " + c.reason});
        EXPECT_EQ(doc.DatLength(), 0);
    }
    std::filesystem::remove_all(folder);
}

// A save that fails part way (the file-size limit stops the write) leaves the old file whole:
// the image goes to a file beside it first. Root is not stopped by permissions; this limit
// stops everyone.
TEST(DatDoc, AFailedSaveKeepsTheOldFile) {
    const auto path = TempFile("kept.dat");
    const std::vector<std::uint8_t> old = ValidImage(200);
    WriteFile(path, old);
    CDatDoc doc;
    const std::vector<std::uint8_t> image = ValidImage(3000);
    doc.LoadImage(image.data(), image.size());

    bool saved = false;
    {
        testing_support::FileSizeLimit limit(1024);
        ASSERT_TRUE(limit.Set());
        saved = doc.OnSaveDocument(path.string());
    }

    EXPECT_FALSE(saved);
    EXPECT_EQ(ReadFile(path), old);
    EXPECT_TRUE(doc.GetPathName().empty()) << "the document did not move to the file";
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        EXPECT_EQ(entry.path().filename().string().rfind(".kept.dat.", 0), std::string::npos)
            << "no temporary file is left behind: " << entry.path();
    }
    // Without the limit the same save replaces the file.
    ASSERT_TRUE(doc.OnSaveDocument(path.string()));
    EXPECT_EQ(ReadFile(path), image);
}

// A retrieved image has no file: Save asks for its name; Save As always asks; a failure says so.
// A name the user chose joins the recent files.
TEST(DatDoc, SaveAsksForANameOnlyWhenThereIsNone) {
    testing_support::ScriptedUi ui;
    struct RecentFiles : AppServices {
        std::vector<std::string> added;
        void AddRecentFile(const std::string& path) override { added.push_back(path); }
    } services;
    CDatDoc doc(services);
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetTitle("Script1");
    const std::vector<std::uint8_t> image = ValidImage(500);
    doc.LoadImage(image.data(), image.size());
    const auto first = TempFile("named.dat");
    std::string proposed, filter;
    ui.QueueDialog([&](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CSaveAsDlg&>(request);
        proposed = dialog.path;
        filter = dialog.filter;
        dialog.path = first.string();
        return true;
    });
    ASSERT_TRUE(doc.OnFileSave());
    EXPECT_EQ(proposed, "Script1.dat");
    EXPECT_EQ(filter, "Compiled files (*.dat)");
    EXPECT_EQ(doc.GetPathName(), first.string());
    EXPECT_EQ(ReadFile(first), image);
    EXPECT_EQ(ui.dialogNames.size(), 1u);
    EXPECT_EQ(services.added, std::vector<std::string>{first.string()});

    // Now it has a file: Save asks nothing.
    ASSERT_TRUE(doc.OnFileSave());
    EXPECT_EQ(ui.dialogNames.size(), 1u);

    // Save As, cancelled: nothing written, nothing said.
    ui.QueueDialog([](platform::DialogRequest&) { return false; });
    EXPECT_FALSE(doc.OnFileSaveAs());
    EXPECT_EQ(ui.dialogNames.size(), 2u);
    EXPECT_TRUE(ui.boxes.empty());

    // Save As to a folder that does not exist: the failure is told and the path stays.
    ui.QueueDialog([](platform::DialogRequest& request) {
        static_cast<CSaveAsDlg&>(request).path = (TempFile("missing") / "x.dat").string();
        return true;
    });
    EXPECT_FALSE(doc.OnFileSaveAs());
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"Failed to save document.\n" + TempFile("missing").string() +
                                       ": No such file or directory"});
    EXPECT_EQ(doc.GetPathName(), first.string());
    EXPECT_EQ(services.added.size(), 1u) << "a failed or cancelled save adds nothing";
}

// An image opened from the copy a save kept of its old bytes offers the file the copy was made
// for, named as it is (no ".dat" put after "F.DAT"), in its folder; Save As onto the copy itself
// is refused with why and the copy stays as it was. The offer taken, the file gets its image back,
// and the copy, done with, goes.
TEST(DatDoc, AnImageFromAKeptCopyOffersItsFileAndNeverSavesOverTheCopy) {
    namespace fs = std::filesystem;
    testing_support::ScriptedUi ui;
    const auto folder = TempFile("kept-copy-dat");
    fs::remove_all(folder);
    fs::create_directory(folder);
    const fs::path file = folder / "F.DAT";
    const std::vector<std::uint8_t> image = ValidImage(300);
    WriteFile(file, {0, 1, 2});
    const fs::path copy = folder / ".F.DAT.Ab12Cd.velmora-old";
    testing_support::WriteKeptCopy(copy, file, std::string(image.begin(), image.end()));
    const std::vector<std::uint8_t> kept = ReadFile(copy);
    CDatDoc doc;
    ASSERT_TRUE(doc.OpenFile(copy.string())) << testing::PrintToString(ui.Texts());
    EXPECT_EQ(doc.GetTitle(), "F.DAT");
    std::string proposed;
    ui.QueueDialog([&](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CSaveAsDlg&>(request);
        proposed = dialog.path;
        dialog.path = copy.string();
        return true;
    });
    EXPECT_FALSE(doc.OnFileSaveAs());
    EXPECT_EQ(proposed, file.string());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                              "Failed to save document.\n" + copy.string() +
                              ": it is the copy the program keeps of what F.DAT held before a "
                              "save, which no save writes over; save under another name (as F.DAT "
                              "to put those contents back)"});
    EXPECT_EQ(ReadFile(copy), kept);
    EXPECT_EQ(doc.GetPathName(), "");
    ui.QueueDialog([](platform::DialogRequest&) { return true; });
    ASSERT_TRUE(doc.OnFileSave());
    EXPECT_EQ(doc.GetPathName(), file.string());
    EXPECT_EQ(ReadFile(file), image);
    EXPECT_FALSE(fs::exists(copy)) << "done with once its file is saved whole";
    fs::remove_all(folder);
}

// The image window's Save. A read-only image file (mode 0444, for the super-user too) is not
// saved over: Save asks for a name, and the same file given there is refused with the reason.
// An image file that is a symbolic link stays one: Save writes the file it names.
TEST(DatDoc, SaveRefusesAReadOnlyImageAndWritesThroughALink) {
    const auto folder = TempFile("protected-dat");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder / "store");
    const std::vector<std::uint8_t> old = ValidImage(200);
    const std::vector<std::uint8_t> image = ValidImage(300);

    const auto locked = folder / "Locked.DAT";
    WriteFile(locked, old);
    testing_support::ScriptedUi ui;
    CDatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(locked.string()));
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read |
                                             std::filesystem::perms::group_read |
                                             std::filesystem::perms::others_read);
    doc.LoadImage(image.data(), image.size());
    std::string offered;
    ui.QueueDialog([&](platform::DialogRequest& request) {
        offered = static_cast<CSaveAsDlg&>(request).path;
        return true; // the same file
    });
    EXPECT_FALSE(doc.OnFileSave());
    EXPECT_EQ(offered, locked.string());
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Failed to save document.\n" + locked.string() +
                                                   ": Permission denied"});
    EXPECT_EQ(ReadFile(locked), old);

    const auto real = folder / "store" / "real.dat";
    WriteFile(real, old);
    std::filesystem::create_symlink("store/real.dat", folder / "Linked.DAT");
    ui.Clear();
    CDatDoc linked;
    ASSERT_TRUE(linked.OnOpenDocument((folder / "Linked.DAT").string()));
    linked.LoadImage(image.data(), image.size());
    ASSERT_TRUE(linked.OnFileSave());
    EXPECT_TRUE(ui.Texts().empty());
    EXPECT_TRUE(ui.dialogNames.empty());
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "Linked.DAT"));
    EXPECT_EQ(ReadFile(real), image);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
    std::filesystem::remove_all(folder);
}

// An image saved by the super-user stays its owner's with its mode, and an image with another
// name linked to it stays one file: both names hold the new image. A save through a link that
// the folder behind it refuses names that folder.
TEST(DatDoc, SaveKeepsTheFilesOwnerAndNamesAndSaysWhatRefused) {
    namespace fs = std::filesystem;
    const auto folder = TempFile("owned-dat");
    fs::remove_all(folder);
    fs::create_directories(folder / "theirs");
    fs::permissions(folder, fs::perms::all);
    const std::vector<std::uint8_t> old = ValidImage(200);
    const std::vector<std::uint8_t> image = ValidImage(300);
    const auto file = folder / "Show.DAT";
    WriteFile(file, old);
    fs::create_hard_link(file, folder / "Current.DAT");
    ::chmod(file.c_str(), 0664);
    const bool root = ::geteuid() == 0;
    if (root)
        ASSERT_EQ(::chown(file.c_str(), testing_support::kOrdinaryUser, 0), 0);
    testing_support::ScriptedUi ui;
    CDatDoc doc;
    ASSERT_TRUE(doc.OnOpenDocument(file.string()));
    doc.LoadImage(image.data(), image.size());
    ASSERT_TRUE(doc.OnFileSave());
    EXPECT_EQ(ReadFile(folder / "Current.DAT"), image);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_nlink, 2u);
    EXPECT_EQ(st.st_mode & 07777, 0664u);
    if (root)
        EXPECT_EQ(st.st_uid, testing_support::kOrdinaryUser);

    WriteFile(folder / "theirs" / "real.dat", old);
    ::chmod((folder / "theirs" / "real.dat").c_str(), 0666);
    fs::create_symlink("theirs/real.dat", folder / "Linked.DAT");
    ASSERT_TRUE(doc.OnOpenDocument((folder / "Linked.DAT").string()));
    doc.LoadImage(image.data(), image.size());
    ui.Clear();
    const auto said = testing_support::RunAsUser(testing_support::kOrdinaryUser, [&] {
        doc.OnFileSave();
        return ui.Texts().empty() ? std::string() : ui.Texts().back();
    });
    if (said) {
        EXPECT_EQ(*said, "Failed to save document.\n" + (folder / "theirs").string() +
                             ": Permission denied");
        EXPECT_EQ(ReadFile(folder / "theirs" / "real.dat"), old);
    }
    fs::remove_all(folder);
}

// An image saved and the program killed at each step of the save: the file holds the old image,
// the new one, or bytes that fail the checksum, never the new image followed by the old one's
// tail. Whenever the file was changed and the save did not finish, the next open by either name
// says where the old image is: Cancel changes nothing, Yes puts it back. Otherwise it says nothing.
TEST(DatDocTraced, ASaveKilledAtAnyStepLeavesAnImageThatIsOldNewOrInvalidAndOffersTheOldBack) {
    REQUIRE_TRACING();
    namespace fs = std::filesystem;
    const auto folder = TempFile("killed-dat");
    fs::remove_all(folder);
    fs::create_directories(folder);
    const auto file = folder / "Show.DAT";
    const std::vector<std::uint8_t> old = ValidImage(300);
    const std::vector<std::uint8_t> image = ValidImage(200);
    testing_support::ScriptedUi ui;
    CDatDoc saving;
    saving.LoadImage(image.data(), image.size());
    int offered = 0;
    for (const bool twoNames : {false, true}) {
        SCOPED_TRACE(twoNames);
        const auto reset = [&] {
            for (const auto& entry : fs::directory_iterator(folder))
                fs::remove(entry.path());
            WriteFile(file, old);
            if (twoNames)
                fs::create_hard_link(file, folder / "Current.DAT");
        };
        const auto save = [&] { ::_exit(saving.OnSaveDocument(file.string()) ? 0 : 4); };
        const auto look = [&](int step) {
            SCOPED_TRACE(testing::Message() << "killed at step " << step);
            const std::vector<std::uint8_t> now = ReadFile(file);
            ui.Clear();
            CDatDoc opened;
            if (now == old || now == image) {
                // Whole, old or new: a copy is of no more use and goes without a question.
                ASSERT_TRUE(opened.OpenFile(file.string()));
                EXPECT_TRUE(opened.ChecksumValid());
                EXPECT_EQ(opened.Image(), now);
                EXPECT_TRUE(ui.boxes.empty()) << testing::PrintToString(ui.Texts());
            } else {
                ++offered;
                EXPECT_NE(showlink::StoredChecksum(now.data(), now.size()),
                          showlink::ComputedChecksum(now.data(), now.size()));
                // Found by whichever name is opened.
                const fs::path asked = twoNames ? folder / "Current.DAT" : file;
                // No: the damaged image is not opened and its copy stays.
                ui.QueueAnswer(platform::MsgResult::No);
                EXPECT_FALSE(opened.OpenFile(asked.string()));
                ASSERT_EQ(ui.boxes.size(), 1u);
                EXPECT_EQ(ui.boxes[0].buttons, platform::MsgButtons::YesNo);
                EXPECT_EQ(
                    ui.boxes[0].text.rfind("A save of " + asked.string() + " did not finish.", 0),
                    0u)
                    << ui.boxes[0].text;
                EXPECT_EQ(ReadFile(file), now);
                const std::vector<fs::path> copies = testing_support::CopiesBeside(file);
                ASSERT_EQ(copies.size(), 1u);

                // The copy opened itself: the old image, to be saved under a name chosen.
                ui.Clear();
                CDatDoc fromCopy;
                ASSERT_TRUE(fromCopy.OpenFile(copies[0].string()));
                EXPECT_TRUE(ui.boxes.empty()) << testing::PrintToString(ui.Texts());
                EXPECT_EQ(fromCopy.Image(), old);
                EXPECT_TRUE(fromCopy.ChecksumValid());
                EXPECT_EQ(fromCopy.GetPathName(), "");
                EXPECT_EQ(fromCopy.GetTitle(), "Show.DAT");
                EXPECT_TRUE(fromCopy.IsModified());

                // Its copy where the open does not look: the image is refused as a save that
                // did not finish, not shown as an invalid image.
                fs::create_directory(folder / "elsewhere");
                const fs::path away = folder / "elsewhere" / copies[0].filename();
                fs::rename(copies[0], away);
                ui.Clear();
                EXPECT_FALSE(opened.OpenFile(asked.string()));
                ASSERT_EQ(ui.boxes.size(), 1u);
                EXPECT_EQ(ui.boxes[0].text.rfind("A save of " + asked.string() +
                                                     " did not finish: the file holds neither",
                                                 0),
                          0u)
                    << ui.boxes[0].text;
                fs::rename(away, copies[0]);
                fs::remove(folder / "elsewhere");

                ui.QueueAnswer(platform::MsgResult::Yes);
                ASSERT_TRUE(opened.OpenFile(file.string()));
                EXPECT_TRUE(opened.ChecksumValid());
                EXPECT_EQ(opened.Image(), old);
                EXPECT_EQ(ReadFile(file), old);
            }
            EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
            if (twoNames)
                EXPECT_EQ(ReadFile(folder / "Current.DAT"), ReadFile(file));
        };
        EXPECT_GT(testing_support::ForEachKilledStep(reset, save, look), 3);
        EXPECT_EQ(ReadFile(file), image);
    }
    EXPECT_GT(offered, 0);
    fs::remove_all(folder);
}

// An image with two names whose save was cut off part way, repaired, and the program killed at
// each step of the repair: its old image put back by Yes to the question, the copy opened itself
// and saved over it as proposed, or the new image saved over it again. The next open finds the
// old image or the new one whole, or asks and puts the old one back with Yes, never taking the
// cut-off bytes for either; nothing is left beside it. An image may itself begin with a NUL.
TEST(DatDocTraced, ARepairOfACutOffSaveKilledAtAnyStepKeepsTheOldImage) {
    REQUIRE_TRACING();
    namespace fs = std::filesystem;
    const auto folder = TempFile("repaired-dat");
    const auto file = folder / "Show.DAT";
    const auto other = folder / "Current.DAT";
    std::vector<std::uint8_t> nulFirst = ValidImage(300);
    nulFirst[2] = static_cast<std::uint8_t>(nulFirst[2] - nulFirst[0]); // its checksum's low byte 0
    const auto sum = showlink::ComputedChecksum(nulFirst.data(), nulFirst.size());
    nulFirst[0] = static_cast<std::uint8_t>(sum & 0xFF);
    nulFirst[1] = static_cast<std::uint8_t>(sum >> 8);
    ASSERT_EQ(nulFirst[0], 0u);
    const std::vector<std::uint8_t> image = ValidImage(200);
    testing_support::ScriptedUi ui;
    CDatDoc saving;
    saving.LoadImage(image.data(), image.size());

    using testing_support::Repair;
    for (const auto& old : {ValidImage(300), nulFirst}) {
        for (const Repair repair :
             {Repair::PutBack, Repair::CopySavedOver, Repair::SavedOverAgain}) {
            SCOPED_TRACE(testing::Message() << testing_support::RepairName(repair)
                                            << ", old image begins with " << int(old[0]));
            fs::remove_all(folder);
            fs::create_directories(folder);
            WriteFile(file, old);
            fs::create_hard_link(file, other);
            const auto run = [&] {
                testing_support::RunRepairAndExit(
                    repair, file, [] { return std::make_unique<CDatDoc>(); },
                    [&] { return saving.OnSaveDocument(file.string()); },
                    [&] { ui.QueueAnswer(platform::MsgResult::Yes); });
            };
            int asked = 0;
            const auto look = [&](int step) {
                SCOPED_TRACE(testing::Message() << "killed at step " << step);
                const std::vector<std::uint8_t> now = ReadFile(file);
                const bool whole = now == old || now == image;
                EXPECT_TRUE(whole || (!now.empty() && now.front() == 0));
                ui.Clear();
                ui.QueueAnswer(platform::MsgResult::Yes);
                CDatDoc opened;
                ASSERT_TRUE(opened.OpenFile(other.string())) << testing::PrintToString(ui.Texts());
                EXPECT_EQ(ui.boxes.size(), whole ? 0u : 1u) << testing::PrintToString(ui.Texts());
                asked += !whole;
                EXPECT_EQ(ReadFile(file), whole ? now : old);
                EXPECT_EQ(opened.Image(), ReadFile(file));
                EXPECT_TRUE(opened.ChecksumValid());
                EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
            };
            const int steps = testing_support::ForEachKilledRepair(
                file, [&] { saving.OnSaveDocument(file.string()); }, run, look);
            EXPECT_GT(steps, 3);
            EXPECT_GT(asked, 0);
            EXPECT_EQ(ReadFile(file), repair == Repair::SavedOverAgain ? image : old);
            EXPECT_TRUE(testing_support::CopiesBeside(file).empty());
        }
    }
    fs::remove_all(folder);
}

TEST(DatDoc, NewDocumentIsEmptyAndValidAndLogsOnlyWithAView) {
    CDatDoc doc;
    doc.LoadImage(std::vector<std::uint8_t>{1, 2, 3}.data(), 3);
    ASSERT_TRUE(doc.OnNewDocument());
    EXPECT_EQ(doc.DatLength(), 0);
    EXPECT_TRUE(doc.ChecksumValid());
    doc.LogLine("nowhere"); // no view: nothing happens
    ListView view;
    doc.AddView(&view);
    doc.LogLine("here");
    EXPECT_EQ(view.lines, std::vector<std::string>{"here"});
    doc.RemoveView(&view);
}

struct DatTransfer : ::testing::Test {
    // Time-outs and pauses run faster, by the tree's factor (declared first: it outlives the
    // peers).
    platform::FastWaits fastWaits_{testing_support::kFastWaitFactor};

    testing_support::ScriptedUi ui;
    MemoryApplication app;
    CDatDoc doc{app};
    ListView view;

    void SetUp() override {
        // The emulator's replies get a second, as in the other link suites: shortened, still
        // ample for a sanitized process on a busy machine.
        app.settings.serialTimeout = 1000;
        app.settings.serialDelay = 0;
        doc.AddView(&view);
        doc.SetTitle("SHOW.DAT");
    }
    void TearDown() override { doc.RemoveView(&view); }
    void AcceptDialog() {
        ui.QueueDialog([](platform::DialogRequest&) { return true; });
    }
};

TEST_F(DatTransfer, DownloadSendsTheImageUnchanged) {
    EmulatedPort port;
    ASSERT_TRUE(port.started);
    const auto image = ValidImage(500);
    doc.LoadImage(image.data(), image.size());
    app.settings.verbose = true;
    AcceptDialog();
    doc.OnDownload();
    EXPECT_EQ(port.emulator.StoredImage(), image); // no bank patch
    EXPECT_EQ(doc.Image(), image);
    EXPECT_EQ(view.lines.front(), "Ready to Download...");
    EXPECT_TRUE(view.Has("* Timeout set to 1 Second"));
    EXPECT_TRUE(view.Has("Version of Show Control Unit is [Ver 5.80]"));
    EXPECT_TRUE(view.Has("* Show Control Unit has a 64K EEPROM"));
    EXPECT_TRUE(view.Has("SHOW.DAT successfully downloaded!"));
    EXPECT_EQ(view.lines.back(), "Closing serial communications on Com1");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Download Successful!"});
    EXPECT_EQ(ui.dialogNames, std::vector<std::string>{"CCfgCommDlg"});
    const auto requests = port.emulator.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].unit, 0);
}

TEST_F(DatTransfer, DownloadCancelledOrRefused) {
    const auto image = ValidImage(500);
    doc.LoadImage(image.data(), image.size());
    doc.OnDownload(); // the dialog is cancelled: the image shows again, not the log's start
    EXPECT_EQ(view.lines, std::vector<std::string>{"The Size is 500"});

    EmulatorOptions nak;
    nak.nakCompletion = true;
    EmulatedPort port(nak);
    AcceptDialog();
    doc.OnDownload();
    EXPECT_EQ(view.clears, 2);
    EXPECT_EQ(view.lines.back(), "Error: Download Failed, NACKed by Show Control Unit!");
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"Download Failed, NACKed by Show Control Unit!"});
}

// Download DAT of an image opened from the copy kept of an image file: where that file has been
// saved since, or is held by another program past the wait (nobody can tell whether it was), the
// older image goes out only after Yes to a question that says which (No: nothing is sent), the
// file read once; where it was not, it goes out with no question.
TEST_F(DatTransfer, AnImageFromACopyOfAFileSavedSinceGoesOutOnlyAfterYes) {
    namespace fs = std::filesystem;
    enum class File { NotSaved, SavedSince, Held };
    const std::vector<std::uint8_t> older = ValidImage(300);
    const auto folder = TempFile("download-kept-copy");
    struct Case {
        File file;
        platform::MsgResult answer; // to the question, where it comes
    };
    for (const Case c :
         {Case{File::NotSaved, platform::MsgResult::Yes},
          Case{File::SavedSince, platform::MsgResult::No},
          Case{File::SavedSince, platform::MsgResult::Yes},
          Case{File::Held, platform::MsgResult::No}, Case{File::Held, platform::MsgResult::Yes}}) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.file) << " " << (c.answer == platform::MsgResult::Yes));
        fs::remove_all(folder);
        fs::create_directory(folder);
        const fs::path file = folder / "F.DAT";
        WriteFile(file, older);
        const fs::path copy = folder / ".F.DAT.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, std::string(older.begin(), older.end()));
        if (c.file != File::NotSaved)
            WriteFile(file, ValidImage(400));
        EmulatedPort port;
        ASSERT_TRUE(port.started);
        ASSERT_TRUE(doc.OpenFile(copy.string()));
        std::optional<testing_support::HeldFile> hold;
        if (c.file == File::Held) {
            hold.emplace(file.string());
            ASSERT_TRUE(hold->Held());
        }
        ui.Clear();
        const bool asked = c.file != File::NotSaved;
        const bool sent = c.answer == platform::MsgResult::Yes;
        if (asked)
            ui.QueueAnswer(c.answer);
        if (sent)
            AcceptDialog();
        const auto start = platform::WaitClock::now();
        doc.OnDownload();
        const auto waited = platform::WaitClock::now() - start;
        if (c.file == File::Held) {
            EXPECT_LT(waited, 2 * platform::kFileLockWait); // one wait
        }
        std::vector<std::string> boxes;
        if (c.file == File::SavedSince)
            boxes.push_back("F.DAT has been saved since the copy these contents come from was "
                            "made.\nDo you want to download these older contents as F.DAT?");
        if (c.file == File::Held)
            boxes.push_back("F.DAT is held by another program, so whether it has been saved since "
                            "the copy these contents come from was made is not known.\nDo you "
                            "want to download these older contents as F.DAT?");
        if (sent)
            boxes.push_back("Download Successful!");
        EXPECT_EQ(ui.Texts(), boxes);
        if (asked) {
            EXPECT_EQ(ui.boxes.front().defaultButton, 1);
        }
        if (sent)
            EXPECT_EQ(port.emulator.StoredImage(), older);
        else
            EXPECT_TRUE(port.emulator.Requests().empty());
    }
    fs::remove_all(folder);
}

// The image window's Save of an image opened from a kept copy, its file saved since and held by
// another program past the save's first look, then let go of while the save waits for it: the
// save looks again once it holds the file, and the older image replaces the newer only after Yes
// to its question (No the default). No writes nothing, says nothing more and keeps the copy.
TEST_F(DatTransfer, AnOlderImageGoesOverAFileHeldPastTheFirstLookOnlyAfterTheSavesQuestion) {
    namespace fs = std::filesystem;
    const std::vector<std::uint8_t> older = ValidImage(300);
    const std::vector<std::uint8_t> newer = ValidImage(400);
    const auto folder = TempFile("save-kept-copy");
    for (const platform::MsgResult answer : {platform::MsgResult::No, platform::MsgResult::Yes}) {
        SCOPED_TRACE(answer == platform::MsgResult::Yes);
        fs::remove_all(folder);
        fs::create_directory(folder);
        const fs::path file = folder / "F.DAT";
        WriteFile(file, older);
        const fs::path copy = folder / ".F.DAT.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, std::string(older.begin(), older.end()));
        ASSERT_TRUE(doc.OpenFile(copy.string()));
        WriteFile(file, newer);
        std::optional<testing_support::HeldFile> hold(std::in_place, file.string());
        std::jthread release;
        CSaveAsDlg told;
        ui.Clear();
        testing_support::QueueSaveAsLettingGo(ui, hold, release, told, file.string());
        ui.QueueAnswer(answer);
        const bool yes = answer == platform::MsgResult::Yes;
        EXPECT_EQ(doc.OnFileSave(), yes);
        EXPECT_TRUE(told.since.CannotTell() && told.since.held);
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                                  "F.DAT has been saved since the copy these contents come from "
                                  "was made.\nDo you want to replace it with these older "
                                  "contents?"});
        ASSERT_FALSE(ui.boxes.empty());
        EXPECT_EQ(ui.boxes.back().defaultButton, 1);
        EXPECT_EQ(ReadFile(file), yes ? older : newer);
        EXPECT_EQ(fs::exists(copy), !yes);
    }
    fs::remove_all(folder);
}

TEST_F(DatTransfer, RetrievalRunsOnceAndValidatesTheImage) {
    EmulatorOptions options;
    options.image = ValidImage(700);
    EmulatedPort port(options);
    ASSERT_TRUE(port.started);
    doc.RetrieveFromUnit(); // nothing requested: nothing happens
    EXPECT_TRUE(ui.dialogNames.empty());

    doc.RequestRetrieve();
    app.settings.verbose = true;
    AcceptDialog();
    doc.RetrieveFromUnit();
    EXPECT_FALSE(doc.RetrievePending());
    EXPECT_EQ(doc.Image(), options.image);
    EXPECT_TRUE(doc.ChecksumValid());
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.MemorySize(), 65536);
    EXPECT_TRUE(view.Has("* EEPROM space used for Show: 702"));
    EXPECT_TRUE(view.Has("DAT file successfully Retrieved"));
    EXPECT_TRUE(view.Has("The Size is 700"));
    EXPECT_EQ(view.lines.back(), "The Checksum passed validation");
    EXPECT_EQ(ui.Texts(), std::vector<std::string>{"Retrieval Successful"});

    doc.RetrieveFromUnit(); // the flag was cleared: runs once
    EXPECT_EQ(ui.dialogNames.size(), 1u);
}

TEST_F(DatTransfer, RetrievalVerdictsAndGates) {
    struct Case {
        const char* name;
        EmulatorOptions options;
        std::string box;
        bool semicolonSent;
    };
    EmulatorOptions empty;
    EmulatorOptions bad;
    bad.image = ValidImage(50);
    bad.image[10] ^= 0xFF;
    EmulatorOptions old;
    old.firmwareLine = "Ver 5.50";
    old.image = ValidImage(50);
    const Case cases[] = {
        {"empty", empty, "No Show to Retrieve!", false},
        {"invalid", bad, "Retrieval Failed", true},
        {"old", old,
         "This Show Controller has firmware revision 5.500000, and the required firmware "
         "revision is 5.61 or higher\n\nThe Script could not be archived successfully!",
         false},
    };
    for (const auto& c : cases) {
        EmulatedPort port(c.options);
        ASSERT_TRUE(port.started);
        ui.Clear();
        doc.RequestRetrieve();
        AcceptDialog();
        doc.RetrieveFromUnit();
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.box}) << c.name;
        bool semicolon = false;
        for (const auto& r : port.emulator.Requests()) {
            semicolon = semicolon || r.message[0] == showlink::kCmdReadImage;
        }
        EXPECT_EQ(semicolon, c.semicolonSent) << c.name;
    }
}

TEST_F(DatTransfer, InvalidRetrievedImageIsKeptButFlagged) {
    EmulatorOptions bad;
    bad.image = ValidImage(64);
    bad.image[0] ^= 0x01;
    EmulatedPort port(bad);
    doc.RequestRetrieve();
    AcceptDialog();
    doc.RetrieveFromUnit();
    EXPECT_EQ(doc.Image(), bad.image);
    EXPECT_FALSE(doc.ChecksumValid());
    EXPECT_EQ(view.lines.back(), "This file IS NOT a valid DAT file!");
    EXPECT_TRUE(view.Has("Closing serial communications on Com1"));
}

TEST_F(DatTransfer, BrokenRetrievalLeavesTheImageAsItWas) {
    EmulatorOptions options;
    options.image = ValidImage(40);
    options.claimedImageLength = 60; // announces more than it sends
    EmulatedPort port(options);
    ASSERT_TRUE(port.started);
    const auto before = ValidImage(10);
    doc.LoadImage(before.data(), before.size());
    doc.RequestRetrieve();
    AcceptDialog();
    doc.RetrieveFromUnit();
    EXPECT_EQ(doc.Image(), before);
    EXPECT_EQ(view.lines.back(),
              "Error: Timed out receiving response (COM1: " + port.emulator.SlavePath() + ")");
    EXPECT_TRUE(ui.Texts().empty());
}

} // namespace
