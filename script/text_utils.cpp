/*
 * Trims and normalises names, removes or doubles menu-caption ampersands, takes apart
 * "script->name" references and paths, and reads comma-separated number lists for window positions
 * and column widths. Name comparison runs through NormalizeName, and both list readers go through
 * FieldToInt, so an overflowing field is treated as missing. The functions keep no state and may
 * be called in any order.
 */
#include "script/text_utils.h"

#include "platform/paths.h"
#include "script/value_parsers.h"

#include <algorithm>

bool IsNameWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The result is a view into `text`, so it is valid only while the caller's string lives; a text
// made only of white space gives an empty view.
std::string_view TrimWhiteSpace(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsNameWhiteSpace(text[first]))
        ++first;
    while (last > first && IsNameWhiteSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string NormalizeName(std::string_view text, bool convertBlanks) {
    std::string result(TrimWhiteSpace(text));
    if (convertBlanks) {
        // Example: with convertBlanks, ` a "b c" d ` becomes `a_"b c"_d`; after an unmatched quote
        // every blank stays unchanged.
        bool inQuotes = false;
        for (char& c : result) {
            if (c == '"')
                inQuotes = !inQuotes;
            else if (!inQuotes && IsNameWhiteSpace(c))
                c = '_';
        }
    }
    return result;
}

std::string StripAmpersands(std::string_view text) {
    std::string result;
    result.reserve(text.size());
    for (char c : text)
        if (c != '&')
            result += c;
    return result;
}

std::string DoubleAmpersands(std::string_view text) {
    std::string result;
    // Twice the length covers the worst case, a text made only of '&'. Example: "A&B" becomes
    // "A&&B".
    result.reserve(text.size() * 2);
    for (char c : text) {
        result += c;
        if (c == '&')
            result += '&';
    }
    return result;
}

bool HasArrow(std::string_view text) {
    return text.find("->") != std::string_view::npos;
}

std::string TextBeforeLastArrow(std::string_view text) {
    // Example: "a->b" finds '>' at 2 and '-' at 1, giving "a". A '>' at position 0 has nothing
    // before it, so the search for '-' is skipped.
    const std::size_t gt = text.rfind('>');
    if (gt == std::string_view::npos || gt == 0)
        return {};
    const std::size_t dash = text.rfind('-', gt - 1);
    if (dash == std::string_view::npos)
        return {};
    return std::string(text.substr(0, dash));
}

std::string TextAfterLastArrow(std::string_view text) {
    const std::size_t gt = text.rfind('>');
    if (gt == std::string_view::npos)
        return std::string(text);
    return std::string(text.substr(gt + 1));
}

std::string DirectoryOfPath(std::string_view path) {
    // Paths from files and settings may carry either separator.
    const std::size_t sep = path.find_last_of("\\/");
    if (sep == std::string_view::npos)
        return {};
    return std::string(path.substr(0, sep));
}

namespace {

// A runaway digit string counts as no number rather than wrapping to a small one.
bool FieldToInt(std::string_view field, int& value) {
    bool overflow = false;
    const int read = ReadLeadingInt(field, &overflow);
    if (overflow)
        return false;
    value = read;
    return true;
}

} // namespace

std::array<int, 4> SplitFourInts(std::string_view text) {
    std::array<int, 4> out{-1, -1, -1, -1};
    std::size_t index = 0;
    std::size_t start = 0;
    // Fields after the fourth are never read. Example: "10,20" stores 10, then 20 because out[0]
    // is set by then, leaving out[2] and out[3] at -1.
    while (index < out.size()) {
        const std::size_t comma = text.find(',', start);
        const bool atEnd = comma == std::string_view::npos;
        const std::string_view field =
            text.substr(start, atEnd ? std::string_view::npos : comma - start);
        // The last field counts only after an earlier one has been stored, so a lone number
        // (no comma at all) is not taken for a position.
        if (!atEnd || out[0] != -1) {
            int value = -1;
            // On overflow the slot is left at its -1, the same as a missing number.
            if (FieldToInt(field, value))
                out[index] = value;
        }
        ++index;
        if (atEnd)
            break;
        start = comma + 1;
    }
    return out;
}

std::uint16_t CommaFieldToInt(std::string_view text, int n) {
    if (n < 0 || text.find(',') == std::string_view::npos)
        return 0;
    std::size_t start = 0;
    // Example: "50,80,120" with n = 1 steps past one comma to start 3 and reads up to the next
    // comma, giving 80; n = 2 reads "120" to the end; n = 3 finds no third comma and gives 0.
    for (int field = 0; field < n; ++field) {
        const std::size_t comma = text.find(',', start);
        if (comma == std::string_view::npos)
            return 0;
        start = comma + 1;
    }
    const std::size_t comma = text.find(',', start);
    int value = 0;
    if (!FieldToInt(text.substr(start, comma == std::string_view::npos ? std::string_view::npos
                                                                       : comma - start),
                    value))
        return 0;
    // Into the 16-bit range, not wrapped: -1 would otherwise be a width of 65535.
    return value < 0 ? 0 : static_cast<std::uint16_t>(std::min(value, 0xFFFF));
}

SplitText SplitTextAtBlank(std::string_view text, std::size_t n) {
    // A text exactly n long is still split; a blank at position 0 gives an empty head.
    if (text.size() < n || n == 0)
        return {std::string(text), {}};
    // Example: "hello world" with n = 8 searches "hello wo", finds the blank at 5 and gives
    // "hello" and "world"; the blank itself goes into neither part.
    const std::size_t blank = text.substr(0, n).rfind(' ');
    if (blank == std::string_view::npos)
        return {std::string(text), {}};
    return {std::string(text.substr(0, blank)), std::string(text.substr(blank + 1))};
}

bool ScriptTitlesMatch(std::string_view a, std::string_view b) {
    return platform::EqualsNoCase(NormalizeName(a, true), NormalizeName(b, true));
}
