/*
 * Lays listing text out on pages. The constructor runs Page once per page with no draw callback
 * and records where each page begins; DrawPage reruns Page from a stored start with the callback.
 * Lines are split on CR LF, and a line's first byte picks its style. A Start pairs a line offset
 * with the count of shown bytes that earlier rows took, so a line that the fit function breaks
 * continues on the next row or on the next page.
 */
#include "views/gridbase/listing_layout.h"

#include <algorithm>

namespace {

// An empty line prints as a blank body row; the check also keeps line[0] in range.
ListingLine::Style StyleOf(std::string_view line) {
    if (line.empty())
        return ListingLine::Body;
    return line[0] == ';'   ? ListingLine::Comment
           : line[0] == '[' ? ListingLine::Section
                            : ListingLine::Body;
}

} // namespace

ListingLayout::ListingLayout(std::string_view text, int lineHeight, int pageBottom, ListingFit fit)
    : text_(text), lineHeight_(lineHeight), pageBottom_(pageBottom), fit_(std::move(fit)) {
    // An empty text yields no starts, so Pages() is 0 and DrawPage draws nothing.
    Start at;
    while (at.line < text_.size()) {
        starts_.push_back(at);
        at = Page(at, nullptr);
    }
}

void ListingLayout::DrawPage(int page, const std::function<void(const ListingLine&)>& draw) const {
    if (page >= 1 && page <= Pages() && draw)
        Page(starts_[static_cast<std::size_t>(page - 1)], &draw);
}

ListingLayout::Start
ListingLayout::Page(Start at, const std::function<void(const ListingLine&)>* draw) const {
    // The first row sits four line heights down. With lineHeight 10 and pageBottom 100, body rows
    // land at 40, 50 … 100, which is seven rows, and y 110 ends the page.
    int y = 4 * lineHeight_;
    int taken = 0;
    std::string shown;
    // A page too short for any row still takes one, so the count comes to an end.
    while (at.line < text_.size() && (y <= pageBottom_ || taken == 0)) {
        std::size_t end = text_.find("\r\n", at.line);
        const std::size_t next = end == std::string_view::npos ? text_.size() : end + 2;
        if (end == std::string_view::npos)
            end = text_.size();
        const std::string_view raw = text_.substr(at.line, end - at.line);
        const ListingLine::Style style = StyleOf(raw);
        // Only a row that is drawn or may be broken needs the text it shows.
        std::string_view rest = raw;
        // Whenever a fit is set, the counting pass builds the shown text too, because shownDone
        // counts shown bytes and must match between counting and drawing. With no fit, shownDone
        // stays 0, so raw text is enough.
        if (style != ListingLine::Body && (draw || fit_)) {
            shown = ShownListingText(raw, style);
            rest = shown;
        }
        rest.remove_prefix(std::min(at.shownDone, rest.size()));
        std::size_t row = rest.size();
        if (fit_ && !rest.empty())
            row = std::clamp<std::size_t>(fit_(rest, style), 1, rest.size());
        if (draw) {
            ListingLine line;
            line.text = rest.substr(0, row);
            line.y = y;
            line.style = style;
            (*draw)(line);
        }
        y += style == ListingLine::Body ? lineHeight_ : 2 * lineHeight_;
        ++taken;
        if (row < rest.size()) {
            at.shownDone += row;
        } else {
            at.line = next;
            at.shownDone = 0;
        }
    }
    return at;
}

// The layout is rebuilt on each call, so every call repeats the counting pass over the whole text.
int LayoutListing(std::string_view text, int lineHeight, int pageBottom, int page,
                  const std::function<void(const ListingLine&)>& draw, ListingFit fit) {
    const ListingLayout layout(text, lineHeight, pageBottom, std::move(fit));
    layout.DrawPage(page, draw);
    return layout.Pages();
}

// Every '[' and ']' is removed wherever it appears, not only at the ends. "[Main]" becomes "Main",
// and ";[x]" becomes " x", where the blank keeps the comment's first column.
std::string ShownListingText(std::string_view line, ListingLine::Style style) {
    std::string shown;
    if (style == ListingLine::Body)
        return std::string(line);
    for (char c : line)
        if (c != '[' && c != ']')
            shown += c;
    if (style == ListingLine::Comment && !shown.empty() && shown[0] == ';')
        shown[0] = ' ';
    return shown;
}
