// Keys typed ahead of a window that a key opens. A key that opens a dialog, a list, a box or a
// modeless window is often followed at once by keys meant for that window, typed before the
// window system has given it the focus: they still arrive addressed to the window that had it,
// where Qt drops them (a modal window blocks it) or gives them to the old window's widgets. So
// while a window opened by a key is coming up, every key addressed to another window goes to it,
// in the order typed, until the window system activates a window. Only a window that the key's
// own handler shows counts: not one a click (even inside a key's dialog) or a timer opens. When
// a window that has the keys closes, the keys the program is sent go to its owner until the window
// system activates it (under X the owner takes the server's focus at once, while the focus is
// still the program's or nobody's and has not moved since the key that closed the window). A
// window that takes the keys is the active one inside the program only: the window manager is
// never asked to activate it. Keys the window system sends to another program are that
// program's: the program never holds the keyboard, nor takes the focus from another program
// however long it was held up. Keys stay in the
// order typed after the window too: what a key leaves to run runs before the next key, and keys
// typed behind a window that a key opened and that has closed (a list, a dialog, a popup menu) wait
// until that key has taken what the window gave and opened what it opens next.
#pragma once

#include <memory>

namespace platform::qt {

// One per program, made after the QApplication and kept while its windows live; it sees the
// window system's events before Qt dispatches them.
class KeyTypeAhead {
public:
    KeyTypeAhead();
    ~KeyTypeAhead();
    KeyTypeAhead(const KeyTypeAhead&) = delete;
    KeyTypeAhead& operator=(const KeyTypeAhead&) = delete;

    // How long after the key that opened it a modeless window that has not taken the focus
    // still gets the keys (a modal one gets them until it is activated: nothing else could),
    // and after the key that closed a window its owner that is not active again.
    static constexpr unsigned long kModelessWaitMs = 1000;

    // False where the program's Qt is not the one it was built against, or another handler
    // holds the window system's events: keys go as Qt delivers them (said on standard error).
    // Always false in a build that left the routing out (configure said why).
    bool Routing() const;

private:
    class Router;
    std::unique_ptr<Router> router_;
};

} // namespace platform::qt
