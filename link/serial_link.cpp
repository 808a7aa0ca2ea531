/*
 * Implements the controller link on top of a platform::SerialLine. Open sets 8 data bits and one
 * stop bit at the given speed, with mark parity for the 9-bit framing. Every outcome is recorded
 * in m_bLastResult and m_dwLastError. In the 9-bit framing each byte's parity is switched on the
 * line through m_dcb and UseParity. The 8-bit framing leaves parity at none and sends a preamble
 * before each counted frame. Read waits, pauses and full-queue writes proceed in 20 ms slices with
 * paint pumped between them. Frame writes are never interrupted by paint. Free functions probe
 * COM1 to COM8, and dmx::CSerialLink wraps one link with a narrower port range.
 */
#include "link/serial_link.h"

#include "platform/ui_services.h"
#include "platform/wait_clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

using namespace std::chrono_literals;

// Nothing waits on a write timing out; this only keeps a stuck line from hanging a transfer.
constexpr std::chrono::milliseconds kWriteTimeout{5000};
// The longest single read of a reply wait, so that paint is pumped between reads.
constexpr std::chrono::milliseconds kReadSlice{20};

// Index 7 is COM8; each path below is built from index plus one.
constexpr int kMaxPortIndex = 7;

// kParityNone and any unknown value both map to parity none.
platform::Parity ToLineParity(int parity) {
    switch (parity) {
    case kParityMark:
        return platform::Parity::Mark;
    case kParitySpace:
        return platform::Parity::Space;
    default:
        return platform::Parity::None;
    }
}

} // namespace

CSerialLink::CSerialLink() : m_hPort(std::make_unique<platform::SerialDevice>()) {}

// A null line falls back to the real device, so m_hPort is never null.
CSerialLink::CSerialLink(std::unique_ptr<platform::SerialLine> line) : m_hPort(std::move(line)) {
    if (!m_hPort) {
        m_hPort = std::make_unique<platform::SerialDevice>();
    }
}

CSerialLink::~CSerialLink() {
    Close();
}

// A success leaves m_dwLastError untouched, so it keeps the last failure's code.
bool CSerialLink::Record(bool ok) {
    m_bLastResult = ok ? 1 : 0;
    if (!ok) {
        m_dwLastError = static_cast<std::uint32_t>(m_hPort->LastError());
    }
    return ok;
}

std::string CSerialLink::Open(ComPortIndex port, Framing mode, BaudRate baud) {
    // The check comes before Close, so an out-of-range index leaves a link that is already open
    // still open.
    if (port.value > kMaxPortIndex) {
        return "Opening serial port: Only Com1 - Com8 are supported";
    }
    Close();
    const std::string path = platform::SerialDevicePathForPort(port.value + 1);
    // The name is set before the open attempt, so the failure messages and WithDevice can name the
    // device.
    m_strDevice = "COM" + std::to_string(port.value + 1) + ": " + path;
    if (!Record(m_hPort->Open(path))) {
        return "Opening serial port: Invalid handle retrieved opening port (COM" +
               std::to_string(port.value + 1) + ": " +
               platform::SerialOpenFailure(path, m_hPort->LastError()) + ")";
    }
    // A handle that did not become a working link is released again.
    auto abandon = [&](const char* text) {
        m_hPort->Close();
        return WithDevice(*this, text);
    };
    m_hPort->Discard();
    platform::LineSettings settings;
    if (!Record(m_hPort->ReadBack(settings))) {
        return abandon("Opening serial port:  Could not get comm status");
    }
    settings.baud = baud.value;
    settings.dataBits = 8;
    settings.stopBits = platform::StopBits::One;
    // Any mode other than EightBit uses the 9-bit framing. Its line starts at mark parity, the
    // parity of a frame's address byte.
    const bool nineBit = mode != Framing::EightBit;
    settings.parity = nineBit ? platform::Parity::Mark : platform::Parity::None;
    if (!Record(m_hPort->Apply(settings))) {
        return abandon("Opening serial port:  Could not set comm status");
    }
    // m_dcb holds the settings in force; UseParity compares against it and rewrites it.
    m_dcb = settings;
    m_bNineBit = nineBit ? 1 : 0;
    m_wMode = static_cast<std::uint16_t>(mode);
    m_wBaud = baud.value;
    m_nPort = port.value;
    // A read returns at once when a byte waits, else waits for one up to its own time-out.
    m_timeouts = {};
    // m_nPort is set only after every step has succeeded, so IsOpen stays false (Close set -1)
    // after any abandon.
    return {};
}

void CSerialLink::Close() {
    // With nothing open, no close call is made and no result is recorded.
    if (m_nPort < 0 && !m_hPort->IsOpen()) {
        m_nPort = -1;
        return;
    }
    Record(m_hPort->Close());
    m_nPort = -1;
}

std::uint8_t CSerialLink::SetAddress(std::uint8_t address) {
    // Sets the top bit: 0x05 becomes 0x85, and 0x85 stays 0x85.
    m_byAddress = static_cast<std::uint8_t>(address | 0x80);
    return m_byAddress;
}

bool CSerialLink::WriteBytes(const std::uint8_t* bytes, std::size_t count) {
    // No paint pump here: the bytes written are part of a frame or a bulk block, and a paint
    // between them (it may take longer than the unit's frame gap) would end the frame early.
    const platform::LineResult result = m_hPort->Write(bytes, count, kWriteTimeout);
    // A short count fails even when the status is Ok.
    if (result.status == platform::LineStatus::Ok && result.count == count) {
        m_bLastResult = 1;
        return true;
    }
    return WriteFailed(result);
}

bool CSerialLink::WriteFailed(const platform::LineResult& result) {
    m_bLastResult = 0;
    // A failure that is not a line error is recorded as ETIMEDOUT.
    m_dwLastError = result.status == platform::LineStatus::Failed
                        ? static_cast<std::uint32_t>(m_hPort->LastError())
                        : static_cast<std::uint32_t>(ETIMEDOUT);
    return false;
}

// Example: 100 ms runs as five 20 ms pauses, with a paint check before each pause and after the
// last; a failed pause ends the wait early.
bool CSerialLink::PausePumped(std::chrono::milliseconds duration) {
    while (duration > 0ms) {
        platform::PumpPaintIfDue();
        const auto slice = std::min(duration, kReadSlice);
        if (!m_hPort->Pause(slice)) {
            return false;
        }
        duration -= slice;
    }
    platform::PumpPaintIfDue();
    return true;
}

bool CSerialLink::UseParity(int parity) {
    // The 8-bit framing keeps parity none whatever is asked.
    if (!m_bNineBit) {
        return true;
    }
    const platform::Parity wanted = ToLineParity(parity);
    // No Apply when the parity already matches, so a run of space-parity bytes changes the line
    // once.
    if (wanted == m_dcb.parity) {
        return true;
    }
    m_hPort->Pause(2ms);
    platform::LineSettings settings = m_dcb;
    settings.parity = wanted;
    if (!Record(m_hPort->Apply(settings))) {
        return false;
    }
    m_dcb = settings;
    return true;
}

bool CSerialLink::SendByte(std::uint8_t byte, int parity) {
    if (!IsOpen()) {
        return false;
    }
    return UseParity(parity) && WriteBytes(&byte, 1);
}

bool CSerialLink::SendBulkPacket(const std::uint8_t* bytes, std::size_t count) {
    // Parity is set once for the whole packet.
    if (!IsOpen() || !UseParity(kParitySpace)) {
        return false;
    }
    // The bytes go to the port's queue as fast as it takes them. A write that found no room for
    // a slice comes back, and the windows repaint while the full queue keeps the line busy;
    // when the queue has room, nothing waits and nothing is pumped.
    std::size_t done = 0;
    auto progress = platform::WaitClock::now();
    for (;;) {
        // Each write waits at most one slice. A write that accepts any byte resets the progress
        // time. The packet fails on a line error, on a non-timed-out write that leaves bytes
        // unsent, or after 5 s without progress.
        const platform::LineResult result = m_hPort->Write(bytes + done, count - done, kReadSlice);
        done += result.count;
        if (result.status == platform::LineStatus::Ok && done == count) {
            m_bLastResult = 1;
            return true;
        }
        const auto now = platform::WaitClock::now();
        if (result.count > 0) {
            progress = now;
        }
        if (result.status != platform::LineStatus::TimedOut || now - progress >= kWriteTimeout) {
            return WriteFailed(result);
        }
        platform::PumpPaintIfDue();
    }
}

bool CSerialLink::SendFrame9Bit(const std::vector<std::uint8_t>& message) {
    if (!IsOpen()) {
        return false;
    }
    // The checksum is the low byte of address plus unit plus message, shifted right once. Address
    // 0x85, unit 0x01 and message {0x10} sum to 0x96 and send 0x4B. The shift keeps it at most
    // 0x7F, below any address with its top bit set.
    unsigned sum = m_byAddress + m_byUnit;
    auto send = [&](std::uint8_t byte, int parity) {
        if (!SendByte(byte, parity)) {
            return false;
        }
        // Each byte is followed by a 1 ms pause, whose result is not checked.
        m_hPort->Pause(1ms);
        return true;
    };
    if (!send(m_byAddress, kParityMark) || !send(m_byUnit, kParitySpace)) {
        return false;
    }
    for (std::uint8_t byte : message) {
        sum += byte;
        if (!send(byte, kParitySpace)) {
            return false;
        }
    }
    return send(static_cast<std::uint8_t>((sum & 0xFF) >> 1), kParityMark);
}

bool CSerialLink::SendPreamble() {
    if (!IsOpen()) {
        return false;
    }
    // The line is quiet for 100 ms on each side of the three 0x55 bytes; only the write decides
    // the result.
    PausePumped(100ms);
    const std::uint8_t preamble[] = {0x55, 0x55, 0x55};
    const bool ok = WriteBytes(preamble, sizeof preamble);
    PausePumped(100ms);
    return ok;
}

bool CSerialLink::SendFrame8Bit(const std::vector<std::uint8_t>& message) {
    if (!IsOpen()) {
        return false;
    }
    // The length byte is the size modulo 256, so 300 bytes give 44. Unit 1 with message {0x10,
    // 0x20} gives length 2 and checksum 1 + 2 + 0x30 = 0x33.
    const auto length = static_cast<std::uint8_t>(message.size() & 0xFF);
    std::vector<std::uint8_t> frame;
    frame.reserve(message.size() + 5);
    frame.push_back(0xF5);
    frame.push_back(m_byUnit);
    frame.push_back(0x00);
    frame.push_back(length);
    unsigned sum = m_byUnit + length;
    for (std::uint8_t byte : message) {
        frame.push_back(byte);
        sum += byte;
    }
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    return WriteBytes(frame.data(), frame.size());
}

bool CSerialLink::SendCommand(const std::vector<std::uint8_t>& message) {
    if (!IsOpen()) {
        return false;
    }
    // The 9-bit framing sends no preamble.
    if (m_bNineBit) {
        return SendFrame9Bit(message);
    }
    return SendPreamble() && SendFrame8Bit(message);
}

int CSerialLink::ReadByte(int timeoutMs) {
    if (!IsOpen()) {
        return 0;
    }
    // The wait goes in slices, with the windows repainted between them.
    const auto end =
        platform::WaitClock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        // Also between short reads in a row (Drain's).
        platform::PumpPaintIfDue();
        // Rounded up, so the wait never ends before its time.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - platform::WaitClock::now());
        m_timeouts.interByte = std::chrono::milliseconds(0);
        // A 50 ms time-out reads in slices of 20, 20 and 10 ms; a read with no inter-byte gap
        // returns as soon as one byte is there.
        m_timeouts.total = std::clamp(left, std::chrono::milliseconds(0), kReadSlice);
        std::uint8_t byte = 0;
        const platform::LineResult result = m_hPort->Read(&byte, 1, m_timeouts);
        if (result.status == platform::LineStatus::Failed) {
            Record(false);
            return -1;
        }
        // A slice that timed out still counts as a successful read.
        m_bLastResult = 1;
        if (result.count != 0) {
            return byte;
        }
        if (platform::WaitClock::now() >= end) {
            return -2;
        }
    }
}

void CSerialLink::Drain() {
    // Always ten reads: each returns at once on a waiting byte, so at most ten bytes are
    // discarded, in up to about 200 ms when the line is quiet.
    for (int i = 0; i < 10; ++i) {
        if (IsOpen()) {
            ReadByte(20);
        }
    }
}

bool CSerialLink::WriteRaw(const std::vector<std::uint8_t>& bytes) {
    if (!IsOpen()) {
        return false;
    }
    return WriteBytes(bytes.data(), bytes.size());
}

bool CSerialLink::WaitUntilSent() {
    if (!IsOpen()) {
        return false;
    }
    // A slow line drains for seconds: the windows repaint while it does.
    const auto limit = platform::WaitClock::now() + kWriteTimeout;
    std::size_t input = 0;
    std::size_t output = 0;
    while (m_hPort->QueueCounts(input, output) && output > 0 &&
           platform::WaitClock::now() < limit) {
        platform::PumpedSleep(kReadSlice);
    }
    // Applying the settings in force waits for the output to drain and changes nothing else.
    return Record(m_hPort->Apply(m_dcb));
}

std::string WithDevice(const CSerialLink& link, const std::string& text) {
    // Empty only before the first Open, because Close keeps the name.
    if (link.DeviceName().empty()) {
        return text;
    }
    return text + " (" + link.DeviceName() + ")";
}

bool ProbeComPort(int index) {
    if (index < 0 || index > kMaxPortIndex) {
        return false;
    }
    return ProbeSerialDevice(platform::SerialDevicePathForPort(index + 1));
}

bool ProbeSerialDevice(const std::string& path) {
    platform::SerialDevice device;
    if (device.Open(path)) {
        device.Close();
        return true;
    }
    // The port exists but another program holds it.
    const int error = device.LastError();
    // Other open errors, such as a missing device, count as no port.
    return error == EACCES || error == EBUSY;
}

// An out-of-range index gives the same empty text as a port that opens.
std::string ComPortFailure(int index) {
    if (index < 0 || index > kMaxPortIndex) {
        return {};
    }
    return SerialDeviceFailure(platform::SerialDevicePathForPort(index + 1));
}

std::string SerialDeviceFailure(const std::string& path) {
    platform::SerialDevice device;
    if (device.Open(path)) {
        device.Close();
        return {};
    }
    return platform::SerialOpenFailure(path, device.LastError());
}

// Opens each of the eight device paths in turn.
int CountComPorts() {
    int count = 0;
    for (int i = 0; i <= kMaxPortIndex; ++i) {
        count += ProbeComPort(i) ? 1 : 0;
    }
    return count;
}

namespace dmx {

// Indices above 3 are rejected. Mode and baud are passed on in the inner Open's order.
std::string CSerialLink::Open(ComPortIndex port, int /*unused*/, BaudRate baud, Framing mode) {
    if (port.value > 3) {
        return "Opening serial port: Only Com1 - Com4 are supported";
    }
    return link_.Open(port, mode, baud);
}

bool CSerialLink::SendCommand(const std::vector<std::uint8_t>& message) {
    if (!link_.IsOpen()) {
        return false;
    }
    // Without the 9-bit flag the message goes unframed, with no preamble or checksum.
    if (!link_.NineBit()) {
        return link_.WriteRaw(message);
    }
    // The same checksum as SendFrame9Bit, but with no pause between bytes.
    unsigned sum = link_.Address() + link_.Unit();
    if (!link_.SendByte(link_.Address(), kParityMark) ||
        !link_.SendByte(link_.Unit(), kParitySpace)) {
        return false;
    }
    for (std::uint8_t byte : message) {
        sum += byte;
        if (!link_.SendByte(byte, kParitySpace)) {
            return false;
        }
    }
    return link_.SendByte(static_cast<std::uint8_t>((sum & 0xFF) >> 1), kParityMark);
}

} // namespace dmx
