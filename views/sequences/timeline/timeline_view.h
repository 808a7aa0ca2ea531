// The graphical timeline: the left pane of the timeline frame, a scrolling picture of one
// sequence with time running down an axis and every event a coloured box at the height of its
// time. Boxes are selected (plain, Shift and Ctrl clicks), dragged to a new time on a snapping
// grid, nudged frame by frame, deleted, pasted and run; cut, copy and insert go through the
// frame to its event grid. The pane owns no model data: every change is one hint, from which it
// shows the sequence again (timeline_layout.h): texts changed in place redraw only their boxes, a
// changed time lays the boxes out again, and every command on a box starts from the event's own
// time.
#pragma once

#include "controls/commandbars/resources.h"
#include "views/common/vl_view.h"
#include "views/sequences/core/timeline_layout.h"
#include "views/sequences/frames/event_frames.h"

#include <QPoint>
#include <QWidget>
#include <span>
#include <string>
#include <vector>

class CVwTimeline;
class QPainter;
class QScrollArea;
namespace platform::qt {
class ViewRegistry;
}

// The time shown beside the mouse while boxes are dragged.
struct CMouseHoverBox {
    std::string m_strText;
    timeline::TimelineRect m_rcBox;
    timeline::TimelineRect m_rcOld;

    void SetText(std::string text) { m_strText = std::move(text); }
    // A 70 by 15 box up and to the left of the point; answers the rectangle before.
    timeline::TimelineRect MoveTo(int x, int y);
    const timeline::TimelineRect& GetRect() const { return m_rcBox; }
};

// Draws the part `area` (logical pixels) of the picture: white, the axis with its ticks and
// labels, the boxes that meet the area (and every group head, whose connector may cross it),
// and the hover box when one is given.
void PaintTimeline(QPainter& painter, const CEventBoxList& boxes,
                   const timeline::TimelineSettings& settings, const QRect& area,
                   const CMouseHoverBox* hover);

// The picture inside the pane's scroll area: its size is the scroll extent, its coordinates
// the logical pixels of the layout.
class TimelineCanvas : public QWidget {
public:
    explicit TimelineCanvas(CVwTimeline& view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    CVwTimeline& view_;
};

class CVwTimeline : public CVLView, public TimelinePane {
public:
    enum class MouseState { Idle, Armed, Dragging };

    CVwTimeline(CVLDoc& doc, ViewServices& services, QWidget* parent = nullptr);
    ~CVwTimeline() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    const char* ViewClassName() const override { return "CVwTimeline"; }
    std::string ViewSubject() const override;
    std::string FrameCaption() const override;
    const CSeq* ShownSequence() const override { return seq_; }
    void OnInitialUpdate() override;
    void OnUpdate(platform::View* sender, long hint, void* object) override;

    // TimelinePane (the frame's zoom and nudge commands).
    int ZoomLevel() const override { return zoomLevel_; }
    void SetZoomLevel(int level) override;
    bool HasSelection() const override { return !selection_.empty(); }
    void NudgeSelection(int frames) override { NudgeSelectedEvents(frames < 0); }
    void JoinFrame(CFrTimeline* frame) override { frame_ = frame; }
    int PreferredWidth() const override;

    // Throws every box away and builds them again from the sequence; the selection goes.
    void RebuildBoxes();
    void FollowTimecodeStart();
    // Brings the boxes of `events` (every event when empty) to what the sequence holds after
    // their texts changed in place: a new label or colour redraws the box alone, a new time lays
    // the boxes out again. The selection stays, since no event moved in the list.
    void FollowEventTexts(std::span<const int> events);
    // How many times the boxes were laid out (built, or placed again after a time changed).
    int Rebuilds() const { return rebuilds_; }
    void NudgeSelectedEvents(bool earlier);

    // The mouse, in logical pixels of the picture.
    void OnLButtonDown(QPoint point, Qt::KeyboardModifiers modifiers);
    void OnMouseMove(QPoint point);
    void OnLButtonUp(QPoint point);
    void OnLButtonDblClk(QPoint point, Qt::KeyboardModifiers modifiers);
    void OnContextMenu(QPoint point, QPoint screenPoint);
    // Plain (no modifier), Shift or Ctrl selection of the box at `box` (-1: none); answers it.
    int SelectBox(Qt::KeyboardModifiers modifiers, int box);

    // Commands.
    void OnMoveEvent();
    void OnRunNow();
    void OnDeleteEvents();
    void PasteEvents();
    // Insert, Cut and Copy: carried out by the frame's event grid, on the rows the timeline's
    // selection selected there.
    void ForwardToGrid(unsigned id);
    // The pane's menu (189), built for each call.
    GVPMenuPtr BuildContextMenu() const;
    // The picture printed down the axis, one page after the other.
    void PrintTimeline(bool direct);
    void PrintPreviewTimeline();
    int PrintPageCount(const QRect& pageRect, double scale) const;
    void PrintPage(QPainter& painter, int page, const QRect& pageRect, double scale) const;

    const CEventBoxList& Boxes() const { return boxes_; }
    // Box indexes in the order they were selected.
    const std::vector<int>& Selection() const { return selection_; }
    const timeline::TimelineSettings& Settings() const { return settings_; }
    const std::string& TimecodeStart() const { return timecodeStart_; }
    MouseState State() const;
    const CMouseHoverBox& HoverBox() const { return hover_; }
    TimelineCanvas& Canvas() const { return *canvas_; }
    QScrollArea& ScrollArea() const { return *scroll_; }
    // The frame's event grid beside this pane; null outside a timeline frame.
    platform::qt::CommandTarget* GridPane() const;

private:
    friend class TimelineCanvas;
    void DeclareCommands();
    void ClearSelection();
    void AddToSelection(int box);
    void SendSelection();
    void InvalidateBox(int box);
    // A box's rectangle and its connector strip from the axis.
    void InvalidateArea(const timeline::TimelineRect& r);
    void DragSelectedBoxes(QPoint snapped);
    void ShowDragTime(QPoint snapped);
    void AutoScroll(QPoint snapped);
    // One more line for each notch of a vertical wheel turn, before the scroll area's own.
    void WheelTurned(int angleDelta);
    // Scrolls only as far as the last selected box needs to be seen whole.
    void KeepSelectionInView();
    // After times were written: sorted, marked, every view told once.
    void Mark();
    // The canvas as large as the axis and the boxes, and never smaller than the pane; while
    // boxes are dragged it only grows, so the picture does not move under the mouse.
    void UpdateExtent();
    CEvnt* EventOfBox(int box) const;

    CSeq* seq_ = nullptr;
    CEventBoxList boxes_;
    std::vector<int> selection_;
    CMouseHoverBox hover_;
    std::string timecodeStart_ = "00:00:00.00";
    int zoomLevel_ = timeline::kDefaultZoomLevel;
    timeline::TimelineSettings settings_;
    bool armed_ = false;
    bool dragging_ = false;
    bool dragStarted_ = false;
    bool moveEventDrag_ = false; // armed by "Move Event": no button is held
    bool busy_ = false;
    QPoint anchor_;
    int anchorFrames_ = 0;
    int grabbed_ = -1;
    int wheelRest_ = 0; // the part of a wheel turn below a notch
    int rebuilds_ = 0;
    CFrTimeline* frame_ = nullptr; // the frame around this pane and the event grid
    QScrollArea* scroll_;
    TimelineCanvas* canvas_;
};
