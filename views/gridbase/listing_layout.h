// The paginator of the printed listings (Velmora's script listing, Pactwright's protocol
// listing): CR LF lines laid out on pages, section and comment lines in their own fonts, a line
// wider than the page broken into rows, so nothing printed is lost at the right edge.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// One row of the listing as a page shows it.
struct ListingLine {
    std::string_view text; // what the row prints: a section line without its brackets, a
                           // comment with a blank for its ';', the part of a broken line
    int y = 0;
    enum Style { Body, Section, Comment } style = Body;
};

// How many bytes of `text` fit the page's width in the font of `style`: all of it, or where a
// row ends, at least one. Empty: rows are never broken.
using ListingFit = std::function<std::size_t(std::string_view text, ListingLine::Style style)>;

// The listing text laid out once on pages of line height `lineHeight` and page bottom
// `pageBottom` (device units). A body row takes one line height, a row of a section or comment
// line two. Every page takes at least one row, so the count ends on any device. The text must
// outlive the layout.
class ListingLayout {
public:
    ListingLayout(std::string_view text, int lineHeight, int pageBottom, ListingFit fit = {});
    int Pages() const { return static_cast<int>(starts_.size()); }
    // Gives `draw` each row of page `page` (1-based; nothing for a page not in the listing).
    void DrawPage(int page, const std::function<void(const ListingLine&)>& draw) const;

private:
    // Where a page begins: the line's first byte in the text, and how much of its shown text
    // earlier pages printed.
    struct Start {
        std::size_t line = 0;
        std::size_t shownDone = 0;
    };
    // Lays out one page from `at`; answers where the next begins. `draw` may be empty.
    Start Page(Start at, const std::function<void(const ListingLine&)>* draw) const;

    std::string_view text_;
    int lineHeight_;
    int pageBottom_;
    ListingFit fit_;
    std::vector<Start> starts_;
};

// The page count, and `draw` given each row of page `page` (none when page is 0).
int LayoutListing(std::string_view text, int lineHeight, int pageBottom, int page,
                  const std::function<void(const ListingLine&)>& draw, ListingFit fit = {});
// What a line shows: a section or comment line loses its brackets, a comment its ';'.
std::string ShownListingText(std::string_view line, ListingLine::Style style);
