/*
 * Runs showlink::DownloadCompiledScript end to end against an emulated controller on a
 * pseudo-terminal. The tests check the stored image, the requests the emulator recorded, the log
 * lines and their colours, and the message boxes shown. Each test builds an EmulatedPort whose
 * EmulatorOptions choose the controller's behaviour: refusals, silence, noise, a dropped line or
 * odd answers. It then downloads a FakeScript using the settings held in a MemoryApplication. The
 * fixture's ScriptedUi records each box and hands back queued answers, so answers must be queued
 * before the download they apply to. A last suite checks the bank patch and checksum helpers
 * directly on an image buffer.
 */
#include "link/script_transfer.h"

#include "link/controller_protocol.h"
#include "link/log_format.h"
#include "tests/link/link_fixtures.h"
#include "tests/support/fast_waits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using link_tests::EmulatedPort;
using link_tests::FakeScript;
using link_tests::MemoryApplication;
using showlink::LogColour;
using testing_support::EmulatorOptions;

// Each TEST_F gets a fresh fixture, so settings changed in one test never reach another. Within
// one test, the same app and ui carry over from one download to the next.
struct Download : ::testing::Test {
    // Time-outs and pauses run faster, by the tree's factor (declared first: it outlives the
    // peers).
    platform::FastWaits fastWaits_{testing_support::kFastWaitFactor};

    // Collects the text of every box the transfer shows and supplies the queued answers; BoxTexts
    // reads the texts back.
    testing_support::ScriptedUi ui;
    MemoryApplication app;
    // The script most tests download; tests that run several downloads build their own FakeScript
    // so its log and results start empty.
    FakeScript script;

    void SetUp() override {
        // The emulator's replies get a second, as in the other link suites: shortened, still
        // ample for a sanitized process on a busy machine.
        app.settings.serialTimeout = 1000;
        // No pause between packets and 256-byte packets; the verbose log reports these as "Packet
        // Pacing set to 0 ms" and "Packet Size set to 256 bytes".
        app.settings.serialDelay = 0;
        app.settings.serialBandwidth = 256;
    }
    std::vector<std::string> BoxTexts() const { return ui.Texts(); }
};

TEST_F(Download, ImageArrivesWithBanksPatchedInBothFramings) {
    // Runs once in 9-bit framing (1) and once in 8-bit (0). Port and script are rebuilt on each
    // pass, so the stored image and request log start empty. The ui keeps collecting across
    // passes, which is why two boxes are expected after the loop.
    for (int bitMode : {1, 0}) {
        FakeScript fresh(400);
        EmulatorOptions options;
        // 64 KB gives 64 / 8 = 8 banks, the value expected in the image's bank byte and added to
        // its stored checksum word.
        options.memoryKb = 64;
        EmulatedPort port(options);
        ASSERT_TRUE(port.started);
        app.settings.serialBitMode = bitMode;
        // A copy of the image taken before the download patches it, used to compare the checksum
        // word.
        const auto before = fresh.Image();

        ASSERT_TRUE(showlink::DownloadCompiledScript(fresh, app));

        const auto stored = port.emulator.StoredImage();
        ASSERT_EQ(stored.size(), 400u);
        EXPECT_EQ(stored[showlink::kImageBankOffset], 8);
        EXPECT_EQ(showlink::StoredChecksum(stored.data(), stored.size()),
                  showlink::ComputedChecksum(stored.data(), stored.size()));
        // StoredChecksum over 2 bytes reads only the checksum word; patching adds the bank count 8
        // to it, kept to 16 bits by the cast.
        EXPECT_EQ(showlink::StoredChecksum(stored.data(), 2),
                  static_cast<std::uint16_t>(showlink::StoredChecksum(before.data(), 2) + 8));
        // The script learns the unit's memory as 64 * 1024 = 65536 bytes.
        EXPECT_EQ(fresh.memory, 65536);
        EXPECT_DOUBLE_EQ(fresh.firmware, 5.80);
        // Every request went to address 0xFF and the script's unit, in the chosen framing.
        const auto requests = port.emulator.Requests();
        ASSERT_EQ(requests.size(), 3u);
        // The third request follows the firmware and memory queries, in the order the verbose log
        // shows. It carries a command byte, then the image length low byte first: 400 = 0x190
        // gives 0x90, 0x01.
        EXPECT_EQ(requests[2].message, (std::vector<std::uint8_t>{0x40, 400 & 0xFF, 400 >> 8}));
        for (const auto& r : requests) {
            EXPECT_EQ(r.nineBit, bitMode == 1);
            EXPECT_EQ(r.unit, 3);
            EXPECT_TRUE(r.checksumOk);
            // The address byte is checked only in 9-bit framing, since the 8-bit frame sends none.
            if (r.nineBit) {
                EXPECT_EQ(r.address, 0xFF);
            }
        }
        // The script is marked running for the transfer and unmarked afterwards.
        EXPECT_EQ(fresh.runningChanges, (std::vector<bool>{true, false}));
        EXPECT_TRUE(fresh.Has("SHOW.DAT successfully downloaded!"));
        EXPECT_EQ(fresh.ColourOf("Download Successful! Don't forget to save backup copies of your "
                                 "KSF and unique, user created PCL files!!!"),
                  LogColour::Blue);
        // The port is closed last, after the success messages.
        EXPECT_EQ(fresh.Texts().back(), "Closing serial communications on Com1");
        EXPECT_TRUE(fresh.Has(bitMode ? "  Download Mode set to Brevant 9-bit"
                                      : "  Download Mode set to Brevant 8-bit"));
    }
    // No result boxes by default; the archive question is asked each time (default answer No).
    EXPECT_EQ(
        BoxTexts(),
        (std::vector<std::string>(
            2, "Download Successful!\n\nDo you want to compress and store SHOW.KSF as well?")));
}

// With verbose on, the log shows every step; the test fixes only their relative order, since other
// lines may sit between them.
TEST_F(Download, VerboseLogOfASuccessfulDownload) {
    EmulatedPort port;
    ASSERT_TRUE(port.started);
    app.settings.verbose = true;
    // 3000 ms appears in the log as "3 Seconds".
    app.settings.serialTimeout = 3000;
    app.settings.noCompilerPopups = false;
    // With the archive question suppressed and popups on, the only box is the success box with its
    // reminder.
    app.settings.noArchiveOffer = true;
    script.SetImage(300);
    // The checksum word before patching; the log prints it, then the same value plus 8 banks,
    // wrapped to 16 bits.
    const auto checksum = showlink::StoredChecksum(script.image.data(), 2);
    ASSERT_TRUE(showlink::DownloadCompiledScript(script, app));

    const auto texts = script.Texts();
    // Index of the first log line equal to t, or texts.size() when it is absent.
    auto at = [&](const std::string& t) {
        return std::find(texts.begin(), texts.end(), t) - texts.begin();
    };
    const std::vector<std::string> ordered = {
        "Opening serial communications on Com1",
        "  Download Mode set to Brevant 9-bit",
        "  Timeout set to 3 Seconds",
        "  Packet Size set to 256 bytes",
        "  Packet Pacing set to 0 ms",
        "  Requesting firmware version from Show Control Unit",
        "Version of Show Control Unit is [Ver 5.80]",
        "  Version Bytes Returned [56 65 72 20 35 2E 38 30 ]",
        "  Requesting EEPROM size from Show Control Unit",
        "  Memory Size Byte Returned [40]",
        showlink::Format("  Show Control Unit has %4x checksum before EEbanks accounted", checksum),
        showlink::Format("  Show Control Unit has %x checksum after EEbanks accounted",
                         (checksum + 8) & 0xFFFF),
        "  Show Control Unit has a 64K EEPROM, which is 8 8K banks",
        "  Compiled script: 300.  Space available: 65536",
        "  Requesting download from Show Control Unit",
        "  Download Request Byte Returned [AA]",
        "  Download request acknowledged",
        "Downloading to Show Control Unit...",
        "  Download Completion Status Byte Returned [AA]",
        "SHOW.DAT successfully downloaded!",
        "Closing serial communications on Com1",
    };
    // Each expected line must be present and must come after the one before it.
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        ASSERT_LT(at(ordered[i]), static_cast<std::ptrdiff_t>(texts.size())) << ordered[i];
        if (i > 0) {
            EXPECT_LT(at(ordered[i - 1]), at(ordered[i])) << ordered[i];
        }
    }
    // The log opens with a blank line, then a negotiation line of which only the prefix is fixed;
    // rfind at position 0 tests for that prefix.
    EXPECT_EQ(texts.front(), "");
    EXPECT_EQ(texts[1].rfind("  Negotiating Windows", 0), 0u);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{
                              "Download Successful!\n\nDon't forget to save backup copies of your "
                              "KSF and unique, user created PCL files!!!"}));
}

TEST_F(Download, ArchiveOfferStoresOverTheOpenLinkOrReminds) {
    {
        EmulatedPort port;
        ASSERT_TRUE(port.started);
        // Yes answers the archive question; popups are off by default, so this is the only box
        // asked.
        ui.QueueAnswer(platform::MsgResult::Yes);
        ASSERT_TRUE(showlink::DownloadCompiledScript(script, app));
        EXPECT_EQ(script.archiveStoredOpen, std::optional<bool>(true));
    }
    {
        EmulatedPort port;
        ASSERT_TRUE(port.started);
        FakeScript other;
        app.settings.noCompilerPopups = false;
        // Drops the first download's boxes so BoxTexts reflects only this download.
        ui.Clear();
        // Ok dismisses the success box, then No declines the archive.
        ui.QueueAnswer(platform::MsgResult::Ok);
        ui.QueueAnswer(platform::MsgResult::No);
        ASSERT_TRUE(showlink::DownloadCompiledScript(other, app));
        const char* reminder =
            "Don't forget to save backup copies of your KSF and unique, user-created PCL files.";
        EXPECT_TRUE(other.Has(reminder));
        EXPECT_EQ(BoxTexts().back(), reminder);
        // Declining leaves the archive unstored, with only the reminder logged and boxed.
        EXPECT_FALSE(other.archiveStoredOpen.has_value());
    }
}

// A refused request and an image larger than the unit's memory both end the download before any
// image byte is stored or the port-closing line is logged.
TEST_F(Download, RefusalsAndShortagesStopBeforeTheStream) {
    struct Case {
        const char* name;
        EmulatorOptions options;
        std::size_t imageLength;
        std::string lastLine;
        LogColour colour;
    };
    EmulatorOptions nak;
    nak.nakRequest = true;
    // 32 KB is less than the 40000-byte image.
    EmulatorOptions small;
    small.memoryKb = 32;
    const Case cases[] = {
        {"nak", nak, 300, "Error: Download request denied by Show Control Unit", LogColour::Red},
        {"too large", small, 40000, "Error: Compiled script is larger than the space available",
         LogColour::Default},
    };
    for (const auto& c : cases) {
        EmulatedPort port(c.options);
        ASSERT_TRUE(port.started);
        FakeScript s(c.imageLength);
        EXPECT_FALSE(showlink::DownloadCompiledScript(s, app)) << c.name;
        ASSERT_FALSE(s.lines.empty());
        EXPECT_EQ(s.lines.back().text, c.lastLine) << c.name;
        EXPECT_EQ(s.lines.back().colour, c.colour) << c.name;
        EXPECT_TRUE(port.emulator.StoredImage().empty()) << c.name;
        EXPECT_FALSE(s.Has("Closing serial communications on Com1")) << c.name;
    }
    // The oversized image never reached a request.
    EmulatedPort port(small);
    ASSERT_TRUE(port.started);
    FakeScript big(40000);
    EXPECT_FALSE(showlink::DownloadCompiledScript(big, app));
    const auto requests = port.emulator.Requests();
    ASSERT_FALSE(requests.empty()) << "the controller was asked about its memory first";
    // No request starts with the image-write command byte; the size check stops the download after
    // the memory query.
    for (const auto& r : requests) {
        ASSERT_FALSE(r.message.empty());
        EXPECT_NE(r.message[0], showlink::kCmdWriteImage);
    }
}

// Unexpected reply bytes and a short version line each make the download return false.
TEST_F(Download, UnknownAnswersAndShortVersionLines) {
    {
        EmulatorOptions odd;
        // A reply to the download request that the transfer doesn't recognise is reported in red
        // as unknown.
        odd.requestAnswer = 0x12;
        EmulatedPort port(odd);
        ASSERT_TRUE(port.started);
        FakeScript s;
        EXPECT_FALSE(showlink::DownloadCompiledScript(s, app));
        EXPECT_EQ(s.lines.back().text,
                  "Error: Download request received unknown response from Show Control Unit");
        EXPECT_EQ(s.lines.back().colour, LogColour::Red);
    }
    {
        EmulatorOptions odd;
        // The request is accepted here, and the unrecognised byte arrives as the completion
        // status. The port is still closed afterwards, and the box repeats the error without its
        // "Error: " prefix.
        odd.completionAnswer = 0x12;
        EmulatedPort port(odd);
        ASSERT_TRUE(port.started);
        FakeScript s;
        app.settings.noCompilerPopups = false;
        EXPECT_FALSE(showlink::DownloadCompiledScript(s, app));
        const auto n = s.lines.size();
        EXPECT_EQ(s.lines[n - 2].text,
                  "Error: Download Failed, Unknown Response from Show Control Unit!");
        EXPECT_EQ(s.lines[n - 1].text, "Closing serial communications on Com1");
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{
                                  "Download Failed, Unknown Response from Show Control Unit!"});
        // Restores the popup setting for the next block, which shares the same app.
        app.settings.noCompilerPopups = true;
    }
    {
        EmulatorOptions terse;
        // A version line without the leading "Ver " text; the transfer logs it as received and
        // stops after this first request.
        terse.firmwareLine = "5.6";
        EmulatedPort port(terse);
        ASSERT_TRUE(port.started);
        FakeScript s;
        EXPECT_FALSE(showlink::DownloadCompiledScript(s, app));
        EXPECT_EQ(s.lines.back().text, "Version of Show Control Unit is [5.6]");
        EXPECT_EQ(port.emulator.Requests().size(), 1u);
    }
}

// The script needs firmware 5.61 for one command and the unit reports 5.50. The download ends with
// three red lines naming the command and the version needed.
TEST_F(Download, FirmwareGateNamesTheCommandThatNeedsNewerFirmware) {
    EmulatorOptions old;
    old.firmwareLine = "Ver 5.50";
    EmulatedPort port(old);
    ASSERT_TRUE(port.started);
    script.required = {5.61, "5.61", "Sound:Play Track", true};
    EXPECT_FALSE(showlink::DownloadCompiledScript(script, app));
    const auto n = script.lines.size();
    ASSERT_GE(n, 3u);
    EXPECT_EQ(script.lines[n - 3].text, "Error: [Sound:Play Track]");
    EXPECT_EQ(script.lines[n - 2].text,
              "       This external command or protocol requires Firmware [V5.61] and above");
    EXPECT_EQ(script.lines[n - 1].text, "       Download Terminated!");
    for (std::size_t i = n - 3; i < n; ++i) {
        EXPECT_EQ(script.lines[i].colour, LogColour::Red);
    }
    // The reported version is still recorded on the script.
    EXPECT_DOUBLE_EQ(script.firmware, 5.50);
}

// A controller that never answers: the time-out error is logged twice and the script's firmware
// value is cleared.
TEST_F(Download, SilentControllerTimesOutTwiceAndStops) {
    EmulatorOptions silent;
    silent.silent = true;
    EmulatedPort port(silent);
    ASSERT_TRUE(port.started);
    script.firmware = 9.0; // reset at the start of the transfer
    EXPECT_FALSE(showlink::DownloadCompiledScript(script, app));
    // The message names the port and its device: the first thing to check.
    const std::string timedOut =
        "Error: Timed out receiving response (COM1: " + port.emulator.SlavePath() + ")";
    const auto texts = script.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), timedOut), 2);
    EXPECT_EQ(script.ColourOf(timedOut), LogColour::Red);
    EXPECT_DOUBLE_EQ(script.firmware, 0.0);
}

// A unit that answers every request with a storm of refusals: the transfer says the unit refused,
// not that the line failed or went quiet.
TEST_F(Download, StormOfRefusalsIsReportedAsRefusals) {
    // Each case gives how many NAK bytes the unit sends and the count the message must report.
    const struct {
        int naks;
        int counted; // a reply line is read up to 256 bytes
    } cases[] = {{300, 256}, {40, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.naks);
        EmulatorOptions storm;
        storm.nakStorm = c.naks;
        EmulatedPort port(storm);
        ASSERT_TRUE(port.started);
        // The script is reused across cases, so its log is cleared before each download.
        script.lines.clear();
        EXPECT_FALSE(showlink::DownloadCompiledScript(script, app));
        const std::string refused =
            "Error: Request refused by Show Control Unit, it answered NAK " +
            std::to_string(c.counted) + " times (COM1: " + port.emulator.SlavePath() + ")";
        const auto texts = script.Texts();
        // The refusal is logged twice, and no line may call it a hardware error or a time-out.
        EXPECT_EQ(std::count(texts.begin(), texts.end(), refused), 2)
            << testing::PrintToString(texts);
        EXPECT_EQ(script.ColourOf(refused), LogColour::Red);
        for (const std::string& text : texts) {
            EXPECT_EQ(text.find("Hardware error"), std::string::npos) << text;
            EXPECT_EQ(text.find("Timed out"), std::string::npos) << text;
        }
    }
}

// Noise on the line doesn't stop the download: the whole image still arrives unchanged.
TEST_F(Download, NoisyLineIsDrainedBetweenRequests) {
    EmulatorOptions noisy;
    noisy.noisy = true;
    EmulatedPort port(noisy);
    ASSERT_TRUE(port.started);
    EXPECT_TRUE(showlink::DownloadCompiledScript(script, app));
    EXPECT_EQ(port.emulator.StoredImage(), script.Image());
}

TEST_F(Download, DroppedLineIsAHardwareErrorNotASuccess) {
    EmulatorOptions drop;
    // The emulator drops the line after 100 stream bytes; a 3000-byte image makes sure the drop
    // falls mid-transfer.
    drop.dropAfterStreamBytes = 100;
    EmulatedPort port(drop);
    ASSERT_TRUE(port.started);
    script.SetImage(3000);
    EXPECT_FALSE(showlink::DownloadCompiledScript(script, app));
    // Whether the write or the next read meets the dead line first depends on the pty's buffer.
    const std::string device = " (COM1: " + port.emulator.SlavePath() + ")";
    EXPECT_THAT(script.lines.back().text,
                testing::AnyOf(
                    "Error: Hardware error transmitting message to Show Control Unit" + device,
                    "Error: Download Failed, Hardware error receiving response from Show Control "
                    "Unit" +
                        device));
    EXPECT_EQ(script.lines.back().colour, LogColour::Red);
    // The running flag is still set and then cleared even though the download failed.
    EXPECT_EQ(script.runningChanges, (std::vector<bool>{true, false}));
}

// A NAK as completion status fails the download; with popups on, its text appears in a box without
// the "Error: " prefix used in the log.
TEST_F(Download, CompletionOutcomesShowTheirBoxesWhenPopupsAreOn) {
    app.settings.noCompilerPopups = false;
    EmulatorOptions nakCompletion;
    nakCompletion.nakCompletion = true;
    EmulatedPort port(nakCompletion);
    ASSERT_TRUE(port.started);
    EXPECT_FALSE(showlink::DownloadCompiledScript(script, app));
    EXPECT_EQ(script.lines.back().text, "Error: Download Failed, NACKed by Show Control Unit!");
    EXPECT_EQ(BoxTexts(),
              std::vector<std::string>{"Download Failed, NACKed by Show Control Unit!"});
}

// Two early stops that send no request: a port that cannot be opened, and a reproducer call that
// fails for a script with smpte set.
TEST_F(Download, OpenFailureAndReproducerFailureStopEarly) {
    // COM2 maps to a path that does not exist.
    EmulatedPort port;
    ASSERT_TRUE(port.started);
    // Index 1 selects COM2, since indices count from 0.
    app.settings.serialPort = 1;
    EXPECT_FALSE(showlink::DownloadCompiledScript(script, app));
    EXPECT_EQ(script.lines.back().text,
              "Error: Opening serial port: Invalid handle retrieved opening port "
              "(COM2: /nonexistent/port: No such file or directory)");
    EXPECT_EQ(script.lines.back().colour, LogColour::Red);

    FakeScript smpte;
    smpte.smpte = true;
    smpte.reproducerResult = 251;
    app.settings.serialPort = 0;
    ui.QueueAnswer(platform::MsgResult::Yes);
    EXPECT_FALSE(showlink::DownloadCompiledScript(smpte, app));
    // The reproducer ran once, with true, and the emulator then received nothing.
    EXPECT_EQ(smpte.reproducerCalls, std::vector<bool>{true});
    EXPECT_TRUE(port.emulator.Requests().empty());
}

// Each call writes kb / 8 into the bank byte and keeps the checksum word in step, even when
// repeated or lowered. 255 KB gives 31 banks by integer division.
TEST(ImagePatch, BankByteAndChecksumStayConsistentOnRepeatedPatches) {
    FakeScript s(100);
    std::uint8_t* image = s.image.data();
    for (int kb : {64, 64, 32, 255}) {
        const int banks = showlink::PatchMemoryBanks(image, 100, kb);
        EXPECT_EQ(banks, kb / 8);
        EXPECT_EQ(image[showlink::kImageBankOffset], kb / 8);
        EXPECT_EQ(showlink::StoredChecksum(image, 100), showlink::ComputedChecksum(image, 100));
    }
    // Images too short to hold a checksum word read the missing bytes as 0.
    std::uint8_t one[showlink::kImageBufferSize] = {0x34, 0x12};
    EXPECT_EQ(showlink::StoredChecksum(one, 1), 0x34);
    EXPECT_EQ(showlink::StoredChecksum(one, 0), 0);
    // Two bytes hold only the checksum word, and the computed sum over them is 0.
    EXPECT_EQ(showlink::ComputedChecksum(one, 2), 0);
}

} // namespace
