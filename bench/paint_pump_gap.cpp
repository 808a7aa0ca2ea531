// How long the windows go without a turn of the event loop while a serial download runs on the
// user-interface thread: a 16 KB image to the controller emulator at 9600 baud, with the
// download's default packets and pacing. Each paint pump stands for one turn; the counter is
// the longest gap between two of them (the target is under 100 ms).
// And how long a real window goes without a paint while a download waits on a unit that never
// answers, through both of its time-outs: the target is no freeze over 50 ms, the paint pump's
// period. The test of a silent unit only checks that the window paints all along the wait.
#include "link/script_transfer.h"
#include "platform/qt/qt_ui_services.h"

#include "tests/link/link_fixtures.h"
#include "tests/support/paint_ticker.h"
#include "tests/support/scripted_ui.h"

#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

QApplication& App() {
    static int argc = 1;
    static char name[] = "bench_paint_pump_gap";
    static char* argv[] = {name, nullptr};
    // Never destroyed: destroyed among the statics at exit, its clean-up routines reach into
    // objects already gone.
    static QApplication* const app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Records when each paint pump came.
class GapUi : public testing_support::ScriptedUi {
public:
    void PumpPaint() override {
        const Clock::time_point now = Clock::now();
        if (last != Clock::time_point{})
            longest = std::max(longest, now - last);
        last = now;
        ++turns;
    }
    Clock::time_point last{};
    Clock::duration longest{};
    int turns = 0;
};

void BM_LongestGapBetweenPaintsDuringADownload(benchmark::State& state) {
    constexpr std::size_t kPayload = 16 * 1024;
    for (auto _ : state) {
        GapUi ui;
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
        ui.last = Clock::now();
        const bool downloaded = showlink::DownloadCompiledScript(script, app);
        // The gap up to the end of the download counts too.
        ui.PumpPaint();
        if (!downloaded || port.emulator.StoredImage().size() != kPayload) {
            state.SkipWithError("the download failed");
            return;
        }
        state.counters["longest gap ms"] =
            std::chrono::duration<double, std::milli>(ui.longest).count();
        state.counters["turns"] = ui.turns;
    }
}
BENCHMARK(BM_LongestGapBetweenPaintsDuringADownload)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

using Ticker = testsupport::PaintTicker;

void BM_LongestGapBetweenPaintsWhileASilentUnitTimesOut(benchmark::State& state) {
    App();
    for (auto _ : state) {
        platform::qt::QtUiServices ui;
        platform::UiServices* previous = platform::SetUi(&ui);
        Ticker window;
        window.resize(200, 100);
        window.show();
        // Shown and painted once before the wait starts.
        const auto shown = Clock::now() + std::chrono::seconds(5);
        while (window.paints.empty() && Clock::now() < shown)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

        testing_support::EmulatorOptions silent;
        silent.silent = true;
        link_tests::EmulatedPort port(silent);
        if (!port.started || window.paints.empty()) {
            platform::SetUi(previous);
            state.SkipWithError("the emulator or the window did not start");
            return;
        }
        link_tests::MemoryApplication app;
        app.settings.serialTimeout = 1000;
        app.settings.serialDelay = 0;
        link_tests::FakeScript script;
        script.firmware = 9.0;

        window.paints.clear();
        const auto start = Clock::now();
        const bool downloaded = showlink::DownloadCompiledScript(script, app);
        const auto end = Clock::now();
        platform::SetUi(previous);
        if (downloaded) {
            state.SkipWithError("the silent unit took the download");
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
        state.counters["longest gap ms"] =
            std::chrono::duration<double, std::milli>(longest).count();
        state.counters["paints"] = double(window.paints.size());
        state.counters["wait ms"] = std::chrono::duration<double, std::milli>(end - start).count();
        // The busy pointer goes when the event loop turns again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    }
}
BENCHMARK(BM_LongestGapBetweenPaintsWhileASilentUnitTimesOut)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace
