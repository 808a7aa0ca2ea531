// A text of 2 MB pasted into a cell's editor, and the Return that ends the edit: the two waits a
// user has between the paste and the next key. One iteration each: before a cell took at most
// what it holds, each took seconds.
#include "bench/qt_app.h"
#include "controls/grid/cel_ctrl.h"
#include "controls/grid/cel_parts.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

QApplication& App() {
    return bench_support::QtApp();
}

// A window-sized grid of short texts, shown, as a table's is.
std::unique_ptr<CELCtrl> ShownGrid() {
    App();
    auto grid = std::make_unique<CELCtrl>();
    grid->CreateInParent(0, QRect(0, 0, 1000, 700), nullptr, 1);
    grid->SetColumnCount(6, false);
    grid->SetRowCount(40, false);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 6; ++c)
            grid->WriteCellText(c, r, "Cell " + std::to_string(r) + "/" + std::to_string(c));
    for (int c = 0; c < 6; ++c)
        grid->ResizeColumn(c, 150);
    grid->RelayoutChildren();
    grid->show();
    QApplication::processEvents();
    return grid;
}

// 2 MB of words on the clipboard, as a user copies them from a long document.
void Hold2MBOfText() {
    static const QString text = [] {
        const char* const words[] = {"pump ", "jets ", "fountain ", "a ", "lobby "};
        QString all;
        all.reserve(2 * 1024 * 1024);
        for (int i = 0; all.size() < 2 * 1024 * 1024; ++i)
            all += QLatin1String(words[i % 5]);
        all.truncate(2 * 1024 * 1024);
        return all;
    }();
    QApplication::clipboard()->setText(text);
}

CELEdit* OpenEditor(CELCtrl& grid) {
    grid.StartEdit(2, 3, 0);
    QApplication::processEvents();
    return grid.Editor();
}

void Return(CELEdit& editor) {
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&editor, &enter);
    QApplication::processEvents(); // the queued end of the edit and the repaint
}

// Ctrl+V's paste into an open editor and the events it queues.
void BM_CellEditorPaste2MB(benchmark::State& state) {
    auto grid = ShownGrid();
    Hold2MBOfText();
    for (auto _ : state) {
        state.PauseTiming();
        CELEdit* editor = OpenEditor(*grid);
        state.ResumeTiming();
        editor->paste();
        QApplication::processEvents();
        state.PauseTiming();
        Return(*editor);
        grid->WriteCellText(2, 3, "Cell");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CellEditorPaste2MB)->Unit(benchmark::kMillisecond)->Iterations(1);

// The Return after that paste: the edit ends and the cell shows what it keeps.
void BM_CellEditorReturnAfter2MBPaste(benchmark::State& state) {
    auto grid = ShownGrid();
    Hold2MBOfText();
    for (auto _ : state) {
        state.PauseTiming();
        CELEdit* editor = OpenEditor(*grid);
        editor->paste();
        QApplication::processEvents();
        state.ResumeTiming();
        Return(*editor);
        state.PauseTiming();
        grid->WriteCellText(2, 3, "Cell");
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CellEditorReturnAfter2MBPaste)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
