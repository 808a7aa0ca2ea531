// What every printed listing does with its printer, whatever the program: print the pages the
// print dialog asked for, and write the texts of a page's header and footer rows.
#pragma once

#include <QString>
#include <array>
#include <functional>

class QFont;
class QPainter;
class QPrinter;

namespace platform::qt {

// The pages of a job of `lastPage` pages that `printer` was asked for: every page, or its page
// range cut to the job. None (`first > last`) when the range lies past the job.
struct PageSpan {
    int first = 1;
    int last = 0;
};
PageSpan PagesToPrint(const QPrinter& printer, int lastPage);

// Prints those pages, `drawPage(painter, page)` drawing each; nothing reaches the printer when
// there are none or the printer cannot start.
void PrintPages(QPrinter& printer, int lastPage,
                const std::function<void(QPainter&, int page)>& drawPage);

// A font of a listing's lines on the page: `face` at a cell `height` high (at least 1).
QFont ListingFont(const char* face, int height, int weight, bool underline);

// The three texts of a header or footer row: left, centre, right.
using PageBandRow = std::array<QString, 3>;

// Writes a row of a page's header or footer in `font`, its lines centred on `centreY`: the left
// text at the page's left edge, the right one ending 20 units before its right edge, the centre
// one centred on the page. None is printed over another: a centre text that would meet its
// neighbours moves into the room between them, and texts too long to share one line are broken
// into a second line (the rest shortened with an ellipsis).
void DrawPageBandRow(QPainter& dc, const QFont& font, int centreY, const PageBandRow& texts);

// The header row's texts, left to right, then the footer row's, each row in the middle of a band
// 19 mm high at the top or the bottom of the painter's page.
using PageBandTexts = std::array<QString, 6>;
void DrawPageBands(QPainter& dc, const QFont& font, const PageBandTexts& texts);

} // namespace platform::qt
