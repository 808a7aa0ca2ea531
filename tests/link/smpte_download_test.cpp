// The SMPTE configuration download of a script against the emulated reproducer system: inline
// with its compile-view lines, and on the download dialog's worker, which a cancel stops at
// once with the port closed.
#include "link/download_dialog.h"
#include "link/download_thread.h"
#include "link/reproducer_download.h"
#include "link/vl_doc_link.h"

#include "foundation/serial_port.h"
#include "foundation/smpte_timecode.h"
#include "foundation/status.h"
#include "reproducer/reelvox_system.h"
#include "reproducer/smpte_interface.h"
#include "reproducer/trigger_table.h"
#include "tests/compiler/compile_fixture.h"
#include "tests/link/link_fixtures.h"
#include "tests/support/fast_waits.h"
#include "tests/support/reproducer_emulator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using testing_support::ReelvoxAnswer;
using testing_support::ReelvoxRule;
using testing_support::ReproducerEmulator;
using testing_support::ReproducerEmulatorOptions;
using Clock = std::chrono::steady_clock;
using Commands = std::vector<std::pair<int, int>>; // command, first data byte or -1

// Fixture for these tests: a compile-test document with address 7 whose compile view is `view_`.
// Emulate puts a reproducer emulator behind COM1, and TearDown puts back the port lookup that was
// in force before Emulate and stops the emulator.
class SmpteDownload : public compile_testing::CompileTest {
protected:
    // Time-outs and pauses run faster, by the tree's factor (declared first: it outlives the
    // peers).
    platform::FastWaits fastWaits_{testing_support::kFastWaitFactor};

    void SetUp() override {
        CompileTest::SetUp();
        // The download writes its progress and error lines to the compile view, so routing it to
        // `view_` is what lets Lines() and view_.Texts() see them.
        GetCompilerState().compileView = &view_;
        // Address 7 reappears in the expected trigger packets, both as a packet byte and inside
        // their checksum sum.
        doc_->m_wAddress = 7;
        ui_.Clear();
    }
    void TearDown() override {
        // The lookup that Emulate installed captures the emulator's slave path, so it is replaced
        // before the emulator stops and cannot outlive this test.
        platform::SetSerialPortLookup(previousLookup_);
        if (emulator)
            emulator->Stop();
        CompileTest::TearDown();
    }
    // The emulated system as COM1.
    void Emulate(ReproducerEmulatorOptions options = {}) {
        emulator = std::make_unique<ReproducerEmulator>(std::move(options));
        // An ASSERT in a void helper returns only from the helper, so a test whose emulator fails
        // to start still runs on and fails at its own checks.
        ASSERT_TRUE(emulator->Start());
        const std::string path = emulator->SlavePath();
        // Only port number 1 resolves to the emulator, and every other number gets a path that
        // does not exist, which is how serialPort = 4 becomes an open failure. The lookup returned
        // here is the one TearDown puts back.
        previousLookup_ = platform::SetSerialPortLookup(
            [path](int n) { return n == 1 ? path : std::string("/nonexistent/port"); });
    }
    // The hour differs per sequence so that trigger packets, whose first byte is the hour, can be
    // told apart; minutes, seconds and frames are fixed at 2, 3 and 4.
    CSeq& SmpteSequence(const std::string& name, int hour) {
        CSeq& sequence = AddSequence(name);
        sequence.m_nSmpteStartOn = 1;
        sequence.m_anSmpteStart = {hour, 2, 3, 4};
        return sequence;
    }
    // Every frame must carry a good checksum and the 0xFE destination. EXPECT rather than ASSERT
    // keeps a bad frame in the returned list, so the order checks still run.
    Commands Sent() const {
        Commands commands;
        for (const auto& frame : emulator->Frames()) {
            EXPECT_TRUE(frame.checksumOk);
            EXPECT_EQ(frame.destination, 0xFE);
            commands.emplace_back(frame.command, frame.data.empty() ? -1 : frame.data[0]);
        }
        return commands;
    }
    // Each compile-view line as text and colour, in the order written, so whole logs can be
    // compared at once.
    std::vector<std::pair<std::string, std::int32_t>> Lines() const {
        std::vector<std::pair<std::string, std::int32_t>> lines;
        for (const auto& line : view_.lines)
            lines.emplace_back(line.text, line.colour);
        return lines;
    }
    // The document's own reproducer system, whose states and error mode the tests read and set
    // directly.
    Reelvox_c& System() { return doc_->m_Reelvox; }
    ReelvoxSMPTEInterface_c& Smpte() { return *System().SMPTEInterface(); }

    // Tests reach the app's download settings through this: serial port, serial delay, archive
    // offer and command-line mode.
    link_tests::AppLink link{app_.App().m_Download, app_.App().m_bBatch};
    std::unique_ptr<ReproducerEmulator> emulator;

private:
    // Set by Emulate and put back by TearDown; only Emulate writes it.
    platform::SerialPortLookup previousLookup_;
};

// Errors are expected in red; completion and per-trigger detail lines in the default colour.
constexpr std::int32_t kRed = kColourRed;
constexpr std::int32_t kBlack = kColourDefault;

// A document without SMPTE sequences still gets its four settings commands (13, 9, 23, 8) and a
// table that is cleared, sorted and stored with no trigger in it: 4 + 4 = 8 frames.
TEST_F(SmpteDownload, NewScriptDownloadsItsStepsAndAnEmptyTable) {
    Emulate();
    // With the third flag true the settings commands come first; the test below passes false and
    // sees only the table frames.
    EXPECT_EQ(showlink::DownloadReproducerSystem(*doc_, true, true, true), QOR_OK);
    const Commands sent = Sent();
    // ASSERT before indexing, so a short list ends the test instead of reading past its end.
    ASSERT_EQ(sent.size(), 8u);
    EXPECT_EQ(sent[0].first, 13);
    EXPECT_EQ(sent[1].first, 9);
    EXPECT_EQ(sent[2].first, 23);
    EXPECT_EQ(sent[3].first, 8);
    EXPECT_EQ((Commands{sent.begin() + 4, sent.end()}),
              (Commands{{0, 253}, {0, 0}, {2, -1}, {3, -1}}));
    // After a successful download both the system and its SMPTE interface report their finished
    // states.
    EXPECT_EQ(System().GetState(), REELVOX_SYSTEM_COMPLETE);
    EXPECT_EQ(Smpte().GetState(), SMPTE_STEP_DONE);
    EXPECT_EQ(Lines(), (std::vector<std::pair<std::string, std::int32_t>>{
                           {"SMPTE Download Complete", kBlack}}));
}

// Plain has no SMPTE start, so only Opening (hour 1) and Finale (hour 2) give triggers.
TEST_F(SmpteDownload, StartTriggersOfTheSequencesGoIntoTheTableForThisDownloadOnly) {
    Emulate();
    AddSequence("Plain");
    SmpteSequence("Opening", 1);
    SmpteSequence("Finale", 2);
    EXPECT_EQ(showlink::DownloadReproducerSystem(*doc_, true, true, false), QOR_OK);
    std::vector<std::vector<std::uint8_t>> packets;
    Commands order;
    // `order` keeps every frame as (command, first byte), while `packets` keeps only the full data
    // of command 1, the trigger frames.
    for (const auto& frame : emulator->Frames()) {
        order.emplace_back(frame.command, frame.data.empty() ? -1 : frame.data[0]);
        if (frame.command == 1)
            packets.push_back(frame.data);
    }
    // Only the table: clear both kinds, two triggers, sort, store.
    ASSERT_EQ(order.size(), 6u);
    EXPECT_EQ(order[0], (std::pair<int, int>{0, 253}));
    EXPECT_EQ(order[1], (std::pair<int, int>{0, 0}));
    // The two triggers sit at positions 2 and 3 in either order, so only the sort and store after
    // them are checked by index.
    EXPECT_EQ(order[4].first, 2);
    EXPECT_EQ(order[5].first, 3);
    ASSERT_EQ(packets.size(), 2u);
    std::vector<std::vector<std::uint8_t>> expected;
    // For 2: hour 1, sum 0xFE + 7 + 0x18 + 1 = 286, 286 & 0xFF = 30, 30 >> 1 = 15, giving
    // {1,2,3,4,0,5,0xFE,7,0x18,1,15}. For 3: hour 2, sum 287, 31 >> 1 = 15, giving
    // {2,2,3,4,0,5,0xFE,7,0x18,2,15}.
    for (std::uint8_t number : {2, 3}) {
        const std::uint8_t hour = number - 1;
        const unsigned sum = 0xFE + 7 + 0x18 + (number - 1);
        expected.push_back({hour, 2, 3, 4, 0, 5, 0xFE, 7, 0x18,
                            static_cast<std::uint8_t>(number - 1),
                            static_cast<std::uint8_t>((sum & 0xFF) >> 1)});
    }
    // The unit may receive the triggers in either order; the first byte is the hour, so swapping
    // puts the hour-1 packet first, as in `expected`.
    if (packets[0][0] != 1)
        std::swap(packets[0], packets[1]);
    EXPECT_EQ(packets, expected);
    EXPECT_EQ(Lines().front().first, "SMPTE Download Complete");
    // The table drops the sequences' triggers again.
    EXPECT_EQ(Smpte().TriggerTable()->TriggerCount(), 0);
}

// Three scenes run in order and build on each other: the first scene's emulator, which refuses
// command 9, serves the second, and the third adds sequences to the same document.
TEST_F(SmpteDownload, SilenceRefusalAndIgnoreErrorsGiveTheirLines) {
    using Lines_t = std::vector<std::pair<std::string, std::int32_t>>;
    {
        SCOPED_TRACE("refused defaults");
        ReproducerEmulatorOptions options;
        // The rule matches destination 0xFE and command 9 with any first data byte (nullopt), and
        // refuses it.
        options.rules.push_back(ReelvoxRule{0xFE, 9, std::nullopt, ReelvoxAnswer::Refuse, -1});
        Emulate(options);
        // The refused step gives three red lines, outermost first: the overall failure, the SMPTE
        // context, then the step's own message.
        EXPECT_EQ(showlink::DownloadReproducerSystem(*doc_, true, true, true), QOR_ERROR);
        EXPECT_EQ(Lines(), (Lines_t{{"Error: Download Failed", kRed},
                                    {"Error: While downloading SMPTE Interface settings", kRed},
                                    {"Error: Unable to download default settings", kRed}}));
    }
    {
        SCOPED_TRACE("ignore errors");
        // Only this scene's lines are compared; the emulator still refuses command 9.
        view_.lines.clear();
        System().SetIgnoreErrors(QOR_TRUE);
        // With errors ignored the same refusal no longer fails the download: the completion line
        // comes first and the refusal follows as a red line.
        EXPECT_EQ(showlink::DownloadReproducerSystem(*doc_, true, true, true), QOR_OK);
        EXPECT_EQ(Lines(), (Lines_t{{"SMPTE Download Complete", kBlack},
                                    {"Error: Unable to set defaults", kRed}}));
        // Switched back so the third scene's refusal fails the download again.
        System().SetIgnoreErrors(QOR_FALSE);
    }
    {
        SCOPED_TRACE("refused trigger");
        // Stopped and the lookup cleared before the next Emulate, which records the cleared lookup
        // as the one TearDown restores.
        emulator->Stop();
        view_.lines.clear();
        SmpteSequence("One", 1);
        SmpteSequence("Two", 2);
        ReproducerEmulatorOptions options;
        // Only the trigger frame whose first byte, the hour, is 2 is refused: the one for "Two".
        options.rules.push_back(ReelvoxRule{0xFE, 1, std::uint8_t{2}, ReelvoxAnswer::Refuse, -1});
        platform::SetSerialPortLookup({});
        Emulate(options);
        EXPECT_EQ(showlink::DownloadReproducerSystem(*doc_, true, true, false), QOR_ERROR);
        // Counts trigger frames up to and including the refused one, so the expected line names
        // the ordinal that "Two" had in the order actually sent.
        int number = 0;
        for (const auto& frame : emulator->Frames()) {
            if (frame.command == 1) {
                ++number;
                if (frame.data[0] == 2)
                    break;
            }
        }
        EXPECT_EQ(Lines(),
                  (Lines_t{{"Error: Download Failed", kRed},
                           {"Error: While downloading SMPTE Interface settings", kRed},
                           {"Error: An error occurred while downloading the trigger table", kRed},
                           {"Trigger " + std::to_string(number) + " failed to download", kBlack}}));
    }
}

// With every frame unanswered the first step times out. That step is command 13, the same frame
// EnableSmpteNow(false) sends, hence the line about disabling SMPTE.
TEST_F(SmpteDownload, SilentUnitTimesOut) {
    ReproducerEmulatorOptions options;
    options.defaultAnswer = ReelvoxAnswer::Silent;
    Emulate(options);
    EXPECT_EQ(showlink::DownloadReproducerSystem(*doc_, true, true, true), QOR_TIMEOUT);
    EXPECT_EQ(Lines(), (std::vector<std::pair<std::string, std::int32_t>>{
                           {"Error: Download Timeout (Check your connection)", kRed},
                           {"Error: While downloading SMPTE Interface settings", kRed},
                           {"Error: Unable to temporarily disable SMPTE", kRed}}));
}

TEST_F(SmpteDownload, TriggerThatCannotBeMadeFailsBeforeAnythingIsSent) {
    Emulate();
    SmpteSequence("Opening", 1);
    doc_->m_wAddress = 60; // beyond what a trigger carries: never wrapped to another unit
    // The document has no settings-only path here: the error line names the sequence, and the
    // table is left empty.
    EXPECT_EQ(showlink::DownloadReproducerSystem(*doc_, true, true, true), QOR_ERROR);
    ASSERT_EQ(view_.lines.size(), 1u);
    EXPECT_EQ(view_.lines[0].colour, kRed);
    EXPECT_NE(view_.lines[0].text.find("Sequence Opening"), std::string::npos);
    EXPECT_EQ(Smpte().TriggerTable()->TriggerCount(), 0);
    // The pause gives any stray frame time to reach the emulator before the check that none
    // arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(emulator->Frames().empty());
}

TEST_F(SmpteDownload, PortThatDoesNotOpenIsReported) {
    // No emulator is started. The failure shows only as a stop box, never as a compile-view line.
    link.settings.serialPort = 4; // COM5 leads nowhere
    EXPECT_NE(showlink::DownloadReproducerSystem(*doc_, true, true, true), QOR_OK);
    EXPECT_EQ(ui_.Texts(), std::vector<std::string>{"The serial port could not be openned"});
    EXPECT_EQ(ui_.boxes[0].icon, platform::MsgIcon::Stop);
    EXPECT_TRUE(view_.lines.empty());
}

TEST_F(SmpteDownload, EnableAndDisableNow) {
    Emulate();
    // Each switch is a single data-less frame: 14 to enable, 13 to disable. Each accepted switch
    // returns 4.
    EXPECT_EQ(showlink::EnableSmpteNow(*doc_, true), 4);
    EXPECT_EQ(showlink::EnableSmpteNow(*doc_, false), 4);
    EXPECT_EQ(Sent(), (Commands{{14, -1}, {13, -1}}));
    const auto frames = emulator->Frames();
    EXPECT_EQ(frames[0].bytes, (std::vector<std::uint8_t>{0xFF, 0xFE, 0x0E, 0x05}));
    EXPECT_EQ(frames[1].bytes, (std::vector<std::uint8_t>{0xFF, 0xFE, 0x0D, 0x05}));
    // With the devices reset there is no SMPTE interface: the call returns 0, sends nothing (the
    // pause lets a late frame show) and shows no box.
    System().ResetDevices(); // no interface: nothing happens
    EXPECT_EQ(showlink::EnableSmpteNow(*doc_, true), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(emulator->Frames().size(), 2u);
    EXPECT_TRUE(ui_.boxes.empty());
}

// A unit that refuses or never answers the switch is named in a stop box; a port that does not
// open gets its own box and nothing is sent.
TEST_F(SmpteDownload, EnableNowThatFailsIsReported) {
    const struct {
        ReelvoxAnswer answer;
        bool enable;
        int status;
        const char* box;
    } cases[] = {
        {ReelvoxAnswer::Refuse, true, QOR_COUNT_ERROR,
         "The SMPTE interface did not accept the Enable SMPTE command."},
        {ReelvoxAnswer::Silent, false, QOR_COUNT_TIMEOUT,
         "The SMPTE interface did not answer the Disable SMPTE command (check your connection)."},
    };
    // Only this first Emulate records the previous lookup; the loop swaps the emulator and the
    // lookup itself, so TearDown still restores the lookup from before the test.
    Emulate();
    for (const auto& c : cases) {
        // A unit of its own for each answer, as COM1.
        emulator->Stop();
        ReproducerEmulatorOptions options;
        options.defaultAnswer = c.answer;
        emulator = std::make_unique<ReproducerEmulator>(options);
        ASSERT_TRUE(emulator->Start());
        platform::SetSerialPortLookup([path = emulator->SlavePath()](int n) {
            return n == 1 ? path : std::string("/nonexistent/port");
        });
        ui_.Clear();
        EXPECT_EQ(showlink::EnableSmpteNow(*doc_, c.enable), c.status);
        // The 3 s the reply is awaited (shortened by the tree's factor here) repaint the
        // windows at least every 50 ms.
        if (c.answer == ReelvoxAnswer::Silent) {
            // The floor on paint pumps is the 3000 ms wait divided by the tree's wait factor and
            // by the pump period in ms: one pump per period of the shortened wait.
            EXPECT_GE(ui_.paintPumps,
                      3000 / testing_support::kFastWaitFactor / platform::kPaintPumpPeriod.count());
        }
        EXPECT_EQ(ui_.Texts(), std::vector<std::string>{c.box});
        EXPECT_EQ(ui_.boxes[0].icon, platform::MsgIcon::Stop);
    }
    ui_.Clear();
    // Unlike the counted refusal and timeout statuses, a port that does not open returns
    // QOR_ERROR.
    link.settings.serialPort = 4; // COM5 leads nowhere
    EXPECT_EQ(showlink::EnableSmpteNow(*doc_, true), QOR_ERROR);
    EXPECT_EQ(ui_.Texts(), std::vector<std::string>{"The serial port could not be openned"});
}

TEST_F(SmpteDownload, CompileDownloadSendsTheTriggersFirstThenTheImage) {
    Emulate();
    link_tests::EmulatedPort controller;
    ASSERT_TRUE(controller.started);
    // COM1 is the reproducer system until its table is stored, then the show controller.
    const std::string smptePath = emulator->SlavePath();
    const std::string controllerPath = controller.emulator.SlavePath();
    ReproducerEmulator* smpte = emulator.get();
    // Decided at each open from the frames seen so far: once command 3, the table's store, has
    // reached the reproducer, COM1 opens the controller instead. The captured raw pointer stays
    // valid because this test never replaces `emulator`.
    platform::SetSerialPortLookup([=](int n) {
        if (n != 1)
            return std::string("/nonexistent/port");
        for (const auto& frame : smpte->Frames()) {
            if (frame.command == 3)
                return controllerPath;
        }
        return smptePath;
    });
    app_.App().entries.countComPorts = [] { return CountComPorts(); };
    link.commandLine = true;
    link.settings.serialDelay = 0;
    link.settings.noArchiveOffer = true;
    doc_->m_nSmpteUsed = 1;
    CSeq& main = SmpteSequence("Main", 1);
    AddEvent(main, "00:00.00", "On", "Output1");
    ui_.QueueAnswer(platform::MsgResult::No); // the triggers only
    // Compile writes the document image as well as the triggers, so both downloads run here.
    Compile();

    const Commands sent = Sent();
    // Five frames: clear, clear, the one trigger (command 1), sort, store (command 3). No settings
    // commands are sent.
    ASSERT_EQ(sent.size(), 5u);
    EXPECT_EQ(sent[2].first, 1);
    EXPECT_EQ(sent[4].first, 3);
    const auto texts = view_.Texts();
    const auto complete = std::find(texts.begin(), texts.end(), "SMPTE Download Complete");
    const auto image = std::find(texts.begin(), texts.end(), "Show1.DAT successfully downloaded!");
    ASSERT_NE(complete, texts.end());
    ASSERT_NE(image, texts.end());
    // Both iterators point into the same vector, so comparing them compares positions: the SMPTE
    // download is logged before the image download.
    EXPECT_LT(complete, image);
    // The controller stored exactly the document's image, though it was sent after COM1 had
    // changed its target.
    EXPECT_EQ(controller.emulator.StoredImage(), DocImage());
    EXPECT_EQ(Smpte().TriggerTable()->TriggerCount(), 0);
}

// A unit that does not answer the SMPTE steps: the log ends saying the download stopped, and
// nothing of the image is sent.
TEST_F(SmpteDownload, CompileDownloadToAUnitWithoutSmpteSaysItStopped) {
    doc_->m_nSmpteUsed = 1;
    AddEvent(SmpteSequence("Main", 1), "00:00.00", "On", "Output1");
    // Both answers to the compile's question are tried, each against a fresh silent unit.
    for (const auto answer : {platform::MsgResult::Yes, platform::MsgResult::No}) {
        SCOPED_TRACE(answer == platform::MsgResult::Yes ? "full" : "triggers only");
        ReproducerEmulatorOptions options;
        options.defaultAnswer = ReelvoxAnswer::Silent;
        if (emulator)
            emulator->Stop();
        Emulate(options);
        app_.App().entries.countComPorts = [] { return CountComPorts(); };
        link.commandLine = true;
        link.settings.serialDelay = 0;
        link.settings.noArchiveOffer = true;
        view_.lines.clear();
        ui_.Clear();
        ui_.QueueAnswer(answer);
        Compile();
        const auto lines = Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), std::make_pair(std::string("       Download Terminated!"), kRed));
        // All frames go to 0xFE, so the silent reproducer's failure kept every frame away from the
        // controller.
        for (const auto& frame : emulator->Frames())
            EXPECT_EQ(frame.destination, 0xFE) << "nothing for the show controller";
    }
}

// The worker's notices to the dialog, posted from its thread (the dialog's notifier counts
// them) and followed on the test's, as the window follows them with a refresh.
struct Notices {
    std::atomic<int> posted{0};
    int followed = 0;
    DownloadNotifier Notifier() {
        return [this] { ++posted; };
    }
    // A refresh for the notices posted since the last one followed.
    void Follow(DownloadDlg& dialog) {
        // One refresh covers any number of notices posted since the last one followed; no new
        // notice means no refresh.
        const int now = posted.load();
        if (now == followed)
            return;
        followed = now;
        dialog.RefreshProgress();
    }
};

// The dialog driven as the user interface drives it: timer ticks until the worker is done, and
// a refresh on the worker's notices (`notices`, when the dialog has a notifier). A tick may copy
// the log just before the worker adds its last lines and find it ended just after: the worker's
// notice that follows those lines is followed once the ticks stop too.
void RunUntilSettled(DownloadDlg& dialog, Notices* notices = nullptr,
                     std::vector<std::string>* stages = nullptr) {
    const auto limit = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < limit && dialog.m_eResult == DownloadDlg::kNotEnded) {
        if (notices)
            notices->Follow(dialog);
        dialog.OnTimer(DownloadDlg::kTimerId);
        if (stages && (stages->empty() || stages->back() != dialog.m_strStage))
            stages->push_back(dialog.m_strStage);
        if (!dialog.m_bTimerRunning)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (notices)
        notices->Follow(dialog);
}

TEST_F(SmpteDownload, DialogDownloadCompletesOrOffersRetry) {
    // The worker downloads the interface's settings (its option byte asks for no triggers).
    ReproducerEmulatorOptions options;
    // Command 23 is the third settings step, the one whose failure the log reports as the preroll
    // timecode.
    options.rules.push_back(ReelvoxRule{0xFE, 23, std::nullopt, ReelvoxAnswer::Refuse, 1});
    // The 40 ms per reply keeps each stage shown long enough for the ticks to record it.
    options.replyDelay = std::chrono::milliseconds(40);
    Emulate(options);
    Notices notices;
    std::vector<std::string> stages;
    std::string log;
    ui_.QueueDialog([&](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<DownloadDlg&>(request);
        // The notifier is set before OnInitDialog starts the worker, so no notice from its start
        // is missed.
        dialog.SetNotifier(notices.Notifier());
        dialog.OnInitDialog();
        EXPECT_TRUE(dialog.m_bLeaveOpen);
        EXPECT_FALSE(dialog.m_bRetryEnabled);
        RunUntilSettled(dialog, &notices, &stages);
        log = dialog.m_strLog;
        EXPECT_TRUE(dialog.m_bRetryEnabled);
        // After the failure the progress is back at 0 of its range of 14.
        EXPECT_EQ(dialog.m_nProgressPos, 0);
        EXPECT_EQ(dialog.m_nProgressRange, 14);
        // With retry on offer, closing the dialog cancels it, and the download returns QOR_ERROR.
        dialog.OnCancelOrDone();
        EXPECT_EQ(dialog.m_eResult, DownloadDlg::kCancel);
        return dialog.m_eResult == DownloadDlg::kOk;
    });
    EXPECT_EQ(showlink::DownloadReproducerSystem(*doc_, false, false, true), QOR_ERROR);

    // Retry in the same dialog, over the same port: the refusal was for one frame only.
    ui_.QueueDialog([&](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<DownloadDlg&>(request);
        dialog.OnInitDialog();
        RunUntilSettled(dialog);
        EXPECT_TRUE(dialog.m_bRetryEnabled);
        dialog.OnRetry();
        RunUntilSettled(dialog);
        EXPECT_EQ(dialog.m_strCancelText, "Done") << dialog.m_strLog;
        dialog.OnCancelOrDone();
        return dialog.m_eResult == DownloadDlg::kOk;
    });
    // A fresh emulator with the same one-frame refusal: this dialog's first attempt meets it and
    // the retry gets through.
    Emulate(options);
    EXPECT_EQ(showlink::DownloadReproducerSystem(*doc_, false, false, true), QOR_OK);
    EXPECT_EQ(System().GetState(), 0);
    // Only the first dialog had a notifier, so these are its worker's notices.
    EXPECT_GE(notices.posted.load(), 2);
    EXPECT_EQ(log, "Downloading...\r\nDownload Failed\r\nWhile downloading SMPTE Interface "
                   "settings\r\nUnable to download preroll timecode\r\n");
    EXPECT_NE(std::find(stages.begin(), stages.end(), "Setting Preroll"), stages.end());

    // The next download completes: "Done", the progress at its end, the dialog kept open.
    ui_.QueueDialog([&](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<DownloadDlg&>(request);
        dialog.OnInitDialog();
        RunUntilSettled(dialog);
        EXPECT_EQ(dialog.m_strCancelText, "Done") << dialog.m_strLog;
        EXPECT_EQ(dialog.m_nProgressPos, dialog.m_nProgressRange);
        // A completed download does not end the dialog while it is to be left open; the result
        // stays kNotEnded until Done is pressed.
        EXPECT_EQ(dialog.m_eResult, DownloadDlg::kNotEnded);
        dialog.OnCancelOrDone();
        return dialog.m_eResult == DownloadDlg::kOk;
    });
    // The emulator from the retry has already spent its refusal, so this download succeeds at the
    // first attempt.
    EXPECT_EQ(showlink::DownloadReproducerSystem(*doc_, false, false, true), QOR_OK);

    // Without an interface the dialog says so, and a completed download closes it by itself.
    System().ResetDevices();
    ui_.Clear();
    ui_.QueueDialog([&](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<DownloadDlg&>(request);
        dialog.OnInitDialog();
        // Without an interface the dialog is not left open, so RunUntilSettled ends when it closes
        // itself.
        EXPECT_FALSE(dialog.m_bLeaveOpen);
        RunUntilSettled(dialog);
        return dialog.m_eResult == DownloadDlg::kOk;
    });
    // Only the box text is checked here, not the status.
    showlink::DownloadReproducerSystem(*doc_, false, false, true);
    ASSERT_FALSE(ui_.Texts().empty());
    EXPECT_EQ(
        ui_.Texts()[0],
        "SMPTE interface is missing.\r\nPlease save your work then restart this application.");
}

// Also run under ThreadSanitizer (the Makefile's tsan target).
class DownloadThreadCancel : public SmpteDownload {};

// The cancel is timed to land at different moments in the worker's run. Command 8 is never
// answered, so at the longer delays the worker is waiting on that reply, and the cancel must still
// return within 150 ms.
TEST_F(DownloadThreadCancel, CancelAtAnyMomentStopsTheWorkerWithThePortClosed) {
    ReproducerEmulatorOptions options;
    options.replyDelay = std::chrono::milliseconds(30);
    options.rules.push_back(ReelvoxRule{0xFE, 8, std::nullopt, ReelvoxAnswer::Silent, -1});
    Emulate(options);
    // Errors are ignored so the worker's run is not cut short by a failed step before the cancel.
    System().SetIgnoreErrors(QOR_TRUE);
    for (int delayMs : {0, 15, 60, 140, 400}) {
        SCOPED_TRACE(delayMs);
        // The port lives only for one round; the system gets its address here and lets go of it
        // before the round ends.
        QORSerial_c port;
        port.SetPortByIndex(1);
        ASSERT_EQ(System().SetSerialPort(&port), QOR_OK);
        DownloadDlg dialog;
        dialog.SetSystem(&System());
        std::atomic<int> notified{0};
        dialog.SetNotifier([&] { ++notified; });
        dialog.OnInitDialog();
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        // A refresh while the worker runs reads its progress across threads, which the tsan build
        // checks.
        dialog.RefreshProgress();
        const auto start = Clock::now();
        dialog.OnCancelOrDone();
        EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(150));
        // Cancel leaves no worker behind, the system back in state 0 and the port closed.
        EXPECT_EQ(dialog.Worker(), nullptr);
        EXPECT_EQ(dialog.m_eResult, DownloadDlg::kCancel);
        EXPECT_EQ(System().GetState(), 0);
        EXPECT_FALSE(port.IsOpen());
        System().SetSerialPort(nullptr);
    }
}

} // namespace
