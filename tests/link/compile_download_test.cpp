// From "Compile Script and Download" to the controller: the compile driver hands a clean image
// to the link through its hand-off, and the emulated controller stores it with its banks.
#include "link/vl_doc_link.h"

#include "link/comm_dialog.h"
#include "link/script_transfer.h"
#include "platform/file_lock.h"
#include "tests/compiler/compile_fixture.h"
#include "tests/link/link_fixtures.h"
#include "tests/support/fast_waits.h"
#include "tests/support/held_file.h"
#include "tests/support/killed_save.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace {

using compile_testing::ReadBinary;
using compile_testing::WriteBinary;

class CompileAndDownload : public compile_testing::CompileTest {
protected:
    // Time-outs and pauses run faster, by the tree's factor (declared first: it outlives the
    // peers).
    platform::FastWaits fastWaits_{testing_support::kFastWaitFactor};

    void SetUp() override {
        CompileTest::SetUp();
        CSeq& main = AddSequence("Main");
        AddEvent(main, "00:00.00", "Nop");
        AddEvent(main, "00:01.00", "On", "Output1");
        link.settings.serialTimeout = 1000;
        link.settings.serialDelay = 0;
        link.settings.noArchiveOffer = true;
        doc_->m_wAddress = 7;
        app_.App().entries.countComPorts = [] { return CountComPorts(); };
        app_.App().entries.storeArchive = nullptr;
    }

    // The script saved as Show1.ksf, a copy kept of what it holds beside it, and in place of the
    // document built here the one opened from that copy; `savedSince`: the file is then saved
    // with newer text. Answers the copy's path.
    std::filesystem::path OpenFromKeptCopy(bool savedSince) {
        const std::filesystem::path file = folder_.Path() / "Show1.ksf";
        // Saved anew: the document may be one opened from an earlier copy, whose save over a
        // file saved since would ask first.
        std::filesystem::remove(file);
        EXPECT_TRUE(doc_->OnSaveDocument(file.string()));
        const std::filesystem::path copy = folder_.Path() / ".Show1.ksf.Ab12Cd.velmora-old";
        testing_support::WriteKeptCopy(copy, file, ReadBinary(file));
        if (savedSince)
            WriteBinary(file, ReadBinary(file) + "; newer\r\n");
        auto opened = std::make_unique<CVLDoc>(app_.App());
        EXPECT_TRUE(opened->OpenFile(copy.string())) << testing::PrintToString(ui_.Texts());
        doc_->RemoveView(&view_);
        doc_ = std::move(opened);
        doc_->AddView(&view_);
        return copy;
    }

    link_tests::AppLink link{app_.App().m_Download, app_.App().m_bBatch};
};

TEST_F(CompileAndDownload, CleanCompileReachesTheController) {
    link_tests::EmulatedPort port;
    ASSERT_TRUE(port.started);
    ui_.QueueDialog([](platform::DialogRequest& r) {
        EXPECT_EQ(std::string(r.DialogName()), "CCfgCommDlg");
        auto& dialog = dynamic_cast<CommDialogRequest&>(r);
        EXPECT_EQ(dialog.m_strMessage, "Script Compiled Successfully");
        EXPECT_EQ(dialog.m_strTitleSuffix, " to a Harnel4");
        return true;
    });
    Compile();

    const auto image = DocImage();
    ASSERT_GT(image.size(), showlink::kImageBankOffset);
    EXPECT_EQ(image[showlink::kImageBankOffset], 8); // the document keeps the patched image
    EXPECT_EQ(port.emulator.StoredImage(), image);
    EXPECT_EQ(showlink::StoredChecksum(image.data(), image.size()),
              showlink::ComputedChecksum(image.data(), image.size()));
    EXPECT_EQ(doc_->m_nUnitEepromSize, 65536);
    EXPECT_DOUBLE_EQ(doc_->m_dUnitVersion, 5.80);
    EXPECT_EQ(doc_->m_nCompileRunning, 0);
    for (const auto& request : port.emulator.Requests()) {
        EXPECT_EQ(request.unit, 7);
    }
    ASSERT_NE(view_.Find("Show1.DAT successfully downloaded!"), nullptr);
    const auto* success = view_.Find("Download Successful! Don't forget to save backup copies of "
                                     "your KSF and unique, user created PCL files!!!");
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->colour, kColourBlue);
    EXPECT_EQ(view_.lines.back().text, "Closing serial communications on Com1");
}

TEST_F(CompileAndDownload, ArchiveOfferOnlyWithAnArchiveStoreAndSmpteGoesFirst) {
    link_tests::EmulatedPort port;
    ASSERT_TRUE(port.started);
    link.settings.noArchiveOffer = false;
    link.commandLine = true; // no dialog
    Compile();
    for (const auto& box : ui_.Texts()) {
        EXPECT_EQ(box.find("compress and store"), std::string::npos);
    }

    int stored = 0;
    std::vector<bool> reproducer;
    doc_->m_nSmpteUsed = 1;
    app_.App().entries.downloadSmpte = [&](CVLDoc&, bool, bool, bool full) {
        reproducer.push_back(full);
        return 2;
    };
    app_.App().entries.storeArchive = [&](CVLDoc&, CSerialLink& serial) {
        stored += serial.IsOpen() ? 1 : 0;
    };
    ui_.QueueAnswer(platform::MsgResult::No);  // SMPTE: triggers only
    ui_.QueueAnswer(platform::MsgResult::Yes); // store the archive
    doc_->m_poSeqList[0]->m_nNeedsCompile = 1;
    Compile();
    EXPECT_EQ(reproducer, std::vector<bool>{false});
    EXPECT_EQ(stored, 1);
}

// Contents opened from the copy kept of a script. Where the file has been saved since, or it is
// held by another program past the wait (nobody can tell whether it was), the compile view names
// them as what they are, and only Yes to a question that says so (asked once, before the compile)
// writes the file's image from them and downloads it; the file is read once. The archive offer
// then names them too, says why and has No as its default: Enter stores nothing. No writes and
// sends nothing, and the run says why. Where it was not saved since, the file's image is written
// beside it (wherever the current folder is) and downloaded with no question, and the plain
// offer stores on Enter, as ever.
TEST_F(CompileAndDownload, ContentsFromACopyOfAFileSavedSinceGoOutOnlyAfterAQuestion) {
    using platform::MsgResult;
    enum class File { NotSaved, SavedSince, Held };
    const std::string since = "Show1.ksf has been saved since the copy these contents come from "
                              "was made";
    const std::string held = "Show1.ksf is held by another program, so whether it has been saved "
                             "since the copy these contents come from was made is not known";
    struct Case {
        File file;
        MsgResult answer; // to the question, where it comes
    };
    const compile_testing::TempFolder elsewhere;
    for (const Case c :
         {Case{File::NotSaved, MsgResult::Yes}, Case{File::SavedSince, MsgResult::No},
          Case{File::SavedSince, MsgResult::Yes}, Case{File::Held, MsgResult::No},
          Case{File::Held, MsgResult::Yes}}) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.file) << " " << (c.answer == MsgResult::Yes));
        link_tests::EmulatedPort port;
        ASSERT_TRUE(port.started);
        link.commandLine = true;
        link.settings.noArchiveOffer = false;
        int stored = 0;
        app_.App().entries.storeArchive = [&](CVLDoc&, CSerialLink&) { ++stored; };
        OpenFromKeptCopy(c.file != File::NotSaved);
        ASSERT_EQ(doc_->GetTitle(), "Show1.ksf");
        WriteBinary(ImageFile(), "the newer text's image");
        std::filesystem::current_path(elsewhere.Path());
        std::optional<testing_support::HeldFile> hold;
        if (c.file == File::Held) {
            hold.emplace((folder_.Path() / "Show1.ksf").string());
            ASSERT_TRUE(hold->Held());
        }
        ui_.Clear();
        const bool asked = c.file != File::NotSaved;
        if (asked)
            ui_.QueueAnswer(c.answer);
        // The question comes before the compile's work: nothing of it is in the view yet.
        bool askedBeforeWork = false;
        ui_.whileShown = [&](const platform::MessageBoxRequest&) {
            if (ui_.boxes.size() == 1)
                askedBeforeWork = view_.Find("Compiling Configuration...") == nullptr;
        };
        // The archive offer is answered by its default (Enter).
        const auto start = platform::WaitClock::now();
        Compile();
        const auto waited = platform::WaitClock::now() - start;
        ui_.whileShown = nullptr;
        if (c.file == File::Held) {
            // One wait for the held file, not one for each thing the run does with the answer.
            EXPECT_GE(waited, platform::kFileLockWait);
            EXPECT_LT(waited, 2 * platform::kFileLockWait);
        }

        const std::string fact = c.file == File::Held ? held : since;
        const bool written = c.answer == MsgResult::Yes;
        const std::string named =
            asked ? "the contents opened from the copy of Show1.ksf" : std::string("Show1.ksf");
        EXPECT_NE(view_.Find("Compiling " + named + "..."), nullptr)
            << testing::PrintToString(view_.Texts());
        const std::string summary =
            (asked ? "The contents opened from the copy of Show1.ksf" : "Show1.ksf") +
            std::string(" compiled with 0 Error(s), 0 Warning(s)");
        EXPECT_NE(view_.Find(summary), nullptr) << testing::PrintToString(view_.Texts());
        std::vector<std::string> boxes;
        if (asked) {
            boxes.push_back(fact + ".\nDo you want to write Show1.DAT from these older contents "
                                   "and download it?");
            EXPECT_TRUE(askedBeforeWork);
            EXPECT_EQ(ui_.boxes.front().defaultButton, 1);
        }
        if (written)
            boxes.push_back(asked ? "Download Successful!\n\nDo you want to compress and store the "
                                    "contents opened from the copy of Show1.ksf as well?\n" +
                                        (c.file == File::Held ? fact + "."
                                                              : since + ": what it holds now is "
                                                                        "newer than they are.")
                                  : "Download Successful!\n\nDo you want to compress and store "
                                    "Show1.KSF as well?");
        EXPECT_EQ(ui_.Texts(), boxes);
        EXPECT_EQ(stored, asked ? 0 : 1);
        if (written) {
            const CompilerState& state = GetCompilerState();
            EXPECT_EQ(ReadBinary(ImageFile()),
                      std::string(state.image.begin(), state.image.begin() + state.imageLength));
            EXPECT_EQ(port.emulator.StoredImage(), DocImage());
            EXPECT_NE(view_.Find("Show1.DAT successfully downloaded!"), nullptr);
        } else {
            EXPECT_EQ(ReadBinary(ImageFile()), "the newer text's image");
            EXPECT_TRUE(port.emulator.Requests().empty());
            const auto* why =
                view_.Find("Script Compiled, but its image could not be written (" +
                           ImageFile().string() + ": " + fact + "), so it was not downloaded.");
            ASSERT_NE(why, nullptr) << testing::PrintToString(view_.Texts());
            EXPECT_EQ(why->colour, kColourRed);
        }
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.Path()));
    }
}

TEST_F(CompileAndDownload, FirmwareTheCompilerRecordedGatesTheDownload) {
    testing_support::EmulatorOptions old;
    old.firmwareLine = "Ver 5.50";
    link_tests::EmulatedPort port(old);
    ASSERT_TRUE(port.started);
    link.commandLine = true;
    Compile();
    ASSERT_EQ(doc_->m_nCompiledOK, 1);
    // A command of the script asked for 5.61 (as the event compiler records it).
    CompilerState& state = GetCompilerState();
    state.compileView = &view_;
    state.highestFirmware = 5.61;
    state.highestFirmwareText = "5.61";
    state.highestFirmwareCommand = "Internal:Wait";
    state.highestFirmwareExternal = false;
    view_.lines.clear();
    EXPECT_FALSE(showlink::DownloadCompiledScript(*doc_));
    const auto* terminated = view_.Find("       Download Terminated!");
    ASSERT_NE(terminated, nullptr);
    EXPECT_EQ(terminated->colour, kColourRed);
    EXPECT_NE(view_.Find("       This internal command requires Firmware [V5.61] and above"),
              nullptr);
    EXPECT_NE(view_.Find("Error: [Internal:Wait]"), nullptr);
    EXPECT_DOUBLE_EQ(doc_->m_dUnitVersion, 5.50);
}

} // namespace
