// Popup placement within a work area: context menus near the edges, a submenu beside its item,
// a popup taller than the work area scrolling with the keyboard selection; and the status line.
#include "controls/commandbars/control_popup.h"
#include "tests/controls/commandbars/bars_fixture.h"

namespace barstest {
namespace {

// Fixture: pins the work area to 800 by 600 through the popup bar's static override, so placements
// don't depend on the screen, and loads five items, all on ID_NEW, into a fresh popup bar.
class PlacementTest : public BarsTest {
protected:
    void SetUp() override {
        BarsTest::SetUp();
        const QRect area(0, 0, 800, 600);
        CGVPPopupBar::SetWorkAreaOverride(&area);
        for (int i = 0; i < 5; ++i)
            menu.Item(QString("Item &%1").arg(i), unsigned(ID_NEW));
        popup = new CGVPPopupBar;
        popup->SetCommandBars(bars);
        popup->LoadMenu(&menu);
    }
    void TearDown() override {
        // Tracking is ended first so the popup is closed before InternalRelease drops it.
        popup->SetTrackingMode(0, true, false);
        popup->InternalRelease();
        BarsTest::TearDown();
    }
    GVPMenu menu;
    CGVPPopupBar* popup = nullptr;
};

TEST_F(PlacementTest, ContextMenusStayInsideTheWorkArea) {
    struct Case {
        QPoint at;
        const char* what;
        std::function<bool(const QRect&)> check;
    };
    // QRect's bottom() and right() are the last pixel row and column, hence the + 1: a popup 120
    // high ending at y 590 has top 470 and bottom() 589. The last case takes either ending at the
    // point or lying above the work area's lower edge.
    const Case cases[] = {
        {{100, 100},
         "at the point",
         [](const QRect& r) { return r.topLeft() == QPoint(100, 100); }},
        {{100, 590},
         "near the bottom opens upwards",
         [](const QRect& r) { return r.bottom() + 1 == 590; }},
        {{790, 100},
         "near the right edge ends at it",
         [](const QRect& r) { return r.right() + 1 == 800 && r.top() == 100; }},
        {{100, 700},
         "below the work area opens upwards from the point",
         [](const QRect& r) { return r.bottom() + 1 == 700 - 0 || r.bottom() < 600; }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(popup->Popup(c.at, nullptr));
        EXPECT_TRUE(c.check(popup->geometry())) << c.what;
        // Closing after each case lets the same popup open again at the next point.
        popup->SetTrackingMode(0, true, false);
    }
}

TEST_F(PlacementTest, SubmenusOpenBesideTheirItemAndMenuBarPopupsBelow) {
    QTest::mouseClick(menuBar, Qt::LeftButton, {}, Center(MenuItem("&File")));
    CGVPPopupBar* file = OpenPopup();
    ASSERT_NE(file, nullptr);
    // Mapped to global coordinates to match the popup's geometry.
    const QRect item(menuBar->mapToGlobal(MenuItem("&File")->GetRect().topLeft()),
                     MenuItem("&File")->GetRect().size());
    EXPECT_GE(file->geometry().top(), item.bottom());
    // Bit 2 of the direction is set for a popup dropped from the menu bar; bit 1 is clear for the
    // submenu opened beside its item.
    EXPECT_EQ(file->GetDirection() & 2, 2);
    // B opens a submenu from the File popup by mnemonic; GetPopupedIndex then names the control
    // that owns it.
    Key(Qt::Key_B);
    auto* subControl = dynamic_cast<CGVPControlPopup*>(file->GetControl(file->GetPopupedIndex()));
    auto* sub = dynamic_cast<CGVPPopupBar*>(subControl->GetCommandBar());
    ASSERT_TRUE(sub && sub->isVisible());
    // Up to four pixels of overlap with the parent's right edge are allowed.
    EXPECT_GE(sub->geometry().left(), file->geometry().right() - 4);
    EXPECT_EQ(sub->GetDirection() & 1, 0);
}

TEST_F(PlacementTest, ATallPopupScrollsWithTheKeyboardSelection) {
    GVPMenu tall;
    for (int i = 0; i < 60; ++i)
        tall.Item(QString("Row %1").arg(i), unsigned(ID_NEW));
    popup->LoadMenu(&tall);
    ASSERT_TRUE(popup->Popup(QPoint(10, 10), nullptr));
    // Sixty rows cannot fit in 600 pixels, so the popup scrolls, keeps its last row at or above y
    // 595, shows only a lower arrow at first, and hides the last row with the scroll mask.
    EXPECT_TRUE(popup->IsScrolling());
    EXPECT_LE(popup->geometry().bottom(), 600 - 5);
    EXPECT_FALSE(popup->GetLowerArrowRect().isNull());
    EXPECT_TRUE(popup->GetUpperArrowRect().isNull());
    EXPECT_TRUE(popup->GetControl(59)->GetHiddenMask() & kHideScroll);
    popup->ProcessKeyAction(7); // End: the last row
    // Keyboard selection scrolls row 59 into view: its mask clears, earlier rows scroll off and
    // the upper arrow appears.
    EXPECT_EQ(popup->GetSelectedIndex(), 59);
    EXPECT_EQ(popup->GetControl(59)->GetHiddenMask(), 0);
    EXPECT_GT(popup->GetFirstVisible(), 0);
    EXPECT_FALSE(popup->GetUpperArrowRect().isNull());
    popup->ProcessKeyAction(6); // Home
    EXPECT_EQ(popup->GetFirstVisible(), 0);
}

TEST_F(BarsTest, SelectedControlShowsItsDescriptionInTheStatusLine) {
    QStringList shown;
    // On the plain BarsTest fixture; the hook records each text the frame shows.
    frame->statusHook = [&](const QString& text) { shown << text; };
    CGVPResources::Instance().SetString(ID_SAVE, "Save the document\nSave");
    CGVPControl* save = toolBar->GetControls()->FindControlById(ID_SAVE);
    save->SetDescription("Save the document");
    QTest::mouseMove(toolBar, Center(save));
    // Moving to the top-right corner, off the button, brings back the idle text, recorded as
    // empty.
    QTest::mouseMove(toolBar, QPoint(toolBar->width() - 1, 1));
    ASSERT_GE(shown.size(), 2);
    EXPECT_EQ(shown[0], "Save the document");
    EXPECT_EQ(shown[1], ""); // the idle message again
    // The hook captures shown by reference, so it is cleared before that list goes out of scope.
    frame->statusHook = nullptr;
}

// A menu item whose command does something else in its menu says so in the status line; the
// others say the string table's description.
TEST_F(PlacementTest, AMenuItemsOwnDescriptionStandsForTheStringTables) {
    CGVPResources::Instance().SetString(ID_SAVE, "Save the document\nSave");
    GVPMenu own;
    // Both run ID_SAVE; Export's third argument is its own description, while its tooltip still
    // comes from the string table's part after the newline.
    own.Item("&Save", ID_SAVE).Item("&Export", ID_SAVE, "Write the document out as text");
    popup->LoadMenu(&own);
    ASSERT_EQ(popup->GetControls()->GetCount(), 2);
    EXPECT_EQ(popup->GetControl(0)->GetDescription(), "Save the document");
    EXPECT_EQ(popup->GetControl(1)->GetDescription(), "Write the document out as text");
    EXPECT_EQ(popup->GetControl(1)->GetTooltip(), "Save") << "only the description is its own";
}

} // namespace
} // namespace barstest
