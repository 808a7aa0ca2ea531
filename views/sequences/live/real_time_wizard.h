// The Real Time Wizard (dialog 409): a show recorded from key presses. Each key pressed on the
// list becomes a row at the clock's time with the event the key table (rtwiz.cfg) assigns to
// the key, and can be sent to the controller at once; a line under the list tells when events
// do not reach it. Closing turns the rows into a new sequence "RTWizSequence". The key list
// (dialog 410) shows the table.
#pragma once

#include "views/sequences/core/rtwiz_key_table.h"
#include "views/sequences/live/clock_dialog.h"

#include <QDialog>
#include <deque>
#include <filesystem>
#include <optional>

class CYNGridList;
class QCheckBox;
class QLabel;

// The key table read for a dialog: rtwiz.cfg found where it is looked for, or the message that
// the wizard cannot work without it, naming a file of that name that could not be read and why
// (the dialog goes on with no assignments).
rtwiz::KeyTable LoadWizardKeyTable();
inline constexpr const char* kNoKeyTable =
    "I can't execute the Real Time Wizard without an RTWIZ.CFG file in the Velmora directory.";

// What the status line says when the line fails to send a recorded event.
inline constexpr const char* kHardwareErrorText = "Hardware error transmitting serial message";

class DCRTWizKeyAssign : public QDialog {
public:
    explicit DCRTWizKeyAssign(QWidget* parent = nullptr);
    CYNGridList* List() const { return list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    CYNGridList* list_;
    rtwiz::KeyTable keys_;
};

class CDRTWiz : public ClockDialog {
public:
    CDRTWiz(CVLDoc& doc, QWidget* parent = nullptr);

    CYNGridList* List() const { return list_; }
    QCheckBox* SendEventsCheck() const { return sendEvents_; }
    // The line under the list that tells when recorded events do not reach the controller.
    QLabel* SendStatus() const { return sendStatus_; }
    int RecordedRows() const { return rows_; }
    const rtwiz::KeyTable& Keys() const { return keys_; }

    // The list's key notice: a key with a 7-bit character records a row.
    void OnListKeyDown(int virtualKey, int character);
    void OnClearAll();
    void OnViewCfg();
    void CreateRTWizSequence();
    // "Close", Escape and the close box: the rows may become a sequence first.
    void reject() override;

protected:
    void FocusList() override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Sends a recorded key's event and shows in the status line what kept it from the
    // controller: recording never waits for the user.
    void SendKeyEvent(int character, const rtwiz::KeyAssignment& key);
    void SendOneKeyEvent(int character, const rtwiz::KeyAssignment& key);

    struct PendingKey {
        int character;
        rtwiz::KeyAssignment key;
    };

    CYNGridList* list_;
    QCheckBox* sendEvents_;
    QLabel* sendStatus_;
    rtwiz::KeyTable keys_;
    int rows_ = 0;
    int unsent_ = 0;                 // events the line failed to send since the last one it sent
    std::deque<PendingKey> pending_; // keys pressed while an event was on its way
    bool sending_ = false;
    bool closing_ = false;
};
