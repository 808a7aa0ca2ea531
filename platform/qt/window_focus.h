// Where the keyboard focus is, and activation of the program's windows by the program itself.
// A window the program activates on its own (a dialog again after a box over it closed, the
// window of an editor being opened) must never take the focus from another program that the user
// went to while this one was busy: the window manager grants a request made with the newest time
// the program has had from the server, later than the user's click elsewhere, so the program's
// requests carry the time of its own last press instead. Nor may it leave
// the focus with another program that the user never went to, where the window manager put it
// back as one of the program's windows closed (the terminal the program was started from).
#pragma once

#include <memory>

class QWidget;

namespace platform::qt {

// Whether the X server's keyboard focus is on one of the program's windows, or on nobody's: on no
// window, on a root window or on one of the window manager's own (where a manager parks the focus
// while no managed window has it), none of which is another program that the user went to.
// `focused`, when given, gets the focused window's id (0 for no window). One round trip to the
// server, more only where the focus is on another connection's window; true where the program
// does not run on an X server.
bool FocusIsTheProgramsOrNobodys(unsigned long* focused = nullptr);

// Whether the key pressed at X time `time` reached the program after the user clicked another
// program, before the window manager moved the focus there: typed for that program, it is no
// press of the program's (see ActivationGuard). False without the guard.
bool KeyFollowsAClickElsewhere(unsigned long time);

// Whether `window` takes the keyboard as it is shown: a top-level window, dialog or sheet, not a
// popup (Qt gives it the keys already), a tool window, a floating bar, a tooltip or a splash, nor
// one that refuses the focus or is shown without activation.
bool TakesFocusWhenShown(const QWidget& window);

// Activates the window of `widget`, unless it is the active window already, and only while the
// keyboard focus is still the program's, or another program's that the user did not go to.
void ActivateWithinProgram(QWidget& widget);

// One per program, made after the QApplication and kept while its windows live. Once the program
// has had the focus, no request to activate one of its windows leaves the program while the user
// went to another program, looked at just before the request goes: not Qt's own (made for every
// modal window it maps, once the window manager has mapped it, for a window whose widget is given
// the focus, for a modal window when its owner is clicked), nor one the program makes itself; and
// every window shown once the program has had the focus is mapped without activation (a user
// time of 0), so that no window manager focuses it as it maps it: one may, where it has not yet
// taken in that it gave the focus to another program for the user's click there. A window shown
// while the program may take the focus asks for it once mapped, and the program gives it the
// focus itself. The user went to another program when the X focus is on another program's window
// (not the program's, nor nobody's) and a key was pressed or a button clicked on the display since
// the program's own last press (the Enter that closed its box); a turn of the mouse wheel (buttons
// 4 to 7) or a move of the pointer is no such press. Keys the program is sent after a click on
// another program, before the window manager has moved the focus there, are no press of the
// program's (KeyFollowsAClickElsewhere). Without such a press the window
// manager put the focus there itself, as it does when one of the program's windows closes and it
// gives the focus back to the window that had it before the program's first, and the program's
// next window takes it. The guard sees every press on the display through the X input
// extension's raw events, on a connection of its own; where it cannot (no such extension), a
// focus on another program's window counts as the user's. A window that a key opened while the
// program was held up, after the user went to another program, so appears without the focus (a
// modal one marked as wanting attention) and keeps its modality; the user's next click on the
// program gives it the keys. The requests are the X library's two (a `_NET_ACTIVE_WINDOW` message
// to the window manager, a focus change), which the program defines itself so that every library
// it loads calls them through it. Those it lets through carry the time of the program's own last
// key press or click, the one that led to the window, not the newer time Qt puts in them; so does
// the `_NET_WM_USER_TIME` Qt gives a window it maps or activates (the program defines that request
// too), 0 (no activation) aside. A click on another program that the window manager handles just
// after the look, and before the request, is later than that time: the server refuses the
// request. No request to activate a window goes to the window manager, which may grant it
// whatever its time: every window the program activates (one just shown, one activated again,
// the window under a box that closed, a modal window when its owner is clicked) gets the focus
// from the program itself, with a time just before that press (a click elsewhere in the same
// millisecond wins), or, where the window manager moved the focus since (back to the window
// under a box that closed), with a time of the server's that no press elsewhere came before and
// every later press comes after. A window that had the focus and closes gives it back to the
// window it was opened from, whichever window the window manager chooses; and for a moment
// after the program put the focus somewhere, until the user's next press, a window manager that
// moves it away on its own, to another of the program's windows or to nobody's, has it moved
// back (another program's window keeps it, however it got it). With a press elsewhere since,
// or where the program cannot tell in half a second whether a press since its own was its own
// (not yet read) or another program's (the window manager not yet done with it), the window
// only asks for attention; so also where the display's presses cannot be watched and the time
// of the program's own press is refused. The program's first windows, shown before it ever had
// the focus, go as Qt shows them.
class ActivationGuard {
public:
    ActivationGuard();
    ~ActivationGuard();
    ActivationGuard(const ActivationGuard&) = delete;
    ActivationGuard& operator=(const ActivationGuard&) = delete;

private:
    class Shows;
    std::unique_ptr<Shows> shows_;
};

} // namespace platform::qt
