// Live commands: a sequence started or reset, one event sent, each as one framed message on the
// serial port, with the popup, the refusals and the boxes of the failures.
#include "link/live_commands.h"

#include "compiler/popup_request.h"
#include "link/comm_dialog.h"
#include "link/serial_link.h"
#include "tests/compiler/compile_fixture.h"
#include "tests/link/link_fixtures.h"
#include "tests/link/raw_pty.h"
#include "tests/support/recording_serial_line.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// The 9-bit frame as the bytes reach the line (parity aside): address, unit, message, checksum.
Bytes NineBitFrame(std::uint8_t unit, const Bytes& message) {
    Bytes frame{0xFF, unit};
    // The checksum is the low byte of the sum of address, unit and message, shifted right by one.
    // For unit 5 and {0x18, 0x02}: 0xFF+5+0x18+2 = 0x11E, its low byte is 0x1E, and 0x1E>>1 =
    // 0x0F.
    unsigned sum = 0xFF + unit;
    for (auto b : message) {
        frame.push_back(b);
        sum += b;
    }
    frame.push_back(static_cast<std::uint8_t>((sum & 0xFF) >> 1));
    return frame;
}

// The 8-bit framing: preamble, then F5, unit, 0, length, message, sum.
Bytes EightBitFrame(std::uint8_t unit, const Bytes& message) {
    // The length is one byte. The sum skips the preamble, the F5 and the zero and covers the unit,
    // length and message: for unit 5 and {0x18, 0x02} it is 5+2+0x18+2 = 0x21.
    Bytes frame{0x55, 0x55, 0x55, 0xF5, unit, 0x00, static_cast<std::uint8_t>(message.size())};
    unsigned sum = unit + message.size();
    for (auto b : message) {
        frame.push_back(b);
        sum += b;
    }
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    return frame;
}

class LiveCommands : public compile_testing::CompileTest {
protected:
    // Three sequences are built, and only the third has an event ("On" for Output1). Address 5
    // becomes the unit in every expected frame. Bit mode 1 selects the 9-bit framing, and ui_ is
    // cleared so that messages from the setup are not counted.
    void SetUp() override {
        CompileTest::SetUp();
        AddSequence("First");
        AddSequence("Second");
        CSeq& third = AddSequence("Third");
        AddEvent(third, "00:00.00", "On", "Output1");
        doc_->m_wAddress = 5;
        link.settings.serialPort = 0;
        link.settings.serialBitMode = 1;
        link.settings.noCompilerPopups = true;
        ui_.Clear();
    }

    // These index the document's lists directly, so they are valid only after SetUp has added the
    // third sequence and its event.
    CSeq& Third() { return *doc_->m_poSeqList[2]; }
    CEvnt& ThirdEvent() { return *Third().m_poEventList[0]; }

    link_tests::AppLink link{app_.App().m_Download, app_.App().m_bBatch};
    // Drain returns what reached the pseudo-terminal since the last drain. Each test that reads it
    // asserts Ok first.
    link_tests::RawPty pty;
};

TEST_F(LiveCommands, StartAndResetSendTheirFrameInEitherFraming) {
    ASSERT_TRUE(pty.Ok());
    struct Case {
        int bitMode;
        bool start;
        int index;
        Bytes expected;
    };
    // Start sends 0x18 and reset sends 0x1B, each followed by the sequence index. Index 255 is the
    // largest that fits one byte, and bit mode 0 switches to the 8-bit framing.
    const std::vector<Case> cases = {
        // The third sequence of unit 5: FF 05 18 02 and the checksum 0x0F.
        {1, true, 2, {0xFF, 0x05, 0x18, 0x02, 0x0F}},  {1, false, 2, NineBitFrame(5, {0x1B, 0x02})},
        {1, true, 255, NineBitFrame(5, {0x18, 0xFF})}, {0, true, 2, EightBitFrame(5, {0x18, 0x02})},
        {0, false, 0, EightBitFrame(5, {0x1B, 0x00})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "bit mode " << c.bitMode << " start " << c.start << " index " << c.index);
        link.settings.serialBitMode = c.bitMode;
        const int answer = c.start ? showlink::StartSequenceNow(*doc_, c.index)
                                   : showlink::ResetSequenceNow(*doc_, c.index);
        EXPECT_EQ(answer, 1);
        // Draining on every pass keeps each case's frame apart from the next.
        EXPECT_EQ(pty.Drain(), c.expected);
    }
    EXPECT_EQ(ui_.Texts(), std::vector<std::string>{});
    EXPECT_TRUE(ui_.dialogNames.empty()); // no popup with NoCompilerPopups
}

TEST_F(LiveCommands, PopupNamesTheSequenceAfterTheSend) {
    ASSERT_TRUE(pty.Ok());
    link.settings.noCompilerPopups = false;
    app_.App().m_wPopupDelay = 7;
    std::vector<std::pair<std::string, std::string>> popups;
    for (int i = 0; i < 2; ++i) {
        // One handler is queued for each of the two commands below. Each checks that the popup's
        // delay comes from m_wPopupDelay.
        ui_.QueueDialog([&](platform::DialogRequest& request) {
            auto& popup = dynamic_cast<CPopupDlg&>(request);
            popups.emplace_back(popup.title, popup.message);
            EXPECT_EQ(popup.delayTicks, 7);
            return true;
        });
    }
    EXPECT_EQ(showlink::StartSequenceNow(*doc_, 2), 1);
    EXPECT_EQ(showlink::ResetSequenceNow(*doc_, 1), 1);
    EXPECT_EQ(popups,
              (std::vector<std::pair<std::string, std::string>>{
                  {"Download", "Start Sequence Third"}, {"Download", "Reset Sequence Second"}}));
    // Two 9-bit frames of five bytes each: address, unit, two message bytes and checksum.
    EXPECT_EQ(pty.Drain().size(), 10u);
}

TEST_F(LiveCommands, SequenceBeyondOneByteIsRefusedAndNothingIsSent) {
    ASSERT_TRUE(pty.Ok());
    EXPECT_EQ(showlink::StartSequenceNow(*doc_, 256), 0);
    EXPECT_EQ(showlink::ResetSequenceNow(*doc_, 300), 0);
    EXPECT_EQ(showlink::StartSequenceNow(*doc_, -1), 0);
    // The boxes number sequences from one, so index 256 is reported as Sequence 257. The box for
    // -1 is counted but its text is not checked.
    ASSERT_EQ(ui_.boxes.size(), 3u);
    EXPECT_NE(ui_.boxes[0].text.find("Sequence 257 cannot be started"), std::string::npos);
    EXPECT_NE(ui_.boxes[1].text.find("Sequence 301 cannot be reset"), std::string::npos);
    EXPECT_TRUE(pty.Drain().empty());
}

TEST_F(LiveCommands, EthernetAsksForTheMethodAndStillSendsOnTheSerialPort) {
    ASSERT_TRUE(pty.Ok());
    link.settings.commMethod = 1;
    // Answering true keeps Ethernet, yet the frame below still reaches the serial port.
    ui_.QueueDialog([](platform::DialogRequest& request) {
        auto& dialog = dynamic_cast<CommDialogRequest&>(request);
        EXPECT_EQ(dialog.m_strMessage, "Please choose a Communication method.");
        return true; // keeps Ethernet
    });
    EXPECT_EQ(showlink::StartSequenceNow(*doc_, 2), 1);
    EXPECT_EQ(pty.Drain(), NineBitFrame(5, {0x18, 0x02}));

    // Cancelling the method dialog makes both commands return 0 with nothing written.
    ui_.QueueDialog([](platform::DialogRequest&) { return false; });
    EXPECT_EQ(showlink::ResetSequenceNow(*doc_, 2), 0);
    EXPECT_EQ(showlink::DownloadEventNow(*doc_, Third(), ThirdEvent()), 0);
    EXPECT_TRUE(pty.Drain().empty());
}

TEST_F(LiveCommands, PortThatDoesNotOpenShowsTheLinkText) {
    // The command still returns 1. The only text shown is the failure to open the port, with the
    // device path and the system's reason.
    link.settings.serialPort = 3; // COM4 leads nowhere: the dialog asks first
    ui_.QueueDialog([](platform::DialogRequest&) { return true; });
    EXPECT_EQ(showlink::StartSequenceNow(*doc_, 0), 1);
    EXPECT_EQ(ui_.Texts(), std::vector<std::string>{
                               "Error: Opening serial port: Invalid handle retrieved opening port "
                               "(COM4: /nonexistent/port: No such file or directory)"});
}

TEST_F(LiveCommands, DownloadEventSendsItsCompiledBodyWithoutTheFirstByte) {
    ASSERT_TRUE(pty.Ok());
    link.settings.noCompilerPopups = false;
    CEvnt& event = ThirdEvent();
    // The event is compiled again before sending, so these bytes must be replaced. The frame then
    // carries every compiled byte after the first.
    event.m_bsCompiled = {1, 2, 3}; // stale bytes of an earlier compile go
    std::string popupMessage;
    ui_.QueueDialog([&](platform::DialogRequest& request) {
        auto& popup = dynamic_cast<CPopupDlg&>(request);
        EXPECT_EQ(popup.title, "Download Event");
        popupMessage = popup.message;
        return true;
    });
    EXPECT_EQ(showlink::DownloadEventNow(*doc_, Third(), event), 1);
    ASSERT_GT(event.m_bsCompiled.size(), 1u);
    EXPECT_NE(event.m_bsCompiled, (ByteString{1, 2, 3}));
    const Bytes body(event.m_bsCompiled.begin() + 1, event.m_bsCompiled.end());
    EXPECT_EQ(pty.Drain(), NineBitFrame(5, body));
    // The popup message is the event's fields laid out in padded columns.
    EXPECT_EQ(popupMessage, "On   Output1" + std::string(9, ' '));
    EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(LiveCommands, EventWithCompileErrorsIsNotSent) {
    ASSERT_TRUE(pty.Ok());
    ThirdEvent().m_strData1 = "NoSuchOutput";
    // A compile error still returns 1, but it shows the message text and sends nothing.
    EXPECT_EQ(showlink::DownloadEventNow(*doc_, Third(), ThirdEvent()), 1);
    EXPECT_EQ(ui_.Texts(),
              std::vector<std::string>{"Could not download this event.  It compiled with errors!"});
    EXPECT_TRUE(pty.Drain().empty());
}

TEST_F(LiveCommands, BodyOfAtMostOneByteSendsAnEmptyMessageOnlyFromTheDownload) {
    ASSERT_TRUE(pty.Ok());
    CEvnt& nop = AddEvent(Third(), "00:01.00", "Nop");
    EXPECT_EQ(showlink::DownloadEventNow(*doc_, Third(), nop), 1);
    ASSERT_LE(nop.m_bsCompiled.size(), 1u);
    // A Nop compiles to at most one byte, so the frame carries an empty message: FF 05 and the
    // checksum (0xFF+5 = 0x104, low byte 0x04, shifted right to 0x02).
    EXPECT_EQ(pty.Drain(), NineBitFrame(5, {}));

    auto state = std::make_shared<testing_support::RecordingState>();
    CSerialLink open(std::make_unique<testing_support::RecordingSerialLine>(state));
    ASSERT_EQ(open.Open(ComPortIndex(0), Framing::NineBit, kControllerBaud), "");
    // On a link that is already open, the same empty body writes nothing and shows no box.
    showlink::SendEventNow(*doc_, open, Third(), nop);
    EXPECT_TRUE(state->Written().empty());
    EXPECT_TRUE(ui_.boxes.empty());
}

TEST_F(LiveCommands, SendEventUsesTheOpenLinkWithExactParity) {
    auto state = std::make_shared<testing_support::RecordingState>();
    CSerialLink open(std::make_unique<testing_support::RecordingSerialLine>(state));
    ASSERT_EQ(open.Open(ComPortIndex(0), Framing::NineBit, kControllerBaud), "");
    // Unit 9 is set beforehand to prove that SendEventNow replaces it with the document's address
    // 5.
    open.SetAddress(0xFF);
    open.SetUnit(9);
    showlink::SendEventNow(*doc_, open, Third(), ThirdEvent());
    EXPECT_EQ(open.Unit(), 5);
    const ByteString& compiled = ThirdEvent().m_bsCompiled;
    ASSERT_GT(compiled.size(), 1u);
    const Bytes frame = NineBitFrame(5, Bytes(compiled.begin() + 1, compiled.end()));
    std::vector<testing_support::RecordedByte> expected;
    for (std::size_t i = 0; i < frame.size(); ++i) {
        // Only the address byte and the checksum carry mark parity, and every byte between them
        // carries space parity.
        const bool mark = i == 0 || i + 1 == frame.size();
        expected.push_back({frame[i], mark ? platform::Parity::Mark : platform::Parity::Space});
    }
    EXPECT_EQ(state->Written(), expected);

    // Compile errors: nothing more goes out, and no box is shown.
    const std::size_t before = state->Written().size();
    // Unlike DownloadEventNow, SendEventNow reports a compile error with no text, box or dialog.
    ThirdEvent().m_strData1 = "NoSuchOutput";
    showlink::SendEventNow(*doc_, open, Third(), ThirdEvent());
    EXPECT_EQ(state->Written().size(), before);
    EXPECT_TRUE(ui_.boxes.empty());
    EXPECT_TRUE(ui_.dialogNames.empty());
}

} // namespace

namespace {

// Live events of two and three bytes reach the controller emulator in the 9-bit framing, alone
// and back to back on one open link, each as one request with its checksum: the emulator finds
// a frame's end by its checksum, also where a message starts like one of the controller's own
// commands of another length (Output23's 0x16 is also the SMPTE time command, of four
// arguments; Var25's 0x18 the sequence start, of one). Bytes that no checksum ends are kept as
// one unframed request.
TEST_F(LiveCommands, EmulatorTakesEachLiveEventOfSeveralBytesAsOneRequest) {
    link_tests::EmulatedPort port;
    ASSERT_TRUE(port.started);
    // Blink on Output23 compiles to 0x16 0x02, IfVarEQ on Var25 to three bytes starting 0x18, and
    // SetVarEQ on Var2 to 0x01 0x07. The Nop labelled Done gives IfVarEQ its jump target.
    CEvnt& blink = AddEvent(Third(), "00:01.00", "Blink", "Output23");
    blink.m_strData2 = "m";
    CEvnt& ifVar = AddEvent(Third(), "00:02.00", "IfVarEQ", "Var25");
    ifVar.m_strData2 = "200";
    ifVar.m_strData3 = "Done";
    CEvnt& setVar = AddEvent(Third(), "00:03.00", "SetVarEQ", "Var2");
    setVar.m_strData2 = "7";
    AddEvent(Third(), "00:04.00", "Nop").m_strLabel = "Done";
    auto body = [](const CEvnt& event) {
        return Bytes(event.m_bsCompiled.begin() + 1, event.m_bsCompiled.end());
    };
    std::vector<Bytes> sent;
    for (CEvnt* event : {&blink, &ifVar, &setVar}) {
        EXPECT_EQ(showlink::DownloadEventNow(*doc_, Third(), *event), 1);
        sent.push_back(body(*event));
    }
    EXPECT_EQ(sent[0], (Bytes{0x16, 0x02}));
    ASSERT_EQ(sent[1].size(), 3u);
    EXPECT_EQ(sent[1][0], 0x18);
    EXPECT_EQ(sent[2], (Bytes{0x01, 0x07}));
    // The Real Time Wizard's way: one link, one event after the other.
    {
        // This link stays open for all three events, so their frames reach the emulator back to
        // back. The order puts the three-byte event first to test the boundary between frames of
        // different lengths.
        CSerialLink open;
        ASSERT_EQ(open.Open(ComPortIndex(0), Framing::NineBit, kControllerBaud), "");
        open.SetAddress(0xFF);
        for (CEvnt* event : {&ifVar, &blink, &setVar}) {
            showlink::SendEventNow(*doc_, open, Third(), *event);
            sent.push_back(body(*event));
        }
    }
    // A frame whose checksum is wrong is not taken for something else.
    {
        CSerialLink raw;
        ASSERT_EQ(raw.Open(ComPortIndex(0), Framing::NineBit, kControllerBaud), "");
        raw.SetAddress(0xFF);
        // FF+05+10+01 = 0x115 gives a checksum of 0x0A, not 0x7E, so no checksum ends this frame.
        // The emulator must keep 10 01 7E as one unframed request for unit 5.
        raw.SendByte(0xFF, kParityMark);
        for (std::uint8_t byte : {0x05, 0x10, 0x01, 0x7E})
            raw.SendByte(byte, kParitySpace);
    }
    // This waits for the six framed requests plus the raw one, for at most five seconds.
    ASSERT_TRUE(port.emulator.WaitForRequests(sent.size() + 1, std::chrono::seconds(5)));
    const auto requests = port.emulator.Requests();
    ASSERT_EQ(requests.size(), sent.size() + 1);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(requests[i].framed);
        EXPECT_TRUE(requests[i].checksumOk);
        EXPECT_EQ(requests[i].unit, 5);
        EXPECT_EQ(requests[i].message, sent[i]);
    }
    EXPECT_FALSE(requests.back().framed);
    EXPECT_FALSE(requests.back().checksumOk);
    EXPECT_EQ(requests.back().unit, 5);
    EXPECT_EQ(requests.back().message, (Bytes{0x10, 0x01, 0x7E}));
    EXPECT_TRUE(ui_.boxes.empty());
}

} // namespace
