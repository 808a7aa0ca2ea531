/*
 * Checks the controller link helpers: firmware version parsing, reading a reply line, request
 * retries, tick delays and paced bulk sending. QueuedLink places bytes in the input of a recording
 * line that its opened link reads. The retry tests talk to an emulated controller that records
 * each request it gets. TimedLine stamps every byte as it is written, so the gaps between packets
 * can be measured.
 */
#include "link/controller_protocol.h"

#include "link/delay_ticks.h"
#include "tests/link/link_fixtures.h"
#include "tests/support/recording_serial_line.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace showlink;
using Clock = std::chrono::steady_clock;
using testing_support::RecordingSerialLine;
using testing_support::RecordingState;

// A reply line, whether a version should be found in it, and the value expected afterwards.
struct Case {
    const char* line;
    bool found;
    double version;
};

// "Ver 12.5" yields 2.5 because only the one character before the point is taken. "x.5" counts as
// found but converts to nothing, giving 0.
TEST(FirmwareVersion, ParsedFromTheFirstCharacterBeforeAPoint) {
    const Case cases[] = {
        {"Ver 5.61", true, 5.61}, {"5.6", true, 5.6},         {"V5.80 2003", true, 5.80},
        {"Ver 12.5", true, 2.5},  {"no version", false, 7.0}, {"", false, 7.0},
        {"x.5", true, 0.0}, // nothing converts: 0
    };
    for (const auto& c : cases) {
        // Preset to 7.0 so the lines without a version show that a failed parse leaves the value
        // untouched.
        double version = 7.0;
        EXPECT_EQ(ParseFirmwareVersion(c.line, version), c.found) << c.line;
        EXPECT_DOUBLE_EQ(version, c.version) << c.line;
    }
}

// The state is shared with the RecordingSerialLine the link owns, so bytes queued after Open are
// what the link reads.
struct QueuedLink {
    std::shared_ptr<RecordingState> state = std::make_shared<RecordingState>();
    CSerialLink link{std::make_unique<RecordingSerialLine>(state)};
    std::vector<std::string> reports;
    ReplyReporter report = [this](const std::string& t) { reports.push_back(t); };

    // Port index 0 is the one the reports name COM1.
    QueuedLink() { link.Open(ComPortIndex(0), Framing::NineBit, kControllerBaud); }
    void Queue(const std::string& bytes) {
        state->input.insert(state->input.end(), bytes.begin(), bytes.end());
    }
};

TEST(ReplyLine, EndsAtCarriageReturnOrZeroAndIsCapped) {
    {
        QueuedLink q;
        // The explicit length keeps the byte after the carriage return; that byte is left out of
        // the text.
        q.Queue(std::string("Ver 5.61\rX", 10));
        std::string text;
        EXPECT_EQ(ReadReplyLine(q.link, text, 50, q.report), kReplyLineRead);
        EXPECT_EQ(text, "Ver 5.61");
    }
    {
        QueuedLink q;
        // The length of 5 keeps the embedded NUL, which ends the line just as a carriage return
        // would.
        q.Queue(std::string("AB\0CD", 5));
        std::string text;
        EXPECT_EQ(ReadReplyLine(q.link, text, 50, q.report), kReplyLineRead);
        EXPECT_EQ(text, "AB");
    }
    {
        QueuedLink q;
        // With no terminator before the input runs dry, the read times out and reports once,
        // naming the port and its device path.
        q.Queue("AB"); // then nothing
        std::string text;
        EXPECT_EQ(ReadReplyLine(q.link, text, 50, q.report), kReplyTimedOut);
        EXPECT_EQ(q.reports,
                  std::vector<std::string>{"Error: Timed out receiving response (COM1: " +
                                           platform::SerialDevicePathForPort(1) + ")"});
    }
    {
        // Not a line and no fault of the line either: the unit's answer has no end.
        QueuedLink q;
        // A run longer than the cap, ended too late, is a failure rather than a time-out, and the
        // text kept stays within the cap.
        q.Queue(std::string(kMaxReplyLine + 10, 'A') + "\r");
        std::string text;
        EXPECT_EQ(ReadReplyLine(q.link, text, 50, q.report), kReplyFailed);
        EXPECT_EQ(q.reports, std::vector<std::string>{
                                 "Error: Unknown response from Show Control Unit, no end of line "
                                 "in 256 bytes (COM1: " +
                                 platform::SerialDevicePathForPort(1) + ")"});
        EXPECT_LE(text.size(), kMaxReplyLine);
    }
}

// A link that was never opened reads as an empty line, replacing "old", even with an empty
// reporter. Sending on it fails at the transmit step instead.
TEST(ReplyLine, ClosedLinkReadsAsAnEmptyLine) {
    CSerialLink closed;
    std::string text = "old";
    EXPECT_EQ(ReadReplyLine(closed, text, 50, {}), kReplyLineRead);
    EXPECT_EQ(text, "");
    std::vector<std::string> reports;
    EXPECT_EQ(SendAndReadByte(closed, 50, 2, {kCmdMemorySize},
                              [&](const std::string& t) { reports.push_back(t); }),
              kReplyFailed);
    EXPECT_EQ(reports, std::vector<std::string>{"Hardware error transmitting message"});
}

// The emulator ignores the first request, so the first try times out and reports once. The second
// try gets the line, and both requests carry the same single command byte with a good checksum.
TEST(RequestRetries, LateFirstAnswerSendsTheRequestTwice) {
    testing_support::EmulatorOptions options;
    options.ignoredRequests = 1;
    options.firmwareLine = "Ver 5.61";
    link_tests::EmulatedPort port(options);
    ASSERT_TRUE(port.started);
    CSerialLink link;
    ASSERT_EQ(link.Open(ComPortIndex(0), Framing::NineBit, kControllerBaud), "");
    link.SetAddress(kAddressAll);
    link.SetUnit(0);
    std::vector<std::string> reports;
    std::string text;
    EXPECT_EQ(SendAndReadLine(link, 200, kRequestTries, {kCmdFirmwareVersion}, text,
                              [&](const std::string& t) { reports.push_back(t); }),
              kReplyLineRead);
    EXPECT_EQ(text, "Ver 5.61");
    EXPECT_EQ(reports, std::vector<std::string>{"Error: Timed out receiving response (COM1: " +
                                                port.emulator.SlavePath() + ")"});
    const auto requests = port.emulator.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        EXPECT_TRUE(r.checksumOk);
        EXPECT_EQ(r.message, std::vector<std::uint8_t>{kCmdFirmwareVersion});
    }
}

// With nothing ever answered, every try times out and reports: two reports and two requests are
// expected.
TEST(RequestRetries, SilentControllerCostsTwoTimeOuts) {
    testing_support::EmulatorOptions options;
    options.silent = true;
    link_tests::EmulatedPort port(options);
    ASSERT_TRUE(port.started);
    CSerialLink link;
    ASSERT_EQ(link.Open(ComPortIndex(0), Framing::EightBit, kControllerBaud), "");
    int reports = 0;
    EXPECT_EQ(SendAndReadByte(link, 100, kRequestTries, {kCmdMemorySize},
                              [&](const std::string&) { ++reports; }),
              kReplyTimedOut);
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(port.emulator.Requests().size(), 2u);
}

// A count of zero or less returns at once. Two ticks of 55 ms must take at least 110 ms, and the
// 600 ms bound leaves room for a slow scheduler.
TEST(DelayTicks, WaitsFiftyFiveMillisecondsPerTick) {
    auto start = Clock::now();
    DelayTicks(0);
    DelayTicks(-3);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(20));
    start = Clock::now();
    DelayTicks(2);
    const auto elapsed = Clock::now() - start;
    EXPECT_GE(elapsed, std::chrono::milliseconds(110));
    EXPECT_LT(elapsed, std::chrono::milliseconds(600));
}

// Times at which each byte of a stream was handed to the line.
class TimedLine : public RecordingSerialLine {
public:
    using RecordingSerialLine::RecordingSerialLine;
    // Every byte of one write gets the same time stamp, so the stamps line up one for one with the
    // bytes written.
    platform::LineResult Write(const std::uint8_t* source, std::size_t count,
                               std::chrono::milliseconds timeout) override {
        times.insert(times.end(), count, Clock::now());
        return RecordingSerialLine::Write(source, count, timeout);
    }
    std::vector<Clock::time_point> times;
};

TEST(BulkStream, PacedBeforeEveryPacketIncludingTheFirst) {
    struct PacingCase {
        int packetSize, pacing;
        std::size_t bytes;
        int expectedWaits; // packets that wait
    };
    // 20 bytes in packets of 8 start packets at bytes 0, 8 and 16, so three waits. A pacing of 0
    // means no waits. With a size of 0, 130 bytes make two packets; with a size of -5, 128 bytes
    // make one.
    const PacingCase cases[] = {{8, 2, 20, 3}, {8, 0, 20, 0}, {0, 1, 130, 2}, {-5, 1, 128, 1}};
    for (const auto& c : cases) {
        auto state = std::make_shared<RecordingState>();
        auto line = std::make_unique<TimedLine>(state);
        TimedLine* timed = line.get();
        CSerialLink link(std::move(line));
        ASSERT_EQ(link.Open(ComPortIndex(0), Framing::NineBit, kControllerBaud), "");
        std::vector<std::uint8_t> data(c.bytes, 0x5A);
        const auto start = Clock::now();
        ASSERT_TRUE(SendBulkStream(link, data.data(), data.size(), c.packetSize, c.pacing));
        ASSERT_EQ(timed->times.size(), c.bytes);
        // Count the gaps of at least one tick: before the first byte and between packets.
        int waits = timed->times[0] - start >= kTickLength * c.pacing && c.pacing > 0 ? 1 : 0;
        for (std::size_t i = 1; i < timed->times.size(); ++i) {
            // A 50 ms threshold, just under one 55 ms tick, marks a paced gap, and each such gap
            // must fall on a packet boundary.
            if (timed->times[i] - timed->times[i - 1] >= std::chrono::milliseconds(50)) {
                ++waits;
                EXPECT_EQ(i % static_cast<std::size_t>(EffectivePacketSize(c.packetSize)), 0u);
            }
        }
        EXPECT_EQ(waits, c.expectedWaits) << c.packetSize << "/" << c.pacing;
        // Bulk bytes sent with NineBit framing all go out with Space parity.
        for (const auto& b : state->Written()) {
            ASSERT_EQ(b.parity, platform::Parity::Space);
        }
    }
}

TEST(BulkStream, StopsAtTheFirstByteThatCannotBeSent) {
    auto state = std::make_shared<RecordingState>();
    CSerialLink link(std::make_unique<RecordingSerialLine>(state));
    ASSERT_EQ(link.Open(ComPortIndex(0), Framing::EightBit, kControllerBaud), "");
    // The line fails after five writes. The stream stops there and reports failure, writing
    // nothing more; pacing 0 adds no delays.
    state->writesBeforeFailure = 5;
    std::vector<std::uint8_t> data(40, 1);
    EXPECT_FALSE(SendBulkStream(link, data.data(), data.size(), 8, 0));
    EXPECT_EQ(state->Written().size(), 5u);
}

} // namespace
