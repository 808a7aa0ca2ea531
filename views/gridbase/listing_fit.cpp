#include "views/gridbase/listing_fit.h"

#include "platform/qt/qt_ui_services.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <array>
#include <memory>

ListingFit ListingFitFor(const QPaintDevice& device, int width, const QFont& body,
                         const QFont& section, const QFont& comment) {
    struct Measure {
        QFontMetricsF metrics;
        qreal widest; // no row of fewer characters than width / widest is measured
    };
    const auto measure = [&device](const QFont& font) {
        QFontMetricsF metrics(font, &device);
        const qreal widest = metrics.maxWidth();
        return Measure{metrics, widest};
    };
    // By style: body, section, comment.
    auto fonts = std::make_shared<const std::array<Measure, 3>>(
        std::array<Measure, 3>{measure(body), measure(section), measure(comment)});
    const qreal limit = width;
    return [fonts, limit](std::string_view text, ListingLine::Style style) -> std::size_t {
        const Measure& m = (*fonts)[static_cast<std::size_t>(style)];
        if (m.widest > 0 && static_cast<qreal>(text.size()) * m.widest <= limit)
            return text.size();
        const std::string bytes(text);
        // One character a byte (the files' code page).
        const QString shown = platform::qt::ToQString(bytes);
        const auto fits = [&](std::size_t n) {
            const QString part = shown.size() == static_cast<qsizetype>(bytes.size())
                                     ? shown.left(static_cast<qsizetype>(n))
                                     : platform::qt::ToQString(bytes.substr(0, n));
            return m.metrics.horizontalAdvance(part) <= limit;
        };
        if (text.size() <= 1 || fits(text.size()))
            return text.size();
        // The longest start that fits; one character at least, however narrow the page.
        std::size_t low = 1, high = text.size() - 1, longest = 1;
        while (low <= high) {
            const std::size_t mid = low + (high - low) / 2;
            if (fits(mid)) {
                longest = mid;
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        // A word goes whole to the next row; the blank before it ends this one.
        if (text[longest] == ' ')
            return longest + 1;
        const std::size_t blank = text.substr(0, longest).find_last_of(' ');
        if (blank != std::string_view::npos &&
            text.substr(0, blank).find_first_not_of(' ') != std::string_view::npos)
            return blank + 1;
        return longest;
    };
}
