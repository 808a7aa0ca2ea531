/*
 * Drives a tty through termios behind the SerialLine interface. Open takes a non-blocking
 * descriptor that is locked, exclusive and raw. Apply turns LineSettings into termios flags and
 * skips settings already cached in applied_. Read, Write and Pause wait in slices of at most
 * kStopSlice, so the stop query is checked between them. Each failing member records its errno in
 * lastError_ and answers false or a Failed status. COM numbers map to paths through a lookup hook
 * and are kept through a store hook; both share one mutex and are copied out before being called.
 */
#include "platform/serial_device.h"

#include "platform/serial_termios.h"
#include "platform/wait_clock.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Time-outs and pauses run on the wait clock.
using Clock = WaitClock;

// Waits are cut into slices this long when a stop query is installed, so a stop is seen soon.
constexpr std::chrono::milliseconds kStopSlice{20};

// One row of the baud table: the numeric rate and the termios speed constant it stands for.
struct BaudEntry {
    int baud;
    speed_t speed;
};

// Both conversions scan this table, so a rate not listed here can neither be applied nor read back
// as a number.
constexpr BaudEntry kBauds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

// Linear search; for a rate not in kBauds, such as 14400, `speed` is left untouched and the answer
// is false.
bool BaudToSpeed(int baud, speed_t& speed) {
    for (const auto& entry : kBauds) {
        if (entry.baud == baud) {
            speed = entry.speed;
            return true;
        }
    }
    return false;
}

// Answers 0 for a speed the table lacks, which DecodeTermios then reports as baud 0.
int SpeedToBaud(speed_t speed) {
    for (const auto& entry : kBauds) {
        if (entry.speed == speed) {
            return entry.baud;
        }
    }
    return 0;
}

// The wall time a wait of the wait clock lasts, for ppoll.
timespec ToTimespec(Clock::duration wait) {
    auto d = std::chrono::duration_cast<Clock::duration>(WallDuration(wait));
    // A negative wait is clamped to zero so ppoll never gets a negative time-out.
    if (d < Clock::duration::zero()) {
        d = Clock::duration::zero();
    }
    // Split into whole seconds and the remainder: 1.5 s gives tv_sec 1 and tv_nsec 500000000.
    const auto secs = std::chrono::duration_cast<std::chrono::seconds>(d);
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(d - secs);
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(secs.count());
    ts.tv_nsec = static_cast<long>(nanos.count());
    return ts;
}

// One mutex guards both the lookup and the store hook; each function-local static is built on
// first use.
std::mutex& LookupMutex() {
    static std::mutex m;
    return m;
}

// Empty until SetSerialPortLookup installs one, in which case SerialDevicePathForPort falls back
// to /dev/ttyS<n-1>.
SerialPortLookup& LookupHook() {
    static SerialPortLookup hook;
    return hook;
}

SerialPortStore& StoreHook() {
    static SerialPortStore hook;
    return hook;
}

// Highest COM number StoreSerialPortPath accepts; the lookup itself takes any n of 1 or more.
constexpr int kMaxComPort = 8;

// rfind starting at position 0 can only match at the start, so this is a prefix test.
bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// The number after the name's prefix, for sorting ttyS10 after ttyS9.
int Ordinal(const std::string& name, std::size_t prefixLength) {
    int n = 0;
    const char* first = name.data() + prefixLength;
    const char* last = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(first, last, n);
    // -1 unless only digits follow the prefix: "ttyS10" gives 10, "ttyS1a" gives -1.
    return ec == std::errc() && ptr == last ? n : -1;
}

// An on-board port the kernel reserves a node for whether or not a UART answers there: its
// type in the tty class is 0 (none) when nothing does. Without that record it counts.
bool UartPresent(const std::filesystem::path& classes, const std::string& name) {
    std::ifstream type(classes / name / "type");
    int value = -1;
    // A missing or unreadable type record counts as present, so without class records every ttyS
    // node is listed.
    if (!(type >> value)) {
        return true;
    }
    return value != 0;
}

} // namespace

// Close's result is dropped here; a close error is not reported.
SerialDevice::~SerialDevice() {
    Close();
}

// Records the error and answers false, so every failure path can be a single `return Fail(e);`.
bool SerialDevice::Fail(int error) {
    lastError_ = error;
    return false;
}

// Any descriptor already held is closed first, so a failed Open always leaves the object closed.
bool SerialDevice::Open(const std::string& path) {
    Close();
    if (path.empty()) {
        return Fail(ENOENT);
    }
    // Non-blocking, so the open does not wait for carrier; every wait below is a poll.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return Fail(errno);
    }
    // For every failure after the open: clears the exclusive flag, then closes, so nothing is left
    // held.
    auto abandon = [&](int error) {
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return Fail(error);
    };
    if (!::isatty(fd)) {
        return abandon(ENOTTY);
    }
    // flock keeps out other programs that lock, also when running as root (which TIOCEXCL does
    // not stop); TIOCEXCL keeps out those that do not lock.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // A non-blocking flock that finds another holder gives EWOULDBLOCK; callers see it as
        // EBUSY.
        return abandon(errno == EWOULDBLOCK ? EBUSY : errno);
    }
    if (::ioctl(fd, TIOCEXCL) != 0) {
        return abandon(errno);
    }
    // A fresh tty translates CR, echoes and takes XON/XOFF for itself: binary data needs raw mode.
    termios t{};
    if (::tcgetattr(fd, &t) != 0) {
        return abandon(errno);
    }
    ::cfmakeraw(&t);
    // Parity starts cleared: a pseudo-terminal drops PARENB but keeps PARODD and CMSPAR from
    // the last user, and then refuses (EINVAL) the next request for mark parity.
    t.c_cflag &= ~static_cast<tcflag_t>(PARODD | CMSPAR);
    // Software flow control and parity marking are off, so XON/XOFF bytes and bytes with parity
    // errors reach Read unchanged.
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | PARMRK | ISTRIP);
    // CLOCAL ignores carrier and CREAD enables the receiver; with CRTSCTS off there is no hardware
    // flow control.
    t.c_cflag |= CLOCAL | CREAD;
    t.c_cflag &= ~CRTSCTS;
    // VMIN and VTIME of 0 make read return at once with whatever is queued; Read does all waiting
    // itself with ppoll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (::tcsetattr(fd, TCSANOW, &t) != 0) {
        return abandon(errno);
    }
    // fd_ is set only once every step has succeeded, so IsOpen never reports a half-configured
    // line.
    fd_ = fd;
    lastError_ = 0;
    return true;
}

bool SerialDevice::Close() {
    // The cache is dropped even when already closed, so settings are always sent again after the
    // next Open.
    applied_.reset();
    if (fd_ < 0) {
        return true;
    }
    // A pseudo-terminal keeps the exclusive flag while its other end is open.
    ::ioctl(fd_, TIOCNXCL);
    ::flock(fd_, LOCK_UN);
    const int rc = ::close(fd_);
    // fd_ is cleared whatever close answered; EINTR is treated as closed rather than as a failure.
    fd_ = -1;
    if (rc != 0 && errno != EINTR) {
        return Fail(errno);
    }
    return true;
}

// Changes only the size, parity, stop and input-parity bits and the speeds of `t`; every other
// flag stays as read from the line. Invalid settings give EINVAL and leave `t` untouched.
bool ComposeTermios(const LineSettings& settings, termios& t, int& error) {
    speed_t speed = B0;
    tcflag_t size = CS8;
    switch (settings.dataBits) {
    case 5:
        size = CS5;
        break; // CS5 is 0: validity is the range check below
    case 6:
        size = CS6;
        break;
    case 7:
        size = CS7;
        break;
    default:
        break;
    }
    // The switch sends 4 or 9 to CS8, so this range check is what rejects them.
    if (!BaudToSpeed(settings.baud, speed) || settings.dataBits < 5 || settings.dataBits > 8) {
        error = EINVAL;
        return false;
    }
    // All size, parity and stop bits are cleared first, so Even after Mark leaves no CMSPAR
    // behind.
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB);
    t.c_cflag |= size;
    switch (settings.parity) {
    case Parity::None:
        break;
    case Parity::Even:
        t.c_cflag |= PARENB;
        break;
    case Parity::Odd:
        t.c_cflag |= PARENB | PARODD;
        break;
    case Parity::Mark:
        // Mark is CMSPAR with PARODD and Space is CMSPAR without it; DecodeTermios reads them back
        // the same way.
        t.c_cflag |= PARENB | CMSPAR | PARODD;
        break;
    case Parity::Space:
        t.c_cflag |= PARENB | CMSPAR;
        break;
    }
    if (settings.stopBits == StopBits::Two) {
        t.c_cflag |= CSTOPB;
    }
    // Received bytes are taken as they come: no parity checking.
    t.c_iflag &= ~static_cast<tcflag_t>(INPCK | PARMRK | ISTRIP);
    if (::cfsetispeed(&t, speed) != 0 || ::cfsetospeed(&t, speed) != 0) {
        error = errno;
        return false;
    }
    return true;
}

// The inverse of ComposeTermios, taken from the output speed only; a speed missing from kBauds
// gives baud 0.
LineSettings DecodeTermios(const termios& t) {
    LineSettings s;
    s.baud = SpeedToBaud(::cfgetospeed(&t));
    switch (t.c_cflag & CSIZE) {
    case CS5:
        s.dataBits = 5;
        break;
    case CS6:
        s.dataBits = 6;
        break;
    case CS7:
        s.dataBits = 7;
        break;
    default:
        s.dataBits = 8;
        break;
    }
    if (!(t.c_cflag & PARENB)) {
        s.parity = Parity::None;
    } else if (t.c_cflag & CMSPAR) {
        s.parity = (t.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
    } else {
        s.parity = (t.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    }
    s.stopBits = (t.c_cflag & CSTOPB) ? StopBits::Two : StopBits::One;
    return s;
}

bool SerialDevice::Apply(const LineSettings& settings) {
    if (fd_ < 0) {
        return Fail(EBADF);
    }
    // Settings already in force are not applied again: a pseudo-terminal refuses a second
    // identical request for a parity it does not carry, and a real port gains nothing from it.
    if (applied_ == settings) {
        return true;
    }
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        return Fail(errno);
    }
    int error = 0;
    if (!ComposeTermios(settings, t, error)) {
        return Fail(error);
    }
    // A byte still in the transmitter would otherwise go out with the new parity bit.
    while (::tcdrain(fd_) != 0) {
        if (errno != EINTR) {
            return Fail(errno);
        }
    }
    if (::tcsetattr(fd_, TCSANOW, &t) != 0) {
        // After a failed set, the line's state is unknown, so the cache is dropped and even
        // identical settings are sent next time.
        applied_.reset();
        return Fail(errno);
    }
    applied_ = settings;
    return true;
}

bool SerialDevice::ReadBack(LineSettings& settings) {
    if (fd_ < 0) {
        return Fail(EBADF);
    }
    termios t{};
    if (::tcgetattr(fd_, &t) != 0) {
        return Fail(errno);
    }
    settings = DecodeTermios(t);
    return true;
}

bool SerialDevice::SetModemLines(bool dtr, bool rts) {
    if (fd_ < 0) {
        return Fail(EBADF);
    }
    int raise = 0;
    // Each line goes into exactly one mask. With dtr true and rts false, raise holds DTR and drop
    // holds RTS.
    int drop = 0;
    (dtr ? raise : drop) |= TIOCM_DTR;
    (rts ? raise : drop) |= TIOCM_RTS;
    for (auto [request, bits] : {std::pair{TIOCMBIS, raise}, std::pair{TIOCMBIC, drop}}) {
        // A mask with no bits is skipped, so each ioctl runs only when it has a line to change.
        if (bits != 0 && ::ioctl(fd_, static_cast<unsigned long>(request), &bits) != 0) {
            // Pseudo-terminals and some adapters have no modem lines.
            if (errno != ENOTTY && errno != EINVAL) {
                return Fail(errno);
            }
        }
    }
    return true;
}

LineResult SerialDevice::Read(std::uint8_t* destination, std::size_t count,
                              const ReadTimeouts& timeouts) {
    LineResult result;
    // A null destination with count 0 is accepted: the loop never runs and the result is Ok with
    // count 0.
    if (fd_ < 0 || (destination == nullptr && count > 0)) {
        lastError_ = fd_ < 0 ? EBADF : EINVAL;
        result.status = LineStatus::Failed;
        return result;
    }
    // Both limits are clamped to 0–30 s; a negative value behaves as zero.
    const auto total = std::clamp(timeouts.total, std::chrono::milliseconds(0), kMaxReadTimeout);
    const auto gap = std::clamp(timeouts.interByte, std::chrono::milliseconds(0), kMaxReadTimeout);
    const auto start = Clock::now();
    const auto deadline = start + total;
    auto lastByte = start;
    auto fail = [&](int error) {
        lastError_ = error;
        result.status = LineStatus::Failed;
        return result;
    };
    while (result.count < count) {
        auto now = Clock::now();
        auto end = deadline;
        // The gap limit starts only after the first byte. With total 1000 ms and gap 50 ms, a byte
        // at 100 ms moves the end to 150 ms unless more arrive.
        if (result.count > 0 && gap.count() > 0) {
            end = std::min(end, lastByte + gap);
        }
        // Checked once per slice before polling, so a stop is seen within about kStopSlice.
        if (StopRequested()) {
            result.status = LineStatus::Stopped;
            return result;
        }
        // One look even when no time is left, so bytes already waiting are taken.
        const bool lastLook = now >= end;
        const auto wait =
            lastLook ? Clock::duration::zero() : std::min<Clock::duration>(end - now, kStopSlice);
        pollfd pfd{fd_, POLLIN, 0};
        const timespec ts = ToTimespec(wait);
        const int rc = ::ppoll(&pfd, 1, &ts, nullptr);
        if (rc < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        // A quiet slice that is not the last look loops back to work out the end again.
        if (rc == 0) {
            if (lastLook) {
                break;
            }
            continue;
        }
        if (pfd.revents & POLLIN) {
            const ssize_t n = ::read(fd_, destination + result.count, count - result.count);
            // Each chunk restarts the gap timer from when it arrived.
            if (n > 0) {
                result.count += static_cast<std::size_t>(n);
                lastByte = Clock::now();
                continue;
            }
            if (n == 0) {
                return fail(EIO); // end of file: the other side has gone
            }
            if (errno == EAGAIN || errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        // A hang-up is acted on only when no data was readable, so bytes that came with it are
        // read first.
        if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            return fail(EIO);
        }
    }
    // TimedOut also covers a partial transfer; result.count tells how much arrived.
    result.status = result.count == count ? LineStatus::Ok : LineStatus::TimedOut;
    return result;
}

LineResult SerialDevice::Write(const std::uint8_t* source, std::size_t count,
                               std::chrono::milliseconds timeout) {
    LineResult result;
    if (fd_ < 0 || (source == nullptr && count > 0)) {
        lastError_ = fd_ < 0 ? EBADF : EINVAL;
        result.status = LineStatus::Failed;
        return result;
    }
    // The time-out measures time without progress, not the whole transfer: each accepted chunk
    // restarts it, so a slow but steady write can last longer than `timeout`.
    auto stalledSince = Clock::now();
    while (result.count < count) {
        const ssize_t n = ::write(fd_, source + result.count, count - result.count);
        if (n > 0) {
            result.count += static_cast<std::size_t>(n);
            stalledSince = Clock::now();
            continue;
        }
        // A write of 0 bytes falls through to the wait, the same as EAGAIN.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && errno != EAGAIN) {
            lastError_ = errno;
            result.status = LineStatus::Failed;
            return result;
        }
        // The line takes nothing now: wait for room.
        const auto end = stalledSince + timeout;
        const auto now = Clock::now();
        // The time-out is checked before the stop, so a line that is both out of time and stopped
        // reports TimedOut.
        if (now >= end) {
            result.status = LineStatus::TimedOut;
            return result;
        }
        if (StopRequested()) {
            result.status = LineStatus::Stopped;
            return result;
        }
        pollfd pfd{fd_, POLLOUT, 0};
        const timespec ts = ToTimespec(std::min<Clock::duration>(end - now, kStopSlice));
        const int rc = ::ppoll(&pfd, 1, &ts, nullptr);
        // EINTR and a quiet poll both loop back to try the write again.
        if (rc < 0 && errno != EINTR) {
            lastError_ = errno;
            result.status = LineStatus::Failed;
            return result;
        }
        // Only a hang-up or error with no room to write fails here; when POLLOUT is also set, the
        // next write reports the error itself.
        if (rc > 0 && !(pfd.revents & POLLOUT) && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL))) {
            lastError_ = EIO;
            result.status = LineStatus::Failed;
            return result;
        }
    }
    // The status stays Ok only when every byte went out.
    return result;
}

bool SerialDevice::Discard() {
    if (fd_ < 0) {
        return Fail(EBADF);
    }
    // TCIFLUSH drops only the input queue; the output queue keeps draining.
    if (::tcflush(fd_, TCIFLUSH) != 0) {
        return Fail(errno);
    }
    return true;
}

bool SerialDevice::QueueCounts(std::size_t& input, std::size_t& output) {
    if (fd_ < 0) {
        return Fail(EBADF);
    }
    int in = 0;
    int out = 0;
    // Both counts must be read; on a failure neither output argument is changed.
    if (::ioctl(fd_, TIOCINQ, &in) != 0 || ::ioctl(fd_, TIOCOUTQ, &out) != 0) {
        return Fail(errno);
    }
    // Negative counts from the driver are reported as 0.
    input = static_cast<std::size_t>(std::max(in, 0));
    output = static_cast<std::size_t>(std::max(out, 0));
    return true;
}

// Needs no open line. The stop is checked before the end, so a stop already requested answers
// false even for a zero duration.
bool SerialDevice::Pause(std::chrono::milliseconds duration) {
    const auto end = Clock::now() + duration;
    for (;;) {
        if (StopRequested()) {
            return false;
        }
        const auto now = Clock::now();
        if (now >= end) {
            return true;
        }
        // Sleeps in slices of at most kStopSlice, so a stop ends the pause soon.
        std::this_thread::sleep_for(WallDuration(std::min<Clock::duration>(end - now, kStopSlice)));
    }
}

std::string SerialOpenFailure(const std::string& path, int error) {
    // The errno text comes from the generic category, e.g. EACCES gives "Permission denied".
    return path + ": " + std::generic_category().message(error);
}

std::string SerialDevicePathForPort(int n) {
    if (n < 1) {
        return {};
    }
    // The lookup is copied under the lock and called after it is released, so the lookup itself
    // runs without the mutex held.
    SerialPortLookup lookup;
    {
        std::lock_guard<std::mutex> guard(LookupMutex());
        lookup = LookupHook();
    }
    if (lookup) {
        std::string path = lookup(n);
        if (!path.empty()) {
            return path;
        }
    }
    // The fallback counts from zero: COM1 is /dev/ttyS0 and COM3 is /dev/ttyS2.
    return "/dev/ttyS" + std::to_string(n - 1);
}

std::string SerialDevicePathForName(const std::string& name) {
    if (!name.empty() && name.front() == '/') {
        return name;
    }
    // Fewer than four characters cannot hold "COM" and a digit.
    if (name.size() < 4) {
        return {};
    }
    for (std::size_t i = 0; i < 3; ++i) {
        // Clearing bit 0x20 turns ASCII lower case into upper case, so "com", "Com" and "COM" all
        // match.
        const char c = static_cast<char>(name[i] & ~0x20);
        if (c != "COM"[i]) {
            return {};
        }
    }
    int n = 0;
    const char* first = name.data() + 3;
    const char* last = name.data() + name.size();
    const auto [ptr, ec] = std::from_chars(first, last, n);
    // from_chars would take a leading '-' itself, so signs are refused explicitly. "com12" gives
    // port 12; "COM0" passes here but SerialDevicePathForPort answers empty.
    if (ec != std::errc() || ptr != last || *first == '+' || *first == '-') {
        return {};
    }
    return SerialDevicePathForPort(n);
}

SerialPortStore SetSerialPortStore(SerialPortStore store) {
    std::lock_guard<std::mutex> guard(LookupMutex());
    // The swap happens under the lock; the previous store is handed back so a caller can restore
    // it.
    SerialPortStore previous = std::move(StoreHook());
    StoreHook() = std::move(store);
    return previous;
}

bool StoreSerialPortPath(int n, const std::string& path) {
    if (n < 1 || n > kMaxComPort) {
        return false;
    }
    SerialPortStore store;
    {
        std::lock_guard<std::mutex> guard(LookupMutex());
        store = StoreHook();
    }
    // Called outside the lock; false when no store is installed.
    return store && store(n, path);
}

std::vector<std::string> ListSerialDevices(const std::filesystem::path& devices,
                                           const std::filesystem::path& classes) {
    struct Group {
        const char* prefix;
        bool checkUart;
        std::vector<std::pair<int, std::string>> names;
    };
    // The group order fixes the output order: ttyS, ttyUSB, ttyACM, ttyAMA, then by-id names. Only
    // ttyS is checked against the class records.
    Group groups[] = {
        {"ttyS", true, {}}, {"ttyUSB", false, {}}, {"ttyACM", false, {}}, {"ttyAMA", false, {}}};
    // Names of a folder; none when it cannot be listed.
    auto names = [](const std::filesystem::path& folder) {
        std::vector<std::string> out;
        std::error_code ec;
        // Iterating with an error_code ends quietly, so a folder that cannot be listed yields what
        // was read before the error, possibly nothing.
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
             it.increment(ec)) {
            out.push_back(it->path().filename().string());
        }
        return out;
    };
    for (const std::string& name : names(devices)) {
        for (Group& group : groups) {
            const std::size_t length = std::char_traits<char>::length(group.prefix);
            // A name that is only the prefix, such as "ttyS", is skipped.
            if (!StartsWith(name, group.prefix) || name.size() == length) {
                continue;
            }
            const int n = Ordinal(name, length);
            if (n < 0 || (group.checkUart && !UartPresent(classes, name))) {
                continue;
            }
            group.names.emplace_back(n, (devices / name).string());
        }
    }
    std::vector<std::string> found;
    for (Group& group : groups) {
        // Pairs sort by number first, so ttyS2 comes before ttyS10, which a plain text sort would
        // reverse.
        std::sort(group.names.begin(), group.names.end());
        for (auto& [n, path] : group.names) {
            found.push_back(std::move(path));
        }
    }
    const std::filesystem::path byId = devices / "serial" / "by-id";
    std::vector<std::string> stable = names(byId);
    // By-id names have no number to sort on, so they sort as text.
    std::sort(stable.begin(), stable.end());
    for (const std::string& name : stable) {
        found.push_back((byId / name).string());
    }
    return found;
}

SerialPortLookup SetSerialPortLookup(SerialPortLookup lookup) {
    std::lock_guard<std::mutex> guard(LookupMutex());
    // The same swap as SetSerialPortStore, under the same mutex.
    SerialPortLookup previous = std::move(LookupHook());
    LookupHook() = std::move(lookup);
    return previous;
}

} // namespace platform
