/*
 * Sets up a frame's status bar and routes the core's status output to it. CreateBar builds the bar
 * from a layout, gives it to ui_ and starts lock-key tracking. Install makes ui_ the platform's UI
 * and keeps the previous one, which the destructor restores.
 */
#include "shell/frame_status.h"

#include "controls/toolbox/status_bar.h"
#include "platform/qt/colors.h"

namespace shell {

namespace {
constexpr unsigned kProgressPaneStyle = 0x02000000;
} // namespace

// The lower bound is always 0 and showPercent is ignored; before the bar exists, progress is
// dropped.
void StatusBarUi::SetProgress(int pane, bool /*showPercent*/, int range, int pos) {
    if (bar_)
        bar_->UpdatePaneProgress(pane, 0, range, pos);
}

void StatusBarUi::SetPaneTextAndColour(int pane, const std::string& text, platform::Colour colour) {
    // The default colour becomes the system's button-text colour; any other is split into its red,
    // green and blue bytes.
    if (!bar_)
        return;
    // The core's colours are 0xRRGGBB; the bar takes COLORREF.
    const platform::qt::COLORREF ref =
        colour == platform::kPaneTextDefault
            ? platform::qt::GetSysColor(platform::qt::COLOR_BTNTEXT)
            : platform::qt::RGB(int(colour >> 16), int(colour >> 8), int(colour));
    bar_->SetPaneTextAndColour(pane, platform::qt::ToQString(text), ref);
}

void SetUpStatusBar(CYNStatusBar& bar, const StatusBarLayout& layout) {
    bar.DefinePanes(layout.paneIds);
    unsigned id = 0;
    unsigned style = 0;
    int width = 0;
    // A negative index means the layout has no such pane. Only the id and style read here are
    // reused.
    if (layout.progressPane >= 0) {
        bar.GetPaneInfo(layout.progressPane, id, style, width);
        bar.MakeProgressPane(layout.progressPane, 0, true);
        bar.ConfigurePane(layout.progressPane, id, style | kProgressPaneStyle,
                          layout.progressWidth);
    }
    if (layout.indicatorPane >= 0) {
        bar.GetPaneInfo(layout.indicatorPane, id, style, width);
        bar.ConfigurePane(layout.indicatorPane, id, style, layout.indicatorWidth);
    }
    // Tips beyond the number of panes are ignored.
    for (std::size_t pane = 0; pane < layout.tips.size() && pane < layout.paneIds.size(); ++pane)
        bar.SetPaneTip(int(pane), QString::fromLatin1(layout.tips[pane]));
    if (!layout.tips.empty())
        bar.EnablePaneTips(true);
    // Pane 0 is the message pane, and ShowMessage falls back to this idle text.
    bar.SetPaneText(0, layout.idleText);
}

void ShowLockKeyPanes(CYNStatusBar& bar, const platform::qt::LockKeyState& state) {
    const auto show = [&bar](unsigned id, bool on, const char* text) {
        // A pane the layout lacks gives a negative index and is skipped.
        if (const int pane = bar.CommandToIndex(id); pane >= 0)
            bar.SetPaneText(pane, on ? QString::fromLatin1(text) : QString());
    };
    show(kCapsPaneId, state.caps, "CAP");
    show(kNumPaneId, state.num, "NUM");
    show(kScrollPaneId, state.scroll, "SCRL");
}

// The previous UI is restored only if Install ran.
FrameStatus::~FrameStatus() {
    if (installed_)
        platform::SetUi(previousUi_);
}

CYNStatusBar& FrameStatus::CreateBar(const StatusBarLayout& layout) {
    bar_ = new CYNStatusBar(&frame_);
    idleText_ = layout.idleText;
    SetUpStatusBar(*bar_, layout);
    ui_.SetBar(bar_);
    // This comes after SetBar and the setup, so the connection below has a bar and the first
    // refresh has panes to fill.
    SetLockKeySource(platform::qt::MakeLockKeySource());
    return *bar_;
}

void FrameStatus::SetLockKeySource(std::unique_ptr<platform::qt::LockKeySource> source) {
    lockKeys_ = std::move(source);
    // The connection needs both a source and a bar. With bar_ as the context, it ends when the bar
    // is destroyed.
    if (lockKeys_ && bar_)
        QObject::connect(lockKeys_.get(), &platform::qt::LockKeySource::Changed, bar_,
                         [this] { ShowLockKeys(); });
    ShowLockKeys();
}

void FrameStatus::ShowMessage(const QString& text) {
    if (bar_)
        bar_->SetPaneText(0, text.isEmpty() ? idleText_ : text);
}

void FrameStatus::Install(std::function<void(const QString&)> sink) {
    ui_.SetStatusSink(std::move(sink));
    // The guard keeps a second Install from saving ui_ itself as the previous UI.
    if (!installed_)
        previousUi_ = platform::SetUi(&ui_);
    installed_ = true;
}

void FrameStatus::ShowLockKeys() {
    if (bar_)
        ShowLockKeyPanes(*bar_, lockKeys_ ? lockKeys_->State() : platform::qt::LockKeyState{});
}

} // namespace shell
