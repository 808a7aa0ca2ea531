// The status side of a main frame: the user-interface services that show on the frame's status
// bar (the program's services while the frame lives), the bar of the program's layout, and its
// lock-key panes kept current.
#pragma once

#include "platform/qt/lock_keys.h"
#include "platform/qt/qt_ui_services.h"
#include "platform/ui_services.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class CYNStatusBar;
class QWidget;

namespace shell {

// Progress and coloured pane texts go to the bar; messages and status texts as the services
// show them. The bar may come later than the services (`SetBar`), and nothing is shown before.
class StatusBarUi : public platform::qt::QtUiServices {
public:
    explicit StatusBarUi(QWidget* dialogParent) : QtUiServices(dialogParent) {}
    void SetBar(CYNStatusBar* bar) { bar_ = bar; }
    CYNStatusBar* StatusBar() const { return bar_; }

    void SetProgress(int pane, bool showPercent, int range, int pos) override;
    void SetPaneTextAndColour(int pane, const std::string& text, platform::Colour colour) override;

private:
    CYNStatusBar* bar_ = nullptr;
};

// The usual status bar of a main window: pane 0 the messages (the idle text when there is
// none), pane 1 progress, pane 2 an indicator of the program's, panes 3 to 5 Caps, Num and
// Scroll Lock. A bar without progress or indicator pane names it -1.
struct StatusBarLayout {
    std::vector<unsigned> paneIds{0, 59143, 0, 59137, 59138, 59139};
    int progressPane = 1;
    int indicatorPane = 2;
    int progressWidth = 135;
    int indicatorWidth = 30;
    // One per pane; none: the bar shows no tips.
    std::vector<const char*> tips{
        "Status bar",          "Progress meter",    "",
        "Caps Lock indicator", "Numlock indicator", "Scrollock indicator"};
    QString idleText = QStringLiteral("Ready");
};

inline constexpr unsigned kCapsPaneId = 59137;
inline constexpr unsigned kNumPaneId = 59138;
inline constexpr unsigned kScrollPaneId = 59139;

void SetUpStatusBar(CYNStatusBar& bar, const StatusBarLayout& layout);
// The lock panes, found by their ids, keep the widths of their texts and show them while the
// lock is on.
void ShowLockKeyPanes(CYNStatusBar& bar, const platform::qt::LockKeyState& state);

class FrameStatus {
public:
    explicit FrameStatus(QWidget& frame) : frame_(frame), ui_(&frame) {}
    ~FrameStatus();
    FrameStatus(const FrameStatus&) = delete;
    FrameStatus& operator=(const FrameStatus&) = delete;

    // Makes the bar (owned by the frame) with `layout`; its lock panes follow the keyboard.
    CYNStatusBar& CreateBar(const StatusBarLayout& layout);
    // The lock panes show this source's state from now on.
    void SetLockKeySource(std::unique_ptr<platform::qt::LockKeySource> source);
    // The message pane shows `text`; an empty one brings the layout's idle text back.
    void ShowMessage(const QString& text);
    // The services become the program's until the frame goes; their status texts go to `sink`.
    void Install(std::function<void(const QString&)> sink);

    StatusBarUi& Ui() { return ui_; }
    CYNStatusBar* StatusBar() const { return bar_; }

private:
    void ShowLockKeys();

    QWidget& frame_;
    StatusBarUi ui_;
    CYNStatusBar* bar_ = nullptr;
    QString idleText_;
    std::unique_ptr<platform::qt::LockKeySource> lockKeys_;
    platform::UiServices* previousUi_ = nullptr;
    bool installed_ = false;
};

} // namespace shell
