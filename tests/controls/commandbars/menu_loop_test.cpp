// The menu loop on real widgets: keyboard entry and navigation, mnemonics, mouse tracking,
// execution on release.
#include "controls/commandbars/control_popup.h"
#include "tests/controls/commandbars/bars_fixture.h"

#include <QDialog>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace barstest {
namespace {

TEST_F(BarsTest, AltAloneTogglesKeyboardTracking) {
    Key(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(menuBar->GetTrackingMode(), 1);
    EXPECT_EQ(menuBar->GetSelectedIndex(), 0);
    // An Alt press that ends tracking does not start it again on its release.
    KeyPress(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(menuBar->GetTrackingMode(), 0);
    KeyRelease(Qt::Key_Alt, Qt::AltModifier);
    EXPECT_EQ(menuBar->GetTrackingMode(), 0);
    Key(Qt::Key_F10);
    EXPECT_EQ(menuBar->GetTrackingMode(), 1);
    Key(Qt::Key_F10);
    EXPECT_EQ(menuBar->GetTrackingMode(), 0);
}

TEST_F(BarsTest, AltMnemonicOpensItsPopupAndKeysNavigate) {
    KeyPress(Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(menuBar->GetTrackingMode(), 2);
    EXPECT_EQ(menuBar->GetPopupedIndex(), MenuItem("&Edit")->GetIndex());
    CGVPPopupBar* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetSelectedIndex(), 0); // opened by keyboard: first item selected
    // Right on an item without submenu goes on to the menu bar: the next menu opens.
    Key(Qt::Key_Right);
    EXPECT_EQ(menuBar->GetPopupedIndex(), MenuItem("&View")->GetIndex());
    EXPECT_FALSE(popup->isVisible());
    // Escape closes the popup and leaves the menu bar in keyboard tracking on that item.
    Key(Qt::Key_Escape);
    EXPECT_EQ(menuBar->GetPopupedIndex(), -1);
    EXPECT_EQ(menuBar->GetTrackingMode(), 1);
    EXPECT_EQ(menuBar->GetSelectedIndex(), MenuItem("&View")->GetIndex());
    // Down opens the selected item's popup; Escape twice ends the loop.
    Key(Qt::Key_Down);
    EXPECT_EQ(menuBar->GetPopupedIndex(), MenuItem("&View")->GetIndex());
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
    EXPECT_EQ(menuBar->GetTrackingMode(), 0);
    EXPECT_TRUE(frame->commands.empty());
}

TEST_F(BarsTest, EnterAndMnemonicExecuteOnceAndCloseTheMenus) {
    KeyPress(Qt::Key_F, Qt::AltModifier);
    CGVPPopupBar* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    Key(Qt::Key_Down); // New -> Open
    Key(Qt::Key_Return);
    EXPECT_EQ(frame->commands, std::vector<unsigned>{ID_OPEN});
    EXPECT_EQ(menuBar->GetTrackingMode(), 0);
    EXPECT_FALSE(CGVPMouseManager::GetMouseManager()->IsTracking());

    KeyPress(Qt::Key_F, Qt::AltModifier);
    Key(Qt::Key_S);
    EXPECT_EQ(frame->commands, (std::vector<unsigned>{ID_OPEN, ID_SAVE}));
    // Alt with a letter no caption has is not consumed.
    frame->commands.clear();
    KeyPress(Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(menuBar->GetTrackingMode(), 0);
}

TEST_F(BarsTest, SubmenuOpensByRightAndClosesByLeft) {
    KeyPress(Qt::Key_F, Qt::AltModifier);
    CGVPPopupBar* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    Key(Qt::Key_B); // the submenu's mnemonic opens it
    auto* subControl = dynamic_cast<CGVPControlPopup*>(popup->GetControl(popup->GetPopupedIndex()));
    ASSERT_NE(subControl, nullptr);
    auto* sub = dynamic_cast<CGVPPopupBar*>(subControl->GetCommandBar());
    ASSERT_TRUE(sub && sub->isVisible());
    EXPECT_GT(sub->x(), popup->x()); // opens to the right of its item
    Key(Qt::Key_Left);
    EXPECT_FALSE(sub->isVisible());
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->GetTrackingMode(), 1);
    Key(Qt::Key_Right);
    ASSERT_TRUE(sub->isVisible());
    Key(Qt::Key_Return);
    EXPECT_EQ(frame->commands, std::vector<unsigned>{ID_SUB_A});
}

TEST_F(BarsTest, DisabledAndCheckedItemsFollowTheUpdate) {
    KeyPress(Qt::Key_F, Qt::AltModifier);
    CGVPPopupBar* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    CGVPControl* disabled = popup->GetControls()->FindControlById(ID_DISABLED);
    CGVPControl* checked = popup->GetControls()->FindControlById(ID_CHECKED);
    ASSERT_TRUE(disabled && checked);
    EXPECT_FALSE(disabled->GetEnabled()); // no handler anywhere
    EXPECT_TRUE(checked->GetChecked());
    EXPECT_TRUE(disabled->GetBeginGroup() == false);
    EXPECT_TRUE(popup->GetControls()->FindControlById(ID_SAVE)->GetBeginGroup());
    // A disabled item does not execute on Enter.
    popup->SetSelected(disabled->GetIndex(), true);
    Key(Qt::Key_Return);
    EXPECT_TRUE(frame->commands.empty());
}

struct MnemonicCase {
    std::vector<QString> captions;
    QChar key;
    int expected;
    bool ambiguous;
};

TEST_F(BarsTest, FindAcceleratorRules) {
    const MnemonicCase cases[] = {
        {{"&File", "&Format"}, 'F', 0, true},        // two marks: the first, ambiguous
        {{"Find", "&Open", "F&ind"}, 'I', 2, false}, // a mark wins
        {{"Fish", "&Open", "&Fax"}, 'F', 2, false},  // a mark over a first letter
        {{"Fish", "Open"}, 'F', 0, false},           // first letter without any mark
        {{"Fish", "Fax"}, 'F', 0, true},             // two first letters
        {{"Tail&", "&Open"}, 'T', 0, false},         // a trailing & is no mark
        {{"A && B", "&Open"}, 'B', -1, false},       // && is a literal ampersand
        {{"&Edit"}, 'X', -1, false},
    };
    for (const auto& c : cases) {
        menuBar->GetControls()->RemoveAll();
        for (const QString& caption : c.captions)
            menuBar->GetControls()->Add(gvpControlButton, 900)->SetCaption(caption);
        bool ambiguous = false;
        EXPECT_EQ(menuBar->FindAccelerator(c.key, &ambiguous), c.expected)
            << c.captions[0].toStdString();
        EXPECT_EQ(ambiguous, c.ambiguous) << c.captions[0].toStdString();
    }
}

TEST_F(BarsTest, AmbiguousAltMnemonicSelectsWithoutOpening) {
    menuBar->GetControls()->Add(gvpControlPopup, 0)->SetCaption("&Extra");
    KeyPress(Qt::Key_E, Qt::AltModifier);
    EXPECT_EQ(menuBar->GetTrackingMode(), 1);
    EXPECT_EQ(menuBar->GetPopupedIndex(), -1);
    EXPECT_EQ(menuBar->GetSelectedIndex(), MenuItem("&Edit")->GetIndex());
}

TEST_F(BarsTest, MenuItemExecutesOnReleaseAfterADragFromTheMenuBar) {
    CGVPControl* file = MenuItem("&File");
    QTest::mousePress(menuBar, Qt::LeftButton, {}, Center(file));
    CGVPPopupBar* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(menuBar->GetTrackingMode(), 2);
    // Qt keeps sending the drag to the menu bar; the mouse manager hands it to the popup.
    CGVPControl* save = popup->GetControls()->FindControlById(ID_SAVE);
    const QPoint inPopup = popup->mapToGlobal(Center(save));
    const QPoint local = menuBar->mapFromGlobal(inPopup);
    QTest::mouseMove(menuBar, local);
    QMouseEvent move(QEvent::MouseMove, local, inPopup, Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(menuBar, &move);
    EXPECT_EQ(popup->GetSelectedIndex(), save->GetIndex());
    QMouseEvent release(QEvent::MouseButtonRelease, local, inPopup, Qt::LeftButton, {}, {});
    QApplication::sendEvent(menuBar, &release);
    EXPECT_EQ(frame->commands, std::vector<unsigned>{ID_SAVE});
    EXPECT_FALSE(popup->isVisible());
}

TEST_F(BarsTest, ClickOnAMenuItemThenOutsideClosesTheMenus) {
    CGVPControl* edit = MenuItem("&Edit");
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, Center(edit));
    CGVPPopupBar* popup = OpenPopup();
    ASSERT_TRUE(popup && popup->isVisible());
    // Moving along the menu bar opens the neighbour's menu.
    QTest::mouseMove(menuBar, Center(MenuItem("&View")));
    EXPECT_EQ(menuBar->GetPopupedIndex(), MenuItem("&View")->GetIndex());
    // A click elsewhere closes everything and still reaches its window.
    QTest::mouseClick(focus, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(menuBar->GetTrackingMode(), 0);
    EXPECT_FALSE(CGVPMouseManager::GetMouseManager()->IsTracking());
    // A second click on an open menu's item closes it.
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, Center(edit));
    ASSERT_EQ(menuBar->GetTrackingMode(), 2);
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, Center(edit));
    EXPECT_EQ(menuBar->GetTrackingMode(), 0);
}

TEST_F(BarsTest, ToolbarButtonExecutesOnlyOnReleaseInside) {
    CGVPControl* save = toolBar->GetControls()->FindControlById(ID_SAVE);
    ASSERT_NE(save, nullptr);
    const QPoint inside = Center(save);
    const QPoint outside = inside + QPoint(0, 200);
    QTest::mousePress(toolBar, Qt::LeftButton, {}, inside);
    EXPECT_EQ(save->GetPressed(), 1);
    QTest::mouseMove(toolBar, outside);
    QMouseEvent moveOut(QEvent::MouseMove, outside, toolBar->mapToGlobal(outside), Qt::NoButton,
                        Qt::LeftButton, {});
    QApplication::sendEvent(toolBar, &moveOut);
    EXPECT_EQ(save->GetSelected(), 0);
    QTest::mouseRelease(toolBar, Qt::LeftButton, {}, outside);
    EXPECT_TRUE(frame->commands.empty());
    EXPECT_EQ(save->GetPressed(), 0);

    // Back inside before the release executes.
    QTest::mousePress(toolBar, Qt::LeftButton, {}, inside);
    QApplication::sendEvent(toolBar, &moveOut);
    QMouseEvent moveIn(QEvent::MouseMove, inside, toolBar->mapToGlobal(inside), Qt::NoButton,
                       Qt::LeftButton, {});
    QApplication::sendEvent(toolBar, &moveIn);
    QTest::mouseRelease(toolBar, Qt::LeftButton, {}, inside);
    EXPECT_EQ(frame->commands, std::vector<unsigned>{ID_SAVE});
    EXPECT_EQ(save->GetPressed(), 2); // until the next idle update
    Idle();
    EXPECT_EQ(save->GetPressed(), 0);
}

} // namespace
} // namespace barstest

namespace barstest {
namespace {

TEST_F(BarsTest, KeysOfAChildFrameReachTheMainFrameMenuBar) {
    auto* child = new CGVPMDIChildWnd;
    child->SetUpCommandBars();
    auto* edit = new QLineEdit;
    child->SetCentralWidget(edit);
    QMdiSubWindow* sub = frame->MdiClient()->addSubWindow(child);
    sub->show();
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    Key(Qt::Key_Alt, Qt::AltModifier);
    ASSERT_EQ(menuBar->GetTrackingMode(), 1);
    Key(Qt::Key_Right);
    EXPECT_EQ(menuBar->GetSelectedIndex(), MenuItem("&Edit")->GetIndex());
    Key(Qt::Key_Down);
    EXPECT_EQ(menuBar->GetPopupedIndex(), MenuItem("&Edit")->GetIndex());
    Key(Qt::Key_Return);
    EXPECT_EQ(frame->commands, std::vector<unsigned>{ID_EDIT_UNDO});
    // No key reached the field while the menu tracked.
    EXPECT_TRUE(edit->text().isEmpty());
}

} // namespace
} // namespace barstest

namespace barstest {
namespace {

// A menu hangs from the item that opened it: it knows that item's place on screen, and its top
// edge stays open where the two meet while the rest of the edge keeps the border.
TEST_F(BarsTest, MenuFromTheMenuBarIsJoinedToItsItem) {
    KeyPress(Qt::Key_E, Qt::AltModifier);
    CGVPPopupBar* popup = OpenPopup();
    ASSERT_NE(popup, nullptr);
    CGVPControl* item = MenuItem("&Edit");
    const QRect itemOnScreen(menuBar->mapToGlobal(item->GetRect().topLeft()),
                             item->GetRect().size());
    const QRect owner = popup->GetOwnerControlScreenRect();
    ASSERT_FALSE(owner.isEmpty());
    EXPECT_TRUE(owner.intersects(itemOnScreen));
    const QRect window(popup->mapToGlobal(QPoint(0, 0)), popup->size());
    const QRect shared = owner.adjusted(-1, -1, 1, 1) & window;
    ASSERT_FALSE(shared.isEmpty());
    ASSERT_GT(window.right(), owner.right() + 4); // the menu is wider than its item

    const QImage image = popup->grab().toImage();
    const int y = shared.top() - window.top();
    const QColor joined = image.pixelColor(shared.left() - window.left() + 3, y);
    const QColor edge = image.pixelColor(window.width() - 3, y);
    EXPECT_NE(joined, edge);
    Key(Qt::Key_Escape);
    Key(Qt::Key_Escape);
}

} // namespace
} // namespace barstest

namespace barstest {
namespace {

// Alt and F10 start the menu loop only as keys of the frame's own window, and Alt only alone.
struct AltAlone : BarsTest {
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(BarsTest::SetUp());
        frame->SetAccelerators({{GVPAccel::kVirtKey | GVPAccel::kControl, 'S', ID_SAVE}});
    }
    bool Tracks() const {
        return menuBar->IsTrackingMode() || CGVPMouseManager::GetMouseManager()->IsTracking();
    }
    // Ctrl+S at the widget: the frame's accelerator saves unless a menu took the keys.
    void ExpectSaveWorks(QWidget* at, const char* step) {
        frame->commands.clear();
        QTest::keyClick(at, Qt::Key_S, Qt::ControlModifier);
        EXPECT_EQ(frame->commands, std::vector<unsigned>{ID_SAVE}) << step;
        CGVPMouseManager::GetMouseManager()->EndTracking();
    }
};

// A modeless dialog of the frame (the find and replace dialogs): its keys reach the frame's
// accelerators, yet never its menu bar, and a mnemonic it takes is a key after the Alt.
TEST_F(AltAlone, KeysOfAModelessDialogLeaveTheMenuBarAlone) {
    QDialog dialog(frame);
    auto* edit = new QLineEdit(&dialog);
    auto* replaceAll = new QPushButton("Replace &All", &dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    layout->addWidget(replaceAll);
    int replaced = 0;
    // A mnemonic presses its button at once and clicks it when the press has shown.
    QObject::connect(replaceAll, &QPushButton::pressed, [&] { ++replaced; });
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit);

    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } cases[] = {
        {"Alt+A, the dialog's mnemonic", Qt::Key_A, Qt::AltModifier},
        {"Alt alone", Qt::Key_Alt, Qt::NoModifier},
        {"F10", Qt::Key_F10, Qt::NoModifier},
        {"Alt+E, a mnemonic of the menu bar", Qt::Key_E, Qt::AltModifier},
    };
    for (const auto& c : cases) {
        QTest::keyClick(edit, c.key, c.mods);
        EXPECT_FALSE(Tracks()) << c.name;
        ExpectSaveWorks(edit, c.name);
    }
    EXPECT_EQ(replaced, 1);
}

// A dialog a key opened has closed, and the window system has not yet made the frame active
// again: the keys typed on meanwhile reach the frame's focus widget, and its accelerators.
TEST_F(AltAlone, KeysBeforeTheFrameIsActiveAgainReachItsAccelerators) {
    // Like a grid, the focus widget takes every key it is given.
    struct TakesEveryKey : QWidget {
        using QWidget::QWidget;
        void keyPressEvent(QKeyEvent* event) override { event->accept(); }
    };
    auto* grid = new TakesEveryKey(focus->parentWidget());
    grid->setFocusPolicy(Qt::StrongFocus);
    grid->show();
    grid->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), grid);
    ExpectSaveWorks(grid, "Ctrl+S in the active frame");
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    ASSERT_EQ(frame->focusWidget(), grid);
    ExpectSaveWorks(grid, "Ctrl+S before the frame is active again");
    EXPECT_FALSE(Tracks());
}

// In the frame itself: Alt with a key a shortcut takes is not Alt alone, nor is an Alt whose
// release comes after a modal window or another program had the keys.
TEST_F(AltAlone, AltWithAnotherKeyBetweenIsNotAlone) {
    int shortcuts = 0;
    QShortcut shortcut(QKeySequence(Qt::ALT | Qt::Key_Q), frame);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++shortcuts; });
    QTest::keyClick(focus, Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(shortcuts, 1);
    EXPECT_FALSE(Tracks());
    ExpectSaveWorks(focus, "Alt+Q, a shortcut of the frame");

    // Alt pressed in the frame; a modal dialog opens and Alt+O closes it; Alt is let go in the
    // frame.
    QTest::keyPress(focus, Qt::Key_Alt);
    QDialog modal(frame);
    auto* ok = new QPushButton("&OK", &modal);
    QObject::connect(ok, &QPushButton::clicked, &modal, &QDialog::accept);
    modal.setWindowModality(Qt::ApplicationModal);
    modal.show();
    QApplication::setActiveWindow(&modal);
    ok->setFocus();
    QTest::keyPress(ok, Qt::Key_O, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !modal.isVisible(); }));
    QApplication::setActiveWindow(frame);
    focus->setFocus();
    QTest::keyRelease(focus, Qt::Key_Alt);
    EXPECT_FALSE(Tracks());
    ExpectSaveWorks(focus, "Alt let go after a modal dialog");

    // Alt+Tab: the application loses the keys while Alt is down, and gets them back (the
    // platform's change of the application's state, which the offscreen one cannot make).
    QTest::keyPress(focus, Qt::Key_Alt);
    bars->OnActivateApp(false);
    bars->OnActivateApp(true);
    QTest::keyRelease(focus, Qt::Key_Alt);
    EXPECT_FALSE(Tracks());
    ExpectSaveWorks(focus, "Alt let go after the application was left");

    // Alone, through the same path, it still starts the loop.
    QTest::keyClick(focus, Qt::Key_Alt);
    EXPECT_EQ(menuBar->GetTrackingMode(), 1);
}

} // namespace
} // namespace barstest
