#include "views/gridbase/listing_layout.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <tuple>
#include <utility>
#include <vector>

namespace {

TEST(ListingLayout, PagesLinesAndSections) {
    // Line height 10, page bottom 100: lines at 40, 50, ... 100 (seven to a page).
    std::string seven;
    for (int i = 0; i < 7; ++i)
        seven += "line\r\n";
    struct Case {
        std::string text;
        int lineHeight, bottom, pages;
    } cases[] = {
        {"", 10, 100, 0},
        {seven, 10, 100, 1},
        {seven + "last", 10, 100, 2},
        // A section line takes two line heights.
        {"[Inputs]\r\n" + seven.substr(0, 6 * 6), 10, 100, 2},
        // A page shorter than the first line's place still takes one line a page.
        {"a\r\nb\r\nc", 10, 20, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutListing(c.text, c.lineHeight, c.bottom, 0, {}), c.pages) << c.text;

    std::vector<std::pair<std::string, int>> drawn;
    LayoutListing("[Inputs]\r\n;note\r\nInput01=Door\r\n", 10, 100, 1,
                  [&](const ListingLine& line) { drawn.emplace_back(line.text, line.y); });
    const std::vector<std::pair<std::string, int>> expected{
        {"Inputs", 40}, {" note", 60}, {"Input01=Door", 80}};
    EXPECT_EQ(drawn, expected);
}

// A line wider than the page goes on in rows below it, across a page end too; every byte is
// printed once. Rows of a section or comment line keep its font and its line height.
TEST(ListingLayout, LongLinesGoOnInFurtherRows) {
    const ListingFit six = [](std::string_view text, ListingLine::Style) {
        return std::min<std::size_t>(text.size(), 6);
    };
    using Row = std::tuple<std::string, int, ListingLine::Style>;
    std::vector<std::vector<Row>> pages;
    const std::string text = "ab\r\n0123456789ABCDEFGHIJ\r\n[Sequence 12]\r\n;a comment\r\n";
    // Line height 10, page bottom 80: rows at 40 ... 80, five to a page.
    const int count = LayoutListing(text, 10, 80, 0, {}, six);
    for (int page = 1; page <= count; ++page) {
        pages.emplace_back();
        LayoutListing(
            text, 10, 80, page,
            [&](const ListingLine& line) {
                pages.back().emplace_back(std::string(line.text), line.y, line.style);
            },
            six);
    }
    const auto B = ListingLine::Body, S = ListingLine::Section, C = ListingLine::Comment;
    const std::vector<std::vector<Row>> expected{
        {{"ab", 40, B}, {"012345", 50, B}, {"6789AB", 60, B}, {"CDEFGH", 70, B}, {"IJ", 80, B}},
        {{"Sequen", 40, S}, {"ce 12", 60, S}, {" a com", 80, C}},
        {{"ment", 40, C}},
    };
    EXPECT_EQ(pages, expected);
    EXPECT_EQ(LayoutListing(text, 10, 80, 0, {}), 1) << "unbroken: four lines on one page";
}

} // namespace
