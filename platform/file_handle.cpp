/*
 * Opens files for reading under the same flock protocol that saves use, reads them whole, and
 * words an oversize refusal. OpenRegularFile takes a shared lock through one FileLockWait. Where
 * it had to wait, it reopens until the name and the opened file agree. ReadFully and
 * TooLargeReason serve the read that follows.
 */
#include "platform/file_handle.h"

#include "platform/file_lock.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>

namespace platform {

FileHandle OpenRegularFile(const std::string& path, std::string* reason, struct stat* info) {
    FileLockWait wait(path);
    for (;;) {
        struct stat status {};
        // O_NONBLOCK keeps the open from waiting for a FIFO's writer; the type check below then
        // refuses the FIFO.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) {
            const int error = errno;
            if (reason)
                *reason = std::strerror(error);
            errno = error;
            return FileHandle(-1);
        }
        // If fstat fails, the zeroed status is not a directory, so the failure is reported as not
        // a regular file.
        if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
            const bool folder = S_ISDIR(status.st_mode);
            if (reason)
                *reason = folder ? std::strerror(EISDIR) : "Not a regular file";
            ::close(fd);
            errno = folder ? EISDIR : EINVAL;
            return FileHandle(-1);
        }
        // Both Taken and None go on, so a file system without locks is read unlocked.
        if (wait.Take(fd, LOCK_SH) == FileLock::Held) {
            ::close(fd);
            if (reason)
                *reason = kHeldForRead;
            errno = EWOULDBLOCK;
            return FileHandle(-1);
        }
        if (wait.Waited()) {
            // A save ran: it may have renamed a new file over the name, or changed the size.
            struct stat named {};
            // If the name now names another file, the one opened is stale and is closed and opened
            // again; the wait's deadline carries over.
            if (::stat(path.c_str(), &named) == 0 &&
                (named.st_ino != status.st_ino || named.st_dev != status.st_dev)) {
                ::close(fd);
                continue;
            }
            (void)::fstat(fd, &status);
        }
        if (info)
            *info = status;
        return FileHandle(fd);
    }
}

std::size_t ReadFully(const FileHandle& file, char* data, std::size_t size, int* error) {
    if (error)
        *error = 0;
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(file.Get(), data + got, size - got);
        // A zero read is end of file and stops the loop with got below size.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && error)
            *error = errno;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    return got;
}

std::string TooLargeReason(std::uintmax_t size, std::uintmax_t limit, std::string_view what) {
    // A size equal to the limit still fits: with a limit of 1000, 1000 gives empty and 1001 gives
    // the EFBIG message.
    if (size <= limit)
        return {};
    return std::string(std::strerror(EFBIG)) + " (" + std::to_string(size) + " bytes; " +
           std::string(what) + " is read up to " + std::to_string(limit) + " bytes)";
}

} // namespace platform
