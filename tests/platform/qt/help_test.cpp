#include "platform/qt/help.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"

#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>
#include <QWindow>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using platform::qt::HelpWindow;

struct HelpTest : ::testing::Test {
    HelpTest() {
        qt_testing::QtTestApp();
        fs::create_directories(Help());
        main.resize(600, 400);
        main.show();
    }
    ~HelpTest() override { delete HelpWindow::Current(); }
    fs::path Help() const { return fs::path(dir.path().toStdString()) / "Help"; }
    void Write(const std::string& name, const std::string& html) {
        std::ofstream(Help() / name) << html;
    }
    QUrl Shown() const { return HelpWindow::Current()->Source(); }

    QTemporaryDir dir;
    testing_support::ScriptedUi ui;
    QWidget main;
};

// The page opens in the program's own window, a window of the main window, at the place asked
// for; its links lead on in the same window, and Back leads back.
TEST_F(HelpTest, OpensThePageInItsOwnWindowAndFollowsItsLinks) {
    std::string filler;
    for (int i = 0; i < 200; ++i)
        filler += "<p>Line " + std::to_string(i) + "</p>\n";
    Write("index.html", "<html><head><title>Show Help</title></head><body>"
                        "<p><a href=\"Other.html#part\">On</a></p>" +
                            filler + "</body></html>");
    Write("Other.html", "<html><head><title>Other Help</title></head><body>" + filler +
                            "<h2 id=\"part\">Part</h2>" + filler + "</body></html>");
    const std::string root = dir.path().toStdString();

    ASSERT_TRUE(platform::qt::OpenHelp(root, "INDEX.html", {}, &main));
    HelpWindow* window = HelpWindow::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), &main);
    // A utility window of the main window: a window manager keeps it above that window, also
    // when the main window is maximised and clicked.
    EXPECT_EQ(window->windowType(), Qt::Tool);
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), main.windowHandle());
    EXPECT_TRUE(window->screen()->availableGeometry().contains(window->geometry()))
        << "wholly on the screen";
    EXPECT_EQ(fs::path(Shown().toLocalFile().toStdString()), Help() / "index.html");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Show Help"));

    // The page's link, by the keyboard as by a click.
    QTextBrowser& browser = window->Browser();
    browser.setFocus();
    QTest::keyClick(&browser, Qt::Key_Tab);
    QTest::keyClick(&browser, Qt::Key_Return);
    EXPECT_EQ(fs::path(Shown().toLocalFile().toStdString()), Help() / "Other.html");
    EXPECT_EQ(Shown().fragment(), QStringLiteral("part"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Other Help"));
    EXPECT_GT(browser.verticalScrollBar()->value(), 0) << "at the part, not the top";

    auto* back = window->findChild<QToolButton*>(QStringLiteral("back"));
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->isEnabled());
    back->click();
    EXPECT_EQ(fs::path(Shown().toLocalFile().toStdString()), Help() / "index.html");

    // Asked again, the one window shows the installation's page at its place.
    ASSERT_TRUE(platform::qt::OpenHelp(VELMORA_SOURCE_DIR "/data", "index.html", "batch", &main));
    EXPECT_EQ(HelpWindow::Current(), window);
    EXPECT_EQ(Shown().fragment(), QStringLiteral("batch"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Velmora Help"));
    EXPECT_TRUE(ui.Texts().empty());
}

// Back and Forward lead between the places of one page as between pages: Forward after Back
// returns to the part a contents link led to, not to the link.
TEST_F(HelpTest, ForwardAfterBackLeadsToThePlaceLeft) {
    std::string filler;
    for (int i = 0; i < 200; ++i)
        filler += "<p>Line " + std::to_string(i) + "</p>\n";
    Write("index.html", "<html><body><ul><li><a href=\"#part\">Part</a></li></ul>" + filler +
                            "<h2 id=\"part\">Part</h2>" + filler + "</body></html>");
    ASSERT_TRUE(platform::qt::OpenHelp(dir.path().toStdString(), "index.html", {}, &main));
    HelpWindow* window = HelpWindow::Current();
    QTextBrowser& browser = window->Browser();
    const QScrollBar& bar = *browser.verticalScrollBar();
    // The link clicked as a user does, in the window that has the focus: the link keeps the
    // keyboard's focus mark.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    browser.setFocus();
    QTextCursor onLink(browser.document());
    onLink.setPosition(2);
    QTest::mouseClick(browser.viewport(), Qt::LeftButton, {}, browser.cursorRect(onLink).center());
    const int place = bar.value();
    EXPECT_GT(place, 0);
    window->findChild<QToolButton*>(QStringLiteral("back"))->click();
    EXPECT_EQ(bar.value(), 0);
    window->findChild<QToolButton*>(QStringLiteral("forward"))->click();
    EXPECT_EQ(Shown().fragment(), QStringLiteral("part"));
    EXPECT_EQ(bar.value(), place);
}

// A page that cannot be read, asked for or linked to, is named with the system's reason, and
// the window keeps what it showed; so is a page too large to lay out in good time, or one that
// is no text.
TEST_F(HelpTest, APageThatCannotBeReadIsNamedWithItsReason) {
    fs::create_directories(Help() / "folder.html");
    Write("huge.html", "<html><body>");
    fs::resize_file(Help() / "huge.html", 20'000'000);
    Write("picture.html", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    Write("index.html", "<html><body><a href=\"gone.html\">Gone</a></body></html>");
    const std::string root = dir.path().toStdString();
    const auto message = [](const fs::path& page, const char* reason) {
        return "The help page could not be shown.\n" + page.string() + ": " + reason;
    };
    const struct {
        std::string root;
        const char* page;
        std::string told;
    } cases[] = {
        {"/nonexistent-velmora", "index.html",
         message("/nonexistent-velmora/Help/index.html", "No such file or directory")},
        {root, "folder.html", message(Help() / "folder.html", "Is a directory")},
        {root, "huge.html",
         message(Help() / "huge.html",
                 "File too large (20000000 bytes; a help page is read up to 2097152 bytes)")},
        {root, "picture.html",
         message(Help() / "picture.html", "It holds binary data, not the text of a page")},
    };
    for (const auto& c : cases) {
        ui.Clear();
        EXPECT_FALSE(platform::qt::OpenHelp(c.root, c.page, {}, &main));
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.told});
    }
    EXPECT_EQ(HelpWindow::Current(), nullptr) << "no empty window";

    ui.Clear();
    ASSERT_TRUE(platform::qt::OpenHelp(root, "index.html", {}, &main));
    QTextBrowser& browser = HelpWindow::Current()->Browser();
    browser.setFocus();
    QTest::keyClick(&browser, Qt::Key_Tab);
    QTest::keyClick(&browser, Qt::Key_Return);
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{message(Help() / "gone.html", "No such file or directory")});
    EXPECT_EQ(fs::path(Shown().toLocalFile().toStdString()), Help() / "index.html");
}

} // namespace
