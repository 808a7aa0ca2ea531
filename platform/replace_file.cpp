#include "platform/replace_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            errno = ENOSPC; // a write that takes nothing finds no room
        if (n <= 0)
            return false;
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

} // namespace

fs::path FileBehindLinks(const fs::path& path) {
    fs::path target = path;
    std::error_code ec;
    for (int links = 0; fs::is_symlink(target, ec); ++links) {
        if (links == 40)
            return {}; // the system's own limit for a chain of links
        const fs::path next = fs::read_symlink(target, ec);
        if (ec)
            return {};
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    return target;
}

ReplaceResult ReplaceFile(const std::string& path, std::string_view data, int* error) {
    int ignored = 0;
    int& failure = error ? *error : ignored;
    failure = 0;
    const fs::path target = FileBehindLinks(path);
    if (target.empty()) {
        failure = ELOOP;
        return ReplaceResult::CannotCreate;
    }
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        failure = errno;
        return ReplaceResult::CannotCreate;
    }

    struct stat st {};
    mode_t mode;
    if (::stat(target.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    if (!ok)
        failure = errno;
    if (::close(fd) != 0 && ok) {
        failure = errno;
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        failure = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return ReplaceResult::WriteFailed;
    }
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir); // makes the rename itself durable; a failure here loses nothing
        ::close(dir);
    }
    return ReplaceResult::Ok;
}

std::string ReplaceRefusal(const std::string& path) {
    const std::filesystem::path target = FileBehindLinks(path);
    if (target.empty())
        return std::strerror(ELOOP);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0)
        return {}; // nothing there yet, or the folder says why when the file is made
    if (S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode))
        return "Not a regular file";
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return std::strerror(EACCES);
    // The system's own word: a read-only mount is not a matter of permission.
    if (::access(target.c_str(), W_OK) != 0)
        return std::strerror(errno);
    return {};
}

bool SaveOutcome::MayBeFull() const {
    return result == ReplaceResult::WriteFailed &&
           (error == 0 || error == ENOSPC || error == EDQUOT);
}

bool SavesInPlace(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::access(path.c_str(), R_OK | W_OK) == 0 &&
           ::stat(path.c_str(), &st) == 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

SaveOutcome SaveFile(const std::string& path, std::string_view data) {
    SaveOutcome outcome;
    outcome.reason = ReplaceRefusal(path);
    if (!outcome.reason.empty()) {
        outcome.result = ReplaceResult::Refused;
        return outcome;
    }
    outcome.result = ReplaceFile(path, data, &outcome.error);
    if (!outcome.Ok())
        outcome.reason = std::strerror(outcome.error != 0 ? outcome.error : EIO);
    return outcome;
}

} // namespace platform
