// A file another program holds, as a save of theirs or any program that locks it holds it: an
// exclusive lock on it while this lives.
#pragma once

#include "platform/wait_clock.h"
#include "tests/support/fast_waits.h"

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace testing_support {

class HeldFile {
public:
    explicit HeldFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX) == 0;
    }
    ~HeldFile() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    bool Held() const { return held_; }

private:
    int fd_;
    bool held_ = false;
};

// The other program lets go of the file `hold` holds `after` from now, on a thread of its own
// (joined as the answer goes): while the program waits for the file, say.
inline std::jthread ReleaseLater(std::optional<HeldFile>& hold,
                                 std::chrono::milliseconds after = std::chrono::milliseconds(20)) {
    return std::jthread([&hold, after] {
        std::this_thread::sleep_for(after);
        hold.reset();
    });
}

// How long `work` took in wait-clock time with the waits run fast (kFastWaitFactor): the time a
// wait of the program's would have taken.
template <typename Work> platform::WaitClock::duration TimedWithFastWaits(Work work) {
    const platform::FastWaits fast(kFastWaitFactor);
    const auto start = platform::WaitClock::now();
    work();
    return platform::WaitClock::now() - start;
}

} // namespace testing_support
