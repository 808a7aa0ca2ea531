/*
 * Sets up and tears down the command-bar fixture that its tests share, and gives them keyboard and
 * lookup helpers. SetUp first registers a menu and a toolbar under resource id 2 in the
 * CGVPResources singleton, because the menu bar and the Standard toolbar are then built from that
 * id. It then puts a line edit into the frame as its focused central widget and runs one idle
 * update. Keys go through the application to whatever KeyTarget picks, so they take the same path
 * as typed keys. TearDown undoes this shared state before the base class tears down.
 */
#include "tests/controls/commandbars/bars_fixture.h"

#include "controls/commandbars/control_popup.h"
#include "controls/commandbars/resources.h"

#include <QApplication>
#include <QLineEdit>

namespace barstest {

void BarsTest::SetUp() {
    PaintTest::SetUp();
    CGVPPaintManager::SelectTheme(2);
    auto menu = std::make_shared<GVPMenu>();
    GVPMenu& file = menu->Popup("&File");
    file.Item("&New\tCtrl+N", ID_NEW).Item("&Open...", ID_OPEN).Separator();
    file.Item("&Save", ID_SAVE).Item("Disabled", ID_DISABLED).Item("&Checked", ID_CHECKED);
    GVPMenu& sub = file.Popup("Su&bmenu");
    sub.Item("Sub &A", ID_SUB_A).Item("Sub &B", ID_SUB_B);
    menu->Popup("&Edit").Item("&Undo", ID_EDIT_UNDO).Item("&Find", ID_EDIT_FIND);
    menu->Popup("&View").Item("&Status Bar", ID_VIEW_STATUS);
    menu->Popup("&Tools").Item("Tool &1", ID_TOOLS_1);
    menu->Popup("&Window").Item("&Cascade", 57650).Item("Windows", 35000);
    // The resources must be in place before CreateMenuBar and LoadToolBar below read id 2.
    CGVPResources::Instance().SetMenu(2, menu);
    GVPToolBarResource tb;
    tb.ids = {ID_NEW, ID_OPEN, ID_SAVE, 0, ID_EDIT_UNDO, ID_EDIT_FIND};
    tb.iconNames = {{ID_NEW, "document-new"}, {ID_OPEN, "document-open"}};
    CGVPResources::Instance().SetToolBar(2, tb);

    frame = new TestFrame;
    frame->resize(640, 480);
    ASSERT_TRUE(frame->SetUpCommandBars());
    bars = frame->GetCommandBars();
    menuBar = bars->CreateMenuBar("Menu Bar", 2);
    ASSERT_NE(menuBar, nullptr);
    toolBar = bars->AddToolBar("Standard", 0);
    ASSERT_NE(toolBar, nullptr);
    ASSERT_TRUE(toolBar->LoadToolBar(2, true));
    focus = new QLineEdit;
    frame->SetCentralWidget(focus);
    frame->show();
    QApplication::setActiveWindow(frame);
    // The line edit holds the focus, so keys start out going to an ordinary widget and not to a
    // bar.
    focus->setFocus();
    frame->RecalcLayout();
    Idle();
}

void BarsTest::TearDown() {
    // Mouse tracking is ended while the frame and its bars still exist.
    CGVPMouseManager::GetMouseManager()->EndTracking();
    delete frame;
    frame = nullptr;
    // Widgets queued with deleteLater are destroyed now, so none of them outlives this test and
    // reaches the next.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The popup work area override is reset, so no test inherits one set by another.
    CGVPPopupBar::SetWorkAreaOverride(nullptr);
    PaintTest::TearDown();
}

// Where the window system's keys go: the focused widget, or while no window is active, the
// frame's own focus widget (the frame when it has none).
static QWidget* KeyTarget(QWidget* frame) {
    if (QWidget* focus = QApplication::focusWidget())
        return focus;
    return frame->focusWidget() ? frame->focusWidget() : frame;
}

void BarsTest::KeyPress(Qt::Key key, Qt::KeyboardModifiers mods) {
    QWidget* target = KeyTarget(frame);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(target, &press);
}

void BarsTest::KeyRelease(Qt::Key key, Qt::KeyboardModifiers mods) {
    QWidget* target = KeyTarget(frame);
    QKeyEvent release(QEvent::KeyRelease, key, mods);
    QApplication::sendEvent(target, &release);
}

void BarsTest::Key(Qt::Key key, Qt::KeyboardModifiers mods) {
    KeyPress(key, mods);
    // Each key is a press followed by its release, both sent to the same target.
    KeyRelease(key, mods);
}

CGVPControl* BarsTest::MenuItem(const QString& caption) const {
    // Captions are compared as stored, '&' included, so callers pass "&File". The result is null
    // when no control matches.
    for (int i = 0; i < menuBar->GetControlCount(); ++i)
        if (menuBar->GetControl(i)->GetCaption() == caption)
            return menuBar->GetControl(i);
    return nullptr;
}

CGVPPopupBar* BarsTest::OpenPopup() const {
    // The result is null when the control at the popped index is not a popup control, or when its
    // bar is not a popup bar.
    auto* c = dynamic_cast<CGVPControlPopup*>(menuBar->GetControl(menuBar->GetPopupedIndex()));
    return c ? dynamic_cast<CGVPPopupBar*>(c->GetCommandBar()) : nullptr;
}

} // namespace barstest
