// A file's path in a menu (the recent files) too long for the menu's width is shortened in its
// middle, so that two files of one folder still read apart: folders go first, the file's name
// last; the item keeps its number and mnemonic.
#include "controls/commandbars/paint_manager.h"
#include "controls/commandbars/theme_default.h"
#include "controls/commandbars/theme_office.h"
#include "tests/controls/commandbars/paint_fixture.h"

#include <QFont>
#include <QFontMetrics>
#include <gtest/gtest.h>
#include <memory>

using namespace painttest;

namespace {

// One unit a character: the cases read as counts.
int Characters(const QString& text) {
    return int(text.size());
}

TEST(MenuPaths, APathTooLongIsShortenedInItsMiddleTheNameKept) {
    const char* const show = "/home/ann/Shows/Lobby fountain 2026/Winter sea show.ksf";
    const struct {
        const char* path;
        int room;
        const char* shown;
    } cases[] = {
        // Room for it all: as it is.
        {show, 55, show},
        // The folders nearest the file stay, the first one too, and those after it that fit.
        {show, 54, "/home/…/Shows/Lobby fountain 2026/Winter sea show.ksf"},
        {show, 48, "/home/…/Lobby fountain 2026/Winter sea show.ksf"},
        {show, 46, "/home/ann/Shows/…/Winter sea show.ksf"},
        {show, 27, "/home/…/Winter sea show.ksf"},
        // Then the first folder, and last the name's own middle, its extension kept.
        {show, 26, "…/Winter sea show.ksf"},
        {show, 15, "Winter …how.ksf"},
        {show, 1, "…"},
        {"/a/b/c/d/A long folder of shows/n.ksf", 35, "/a/…/d/A long folder of shows/n.ksf"},
        // A path in the current folder keeps its first folder as it is.
        {"Shows/Lobby fountain 2026/Winter sea show.ksf", 40, "Shows/…/Winter sea show.ksf"},
        // A name without a folder: its middle.
        {"Winter sea show.ksf", 12, "Winter…w.ksf"},
    };
    for (const auto& c : cases) {
        const QString shown =
            CGVPPaintManager::ShortenPath(QString::fromUtf8(c.path), c.room, Characters);
        EXPECT_EQ(shown.toStdString(), c.shown) << c.path << " in " << c.room;
    }
}

class MenuPathItems : public PaintTest {};

// Two recent files of one folder in items too narrow for their paths, in both themes' fonts:
// each keeps its number with its mnemonic and its whole name ('&' in it kept as "&&"), the two
// read apart, and the caption ends inside the item.
TEST_F(MenuPathItems, ARecentFileKeepsItsNumberAndItsName) {
    const QString folder = QStringLiteral("/home/ann/Shows/Lobby fountain 2026/Winter && summer/");
    for (const int theme : {0, 2}) {
        CGVPPaintManager::SelectTheme(theme);
        CGVPPaintManager* pm = CGVPPaintManager::GetCurrent();
        FakeBar bar;
        bar.type = gvpBarTypePopup;
        bar.position = gvpBarPopup;
        const QFontMetrics fm(pm->GetControlFont(&bar, false));
        // Room for the number, the first folder and the name, and a little more.
        const int width =
            fm.horizontalAdvance(QStringLiteral("1 /home/…/Winter sea show.ksf")) + 80;
        QStringList shown;
        for (const QString& item : {QStringLiteral("&1 ") + folder + "Winter sea show.ksf",
                                    QStringLiteral("&2 ") + folder + "Winter sea R&&D.ksf"}) {
            FakeControl& control = bar.Add(gvpControlButton, item);
            control.pathCaption = true;
            control.rect = QRect(0, 0, width, 20);
            const CGVPPaintManager::PopupItemText text = pm->LayoutPopupItemText(&control, fm);
            const std::string where = std::to_string(theme) + ": " + item.toStdString();
            EXPECT_FALSE(text.whole) << where;
            EXPECT_TRUE(text.mnemonics) << where;
            EXPECT_TRUE(text.caption.startsWith(item.left(3))) << text.caption.toStdString();
            EXPECT_TRUE(text.caption.endsWith(item.mid(item.lastIndexOf(u'/'))))
                << text.caption.toStdString();
            EXPECT_LE(text.captionRect.right(), control.rect.right()) << where;
            shown << CGVPPaintManager::StripMnemonics(text.caption);
        }
        EXPECT_NE(shown[0], shown[1]);
    }
}

// A menu paints its items again and again while it is open, and lists its recent files anew at
// each open: in both kinds of theme, a path is shortened once for its caption, room and font, and
// again where one of them changes; what is painted is what a paint manager that never shortened it
// before paints.
TEST_F(MenuPathItems, APathIsShortenedOnceForItsCaptionRoomAndFont) {
    const QString folder = QStringLiteral("/home/ann/Shows/Lobby fountain 2026/Winter && summer/");
    const QString show = QStringLiteral("&1 ") + folder + "Winter sea show.ksf";
    for (const int theme : {0, 1}) {
        const auto fresh = [theme]() -> std::unique_ptr<CGVPPaintManager> {
            if (theme == 0)
                return std::make_unique<GVPPaintThemes::CGVPOfficeTheme>();
            return std::make_unique<GVPPaintThemes::CGVPDefaultTheme>();
        };
        const std::unique_ptr<CGVPPaintManager> pm = fresh();
        FakeBar bar;
        bar.type = gvpBarTypePopup;
        bar.position = gvpBarPopup;
        const QFont regular = pm->GetControlFont(&bar, false);
        QFont bold = regular;
        bold.setBold(true);
        const int wide = QFontMetrics(regular).horizontalAdvance(
                             QStringLiteral("1 /home/…/Winter sea show.ksf")) +
                         80;
        const struct {
            const char* step;
            QString caption;
            int width;
            const QFont& font;
            bool shortened;
        } steps[] = {
            {"first paint", show, wide, regular, true},
            {"painted again", show, wide, regular, false},
            {"the menu opened again", show, wide, regular, false},
            {"a narrower menu", show, wide - 40, regular, true},
            {"the default item's font", show, wide - 40, bold, true},
            {"another file first", QStringLiteral("&1 ") + folder + "Winter sea R&&D.ksf",
             wide - 40, bold, true},
            {"back to the first", show, wide, regular, true},
        };
        for (const auto& step : steps) {
            const std::string where = std::to_string(theme) + ", " + step.step;
            // Each open makes its items anew.
            FakeControl& control = bar.Add(gvpControlButton, step.caption);
            control.pathCaption = true;
            control.rect = QRect(0, 0, step.width, 20);
            const QFontMetrics fm(step.font);
            const int before = pm->PathsShortened();
            const CGVPPaintManager::PopupItemText text = pm->LayoutPopupItemText(&control, fm);
            EXPECT_EQ(pm->PathsShortened() - before, step.shortened ? 1 : 0) << where;
            const CGVPPaintManager::PopupItemText afresh =
                fresh()->LayoutPopupItemText(&control, fm);
            EXPECT_FALSE(text.whole) << where;
            EXPECT_EQ(text.caption.toStdString(), afresh.caption.toStdString()) << where;
            EXPECT_EQ(text.captionRect, afresh.captionRect) << where;
        }
    }
}

} // namespace
