/*
 * Drives the sequence dialogs through their real Qt widgets: restart options, the timecode start
 * with its trigger and chase spinners, and the start, stop and pause trigger editor. Each test
 * arranges a handler with WhenModal before calling the edit function that opens the dialog. The
 * handler clicks and types by control id, and the test then checks what the sequence and document
 * kept. ScriptedUi records the boxes that refusals raise. The TriggerDialog fixture hands dialog
 * requests from the script model on to the Qt services, one queued handler for each dialog opened.
 */
#include "platform/qt/mdi_template.h"
#include "platform/qt/mdi_view.h"
#include "platform/qt/qt_ui_services.h"
#include "script/dialog_requests.h"
#include "script/sequence.h"
#include "script/vl_doc.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/support/app_fixture.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "views/common/restart_dlg.h"
#include "views/common/seq_trigger_dialog.h"
#include "views/common/sequence_dialogs.h"
#include "views/common/smpte_start_dlg.h"
#include "views/common/update_hints.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using guitest::Click;
using guitest::ClickMark;
using guitest::Control;
using guitest::WhenModal;

QString Text(QDialog& d, int id) {
    return Control<QLineEdit>(d, id)->text();
}

void Type(QDialog& d, int id, const QString& text) {
    // The whole field is selected first so the typed text replaces it. An empty text presses
    // Delete, so the field is emptied through a key event rather than set directly.
    QLineEdit* edit = Control<QLineEdit>(d, id);
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Each test starts from a fresh, unmodified script whose first sequence needs no compile, so a
// later m_nNeedsCompile of 1 or IsModified shows that the dialog stored something.
struct SequenceDialogs : ::testing::Test {
    SequenceDialogs() {
        qt_testing::QtTestApp();
        doc.InitNewScript(CVLDoc::kDefaultProduct);
        doc.SetModifiedFlag(false);
        seq = doc.m_poSeqList.front().get();
        seq->m_nNeedsCompile = 0;
    }
    testing_support::AppFixture app;
    // Declared before doc, so it is installed for the document's whole life and removed only after
    // the document ends.
    testing_support::ScriptedUi ui;
    CVLDoc doc{app.App()};
    CSeq* seq = nullptr;
};

TEST_F(SequenceDialogs, RestartLockoutFollowsItsBoxAndRefusesNumbersBeyond16Bits) {
    seq->m_nRestart = 0;
    seq->m_wRestartLockout = 12;
    WhenModal([this](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Sequence Restart Options");
        EXPECT_FALSE(Control<QLineEdit>(d, 291)->isEnabled());
        EXPECT_FALSE(Control<QWidget>(d, 293)->isEnabled());
        EXPECT_EQ(Text(d, 291), "12");
        // Ticking box 290 enables the lockout field.
        Click(d, 290);
        EXPECT_TRUE(Control<QLineEdit>(d, 291)->isEnabled());
        EXPECT_TRUE(Control<QWidget>(d, 292)->isEnabled());
        // 65536 is one past the 16-bit maximum, so OK is refused with a box and the dialog stays
        // open.
        Type(d, 291, "65536");
        Click(d, 1);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{"Please enter an integer between 0 and 65535."});
        Type(d, 291, "abc");
        Click(d, 290); // the click reads the fields first
        EXPECT_EQ(ui.Texts().back(), "Please enter an integer.");
        // This ticks the box again after the click above, so it is on at OK and m_nRestart ends as
        // 1.
        Click(d, 290);
        Type(d, 291, "65535");
        Click(d, 1);
    });
    // A true result means OK was taken, which stores the lockout, flags the sequence for compiling
    // and marks the document modified.
    EXPECT_TRUE(EditSequenceRestart(doc, *seq, nullptr));
    EXPECT_EQ(seq->m_nRestart, 1);
    EXPECT_EQ(seq->m_wRestartLockout, 65535);
    EXPECT_EQ(seq->m_nNeedsCompile, 1);
    EXPECT_TRUE(doc.IsModified());
}

TEST_F(SequenceDialogs, RestartCancelChangesNothing) {
    WhenModal([](QDialog& d) {
        // Ticking the box and then cancelling must leave m_nRestart at its fresh-script value of
        // 0.
        Click(d, 290);
        Click(d, 2);
    });
    EXPECT_FALSE(EditSequenceRestart(doc, *seq, nullptr));
    EXPECT_EQ(seq->m_nRestart, 0);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(seq->m_nNeedsCompile, 0);
}

// A refused OK reads part of the fields; Cancel after it still leaves the sequence as it was.
TEST_F(SequenceDialogs, CancelAfterARefusedOkChangesNothing) {
    // Both cases edit the same sequence, so one set of starting values is checked after each of
    // them.
    seq->m_nRestart = 0;
    seq->m_wRestartLockout = 12;
    seq->m_nSmpteStartOn = 0;
    seq->m_anSmpteStart = {3, 4, 5, 6};
    struct Case {
        const char* name;
        std::function<bool()> edit;
        std::function<void(QDialog&)> steps;
    };
    const Case cases[] = {
        {"restart: the box ticked, a lockout beyond 16 bits",
         [this] { return EditSequenceRestart(doc, *seq, nullptr); },
         [](QDialog& d) {
             Click(d, 290);
             Type(d, 291, "70000");
             Click(d, 1);
             EXPECT_TRUE(d.isVisible());
             Click(d, 2);
         }},
        {"timecode start: the trigger ticked, hours typed, minutes no number",
         [this] { return EditSequenceTimecodeStart(doc, *seq, nullptr); },
         [](QDialog& d) {
             Click(d, 182);
             Type(d, 184, "7");
             // setText bypasses what typing does to the field, so the 'x' is still there when OK
             // reads it.
             Control<QLineEdit>(d, 185)->setText(QStringLiteral("x"));
             Click(d, 1);
             EXPECT_TRUE(d.isVisible());
             Click(d, 2);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case so that each case counts only its own refusal box.
        ui.boxes.clear();
        WhenModal(c.steps);
        EXPECT_FALSE(c.edit());
        EXPECT_EQ(ui.boxes.size(), 1u) << "the refusal was said";
        EXPECT_EQ(seq->m_nRestart, 0);
        EXPECT_EQ(seq->m_wRestartLockout, 12);
        EXPECT_EQ(seq->m_nSmpteStartOn, 0);
        EXPECT_EQ(seq->m_anSmpteStart, (std::array<std::int32_t, 4>{3, 4, 5, 6}));
        EXPECT_FALSE(doc.IsModified());
        EXPECT_EQ(seq->m_nNeedsCompile, 0);
    }
}

TEST(SmpteStartNormalise, CarriesAndBorrows) {
    // Each case gives hours, minutes, seconds and frames before and after normalising, plus the
    // rate's last frame. Values are held within 00:00:00.00 and 23:59:59.last; for example,
    // {2,0,0,-1} with last 23 borrows down to 1:59:59.23.
    struct Case {
        std::array<int, 4> before, after;
        int last;
    } cases[] = {
        {{0, 59, 59, 30}, {1, 0, 0, 0}, 29},      // up at F with 59:59
        {{23, 59, 59, 30}, {23, 59, 59, 29}, 29}, // nothing above 23:59:59.F
        {{0, 5, 0, -1}, {0, 4, 59, 29}, 29},      // down at 0 with 0 seconds
        {{0, 0, 0, -1}, {0, 0, 0, 0}, 29},        {{2, 0, 0, -1}, {1, 59, 59, 23}, 23},
        {{1, 2, 3, 25}, {1, 2, 4, 0}, 24},        {{0, 0, 60, 0}, {0, 1, 0, 0}, 29},
        {{0, 60, 0, 0}, {1, 0, 0, 0}, 29},        {{24, 0, 0, 0}, {23, 0, 0, 0}, 29},
        {{0, 3, -1, 0}, {0, 2, 59, 0}, 29},       {{1, -1, 0, 0}, {0, 59, 0, 0}, 29},
        {{-1, 0, 0, 0}, {0, 0, 0, 0}, 29},
    };
    // c is a copy, so Normalise changes only this case's `before`.
    for (Case c : cases) {
        CSmpteStartDlg::Normalise(c.before, c.last);
        EXPECT_EQ(c.before, c.after) << c.after[0] << ":" << c.after[1] << ":" << c.after[2];
    }
}

TEST_F(SequenceDialogs, TimecodeFramesClampAtTheRatesLastFrame) {
    // The last frame for each of the four frame-rate codes in m_wFrameRate; codes 2 and 3 share
    // 29.
    const int lasts[4] = {23, 24, 29, 29};
    for (int code = 0; code < 4; ++code) {
        doc.m_wFrameRate = static_cast<std::uint16_t>(code);
        seq->m_nSmpteStartOn = 1;
        WhenModal([last = lasts[code]](QDialog& d) {
            auto* spinner = Control<QScrollBar>(d, 197);
            EXPECT_EQ(spinner->maximum(), last); // the frames field has the focus at opening
            // 30 is above every last frame, so the frames field clamps to the rate's last frame.
            Type(d, 187, "30");
            EXPECT_EQ(Text(d, 187), QString::number(last));
            EXPECT_EQ(spinner->sliderPosition(), 0);
            // Seconds clamp at 59.
            Type(d, 186, "75");
            EXPECT_EQ(Text(d, 186), "59");
            // A negative value only arrives whole (pasted): typing '-' alone is no integer.
            Control<QLineEdit>(d, 184)->setText(QStringLiteral("-3"));
            emit Control<QLineEdit>(d, 184)->textEdited(QStringLiteral("-3"));
            // Hours clamp at 0.
            EXPECT_EQ(Text(d, 184), "0");
            // Cancel, so no clamped value is stored and the edit returns false.
            Click(d, 2);
        });
        EXPECT_FALSE(EditSequenceTimecodeStart(doc, *seq, nullptr));
    }
}

// Keys as a user types them: each to the control that has the focus.
void Keys(QDialog& d, const std::vector<QString>& keys) {
    // ASSERT in a void function returns only from Keys, so a test whose focus is missing goes on
    // past this call.
    for (const QString& key : keys) {
        QWidget* focus = d.focusWidget();
        ASSERT_NE(focus, nullptr);
        if (key == "Tab")
            QTest::keyClick(focus, Qt::Key_Tab);
        else if (key == "space")
            QTest::keyClick(focus, Qt::Key_Space);
        else
            QTest::keyClicks(focus, key);
    }
}

// The controls Tab visits, by id, from the first control on (OK is 1, Cancel 2).
std::vector<std::string> TabChain(QDialog& d) {
    std::vector<std::string> ids;
    // Walks Qt's focus chain from the dialog, keeping the widgets that take Tab focus and are
    // named "ctl_<id>", and returns the ids. The guard caps the walk at 200 widgets in case the
    // chain never comes back to the dialog.
    QWidget* w = d.nextInFocusChain();
    for (int guard = 0; w && w != &d && guard < 200; w = w->nextInFocusChain(), ++guard)
        if ((w->focusPolicy() & Qt::TabFocus) && w->objectName().startsWith("ctl_"))
            ids.push_back(w->objectName().mid(4).toStdString());
    return ids;
}

// Tab goes as the dialog is laid out: the trigger's box, then its own H, M, S and F, then the
// chase's box and its fields and modes.
TEST_F(SequenceDialogs, TabFollowsTheTimecodeDialogsLayout) {
    seq->m_nSmpteStartOn = 0;
    seq->m_anSmpteStart = {2, 3, 4, 6};
    WhenModal([](QDialog& d) {
        EXPECT_EQ(TabChain(d),
                  (std::vector<std::string>{"182", "184", "185", "186", "187", "471", "188", "189",
                                            "190", "196", "478", "479", "1", "2"}));
        Control<QCheckBox>(d, 182)->setFocus();
        // Space ticks the trigger. Each Tab into a line edit selects its text, so the typed text
        // replaces 2, 3, 4 and 6 with 0, 1, 30 and 5.
        Keys(d, {"space", "Tab", "0", "Tab", "1", "Tab", "30", "Tab", "5"});
        Click(d, 1);
    });
    ASSERT_TRUE(EditSequenceTimecodeStart(doc, *seq, nullptr));
    EXPECT_EQ(seq->m_nSmpteStartOn, 1);
    EXPECT_EQ(seq->m_anSmpteStart, (std::array<std::int32_t, 4>{0, 1, 30, 5}));
    EXPECT_EQ(seq->m_nChaseOn, 0);
}

// A stand-in view that counts its initial updates and keeps the hints it hears.
struct CountingView : platform::qt::MdiView {
    explicit CountingView(const char* name) : name_(name) {}
    // The class name comes from the constructor, so one type can stand for views of different
    // names.
    const char* ViewClassName() const override { return name_; }
    void OnInitialUpdate() override { ++updates; }
    void ActivateFrame() override { ++activations; }
    void OnUpdate(platform::View*, long hint, void*) override { heard.push_back(hint); }
    const char* name_;
    int updates = 0;
    int activations = 0;
    std::vector<long> heard;
};

TEST_F(SequenceDialogs, SpinnersCarryAndOkStoresEvenDisabledChaseTimes) {
    doc.m_wFrameRate = 1; // 25 fps
    seq->m_strName = "Show";
    seq->m_nSmpteStartOn = 1;
    seq->m_anSmpteStart = {0, 59, 59, 24};
    seq->m_nChaseOn = 1;
    seq->m_anChaseStart = {0, 5, 0, 0};
    WhenModal([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Timecode Trigger of Show");
        auto* trigger = Control<QScrollBar>(d, 197);
        // A step up from 0:59:59.24 at 25 fps: 24 is the last frame, so frames carry into seconds,
        // seconds into minutes and minutes into hours, giving 1:00:00.00.
        trigger->triggerAction(QAbstractSlider::SliderSingleStepSub); // up
        EXPECT_EQ(Text(d, 184), "1");
        EXPECT_EQ(Text(d, 185), "0");
        EXPECT_EQ(Text(d, 187), "0");
        // With the chase's frames focused, the chase spinner steps frames.
        Control<QLineEdit>(d, 196)->setFocus();
        auto* chase = Control<QScrollBar>(d, 198);
        // A step down from 0:05:00.00 borrows: frames become 24, seconds 59 and minutes 4.
        chase->triggerAction(QAbstractSlider::SliderSingleStepAdd); // down
        EXPECT_EQ(Text(d, 189), "4");
        EXPECT_EQ(Text(d, 190), "59");
        EXPECT_EQ(Text(d, 196), "24");
        EXPECT_EQ(chase->sliderPosition(), 0);
        // Choosing mode button 479 is what leaves m_nChaseMode at 1.
        Click(d, 479);
        Click(d, 471); // chase off: its fields grey but keep their values
        EXPECT_FALSE(Control<QLineEdit>(d, 189)->isEnabled());
        EXPECT_FALSE(Control<QGroupBox>(d, 477)->isEnabled());
        EXPECT_FALSE(Control<QRadioButton>(d, 479)->isEnabled());
        EXPECT_TRUE(Control<QLineEdit>(d, 184)->isEnabled());
        Click(d, 1);
    });
    // Every window of the sequence hears it once, and no list is filled again around it.
    CountingView events("CEvntView"), list("CSeqListView");
    doc.AddView(&events);
    doc.AddView(&list);
    EXPECT_TRUE(EditSequenceTimecodeStart(doc, *seq, nullptr));
    doc.RemoveView(&events);
    doc.RemoveView(&list);
    // Only the events view hears the hint, and only once; the list view gets no initial update.
    EXPECT_EQ(events.heard, std::vector<long>{hints::kSequenceChanged});
    EXPECT_EQ(list.updates, 0);
    EXPECT_EQ(seq->m_anSmpteStart, (std::array<std::int32_t, 4>{1, 0, 0, 0}));
    EXPECT_EQ(seq->m_nChaseOn, 0);
    EXPECT_EQ(seq->m_nChaseMode, 1);
    EXPECT_EQ(seq->m_anChaseStart, (std::array<std::int32_t, 4>{0, 4, 59, 24}));
    // The chase start is also kept as a frame count: (4*60+59)*25+24 = 7499.
    EXPECT_DOUBLE_EQ(seq->m_dChaseStart, (4 * 60 + 59) * 25.0 + 24);
    EXPECT_EQ(seq->m_strChaseStart, "00:04:59.24");
    EXPECT_EQ(seq->m_nNeedsCompile, 1);
    EXPECT_TRUE(doc.IsModified());
}

// The mouse on the real controls: a box unticked stays so, and greying out a spinner changes no
// field (with the chase's frames focused, not even those); a spinner step afterwards shows the
// times again but leaves the boxes and the mode as clicked. OK stores what was clicked.
TEST_F(SequenceDialogs, ClickedBoxesAndModeStayAsClicked) {
    seq->m_nSmpteStartOn = 1;
    seq->m_anSmpteStart = {1, 2, 3, 10};
    seq->m_nChaseOn = 1;
    seq->m_anChaseStart = {0, 0, 7, 5};
    WhenModal([](QDialog& d) {
        ClickMark(d, 479);
        Control<QLineEdit>(d, 196)->setFocus();
        // Unticks the trigger while the chase's frames are focused; the trigger's fields grey out,
        // but the frames field keeps 5.
        ClickMark(d, 182);
        EXPECT_FALSE(Control<QCheckBox>(d, 182)->isChecked());
        EXPECT_FALSE(Control<QLineEdit>(d, 187)->isEnabled());
        EXPECT_EQ(Text(d, 196), "5");
        // A step up on the chase's frames takes 5 to 6, while the unticked box and the chosen mode
        // stay as they are.
        Control<QScrollBar>(d, 198)->triggerAction(QAbstractSlider::SliderSingleStepSub); // up
        EXPECT_EQ(Text(d, 196), "6");
        EXPECT_FALSE(Control<QCheckBox>(d, 182)->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(d, 479)->isChecked());
        ClickMark(d, 471);
        EXPECT_FALSE(Control<QCheckBox>(d, 471)->isChecked());
        Click(d, 1);
    });
    ASSERT_TRUE(EditSequenceTimecodeStart(doc, *seq, nullptr));
    EXPECT_EQ(seq->m_nSmpteStartOn, 0);
    EXPECT_EQ(seq->m_nChaseOn, 0);
    EXPECT_EQ(seq->m_nChaseMode, 1);
    // The trigger's times are stored unchanged even though the trigger is off.
    EXPECT_EQ(seq->m_anSmpteStart, (std::array<std::int32_t, 4>{1, 2, 3, 10}));
    EXPECT_EQ(seq->m_anChaseStart, (std::array<std::int32_t, 4>{0, 0, 7, 6}));
}

TEST_F(SequenceDialogs, CloseBoxCancelsAndRefreshesTheSequenceViews) {
    CountingView list("CSeqListView"), smpte("CsmpteView"), events("CEvntView");
    for (CountingView* view : {&list, &smpte, &events})
        doc.AddView(view);
    seq->m_anSmpteStart = {3, 0, 0, 0};
    WhenModal([](QDialog& d) {
        // Hours are typed as 5, but the window's close box cancels, so the sequence keeps 3.
        Type(d, 184, "5");
        d.close();
    });
    EXPECT_FALSE(EditSequenceTimecodeStart(doc, *seq, nullptr));
    EXPECT_EQ(seq->m_anSmpteStart[0], 3);
    EXPECT_FALSE(doc.IsModified());
    // A cancel still refreshes: the list view gets one initial update and one activation, the
    // SMPTE view one update, and the events view none.
    EXPECT_EQ(list.updates, 1);
    EXPECT_EQ(list.activations, 1);
    EXPECT_EQ(smpte.updates, 1);
    EXPECT_EQ(events.updates, 0);
    for (CountingView* view : {&list, &smpte, &events})
        doc.RemoveView(view);
}

struct TriggerDialog : SequenceDialogs {
    TriggerDialog() {
        platform::qt::ViewRegistry registry;
        RegisterSequenceDialogs(registry, [] { return nullptr; });
        // Only two handlers are queued here; a test that calls ui.Clear must queue its own, since
        // Clear drops them.
        registry.InstallDialogs(services);
        // The script model asks the scripted interface, which hands the request on.
        for (int i = 0; i < 2; ++i)
            ui.QueueDialog([this](platform::DialogRequest& r) { return services.RunDialog(r); });
    }
    platform::qt::QtUiServices services;
};

TEST_F(TriggerDialog, EnablingFollowsTheTextsAndChosenEntriesStoreTheirPlainNames) {
    seq->m_strName = "Intro";
    // A third input is needed; it is index 2, listed as I-03.
    ASSERT_GT(doc.m_pProduct->m_wInputs, 2);
    const std::string input = doc.m_pProduct->m_Inputs[2].m_strName;
    const std::string variable = doc.m_pProduct->m_Vars[0].m_strName;
    WhenModal([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Stop Triggers of Intro");
        auto* inputs = Control<QComboBox>(d, 214);
        auto* vars = Control<QComboBox>(d, 215);
        EXPECT_EQ(inputs->count(), doc.m_pProduct->m_wInputs);
        EXPECT_EQ(vars->count(), doc.m_pProduct->m_wVars);
        EXPECT_EQ(Control<QComboBox>(d, 216)->count(), doc.m_pProduct->m_wVars);
        // An empty input greys the edges and the combination.
        EXPECT_FALSE(Control<QRadioButton>(d, 212)->isEnabled());
        EXPECT_FALSE(Control<QRadioButton>(d, 201)->isEnabled());
        const int entry =
            inputs->findText(QStringLiteral("I-03: ") + platform::qt::ToQString(input));
        ASSERT_GE(entry, 0);
        inputs->setCurrentIndex(entry);
        // setCurrentIndex emits no activated signal, so the signal is emitted by hand, as a user's
        // choice would.
        emit inputs->activated(entry);
        EXPECT_TRUE(Control<QRadioButton>(d, 213)->isEnabled());
        EXPECT_FALSE(Control<QRadioButton>(d, 202)->isEnabled());
        QTest::qWait(20); // the plain name follows the selection
        EXPECT_EQ(inputs->currentText(), platform::qt::ToQString(input));
        vars->setFocus();
        QTest::keyClicks(vars->lineEdit(), "Anything");
        EXPECT_TRUE(Control<QRadioButton>(d, 202)->isEnabled());
        Click(d, 213);
        Click(d, 202);
        Click(d, 208); // LT
        QTest::keyClicks(Control<QComboBox>(d, 216)->lineEdit(), "12");
        Click(d, 1);
    });
    ASSERT_TRUE(seq->EditTrigger(&doc, CSeq::Stop));
    const CTrigger& trigger = seq->m_aTriggers[CSeq::Stop];
    EXPECT_EQ(trigger.m_strIoName, input);
    // Radio 213 stores m_nGoesOn 0, and 202 stores the Or combination.
    EXPECT_EQ(trigger.m_nGoesOn, 0);
    EXPECT_EQ(trigger.m_wCombine, CTrigger::Or);
    EXPECT_EQ(trigger.m_strVariable, "Anything");
    EXPECT_EQ(trigger.m_wComparison, CTrigger::LT);
    EXPECT_EQ(trigger.m_strValue, "12");
    (void)variable;
}

TEST_F(TriggerDialog, TypedNamesAreStoredAsTypedAndCancelKeepsTheTrigger) {
    WhenModal([](QDialog& d) {
        auto* inputs = Control<QComboBox>(d, 214);
        inputs->setFocus();
        // A typed name with a blank, which is not one of the listed inputs.
        QTest::keyClicks(inputs->lineEdit(), "Output 7");
        EXPECT_TRUE(Control<QRadioButton>(d, 212)->isEnabled());
        Click(d, 1);
    });
    ASSERT_TRUE(seq->EditTrigger(&doc, CSeq::Start));
    // The blank is taken as the script file holds it in a trigger.
    EXPECT_EQ(seq->m_aTriggers[CSeq::Start].m_strIoName, "Output_7");
    EXPECT_EQ(seq->m_aTriggers[CSeq::Start].m_nGoesOn, 1);

    WhenModal([](QDialog& d) {
        EXPECT_EQ(Control<QComboBox>(d, 214)->currentText(), "Output_7");
        EXPECT_TRUE(Control<QRadioButton>(d, 212)->isChecked());
        // The appended 'x' is dropped by Cancel.
        QTest::keyClicks(Control<QComboBox>(d, 214)->lineEdit(), "x");
        Click(d, 2);
    });
    EXPECT_FALSE(seq->EditTrigger(&doc, CSeq::Start));
    EXPECT_EQ(seq->m_aTriggers[CSeq::Start].m_strIoName, "Output_7");
}

void TypeInto(QDialog& d, int id, const QString& text) {
    // This is the same as Type, but for the edit inside a drop-down.
    QLineEdit* edit = Control<QComboBox>(d, id)->lineEdit();
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// A name or value the script file could not hold in a trigger is refused on OK, with the
// character named (or the variable a value needs before it); the dialog stays open on the field and
// the trigger keeps what it held. Anything else is taken, and reads back from the saved script as
// it was taken.
TEST_F(TriggerDialog, TextsTheFileCannotHoldAreRefusedAndTakenTextsReadBack) {
    struct Case {
        int field;
        const char* text;
        const char* refusal;
    };
    // Fields 214, 215 and 216 are the input name, the variable and the variable or literal. The
    // last case empties the variable while the value 3 still needs one.
    const Case cases[] = {
        {214, "Door;1", "The Input Name must not contain ';'."},
        {214, "Door,Open", "The Input Name must not contain ','."},
        {215, "Count;", "The Variable must not contain ';'."},
        {216, ";5", "The Variable or Literal must not contain ';'."},
        {216, "5,6", "The Variable or Literal must not contain ','."},
        {215, "", "There is no variable to compare to 3"},
    };
    CTrigger& trigger = seq->m_aTriggers[CSeq::Pause];
    trigger.m_strIoName = "Before";
    trigger.m_strVariable = "Count";
    trigger.m_strValue = "3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ui.Clear();
        // ui.Clear dropped the queued handlers, so each case queues the hand-on again.
        ui.QueueDialog([this](platform::DialogRequest& r) { return services.RunDialog(r); });
        bool stayed = false;
        bool onField = false;
        WhenModal([&](QDialog& d) {
            TypeInto(d, c.field, QString::fromLatin1(c.text));
            Click(d, 208); // LT: not stored either
            Click(d, 1);
            stayed = d.isVisible();
            // The drop-down's edit hands its focus to the drop-down.
            auto* box = Control<QComboBox>(d, c.field);
            // The refused text is left selected in the focused drop-down, so the user can retype
            // it.
            onField = d.focusWidget() == box && box->lineEdit()->selectedText() == c.text;
            if (stayed) {
                // Corrected, the dialog closes on the next OK.
                TypeInto(d, c.field, QStringLiteral("Fixed"));
                Click(d, 1);
                stayed = d.isVisible();
            }
            // Closes a dialog that is still open, so a failing case cannot leave the modal
            // running.
            if (d.isVisible())
                Click(d, 2);
        });
        seq->m_nNeedsCompile = 0;
        EXPECT_TRUE(seq->EditTrigger(&doc, CSeq::Pause));
        EXPECT_FALSE(stayed);
        EXPECT_TRUE(onField);
        EXPECT_EQ(ui.Texts(), std::vector<std::string>{c.refusal});
        const std::string* const stored[] = {&trigger.m_strIoName, &trigger.m_strVariable,
                                             &trigger.m_strValue};
        // Field ids 214 to 216 index the three stored strings in order.
        EXPECT_EQ(*stored[c.field - 214], "Fixed");
        // LT is stored only with the corrected OK.
        EXPECT_EQ(trigger.m_wComparison, CTrigger::LT);
        // Restores the trigger for the next case.
        trigger.m_strIoName = "Before";
        trigger.m_strVariable = "Count";
        trigger.m_strValue = "3";
        trigger.m_wComparison = CTrigger::EQ;
    }

    // Refused and cancelled: nothing stored.
    ui.Clear();
    ui.QueueDialog([this](platform::DialogRequest& r) { return services.RunDialog(r); });
    WhenModal([](QDialog& d) {
        TypeInto(d, 214, QStringLiteral("New"));
        TypeInto(d, 216, QStringLiteral("1;2"));
        Click(d, 1);
        EXPECT_TRUE(d.isVisible());
        Click(d, 2);
    });
    EXPECT_FALSE(seq->EditTrigger(&doc, CSeq::Pause));
    EXPECT_EQ(ui.Texts(),
              std::vector<std::string>{"The Variable or Literal must not contain ';'."});
    EXPECT_EQ(trigger.m_strIoName, "Before");
    EXPECT_EQ(trigger.m_strValue, "3");

    // Taken texts read back from the saved script as the trigger holds them.
    ui.QueueDialog([this](platform::DialogRequest& r) { return services.RunDialog(r); });
    WhenModal([](QDialog& d) {
        TypeInto(d, 214, QStringLiteral("Door-Open*1"));
        TypeInto(d, 215, QStringLiteral("Level[2]"));
        TypeInto(d, 216, QStringLiteral("\"x=1\""));
        Click(d, 1);
    });
    ASSERT_TRUE(seq->EditTrigger(&doc, CSeq::Pause));
    // A copy of what was taken, kept for comparison with the reopened document.
    const CTrigger taken = trigger;
    EXPECT_EQ(taken.m_strIoName, "Door-Open*1");
    EXPECT_EQ(taken.m_strVariable, "Level[2]");
    EXPECT_EQ(taken.m_strValue, "\"x=1\"");
    const std::string path =
        (std::filesystem::temp_directory_path() / "trigger_dialog_texts.ksf").string();
    // Saved and read into a second document, so the texts are checked as parsed from the file.
    ASSERT_TRUE(doc.OnSaveDocument(path));
    CVLDoc reopened{app.App()};
    ASSERT_TRUE(reopened.OnOpenDocument(path));
    std::filesystem::remove(path);
    ASSERT_FALSE(reopened.m_poSeqList.empty());
    const CTrigger& read = reopened.m_poSeqList.front()->m_aTriggers[CSeq::Pause];
    EXPECT_EQ(read.m_strIoName, taken.m_strIoName);
    EXPECT_EQ(read.m_strVariable, taken.m_strVariable);
    EXPECT_EQ(read.m_strValue, taken.m_strValue);
    EXPECT_EQ(read.m_wComparison, taken.m_wComparison);
}

// The other sequence dialogs: Tab goes as they are laid out.
TEST_F(TriggerDialog, TabFollowsTheLayout) {
    WhenModal([](QDialog& d) {
        EXPECT_EQ(TabChain(d),
                  (std::vector<std::string>{"214", "212", "213", "201", "202", "215", "205", "206",
                                            "207", "208", "209", "210", "216", "1", "2"}));
        Click(d, 2);
    });
    EXPECT_FALSE(seq->EditTrigger(&doc, CSeq::Start));
    WhenModal([](QDialog& d) {
        // The restart dialog's chain: its box, the lockout field, then OK and Cancel.
        EXPECT_EQ(TabChain(d), (std::vector<std::string>{"290", "291", "1", "2"}));
        Click(d, 2);
    });
    EXPECT_FALSE(EditSequenceRestart(doc, *seq, nullptr));
}

} // namespace
