/*
 * Runs the controller side of a download over one serial link. OpenControllerLink checks the port
 * setting and opens the link with the framing picked by the bit-mode setting. TransferSession
 * wraps that link together with the settings, a log callback, a verbose prefix and a reply
 * timeout. Open is where the link is opened, and the requests, Stream, ReadCompletion and Close
 * all use the link Open opened. Each request drains the link, retries up to kRequestTries times
 * and reports reply problems in red. Verbose lines appear only when the settings ask for them, and
 * they carry the prefix.
 */
#include "link/transfer_session.h"

#include "link/controller_protocol.h"
#include "link/log_format.h"

#include <utility>

namespace showlink {

std::string OpenControllerLink(CSerialLink& link, const CommSettings& settings) {
    // Rejects any port number outside 0 to 0xFFFF before it is narrowed to 16 bits, so the cast
    // below cannot wrap; which ports actually exist is left to ComPortIndex.
    if (settings.serialPort < 0 || settings.serialPort > 0xFFFF)
        return "Opening serial port: Only Com1 - Com8 are supported";
    // An empty string means the link opened; any other text is the error, which Open logs after
    // "Error: ".
    return link.Open(ComPortIndex(static_cast<std::uint16_t>(settings.serialPort)),
                     FramingFromSetting(settings.serialBitMode), kControllerBaud);
}

TransferSession::TransferSession(const CommSettings& settings, TransferLog log,
                                 std::string verbosePrefix, int timeoutMs)
    : settings_(settings), log_(std::move(log)), prefix_(std::move(verbosePrefix)),
      timeout_(timeoutMs) {}

void TransferSession::Line(const std::string& text, LogColour colour) const {
    log_(text, colour);
}

void TransferSession::Verbose(const std::string& text) const {
    if (settings_.verbose)
        Line(prefix_ + text);
}

ReplyReporter TransferSession::Reporter() const {
    // The callback keeps this session's pointer, so it must not run after the session is
    // destroyed; every reply problem it receives is logged in red.
    return [this](const std::string& text) { Line(text, LogColour::Red); };
}

void TransferSession::AnnounceOpening() const {
    Line(Format("Opening serial communications on Com%d", ComNumber()));
    Line(settings_.serialBitMode == 0 ? "  Download Mode set to Brevant 8-bit"
                                      : "  Download Mode set to Brevant 9-bit");
}

void TransferSession::AnnounceSettings() const {
    // Nothing about the timeout is logged when TimeoutText gives an empty string.
    const std::string timeout = TimeoutText(settings_.serialTimeout);
    if (!timeout.empty())
        Verbose("Timeout set to " + timeout);
    // Packet size is logged as stored, while pacing is logged as 50 ms per step: a serialDelay of
    // 3 shows as 150 ms.
    Verbose(Format("Packet Size set to %d bytes", settings_.serialBandwidth));
    // Widened: a pacing that came from elsewhere than the profile must not overflow the product.
    Verbose(
        Format("Packet Pacing set to %lld ms", static_cast<long long>(settings_.serialDelay) * 50));
}

bool TransferSession::Open(std::uint8_t unit) {
    const std::string error = OpenControllerLink(link_, settings_);
    if (!error.empty()) {
        Line("Error: " + error, LogColour::Red);
        return false;
    }
    // The address and unit are set only after the port has opened, with kAddressAll going in
    // before the caller's unit.
    link_.SetAddress(kAddressAll);
    link_.SetUnit(unit);
    return true;
}

std::optional<std::string> TransferSession::RequestFirmware() {
    // Any result other than kReplyLineRead gives no version, and the reasons have already been
    // reported in red through Reporter.
    link_.Drain();
    Verbose("Requesting firmware version from Show Control Unit");
    std::string line;
    if (SendAndReadLine(link_, timeout_, kRequestTries, {kCmdFirmwareVersion}, line, Reporter()) !=
        kReplyLineRead)
        return std::nullopt;
    Line(Format("Version of Show Control Unit is [%s]", line.c_str()));
    return line;
}

int TransferSession::RequestMemory() {
    link_.Drain();
    Verbose("Requesting EEPROM size from Show Control Unit");
    // A negative result means no byte came back and is passed on unchanged; only a real byte is
    // logged, so 10 shows as [0A].
    const int kb = SendAndReadByte(link_, timeout_, kRequestTries, {kCmdMemorySize}, Reporter());
    if (kb >= 0)
        Verbose(Format("Memory Size Byte Returned [%2.2X]", kb));
    return kb;
}

bool TransferSession::RequestWrite(std::uint16_t length) {
    link_.Drain();
    Verbose("Requesting download from Show Control Unit");
    // The command carries the image length low byte first: a length of 0x1234 is sent as 0x34,
    // then 0x12.
    const int answer = SendAndReadByte(link_, timeout_, kRequestTries,
                                       {kCmdWriteImage, static_cast<std::uint8_t>(length & 0xFF),
                                        static_cast<std::uint8_t>(length >> 8)},
                                       Reporter());
    if (answer < 0)
        return false;
    Verbose(Format("Download Request Byte Returned [%2.2X]", answer));
    // Only kAck counts as permission; kNak and any other byte both refuse, each with its own
    // message.
    if (answer == kNak) {
        Line("Error: Download request denied by Show Control Unit", LogColour::Red);
        return false;
    }
    if (answer != kAck) {
        Line("Error: Download request received unknown response from Show Control Unit",
             LogColour::Red);
        return false;
    }
    Verbose("Download request acknowledged");
    return true;
}

bool TransferSession::Stream(const std::uint8_t* bytes, std::size_t length) {
    Line("");
    Line("Downloading to Show Control Unit...");
    // The image goes out in packets of serialBandwidth bytes, paced by serialDelay; a failure is
    // logged with the text passed through WithDevice.
    if (!SendBulkStream(link_, bytes, length, settings_.serialBandwidth, settings_.serialDelay)) {
        Line(WithDevice(link_, "Error: Hardware error transmitting message to Show Control Unit"),
             LogColour::Red);
        return false;
    }
    return true;
}

int TransferSession::ReadCompletion(const std::function<void(const std::string& text)>& fail) {
    // The read's timeout starts only once WaitUntilSent returns, so the time spent streaming is
    // not counted against it.
    link_.WaitUntilSent();
    const int completion = link_.ReadByte(timeout_);
    // A timeout or a hardware failure goes to fail and gives -1; any byte that was read, whatever
    // its value, is returned for the caller to judge.
    if (completion == kReplyTimedOut) {
        fail(WithDevice(link_,
                        "Download Failed, Timed out receiving response from Show Control Unit!"));
        return -1;
    }
    if (completion == kReplyFailed) {
        fail(WithDevice(
            link_, "Download Failed, Hardware error receiving response from Show Control Unit"));
        return -1;
    }
    Verbose(Format("Download Completion Status Byte Returned [%2.2X]", completion));
    return completion;
}

void TransferSession::Close() {
    Line(Format("Closing serial communications on Com%d", ComNumber()));
    link_.Close();
}

} // namespace showlink
