#include "controls/grid/text_width_bound.h"

#include "platform/cp1252.h"

#include <QByteArray>
#include <QFontMetricsF>
#include <QList>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <bit>
#include <bitset>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace grid_text {

namespace {

// The character a cp1252 byte shows as; a null character for a byte shown otherwise.
QChar ByteChar(unsigned char b) {
    const QString text =
        QString::fromStdString(platform::Cp1252ToUtf8(std::string(1, static_cast<char>(b))));
    return text.size() == 1 ? text[0] : QChar();
}

// A font table read with every offset checked: a table that points outside itself is not
// understood, and then nothing is bounded.
class Table {
public:
    explicit Table(QByteArray data) : data_(std::move(data)) {}
    bool Empty() const { return data_.isEmpty(); }
    bool Bad() const { return bad_; }
    std::uint16_t U16(std::size_t at) {
        if (at + 2 > std::size_t(data_.size())) {
            bad_ = true;
            return 0;
        }
        const auto* p = reinterpret_cast<const unsigned char*>(data_.constData()) + at;
        return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
    }
    std::int16_t S16(std::size_t at) { return static_cast<std::int16_t>(U16(at)); }
    // A format not known here: the table is not understood.
    void MarkBad() { bad_ = true; }
    std::uint32_t U32(std::size_t at) { return std::uint32_t(U16(at)) << 16 | U16(at + 2); }

private:
    QByteArray data_;
    bool bad_ = false;
};

// The glyphs of the bytes, each with the byte that shows it.
struct Glyphs {
    std::vector<std::pair<std::uint32_t, unsigned char>> list;
    // Every byte showing `glyph` may be moved apart from a preceding `first`.
    void MarkPair(Loose& loose, unsigned char first, std::uint32_t glyph) const {
        for (const auto& [g, byte] : list)
            if (g == glyph)
                loose.pairs[std::size_t(first) << 8 | byte] = true;
    }
};

// The index of `glyph` in the coverage table at `at`, -1 when it is not covered.
int CoverageIndex(Table& t, std::size_t at, std::uint32_t glyph) {
    const std::uint16_t format = t.U16(at);
    const std::uint16_t count = t.U16(at + 2);
    if (format == 1) {
        int low = 0, high = int(count) - 1;
        while (low <= high && !t.Bad()) {
            const int mid = (low + high) / 2;
            const std::uint16_t g = t.U16(at + 4 + 2 * std::size_t(mid));
            if (g == glyph)
                return mid;
            if (g < glyph)
                low = mid + 1;
            else
                high = mid - 1;
        }
        return -1;
    }
    if (format == 2) {
        int low = 0, high = int(count) - 1;
        while (low <= high && !t.Bad()) {
            const int mid = (low + high) / 2;
            const std::size_t range = at + 4 + 6 * std::size_t(mid);
            const std::uint16_t start = t.U16(range), end = t.U16(range + 2);
            if (glyph < start)
                high = mid - 1;
            else if (glyph > end)
                low = mid + 1;
            else
                return int(t.U16(range + 4) + (glyph - start));
        }
        return -1;
    }
    t.MarkBad();
    return -1;
}

// The class of `glyph` in the class definition at `at` (0 when it has none).
int ClassOf(Table& t, std::size_t at, std::uint32_t glyph) {
    const std::uint16_t format = t.U16(at);
    if (format == 1) {
        const std::uint16_t start = t.U16(at + 2), count = t.U16(at + 4);
        if (glyph < start || glyph >= std::uint32_t(start) + count)
            return 0;
        return t.U16(at + 6 + 2 * std::size_t(glyph - start));
    }
    if (format == 2) {
        const std::uint16_t count = t.U16(at + 2);
        for (std::size_t i = 0; i < count && !t.Bad(); ++i) {
            const std::size_t range = at + 4 + 6 * i;
            if (glyph >= t.U16(range) && glyph <= t.U16(range + 2))
                return t.U16(range + 4);
        }
        return 0;
    }
    t.MarkBad();
    return 0;
}

int ValueSize(std::uint16_t format) {
    return 2 * std::popcount(unsigned(format & 0xFF));
}

// Whether the value record at `at` may widen its glyph's advance: a positive x advance, or an
// x advance device (or variation) table that may add pixels.
bool Widens(Table& t, std::size_t at, std::uint16_t format) {
    std::size_t field = at;
    for (int bit = 0; bit < 8; ++bit) {
        if (!(format & (1 << bit)))
            continue;
        if (bit == 2 && t.S16(field) > 0)
            return true;
        if (bit == 6 && t.U16(field) != 0)
            return true;
        field += 2;
    }
    return false;
}

void MarkCovered(Table& t, std::size_t coverage, const Glyphs& glyphs, Loose& loose) {
    for (const auto& [glyph, byte] : glyphs.list)
        if (CoverageIndex(t, coverage, glyph) >= 0)
            loose.bytes[byte] = true;
}

// A positioning subtable of `type` (of a lookup with `flags`): the glyphs it may move apart from
// the next one.
void ScanPositioning(Table& t, std::size_t sub, int type, std::uint16_t flags, const Glyphs& glyphs,
                     Loose& loose) {
    const std::uint16_t format = t.U16(sub);
    const std::size_t coverage = sub + t.U16(sub + 2);
    if (type == 1) { // single adjustment
        const std::uint16_t valueFormat = t.U16(sub + 4);
        if (format == 1) {
            if (Widens(t, sub + 6, valueFormat))
                MarkCovered(t, coverage, glyphs, loose);
            return;
        }
        const std::uint16_t count = t.U16(sub + 6);
        for (const auto& [glyph, byte] : glyphs.list) {
            const int index = CoverageIndex(t, coverage, glyph);
            if (index >= 0 && index < count &&
                Widens(t, sub + 8 + std::size_t(index * ValueSize(valueFormat)), valueFormat))
                loose.bytes[byte] = true;
        }
        return;
    }
    if (type == 2) { // pair adjustment: kerning
        // A pair that may skip over other glyphs than marks is not followed here.
        if (flags & 0x6)
            return MarkCovered(t, coverage, glyphs, loose);
        const std::uint16_t format1 = t.U16(sub + 4), format2 = t.U16(sub + 6);
        const int size1 = ValueSize(format1), size2 = ValueSize(format2);
        if (format == 1) {
            const std::uint16_t sets = t.U16(sub + 8);
            for (const auto& [glyph, byte] : glyphs.list) {
                const int index = CoverageIndex(t, coverage, glyph);
                if (index < 0 || index >= sets)
                    continue;
                const std::size_t set = sub + t.U16(sub + 10 + 2 * std::size_t(index));
                const std::uint16_t pairs = t.U16(set);
                const std::size_t record = std::size_t(2 + size1 + size2);
                for (std::size_t k = 0; k < pairs && !t.Bad(); ++k) {
                    const std::size_t at = set + 2 + k * record;
                    if (Widens(t, at + 2, format1) || Widens(t, at + 2 + size1, format2))
                        glyphs.MarkPair(loose, byte, t.U16(at));
                }
            }
            return;
        }
        if (format == 2) {
            const std::size_t classes1 = sub + t.U16(sub + 8), classes2 = sub + t.U16(sub + 10);
            const std::uint16_t count1 = t.U16(sub + 12), count2 = t.U16(sub + 14);
            const std::size_t record = std::size_t(size1 + size2);
            std::vector<int> second;
            for (const auto& [glyph, byte] : glyphs.list)
                second.push_back(ClassOf(t, classes2, glyph));
            for (const auto& [glyph, byte] : glyphs.list) {
                if (CoverageIndex(t, coverage, glyph) < 0)
                    continue;
                const int c1 = ClassOf(t, classes1, glyph);
                if (c1 >= count1)
                    continue;
                for (std::size_t k = 0; k < glyphs.list.size() && !t.Bad(); ++k) {
                    const int c2 = second[k];
                    if (c2 >= count2)
                        continue;
                    const std::size_t values =
                        sub + 16 + (std::size_t(c1) * count2 + std::size_t(c2)) * record;
                    if (Widens(t, values, format1) || Widens(t, values + size1, format2))
                        loose.pairs[std::size_t(byte) << 8 | glyphs.list[k].second] = true;
                }
            }
            return;
        }
        t.MarkBad();
        return;
    }
    if (type == 3) // cursive attachment moves the next glyph by its own rules
        MarkCovered(t, coverage, glyphs, loose);
    // Mark attachments place marks, which take no advance.
}

// The features the shaper applies to text of a Latin script on its own, left to right; the
// others (small capitals, figures of other forms, fractions) only when asked for.
bool AppliedByDefault(std::uint32_t tag) {
    static constexpr const char* kTags[] = {"rvrn", "ccmp", "locl", "rlig", "calt", "clig",
                                            "liga", "rclt", "ltra", "ltrm", "abvm", "blwm",
                                            "mark", "mkmk", "curs", "dist", "kern"};
    for (const char* name : kTags) {
        const auto* n = reinterpret_cast<const unsigned char*>(name);
        if (tag == (std::uint32_t(n[0]) << 24 | n[1] << 16 | n[2] << 8 | n[3]))
            return true;
    }
    return false;
}

// The lookups a contextual subtable of `type` applies (as lookup list indexes) go to `use`.
template <class Use> void NestedLookups(Table& t, std::size_t sub, bool chained, const Use& use) {
    const auto records = [&](std::size_t at, std::size_t count) {
        for (std::size_t j = 0; j < count && !t.Bad(); ++j)
            use(t.U16(at + 4 * j + 2));
    };
    // From a rule: its lookup records, past the glyphs or classes it matches.
    const auto rule = [&](std::size_t at) {
        if (!chained) {
            const std::uint16_t glyphs = t.U16(at), count = t.U16(at + 2);
            if (glyphs == 0)
                return t.MarkBad();
            records(at + 4 + 2 * std::size_t(glyphs - 1), count);
            return;
        }
        std::size_t p = at;
        p += 2 + 2 * std::size_t(t.U16(p)); // backtrack
        const std::uint16_t input = t.U16(p);
        if (input == 0)
            return t.MarkBad();
        p += 2 + 2 * std::size_t(input - 1);
        p += 2 + 2 * std::size_t(t.U16(p)); // lookahead
        records(p + 2, t.U16(p));
    };
    const std::uint16_t format = t.U16(sub);
    if (format == 1 || format == 2) {
        const std::size_t sets = sub + (format == 1 ? 4 : chained ? 10 : 6);
        const std::uint16_t count = t.U16(sets);
        for (std::size_t i = 0; i < count && !t.Bad(); ++i) {
            const std::uint16_t offset = t.U16(sets + 2 + 2 * i);
            if (offset == 0)
                continue;
            const std::size_t set = sub + offset;
            const std::uint16_t rules = t.U16(set);
            for (std::size_t r = 0; r < rules && !t.Bad(); ++r)
                rule(set + t.U16(set + 2 + 2 * r));
        }
    } else if (format == 3) {
        if (!chained) {
            const std::uint16_t glyphs = t.U16(sub + 2), count = t.U16(sub + 4);
            records(sub + 6 + 2 * std::size_t(glyphs), count);
        } else {
            std::size_t p = sub + 2;
            p += 2 + 2 * std::size_t(t.U16(p)); // backtrack coverages
            p += 2 + 2 * std::size_t(t.U16(p)); // input coverages
            p += 2 + 2 * std::size_t(t.U16(p)); // lookahead coverages
            records(p + 2, t.U16(p));
        }
    } else {
        t.MarkBad();
    }
}

// The lookups of a GSUB or GPOS table (`positioning` tells which) that the default features
// apply, directly or from a contextual lookup.
void ScanLookups(Table& t, bool positioning, const Glyphs& glyphs, Loose& loose) {
    // Feature variations swap feature tables by conditions not followed here.
    if (t.U16(2) >= 1 && t.U32(10) != 0)
        return t.MarkBad();
    const std::size_t list = t.U16(8);
    const std::uint16_t lookups = t.U16(list);
    std::vector<bool> used(lookups, false);
    std::vector<std::size_t> work;
    const auto use = [&](std::size_t index) {
        if (index >= lookups)
            return t.MarkBad();
        if (!used[index]) {
            used[index] = true;
            work.push_back(index);
        }
    };
    const std::size_t features = t.U16(6);
    const std::uint16_t featureCount = t.U16(features);
    for (std::size_t i = 0; i < featureCount && !t.Bad(); ++i) {
        const std::size_t record = features + 2 + 6 * i;
        if (!AppliedByDefault(t.U32(record)))
            continue;
        const std::size_t feature = features + t.U16(record + 4);
        const std::uint16_t count = t.U16(feature + 2);
        for (std::size_t k = 0; k < count && !t.Bad(); ++k)
            use(t.U16(feature + 4 + 2 * k));
    }
    const int extension = positioning ? 9 : 7;
    const int context = positioning ? 7 : 5, chainedContext = positioning ? 8 : 6;
    while (!work.empty() && !t.Bad()) {
        const std::size_t lookup = list + t.U16(list + 2 + 2 * work.back());
        work.pop_back();
        const int lookupType = t.U16(lookup);
        const std::uint16_t flags = t.U16(lookup + 2);
        const std::uint16_t subtables = t.U16(lookup + 4);
        for (std::size_t s = 0; s < subtables && !t.Bad(); ++s) {
            std::size_t sub = lookup + t.U16(lookup + 6 + 2 * s);
            int type = lookupType;
            if (type == extension) {
                type = t.U16(sub + 2);
                sub += t.U32(sub + 4);
            }
            if (type == context || type == chainedContext)
                NestedLookups(t, sub, type == chainedContext, use);
            else if (positioning)
                ScanPositioning(t, sub, type, flags, glyphs, loose);
            else if (type == 1 || type == 2 || type == 3 || type == 4 || type == 8)
                MarkCovered(t, sub + t.U16(sub + 2), glyphs, loose); // may put wider glyphs
        }
    }
}

// The old kerning table, which the shaper uses when the font has no kerning of its own in GPOS;
// scanned whatever the GPOS table holds.
void ScanKern(Table& t, const Glyphs& glyphs, Loose& loose) {
    if (t.U16(0) != 0) { // the other layout of the table, with its own kinds
        t.MarkBad();
        return;
    }
    const std::uint16_t count = t.U16(2);
    std::size_t sub = 4;
    for (std::size_t i = 0; i < count && !t.Bad(); ++i) {
        const std::uint16_t length = t.U16(sub + 2), coverage = t.U16(sub + 4);
        const bool horizontal = coverage & 1, minimum = coverage & 2, across = coverage & 4;
        if (horizontal && (minimum || across || coverage >> 8 != 0)) {
            t.MarkBad();
            return;
        }
        if (horizontal) {
            const std::uint16_t pairs = t.U16(sub + 6);
            for (std::size_t k = 0; k < pairs && !t.Bad(); ++k) {
                const std::size_t pair = sub + 14 + 6 * k;
                if (t.S16(pair + 4) <= 0)
                    continue;
                const std::uint16_t left = t.U16(pair), right = t.U16(pair + 2);
                for (const auto& [glyph, byte] : glyphs.list)
                    if (glyph == left)
                        glyphs.MarkPair(loose, byte, right);
            }
        }
        sub += length;
    }
}

} // namespace

Loose LooseOf(const QFont& font) {
    Loose loose;
    loose.bytes.fill(true);
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return loose;
    // Shaping by the tables of another kind is not bounded here.
    for (const char* tag : {"morx", "mort", "kerx", "trak"})
        if (!raw.fontTable(tag).isEmpty())
            return loose;
    Glyphs glyphs;
    QString chars;
    std::vector<unsigned char> bytes;
    for (int b = 0x20; b < 0x100; ++b) {
        const QChar ch = ByteChar(static_cast<unsigned char>(b));
        if (b == 0x7F || ch.isNull() || !raw.supportsCharacter(ch))
            continue; // drawn from another font, or not drawn as a glyph
        chars += ch;
        bytes.push_back(static_cast<unsigned char>(b));
    }
    const QList<quint32> indexes = raw.glyphIndexesForString(chars);
    if (indexes.size() != qsizetype(bytes.size()))
        return loose;
    Table definitions(raw.fontTable("GDEF"));
    const std::size_t glyphClasses = definitions.Empty() ? 0 : definitions.U16(4);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const quint32 glyph = indexes[qsizetype(i)];
        // A mark lets kerning reach past it.
        if (glyph == 0 || (glyphClasses && ClassOf(definitions, glyphClasses, glyph) == 3))
            continue;
        glyphs.list.emplace_back(glyph, bytes[i]);
        loose.bytes[bytes[i]] = false;
    }
    Table substitutions(raw.fontTable("GSUB"));
    if (!substitutions.Empty())
        ScanLookups(substitutions, false, glyphs, loose);
    Table positions(raw.fontTable("GPOS"));
    if (!positions.Empty())
        ScanLookups(positions, true, glyphs, loose);
    Table kerning(raw.fontTable("kern"));
    if (!kerning.Empty())
        ScanKern(kerning, glyphs, loose);
    if (definitions.Bad() || substitutions.Bad() || positions.Bad() || kerning.Bad())
        loose.bytes.fill(true);
    return loose;
}

TextWidthBound::TextWidthBound(const QFont& font) : font_(font) {
    advance_.fill(-1);
    loose_.bytes.fill(true);
    // Spacing and capitals the layout adds are not in the characters' advances: with them every
    // byte stays loose, and no text has a bound.
    if (font.letterSpacing() == 0 && font.wordSpacing() == 0 &&
        font.capitalization() == QFont::MixedCase)
        loose_ = LooseOf(font);
}

std::int64_t TextWidthBound::Advance(unsigned char b) {
    std::int64_t& advance = advance_[b];
    if (advance < 0) {
        // The character shaped on its own: as a font engine without subpixel positions rounds
        // each glyph's advance when it shapes.
        const qreal pixels = QFontMetricsF(font_).horizontalAdvance(QString(ByteChar(b)));
        advance = static_cast<std::int64_t>(std::llround(pixels * 64));
    }
    return advance;
}

int TextWidthBound::UpperBound(const char* text) {
    std::int64_t sum = 0;
    std::size_t previous = 0; // no byte before the first
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (loose_.bytes[*p] || loose_.pairs[previous << 8 | *p])
            return -1;
        previous = *p;
        sum += Advance(*p);
    }
    // As the metrics round the shaped width.
    return static_cast<int>((sum + 32) >> 6);
}

TextWidthBound& WidthBoundFor(const QFont& font) {
    // Never destroyed: its fonts would go after the application, among the statics at exit.
    static auto& bounds = *new std::vector<std::unique_ptr<TextWidthBound>>;
    for (const auto& bound : bounds)
        if (bound->Font() == font)
            return *bound;
    // A handful of fonts in a program's grids; an unusual run of them keeps the recent ones.
    if (bounds.size() >= 16)
        bounds.erase(bounds.begin());
    bounds.push_back(std::make_unique<TextWidthBound>(font));
    return *bounds.back();
}

} // namespace grid_text
