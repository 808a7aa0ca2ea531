/*
 * Sends message boxes and dialogs to the installed UiServices, or to a console fallback when none
 * is installed. The fallback prints each box to stderr and answers with its default button.
 * ShowMessage adds the shared caption to each request. PumpPaintIfDue and PumpedSleep keep paints
 * going at a set spacing during long waits.
 */
#include "platform/ui_services.h"

#include "platform/terminal_text.h"
#include "platform/wait_clock.h"

#include <algorithm>
#include <cstdio>
#include <thread>

namespace platform {

namespace {

ConsoleUi g_console;
// Null means the console fallback is in force; Ui() resolves it on every call.
UiServices* g_ui = nullptr;
std::string g_caption = "Velmora";

} // namespace

// The answer a box gets when nobody is asked. An out-of-range defaultButton falls back to the
// first button. YesNo with defaultButton 1 answers No; with 5 it answers Yes.
MsgResult DefaultAnswer(const MessageBoxRequest& request) {
    static const MsgResult ok[] = {MsgResult::Ok};
    static const MsgResult okCancel[] = {MsgResult::Ok, MsgResult::Cancel};
    static const MsgResult yesNo[] = {MsgResult::Yes, MsgResult::No};
    static const MsgResult yesNoCancel[] = {MsgResult::Yes, MsgResult::No, MsgResult::Cancel};
    static const MsgResult retryCancel[] = {MsgResult::Retry, MsgResult::Cancel};
    static const MsgResult abortRetryIgnore[] = {MsgResult::Abort, MsgResult::Retry,
                                                 MsgResult::Ignore};
    const MsgResult* buttons = ok;
    int count = 1;
    switch (request.buttons) {
    case MsgButtons::Ok:
        buttons = ok;
        count = 1;
        break;
    case MsgButtons::OkCancel:
        buttons = okCancel;
        count = 2;
        break;
    case MsgButtons::YesNo:
        buttons = yesNo;
        count = 2;
        break;
    case MsgButtons::YesNoCancel:
        buttons = yesNoCancel;
        count = 3;
        break;
    case MsgButtons::RetryCancel:
        buttons = retryCancel;
        count = 2;
        break;
    case MsgButtons::AbortRetryIgnore:
        buttons = abortRetryIgnore;
        count = 3;
        break;
    }
    int index =
        request.defaultButton >= 0 && request.defaultButton < count ? request.defaultButton : 0;
    return buttons[index];
}

UiServices& Ui() {
    return g_ui ? *g_ui : g_console;
}

UiServices* SetUi(UiServices* services) {
    // Answers nullptr when the console was in force, so passing the answer back to SetUi restores
    // it; installing nullptr restores the console.
    UiServices* previous = g_ui ? g_ui : &g_console;
    g_ui = services;
    return previous == &g_console ? nullptr : previous;
}

const std::string& DefaultCaption() {
    return g_caption;
}
void SetDefaultCaption(std::string caption) {
    g_caption = std::move(caption);
}

namespace {
// Per thread: each thread paces its own pumps. It starts at the epoch, so the first call on a
// thread always pumps.
thread_local std::chrono::steady_clock::time_point t_lastPaintPump{};
}

void PumpPaintIfDue(PumpInput input) {
    const auto now = std::chrono::steady_clock::now();
    if (now - t_lastPaintPump < kPaintPumpSpacing)
        return;
    t_lastPaintPump = now;
    if (input == PumpInput::Keep)
        Ui().PumpPaintKeepingInput();
    else
        Ui().PumpPaint();
}

void PumpedSleep(std::chrono::milliseconds duration, PumpInput input) {
    // The pause runs on the wait clock; the paints keep their pace on the wall clock.
    const auto end = WaitClock::now() + duration;
    for (;;) {
        // The pump comes before the end check, so even a zero duration pumps once if one is due.
        PumpPaintIfDue(input);
        const auto now = WaitClock::now();
        if (now >= end)
            return;
        // Sleeps at most half the pump period, so a pump is never overdue by more than about that.
        std::this_thread::sleep_for(
            std::min<std::chrono::nanoseconds>(WallDuration(end - now), kPaintPumpPeriod / 2));
    }
}

MsgResult ShowMessage(const std::string& text, MsgButtons buttons, MsgIcon icon,
                      int defaultButton) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = g_caption;
    request.buttons = buttons;
    request.icon = icon;
    request.defaultButton = defaultButton;
    return Ui().MessageBox(request);
}

MsgResult ConsoleUi::MessageBox(const MessageBoxRequest& request) {
    // Batch mode's boxes carry texts of files and controllers to the terminal.
    std::fprintf(stderr, "%s: %s\n", TerminalSafe(request.caption).c_str(),
                 TerminalSafe(request.text).c_str());
    return DefaultAnswer(request);
}

// The console has no dialogs to show; false means none was run.
bool ConsoleUi::RunDialog(DialogRequest& /*request*/) {
    return false;
}

} // namespace platform
