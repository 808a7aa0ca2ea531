/*
 * Converts between Windows-1252 bytes and UTF-8, and compares or folds letter case within the code
 * page. Bytes 0x80..0x9F go through kHigh in both directions. A zero entry means the byte passes
 * as the C1 code point of the same number, so such bytes survive a round trip. Every other byte is
 * its own code point. LowerLetter is the one case mapping behind both the comparison and the fold,
 * which keeps them in agreement.
 */
#include "platform/cp1252.h"

#include <cstdint>

namespace platform {

namespace {

// Code points of 0x80..0x9F; 0 where the code page leaves the byte undefined (kept as C1).
const uint16_t kHigh[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Code points here come from a byte or from the 16-bit table, so they are below 0x10000 and three
// bytes suffice; 0xE9, for example, gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        auto b = static_cast<unsigned char>(ch);
        uint32_t cp = b;
        if (b >= 0x80 && b < 0xA0 && kHigh[b - 0x80] != 0)
            cp = kHigh[b - 0x80];
        AppendUtf8(out, cp);
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        uint32_t cp;
        size_t len;
        if (b < 0x80) {
            cp = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            cp = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            cp = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            cp = b & 0x07;
            len = 4;
        } else {
            // A stray continuation byte or a lead byte above 0xF7 becomes one '?', and the scan
            // resumes at the next byte.
            out += '?';
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text yields one '?' and ends the conversion.
        if (i + len > utf8.size()) {
            out += '?';
            break;
        }
        bool valid = true;
        for (size_t k = 1; k < len; ++k) {
            auto c = static_cast<unsigned char>(utf8[i + k]);
            if ((c & 0xC0) != 0x80)
                valid = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        // On a bad continuation only the lead byte is consumed, so the following byte is examined
        // afresh as a possible lead.
        i += valid ? len : 1;
        if (!valid) {
            out += '?';
            continue;
        }
        // C1 code points whose byte the table leaves undefined map back to that same byte, undoing
        // Cp1252ToUtf8.
        bool undefinedC1 = cp >= 0x80 && cp < 0xA0 && kHigh[cp - 0x80] == 0;
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF) || undefinedC1) {
            out += static_cast<char>(cp);
            continue;
        }
        // Any other code point, including four-byte ones, is looked up among the table's values
        // and becomes '?' when none matches.
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kHigh[k] == cp)
                mapped = static_cast<char>(0x80 + k);
        out += mapped;
    }
    return out;
}

namespace {

// Lower case of a letter of the code page.
unsigned char LowerLetter(unsigned char c) {
    // 'Q' (0x51) becomes 'q' (0x71). 0xD7 is left out of the 0xC0..0xDE range and stays as it is.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<unsigned char>(c + 0x20);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<unsigned char>(c + 0x10);
    if (c == 0x9F)
        return 0xFF;
    return c;
}

} // namespace

bool Cp1252EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerLetter(static_cast<unsigned char>(a[i])) !=
            LowerLetter(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::string Cp1252FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded)
        c = static_cast<char>(LowerLetter(static_cast<unsigned char>(c)));
    return folded;
}

} // namespace platform
