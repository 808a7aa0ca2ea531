// The graphical timeline's layout: every box built (grouped, stacked, older groups pushed right,
// coloured by operand) and what one screen paints (its axis ticks and labels, the boxes it meets)
// gathered, for a show of 5,000 events at each zoom level the frame offers and for a sequence at
// the 32,767-event limit.
#include "views/sequences/core/timeline_layout.h"
#include "app/vl_app.h"
#include "platform/ui_services.h"
#include "script/time_conversions.h"
#include "script/vl_doc.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Script {
    Script() {
        platform::SetUi(&ui);
        app.m_strAppDir = std::filesystem::path(VELMORA_DATA_DIR).string();
        app.LoadDeviceDefinitions();
        doc = std::make_unique<CVLDoc>(app);
        doc->InitNewScript("Harnel16");
        for (int i = 0; i < 16; ++i)
            doc->m_pProduct->m_Outputs[static_cast<std::size_t>(i)].m_strName =
                "Light" + std::to_string(i + 1);
    }
    platform::SilentUi ui;
    CVLApp app;
    std::unique_ptr<CVLDoc> doc;
};

const CVLDoc& TheDoc() {
    static Script script;
    return *script.doc;
}

// count events, the i-th at frames(i).
template <typename Frames> CEvntList MakeEvents(int count, Frames frames) {
    CEvntList events;
    for (int i = 0; i < count; ++i) {
        auto event = std::make_unique<CEvnt>();
        event->m_strTime = FramesToMinSecText(frames(i), 30.0);
        event->m_strEvent = i % 2 ? "OutputOn" : "OutputOff";
        event->m_strData1 = "Light" + std::to_string(i % 20 + 1); // some match no output
        events.push_back(std::move(event));
    }
    return events;
}

void LayOutAndGatherOneScreen(benchmark::State& state, const CEvntList& events) {
    const auto settings =
        *timeline::MakeSettings(static_cast<int>(state.range(0)), "00:00:00.00", 30.0, false, true);
    const CVLDoc& doc = TheDoc();
    for (auto _ : state) {
        CEventBoxList boxes;
        boxes.Build(events, settings, timeline::OperandColours(doc));
        // One screen of 800 by 600 pixels half way down.
        const timeline::TimelineRect screen{0, 2000, 800, 2600};
        const auto ticks = timeline::AxisTicks(settings, screen.top, screen.bottom);
        int visible = 0;
        for (const CEventBoxOb& box : boxes.Boxes())
            visible += box.m_rcBox.Overlaps(screen) || box.m_bGroupHead;
        benchmark::DoNotOptimize(ticks.size());
        benchmark::DoNotOptimize(visible);
    }
}

void BM_LayOutAndGatherOneScreen(benchmark::State& state) {
    // A show of 5,000 cues over the 36 minutes the axis holds, three at one time.
    static const CEvntList events = MakeEvents(5000, [](int i) { return (i / 3) * 39; });
    LayOutAndGatherOneScreen(state, events);
}

void BM_LayOutAtTheEventLimit(benchmark::State& state) {
    // 32,767 events, one every two frames over the whole axis. At level 1 each band of two
    // frames holds one event 10 pixels below the one before, so every head overlaps the group
    // before it and the boxes form a staircase 32,767 columns wide.
    static const CEvntList events = MakeEvents(32767, [](int i) { return i * 2; });
    LayOutAndGatherOneScreen(state, events);
}

// Level 1 spreads the show's events far apart; level 8 (where the pane opens) piles them into
// 36 tall stacks that push each other right. At level 4 every new group of three overlaps the
// one before, so each head pushes all earlier groups one column (1,667 groups, 1.4 million
// group moves if they were moved one at a time).
BENCHMARK(BM_LayOutAndGatherOneScreen)->DenseRange(1, 9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LayOutAtTheEventLimit)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

} // namespace
