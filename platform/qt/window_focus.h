// Where the keyboard focus is, and activation of the program's windows by the program itself.
// A window the program activates on its own (a dialog again after a box over it closed, the
// window of an editor being opened) must never take the focus from another program that the user
// went to while this one was busy: the window manager grants a request made with the newest time
// the program has had from the server, later than the user's click elsewhere.
#pragma once

class QWidget;

namespace platform::qt {

// Whether the X server's keyboard focus is on one of the program's windows, or on nobody's (no
// other program has it). `focused`, when given, gets the focused window's id (0 for nobody).
// One round trip to the server; true where the program does not run on an X server.
bool FocusIsTheProgramsOrNobodys(unsigned long* focused = nullptr);

// Activates the window of `widget`, unless it is the active window already, and only while the
// keyboard focus is still the program's.
void ActivateWithinProgram(QWidget& widget);

} // namespace platform::qt
