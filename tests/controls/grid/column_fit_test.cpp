// Fitting a column measures only the texts that may be its widest; the width it gives is the one
// of measuring every text, whatever the font kerns apart or joins.
#include "controls/grid/text_width_bound.h"
#include "grid_fixture.h"
#include "platform/cp1252.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace grid_test;

QString Shown(const std::string& text) {
    return QString::fromStdString(platform::Cp1252ToUtf8(text));
}

// Fonts of the grids (Arial, a font that kerns some pairs apart, a fixed-pitch one) and sizes.
std::vector<QFont> Fonts() {
    std::vector<QFont> fonts;
    for (const char* family : {"Arial", "Tahoma", "Courier"})
        for (int pixels : {11, 16, 24}) {
            QFont font(family);
            font.setPixelSize(pixels);
            fonts.push_back(font);
        }
    QFont bold("Arial");
    bold.setPixelSize(16);
    bold.setBold(true);
    fonts.push_back(bold);
    return fonts;
}

// Names numbered alike (their digits equally wide, some kerned), and runs of characters that
// fonts kern together, apart, join, or show from another font.
std::vector<std::vector<std::string>> Columns() {
    std::vector<std::vector<std::string>> columns;
    std::vector<std::string> names;
    for (int n = 1; n <= 255; ++n)
        names.push_back("Scene_" + std::to_string(n));
    columns.push_back(names);
    const std::string alphabet = "AVWaTo1_r\x92\xAB\xC6"
                                 "fi .,:'\"-JLY7\x80\x85\x96\x97\t";
    std::mt19937 random(57);
    for (int c = 0; c < 30; ++c) {
        std::vector<std::string> texts;
        const int length = 3 + c % 8;
        for (int r = 0; r < 25; ++r) {
            std::string text;
            for (int k = 0; k < length; ++k)
                text += alphabet[random() % alphabet.size()];
            texts.push_back(text);
        }
        columns.push_back(texts);
    }
    columns.push_back({"", "", ""});
    return columns;
}

TEST(ColumnFit, TheWidthIsTheWidestTextsAsDrawn) {
    const std::vector<std::vector<std::string>> columns = Columns();
    for (const QFont& font : Fonts()) {
        SCOPED_TRACE(font.toString().toStdString());
        RecordingGrid g;
        g.setFont(font);
        int rows = 0;
        for (const auto& texts : columns)
            rows = std::max(rows, int(texts.size()));
        ShowGrid(g, 2000, 400, int(columns.size()), rows);
        g.Info().defaultFont = &font; // the sheet's font, as the program's grids have one
        for (int c = 0; c < int(columns.size()); ++c)
            for (int r = 0; r < int(columns[std::size_t(c)].size()); ++r)
                g.WriteCellText(c, r, columns[std::size_t(c)][std::size_t(r)]);
        g.FitColumnWidths(0, int(columns.size()) - 1, 0, 0);
        for (int c = 0; c < int(columns.size()); ++c) {
            // Every text measured as the cell's type measures it.
            int widest = 3;
            for (int r = 0; r < rows; ++r) {
                CELCell cell;
                g.FetchCell(c, r, cell);
                widest = std::max(
                    widest, g.GetCellTypeByNumber(cell.GetCellType())->GetBestSize(cell).width());
            }
            // Which is each text as drawn in the font.
            const QFontMetrics metrics(font);
            for (const std::string& text : columns[std::size_t(c)])
                if (!text.empty() && text.find('\t') == std::string::npos)
                    ASSERT_LE(metrics.horizontalAdvance(Shown(text)) + 6, widest) << text;
            EXPECT_EQ(g.GetColumnWidth(c), widest + 2) << "column " << c;
        }
    }
}

// The sequence list of a large script: names numbered alike and their triggers. The fit shapes
// a few of its 510 texts, not each of them, and gives the width of the widest.
TEST(ColumnFit, ManyTextsAreNotEachShaped) {
    struct CountingType : CELCellType {
        QSize GetBestSize(CELCell& cell) override {
            ++shaped;
            return CELCellType::GetBestSize(cell);
        }
        int shaped = 0;
    } counting;
    QFont font("Arial");
    font.setPixelSize(16);
    RecordingGrid g;
    ShowGrid(g, 1200, 400, 2, 255);
    g.Info().defaultFont = &font;
    CELCell cell;
    cell.SetCellType(g.AddCellType(&counting));
    g.StoreColumnDefault(0, cell);
    g.StoreColumnDefault(1, cell);
    const QFontMetrics metrics(font);
    int widest[2] = {0, 0};
    for (int r = 0; r < 255; ++r) {
        const std::string name = "Scene_" + std::to_string(r + 1);
        const std::string trigger = "Start: Input" + std::to_string(r % 128 + 1) + " goes on";
        g.WriteCellText(0, r, name);
        g.WriteCellText(1, r, trigger);
        widest[0] = std::max(widest[0], metrics.horizontalAdvance(Shown(name)));
        widest[1] = std::max(widest[1], metrics.horizontalAdvance(Shown(trigger)));
    }
    g.FitColumnWidths(0, 1, 0, 0);
    EXPECT_EQ(g.GetColumnWidth(0), widest[0] + 6 + 2);
    EXPECT_EQ(g.GetColumnWidth(1), widest[1] + 6 + 2);
    EXPECT_LT(counting.shaped, 20);
}

// A pair of characters the bound takes as tight is drawn no wider than the two on their own: the
// pairs a font kerns apart (Tahoma's "AA", Arial's "r" and a closing quote) are among the loose.
TEST(ColumnFit, APairOfTightCharactersIsNeverDrawnWider) {
    // Printable ASCII and the cp1252 characters fonts kern most.
    std::vector<int> bytes = {0x80, 0x85, 0x91, 0x92, 0x93, 0x94, 0xAB, 0xBB, 0xC6, 0xE9};
    for (int b = 0x20; b < 0x7F; ++b)
        bytes.push_back(b);
    for (const QFont& font : Fonts()) {
        if (font.pixelSize() != 16)
            continue;
        SCOPED_TRACE(font.toString().toStdString());
        const grid_text::Loose loose = grid_text::LooseOf(font);
        const QFontMetricsF metrics(font);
        int tight = 0;
        for (int a = 0x20; a < 0x100; ++a)
            tight += !loose.bytes[std::size_t(a)];
        // Most characters are bounded: a fit need not shape their texts.
        EXPECT_GT(tight, 150);
        for (int a : bytes) {
            if (loose.bytes[std::size_t(a)])
                continue;
            const QString first = Shown(std::string(1, char(a)));
            for (int b : bytes) {
                if (loose.bytes[std::size_t(b)] || loose.pairs[std::size_t(a << 8 | b)])
                    continue;
                const QString second = Shown(std::string(1, char(b)));
                EXPECT_LE(metrics.horizontalAdvance(first + second),
                          metrics.horizontalAdvance(first) + metrics.horizontalAdvance(second))
                    << (first + second).toStdString();
            }
        }
    }
}

} // namespace
