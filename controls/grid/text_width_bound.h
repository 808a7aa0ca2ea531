// A cheap upper bound of the width a cell's text is drawn at, so that fitting a column measures
// (shapes) only the texts that may be its widest. Shaped, a text is as wide as the sum of its
// characters' advances, narrowed by the font's kerning, unless the font may move a pair of its
// glyphs apart or put other glyphs in their place: the characters where it may are found once
// per font from its layout tables, and a text holding one of them has no bound.
#pragma once

#include <QFont>
#include <array>
#include <bitset>
#include <cstdint>

namespace grid_text {

// Where a font may draw cp1252 text wider than its characters' advances.
struct Loose {
    // Bytes whose glyph a layout table may replace, move, or that another font draws: every byte
    // when the tables cannot be read or are of a kind the shaper treats otherwise.
    std::array<bool, 256> bytes{};
    // A byte (high) followed by another (low) that the font may move apart.
    std::bitset<256 * 256> pairs;
};

// Read from the font's layout tables (GDEF, GSUB, GPOS, kern) for the features applied by default.
Loose LooseOf(const QFont& font);

class TextWidthBound {
public:
    explicit TextWidthBound(const QFont& font);

    // At least QFontMetrics(font).horizontalAdvance of the cp1252 `text` (as the grid shows it);
    // -1 when the font may draw it wider than the sum of its characters' advances.
    int UpperBound(const char* text);

    const QFont& Font() const { return font_; }

private:
    // The advance of byte `b` (a bounded one), as pixels times 64.
    std::int64_t Advance(unsigned char b);

    QFont font_;
    Loose loose_;
    std::array<std::int64_t, 256> advance_{}; // -1: not yet measured
};

// The bound of `font`, kept for the fonts the program fits columns with.
TextWidthBound& WidthBoundFor(const QFont& font);

} // namespace grid_text
