/*
 * Checks the timeline's box placement and its conversions between times, frames and pixels. A slow
 * stepwise placement, LiteralLayout, repeats the placement rules one box and one pixel at a time.
 * The indexed CEventBoxList::Build must produce the same rectangles, groups and head flags on
 * hand-made and random event lists. Further tests pin down the zoom table, pixel snapping,
 * rectangle edges, axis ticks and labels, the start offset and box colours. The last tests cover
 * re-placing boxes after a time is changed in place, and a long staircase of overlapping groups.
 */
#include "views/sequences/core/timeline_layout.h"

#include "compiler/name_lookups.h"
#include "script/time_conversions.h"
#include "script/vl_doc.h"
#include "tests/support/app_fixture.h"
#include "tests/support/scripted_ui.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace timeline;

// Builds an event list whose events carry only the given time texts, in the order given; the order
// is kept, so out-of-order times reach the layout unsorted.
CEvntList Events(std::initializer_list<const char*> times) {
    CEvntList events;
    for (const char* time : times) {
        auto event = std::make_unique<CEvnt>();
        event->m_strTime = time;
        events.push_back(std::move(event));
    }
    return events;
}

// Settings at 30 frames a second. MakeSettings returns nothing for a level outside 0 to 15, so
// only valid levels may be passed here before it is dereferenced.
TimelineSettings Settings(int level, const char* start = "00:00:00.00", bool added = false,
                          bool frames = false) {
    return *MakeSettings(level, start, 30.0, frames, added);
}

// The placement as the pane's steps describe it, one box and one pixel at a time, kept here to
// check the indexed placement against.
struct LiteralBox {
    TimelineRect rect;
    // Index of the band-group the box was placed in; groups are numbered in the order their bands
    // are scanned.
    int group = 0;
    // True for the first box of a group. A head pushes other groups aside, while a later box of
    // the group steps down instead.
    bool head = false;
};

// Linear scan for the first box other than self whose rectangle overlaps it, or -1 when none does.
// This makes the stepwise placement quadratic, which is why the random test caps the event count.
int LiteralFindOverlap(const std::vector<LiteralBox>& boxes, std::size_t self) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (i != self && boxes[i].rect.Overlaps(boxes[self].rect))
            return int(i);
    }
    return -1;
}

// Moves every box of the group one 140-pixel column right, which leaves a 10-pixel gap beside a
// 130-wide box. It returns the last box found overlapping a moved box, or -1. The caller then
// pushes that box's group in turn, so a push cascades until nothing overlaps.
int LiteralPushRowRight(std::vector<LiteralBox>& boxes, int group) {
    int found = -1;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (boxes[i].group != group)
            continue;
        boxes[i].rect = boxes[i].rect.Offset(140, 0);
        if (const int q = LiteralFindOverlap(boxes, i); q >= 0)
            found = q;
    }
    return found;
}

// Scans the axis in bands, taking events in list order. Each band that receives an event closes
// one group.
std::vector<LiteralBox> LiteralLayout(const CEvntList& events, const TimelineSettings& s) {
    std::vector<LiteralBox> boxes;
    // A band is a fifth of a step, which is 10 pixels at 50 pixels a step. Level 7 gives 1,800 / 5
    // = 360 frames.
    const int band = s.framesPerStep / 5;
    std::size_t i = 0;
    int group = 0;
    bool open = false;
    // Events past endTime are never reached here. Callers keep their events inside the axis.
    for (long long start = s.startOffset; start <= s.endTime; start += band) {
        while (i < events.size()) {
            const double frames = EventTimeToFrames(events[i]->m_strTime, s.frameRate);
            // Only the end of the band is tested. An event earlier than the band being scanned,
            // out of order in the list, still joins that band's group.
            if (static_cast<long long>(frames + s.startOffset) >= start + band)
                break;
            LiteralBox box;
            box.group = group;
            box.head = !open;
            open = true;
            boxes.push_back(box);
            const std::size_t self = boxes.size() - 1;
            int y = FramesToPixel(static_cast<int>(frames), s.framesPerStep);
            boxes[self].rect = {100, y - 7, 230, y + 7};
            // Boxes are 130 pixels wide at x 100 and 14 tall, centred on the event's pixel row.
            int q = LiteralFindOverlap(boxes, self);
            // A head stays put and pushes whatever it overlaps right. Pushing repeats because
            // moved groups may now overlap others already in that column.
            if (box.head) {
                while (q >= 0)
                    q = LiteralPushRowRight(boxes, boxes[std::size_t(q)].group);
            } else {
                // A non-head box moves down one pixel until it is clear of every box. Touching
                // edges do not count as overlap, so two boxes at one time sit exactly 14 pixels
                // apart.
                while (LiteralFindOverlap(boxes, self) >= 0) {
                    ++y;
                    boxes[self].rect = {100, y - 7, 230, y + 7};
                }
            }
            ++i;
        }
        // The group number only advances after a band that received at least one event, so empty
        // bands leave no gap in group numbers.
        if (open) {
            ++group;
            open = false;
        }
    }
    return boxes;
}

// Builds without operand colours (nullptr), so only geometry, times and group data are meaningful
// in the result.
CEventBoxList Build(const CEvntList& events, const TimelineSettings& settings) {
    CEventBoxList list;
    list.Build(events, settings, nullptr);
    return list;
}

TEST(TimelineLayout, ZoomTableConversionsAndDragGrid) {
    const int framesPerStep[16] = {5,    10,    20,    60,     150,    300,     600,     1800,
                                   9000, 18000, 36000, 108000, 540000, 1080000, 2160000, 6480000};
    for (int level = 0; level < 16; ++level) {
        // The unit code drops by one every four levels: levels 0 to 3 give 4, and levels 12 to 15
        // give 1.
        const auto zoom = LookUpZoomLevel(level);
        ASSERT_TRUE(zoom) << level;
        EXPECT_EQ(zoom->framesPerStep, framesPerStep[level]) << level;
        EXPECT_EQ(zoom->unitCode, 4 - level / 4) << level;
    }
    EXPECT_FALSE(LookUpZoomLevel(16));
    EXPECT_FALSE(LookUpZoomLevel(-1));
    EXPECT_FALSE(MakeSettings(16, "00:00:00.00", 30.0, false, false));

    // The grid the frame's levels 1 to 9 give, and level 0's that would be 0 frames.
    const int grid[10] = {1, 1, 2, 6, 15, 30, 60, 180, 900, 1800};
    for (int level = 0; level < 10; ++level)
        EXPECT_EQ(SnapGridFrames(LookUpZoomLevel(level)->framesPerStep), grid[level]) << level;
    EXPECT_EQ(SnapPixel(123, 5), 120); // level 0 snaps to whole frames (10 pixels a frame)

    struct Case {
        int y, framesPerStep, frames, snapped;
    };
    // Each case gives a pixel row, a zoom step, the frames that row maps to and the row it snaps
    // to. At 9,000 frames a step, y 64 is 54 pixels below the axis start at y 10: 54 × 9000 / 50 =
    // 9,720 frames. The grid there is 900 frames, or 5 pixels, and snapping goes down to 9,000,
    // which is y 60.
    const Case cases[] = {
        {10, 9000, 0, 10},    {60, 9000, 9000, 60},  {5, 9000, 0, 10},    // above the axis start
        {64, 9000, 9720, 60}, {67, 9000, 10260, 65}, {37, 1800, 972, 35}, // grid 180 at level 7
        {14, 10, 0, 10},      {15, 10, 1, 15},       {19, 10, 1, 15},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PixelToFrames(c.y, c.framesPerStep), c.frames) << c.y;
        EXPECT_EQ(SnapPixel(c.y, c.framesPerStep), c.snapped) << c.y;
    }
    // The axis starts at y 10, and a step is 50 pixels. Conversion floors, so 8,999 frames fall
    // one pixel short of y 60.
    EXPECT_EQ(FramesToPixel(9000, 9000), 60);
    EXPECT_EQ(FramesToPixel(8999, 9000), 59);
}

TEST(TimelineLayout, RectangleHitTestIncludesEdgesAndTouchingIsNoOverlap) {
    const TimelineRect r{100, 3, 230, 17};
    EXPECT_TRUE(r.HitTest(100, 3));
    EXPECT_TRUE(r.HitTest(230, 17));
    EXPECT_FALSE(r.HitTest(231, 10));
    // This rectangle's top equals r's bottom; edges count as inside for a hit but not for overlap.
    EXPECT_FALSE(r.Overlaps({100, 17, 230, 31}));
    EXPECT_TRUE(r.Overlaps({100, 16, 230, 30}));
    EXPECT_FALSE(r.Overlaps({230, 3, 360, 17}));

    CEventBoxList list = Build(Events({"00:00.00", "00:00.00"}), Settings(8));
    // Two boxes at one time share the row y 17, and the hit test reports the earlier box there.
    EXPECT_EQ(list.HitTest(100, 17), 0); // the shared edge belongs to the first box
    EXPECT_EQ(list.HitTest(100, 18), 1);
    EXPECT_EQ(list.HitTest(99, 10), -1);
}

TEST(TimelineLayout, GeometryTable) {
    struct Expect {
        TimelineRect rect;
        int group;
        bool head;
    };
    struct Case {
        const char* what;
        int level;
        CEvntList events;
        std::vector<Expect> boxes;
    };
    std::vector<Case> cases;
    cases.push_back({"two events of one time stack 14 pixels apart",
                     8,
                     Events({"00:00.00", "00:00.00"}),
                     {{{100, 3, 230, 17}, 0, true}, {{100, 17, 230, 31}, 0, false}}});
    // 05:00.00 at 30 frames a second is 9,000 frames, which is one step at level 8: y = 10 + 50 =
    // 60, so the box spans 53 to 67.
    cases.push_back({"9,000 frames at level 8 sit at y 60",
                     8,
                     Events({"05:00.00"}),
                     {{{100, 53, 230, 67}, 0, true}}});
    // 01:00.00 is 1,800 frames, so y is 20 and the box spans 13 to 27. That cuts into group 0's
    // boxes at 3 to 31, so group 0 moves to column 240 while the new head stays at 100.
    cases.push_back({"a head overlapping an earlier group pushes it right",
                     8,
                     Events({"00:00.00", "00:00.00", "01:00.00"}),
                     {{{240, 3, 370, 17}, 0, true},
                      {{240, 17, 370, 31}, 0, false},
                      {{100, 13, 230, 27}, 1, true}}});
    cases.push_back({"a head touching an earlier box does not push",
                     8,
                     Events({"00:00.00", "01:24.00"}), // 2,520 frames: y 24
                     {{{100, 3, 230, 17}, 0, true}, {{100, 17, 230, 31}, 1, true}}});
    cases.push_back({"the push cascades through the groups in the way",
                     8,
                     Events({"00:00.00", "00:00.00", "00:00.00", "00:00.00", "01:00.00", "01:00.00",
                             "01:00.00", "01:00.00", "02:00.00"}),
                     {{{380, 3, 510, 17}, 0, true},
                      {{380, 17, 510, 31}, 0, false},
                      {{380, 31, 510, 45}, 0, false},
                      {{380, 45, 510, 59}, 0, false},
                      {{240, 13, 370, 27}, 1, true},
                      {{240, 27, 370, 41}, 1, false},
                      {{240, 41, 370, 55}, 1, false},
                      {{240, 55, 370, 69}, 1, false},
                      {{100, 23, 230, 37}, 2, true}}});
    cases.push_back({"a head touching the stack keeps it; its late box steps below all",
                     8,
                     Events({"00:00.00", "00:00.00", "02:48.00", "00:00.00"}), // y 10, 10, 38, 10
                     {{{100, 3, 230, 17}, 0, true},
                      {{100, 17, 230, 31}, 0, false},
                      {{100, 31, 230, 45}, 1, true},
                      {{100, 45, 230, 59}, 1, false}}});
    // 00:19.00 is listed after 00:20.00 but lies in the same 360-frame band. It becomes a non-head
    // box of group 0 and steps down below the head.
    cases.push_back({"an out-of-order event joins the band being scanned",
                     7, // 1,800 frames a step, bands of 360
                     Events({"00:20.00", "00:19.00", "00:30.00"}), // y 26, 25, 35
                     {{{240, 19, 370, 33}, 0, true},
                      {{240, 33, 370, 47}, 0, false},
                      {{100, 28, 230, 42}, 1, true}}});
    // 01:18.00 comes last in the list but falls in the band 10:00.00 opened, so it joins group 1
    // as a non-head. It steps down from 16 to 17 to clear group 0's box.
    cases.push_back({"a late box one row into an earlier group's box steps below it",
                     8,
                     Events({"00:00.00", "10:00.00", "01:18.00"}), // y 10, 110, 23
                     {{{100, 3, 230, 17}, 0, true},
                      {{100, 103, 230, 117}, 1, true},
                      {{100, 17, 230, 31}, 1, false}}});
    cases.push_back({"at level 1 a frame is 5 pixels and a band 2 frames",
                     1,
                     Events({"00:00.01", "00:00.02", "00:00.02"}), // y 15, 20, 20
                     {{{240, 8, 370, 22}, 0, true},
                      {{100, 13, 230, 27}, 1, true},
                      {{100, 27, 230, 41}, 1, false}}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimelineSettings settings = Settings(c.level);
        const CEventBoxList list = Build(c.events, settings);
        ASSERT_EQ(list.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i) {
            EXPECT_EQ(list[i].m_rcBox, c.boxes[i].rect) << "box " << i;
            EXPECT_EQ(list[i].m_nGroup, c.boxes[i].group) << "box " << i;
            EXPECT_EQ(list[i].m_bGroupHead, c.boxes[i].head) << "box " << i;
            EXPECT_EQ(list[i].m_nEvent, int(i));
        }
        // The stepwise placement must reproduce every hand-worked case as well, so both placements
        // are tied to the same expected numbers.
        const auto literal = LiteralLayout(c.events, settings);
        ASSERT_EQ(literal.size(), c.boxes.size());
        for (std::size_t i = 0; i < c.boxes.size(); ++i)
            EXPECT_EQ(literal[i].rect, c.boxes[i].rect) << "literal box " << i;
    }
}

TEST(TimelineLayout, StartOffsetMovesLabelsNotBoxes) {
    const CEvntList events = Events({"00:00.00", "05:00.00"});
    const TimelineSettings added = Settings(8, "00:01:00.00", true);
    // Adding the one-minute start moves the offset to 60 × 30 = 1,800 frames and extends the axis
    // end by the same amount.
    EXPECT_EQ(added.startOffset, 1800);
    EXPECT_EQ(added.endTime, 65535 + 1800);
    const CEventBoxList list = Build(events, added);
    // Box rows come from the events' own frames. The offset moves only the axis labels, as the
    // following tick test shows.
    EXPECT_EQ(list[0].m_rcBox.top, 3);
    EXPECT_EQ(list[1].m_rcBox.top, 53);
    EXPECT_EQ(list[1].m_nFrames, 9000); // without the offset
    EXPECT_EQ(AxisX(added), 80);

    const TimelineSettings off = Settings(8, "00:01:00.00", false);
    EXPECT_EQ(off.startOffset, 0);
    EXPECT_EQ(off.endTime, 65535);
    EXPECT_EQ(AxisX(off), 60);
    // 65,535 frames at 9,000 a step: ceil(364.08) pixels.
    EXPECT_EQ(AxisSpan(off), 365);
    EXPECT_EQ(ScrollHeight(off), 395);
}

TEST(TimelineLayout, AxisTicksAndLabels) {
    struct Case {
        const char* what;
        TimelineSettings settings;
        int y;
        const char* label;
    };
    const Case cases[] = {
        {"minutes and seconds", Settings(8), 60, "05:00.00"},
        {"frames", Settings(8, "00:00:00.00", false, true), 60, "9000"},
        {"timecode with the start added", Settings(8, "00:01:00.00", true), 10, "00:01:00.00"},
        {"timecode with the start added", Settings(8, "00:01:00.00", true), 60, "00:06:00.00"},
        {"frames with the start added", Settings(8, "00:01:00.00", true, true), 60, "10800"},
        {"level 4", Settings(4), 110, "00:10.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Asking for the single row y to y + 1 returns exactly the tick on that row.
        const auto ticks = AxisTicks(c.settings, c.y, c.y + 1);
        ASSERT_EQ(ticks.size(), 1u);
        EXPECT_EQ(ticks[0].y, c.y);
        EXPECT_TRUE(ticks[0].major);
        EXPECT_EQ(ticks[0].label, c.label);
    }
    // Only the rows inside the range, minor ones without a label, none past the axis end.
    const auto ticks = AxisTicks(Settings(8), 15, 61);
    // Between y 15 and 61 at level 8, ticks fall every 10 pixels: 20, 30, 40, 50 and 60. Only the
    // step rows, such as 60, are major and carry a label.
    ASSERT_EQ(ticks.size(), 5u);
    EXPECT_EQ(ticks.front().y, 20);
    EXPECT_FALSE(ticks.front().major);
    EXPECT_TRUE(ticks.front().label.empty());
    EXPECT_EQ(ticks.back().y, 60);
    // 65,535 frames span 365 pixels below the start at y 10, so the last tick is at 375.
    EXPECT_TRUE(AxisTicks(Settings(8), 376, 1000).empty()); // the axis ends at y 375
    EXPECT_EQ(AxisTicks(Settings(8), 370, 1000).size(), 1u);
}

TEST(TimelineLayout, BoxesTakeLabelsTimesAndOperandColours) {
    testing_support::ScriptedUi ui;
    testing_support::AppFixture app;
    CVLDoc doc{app.App()};
    doc.InitNewScript(CVLDoc::kDefaultProduct);
    doc.m_pProduct->m_Outputs[2].m_strName = "Lamp";
    doc.m_pProduct->m_Inputs[1].m_strName = "Door";
    // A sequence named Intro exists so that a data field naming it can be matched.
    doc.m_poSeqList.push_back(std::make_unique<CSeq>("Intro", 1));

    struct Case {
        const char* data[4];
        Colour colour;
        const char* label;
    };
    // Labels join the non-empty data fields with ": " after the event part. The colour comes from
    // the operand kind of a data field, and the comments mark which field decides.
    const Case cases[] = {
        {{"Lamp", "", "", ""}, 0xC4C4FF, "Nop: Lamp"},
        {{"12", "door", "", ""}, 0xB6FF9D, "Nop: 12: door"}, // the first data with a letter
        {{"", "", "", "Intro"}, 0xE6FFE6, "Nop: Intro"},
        {{"Nowhere", "Lamp", "", ""}, 0xC8FFFF, "Nop: Nowhere: Lamp"}, // the first one decides
        {{"1", "2", "", ""}, 0xC8FFFF, "Nop: 1: 2"},
    };
    CEvntList events;
    for (const Case& c : cases) {
        auto event = std::make_unique<CEvnt>();
        event->m_strTime = "00:01.00";
        event->m_strData1 = c.data[0];
        event->m_strData2 = c.data[1];
        event->m_strData3 = c.data[2];
        event->m_strData4 = c.data[3];
        events.push_back(std::move(event));
    }
    CEventBoxList list;
    // OperandColours(doc) supplies the lookup that the geometry-only builds leave out by passing
    // nullptr.
    list.Build(events, Settings(8), OperandColours(doc));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(list[i].m_crNormal, cases[i].colour) << i;
        EXPECT_EQ(list[i].m_crFill, cases[i].colour) << i;
        EXPECT_EQ(list[i].m_strLabel, cases[i].label) << i;
        EXPECT_EQ(list[i].m_strTime, "00:01.00");
        EXPECT_EQ(list[i].m_nFrames, 30);
    }
    EXPECT_EQ(GetBoxColor(doc, *events[1]), 0xB6FF9Du);
    EXPECT_EQ(BoxColourForKind(kOperandOutput), 0xC4C4FFu);
    EXPECT_EQ(BoxColourForKind(kOperandLcdString), 0xC8DCF0u);
    EXPECT_EQ(BoxColourForKind(kOperandDataString), 0xE6E6E6u);

    // Select replaces the fill, and Deselect restores the normal colour and sets the text colour
    // to 0.
    list[0].Select(0x123456, 0xFFFFFF);
    EXPECT_TRUE(list[0].m_bSelected);
    EXPECT_EQ(list[0].m_crFill, 0x123456u);
    list[0].Deselect();
    EXPECT_EQ(list[0].m_crFill, 0xC4C4FFu);
    EXPECT_EQ(list[0].m_crText, 0u);
}

TEST(TimelineLayout, EventsPastTheAxisEndStillGetABox) {
    // 99:00.00 is 178,200 frames: beyond the axis, but box i must still show event i.
    const CEventBoxList list = Build(Events({"00:00.00", "99:00.00", "99:00.00"}), Settings(8));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].m_nGroup, 1);
    EXPECT_EQ(list[2].m_nGroup, 1);
    EXPECT_FALSE(list[2].m_bGroupHead);
}

// Asserts rather than expects, so the first mismatching box stops the comparison instead of
// flooding the output.
void ExpectStepwisePlacement(const CEvntList& events, const TimelineSettings& settings) {
    const CEventBoxList list = Build(events, settings);
    const auto literal = LiteralLayout(events, settings);
    ASSERT_EQ(list.size(), literal.size());
    for (std::size_t i = 0; i < literal.size(); ++i) {
        ASSERT_EQ(list[i].m_rcBox, literal[i].rect) << "box " << i;
        ASSERT_EQ(list[i].m_nGroup, literal[i].group) << "box " << i;
        ASSERT_EQ(list[i].m_bGroupHead, literal[i].head) << "box " << i;
    }
}

TEST(TimelineLayout, IndexedPlacementMatchesTheStepwisePlacement) {
    {
        SCOPED_TRACE("a cascade that passes a group left in column 1 and then meets the groups "
                     "the cascade before pushed, past the first of them");
        ExpectStepwisePlacement(
            Events({"00:29.11", "00:57.06", "01:06.08", "01:06.08", "01:06.08", "02:41.24",
                    "01:44.11", "01:44.11", "01:44.11", "01:44.11", "02:06.12", "02:06.12",
                    "02:06.12", "02:19.25", "03:46.11", "02:40.28", "02:40.28", "02:40.28",
                    "01:02.05", "01:02.05", "01:02.05", "01:02.05", "01:27.08", "00:25.07",
                    "04:07.20", "04:07.20", "04:07.20", "04:23.25", "04:30.21"}),
            Settings(7));
    }
    // A fixed seed makes each round's events, and any failure, repeatable.
    std::mt19937 random(20261211);
    for (int round = 0; round < 64; ++round) {
        // Sixty-four rounds visit each of the 16 zoom levels four times, and level alternates with
        // the walk style through round parity.
        const int level = round % 16;
        const int framesPerStep = LookUpZoomLevel(level)->framesPerStep;
        // The stepwise placement stacks a box one pixel at a time: fewer events where a band
        // holds most of them.
        const int count = 20 + int(random() % (level < 8 ? 200 : 80));
        // Half the rounds walk in steps of up to a quarter step, the other half in steps of
        // one to two and a half bands: groups that overlap the ones before them, so that each
        // head pushes a long cascade, broken by gaps and by events out of order.
        const bool cascades = round % 2 == 1;
        // At level 0, 5 / 5 is 1 frame, and the max keeps the band at least 1 for the step sizes
        // below.
        const int band = std::max(1, framesPerStep / 5);
        CEvntList events;
        int frames = 0;
        for (int i = 0; i < count; ++i) {
            const int choice = int(random() % 20);
            if (!cascades) {
                // Mostly forward in small steps, often equal times, sometimes backwards.
                if (choice < 8)
                    frames += int(random() % (framesPerStep / 4 + 1));
                else if (choice >= 18)
                    frames = std::max(0, frames - int(random() % framesPerStep));
            } else if (choice < 9) {
                // The step limit cycles through 1, 1.5, 2 and 2.5 bands as round / 2 runs through
                // 0 to 3 modulo 4.
                frames += int(random() % (band * (2 + round / 2 % 4) / 2 + 1));
            } else if (choice == 9) {
                frames += int(random() % (framesPerStep * 2 + 1)); // a gap
            } else if (choice == 10) {
                frames = std::max(0, frames - int(random() % (framesPerStep * 2 + 1)));
            }
            // Times are clamped to the axis end for 00:00:00.00 without the start added, so
            // LiteralLayout reaches every event.
            frames = std::min(frames, 65535);
            auto event = std::make_unique<CEvnt>();
            event->m_strTime = FramesToMinSecText(frames, 30.0);
            events.push_back(std::move(event));
        }
        SCOPED_TRACE("round " + std::to_string(round) + " level " + std::to_string(level));
        ExpectStepwisePlacement(events, Settings(level));
        // A fatal assertion inside the helper only returns from the helper. The check here stops
        // the remaining rounds after the first failure.
        if (HasFatalFailure())
            return;
    }
}

// A time changed in place: the box takes it and the boxes placed again come out as a build
// from the changed events does, the selection and colours kept.
TEST(TimelineLayout, PlacedAgainAfterATimeChangedInPlaceAsIfBuilt) {
    std::mt19937 random(20261212);
    for (int round = 0; round < 12; ++round) {
        // Levels 1 to 9 only, so framesPerStep / 3 stays at least 3 and events advance.
        const int level = 1 + round % 9;
        const TimelineSettings settings = Settings(level);
        const int framesPerStep = settings.framesPerStep;
        CEvntList events;
        int frames = 0;
        for (int i = 0; i < 120; ++i) {
            frames = std::min(65535, frames + int(random() % (framesPerStep / 3 + 1)));
            auto event = std::make_unique<CEvnt>();
            event->m_strTime = FramesToMinSecText(frames, 30.0);
            events.push_back(std::move(event));
        }
        CEventBoxList list = Build(events, settings);
        list[3].Select(0x123456, 0xFFFFFF);
        for (int edit = 0; edit < 4; ++edit) {
            const std::size_t k = random() % events.size();
            const std::string before = events[k]->m_strTime;
            events[k]->m_strTime = FramesToMinSecText(int(random() % 65536), 30.0);
            // TakeTime reports whether the box's time changed. A new random time can equal the old
            // one, so both outcomes are checked.
            const bool moved = list.TakeTime(k, *events[k], settings);
            EXPECT_EQ(moved, events[k]->m_strTime != before) << round;
            // LayOut re-places all boxes from their stored frames. It must match a fresh Build of
            // the edited events box for box.
            list.LayOut(settings);
            const CEventBoxList fresh = Build(events, settings);
            for (std::size_t i = 0; i < fresh.size(); ++i) {
                SCOPED_TRACE("round " + std::to_string(round) + " box " + std::to_string(i));
                ASSERT_EQ(list[i].m_rcBox, fresh[i].m_rcBox);
                ASSERT_EQ(list[i].m_bGroupHead, fresh[i].m_bGroupHead);
                ASSERT_EQ(list[i].m_nGroup, fresh[i].m_nGroup);
                ASSERT_EQ(list[i].m_nFrames, fresh[i].m_nFrames);
                ASSERT_EQ(list[i].m_strTime, fresh[i].m_strTime);
            }
        }
        // Re-placing keeps box 3's selection and fill through all four edits.
        EXPECT_TRUE(list[3].m_bSelected);
        EXPECT_EQ(list[3].m_crFill, 0x123456u);
    }
}

TEST(TimelineLayout, GroupsThatEachOverlapTheOneBeforeFormAStaircase) {
    // Three events every 39 frames: at level 4 (13 pixels apart, groups 42 pixels tall) every
    // head pushes all earlier groups one column, so group g of n ends in column n - 1 - g.
    auto show = [](int count) {
        CEvntList events;
        for (int i = 0; i < count; ++i) {
            auto event = std::make_unique<CEvnt>();
            event->m_strTime = FramesToMinSecText((i / 3) * 39, 30.0);
            events.push_back(std::move(event));
        }
        return events;
    };
    // At level 4 a step is 150 frames, or 50 pixels, so 39 frames are 13 pixels. A group of three
    // boxes at one time spans 42 pixels from y - 7, so each new head overlaps the previous group.
    const TimelineSettings settings = Settings(4);
    // 300 events are enough to compare against the quadratic stepwise placement. The 5,000-event
    // case below is checked against the closed form only.
    ExpectStepwisePlacement(show(300), settings);

    const CEvntList events = show(5000);
    const CEventBoxList list = Build(events, settings);
    // ceil(5000 / 3) gives 1,667 groups, and the last group holds two boxes.
    const int groups = 1667;
    ASSERT_EQ(list.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        const int group = i / 3;
        const int left = 100 + 140 * (groups - 1 - group);
        // Row i % 3 of a group is stacked 14 pixels below the one before, starting 7 above the
        // group's pixel row.
        const int top = FramesToPixel(group * 39, 150) - 7 + 14 * (i % 3); // about 13 a group
        ASSERT_EQ(list[std::size_t(i)].m_rcBox, (TimelineRect{left, top, left + 130, top + 14}))
            << "box " << i;
        ASSERT_EQ(list[std::size_t(i)].m_nGroup, group);
    }
}

} // namespace
