// The dialog's controls, its field checks, the slider rules, the displays and help, driven as a
// user drives them.
#include "platform/qt/help.h"
#include "tests/lumaquill/lumaquill_fixture.h"

#include <QFile>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <filesystem>

namespace {

using lumaquill::HelpTopic;
using namespace lumaquill_tests;

// Each control is found by its id and checked for its text and initial state.
TEST(LumaquillDialog, ControlsCarryTheirIdsTextsAndFirstState) {
    DialogFixture f;
    struct Expect {
        int id;
        const char* text;
    };
    // kPort to kPort + 3 are the four port radio buttons, COM1 to COM4.
    const Expect buttons[] = {
        {kSetAll, "Set All"},    {kBlackout, "Blackout"}, {kHelp, "Help"},
        {kBaseUp, "+"},          {kBaseDown, "-"},        {kGroupAll, "Grp All"},
        {kEnableAll, "Ena All"}, {kPercent, "Percent"},   {kValueDisplay, "Value"},
        {kPort, "COM1"},         {kPort + 1, "COM2"},     {kPort + 2, "COM3"},
        {kPort + 3, "COM4"},
    };
    for (const Expect& e : buttons) {
        auto* b = f.Ctl<QAbstractButton>(e.id);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text().toStdString(), e.text) << e.id;
    }
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(f.Ctl<QPushButton>(kSet[k])->text(), "Set");
        EXPECT_EQ(f.Box(kGroup, k)->text(), "Grp");
        EXPECT_EQ(f.Box(kEnable, k)->text(), "Ena");
        EXPECT_FALSE(f.Box(kEnable, k)->isChecked());
        EXPECT_EQ(f.Ctl<QLabel>(kLabel + k)->text(), QString::number(k + 1));
        EXPECT_EQ(f.Ctl<QLabel>(kLabel + k)->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
        QSlider* s = f.Slider(k);
        EXPECT_EQ(s->orientation(), Qt::Vertical);
        EXPECT_EQ(s->minimum(), 0);
        EXPECT_EQ(s->maximum(), 255);
        EXPECT_EQ(s->value(), 255);           // value 0 ...
        EXPECT_TRUE(s->invertedAppearance()); // ... at the bottom
        EXPECT_EQ(s->tickPosition(), QSlider::TicksBothSides);
        // A tick every 25 steps gives about ten ticks over the 0–255 range.
        EXPECT_EQ(s->tickInterval(), 25);
        EXPECT_EQ(f.Field(k)->text(), "0");
        // The remembered position starts at the slider's own 255.
        EXPECT_EQ(f.dialog->RememberedPosition(k), 255);
    }
    EXPECT_EQ(f.dialog->windowTitle(), "Lorquin Channels 1 - 8");
    EXPECT_EQ(f.Ctl<QLineEdit>(kBase)->text(), "1");
    EXPECT_TRUE(f.Ctl<QPushButton>(kSetAll)->isDefault());
    EXPECT_TRUE(f.Ctl<QRadioButton>(kPort)->isChecked());
    EXPECT_TRUE(f.Ctl<QRadioButton>(kPercent)->isChecked());
    EXPECT_TRUE(f.dialog->PercentMode());
    // The port buttons and the display buttons sit in boxes of their own titles.
    EXPECT_EQ(qobject_cast<QGroupBox*>(f.Ctl<QWidget>(kPort)->parentWidget())->title(), "Port");
    EXPECT_EQ(qobject_cast<QGroupBox*>(f.Ctl<QWidget>(kPercent)->parentWidget())->title(),
              "Display");
}

TEST(LumaquillDialog, RefusedFieldShowsItsMessageSelectsTheTextAndKeepsTheLastValidNumber) {
    struct Case {
        const char* name;
        // The pasted texts replace the whole field, while typed ones arrive key by key, so each
        // prefix is read too.
        int field;     // kBase or a value field
        QString text;  // pasted over the field's text
        bool typed;    // typed key by key instead
        int setButton; // -1: the base field's own change reads the dialog
        std::string message;
        unsigned base; // the base channel afterwards
    };
    const std::string range1 = "Please enter an integer between 1 and 505.";
    const std::string range0 = "Please enter an integer between 0 and 255.";
    const Case cases[] = {
        {"base emptied", kBase, "", false, -1, "Please enter a positive integer.", 1},
        {"base not a number", kBase, "abc", false, -1, "Please enter a positive integer.", 1},
        {"base negative", kBase, "-3", false, -1, "Please enter a positive integer.", 1},
        {"base 0", kBase, "0", false, -1, range1, 1},
        {"base 506", kBase, "506", false, -1, range1, 1},
        {"base huge", kBase, "99999999999", false, -1, range1, 1},
        // Every keystroke reads the field: 5 and 50 are taken, 506 is refused at once.
        {"base 506 typed", kBase, "506", true, -1, range1, 50},
        {"value 300", kValue + 2, "300", true, 2, range0, 1},
        {"value -1", kValue + 2, "-1", true, 2, range0, 1},
        {"value empty", kValue + 2, "", true, 2, "Please enter an integer.", 1},
        {"value not a number", kValue + 2, "12x", true, 2, "Please enter an integer.", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f;
        // Ticks are stopped so only the steps below read the dialog; OnTimer is called by hand
        // where a tick is wanted.
        f.StopTimer();
        // The value display makes the value fields take 0 to 255, the range in the messages below.
        f.Click(kValueDisplay);
        // Drops any box shown while the fixture was set up, so only the refused field's message is
        // compared.
        f.ui.Clear();
        if (c.typed) {
            f.Type(c.field, c.text);
        } else {
            f.Paste(c.field, c.text);
        }
        if (c.setButton >= 0) {
            EXPECT_TRUE(f.ui.Texts().empty()); // typing in a value field reads nothing
            // A value field is read only when its Set button is pressed.
            f.Click(kSet[c.setButton]);
        }
        EXPECT_EQ(f.ui.Texts(), std::vector<std::string>{c.message});
        auto* field = f.Ctl<QLineEdit>(c.field);
        EXPECT_TRUE(field->hasFocus());
        // Focus on the field with all its text selected means the next typing replaces the refused
        // text.
        EXPECT_EQ(field->selectedText(), field->text());
        // Nothing of the refused number is used.
        EXPECT_EQ(f.dialog->BaseChannel(), c.base);
        EXPECT_EQ(f.dialog->windowTitle(),
                  QStringLiteral("Lorquin Channels %1 - %2").arg(c.base).arg(c.base + 7));
        EXPECT_EQ(f.Ctl<QLabel>(kLabel + 7)->text(), QString::number(c.base + 7));
        // All sliders stay at 255 (value 0): nothing from the refused field reached them.
        EXPECT_EQ(f.Positions(), std::vector<int>(8, 255));
    }
}

TEST(LumaquillDialog, ReadingStopsAtTheFirstRefusedFieldAndTheTimerShowsNoMessage) {
    DialogFixture f;
    f.StopTimer();
    f.Paste(kBase, "abc");
    ASSERT_EQ(f.ui.Texts().size(), 1u);
    f.Box(kEnable, 0)->setChecked(true);
    // The base field is read first, and its refusal ends the read, so the ticked Ena 1 is never
    // reached and channel 1 stays kNotSent.
    f.Drag(0, 100); // reads the dialog: the base message again, Ena 1 not reached
    EXPECT_EQ(f.ui.Texts().size(), 2u);
    // A timer tick reads the dialog too, but it adds no second box.
    f.dialog->OnTimer();
    EXPECT_EQ(f.ui.Texts().size(), 2u);
    EXPECT_EQ(f.dialog->TakeSnapshot().values[0], dmx::kNotSent);
    f.Paste(kBase, "12");
    f.Drag(0, 90);
    const dmx::DmxSnapshot s = f.dialog->TakeSnapshot();
    // Position 90 gives value 255 − 90 = 165, now sent for base channel 12.
    EXPECT_EQ(s.values[0], 165);
    EXPECT_EQ(s.baseChannel, 12);
    EXPECT_EQ(f.dialog->windowTitle(), "Lorquin Channels 12 - 19");
}

// In case 1, slider 2 moves from 200 to 180 (up by 20), so slider 1 goes 255→235 and slider 3
// 100→80. In case 3, slider 3 moves +60, so sliders 1 and 2 stop at 255; then slider 2 moves −30,
// taking slider 1 to 225 and slider 3 160→130.
TEST(LumaquillDialog, GroupedSlidersFollowAndStopAtTheEnds) {
    // Start: slider 1 at the bottom (255), slider 2 at 200, slider 3 at 100, slider 4 at 50.
    struct Move {
        int slider, position;
    };
    struct Case {
        const char* name;
        std::vector<int> grouped;
        std::vector<Move> moves;
        std::vector<int> positions; // of sliders 1 to 4 afterwards
    };
    const Case cases[] = {
        {"up by 20 moves the group up by 20", {0, 1, 2}, {{1, 180}}, {235, 180, 80, 50}},
        {"an ungrouped slider moves alone", {0, 1, 2}, {{3, 20}}, {255, 200, 100, 20}},
        {"ends stop the followers; the next move counts what the slider travelled",
         {0, 1, 2},
         {{2, 160}, {1, 225}},
         {225, 225, 130, 50}},
        {"to the top", {1, 2, 3}, {{2, 0}}, {255, 100, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DialogFixture f;
        f.StopTimer();
        f.Click(kValueDisplay);
        const int start[4] = {255, 200, 100, 50};
        for (int k = 0; k < 4; ++k) {
            // Value display: the value typed is 255 minus the wanted position, so position 200 is
            // typed as 55.
            f.Type(kValue + k, QString::number(255 - start[k]));
        }
        f.Click(kSetAll);
        for (int k : c.grouped) {
            f.Box(kGroup, k)->setChecked(true);
        }
        for (const Move& m : c.moves) {
            f.Drag(m.slider, m.position);
        }
        const auto p = f.Positions();
        EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 4), c.positions);
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(f.dialog->RememberedPosition(k), c.positions[static_cast<size_t>(k)]);
            // Each field shows the value, 255 minus the final position.
            EXPECT_EQ(f.Field(k)->text(),
                      QString::number(255 - c.positions[static_cast<size_t>(k)]));
        }
        EXPECT_TRUE(f.ui.Texts().empty());
    }
}

TEST(LumaquillDialog, SetMovesTheSliderInBothDisplays) {
    struct Case {
        bool percent;
        QString typed;
        int position;
    };
    // Percent is converted with truncation: 50% of 255 is 127.5, giving 127 and position 128; 1%
    // is 2.55, giving 2 and position 253.
    const Case cases[] = {
        {false, "200", 55}, {false, "0", 255}, {false, "255", 0},
        {true, "50", 128},  {true, "100", 0},  {true, "150", 0}, // above 100 counts as 100
        {true, "1", 253},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.percent ? " percent" : " value"));
        DialogFixture f;
        f.StopTimer();
        if (!c.percent) {
            f.Click(kValueDisplay);
        }
        // Clears any earlier change so the check after Set sees only the change Set made.
        f.sender->TakeChanged();
        f.Type(kValue + 4, c.typed);
        f.Click(kSet[4]);
        EXPECT_EQ(f.Slider(4)->value(), c.position);
        EXPECT_EQ(f.dialog->RememberedPosition(4), c.position);
        EXPECT_TRUE(f.sender->TakeChanged());
        EXPECT_EQ(f.Field(4)->text(), c.typed); // Set leaves the field as typed
        EXPECT_TRUE(f.ui.Texts().empty());
    }
}

TEST(LumaquillDialog, DisplaySwitchConvertsWithWholeNumbers) {
    DialogFixture f;
    f.StopTimer();
    f.Type(kValue, "50");
    f.Type(kValue + 1, "100");
    f.Click(kValueDisplay);
    EXPECT_FALSE(f.dialog->PercentMode());
    // 50% truncates to 127, and 100% is 255.
    EXPECT_EQ(f.Field(0)->text(), "127");
    EXPECT_EQ(f.Field(1)->text(), "255");
    f.Click(kValueDisplay); // the display already shown: nothing changes
    EXPECT_EQ(f.Field(0)->text(), "127");
    f.Click(kPercent);
    // 127 × 100 / 255 = 49.8 truncates to 49, not back to 50: converting the display loses whole
    // numbers.
    EXPECT_EQ(f.Field(0)->text(), "49");
    EXPECT_EQ(f.Field(1)->text(), "100");
    // Slider moves fill the fields in the display shown.
    f.Drag(2, 0);
    EXPECT_EQ(f.Field(2)->text(), "100");
    f.Drag(2, 128);
    // Position 128 is value 127, which shows as 49%.
    EXPECT_EQ(f.Field(2)->text(), "49");
    f.Click(kValueDisplay);
    f.Drag(2, 128);
    f.Drag(2, 127);
    // Position 127 is value 128.
    EXPECT_EQ(f.Field(2)->text(), "128");
}

TEST(LumaquillDialog, BlackoutEnaAllGrpAllAndTheBaseButtons) {
    DialogFixture f;
    f.StopTimer();
    f.Click(kValueDisplay);
    for (int k = 0; k < 8; ++k) {
        f.Type(kValue + k, QString::number(10 * k + 5));
    }
    f.Click(kSetAll);
    // Clears the change left by Set All, so only Blackout's change is seen.
    f.sender->TakeChanged();
    f.Click(kBlackout);
    EXPECT_EQ(f.Positions(), std::vector<int>(8, 255));
    EXPECT_EQ(f.Fields(), std::vector<QString>(8, "0"));
    EXPECT_TRUE(f.sender->TakeChanged());

    f.Click(kEnableAll);
    f.Click(kGroupAll);
    for (int k = 0; k < 8; ++k) {
        EXPECT_TRUE(f.Box(kEnable, k)->isChecked());
        EXPECT_TRUE(f.Box(kGroup, k)->isChecked());
    }
    // Ticking Ena or Grp boxes alone does not mark anything to send.
    EXPECT_FALSE(f.sender->TakeChanged());
    f.Click(kEnableAll);
    for (int k = 0; k < 8; ++k) {
        EXPECT_FALSE(f.Box(kEnable, k)->isChecked());
    }

    f.Click(kBaseDown); // at 1: nothing
    EXPECT_EQ(f.dialog->windowTitle(), "Lorquin Channels 1 - 8");
    f.Click(kBaseUp);
    EXPECT_EQ(f.Ctl<QLineEdit>(kBase)->text(), "2");
    EXPECT_EQ(f.dialog->windowTitle(), "Lorquin Channels 2 - 9");
    EXPECT_EQ(f.Ctl<QLabel>(kLabel)->text(), "2");
    EXPECT_EQ(f.Ctl<QLabel>(kLabel + 7)->text(), "9");
    // 505 is the highest base, since its eight channels end at 512.
    f.Paste(kBase, "505");
    EXPECT_EQ(f.dialog->windowTitle(), "Lorquin Channels 505 - 512");
    f.Click(kBaseUp); // at 505: nothing
    EXPECT_EQ(f.Ctl<QLineEdit>(kBase)->text(), "505");
    EXPECT_EQ(f.dialog->windowTitle(), "Lorquin Channels 505 - 512");
    f.Click(kBaseDown);
    EXPECT_EQ(f.Ctl<QLabel>(kLabel + 7)->text(), "511");
    // A base channel change alone is nothing to send.
    EXPECT_FALSE(f.sender->TakeChanged());
    EXPECT_TRUE(f.ui.Texts().empty());
}

// Asks the slider's style where it draws the handle. For a vertical slider, upsideDown is the
// inverse of invertedAppearance, as QSlider sets it.
QPoint HandleCentre(QSlider* slider) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.upsideDown = !slider->invertedAppearance();
    option.tickPosition = slider->tickPosition();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
        .center();
}

// The filled part of a slider's groove shows the channel's value: none at 0, all at 255, half
// in between; the handle stays where the position puts it.
TEST(LumaquillDialog, ASlidersFilledPartShowsTheValue) {
    DialogFixture f;
    f.StopTimer();
    QSlider* s = f.Slider(0);
    // A fixed height of 260 makes the three pixel counts comparable.
    s->resize(s->sizeHint().width(), 260);
    const QColor highlight = s->palette().color(QPalette::Highlight);
    // Counts pixels within 40 of the highlight colour on each of red, green and blue.
    auto filled = [&](int position) {
        s->setValue(position);
        const QImage image = s->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - highlight.red()) < 40 &&
                    std::abs(c.green() - highlight.green()) < 40 &&
                    std::abs(c.blue() - highlight.blue()) < 40)
                    ++count;
            }
        return count;
    };
    const int full = filled(0);    // value 255, the handle at the top
    const int half = filled(128);  // value 127
    const int empty = filled(255); // value 0, the handle at the bottom
    EXPECT_GT(full, half);
    EXPECT_GT(half, empty);
    // With value 0 under a tenth of the full count still filled, the empty slider is effectively
    // unfilled.
    EXPECT_LT(empty, full / 10);
    s->setValue(128);
    EXPECT_NEAR(HandleCentre(s).y(), s->height() / 2, s->height() / 8) << "value 127 mid-way";
    s->setValue(0);
    EXPECT_LT(HandleCentre(s).y(), s->height() / 4) << "value 255 at the top";
}

TEST(LumaquillDialog, KeysWheelAndMouseRunTheRulesButAProgramMoveDoesNot) {
    DialogFixture f;
    f.StopTimer();
    f.Click(kValueDisplay);
    f.Box(kGroup, 0)->setChecked(true);
    f.Box(kGroup, 1)->setChecked(true);
    f.sender->TakeChanged();

    QSlider* s = f.Slider(0);
    s->setFocus();
    // Up on the inverted slider lowers the position from 255 to 254, which is value 1. Grouped
    // slider 2 follows.
    QTest::keyClick(s, Qt::Key_Up); // the handle moves up: one more
    EXPECT_EQ(s->value(), 254);
    EXPECT_EQ(f.Field(0)->text(), "1");
    EXPECT_EQ(f.Slider(1)->value(), 254);
    EXPECT_TRUE(f.sender->TakeChanged());
    // Home takes position 0, value 255, and grouped slider 2 follows to 255 as well.
    QTest::keyClick(s, Qt::Key_Home);
    EXPECT_EQ(s->value(), 0);
    EXPECT_EQ(f.Field(1)->text(), "255");
    QTest::keyClick(s, Qt::Key_Down);
    EXPECT_EQ(f.Field(0)->text(), "254");

    // The wheel turned away from the user raises the value.
    const QPoint at = s->rect().center();
    // An angleDelta of (0, 120) is one wheel notch away from the user.
    QWheelEvent up(at, s->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    // End first puts the slider at 255, so any raise from the wheel shows as a lower position.
    QTest::keyClick(s, Qt::Key_End);
    QApplication::sendEvent(s, &up);
    EXPECT_LT(s->value(), 255);
    EXPECT_EQ(f.Field(0)->text(), QString::number(255 - s->value()));
    EXPECT_EQ(f.Slider(1)->value(), s->value());

    // A drag of the handle by the mouse.
    QTest::keyClick(s, Qt::Key_End);
    const QPoint handle = HandleCentre(s);
    QTest::mousePress(s, Qt::LeftButton, Qt::NoModifier, handle);
    QTest::mouseMove(s, handle - QPoint(0, 60));
    QTest::mouseRelease(s, Qt::LeftButton, Qt::NoModifier, handle - QPoint(0, 60));
    EXPECT_LT(s->value(), 255);
    EXPECT_EQ(f.Field(0)->text(), QString::number(255 - s->value()));
    EXPECT_EQ(f.Slider(1)->value(), s->value());

    // A slider moved by the program: no rules, nothing to send.
    f.sender->TakeChanged();
    const QString before = f.Field(2)->text();
    // A move by setValue runs none of the rules: the field keeps its text and nothing is marked to
    // send.
    f.Slider(2)->setValue(10);
    EXPECT_EQ(f.Field(2)->text(), before);
    EXPECT_FALSE(f.sender->TakeChanged());
}

TEST(LumaquillDialog, EnterPressesSetAllAndEscapeCloses) {
    DialogFixture f;
    f.StopTimer();
    f.Click(kValueDisplay);
    f.Type(kValue + 3, "100");
    f.Type(kValue + 6, "7");
    // Return in a value field presses Set All, the default button, so both typed values apply: 100
    // gives position 155, 7 gives 248.
    QTest::keyClick(f.Field(6), Qt::Key_Return);
    EXPECT_EQ(f.Slider(3)->value(), 155);
    EXPECT_EQ(f.Slider(6)->value(), 248);
    EXPECT_TRUE(f.dialog->isVisible());
    QTest::keyClick(f.Field(6), Qt::Key_Escape);
    EXPECT_FALSE(f.dialog->isVisible());
    EXPECT_EQ(f.dialog->result(), QDialog::Rejected);
}

TEST(LumaquillDialog, HelpPopupForEachControlKindOnF1AndRightClick) {
    struct Case {
        int id;
        HelpTopic topic;
    };
    // The base field and its up and down buttons share one topic.
    const Case cases[] = {
        {kSlider + 3, HelpTopic::Slider},  {kSet[5], HelpTopic::Set},
        {kGroup + 1, HelpTopic::Group},    {kSetAll, HelpTopic::SetAll},
        {kEnable + 7, HelpTopic::Enable},  {kValue + 2, HelpTopic::ValueField},
        {kGroupAll, HelpTopic::GroupAll},  {kBase, HelpTopic::BaseChannel},
        {kBaseUp, HelpTopic::BaseChannel}, {kBaseDown, HelpTopic::BaseChannel},
        {kPercent, HelpTopic::Percent},    {kValueDisplay, HelpTopic::Value},
        {kPort + 2, HelpTopic::Port},      {kEnableAll, HelpTopic::EnableAll},
        {kBlackout, HelpTopic::Blackout},
    };
    DialogFixture f;
    f.StopTimer();
    std::vector<QString> pages;
    // The topics the help window showed since the last look.
    const auto shown = [&pages] {
        if (platform::qt::HelpWindow* window = platform::qt::HelpWindow::Current()) {
            pages.push_back(window->Source().fragment());
            delete window;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const QString title = QString::fromLatin1(lumaquill::TopicText(c.topic).title);
        QWidget* w = f.Ctl<QWidget>(c.id);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_F1);
        // F1 on a control gives a popup whose text starts with the topic's title and a newline.
        EXPECT_TRUE(f.dialog->LastPopupHelp().startsWith(title + "\n"));
        // F1 on the Help button, which has no popup: the dialog's general help.
        QTest::keyClick(f.Ctl<QWidget>(kHelp), Qt::Key_F1);
        shown();
        ASSERT_FALSE(pages.empty());
        EXPECT_EQ(pages.back(), "base-addr");
        pages.clear();
        QContextMenuEvent right(QContextMenuEvent::Mouse, w->rect().center(),
                                w->mapToGlobal(w->rect().center()));
        QApplication::sendEvent(w, &right);
        EXPECT_TRUE(f.dialog->LastPopupHelp().startsWith(title + "\n"));
        shown();
        // A right click gives the same popup but opens no help window.
        EXPECT_TRUE(pages.empty());
    }
    EXPECT_TRUE(f.ui.Texts().empty());
}

// Help shows the installed page at the base channel's topic in the program's own window, a
// window of the dialog (which holds the input while it runs); a missing page is named with the
// reason.
TEST(LumaquillDialog, HelpButtonShowsTheBaseChannelTopicOfTheInstalledPage) {
    DialogFixture f;
    f.StopTimer();
    f.Click(kHelp);
    platform::qt::HelpWindow* window = platform::qt::HelpWindow::Current();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    // The help window is parented to the dialog.
    EXPECT_EQ(window->parentWidget(), f.dialog.get());
    EXPECT_EQ(window->Source().fragment(), "base-addr");
    EXPECT_EQ(std::filesystem::path(window->Source().toLocalFile().toStdString()),
              std::filesystem::path(VELMORA_DIST_DIR "/Help/lumaquill.html"));
    EXPECT_TRUE(f.ui.Texts().empty());
    delete window;

    // The page is looked for in a Help folder beside the install directory, so the message names
    // /nonexistent/Help/lumaquill.html.
    platform::SetInstallDirectory("/nonexistent/Utilities"); // no page installed
    f.Click(kHelp);
    EXPECT_EQ(f.ui.Texts(), std::vector<std::string>{"The help page could not be shown.\n"
                                                     "/nonexistent/Help/lumaquill.html: No such "
                                                     "file or directory"});
    // A page that cannot be shown leaves no help window open.
    EXPECT_EQ(platform::qt::HelpWindow::Current(), nullptr);
}

TEST(LumaquillHelp, InstalledPageHoldsEveryTopic) {
    QFile page(VELMORA_DIST_DIR "/Help/lumaquill.html");
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    // Every topic, from 0 to kHelpTopicCount − 1, must have its anchor id and its popup text in
    // the installed page.
    for (int t = 0; t < lumaquill::kHelpTopicCount; ++t) {
        const auto& topic = lumaquill::TopicText(static_cast<HelpTopic>(t));
        EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(topic.anchor))) << topic.anchor;
        EXPECT_TRUE(html.contains(QString::fromLatin1(topic.text))) << topic.anchor;
    }
}

} // namespace
