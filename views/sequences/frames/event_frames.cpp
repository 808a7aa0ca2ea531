/*
 * Builds the two frames that show a sequence's events and the toolbar they share.
 * SequenceFrameBars loads that toolbar, makes its timecode mode combo and start edit when the bar
 * asks, and keeps both in step with the sequence on updates; mode and start changes go through
 * sequenceedits. SequenceFrame reads and writes placement in the sequence's own fields, so either
 * frame on the same sequence uses one record. CEvntMDIChildWnd checks event order before switching
 * to the timeline. CFrTimeline puts the timeline and grid panes in a splitter, fits them to the
 * timeline's picture until the user drags the bar, and forwards grid toggles, zoom and nudges.
 */
#include "views/sequences/frames/event_frames.h"

#include "controls/commandbars/aux_data.h"
#include "controls/commandbars/command_bars.h"
#include "controls/commandbars/control_combo_edit.h"
#include "controls/commandbars/controls.h"
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/resources.h"
#include "controls/commandbars/splitter.h"
#include "controls/commandbars/tool_bar.h"
#include "platform/qt/focus_as_left.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"
#include "script/time_conversions.h"
#include "script/vl_doc.h"
#include "views/common/update_hints.h"
#include "views/sequences/core/sequence_edits.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

namespace pq = platform::qt;
using namespace vl_ids;

// Used both as resource string 8 and directly by CEvntMDIChildWnd::MaySwitch, so the two texts are
// the same.
const char* const kOutOfOrderQuestion =
    "Some events are out of time order. \r\nThese events will be sorted according to time. "
    "\r\nEvent times may be changed.\r\n\r\nDo you wish to continue?";

void RegisterEventFrameResources() {
    GVPToolBarResource bar;
    // The zero entries stand between groups of buttons; the last two ids get their controls from
    // OnCreateControl rather than from icons.
    bar.ids = {kTimeline,
               0,
               kZoomIn,
               kZoomOut,
               0,
               kSubtractFrame,
               kAddFrame,
               0,
               kEventsInFrames,
               kEventsWithTimecode,
               0,
               kRunNow,
               0,
               kTimecodeModeCombo,
               kTimecodeStartEdit};
    // Only the plain buttons get icons; the combo and edit ids have none.
    bar.iconNames = {{kTimeline, "view-calendar-timeline"},
                     {kZoomIn, "zoom-in"},
                     {kZoomOut, "zoom-out"},
                     {kSubtractFrame, "go-previous"},
                     {kAddFrame, "go-next"},
                     {kEventsInFrames, "view-list-details"},
                     {kEventsWithTimecode, "chronometer"},
                     {kRunNow, "media-playback-start"}};
    // The bar is stored under kEventToolBar, the id each SequenceFrameBars constructor loads, so
    // this must run before any frame is made.
    CGVPResources& res = CGVPResources::Instance();
    res.SetToolBar(kEventToolBar, std::move(bar));
    res.SetString(8, QString::fromLatin1(kOutOfOrderQuestion));
}

// ---- SequenceFrame ----

SequenceFrame::SequenceFrame(CVLDoc& doc, CSeq& seq, QSize defaultSize,
                             pq::CommandTarget& mainFrame)
    : PlacementFrame(defaultSize), doc_(doc), seq_(seq), mainFrame_(mainFrame) {
    // One record per sequence, whichever of the two frames shows it.
    storedPlacement = [this] {
        // Both lambdas read m_anWindowPos as x, y, width, height and treat any nonzero flag as
        // set, so a saved record reads back unchanged.
        pq::PlacementRecord record;
        record.x = seq_.m_anWindowPos[0];
        record.y = seq_.m_anWindowPos[1];
        record.width = seq_.m_anWindowPos[2];
        record.height = seq_.m_anWindowPos[3];
        record.maximised = seq_.m_nMaximized != 0;
        record.minimised = seq_.m_nMinimized != 0;
        return record;
    };
    // Flags are written as 1 or 0, matching the nonzero test used when reading.
    savePlacement = [this](const pq::PlacementRecord& record) {
        seq_.m_anWindowPos = {record.x, record.y, record.width, record.height};
        seq_.m_nMaximized = record.maximised ? 1 : 0;
        seq_.m_nMinimized = record.minimised ? 1 : 0;
    };
    // The title is rebuilt on every activation, so a renamed sequence or script shows its new name
    // the next time the frame is activated.
    connect(this, &QMdiSubWindow::aboutToActivate, this,
            [this] { setWindowTitle(pq::ToQString(Title())); });
}

void SequenceFrame::InitialShow() {
    // Saving right after the base's first show makes the sequence's record hold this frame's
    // geometry; it is written only when a save hook is set.
    PlacementFrame::InitialShow();
    if (savePlacement)
        savePlacement(Current());
}

std::string SequenceFrame::Title() const {
    // For sequence "Intro" in script "Show" this gives "[Intro] of Show".
    return "[" + seq_.m_strName + "] of " + doc_.GetScriptName();
}

// ---- SequenceFrameBars ----

SequenceFrameBars::SequenceFrameBars(CVLDoc& doc, CSeq& seq, pq::CommandTarget& mainFrame,
                                     Hooks hooks)
    : doc_(doc), seq_(seq), hooks_(std::move(hooks)) {
    // Commands are declared before the main frame is set and before the bar is built, so the
    // combo, edit and Timeline handlers exist once the bar's controls appear.
    DeclareCommands();
    SetMainFrame(&mainFrame);
    // The start shown follows the chase time whatever ran last.
    const double rate = doc_.GetFrameRate();
    // Each stored chase-start part (hours, minutes, seconds, frames) is cut to a byte, and the
    // frame count and its text are recomputed at the document's current frame rate.
    const auto part = [&](int i) { return static_cast<std::uint8_t>(seq_.m_anChaseStart[i]); };
    seq_.m_dChaseStart = HmsfToFrames(part(0), part(1), part(2), part(3), rate);
    seq_.m_strChaseStart = FramesToTimecodeText(seq_.m_dChaseStart, rate);

    // If the bars cannot be set up or the toolbar fails to load, toolBar_ stays false, HasToolBar
    // reports it, and construction ends before the Timeline caption is set.
    CGVPToolBar* bar = nullptr;
    if (SetUpCommandBars())
        bar = GetCommandBars()->AddToolBar(QStringLiteral("Standard"), 0);
    toolBar_ = bar && bar->LoadToolBar(kEventToolBar);
    if (!toolBar_) {
        platform::ShowMessage("Failed to create toolbar");
        return;
    }
    // The cast yields null for a control that is not a button; then the Timeline control keeps its
    // default style.
    if (auto* timeline =
            dynamic_cast<CGVPControlButton*>(bar->GetControls()->FindControlById(kTimeline))) {
        timeline->SetCaption(QStringLiteral("Timeline"));
        timeline->SetStyle(gvpButtonIconAndCaption);
    }
}

bool SequenceFrameBars::OnCreateControl(GVP_CREATE_CONTROL_INFO& info) {
    if (info.nID == kTimecodeModeCombo) {
        combo_ = CGVPControlComboBox::CreateObject();
        // As wide as the longest mode in the field's font needs beside the drop button (the
        // field's insets of 4 and 3, the edit's margins and cursor), and never narrower than
        // the bar's own width for it.
        CGVPFonts& fonts = GetGlobalFonts();
        // Fonts are refreshed first when not yet valid, so the measurement uses the real title
        // font.
        if (!fonts.valid)
            RefreshFonts();
        const QFontMetrics metrics(fonts.iconTitle);
        int widest = 0;
        for (const char* item :
             {"Timecode - Internal", "Timecode - Jam Sync", "Timecode - Reset Mode"}) {
            // Items go in mode index order (0 internal, 1 jam sync, 2 reset), which ShowMode and
            // ChooseMode depend on.
            combo_->AddString(QString::fromLatin1(item));
            widest = std::max(widest, metrics.horizontalAdvance(QString::fromLatin1(item)));
        }
        // Adds the widest text, the font height as room for the drop button, and 2+4+3+8 = 17
        // pixels; a 120-pixel widest item in a 15-pixel font gives 152, so the combo and its drop
        // list are both 152, while a smaller result falls back to 140 and 150.
        const int width = widest + metrics.height() + 2 + 4 + 3 + 8;
        combo_->SetWidth(std::max(140, width));
        combo_->SetDropWidth(std::max(150, width));
        // Returning true with pControl set hands this id's control to the bar; ids other than the
        // two handled here return false.
        info.pControl = combo_;
        info.controlType = gvpControlComboBox;
        return true;
    }
    if (info.nID == kTimecodeStartEdit) {
        edit_ = CGVPControlEdit::CreateObject();
        edit_->SetWidth(160);
        edit_->SetCaption(QStringLiteral("Timecode Start:"));
        edit_->ShowLabel(true);
        info.pControl = edit_;
        info.controlType = gvpControlEdit;
        return true;
    }
    return false;
}

void SequenceFrameBars::DeclareCommands() {
    // The current selection may be -1, which ChooseMode ignores.
    Commands().On(kTimecodeModeCombo, [this] {
        if (combo_)
            ChooseMode(combo_->GetCurSel());
    });
    // The update also refreshes the combo from the sequence, so it follows mode changes made
    // anywhere.
    Commands().OnUpdate(kTimecodeModeCombo, [this](pq::CommandUi& ui) {
        ShowMode();
        ui.Enable(true);
        return true;
    });
    Commands().On(kTimecodeStartEdit, [this] {
        if (edit_)
            EnterStart(pq::FromQString(edit_->GetEditText()));
    });
    // Bar updates pass settle=true, unlike OnIdleUpdate, so only this path clears the start of a
    // sequence that stopped chasing.
    Commands().OnUpdate(kTimecodeStartEdit, [this](pq::CommandUi& ui) {
        ShowStart(true);
        ui.Enable(true);
        return true;
    });
    // The Timeline button is checked only on the timeline frame, mirroring m_nViewTimeLine, and is
    // enabled unless an otherAvailable hook says the other frame cannot be made.
    Commands().On(
        kTimeline, [this] { Switch(); },
        [this](pq::CommandUi& ui) {
            if (IsTimeline())
                ui.SetCheck(doc_.m_nViewTimeLine != 0);
            ui.Enable(!hooks_.otherAvailable || hooks_.otherAvailable());
        });
}

void SequenceFrameBars::ShowMode() {
    if (combo_ && !combo_->IsDroppedDown()) {
        // Chase off gives 0 (internal); chase on with nonzero m_nChaseMode gives 1 (jam sync),
        // with zero gives 2 (reset); e.g. m_nChaseOn=1, m_nChaseMode=0 selects item 2. An open
        // drop-down is left alone, and the item is set only when it differs.
        const int index = !seq_.m_nChaseOn ? 0 : seq_.m_nChaseMode ? 1 : 2;
        if (combo_->GetCurSel() != index)
            combo_->SelectListItem(index);
    }
}

void SequenceFrameBars::ShowStart(bool settle) {
    if (!edit_)
        return;
    // Only the field's own hide flag is ours: the bar's layout sets the others (a wrapped or
    // docked-away field), and clearing them would ask for a new layout, which asks for the next
    // update, on every update.
    const int mask = edit_->GetHiddenMask();
    // While chasing, the sequence's start text is shown unless the edit has focus as defined by
    // HasFocusAsLeft, and any owed clearing is dropped.
    if (seq_.m_nChaseOn) {
        // A start being typed stays while the user is in another program.
        if (!edit_->GetEditWindow() || !platform::qt::HasFocusAsLeft(*edit_->GetEditWindow()))
            edit_->SetEditText(pq::ToQString(seq_.m_strChaseStart));
        // Only kHideGeneric is cleared, leaving the layout's own bits.
        if (mask & kHideGeneric)
            edit_->SetHiddenMask(mask & ~kHideGeneric);
        internalOwed_ = false;
    } else if (!(mask & kHideGeneric) || internalOwed_) {
        // A sequence without a chase starts at zero, and times are shown without a start; that
        // is settled by the active frame's update, as before, whichever frame hid the field.
        if (settle) {
            // Example: chase turned off while this frame only idles: OnIdleUpdate (settle=false)
            // hides the field and sets internalOwed_; the next bar update (settle=true) enters
            // this branch through that debt, resets the mode, clears the start-added option, sets
            // the start to zero and drops the debt.
            seq_.m_nChaseMode = 0;
            ClearStartAdded();
            SetStart("00:00:00.00");
            internalOwed_ = false;
        } else {
            internalOwed_ = true;
        }
        // kHideGeneric is set only when missing, so an already hidden field is not touched again.
        if (!(edit_->GetHiddenMask() & kHideGeneric))
            edit_->SetHiddenMask(edit_->GetHiddenMask() | kHideGeneric);
    }
}

void SequenceFrameBars::OnIdleUpdate() {
    // The bars' updates are routed through the active frame: a frame that is not active would
    // show its sequence's mode and start only once activated, after a change made elsewhere.
    if (isVisible()) {
        // Only visible frames refresh, and with settle=false, so an idle update never clears the
        // start; the base idle update runs either way.
        ShowMode();
        ShowStart(false);
    }
    CGVPMDIChildWnd::OnIdleUpdate();
}

// Views are hinted only when the hook reports the option had been on, so clearing an already clear
// option sends nothing.
void SequenceFrameBars::ClearStartAdded() {
    // Times shown with a start are shown without it in every window of the script.
    if (hooks_.clearStartAdded && hooks_.clearStartAdded())
        hints::SendTimeDisplay(doc_);
}

void SequenceFrameBars::ChooseMode(int index) {
    // Indices outside 0 to 2, including -1 for no selection, are ignored. Internal (0) first drops
    // the timecode-start display, then the mode is stored.
    if (index < 0 || index > 2)
        return;
    if (index == 0)
        ClearStartAdded();
    sequenceedits::SetChaseMode(doc_, seq_, index);
}

void SequenceFrameBars::EnterStart(const std::string& text) {
    // An empty result means the text was rejected, and nothing is stored; an accepted start is
    // stored with true, whereas SetStart passes false.
    const std::string start = NormalizeTimeEntryForDoc(text, doc_.GetFrameRate());
    if (start.empty()) {
        platform::ShowMessage("Invalid Timecode Time. Time must be between 0 and 24 hours");
        return;
    }
    sequenceedits::SetChaseStart(doc_, seq_, start, true);
}

void SequenceFrameBars::SetStart(const std::string& text) {
    sequenceedits::SetChaseStart(doc_, seq_, text, false);
}

void SequenceFrameBars::Switch() {
    // The availability hook and the subclass's MaySwitch can each stop the switch before the
    // document's view choice is flipped.
    if (hooks_.otherAvailable && !hooks_.otherAvailable())
        return;
    if (!MaySwitch())
        return;
    doc_.m_nViewTimeLine = doc_.m_nViewTimeLine ? 0 : 1;
    // The frame goes once the other one shows the sequence.
    pq::MdiChildFrame* own = nullptr;
    // Walks up the parents to the nearest MdiChildFrame; it is closed only when switchFrame
    // reports the other frame opened, so a failed switch leaves this frame showing.
    for (QWidget* w = parentWidget(); w && !own; w = w->parentWidget())
        own = dynamic_cast<pq::MdiChildFrame*>(w);
    if (hooks_.switchFrame && hooks_.switchFrame() && own)
        own->close();
}

// ---- CEvntMDIChildWnd ----

CEvntMDIChildWnd::CEvntMDIChildWnd(CVLDoc& doc, CSeq& seq, pq::CommandTarget& mainFrame,
                                   Hooks hooks)
    : SequenceFrameBars(doc, seq, mainFrame, std::move(hooks)) {}

bool CEvntMDIChildWnd::MaySwitch() {
    // Events already in time order switch without asking; any answer other than Yes cancels.
    if (sequenceedits::EventsInOrder(seq_, doc_.GetFrameRate()))
        return true;
    if (platform::Ui().MessageBox({kOutOfOrderQuestion, "Timeline View",
                                   platform::MsgButtons::YesNo}) != platform::MsgResult::Yes)
        return false;
    // Every window of the sequence shows the raised times, and the script is marked.
    sequenceedits::RaiseEventOrder(doc_, seq_);
    return true;
}

// ---- CFrTimeline ----

CFrTimeline::CFrTimeline(CVLDoc& doc, CSeq& seq, pq::CommandTarget& mainFrame, Hooks hooks)
    : SequenceFrameBars(doc, seq, mainFrame, std::move(hooks)) {
    DeclareTimelineCommands();
}

void CFrTimeline::SetPanes(QWidget* timeline, QWidget* grid) {
    // A static one-row, two-column splitter; column 0 starts at 200 pixels, and the filter on the
    // splitter lets presses on its bar be seen.
    auto* splitter = new CGVSplitterWnd(this);
    splitter->CreateStatic(1, 2);
    splitter->SetPane(0, 0, timeline);
    splitter->SetPane(0, 1, grid);
    splitter->SetColumnInfo(0, 200, 0); // until the pane's picture is known, when shown
    SetCentralWidget(splitter);
    splitter_ = splitter;
    splitter_->installEventFilter(this);
    // Each pane is cast to the interface it may implement; a pane that does not leaves that
    // pointer null, and the features using it then do nothing.
    timeline_ = dynamic_cast<TimelinePane*>(timeline);
    gridPane_ = dynamic_cast<TimelineGridPane*>(grid);
    grid_ = dynamic_cast<pq::CommandTarget*>(grid);
    // JoinFrame gives the timeline a pointer to this frame.
    if (timeline_)
        timeline_->JoinFrame(this);
}

void CFrTimeline::showEvent(QShowEvent* event) {
    SequenceFrameBars::showEvent(event);
    // Fitting runs once, on the first show, when frame and splitter have real sizes; later fits
    // come only through PictureResized.
    if (!fitted_) {
        fitted_ = true;
        FitWindowToPanes();
        FitTimelinePane();
    }
}

bool CFrTimeline::eventFilter(QObject* watched, QEvent* event) {
    // A press on the bar starts the user's own placement of it.
    if (watched == splitter_ && event->type() == QEvent::MouseButtonPress) {
        const auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton &&
            splitter_->HitTest(press->position().toPoint()) != CGVSplitterWnd::NoHit)
            barMoved_ = true;
    }
    return SequenceFrameBars::eventFilter(watched, event);
}

void CFrTimeline::PictureResized() {
    // Before the first show nothing is fitted, and once the user moved the bar their width is
    // kept.
    if (!fitted_ || barMoved_)
        return;
    FitWindowToPanes();
    FitTimelinePane();
}

int CFrTimeline::PaneBorder() const {
    QWidget* pane = splitter_ ? splitter_->GetPane(0, 0) : nullptr;
    // The column width minus the pane's width, floored at 0; a 204-wide column holding a 200-wide
    // pane gives 4. No splitter or pane gives 0.
    return pane ? std::max(0, splitter_->GetColumnWidth(0) - pane->width()) : 0;
}

void CFrTimeline::FitWindowToPanes() {
    if (!timeline_ || !gridPane_ || !splitter_)
        return;
    // Walks up to the PlacementFrame, whose parent is the area it must fit within; a maximised or
    // minimised window is not resized.
    QWidget* window = parentWidget();
    while (window && !dynamic_cast<pq::PlacementFrame*>(window))
        window = window->parentWidget();
    QWidget* area = window ? window->parentWidget() : nullptr; // the MDI area's viewport
    if (!area || window->isMaximized() || window->isMinimized())
        return;
    // With preferred width 500, border 2, bar 4 and grid 300: max(200, 502) + 4 + 300 + 2 = 808; a
    // 700-wide splitter needs 108 more, and the window grows by that but not past the area's right
    // edge.
    const int wanted = std::max(200, timeline_->PreferredWidth() + PaneBorder()) +
                       splitter_->SplitterWidth() + gridPane_->ReadableWidth() + PaneBorder();
    const int extra = wanted - splitter_->width();
    if (extra <= 0)
        return;
    const int width = std::min(window->width() + extra, area->width() - window->x());
    if (width > window->width())
        window->resize(width, window->height());
}

void CFrTimeline::FitTimelinePane() {
    if (!timeline_ || !splitter_)
        return;
    const int wanted = timeline_->PreferredWidth();
    // A pane with no preference (0, the interface default) keeps its current column.
    if (wanted <= 0)
        return;
    // The column holds the pane's border too. The grid keeps its readable columns, and three
    // tenths of the frame, however far right the lanes reach.
    const int room = splitter_->width() - splitter_->SplitterWidth();
    const int gridNeeds = gridPane_ ? gridPane_->ReadableWidth() + PaneBorder() : 0;
    // Splitter 1000, bar 4, grid 300, border 2: room 996, gridNeeds 302, most = min(700, 694) =
    // 694; a preferred width of 800 gives min(802, 694) = 694. The timeline column is never set
    // below 200, even when that leaves the grid less than its readable width.
    const int most = std::min(splitter_->width() * 7 / 10, room - gridNeeds);
    const int width = std::max(200, std::min(wanted + PaneBorder(), most));
    // An unchanged width returns early, so no layout is recomputed; otherwise the column is set
    // and laid out at once.
    if (width == splitter_->GetColumnWidth(0))
        return;
    splitter_->SetColumnInfo(0, width, 0);
    splitter_->RecalcLayout();
}

void CFrTimeline::ForwardToGrid(unsigned id) {
    // Without a grid command target the command is dropped.
    if (grid_)
        grid_->OnCommand(id);
}

void CFrTimeline::DeclareTimelineCommands() {
    // The grid pane's toggles switch, write, refill and tell every view.
    for (const unsigned id : {kEventsInFrames, kEventsWithTimecode}) {
        // Both the command and its update go to the grid; without a grid the update reports the
        // command as not handled.
        Commands().On(id, [this, id] { ForwardToGrid(id); });
        Commands().OnUpdate(
            id, [this, id](pq::CommandUi& ui) { return grid_ && grid_->OnUpdateCommand(id, ui); });
    }
    for (const unsigned id : {kZoomIn, kZoomOut})
        Commands().On(id, [this, id] {
            if (!timeline_)
                return;
            // Zoom in lowers the level by one and zoom out raises it; levels outside 1 to 9 are
            // ignored, so zoom in at level 1 does nothing.
            const int level = timeline_->ZoomLevel() + (id == kZoomIn ? -1 : 1);
            if (level >= 1 && level <= 9)
                timeline_->SetZoomLevel(level);
        });
    for (const unsigned id : {kAddFrame, kSubtractFrame})
        Commands().On(
            id,
            [this, id] {
                // Add frame moves the selection one frame later, subtract one earlier; both are
                // enabled only while the timeline has a selection.
                if (timeline_)
                    timeline_->NudgeSelection(id == kAddFrame ? 1 : -1);
            },
            [this](pq::CommandUi& ui) { ui.Enable(timeline_ && timeline_->HasSelection()); });
}
