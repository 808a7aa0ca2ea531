// The content of a document window: a static splitter of one row and two columns with the tree
// on the left and the grid on the right, both attached to the document. New Command, New Param
// and New Byte reach it from either pane and go to the pane that handles them; F6 and Shift+F6
// move between the panes.
#pragma once

#include "controls/commandbars/splitter.h"
#include "platform/qt/command_target.h"

namespace pactwright {

class CLeftView;
class CPactwrightView;

class CChildFrame : public CGVSplitterWnd, public platform::qt::CommandTarget {
public:
    explicit CChildFrame(QWidget* parent = nullptr);
    // Places the views in panes (0,0) and (0,1) and pairs the tree with this grid.
    void SetPanes(CLeftView* left, CPactwrightView* right);
    CLeftView* LeftView() const { return left_; }
    CPactwrightView* RightView() const { return right_; }

    // The grid shows another item: a wider one takes room from the tree (never gives it back, so
    // the bar stays put while the user goes through the items), and the first one shown widens
    // the window as it would have opened with it.
    void GridRefilled();

    bool OnCommand(unsigned id) override;
    bool HasCommandHandler(unsigned id) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // The main window's area resized (laid out after the window opened, a file on the command
    // line): the window is fitted to it again until the user places it; a press on the window's
    // frame or title places it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Until the user drags the bar, the tree is as wide as its widest shown item (200 at the
    // least) while that leaves the grid its columns whole and two fifths of the window.
    void FitTreePane();
    // The width that shows the tree's widest item and the grid's columns whole.
    int FittingWidth() const;
    // Keeps the document window, as it opens, wholly inside the main window's area, and widens
    // it towards that width.
    void FitWindowToPanes();

    CLeftView* left_ = nullptr;
    CPactwrightView* right_ = nullptr;
    bool barMoved_ = false;
    bool opened_ = false;
    bool filled_ = false; // the window was fitted to a grid with rows
    bool placed_ = false; // the user moved or resized the window
};

} // namespace pactwright
