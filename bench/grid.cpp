// The grid on a 10,000 x 9 sheet: a full-screen paint, a page scroll with its repaint, a find
// that misses over the whole sheet and sorting the rows by text or numeric keys.
#include "bench/qt_app.h"
#include "controls/grid/cel_ctrl.h"
#include "controls/grid/cel_mem.h"
#include "controls/grid/cel_parts.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 9;

QApplication& App() {
    return bench_support::QtApp();
}

// Column -1 holds the row headers and row -1 the column headers, so this writes 9 headers, 10,000
// row numbers and 90,000 cells such as "Cell 0/0", 100,009 writes in all.
void Fill(CELCtrl& grid) {
    grid.SetColumnCount(kColumns, false);
    grid.SetRowCount(kRows, false);
    for (int c = 0; c < kColumns; ++c)
        grid.WriteCellText(c, -1, "Column " + std::to_string(c + 1));
    for (int r = 0; r < kRows; ++r) {
        grid.WriteCellText(-1, r, std::to_string(r + 1));
        for (int c = 0; c < kColumns; ++c)
            grid.WriteCellText(c, r, "Cell " + std::to_string(r) + "/" + std::to_string(c));
    }
}

// A full-screen grid: columns wide enough to fill 1920 pixels.
std::unique_ptr<CELCtrl> ScreenGrid() {
    // The QApplication must exist before the first widget is constructed.
    App();
    auto grid = std::make_unique<CELCtrl>();
    // The widget is never shown, but render() still paints it into an image.
    grid->setAttribute(Qt::WA_DontShowOnScreen);
    grid->CreateInParent(0, QRect(0, 0, 1920, 1080), nullptr, 1);
    Fill(*grid);
    for (int c = 0; c < kColumns; ++c)
        grid->ResizeColumn(c, 205);
    grid->LockColumns(1);
    grid->RelayoutChildren();
    return grid;
}

void BM_GridFullScreenPaint(benchmark::State& state) {
    auto grid = ScreenGrid();
    QImage image(1920, 1080, QImage::Format_RGB32);
    for (auto _ : state) {
        grid->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_GridFullScreenPaint)->Unit(benchmark::kMillisecond);

void BM_GridPageScrollAndRepaint(benchmark::State& state) {
    auto grid = ScreenGrid();
    QImage image(1920, 1080, QImage::Format_RGB32);
    // A first render outside the loop keeps the initial paint out of the timing.
    grid->render(&image);
    for (auto _ : state) {
        // Once the last top row is reached, the grid goes back to the top, so each timed scroll
        // still moves by three rows.
        if (grid->GetTopRow() >= grid->Info().lastTopRow)
            grid->SetTopRow(0);
        grid->ScrollRowsBy(3);
        grid->render(&image);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_GridPageScrollAndRepaint)->Unit(benchmark::kMillisecond);

void BM_CELMemFindMissing(benchmark::State& state) {
    App();
    CELCtrl grid;
    Fill(grid);
    for (auto _ : state) {
        int column = 0, row = 0;
        // None of the texts Fill writes contains "no such text", so each call searches the whole
        // sheet without a match.
        const int answer = grid.GetDataSource()->FindFirst("no such text", column, row, 8 | 2 | 1);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_CELMemFindMissing)->Unit(benchmark::kMillisecond);

// Sorting the rows by one key column in random order: text keys (state 0) or numbers (1).
void BM_GridSortRows(benchmark::State& state) {
    App();
    CELCtrl grid;
    grid.SetColumnCount(kColumns, false);
    grid.SetRowCount(kRows, false);
    // A fixed seed gives the same key sequence on every run; it advances, so each iteration gets
    // fresh keys.
    std::mt19937 rng(2026);
    for (auto _ : state) {
        // The keys are rewritten untimed each iteration, because the previous sort left column 2
        // in order.
        state.PauseTiming();
        for (int r = 0; r < kRows; ++r) {
            CELCell cell;
            if (state.range(0) == 0)
                cell.SetText("Name " + std::to_string(rng() % 100000));
            else
                cell.SetNumber(static_cast<double>(rng() % 100000));
            grid.StoreCell(2, r, cell);
            grid.WriteCellText(0, r, std::to_string(r));
        }
        state.ResumeTiming();
        grid.SortRowsByColumn(2, 0);
    }
}
// Arg 0 runs the sort with text keys and Arg 1 with numeric keys.
BENCHMARK(BM_GridSortRows)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
