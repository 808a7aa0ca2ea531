/*
 * Checks the event editor's list builders and wizard dialogs against the fixture script. The
 * builders (events list, variations text, data-field help, resource list, comment lookup and
 * dialog height) are compared string for string. Each dialog is built from its request and driven
 * through its controls; most tests then accept it and read the request back. Controls are found by
 * object name through Ctl, so a test sees only what a request carries in and out. Every test gets
 * a fresh fixture, so a command added in one test does not carry into another.
 */
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/views/sequences/event_fixtures.h"
#include "views/sequences/event_editor/event_dialogs.h"
#include "views/sequences/event_editor/event_wizard_lists.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace eventwizard;

// Looks a control up by the object name "ctl_<id>". It returns null if no child of type T has that
// name, and a test that uses the result at once would then crash rather than fail cleanly.
template <typename T> T* Ctl(QWidget& dialog, int id) {
    return dialog.findChild<T*>(QStringLiteral("ctl_%1").arg(id));
}

// Base classes are built before members, so whatever QtAppFirst sets up exists before the script
// is made. services is declared before doc because MakeScript takes it by reference and the
// document keeps reading it later.
struct EventWizards : ::testing::Test, testsupport::QtAppFirst {
    eventtest::FixtureServices services;
    std::unique_ptr<CVLDoc> doc = eventtest::MakeScript(services);
};

TEST_F(EventWizards, EventsListMergesInternalAndPortEvents) {
    CEvnt event;
    // An empty event names no port, so every protocol's events are merged and nothing is marked as
    // specific.
    const EventsList all = BuildEventsList(*doc, event);
    EXPECT_EQ(all.label, kAllEventsLabel);
    // Play is in both: one "I&E: " entry however many commands share it.
    EXPECT_EQ(all.entries, (std::vector<std::string>{"EXT: Eject", "I&E: Play", "INT: Nop",
                                                     "INT: On", "INT: Start"}));
    // The event name is empty, so the highlight goes to index 2, which is Nop in the sorted
    // entries.
    EXPECT_EQ(all.highlighted, 2); // Nop
    EXPECT_EQ(all.specific, nullptr);

    // Data1 names the port: only the internal events and that port's protocol, under its name.
    event.m_strData1 = "deck";
    // "deck" in lower case still finds the port "Deck", and the label becomes that port protocol's
    // maker and model joined by an underscore.
    event.m_strEvent = "Eject";
    const EventsList port = BuildEventsList(*doc, event);
    EXPECT_EQ(port.label, "Acme_Deck");
    ASSERT_NE(port.specific, nullptr);
    // Eject is the port protocol's own event, and it sorts first among the entries.
    EXPECT_EQ(port.highlighted, 0);

    // A port whose protocol is None: internal events only, under the event protocol's name.
    event.m_strData1 = "Spare";
    const EventsList spare = BuildEventsList(*doc, event);
    EXPECT_EQ(spare.label, "Brevant_Events");
    // Only the four commands of the event protocol are left.
    EXPECT_EQ(spare.entries.size(), 4u);
}

TEST_F(EventWizards, VariationsAreCollectedOnceAndSplitAtABlank) {
    // The command is pushed after the script was made and is still listed, which shows the
    // builders read the services each time they are called.
    services.events.m_poCmndList.push_back(
        eventtest::Command("Play", std::string(30, 'a') + " " + std::string(30, 'b')));
    // The two identical Play:Fwd commands of the port protocol appear once. The two internal Play
    // commands, which have different descriptions, both appear. The 61-character description
    // breaks at its blank into two tab-indented lines, and Play:Rev's empty description becomes
    // "No Description Available".
    const std::string text = VariationsText(*doc, nullptr, "I&E: Play");
    EXPECT_EQ(text, "Play Variations\r\n\r\n"
                    "Play\r\n\tPlays the internal player\r\n"
                    "Play\r\n\t" +
                        std::string(30, 'a') + "\r\n\t" + std::string(30, 'b') +
                        "\r\n"
                        "Play:Fwd\r\n\tPlays forward\r\n"
                        "Play:Rev\r\n\tNo Description Available\r\n");
}

TEST_F(EventWizards, DataFieldHelpPerParameter) {
    CEvnt event;
    event.m_strEvent = "Play";
    event.m_strData1 = "Deck";
    // Parameter 1 merges the internal Play, whose parameter is "Player", with the port's two Play
    // commands, whose first parameter is "Port".
    const DataHelp first = DataFieldHelp(*doc, event, 1);
    EXPECT_EQ(first.label, "Event: Play- Help for parameter 1");
    EXPECT_EQ(first.text, "Play\r\n\tPlayer\r\nPlay:Fwd\r\n\tPort\r\nPlay:Rev\r\n\tPort\r\n");
    // Parameters 2-4 come from the named port's protocol only.
    EXPECT_EQ(DataFieldHelp(*doc, event, 2).text,
              "Play:Fwd\r\n\tSpeed\r\nPlay:Rev\r\n\tThis event does not require parameter 2\r\n");
    event.m_strEvent = "Nop";
    event.m_strData1 = "";
    // Nop takes no parameters, so any parameter number gets the same one-line answer.
    EXPECT_EQ(DataFieldHelp(*doc, event, 3).text,
              "Nop\r\n\tThis event does not require any parameters\r\n");
}

TEST_F(EventWizards, ResourceListPresetsAndStartKinds) {
    // "lamp" matches both the input Lamp and the output Lamp, ignoring case. A preset name also
    // turns on the comment pane.
    const ResourceList preset = BuildResourceList(*doc, "lamp", "On");
    ASSERT_GE(preset.highlighted, 0);
    // Inputs are tried before outputs.
    EXPECT_EQ(preset.entries[static_cast<std::size_t>(preset.highlighted)], "Input: Lamp");
    EXPECT_TRUE(preset.showComment);
    // Data strings come first in the list.
    EXPECT_EQ(preset.entries.front(), "Data:  Hello");

    // With no name given, the event decides which kind of resource is highlighted. Goto matches
    // none of the kinds and falls back to the first entry.
    struct Case {
        const char* event;
        const char* expected;
    } cases[] = {{"IfOn", "Input: Button"},     {"Pulse", "Output:Fan"},
                 {"Display", "LCD:   Welcome"}, {"Msgout", "Data:  Hello"},
                 {"Start", "Seq:   Intro"},     {"AddVar", "Var:   Count"},
                 {"Goto", "Data:  Hello"}};
    for (const auto& c : cases) {
        const ResourceList list = BuildResourceList(*doc, "", c.event);
        ASSERT_GE(list.highlighted, 0) << c.event;
        EXPECT_EQ(list.entries[static_cast<std::size_t>(list.highlighted)], c.expected) << c.event;
        // Without a preset name the comment pane stays off.
        EXPECT_FALSE(list.showComment);
    }
    EXPECT_EQ(ResourceComment(*doc, "Seq:   Intro"), "The opening");
    EXPECT_EQ(ResourceComment(*doc, "Output:Lamp"), "The lamp");
    EXPECT_EQ(ResourceComment(*doc, "Output:lamp"), ""); // names match exactly
    // A one-line comment gives the base height of 262, and a three-line comment adds 32 to it.
    EXPECT_EQ(ResourceDialogHeight("one line"), 262);
    EXPECT_EQ(ResourceDialogHeight("a\nb\nc"), 262 + 32);
}

TEST_F(EventWizards, ResourceDialogShowsTheCommentAndResizes) {
    ResourceListRequest request;
    request.document = doc.get();
    request.name = "Button";
    // The preset "Button" picks the input of that name, and the dialog grows for its three-line
    // comment, matching ResourceDialogHeight.
    DCResource dialog(request);
    EXPECT_EQ(dialog.Comment()->text(), "Start button\nat the door\nleft side");
    EXPECT_EQ(dialog.height(), 262 + 32);
    // Type-ahead ignores the padded prefixes such as "Output:", so 'F' reaches Fan. Accept stores
    // only the bare name, without the prefix.
    dialog.List()->ForwardChar('F'); // type-ahead over the picker's own prefixes
    EXPECT_EQ(dialog.List()->CurrentEntry(), "Output:Fan");
    dialog.accept();
    EXPECT_EQ(request.name, "Fan");

    // An empty data field of a Start event: the first sequence, the label still "Comment".
    ResourceListRequest start;
    start.document = doc.get();
    start.eventName = "Start";
    // With no name and a Start event, the highlight falls to the first sequence. Intro has a
    // description, but the pane keeps its default label "Comment".
    DCResource second(start);
    EXPECT_EQ(second.List()->CurrentEntry(), "Seq:   Intro");
    EXPECT_EQ(second.Comment()->text(), "Comment");
}

TEST_F(EventWizards, OkWithNothingHighlightedIsCancel) {
    // This script has no product, strings or sequences, so the list is empty and nothing can be
    // highlighted.
    CVLDoc empty(services);
    ResourceListRequest request;
    request.document = &empty;
    request.name = "kept";
    DCResource dialog(request);
    // Accept with no highlight behaves as a reject and leaves the request's name as it was.
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(request.name, "kept");
}

TEST_F(EventWizards, EventsDialogWritesTheChosenEvent) {
    CEvnt event;
    EventsListRequest request;
    request.document = doc.get();
    request.event = &event;
    // The initial character 'E' highlights Eject, and the help pane shows Eject's variations at
    // once.
    request.initialChar = 'E';
    CAvailEventsListDlg dialog(request);
    EXPECT_EQ(Ctl<QLabel>(dialog, 252)->text(), kAllEventsLabel);
    EXPECT_TRUE(Ctl<QPlainTextEdit>(dialog, 325)->toPlainText().startsWith("Eject Variations"));
    dialog.accept();
    // The chosen entry's "EXT: " prefix is stripped before the name is written into the event.
    EXPECT_EQ(event.m_strEvent, "Eject");
}

TEST_F(EventWizards, RemarkDialogStartsAtTheGivenChoice) {
    RemarkRequest request;
    // The choice index decides which radio button starts checked, and on accept the checked button
    // is written back as an index.
    request.choice = 1;
    CEvntWizRemDlg dialog(request);
    EXPECT_TRUE(Ctl<QRadioButton>(dialog, 256)->isChecked());
    Ctl<QRadioButton>(dialog, 255)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(request.choice, 0);
}

TEST_F(EventWizards, TimeWizardTextsPerChoiceAndMode) {
    // The same steps run in time mode and in frame mode. Only the zero text, the length text and
    // the wording that mentions zero differ between them.
    for (bool frames : {false, true}) {
        TimeWizardRequest request;
        request.currentLength = "00:20.00";
        request.document = doc.get();
        request.eventsInFrames = frames;
        CEvntWizTimeDlg dialog(request);
        dialog.show();
        const QString zero = frames ? "0" : "00:00.00";
        EXPECT_EQ(Ctl<QRadioButton>(dialog, 271)->text(), "Add Time to Event");
        EXPECT_EQ(Ctl<QRadioButton>(dialog, 272)->text(), "Subtract Time from Event");
        // With a single event the third choice is disabled and its increment field stays hidden.
        EXPECT_FALSE(Ctl<QRadioButton>(dialog, 273)->isEnabled());
        EXPECT_EQ(Ctl<QLineEdit>(dialog, 274)->text(), zero);
        EXPECT_EQ(Ctl<QCheckBox>(dialog, 280)->text(),
                  frames ? "Do not modify events with 0 times"
                         : "Do not modify events with 00:00.00 times");
        EXPECT_FALSE(Ctl<QLineEdit>(dialog, 277)->isVisible());
        EXPECT_FALSE(Ctl<QLabel>(dialog, 345)->isVisible());
        EXPECT_FALSE(Ctl<QCheckBox>(dialog, 347)->isVisible());

        Ctl<QCheckBox>(dialog, 280)->setChecked(true);
        // Choosing the overall-length option loads the current length into the value field.
        // 00:20.00 shows as 600 frames, twenty seconds at thirty frames a second. The length
        // controls appear and the zero-skip box is hidden.
        Ctl<QRadioButton>(dialog, 343)->click();
        EXPECT_EQ(Ctl<QLabel>(dialog, 275)->text(), "New Overall Length");
        EXPECT_EQ(Ctl<QLabel>(dialog, 345)->text(), frames
                                                        ? "Sequence length is currently 600 frames "
                                                        : "Sequence length is currently 00:20.00");
        EXPECT_EQ(Ctl<QLineEdit>(dialog, 274)->text(), frames ? "600" : "00:20.00");
        EXPECT_TRUE(Ctl<QCheckBox>(dialog, 347)->isVisible());
        EXPECT_FALSE(Ctl<QCheckBox>(dialog, 280)->isVisible());

        // Going back to Add resets the value to zero and hides the length controls. The zero-skip
        // box comes back still checked.
        Ctl<QRadioButton>(dialog, 271)->click();
        EXPECT_FALSE(Ctl<QLabel>(dialog, 345)->isVisible());
        EXPECT_FALSE(Ctl<QCheckBox>(dialog, 347)->isVisible());
        EXPECT_TRUE(Ctl<QCheckBox>(dialog, 280)->isVisible());
        EXPECT_TRUE(Ctl<QCheckBox>(dialog, 280)->isChecked());
        EXPECT_EQ(Ctl<QLineEdit>(dialog, 274)->text(), zero);
        dialog.accept();
        EXPECT_EQ(request.choice, 0);
        EXPECT_TRUE(request.skipZero);
    }
}

// Tab goes as the dialog is laid out: the wizards, then the parameters from the top.
TEST_F(EventWizards, TimeWizardTabFollowsTheLayout) {
    TimeWizardRequest request;
    request.severalEvents = true;
    CEvntWizTimeDlg dialog(request);
    dialog.show();
    std::vector<std::string> ids;
    // Follows the focus chain from the dialog until it comes back round, with a guard of 200 steps
    // in case it never does. Only widgets that take Tab focus and carry a "ctl_" name are
    // recorded, and mid(4) strips that prefix.
    QWidget* w = dialog.nextInFocusChain();
    for (int guard = 0; w && w != &dialog && guard < 200; w = w->nextInFocusChain(), ++guard)
        if ((w->focusPolicy() & Qt::TabFocus) && w->objectName().startsWith("ctl_"))
            ids.push_back(w->objectName().mid(4).toStdString());
    EXPECT_EQ(ids, (std::vector<std::string>{"271", "272", "273", "343", "280", "274", "277", "347",
                                             "269", "1", "2"}));
}

TEST_F(EventWizards, TimeWizardFillOffersItsIncrementWithSeveralEvents) {
    TimeWizardRequest request;
    // Several events make the wording plural and enable the fill choice, which shows the increment
    // field.
    request.severalEvents = true;
    request.choice = 0;
    CEvntWizTimeDlg dialog(request);
    dialog.show();
    EXPECT_EQ(Ctl<QRadioButton>(dialog, 271)->text(), "Add Time to Events");
    EXPECT_EQ(Ctl<QRadioButton>(dialog, 272)->text(), "Subtract Time from Events");
    Ctl<QRadioButton>(dialog, 273)->click();
    EXPECT_EQ(Ctl<QLabel>(dialog, 275)->text(), "Start Time to Fill");
    EXPECT_EQ(Ctl<QLabel>(dialog, 279)->text(), "Filled Time Increments");
    EXPECT_TRUE(Ctl<QLineEdit>(dialog, 277)->isVisible());
    EXPECT_FALSE(Ctl<QCheckBox>(dialog, 280)->isVisible());
    Ctl<QLineEdit>(dialog, 274)->setText("00:10.00");
    Ctl<QLineEdit>(dialog, 277)->setText("00:00.15");
    dialog.accept();
    // Fill is reported as choice 2, with the start text and the increment text copied from their
    // fields.
    EXPECT_EQ(request.choice, 2);
    EXPECT_EQ(request.firstText, "00:10.00");
    EXPECT_EQ(request.incrementText, "00:00.15");

    // The scripted UI is created only now, before OnTips, so that it records the tips message box
    // that follows.
    testing_support::ScriptedUi ui;
    dialog.OnTips();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].caption, "Event Wizard- Time Tips");
    EXPECT_EQ(ui.boxes[0].text.substr(0, 60),
              "Time is used to determine when each event occurs.  Time can ");
}

} // namespace
