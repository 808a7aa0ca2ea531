// The SMPTE settings of a script: the new-script defaults, the [Smpte] section read and written,
// and the Configure SMPTE command.
#include "foundation/smpte_timecode.h"
#include "foundation/status.h"
#include "reproducer/smpte_interface.h"
#include "script/smpte_dialog.h"
#include "tests/script/ksf_test_support.h"
#include "tests/support/held_file.h"
#include "tests/support/killed_save.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <stdlib.h>

#include <string>

namespace {

using ksf_test::KsfTest;
using ksf_test::Save;

// The [Smpte] section of a saved script, header to the next empty line; empty when none.
std::string SmpteSection(CVLDoc& doc) {
    // Save returns the whole script text. Searching for the header together with its CR LF avoids
    // matching "[Smpte]" when it appears inside a value. The length runs from the header to the
    // first blank line and adds 2, so the section keeps its last line's CR LF but not the empty
    // line. For example, "[Smpte]\r\nA=1\r\n\r\n" at 0 has its blank line at 12, giving length 14
    // and "[Smpte]\r\nA=1\r\n".
    const std::string text = Save(doc);
    const std::size_t at = text.find("[Smpte]\r\n");
    if (at == std::string::npos)
        return {};
    return text.substr(at, text.find("\r\n\r\n", at) + 2 - at);
}

// Inserts the block in front of the CR LF that precedes "[Inputs]". The previous section then ends
// with a blank line, and that CR LF follows the inserted lines. Because every case's lines end in
// CR LF, that CR LF becomes the blank line that ends the new section, which is where SmpteSection
// stops. If the script has no "\r\n[Inputs]", find gives npos and insert throws std::out_of_range.
std::string InsertSmpte(const std::string& script, const std::string& lines) {
    std::string text = script;
    text.insert(text.find("\r\n[Inputs]"), "\r\n[Smpte]\r\n" + lines);
    return text;
}

TEST_F(KsfTest, NewScriptHasTheSmpteDefaultsAndNoSection) {
    auto doc = NewDoc();
    EXPECT_EQ(doc->m_nSmpteUsed, 0);
    EXPECT_EQ(doc->m_nSmpteDevice, 2);
    EXPECT_EQ(doc->m_wChaseDropoutTolerance, 5);
    ReelvoxSMPTEInterface_c* smpte = doc->m_Reelvox.SMPTEInterface();
    ASSERT_NE(smpte, nullptr);
    EXPECT_EQ(smpte->GetUnitType(), 2);
    EXPECT_EQ(smpte->GetBitsCapable(), 0);
    EXPECT_EQ(smpte->IsGenerating(), QOR_TRUE);
    EXPECT_EQ(smpte->GetVideoSync(), QOR_FALSE);
    EXPECT_EQ(smpte->GetFrameRate(), 5);
    EXPECT_EQ(smpte->GetClockFreq(), 4);
    EXPECT_EQ(smpte->GetSmpteReset(), QOR_TRUE);
    // With m_nSmpteUsed at 0, no section is written, even though the interface already holds its
    // defaults.
    EXPECT_EQ(Save(*doc).find("[Smpte]"), std::string::npos);

    // With SMPTE used the defaults are written in the section's order.
    doc->m_nSmpteUsed = 1;
    // The comparison is whole, and SmpteSection stops at the blank line. So this pins every key,
    // its order, and that nothing follows EndTime.
    EXPECT_EQ(SmpteSection(*doc), ksf_test::Crlf("[Smpte]\n"
                                                 "Mode=Generate-NoVideoGenlock\n"
                                                 "SmpteDevice=Tembrel\n"
                                                 "SmpteSampleClk=48.0\n"
                                                 "SmpteGenlockNTSC=YES\n"
                                                 "EnabledOnPowerUp=NO\n"
                                                 "StartButtonRestarts=YES\n"
                                                 "StopAtEndTime=YES\n"
                                                 "ShowControlPortConfiguredAsMIDI=NO\n"
                                                 "UseMTC=NO\n"
                                                 "EnableTimeStamp=NO\n"
                                                 "MuteWhenStopped=NO\n"
                                                 "FrameRate=30 FPS\n"
                                                 "ChaseDropoutTolerance=5\n"
                                                 "PrerollTime=00:00:00.00\n"
                                                 "StartTime=00:00:00.00\n"
                                                 "EndTime=00:00:00.00\n"));
}

TEST_F(KsfTest, SmpteSectionReadsAndWritesBack) {
    const std::string base = Save(*NewDoc());
    struct Case {
        const char* lines;
        const char* written; // lines expected in the section written back
    };
    // Each expectation is found as one substring, so a multi-line expectation must appear
    // contiguously and in that order. That is why cases also list the defaults written between two
    // keys, such as SmpteDevice through SmpteGenlockNTSC between Mode and EnabledOnPowerUp. The
    // cases cover device names in any letter case, unknown values written back as defaults, yes/no
    // words written back as YES/NO, and a frame rate read as 30 FPS.
    const Case cases[] = {
        {"SmpteDevice=Reelvox2016bit\r\n", "SmpteDevice=ReelvoxLegacy\r\n"},
        {"SmpteDevice=reelvox2424BIT\r\n", "SmpteDevice=ReelvoxAll\r\n"},
        {"SmpteDevice=Unknown\r\n", "SmpteDevice=Tembrel\r\n"},
        {"UseMTC=YES\r\nShowControlPortConfiguredAsMIDI=NO\r\n",
         "ShowControlPortConfiguredAsMIDI=NO\r\nUseMTC=NO\r\nEnableTimeStamp=YES\r\n"},
        {"Mode=Generate-NoVideoGenlock\r\n", "Mode=Generate-NoVideoGenlock\r\n"},
        {"Mode=ReadExternal\r\nEnabledOnPowerUp=enabled\r\n",
         "Mode=ReadExternal\r\nSmpteDevice=Tembrel\r\nSmpteSampleClk=48.0\r\n"
         "SmpteGenlockNTSC=YES\r\nEnabledOnPowerUp=YES\r\n"},
        {"Mode=whatever\r\n", "Mode=Generate-NoVideoGenlock\r\n"},
        {"SmpteSampleClk=44.0\r\nSmpteGenlockNTSC=no\r\n",
         "SmpteSampleClk=44.0\r\nSmpteGenlockNTSC=NO\r\n"},
        {"StopAtEndTime=false\r\nStartButtonRestarts=Disabled\r\n",
         "StartButtonRestarts=NO\r\nStopAtEndTime=NO\r\n"},
        {"FrameRate=29.97 Drop FPS\r\nStartTime=01:02:03.04\r\n",
         "FrameRate=29.97 Drop FPS\r\nChaseDropoutTolerance=5\r\nPrerollTime=00:00:00.00\r\n"
         "StartTime=01:02:03.04\r\n"},
        {"FrameRate=60 FPS\r\nChaseDropoutTolerance=12\r\n",
         "FrameRate=30 FPS\r\nChaseDropoutTolerance=12\r\n"},
        {"MuteWhenStopped=true\r\n", "MuteWhenStopped=YES\r\n"},
    };
    // Each case starts from the same new script saved to text, so no case sees another's settings.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        auto doc = Load(InsertSmpte(base, c.lines));
        // Any [Smpte] section marks SMPTE as used, even one whose only value is unknown, such as
        // "Mode=whatever".
        EXPECT_EQ(doc->m_nSmpteUsed, 1);
        EXPECT_NE(SmpteSection(*doc).find(c.written), std::string::npos) << SmpteSection(*doc);
    }

    // Beyond the written text, these lines check the fields the read sets. The legacy device name
    // sets the document's device and the interface's unit type alike.
    auto legacy = Load(InsertSmpte(base, "SmpteDevice=Reelvox2016bit\r\n"));
    EXPECT_EQ(legacy->m_nSmpteDevice, 1);
    EXPECT_EQ(legacy->m_Reelvox.SMPTEInterface()->GetUnitType(), 1);
    // EnabledOnPowerUp is given before Mode here, and it still reaches the interface.
    auto power = Load(InsertSmpte(base, "EnabledOnPowerUp=YES\r\nMode=ReadExternal\r\n"));
    EXPECT_EQ(power->m_Reelvox.SMPTEInterface()->GetStartOnPower(), QOR_TRUE);
}

TEST_F(KsfTest, ScriptWithSmpteOpensAndSavesIdentically) {
    const std::string text = ksf_test::ReadDataFile("full_form.ksf");
    auto doc = Load(text);
    EXPECT_EQ(doc->m_nSmpteUsed, 1);
    EXPECT_EQ(doc->m_wChaseDropoutTolerance, 8);
    // The first save must reproduce the file. Loading that save and saving again checks that the
    // read and write agree with each other, not only with the file on disk.
    EXPECT_TRUE(ksf_test::SameText(text, Save(*doc)));
    // Saved again after another read: still the same bytes.
    auto again = Load(Save(*doc));
    EXPECT_TRUE(ksf_test::SameText(text, Save(*again)));
}

TEST_F(KsfTest, ConfigureSmpteUnchangedKeepsTheScriptUnmodified) {
    auto doc = Load(ksf_test::ReadDataFile("full_form.ksf"));
    // Clearing the flag after the load means any modification that OnConfigureSmpte sets can be
    // seen.
    doc->SetModifiedFlag(false);
    const std::string before = Save(*doc);
    CSmpteDlg seen;
    // The handler copies the dialog as it was shown, so the lines below check that its fields were
    // filled from full_form.ksf.
    ui.QueueDialog([&](platform::DialogRequest& request) {
        seen = dynamic_cast<CSmpteDlg&>(request);
        return true; // OK without a change
    });
    doc->OnConfigureSmpte();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(Save(*doc), before);
    EXPECT_EQ(seen.smpteUsed, 1);
    EXPECT_EQ(seen.device, 1);
    EXPECT_EQ(seen.dropoutTolerance, 8);
    EXPECT_EQ(seen.controlPort, CSmpteDlg::kMidiPort);
    EXPECT_EQ(seen.useMtc, 1);
    EXPECT_EQ(seen.mode, CSmpteDlg::kGenerateVideoSync);
    EXPECT_EQ(seen.frameRate, 2);
    EXPECT_EQ(seen.clockFrequency, 3);
    EXPECT_EQ(seen.end, "01:30:00.12");

    // Cancel changes nothing, whatever the dialog holds.
    ui.QueueDialog([](platform::DialogRequest& request) {
        // The edit is made on the dialog but returned with false, so the tolerance stays at the 8
        // read from the file.
        dynamic_cast<CSmpteDlg&>(request).dropoutTolerance = 3;
        return false;
    });
    doc->OnConfigureSmpte();
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->m_wChaseDropoutTolerance, 8);
}

TEST_F(KsfTest, ConfigureSmpteChangesMarkTheScript) {
    struct Case {
        const char* what;
        void (*edit)(CSmpteDlg&);
        const char* written;
    };
    const Case cases[] = {
        {"tolerance", [](CSmpteDlg& d) { d.dropoutTolerance = 9; }, "ChaseDropoutTolerance=9\r\n"},
        {"used", [](CSmpteDlg& d) { d.smpteUsed = 1; }, "[Smpte]\r\n"},
        {"interface setting",
         [](CSmpteDlg& d) {
             d.smpteUsed = 1;
             d.mode = CSmpteDlg::kReadExternal;
             d.controlPort = CSmpteDlg::kNoPort;
             d.enableTimeStamp = 1;
         },
         "Mode=ReadExternal\r\n"},
        {"time",
         [](CSmpteDlg& d) {
             d.smpteUsed = 1;
             d.preroll = "00:00:10.05";
         },
         "PrerollTime=00:00:10.05\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto doc = NewDoc();
        doc->SetModifiedFlag(false);
        // Every case except "used" starts with SMPTE on, so the section is written and the edit
        // can be found in it. The "used" case starts with SMPTE off, so switching it on is itself
        // the change, and the header appearing shows that.
        if (std::string(c.what) != "used")
            doc->m_nSmpteUsed = 1;
        ui.QueueDialog([&](platform::DialogRequest& request) {
            c.edit(dynamic_cast<CSmpteDlg&>(request));
            return true;
        });
        doc->OnConfigureSmpte();
        EXPECT_TRUE(doc->IsModified());
        EXPECT_NE(SmpteSection(*doc).find(c.written), std::string::npos) << SmpteSection(*doc);
    }
}

TEST_F(KsfTest, ConfigureNowDownloadsThroughTheInstalledEntry) {
    auto doc = NewDoc();
    // Records the three flags of each call, so the expectation checks both how many calls were
    // made and their arguments.
    std::vector<std::array<bool, 3>> calls;
    app.App().entries.downloadSmpte = [&](CVLDoc&, bool inlineDownload, bool loadTriggers,
                                          bool full) {
        calls.push_back({inlineDownload, loadTriggers, full});
        return 2;
    };
    ui.QueueDialog([](platform::DialogRequest& request) {
        dynamic_cast<CSmpteDlg&>(request).configureNow = 1;
        return true;
    });
    doc->OnConfigureSmpte();
    // A single call with only the full flag set.
    EXPECT_EQ(calls, (std::vector<std::array<bool, 3>>{{false, false, true}}));
}

// Configure Now of contents opened from the copy kept of a script: where the script has been
// saved since, or another program holds it past the wait (nobody can tell whether it was), the
// copy's settings go to the reproducer only after Yes to a question that says which, No the
// default; No sends nothing. A copy of a script not saved since sends with no question.
TEST_F(KsfTest, ConfigureNowOfContentsFromACopyOfAFileSavedSinceAsksFirst) {
    namespace fs = std::filesystem;
    using platform::MsgResult;
    // NotSaved leaves the file as the copy holds it. SavedSince appends a line to the file. Held
    // appends the line and also keeps the file locked through the command.
    enum class File { NotSaved, SavedSince, Held };
    struct Case {
        File file;
        MsgResult answer; // to the question, where it comes
    };
    // Shortens the waits, so the Held case gives up on the lock quickly.
    const platform::FastWaits fast(testing_support::kFastWaitFactor);
    std::string folderName = (fs::temp_directory_path() / "smpte-copy-XXXXXX").string();
    // mkdtemp replaces the Xs in place in the string's buffer and returns null on failure.
    ASSERT_NE(::mkdtemp(folderName.data()), nullptr);
    const fs::path folder(folderName);
    const fs::path file = folder / "Show.ksf";
    const fs::path copy = folder / ".Show.ksf.Ab12Cd.velmora-old";
    // The text of a freshly saved script is written to the copy in every case, so the contents
    // opened are always the same.
    ASSERT_TRUE(NewDoc()->OnSaveDocument(file.string()));
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    for (const Case c :
         {Case{File::NotSaved, MsgResult::Yes}, Case{File::SavedSince, MsgResult::No},
          Case{File::SavedSince, MsgResult::Yes}, Case{File::Held, MsgResult::No},
          Case{File::Held, MsgResult::Yes}}) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.file) << " " << (c.answer == MsgResult::Yes));
        // Both files are rewritten in each pass, so no case inherits the previous one's file.
        testing_support::WriteKeptCopy(copy, file, text);
        // The temporary stream is closed at the end of the statement, so the file is complete
        // before the copy is opened.
        std::ofstream(file, std::ios::binary)
            << text << (c.file != File::NotSaved ? "; newer\r\n" : "");
        // A fresh document for each case, opened from the copy rather than from the file.
        CVLDoc doc(app.App());
        ASSERT_TRUE(doc.OpenFile(copy.string()));
        int sent = 0;
        app.App().entries.downloadSmpte = [&](CVLDoc&, bool, bool, bool) {
            ++sent;
            return 2;
        };
        // The optional releases the hold at the end of each pass.
        std::optional<testing_support::HeldFile> hold;
        if (c.file == File::Held) {
            hold.emplace(file.string());
            // The lock must already be in place, or the Held case would reach the command as a
            // plain saved-since file.
            ASSERT_TRUE(hold->Held());
        }
        // Drops whatever the open showed, so the boxes checked below come only from
        // OnConfigureSmpte.
        ui.Clear();
        ui.QueueDialog([](platform::DialogRequest& request) {
            dynamic_cast<CSmpteDlg&>(request).configureNow = 1;
            return true;
        });
        // An answer is queued only where a question is expected.
        const bool asked = c.file != File::NotSaved;
        if (asked)
            ui.QueueAnswer(c.answer);
        doc.OnConfigureSmpte();
        // Both questions end with the same sentence; only the reason before it differs.
        const std::string question = ".\nDo you want to send the SMPTE settings of these older "
                                     "contents to the reproducer?";
        std::vector<std::string> boxes;
        if (c.file == File::SavedSince)
            boxes.push_back("Show.ksf has been saved since the copy these contents come from was "
                            "made" +
                            question);
        if (c.file == File::Held)
            boxes.push_back("Show.ksf is held by another program, so whether it has been saved "
                            "since the copy these contents come from was made is not known" +
                            question);
        EXPECT_EQ(ui.Texts(), boxes);
        if (asked) {
            EXPECT_EQ(ui.boxes.front().defaultButton, 1);
        }
        // NotSaved sends without a question, so its Yes entry counts 1. The other cases send only
        // on Yes, so SavedSince or Held with No counts 0.
        EXPECT_EQ(sent, c.answer == MsgResult::Yes ? 1 : 0);
    }
    // The folder made by mkdtemp is not removed for the test by anything else, so it is removed
    // here.
    fs::remove_all(folder);
}

} // namespace
