// How long a window goes without a paint while a serial download runs on the user-interface
// thread, through the program's own paint pump: a 16 KB image to the controller emulator at
// 9600 baud with the download's default packets and pacing, and a download that waits on a
// unit that never answers, through both of its time-outs. The window asks for a paint every
// 5 ms; the counter is the longest gap between two of its paints, from the download's start to
// its end. The target is no gap over 50 ms, the paint pump's period. The test of a silent unit
// only checks that the window paints all along the wait.
#include "bench/qt_app.h"
#include "link/script_transfer.h"
#include "platform/qt/qt_ui_services.h"

#include "tests/link/link_fixtures.h"
#include "tests/support/paint_ticker.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

using Clock = std::chrono::steady_clock;
using Ticker = testsupport::PaintTicker;

QApplication& App() {
    return bench_support::QtApp();
}

// Shows a ticking window, runs `download` with the program's paint pump installed and sets the
// counters from the window's paints. `download` answers whether it ended as expected.
void MeasurePaints(benchmark::State& state, const std::function<bool()>& download) {
    platform::qt::QtUiServices ui;
    platform::UiServices* previous = platform::SetUi(&ui);
    Ticker window;
    window.resize(200, 100);
    window.show();
    // Shown and painted once before the download starts.
    const auto shown = Clock::now() + std::chrono::seconds(5);
    while (window.paints.empty() && Clock::now() < shown)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (window.paints.empty()) {
        platform::SetUi(previous);
        state.SkipWithError("the window did not paint");
        return;
    }
    window.paints.clear();
    const auto start = Clock::now();
    const bool expected = download();
    const auto end = Clock::now();
    platform::SetUi(previous);
    if (!expected) {
        state.SkipWithError("the download did not end as expected");
        return;
    }
    // The gaps before the first paint and after the last count too.
    auto last = start;
    Clock::duration longest{};
    for (const auto& paint : window.paints) {
        longest = std::max(longest, paint - last);
        last = paint;
    }
    longest = std::max(longest, end - last);
    state.counters["longest gap ms"] = std::chrono::duration<double, std::milli>(longest).count();
    state.counters["paints"] = double(window.paints.size());
    state.counters["wait ms"] = std::chrono::duration<double, std::milli>(end - start).count();
    // The busy pointer goes when the event loop turns again.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
}

void BM_LongestGapBetweenPaintsDuringADownload(benchmark::State& state) {
    App();
    constexpr std::size_t kPayload = 16 * 1024;
    for (auto _ : state) {
        link_tests::MemoryApplication app;
        app.settings.noArchiveOffer = true;
        testing_support::EmulatorOptions options;
        options.baud = 9600;
        link_tests::EmulatedPort port(options);
        if (!port.started) {
            state.SkipWithError("the emulator did not start");
            return;
        }
        link_tests::FakeScript script(kPayload);
        MeasurePaints(state, [&] {
            return showlink::DownloadCompiledScript(script, app) &&
                   port.emulator.StoredImage().size() == kPayload;
        });
    }
}
BENCHMARK(BM_LongestGapBetweenPaintsDuringADownload)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void BM_LongestGapBetweenPaintsWhileASilentUnitTimesOut(benchmark::State& state) {
    App();
    for (auto _ : state) {
        testing_support::EmulatorOptions silent;
        silent.silent = true;
        link_tests::EmulatedPort port(silent);
        if (!port.started) {
            state.SkipWithError("the emulator did not start");
            return;
        }
        link_tests::MemoryApplication app;
        app.settings.serialTimeout = 1000;
        app.settings.serialDelay = 0;
        link_tests::FakeScript script;
        script.firmware = 9.0;
        MeasurePaints(state, [&] { return !showlink::DownloadCompiledScript(script, app); });
    }
}
BENCHMARK(BM_LongestGapBetweenPaintsWhileASilentUnitTimesOut)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
