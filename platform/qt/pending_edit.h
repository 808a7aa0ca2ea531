// Typing not yet taken: a part of a view (a grid's cell editor) may hold some when its window
// is asked to close. The window closes only once that typing is taken, or refused by the view's
// own rules, never behind the view's back; a window that goes without asking drops it.
#pragma once

class QWidget;

namespace platform::qt {

class PendingEdit {
public:
    // Ends the open edit as Enter does, without moving on to another cell. False when the
    // view's rules refuse the text (the edit may stay open).
    virtual bool FinishPendingEdit() = 0;
    // Drops the open edit: nothing of it may run once its window is gone.
    virtual void DropPendingEdit() = 0;

protected:
    ~PendingEdit() = default;
};

// Ends the open edits in `root` and its children; false at the first one refused.
bool FinishPendingEdits(QWidget& root);
void DropPendingEdits(QWidget& root);

} // namespace platform::qt
