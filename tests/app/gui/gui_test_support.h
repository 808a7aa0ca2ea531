// The main window's tests: the command bars' toolkit, and driving modal dialogs (a step runs
// once the dialog is up and closes it).
#pragma once

#include "controls/commandbars/aux_data.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <ostream>
#include <string>

namespace guitest {

// A profile's eight COM ports: those `ports` names go to their devices, the others nowhere.
// Clicks the close box in the title bar of a document window, as a user does.
inline void ClickCloseBox(QMdiSubWindow& frame) {
    QStyleOptionTitleBar option;
    option.initFrom(&frame);
    option.subControls = QStyle::SC_All;
    option.titleBarFlags = frame.windowFlags();
    option.titleBarState = int(frame.windowState());
    option.rect = QRect(0, 0, frame.width(),
                        frame.style()->pixelMetric(QStyle::PM_TitleBarHeight, &option, &frame));
    const QRect box = frame.style()->subControlRect(QStyle::CC_TitleBar, &option,
                                                    QStyle::SC_TitleBarCloseButton, &frame);
    // The window presses the box the pointer is over; the pointer may be there already.
    QTest::mouseMove(&frame, frame.rect().center());
    QTest::mouseMove(&frame, box.center());
    QTest::mouseClick(&frame, Qt::LeftButton, {}, box.center());
}

// For ScriptedUi::whileShown, as a real message box does: shown and activated, the box has the
// focus until it goes; then `window` has it back (a box shown over it meanwhile takes it from
// the box).
inline auto BoxTakingTheFocus(QWidget* window) {
    return [window, shown = std::make_shared<int>(0)](const auto&) {
        QWidget box;
        box.show();
        box.activateWindow();
        ++*shown;
        QApplication::processEvents(); // the box takes the focus
        QApplication::processEvents(); // what that made run while the box is up
        --*shown;
        box.close();
        if (*shown == 0)
            window->activateWindow();
        QApplication::processEvents();
    };
}

inline void WriteSerialPorts(std::ostream& out, const std::map<int, std::string>& ports = {}) {
    out << "[Serial Ports]\n";
    for (int n = 1; n <= 8; ++n)
        out << "COM" << n << "=" << (ports.count(n) ? ports.at(n) : std::string("/nonexistent/tty"))
            << "\n";
}

inline std::unique_ptr<CGVPToolkit>& ToolkitHolder() {
    static std::unique_ptr<CGVPToolkit> toolkit;
    return toolkit;
}

// The toolkit goes before the application: environments tear down in reverse order, and this
// one is added after the application's.
class ToolkitEnvironment : public ::testing::Environment {
public:
    void TearDown() override { ToolkitHolder().reset(); }
};

// Makes the command bars' toolkit once per test program; a window's fixture calls it first.
inline void EnsureToolkit() {
    if (ToolkitHolder())
        return;
    ::testing::AddGlobalTestEnvironment(new ToolkitEnvironment); // owned by the test framework
    ToolkitHolder() = std::make_unique<CGVPToolkit>();
}

// Runs `step` on the next modal dialog that opens (polling until it does), once the dialog is
// the active window: focus-dependent steps would otherwise race the window's activation on a
// loaded machine. A dialog that never becomes active gets the step after two seconds.
inline void WhenModal(std::function<void(QDialog&)> step) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, step = std::move(step)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (QApplication::activeWindow() != dialog && ++*waited < 400)
            return;
        timer->stop();
        timer->deleteLater();
        step(*dialog);
    });
    timer->start();
}

template <typename T = QWidget> T* Control(QWidget& parent, int id) {
    return parent.findChild<T*>(QStringLiteral("ctl_%1").arg(id));
}

inline void Click(QWidget& parent, int id) {
    if (auto* button = Control<QAbstractButton>(parent, id))
        button->click();
}

// The mouse pressed and let go on the mark of a check box or radio button, as a person clicks
// it (the box's clicked signal, with what a press and a release bring along).
inline void ClickMark(QWidget& parent, int id) {
    auto* button = Control<QAbstractButton>(parent, id);
    if (!button)
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    const bool radio = qobject_cast<QRadioButton*>(button) != nullptr;
    const QRect mark = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &option, button);
    QTest::mouseClick(button, Qt::LeftButton, {}, mark.center());
}

} // namespace guitest
