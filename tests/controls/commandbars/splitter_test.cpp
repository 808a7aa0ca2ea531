/*
 * Checks a static two-row splitter laid out in a 200 by 300 window. The fixture sets two pane
 * widgets, puts the first row at 100 and calls RecalcLayout itself, because the widget stays
 * hidden and gets no resize event. The tests drag the bar between the rows with the mouse, both
 * live and with a tracker, and shrink the window under a tall first row. They also sample the
 * colours of a drawn border. In each layout here the two row heights plus the 6-pixel bar make up
 * the window height.
 */
#include "controls/commandbars/splitter.h"
#include "tests/controls/commandbars/paint_fixture.h"

#include <QPainter>
#include <QTest>

using namespace painttest;

namespace {

class SplitterTest : public PaintTest {
protected:
    void SetUp() override {
        PaintTest::SetUp();
        splitter = std::make_unique<CGVSplitterWnd>();
        ASSERT_TRUE(splitter->CreateStatic(2, 1));
        top = new QWidget; // owned by the splitter once set
        bottom = new QWidget;
        splitter->SetPane(0, 0, top);
        splitter->SetPane(1, 0, bottom);
        splitter->SetRowInfo(0, 100, 10);
        splitter->resize(200, 300);
        splitter->RecalcLayout();
    }
    void TearDown() override {
        // The splitter, and the panes it owns, go before the base fixture tears down.
        splitter.reset();
        PaintTest::TearDown();
    }
    std::unique_ptr<CGVSplitterWnd> splitter;
    QWidget* top = nullptr;
    QWidget* bottom = nullptr;
};

} // namespace

TEST_F(SplitterTest, LiveDragResizesAtEveryMoveWithinLimits) {
    splitter->SetSplitterStyle(0); // full drag
    ASSERT_TRUE(splitter->IsFullDrag());
    EXPECT_EQ(splitter->GetRowHeight(0), 100);
    EXPECT_EQ(splitter->GetRowHeight(1), 300 - 100 - 6);
    // The bar covers rows 100 to 105, so y 103 is on it.
    EXPECT_EQ(splitter->HitTest({50, 103}), CGVSplitterWnd::VSplitterBar1);
    // Panes are inset 2 pixels on each side: 200 - 4 wide, 100 - 4 high.
    EXPECT_EQ(top->geometry(), QRect(2, 2, 196, 96));

    // Pressing 3 pixels into the bar and moving 50 down puts row 0 at 150; its pane is 4 shorter.
    QTest::mousePress(splitter.get(), Qt::LeftButton, {}, {50, 103});
    QTest::mouseMove(splitter.get(), {50, 153});
    EXPECT_EQ(splitter->GetRowHeight(0), 150); // applied at once
    EXPECT_EQ(top->height(), 146);
    // Row 0 is clamped at 300 - 6 = 294, leaving row 1 at zero.
    QTest::mouseMove(splitter.get(), {50, 400}); // past the end: stops at the limit
    EXPECT_EQ(splitter->GetRowHeight(0), 294);
    EXPECT_EQ(splitter->GetRowHeight(1), 0);
    QTest::mouseRelease(splitter.get(), Qt::LeftButton, {}, {50, 400});
    EXPECT_EQ(splitter->GetRowHeight(0) + splitter->GetRowHeight(1) + 6, 300);
}

TEST_F(SplitterTest, AWindowMadeSmallerKeepsItsBarsInside) {
    // The first pane was made tall; the window then shrinks below it (a maximised frame
    // restored): the bar stays at the window's edge and can be dragged back.
    splitter->SetRowInfo(0, 280, 10);
    splitter->RecalcLayout();
    splitter->resize(200, 150);
    splitter->RecalcLayout(); // hidden, it gets no resize event
    EXPECT_EQ(splitter->GetRowHeight(0), 150 - 6);
    EXPECT_EQ(splitter->GetRowHeight(1), 0);
    // Row 0 is 144, so the bar spans 144 to 149.
    EXPECT_EQ(splitter->HitTest({50, 147}), CGVSplitterWnd::VSplitterBar1);
    QTest::mousePress(splitter.get(), Qt::LeftButton, {}, {50, 147});
    QTest::mouseMove(splitter.get(), {50, 60});
    QTest::mouseRelease(splitter.get(), Qt::LeftButton, {}, {50, 60});
    // The press was 3 pixels into the bar, so releasing at 60 puts the bar's top, and row 0's
    // height, at 57.
    EXPECT_EQ(splitter->GetRowHeight(0), 57);
    EXPECT_EQ(splitter->GetRowHeight(1), 150 - 57 - 6);
    EXPECT_TRUE(bottom->geometry().bottom() < 150);
}

TEST_F(SplitterTest, TrackerDragAppliesOnRelease) {
    // A new splitter follows the desktop's live-drag setting; style 2 turns it off.
    EXPECT_TRUE(splitter->IsFullDrag());
    splitter->SetSplitterStyle(CGVSplitterWnd::NoFullDrag);
    ASSERT_FALSE(splitter->IsFullDrag());
    QTest::mousePress(splitter.get(), Qt::LeftButton, {}, {50, 103});
    QTest::mouseMove(splitter.get(), {50, 63});
    // Until release only the tracker moves; the press at 103 keeps its 3-pixel offset, so
    // releasing at 63 gives 60.
    EXPECT_EQ(splitter->GetRowHeight(0), 100);
    QTest::mouseRelease(splitter.get(), Qt::LeftButton, {}, {50, 63});
    EXPECT_EQ(splitter->GetRowHeight(0), 60);
    // Escape abandons a tracker drag.
    QTest::mousePress(splitter.get(), Qt::LeftButton, {}, {50, 63});
    QTest::mouseMove(splitter.get(), {50, 200});
    QTest::keyClick(splitter.get(), Qt::Key_Escape);
    EXPECT_EQ(splitter->GetRowHeight(0), 60);
}

TEST_F(SplitterTest, FlatPlainBordersAreOneColour) {
    QImage image(40, 40, QImage::Format_ARGB32);
    // The magenta fill exposes any pixel the border leaves unpainted.
    image.fill(Qt::magenta);
    auto ringColours = [&](int style) {
        splitter->SetSplitterStyle(style);
        QPainter p(&image);
        splitter->OnDrawSplitter(&p, CGVSplitterWnd::SplitBorder, QRect(0, 0, 40, 40));
        // Samples the outer ring at two opposite corners and the ring just inside it at the same
        // corners.
        return std::vector<COLORREF>{PixelRef(image, 0, 0), PixelRef(image, 39, 39),
                                     PixelRef(image, 1, 1), PixelRef(image, 38, 38)};
    };
    const COLORREF a = GetSystemColorTable().GetColor(55);
    for (COLORREF c : ringColours(CGVSplitterWnd::PlainBorders))
        EXPECT_EQ(c, a);
    const auto rings = ringColours(0);
    EXPECT_EQ(rings[0], a);
    EXPECT_EQ(rings[2], GetSystemColorTable().GetColor(52));
    EXPECT_EQ(rings[3], GetGlobalAuxData().clrBtnHilite);
    splitter->SetFlatSplitter(false);
    // Not flat, the splitter is 7 wide, one more than the 6 pixels the layouts above leave between
    // rows.
    EXPECT_EQ(splitter->SplitterWidth(), 7);
}
