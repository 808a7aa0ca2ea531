#include "views/sequences/timeline/timeline_view.h"

#include "controls/commandbars/view_popup.h"
#include "link/live_commands.h"
#include "platform/qt/colors.h"
#include "platform/qt/fonts.h"
#include "platform/qt/gdi.h"
#include "platform/qt/mdi_template.h"
#include "platform/ui_services.h"
#include "script/time_conversions.h"
#include "views/common/update_hints.h"
#include "views/gridbase/print_services.h"
#include "views/sequences/core/event_edits.h"
#include "views/sequences/event_editor/event_view.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRegion>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace gdi = platform::qt;
using timeline::TimelineRect;

namespace {

constexpr gdi::COLORREF kLabelBlue = 0xFF0000;
constexpr gdi::COLORREF kHoverFill = 0xA5FFFF;

void Box(const std::string& text, const std::string& caption) {
    platform::Ui().MessageBox({text, caption, platform::MsgButtons::Ok});
}

QRect ToQRect(const TimelineRect& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

// The time text of an event moved to `frames`, kept within the times an event can hold; it
// reads back and compiles as that frame.
std::string TimeTextAt(long long frames, double rate) {
    frames = std::clamp<long long>(frames, 0, timeline::kMaxEventFrames);
    const std::string text = EventTimeTextOfFrame(frames, rate);
    // The last frame has no text of its own at 29.97: the one before it is the latest time.
    return text.empty() ? EventTimeTextOfFrame(frames - 1, rate) : text;
}

const QFont& AxisFont() {
    static const QFont font = gdi::FontFromLogFont({16, 700, false, false, false, 0, "Arial"});
    return font;
}

const QFont& BoxFont() {
    static const QFont font = gdi::FontFromLogFont({14, 400, false, false, false, 0, "Arial"});
    return font;
}

void DrawBox(QPainter& painter, const CEventBoxOb& box, int axisX) {
    const TimelineRect& r = box.m_rcBox;
    gdi::FillSolidRect(painter, gdi::GdiRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1),
                       box.m_crFill);
    painter.save();
    painter.setClipRect(ToQRect(r));
    painter.setFont(BoxFont());
    gdi::DrawTextTop(painter, r.left + 2, r.top, QString::fromLatin1(box.m_strLabel.c_str()),
                     box.m_crText);
    painter.restore();
    if (box.m_bGroupHead)
        gdi::DrawLine(painter, axisX, r.top + 7, r.left, r.top + 7,
                      gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
}

} // namespace

TimelineRect CMouseHoverBox::MoveTo(int x, int y) {
    m_rcOld = m_rcBox;
    m_rcBox = {x - 100, y - 25, x - 30, y - 10};
    return m_rcOld;
}

void PaintTimeline(QPainter& painter, const CEventBoxList& boxes,
                   const timeline::TimelineSettings& settings, const QRect& area,
                   const CMouseHoverBox* hover) {
    gdi::BeginGdiPainting(painter);
    gdi::FillSolidRect(painter, gdi::GdiRect::FromQRect(area), 0xFFFFFF);
    const int x0 = timeline::AxisX(settings);
    const int span = timeline::AxisSpan(settings);
    const gdi::COLORREF shadow = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    const int top = std::max(area.top(), timeline::kAxisTop);
    const int bottom = std::min(area.bottom() + 1, span + timeline::kAxisTop + 1);
    if (top < bottom)
        gdi::DrawLine(painter, x0, top, x0, bottom, shadow);
    painter.setFont(AxisFont());
    // A label's rows start 9 above its tick: ask for the ticks a little below the area too.
    for (const timeline::AxisTick& tick :
         timeline::AxisTicks(settings, area.top() - 10, area.bottom() + 20)) {
        gdi::DrawLine(painter, x0 - 4, tick.y, x0 + (tick.major ? 15 : 5), tick.y, shadow);
        if (tick.major)
            gdi::DrawTextTop(painter, 5, tick.y - 9, QString::fromStdString(tick.label),
                             kLabelBlue);
    }
    const TimelineRect paint{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
    // A group's head draws its connector from the axis, which may cross the area on its own.
    const auto connectorCrosses = [&paint](const CEventBoxOb& box) {
        const int y = box.m_rcBox.top + 7;
        return box.m_bGroupHead && y >= paint.top && y < paint.bottom;
    };
    for (const CEventBoxOb& box : boxes.Boxes())
        if (connectorCrosses(box) || box.m_rcBox.Overlaps(paint))
            DrawBox(painter, box, x0);
    if (hover) {
        const TimelineRect& r = hover->GetRect();
        gdi::FillSolidRect(painter, gdi::GdiRect(r.left, r.top, r.right, r.bottom), 0);
        gdi::FillSolidRect(painter, gdi::GdiRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1),
                           kHoverFill);
        painter.setFont(BoxFont());
        gdi::DrawTextTop(painter, r.left + 2, r.top, QString::fromStdString(hover->m_strText), 0);
    }
}

// ---- TimelineCanvas ----

TimelineCanvas::TimelineCanvas(CVwTimeline& view) : view_(view) {
    setMouseTracking(true); // "Move Event" follows the mouse without a button
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TimelineCanvas::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintTimeline(painter, view_.boxes_, view_.settings_, event->rect(),
                  view_.dragging_ ? &view_.hover_ : nullptr);
}

void TimelineCanvas::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        view_.OnLButtonDown(event->position().toPoint(), event->modifiers());
}

void TimelineCanvas::mouseMoveEvent(QMouseEvent* event) {
    view_.OnMouseMove(event->position().toPoint());
}

void TimelineCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        view_.OnLButtonUp(event->position().toPoint());
}

void TimelineCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        view_.OnLButtonDblClk(event->position().toPoint(), event->modifiers());
}

void TimelineCanvas::contextMenuEvent(QContextMenuEvent* event) {
    view_.OnContextMenu(event->pos(), event->globalPos());
    event->accept();
}

void TimelineCanvas::keyPressEvent(QKeyEvent* event) {
    const bool up = event->key() == Qt::Key_Up;
    if ((up || event->key() == Qt::Key_Down) && view_.HasSelection()) {
        // The nudge is all the key does: passed on, it would scroll the pane a line as well.
        view_.NudgeSelectedEvents(up);
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- CVwTimeline ----

CVwTimeline::CVwTimeline(CVLDoc& doc, ViewServices& services, QWidget* parent)
    : CVLView(doc, services, parent), scroll_(new QScrollArea(this)),
      canvas_(new TimelineCanvas(*this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);
    // The scroll area fits the canvas to the pane; the canvas's minimum is the picture's size.
    scroll_->setWidgetResizable(true);
    scroll_->setWidget(canvas_);
    scroll_->setBackgroundRole(QPalette::Base);
    canvas_->setMinimumSize(1000, 1000);
    scroll_->viewport()->installEventFilter(this);
    DeclareCommands();
}

CVwTimeline::~CVwTimeline() = default;

bool CVwTimeline::eventFilter(QObject* watched, QEvent* event) {
    // The canvas leaves the wheel to the scroll area; the extra line comes first.
    if (watched == scroll_->viewport() && event->type() == QEvent::Wheel)
        WheelTurned(static_cast<QWheelEvent*>(event)->angleDelta().y());
    return CVLView::eventFilter(watched, event);
}

void CVwTimeline::WheelTurned(int angleDelta) {
    constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
    if (angleDelta == 0)
        return;
    if ((wheelRest_ < 0) != (angleDelta < 0))
        wheelRest_ = 0;
    wheelRest_ += angleDelta;
    QScrollBar* vertical = scroll_->verticalScrollBar();
    // Toward the user (negative) is down.
    for (; wheelRest_ <= -kNotch; wheelRest_ += kNotch)
        vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    for (; wheelRest_ >= kNotch; wheelRest_ -= kNotch)
        vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
}

std::string CVwTimeline::ViewSubject() const {
    return seq_ ? seq_->m_strName : std::string();
}

std::string CVwTimeline::FrameCaption() const {
    return seq_ ? "[" + seq_->m_strName + "] of " + Doc().GetScriptName() : std::string();
}

void CVwTimeline::DeclareCommands() {
    using namespace vl_ids;
    Commands()
        .On(kInsertEvent, [this] { ForwardToGrid(kInsertEvent); })
        .On(
            kEditCut, [this] { ForwardToGrid(kEditCut); },
            [](gdi::CommandUi& ui) { ui.SetText("Cu&t Events\tCtrl+X"); })
        .On(
            kEditCopy, [this] { ForwardToGrid(kEditCopy); },
            [](gdi::CommandUi& ui) { ui.SetText("&Copy Events\tCtrl+C"); })
        .On(
            kEditPaste, [this] { PasteEvents(); },
            [](gdi::CommandUi& ui) {
                ui.SetText("&Paste Events\tCtrl+V");
                ui.Enable(CEvntView::ClipboardOffersEvents());
            })
        .On(kDeleteEvents, [this] { OnDeleteEvents(); })
        .On(kMoveEvent, [this] { OnMoveEvent(); })
        .On(kRunNow, [this] { OnRunNow(); })
        // The base prints the script listing; the timeline prints its picture.
        .On(kFilePrint, [this] { PrintTimeline(false); })
        .On(kFilePrintDirect, [this] { PrintTimeline(true); })
        .On(kFilePrintPreview, [this] { PrintPreviewTimeline(); });
}

void CVwTimeline::OnInitialUpdate() {
    CVLDoc& doc = Doc();
    seq_ = doc.m_posCurrentSeq;
    zoomLevel_ = timeline::kDefaultZoomLevel;
    if (seq_)
        timecodeStart_ = FramesToTimecodeText(seq_->m_dChaseStart, doc.GetFrameRate());
    RebuildBoxes();
    RetitleFrame();
}

void CVwTimeline::OnUpdate(platform::View*, long hint, void* object) {
    if (!HintConcernsView(hint, object) || !seq_)
        return;
    if (hint == hints::kRepaint) {
        // Some edits tell the views only to draw again: the boxes are checked against the
        // events, so that none is left showing, or nudged from, an old time. Save As sends it
        // once the script has its new name, which the title shows.
        FollowEventTexts({});
        RetitleFrame();
    } else if (const auto* properties = hints::As<hints::SequenceChanged>(hint, object)) {
        if (!properties->sequence)
            return; // the list of sequences: this one's boxes stay
        if (properties->what & hints::SequenceChanged::kName)
            RetitleFrame();
        if (properties->what & hints::SequenceChanged::kTimecode)
            FollowTimecodeStart();
    } else if (const auto* toggled = hints::As<hints::SkipToggled>(hint, object)) {
        SelectBox({}, toggled->event);
    } else if (hint == hints::kTimeDisplay) {
        FollowTimecodeStart();
    } else if (const auto* changed = hints::As<hints::EventsChanged>(hint, object)) {
        using What = hints::EventsChanged::What;
        if (!(changed->what & (What::kTimes | What::kList | What::kTexts)))
            return; // a selection only: the grid follows the timeline, not the other way
        if (changed->what & (What::kTimes | What::kList))
            RebuildBoxes();
        else
            FollowEventTexts(changed->events);
        if (changed->origin != this && changed->what & What::kSelection) {
            Qt::KeyboardModifiers modifiers;
            for (int event : changed->events) {
                SelectBox(modifiers, event);
                modifiers = Qt::ControlModifier;
            }
        }
    }
}

void CVwTimeline::SetZoomLevel(int level) {
    if (!timeline::LookUpZoomLevel(level)) {
        // The previous level stays: no division by a step of nothing.
        Box("Zoom Level Not Found", platform::DefaultCaption());
        return;
    }
    zoomLevel_ = level;
    RebuildBoxes();
}

// The frame's start field and the toggles change what the sequence says: read it again.
void CVwTimeline::FollowTimecodeStart() {
    timecodeStart_ = FramesToTimecodeText(seq_->m_dChaseStart, Doc().GetFrameRate());
    RebuildBoxes();
}

void CVwTimeline::RebuildBoxes() {
    CVLDoc& doc = Doc();
    if (busy_ || !seq_)
        return;
    busy_ = true;
    ++rebuilds_;
    canvas_->setUpdatesEnabled(false);
    selection_.clear();
    const ViewSettings view = Services().Settings();
    settings_ = *timeline::MakeSettings(zoomLevel_, timecodeStart_, doc.GetFrameRate(),
                                        view.eventsInFrames, view.timecodeStartAdded);
    boxes_.Build(seq_->m_poEventList, settings_, timeline::OperandColours(doc));
    if (grabbed_ >= static_cast<int>(boxes_.size()))
        grabbed_ = -1;
    UpdateExtent();
    busy_ = false;
    canvas_->setUpdatesEnabled(true);
    canvas_->update();
}

void CVwTimeline::FollowEventTexts(std::span<const int> events) {
    if (busy_ || !seq_)
        return;
    const auto& list = seq_->m_poEventList;
    if (list.size() != boxes_.size()) {
        RebuildBoxes(); // not an edit in place after all
        return;
    }
    bool moved = false;
    std::vector<std::size_t> relabelled;
    const auto check = [&](std::size_t i) {
        const CEvnt& event = *list[i];
        // Another text of the same frame (a time typed in another form) moves nothing.
        if (boxes_[i].m_strTime != event.m_strTime && boxes_.TakeTime(i, event, settings_))
            moved = true;
        if (!timeline::IsBoxLabelOf(boxes_[i].m_strLabel, event))
            relabelled.push_back(i);
    };
    if (events.empty()) {
        for (std::size_t i = 0; i < list.size(); ++i)
            check(i);
    } else {
        for (int event : events)
            if (event >= 0 && static_cast<std::size_t>(event) < list.size())
                check(static_cast<std::size_t>(event));
    }
    if (!relabelled.empty()) {
        const auto colourOf = timeline::OperandColours(Doc());
        for (std::size_t i : relabelled) {
            CEventBoxOb& box = boxes_[i];
            box.m_strLabel = timeline::BoxLabel(*list[i]);
            box.m_crNormal = colourOf(*list[i]);
            if (!box.m_bSelected)
                box.m_crFill = box.m_crNormal;
            InvalidateBox(static_cast<int>(i));
        }
    }
    if (!moved)
        return;
    // A box's time decides its group and every placement after it: the boxes are placed
    // again, and only those that came out elsewhere are drawn again, where they were and
    // where they are.
    ++rebuilds_;
    std::vector<TimelineRect> before(boxes_.size());
    std::vector<bool> heads(boxes_.size());
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        before[i] = boxes_[i].m_rcBox;
        heads[i] = boxes_[i].m_bGroupHead;
    }
    boxes_.LayOut(settings_);
    // Only what shows in the pane is drawn again: the rectangles a moved box left and took and
    // their connector strips, each on its own while they are few; around them all when many
    // are in view (a region of many rectangles costs more to build than to paint).
    const QRect visible(-canvas_->pos(), scroll_->viewport()->size());
    std::vector<QRect> dirty;
    QRect around;
    const auto add = [&](const TimelineRect& r) {
        for (const QRect& part :
             {ToQRect(r), QRect(5, r.top + 7, std::max(0, r.left - 5), 1)}) // connector strip
            if (const QRect shown = part & visible; !shown.isEmpty()) {
                dirty.push_back(shown);
                around |= shown;
            }
    };
    for (std::size_t i = 0; i < boxes_.size(); ++i) {
        const CEventBoxOb& box = boxes_[i];
        if (box.m_rcBox == before[i] && box.m_bGroupHead == heads[i])
            continue;
        add(before[i]);
        add(box.m_rcBox);
    }
    constexpr std::size_t kFewRects = 32;
    if (dirty.size() > kFewRects) {
        canvas_->update(around);
    } else if (!dirty.empty()) {
        QRegion region;
        for (const QRect& rect : dirty)
            region += rect;
        canvas_->update(region);
    }
    UpdateExtent();
}

void CVwTimeline::UpdateExtent() {
    int lowest = 0;
    for (const CEventBoxOb& box : boxes_.Boxes())
        lowest = std::max(lowest, box.m_rcBox.bottom);
    QSize extent(boxes_.RightmostEdge() + 10,
                 std::max(timeline::ScrollHeight(settings_), lowest + 10));
    if (dragging_)
        extent = extent.expandedTo(canvas_->minimumSize());
    if (canvas_->minimumSize() == extent)
        return;
    // What the picture shows at a point does not depend on its size: grown or shrunk, only
    // what came into view is drawn. Static only for this resize: a static picture that its
    // window moves or resizes leaves stale pixels beside it.
    const QPoint at = canvas_->pos();
    canvas_->setAttribute(Qt::WA_StaticContents);
    canvas_->setMinimumSize(extent);
    // Laid out now, not at the next turn of the event loop: a shrunk picture gives its
    // scroll range back at once. The layout the new minimum asked for is this one, and the
    // scroll bars' own (queued) relayout runs now too, so that they are drawn once.
    QEvent layout(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(scroll_, &layout);
    QCoreApplication::removePostedEvents(scroll_->viewport(), QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(scroll_, QEvent::MetaCall);
    canvas_->setAttribute(Qt::WA_StaticContents, false);
    if (canvas_->pos() != at)
        canvas_->update(); // the scroll position gave way: the whole view is new
    if (frame_ && !dragging_)
        frame_->PictureResized();
}

int CVwTimeline::PreferredWidth() const {
    const int frame = 2 * scroll_->frameWidth();
    int width = canvas_->minimumWidth() + frame;
    // A picture taller than the pane brings the vertical bar beside it.
    if (canvas_->minimumHeight() > scroll_->height() - frame)
        width += scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                               scroll_->verticalScrollBar());
    return width;
}

CVwTimeline::MouseState CVwTimeline::State() const {
    if (dragging_)
        return MouseState::Dragging;
    return armed_ ? MouseState::Armed : MouseState::Idle;
}

CEvnt* CVwTimeline::EventOfBox(int box) const {
    if (!seq_ || box < 0 || box >= static_cast<int>(boxes_.size()))
        return nullptr;
    const int event = boxes_[static_cast<std::size_t>(box)].m_nEvent;
    if (event < 0 || event >= static_cast<int>(seq_->m_poEventList.size()))
        return nullptr;
    return seq_->m_poEventList[static_cast<std::size_t>(event)].get();
}

void CVwTimeline::InvalidateBox(int box) {
    InvalidateArea(boxes_[static_cast<std::size_t>(box)].m_rcBox);
}

void CVwTimeline::InvalidateArea(const TimelineRect& r) {
    canvas_->update(ToQRect(r));
    // Its connector strip from the axis.
    canvas_->update(QRect(5, r.top + 7, std::max(0, r.left - 5), 1));
}

void CVwTimeline::ClearSelection() {
    for (int box : selection_) {
        boxes_[static_cast<std::size_t>(box)].Deselect();
        InvalidateBox(box);
    }
    selection_.clear();
}

void CVwTimeline::AddToSelection(int box) {
    selection_.push_back(box);
    boxes_[static_cast<std::size_t>(box)].Select(gdi::GetSysColor(gdi::COLOR_HIGHLIGHT),
                                                 gdi::GetSysColor(gdi::COLOR_HIGHLIGHTTEXT));
    InvalidateBox(box);
}

int CVwTimeline::SelectBox(Qt::KeyboardModifiers modifiers, int box) {
    if (box >= static_cast<int>(boxes_.size()))
        box = -1;
    const auto selected = [this](int b) {
        return std::find(selection_.begin(), selection_.end(), b) != selection_.end();
    };
    if (modifiers == Qt::ShiftModifier) {
        if (selection_.empty()) {
            if (box >= 0)
                AddToSelection(box);
        } else if (box >= 0) {
            // Only downward in index: a click above the first selected box adds no run.
            const int first = boxes_[static_cast<std::size_t>(selection_.front())].m_nEvent;
            const int last = boxes_[static_cast<std::size_t>(box)].m_nEvent;
            for (int b = 0; b < static_cast<int>(boxes_.size()); ++b) {
                const int event = boxes_[static_cast<std::size_t>(b)].m_nEvent;
                if (event > first && event < last && !selected(b))
                    AddToSelection(b);
            }
            if (!selected(box))
                AddToSelection(box);
        }
    } else if (modifiers == Qt::ControlModifier) {
        if (box >= 0 && !selected(box))
            AddToSelection(box);
    } else {
        ClearSelection();
        if (box >= 0)
            AddToSelection(box);
    }
    return box;
}

void CVwTimeline::SendSelection() {
    CVLDoc& doc = Doc();
    if (!seq_)
        return;
    std::vector<int> events;
    for (int box : selection_)
        events.push_back(boxes_[static_cast<std::size_t>(box)].m_nEvent);
    hints::SendEventsChanged(doc, *seq_, hints::EventsChanged::kSelection, events, this);
}

void CVwTimeline::OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers) {
    if (busy_)
        return;
    if (moveEventDrag_)
        return; // the press of a "Move Event" drag only drops it, at the release
    dragStarted_ = false;
    const int box = SelectBox(modifiers, boxes_.HitTest(point.x(), point.y()));
    if (box < 0)
        return;
    armed_ = true;
    const TimelineRect& r = boxes_[static_cast<std::size_t>(box)].m_rcBox;
    anchor_ = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    anchorFrames_ = timeline::PixelToFrames(anchor_.y(), settings_.framesPerStep);
    grabbed_ = box;
    SendSelection();
}

void CVwTimeline::OnMoveEvent() {
    if (busy_)
        return;
    dragStarted_ = false;
    armed_ = true;
    if (selection_.empty())
        return;
    moveEventDrag_ = true;
    grabbed_ = selection_.front();
    const TimelineRect& r = boxes_[static_cast<std::size_t>(grabbed_)].m_rcBox;
    anchor_ = QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    anchorFrames_ = timeline::PixelToFrames(anchor_.y(), settings_.framesPerStep);
    SendSelection();
}

void CVwTimeline::OnMouseMove(QPoint point) {
    if (!armed_ || busy_ || selection_.empty())
        return;
    if (std::abs(anchor_.x() - point.x()) < 3 && std::abs(anchor_.y() - point.y()) < 3)
        return;
    const QPoint snapped(point.x(), timeline::SnapPixel(point.y(), settings_.framesPerStep));
    DragSelectedBoxes(snapped);
    ShowDragTime(snapped);
    UpdateExtent(); // a box dragged past the edge makes room to scroll to
    AutoScroll(snapped);
    anchor_ = snapped;
}

void CVwTimeline::DragSelectedBoxes(QPoint snapped) {
    dragging_ = true;
    if (!dragStarted_) {
        // The grabbed box takes the time of its centre row; the others keep their distance,
        // counted in the frames the events' own times run at.
        const double rate = Doc().GetFrameRate();
        for (int box : selection_)
            if (const CEvnt* event = EventOfBox(box))
                boxes_[static_cast<std::size_t>(box)].m_nFrames =
                    static_cast<int>(std::clamp<long long>(EventTimeFrame(event->m_strTime, rate),
                                                           std::numeric_limits<int>::min() / 2,
                                                           std::numeric_limits<int>::max() / 2));
        const auto it = std::find(selection_.begin(), selection_.end(), grabbed_);
        if (it != selection_.end()) {
            CEventBoxOb& grabbed = boxes_[static_cast<std::size_t>(grabbed_)];
            const int d = anchorFrames_ - grabbed.m_nFrames;
            for (int box : selection_)
                if (box != grabbed_)
                    boxes_[static_cast<std::size_t>(box)].m_nFrames += d;
            grabbed.m_nFrames = anchorFrames_;
        }
        dragStarted_ = true;
    }
    const int frames = timeline::PixelToFrames(snapped.y(), settings_.framesPerStep) -
                       timeline::PixelToFrames(anchor_.y(), settings_.framesPerStep);
    for (int box : selection_) {
        InvalidateBox(box);
        CEventBoxOb& b = boxes_[static_cast<std::size_t>(box)];
        b.MoveBy(snapped.x() - anchor_.x(), snapped.y() - anchor_.y());
        b.m_nFrames += frames;
        InvalidateBox(box);
    }
}

void CVwTimeline::ShowDragTime(QPoint snapped) {
    CVLDoc& doc = Doc();
    const double rate = doc.GetFrameRate();
    long long frames = timeline::PixelToFrames(snapped.y(), settings_.framesPerStep);
    if (settings_.startTimecodeAdded)
        frames += static_cast<long long>(EventTimeToFrames(timecodeStart_, rate));
    frames = std::min<long long>(frames, settings_.endTime);
    hover_.SetText(settings_.eventsInFrames
                       ? std::to_string(frames)
                       : FramesToTimecodeText(static_cast<double>(frames), rate));
    const TimelineRect old = hover_.MoveTo(snapped.x(), snapped.y());
    canvas_->update(ToQRect(old));
    canvas_->update(ToQRect(hover_.GetRect()));
}

void CVwTimeline::AutoScroll(QPoint snapped) {
    const QPoint inView = canvas_->mapTo(scroll_->viewport(), snapped);
    const QRect client = scroll_->viewport()->rect();
    QScrollBar* vertical = scroll_->verticalScrollBar();
    QScrollBar* horizontal = scroll_->horizontalScrollBar();
    if (inView.y() >= client.bottom() + 1 - 10)
        vertical->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    else if (inView.y() <= client.top() + 10)
        vertical->triggerAction(QAbstractSlider::SliderSingleStepSub);
    if (inView.x() <= client.left() + 10)
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (inView.x() >= client.right() + 1 - 10)
        horizontal->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void CVwTimeline::OnLButtonUp(QPoint) {
    armed_ = false;
    moveEventDrag_ = false;
    if (busy_ || !dragging_)
        return;
    dragging_ = false;
    canvas_->update(ToQRect(hover_.GetRect()));
    CVLDoc& doc = Doc();
    if (!seq_)
        return;
    std::vector<int> events;
    std::vector<std::string> times;
    for (int box : selection_) {
        CEventBoxOb& b = boxes_[static_cast<std::size_t>(box)];
        if (EventOfBox(box)) {
            events.push_back(b.m_nEvent);
            times.push_back(TimeTextAt(b.m_nFrames, doc.GetFrameRate()));
        }
        b.Deselect();
        InvalidateBox(box);
    }
    selection_.clear();
    eventedits::MoveEvents(doc, *seq_, events, times, this);
}

void CVwTimeline::NudgeSelectedEvents(bool earlier) {
    CVLDoc& doc = Doc();
    if (busy_ || !seq_ || selection_.empty())
        return;
    const double rate = doc.GetFrameRate();
    std::vector<int> events;
    std::vector<std::string> times;
    bool moved = false;
    for (int box : selection_) {
        const CEvnt* event = EventOfBox(box);
        if (!event)
            continue;
        // From the frame the event's own time runs at (the box is only its picture), to the
        // next one, in a text that runs there: at 29.97 a text counts 30 frames to the second.
        const long long frame = EventTimeFrame(event->m_strTime, rate);
        std::string time = TimeTextAt(frame + (earlier ? -1 : 1), rate);
        if (EventTimeFrame(time, rate) == frame)
            time = event->m_strTime; // at either end already
        moved = moved || time != event->m_strTime;
        events.push_back(boxes_[static_cast<std::size_t>(box)].m_nEvent);
        times.push_back(std::move(time));
    }
    if (!moved)
        return; // nothing to mark, and the selection stays as it is
    selection_.clear();
    for (int event : eventedits::MoveEvents(doc, *seq_, events, times, this))
        AddToSelection(event);
    KeepSelectionInView();
}

void CVwTimeline::KeepSelectionInView() {
    if (selection_.empty())
        return;
    const TimelineRect& r = boxes_[static_cast<std::size_t>(selection_.back())].m_rcBox;
    scroll_->ensureVisible((r.left + r.right) / 2, (r.top + r.bottom) / 2, r.Width() / 2,
                           r.Height() / 2);
}

void CVwTimeline::OnLButtonDblClk(QPoint point, Qt::KeyboardModifiers modifiers) {
    // What the first click selected runs; the second click selects as a click does.
    OnRunNow();
    OnLButtonDown(point, modifiers);
}

void CVwTimeline::OnRunNow() {
    CVLDoc& doc = Doc();
    if (!seq_)
        return;
    const std::vector<int> boxes = selection_;
    for (int box : boxes)
        if (CEvnt* event = EventOfBox(box))
            showlink::DownloadEventNow(doc, *seq_, *event);
}

GVPMenuPtr CVwTimeline::BuildContextMenu() const {
    using namespace vl_ids;
    auto menu = std::make_shared<GVPMenu>();
    GVPMenu& popup = menu->Popup("Popup");
    popup.Item("Insert Event\tCtrl+Y", kInsertEvent)
        .Item("Delete Event\tCtrl+D", kDeleteEvents)
        .Item("Move Event", kMoveEvent)
        .Separator()
        .Item("Run Event\tF7", kRunNow)
        .Separator()
        .Item("Cu&t\tCtrl+X", kEditCut)
        .Item("&Copy\tCtrl+C", kEditCopy)
        .Item("&Paste\tCtrl+V", kEditPaste);
    return menu;
}

void CVwTimeline::OnContextMenu(QPoint point, QPoint screenPoint) {
    if (SelectBox({}, boxes_.HitTest(point.x(), point.y())) < 0)
        return;
    SendSelection();
    // Resource 189's popup "Popup" is what shows.
    const GVPMenuPtr menu = BuildContextMenu()->FirstSubmenu();
    TrackViewPopup(*menu, *canvas_, *this, screenPoint);
}

platform::qt::CommandTarget* CVwTimeline::GridPane() const {
    return frame_ ? frame_->GridPane() : nullptr;
}

void CVwTimeline::ForwardToGrid(unsigned id) {
    // The grid's change may select a box of its own; a copy changes no box, so the boxes are
    // deselected here rather than left to a rebuild.
    ClearSelection();
    if (frame_)
        frame_->ForwardToGrid(id);
}

void CVwTimeline::Mark() {
    eventedits::MarkModified(Doc(), seq_);
}

void CVwTimeline::OnDeleteEvents() {
    CVLDoc& doc = Doc();
    if (!seq_)
        return;
    char text[96];
    std::snprintf(text, sizeof text, "Remove the %d selected event(s). Are you sure?",
                  static_cast<int>(selection_.size()));
    const bool confirmed =
        platform::Ui().MessageBox({text, "Delete Events", platform::MsgButtons::OkCancel}) ==
        platform::MsgResult::Ok;
    if (!confirmed) {
        Mark();
        return;
    }
    std::vector<int> rows;
    for (int box : selection_)
        if (EventOfBox(box))
            rows.push_back(boxes_[static_cast<std::size_t>(box)].m_nEvent);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    selection_.clear();
    if (!eventedits::DeleteEvents(doc, *seq_, rows, this))
        Box("Not enough mem to create event", platform::DefaultCaption());
}

void CVwTimeline::PasteEvents() {
    CVLDoc& doc = Doc();
    if (!seq_)
        return;
    const auto& list = seq_->m_poEventList;
    // After the last selected box, else the first event, at that event's time.
    const int j =
        selection_.empty() ? 0 : boxes_[static_cast<std::size_t>(selection_.back())].m_nEvent;
    const CEvnt* at = j >= 0 && j < static_cast<int>(list.size())
                          ? list[static_cast<std::size_t>(j)].get()
                          : nullptr;
    const std::string time = at ? at->m_strTime : std::string("00:00.00");
    eventedits::PastePlace place;
    place.position = static_cast<std::size_t>(std::max(0, j + 1));
    place.time = &time;
    place.noMemory = "Error: not enough mem";
    const eventedits::PasteOutcome outcome = eventedits::PasteEvents(
        doc, *seq_, CEvntView::BytesOf(CEvntView::ClipboardEventBytes()), place, false, this);
    if (!outcome.message.empty())
        Box(outcome.message, eventedits::kPasteCaption);
}

// ---- Printing ----

int CVwTimeline::PrintPageCount(const QRect& pageRect, double scale) const {
    const int pageHeight = std::max(1, static_cast<int>(pageRect.height() / scale));
    int bottom = timeline::ScrollHeight(settings_);
    for (const CEventBoxOb& box : boxes_.Boxes())
        bottom = std::max(bottom, box.m_rcBox.bottom + 10);
    return std::max(1, (bottom + pageHeight - 1) / pageHeight);
}

void CVwTimeline::PrintPage(QPainter& painter, int page, const QRect& pageRect,
                            double scale) const {
    const int pageHeight = std::max(1, static_cast<int>(pageRect.height() / scale));
    const int pageWidth = std::max(1, static_cast<int>(pageRect.width() / scale));
    painter.save();
    painter.translate(pageRect.topLeft());
    painter.scale(scale, scale);
    painter.translate(0, -page * pageHeight);
    const QRect area(0, page * pageHeight, pageWidth, pageHeight);
    painter.setClipRect(area);
    PaintTimeline(painter, boxes_, settings_, area, nullptr);
    painter.restore();
}

namespace {

void RenderTimeline(const CVwTimeline& view, QPrinter& printer) {
    QPainter painter(&printer);
    if (!painter.isActive())
        return;
    const QRect pageRect = printer.pageLayout().paintRectPixels(printer.resolution());
    const QRect page(0, 0, pageRect.width(), pageRect.height());
    // A screen's logical pixels at 96 to the inch.
    const double scale = printer.resolution() / 96.0;
    const int pages = view.PrintPageCount(page, scale);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer.newPage();
        view.PrintPage(painter, p, page, scale);
    }
}

} // namespace

void CVwTimeline::PrintTimeline(bool direct) {
    QPrinter printer(QPrinter::HighResolution);
    views::SetUpPrinter(Services().Printing(), printer);
    if (!direct && !views::AskPrinter(Services().Printing(), printer, this, false))
        return;
    RenderTimeline(*this, printer);
}

void CVwTimeline::PrintPreviewTimeline() {
    const auto render = [this](QPrinter& printer) { RenderTimeline(*this, printer); };
    if (Services().Printing().preview) {
        Services().Printing().preview(this, render);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    views::SetUpPrinter(Services().Printing(), printer);
    QPrintPreviewDialog dialog(&printer, this);
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [render](QPrinter* target) { render(*target); });
    dialog.exec();
}
