// A save killed part way, as a crash or a kill leaves it: the work runs in a child process that
// this one traces, and the child is killed as it enters one chosen system call among those that
// can change a file or a folder. Taking each of them in turn stops the save at every step.
#pragma once

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <sys/file.h>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/user.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

// The hidden copies in the folder of `file` that saves writing in place make of old bytes
// (".<name>.XXXXXX.velmora-old", whichever name of the file was saved), by name.
inline std::vector<std::filesystem::path> CopiesBeside(const std::filesystem::path& file) {
    std::vector<std::filesystem::path> copies;
    const std::string end = ".velmora-old";
    for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
        const std::string name = entry.path().filename().string();
        if (name.size() > end.size() && name.front() == '.' &&
            name.compare(name.size() - end.size(), end.size(), end) == 0)
            copies.push_back(entry.path());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

// A copy of the old bytes `old` of the file `of` written by hand at `copy`, as a save writing in
// place keeps it beside the file: its mark line, which names the file and when the save began
// (`began`, in seconds), then those bytes.
// The mark names the file by its inode and, where the file system keeps it and `withBirth`, its
// birth, as the program writes it now (without: as copies made before it kept the birth).
inline void WriteKeptCopy(const std::filesystem::path& copy, const std::filesystem::path& of,
                          const std::string& old, long long began = 1700000000,
                          bool withBirth = true) {
    struct stat st {};
    ::stat(of.c_str(), &st);
    std::string birth;
    struct statx sx {};
    if (withBirth && ::statx(AT_FDCWD, of.c_str(), 0, STATX_BTIME, &sx) == 0 &&
        (sx.stx_mask & STATX_BTIME) != 0)
        birth =
            " " + std::to_string(sx.stx_btime.tv_sec) + " " + std::to_string(sx.stx_btime.tv_nsec);
    std::ofstream(copy, std::ios::binary)
        << std::string("\0velmora safe copy 1\0 ", 22) + std::to_string(st.st_dev) + " " +
               std::to_string(st.st_ino) + " " + std::to_string(old.size()) + " 1 0 " +
               std::to_string(began) + " 0" + birth + "\n" + old;
}

// Whether the system call `number` changes what a file or a folder holds (opening and closing
// a file do not: the write that follows is where the change is).
inline bool ChangesFiles(unsigned long long number) {
    for (const long call : {
#ifdef SYS_open
             static_cast<long>(SYS_open),      static_cast<long>(SYS_rename),
             static_cast<long>(SYS_link),      static_cast<long>(SYS_unlink),
#endif
             static_cast<long>(SYS_openat),    static_cast<long>(SYS_write),
             static_cast<long>(SYS_pwrite64),  static_cast<long>(SYS_writev),
             static_cast<long>(SYS_pwritev),   static_cast<long>(SYS_ftruncate),
             static_cast<long>(SYS_truncate),  static_cast<long>(SYS_fallocate),
             static_cast<long>(SYS_fsync),     static_cast<long>(SYS_fdatasync),
             static_cast<long>(SYS_close),     static_cast<long>(SYS_renameat),
             static_cast<long>(SYS_renameat2), static_cast<long>(SYS_linkat),
             static_cast<long>(SYS_unlinkat),  static_cast<long>(SYS_fchmod),
             static_cast<long>(SYS_fchown),    static_cast<long>(SYS_fchmodat),
             static_cast<long>(SYS_fchownat)})
        if (static_cast<unsigned long long>(call) == number)
            return true;
    return false;
}

// A child process that runs `work` under this one's trace, stopped before the work with the
// trace's options set; it ends without destructors or the leak report of the parent's copy.
// Answers its id, or -1 when no child could be traced.
inline pid_t TracedChild(const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            ::_exit(2);
        ::raise(SIGSTOP);
        work();
        ::_exit(0);
    }
    if (child < 0)
        return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return -1;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr,
             reinterpret_cast<void*>(PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL));
    return child;
}

enum class TraceStop { Syscall, Exited, Killed, Lost };

// Lets the traced child run to its next system call entry or exit, passing on every other
// signal it stops for. `status` tells how it exited.
inline TraceStop NextSyscallStop(pid_t child, int& status) {
    std::intptr_t deliver = 0;
    for (;;) {
        if (::ptrace(PTRACE_SYSCALL, child, nullptr, reinterpret_cast<void*>(deliver)) != 0 ||
            ::waitpid(child, &status, 0) != child)
            return TraceStop::Lost;
        if (WIFEXITED(status))
            return TraceStop::Exited;
        if (WIFSIGNALED(status))
            return TraceStop::Killed;
        if (WSTOPSIG(status) == (SIGTRAP | 0x80))
            return TraceStop::Syscall;
        deliver = WSTOPSIG(status);
    }
}

// Ends a traced child that is still there.
inline void EndTracedChild(pid_t child) {
    int status = 0;
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
}

// Runs `work` in a child process, killed as it enters its `n`-th (from 0) system call that can
// change a file. Answers true when it was killed there, false when it ended before that call,
// nullopt when no child could be traced.
inline std::optional<bool> KilledAtFileCall(int n, const std::function<void()>& work) {
    const pid_t child = TracedChild(work);
    if (child < 0)
        return std::nullopt;
    int status = 0;
    int seen = 0;
    TraceStop stop;
    while ((stop = NextSyscallStop(child, status)) == TraceStop::Syscall) {
        __ptrace_syscall_info info{};
        if (::ptrace(PTRACE_GET_SYSCALL_INFO, child, reinterpret_cast<void*>(sizeof info), &info) <=
                0 ||
            info.op != PTRACE_SYSCALL_INFO_ENTRY || !ChangesFiles(info.entry.nr))
            continue;
        if (seen++ == n) {
            EndTracedChild(child);
            return true;
        }
    }
    if (stop == TraceStop::Exited)
        return WEXITSTATUS(status) == 0 ? std::optional<bool>(false) : std::nullopt;
    if (stop == TraceStop::Lost)
        EndTracedChild(child);
    return std::nullopt;
}

// Whether this process may trace a child of its own (a container may forbid it).
inline bool TracingWorks() {
    return KilledAtFileCall(1 << 20, [] {}).has_value();
}

// Whether every test must run where it runs (CI=true): one that cannot fails instead of skipping.
inline bool MustRunEveryTest() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string(ci) == "true";
}

} // namespace testing_support

// Ends a test that traces a child of its own where this machine lets no process trace another:
// skipped (CTest shows a suite whose every case skipped as skipped), or under CI=true failed, so
// that the evidence of killed saves never goes missing unseen. Such tests sit in suites of their
// own ("<Suite>Traced").
#define REQUIRE_TRACING()                                                                          \
    do {                                                                                           \
        if (!testing_support::TracingWorks()) {                                                    \
            if (testing_support::MustRunEveryTest())                                               \
                GTEST_FAIL() << "this machine lets no process trace another (CI=true: every test " \
                                "must run)";                                                       \
            GTEST_SKIP() << "this machine lets no process trace another";                          \
        }                                                                                          \
    } while (false)

namespace testing_support {

// Kills `save` at each of its steps in turn, from the first: `reset` puts the files back before
// each run and `look` is handed the step a run was killed at. Answers how many steps there were
// (the run that ended unkilled), or -1 when a run could not be traced or `save` exited with a
// status other than 0.
inline int ForEachKilledStep(const std::function<void()>& reset, const std::function<void()>& save,
                             const std::function<void(int)>& look) {
    for (int n = 0;; ++n) {
        reset();
        const std::optional<bool> killed = KilledAtFileCall(n, save);
        if (!killed)
            return -1;
        if (!*killed)
            return n;
        look(n);
    }
}

// Leaves `file` as a save killed part way leaves it when it writes the file where it is (the
// file has other names): changed, its first byte a NUL, and its old bytes in a copy beside it
// (a file whose own bytes begin with a NUL is not left so before the save changed it). `save` is
// the save, run in a child process killed at one step after another until a step leaves that.
// Answers false when no step did.
inline bool LeaveUnfinishedSave(const std::filesystem::path& file,
                                const std::function<void()>& save) {
    const auto read = [&] {
        std::string bytes;
        if (FILE* in = std::fopen(file.c_str(), "rb")) {
            char block[4096];
            for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
                bytes.append(block, n);
            std::fclose(in);
        }
        return bytes;
    };
    const std::string before = read();
    for (int n = 0; n < 100; ++n) {
        const std::optional<bool> killed = KilledAtFileCall(n, save);
        if (!killed || !*killed)
            return false;
        const std::string now = read();
        if (!now.empty() && now.front() == '\0' && now != before && !CopiesBeside(file).empty())
            return true;
        // Back as it was, in place so that its names stay one file.
        if (FILE* out = std::fopen(file.c_str(), "r+b")) {
            std::fwrite(before.data(), 1, before.size(), out);
            std::fclose(out);
        }
        std::filesystem::resize_file(file, before.size());
        for (const std::filesystem::path& copy : CopiesBeside(file))
            std::filesystem::remove(copy);
    }
    return false;
}

// What the file at `path` holds; empty when it cannot be read.
inline std::string FileBytes(const std::filesystem::path& path) {
    std::string bytes;
    if (FILE* in = std::fopen(path.c_str(), "rb")) {
        char block[4096];
        for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
            bytes.append(block, n);
        std::fclose(in);
    }
    return bytes;
}

// Kills a repair of a save cut off part way at each of its steps in turn. `cutOff` is a save of
// `file`, which has other names (so that it is written where it is): it is killed at one step
// after another until it leaves the file cut off with a copy of its old bytes beside it
// (LeaveUnfinishedSave). What it left is where every run of `repair` starts: the folder's files
// are put back as they were, the file itself in place so that its names stay one file, and what
// a run made goes. `look` is handed the step a run was killed at. Answers how many steps there
// were (the run that ended unkilled, which leaves the folder as the repair does), or -1 when no
// save was cut off so, a run could not be traced, `repair` exited with a status other than 0,
// or a run left the file's name to another file (then nothing can be put back in place).
inline int ForEachKilledRepair(const std::filesystem::path& file,
                               const std::function<void()>& cutOff,
                               const std::function<void()>& repair,
                               const std::function<void(int)>& look) {
    namespace fs = std::filesystem;
    if (!LeaveUnfinishedSave(file, cutOff))
        return -1;
    const fs::path folder = file.parent_path();
    std::map<std::string, std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left[entry.path().filename().string()] = FileBytes(entry.path());
    struct stat made {};
    ::stat(file.c_str(), &made);
    const auto putBack = [&] {
        std::vector<fs::path> extra;
        for (const auto& entry : fs::directory_iterator(folder))
            if (!left.count(entry.path().filename().string()))
                extra.push_back(entry.path());
        for (const fs::path& path : extra)
            fs::remove_all(path);
        for (const auto& [name, bytes] : left) {
            const fs::path path = folder / name;
            if (FILE* out = std::fopen(path.c_str(), fs::exists(path) ? "r+b" : "wb")) {
                std::fwrite(bytes.data(), 1, bytes.size(), out);
                std::fclose(out);
            }
            fs::resize_file(path, bytes.size());
        }
        struct stat now {};
        return ::stat(file.c_str(), &now) == 0 && now.st_ino == made.st_ino &&
               now.st_dev == made.st_dev;
    };
    for (int n = 0;; ++n) {
        if (!putBack())
            return -1;
        const std::optional<bool> killed = KilledAtFileCall(n, repair);
        if (!killed)
            return -1;
        if (!*killed)
            return n;
        look(n);
    }
}

// The repairs a user makes of a save cut off part way: Yes to the question an open of the file
// asks, the copy opened itself and saved over the file as proposed, or something else saved
// over the file.
enum class Repair { PutBack, CopySavedOver, SavedOverAgain };

inline const char* RepairName(Repair repair) {
    switch (repair) {
    case Repair::PutBack:
        return "put back";
    case Repair::CopySavedOver:
        return "copy saved over";
    case Repair::SavedOverAgain:
        return "saved over again";
    }
    return "";
}

// Runs `repair` of `file` with a document that `makeDoc` makes (a pointer-like owner of a
// document with OpenFile and OnSaveDocument), or `saveAgain` for a save over it, and ends the
// process: 0 when it went through. `answerYes` queues the question's answer.
template <typename MakeDoc, typename SaveAgain, typename AnswerYes>
[[noreturn]] void RunRepairAndExit(Repair repair, const std::filesystem::path& file,
                                   MakeDoc makeDoc, SaveAgain saveAgain, AnswerYes answerYes) {
    bool done = false;
    switch (repair) {
    case Repair::PutBack:
        answerYes();
        done = makeDoc()->OpenFile(file.string());
        break;
    case Repair::CopySavedOver: {
        auto doc = makeDoc();
        done =
            doc->OpenFile(CopiesBeside(file).at(0).string()) && doc->OnSaveDocument(file.string());
        break;
    }
    case Repair::SavedOverAgain:
        done = saveAgain();
        break;
    }
    ::_exit(done ? 0 : 4);
}

// A system call as a traced child enters it: its number and its first arguments.
struct SyscallEntry {
    pid_t child;
    long number;
    unsigned long long args[4];
};

// Runs `work` in a child process whose system calls `fail` may answer with an error without
// their being made: `fail` is handed each call as it is entered and answers the errno to fail
// it with, or 0 to make it. Answers the child's exit status, or nullopt when it could not be
// traced (or on a machine this cannot rewrite the calls of).
inline std::optional<int> WithFailingCalls(const std::function<int(const SyscallEntry&)>& fail,
                                           const std::function<void()>& work) {
#if defined(__x86_64__)
    const pid_t child = TracedChild(work);
    if (child < 0)
        return std::nullopt;
    int status = 0;
    int failing = 0; // the error of a call made to fail, between its entry and its exit
    TraceStop stop;
    while ((stop = NextSyscallStop(child, status)) == TraceStop::Syscall) {
        user_regs_struct regs{};
        if (::ptrace(PTRACE_GETREGS, child, nullptr, &regs) != 0) {
            stop = TraceStop::Lost;
            break;
        }
        if (failing != 0) {
            regs.rax = static_cast<unsigned long long>(-failing);
            ::ptrace(PTRACE_SETREGS, child, nullptr, &regs);
            failing = 0;
        } else if ((failing = fail({child,
                                    static_cast<long>(regs.orig_rax),
                                    {regs.rdi, regs.rsi, regs.rdx, regs.r10}})) != 0) {
            regs.orig_rax = static_cast<unsigned long long>(-1); // the call is skipped
            ::ptrace(PTRACE_SETREGS, child, nullptr, &regs);
        }
    }
    if (stop == TraceStop::Exited)
        return WEXITSTATUS(status);
    if (stop == TraceStop::Lost)
        EndTracedChild(child);
#else
    (void)fail;
    (void)work;
#endif
    return std::nullopt;
}

// Runs `work` in a child process in which every call of the system call `number` fails with
// `error` without being made, as a file system that does not support it answers.
inline std::optional<int> WithFailingCall(long number, int error,
                                          const std::function<void()>& work) {
    return WithFailingCalls(
        [=](const SyscallEntry& call) { return call.number == number ? error : 0; }, work);
}

// The text at `address` in the traced child's memory, up to its NUL (a path a call names); empty
// when it cannot be read.
inline std::string ChildText(pid_t child, unsigned long long address) {
    const int memory = ::open(("/proc/" + std::to_string(child) + "/mem").c_str(), O_RDONLY);
    if (memory < 0)
        return {};
    std::string text(PATH_MAX, '\0');
    const ssize_t got = ::pread(memory, text.data(), text.size(), static_cast<off_t>(address));
    ::close(memory);
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

// The path a traced child's call gives a file as its new name (a rename or a link), or the path
// it opens (an open); empty for any other call.
inline std::string NamedPath(const SyscallEntry& call) {
    switch (call.number) {
    case SYS_rename:
    case SYS_link:
        return ChildText(call.child, call.args[1]);
    case SYS_renameat:
    case SYS_renameat2:
    case SYS_linkat:
        return ChildText(call.child, call.args[3]);
    case SYS_open:
        return ChildText(call.child, call.args[0]);
    case SYS_openat:
        return ChildText(call.child, call.args[1]);
    default:
        return {};
    }
}

// Runs `work` in a child process; as it enters the first call that gives a file a new name in
// `folder` (a rename or a link, as a save names its new file), `meanwhile` runs here first, as
// another program acts in that moment. Answers the child's exit status, or nullopt when it could
// not be traced.
inline std::optional<int> WithActAsAFileIsNamed(const std::filesystem::path& folder,
                                                const std::function<void()>& meanwhile,
                                                const std::function<void()>& work) {
    bool acted = false;
    const std::string in = folder.string() + "/";
    return WithFailingCalls(
        [&](const SyscallEntry& call) {
            if (acted || call.number == SYS_open || call.number == SYS_openat)
                return 0;
            if (NamedPath(call).rfind(in, 0) == 0) {
                acted = true;
                meanwhile();
            }
            return 0;
        },
        work);
}

// Runs `work` in a child process whose first open of `path` fails with `error` without being
// made, as a passing refusal of the system answers it.
inline std::optional<int> WithFirstOpenFailing(const std::filesystem::path& path, int error,
                                               const std::function<void()>& work) {
    bool failed = false;
    return WithFailingCalls(
        [&](const SyscallEntry& call) {
            if (failed || (call.number != SYS_open && call.number != SYS_openat) ||
                NamedPath(call) != path.string())
                return 0;
            failed = true;
            return error;
        },
        work);
}

// Runs `work` in a child process in which, once `made` opens of the paths `paths` name have been
// made, every later one fails with `error` without being made: a file the system refuses after
// it was read.
inline std::optional<int> WithOpensFailingAfter(const std::vector<std::filesystem::path>& paths,
                                                int made, int error,
                                                const std::function<void()>& work) {
    int opened = 0;
    // `fail` sees a call made twice, as it is entered and as it returns; one failed, once.
    bool leaving = false;
    return WithFailingCalls(
        [&](const SyscallEntry& call) {
            if (call.number != SYS_open && call.number != SYS_openat)
                return 0;
            const std::string named = NamedPath(call);
            if (std::none_of(paths.begin(), paths.end(), [&](const std::filesystem::path& path) {
                    return path.string() == named;
                }))
                return 0;
            if (leaving) {
                leaving = false;
                return 0;
            }
            if (opened == made)
                return error;
            ++opened;
            leaving = true;
            return 0;
        },
        work);
}

// Runs `work` in a child process whose locks behave as a network file system's (NFS): an
// exclusive flock on a descriptor not open for writing fails with EBADF.
inline std::optional<int> WithNetworkFileSystemLocks(const std::function<void()>& work) {
    return WithFailingCalls(
        [](const SyscallEntry& call) {
            if (call.number != SYS_flock || (call.args[1] & LOCK_EX) == 0)
                return 0;
            std::ifstream info("/proc/" + std::to_string(call.child) + "/fdinfo/" +
                               std::to_string(call.args[0]));
            std::string key;
            std::string value;
            while (info >> key >> value)
                if (key == "flags:")
                    return (std::stoul(value, nullptr, 8) & O_ACCMODE) == O_RDONLY ? EBADF : 0;
            return 0;
        },
        work);
}

} // namespace testing_support
