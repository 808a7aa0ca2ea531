/*
 * Tests SerialDevice against a pseudo-terminal pair, along with the pure helpers for composing
 * termios flags, mapping COM names to device paths and listing serial devices. Most device tests
 * build a Pty, open its slave path with SerialDevice, and play the far end on the master through
 * Send and Receive. Timing expectations use steady_clock through MsSince, and ReadAll wraps a
 * single Read into a string. kSettingCases is shared by the termios test and the device test. The
 * path tests replace the global port lookup and put back the previous one before returning.
 */
#include "platform/serial_device.h"
#include "platform/serial_termios.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono_literals;
using platform::LineSettings;
using platform::LineStatus;
using platform::Parity;
using platform::ReadTimeouts;
using platform::SerialDevice;
using platform::StopBits;
using Clock = std::chrono::steady_clock;

namespace {

// A pseudo-terminal pair: the device under test opens the slave by its path, as it would a real
// port; the test plays the far end on the master.
class Pty {
public:
    // openpty writes the slave's path into name; if it fails, path stays empty, which tests can
    // check before using the pair.
    Pty() {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0) {
            path = name;
        }
    }
    // Goes through CloseMaster, so a test that already hung up the master does not close that
    // descriptor a second time.
    ~Pty() {
        CloseMaster();
        if (slave >= 0) {
            ::close(slave);
        }
    }
    // Resetting master to -1 makes repeated calls and the destructor harmless; tests call this to
    // hang up the slave side.
    void CloseMaster() {
        if (master >= 0) {
            ::close(master);
            master = -1;
        }
    }
    // A short write records a fatal failure, but ASSERT inside a helper returns only from Send,
    // not from the calling test.
    void Send(const std::string& bytes) const {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What arrives at the far end within `wait`.
    std::string Receive(std::chrono::milliseconds wait) const {
        std::string out;
        // The loop keeps polling until the deadline even after bytes arrive, so each call takes
        // about `wait` and collects everything sent in that window, in 5 ms poll slices.
        const auto end = Clock::now() + wait;
        while (Clock::now() < end) {
            pollfd pfd{master, POLLIN, 0};
            // Only POLLIN leads to a read; a hang-up without data just lets the loop run out the
            // clock.
            if (::poll(&pfd, 1, 5) > 0 && (pfd.revents & POLLIN)) {
                char buf[256];
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n > 0) {
                    out.append(buf, static_cast<std::size_t>(n));
                }
            }
        }
        return out;
    }
    int master = -1;
    int slave = -1;
    std::string path;
};

// Elapsed time is truncated to whole milliseconds, so a 30.9 ms wait reports 30.
long long MsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Keeps only the first r.count bytes of the buffer, so a short read gives a shorter string; the
// status is copied out only when a pointer is given.
std::string ReadAll(SerialDevice& dev, std::size_t count, ReadTimeouts timeouts,
                    LineStatus* status = nullptr) {
    std::vector<std::uint8_t> buf(count);
    const auto r = dev.Read(buf.data(), count, timeouts);
    if (status) {
        *status = r.status;
    }
    return std::string(buf.begin(), buf.begin() + static_cast<long>(r.count));
}

TEST(SerialDevice, RawModeAtOpenPassesEveryByteUnchangedAndEchoesNothing) {
    Pty pty;
    ASSERT_FALSE(pty.path.empty());
    SerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.path)) << dev.LastError();
    // CR, XON, XOFF, a byte with the top bit and an interrupt character all arrive as they are.
    const std::string sent = std::string("a\r\x11\x13\x03\xff", 6) + std::string(1, '\0') + "\n";
    pty.Send(sent);
    LineStatus status{};
    // Zero gap limit and a 500 ms total: all 8 bytes, including CR, XON, XOFF, 0x03, 0xFF and NUL,
    // must come back byte for byte.
    EXPECT_EQ(ReadAll(dev, sent.size(), {0ms, 500ms}, &status), sent);
    EXPECT_EQ(status, LineStatus::Ok);
    // Any echo from the slave side would show up on the master within this window.
    EXPECT_EQ(pty.Receive(30ms), "") << "the tty echoed";

    // The newline and CR must reach the far end untranslated, with no CR-LF mapping and no
    // flow-control handling of XON.
    const std::uint8_t out[] = {'\n', '\r', 0x11};
    EXPECT_EQ(dev.Write(out, 3, 100ms).status, LineStatus::Ok);
    EXPECT_EQ(pty.Receive(30ms), "\n\r\x11");
}

TEST(SerialDevice, IsExclusiveWhileOpenAndReleasedAtClose) {
    Pty pty;
    SerialDevice first;
    ASSERT_TRUE(first.Open(pty.path));
    int excl = 0;
    // Reads the exclusive flag through the test's own slave descriptor; 1 means the open set
    // TIOCEXCL.
    ASSERT_EQ(::ioctl(pty.slave, TIOCGEXCL, &excl), 0);
    EXPECT_EQ(excl, 1);

    SerialDevice second;
    // While the first device holds the line, a second open is expected to fail with EBUSY and
    // leave that device closed.
    EXPECT_FALSE(second.Open(pty.path));
    EXPECT_EQ(second.LastError(), EBUSY);
    EXPECT_FALSE(second.IsOpen());

    EXPECT_TRUE(first.Close());
    ASSERT_EQ(::ioctl(pty.slave, TIOCGEXCL, &excl), 0);
    EXPECT_EQ(excl, 0) << "the exclusive flag outlived the close";
    EXPECT_TRUE(second.Open(pty.path)) << second.LastError();
    // Close on an already closed device must still report success.
    EXPECT_TRUE(first.Close()) << "closing a closed line succeeds";
}

// A missing path gives ENOENT and a non-terminal gives ENOTTY; Read and Write on a device that
// never opened report Failed.
TEST(SerialDevice, OpenRefusesWhatIsNotATerminal) {
    SerialDevice dev;
    EXPECT_FALSE(dev.Open("/nonexistent/ttyX"));
    EXPECT_EQ(dev.LastError(), ENOENT);
    EXPECT_FALSE(dev.Open("/dev/null"));
    EXPECT_EQ(dev.LastError(), ENOTTY);
    EXPECT_FALSE(dev.Open(""));
    EXPECT_FALSE(dev.IsOpen());
    std::uint8_t b = 0;
    EXPECT_EQ(dev.Read(&b, 1, {0ms, 10ms}).status, LineStatus::Failed);
    EXPECT_EQ(dev.Write(&b, 1, 10ms).status, LineStatus::Failed);
}

// Covers every parity, 5 to 8 data bits and both stop-bit counts, with bauds from 2400 to 115200.
const LineSettings kSettingCases[] = {
    {2400, 8, Parity::None, StopBits::One},  {9600, 8, Parity::Mark, StopBits::One},
    {9600, 8, Parity::Space, StopBits::One}, {19200, 7, Parity::Even, StopBits::Two},
    {115200, 8, Parity::Odd, StopBits::One}, {57600, 5, Parity::Mark, StopBits::Two},
    {4800, 6, Parity::Space, StopBits::Two},
};

TEST(SerialDevice, ComposesTermiosForEverySetting) {
    struct Flags {
        Parity parity;
        tcflag_t set;
    };
    // Expected parity bits per Parity value; Mark and Space both need CMSPAR, and they differ only
    // by PARODD.
    const Flags flags[] = {{Parity::None, 0},
                           {Parity::Even, PARENB},
                           {Parity::Odd, PARENB | PARODD},
                           {Parity::Mark, PARENB | PARODD | CMSPAR},
                           {Parity::Space, PARENB | CMSPAR}};
    for (const auto& s : kSettingCases) {
        termios t{};
        ::cfmakeraw(&t);
        // Pre-setting every parity and stop bit, plus INPCK, checks that ComposeTermios clears
        // what the new setting does not ask for.
        t.c_cflag |= PARENB | PARODD | CMSPAR | CSTOPB; // leftovers must be cleared
        t.c_iflag |= INPCK;
        int error = 0;
        ASSERT_TRUE(platform::ComposeTermios(s, t, error)) << s.baud;
        // Decoding the composed flags must give back the same settings.
        EXPECT_EQ(platform::DecodeTermios(t), s) << s.baud;
        for (const auto& f : flags) {
            if (f.parity == s.parity) {
                EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), f.set) << s.baud;
            }
        }
        EXPECT_EQ(t.c_iflag & INPCK, 0u) << "received bytes must not be parity-checked";
    }
    termios t{};
    int error = 0;
    // 12345 is not a baud the composer accepts, so it must fail with EINVAL.
    EXPECT_FALSE(platform::ComposeTermios({12345, 8, Parity::None, StopBits::One}, t, error));
    EXPECT_EQ(error, EINVAL);
    // Nine data bits are rejected; the error code is not checked here.
    EXPECT_FALSE(platform::ComposeTermios({9600, 9, Parity::None, StopBits::One}, t, error));
}

TEST(SerialDevice, AppliesSettingsToTheDevice) {
    Pty pty;
    SerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.path));
    for (const auto& s : kSettingCases) {
        ASSERT_TRUE(dev.Apply(s)) << s.baud;
        // A pseudo-terminal keeps speed and stop bits but forces 8 bits without parity.
        LineSettings back;
        ASSERT_TRUE(dev.ReadBack(back));
        // Only baud and stop bits are compared, per the comment above.
        EXPECT_EQ(back.baud, s.baud);
        EXPECT_EQ(back.stopBits, s.stopBits);
    }
    // A rejected Apply must leave the line exactly as it was before the call.
    LineSettings unchanged;
    ASSERT_TRUE(dev.ReadBack(unchanged));
    EXPECT_FALSE(dev.Apply({12345, 8, Parity::None, StopBits::One}));
    EXPECT_EQ(dev.LastError(), EINVAL);
    LineSettings after;
    ASSERT_TRUE(dev.ReadBack(after));
    EXPECT_EQ(after, unchanged);
}

TEST(SerialDevice, ReapplyingTheSettingsInForceSucceeds) {
    // The serial port applies its settings at open and again for each frame; a pseudo-terminal
    // refuses a second identical request for parity it cannot carry.
    Pty pty;
    // Two rounds on the same pair, each with a fresh device, check that a close does not leave
    // state behind that breaks the next open.
    for (int round = 0; round < 2; ++round) {
        SerialDevice dev;
        ASSERT_TRUE(dev.Open(pty.path));
        // Each parity is applied twice in a row, so the second of each pair repeats the settings
        // already in force.
        for (Parity parity : {Parity::Mark, Parity::Mark, Parity::Space, Parity::Space}) {
            EXPECT_TRUE(dev.Apply({9600, 8, parity, StopBits::One}))
                << "round " << round << ": " << dev.LastError();
        }
        dev.Close();
    }
}

TEST(SerialDevice, ReadTimeOutsAreNeverShortAndCloseToTheRequest) {
    Pty pty;
    SerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.path));
    for (auto total : {0ms, 1ms, 7ms, 35ms, 120ms}) {
        const auto start = Clock::now();
        std::uint8_t b[4];
        // No byte is ever sent, so only the total limit can end the read. For example, a 7 ms
        // total must take between 7 and 156 ms.
        const auto r = dev.Read(b, sizeof b, {15ms, total});
        const auto took = MsSince(start);
        EXPECT_EQ(r.status, LineStatus::TimedOut);
        EXPECT_EQ(r.count, 0u);
        EXPECT_GE(took, total.count());
        EXPECT_LT(took, total.count() + 150) << "total " << total.count();
    }
}

TEST(SerialDevice, ReadEndsAtAGapBetweenBytesAndTakesWaitingBytesAtOnce) {
    Pty pty;
    SerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.path));
    pty.Send("xy");
    auto start = Clock::now();
    LineStatus status{};
    // Asks for 10 bytes while only "xy" is waiting; the 30 ms gap must end the read long before
    // the 5000 ms total.
    EXPECT_EQ(ReadAll(dev, 10, {30ms, 5000ms}, &status), "xy");
    EXPECT_EQ(status, LineStatus::TimedOut);
    EXPECT_GE(MsSince(start), 30);
    EXPECT_LT(MsSince(start), 1000) << "the gap limit did not end the read";

    // A zero total still takes what is already waiting.
    pty.Send("z");
    // The sleep gives the byte time to reach the slave before the zero-timeout read.
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ReadAll(dev, 1, {0ms, 0ms}, &status), "z");
    EXPECT_EQ(status, LineStatus::Ok);
}

TEST(SerialDevice, HangUpIsAFailureNotATimeOut) {
    Pty pty;
    SerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.path));
    // Closing the master hangs up the slave; the read must then fail within a second instead of
    // waiting out its 2000 ms.
    pty.CloseMaster();
    const auto start = Clock::now();
    std::uint8_t b[4];
    const auto r = dev.Read(b, sizeof b, {15ms, 2000ms});
    EXPECT_EQ(r.status, LineStatus::Failed);
    EXPECT_LT(MsSince(start), 1000);
    EXPECT_EQ(dev.Write(b, 1, 100ms).status, LineStatus::Failed);
    EXPECT_TRUE(dev.Close());
}

TEST(SerialDevice, WriteThatTheLineNeverTakesTimesOutInsteadOfHanging) {
    Pty pty;
    SerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.path));
    // 4 MiB with nobody reading the master: Write must stop after 100 ms with part of the data
    // sent.
    std::vector<std::uint8_t> big(4 << 20, 0x55); // far more than the pty buffers
    const auto start = Clock::now();
    const auto r = dev.Write(big.data(), big.size(), 100ms);
    EXPECT_EQ(r.status, LineStatus::TimedOut);
    EXPECT_GT(r.count, 0u);
    EXPECT_LT(r.count, big.size());
    EXPECT_LT(MsSince(start), 3000);
}

TEST(SerialDevice, StopQueryEndsReadsAndPausesEarly) {
    Pty pty;
    SerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.path));
    std::atomic<bool> stop{false};
    // The query runs on the reading thread; the stopper thread sets the flag after 60 ms.
    dev.SetStopQuery([&] { return stop.load(); });
    std::thread stopper([&] {
        std::this_thread::sleep_for(60ms);
        stop = true;
    });
    auto start = Clock::now();
    std::uint8_t b[4];
    const auto r = dev.Read(b, sizeof b, {0ms, 60000ms}); // also beyond the 30 s limit
    EXPECT_EQ(r.status, LineStatus::Stopped);
    EXPECT_LT(MsSince(start), 2000);
    stopper.join();
    start = Clock::now();
    // While the query reports stop, Pause returns false at once rather than sleeping 10 s.
    EXPECT_FALSE(dev.Pause(10000ms));
    EXPECT_LT(MsSince(start), 100);
    dev.SetStopQuery(nullptr);
    start = Clock::now();
    // With no query set, Pause sleeps the full 30 ms and returns true.
    EXPECT_TRUE(dev.Pause(30ms));
    EXPECT_GE(MsSince(start), 30);
}

// What was written and not yet read by the far end still arrives: a link opened right after
// another closed (the open discards) must not take the end of its last message off the line.
TEST(SerialDevice, DiscardDropsWaitingInputAndKeepsWhatWasWritten) {
    Pty pty;
    SerialDevice dev;
    ASSERT_TRUE(dev.Open(pty.path));
    // The far end reads as the bytes come: a discard may come at any point of that.
    const std::uint8_t frame[] = {0xFF, 0x05, 0x01, 0x07, 0x06};
    std::string sent;
    std::string received;
    {
        std::atomic<bool> writing{true};
        // Drains the master while frames are written, then waits 200 ms more for the tail, so
        // every byte that reaches the far end is counted.
        std::thread reader([&] {
            while (writing)
                received += pty.Receive(5ms);
            received += pty.Receive(200ms);
        });
        // Each of the 200 frames is followed at once by a Discard; received must still equal all
        // 1000 bytes, so Discard must not drop output.
        for (int i = 0; i < 200; ++i) {
            EXPECT_EQ(dev.Write(frame, sizeof frame, 100ms).status, LineStatus::Ok);
            EXPECT_TRUE(dev.Discard());
            sent.append(reinterpret_cast<const char*>(frame), sizeof frame);
        }
        writing = false;
        reader.join();
    }
    EXPECT_EQ(received, sent);
    pty.Send("abc");
    std::this_thread::sleep_for(20ms);
    std::size_t in = 0;
    std::size_t out = 0;
    // The three bytes sent to the slave must show as the input queue count before the discard.
    ASSERT_TRUE(dev.QueueCounts(in, out));
    EXPECT_EQ(in, 3u);
    ASSERT_TRUE(dev.Discard());
    LineStatus status{};
    // After the discard nothing is left to read, so the read times out empty.
    EXPECT_EQ(ReadAll(dev, 3, {0ms, 30ms}, &status), "");
    EXPECT_EQ(status, LineStatus::TimedOut);
}

TEST(SerialDevicePath, ComNamesResolveThroughTheLookupOrToTheDefault) {
    // Clears the lookup to test the defaults; the returned previous lookup is put back at the end.
    const auto previous = platform::SetSerialPortLookup(nullptr);
    struct Case {
        const char* name;
        const char* path;
    };
    // COMn maps to /dev/ttyS(n-1) regardless of case. COM0, a missing number or anything that is
    // not plain digits maps to empty, and a path passes through unchanged.
    const Case defaults[] = {
        {"COM1", "/dev/ttyS0"},
        {"com12", "/dev/ttyS11"},
        {"Com3", "/dev/ttyS2"},
        {"COM0", ""},
        {"COM", ""},
        {"COMx", ""},
        {"COM+1", ""},
        {"COM1x", ""},
        {"", ""},
        {"LPT1", ""},
        {"/dev/pts/7", "/dev/pts/7"},
    };
    for (const auto& c : defaults) {
        EXPECT_EQ(platform::SerialDevicePathForName(c.name), c.path) << c.name;
    }
    EXPECT_EQ(platform::SerialDevicePathForPort(0), "");
    // The lookup answers only port 2; for COM3 it returns empty, so the default /dev/ttyS2
    // applies.
    platform::SetSerialPortLookup([](int n) { return n == 2 ? std::string("/dev/ttyUSB0") : ""; });
    EXPECT_EQ(platform::SerialDevicePathForName("COM2"), "/dev/ttyUSB0");
    EXPECT_EQ(platform::SerialDevicePathForName("COM3"), "/dev/ttyS2");
    platform::SetSerialPortLookup(previous);
}

} // namespace

namespace {

// The devices offered for a COM port: on-board ports only where a UART answers (the kernel keeps
// nodes for absent ones), adapters, board ports and the stable names, each group in order.
TEST(SerialDevicePath, DevicesPresentAreListedForChoosing) {
    // The pid in the directory name keeps concurrent runs apart, and remove_all clears any tree
    // left by an earlier run.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("serial_list_" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    const auto dev = root / "dev";
    const auto sys = root / "sys";
    std::filesystem::create_directories(dev / "serial" / "by-id");
    auto touch = [](const std::filesystem::path& path, const std::string& text = {}) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path) << text;
    };
    // tty0, ttyS, ttySx, console and pts match no expected name and must be left out.
    for (const char* name : {"ttyS0", "ttyS1", "ttyS10", "ttyS2", "ttyUSB1", "ttyUSB0", "ttyACM0",
                             "ttyAMA0", "tty0", "ttyS", "ttySx", "console", "pts"})
        touch(dev / name);
    touch(sys / "ttyS0" / "type", "4\n");
    // A type of 0 marks a node with no UART, so ttyS1 is dropped.
    touch(sys / "ttyS1" / "type", "0\n"); // no UART there
    touch(sys / "ttyS2" / "type", "4\n");
    // ttyS10 has no record: it counts.
    touch(dev / "serial" / "by-id" / "usb-FTDI_FT232R_A9XYZ-if00-port0");
    // On-board ports sort by number (S2 before S10), then ttyUSB, ttyACM, ttyAMA and the by-id
    // names.
    const std::vector<std::string> expected = {
        (dev / "ttyS0").string(),
        (dev / "ttyS2").string(),
        (dev / "ttyS10").string(),
        (dev / "ttyUSB0").string(),
        (dev / "ttyUSB1").string(),
        (dev / "ttyACM0").string(),
        (dev / "ttyAMA0").string(),
        (dev / "serial" / "by-id" / "usb-FTDI_FT232R_A9XYZ-if00-port0").string(),
    };
    EXPECT_EQ(platform::ListSerialDevices(dev, sys), expected);
    // A dev directory that does not exist yields an empty list.
    EXPECT_TRUE(platform::ListSerialDevices(root / "none", sys).empty());
    std::filesystem::remove_all(root);
}

} // namespace
