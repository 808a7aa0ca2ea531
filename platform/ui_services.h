// The user-interface services that core code calls: message boxes, modal dialog requests,
// status-bar text and progress, the wait cursor and the message pump. The Velmora program
// installs a Qt implementation; batch mode and tests install their own.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

namespace platform {

enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class MsgIcon { None, Exclamation, Information, Question, Stop };
// A text colour as 0xRRGGBB. kPaneTextDefault stands for the system's button-text colour, with
// which a status-bar pane draws its text in the ordinary way.
using Colour = std::uint32_t;
constexpr Colour kPaneTextDefault = 0xFF000000u;
constexpr Colour kPaneTextRed = 0xFF0000u;

enum class MsgResult { Ok, Cancel, Yes, No, Retry, Abort, Ignore };

struct MessageBoxRequest {
    std::string text;
    std::string caption;
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::None;
    int defaultButton = 0; // index of the default among the buttons, from 0
};

// The answer a box gives when nobody is there to choose: its default button.
MsgResult DefaultAnswer(const MessageBoxRequest& request);

// Base of every typed dialog request. A request carries the dialog's fields in and out;
// the implementation shows it and answers true for OK, false for Cancel.
class DialogRequest {
public:
    virtual ~DialogRequest() = default;
    virtual const char* DialogName() const = 0;
};

class UiServices {
public:
    virtual ~UiServices() = default;

    virtual MsgResult MessageBox(const MessageBoxRequest& request) = 0;
    virtual bool RunDialog(DialogRequest& request) = 0;
    // Whether a person answers the boxes. Where nobody does (batch mode), a question whose
    // every answer matters is not asked: the box says what was found and how to settle it.
    virtual bool CanAsk() const { return true; }

    virtual void SetStatusText(const std::string& /*text*/) {}
    // Sets a progress pane's range and position; with showPercent its text becomes the
    // percentage.
    virtual void SetProgress(int /*pane*/, bool /*showPercent*/, int /*range*/, int /*pos*/) {}
    // Sets a status-bar pane's text and text colour.
    virtual void SetPaneTextAndColour(int /*pane*/, const std::string& /*text*/,
                                      Colour /*colour*/) {}
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // Lets the user interface process pending input (long operations call it between steps).
    virtual void PumpMessages() {}
    // Lets the user interface repaint and run its timers while a transfer waits on this thread;
    // user input that comes meanwhile is dropped, never delivered later. Called from any other
    // thread it does nothing.
    virtual void PumpPaint() {}
    // As PumpPaint, for a wait on a file that another program holds: user input that comes
    // meanwhile stays queued, and is delivered after the wait in the order it came. Services
    // that cannot keep it pump as PumpPaint does.
    virtual void PumpPaintKeepingInput() { PumpPaint(); }
};

// The process-wide services. Until a program installs its own, a console implementation is in
// place that prints every box to standard error as "caption: text" and answers its default.
UiServices& Ui();
// Installs services (not owned; nullptr restores the console implementation). Answers the
// previous ones.
UiServices* SetUi(UiServices* services);

// The caption boxes carry unless a caller names another one.
const std::string& DefaultCaption();
void SetDefaultCaption(std::string caption);

// Shorthand for the common case: a box with the program's caption.
MsgResult ShowMessage(const std::string& text, MsgButtons buttons = MsgButtons::Ok,
                      MsgIcon icon = MsgIcon::None, int defaultButton = 0);

// The console implementation, also used by batch mode.
class ConsoleUi : public UiServices {
public:
    MsgResult MessageBox(const MessageBoxRequest& request) override;
    bool RunDialog(DialogRequest& request) override;
    bool CanAsk() const override { return false; }
};

// Answers every box with its default and every dialog with Cancel, and shows nothing: for
// benchmarks and fuzz targets, where boxes are expected and nobody reads them.
class SilentUi : public UiServices {
public:
    MsgResult MessageBox(const MessageBoxRequest& request) override {
        ++boxes;
        return DefaultAnswer(request);
    }
    bool RunDialog(DialogRequest& /*request*/) override { return false; }
    bool CanAsk() const override { return false; }
    int boxes = 0;
};

// Hands every call on to other services: the base of services that change a few calls of those
// installed and keep the rest.
class ForwardingUi : public UiServices {
public:
    explicit ForwardingUi(UiServices& next) : next_(next) {}
    MsgResult MessageBox(const MessageBoxRequest& request) override {
        return next_.MessageBox(request);
    }
    bool RunDialog(DialogRequest& request) override { return next_.RunDialog(request); }
    bool CanAsk() const override { return next_.CanAsk(); }
    void SetStatusText(const std::string& text) override { next_.SetStatusText(text); }
    void SetProgress(int pane, bool showPercent, int range, int pos) override {
        next_.SetProgress(pane, showPercent, range, pos);
    }
    void SetPaneTextAndColour(int pane, const std::string& text, Colour colour) override {
        next_.SetPaneTextAndColour(pane, text, colour);
    }
    void BeginWaitCursor() override { next_.BeginWaitCursor(); }
    void EndWaitCursor() override { next_.EndWaitCursor(); }
    void PumpMessages() override { next_.PumpMessages(); }
    void PumpPaint() override { next_.PumpPaint(); }
    void PumpPaintKeepingInput() override { next_.PumpPaintKeepingInput(); }

protected:
    UiServices& Next() const { return next_; }

private:
    UiServices& next_;
};

// The longest a transfer's wait on the user-interface thread goes without a paint pump.
inline constexpr std::chrono::milliseconds kPaintPumpPeriod{50};
// The least time between two paint pumps of one thread. Short of a read slice (20 ms), so a
// wait in slices pumps on every slice, and a slice plus a paint stays well inside the period.
inline constexpr std::chrono::milliseconds kPaintPumpSpacing{10};
// What a paint pump does with the user's input: a transfer drops it (PumpPaint); a wait for a
// held file keeps it for after the wait (PumpPaintKeepingInput).
enum class PumpInput { Drop, Keep };
// Pumps paint when kPaintPumpSpacing has passed since this thread's last pump: for loops whose
// single steps are short or bounded (a slice of a reply wait, a packet or a stalled write of a
// bulk stream). Never called between the bytes of one frame: a paint can outlast the gap that
// ends a frame.
void PumpPaintIfDue(PumpInput input = PumpInput::Drop);
// Waits `duration` (monotonic clock) in slices, pumping paint between them.
void PumpedSleep(std::chrono::milliseconds duration, PumpInput input = PumpInput::Drop);

// Shows the wait cursor for a scope.
class WaitCursor {
public:
    WaitCursor() { Ui().BeginWaitCursor(); }
    ~WaitCursor() { Ui().EndWaitCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace platform
