#include "platform/qt/print_pages.h"

#include "platform/qt/fonts.h"
#include "platform/qt/gdi.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QStringList>
#include <algorithm>

namespace platform::qt {

PageSpan PagesToPrint(const QPrinter& printer, int lastPage) {
    PageSpan span{1, lastPage};
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        span.first = std::max(1, printer.fromPage());
        span.last = std::min(lastPage, printer.toPage() > 0 ? printer.toPage() : lastPage);
    }
    return span;
}

void PrintPages(QPrinter& printer, int lastPage,
                const std::function<void(QPainter&, int page)>& drawPage) {
    if (lastPage <= 0)
        return;
    const PageSpan span = PagesToPrint(printer, lastPage);
    QPainter painter;
    if (span.first > span.last || !painter.begin(&printer))
        return;
    for (int page = span.first; page <= span.last; ++page) {
        if (page > span.first)
            printer.newPage();
        drawPage(painter, page);
    }
    painter.end();
}

QFont ListingFont(const char* face, int height, int weight, bool underline) {
    LogFont logFont;
    logFont.faceName = QString::fromLatin1(face);
    logFont.height = std::max(1, height);
    logFont.weight = weight;
    logFont.underline = underline;
    return FontFromLogFont(logFont);
}

namespace {

// A band row's text may take two lines; more would reach into the page's body.
constexpr int kBandLines = 2;

// `text` broken at blanks into lines at most `width` wide (a word wider than that at any
// character), at most `maxLines` of them: the last one ends in an ellipsis when text is left.
QStringList WrapToWidth(const QFontMetrics& metrics, const QString& text, int width, int maxLines) {
    QStringList lines;
    QString rest = text.trimmed();
    while (!rest.isEmpty()) {
        if (metrics.horizontalAdvance(rest) <= width) {
            lines << rest;
            break;
        }
        if (lines.size() == maxLines - 1) {
            lines << metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        // The longest head that fits, then back to the last blank in it.
        qsizetype fits = 1;
        while (fits < rest.size() && metrics.horizontalAdvance(rest.left(fits + 1)) <= width)
            ++fits;
        const qsizetype blank = rest.lastIndexOf(u' ', fits);
        const qsizetype cut = blank > 0 ? blank : fits;
        lines << rest.left(cut).trimmed();
        rest = rest.mid(cut).trimmed();
    }
    return lines;
}

} // namespace

void DrawPageBandRow(QPainter& dc, const QFont& font, int centreY, const PageBandRow& texts) {
    QPaintDevice* device = dc.device();
    if (!device)
        return;
    dc.save();
    dc.setFont(font);
    const QFontMetrics metrics = dc.fontMetrics();
    const int pageWidth = device->width();
    const int gap = 2 * metrics.averageCharWidth();
    int natural[3];
    for (int i = 0; i < 3; ++i)
        natural[i] = TextExtent(metrics, texts[std::size_t(i)].trimmed()).width();

    // The right text keeps its place (and at most half the page); the left and centre ones share
    // what lies before it.
    int widths[3] = {natural[0], natural[1], std::min(natural[2], pageWidth / 2)};
    const int rightX = pageWidth - widths[2] - 20;
    const int room = std::max(1, (natural[2] > 0 ? rightX - gap : pageWidth - 20));
    const int between = natural[0] > 0 && natural[1] > 0 ? gap : 0;
    if (natural[0] + between + natural[1] > room) {
        const int share = std::max(1, room - between);
        if (natural[1] <= share / 2)
            widths[0] = share - natural[1];
        else if (natural[0] <= share / 2)
            widths[1] = share - natural[0];
        else
            widths[0] = widths[1] = share / 2;
    }

    QStringList lines[3];
    int used[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        lines[i] = WrapToWidth(metrics, texts[std::size_t(i)], std::max(1, widths[i]), kBandLines);
        for (const QString& line : lines[i])
            used[i] = std::max(used[i], TextExtent(metrics, line).width());
    }
    // The centre text as near the page's middle as its neighbours leave it.
    const int leftEnd = used[0] > 0 ? used[0] + gap : 0;
    const int centreEnd = used[2] > 0 ? rightX - gap : pageWidth - 20;
    const int centreX =
        std::max(leftEnd, std::min(pageWidth / 2 - used[1] / 2, centreEnd - used[1]));

    const int lineHeight = metrics.ascent() + metrics.descent();
    for (int i = 0; i < 3; ++i) {
        const qsizetype count = lines[i].size();
        int y = centreY - static_cast<int>(count) * lineHeight / 2;
        for (const QString& line : lines[i]) {
            const int width = TextExtent(metrics, line).width();
            const int x = i == 0   ? 0
                          : i == 1 ? centreX + (used[1] - width) / 2
                                   : rightX + widths[2] - width;
            DrawTextTop(dc, x, y, line, 0x000000);
            y += lineHeight;
        }
    }
    dc.restore();
}

void DrawPageBands(QPainter& dc, const QFont& font, const PageBandTexts& texts) {
    QPaintDevice* device = dc.device();
    if (!device)
        return;
    const int height = device->height();
    const int band = 19 * (height / std::max(1, device->heightMM()));
    DrawPageBandRow(dc, font, band / 2, {texts[0], texts[1], texts[2]});
    DrawPageBandRow(dc, font, height - band / 2, {texts[3], texts[4], texts[5]});
}

} // namespace platform::qt
