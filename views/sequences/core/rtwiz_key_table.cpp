/*
 * Finds and reads a key table: FindKeyTableFile looks for the table's file name, case ignored, in
 * the program's directory, then the current one, then each directory of a colon-separated list,
 * and answers the first regular file. LoadKeyTable opens that file, reads it whole up to a size
 * limit and hands the text to KeyTable::Parse, which stores one assignment per key code. A name
 * found that is no regular file is only reported through `passed`.
 */
#include "views/sequences/core/rtwiz_key_table.h"

#include "platform/file_handle.h"
#include "platform/paths.h"

#include <cerrno>
#include <cstring>

namespace rtwiz {

namespace {

// A table file is a page of text: anything far larger is not one, and is not read whole.
constexpr std::uintmax_t kMaxFileSize = 16 * 1024 * 1024;

bool IsWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

// The next word: leading white space dropped, up to the next blank (or the end).
std::string TakeWord(std::string_view& rest) {
    // Tabs, vertical tabs and form feeds are dropped only before the word; only a space ends it,
    // so "  PLAY\t1 2" gives "PLAY\t1" and leaves " 2". Once `rest` is empty every further word is
    // empty.
    std::size_t start = 0;
    while (start < rest.size() && IsWhiteSpace(rest[start]))
        ++start;
    rest.remove_prefix(start);
    const std::size_t blank = rest.find(' ');
    std::string word(rest.substr(0, blank));
    rest.remove_prefix(blank == std::string_view::npos ? rest.size() : blank);
    return word;
}

} // namespace

void KeyTable::Parse(std::string_view text) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        std::erase(line, '\r');
        if (line.empty())
            continue;
        const auto key = static_cast<unsigned char>(line[0]);
        // Lines starting with a blank, a control character or a byte past 0x7F are skipped, not
        // taken as the table's end.
        if (key < 0x21 || key > 0x7F)
            continue;
        // A line of nothing but its key (and separator) ends the table.
        if (line.size() <= 2)
            return;
        // A '~' after the key moves the code past the plain keys: "A~" gives 65 + 128 = 193.
        const int code = line[1] == '~' ? key + 128 : key;
        std::string_view rest = std::string_view(line).substr(2);

        KeyAssignment assignment;
        const std::size_t semicolon = rest.find(';');
        // A ';' with nothing after it is not cut off; it stays in the text the words are taken
        // from.
        if (semicolon != std::string_view::npos && semicolon + 1 < rest.size()) {
            assignment.comment = std::string(rest.substr(semicolon + 1));
            rest = rest.substr(0, semicolon);
        }
        assignment.event = TakeWord(rest);
        for (std::string& data : assignment.data)
            data = TakeWord(rest);
        // A later line for the same code replaces the earlier one.
        m_keys[static_cast<std::size_t>(code)] = std::move(assignment);
    }
}

const KeyAssignment& KeyTable::At(int code) const {
    static const KeyAssignment kNone;
    // A code outside the table gets a shared empty assignment instead of an index past the array.
    if (code < 0 || code >= kCodes)
        return kNone;
    return m_keys[static_cast<std::size_t>(code)];
}

std::optional<std::filesystem::path> FindKeyTableFile(const std::filesystem::path& programDir,
                                                      const std::filesystem::path& currentDir,
                                                      std::string_view pathList,
                                                      std::filesystem::path* passed) {
    // Cleared first, so it can only name something this search found.
    if (passed)
        passed->clear();
    auto lookIn =
        [passed](const std::filesystem::path& dir) -> std::optional<std::filesystem::path> {
        if (dir.empty())
            return std::nullopt;
        std::optional<std::filesystem::path> found = platform::FindNoCase(dir, kKeyTableFileName);
        if (!found)
            return std::nullopt;
        std::error_code error;
        if (std::filesystem::is_regular_file(*found, error))
            return found;
        // Only the first match that is no regular file is kept.
        if (passed && passed->empty())
            *passed = *found;
        return std::nullopt;
    };
    if (auto found = lookIn(programDir))
        return found;
    if (auto found = lookIn(currentDir))
        return found;
    while (!pathList.empty()) {
        const std::size_t colon = pathList.find(':');
        // An empty entry, as in "a::b", gives an empty path, which lookIn skips.
        const std::string_view dir = pathList.substr(0, colon);
        pathList.remove_prefix(colon == std::string_view::npos ? pathList.size() : colon + 1);
        if (auto found = lookIn(std::filesystem::path(dir)))
            return found;
    }
    return std::nullopt;
}

bool LoadKeyTable(const std::filesystem::path& file, KeyTable& table, std::string* reason) {
    std::string why;
    struct stat info {};
    // Only a regular file is opened, and the open never waits (a pipe would).
    const platform::FileHandle handle = platform::OpenRegularFile(file.string(), &why, &info);
    auto fail = [&](std::string text) {
        if (reason)
            *reason = std::move(text);
        return false;
    };
    if (!handle.IsOpen())
        return fail(why);
    // The size is checked before the buffer is allocated.
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxFileSize)
        return fail(std::string(std::strerror(EFBIG)) + " (" + std::to_string(info.st_size) +
                    " bytes; a key table is read up to " + std::to_string(kMaxFileSize) +
                    " bytes)");
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    int error = 0;
    // A file that shrank meanwhile reads shorter: what was read is the file.
    text.resize(platform::ReadFully(handle, text.data(), text.size(), &error));
    // A read error fails the load even when part of the text was read.
    if (error)
        return fail(std::strerror(error));
    table.Parse(text);
    return true;
}

} // namespace rtwiz
