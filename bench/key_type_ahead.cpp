// The cost of the key type-ahead per key: keys typed into a line through the window system's
// interface, delivered with the routing installed and without it, with other windows open
// beside the line (the cost must not grow with them). Each key is a press and a release, as
// typed; the line's own work is in both.
#include "platform/qt/key_type_ahead.h"
#include "bench/qt_app.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QWindow>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <qpa/qwindowsysteminterface.h>
#include <vector>

namespace {

QApplication& App() {
    return bench_support::QtApp();
}

constexpr int kKeys = 1000;

// state.range(0): 1 with the routing, 0 without; state.range(1): other windows open, each a
// modeless window with an owner, as an editor's windows are.
void BM_TypedKeys(benchmark::State& state) {
    App();
    const auto routing = state.range(0) ? std::make_unique<platform::qt::KeyTypeAhead>() : nullptr;
    QWidget owner;
    owner.show();
    std::vector<std::unique_ptr<QDialog>> others;
    for (int i = 0; i < state.range(1); ++i) {
        others.push_back(std::make_unique<QDialog>(&owner));
        others.back()->show();
    }
    QLineEdit line;
    line.setMaxLength(64);
    line.show();
    line.activateWindow();
    QApplication::processEvents();
    QWindow* window = line.windowHandle();
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    for (auto _ : state) {
        for (int i = 0; i < kKeys; ++i) {
            const bool erase = (i % 8) == 7; // keeps the line short
            const Qt::Key key = erase ? Qt::Key_Backspace : Qt::Key_A;
            const QString text = erase ? QString() : QStringLiteral("a");
            QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyPress, key,
                                                          Qt::NoModifier, text);
            QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyRelease, key,
                                                          Qt::NoModifier, text);
        }
        QApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
    state.counters["per_key"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kKeys),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TypedKeys)
    ->ArgsProduct({{0, 1}, {0, 10, 100}})
    ->ArgNames({"routing", "windows"})
    ->Unit(benchmark::kMillisecond);

} // namespace
