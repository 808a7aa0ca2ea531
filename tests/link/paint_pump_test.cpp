// The waits of a transfer on the user-interface thread pump paint about every 50 ms, and never
// leave 100 ms without a paint: reply waits and their time-outs against a silent unit, the
// preamble's pauses, the pacing between packets, draining and the archive's pause. The status
// popup's wait does not pump. No paint runs between the bytes of a frame, nor inside a bulk
// packet unless the port's queue is full.
#include "link/controller_protocol.h"
#include "link/delay_ticks.h"
#include "link/serial_link.h"

#include "tests/link/link_fixtures.h"
#include "tests/support/recording_serial_line.h"
#include "tests/support/scripted_ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;
using namespace std::chrono_literals;

// Paints that take their time, as on a loaded machine; each notes how many bytes had gone out
// when it ran.
class SlowPaintUi : public testing_support::ScriptedUi {
public:
    explicit SlowPaintUi(std::chrono::milliseconds paint,
                         std::function<std::size_t()> written = nullptr)
        : paint_(paint), written_(std::move(written)) {}
    void PumpPaint() override {
        ScriptedUi::PumpPaint();
        if (written_)
            at.push_back(written_());
        std::this_thread::sleep_for(paint_);
    }
    std::vector<std::size_t> at;

private:
    std::chrono::milliseconds paint_;
    std::function<std::size_t()> written_;
};

TEST(PaintPump, EveryTransferWaitPumpsAndThePopupWaitDoesNot) {
    testing_support::EmulatorOptions options;
    options.silent = true;
    link_tests::EmulatedPort port(options);
    ASSERT_TRUE(port.started);
    CSerialLink link;
    ASSERT_EQ(link.Open(ComPortIndex(0), Framing::EightBit, kControllerBaud), "");
    const std::vector<std::uint8_t> bytes(64, 0x55);

    const struct {
        const char* name;
        std::function<void()> wait;
        bool pumps;
    } cases[] = {
        {"a reply that never comes", [&] { EXPECT_EQ(link.ReadByte(400), -2); }, true},
        {"the pacing between packets",
         [&] { EXPECT_TRUE(showlink::SendBulkStream(link, bytes.data(), 64, 8, 1)); }, true},
        {"a transfer's pause", [] { DelayTicksPumped(8); }, true},
        {"a request the unit never answers, tried twice",
         [&] {
             std::string line;
             EXPECT_EQ(showlink::SendAndReadLine(link, 300, showlink::kRequestTries,
                                                 {showlink::kCmdFirmwareVersion}, line,
                                                 [](const std::string&) {}),
                       -2);
         },
         true},
        {"a byte the unit never sends",
         [&] {
             EXPECT_EQ(showlink::SendAndReadByte(link, 300, 1, {showlink::kCmdMemorySize},
                                                 [](const std::string&) {}),
                       -2);
         },
         true},
        {"draining a quiet line and waiting for the output",
         [&] {
             link.Drain();
             EXPECT_TRUE(link.WriteRaw(std::vector<std::uint8_t>(256, 0x55)));
             EXPECT_TRUE(link.WaitUntilSent());
             link.Drain();
         },
         true},
        {"the status popup's wait", [] { DelayTicks(8); }, false},
    };
    for (const auto& c : cases) {
        testing_support::ScriptedUi ui;
        const auto start = Clock::now();
        c.wait();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        if (!c.pumps) {
            EXPECT_EQ(ui.paintPumps, 0) << c.name;
            continue;
        }
        // One pump for each 50 ms the wait lasted, at the least.
        EXPECT_GE(took.count(), 300) << c.name;
        EXPECT_GE(ui.paintPumps, took / platform::kPaintPumpPeriod)
            << c.name << " " << took.count();
        EXPECT_LE(ui.LongestPaintGap(start, Clock::now()).count(), 100) << c.name;
    }
}

// A paint longer than the gap after which the unit takes a frame for ended: the frames before
// and after a reply wait that repaints, a live event whose end the unit finds by that gap, and
// a DMX channel command all reach the unit whole.
TEST(PumpBetweenFrames, APaintLongerThanTheFrameGapSplitsNoFrame) {
    link_tests::EmulatedPort port;
    ASSERT_TRUE(port.started);
    SlowPaintUi ui(2 * testing_support::kFrameQuiet);
    {
        CSerialLink link;
        ASSERT_EQ(link.Open(ComPortIndex(0), Framing::NineBit, kControllerBaud), "");
        link.SetAddress(showlink::kAddressAll);
        link.SetUnit(5);
        std::string line;
        EXPECT_EQ(showlink::SendAndReadLine(link, 2000, 1, {showlink::kCmdFirmwareVersion}, line,
                                            nullptr),
                  showlink::kReplyLineRead);
        EXPECT_EQ(line, "Ver 5.80");
        EXPECT_TRUE(link.SendCommand({showlink::kCmdStartSequence, 2}));
        EXPECT_TRUE(link.SendCommand({0x16, 0x02}));
    }
    {
        dmx::CSerialLink link;
        ASSERT_EQ(link.Open(ComPortIndex(0), 0, kControllerBaud, Framing::NineBit), "");
        link.SetAddress(showlink::kAddressAll);
        link.SetUnit(5);
        EXPECT_TRUE(link.SendCommand({0x07, 9, 200}));
    }
    ASSERT_TRUE(port.emulator.WaitForRequests(4, 5s));
    const std::vector<Bytes> expected = {{0x42}, {0x18, 2}, {0x16, 0x02}, {0x07, 9, 200}};
    const auto requests = port.emulator.Requests();
    ASSERT_EQ(requests.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(requests[i].framed);
        EXPECT_FALSE(requests[i].gapped) << "a paint within the frame";
        EXPECT_TRUE(requests[i].checksumOk);
        EXPECT_EQ(requests[i].unit, 5);
        EXPECT_EQ(requests[i].message, expected[i]);
    }
    EXPECT_GT(ui.paintPumps, 0) << "the reply wait repainted";
}

// Where the paints fall in what was written: before each packet of a bulk stream, paced or not,
// never inside the request frame, and inside a packet only after a write that found the port's
// queue full (what waits in it keeps the line busy through the paint). The bytes are the
// image's, all with space parity.
TEST(PumpBetweenFrames, PaintsFallBeforeEachPacketOrOnAFullQueue) {
    auto state = std::make_shared<testing_support::RecordingState>();
    CSerialLink link(std::make_unique<testing_support::RecordingSerialLine>(state));
    ASSERT_EQ(link.Open(ComPortIndex(0), Framing::NineBit, kControllerBaud), "");
    link.SetAddress(showlink::kAddressAll);
    link.SetUnit(5);
    // Each paint outlasts the pump's own spacing, so every chance to paint is taken.
    SlowPaintUi ui(platform::kPaintPumpPeriod, [&] { return state->Written().size(); });
    Bytes image(32);
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(0x30 + i);
    const struct {
        int pacing;
        std::size_t room;                // bytes the port's queue takes per write; 0 all
        std::vector<std::size_t> paints; // bytes of the stream written before each paint
    } cases[] = {
        {0, 0, {0, 8, 16, 24}},
        {1, 0, {0, 8, 16, 24}},
        {0, 3, {0, 3, 6, 8, 11, 14, 16, 19, 22, 24, 27, 30}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pacing << " " << c.room);
        ui.at.clear();
        state->roomPerWrite = 0;
        const std::size_t frame = state->Written().size();
        ASSERT_TRUE(link.SendCommand({showlink::kCmdWriteImage, 32, 0}));
        const std::size_t stream = state->Written().size();
        EXPECT_EQ(stream - frame, 6u);
        state->roomPerWrite = c.room;
        ASSERT_TRUE(showlink::SendBulkStream(link, image.data(), image.size(), 8, c.pacing));
        ui.at.erase(std::unique(ui.at.begin(), ui.at.end()), ui.at.end());
        for (std::size_t& at : ui.at)
            at -= stream;
        EXPECT_EQ(ui.at, c.paints);
        const auto written = state->Written();
        ASSERT_EQ(written.size(), stream + image.size());
        for (std::size_t i = 0; i < image.size(); ++i) {
            EXPECT_EQ(written[stream + i].byte, image[i]) << i;
            EXPECT_EQ(written[stream + i].parity, platform::Parity::Space) << i;
        }
    }
}

} // namespace
