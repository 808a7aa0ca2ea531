// The Qt implementation of the user-interface services: message boxes with their text, caption,
// icon, buttons and default; dialog requests handed to the handlers the program registers; the
// wait cursor; status text; the message pump. Texts cross the Qt boundary as Windows-1252.
#pragma once

#include "platform/ui_services.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <string>

class QTimer;
class QWidget;

namespace platform::qt {

// The model's Windows-1252 bytes as the user interface shows them, and back: the one way a
// field's text becomes model bytes, which end at the text's first NUL (platform::EndAtNul).
QString ToQString(const std::string& bytes);
std::string FromQString(const QString& text);

class QtUiServices : public UiServices {
public:
    // A handler is given the window its dialog belongs to (may be null): the one a box would
    // have. A dialog owned by it stays with it, on its desktop, whatever window is active when
    // the request comes (none, when the program was held up and the user went elsewhere).
    using DialogHandler = std::function<bool(DialogRequest&, QWidget* owner)>;
    using StatusSink = std::function<void(const QString&)>;

    // Boxes and dialogs are owned by `parent` (may be null), or by what stands in front of it:
    // the open modal window, or the active window when it is one of `parent`'s own.
    explicit QtUiServices(QWidget* parent = nullptr);
    ~QtUiServices() override;
    QtUiServices(const QtUiServices&) = delete;
    QtUiServices& operator=(const QtUiServices&) = delete;

    MsgResult MessageBox(const MessageBoxRequest& request) override;
    // A request without a handler is the program's fault: a box names the missing dialog and
    // the request answers Cancel.
    bool RunDialog(DialogRequest& request) override;
    void SetStatusText(const std::string& text) override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;
    void PumpMessages() override;
    // Paint, timers and posted work go through; user input is dropped. A wait that pumps shows
    // the busy cursor until the program is back in an event loop of its own (the wait is over,
    // or a box or dialog asks the user something).
    void PumpPaint() override;
    // As PumpPaint, but user input stays in the window system's queue, in order, for the event
    // loop that runs after the wait (a wait for a held file).
    void PumpPaintKeepingInput() override;

    void SetParent(QWidget* parent) { parent_ = parent; }
    void SetDialogHandler(const std::string& dialogName, DialogHandler handler);
    bool HasDialogHandler(const std::string& dialogName) const;
    void SetStatusSink(StatusSink sink) { statusSink_ = std::move(sink); }

private:
    QWidget* Owner() const;
    void Pump(bool keepInput);

    QWidget* parent_;
    std::map<std::string, DialogHandler> handlers_;
    StatusSink statusSink_;
    bool pumpingPaint_ = false;
    // The busy cursor of a pumping wait, and the timer that takes it away once the event loop
    // runs again outside a pump.
    void EndBusy();
    bool busyShown_ = false;
    std::unique_ptr<QTimer> busyEnd_;
};

// True for every kind of user input a paint pump keeps from the windows during a transfer:
// keys, shortcuts, the mouse (in the client area or the frame), the wheel, touch, tablets,
// context menus, input methods and drops.
bool IsUserInput(int eventType);

} // namespace platform::qt
