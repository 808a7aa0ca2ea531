/*
 * Exchanges messages with the show control unit over a CSerialLink. It reads a reply line or a
 * single byte within a timeout, and resends a message up to a given number of tries until a reply
 * arrives. It also streams bulk data in paced packets, parses a firmware version out of a reply
 * line and formats bytes as hex. Failures go to an optional reporter callback, prefixed by
 * WithDevice, and are returned as kReplyTimedOut or kReplyFailed.
 */
#include "link/controller_protocol.h"

#include "link/delay_ticks.h"
#include "link/log_format.h"
#include "platform/ui_services.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace showlink {

namespace {

// An empty reporter is allowed; the message is then dropped.
void Report(const ReplyReporter& report, const std::string& text) {
    if (report) {
        report(text);
    }
}

// Only a timeout or a hardware failure gets a message; any other value passes through unreported.
int ReportFailure(const CSerialLink& link, const ReplyReporter& report, int result) {
    if (result == kReplyTimedOut) {
        Report(report, WithDevice(link, "Error: Timed out receiving response"));
    } else if (result == kReplyFailed) {
        Report(report, WithDevice(link, "Error: Hardware error receiving response"));
    }
    return result;
}

// A reply line that is only refusals: the unit said NAK to every byte it got, or keeps saying it.
bool OnlyRefusals(const std::string& text) {
    // Empty text never counts as refusals, so a timeout with nothing read falls through to the
    // plain timeout message.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return static_cast<std::uint8_t>(c) == kNak;
    });
}

// A reply line that did not end as a line: what the unit sent instead is the reason.
int ReportBrokenLine(const CSerialLink& link, const ReplyReporter& report, const std::string& text,
                     int result) {
    if (OnlyRefusals(text)) {
        Report(report, WithDevice(link, Format("Error: Request refused by Show Control Unit, it "
                                               "answered NAK %zu times",
                                               text.size())));
        return kReplyFailed;
    }
    // The refusal check runs first, so an overlong line made only of NAK bytes is reported as a
    // refusal rather than as a missing end of line.
    if (result == kReplyFailed && text.size() >= kMaxReplyLine) {
        Report(report, WithDevice(link, Format("Error: Unknown response from Show Control Unit, "
                                               "no end of line in %zu bytes",
                                               text.size())));
        return kReplyFailed;
    }
    return ReportFailure(link, report, result);
}

} // namespace

int ReadReplyLine(CSerialLink& link, std::string& text, int timeoutMs,
                  const ReplyReporter& report) {
    // Cleared first, so on failure text holds only the part of this reply read so far.
    text.clear();
    for (;;) {
        const int byte = link.ReadByte(timeoutMs);
        if (byte < 0) {
            return ReportBrokenLine(link, report, text, byte);
        }
        // A carriage return or a zero byte ends the line and is not stored; an empty line still
        // counts as read.
        if (byte == 0x0D || byte == 0) {
            return kReplyLineRead;
        }
        // The check comes before appending, so text never exceeds kMaxReplyLine, and the byte that
        // arrives past the limit is discarded.
        if (text.size() >= kMaxReplyLine) {
            return ReportBrokenLine(link, report, text, kReplyFailed);
        }
        text.push_back(static_cast<char>(byte));
    }
}

int ReadReplyByte(CSerialLink& link, int timeoutMs, const ReplyReporter& report) {
    const int byte = link.ReadByte(timeoutMs);
    return byte < 0 ? ReportFailure(link, report, byte) : byte;
}

int SendAndReadLine(CSerialLink& link, int timeoutMs, int tries,
                    const std::vector<std::uint8_t>& message, std::string& text,
                    const ReplyReporter& report) {
    // With tries at zero nothing is sent and the answer is kReplyTimedOut.
    int result = kReplyTimedOut;
    for (int attempt = 0; attempt < tries; ++attempt) {
        // A resend follows the last slice of a timed-out wait: the windows repaint first.
        if (attempt > 0) {
            platform::PumpPaintIfDue();
        }
        // A failed send ends the exchange at once, while a failed read moves on to another
        // attempt.
        if (!link.SendCommand(message)) {
            Report(report, WithDevice(link, "Hardware error transmitting message"));
            return kReplyFailed;
        }
        result = ReadReplyLine(link, text, timeoutMs, report);
        // Each failed attempt has already been reported; only the last attempt's result is
        // returned.
        if (result == kReplyLineRead) {
            break;
        }
    }
    return result;
}

int SendAndReadByte(CSerialLink& link, int timeoutMs, int tries,
                    const std::vector<std::uint8_t>& message, const ReplyReporter& report) {
    int result = kReplyTimedOut;
    for (int attempt = 0; attempt < tries; ++attempt) {
        // A resend follows the last slice of a timed-out wait: the windows repaint first.
        if (attempt > 0) {
            platform::PumpPaintIfDue();
        }
        if (!link.SendCommand(message)) {
            Report(report, WithDevice(link, "Hardware error transmitting message"));
            return kReplyFailed;
        }
        result = ReadReplyByte(link, timeoutMs, report);
        // Any byte value, NAK included, ends the retries; judging the byte is left to the caller.
        if (result >= 0) {
            break;
        }
    }
    return result;
}

int EffectivePacketSize(int packetSize) {
    // Zero or a negative size means kDefaultPacketSize.
    return packetSize > 0 ? packetSize : kDefaultPacketSize;
}

bool SendBulkStream(CSerialLink& link, const std::uint8_t* bytes, std::size_t count, int packetSize,
                    int pacing) {
    const auto packet = static_cast<std::size_t>(EffectivePacketSize(packetSize));
    // The last packet carries the remainder: 300 bytes in 128-byte packets go as 128, 128 and 44.
    // The pacing delay comes before every packet, the first one included.
    for (std::size_t j = 0; j < count; j += packet) {
        platform::PumpPaintIfDue();
        DelayTicksPumped(pacing);
        // The stream stops at the first packet the link refuses, and the packets after it are not
        // sent.
        if (!link.SendBulkPacket(bytes + j, std::min(packet, count - j))) {
            return false;
        }
    }
    return true;
}

bool ParseFirmwareVersion(const std::string& line, double& version) {
    if (line.size() < 2) {
        return false;
    }
    // The number starts one character before the first '.' that has a character ahead of it. In
    // "10.5 rest" that is index 1, so the 4-character piece is "0.5 " and the value is 0.5.
    std::size_t start = line.size();
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        if (line[i + 1] == '.') {
            start = i;
            break;
        }
    }
    if (start == line.size()) {
        return false;
    }
    // Converted as the C library's atof would, without its locale: leading blanks, a sign,
    // digits and a decimal point; anything else ends the number (nothing converted gives 0).
    std::string piece = line.substr(start, 4);
    std::size_t p = 0;
    while (p < piece.size() && std::isspace(static_cast<unsigned char>(piece[p]))) {
        ++p;
    }
    if (p < piece.size() && piece[p] == '+') {
        ++p;
    }
    double value = 0.0;
    // from_chars accepts a leading '-' but not '+', which is why the '+' is skipped above.
    const auto result = std::from_chars(piece.data() + p, piece.data() + piece.size(), value,
                                        std::chars_format::fixed);
    // A piece with nothing to convert still answers true, with version 0.
    version = result.ec == std::errc() ? value : 0.0;
    return true;
}

std::string HexBytes(const std::string& bytes) {
    std::string text;
    for (char c : bytes) {
        // Each byte becomes two uppercase hex digits and a space, with the last one included, so
        // 0x06 and 0x41 give "06 41 ".
        text += Format("%2.2X ", static_cast<unsigned char>(c));
    }
    return text;
}

} // namespace showlink
