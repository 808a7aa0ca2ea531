/*
 * Registers the content makers of the event frames and the timeline frames with the view registry,
 * one registration for each kind. Each maker checks that the frame is a SequenceFrame and takes
 * its document and sequence. It then builds three hooks: one switches to the other kind, one asks
 * whether that kind is registered, and one clears the timecode-start-added setting. It hands these
 * hooks to the kind's pane maker. A pane maker creates the content window, asks the ViewMaker for
 * each view by class name, and deletes the content and returns null if any view fails.
 */
#include "views/sequences/frames/register_frames.h"

#include "platform/qt/mdi_template.h"
#include "script/view_kind.h"
#include "script/vl_doc.h"
#include "views/common/view_services.h"
#include "views/sequences/frames/event_frames.h"

#include <string>
#include <utility>

namespace pq = platform::qt;

namespace {

// How a frame's content is made around the views it shows; null when a view could not be made.
using MakePanes = SequenceFrameBars* (*)(CVLDoc& doc, CSeq& seq, pq::CommandTarget& mainFrame,
                                         SequenceFrameBars::Hooks hooks, const pq::ViewMaker& make);

// Builds the event frame's content around one view, the event editor, made by its kind's class
// name with the new content passed to make.
SequenceFrameBars* MakeEventPanes(CVLDoc& doc, CSeq& seq, pq::CommandTarget& mainFrame,
                                  SequenceFrameBars::Hooks hooks, const pq::ViewMaker& make) {
    auto* content = new CEvntMDIChildWnd(doc, seq, mainFrame, std::move(hooks));
    QWidget* view = make(std::string(kEventEditorKind.className), content);
    if (!view) {
        delete content;
        return nullptr;
    }
    content->SetCentralWidget(view);
    return content;
}

// Needs two views, the timeline and the time grid; either one being null fails the whole content,
// so a timeline is never returned without its grid.
SequenceFrameBars* MakeTimelinePanes(CVLDoc& doc, CSeq& seq, pq::CommandTarget& mainFrame,
                                     SequenceFrameBars::Hooks hooks, const pq::ViewMaker& make) {
    auto* content = new CFrTimeline(doc, seq, mainFrame, std::move(hooks));
    QWidget* timeline = make(std::string(kTimelineKind.className), content);
    QWidget* grid = make(kTimeGridClass, content);
    if (!timeline || !grid) {
        delete content;
        return nullptr;
    }
    content->SetPanes(timeline, grid);
    return content;
}

} // namespace

void RegisterSequenceFrames(pq::ViewRegistry& registry, ViewServices& services) {
    struct Kind {
        const ViewKind* view;
        const ViewKind* other; // the kind of the other frame of a sequence
        MakePanes panes;
    };
    // Each entry names the other kind, so the two registrations point at each other: the event
    // editor switches to the timeline, and the timeline back to the event editor.
    for (const Kind& kind : {Kind{&kEventEditorKind, &kTimelineKind, &MakeEventPanes},
                             Kind{&kTimelineKind, &kEventEditorKind, &MakeTimelinePanes}}) {
        // kind is captured by value because the loop's entry ends with the loop; registry and
        // services are captured by reference, so they must outlive every content made here.
        registry.RegisterContent(
            std::string(kind.view->className),
            [&registry, &services, kind](pq::MdiChildFrame& frame,
                                         const pq::ViewMaker& make) -> QWidget* {
                // Only a SequenceFrame carries a document and a sequence; any other frame gets
                // null content.
                auto* owner = dynamic_cast<SequenceFrame*>(&frame);
                if (!owner)
                    return nullptr;
                CVLDoc& doc = owner->Document();
                CSeq& seq = owner->Sequence();
                // The hooks hold doc and seq by reference, so they are valid only while the
                // frame's document and sequence live.
                SequenceFrameBars::Hooks hooks;
                // The other frame opens on this frame's own sequence.
                hooks.switchFrame = [&services, &doc, &seq, kind] {
                    doc.m_posCurrentSeq = &seq;
                    return services.OpenNewView(doc, *kind.other) != nullptr;
                };
                // The registry is asked each time the hook runs, so the answer follows what is
                // registered at that moment.
                hooks.otherAvailable = [&registry, kind] {
                    return registry.FindView(std::string(kind.other->className)) != nullptr;
                };
                // Reports the setting's value from before the clear, so the caller learns whether
                // it had been set.
                hooks.clearStartAdded = [&services] {
                    const bool was = services.Settings().timecodeStartAdded;
                    services.ClearTimecodeStartAdded();
                    return was;
                };
                return kind.panes(doc, seq, owner->MainFrame(), std::move(hooks), make);
            });
    }
}
