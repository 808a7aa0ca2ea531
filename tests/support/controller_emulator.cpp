#include "tests/support/controller_emulator.h"

#include "tests/support/raw_pty.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxImageLength = 65535;
constexpr std::uint8_t kAck = 0xAA;
constexpr std::uint8_t kNak = 0x55;

// The longest run of 9-bit bytes taken as one frame before it counts as unframed.
constexpr std::size_t kMaxNineBitFrame = 1024;

// The commands of the controller's own protocol, whose arguments ArgumentCount counts.
bool IsControllerCommand(std::uint8_t command) {
    switch (command) {
    case 0x42: // 'B'
    case 0x3C: // '<'
    case 0x3D: // '='
    case 0x3B: // ';'
    case 0x3F: // '?'
    case 0x40: // '@'
    case 0x3E: // '>'
    case 0x07:
    case 0x1D:
    case 0x18:
    case 0x1B:
    case 0x16:
        return true;
    default:
        return false;
    }
}

std::size_t ArgumentCount(std::uint8_t command) {
    switch (command) {
    case 0x40: // '@' length
    case 0x3E: // '>' total
        return 2;
    case 0x07: // DMX channel 1-256: channel byte, value
    case 0x1D: // DMX channel 257-512: channel byte, value
        return 2;
    case 0x18: // start sequence
    case 0x1B: // reset sequence
        return 1;
    case 0x16: // set SMPTE time: hours, minutes, seconds, frames
        return 4;
    default:
        return 0;
    }
}

} // namespace

ControllerEmulator::ControllerEmulator(EmulatorOptions options) : options_(std::move(options)) {}

ControllerEmulator::~ControllerEmulator() {
    Stop();
}

bool ControllerEmulator::Start() {
    if (!OpenRawPty(master_, slave_, slavePath_)) {
        return false;
    }
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void ControllerEmulator::Stop() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    HangUp();
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
}

void ControllerEmulator::HangUp() {
    std::lock_guard lock(mutex_);
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
}

std::vector<EmulatedRequest> ControllerEmulator::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

bool ControllerEmulator::WaitForRequests(std::size_t n, std::chrono::milliseconds timeout) const {
    const auto end = Clock::now() + timeout;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (requests_.size() >= n) {
                return true;
            }
        }
        if (Clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::vector<std::uint8_t> ControllerEmulator::StoredImage() const {
    std::lock_guard lock(mutex_);
    return options_.image;
}

std::vector<std::uint8_t> ControllerEmulator::StoredArchive() const {
    std::lock_guard lock(mutex_);
    return options_.archive;
}

std::size_t ControllerEmulator::StreamBytes() const {
    std::lock_guard lock(mutex_);
    return streamBytes_;
}

std::array<std::uint8_t, kDmxChannels> ControllerEmulator::ChannelValues() const {
    std::lock_guard lock(mutex_);
    return channels_;
}

int ControllerEmulator::ChannelCommands() const {
    std::lock_guard lock(mutex_);
    return channelCommands_;
}

Clock::time_point ControllerEmulator::LastChannelCommandAt() const {
    std::lock_guard lock(mutex_);
    return lastChannelCommand_;
}

void ControllerEmulator::SetChannel(const EmulatedRequest& request) {
    const auto& m = request.message;
    const int channel = (m[0] == 0x07 ? 1 : 257) + m[1];
    int commands = 0;
    {
        std::lock_guard lock(mutex_);
        channels_[static_cast<std::size_t>(channel - 1)] = m[2];
        commands = ++channelCommands_;
        lastChannelCommand_ = Clock::now();
    }
    if (options_.dropAfterChannelCommands >= 0 && commands >= options_.dropAfterChannelCommands) {
        HangUp();
    }
}

Clock::duration ControllerEmulator::LastStreamDuration() const {
    std::lock_guard lock(mutex_);
    return streamLast_ - streamFirst_;
}

bool ControllerEmulator::ReadByte(std::uint8_t& byte) {
    return ReadByteWithin(byte, std::nullopt) == Got::Byte;
}

ControllerEmulator::Got
ControllerEmulator::ReadByteWithin(std::uint8_t& byte,
                                   std::optional<std::chrono::milliseconds> quiet) {
    // A unit that hung up takes nothing more, not even bytes it had read from the terminal
    // before it decided to: they were still on its side of the line.
    if (master_ < 0) {
        return Got::End;
    }
    if (!unread_.empty()) {
        byte = unread_.back();
        unread_.pop_back();
        return Got::Byte;
    }
    const auto characterTime =
        options_.baud > 0
            ? std::chrono::duration_cast<Clock::duration>(
                  std::chrono::duration<double>(double(options_.bitsPerByte) / options_.baud))
            : Clock::duration::zero();
    const auto deadline = quiet ? std::optional(Clock::now() + *quiet) : std::nullopt;
    bool waited = false;
    while (pendingNext_ >= pending_.size()) {
        if (stop_ || master_ < 0) {
            return Got::End;
        }
        // The line is quiet only when a look that began after the deadline finds nothing: this
        // thread, held up past the deadline on a loaded machine, must not take bytes that came
        // meanwhile for a gap on the line.
        const bool late = deadline && Clock::now() >= *deadline;
        pollfd pfd{master_, POLLIN, 0};
        const int rc = ::poll(&pfd, 1, waited && !late ? 20 : 0);
        if (rc < 0 && errno != EINTR) {
            return Got::End;
        }
        if (rc <= 0) {
            if (late) {
                return Got::Quiet;
            }
            waited = true;
            continue;
        }
        if (!(pfd.revents & POLLIN)) {
            if (late) {
                return Got::Quiet;
            }
            // No slave end open at the moment (between transfers): wait for the next one.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            waited = true;
            continue;
        }
        std::uint8_t chunk[256];
        const ssize_t n = ::read(master_, chunk, sizeof chunk);
        if (n > 0) {
            pending_.assign(chunk, chunk + n);
            pendingNext_ = 0;
            const auto now = Clock::now();
            // Bytes that were already waiting went onto the line right behind the previous
            // ones (but not before they could have been sent); a byte we waited for starts now.
            chunkEarliest_ = waited ? now : now - characterTime * n;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR || errno == EIO)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            waited = true;
            continue;
        }
        return Got::End;
    }
    byte = pending_[pendingNext_++];
    if (options_.baud > 0) {
        auto start = lineFreeAt_;
        if (chunkEarliest_) {
            start = std::max(start, *chunkEarliest_);
            chunkEarliest_.reset();
        }
        lineFreeAt_ = start + characterTime;
        std::this_thread::sleep_until(lineFreeAt_);
    }
    return Got::Byte;
}

bool ControllerEmulator::ReadExact(std::vector<std::uint8_t>& out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t byte = 0;
        if (!ReadByte(byte)) {
            return false;
        }
        out.push_back(byte);
    }
    return true;
}

void ControllerEmulator::Reply(const std::vector<std::uint8_t>& bytes) {
    const auto characterTime =
        options_.baud > 0
            ? std::chrono::duration_cast<Clock::duration>(
                  std::chrono::duration<double>(double(options_.bitsPerByte) / options_.baud))
            : Clock::duration::zero();
    auto due = Clock::now();
    for (std::uint8_t byte : bytes) {
        if (stop_ || master_ < 0) {
            return;
        }
        due += characterTime;
        std::this_thread::sleep_until(due);
        // A peer that stops reading fills the terminal's buffer: wait for room in short steps,
        // so a stop request is seen instead of blocking in the write for good.
        for (;;) {
            if (stop_) {
                return;
            }
            pollfd pfd{master_, POLLOUT, 0};
            const int ready = ::poll(&pfd, 1, 20);
            if (ready < 0 && errno != EINTR) {
                return;
            }
            if (ready <= 0) {
                continue;
            }
            if ((pfd.revents & (POLLERR | POLLNVAL)) != 0) {
                return;
            }
            const ssize_t written = ::write(master_, &byte, 1);
            if (written == 1) {
                break;
            }
            if (written < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            }
        }
    }
}

void ControllerEmulator::Run() {
    std::uint8_t byte = 0;
    while (ReadByte(byte)) {
        EmulatedRequest request;
        if (byte == 0xF5) {
            // 8-bit framing: unit, 0, length, message, checksum.
            std::vector<std::uint8_t> head;
            if (!ReadExact(head, 3)) {
                return;
            }
            request.unit = head[0];
            if (!ReadExact(request.message, head[2])) {
                return;
            }
            std::uint8_t checksum = 0;
            if (!ReadByte(checksum)) {
                return;
            }
            unsigned sum = head[0] + head[2];
            for (auto b : request.message) {
                sum += b;
            }
            request.checksumOk = checksum == (sum & 0xFF);
        } else if (byte & 0x80) {
            request.nineBit = true;
            request.address = byte;
            if (!ReadNineBitFrame(request)) {
                return;
            }
        } else {
            continue; // preamble bytes and strays
        }
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        Handle(request);
    }
}

// The parity bit that marks a frame's address and checksum does not cross a pseudo-terminal, so a
// 9-bit frame is found by its checksum: (address + unit + message) mod 256, shifted right by one.
// A command of the controller's own ends where its arguments say, when the checksum is there.
// Any other message (a live event: the compiled bytes of one event) ends at the first byte that
// is the checksum of the bytes before it and is followed by a quiet line or by the next frame's
// address byte. Bytes that no checksum ends are kept as one unframed request.
bool ControllerEmulator::ReadNineBitFrame(EmulatedRequest& request) {
    std::vector<std::uint8_t> body; // unit, message, checksum, and what was read beyond
    auto checksumOf = [&](std::size_t count) {
        unsigned sum = request.address;
        for (std::size_t i = 0; i < count; ++i) {
            sum += body[i];
        }
        return static_cast<std::uint8_t>((sum & 0xFF) >> 1);
    };
    // The frame is body[0, end) and its checksum body[end]; what followed belongs to the next.
    auto take = [&](std::size_t end) {
        request.unit = body[0];
        request.message.assign(body.begin() + 1, body.begin() + static_cast<std::ptrdiff_t>(end));
        request.checksumOk = true;
        unread_.insert(unread_.end(), body.rbegin(),
                       body.rend() - static_cast<std::ptrdiff_t>(end) - 1);
    };
    // One more byte; false once the line went quiet or too many came (nothing is read after
    // that), or when stopping. Only a checksum ends a frame: a quiet line after a byte that
    // cannot be one is a sender held up within its frame (as a loaded machine holds a thread
    // up), noted and waited through, up to the longer quiet that ends bytes no checksum ends.
    bool quiet = false;
    bool stopping = false;
    auto more = [&] {
        if (quiet || stopping || body.size() >= kMaxNineBitFrame) {
            return false;
        }
        std::uint8_t next = 0;
        Got got = ReadByteWithin(next, kFrameQuiet);
        if (got == Got::Quiet &&
            !(body.size() >= 2 && body.back() == checksumOf(body.size() - 1))) {
            request.gapped = true;
            got = ReadByteWithin(next, kUnframedQuiet);
        }
        switch (got) {
        case Got::Byte:
            body.push_back(next);
            return true;
        case Got::Quiet:
            quiet = true;
            return false;
        case Got::End:
            stopping = true;
            return false;
        }
        return false;
    };
    // Unit and command (or the checksum of an empty message).
    while (body.size() < 2 && more()) {
    }
    if (stopping) {
        return false;
    }
    if (body.size() == 2 && IsControllerCommand(body[1])) {
        const std::size_t end = 2 + ArgumentCount(body[1]);
        while (body.size() <= end && more()) {
        }
        if (stopping) {
            return false;
        }
        if (body.size() > end && body[end] == checksumOf(end)) {
            take(end);
            return true;
        }
    }
    for (std::size_t at = 1;; ++at) {
        // The candidate and the byte after it, unless the line went quiet first.
        while (body.size() <= at + 1 && more()) {
        }
        if (stopping) {
            return false;
        }
        if (at >= body.size()) {
            break;
        }
        const bool last = at + 1 == body.size();
        const bool endsHere = last ? quiet : (body[at + 1] & 0x80) != 0;
        if (endsHere && body[at] == checksumOf(at)) {
            take(at);
            return true;
        }
    }
    request.framed = false;
    if (!body.empty()) {
        request.unit = body[0];
        request.message.assign(body.begin() + 1, body.end());
    }
    return true;
}

void ControllerEmulator::Handle(const EmulatedRequest& request) {
    if (!request.checksumOk || request.message.empty()) {
        return;
    }
    const auto& m = request.message;
    if ((m[0] == 0x07 || m[0] == 0x1D) && m.size() == 3) {
        SetChannel(request); // a channel command has no reply
        return;
    }
    ++requestsSeen_;
    if (options_.silent || requestsSeen_ <= options_.ignoredRequests) {
        return;
    }
    if (options_.nakStorm > 0) {
        Reply(std::vector<std::uint8_t>(static_cast<std::size_t>(options_.nakStorm), kNak));
        return;
    }
    auto word = [&] { return static_cast<std::size_t>(m.size() >= 3 ? m[1] | (m[2] << 8) : 0); };
    std::vector<std::uint8_t> reply;
    switch (m[0]) {
    case 0x42: // 'B'
        reply.assign(options_.firmwareLine.begin(), options_.firmwareLine.end());
        reply.push_back(0x0D);
        break;
    case 0x3C: // '<'
        reply.push_back(static_cast<std::uint8_t>(options_.memoryKb));
        break;
    case 0x3D: { // '='
        // A length word holds at most 65535; a longer image is held only up to there.
        const auto size = std::min<std::size_t>(StoredImage().size(), kMaxImageLength);
        reply = {static_cast<std::uint8_t>(size & 0xFF), static_cast<std::uint8_t>(size >> 8)};
        break;
    }
    case 0x3B: { // ';'
        auto image = StoredImage();
        if (image.size() > kMaxImageLength) {
            image.resize(kMaxImageLength);
        }
        const std::size_t claimed = std::min<std::size_t>(
            options_.claimedImageLength >= 0 ? static_cast<std::size_t>(options_.claimedImageLength)
                                             : image.size(),
            kMaxImageLength);
        reply = {static_cast<std::uint8_t>(claimed & 0xFF),
                 static_cast<std::uint8_t>(claimed >> 8)};
        reply.insert(reply.end(), image.begin(), image.end());
        break;
    }
    case 0x3F: { // '?'
        const auto archive = StoredArchive();
        reply = {static_cast<std::uint8_t>(archive.size() & 0xFF),
                 static_cast<std::uint8_t>(archive.size() >> 8)};
        reply.insert(reply.end(), archive.begin(), archive.end());
        break;
    }
    case 0x40:   // '@'
    case 0x3E: { // '>'
        const std::size_t count = word();
        const auto memory = static_cast<std::size_t>(options_.memoryKb) * 1024;
        // An archive lives in the memory the stored image leaves free.
        const bool refuse = options_.nakRequest || (m[0] == 0x40 && count > memory) ||
                            (m[0] == 0x3E && count + StoredImage().size() > memory);
        if (options_.requestAnswer >= 0) {
            Reply({static_cast<std::uint8_t>(options_.requestAnswer)});
            return;
        }
        Reply({refuse ? kNak : kAck});
        if (!refuse) {
            ReceiveStream(count, m[0] == 0x3E);
        }
        return;
    }
    default:
        return; // live commands have no reply
    }
    Reply(reply);
    if (options_.noisy) {
        Reply({0xFF, 0x00, 0x13, 0xAA, 0x0D});
    }
}

void ControllerEmulator::ReceiveStream(std::size_t count, bool archive) {
    std::vector<std::uint8_t> data;
    data.reserve(count);
    {
        std::lock_guard lock(mutex_);
        streamBytes_ = 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (options_.dropAfterStreamBytes >= 0 &&
            i == static_cast<std::size_t>(options_.dropAfterStreamBytes)) {
            HangUp();
            return;
        }
        std::uint8_t byte = 0;
        if (!ReadByte(byte)) {
            return;
        }
        data.push_back(byte);
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        if (i == 0) {
            streamFirst_ = now;
        }
        streamLast_ = now;
        ++streamBytes_;
    }
    if (options_.nakCompletion || options_.completionAnswer >= 0) {
        Reply(
            {static_cast<std::uint8_t>(options_.nakCompletion ? kNak : options_.completionAnswer)});
        return;
    }
    {
        std::lock_guard lock(mutex_);
        (archive ? options_.archive : options_.image) = std::move(data);
    }
    Reply({kAck});
}

} // namespace testing_support
