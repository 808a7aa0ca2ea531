// A time typed in the event editor while the sequence's timeline is open beside it (the timeline
// pane and its event grid, as the timeline frame holds them): the cell edited as a user types it
// (editor opened on the Time cell, the text, Enter), until every window shows the new time and
// the event loop has nothing left to do. On 5,000 events and at the 32,767-event limit; the
// time moves its box to another band, so the boxes are laid out again.
#include "bench/idle_events.h"
#include "bench/qt_app.h"
#include "controls/grid/cel_parts.h"
#include "platform/ui_services.h"
#include "script/time_conversions.h"
#include "script/vl_doc.h"
#include "tests/support/view_services_fixture.h"
#include "views/common/update_hints.h"
#include "views/sequences/event_editor/event_view.h"
#include "views/sequences/timeline/time_grid_view.h"
#include "views/sequences/timeline/timeline_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPaintEvent>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

QApplication& App() {
    QApplication& app = bench_support::QtApp();
    static platform::SilentUi ui;
    platform::SetUi(&ui);
    return app;
}

using bench_support::EventCounter;
using bench_support::ProcessUntilIdle;

// The paint events the timeline pane (its picture and its scroll bars) receives, and the pixels
// they ask for: what a typed time costs the pane on the screen.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const QWidget& pane) : pane_(pane) {}
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint && widget &&
            (widget == &pane_ || pane_.isAncestorOf(widget))) {
            ++paints;
            for (const QRect& r : static_cast<QPaintEvent*>(event)->region())
                pixels += static_cast<long>(r.width()) * r.height();
        }
        return false;
    }
    long paints = 0;
    long pixels = 0;

private:
    const QWidget& pane_;
};

// `count` events spread over the whole axis, three to a time, on sixteen outputs.
std::unique_ptr<CVLDoc> Show(int count) {
    auto doc = std::make_unique<CVLDoc>();
    doc->SetTitle("Bench.ksf");
    auto seq = std::make_unique<CSeq>("Long", 1);
    const int step = 65000 / (count / 3 + 1);
    for (int i = 0; i < count; ++i) {
        auto event = std::make_unique<CEvnt>();
        event->m_strTime = FramesToMinSecText((i / 3) * step, 30.0);
        event->m_strEvent = i % 2 ? "On" : "Off";
        event->m_strData1 = "Output" + std::to_string(i % 16);
        seq->m_poEventList.push_back(std::move(event));
    }
    doc->m_posCurrentSeq = seq.get();
    doc->m_poSeqList.push_back(std::move(seq));
    return doc;
}

// The event editor and the timeline frame's two panes, shown side by side in one window as the
// program's main window holds them (separate windows would trade activation, and so repaint
// whole, at every focus change); or the timeline pane alone.
struct Windows {
    explicit Windows(CVLDoc& doc, bool timelineOnly = false)
        : doc(doc), editor(doc, services), timeline(doc, services), grid(doc, services) {
        services.settings.timecodeStartAdded = false;
        if (timelineOnly)
            shown = {&timeline};
        auto* layout = new QHBoxLayout(&window);
        for (CVLView* view : shown) {
            doc.AddView(view);
            view->OnInitialUpdate();
            view->setMinimumSize(view == &editor ? 780 : 500, 500);
            layout->addWidget(view);
        }
        window.show();
    }
    ~Windows() {
        for (CVLView* view : shown) {
            doc.RemoveView(view);
            view->setParent(nullptr);
        }
    }
    CVLDoc& doc;
    testing_support::TestViewServices services;
    QWidget window;
    CEvntView editor;
    CVwTimeline timeline;
    CVwTimeGrid grid;
    std::vector<CVLView*> shown{&editor, &timeline, &grid};
};

void BM_TimeTypedInTheEventEditor(benchmark::State& state) {
    QApplication& app = App();
    EventCounter events;
    app.installEventFilter(&events);
    auto doc = Show(static_cast<int>(state.range(0)));
    {
        Windows windows(*doc);
        ProcessUntilIdle(events);
        PaintCounter paints(windows.timeline);
        app.installEventFilter(&paints);
        EventCel& cel = windows.editor.Cel();
        const CEvnt& event = *doc->m_poSeqList[0]->m_poEventList[9];
        const std::string times[] = {"00:30.00", "01:20.00"};
        int typed = 0;
        bool shown = true;
        for (auto _ : state) {
            const std::string& time = times[typed++ % 2];
            // The Time cell of row 10, as a double click opens it; the text; Enter.
            cel.StartEdit(2, 9, 0);
            CELEdit* edit = cel.findChild<CELEdit*>();
            if (!edit || !cel.IsEditing()) {
                state.SkipWithError("the Time cell does not open an editor");
                break;
            }
            edit->setPlainText(QString::fromLatin1(time.c_str()));
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier,
                              QStringLiteral("\r"));
            QCoreApplication::sendEvent(edit, &press);
            QCoreApplication::sendEvent(edit, &release);
            ProcessUntilIdle(events);
            const char* inGrid = windows.grid.Cel().ReadCellText(2, 9);
            shown = shown && event.m_strTime == time && windows.timeline.Boxes().size() > 9 &&
                    windows.timeline.Boxes()[9].m_strTime == time && inGrid && inGrid == time;
        }
        app.removeEventFilter(&paints);
        // 1 when every window showed every typed time.
        state.counters["shown"] = shown ? 1 : 0;
        state.counters["timeline_paints"] = benchmark::Counter(static_cast<double>(paints.paints),
                                                               benchmark::Counter::kAvgIterations);
        state.counters["timeline_pixels"] = benchmark::Counter(static_cast<double>(paints.pixels),
                                                               benchmark::Counter::kAvgIterations);
    }
    app.removeEventFilter(&events);
}
BENCHMARK(BM_TimeTypedInTheEventEditor)
    ->Arg(5000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The receivers' share of the same edit: the time written to the event and the hint of the
// edit sent as the event editor sends it (texts changed in place, naming the event), until
// every window shows it and the event loop has nothing left to do; with every window open, and
// with the timeline pane alone.
void MeasureEditedTime(benchmark::State& state, bool timelineOnly) {
    QApplication& app = App();
    EventCounter events;
    app.installEventFilter(&events);
    auto doc = Show(static_cast<int>(state.range(0)));
    {
        Windows windows(*doc, timelineOnly);
        ProcessUntilIdle(events);
        PaintCounter paints(windows.timeline);
        app.installEventFilter(&paints);
        CSeq& seq = *doc->m_poSeqList[0];
        CEvnt& event = *seq.m_poEventList[9];
        const std::string times[] = {"00:30.00", "01:20.00"};
        const int changed[] = {9};
        int typed = 0;
        bool shown = true;
        for (auto _ : state) {
            const std::string& time = times[typed++ % 2];
            event.m_strTime = time;
            hints::SendEventsChanged(*doc, seq, hints::EventsChanged::kTexts, changed,
                                     &windows.editor);
            ProcessUntilIdle(events);
            const char* inGrid = windows.grid.Cel().ReadCellText(2, 9);
            shown = shown && windows.timeline.Boxes().size() > 9 &&
                    windows.timeline.Boxes()[9].m_strTime == time &&
                    (timelineOnly || (inGrid && inGrid == time));
        }
        app.removeEventFilter(&paints);
        state.counters["shown"] = shown ? 1 : 0;
        state.counters["timeline_paints"] = benchmark::Counter(static_cast<double>(paints.paints),
                                                               benchmark::Counter::kAvgIterations);
        state.counters["timeline_pixels"] = benchmark::Counter(static_cast<double>(paints.pixels),
                                                               benchmark::Counter::kAvgIterations);
    }
    app.removeEventFilter(&events);
}

void BM_EditedTimeReachesEveryWindow(benchmark::State& state) {
    MeasureEditedTime(state, false);
}
BENCHMARK(BM_EditedTimeReachesEveryWindow)
    ->Arg(5000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_EditedTimeReachesTheTimelinePane(benchmark::State& state) {
    MeasureEditedTime(state, true);
}
BENCHMARK(BM_EditedTimeReachesTheTimelinePane)
    ->Arg(5000)
    ->Arg(32767)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
