// Every window of the three programs fits the screen it opens on, at any scale: a dialog, a file
// dialog, a box or a main window no larger than the screen's available area, its frame on the
// screen. One mechanism for all of them: each program makes a ScreenFit, which fits every window
// as it shows; the kit's centring fits a dialog again once its values are shown.
#pragma once

#include <QObject>

class QScreen;
class QWidget;

namespace dialogs {

// Fits `window` to the available area of its screen, leaving room for the window manager's
// frame: no larger than that, and, where it was placed by the program, moved so that its frame
// lies on the screen (a dialog left to the toolkit is placed by it inside the screen). A dialog
// whose layout needs more room than there is gets its contents in a scroll area, the row of its
// OK and Cancel kept in sight below it; the ScreenFit scrolls the control with the focus into
// view as the dialog opens and whenever the focus goes to another without a click (Tab either
// way, a mnemonic). Maximised and full-screen windows are the window system's.
void FitWindowToScreen(QWidget& window);

// The screen `window` is on or opens on (platform::qt::ScreenOf): a dialog the toolkit places,
// its parent's (where the toolkit puts it); a window placed by the program, the one its position
// names.
QScreen* OpeningScreen(const QWidget& window);

// Marks `control` (a Close button beside other controls) as one that stays in sight: when its
// dialog's contents go into a scroll area, it is taken out of them into the row below the area.
void KeepInSight(QWidget& control);

// Whether FitWindowToScreen fits `window` as it shows: a window the window manager frames (not
// a popup menu, a tooltip, a splash screen or a frameless bar).
bool FitsAsItShows(const QWidget& window);

// One per program, made after the QApplication and kept while its windows live: every window
// that shows (FitsAsItShows) is fitted before it reaches the screen, and fitted again when the
// program moves or sizes it (not the user) so that its frame leaves the screen. In every dialog,
// fitted by scrolling or not, a value (a spin box, a combo box, a slider) takes the mouse wheel
// only while it has the focus: over one without it the wheel scrolls what is around it, if
// anything, and never gives it the focus.
class ScreenFit : public QObject {
public:
    ScreenFit();
    ~ScreenFit() override;
    ScreenFit(const ScreenFit&) = delete;
    ScreenFit& operator=(const ScreenFit&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool fitting_ = false;
};

} // namespace dialogs
