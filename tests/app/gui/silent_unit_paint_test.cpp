// A silent unit never freezes the window: while a download waits for replies that never come,
// time-outs and resends included, the window keeps painting through the window's own paint
// pump, all along the wait, and shows the busy cursor until the download is over. On a quiet
// machine the window never goes a paint pump's period (50 ms) without a paint, as the paint
// pump's benchmark measures (bench/paint_pump_gap.cpp); here a loaded machine gets half a
// period more.
#include "link/script_transfer.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "tests/link/link_fixtures.h"
#include "tests/support/paint_ticker.h"
#include "tests/support/qt_test_app.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <gtest/gtest.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

using Ticker = testsupport::PaintTicker;

struct SilentUnit : ::testing::Test, testsupport::QtAppFirst {};

TEST_F(SilentUnit, TheWindowPaintsThroughEveryTimeOut) {
    platform::qt::QtUiServices ui;
    platform::UiServices* previous = platform::SetUi(&ui);
    Ticker window;
    window.resize(200, 100);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    testing_support::EmulatorOptions silent;
    silent.silent = true;
    link_tests::EmulatedPort port(silent);
    ASSERT_TRUE(port.started);
    link_tests::MemoryApplication app;
    constexpr std::chrono::milliseconds kTimeout{1000};
    app.settings.serialTimeout = static_cast<int>(kTimeout.count());
    app.settings.serialDelay = 0;
    link_tests::FakeScript script;
    script.firmware = 9.0;

    window.paints.clear();
    window.busyPaints = 0;
    const auto start = Clock::now();
    EXPECT_FALSE(showlink::DownloadCompiledScript(script, app));
    const auto end = Clock::now();
    platform::SetUi(previous);

    const auto texts = script.Texts();
    EXPECT_EQ(
        std::count(texts.begin(), texts.end(),
                   "Error: Timed out receiving response (COM1: " + port.emulator.SlavePath() + ")"),
        2);
    ASSERT_GE(end - start, std::chrono::milliseconds(1500));
    ASSERT_FALSE(window.paints.empty());
    auto previousPaint = start;
    auto longest = Clock::duration::zero();
    for (const auto& paint : window.paints) {
        longest = std::max(longest, paint - previousPaint);
        previousPaint = paint;
    }
    longest = std::max(longest, end - previousPaint);
    // The wait pumps on each of its 20 ms read slices and before a resend, and each pump paints
    // what the window asked for in it: about 30 ms at the most on a quiet machine.
    EXPECT_LT(longest, platform::kPaintPumpPeriod * 3 / 2)
        << std::chrono::duration_cast<std::chrono::milliseconds>(longest).count() << " ms";
    // Paints all along the wait, not one now and then: at least one for each quarter of a
    // second, on average, which even a loaded machine keeps many times over.
    EXPECT_GE(window.paints.size(), std::size_t((end - start) / std::chrono::milliseconds(250)))
        << window.paints.size() << " paints in "
        << std::chrono::duration_cast<std::chrono::milliseconds>(end - start).count() << " ms";
    EXPECT_EQ(window.busyPaints, int(window.paints.size())) << "busy through the whole wait";
    // Back in the event loop, the ordinary pointer returns.
    QTest::qWait(300);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
