/*
 * Tests the command-bar paint managers chosen by theme numbers 0 to 3. SelectTheme swaps a
 * process-wide current manager, so every test selects its theme before measuring or painting.
 * FakeBar and FakeControl carry the state the managers read. DrawControl on a scratch painter
 * measures, while RenderBar and the Fill and Draw calls paint. Pixels are read back with PixelRef
 * and compared with system colour table entries or literal colours. RenderSheet composes a sample
 * picture of one theme, saved only when CMDPAINT_SAMPLES names a folder.
 */
#include "controls/commandbars/draw_utils.h"
#include "controls/commandbars/theme_default.h"
#include "controls/commandbars/theme_office.h"
#include "tests/controls/commandbars/paint_fixture.h"

#include <QDir>
#include <QFontMetrics>
#include <QPainter>

using namespace painttest;

namespace {

class ThemesTest : public PaintTest {
protected:
    // Measures a menu item of the current theme.
    QSize MenuItemSize(const QString& caption, const QString& shortcut) {
        FakeBar bar;
        bar.type = gvpBarTypePopup;
        bar.position = gvpBarPopup;
        FakeControl& item = bar.Add(gvpControlButton, caption);
        item.shortcut = shortcut;
        QImage scratch(1, 1, QImage::Format_ARGB32);
        QPainter p(&scratch);
        // The painter carries the bar's control font so DrawControl measures with it; a 1 by 1
        // image is enough since only the returned size is used.
        p.setFont(GetPaintManager()->GetControlFont(&bar, false));
        return GetPaintManager()->DrawControl(p, &item, false);
    }

    // A docked toolbar of three buttons, the middle one checked.
    void MakeToolbar(FakeBar& bar) {
        bar.widget->resize(100, 26);
        for (int i = 0; i < 3; ++i) {
            FakeControl& c = bar.Add(gvpControlButton, QStringLiteral("B%1").arg(i));
            c.style = gvpButtonIcon;
            // Buttons sit at x 10, 33 and 56, each 23 by 22, the last ending at x 78.
            c.rect = QRect(10 + i * 23, 2, 23, 22);
        }
        bar.controls[1]->checked = true;
    }
};

} // namespace

TEST_F(ThemesTest, SelectingTheCurrentThemeKeepsIt) {
    // Selecting the theme already current keeps the same manager object.
    CGVPPaintManager::SelectTheme(2);
    CGVPPaintManager* first = CGVPPaintManager::GetCurrent();
    CGVPPaintManager::SelectTheme(2);
    EXPECT_EQ(CGVPPaintManager::GetCurrent(), first);
    struct Case {
        int theme;
        bool faded, shadow, shadows;
    };
    // Per theme: faded icons, icon shadow and what HasShadows reports; disabled icons are off in
    // all four.
    for (const Case& c : {Case{0, true, true, true}, Case{1, false, false, false},
                          Case{2, false, false, true}, Case{3, true, false, false}}) {
        CGVPPaintManager::SelectTheme(c.theme);
        CGVPPaintManager* pm = CGVPPaintManager::GetCurrent();
        EXPECT_EQ(pm->GetThemeId(), c.theme);
        EXPECT_EQ(pm->m_nThemeId, c.theme);
        EXPECT_EQ(pm->m_bFadedIcons, c.faded) << c.theme;
        EXPECT_EQ(pm->m_bIconShadow, c.shadow) << c.theme;
        EXPECT_FALSE(pm->m_bDisabledIcons);
        EXPECT_EQ(pm->HasShadows(), c.shadows) << c.theme;
    }
}

// Each look, when made, builds the fonts once (the main window makes one at start-up).
TEST_F(ThemesTest, MakingAThemeBuildsTheFontsOnce) {
    int built = 0;
    const QFont font = GetGlobalFonts().regular;
    GVPFontSource fonts;
    // Only menuFont counts its calls; the other three return the regular font unchanged.
    fonts.smallCaptionFont = fonts.iconTitleFont = fonts.statusFont = [font] { return font; };
    fonts.menuFont = [&built, font] {
        ++built;
        return font;
    };
    SetFontSource(fonts);
    for (int theme : {0, 1, 2, 3}) {
        // Another theme is selected first, since selecting the current one keeps it and would
        // build nothing; the count is reset after that switch so it covers only the target theme.
        CGVPPaintManager::SelectTheme(theme == 0 ? 1 : 0);
        built = 0;
        CGVPPaintManager::SelectTheme(theme);
        EXPECT_EQ(built, 1) << theme;
    }
}

TEST_F(ThemesTest, MenuItemSizesFromFontMetrics) {
    const QString caption = QStringLiteral("&Open Script...");
    const QString shortcut = QStringLiteral("Ctrl+O");
    const QFontMetrics fm(GetGlobalFonts().regular);
    const int h = GetGlobalFonts().textHeight;
    // Text height is the line height plus 6; a font 16 high gives h = 22.
    ASSERT_EQ(h, fm.height() + 6);
    const int text =
        fm.horizontalAdvance(QStringLiteral("Open Script...")) + fm.horizontalAdvance(shortcut);
    for (int theme : {0, 2}) {
        CGVPPaintManager::SelectTheme(theme);
        // Themes 0 and 2 add h + 44 to the text width and are at least 22 high; with h = 22 that
        // is text + 66 by 22. Themes 1 and 3 add a flat 60 and use h - 4, at least 20, so 20 for h
        // = 22.
        EXPECT_EQ(MenuItemSize(caption, shortcut), QSize(text + h + 44, std::max(h, 22))) << theme;
    }
    for (int theme : {1, 3}) {
        CGVPPaintManager::SelectTheme(theme);
        EXPECT_EQ(MenuItemSize(caption, shortcut), QSize(text + 60, std::max(20, h - 4))) << theme;
    }
    // A doubled ampersand measures as one.
    CGVPPaintManager::SelectTheme(2);
    EXPECT_EQ(MenuItemSize(QStringLiteral("A&&B"), {}).width(),
              fm.horizontalAdvance(QStringLiteral("A&B")) + h + 44);
}

TEST_F(ThemesTest, ToolbarControlSizes) {
    CGVPPaintManager::SelectTheme(2);
    FakeBar bar;
    CGVPImageManager images;
    QImage icon(16, 15, QImage::Format_ARGB32);
    icon.fill(Qt::red);
    // One 16 by 15 icon under id 1, given only to the icon-style case.
    images.SetIcon(icon, 1);
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter p(&scratch);
    p.setFont(GetPaintManager()->GetControlFont(&bar, false));
    const QFontMetrics fm(p.font());
    struct Case {
        int type, style;
        QSize expected;
    };
    const Case cases[] = {
        {gvpControlButton, gvpButtonIcon, {23, 22}},
        {gvpControlButtonPopup, 0, {23, 22}},
        {gvpControlSplitButtonPopup, 0, {34, 22}}, // the button width + 11
        {gvpControlPopup, 0, {fm.horizontalAdvance(QStringLiteral("File")) + 16, fm.height() + 6}},
        // No image: caption width + 7.
        {gvpControlButton,
         gvpButtonAutomatic,
         {fm.horizontalAdvance(QStringLiteral("File")) + 7, std::max(22, fm.height() + 6)}},
    };
    for (const Case& c : cases) {
        // Every case adds a new control to the same bar; each control is measured alone.
        FakeControl& control = bar.Add(c.type, QStringLiteral("&File"));
        control.style = c.style;
        if (c.style == gvpButtonIcon)
            control.image = images.GetImage(1, 16);
        EXPECT_EQ(GetPaintManager()->DrawControl(p, &control, false), c.expected) << c.type;
    }
    // A bar at the left measures with the vertical font, even for a bold default item.
    bar.position = gvpBarLeft;
    // GetControlFont returns a reference, so comparing addresses checks that the exact global font
    // object is chosen.
    EXPECT_EQ(&GetPaintManager()->GetControlFont(&bar, true), &GetGlobalFonts().vertical);
    bar.position = gvpBarTop;
    EXPECT_EQ(&GetPaintManager()->GetControlFont(&bar, true), &GetGlobalFonts().bold);
}

TEST_F(ThemesTest, ExpandButtonPlacement) {
    FakeBar bar;
    FakeControl& expand = bar.Add(gvpControlButtonPopup);
    QImage scratch(1, 1, QImage::Format_ARGB32);
    QPainter p(&scratch);
    CGVPPaintManager::SelectTheme(0);
    // In theme 0 the call returns an empty size and places the button in expand.rect.
    EXPECT_EQ(GetPaintManager()->DrawSpecialControl(p, gvpButtonExpandToolbar, &expand, &bar, false,
                                                    {200, 26}),
              QSize(0, 0));
    // A QRect from two points is inclusive: cx - 2 = 198 and cy - 2 = 24 become the last column
    // 197 and row 23.
    EXPECT_EQ(expand.rect, QRect(QPoint(187, 2), QPoint(197, 23))); // (cx-13, 2, cx-2, cy-2)
    CGVPPaintManager::SelectTheme(2);
    GetPaintManager()->DrawSpecialControl(p, gvpButtonExpandToolbar, &expand, &bar, false,
                                          {200, 26});
    EXPECT_EQ(expand.rect, QRect(188, 1, 12, 25)); // (cx-12, 1, cx, cy)
    bar.position = gvpBarLeft;
    GetPaintManager()->DrawSpecialControl(p, gvpButtonExpandToolbar, &expand, &bar, false,
                                          {26, 200});
    // At the left the same 12-pixel band moves to the bar's far end and spans its full width: 200
    // - 12 = 188.
    EXPECT_EQ(expand.rect, QRect(0, 188, 26, 12));
}

TEST_F(ThemesTest, Office2003BluePixels) {
    // The system theme override and palette make CGVPOffice2003Theme use its colour scheme, which
    // m_bSchemeActive confirms.
    SetCurrentSystemThemeOverride(1);
    UsePalette(ClassicColor, 32, 1);
    CGVPPaintManager::SelectTheme(2);
    auto* theme = dynamic_cast<GVPPaintThemes::CGVPOffice2003Theme*>(GetPaintManager());
    ASSERT_TRUE(theme);
    ASSERT_TRUE(theme->m_bSchemeActive);
    EXPECT_EQ(GetSystemColorTable().GetColor(55), 0xFADAC4u); // h3

    FakeBar bar;
    MakeToolbar(bar);
    const QImage image = RenderBar(bar, true);
    // Face gradient from light at the top to dark at the bottom row of the controls.
    EXPECT_EQ(PixelRef(image, 50, 1), 0xFEECDDu);
    EXPECT_EQ(PixelRef(image, 9, 24), gvpcolor::BlendColors(0xFEECDD, 0xE2A981, 1.0 - 23 / 24.0));
    // The bar line along the bottom, from x 5, 7 pixels shorter than the bar.
    EXPECT_EQ(PixelRef(image, 5, 25), 0x9C613Bu);
    EXPECT_EQ(PixelRef(image, 97, 25), 0x9C613Bu);
    EXPECT_NE(PixelRef(image, 98, 25), 0x9C613Bu);
    // The three leftmost columns show the dock behind (its gradient starts at the dock's edge).
    EXPECT_EQ(PixelRef(image, 0, 10), 0xF5BE9Eu);
    // Gripper dots: dark over light, from y 8 in steps of 4.
    EXPECT_EQ(PixelRef(image, 5, 5), GetSystemColorTable().GetColor(38));
    // A gripper dot's light pixel lies two down and two right of its dark one.
    EXPECT_EQ(PixelRef(image, 7, 7), GetSystemColorTable().GetColor(20));
    // The checked button (not hot): gradient 0x8CD5FF to 0x55ADFF framed in entry 50.
    const QRect checked = bar.controls[1]->rect;
    // The checked button is at (33, 2); its left column 5 rows down is the frame, and the row just
    // inside its top takes the gradient's value for row 1 of its 22 rows.
    EXPECT_EQ(PixelRef(image, checked.x(), checked.y() + 5), 0x800000u);
    EXPECT_EQ(PixelRef(image, checked.x() + 5, checked.y() + 1),
              gvpcolor::BlendColors(0x8CD5FF, 0x55ADFF, 1.0 - 1 / 22.0));

    // The right dock bar is solid; the top dock bar and a menu bar above it agree at each x.
    QWidget dock;
    dock.resize(300, 30);
    QImage dockImage(300, 30, QImage::Format_ARGB32), right(300, 30, QImage::Format_ARGB32);
    {
        QPainter p(&dockImage);
        theme->FillDockBar(p, &dock, gvpBarTop);
        QPainter q(&right);
        theme->FillDockBar(q, &dock, gvpBarRight);
    }
    // The right dock fills with a single colour, the value table entry 55 has under this scheme.
    EXPECT_EQ(PixelRef(right, 0, 0), 0xFADAC4u);
    EXPECT_EQ(PixelRef(right, 299, 29), 0xFADAC4u);
    // A toolbar in that dock shows the dock's colour in its cut-off corners.
    FakeBar docked;
    MakeToolbar(docked);
    docked.widget->setParent(&dock);
    docked.widget->move(120, 2);
    const QImage dockedImage = RenderBar(docked, true);
    // The docked bar at (120, 2) matches the dock at its own point plus that offset, so its
    // corners show the dock gradient as painted in dock coordinates: (0, 10) maps to (120, 12),
    // (99, 25) to (219, 27).
    EXPECT_EQ(PixelRef(dockedImage, 0, 10), PixelRef(dockImage, 120, 12));
    EXPECT_EQ(PixelRef(dockedImage, 99, 25), PixelRef(dockImage, 219, 27));
    FakeBar menu;
    menu.type = gvpBarTypeMenuBar;
    menu.widget->resize(300, 22);
    const QImage menuImage = RenderBar(menu, false);
    // The menu bar is not in the dock, yet samples across its full width match the top dock's row
    // 10.
    for (int x : {0, 77, 150, 299})
        EXPECT_EQ(PixelRef(menuImage, x, 10), PixelRef(dockImage, x, 10)) << x;
}

TEST_F(ThemesTest, Office2003WithoutVisualStyleUsesSystemColors) {
    CGVPPaintManager::SelectTheme(2);
    auto* theme = dynamic_cast<GVPPaintThemes::CGVPOffice2003Theme*>(GetPaintManager());
    ASSERT_TRUE(theme);
    EXPECT_FALSE(theme->m_bSchemeActive);
    // Without the scheme, faces come from system colour 15 and a mix of it with white at 205.
    EXPECT_EQ(theme->m_clrFaceDark, GetSystemColorTable().GetColor(15));
    EXPECT_EQ(theme->m_clrFaceLight,
              gvpcolor::Mix(GetSystemColorTable().GetColor(15), 0xFFFFFF, 205));
    // The plain-colours flag keeps the derived colours even with a visual style.
    SetCurrentSystemThemeOverride(1);
    UsePalette(ClassicColor, 32, 1);
    GetSystemColorTable().SetPlainColors(true);
    // RefreshMetrics re-derives the cached colours after the flag change; the scheme stays off and
    // the bar line uses entry 30.
    theme->RefreshMetrics();
    EXPECT_FALSE(theme->m_bSchemeActive);
    EXPECT_EQ(theme->m_clrBarLine, GetSystemColorTable().GetColor(30));
    // The colour table is global, so the flag is reset for later tests.
    GetSystemColorTable().SetPlainColors(false);
}

TEST_F(ThemesTest, DefaultThemePixels) {
    CGVPPaintManager::SelectTheme(1);
    FakeBar bar;
    MakeToolbar(bar);
    const QImage image = RenderBar(bar, true);
    const COLORREF face = GetSystemColorTable().GetColor(15);
    const COLORREF light = GetSystemColorTable().GetColor(20);
    const COLORREF shadow = GetSystemColorTable().GetColor(16);
    // The checked, not hot button: dither inside a sunken edge.
    const QRect checked = bar.controls[1]->rect;
    // Shadow on the top-left and light on the right edge draw the sunken edge of the button at
    // (33, 2).
    EXPECT_EQ(PixelRef(image, checked.x(), checked.y()), shadow);
    EXPECT_EQ(PixelRef(image, checked.x() + checked.width() - 1, checked.y() + 5), light);
    // Two neighbours inside alternate face and light; either phase of the dither is accepted.
    const COLORREF a = PixelRef(image, checked.x() + 4, checked.y() + 4);
    const COLORREF b = PixelRef(image, checked.x() + 5, checked.y() + 4);
    EXPECT_NE(a, b);
    EXPECT_TRUE((a == face && b == light) || (a == light && b == face));
    // The raised gripper line.
    EXPECT_EQ(PixelRef(image, 3, 3), light);
    EXPECT_EQ(PixelRef(image, 5, 10), shadow);

    // A disabled, unselected menu caption: highlight one pixel down and right, grey text over it.
    FakeBar menu;
    menu.type = gvpBarTypePopup;
    menu.position = gvpBarPopup;
    menu.widget->resize(160, 24);
    FakeControl& item = menu.Add(gvpControlButton, QStringLiteral("IIII"));
    item.enabled = false;
    item.rect = QRect(3, 3, 150, 20);
    const QImage picture = RenderBar(menu, false);
    // Text is smoothed: count pixels clearly lighter or darker than the face.
    int grey = 0, highlight = 0;
    const double faceLevel = gvpcolor::Brightness(face);
    // The scan covers the item's 20 rows and x 27 to 59, 24 pixels into the item. Smoothed text is
    // counted by brightness rather than exact colour: pixels more than 60 darker than the face
    // count as grey text, more than 20 lighter as highlight.
    for (int y = 3; y < 23; ++y)
        for (int x = 27; x < 60; ++x) {
            const double level = gvpcolor::Brightness(PixelRef(picture, x, y));
            grey += level < faceLevel - 60;
            highlight += level > faceLevel + 20;
        }
    EXPECT_GT(grey, 10);
    EXPECT_GT(highlight, 10);
}

TEST_F(ThemesTest, Animation) {
    CGVPPaintManager::SelectTheme(2);
    CGVPPaintManager* pm = GetPaintManager();
    // The popup image is white and the screen black, so each sampled pixel shows which one a frame
    // uses.
    QImage buffer(40, 20, QImage::Format_ARGB32);
    buffer.fill(Qt::white);
    QImage screen(40, 20, QImage::Format_ARGB32);
    screen.fill(Qt::black);
    // Slides end with the whole popup; the fade blends n - 1 frames before the final paint.
    EXPECT_EQ(pm->AnimateFrame(buffer, screen, 2, pm->m_nAnimationSteps), buffer);
    // Mode 2 at step 5 reveals columns 0 to 19 of 40; mode 3 reveals rows 0 to 9 of 20.
    const QImage half = pm->AnimateFrame(buffer, screen, 2, 5);
    EXPECT_EQ(half.pixel(19, 9), QColor(Qt::white).rgb());
    EXPECT_EQ(half.pixel(20, 9), QColor(Qt::black).rgb());
    const QImage band = pm->AnimateFrame(buffer, screen, 3, 5);
    EXPECT_EQ(band.pixel(39, 9), QColor(Qt::white).rgb());
    EXPECT_EQ(band.pixel(0, 10), QColor(Qt::black).rgb());
    const QImage fade = pm->AnimateFrame(buffer, screen, 4, 5);
    // Alpha 127 of 256 over black turns white's red 255 into 255 * 127 / 256 = 126.
    EXPECT_EQ(qRed(fade.pixel(3, 3)), 255 * 127 / 256); // a = 255 * 5 / 10
    // A single-step animation is the popup at once.
    EXPECT_EQ(pm->AnimateFrame(buffer, screen, 1, 1), buffer);
    // Without a picture of the screen the fade comes up through the popup's alpha.
    EXPECT_EQ(qAlpha(pm->AnimateFrame(buffer, QImage(), 4, 5).pixel(3, 3)), 127);
    EXPECT_EQ(qAlpha(pm->AnimateFrame(buffer, QImage(), 3, 5).pixel(3, 15)), 0);
}

// Pictures of the look for people to check; written when CMDPAINT_SAMPLES names a folder.
namespace {

// Paints one theme's look into a 420 by 240 white sheet. At the top is a dock holding a menu bar
// with File open and a toolbar, with an open popup menu below it. The sheet also shows a floating
// bar's title with its close button, a left-docked bar, and a bar with a combo box and an edit
// field. Icons come from the desktop icon theme under ids 1 to 4.
QImage RenderSheet(int theme) {
    CGVPPaintManager::SelectTheme(theme);
    CGVPImageManager images;
    images.SetIconsFromTheme({1, 2, 3, 4},
                             {QStringLiteral("document-new"), QStringLiteral("document-open"),
                              QStringLiteral("document-save"), QStringLiteral("edit-cut")},
                             {16, 16});
    QImage sheet(420, 240, QImage::Format_ARGB32);
    sheet.fill(Qt::white);
    QPainter out(&sheet);

    // Dock area with a menu bar and a toolbar.
    QWidget dock;
    dock.resize(420, 52);
    QImage dockImage(420, 52, QImage::Format_ARGB32);
    {
        QPainter p(&dockImage);
        GetPaintManager()->FillDockBar(p, &dock, gvpBarTop);
    }
    out.drawImage(0, 0, dockImage);

    FakeBar menuBar;
    menuBar.type = gvpBarTypeMenuBar;
    menuBar.widget->resize(420, 22);
    int x = 2;
    for (const char* text : {"&File", "&Edit", "&View", "&Window"}) {
        FakeControl& c = menuBar.Add(gvpControlPopup, QString::fromLatin1(text));
        QImage scratch(1, 1, QImage::Format_ARGB32);
        QPainter p(&scratch);
        p.setFont(GetPaintManager()->GetControlFont(&menuBar, false));
        const QSize size = GetPaintManager()->DrawControl(p, &c, false);
        // Menu-bar items are measured with the bar's font and packed left to right from x 2.
        c.rect = QRect(x, 1, size.width(), size.height());
        x += size.width();
    }
    // The first item is drawn as open and selected.
    menuBar.controls[0]->popuped = true;
    menuBar.controls[0]->selected = 1;
    out.drawImage(0, 0, RenderBar(menuBar, false));

    FakeBar toolbar;
    toolbar.widget->setParent(&dock);
    toolbar.widget->move(0, 24);
    toolbar.widget->resize(150, 26);
    x = 10;
    for (unsigned id = 1; id <= 4; ++id) {
        FakeControl& c = toolbar.Add(gvpControlButton, QStringLiteral("B"));
        c.image = images.GetImage(id, 16);
        c.style = gvpButtonIcon;
        c.rect = QRect(x, 2, 23, 22);
        c.beginGroup = id == 4;
        // Buttons land at x 10, 33 and 56; a 6-pixel gap before the fourth, which begins a group,
        // puts it at 85.
        x += 23 + (id == 3 ? 6 : 0);
    }
    toolbar.controls[1]->selected = 1;
    toolbar.controls[2]->checked = true;
    FakeControl expand;
    expand.type = gvpControlButtonPopup;
    expand.parent = &toolbar;
    // Given the bar's size, this first call places expand.rect; the second, on the rendered
    // toolbar image, paints the button there.
    GetPaintManager()->DrawSpecialControl(out, gvpButtonExpandToolbar, &expand, &toolbar, false,
                                          toolbar.widget->size());
    QImage toolbarImage = RenderBar(toolbar, true);
    {
        QPainter p(&toolbarImage);
        GetPaintManager()->DrawSpecialControl(p, gvpButtonExpandToolbar, &expand, &toolbar, true,
                                              {}, true);
    }
    out.drawImage(0, 24, toolbarImage);

    // The open menu.
    FakeBar popup;
    popup.type = gvpBarTypePopup;
    popup.position = gvpBarPopup;
    popup.widget->resize(200, 130);
    struct Item {
        const char* caption;
        const char* shortcut;
        int type;
        bool enabled, checked, group;
        unsigned image;
    };
    const Item items[] = {{"&New", "Ctrl+N", gvpControlButton, true, false, false, 1},
                          {"&Open...", "Ctrl+O", gvpControlButton, true, false, false, 2},
                          {"&Save", "Ctrl+S", gvpControlButton, false, false, false, 3},
                          {"Status &Bar", "", gvpControlButton, true, true, true, 0},
                          {"&Recent Files", "", gvpControlPopup, true, false, true, 0}};
    int y = 2;
    for (const Item& item : items) {
        FakeControl& c = popup.Add(item.type, QString::fromLatin1(item.caption));
        c.shortcut = QString::fromLatin1(item.shortcut);
        c.enabled = item.enabled;
        c.checked = item.checked;
        c.beginGroup = item.group;
        c.image = item.image ? images.GetImage(item.image, 16) : nullptr;
        if (item.group)
            y += 3;
        c.rect = QRect(2, y, 196, 22);
        // Rows are 22 high from y 2 with 3 extra pixels before each group: New 2, Open 24, Save
        // 46, Status Bar 71, Recent Files 96, ending at 118 inside the 130-pixel popup.
        y += 22;
    }
    popup.controls[1]->selected = 1;
    out.drawImage(2, 52, RenderBar(popup, false));

    // A floating toolbar's title with its close button.
    FakeBar floating;
    floating.position = gvpBarFloating;
    floating.title = QStringLiteral("Standard");
    floating.widget->resize(150, 50);
    QImage floatingImage(150, 50, QImage::Format_ARGB32);
    {
        QPainter p(&floatingImage);
        GetPaintManager()->FillCommandBar(p, &floating);
        const QSize title = GetPaintManager()->DrawCommandBarGripper(p, &floating, true);
        FakeControl close;
        close.parent = &floating;
        // The close button is a square as high as the title, 3 pixels in from the top and right
        // edges.
        close.rect = QRect(150 - 3 - title.height(), 3, title.height(), title.height());
        GetPaintManager()->DrawSpecialControl(p, gvpButtonHideFloating, &close, &floating, true);
    }
    out.drawImage(230, 60, floatingImage);

    // A toolbar docked at the left with a captioned button, a combo box and an edit field.
    FakeBar left;
    left.position = gvpBarLeft;
    left.widget->resize(26, 120);
    FakeControl& open = left.Add(gvpControlButton, QStringLiteral("&Open"));
    open.style = gvpButtonIconAndCaption;
    open.image = images.GetImage(2, 16);
    {
        QImage scratch(1, 1, QImage::Format_ARGB32);
        QPainter p(&scratch);
        p.setFont(GetPaintManager()->GetControlFont(&left, false));
        const QSize size = GetPaintManager()->DrawControl(p, &open, false);
        open.rect = QRect(2, 12, size.width(), size.height());
    }
    FakeControl& cut = left.Add(gvpControlButton, QStringLiteral("Cut"));
    cut.style = gvpButtonIcon;
    cut.image = images.GetImage(4, 16);
    // Cut starts on the row after the Open button's bottom.
    cut.rect = QRect(2, open.rect.bottom() + 1, 22, 23);
    out.drawImage(230, 120, RenderBar(left, true));

    FakeBar fields;
    fields.widget->resize(170, 26);
    FakeControl& combo = fields.Add(gvpControlComboBox, QStringLiteral("Mode"));
    combo.width = 70;
    FakeControl& edit = fields.Add(gvpControlEdit, QStringLiteral("Start:"));
    edit.width = 70;
    edit.showLabel = true;
    edit.selected = 1;
    {
        QImage scratch(1, 1, QImage::Format_ARGB32);
        QPainter p(&scratch);
        const QSize c = GetPaintManager()->DrawControl(p, &combo, false);
        const QSize e = GetPaintManager()->DrawControl(p, &edit, false);
        combo.rect = QRect(10, 2, c.width(), c.height());
        // The combo sits at x 10 and the edit 4 pixels after it, each at its measured size.
        edit.rect = QRect(10 + c.width() + 4, 2, e.width(), e.height());
    }
    out.drawImage(230, 200, RenderBar(fields, true));
    // Painting on the sheet is ended before it is returned.
    out.end();
    return sheet;
}

} // namespace

TEST_F(ThemesTest, RenderSamples) {
    // Same override and palette as the Office 2003 pixel test, so theme 2 draws with its scheme.
    SetCurrentSystemThemeOverride(1);
    UsePalette(ClassicColor, 32, 1);
    const QImage office = RenderSheet(2);
    const QImage classic = RenderSheet(1);
    // The two looks differ; each paints its bars.
    EXPECT_NE(office, classic);
    const QString folder = qEnvironmentVariable("CMDPAINT_SAMPLES");
    if (!folder.isEmpty()) {
        ASSERT_TRUE(office.save(QDir(folder).filePath(QStringLiteral("office2003.png"))));
        ASSERT_TRUE(classic.save(QDir(folder).filePath(QStringLiteral("default.png"))));
    }
}

// Runs theme 0's DrawRectangle for each button state, reading the border at a corner and the fill
// at the centre as colour table entries; a magenta corner means nothing was drawn.
TEST_F(ThemesTest, OfficeFaceRules) {
    CGVPPaintManager::SelectTheme(0);
    const CGVPSystemColorTable& t = GetSystemColorTable();
    struct Case {
        int selected, pressed;
        bool enabled, checked, popuped, toolbar;
        int border, fill; // table entries; 0 for nothing drawn
    };
    // Hot is selected 1. Pressed 2 without selection draws as pushed, while pressed 1 without
    // selection looks hot. A disabled unchecked item draws only when selected is 2, with fill 31
    // on a toolbar and 41 in a menu.
    const Case cases[] = {
        {0, 0, true, false, false, true, 0, 0},     {1, 0, true, false, false, true, 32, 31}, // hot
        {1, 1, true, false, false, true, 50, 33},  // pushed
        {0, 2, true, false, false, true, 50, 33},  // held down
        {0, 1, true, false, false, true, 32, 31},  // pressed without selection
        {0, 0, true, true, false, true, 50, 36},   // checked
        {1, 0, true, true, false, true, 37, 33},   // checked and hot
        {0, 0, true, false, true, true, 43, 30},   // popped
        {0, 0, false, true, false, false, 40, 30}, // disabled checked menu item
        {2, 0, false, false, false, true, 32, 31}, // disabled, keyboard-selected, toolbar
        {2, 0, false, false, false, false, 32, 41}, {1, 0, false, false, false, true, 0, 0},
    };
    for (const Case& c : cases) {
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::magenta);
        {
            QPainter p(&image);
            GetPaintManager()->DrawRectangle(p, QRect(0, 0, 10, 10), c.selected, c.pressed,
                                             c.enabled, c.checked, c.popuped, c.toolbar, gvpBarTop);
        }
        const std::string name = std::to_string(c.selected) + "/" + std::to_string(c.pressed) +
                                 (c.enabled ? " enabled" : " disabled") +
                                 (c.checked ? " checked" : "") + (c.popuped ? " popped" : "");
        if (c.border == 0) {
            EXPECT_EQ(image.pixel(0, 0), QColor(Qt::magenta).rgb()) << name;
            continue;
        }
        EXPECT_EQ(PixelRef(image, 0, 0), t.GetColor(static_cast<COLORREF>(c.border))) << name;
        EXPECT_EQ(PixelRef(image, 5, 5), t.GetColor(static_cast<COLORREF>(c.fill))) << name;
    }
}

TEST_F(ThemesTest, PopupJoinsTheControlThatOpenedIt) {
    for (int theme : {0, 2}) {
        CGVPPaintManager::SelectTheme(theme);
        FakeBar popup;
        popup.type = gvpBarTypePopup;
        popup.position = gvpBarPopup;
        // The popup's top row, y 222, is the owner's last row, 200 + 23 - 1.
        popup.widget->setGeometry(100, 222, 120, 80);
        // The menu-bar item above, 40 wide, whose bottom edge row is the popup's top row.
        popup.ownerRect = QRect(100, 200, 40, 23);
        const QImage image = RenderBar(popup, false);
        const COLORREF shared = GetSystemColorTable().GetColor(theme == 0 ? 30 : 41);
        // Inside the owner's 40-pixel width the top row takes the shared colour, 30 in theme 0 and
        // 41 in theme 2; the owner's end columns 0 and 39 and points past it keep the border
        // colour 43.
        EXPECT_EQ(PixelRef(image, 10, 0), shared) << theme;
        EXPECT_EQ(PixelRef(image, 0, 0), GetSystemColorTable().GetColor(43)) << theme;
        EXPECT_EQ(PixelRef(image, 39, 0), GetSystemColorTable().GetColor(43)) << theme;
        EXPECT_EQ(PixelRef(image, 60, 0), GetSystemColorTable().GetColor(43)) << theme;
    }
}
