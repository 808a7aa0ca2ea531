// Work done as an ordinary user: the super-user's writes succeed where a user's are refused, and
// what a save does with a file's owner differs between the two.
#pragma once

#include <functional>
#include <grp.h>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// The user the tests act as (the system's unprivileged "nobody" on Debian).
constexpr uid_t kOrdinaryUser = 65534;

// Makes this process the user and group `id` (no other groups), for good: for a child process.
inline bool BecomeUser(uid_t id) {
    return ::setgroups(0, nullptr) == 0 && ::setgid(id) == 0 && ::setuid(id) == 0;
}

// Runs `work` in a child process as the user and group `id` (no other groups) and hands back
// what it returned; nullopt when this process may not change its user (it is no super-user).
inline std::optional<std::string> RunAsUser(uid_t id, const std::function<std::string()>& work) {
    if (::geteuid() != 0)
        return std::nullopt;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        return "no child process";
    }
    if (child == 0) {
        ::close(pipeFds[0]);
        std::string out = "the user could not be taken on";
        if (BecomeUser(id))
            out = work();
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t n = ::write(pipeFds[1], out.data() + done, out.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0); // no destructors or leak report of the parent's copy
    }
    ::close(pipeFds[1]);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        out.append(buffer, static_cast<std::size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return out;
}

} // namespace testing_support
