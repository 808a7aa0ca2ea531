// The timeline frame's event grid: the event editor with the differences that keep the
// graphical timeline beside it in step. Its changes go through the edit model as the event
// editor's do, the timeline selecting an event it inserts, pastes or marks skipped; it follows
// the timeline's selection, drags and pastes; Insert raises out-of-order times; the Time Wizard
// truncates frame counts; its columns are not fitted; it leaves the frame's title to the frame.
#pragma once

#include "views/sequences/event_editor/event_view.h"
#include "views/sequences/frames/event_frames.h"

#include <span>

class CVwTimeGrid : public CEvntView, public TimelineGridPane {
public:
    using CEvntView::CEvntView;

    int ReadableWidth() const override;

    const char* ViewClassName() const override { return kTimeGridClass; }
    void OnUpdate(platform::View* sender, long hint, void* object) override;

    bool SelectsOnTimeline() const override { return true; }
    bool RaisesOrderOnInsert() const override { return true; }
    timewizard::FrameConversion WizardConversion() const override {
        return timewizard::FrameConversion::Truncate;
    }
    bool FitsColumns() const override { return false; }

protected:
    void OnDraw() override {}

private:
    // The rows of the timeline's selected events selected whole, the last one active.
    void FollowSelection(std::span<const int> events);
};
