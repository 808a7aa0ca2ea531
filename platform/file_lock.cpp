/*
 * Implements the flock wait shared by saves and readers, plus thread-local scopes that observe it
 * or cut it short. Each HeldFileWatch and HeldFileNoWait pushes itself on a per-thread stack when
 * constructed and pops itself when destroyed, so nested ones must end in reverse order. Take
 * consults the innermost no-wait scope and every watch.
 */
#include "platform/file_lock.h"

#include "platform/ui_services.h"

#include <algorithm>
#include <cerrno>
#include <sys/file.h>

namespace platform {

namespace {
thread_local HeldFileWatch* t_watch = nullptr;
thread_local HeldFileNoWait* t_noWait = nullptr;
} // namespace

HeldFileWatch::HeldFileWatch() : outer_(t_watch) {
    t_watch = this;
}

HeldFileWatch::~HeldFileWatch() {
    t_watch = outer_;
}

HeldFileNoWait::HeldFileNoWait() : outer_(t_noWait) {
    t_noWait = this;
}

HeldFileNoWait::~HeldFileNoWait() {
    t_noWait = outer_;
}

FileLockWait::~FileLockWait() {
    // The status text is cleared only when Take set one.
    if (waited_)
        Ui().SetStatusText(std::string());
}

FileLock FileLockWait::Take(int fd, int operation) {
    for (;;) {
        if (::flock(fd, operation | LOCK_NB) == 0)
            return FileLock::Taken;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return FileLock::None;
        // Only the innermost HeldFileNoWait is marked, and no watch learns of this give-up.
        if (t_noWait) {
            t_noWait->held_ = true;
            return FileLock::Held;
        }
        if (!waited_) {
            waited_ = true;
            if (beforeWaiting_ && *beforeWaiting_)
                (*beforeWaiting_)();
            end_ = WaitClock::now() + kFileLockWait;
            Ui().SetStatusText("Waiting for another program to release " + shown_ + "...");
        } else if (WaitClock::now() >= end_) {
            // Every enclosing watch on this thread is marked, not only the innermost.
            for (HeldFileWatch* watch = t_watch; watch; watch = watch->outer_)
                watch->held_ = true;
            return FileLock::Held;
        }
        // The window paints meanwhile; what the user does waits in the queue for the wait's end,
        // as it would behind any other work of the program.
        PumpedSleep(pause_, PumpInput::Keep);
        // Pauses run 1, 2, 4, 8 and 16 ms, then stay at 20.
        pause_ = std::min(pause_ * 2, std::chrono::milliseconds{20});
    }
}

} // namespace platform
