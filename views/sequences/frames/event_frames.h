// The two frames of a sequence's events: the event frame around the event editor and the
// timeline frame around the graphical timeline and its event grid. Both carry toolbar 188 with
// the sequence's timecode mode and start, keep their placement in the sequence's own record
// (so the two share it), and each can replace itself by the other.
#pragma once

#include "app/command_ids.h"
#include "controls/commandbars/frame.h"
#include "platform/qt/mdi_template.h"
#include "platform/qt/placement.h"
#include "shell/command_handlers.h"

#include <QSize>
#include <functional>
#include <string>

class CFrTimeline;
class CGVPControlComboBox;
class CGVPControlEdit;
class CGVSplitterWnd;
class CSeq;
class CVLDoc;
class QWidget;

// The class the timeline frame's grid pane is registered and made as.
inline constexpr const char* kTimeGridClass = "CVwTimeGrid";

// What the timeline frame asks of its timeline pane; the timeline view implements it.
class TimelinePane {
public:
    virtual ~TimelinePane() = default;
    virtual int ZoomLevel() const = 0;
    // Sets the zoom (1-9) and rebuilds the boxes.
    virtual void SetZoomLevel(int level) = 0;
    virtual bool HasSelection() const = 0;
    // Moves the selected events by `frames` (1 later, -1 earlier).
    virtual void NudgeSelection(int frames) = 0;
    // The frame that holds the pane beside its event grid.
    virtual void JoinFrame(CFrTimeline* frame) = 0;
    // The width that shows the whole picture across, with the scroll bar it brings; 0 for no
    // preference.
    virtual int PreferredWidth() const { return 0; }
};

// The event grid beside the timeline, as the frame sizes it.
class TimelineGridPane {
public:
    virtual ~TimelineGridPane() = default;
    // The width that shows the columns which tell the events apart whole (the run mark, the
    // label, the time and the event), beside the row headings and the vertical bar.
    virtual int ReadableWidth() const = 0;
};

// Toolbar 188 and string 8 as resources (called once with the program's other resources).
void RegisterEventFrameResources();

// The frame window: the sequence's placement record, titled "[name] of script" on activation.
// Its bars route what they do not handle to `mainFrame`.
class SequenceFrame : public platform::qt::PlacementFrame {
public:
    SequenceFrame(CVLDoc& doc, CSeq& seq, QSize defaultSize,
                  platform::qt::CommandTarget& mainFrame);
    CVLDoc& Document() const { return doc_; }
    CSeq& Sequence() const { return seq_; }
    platform::qt::CommandTarget& MainFrame() const { return mainFrame_; }
    std::string Title() const;
    // The record is the frame's from its first show: the frame it replaces may have stood
    // elsewhere, or at another size.
    void InitialShow() override;

private:
    CVLDoc& doc_;
    CSeq& seq_;
    platform::qt::CommandTarget& mainFrame_;
};

// The bars and commands both frames share, around their content.
class SequenceFrameBars : public shell::CommandHandlers<CGVPMDIChildWnd> {
public:
    // `switchFrame` replaces this frame by the other kind on the same sequence; answers false
    // when nothing was opened. `otherAvailable` tells whether the other kind can be made.
    struct Hooks {
        std::function<bool()> switchFrame;
        std::function<bool()> otherAvailable;
        // Clears the program's "Events with Timecode Start" in memory (mode Internal); answers
        // whether it was set.
        std::function<bool()> clearStartAdded;
    };
    SequenceFrameBars(CVLDoc& doc, CSeq& seq, platform::qt::CommandTarget& mainFrame, Hooks hooks);

    bool OnCreateControl(GVP_CREATE_CONTROL_INFO& info) override;
    // The mode and start of its own sequence, whichever frame is active.
    void OnIdleUpdate() override;

    // The combo's choice: 0 internal, 1 jam sync, 2 reset mode.
    void ChooseMode(int index);
    // A start typed into the edit.
    void EnterStart(const std::string& text);
    // Sets the sequence's start from an HH:MM:SS.FF text and tells the views (not marked: the
    // start of a sequence that does not chase).
    void SetStart(const std::string& text);
    CGVPControlComboBox* ModeCombo() const { return combo_; }
    CGVPControlEdit* StartEdit() const { return edit_; }
    bool HasToolBar() const { return toolBar_; }

protected:
    virtual bool IsTimeline() const = 0;
    // Order check and question before a switch; false stops it.
    virtual bool MaySwitch() { return true; }
    void Switch();

    CVLDoc& doc_;
    CSeq& seq_;
    Hooks hooks_;
    CGVPControlComboBox* combo_ = nullptr;
    CGVPControlEdit* edit_ = nullptr;
    bool toolBar_ = false;

private:
    // The mode, the start and the switch to the other kind.
    void DeclareCommands();
    // The combo and the start field as the sequence has them; `settle` also clears the start
    // of a sequence that no longer chases (the active frame's update).
    void ShowMode();
    void ShowStart(bool settle);
    // "Events with Timecode Start" off; every window told when it was on.
    void ClearStartAdded();
    bool internalOwed_ = false; // the field was hidden, the start not yet cleared
};

class CEvntMDIChildWnd : public SequenceFrameBars {
public:
    CEvntMDIChildWnd(CVLDoc& doc, CSeq& seq, platform::qt::CommandTarget& mainFrame, Hooks hooks);

protected:
    bool IsTimeline() const override { return false; }
    bool MaySwitch() override;
};

// The timeline frame mediates its two panes: each changes the sequence and sends one hint of
// the change, which both refresh from; the commands the timeline leaves to the grid go through
// here.
class CFrTimeline : public SequenceFrameBars {
public:
    CFrTimeline(CVLDoc& doc, CSeq& seq, platform::qt::CommandTarget& mainFrame, Hooks hooks);
    // The splitter's panes: the timeline (column 0) and the event grid (column 1).
    void SetPanes(QWidget* timeline, QWidget* grid);
    platform::qt::CommandTarget* GridPane() const { return grid_; }
    // Insert, Cut and Copy of the timeline, carried out by the grid on the rows it selected.
    void ForwardToGrid(unsigned id);
    // The timeline's picture changed its size (a zoom, a new lane): the panes fit it again,
    // unless the user has placed the bar.
    void PictureResized();

protected:
    bool IsTimeline() const override { return true; }
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The grid's toggles, the zoom and the nudges of the selection.
    void DeclareTimelineCommands();
    // The window widened, as far as the main window's room goes, until the timeline's picture
    // and the grid's readable columns fit side by side; never narrowed.
    void FitWindowToPanes();
    // The timeline pane as wide as its picture, leaving the grid its readable columns and its
    // share of the frame.
    void FitTimelinePane();
    // What the splitter's columns hold beyond their panes (the panes' borders).
    int PaneBorder() const;

    TimelinePane* timeline_ = nullptr;
    TimelineGridPane* gridPane_ = nullptr;
    platform::qt::CommandTarget* grid_ = nullptr;
    CGVSplitterWnd* splitter_ = nullptr;
    bool fitted_ = false;
    bool barMoved_ = false;
};

// The string 8 question before a switch to the timeline.
extern const char* const kOutOfOrderQuestion;
