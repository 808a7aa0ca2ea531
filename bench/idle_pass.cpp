// One idle pass of the main window (what runs each time the event loop is about to wait, so after
// every key) with 1, 10 and 40 script windows open: the bars of the main window and of every
// child frame bring their commands' states up to date. The windows are the sequence lists of as
// many scripts, or one script's list and the event editors of its sequences (child frames with
// bars of their own).
#include "app/gui/vl_frame.h"
#include "app/vl_app.h"
#include "bench/idle_events.h"
#include "bench/qt_app.h"
#include "bench/sample_script.h"
#include "controls/commandbars/aux_data.h"
#include "platform/paths.h"
#include "platform/qt/command_target.h"
#include "platform/ui_services.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "views/common/view_services.h"

#include <QApplication>
#include <QMdiArea>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

QApplication& App() {
    return bench_support::QtApp();
}

using bench_support::EventCounter;
using bench_support::ProcessUntilIdle;

// A small script as the program writes it, with the products of `app`.
std::string SmallScript(CVLApp& app) {
    CVLDoc doc(app);
    bench_support::FillSampleScript(doc, 40, 20, 16);
    doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 40);
    return std::string(doc.WrittenText());
}

// The timed pass on its own, so that a profiler can count its instructions alone
// (valgrind --tool=callgrind --toggle-collect='*TimedIdlePass*').
[[gnu::noinline]] void TimedIdlePass(platform::qt::IdleUpdater& idle) {
    idle.RunNow();
}

enum class Windows { Scripts, EventEditors };

void IdlePass(benchmark::State& state, Windows kind) {
    App();
    const int windows = int(state.range(0));
    std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    const fs::path previousCwd = fs::current_path();
    platform::SetInstallDirectory(VELMORA_DATA_DIR);
    {
        CGVPToolkit toolkit;
        CVLApp app;
        app.SetProfilePath(root / "velmora.ini");
        CVLFrame window(app);
        EventCounter events;
        qApp->installEventFilter(&events);
        platform::UiServices& windowUi = platform::Ui();
        platform::SilentUi silent;
        platform::SetUi(&silent); // nothing may ask anything
        app.InitInstance(window);
        const std::string text = SmallScript(app);
        bool opened = true;
        const int scripts = kind == Windows::Scripts ? windows : 1;
        for (int i = 0; i < scripts && opened; ++i) {
            const fs::path script = root / ("Show" + std::to_string(i) + ".ksf");
            std::ofstream(script, std::ios::binary) << text;
            opened = window.OpenFile(script.string()) && silent.boxes == 0;
        }
        if (auto* doc = dynamic_cast<CVLDoc*>(window.CurrentDocument());
            opened && doc && kind == Windows::EventEditors)
            for (int i = 1; i < windows; ++i)
                window.Services().OpenView(*doc, kEventEditorKind, doc->m_poSeqList[i].get());
        ProcessUntilIdle(events);
        if (!opened || window.MdiArea()->subWindowList().size() != windows) {
            state.SkipWithError("the scripts do not open to one window each");
        } else {
            // The first pass settles what the windows show (a field hidden, a start cleared).
            auto& idle = platform::qt::IdleUpdater::Instance();
            idle.RunNow();
            ProcessUntilIdle(events);
            for (auto _ : state)
                TimedIdlePass(idle);
        }
        state.counters["windows"] = double(window.MdiArea()->subWindowList().size());
        platform::SetUi(&windowUi);
        app.ExitInstance();
        qApp->removeEventFilter(&events);
    }
    std::error_code ec;
    fs::current_path(previousCwd, ec);
    fs::remove_all(root, ec);
}
void BM_IdlePassScripts(benchmark::State& state) {
    IdlePass(state, Windows::Scripts);
}
void BM_IdlePassEventEditors(benchmark::State& state) {
    IdlePass(state, Windows::EventEditors);
}
BENCHMARK(BM_IdlePassScripts)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IdlePassEventEditors)->Arg(1)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

} // namespace
