#include "views/sequences/core/timeline_layout.h"

#include "compiler/name_lookups.h"
#include "script/time_conversions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <memory>
#include <set>
#include <tuple>
#include <unordered_map>
#include <utility>

namespace timeline {

namespace {

// Frames per unit at 30 frames per second: frames, seconds, minutes, hours.
constexpr std::array<int, 4> kUnitFrames{1, 30, 1800, 108000};
constexpr std::array<int, 4> kSteps{5, 10, 20, 60};

int TruncToInt(double value) {
    if (!(value > -2147483648.0)) // also NaN
        return INT32_MIN;
    if (value >= 2147483647.0)
        return INT32_MAX;
    return static_cast<int>(value);
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

} // namespace

std::optional<ZoomLevel> LookUpZoomLevel(int level) {
    if (level < 0 || level > 15)
        return std::nullopt;
    const int unitIndex = level / 4; // 0 frames ... 3 hours
    const int step = kSteps[static_cast<std::size_t>(level % 4)];
    return ZoomLevel{4 - unitIndex, step, step * kUnitFrames[static_cast<std::size_t>(unitIndex)]};
}

int FramesToPixel(double frames, int framesPerStep) {
    return TruncToInt(frames / framesPerStep * kPixelsPerStep + kAxisTop);
}

int PixelToFrames(int y, int framesPerStep) {
    if (y < kAxisTop)
        return 0;
    return TruncToInt(static_cast<double>(framesPerStep) / kPixelsPerStep * (y - kAxisTop));
}

int SnapGridFrames(int framesPerStep) {
    // Level 0 would give a grid of 0 frames (a division by zero when snapping).
    return std::max(1, (framesPerStep / 5) / 2);
}

int SnapPixel(int y, int framesPerStep) {
    const int grid = SnapGridFrames(framesPerStep);
    int frames = PixelToFrames(y, framesPerStep);
    frames -= frames % grid;
    return FramesToPixel(frames, framesPerStep);
}

std::optional<TimelineSettings> MakeSettings(int zoomLevel, std::string_view timecodeStart,
                                             double frameRate, bool eventsInFrames,
                                             bool startTimecodeAdded) {
    const std::optional<ZoomLevel> zoom = LookUpZoomLevel(zoomLevel);
    if (!zoom)
        return std::nullopt;
    TimelineSettings settings;
    settings.framesPerStep = zoom->framesPerStep;
    settings.frameRate = frameRate;
    settings.eventsInFrames = eventsInFrames;
    settings.startTimecodeAdded = startTimecodeAdded;
    settings.startOffset =
        startTimecodeAdded ? TruncToInt(EventTimeToFrames(timecodeStart, frameRate)) : 0;
    // A timecode start near the int limit must not wrap the end of the axis.
    settings.startOffset = std::clamp(settings.startOffset, 0, INT32_MAX - kMaxEventFrames);
    settings.endTime = kMaxEventFrames + settings.startOffset;
    return settings;
}

Colour BoxColourForKind(int kind) {
    switch (kind) {
    case kOperandInput:
        return 0xB6FF9D;
    case kOperandOutput:
        return 0xC4C4FF;
    case kOperandFlag:
        return 0xA0C8FF;
    case kOperandVariable:
        return 0xFFFFC8;
    case kOperandPort:
        return 0xFFDCFF;
    case kOperandLcdString:
        return 0xC8DCF0;
    case kOperandDataString:
        return 0xE6E6E6;
    case kOperandSequence:
        return 0xE6FFE6;
    default:
        return 0xC8FFFF;
    }
}

std::string_view ColouringOperand(const CEvnt& event) {
    for (const std::string* data :
         {&event.m_strData1, &event.m_strData2, &event.m_strData3, &event.m_strData4}) {
        if (!data->empty() && IsAsciiLetter(data->front()))
            return *data;
    }
    return {};
}

Colour GetBoxColor(const CVLDoc& doc, const CEvnt& event) {
    const std::string_view operand = ColouringOperand(event);
    if (operand.empty())
        return BoxColourForKind(kOperandNone);
    int index = -1;
    return BoxColourForKind(GetOperandKind(doc, operand, index));
}

std::function<Colour(const CEvnt&)> OperandColours(const CVLDoc& doc) {
    // Shows repeat the same few operands; each name is looked up once per build.
    auto cache = std::make_shared<std::unordered_map<std::string, Colour>>();
    return [&doc, cache](const CEvnt& event) {
        const std::string_view operand = ColouringOperand(event);
        if (operand.empty())
            return BoxColourForKind(kOperandNone);
        auto [it, added] = cache->try_emplace(std::string(operand), 0);
        if (added) {
            int index = -1;
            it->second = BoxColourForKind(GetOperandKind(doc, operand, index));
        }
        return it->second;
    };
}

std::string BoxLabel(const CEvnt& event) {
    std::string label = event.m_strEvent;
    for (const std::string* data :
         {&event.m_strData1, &event.m_strData2, &event.m_strData3, &event.m_strData4}) {
        if (!data->empty())
            label += ": " + *data;
    }
    return label;
}

bool IsBoxLabelOf(std::string_view label, const CEvnt& event) {
    if (!label.starts_with(event.m_strEvent))
        return false;
    label.remove_prefix(event.m_strEvent.size());
    for (const std::string* data :
         {&event.m_strData1, &event.m_strData2, &event.m_strData3, &event.m_strData4}) {
        if (data->empty())
            continue;
        if (!label.starts_with(": ") || label.substr(2, data->size()) != *data)
            return false;
        label.remove_prefix(2 + data->size());
    }
    return label.empty();
}

} // namespace timeline

using namespace timeline;

void CEventBoxOb::Select(Colour highlight, Colour highlightText) {
    m_bSelected = true;
    m_crFill = highlight;
    m_crText = highlightText;
}

void CEventBoxOb::Deselect() {
    m_bSelected = false;
    m_crFill = m_crNormal;
    m_crText = 0;
}

TimelineRect CEventBoxOb::PlaceAt(int x, int y) {
    const TimelineRect old = m_rcBox;
    m_rcBox = {x, y - kBoxHalfHeight, x + kBoxWidth, y + kBoxHalfHeight};
    return old;
}

void CEventBoxOb::MoveBy(int dx, int dy) {
    m_rcBox = m_rcBox.Offset(dx, dy);
}

namespace {

// Placement with an index. Boxes never share pixels across columns (lefts are 100 + 140k and
// boxes 130 wide), a group's boxes always share one column, and a placed box keeps its top: so
// a push only moves a group from one column to the next, and an overlap is looked for among the
// groups of one column whose extent meets the rectangle, each searched by top, comparing rows
// only. The boxes take their columns' left edges at the end.
//
// A head's push cascade follows, from the group it overlaps, the group that each moved group
// then overlaps in the next column; each of those is looked for before that column changes, so
// the cascade is a path fixed by the layout before the push, one group per column from column
// 1 on. Shows where each group overlaps the one before make every head push a long path that
// the next head pushes again: the last cascade's path is kept as the stair, its groups in
// columns 1, 2, 3 ... in path order, held by position instead of in the column lists. It is kept
// only while no listed group right of column 1 meets its rows (else its groups are listed again
// in their columns): then each stair group overlaps, in the next column, only the stair group
// after it, and the last one nothing. A cascade that reaches a stair group goes through the rest
// of the stair and ends there, and pushing that part one column costs nothing, since a stair
// group's column is its position; only the groups before it are moved one at a time.
class BoxPlacer {
public:
    explicit BoxPlacer(std::vector<CEventBoxOb>& boxes) : m_boxes(boxes) {}

    void Place(int index, int centreY) {
        CEventBoxOb& box = Box(index);
        const int group = box.m_nGroup;
        if (static_cast<std::size_t>(group) >= m_groups.size())
            m_groups.resize(static_cast<std::size_t>(group) + 1);
        if (box.m_bGroupHead) {
            box.PlaceAt(kBoxLeft, centreY);
            if (const int q = FirstOverlap(box.m_rcBox, 0, index); q >= 0)
                PushCascade(Box(q).m_nGroup);
        } else {
            box.PlaceAt(kBoxLeft, FirstFreeRow(centreY));
        }
        AddToGroup(index);
    }

    // Puts every box in its group's column.
    void Finish() {
        for (std::size_t k = 0; k < m_stair.size(); ++k)
            GroupAt(m_stair[k]).column = static_cast<int>(k) + 1;
        for (CEventBoxOb& box : m_boxes) {
            const int left = kBoxLeft + kColumnStep * GroupAt(box.m_nGroup).column;
            box.m_rcBox.left = left;
            box.m_rcBox.right = left + kBoxWidth;
        }
    }

private:
    struct Group {
        std::vector<int> boxes; // by top
        // The rows a box's top may not take in the group's column without overlapping one of
        // the group's boxes, as disjoint ranges of whole rows [first, last] by first, merged
        // where they touch: a box from top t to bottom b blocks the tops t - 13 to b - 1.
        std::vector<std::pair<int, int>> blocked;
        int minTop = INT32_MAX;
        int maxBottom = INT32_MIN;
        int column = -1; // not yet in a column; stale while on the stair
        bool onStair = false;
    };
    struct Column {
        std::vector<int> groups; // by the top of their extent
        int tallest = 0;         // the tallest extent any group here has had: the search bound
    };
    // Orders the groups of a column's list or the far list by the top of their extent.
    struct Top {
        int row;
    };
    struct ByTop {
        const BoxPlacer* placer;
        bool operator()(int group, Top top) const {
            return placer->GroupAt(group).minTop < top.row;
        }
        bool operator()(Top top, int group) const {
            return top.row < placer->GroupAt(group).minTop;
        }
    };

    CEventBoxOb& Box(int index) { return m_boxes[static_cast<std::size_t>(index)]; }
    Group& GroupAt(int group) { return m_groups[static_cast<std::size_t>(group)]; }
    const Group& GroupAt(int group) const { return m_groups[static_cast<std::size_t>(group)]; }
    Column& ColumnAt(int column) {
        if (static_cast<std::size_t>(column) >= m_columns.size())
            m_columns.resize(static_cast<std::size_t>(column) + 1);
        return m_columns[static_cast<std::size_t>(column)];
    }

    static void Erase(std::vector<int>& list, int group, int top, const ByTop& byTop) {
        auto it = std::lower_bound(list.begin(), list.end(), Top{top}, byTop);
        while (*it != group)
            ++it;
        list.erase(it);
    }
    static void Insert(std::vector<int>& list, int group, int top, const ByTop& byTop) {
        list.insert(std::upper_bound(list.begin(), list.end(), Top{top}, byTop), group);
    }

    void Unlist(int group) {
        const Group& g = GroupAt(group);
        Erase(ColumnAt(g.column).groups, group, g.minTop, ByTop{this});
        if (g.column >= 2)
            Erase(m_far, group, g.minTop, ByTop{this});
    }

    void List(int group, int column) {
        Group& g = GroupAt(group);
        g.column = column;
        Column& c = ColumnAt(column);
        c.tallest = std::max(c.tallest, g.maxBottom - g.minTop);
        Insert(c.groups, group, g.minTop, ByTop{this});
        if (column >= 2) {
            m_farTallest = std::max(m_farTallest, g.maxBottom - g.minTop);
            Insert(m_far, group, g.minTop, ByTop{this});
        }
    }

    void AddToGroup(int index) {
        const TimelineRect& rect = Box(index).m_rcBox;
        const int group = Box(index).m_nGroup;
        Group& g = GroupAt(group);
        const auto at =
            std::upper_bound(g.boxes.begin(), g.boxes.end(), rect.top,
                             [this](int top, int other) { return top < Box(other).m_rcBox.top; });
        g.boxes.insert(at, index);
        Block(g, rect.top - 2 * kBoxHalfHeight + 1, rect.bottom - 1);
        // The newest group is always in column 0, which holds no stair group.
        if (rect.top < g.minTop || g.column < 0) {
            if (g.column >= 0)
                Unlist(group);
            g.maxBottom = std::max(g.maxBottom, rect.bottom);
            g.minTop = std::min(g.minTop, rect.top);
            List(group, 0);
        } else {
            g.maxBottom = std::max(g.maxBottom, rect.bottom);
            Column& c = ColumnAt(g.column);
            c.tallest = std::max(c.tallest, g.maxBottom - g.minTop);
        }
    }

    // Calls f(group) for each listed group of the column whose extent meets the rows
    // [top, bottom), and for the stair group in the column if its extent does.
    template <typename F> void ForEachGroupMeeting(int column, int top, int bottom, F&& f) {
        Column& c = ColumnAt(column);
        const auto from =
            std::lower_bound(c.groups.begin(), c.groups.end(), Top{top - c.tallest}, ByTop{this});
        for (auto it = from; it != c.groups.end() && GroupAt(*it).minTop < bottom; ++it) {
            if (GroupAt(*it).maxBottom > top)
                f(GroupAt(*it));
        }
        if (column >= 1 && static_cast<std::size_t>(column) <= m_stair.size()) {
            const Group& g = GroupAt(m_stair[static_cast<std::size_t>(column) - 1]);
            if (g.minTop < bottom && g.maxBottom > top)
                f(g);
        }
    }

    // The first box of the group's list (by top) that may reach down to row y.
    std::vector<int>::const_iterator FirstReaching(const Group& g, int y) {
        const int height = 2 * kBoxHalfHeight;
        return std::lower_bound(
            g.boxes.begin(), g.boxes.end(), y - height + 1,
            [this](int other, int value) { return Box(other).m_rcBox.top < value; });
    }

    // The box of the column overlapping the rectangle's rows that comes first in event order,
    // or -1.
    int FirstOverlap(const TimelineRect& rect, int column, int self) {
        int first = -1;
        ForEachGroupMeeting(column, rect.top, rect.bottom, [&](const Group& g) {
            for (auto it = FirstReaching(g, rect.top);
                 it != g.boxes.end() && Box(*it).m_rcBox.top < rect.bottom; ++it) {
                if (*it != self && Box(*it).m_rcBox.bottom > rect.top && (first < 0 || *it < first))
                    first = *it;
            }
        });
        return first;
    }

    // The box that the group, moved into the column, overlaps as a push sees it: the first one
    // (in event order) that the group's last box with an overlap (in event order) overlaps; -1.
    int FirstOverlapOfGroup(int group, int column) {
        int found = -1;
        int finder = -1;
        for (int index : GroupAt(group).boxes) {
            if (index < finder)
                continue;
            if (const int other = FirstOverlap(Box(index).m_rcBox, column, index); other >= 0) {
                found = other;
                finder = index;
            }
        }
        return found;
    }

    static void Block(Group& g, int first, int last) {
        auto& ranges = g.blocked;
        // The first range that ends at or after the row before first: it may merge.
        auto from =
            std::lower_bound(ranges.begin(), ranges.end(), first - 1,
                             [](const std::pair<int, int>& r, int row) { return r.second < row; });
        auto to = from;
        for (; to != ranges.end() && to->first <= last + 1; ++to) {
            first = std::min(first, to->first);
            last = std::max(last, to->second);
        }
        ranges.insert(ranges.erase(from, to), {first, last});
    }

    // The first row from top down that the group leaves free for a box's top.
    static int FirstUnblocked(const Group& g, int top) {
        auto it =
            std::upper_bound(g.blocked.begin(), g.blocked.end(), top,
                             [](int row, const std::pair<int, int>& r) { return row < r.first; });
        if (it != g.blocked.begin() && std::prev(it)->second >= top)
            return std::prev(it)->second + 1;
        return top;
    }

    // The first centre row from y down at which a box in the newest group's column overlaps
    // nothing. Moving down a pixel at a time stays in overlap until a blocked range of rows is
    // passed, so each group's ranges move the row to their end; the passes over the groups
    // (column 0 holds no stair group) repeat until none moves it any more. A group whose top is
    // below the row plus a box's height blocks nothing yet, and neither does any after it.
    int FirstFreeRow(int y) {
        int top = y - kBoxHalfHeight;
        const Column& c = ColumnAt(0);
        for (bool moved = true; moved;) {
            moved = false;
            for (auto it = std::lower_bound(c.groups.begin(), c.groups.end(), Top{top - c.tallest},
                                            ByTop{this});
                 it != c.groups.end() && GroupAt(*it).minTop < top + 2 * kBoxHalfHeight; ++it) {
                if (const int free = FirstUnblocked(GroupAt(*it), top); free != top) {
                    top = free;
                    moved = true;
                }
            }
        }
        return top + kBoxHalfHeight;
    }

    // Pushes the group (in column 0) one column right, and each group that a moved group then
    // overlaps in the next column after it.
    void PushCascade(int group) {
        std::vector<int>& moved = m_moved; // moved one at a time, in column order
        moved.clear();
        int entry = -1; // the stair position the cascade reached
        for (int column = 0; group >= 0; ++column) {
            if (GroupAt(group).onStair) {
                // The rest of the stair moves with it, and the cascade ends there: no group
                // listed right of column 1 meets the stair's rows.
                entry = column - 1;
                break;
            }
            const int found = FirstOverlapOfGroup(group, column + 1);
            Unlist(group);
            moved.push_back(group);
            group = found >= 0 ? Box(found).m_nGroup : -1;
        }

        // The stair groups before the one reached stay in their columns, listed again; the
        // moved groups take their places (columns 1, 2, ...) in front of the rest of the stair.
        const std::size_t left = entry < 0 ? m_stair.size() : static_cast<std::size_t>(entry);
        for (std::size_t k = 0; k < left; ++k)
            Settle(m_stair[k], static_cast<int>(k) + 1);
        if (left > 0) {
            m_stair.erase(m_stair.begin(), m_stair.begin() + static_cast<std::ptrdiff_t>(left));
            ClearSpan();
            for (int g : m_stair)
                Span(g);
        }
        for (int g : moved) {
            GroupAt(g).onStair = true;
            Span(g);
        }
        m_stair.insert(m_stair.begin(), moved.begin(), moved.end());
        if (FarGroupMeets(m_stairTop, m_stairBottom)) {
            // A listed group may overlap a stair group in the next column: no stair.
            for (std::size_t k = 0; k < m_stair.size(); ++k)
                Settle(m_stair[k], static_cast<int>(k) + 1);
            m_stair.clear();
            ClearSpan();
        }
    }

    void Settle(int group, int column) {
        GroupAt(group).onStair = false;
        List(group, column);
    }

    void ClearSpan() {
        m_stairTop = INT32_MAX;
        m_stairBottom = INT32_MIN;
    }
    void Span(int group) {
        m_stairTop = std::min(m_stairTop, GroupAt(group).minTop);
        m_stairBottom = std::max(m_stairBottom, GroupAt(group).maxBottom);
    }

    // Whether a listed group right of column 1 meets the rows [top, bottom).
    bool FarGroupMeets(int top, int bottom) const {
        if (top >= bottom)
            return false;
        auto it =
            std::lower_bound(m_far.begin(), m_far.end(), Top{top - m_farTallest}, ByTop{this});
        for (; it != m_far.end() && GroupAt(*it).minTop < bottom; ++it) {
            if (GroupAt(*it).maxBottom > top)
                return true;
        }
        return false;
    }

    std::vector<CEventBoxOb>& m_boxes;
    std::vector<Group> m_groups;
    std::vector<Column> m_columns;
    std::deque<int> m_stair; // m_stair[k] is in column k + 1
    int m_stairTop = INT32_MAX;
    int m_stairBottom = INT32_MIN;
    std::vector<int> m_far; // the listed groups right of column 1, by top
    int m_farTallest = 0;
    std::vector<int> m_moved;
};

} // namespace

namespace {

// The time of an event on the axis, start offset included, and its frame count without it.
std::pair<long long, int> AxisTime(const CEvnt& event, const TimelineSettings& settings) {
    const double frames = EventTimeToFrames(event.m_strTime, settings.frameRate);
    return {TruncToInt(frames + settings.startOffset), TruncToInt(frames)};
}

} // namespace

void CEventBoxList::Build(const CEvntList& events, const TimelineSettings& settings,
                          const ColourOf& colourOf) {
    m_boxes.clear();
    m_boxes.resize(events.size());
    m_axisFrames.resize(events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        const CEvnt& event = *events[i];
        CEventBoxOb& box = m_boxes[i];
        std::tie(m_axisFrames[i], box.m_nFrames) = AxisTime(event, settings);
        box.m_strTime = event.m_strTime;
        box.m_nEvent = static_cast<int>(i);
        box.m_strLabel = BoxLabel(event);
        box.m_crNormal = box.m_crFill = colourOf ? colourOf(event) : BoxColourForKind(0);
    }
    LayOut(settings);
}

bool CEventBoxList::TakeTime(std::size_t i, const CEvnt& event, const TimelineSettings& settings) {
    CEventBoxOb& box = m_boxes[i];
    box.m_strTime = event.m_strTime;
    const auto [axis, frames] = AxisTime(event, settings);
    const bool moved = axis != m_axisFrames[i] || frames != box.m_nFrames;
    m_axisFrames[i] = axis;
    box.m_nFrames = frames;
    return moved;
}

void CEventBoxList::LayOut(const TimelineSettings& settings) {
    BoxPlacer placer(m_boxes);
    // Bands of a fifth of a step from the start offset; an event below the band being scanned
    // (out of order) joins it.
    const long long band = std::max(1, settings.framesPerStep / 5);
    long long bandStart = settings.startOffset;
    int group = 0;
    bool open = false;
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        const long long t = m_axisFrames[i];
        if (t >= bandStart + band) {
            if (open) {
                ++group;
                open = false;
            }
            // Events past the end of the axis still get a box in a band of their own, so that
            // box i always shows event i.
            bandStart += (t - bandStart) / band * band;
        }
        CEventBoxOb& box = m_boxes[i];
        box.m_bGroupHead = !open;
        open = true;
        box.m_nGroup = group;
        placer.Place(static_cast<int>(i), FramesToPixel(box.m_nFrames, settings.framesPerStep));
    }
    placer.Finish();
}

int CEventBoxList::HitTest(int x, int y) const {
    for (std::size_t i = 0; i < m_boxes.size(); ++i) {
        if (m_boxes[i].m_rcBox.HitTest(x, y))
            return static_cast<int>(i);
    }
    return -1;
}

int CEventBoxList::RightmostEdge() const {
    int right = 0;
    for (const CEventBoxOb& box : m_boxes)
        right = std::max(right, box.m_rcBox.right);
    return right;
}

namespace timeline {

int AxisX(const TimelineSettings& settings) {
    return settings.startTimecodeAdded ? 80 : 60;
}

int AxisSpan(const TimelineSettings& settings) {
    return TruncToInt(std::ceil(static_cast<double>(settings.endTime - settings.startOffset) /
                                settings.framesPerStep * kPixelsPerStep));
}

int ScrollHeight(const TimelineSettings& settings) {
    return AxisSpan(settings) + 30;
}

std::string AxisLabel(int frames, const TimelineSettings& settings) {
    if (settings.eventsInFrames)
        return std::to_string(frames);
    return settings.startTimecodeAdded ? FramesToTimecodeText(frames, settings.frameRate)
                                       : FramesToMinSecText(frames, settings.frameRate);
}

std::vector<AxisTick> AxisTicks(const TimelineSettings& settings, int top, int bottom) {
    std::vector<AxisTick> ticks;
    const int last = AxisSpan(settings) + kAxisTop;
    // The first tick row at or below top.
    int y = kAxisTop;
    if (top > kAxisTop)
        y += (top - kAxisTop + 9) / 10 * 10;
    for (; y <= last && y < bottom; y += 10) {
        AxisTick tick;
        tick.y = y;
        tick.major = (y - kAxisTop) % kPixelsPerStep == 0;
        if (tick.major) {
            const long long frames =
                settings.startOffset +
                static_cast<long long>((y - kAxisTop) / kPixelsPerStep) * settings.framesPerStep;
            tick.label =
                AxisLabel(static_cast<int>(std::min<long long>(frames, INT32_MAX)), settings);
        }
        ticks.push_back(std::move(tick));
    }
    return ticks;
}

} // namespace timeline
