/*
 * Implements the scripted test interface: the constructor installs it as the platform's interface
 * services and the destructor puts back whatever was installed before, so instances nest and must
 * end in reverse order. Each message box and dialog is recorded, then answered from the front of
 * its queue. When a queue is empty, a box falls back to its default answer and a dialog to Cancel.
 * The paint times that PumpPaint records feed the gap measurement.
 */
#include "tests/support/scripted_ui.h"

#include <algorithm>

namespace testing_support {

ScriptedUi::ScriptedUi() {
    previous_ = platform::SetUi(this);
}

ScriptedUi::~ScriptedUi() {
    platform::SetUi(previous_);
}

platform::MsgResult ScriptedUi::MessageBox(const platform::MessageBoxRequest& request) {
    boxes.push_back(request);
    // This runs before the answer is taken, so a hook that queues an answer affects this very box.
    if (whileShown)
        whileShown(request);
    if (answers_.empty())
        return platform::DefaultAnswer(request);
    auto answer = answers_.front();
    answers_.pop_front();
    return answer;
}

bool ScriptedUi::RunDialog(platform::DialogRequest& request) {
    // The name is recorded even when no handler is queued, so a test can see a dialog that was
    // cancelled by default.
    dialogNames.emplace_back(request.DialogName());
    if (dialogs_.empty())
        return false;
    // The handler is moved out and popped before it runs, so a handler that opens further dialogs
    // finds the queue without itself.
    auto handler = std::move(dialogs_.front());
    dialogs_.pop_front();
    return handler(request);
}

void ScriptedUi::SetProgress(int pane, bool showPercent, int range, int pos) {
    progress.push_back({pane, range, pos, showPercent});
}

std::vector<std::string> ScriptedUi::Texts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes)
        texts.push_back(b.text);
    return texts;
}

std::chrono::milliseconds
ScriptedUi::LongestPaintGap(std::chrono::steady_clock::time_point from,
                            std::chrono::steady_clock::time_point to) const {
    // This assumes paintTimes rise in order, as PumpPaint appends them. The stretch from `from` to
    // the first pump and from the last pump to `to` both count. Example: from 0, pumps at 10 and
    // 40, to 100 gives stretches of 10, 30 and 60, so the result is 60 ms.
    auto last = from;
    std::chrono::steady_clock::duration longest{0};
    for (const auto& t : paintTimes) {
        if (t < from || t > to)
            continue;
        longest = std::max(longest, t - last);
        last = t;
    }
    longest = std::max(longest, to - last);
    return std::chrono::duration_cast<std::chrono::milliseconds>(longest);
}

// This also drops the queued answers and dialog handlers, so a test that clears between cases must
// queue its handlers again.
void ScriptedUi::Clear() {
    boxes.clear();
    dialogNames.clear();
    statusTexts.clear();
    progress.clear();
    paneTexts.clear();
    pumps = 0;
    paintPumps = 0;
    paintTimes.clear();
    answers_.clear();
    dialogs_.clear();
}

} // namespace testing_support
