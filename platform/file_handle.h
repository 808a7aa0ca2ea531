// A file descriptor that closes itself on every path out of a scope, and the one way files are
// opened for reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

class FileHandle {
public:
    explicit FileHandle(int fd) : m_fd(fd) {}
    ~FileHandle() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return m_fd; }
    bool IsOpen() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Opens `path` for reading when it is a regular file. Anything else (a directory, a device, a
// FIFO) is refused before a read could block: the open does not wait for a FIFO's writer. A
// save of the file that runs now is waited for (FileLockWait), and the file is held for reading
// while the handle is open, so what is read is what a save left whole: by a save that renamed a
// new file over the name meanwhile, the new file. On failure the handle is not open and `reason`
// gets the system's word ("No such file or directory", "Is a directory", "Not a regular file",
// ...), and errno is the open's when it failed, EWOULDBLOCK when another program held the file
// for longer than the wait (kHeldForRead); `info` gets the file's status.
FileHandle OpenRegularFile(const std::string& path, std::string* reason = nullptr,
                           struct stat* info = nullptr);

// Reads from `file` into `data` until `size` bytes are in, the file ends or a read fails, going
// on after an interrupted read. Answers the count read; `error` gets the failed read's errno,
// or 0.
std::size_t ReadFully(const FileHandle& file, char* data, std::size_t size, int* error = nullptr);

// Why a file of `size` bytes is not read as `what` (say "a protocol file"), which is read up to
// `limit` bytes: "File too large (N bytes; a protocol file is read up to M bytes)". Empty when
// it fits. A file far larger than any of its kind would stall the program and take its memory.
std::string TooLargeReason(std::uintmax_t size, std::uintmax_t limit, std::string_view what);

} // namespace platform
