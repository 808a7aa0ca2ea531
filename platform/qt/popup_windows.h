// The program's own popups (menus, drop-down lists, their shadows) and the window each belongs
// to. On X11 such a window is placed by its screen position alone. A Wayland compositor knows no
// screen position of a window: it places a popup relative to its parent surface, and maps a
// window without one as a toplevel of its own, which it places, sizes and focuses itself (the
// window the popup belongs to then loses the keyboard, and the compositor dismisses that
// window's other popups under the program's feet).
#pragma once

class QWidget;

namespace platform::qt {

// Whether the program's windows are on a Wayland compositor (Qt's wayland platforms).
bool OnWayland();

// Before `popup`, a parentless top-level window the program places itself, shows: on Wayland it
// becomes a popup of the window `owner` is in (the active window without one), which never takes
// the keyboard; elsewhere nothing changes.
void TiePopupToOwner(QWidget& popup, QWidget* owner);

// Whether `window` is a popup tied so: a menu or a list, not a tool tip.
bool IsTiedPopup(const QWidget& window);

} // namespace platform::qt
