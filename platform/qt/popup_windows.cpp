#include "platform/qt/popup_windows.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace platform::qt {

namespace {
constexpr char kTied[] = "_velmora_tied_popup";
} // namespace

bool OnWayland() {
    return qGuiApp && QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void TiePopupToOwner(QWidget& popup, QWidget* owner) {
    if (!OnWayland() || popup.parentWidget())
        return;
    QWidget* window = owner ? owner->window() : QApplication::activeWindow();
    if (window == &popup)
        window = nullptr;
    // Qt's Wayland platform makes a tool-tip window with a parent an xdg popup without a grab:
    // placed relative to its parent, holding no keyboard, the keys staying with the owner.
    if (popup.windowType() != Qt::ToolTip)
        popup.setWindowFlags((popup.windowFlags() & ~Qt::WindowType_Mask) | Qt::ToolTip);
    popup.setProperty(kTied, true);
    popup.winId();
    if (QWindow* handle = popup.windowHandle())
        handle->setTransientParent(window ? window->windowHandle() : nullptr);
}

bool IsTiedPopup(const QWidget& window) {
    return window.property(kTied).toBool();
}

} // namespace platform::qt
