#pragma once

#include <QApplication>
#include <QWidget>

namespace platform::qt {

// The widget that has the keyboard focus, or, while the program is in the background (none of
// its widgets has it), the one of `window` that gets it back as the user returns. What the user
// typed into a field is still theirs while they are away: a refresh must not overwrite it, and a
// command clicked on the way back acts on it.
inline QWidget* FocusAsLeft(const QWidget& window) {
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return window.window()->focusWidget();
}

// Whether `widget` has the focus, or had it as the user left the program.
inline bool HasFocusAsLeft(const QWidget& widget) {
    return FocusAsLeft(widget) == &widget;
}

} // namespace platform::qt
