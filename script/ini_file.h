// A protocol file held whole in memory and read with the INI scanner.
#pragma once

#include "script/ini_scanner.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class IniFile {
public:
    IniFile() = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    // Reads the whole file into the buffer. Failures show "Could not open %s for reading"
    // followed by the reason (a folder, a pipe, a loop of links, no permission, a file larger
    // than a protocol file is read, ...) or "Not enough memory to allocate file buffer (
    // m_hpbBuffer )" and answer false. Only a regular file is opened, so a pipe never blocks
    // the read.
    bool Open(const std::string& path);
    // As Open, for a file that a listing of its folder found to be a regular file: it is
    // opened by its `name` in the folder (`folder` an open descriptor of it) and read straight
    // into `block`, without asking its status first and without a buffer of its own, since
    // start-up reads hundreds of them; the block must outlive the reading. A file that does
    // not read plainly in one go (a read fails, or it does not fit) is left to Open, so that
    // what is shown is what Open shows.
    bool OpenListed(int folder, const std::string& name, const std::string& path,
                    std::span<char> block);
    // Reads `text`, the whole file as its caller has read it; the text must outlive the
    // reading.
    void UseText(std::string_view text);
    // Frees the buffer.
    void Close();

    bool FindSection(std::string_view name, bool continueSearch) {
        return m_Scanner.FindSection(name, continueSearch);
    }
    std::string NextSectionName(bool continueSearch) {
        return m_Scanner.NextSectionName(continueSearch);
    }
    // As IniScanner::ReadKey.
    std::string ReadKey(std::string_view key, std::string_view defaultText) const;
    bool HasKeyLine(std::string_view key) const { return m_Scanner.HasKeyLine(key); }
    // The section's keys in one pass; valid while the file stays open.
    IniScanner::SectionKeys ReadSectionKeys() const { return m_Scanner.ReadSectionKeys(); }
    // The same into `keys`, whose storage is reused.
    void ReadSectionKeys(IniScanner::SectionKeys& keys) const { m_Scanner.ReadSectionKeys(keys); }

    std::size_t Size() const { return m_nBufferSize; }
    // The whole text read.
    std::string_view Text() const { return {m_Scanner.Buffer(), m_nBufferSize}; }
    std::size_t Position() const { return m_Scanner.Position(); }
    // Moves the cursor back to where Position() answered.
    void SetPosition(std::size_t position) { m_Scanner.SetPosition(position); }

private:
    static constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);

    std::unique_ptr<char[]> m_Buffer; // not cleared first: the file fills it; null when the
                                      // text is in a block of the caller's
    std::size_t m_nBufferSize = 0;
    IniScanner m_Scanner;
    // A command is read key by key, forty-odd keys, and each lookup would rescan its section:
    // at the second lookup in a section its keys are read in one pass and kept for the rest.
    // The buffer never changes while the file is open, so the cursor alone tells the section.
    mutable IniScanner::SectionKeys m_Keys;
    mutable std::size_t m_nKeysAt = kNowhere;     // the cursor m_Keys were read at
    mutable std::size_t m_nLookedUpAt = kNowhere; // the cursor of the last lookup
};
