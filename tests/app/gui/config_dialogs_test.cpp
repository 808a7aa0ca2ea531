// The script's set-up dialogs as the program shows them: the menu items of the main window open
// the real dialogs, whose controls a step drives; message boxes are answered from a queue.
#include "app/command_ids.h"
#include "app/gui/comm_dialogs.h"
#include "app/gui/config_dialogs.h"
#include "app/gui/vl_frame.h"
#include "app/vl_app.h"
#include "controls/commandbars/aux_data.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/serial_device.h"
#include "script/dialog_requests.h"
#include "script/product.h"
#include "script/vl_doc.h"
#include "tests/app/app_test_support.h"
#include "tests/app/gui/gui_test_support.h"
#include "tests/app/gui/main_window_fixture.h"
#include "tests/support/controller_emulator.h"
#include "tests/support/fast_waits.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/reproducer_emulator.h"
#include "tests/support/scripted_ui.h"
#include "views/common/vl_view.h"
#include "views/gridbase/vl_cel_ctrl.h"

#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace {

namespace fs = std::filesystem;
using guitest::Click;
using guitest::Control;
using namespace vl_ids;

// The frame's services with the boxes answered from a queue (default: the box's default) and
// recorded; the dialogs are the program's.
class AnsweringUi : public platform::UiServices {
public:
    // Installs itself as the process-wide UI services and keeps whatever was installed before, so
    // every message box the program raises while this object lives comes to MessageBox below.
    // Dialogs, the status text, progress and message pumping still go to the real services passed
    // in.
    explicit AnsweringUi(platform::UiServices& real) : real_(real) {
        previous_ = platform::SetUi(this);
    }
    // Puts back the services that were installed before construction. The real services must
    // therefore outlive this object, which is why TearDown resets ui before the window goes away.
    ~AnsweringUi() override { platform::SetUi(previous_); }
    // Each box is recorded as "caption: text" before it is answered, so a test can compare the
    // whole sequence. With the queue empty, the request's own default answer is returned, so a
    // case that expects no question can queue nothing.
    platform::MsgResult MessageBox(const platform::MessageBoxRequest& request) override {
        boxes.push_back(request.caption + ": " + request.text);
        if (answers.empty())
            return platform::DefaultAnswer(request);
        // Answers are used in order, one per box. For example, queuing No then Yes answers the
        // first box No and the second Yes; a third box would get its default.
        const platform::MsgResult answer = answers.front();
        answers.pop_front();
        return answer;
    }
    // Dialogs run through the real services, so the program's own dialogs come up and
    // guitest::WhenModal can drive their controls.
    bool RunDialog(platform::DialogRequest& request) override { return real_.RunDialog(request); }
    void SetStatusText(const std::string& text) override { real_.SetStatusText(text); }
    void SetProgress(int pane, bool showPercent, int range, int pos) override {
        real_.SetProgress(pane, showPercent, range, pos);
    }
    void PumpMessages() override { real_.PumpMessages(); }
    void PumpPaint() override { real_.PumpPaint(); }

    // Consumed from the front by MessageBox; tests assign it before each Run so no answer is left
    // over from an earlier case.
    std::deque<platform::MsgResult> answers;
    // Every box shown since the last clear, in order, each as "caption: text".
    std::vector<std::string> boxes;

private:
    platform::UiServices& real_;
    // Whatever SetUi returned at construction, restored by the destructor.
    platform::UiServices* previous_ = nullptr;
};

struct ConfigDialogs : guitest::MainWindowFixture {
    // The frame on a profile that sends COM1 to `com1` (none: nowhere), the other ports nowhere.
    void Start(const std::string& com1 = "", const std::string& download = "") {
        // Port 1 goes into the profile only when a device is given; an empty map leaves every port
        // without a device. The download text follows a "[Download]" header, so a caller passes
        // key=value lines separated by newlines.
        WriteProfile(com1.empty() ? std::map<int, std::string>{}
                                  : std::map<int, std::string>{{1, com1}},
                     "[Download]\n" + download);
        // A fatal failure inside StartWindow only returns from that helper. This assertion also
        // returns from Start, so no answering services are built on a window that did not start.
        ASSERT_NO_FATAL_FAILURE(StartWindow());
        // The answering services wrap the window's own, so they can only be made once the window
        // exists.
        ui = std::make_unique<AnsweringUi>(window->UiServices());
    }
    void TearDown() override {
        // Reset first so the earlier services are restored while the window, whose services they
        // wrap, still exists.
        ui.reset();
        MainWindowFixture::TearDown();
    }
    // Runs the command with `step` on its dialog; the step closes it.
    void Run(unsigned command, std::function<void(QDialog&)> step) {
        // The handler runs while RouteCommand is inside the dialog's modal loop, so by the time
        // RouteCommand returns, ran tells whether any dialog came up.
        bool ran = false;
        guitest::WhenModal([&](QDialog& dialog) {
            ran = true;
            // Kept so a caller can compare the title after Run returns and the dialog is gone.
            title = dialog.windowTitle();
            step(dialog);
            // Ending the modal loop lets RouteCommand return instead of waiting forever on a
            // dialog the step did not close.
            if (dialog.isVisible())
                dialog.reject(); // a step that left it open: the case fails below
        });
        // False when the window does not handle the command; the command id goes into the failure
        // message.
        EXPECT_TRUE(window->RouteCommand(command)) << command;
        EXPECT_TRUE(ran) << "no dialog for " << command;
    }

    std::unique_ptr<AnsweringUi> ui;
    QString title;
};

// Replaces the whole text of the line edit with this id by selecting all and typing. The keys
// therefore pass through the field's length limit and key handling as a user's would. A missing
// control fails the current test and returns.
void Type(QWidget& dialog, int id, const QString& text) {
    auto* field = Control<QLineEdit>(dialog, id);
    ASSERT_NE(field, nullptr) << id;
    field->selectAll();
    QTest::keyClicks(field, text);
}

// Types lines into the description as the keyboard does, Return between them.
void TypeDescription(QDialog& dialog, const QString& text) {
    // The description box has id 111 in every dialog these tests open with it.
    auto* description = Control<QPlainTextEdit>(dialog, 111);
    ASSERT_NE(description, nullptr);
    description->setFocus();
    description->selectAll();
    // Typed line by line with Return between lines rather than set directly, so the editor's own
    // key handling sees each break. For example, "a\nb" becomes the keys a, Return, b.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            QTest::keyClick(description, Qt::Key_Return);
        QTest::keyClicks(description, lines[i]);
    }
}

void SelectUnit(QDialog& dialog, const QString& name) {
    auto* list = Control<QListWidget>(dialog, 161);
    ASSERT_NE(list, nullptr);
    // Only an exact, single match is selected. setCurrentItem changes the selection without a
    // click, so the list's selection handlers decide what follows.
    const auto found = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name.toStdString();
    list->setCurrentItem(found.front());
}

// A paste of data of no format at all (another program's empty clipboard) into the dialog's
// fields, by key, inserts nothing and leaves the dialog working; text pastes as typed.
TEST_F(ConfigDialogs, APasteOfNoFormatIntoAFieldInsertsNothing) {
    Start();
    ASSERT_NE(OpenScript(), nullptr);
    Run(kCfgScript, [&](QDialog& dialog) {
        auto* description = Control<QPlainTextEdit>(dialog, 111);
        auto* version = Control<QLineEdit>(dialog, 112);
        ASSERT_TRUE(description && version);
        // Both fields get the same keys: select all, type Q, paste a clipboard with no format by
        // Ctrl+V and by Shift+Insert, then paste "!" by Ctrl+V. Ending with "Q!" shows that the
        // empty pastes inserted nothing and that the field still took the later text paste.
        for (QWidget* field : {static_cast<QWidget*>(description), static_cast<QWidget*>(version)}) {
            field->setFocus();
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field, QStringLiteral("Q"));
            // A QMimeData with no formats at all; the clipboard takes ownership of it.
            QGuiApplication::clipboard()->setMimeData(new QMimeData);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
            QGuiApplication::clipboard()->setText(QStringLiteral("!"));
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        EXPECT_EQ(description->toPlainText(), QStringLiteral("Q!"));
        EXPECT_EQ(version->text(), QStringLiteral("Q!"));
        // Rejected so nothing typed reaches the script.
        dialog.reject();
    });
}

// A description longer than the dialog takes (another editor wrote it) shows whole and can only
// shrink: what the user deletes stays deleted, and a paste at its end inserts nothing and says
// why.
TEST_F(ConfigDialogs, APasteIntoATooLongDescriptionSaysWhyNothingWentIn) {
    Start();
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    // Set on the document, beyond the 2048 characters the refusal names, so the dialog opens with
    // a text already over its limit.
    doc->m_strDescription = std::string(3000, 'd');
    Run(kCfgScript, [&](QDialog& dialog) {
        auto* description = Control<QPlainTextEdit>(dialog, 111);
        ASSERT_NE(description, nullptr);
        ASSERT_EQ(description->toPlainText().size(), 3000);
        description->setFocus();
        // Ctrl+End then two Backspaces leave 2998 characters, still over the limit, so deleting is
        // allowed even while the text stays too long.
        QTest::keyClick(description, Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(description, Qt::Key_Backspace);
        QTest::keyClick(description, Qt::Key_Backspace);
        QGuiApplication::clipboard()->setText(QStringLiteral("xyz"));
        // Cleared just before the paste so the one expected box is the paste's refusal.
        ui->boxes.clear();
        QTest::keyClick(description, Qt::Key_V, Qt::ControlModifier);
        // 2998 characters: the three pasted letters were not added, and the two deleted characters
        // did not come back.
        EXPECT_EQ(description->toPlainText(), QString(2998, u'd'));
        ASSERT_EQ(ui->boxes.size(), 1u);
        EXPECT_NE(ui->boxes[0].find("This field holds at most 2048 characters: the pasted text "
                                    "does not fit, so nothing was pasted."),
                  std::string::npos)
            << ui->boxes[0];
        dialog.reject();
    });
}

// Every item of the menus opens its dialog, with the title and the controls of its table.
TEST_F(ConfigDialogs, TheMenuItemsOpenTheirDialogs) {
    Start();
    ASSERT_NE(OpenScript(), nullptr);
    // Each case names a menu command, the title its dialog must show, and the control ids that
    // must exist in it. Ids 1 and 2 appear in every list; they are the ids the other tests click
    // as OK and Cancel.
    const struct {
        unsigned command;
        const char* title;
        std::vector<int> controls;
    } cases[] = {
        {kCfgScript, "Configure Script", {111, 112, 113, 114, 115, 118, 221, 1, 2}},
        {kCfgUnit, "Configure Unit", {161, 121, 122, 125, 126, 232, 233, 234, 1, 2}},
        {kScriptWizard, "Script Wizard", {224, 225, 228, 125, 126, 229, 230, 1, 2}},
        {kFileNew, "Create Script for what product?", {254, 1, 2}},
    };
    for (const auto& c : cases) {
        std::vector<int> missing;
        Run(c.command, [&](QDialog& dialog) {
            // Every missing id is collected rather than stopping at the first, though the failure
            // message names only the first.
            for (int id : c.controls)
                if (!Control<QWidget>(dialog, id))
                    missing.push_back(id);
            dialog.reject();
        });
        // title is the one Run recorded from this case's dialog.
        EXPECT_EQ(title.toStdString(), c.title);
        EXPECT_TRUE(missing.empty()) << c.title << " lacks ctl_" << missing.front();
    }
}

// The edge cases of the four dialogs, each through its menu item on Fountain.ksf (a Harnel16
// script at address 0 whose port 1 runs at 9600 baud).
TEST_F(ConfigDialogs, EdgeCases) {
    Start();
    // A case is a named run of one command: its answers are queued, step drives the dialog, and
    // check then inspects the fixture and the script.
    struct Case {
        const char* name;
        unsigned command;
        std::vector<platform::MsgResult> answers;
        std::function<void(QDialog&, CVLDoc&)> step;
        std::function<void(ConfigDialogs&, CVLDoc&)> check;
    };
    using platform::MsgResult;
    // The box the unit dialog raises on a change of unit type, with its caption prefixed as
    // AnsweringUi records it.
    const std::string question = std::string("Configure Unit: ") + config::kUnitTypeQuestion;
    const Case cases[] = {
        {"No keeps the dialog open with the new selection, and OK asks again",
         kCfgUnit,
         {MsgResult::No, MsgResult::Yes},
         [](QDialog& d, CVLDoc&) {
             // The first OK is answered No, so the dialog stays open on the new type. The second
             // OK is answered Yes, so it closes and stores the type; that makes two questions in
             // boxes.
             SelectUnit(d, "Harnel4");
             Click(d, 1);
             EXPECT_TRUE(d.isVisible());
             EXPECT_EQ(Control<QListWidget>(d, 161)->currentItem()->text(), "Harnel4");
             Click(d, 1);
             EXPECT_FALSE(d.isVisible());
         },
         [question](ConfigDialogs& f, CVLDoc& doc) {
             EXPECT_EQ(f.ui->boxes, (std::vector<std::string>{question, question}));
             EXPECT_EQ(doc.m_pProduct->m_strName, "Harnel4");
             EXPECT_TRUE(doc.IsModified());
         }},
        {"re-selecting the opening type closes without the question",
         kCfgUnit,
         {},
         [](QDialog& d, CVLDoc&) {
             // Picking another type and then the one the dialog opened with is no change, so OK
             // asks nothing; no answer is queued because none is expected.
             SelectUnit(d, "Harnel4");
             SelectUnit(d, "Harnel16");
             Click(d, 1);
             EXPECT_FALSE(d.isVisible());
         },
         [](ConfigDialogs& f, CVLDoc& doc) {
             EXPECT_TRUE(f.ui->boxes.empty());
             EXPECT_EQ(doc.m_pProduct->m_strName, "Harnel16");
         }},
        {"the question comes before the address check, and again after it",
         kCfgUnit,
         {MsgResult::Yes, MsgResult::Ok, MsgResult::Yes},
         [](QDialog& d, CVLDoc&) {
             // Answered Yes, Ok, Yes. The question comes first; then 256 is refused as outside
             // 0–255 and the dialog stays open; the second OK asks the question again before
             // address 12 is stored.
             SelectUnit(d, "Harnel4");
             Type(d, 122, "256");
             Click(d, 1);
             EXPECT_TRUE(d.isVisible());
             Type(d, 122, "12");
             Click(d, 1);
             EXPECT_FALSE(d.isVisible());
         },
         [question](ConfigDialogs& f, CVLDoc& doc) {
             EXPECT_EQ(
                 f.ui->boxes,
                 (std::vector<std::string>{
                     question, "Velmora: Please enter an integer between 0 and 255.", question}));
             EXPECT_EQ(doc.m_wAddress, 12);
         }},
        {"a unit-type change resets the ports, typed names survive",
         kCfgUnit,
         {MsgResult::Yes},
         [](QDialog& d, CVLDoc& doc) {
             // Port 1 is changed on the document before OK, so the check can tell the type change
             // reset it to 9600 and "N" while the input name stays.
             doc.m_pProduct->m_Ports[1].m_strBaudRate = "19200";
             doc.m_pProduct->m_Ports[1].m_strParity = "E";
             SelectUnit(d, "Harnel4");
             Click(d, 1);
         },
         [](ConfigDialogs&, CVLDoc& doc) {
             EXPECT_EQ(doc.m_pProduct->m_Ports[1].m_strBaudRate, "9600");
             EXPECT_EQ(doc.m_pProduct->m_Ports[1].m_strParity, "N");
             EXPECT_EQ(doc.m_pProduct->m_Inputs[0].m_strName, "Show_Button");
         }},
        {"a typed frequency not in the list is stored as typed; External enables it",
         kCfgUnit,
         {},
         [](QDialog& d, CVLDoc&) {
             // The frequency combo 232 and control 233 start disabled; clicking 126 enables the
             // combo and 234. A text the list does not hold, "47.5", is then stored as typed, with
             // clock source 1.
             auto* frequency = Control<QComboBox>(d, 232);
             EXPECT_FALSE(frequency->isEnabled()) << "the clock is the processor's";
             EXPECT_FALSE(Control<QWidget>(d, 233)->isEnabled());
             Click(d, 126);
             EXPECT_TRUE(frequency->isEnabled());
             EXPECT_TRUE(Control<QWidget>(d, 234)->isEnabled());
             frequency->setEditText("47.5");
             Click(d, 1);
         },
         [](ConfigDialogs&, CVLDoc& doc) {
             EXPECT_EQ(doc.m_strExternalFrequency, "47.5");
             EXPECT_EQ(doc.m_wClockSource, 1);
         }},
        {"with External a frequency beyond 6120 Hz or no number keeps the dialog open",
         kCfgUnit,
         {},
         [](QDialog& d, CVLDoc&) {
             // 7000 is refused against the 0–6120 range and "fast" as no number; both leave the
             // dialog open. Rejecting it at the end stores nothing, so the frequency stays "0" and
             // the script unmodified.
             Click(d, 126);
             Control<QComboBox>(d, 232)->setEditText("7000");
             Click(d, 1);
             EXPECT_TRUE(d.isVisible());
             Control<QComboBox>(d, 232)->setEditText("fast");
             Click(d, 1);
             EXPECT_TRUE(d.isVisible());
             d.reject();
         },
         [](ConfigDialogs& f, CVLDoc& doc) {
             EXPECT_EQ(f.ui->boxes, (std::vector<std::string>{
                                        "Velmora: Please enter a number between 0 and 6120.",
                                        "Velmora: Please enter a number."}));
             EXPECT_EQ(doc.m_strExternalFrequency, "0");
             EXPECT_FALSE(doc.IsModified());
         }},
        {"a frequency text selects the first entry it begins",
         kCfgUnit,
         {},
         [](QDialog& d, CVLDoc&) {
             // The stored frequency "0" shows as the combo's text, and the frame-rate combo 121
             // opens at index 3.
             EXPECT_EQ(Control<QComboBox>(d, 232)->currentText(), "0");
             EXPECT_EQ(Control<QComboBox>(d, 121)->currentIndex(), 3) << "30 FPS";
             Click(d, 1);
         },
         [](ConfigDialogs&, CVLDoc& doc) { EXPECT_EQ(doc.m_strExternalFrequency, "0"); }},
        {"a description over three lines is kept with two '~'",
         kCfgScript,
         {},
         [](QDialog& d, CVLDoc&) {
             // The stored description shows with a line break where the script holds one. Control
             // 118 starts disabled, and three lines are stored joined by '~'.
             auto* text = Control<QPlainTextEdit>(d, 111);
             EXPECT_EQ(text->toPlainText(),
                       "Lobby fountain show: water, lights and a video wall\nRuns at opening, "
                       "on the button and every evening");
             EXPECT_FALSE(Control<QCheckBox>(d, 118)->isEnabled());
             text->setPlainText("one\ntwo\nthree");
             Click(d, 1);
         },
         [](ConfigDialogs&, CVLDoc& doc) { EXPECT_EQ(doc.m_strDescription, "one~two~three"); }},
        {"a text longer than its limit when the dialog opened is refused by OK",
         kCfgScript,
         {},
         [](QDialog& d, CVLDoc&) {
             // The loop below sets the version to 300 characters before this dialog opens. It
             // shows whole, typing at its end adds nothing, and OK refuses it with the
             // 256-character box; a shorter text then takes typing and is stored.
             auto* version = Control<QLineEdit>(d, 112);
             EXPECT_EQ(version->text().size(), 300) << "shown whole";
             QTest::keyClick(version, Qt::Key_End);
             QTest::keyClicks(version, "x");
             EXPECT_EQ(version->text().size(), 300) << "typing stops at the limit";
             Click(d, 1);
             EXPECT_TRUE(d.isVisible());
             version->setText("2.0");
             QTest::keyClick(version, Qt::Key_End);
             QTest::keyClicks(version, "x");
             EXPECT_EQ(version->text(), "2.0x");
             Click(d, 1);
         },
         [](ConfigDialogs& f, CVLDoc& doc) {
             EXPECT_EQ(f.ui->boxes, std::vector<std::string>{
                                        "Velmora: Please enter no more than 256 characters."});
             EXPECT_EQ(doc.m_strVersion, "2.0x");
         }},
    };
    // Each case runs on a freshly opened script with an empty box record and its own answers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVLDoc* doc = OpenScript();
        ASSERT_NE(doc, nullptr);
        // Only the case named "longer than" gets a 300-character version, so that dialog opens
        // with a text beyond its limit.
        if (std::string(c.name).find("longer than") != std::string::npos)
            doc->m_strVersion.assign(300, 'v');
        ui->boxes.clear();
        ui->answers.assign(c.answers.begin(), c.answers.end());
        Run(c.command, [&](QDialog& dialog) { c.step(dialog, *doc); });
        c.check(*this, *doc);
        // The modified flag is cleared after the check so a case's changes do not follow the
        // script into CloseDocument; the next case opens it again.
        doc->SetModifiedFlag(false);
        app.CloseDocument(doc);
    }
}

// A description typed over three lines survives save and reopen, and shows over three lines.
TEST_F(ConfigDialogs, ThreeLineDescriptionSurvivesSaveAndReopen) {
    Start();
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    Run(kCfgScript, [](QDialog& d) {
        // setPlainText puts the line breaks in directly, without typing.
        Control<QPlainTextEdit>(d, 111)->setPlainText("first\nsecond\nthird");
        Click(d, 1);
    });
    // Saved under the SCRIPTS folder of the test's install root, then closed and opened from that
    // path, so the check reads what the file held.
    const std::string path = (install.Root() / "SCRIPTS/Saved.ksf").string();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    app.CloseDocument(doc);
    doc = app.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    // The three lines come back from the file joined by '~', and the dialog turns them back into
    // line breaks.
    EXPECT_EQ(doc->m_strDescription, "first~second~third");
    QString shown;
    Run(kCfgScript, [&](QDialog& d) {
        shown = Control<QPlainTextEdit>(d, 111)->toPlainText();
        d.reject();
    });
    EXPECT_EQ(shown, "first\nsecond\nthird");
}

// A text the script keeps as a key's value is refused on OK when the file could not hold it,
// with the character named; the dialog stays open on the field and nothing is stored. A text
// the file can hold is taken, and reads back from the saved script as it was taken.
TEST_F(ConfigDialogs, KeyValueTextsTheFileCannotHoldAreRefused) {
    Start();
    struct Case {
        const char* name;
        unsigned command;
        std::function<void(QDialog&)> type;
        // -1 means the focus is not checked, for the case whose field ends up disabled.
        int field; // the field that keeps the focus
        const char* refusal;
    };
    // Each helper returns a step that keeps its own copy of the text, since the step runs after
    // the helper has returned.
    const auto typeLines = [](const QString& text) {
        return [text](QDialog& d) { TypeDescription(d, text); };
    };
    const auto typeField = [](int id, const QString& text) {
        return [id, text](QDialog& d) { Type(d, id, text); };
    };
    const Case cases[] = {
        {"a description starting with ';'", kCfgScript, typeLines(";Lobby show"), 111,
         "Velmora: The Description must not start with ';'."},
        {"a description starting with ';' after blanks", kCfgScript, typeLines("  ;Lobby"), 111,
         "Velmora: The Description must not start with ';'."},
        {"a version starting with ';'", kCfgScript, typeField(112, ";2.0"), 112,
         "Velmora: The Version must not start with ';'."},
        {"the second author starting with ';'", kCfgScript, typeField(114, ";Crew"), 114,
         "Velmora: The Author must not start with ';'."},
        {"the third author starting with ';' after a blank", kCfgScript, typeField(115, " ;Crew"),
         115, "Velmora: The Author must not start with ';'."},
        {"an external frequency starting with ';' left behind the processor clock", kCfgUnit,
         [](QDialog& d) {
             // Per the case name, 126 selects the external clock so the frequency can be typed;
             // 125 then leaves the field behind the processor clock. OK still refuses the text.
             Click(d, 126);
             auto* frequency = Control<QComboBox>(d, 232)->lineEdit();
             frequency->setFocus();
             frequency->selectAll();
             QTest::keyClicks(frequency, ";30");
             Click(d, 125);
         },
         -1, "Velmora: The External Frequency must not start with ';'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVLDoc* doc = OpenScript();
        ASSERT_NE(doc, nullptr);
        // The texts before the dialog, compared after it to show a refusal stores nothing.
        const std::string description = doc->m_strDescription;
        const std::string version = doc->m_strVersion;
        const std::string frequency = doc->m_strExternalFrequency;
        const std::string authors[3] = {doc->m_strAuthor1, doc->m_strAuthor2, doc->m_strAuthor3};
        ui->boxes.clear();
        bool stayed = false;
        bool focused = false;
        Run(c.command, [&](QDialog& d) {
            c.type(d);
            Click(d, 1);
            stayed = d.isVisible();
            // A refusal must leave the focus on the field or on a widget inside it, such as a
            // combo's line edit.
            QWidget* field = c.field >= 0 ? Control<QWidget>(d, c.field) : nullptr;
            focused = !field || d.focusWidget() == field ||
                      (field && field->isAncestorOf(d.focusWidget()));
            // Cancel (2) closes a dialog the refusal left open.
            if (d.isVisible())
                Click(d, 2);
        });
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(focused);
        EXPECT_EQ(ui->boxes, std::vector<std::string>{c.refusal});
        EXPECT_EQ(doc->m_strDescription, description);
        EXPECT_EQ(doc->m_strVersion, version);
        EXPECT_EQ(doc->m_strExternalFrequency, frequency);
        EXPECT_EQ(doc->m_strAuthor1, authors[0]);
        EXPECT_EQ(doc->m_strAuthor2, authors[1]);
        EXPECT_EQ(doc->m_strAuthor3, authors[2]);
        EXPECT_FALSE(doc->IsModified());
        app.CloseDocument(doc);
    }

    // The Script Wizard's name becomes the script's author; its show name stands in double
    // quotes in the LCD strings it makes.
    ui->boxes.clear();
    std::vector<bool> stayed;
    Run(kScriptWizard, [&](QDialog& d) {
        const struct {
            int field;
            const char* text;
        } refused[] = {{225, ";Stage Crew"}, {224, "Lobby \"Live"}, {224, "A\";\"B"}};
        for (const auto& r : refused) {
            Type(d, 224, "Lobby");
            Type(d, 225, "Crew");
            Type(d, r.field, r.text);
            Click(d, 1);
            // A row counts only if the dialog stayed open and the focus went to the refused field.
            stayed.push_back(d.isVisible() && d.focusWidget() == Control<QWidget>(d, r.field));
        }
        // Accepted: a ';' not at the start of the name, and in the show name a ';' and quotes that
        // stand inside closed double quotes.
        Type(d, 224, "Lobby; \"Live\"");
        Type(d, 225, "Stage; Crew");
        Click(d, 1);
    });
    EXPECT_EQ(stayed, std::vector<bool>(3, true));
    EXPECT_EQ(ui->boxes,
              (std::vector<std::string>{
                  "Velmora: Your Name must not start with ';'.",
                  "Velmora: The Show Name must not contain a '\"' without its closing '\"'.",
                  "Velmora: The Show Name must not contain ';' outside double quotes."}));
    // The wizard's new script is the active one once its dialog closes.
    CVLDoc* wizard = app.ActiveScript();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->m_strAuthor1, "Stage; Crew");
    std::vector<std::string> lcd;
    for (const auto& item : wizard->m_poLcdStrList)
        lcd.push_back(item->m_strData);
    ASSERT_FALSE(lcd.empty());
    // The show name, quotes included, stands in the first LCD string followed by ": ".
    EXPECT_NE(lcd.front().find("Lobby; \"Live\": "), std::string::npos) << lcd.front();
    const std::string path = (install.Root() / "SCRIPTS/Wizard.ksf").string();
    ASSERT_TRUE(wizard->OnSaveDocument(path));
    app.CloseDocument(wizard);
    wizard = app.OpenDocumentFile(path);
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->m_strAuthor1, "Stage; Crew");
    std::vector<std::string> reread;
    for (const auto& item : wizard->m_poLcdStrList)
        reread.push_back(item->m_strData);
    // The LCD strings read back from the saved file equal the ones the wizard made.
    EXPECT_EQ(reread, lcd);
}

// What Configure Script takes is what the saved script gives back, to the dialog too.
TEST_F(ConfigDialogs, TakenScriptTextsReadBackFromTheSavedScript) {
    Start();
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    // Leading blanks, a ';' inside the first line, a second line that starts with ';' and a third
    // that starts with blanks.
    const QString typed = "  Lobby; fountain\n;at opening\n  [every] evening";
    Run(kCfgScript, [&](QDialog& d) {
        TypeDescription(d, typed);
        Type(d, 112, "  1.0; beta");
        Type(d, 113, "Stage;Crew ");
        Type(d, 114, "[Lights] = \"A\"");
        Click(d, 1);
        EXPECT_FALSE(d.isVisible());
    });
    EXPECT_TRUE(ui->boxes.empty());
    // Blanks before a key's value are not kept by the file: taken without them.
    const std::string description = "Lobby; fountain~;at opening~  [every] evening";
    EXPECT_EQ(doc->m_strDescription, description);
    EXPECT_EQ(doc->m_strVersion, "1.0; beta");
    EXPECT_EQ(doc->m_strAuthor1, "Stage;Crew ");
    EXPECT_EQ(doc->m_strAuthor2, "[Lights] = \"A\"");
    const std::string path = (install.Root() / "SCRIPTS/Texts.ksf").string();
    ASSERT_TRUE(doc->OnSaveDocument(path));
    app.CloseDocument(doc);
    doc = app.OpenDocumentFile(path);
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->m_strDescription, description);
    EXPECT_EQ(doc->m_strVersion, "1.0; beta");
    EXPECT_EQ(doc->m_strAuthor1, "Stage;Crew ");
    EXPECT_EQ(doc->m_strAuthor2, "[Lights] = \"A\"");
    QString shown;
    Run(kCfgScript, [&](QDialog& d) {
        shown = Control<QPlainTextEdit>(d, 111)->toPlainText();
        d.reject();
    });
    // What the file gave back shows in the dialog with line breaks for the '~'.
    EXPECT_EQ(shown, "Lobby; fountain\n;at opening\n  [every] evening");
}

// File New offers the products sorted with Harnel16 chosen; Cancel makes no script. The Script
// Wizard refuses a long show name and a player count outside 1-16, then creates.
TEST_F(ConfigDialogs, FileNewAndScriptWizard) {
    Start();
    // Counted first so Cancel can be shown to add no document.
    const std::size_t before = app.OpenDocuments().GetCount();
    QStringList offered;
    QString chosen;
    Run(kFileNew, [&](QDialog& d) {
        auto* products = Control<QComboBox>(d, 254);
        for (int i = 0; i < products->count(); ++i)
            offered << products->itemText(i);
        chosen = products->currentText();
        Click(d, 2);
    });
    EXPECT_EQ(offered, (QStringList{"CD Pellucor", "Harnel16", "Harnel2", "Harnel4"}));
    EXPECT_EQ(chosen, "Harnel16");
    EXPECT_EQ(app.OpenDocuments().GetCount(), before) << "Cancel makes no script";

    Run(kFileNew, [&](QDialog& d) {
        // setCurrentText picks the entry with that text before OK.
        Control<QComboBox>(d, 254)->setCurrentText("CD Pellucor");
        Click(d, 1);
    });
    ASSERT_NE(app.ActiveScript(), nullptr);
    EXPECT_EQ(app.ActiveScript()->m_pProduct->m_strName, "CD Pellucor");

    ui->boxes.clear();
    Run(kScriptWizard, [](QDialog& d) {
        // The wizard's defaults: 126 and 229 checked, 228 holding "2", and OK labelled "Create".
        EXPECT_TRUE(Control<QRadioButton>(d, 126)->isChecked());
        EXPECT_TRUE(Control<QRadioButton>(d, 229)->isChecked());
        EXPECT_EQ(Control<QLineEdit>(d, 228)->text(), "2");
        EXPECT_EQ(Control<QPushButton>(d, 1)->text(), "Create");
        // Thirty characters typed, 25 kept.
        Type(d, 224, QString(30, 'S'));
        EXPECT_EQ(Control<QLineEdit>(d, 224)->text().size(), 25) << "typing stops at 25";
        // "0" and "17" fall outside 1–16 and "many" is no integer; each leaves the dialog open and
        // adds one box, three boxes in all.
        for (const char* players : {"0", "17", "many"}) {
            Type(d, 228, players);
            Click(d, 1);
            EXPECT_TRUE(d.isVisible()) << players;
        }
        Type(d, 228, "16");
        Click(d, 1);
    });
    EXPECT_EQ(ui->boxes,
              (std::vector<std::string>{"Velmora: Please enter an integer between 1 and 16.",
                                        "Velmora: Please enter an integer between 1 and 16.",
                                        "Velmora: Please enter an integer."}));
    CVLDoc* wizard = app.ActiveScript();
    ASSERT_NE(wizard, nullptr);
    EXPECT_EQ(wizard->m_pProduct->m_strName, "Harnel16");
    // The description is built from the show name in double quotes.
    EXPECT_EQ(wizard->m_strDescription,
              "\"" + std::string(25, 'S') + "\", created by Script Wizard");
    EXPECT_EQ(app.NewDocumentMode(), AppServices::kNewAskProduct) << "the mode goes back";

    // Its sequence list shows every name, trigger and description whole.
    QCoreApplication::processEvents();
    VLCELCtrl* grid = nullptr;
    // The grid is taken from the script's view whose class name is CSeqListView.
    for (platform::View* view : wizard->Views())
        if (std::string_view(view->ViewClassName()) == "CSeqListView")
            grid = dynamic_cast<CVLView&>(*view).Grid();
    ASSERT_NE(grid, nullptr);
    // For columns 2 to 4, FitColumnWidths sets the width each needs, and the opened width must be
    // at least that. For example, an opened width of 200 against a fitted 180 passes; 150 would
    // cut the text.
    for (int c = 2; c < 5; ++c) {
        const int opened = grid->GetColumnWidth(c);
        grid->FitColumnWidths(c, c, 0, 0);
        EXPECT_GE(opened, grid->GetColumnWidth(c)) << "column " << c;
    }
}

// Without a Harnel16 the first product is chosen; with no product OK is Cancel.
TEST_F(ConfigDialogs, FileNewWithoutHarnel16OrAnyProduct) {
    Start();
    const struct {
        std::vector<std::string> products;
        const char* chosen;
        bool ok;
    } cases[] = {{{"Zeta", "alpha", "Mid"}, "alpha", true}, {{}, "", false}};
    for (const auto& c : cases) {
        CNewScriptDlg request;
        request.products = c.products;
        guitest::WhenModal([](QDialog& d) { Click(d, 1); });
        // Run without a parent; the result is what OK returned.
        EXPECT_EQ(config::RunNewScriptDialog(request, nullptr), c.ok);
        EXPECT_EQ(request.product, c.chosen);
    }
}

// Chooses an entry as the user does: the combo box tells its activation.
void Choose(QDialog& dialog, int id, int index) {
    auto* combo = Control<QComboBox>(dialog, id);
    ASSERT_NE(combo, nullptr) << id;
    combo->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which Qt sends only on a user's choice, so it
    // is emitted here so the dialog's handlers for a user's choice run.
    emit combo->activated(index);
}

bool Enabled(QDialog& dialog, int id) {
    QWidget* control = Control<QWidget>(dialog, id);
    EXPECT_NE(control, nullptr) << id;
    // A missing control records a failure and counts as disabled, so the test goes on to the other
    // ids.
    return control && control->isEnabled();
}

// The enabling rules over SMPTE used, device, mode, end behaviour, port and time stamp.
TEST_F(ConfigDialogs, SmpteEnablingRules) {
    Start();
    ASSERT_NE(OpenScript(), nullptr);
    // Each row sets Used, the device, mode and end-behaviour indexes, the port choice and the
    // time-stamp box, and lists which of the eight controls in ids are then enabled.
    const struct {
        bool used;
        int device, mode, end;
        bool midi, timeStamp;
        // Enabled: sample clock, preroll, start, end behaviour, Use MTC, time stamp, dropout,
        // Configure Now.
        std::vector<bool> enabled;
    } cases[] = {
        {false, 0, 0, 1, false, true, {false, false, false, false, false, false, false, false}},
        {true, 0, 0, 1, false, true, {true, true, true, true, false, true, true, true}},
        {true, 0, 1, 0, false, true, {true, false, true, true, false, true, true, true}},
        {true, 1, 2, 1, false, false, {true, false, false, false, false, true, false, true}},
        {true, 2, 0, 1, true, true, {false, true, true, true, true, false, false, true}},
        {true, 2, 2, 0, true, false, {false, false, false, false, true, false, false, true}},
    };
    // In the order of the enabled lists: sample clock, preroll, start, end behaviour, Use MTC,
    // time stamp, dropout, Configure Now.
    const int ids[] = {491, 1123, 1017, 1119, 1010, 471, 339, 334};
    Run(kCfgSmpte, [&](QDialog& d) {
        EXPECT_FALSE(Enabled(d, 332)) << "the Khz label";
        for (const auto& c : cases) {
            // Used is clicked before the other choices and again after them, so the last update
            // comes from its handler with every other value already set.
            Click(d, c.used ? 338 : 337);
            Click(d, c.midi ? 472 : 473);
            Control<QCheckBox>(d, 471)->setChecked(c.timeStamp);
            Choose(d, 488, c.device);
            Choose(d, 1004, c.mode);
            Choose(d, 1119, c.end);
            Click(d, c.used ? 338 : 337);
            std::vector<bool> enabled;
            for (int id : ids)
                enabled.push_back(Enabled(d, id));
            EXPECT_EQ(enabled, c.enabled) << c.used << c.device << c.mode << c.end << c.midi;
            // The sample-clock list is empty for device 2 and holds 5 entries otherwise.
            EXPECT_EQ(Control<QComboBox>(d, 491)->count(), c.device == 2 ? 0 : 5);
            for (int always : {337, 338, 1, 2})
                EXPECT_TRUE(Enabled(d, always)) << always;
            if (!c.used) {
                // With "Not used", the device, mode and other settings, and the Enable and Disable
                // buttons, are all disabled.
                for (int id : {488, 1108, 1004, 1006, 486, 487, 472, 473, 335, 336})
                    EXPECT_FALSE(Enabled(d, id)) << id;
            }
        }
        d.reject();
    });
}

// The dialog's edge cases: the sample clock kept over Tembrel, the preroll copy, the dropout
// clamp, the time checks with the frame rate, and what OK stores and marks.
TEST_F(ConfigDialogs, SmpteEdgeCases) {
    Start();
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    const std::string stem = "Configure SMPTE: Timecode  ";
    // OK without a change neither marks the script nor raises a box.
    Run(kCfgSmpte, [](QDialog& d) { Click(d, 1); });
    EXPECT_FALSE(doc->IsModified()) << "OK without a change";
    EXPECT_TRUE(ui->boxes.empty());

    Run(kCfgSmpte, [&](QDialog& d) {
        Click(d, 338);
        Choose(d, 488, 0);
        EXPECT_EQ(Control<QComboBox>(d, 491)->itemText(2), "44.056");
        // Index 1 is chosen on device 0. Device 2 empties the list, and device 1 fills it again
        // still at index 1, showing "35.000".
        Choose(d, 491, 1);
        Choose(d, 488, 2);
        EXPECT_EQ(Control<QComboBox>(d, 491)->count(), 0);
        Choose(d, 488, 1);
        EXPECT_EQ(Control<QComboBox>(d, 491)->currentText(), "35.000") << "the index stays";

        // With both mode and end behaviour at 0, the preroll 1123 copies the start time and is
        // disabled. End behaviour 1 enables it, yet a new start time copies over what was typed
        // there.
        Choose(d, 1004, 0);
        Choose(d, 1119, 0);
        Type(d, 1017, "01:02:03.04");
        EXPECT_EQ(Control<QLineEdit>(d, 1123)->text(), "01:02:03.04");
        EXPECT_FALSE(Enabled(d, 1123));
        Choose(d, 1119, 1);
        EXPECT_TRUE(Enabled(d, 1123));
        Type(d, 1123, "00:00:10.00");
        Type(d, 1017, "00:00:20.00");
        EXPECT_EQ(Control<QLineEdit>(d, 1123)->text(), "00:00:20.00") << "copied again";

        Click(d, 473);
        Control<QCheckBox>(d, 471)->click();
        auto* dropout = Control<QComboBox>(d, 339);
        for (const auto& [typed, shown] :
             std::vector<std::pair<QString, QString>>{{"0", "2"}, {"300", "255"}, {"7", "7"}}) {
            dropout->lineEdit()->clear();
            QTest::keyClicks(dropout->lineEdit(), typed);
            EXPECT_EQ(dropout->currentText(), shown) << typed.toStdString();
        }

        Choose(d, 1108, 2); // 25 fps
        const struct {
            const char* start;
            const char* end;
            const char* refused; // null: accepted
        } times[] = {
            // The preroll, checked first, holds the start time's copy.
            {"25:00:00.00", "00:00:30.00", "Preroll"}, {"12", "00:00:30.00", "Preroll"},
            {"00:00:01.24", "00:00:30.00", nullptr},   {"00:00:01.25", "00:00:30.00", "Preroll"},
            {"00:00:01.00", "00:00:30.99", "End"},
        };
        // A refused row leaves the dialog open with one box naming the field. The first accepted
        // row closes the dialog and ends the loop, so later rows do not run.
        for (const auto& t : times) {
            ui->boxes.clear();
            Type(d, 1017, t.start);
            Type(d, 1018, t.end);
            Click(d, 1);
            if (t.refused) {
                EXPECT_TRUE(d.isVisible()) << t.start;
                EXPECT_EQ(ui->boxes, std::vector<std::string>{stem + t.refused +
                                                              " Time Invalid.  Please Re-enter..."})
                    << t.start;
            } else {
                EXPECT_FALSE(d.isVisible()) << t.start;
                break;
            }
        }
        // Only if no row was accepted is the dialog still open; a valid pair then closes it so the
        // stored values can be checked.
        if (d.isVisible()) {
            Type(d, 1017, "05.10");
            Type(d, 1018, "00:00:30.00");
            Click(d, 1);
        }
    });
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->m_nSmpteUsed, 1);
    EXPECT_EQ(doc->m_nSmpteDevice, 1);
    EXPECT_EQ(doc->m_wChaseDropoutTolerance, 7);

    // "Not used" still stores every value; a change survives save and reopen.
    Run(kCfgSmpte, [](QDialog& d) {
        // Mode 2 with "Not used": every value is stored, so the next opening shows mode 2 again.
        Choose(d, 1004, 2);
        Click(d, 337);
        Click(d, 1);
    });
    EXPECT_EQ(doc->m_nSmpteUsed, 0);
    Run(kCfgSmpte, [](QDialog& d) {
        EXPECT_EQ(Control<QComboBox>(d, 1004)->currentIndex(), 2);
        Click(d, 338);
        Click(d, 1);
    });
    const std::string path = (install.Root() / "SCRIPTS/Smpte.ksf").string();
    // Saved, closed and opened from the file; the dialog must show the same choices and dropout.
    ASSERT_TRUE(doc->OnSaveDocument(path));
    app.CloseDocument(doc);
    ASSERT_NE(app.OpenDocumentFile(path), nullptr);
    Run(kCfgSmpte, [](QDialog& d) {
        EXPECT_TRUE(Control<QRadioButton>(d, 338)->isChecked());
        EXPECT_EQ(Control<QComboBox>(d, 488)->currentIndex(), 1);
        EXPECT_EQ(Control<QComboBox>(d, 1004)->currentIndex(), 2);
        EXPECT_EQ(Control<QComboBox>(d, 1108)->currentIndex(), 2);
        EXPECT_EQ(Control<QComboBox>(d, 339)->currentText(), "7");
        d.reject();
    });
}

// Enable Now and Disable Now switch the unit at once with the dialog left open; a port that does
// not open and a silent unit are told. Its own suite: it waits on an emulated unit, and its
// reply time-outs and pauses run faster, by the tree's factor.
struct SmpteNow : ConfigDialogs {
    // Kept in an optional so a test can reset it and go back to real-time waits.
    std::optional<platform::FastWaits> fastWaits{std::in_place, testing_support::kFastWaitFactor};
};

TEST_F(SmpteNow, EnableAndDisableNowSwitchTheUnit) {
    // port null leaves COM1 without a device; frames is how many the emulator must receive.
    const struct {
        const char* port; // null: nowhere
        testing_support::ReelvoxAnswer answer;
        std::vector<std::string> boxes;
        std::size_t frames;
    } cases[] = {
        {"emulator", testing_support::ReelvoxAnswer::Ack, {}, 2},
        {"emulator",
         testing_support::ReelvoxAnswer::Silent,
         {"Velmora: The SMPTE interface did not answer the Enable SMPTE command (check your "
          "connection).",
          "Velmora: The SMPTE interface did not answer the Disable SMPTE command (check your "
          "connection)."},
         2},
        {nullptr,
         testing_support::ReelvoxAnswer::Ack,
         {"Velmora: The serial port could not be openned",
          "Velmora: The serial port could not be openned"},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port ? "emulator" : "nowhere");
        testing_support::ReproducerEmulatorOptions options;
        options.defaultAnswer = c.answer;
        testing_support::ReproducerEmulator emulator(options);
        ASSERT_TRUE(emulator.Start());
        // Each case restarts the window on a profile for its own port. ui goes first because it
        // wraps the window's services, and ExitInstance runs before the window is dropped.
        ui.reset();
        if (window)
            app.ExitInstance();
        window.reset();
        Start(c.port ? emulator.SlavePath() : std::string());
        CVLDoc* doc = OpenScript();
        ASSERT_NE(doc, nullptr);
        bool open = false;
        Run(kCfgSmpte, [&](QDialog& d) {
            Click(d, 338);
            Choose(d, 488, 0); // not sent: the switch carries no settings
            // Enable Now, then Disable Now, each of which sends one frame or raises one box.
            Click(d, 335);
            Click(d, 336);
            open = d.isVisible();
            d.reject();
        });
        EXPECT_TRUE(open);
        EXPECT_EQ(ui->boxes, c.boxes);
        // Waits up to two seconds for the expected frames; the exact count is then checked.
        EXPECT_TRUE(emulator.WaitForFrames(c.frames, std::chrono::milliseconds(2000)));
        const auto frames = emulator.Frames();
        ASSERT_EQ(frames.size(), c.frames);
        if (c.frames == 2) {
            // Compared byte for byte with the two frames the unit must receive.
            EXPECT_EQ(frames[0].bytes, (std::vector<std::uint8_t>{0xFF, 0xFE, 0x0E, 0x05}));
            EXPECT_EQ(frames[1].bytes, (std::vector<std::uint8_t>{0xFF, 0xFE, 0x0D, 0x05}));
        }
        // Both buttons act on the unit only; Cancel leaves the script unmodified.
        EXPECT_FALSE(doc->IsModified()) << "Cancel keeps the script";
        doc->SetModifiedFlag(false);
        emulator.Stop();
    }
}

// Runs `step` on the next modal dialog of that title (polling until it is up).
void WhenTitled(const QString& title, std::function<void(QDialog&)> step) {
    // Heap timer checks the active modal widget every 5 ms. Once a dialog with the title is up, it
    // stops, schedules its own deletion and runs step inside the dialog's modal loop, so step runs
    // once.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, title, step = std::move(step)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog && dialog->windowTitle() == title) {
            timer->stop();
            timer->deleteLater();
            step(*dialog);
        }
    });
    timer->start();
}

// What the download window showed while it ran.
struct DownloadSeen {
    // Distinct stages in the order shown, with no repeat of the one just before.
    std::vector<QString> stages;
    // The largest value polled from the progress bar while the download ran.
    int highestProgress = 0;
    QString log, button;
    bool retry = false;
    // -1 until WatchDownload reads the bar at its end.
    int progress = -1;
};

// Watches the window until the download completed or failed.
void WatchDownload(QDialog& d, DownloadSeen& seen) {
    QElapsedTimer clock;
    clock.start();
    auto* button = Control<QPushButton>(d, 1084);
    auto* retry = Control<QPushButton>(d, 1086);
    // Every stage the field shows, however short: polling would miss one on a loaded machine.
    auto* stageField = Control<QLineEdit>(d, 1033);
    // Empty texts and a repeat of the last stage are dropped, so stages holds each change once.
    const auto record = [&seen](const QString& stage) {
        if (!stage.isEmpty() && (seen.stages.empty() || seen.stages.back() != stage))
            seen.stages.push_back(stage);
    };
    record(stageField->text());
    // Connected for this call only, since the slot writes into seen; it is disconnected before
    // returning.
    const QMetaObject::Connection watch =
        QObject::connect(stageField, &QLineEdit::textChanged, record);
    // Polls for up to 30 s, ending once button 1084 reads "Done" or Retry 1086 is enabled,
    // whichever comes first.
    while (clock.elapsed() < 30000 && button->text() != "Done" && !retry->isEnabled()) {
        seen.highestProgress =
            std::max(seen.highestProgress, Control<QProgressBar>(d, 1088)->value());
        // qWait processes events so the download window keeps running and repainting between
        // polls.
        QTest::qWait(5);
    }
    QObject::disconnect(watch);
    seen.log = Control<QPlainTextEdit>(d, 1032)->toPlainText();
    seen.button = button->text();
    seen.retry = retry->isEnabled();
    seen.progress = Control<QProgressBar>(d, 1088)->value();
}

// Configure Now closes the dialog as OK and downloads the configuration through the download
// window: its stage and progress advance and it ends with "Done"; a silent unit fails with
// Retry, which succeeds once the unit answers; Cancel mid-download closes at once.
TEST_F(SmpteNow, ConfigureNowDownloadsThroughTheDownloadWindow) {
    testing_support::ReproducerEmulatorOptions options;
    // A 30 ms delay on each reply makes the download last long enough for stages and progress to
    // be seen.
    options.replyDelay = std::chrono::milliseconds(30);
    // The first frame goes unanswered: the first download fails, the retry succeeds.
    options.rules.push_back(
        {0xFE, std::nullopt, std::nullopt, testing_support::ReelvoxAnswer::Silent, 1});
    testing_support::ReproducerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());
    Start(emulator.SlavePath());
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);

    DownloadSeen failed, retried;
    bool closedByEnter = false;
    // Set before Run because Configure Now opens the download window from inside the SMPTE
    // dialog's command.
    WhenTitled("Download", [&](QDialog& d) {
        WatchDownload(d, failed);
        Click(d, 1086);
        WatchDownload(d, retried);
        // Enter presses the default button, "Done" by now.
        QTest::keyClick(&d, Qt::Key_Return);
        closedByEnter = !d.isVisible();
        if (d.isVisible())
            Click(d, 1084);
    });
    // 334 is Configure Now, which closes the SMPTE dialog as OK would before the download starts.
    Run(kCfgSmpte, [](QDialog& d) {
        Click(d, 338);
        Click(d, 334);
    });
    EXPECT_TRUE(doc->IsModified()) << "Configure Now stores as OK does";
    EXPECT_EQ(failed.log, "Downloading...\nDownload Timeout (Check your connection)\nWhile "
                          "downloading SMPTE Interface settings\nUnable to temporarily disable "
                          "SMPTE\n");
    EXPECT_TRUE(failed.retry);
    EXPECT_EQ(failed.progress, 0);
    EXPECT_EQ(retried.button, "Done");
    EXPECT_TRUE(closedByEnter);
    EXPECT_TRUE(retried.log.endsWith("Download Complete\n")) << retried.log.toStdString();
    // The window shows the stage at each refresh: a loaded machine may pass one unseen.
    EXPECT_GE(retried.stages.size(), 2u);
    // The bar ends at 14, and a highest value over 1 shows it advanced on the way.
    EXPECT_EQ(retried.progress, 14) << "at its end";
    EXPECT_GT(retried.highestProgress, 1);
    const auto frames = emulator.Frames();
    ASSERT_FALSE(frames.empty());
    // The last frame went to destination 0xFE, the one the first rule left unanswered.
    EXPECT_EQ(frames.back().destination, 0xFE);

    // Cancel while the download runs: the window closes at once and the port opens again. On
    // the wall clock: the download of late replies lasts well beyond the bound on the closing.
    fastWaits.reset();
    emulator.Stop();
    testing_support::ReproducerEmulatorOptions slow;
    slow.replyDelay = std::chrono::milliseconds(400);
    testing_support::ReproducerEmulator slowUnit(slow);
    ASSERT_TRUE(slowUnit.Start());
    // Port 1 now goes to the slow emulator and every other port to a path that does not exist. The
    // earlier lookup is restored at the end.
    const platform::SerialPortLookup profileLookup =
        platform::SetSerialPortLookup([path = slowUnit.SlavePath()](int n) {
            return n == 1 ? path : std::string("/nonexistent/tty");
        });
    qint64 closing = -1;
    WhenTitled("Download", [&](QDialog& d) {
        // Waits for the first frame so Cancel comes while the download is under way.
        ASSERT_TRUE(slowUnit.WaitForFrames(1, std::chrono::milliseconds(3000)));
        QElapsedTimer clock;
        clock.start();
        // 1084, the button that read "Done" after a completed download.
        Click(d, 1084);
        closing = clock.elapsed();
        EXPECT_FALSE(d.isVisible());
    });
    Run(kCfgSmpte, [](QDialog& d) { Click(d, 334); });
    EXPECT_GE(closing, 0);
    // Closing took under a second, while the replies take 400 ms each.
    EXPECT_LT(closing, 1000);
    ui->boxes.clear();
    Run(kCfgSmpte, [](QDialog& d) {
        // Enable Now raising no box shows the port could be opened again after the cancel.
        Click(d, 335);
        d.reject();
    });
    EXPECT_TRUE(ui->boxes.empty()) << "the port opened again";
    platform::SetSerialPortLookup(profileLookup);
}

// Options > Communications keeps its size whatever its device row holds, on the screen: a
// reason of two lines shows whole, a path wider than the screen is shortened in its middle. A
// pasted path of several lines is refused on Set with a word, and the port keeps its device.
TEST_F(ConfigDialogs, CommunicationsDeviceRowKeepsTheDialogInBounds) {
    // COM1 starts on a path that does not exist, so the device row shows a reason.
    Start("/nonexistent/ttyUSB7");
    const QString byId = QStringLiteral(
        "/nonexistent/usb-Future_Technology_Devices_International_FT232R_USB_UART_A50285BI-if00-"
        "port0");
    const QString longPath = QStringLiteral("/nonexistent/") + QString(300, u'a');
    const QString reason = QStringLiteral("No such file or directory");
    Run(kCommunications, [&](QDialog& dialog) {
        auto* device = dialog.findChild<QComboBox*>(QStringLiteral("serial_device"));
        auto* status = dialog.findChild<QLabel*>(QStringLiteral("serial_device_status"));
        ASSERT_NE(device, nullptr);
        ASSERT_NE(status, nullptr);
        QCoreApplication::processEvents();
        // The size after pending layout events is the reference for both paths.
        const QSize opened = dialog.size();
        const QRect screen = dialog.screen()->availableGeometry();
        // Each path is typed and then left by Tab, so the status line is updated before the size
        // and text are checked.
        for (const QString& path : {byId, longPath}) {
            device->setFocus();
            device->lineEdit()->selectAll();
            QTest::keyClicks(device->lineEdit(), path);
            QTest::keyClick(device->lineEdit(), Qt::Key_Tab);
            QCoreApplication::processEvents();
            const std::string which = path.left(40).toStdString();
            EXPECT_EQ(dialog.size(), opened) << which;
            EXPECT_LE(dialog.width(), screen.width()) << which;
            // The path's ends and the reason whole, all of it within the line's room; the tip
            // says it all.
            EXPECT_TRUE(status->text().startsWith(QStringLiteral("/nonexistent/")) &&
                        status->text().contains(path.right(5) + QStringLiteral(":")) &&
                        status->text().endsWith(reason))
                << status->text().toStdString();
            EXPECT_EQ(status->toolTip(), path + QStringLiteral(": ") + reason);
            // The status text, wrapped within the label's contents, must fit that room in height
            // and width.
            const QRect room = status->contentsRect();
            const QRect needed =
                status->fontMetrics().boundingRect(room, Qt::TextWordWrap, status->text());
            EXPECT_LE(needed.height(), room.height()) << which;
            EXPECT_LE(needed.width(), room.width()) << which;
        }

        // Pasted with line breaks: Set refuses it, naming the problem.
        QGuiApplication::clipboard()->setText(QStringLiteral("/dev/ttyUSB0\n/dev/ttyUSB1"));
        device->setFocus();
        device->lineEdit()->selectAll();
        QTest::keyClick(device->lineEdit(), Qt::Key_V, Qt::ControlModifier);
        ui->boxes.clear();
        Click(dialog, 1);
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(ui->boxes,
                  std::vector<std::string>{
                      "Velmora: The path in COM1 Device holds a line break: a device path is "
                      "one line. Type or paste a single path."});
        dialog.reject();
    });
    EXPECT_EQ(platform::SerialDevicePathForPort(1), "/nonexistent/ttyUSB7");
}

// Edit gives a name another device holds Add's question: Yes removes the other, No reopens
// the device dialog with what was typed, Cancel keeps the device as it was.
TEST(CommDialogEdit, ANameAnotherDeviceHoldsIsAsked) {
    // Made first, before any dialog object.
    testsupport::QtAppFirst qt;
    // Every port maps to "/nonexistent"; the earlier lookup is restored at the end.
    const platform::SerialPortLookup previous =
        platform::SetSerialPortLookup([](int) { return std::string("/nonexistent"); });
    const struct {
        platform::MsgResult answer;
        std::vector<std::string> names;
        int reopened;
    } cases[] = {
        {platform::MsgResult::Yes, {"Booth", "Stage"}, 0},
        {platform::MsgResult::No, {"Stage", "Booth", "Lobby"}, 1},
        {platform::MsgResult::Cancel, {"Stage", "Booth", "Lobby"}, 0},
    };
    for (const auto& c : cases) {
        testing_support::ScriptedUi ui;
        CommDialogRequest request;
        // Stage and Booth share one address and Lobby has another; device 2, Lobby, is the one
        // edited.
        for (const char* name : {"Stage", "Booth", "Lobby"}) {
            CQuenlowOb device;
            device.m_strName = name;
            device.m_strIP = std::string(name) == "Lobby" ? "10.0.0.3" : "10.0.0.1";
            request.m_devices.AddTail(device);
        }
        request.m_nMethod = 1;
        request.m_nDevice = 2;
        comm::CCfgCommDlg dialog(request, {});
        // Called directly so the dialog's lists fill without showing the dialog.
        dialog.OnInitDialog();
        int reopened = 0;
        // The edit dialog renames Lobby to Stage and presses OK; only for No is a second handler
        // waiting for the dialog to come back.
        guitest::WhenModal([&](QDialog& first) {
            Control<QLineEdit>(first, 464)->setText(QStringLiteral("Stage"));
            // Only No brings the device dialog back.
            if (c.reopened)
                guitest::WhenModal([&](QDialog& second) {
                    ++reopened;
                    EXPECT_EQ(Control<QLineEdit>(second, 464)->text(), "Stage");
                    Click(second, 2);
                });
            Click(first, 1);
        });
        // One answer for the single question each case expects; for No, the reopened dialog is
        // cancelled, so there is no second question.
        ui.QueueAnswer(c.answer);
        dialog.OnEditDevice();
        EXPECT_EQ(ui.Texts(),
                  std::vector<std::string>{"Name already exists, do you wish to overwrite?"});
        std::vector<std::string> names;
        for (int i = 0; i < int(dialog.Data().m_devices.GetCount()); ++i)
            names.push_back(dialog.Data().m_devices.GetAt(i)->m_strName);
        EXPECT_EQ(names, c.names) << int(c.answer);
        EXPECT_EQ(reopened, c.reopened);
        // Yes removes the old Stage, so the renamed Lobby, with its own address, is second in the
        // list and shown in combo 454.
        if (c.answer == platform::MsgResult::Yes) {
            EXPECT_EQ(dialog.Data().m_devices.GetAt(1)->m_strIP, "10.0.0.3");
            EXPECT_EQ(Control<QComboBox>(dialog, 454)->currentText(), "Stage");
        }
    }
    platform::SetSerialPortLookup(previous);
}

// Counts the paints of every window and the input that reaches any.
class EventCounter : public QObject {
public:
    int paints = 0;
    int inputs = 0;

protected:
    // Installed on the application, it sees every object's events; returning false lets each event
    // go on as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress)
            ++inputs;
        return false;
    }
};

// During a serial download at 9600 baud the windows paint and a repeating timer fires; keys and
// clicks start nothing, then or afterwards; a window-manager close is refused. Its own suite: it
// waits on an emulator in real time.
using TransferPaint = ConfigDialogs;

TEST_F(TransferPaint, TheWindowsPaintAndInputIsDroppedDuringADownload) {
    testing_support::EmulatorOptions options;
    // 9600 baud makes the transfer slow enough for several timer ticks and paints.
    options.baud = 9600;
    testing_support::ControllerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());
    // The download goes to COM1, the emulator, and the archive offer is turned off.
    Start(emulator.SlavePath(), "SerialPort=0\nSerialTimeout=3000\nNoArchiveOffer=TRUE\n");
    CVLDoc* doc = OpenScript();
    ASSERT_NE(doc, nullptr);
    const std::size_t documents = app.OpenDocuments().GetCount();

    bool downloading = false;
    int ticks = 0;
    int posted = 0;
    QTimer repeating;
    repeating.setInterval(20);
    // Ticks count only while downloading is set; on the third tick Ctrl+N, a click and a close are
    // posted to the window.
    QObject::connect(&repeating, &QTimer::timeout, [&] {
        if (!downloading)
            return;
        ++ticks;
        // What a user might do meanwhile: File New by its key, a click, closing the window.
        if (ticks == 3) {
            QCoreApplication::postEvent(
                window.get(), new QKeyEvent(QEvent::KeyPress, Qt::Key_N, Qt::ControlModifier));
            QCoreApplication::postEvent(window.get(),
                                        new QMouseEvent(QEvent::MouseButtonPress, QPointF(20, 10),
                                                        QPointF(20, 10), Qt::LeftButton,
                                                        Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(window.get(), new QCloseEvent);
            posted = 3;
        }
    });
    repeating.start();
    EventCounter counter;
    // The filter is installed and the flag set just before OK starts the download, so only events
    // during and after the transfer are counted.
    guitest::WhenModal([&](QDialog& dialog) {
        qApp->installEventFilter(&counter);
        downloading = true;
        Click(dialog, 1);
    });
    EXPECT_TRUE(window->RouteCommand(kCompileScript));
    downloading = false;
    // 100 ms for anything posted and kept to arrive before the filter is removed.
    QTest::qWait(100); // what was posted and not dropped would come now
    qApp->removeEventFilter(&counter);

    // The image is the first m_wImageLength bytes of the show buffer, and it must equal what the
    // emulator stored.
    const std::vector<std::uint8_t> image(doc->m_hpbShow.begin(),
                                          doc->m_hpbShow.begin() + doc->m_wImageLength);
    EXPECT_EQ(emulator.StoredImage(), image);
    EXPECT_GE(ticks, 5) << "the repeating timer fired while the image went out";
    EXPECT_GT(counter.paints, 0) << "the windows painted meanwhile";
    EXPECT_EQ(posted, 3);
    EXPECT_EQ(counter.inputs, 0) << "no input reached a window, then or afterwards";
    // The number of documents is unchanged, so Ctrl+N opened nothing; no modal window is left, and
    // the window is still shown after the posted close.
    EXPECT_EQ(app.OpenDocuments().GetCount(), documents) << "the keys started nothing";
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(window->isVisible()) << "the close was refused";
    emulator.Stop();
}

} // namespace
