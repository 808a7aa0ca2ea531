/*
 * Opens the restart and timecode-start dialogs on a sequence. Each copies the sequence's current
 * settings into a value struct, runs the dialog on that copy and, only on OK, hands the edited
 * values to the sequence edits, answering whether OK was pressed. RefreshSequenceViews re-runs the
 * initial update of the document's sequence overview views, and the timecode dialog calls it when
 * its window closes.
 */
#include "views/common/sequence_dialogs.h"

#include "platform/qt/mdi_view.h"
#include "script/sequence.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "views/common/restart_dlg.h"
#include "views/common/smpte_start_dlg.h"
#include "views/sequences/core/sequence_edits.h"

#include <cstdint>
#include <vector>

void RefreshSequenceViews(CVLDoc& doc) {
    // A copy: activating a frame must not change what is walked.
    const std::vector<platform::View*> views = doc.Views();
    for (platform::View* view : views) {
        // Views without the sequence overview role are skipped, not activated.
        if (!HasRole(*view, &ViewKind::sequenceOverview))
            continue;
        // Each frame is brought forward before its update; a view that is not a FramedView is only
        // activated.
        view->ActivateFrame();
        if (auto* framed = dynamic_cast<platform::qt::FramedView*>(view))
            framed->OnInitialUpdate();
    }
}

bool EditSequenceRestart(CVLDoc& doc, CSeq& seq, QWidget* parent) {
    // The 16-bit lockout is widened to int for the dialog and cast back on OK, e.g. 70000 would
    // store as 4464.
    RestartOptions options{seq.m_nRestart != 0, seq.m_wRestartLockout};
    CRestartDlg dialog(options, parent);
    if (dialog.Run() != QDialog::Accepted)
        return false;
    sequenceedits::SetRestart(doc, seq, options.restart,
                              static_cast<std::uint16_t>(options.lockout));
    return true;
}

bool EditSequenceTimecodeStart(CVLDoc& doc, CSeq& seq, QWidget* parent) {
    const sequenceedits::Timecode now = sequenceedits::TimecodeOf(seq);
    TimecodeStart values;
    values.name = seq.m_strName;
    values.frameRate = doc.m_wFrameRate;
    values.triggerOn = now.triggerOn;
    values.chaseOn = now.chaseOn;
    values.chaseMode = now.chaseMode;
    for (std::size_t i = 0; i < 4; ++i) {
        values.trigger[i] = now.trigger[i];
        values.chase[i] = now.chase[i];
    }
    CSmpteStartDlg dialog(values, parent);
    // The hook refreshes the views whenever the window closes, OK or not; capturing doc by
    // reference holds because the dialog lives only within this call.
    dialog.closeBox = [&doc] { RefreshSequenceViews(doc); };
    if (dialog.Run() != QDialog::Accepted)
        return false;
    // The dialog's struct and the edits' Timecode are separate types, so the fields are copied
    // across one by one in both directions.
    sequenceedits::Timecode timecode;
    timecode.triggerOn = values.triggerOn;
    timecode.chaseOn = values.chaseOn;
    timecode.chaseMode = values.chaseMode;
    for (std::size_t i = 0; i < 4; ++i) {
        timecode.trigger[i] = values.trigger[i];
        timecode.chase[i] = values.chase[i];
    }
    // Every window that shows the sequence follows the one hint: its row in the list, the
    // timecode trigger table, its times with the start.
    sequenceedits::SetTimecode(doc, seq, timecode);
    return true;
}
