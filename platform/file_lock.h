// The waits between a save and the readers of the file it saves. A save holds the file it
// replaces for its whole run (an exclusive lock on the file itself, whichever name it came by);
// a reader of a file the programs save holds it while it reads (a shared lock), so a read never
// sees a save part way and a save never writes under a read. Both wait here, the same way.
#pragma once

#include "platform/wait_clock.h"

#include <chrono>
#include <functional>
#include <string>

namespace platform {

// How long a save or a read waits for a file that another holds before it gives up.
inline constexpr std::chrono::seconds kFileLockWait{5};

// Why a save or a read gave up: what is known is that another program holds the file (a save
// of theirs, or a lock of any program that may read it); the path goes before it.
inline constexpr const char* kHeldForSave = "another program holds this file; nothing was written";
inline constexpr const char* kHeldForRead =
    "another program holds this file (it may be saving it); it was not read";

enum class FileLock {
    Taken, // held until the descriptor is closed
    None,  // the file system keeps no locks for this descriptor: go on without one
    Held,  // another held the file for longer than the wait
};

// One wait for the file `shown` names. Its time runs from the first try that finds the file
// held, across every try (a file opened again after a save renamed a new one over it waits no
// longer). While it waits the window keeps painting and the status bar says what it waits for,
// until the wait ends; what the user types or clicks meanwhile is delivered after it, in order.
// A try that finds the file free costs one system call.
class FileLockWait {
public:
    // `shown` outlives the wait: a try that finds the file free copies nothing.
    explicit FileLockWait(const std::string& shown) : shown_(shown) {}
    explicit FileLockWait(std::string&&) = delete;
    ~FileLockWait();
    FileLockWait(const FileLockWait&) = delete;
    FileLockWait& operator=(const FileLockWait&) = delete;

    // Takes `operation` (LOCK_EX to save, LOCK_SH to read) on the open file `fd`.
    FileLock Take(int fd, int operation);
    // `look` (outliving the wait) runs once, as a try first finds the file held, before the
    // wait's time starts: what the caller needs of the file as it was before another's hold ends
    // is had only where there is a wait.
    void BeforeWaiting(const std::function<void()>* look) { beforeWaiting_ = look; }
    // Whether a try found the file held: what it holds now may be another file's by its name.
    bool Waited() const { return waited_; }

private:
    const std::string& shown_;
    WaitClock::time_point end_{};
    std::chrono::milliseconds pause_{1};
    bool waited_ = false;
    const std::function<void()>* beforeWaiting_ = nullptr;
};

// Notes, while it lives, whether a read or a save on this thread gave up on a file another
// program held. A caller whose readers tell a failure in words of their own ("could not read
// file") tells a held file as held instead, and does not try it again (a second wait).
class HeldFileWatch {
public:
    HeldFileWatch();
    ~HeldFileWatch();
    HeldFileWatch(const HeldFileWatch&) = delete;
    HeldFileWatch& operator=(const HeldFileWatch&) = delete;

    bool Held() const { return held_; }

private:
    friend class FileLockWait;
    HeldFileWatch* outer_;
    bool held_ = false;
};

// While it lives, a read or a save on this thread that finds its file held gives up at once, as
// one whose wait ran out does, with no wait said on the status bar; it notes that here, not in
// a HeldFileWatch: for a look that may find what it needs in another file, and waits for a held
// one (which is then told) only where it does not.
class HeldFileNoWait {
public:
    HeldFileNoWait();
    ~HeldFileNoWait();
    HeldFileNoWait(const HeldFileNoWait&) = delete;
    HeldFileNoWait& operator=(const HeldFileNoWait&) = delete;

    bool Held() const { return held_; }

private:
    friend class FileLockWait;
    HeldFileNoWait* outer_;
    bool held_ = false;
};

} // namespace platform
