// Command bars: a 30-item menu opened (layout and first paint), a main window's File menu with
// ten recent files whose paths are too long for it opened the same way, and 40 toolbar controls
// laid out with wrapping.
#include "bench/qt_app.h"
#include "controls/commandbars/aux_data.h"
#include "controls/commandbars/command_bar.h"
#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/control_popup.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/frame.h"
#include "controls/commandbars/menu_bar.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/popup_bar.h"
#include "controls/commandbars/resources.h"
#include "controls/commandbars/tool_bar.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>

namespace {

QApplication& App() {
    // The toolkit and its theme once, on the application kept to the end.
    static QApplication& app = []() -> QApplication& {
        QApplication& a = bench_support::QtApp();
        GVPToolkitInit();
        CGVPPaintManager::SelectTheme(2);
        return a;
    }();
    return app;
}

// Each iteration opens `popup` at `at` and paints it whole; closing it again is not timed.
void OpenAndPaint(benchmark::State& state, CGVPPopupBar& popup, QPoint at) {
    for (auto _ : state) {
        popup.Popup(at, nullptr);
        QImage image(popup.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter dc(&image);
            popup.DrawCommandBar(dc);
        }
        benchmark::DoNotOptimize(image.bits());
        state.PauseTiming();
        popup.SetTrackingMode(0, true, false);
        state.ResumeTiming();
    }
}

void BM_OpenThirtyItemMenu(benchmark::State& state) {
    App();
    GVPMenu menu;
    for (int i = 0; i < 30; ++i) {
        if (i % 7 == 6)
            menu.Separator();
        menu.Item(QString("Menu item &%1\tCtrl+%1").arg(i), unsigned(1000 + i));
    }
    auto* popup = new CGVPPopupBar;
    popup->LoadMenu(&menu);
    OpenAndPaint(state, *popup, QPoint(100, 100));
    popup->InternalRelease();
}
BENCHMARK(BM_OpenThirtyItemMenu)->Unit(benchmark::kMillisecond);

// The File menu of a main window (its bars' recent files, as both programs list them) with ten
// files of one deep folder, each path wider than the screen: every open lists them anew and
// paints each one shortened to the menu's width.
void BM_OpenFileMenuWithTenLongRecentPaths(benchmark::State& state) {
    App();
    auto menu = std::make_shared<GVPMenu>();
    GVPMenu& file = menu->Popup("&File");
    file.Item("&New\tCtrl+N", 101).Item("&Open...\tCtrl+O", 102).Item("&Save\tCtrl+S", 103);
    file.Separator().Item("Recent File", 57616).Separator().Item("E&xit", 104);
    CGVPResources::Instance().SetMenu(901, menu);
    QStringList paths;
    const QString folder = "/home/stage/Shows/Lobby fountain 2026/The winter season of the "
                           "company, with the cues and triggers of every night kept together in "
                           "one folder for the crew and the designers/";
    for (int i = 0; i < 10; ++i)
        paths << folder + QString("Winter sea show, night %1 & R&D.ksf").arg(i + 1);
    auto* frame = new CGVPMDIFrameWnd;
    frame->resize(640, 480);
    if (!frame->SetUpCommandBars()) {
        state.SkipWithError("no command bars");
        delete frame;
        return;
    }
    CGVPCommandBars* bars = frame->GetCommandBars();
    CGVPMenuBar* menuBar = bars->CreateMenuBar("Menu Bar", 901);
    bars->SetRecentFiles({[paths] { return paths; }});
    frame->show();
    frame->RecalcLayout();
    auto* title = menuBar ? dynamic_cast<CGVPControlPopup*>(menuBar->GetControl(0)) : nullptr;
    auto* popup = title ? dynamic_cast<CGVPPopupBar*>(title->GetCommandBar()) : nullptr;
    if (!popup) {
        state.SkipWithError("no File menu");
        delete frame;
        return;
    }
    OpenAndPaint(state, *popup, QPoint(0, 0));
    delete frame;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
BENCHMARK(BM_OpenFileMenuWithTenLongRecentPaths)->Unit(benchmark::kMillisecond);

void BM_LayOutFortyToolbarControlsWithWrapping(benchmark::State& state) {
    App();
    auto* bar = new CGVPToolBar;
    for (int i = 0; i < 40; ++i) {
        CGVPControl* c = bar->GetControls()->Add(gvpControlButton, unsigned(2000 + i));
        c->SetCaption(QString("B%1").arg(i));
        c->SetBeginGroup(i % 5 == 0 && i > 0);
    }
    const int mode = LM_HORZ | LM_HORZDOCK | LM_COMMIT;
    for (auto _ : state) {
        const QSize size =
            bar->GetControls()->CalcDynamicSize(nullptr, 300, mode, QMargins(2, 2, 2, 2), 0);
        benchmark::DoNotOptimize(size);
    }
    bar->InternalRelease();
}
BENCHMARK(BM_LayOutFortyToolbarControlsWithWrapping)->Unit(benchmark::kMicrosecond);

} // namespace
