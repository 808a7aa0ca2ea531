// What a key costs on its way through the main window's frames before it reaches the widget or
// runs its command: the script's sequence list active in a window with a 40-sequence script, and
// 1 or 40 windows open (the list and the events of 39 sequences). The keys: one of the frame's
// table whose command is grey there (Delete Sequences on the empty row), one of the script's
// editing keys typed into Find's field (left to the field), and one of no table.
#include "app/command_ids.h"
#include "app/gui/vl_frame.h"
#include "app/vl_app.h"
#include "bench/idle_events.h"
#include "bench/qt_app.h"
#include "bench/sample_script.h"
#include "controls/commandbars/aux_data.h"
#include "controls/grid/cel_parts.h"
#include "platform/paths.h"
#include "platform/ui_services.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "views/common/vl_view.h"
#include "views/gridbase/vl_cel_ctrl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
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

enum class Key { GreyCommand, EditingKeyInAField, NoTable };

// One press and release, as the window system delivers them: apart, so that an instruction count
// can collect this alone (valgrind --tool=callgrind --toggle-collect='*SendKey*').
[[gnu::noinline]] void SendKey(QWidget* receiver, Qt::Key key, Qt::KeyboardModifiers mods) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QCoreApplication::sendEvent(receiver, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QCoreApplication::sendEvent(receiver, &release);
}

void BM_FrameKey(benchmark::State& state, Key which) {
    App();
    const int windows = int(state.range(0));
    std::string pattern = (fs::temp_directory_path() / "velmora-bench-XXXXXX").string();
    const fs::path root = ::mkdtemp(pattern.data());
    platform::SetInstallDirectory(VELMORA_DATA_DIR);
    {
        CGVPToolkit toolkit;
        CVLApp app;
        app.SetProfilePath(root / "velmora.ini");
        CVLFrame window(app);
        bench_support::EventCounter events;
        qApp->installEventFilter(&events);
        platform::UiServices& windowUi = platform::Ui();
        platform::SilentUi silent;
        platform::SetUi(&silent);
        app.InitInstance(window);
        const fs::path script = root / "Keys.ksf";
        {
            CVLDoc doc(app);
            bench_support::FillSampleScript(doc, 40, 20, 16);
            doc.WriteScriptToBuffer(CVLDoc::kWriteAll, 1, 40);
            std::ofstream(script, std::ios::binary) << std::string(doc.WrittenText());
        }
        CVLDoc* doc = window.OpenFile(script.string()) ? app.ActiveScript() : nullptr;
        QMdiSubWindow* list = window.MdiArea()->activeSubWindow();
        auto* view = list ? dynamic_cast<CVLView*>(list->widget()) : nullptr;
        if (!doc || !view || !view->Grid()) {
            state.SkipWithError("the script does not open to its sequence list");
        } else {
            for (int w = 1; w < windows; ++w)
                window.Services().OpenView(*doc, kEventEditorKind, doc->m_poSeqList[w - 1].get());
            window.MdiArea()->setActiveSubWindow(list);
            QApplication::setActiveWindow(&window);
            VLCELCtrl& cel = *view->Grid();
            cel.MoveActiveCell(0, cel.GetRowCount() - 1); // the empty row
            cel.CellArea()->setFocus();
            bench_support::ProcessUntilIdle(events);
            QWidget* receiver = cel.CellArea();
            Qt::Key key = Qt::Key_D;
            Qt::KeyboardModifiers mods = Qt::ControlModifier;
            if (which == Key::EditingKeyInAField) {
                window.RouteCommand(vl_ids::kEditFind);
                receiver = cel.FindDialog() ? cel.FindDialog()->findEdit : nullptr;
                key = Qt::Key_Y;
                if (receiver)
                    receiver->setFocus();
                bench_support::ProcessUntilIdle(events);
            } else if (which == Key::NoTable) {
                key = Qt::Key_Q;
            }
            if (!receiver) {
                state.SkipWithError("no widget to type into");
            } else {
                const std::size_t sequences = doc->m_poSeqList.size();
                for (auto _ : state)
                    SendKey(receiver, key, mods);
                if (doc->m_poSeqList.size() != sequences || silent.boxes != 0)
                    state.SkipWithError("a key changed the script or asked something");
            }
        }
        platform::SetUi(&windowUi);
        app.ExitInstance();
        qApp->removeEventFilter(&events);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
}
BENCHMARK_CAPTURE(BM_FrameKey, GreyCommand, Key::GreyCommand)
    ->Arg(1)
    ->Arg(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameKey, EditingKeyInAField, Key::EditingKeyInAField)
    ->Arg(1)
    ->Arg(40)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FrameKey, NoTable, Key::NoTable)
    ->Arg(1)
    ->Arg(40)
    ->Unit(benchmark::kMicrosecond);

} // namespace
