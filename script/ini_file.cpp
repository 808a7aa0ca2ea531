#include "script/ini_file.h"

#include "platform/file_handle.h"
#include "platform/file_lock.h"
#include "platform/ui_services.h"
#include "script/protocol.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using platform::FileHandle;

bool IniFile::Open(const std::string& path) {
    std::unique_ptr<char[]> buffer;
    std::size_t got = 0;
    // The file is held while it is read, never while a box says why it was not: a save of it,
    // by this program or another, waits on that hold.
    const std::string why = [&]() -> std::string {
        struct stat info {};
        std::string reason;
        const FileHandle file = platform::OpenRegularFile(path, &reason, &info);
        if (!file.IsOpen())
            return "Could not open " + path + " for reading: " + reason;
        if (const std::string tooLarge =
                platform::TooLargeReason(static_cast<std::uintmax_t>(info.st_size),
                                         CProtocol::kMaxFileSize, "a protocol file");
            !tooLarge.empty())
            return "Could not open " + path + " for reading: " + tooLarge;
        const std::size_t size = static_cast<std::size_t>(info.st_size);
        try {
            buffer = std::make_unique_for_overwrite<char[]>(size);
        } catch (const std::bad_alloc&) {
            return "Not enough memory to allocate file buffer ( m_hpbBuffer )";
        } catch (const std::length_error&) {
            return "Not enough memory to allocate file buffer ( m_hpbBuffer )";
        }
        // The size is the byte count actually read: a file that shrank meanwhile reads shorter.
        got = platform::ReadFully(file, buffer.get(), size);
        return {};
    }();
    if (!why.empty()) {
        platform::ShowMessage(why);
        return false;
    }
    m_Buffer = std::move(buffer);
    m_nBufferSize = got;
    m_Scanner.SetBuffer(m_Buffer.get(), m_nBufferSize);
    m_nKeysAt = kNowhere;
    m_nLookedUpAt = kNowhere;
    return true;
}

bool IniFile::OpenListed(int folder, const std::string& name, const std::string& path,
                         std::span<char> block) {
    enum class Then { Read, Open, Held };
    ssize_t got = 0;
    // The file is let go of before Open reads it again or a box says why it was not read.
    const Then then = [&] {
        const FileHandle file(
            ::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
        if (!file.IsOpen())
            return Then::Open;
        // Read as every file the programs save is read: after a save of it that runs now, which
        // may rename a new file over the name (Open reads that).
        platform::FileLockWait wait(path);
        if (wait.Take(file.Get(), LOCK_SH) == platform::FileLock::Held)
            return Then::Held;
        if (wait.Waited())
            return Then::Open;
        // A regular file reads short only at its end: a read that fills the block may have more
        // to come, and Open reads it by its size.
        do {
            got = ::read(file.Get(), block.data(), block.size());
        } while (got < 0 && errno == EINTR);
        return got < 0 || static_cast<std::size_t>(got) == block.size() ? Then::Open : Then::Read;
    }();
    if (then == Then::Held) {
        platform::ShowMessage("Could not open " + path + " for reading: " + platform::kHeldForRead);
        return false;
    }
    if (then == Then::Open)
        return Open(path);
    m_Buffer.reset();
    m_nBufferSize = static_cast<std::size_t>(got);
    m_Scanner.SetBuffer(block.data(), m_nBufferSize);
    m_nKeysAt = kNowhere;
    m_nLookedUpAt = kNowhere;
    return true;
}

void IniFile::UseText(std::string_view text) {
    m_Buffer.reset();
    m_nBufferSize = text.size();
    m_Scanner.SetBuffer(text.data(), m_nBufferSize);
    m_nKeysAt = kNowhere;
    m_nLookedUpAt = kNowhere;
}

void IniFile::Close() {
    m_Buffer.reset();
    m_nBufferSize = 0;
    m_Scanner.SetBuffer(nullptr, 0);
    m_nKeysAt = kNowhere;
    m_nLookedUpAt = kNowhere;
}

std::string IniFile::ReadKey(std::string_view key, std::string_view defaultText) const {
    const std::size_t at = m_Scanner.Position();
    if (at != m_nKeysAt) {
        if (at != m_nLookedUpAt) {
            // A section looked up once (as every section is when the device is read) is
            // scanned for that key alone.
            m_nLookedUpAt = at;
            return m_Scanner.ReadKey(key, defaultText);
        }
        m_Scanner.ReadSectionKeys(m_Keys);
        m_nKeysAt = at;
    }
    return m_Keys.Find(key, defaultText);
}
