/*
 * Implements the clock dialog base. The constructor makes the two time edits, the three buttons
 * and the Send SMPTE check, wires each button to its handler, and binds F1 to the help text of the
 * control under the pointer or with the focus. Start parses Current Time and, when Send SMPTE is
 * checked, sends the enable and set-time messages before starting the clock. Pause stops the clock
 * and sends the disable message, and Reset pauses and then sets the clock and both edits to Start
 * Time. Subclasses call OpenLink and AddClockControls and supply FocusList; done and the
 * destructor both stop the clock and close the link.
 */
#include "views/sequences/live/clock_dialog.h"

#include "controls/dialogkit/dialog_kit.h"
#include "platform/ui_services.h"
#include "script/app_services.h"
#include "script/download_settings.h"
#include "script/time_conversions.h"
#include "script/vl_doc.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QWhatsThis>

namespace {

void Box(const std::string& text) {
    platform::Ui().MessageBox({text, platform::DefaultCaption(), platform::MsgButtons::Ok});
}

} // namespace

// Returns the text from link.Open, and OpenLink treats an empty text as success. A port outside
// 0..0xFFFF is refused before the cast to 16 bits, so it cannot wrap around to another port
// number.
std::string OpenControllerLinkText(CSerialLink& link, CVLDoc& doc) {
    const CommSettings& settings = doc.Services().Settings();
    if (settings.serialPort < 0 || settings.serialPort > 0xFFFF)
        return "Opening serial port: Only Com1 - Com8 are supported";
    return link.Open(ComPortIndex(static_cast<std::uint16_t>(settings.serialPort)),
                     FramingFromSetting(settings.serialBitMode), kControllerBaud);
}

// The clock's callback formats each frame count it is given at the document's current frame rate
// and writes it into Current Time.
ClockDialog::ClockDialog(CVLDoc& doc, ClockIds ids, QWidget* parent)
    : QDialog(parent), doc_(doc), clock_([this](double frames) {
          currentTime_->setText(
              QString::fromStdString(FramesToTimecodeText(frames, doc_.GetFrameRate())));
      }),
      startTime_(dialogs::Named(new QLineEdit(QStringLiteral("00:00:00.00"), this), ids.startTime)),
      currentTime_(
          dialogs::Named(new QLineEdit(QStringLiteral("00:00:00.00"), this), ids.currentTime)),
      startButton_(dialogs::MakeButton(QStringLiteral("Start Timer"), ids.startButton, this)),
      pauseButton_(dialogs::MakeButton(QStringLiteral("Pause Timer"), ids.pauseButton, this)),
      resetButton_(dialogs::MakeButton(QStringLiteral("Reset to Start"), ids.resetButton, this)),
      sendSmpte_(dialogs::MakeCheck(QStringLiteral("Send SMPTE"), ids.sendSmpte, this)) {
    // Start is the default button, so Enter starts the clock; Pause and Reset are not
    // auto-default, so a focused Pause or Reset does not take Enter.
    startButton_->setDefault(true);
    startButton_->setAutoDefault(true);
    pauseButton_->setAutoDefault(false);
    resetButton_->setAutoDefault(false);
    connect(startButton_, &QPushButton::clicked, this, [this] { OnStartTimer(); });
    connect(pauseButton_, &QPushButton::clicked, this, [this] { OnPauseTimer(); });
    connect(resetButton_, &QPushButton::clicked, this, [this] { OnResetToStart(); });
    connect(sendSmpte_, &QCheckBox::clicked, this, [this] { FocusList(); });
    SetHelp(startTime_, tr("The time the clock goes back to with Reset to Start."));
    SetHelp(currentTime_, tr("The clock's time; Start Timer runs on from it."));
    SetHelp(startButton_, tr("Runs the clock from the Current Time, at the next second."));
    SetHelp(pauseButton_, tr("Stops the clock where it is."));
    SetHelp(resetButton_, tr("Stops the clock and puts the Start Time back."));
    SetHelp(sendSmpte_,
            tr("Sets and enables the controller's SMPTE time at Start, disables it at Pause."));
    auto* help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    // F1 prefers the widget under the pointer when it lies inside this dialog and has help text;
    // otherwise it falls back to the focused widget, and nothing shows when neither has text.
    connect(help, &QShortcut::activated, this, [this] {
        QWidget* over = QApplication::widgetAt(QCursor::pos());
        if (!over || !isAncestorOf(over) || over->whatsThis().isEmpty())
            over = QApplication::focusWidget();
        if (over && !over->whatsThis().isEmpty())
            QWhatsThis::showText(over->mapToGlobal(over->rect().center()), over->whatsThis(), over);
    });
}

// Stops the clock so that its callback stops writing into Current Time, and closes the link; this
// runs even when the dialog is destroyed without done.
ClockDialog::~ClockDialog() {
    clock_.Stop();
    link_.Close();
}

void ClockDialog::SetHelp(QWidget* control, const QString& text) {
    control->setWhatsThis(text);
}

// Start Time and Current Time sit in rows row and row + 1 with their labels in column 0, the three
// buttons are stacked in column 2, and Send SMPTE sits under the edits in row + 2.
void ClockDialog::AddClockControls(QGridLayout& grid, int row) {
    grid.addWidget(new QLabel(tr("Start Time"), this), row, 0);
    grid.addWidget(startTime_, row, 1);
    grid.addWidget(new QLabel(tr("Current Time"), this), row + 1, 0);
    grid.addWidget(currentTime_, row + 1, 1);
    grid.addWidget(startButton_, row, 2);
    grid.addWidget(pauseButton_, row + 1, 2);
    grid.addWidget(resetButton_, row + 2, 2);
    grid.addWidget(sendSmpte_, row + 2, 1);
}

// The address is set whether or not the open succeeded, and the dialog stays usable after the
// error box.
void ClockDialog::OpenLink() {
    const std::string error = OpenControllerLinkText(link_, doc_);
    if (!error.empty())
        Box(error);
    link_.SetAddress(0xFF);
}

// Sets the unit to the SMPTE interface before every send, because the cue list switches the link's
// unit to the script's address for its sequence commands.
bool ClockDialog::SendSmpte(const std::vector<std::uint8_t>& message) {
    link_.SetUnit(kSmpteUnit);
    return link_.SendCommand(message);
}

// The wait cursor stays up for the whole handler, including the serial sends.
void ClockDialog::OnStartTimer() {
    platform::WaitCursor wait;
    const std::string current = currentTime_->text().toStdString();
    if (sendSmpte_->isChecked()) {
        std::uint16_t h = 0, m = 0, s = 0, f = 0;
        // A nonzero result from ParseTimecodeText means the text is not a valid time of day.
        if (ParseTimecodeText(current, h, m, s, f) != 0) {
            // Not a time of day: nothing is sent and the clock does not start.
            Box(kInvalidTime);
            return;
        }
        // A failed enable is reported, but the set-time message is still tried, and the clock
        // starts even if either send fails; only an invalid time stops the start.
        if (!SendSmpte({14}))
            Box(WithDevice(link_,
                           "Serial Message 'Enable SMPTE': Hardware error transmitting message."));
        // The set-time message carries hours, minutes, seconds and frames, each narrowed to one
        // byte.
        if (!SendSmpte({22, static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(m),
                        static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(f)}))
            Box(WithDevice(link_, "Serial Message 'Set SMPTE Time': Hardware error "
                                  "transmitting message.  Aborting..."));
    }
    // The clock runs on from the Current Time text, converted to frames at the document's rate,
    // which is also passed as the clock's rate.
    clock_.Start(TimeTextToFrames(current, doc_.GetFrameRate()), doc_.GetFrameRate());
    FocusList();
}

void ClockDialog::OnPauseTimer() {
    clock_.Stop();
    // The clock stops first in every case; the disable message goes out only when Send SMPTE is
    // checked, and a failure is reported without undoing the stop.
    if (sendSmpte_->isChecked() && !SendSmpte({13}))
        Box(WithDevice(
            link_,
            "Serial Message 'Disable SMPTE': Hardware error transmitting message.  Aborting..."));
    FocusList();
}

void ClockDialog::OnResetToStart() {
    // Reset goes through Pause, so with Send SMPTE checked it also sends the disable message.
    OnPauseTimer();
    const double rate = doc_.GetFrameRate();
    // Start Time is converted to frames and back, so both edits end up showing it in the same
    // timecode form the clock writes.
    const double frames = TimeTextToFrames(startTime_->text().toStdString(), rate);
    clock_.SetFrames(frames);
    const QString text = QString::fromStdString(FramesToTimecodeText(frames, rate));
    startTime_->setText(text);
    currentTime_->setText(text);
    FocusList();
}

// Stops the clock and closes the link before the dialog closes, for accept and reject alike.
void ClockDialog::done(int result) {
    clock_.Stop();
    link_.Close();
    QDialog::done(result);
}
