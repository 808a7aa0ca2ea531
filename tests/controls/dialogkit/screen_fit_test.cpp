// Every window fits the screen it opens on: a dialog larger than the screen is made smaller, or
// scrolls what its layout cannot give up with its OK and Cancel in sight; one that fits is left
// as it is.
#include "controls/dialogkit/dialog_kit.h"
#include "controls/dialogkit/screen_fit.h"
#include "platform/qt/placement.h"
#include "tests/support/key_burst.h"
#include "tests/support/qt_test_app.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct ScreenFitTest : ::testing::Test, testsupport::QtAppFirst {
    dialogs::ScreenFit fit;
    QRect Room() const { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // The window with the frame the window system gives it.
    static QRect Framed(const QWidget& window) { return window.frameGeometry(); }
};

// Rows of edits taller than any screen, then OK and Cancel in a button box.
struct TallDialog : QDialog {
    explicit TallDialog(int rows) {
        setWindowTitle(QStringLiteral("Tall"));
        auto* layout = new QVBoxLayout(this);
        for (int i = 0; i < rows; ++i) {
            auto* edit = new QLineEdit(this);
            edit->setObjectName(QStringLiteral("row%1").arg(i));
            edit->setMinimumWidth(300);
            layout->addWidget(edit);
        }
        buttons = dialogs::OkCancel(*this);
        layout->addWidget(buttons);
    }
    QDialogButtonBox* buttons;
};

} // namespace

TEST(FitFrameInto, ShrinksToTheRoomAndMovesTheFrameOntoIt) {
    const QRect room(0, 0, 682, 384);
    const QMargins frame(8, 40, 8, 8);
    const struct {
        QRect geometry;
        QRect fitted;
    } cases[] = {
        {{100, 100, 300, 200}, {100, 100, 300, 200}}, // inside: as it was
        {{500, 300, 300, 200}, {374, 176, 300, 200}}, // past the right and bottom: moved back
        {{-50, 0, 300, 200}, {8, 40, 300, 200}},      // past the left and top: moved in
        {{0, 0, 1242, 720}, {8, 40, 666, 336}},       // larger: the room less the frame
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::qt::FitFrameInto(c.geometry, frame, room), c.fitted) << c.geometry.x();
}

TEST_F(ScreenFitTest, ADialogTallerThanTheScreenScrollsWithItsButtonsInSight) {
    const int rows = Room().height() / 10;
    TallDialog dialog(rows);
    dialog.show();
    const QRect framed = Framed(dialog);
    EXPECT_TRUE(Room().contains(framed)) << framed.height() << " in " << Room().height();
    auto* area = dialog.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    // Every control is still the dialog's, the buttons outside the area and wholly shown.
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), rows);
    EXPECT_FALSE(area->isAncestorOf(dialog.buttons));
    EXPECT_TRUE(dialog.rect().contains(
        QRect(dialog.buttons->mapTo(&dialog, QPoint(0, 0)), dialog.buttons->size())));
    // Tab brings the control it reaches into view, down to the last row and on to OK.
    auto* first = dialog.findChild<QLineEdit*>(QStringLiteral("row0"));
    auto* last = dialog.findChild<QLineEdit*>(QStringLiteral("row%1").arg(rows - 1));
    first->setFocus();
    for (int i = 0; i < rows - 1; ++i)
        QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(dialog.focusWidget(), last);
    const QRect seen(last->mapTo(area->viewport(), QPoint(0, 0)), last->size());
    EXPECT_TRUE(area->viewport()->rect().contains(seen));
    QTest::keyClick(last, Qt::Key_Tab);
    EXPECT_EQ(dialog.focusWidget(), dialog.buttons->button(QDialogButtonBox::Ok));
    // Shown again, it is fitted once: no area inside the area.
    dialog.hide();
    dialog.show();
    EXPECT_EQ(dialog.findChildren<QScrollArea*>().size(), 1);
}

TEST_F(ScreenFitTest, ADialogItsLayoutLetsShrinkIsMadeSmallerWithoutAScrollArea) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* list = new QListWidget(&dialog);
    layout->addWidget(list);
    layout->addWidget(dialogs::OkCancel(dialog));
    dialog.resize(Room().width() * 2, Room().height() * 2);
    dialog.show();
    EXPECT_TRUE(Room().contains(Framed(dialog)));
    EXPECT_EQ(dialog.findChild<QScrollArea*>(), nullptr);
}

TEST_F(ScreenFitTest, ADialogThatFitsIsLeftAsItIs) {
    TallDialog dialog(3);
    dialogs::CentreOnDesktop(dialog);
    const QSize before = dialog.size();
    dialog.show();
    EXPECT_EQ(dialog.size(), before);
    EXPECT_EQ(dialog.findChild<QScrollArea*>(), nullptr);
    EXPECT_TRUE(Room().contains(Framed(dialog)));
}

// The kit's centring places a dialog that holds more than the screen on it, whole.
TEST_F(ScreenFitTest, TheKitsCentringKeepsAFittedDialogOnTheScreen) {
    for (const bool onParent : {false, true}) {
        QWidget owner;
        owner.setGeometry(Room().right() - 100, Room().bottom() - 100, 300, 300);
        TallDialog dialog(Room().height() / 10);
        if (onParent) {
            dialog.setParent(&owner, dialog.windowFlags());
            dialogs::CentreOnParent(dialog);
        } else {
            dialogs::CentreOnDesktop(dialog);
        }
        EXPECT_TRUE(Room().contains(Framed(dialog))) << onParent;
    }
}

bool WhollyIn(const QWidget& control, const QWidget& window) {
    return control.isVisibleTo(&window) &&
           window.rect().contains(QRect(control.mapTo(&window, QPoint(0, 0)), control.size()));
}

// The mouse wheel over a spin box, a combo box, a slider or a date edit of a dialog leaves the
// value as it was while the control has not the focus (nor gets it from the wheel), whether the
// dialog fits the screen or was fitted by scrolling, when it scrolls the dialog; once the control
// has the focus, the wheel changes its value and the dialog stays.
TEST_F(ScreenFitTest, TheWheelOverAValueWithoutTheFocusLeavesItInEveryDialog) {
#if !VELMORA_QT_WINDOW_SYSTEM
    GTEST_SKIP() << testsupport::kNoWindowSystem;
#endif
    for (const bool scrolls : {true, false}) {
        SCOPED_TRACE(scrolls ? "taller than the screen" : "fits");
        TallDialog dialog(scrolls ? Room().height() / 10 : 4);
        auto* spin = new QSpinBox(&dialog);
        spin->setRange(0, 100);
        spin->setValue(13);
        auto* combo = new QComboBox(&dialog);
        combo->addItems(
            {QStringLiteral("Read"), QStringLiteral("Generate"), QStringLiteral("Off")});
        combo->setCurrentIndex(1);
        auto* slider = new QSlider(Qt::Horizontal, &dialog);
        slider->setRange(0, 255);
        slider->setValue(100);
        auto* date = new QDateEdit(QDate(2026, 12, 14), &dialog);
        auto* layout = static_cast<QVBoxLayout*>(dialog.layout());
        // In the middle of the rows, so that the dialog can scroll either way.
        const int middle = layout->count() / 2;
        for (QWidget* w : std::vector<QWidget*>{date, slider, combo, spin})
            layout->insertWidget(middle, w);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        auto* area = dialog.findChild<QScrollArea*>();
        ASSERT_EQ(area != nullptr, scrolls);
        QScrollBar* down = area ? area->verticalScrollBar() : nullptr;
        const struct {
            const char* name;
            QWidget* control;
            std::function<int()> value;
        } cases[] = {
            {"spin box", spin, [&] { return spin->value(); }},
            {"combo box", combo, [&] { return combo->currentIndex(); }},
            {"slider", slider, [&] { return slider->value(); }},
            {"date edit", date, [&] { return int(date->date().toJulianDay()); }},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            dialog.findChild<QLineEdit*>(QStringLiteral("row0"))->setFocus();
            int scrolled = 0;
            if (down) {
                // The control in the middle of the view.
                const QPoint inContents = c.control->mapTo(area->widget(), QPoint(0, 0));
                down->setValue(inContents.y() - area->viewport()->height() / 2);
                scrolled = down->value();
                ASSERT_GT(scrolled, down->minimum());
                ASSERT_LT(scrolled, down->maximum());
            }
            const int before = c.value();
            const auto wheelOver = [&] {
                const QPoint at = c.control->mapTo(&dialog, c.control->rect().center());
                testsupport::QueueWheel(dialog.windowHandle(), at, -1);
                QApplication::processEvents();
            };
            wheelOver();
            EXPECT_EQ(c.value(), before);
            EXPECT_FALSE(c.control->hasFocus());
            if (down) {
                EXPECT_GT(down->value(), scrolled) << "the dialog scrolled down";
            }
            // With the focus, the value takes the wheel.
            c.control->setFocus(Qt::TabFocusReason);
            const int focused = down ? down->value() : 0;
            wheelOver();
            EXPECT_NE(c.value(), before);
            if (down) {
                EXPECT_EQ(down->value(), focused);
            }
        }
    }
}

// Tab to a button wholly in sight of a dialog that scrolls across leaves the view where it is: an
// empty line above it (a status line kept for later text) is no caption of the button.
TEST_F(ScreenFitTest, AnEmptyLabelAboveAControlIsNotItsCaption) {
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* wide = new QLineEdit(&dialog);
    wide->setMinimumWidth(Room().width() * 2);
    layout->addWidget(wide);
    auto* status = new QLabel(&dialog);
    status->setWordWrap(true);
    status->setMinimumHeight(status->fontMetrics().height());
    layout->addWidget(status);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    grid->addWidget(new QLabel(QStringLiteral("Start Time"), &dialog), 0, 0);
    auto* time = new QLineEdit(&dialog);
    time->setMinimumWidth(Room().width());
    grid->addWidget(time, 0, 1);
    auto* start = new QPushButton(QStringLiteral("Start Timer"), &dialog);
    grid->addWidget(start, 0, 2);
    auto* more = new QPushButton(QStringLiteral("View CFG"), &dialog);
    more->setMinimumWidth(Room().width() / 4);
    grid->addWidget(more, 0, 3);
    layout->addWidget(dialogs::OkCancel(dialog));
    dialog.show();
    auto* area = dialog.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    QScrollBar* across = area->horizontalScrollBar();
    time->setFocus(Qt::MouseFocusReason);
    // The button whole in sight near the view's right edge, the label of its row and the column
    // beside it out of sight.
    const QRect at(start->mapTo(area->widget(), QPoint(0, 0)), start->size());
    across->setValue(at.right() + 1 + 10 - area->viewport()->width());
    const int before = across->value();
    ASSERT_GT(before, 0);
    QTest::keyClick(time, Qt::Key_Tab);
    ASSERT_EQ(dialog.focusWidget(), start);
    EXPECT_EQ(across->value(), before);
}

// A dialog sized narrower than its contents (the toolkit's share of a screen, its least width
// held to its title's): as wide as they need where the screen has room, else they scroll.
TEST_F(ScreenFitTest, ADialogNarrowerThanItsContentsGetsTheirWidthOrScrolls) {
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "room for them" : "wider than the screen");
        QDialog dialog;
        auto* layout = new QVBoxLayout(&dialog);
        auto* field = new QLineEdit(&dialog);
        field->setMinimumWidth(room ? Room().width() * 3 / 4 : Room().width() * 2);
        layout->addWidget(field);
        layout->addWidget(dialogs::OkCancel(dialog));
        dialog.setMinimumWidth(100);
        dialog.resize(Room().width() / 2, dialog.sizeHint().height());
        dialog.show();
        EXPECT_TRUE(Room().contains(Framed(dialog)));
        const auto* area = dialog.findChild<QScrollArea*>();
        EXPECT_EQ(area == nullptr, room);
        if (!area) {
            EXPECT_TRUE(WhollyIn(*field, dialog)) << field->width() << " in " << dialog.width();
        }
    }
}

// A row of buttons wider than the screen: the buttons beside OK and Cancel go to a row of their
// own, each still doing what it did.
TEST_F(ScreenFitTest, AButtonRowWiderThanTheScreenTakesTwoRows) {
    TallDialog dialog(Room().height() / 10);
    std::vector<QPushButton*> actions;
    for (const char* text : {"Configure Now", "Enable Now", "Disable Now", "Help"}) {
        auto* button = new QPushButton(QString::fromLatin1(text));
        button->setMinimumWidth(Room().width() / 4);
        dialog.buttons->addButton(button, QDialogButtonBox::ActionRole);
        actions.push_back(button);
    }
    actions[3]->hide();
    QAbstractButton* clicked = nullptr;
    QObject::connect(dialog.buttons, &QDialogButtonBox::clicked,
                     [&](QAbstractButton* button) { clicked = button; });
    dialog.show();
    EXPECT_TRUE(Room().contains(Framed(dialog))) << Framed(dialog).width();
    const std::vector<QPushButton*> shown = {actions[0], actions[1], actions[2],
                                             dialog.buttons->button(QDialogButtonBox::Ok),
                                             dialog.buttons->button(QDialogButtonBox::Cancel)};
    for (const QPushButton* button : shown)
        EXPECT_TRUE(WhollyIn(*button, dialog)) << button->text().toStdString();
    EXPECT_TRUE(actions[3]->isHidden()) << "a button the dialog hides stays hidden";
    actions[0]->click();
    EXPECT_EQ(clicked, actions[0]);
    dialog.buttons->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

// A Close button beside other controls, not in a button box, marked to stay in sight.
TEST_F(ScreenFitTest, AControlMarkedToStayInSightStandsBelowWhatScrolls) {
    QDialog dialog;
    auto* grid = new QGridLayout(&dialog);
    const int rows = Room().height() / 10;
    for (int i = 0; i < rows; ++i)
        grid->addWidget(new QLineEdit(&dialog), i, 0);
    auto* close = new QPushButton(QStringLiteral("Close"), &dialog);
    grid->addWidget(close, rows - 1, 1);
    dialogs::KeepInSight(*close);
    dialog.show();
    EXPECT_TRUE(Room().contains(Framed(dialog)));
    auto* area = dialog.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_FALSE(area->isAncestorOf(close));
    EXPECT_TRUE(WhollyIn(*close, dialog));
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), rows);
}

// Moved or grown by the program once it shows, a window is fitted again when it leaves the
// screen; a place on the screen is left as it is.
TEST_F(ScreenFitTest, AWindowTheProgramMovesOrGrowsOffTheScreenIsFittedAgain) {
    TallDialog dialog(3);
    dialog.show();
    const QPoint inside = Room().topLeft() + QPoint(30, 50);
    dialog.move(inside);
    EXPECT_EQ(dialog.pos(), inside);
    dialog.move(Room().right() - 20, Room().top() - 100);
    EXPECT_TRUE(Room().contains(Framed(dialog)))
        << Framed(dialog).x() << ", " << Framed(dialog).y();
    dialog.move(inside);
    dialog.resize(dialog.width(), Room().height() * 2);
    EXPECT_TRUE(Room().contains(Framed(dialog))) << Framed(dialog).height();
}

TEST_F(ScreenFitTest, OnlyWindowsAWindowManagerFramesAreFitted) {
    const struct {
        Qt::WindowFlags flags;
        bool fitted;
    } cases[] = {
        {Qt::Window, true},
        {Qt::Dialog, true},
        {Qt::Tool, true},
        {Qt::Popup, false},
        {Qt::ToolTip, false},
        {Qt::SplashScreen, false},
        {Qt::Tool | Qt::FramelessWindowHint, false},
    };
    for (const auto& c : cases) {
        QWidget window(nullptr, c.flags);
        EXPECT_EQ(dialogs::FitsAsItShows(window), c.fitted) << int(c.flags);
    }
    QWidget parent;
    QWidget child(&parent);
    EXPECT_FALSE(dialogs::FitsAsItShows(child));
}
