// The Real Time Wizard and the cue list against the controller emulator on a pseudo-terminal
// that COM1 maps to: the clock and its SMPTE messages in both framings, keys recorded and sent
// as their compiled events, the sequence made on closing, the cue list's lists, fires and live
// commands, and the failures' messages.
#include "compiler/event_compile.h"
#include "controls/toolbox/grid_list.h"
#include "platform/paths.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/serial_device.h"
#include "script/vl_doc.h"
#include "tests/support/app_fixture.h"
#include "tests/support/controller_emulator.h"
#include "tests/support/qt_test_app.h"
#include "tests/support/scripted_ui.h"
#include "tests/support/view_services_fixture.h"
#include "views/sequences/live/cue_list.h"
#include "views/sequences/live/real_time_wizard.h"
#include "views/sequences/live/show_clock.h"
#include "views/sequences/seq_list/seq_list_view.h"
#include "views/sequences/timeline/timeline_view.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {

using testing_support::ControllerEmulator;
using testing_support::EmulatedRequest;
using testing_support::ScriptedUi;
using Bytes = std::vector<std::uint8_t>;

// The requests once `count` have come (or two seconds have passed).
std::vector<EmulatedRequest> WaitFor(const ControllerEmulator& emulator, std::size_t count) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (emulator.Requests().size() < count && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return emulator.Requests();
}

namespace fs = std::filesystem;

// A folder that is the program's, the current one and the whole PATH while it exists, holding
// rtwiz.cfg with `table` when given: the wizard finds that table or none.
class TableFolder {
public:
    explicit TableFolder(const char* table = nullptr)
        : dir_(fs::temp_directory_path() / ("rtwiz_table_" + std::to_string(::getpid()))),
          before_(fs::current_path()), path_(std::getenv("PATH") ? std::getenv("PATH") : "") {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        if (table)
            std::ofstream(dir_ / "rtwiz.cfg", std::ios::binary) << table;
        platform::SetInstallDirectory(dir_.string());
        fs::current_path(dir_);
        ::setenv("PATH", dir_.string().c_str(), 1);
    }
    ~TableFolder() {
        ::setenv("PATH", path_.c_str(), 1);
        fs::current_path(before_);
        platform::SetInstallDirectory(VELMORA_DIST_DIR);
        std::error_code error;
        fs::permissions(dir_ / "rtwiz.cfg", fs::perms::owner_all, error);
        fs::remove_all(dir_, error);
    }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
    fs::path before_;
    std::string path_;
};

// Root reads any file: while this lives, the calling thread does so no longer.
class NoReadOverride {
public:
    NoReadOverride() {
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~NoReadOverride() {
        if (lowered_)
            ::syscall(SYS_capset, &header_, saved_);
    }

private:
    __user_cap_header_struct header_{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

struct LiveDialogs : ::testing::Test, testsupport::QtAppFirst {
    LiveDialogs() {
        platform::SetInstallDirectory(VELMORA_DIST_DIR); // rtwiz.cfg beside the program
        EXPECT_TRUE(emulator.Start());
        previousLookup = platform::SetSerialPortLookup(
            [this](int n) { return n == 1 ? emulator.SlavePath() : std::string("/nonexistent"); });
        app.App().m_Download.serialPort = 0; // COM1
        app.App().m_Download.serialBitMode = 1;
        doc.SetTitle("Show.ksf");
        doc.InitNewScript("Harnel16");
        doc.m_wAddress = 5;
        doc.m_poSeqList.clear();
        for (const char* name : {"intro", "Finale", "Show", "Bows"})
            doc.m_poSeqList.push_back(std::make_unique<CSeq>(name, 1));
        doc.m_poSeqList[3]->m_nSmpteStartOn = 1;
        doc.m_poSeqList[3]->m_anSmpteStart = {0, 2, 0, 0};
    }
    ~LiveDialogs() override {
        platform::SetSerialPortLookup(previousLookup);
        emulator.Stop();
    }
    // The clock under the test's hand: a wall clock it sets, no timers.
    void HandClock(ClockDialog& dialog) {
        dialog.Clock().SetTimersEnabled(false);
        dialog.Clock().SetWallClock([this] { return wallMs; });
    }
    std::vector<std::string> Texts(const QListWidget* list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->item(i)->text().toStdString());
        return texts;
    }

    ScriptedUi ui;
    testing_support::AppFixture app;
    CVLDoc doc{app.App()};
    ControllerEmulator emulator;
    platform::SerialPortLookup previousLookup;
    std::int64_t wallMs = 1'000'000'400;
};

TEST_F(LiveDialogs, ClockWaitsForTheNextSecondAndFollowsTheWallClock) {
    double shown = -1;
    ShowClock clock([&](double frames) { shown = frames; });
    clock.SetTimersEnabled(false);
    clock.SetWallClock([this] { return wallMs; });
    clock.Start(300, 30); // 00:00:10.00
    EXPECT_EQ(clock.GetState(), ShowClock::State::Waiting);
    wallMs += 500; // the same second
    clock.Poll();
    EXPECT_EQ(clock.GetState(), ShowClock::State::Waiting);
    wallMs += 200; // a new second: the origin
    clock.Poll();
    EXPECT_EQ(clock.GetState(), ShowClock::State::Running);
    clock.Tick();
    EXPECT_DOUBLE_EQ(shown, 300 + 0.055 * 30);
    // Ticks late by half a second: the next new second takes the wall clock up again.
    wallMs += 1500;
    clock.Tick();
    EXPECT_DOUBLE_EQ(shown, 300 + 30 + 0.055 * 30);
    clock.Stop();
    clock.Tick();
    EXPECT_DOUBLE_EQ(shown, 300 + 30 + 0.055 * 30);
}

TEST_F(LiveDialogs, SmpteMessagesAtStartPauseAndResetInBothFramings) {
    for (int bitMode : {1, 0}) {
        SCOPED_TRACE(bitMode);
        app.App().m_Download.serialBitMode = bitMode;
        CDRTWiz wizard(doc);
        HandClock(wizard);
        const std::size_t before = emulator.Requests().size();
        EXPECT_EQ(wizard.windowTitle(), "RTWiz for Show");
        wizard.SendSmpteCheck()->setChecked(true);
        wizard.CurrentTimeEdit()->setText("00:01:02.15");
        wizard.OnStartTimer();
        wizard.OnPauseTimer();
        wizard.StartTimeEdit()->setText("00:00:05.00");
        wizard.OnResetToStart();
        auto requests = WaitFor(emulator, before + 4);
        ASSERT_EQ(requests.size(), before + 4);
        requests.erase(requests.begin(), requests.begin() + static_cast<std::ptrdiff_t>(before));
        const Bytes expected[] = {{14}, {22, 0, 1, 2, 15}, {13}, {13}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(requests[i].message, expected[i]) << i;
            EXPECT_EQ(requests[i].unit, 0xFE);
            EXPECT_EQ(requests[i].nineBit, bitMode == 1);
        }
        EXPECT_EQ(wizard.CurrentTimeEdit()->text(), "00:00:05.00");
        EXPECT_TRUE(ui.boxes.empty());
    }
}

TEST_F(LiveDialogs, StartContinuesFromTheCurrentTimeAndRefusesANonTime) {
    CDRTWiz wizard(doc);
    HandClock(wizard);
    wizard.CurrentTimeEdit()->setText("00:00:10.00");
    wizard.OnStartTimer();
    wallMs += 1000;
    wizard.Clock().Poll();
    wizard.Clock().Tick();
    EXPECT_EQ(wizard.CurrentTimeEdit()->text(), "00:00:10.01");

    // With "Send SMPTE", a time that is no time of day sends nothing and does not start.
    wizard.OnPauseTimer();
    wizard.SendSmpteCheck()->setChecked(true);
    wizard.CurrentTimeEdit()->setText("25:00:00.00");
    wizard.OnStartTimer();
    ASSERT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(ui.boxes[0].text, ClockDialog::kInvalidTime);
    EXPECT_EQ(wizard.Clock().GetState(), ShowClock::State::Stopped);
    EXPECT_TRUE(WaitFor(emulator, 1).empty());
}

// What "Send Events" sends for a key: the event compiled alone, its bytes after the first.
Bytes CompiledBody(CVLDoc& doc, const rtwiz::KeyAssignment& key) {
    CSeq dummy("dummy", 1);
    CEvnt event;
    event.m_strEvent = key.event;
    event.m_strData1 = key.data[0];
    EXPECT_TRUE(CompileSingleEvent(doc, dummy, -1, event, -1));

    return Bytes(event.m_bsCompiled.begin() + 1, event.m_bsCompiled.end());
}

TEST_F(LiveDialogs, KeysRecordRowsSendTheirEventsAndBecomeASequence) {
    // The 8-bit framing counts its bytes: the emulator reads any event's body whole.
    app.App().m_Download.serialBitMode = 0;
    CDRTWiz wizard(doc);
    HandClock(wizard);
    wizard.show();
    EXPECT_EQ(wizard.Keys().At('Q').event, "On");
    wizard.CurrentTimeEdit()->setText("00:01:02.15");
    CYNGridList* list = wizard.List();
    list->setFocus();
    QTest::keyClick(list, Qt::Key_Q);
    QTest::keyClick(list, Qt::Key_Up);                            // no character: nothing
    QTest::keyClick(list, Qt::Key_A, Qt::ShiftModifier);          // the key of 'A' unshifted
    QTest::keyClick(list, Qt::Key_AsciiTilde, Qt::ShiftModifier); // '`': not assigned
    ASSERT_EQ(wizard.RecordedRows(), 3);
    EXPECT_EQ(list->GetItemText(0, 0), "01:02.15");
    EXPECT_EQ(list->GetItemText(0, 1), "On");
    EXPECT_EQ(list->GetItemText(0, 2), "Output5");
    EXPECT_EQ(list->GetItemText(1, 1), "Off");
    EXPECT_EQ(list->GetItemText(2, 1), "");
    EXPECT_TRUE(list->IsItemSelected(2));

    // "Send Events": each assigned key's compiled event, at the script's unit.
    const auto requests = WaitFor(emulator, 2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].message, CompiledBody(doc, wizard.Keys().At('Q')));
    EXPECT_EQ(requests[1].message, CompiledBody(doc, wizard.Keys().At('A')));
    EXPECT_EQ(requests[0].unit, 5);

    // An edit in a cell records nothing.
    ASSERT_TRUE(list->EditCell(2, 6));
    QTest::keyClicks(list->CellEditor(), "cue");
    QTest::keyClick(list->CellEditor(), Qt::Key_Return);
    EXPECT_EQ(wizard.RecordedRows(), 3);
    // A data field typed with a blank, which the file would read as two.
    ASSERT_TRUE(list->EditCell(2, 2));
    QTest::keyClicks(list->CellEditor(), "Fan 2");
    QTest::keyClick(list->CellEditor(), Qt::Key_Return);

    // Closing with OK makes the sequence, which the open list shows at once.
    testing_support::TestViewServices services;
    CSeqListView sequences(doc, services);
    doc.AddView(&sequences);
    sequences.OnInitialUpdate();
    ui.QueueAnswer(platform::MsgResult::Ok);
    wizard.reject();
    doc.RemoveView(&sequences);
    ASSERT_EQ(sequences.Cel()->GetRowCount(), 6);
    EXPECT_STREQ(sequences.Cel()->ReadCellText(2, 4), "RTWizSequence");
    ASSERT_EQ(ui.boxes.back().text, "Create RTWizSequence with events you've entered?");
    ASSERT_EQ(doc.m_poSeqList.size(), 5u);
    const CSeq& made = *doc.m_poSeqList.back();
    EXPECT_EQ(made.m_strName, "RTWizSequence");
    EXPECT_EQ(made.m_strDescription, "Generated by the Real Time Wizard");
    ASSERT_EQ(made.m_poEventList.size(), 3u);
    EXPECT_EQ(made.m_poEventList[0]->m_strTime, "01:02.15");
    EXPECT_EQ(made.m_poEventList[0]->m_strData1, "Output5");
    EXPECT_EQ(made.m_poEventList[2]->m_strComment, "cue");
    // Its texts are what the file holds.
    EXPECT_EQ(made.m_poEventList[2]->m_strData1, "Fan_2");
    EXPECT_EQ(made.m_nNeedsCompile, 1);
    EXPECT_TRUE(doc.IsModified());
}

// The controller gone in the middle of a take: each key still records its row at the clock's
// time at once, and the status line, not a box that would take the keys pressed next, tells
// once for the run of failures that nothing reaches the controller.
TEST_F(LiveDialogs, SendFailuresShowInTheStatusLineWhileRecordingGoesOn) {
    app.App().m_Download.serialBitMode = 0;
    CDRTWiz wizard(doc);
    HandClock(wizard);
    wizard.show();
    CYNGridList* list = wizard.List();
    list->setFocus();
    wizard.OnStartTimer();
    wallMs += 1000;
    wizard.Clock().Poll();
    QTest::keyClick(list, Qt::Key_Q);
    ASSERT_EQ(WaitFor(emulator, 1).size(), 1u);
    EXPECT_TRUE(wizard.SendStatus()->text().isEmpty());

    emulator.Stop();
    std::vector<QString> times;
    for (int i = 0; i < 3; ++i) {
        wallMs += 1000;
        wizard.Clock().Tick();
        times.push_back(wizard.CurrentTimeEdit()->text().right(8));
        const auto pressed = std::chrono::steady_clock::now();
        QTest::keyClick(list, Qt::Key_W);
        // No longer than a send that reaches the controller (the framing's pauses).
        EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::milliseconds(1000));
        if (i == 0) {
            // The line's failure names the device it went to.
            EXPECT_EQ(wizard.SendStatus()->text().toStdString(),
                      std::string(kHardwareErrorText) + " (" + wizard.Link().DeviceName() + ")");
            EXPECT_EQ(wizard.Link().DeviceName().rfind("COM", 0), 0u);
        }
    }
    ASSERT_EQ(wizard.RecordedRows(), 4);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->GetItemText(1 + i, 0), times[std::size_t(i)]);
        EXPECT_EQ(list->GetItemText(1 + i, 1), "On");
    }
    EXPECT_EQ(times.back(), "00:03.01");
    EXPECT_EQ(wizard.SendStatus()->text().toStdString(), std::string(kHardwareErrorText) + " (" +
                                                             wizard.Link().DeviceName() +
                                                             ") (3 events not sent)");
    EXPECT_TRUE(wizard.SendStatus()->isVisible());
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_EQ(emulator.Requests().size(), 1u);

    // "Send Events" off: nothing is sent, so nothing is left to tell.
    QCheckBox* sendEvents = wizard.SendEventsCheck();
    QTest::mouseClick(sendEvents, Qt::LeftButton, {},
                      QPoint(sendEvents->height() / 2, sendEvents->height() / 2));
    EXPECT_FALSE(wizard.SendEventsCheck()->isChecked());
    EXPECT_TRUE(wizard.SendStatus()->text().isEmpty());
    QTest::keyClick(list, Qt::Key_W);
    EXPECT_EQ(wizard.RecordedRows(), 5);
    EXPECT_TRUE(wizard.SendStatus()->text().isEmpty());
    ui.QueueAnswer(platform::MsgResult::Cancel);
    wizard.reject();
}

// Keys pressed while an event is on its way (the 8-bit framing pauses 200 ms around its
// preamble) are recorded at once at the clock's time, and their events follow in order: the
// program's paint pumps, which drop input during transfers, do not lose them.
TEST_F(LiveDialogs, KeysPressedWhileAnEventIsSentAreRecordedAndFollow) {
    app.App().m_Download.serialBitMode = 0;
    CDRTWiz wizard(doc);
    HandClock(wizard);
    wizard.show();
    CYNGridList* list = wizard.List();
    list->setFocus();
    wizard.CurrentTimeEdit()->setText("00:00:01.00");
    int pressed = 0;
    bool closed = true;
    // Keys as the window system brings them: to the window, which hands them to its focus.
    // The close box meanwhile would close the link under the send: the window stays.
    QTimer::singleShot(0, &wizard, [&] {
        wizard.CurrentTimeEdit()->setText("00:00:01.05");
        QTest::keyClick(wizard.windowHandle(), Qt::Key_W);
        QTest::keyClick(wizard.windowHandle(), Qt::Key_E);
        QCloseEvent close;
        QApplication::sendEvent(&wizard, &close);
        closed = close.isAccepted();
        ++pressed;
    });
    {
        platform::qt::QtUiServices programUi;
        platform::UiServices* previous = platform::SetUi(&programUi);
        QTest::keyClick(list, Qt::Key_Q);
        platform::SetUi(previous);
    }
    ASSERT_EQ(pressed, 1) << "the keys came while Q's event was sent";
    EXPECT_FALSE(closed);
    EXPECT_TRUE(wizard.isVisible());
    ASSERT_EQ(wizard.RecordedRows(), 3);
    EXPECT_EQ(list->GetItemText(0, 0), "00:01.00");
    for (int row : {1, 2}) {
        EXPECT_EQ(list->GetItemText(row, 0), "00:01.05");
    }
    EXPECT_EQ(list->GetItemText(1, 2), "Output6");
    EXPECT_EQ(list->GetItemText(2, 2), "Output7");
    const auto requests = WaitFor(emulator, 3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].message, CompiledBody(doc, wizard.Keys().At('Q')));
    EXPECT_EQ(requests[1].message, CompiledBody(doc, wizard.Keys().At('W')));
    EXPECT_EQ(requests[2].message, CompiledBody(doc, wizard.Keys().At('E')));
    EXPECT_TRUE(ui.boxes.empty());
    ui.QueueAnswer(platform::MsgResult::Cancel);
    wizard.reject();
}

// A key whose event does not compile is named in the status line; the next event that reaches
// the controller clears it, and a key without an event sends nothing and tells nothing.
TEST_F(LiveDialogs, AKeyWhoseEventDoesNotCompileIsNamed) {
    app.App().m_Download.serialBitMode = 0;
    TableFolder folder("Q On Output1\nB Bogus Output1 x\nN On Lamp\n");
    CDRTWiz wizard(doc);
    wizard.show();
    CYNGridList* list = wizard.List();
    list->setFocus();
    // Each failing key is named with the first error its event compiled with.
    const struct {
        Qt::Key key;
        const char* text;
    } failures[] = {
        {Qt::Key_B, "Could not download this event.  It compiled with errors!  (Key B: Bogus "
                    "Output1 x)\n[Bogus] is not supported by the Harnel16 as an internal event"},
        {Qt::Key_N, "Could not download this event.  It compiled with errors!  (Key N: On Lamp)\n"
                    "Event [On:Output] - A valid Output was not found as parameter 1: \"Lamp\""},
    };
    for (const auto& failure : failures) {
        QTest::keyClick(list, failure.key);
        EXPECT_EQ(wizard.SendStatus()->text(), failure.text);
    }
    QTest::keyClick(list, Qt::Key_Z);
    EXPECT_FALSE(wizard.SendStatus()->text().isEmpty());
    QTest::keyClick(list, Qt::Key_Q);
    ASSERT_EQ(WaitFor(emulator, 1).size(), 1u);
    EXPECT_TRUE(wizard.SendStatus()->text().isEmpty());
    QTest::keyClick(list, Qt::Key_Z);
    EXPECT_TRUE(wizard.SendStatus()->text().isEmpty());
    EXPECT_EQ(wizard.RecordedRows(), 5);
    EXPECT_TRUE(ui.boxes.empty()) << ui.boxes.front().text;
    EXPECT_EQ(WaitFor(emulator, 2).size(), 1u);
    ui.QueueAnswer(platform::MsgResult::Cancel);
    wizard.reject();
}

// rtwiz.cfg there but no table to read: the message names the file and says why, in the wizard
// and in its key list; a pipe is refused without waiting for a writer.
TEST_F(LiveDialogs, KeyTableThatCannotBeReadIsNamedWithItsReason) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> make;
        std::string reason;
    };
    const std::uintmax_t tooBig = 17u * 1024 * 1024;
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "Is a directory"},
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "Not a regular file"},
        {"too large",
         [&](const fs::path& p) {
             std::ofstream(p) << "Q On Output1\n";
             fs::resize_file(p, tooBig);
         },
         "File too large (" + std::to_string(tooBig) +
             " bytes; a key table is read up to 16777216 bytes)"},
        {"unreadable",
         [](const fs::path& p) {
             std::ofstream(p) << "Q On Output1\n";
             fs::permissions(p, fs::perms::none);
         },
         "Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TableFolder folder;
        const fs::path file = folder.Dir() / "rtwiz.cfg";
        c.make(file);
        NoReadOverride asUser;
        ui.Clear();
        const std::string expected =
            std::string(kNoKeyTable) + "\n" + file.string() + ": " + c.reason;
        CDRTWiz wizard(doc);
        ASSERT_EQ(ui.boxes.size(), 1u);
        EXPECT_EQ(ui.boxes[0].text, expected);
        EXPECT_TRUE(wizard.Keys().At('Q').event.empty());
        DCRTWizKeyAssign keys(&wizard);
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_EQ(ui.boxes[1].text, expected);
    }
}

// Every text of a row shows whole: each cell at least as wide as its text, and the list wide
// enough for all of them or, where the screen is too narrow for that, scrolling to them.
void ExpectRowWhole(const CYNGridList& list, int row) {
    const QFontMetrics fm(list.font());
    int right = 0;
    for (int c = 0; c < list.GetColumnCount(); ++c) {
        const QString text = list.GetItemText(row, c);
        EXPECT_GE(list.columnWidth(c), fm.horizontalAdvance(text) + 4)
            << c << " " << text.toStdString();
        right += list.columnWidth(c);
    }
    const QScreen* screen = list.screen();
    if (screen && right < screen->availableGeometry().width() * 3 / 4)
        EXPECT_LE(right, list.viewport()->width());
    else
        EXPECT_LE(right, list.viewport()->width() + list.horizontalScrollBar()->maximum());
}

TEST_F(LiveDialogs, RecordedRowsShowTheirCommentsWhole) {
    for (int pixels : {12, 18}) {
        SCOPED_TRACE(pixels);
        QFont font = QApplication::font();
        font.setPixelSize(pixels);
        const QFont before = QApplication::font();
        QApplication::setFont(font);
        {
            CDRTWiz wizard(doc);
            wizard.show();
            CYNGridList* list = wizard.List();
            list->setFocus();
            wizard.SendEventsCheck()->setChecked(false);
            // The longest comment and data of the shipped table.
            for (Qt::Key key : {Qt::Key_B, Qt::Key_O, Qt::Key_Z})
                QTest::keyClick(list, key);
            ASSERT_EQ(list->GetItemText(0, 6), "Pulse output 13 for one second");
            for (int row = 0; row < 3; ++row)
                ExpectRowWhole(*list, row);
            ui.QueueAnswer(platform::MsgResult::Cancel);
            wizard.reject();
        }
        QApplication::setFont(before);
    }
}

// The key list, opened by a click on View CFG, runs `inside` and is then closed if `inside`
// left it open.
void WithKeyList(CDRTWiz& wizard, const std::function<void(DCRTWizKeyAssign&)>& inside) {
    bool ran = false;
    QTimer::singleShot(0, &wizard, [&] {
        auto* keys = wizard.findChild<DCRTWizKeyAssign*>();
        ASSERT_NE(keys, nullptr);
        ASSERT_TRUE(keys->isVisible());
        ran = true;
        inside(*keys);
        if (keys->isVisible())
            keys->reject();
    });
    QTest::mouseClick(wizard.findChild<QPushButton*>(QStringLiteral("ctl_451")), Qt::LeftButton);
    EXPECT_TRUE(ran);
    EXPECT_EQ(wizard.findChild<DCRTWizKeyAssign*>(), nullptr) << "the key list ended";
}

QPoint HeadingCentre(const CYNGridList& list, int column) {
    return {list.header()->sectionViewportPosition(column) + list.columnWidth(column) / 2,
            list.header()->height() / 2};
}

// The key list through the mouse and the keyboard: a row for each character 33 to 128 with its
// plain assignment, whole; heading clicks sort up and down keeping rows whole; a cell edit ends
// on Enter without closing the list and is not kept; keys typed there record nothing; Escape
// and Close end it.
TEST_F(LiveDialogs, KeyListShowsSortsAndKeepsNothing) {
    CDRTWiz wizard(doc);
    wizard.show();
    WithKeyList(wizard, [&](DCRTWizKeyAssign& keys) {
        EXPECT_EQ(keys.windowTitle(), "Real Time Wizard Key Assignments");
        CYNGridList* list = keys.List();
        ASSERT_EQ(list->GetItemCount(), 96);
        EXPECT_EQ(list->GetItemText(0, 0), "!");
        EXPECT_EQ(list->GetItemText(95, 0), QString::fromUtf8("\u20AC"))
            << "128 as the code page has it";
        const int q = 'Q' - 33;
        const QStringList qRow = {"Q", "On", "Output5", "", "", "", "Output 5 on"};
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(list->GetItemText(q, c), qRow[c]);
        EXPECT_EQ(list->GetItemText('q' - 33, 1), "") << "a small letter is not the key's";
        for (int row = 0; row < list->GetItemCount(); ++row)
            ExpectRowWhole(*list, row);

        // Sorting by Event, up then down; each row keeps its key's texts.
        QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, HeadingCentre(*list, 1));
        EXPECT_EQ(list->GetSortColumn(), 1);
        for (int row = 1; row < 96; ++row)
            EXPECT_LE(list->GetItemText(row - 1, 1)
                          .compare(list->GetItemText(row, 1), Qt::CaseInsensitive),
                      0)
                << row;
        QTest::mouseClick(list->header()->viewport(), Qt::LeftButton, {}, HeadingCentre(*list, 1));
        EXPECT_FALSE(list->IsAscending());
        EXPECT_EQ(list->GetItemText(0, 1), "Toggle");
        int qNow = -1;
        for (int row = 0; row < 96; ++row)
            if (list->GetItemText(row, 0) == "Q")
                qNow = row;
        ASSERT_GE(qNow, 0);
        for (int c = 0; c < 7; ++c)
            EXPECT_EQ(list->GetItemText(qNow, c), qRow[c]);

        // A double click edits a cell; Enter stores it in the list and leaves the list open.
        list->scrollToItem(list->topLevelItem(qNow));
        const QRect cell = list->visualRect(list->model()->index(qNow, 6));
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_NE(list->CellEditor(), nullptr);
        QTest::keyClicks(list->CellEditor(), "edited");
        QTest::keyClick(list->CellEditor(), Qt::Key_Return);
        EXPECT_TRUE(keys.isVisible());
        EXPECT_EQ(list->GetItemText(qNow, 6), "edited");

        // Keys typed on the key list are no recorded keys.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_W);
        EXPECT_EQ(list->GetItemCount(), 96);
        QTest::keyClick(list, Qt::Key_Escape);
        EXPECT_FALSE(keys.isVisible());
    });
    EXPECT_EQ(wizard.RecordedRows(), 0);
    EXPECT_EQ(wizard.focusWidget(), wizard.List());
    EXPECT_TRUE(wizard.isVisible());

    // Opened again: the table's texts, nothing of the edit; Close ends it.
    WithKeyList(wizard, [&](DCRTWizKeyAssign& keys) {
        EXPECT_EQ(keys.List()->GetItemText('Q' - 33, 6), "Output 5 on");
        EXPECT_EQ(keys.List()->GetSortColumn(), -1);
        QTest::mouseClick(keys.findChild<QPushButton*>(QStringLiteral("ctl_2")), Qt::LeftButton);
        EXPECT_FALSE(keys.isVisible());
    });
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_TRUE(ui.boxes.empty());
}

TEST_F(LiveDialogs, ClearAllAndClosingWithoutRows) {
    CDRTWiz wizard(doc);
    wizard.OnListKeyDown('1', '1');
    ui.QueueAnswer(platform::MsgResult::Cancel);
    wizard.OnClearAll();
    EXPECT_EQ(wizard.RecordedRows(), 1);
    ui.QueueAnswer(platform::MsgResult::Ok);
    wizard.OnClearAll();
    EXPECT_EQ(ui.boxes.back().text, "Clear all events you've entered?");
    EXPECT_EQ(wizard.RecordedRows(), 0);
    const std::size_t boxes = ui.boxes.size();
    wizard.reject();
    EXPECT_EQ(ui.boxes.size(), boxes) << "nothing recorded: nothing asked";
    EXPECT_EQ(doc.m_poSeqList.size(), 4u);
}

TEST_F(LiveDialogs, MissingTableAndAPortThatCannotOpen) {
    const TableFolder folder;            // without a table
    app.App().m_Download.serialPort = 2; // COM3 goes nowhere
    {
        CDRTWiz wizard(doc);
        ASSERT_EQ(ui.boxes.size(), 2u);
        EXPECT_EQ(ui.boxes[0].text, kNoKeyTable);
        EXPECT_EQ(ui.boxes[1].text.rfind("Opening serial port:", 0), 0u) << ui.boxes[1].text;
        // Still usable: keys record empty rows, and the SMPTE messages report the line and
        // name its device.
        EXPECT_EQ(wizard.Link().DeviceName().rfind("COM3: ", 0), 0u);
        wizard.OnListKeyDown('Q', 'Q');
        EXPECT_EQ(wizard.RecordedRows(), 1);
        wizard.SendSmpteCheck()->setChecked(true);
        wizard.Clock().SetTimersEnabled(false);
        wizard.OnStartTimer();
        EXPECT_EQ(ui.boxes.back().text,
                  "Serial Message 'Set SMPTE Time': Hardware error transmitting message.  "
                  "Aborting... (" +
                      wizard.Link().DeviceName() + ")");
        EXPECT_EQ(wizard.Clock().GetState(), ShowClock::State::Waiting) << "the clock starts";
        wizard.OnPauseTimer();
        EXPECT_EQ(ui.boxes.back().text,
                  "Serial Message 'Disable SMPTE': Hardware error transmitting message.  "
                  "Aborting... (" +
                      wizard.Link().DeviceName() + ")");
        ui.QueueAnswer(platform::MsgResult::Cancel);
        wizard.reject();
    }
}

TEST_F(LiveDialogs, EmulatorHangingUpBringsTheHardwareErrors) {
    CDRTWiz wizard(doc);
    HandClock(wizard);
    emulator.Stop();
    wizard.SendSmpteCheck()->setChecked(true);
    wizard.OnStartTimer();
    ASSERT_GE(ui.boxes.size(), 2u);
    EXPECT_NE(ui.boxes[0].text.find("Hardware error"), std::string::npos);
    EXPECT_EQ(ui.boxes[1].text,
              "Serial Message 'Set SMPTE Time': Hardware error transmitting message.  "
              "Aborting... (" +
                  wizard.Link().DeviceName() + ")");
}

TEST_F(LiveDialogs, CueListListsMovesAndOneSelection) {
    CDCueList cues(doc);
    EXPECT_EQ(cues.windowTitle(), "CueList for Show");
    EXPECT_EQ(Texts(cues.SequencesList()), (std::vector<std::string>{"Finale", "intro", "Show"}));
    EXPECT_EQ(Texts(cues.TriggersList()), (std::vector<std::string>{"00:02:00.00 Bows"}));
    EXPECT_TRUE(cues.SequencesList()->item(0)->isSelected());

    cues.OnToDeck(); // Finale
    cues.OnToDeck(); // intro
    EXPECT_EQ(Texts(cues.DeckList()), (std::vector<std::string>{"Finale", "intro"}));
    EXPECT_TRUE(cues.SequencesList()->item(0)->isSelected());
    cues.OnToDeck(); // Show: the last one; the deck's first cue is selected
    EXPECT_EQ(cues.SequencesList()->count(), 0);
    EXPECT_TRUE(cues.DeckList()->item(0)->isSelected());

    // A list taking the focus clears the others' selection.
    cues.show();
    cues.TriggersList()->item(0)->setSelected(true);
    cues.TriggersList()->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(cues.DeckList()->selectedItems().isEmpty());

    // Back from the deck: sorted into Sequences.
    cues.DeckList()->setFocus();
    cues.DeckList()->setCurrentRow(1);
    cues.DeckList()->item(1)->setSelected(true);
    cues.OnFromDeck();
    EXPECT_EQ(Texts(cues.SequencesList()), (std::vector<std::string>{"intro"}));

    // Closing through the close box with cues on deck asks; Cancel keeps the dialog.
    ui.QueueAnswer(platform::MsgResult::Cancel);
    QCloseEvent close;
    QApplication::sendEvent(&cues, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_EQ(ui.boxes.back().text,
              "There are still Cues On-Deck! These will be returned to the regular sequence "
              "list if you exit now.");
    EXPECT_FALSE(doc.IsModified()) << "moves change nothing in the script";
}

// The deck is reordered by dragging a cue with the mouse: it goes where it is let go, before
// or after the row under the pointer by the half it is over, and stays selected there.
TEST_F(LiveDialogs, DraggingACueReordersTheDeck) {
    CDCueList cues(doc);
    cues.OnToDeck(); // Finale
    cues.OnToDeck(); // intro
    cues.OnToDeck(); // Show
    cues.resize(cues.sizeHint());
    cues.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&cues));
    QListWidget* deck = cues.DeckList();
    QWidget* viewport = deck->viewport();
    ASSERT_EQ(Texts(deck), (std::vector<std::string>{"Finale", "intro", "Show"}));
    const auto drag = [&](int row, QPoint to) {
        const QPoint from = deck->visualItemRect(deck->item(row)).center();
        QTest::mousePress(viewport, Qt::LeftButton, {}, from);
        // The pointer goes there in steps, the button held, as a hand moves it.
        for (int step = 1; step <= 4; ++step) {
            const QPoint at = from + (to - from) * step / 4;
            QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(viewport->mapToGlobal(at)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    };
    const auto lowerHalf = [&](int row) {
        const QRect rect = deck->visualItemRect(deck->item(row));
        return QPoint(rect.center().x(), rect.bottom() - 1);
    };
    const auto upperHalf = [&](int row) {
        const QRect rect = deck->visualItemRect(deck->item(row));
        return QPoint(rect.center().x(), rect.top() + 1);
    };

    drag(0, lowerHalf(2)); // the first cue to the end
    EXPECT_EQ(Texts(deck), (std::vector<std::string>{"intro", "Show", "Finale"}));
    EXPECT_EQ(deck->selectedItems().size(), 1);
    EXPECT_TRUE(deck->item(2)->isSelected());
    EXPECT_EQ(cues.GetSelectedSequenceIndex(), 1) << "the row keeps its sequence (Finale)";

    drag(2, upperHalf(1)); // back up, before the second
    EXPECT_EQ(Texts(deck), (std::vector<std::string>{"intro", "Finale", "Show"}));
    EXPECT_TRUE(deck->item(1)->isSelected());

    drag(1, upperHalf(0)); // to the top
    EXPECT_EQ(Texts(deck), (std::vector<std::string>{"Finale", "intro", "Show"}));

    // Let go over its own place: nothing moves. The first cue seen is the one fired.
    drag(1, lowerHalf(1));
    EXPECT_EQ(Texts(deck), (std::vector<std::string>{"Finale", "intro", "Show"}));
    HandClock(cues);
    cues.CurrentTimeEdit()->setText("00:00:10.00");
    deck->setCurrentRow(0);
    cues.OnFireCue();
    EXPECT_EQ(doc.m_poSeqList[1]->m_nSmpteStartOn, 1); // Finale
    EXPECT_EQ(Texts(deck), (std::vector<std::string>{"intro", "Show"}));
}

TEST_F(LiveDialogs, FiringTakingBackAndLiveCommands) {
    CDCueList cues(doc);
    HandClock(cues);
    cues.OnToDeck(); // Finale, index 1 in the script
    cues.CurrentTimeEdit()->setText("00:01:30.10");
    cues.SendTriggersCheck()->setChecked(true);
    cues.DeckList()->setCurrentRow(0);
    cues.DeckList()->item(0)->setSelected(true);
    cues.OnFireCue();
    CSeq& finale = *doc.m_poSeqList[1];
    EXPECT_EQ(finale.m_nSmpteStartOn, 1);
    EXPECT_EQ(finale.m_anSmpteStart, (std::array<std::int32_t, 4>{0, 1, 30, 10}));
    EXPECT_EQ(Texts(cues.TriggersList()),
              (std::vector<std::string>{"00:01:30.10 Finale", "00:02:00.00 Bows"}));
    EXPECT_TRUE(doc.IsModified());
    auto requests = WaitFor(emulator, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message, (Bytes{24, 1}));
    EXPECT_EQ(requests[0].unit, 5);

    // Taken back: no trigger, on deck, to be compiled.
    finale.m_nNeedsCompile = 0;
    cues.TriggersList()->setCurrentRow(0);
    cues.TriggersList()->item(0)->setSelected(true);
    cues.OnUnfireCue();
    EXPECT_EQ(finale.m_nSmpteStartOn, 0);
    EXPECT_EQ(finale.m_nNeedsCompile, 1);
    EXPECT_EQ(Texts(cues.DeckList()), (std::vector<std::string>{"Finale"}));

    // Start Seq and Reset Seq over the dialog's open link.
    cues.SequencesList()->clearSelection();
    cues.TriggersList()->clearSelection();
    cues.DeckList()->setCurrentRow(0);
    cues.DeckList()->item(0)->setSelected(true);
    cues.OnStartSeq();
    cues.OnResetSeq();
    requests = WaitFor(emulator, 3);
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].message, (Bytes{24, 1}));
    EXPECT_EQ(requests[2].message, (Bytes{27, 1}));

    // Nothing selected anywhere: nothing happens. A non-time fires nothing.
    cues.DeckList()->clearSelection();
    EXPECT_EQ(cues.GetSelectedSequenceIndex(), -1);
    cues.OnStartSeq();
    cues.DeckList()->item(0)->setSelected(true);
    cues.CurrentTimeEdit()->setText("xx");
    cues.OnFireCue();
    EXPECT_EQ(ui.boxes.back().text, ClockDialog::kInvalidTime);
    EXPECT_EQ(finale.m_nSmpteStartOn, 0);
    EXPECT_EQ(WaitFor(emulator, 4).size(), 3u);
}

// F7 and a double click on the timeline run the selected events on the controller.
TEST_F(LiveDialogs, TimelineRunsItsSelectedEvents) {
    app.App().m_Download.serialBitMode = 0; // counted frames: any event body reads whole
    CSeq& show = *doc.m_poSeqList[2];
    for (const char* output : {"Output1", "Output2"}) {
        auto event = std::make_unique<CEvnt>();
        event->m_strTime = output[6] == '1' ? "00:01.00" : "00:09.00";
        event->m_strEvent = "On";
        event->m_strData1 = output;
        show.m_poEventList.push_back(std::move(event));
    }
    doc.m_posCurrentSeq = &show;
    testing_support::TestViewServices services;
    CVwTimeline timeline(doc, services);
    doc.AddView(&timeline);
    timeline.OnInitialUpdate();
    const auto centre = [&](int box) {
        const auto& r = timeline.Boxes()[std::size_t(box)].m_rcBox;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    timeline.SetZoomLevel(4);
    timeline.OnLButtonDown(centre(1), {});
    timeline.OnLButtonUp(centre(1));
    timeline.OnCommand(vl_ids::kRunNow);
    auto requests = WaitFor(emulator, 1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].message, CompiledBody(doc, {"On", {"Output2"}, ""}));
    EXPECT_EQ(requests[0].unit, 5);

    // A double click runs what its first click selected.
    timeline.OnLButtonDown(centre(0), {});
    timeline.OnLButtonUp(centre(0));
    timeline.OnLButtonDblClk(centre(0), {});
    requests = WaitFor(emulator, 2);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].message, CompiledBody(doc, {"On", {"Output1"}, ""}));
    doc.RemoveView(&timeline);
}

} // namespace
