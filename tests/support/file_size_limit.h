// A write stopped part way: the file-size limit makes the system refuse it ("File too large")
// for the super-user too, without a small disk of the test's own.
#pragma once

#include <csignal>
#include <sys/resource.h>
#include <sys/types.h>

namespace testing_support {

// While it lives, files this process writes stop at `bytes`; the signal the limit raises is
// ignored, so the write fails with EFBIG instead of ending the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) : handler_(std::signal(SIGXFSZ, SIG_IGN)) {
        if (::getrlimit(RLIMIT_FSIZE, &previous_) != 0)
            return;
        rlimit limited = previous_;
        limited.rlim_cur = bytes;
        set_ = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit() {
        if (set_)
            ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit is in force.
    bool Set() const { return set_; }

private:
    void (*handler_)(int);
    rlimit previous_{};
    bool set_ = false;
};

} // namespace testing_support
