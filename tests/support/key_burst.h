// Keys typed as one burst: every press and release queued through the window system's
// interface before the event loop runs, addressed to the window that has the focus when they
// are typed, as a fast typist's keys reach a program whose first key opens a window.
// A test program that includes it links test_support_key_burst. Qt's window-system interface
// comes with Qt's private headers: a build without them has no key type-ahead either, so its
// tests skip before they type, and a burst typed there fails the test, saying why.
#pragma once

#include "platform/qt/key_type_ahead.h"

#include <QApplication>
#include <QDialog>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <QtGlobal>
#include <cstring>
#include <gtest/gtest.h>

#ifndef VELMORA_QT_WINDOW_SYSTEM
#error "a test program that types key bursts links test_support_key_burst"
#endif
#if VELMORA_QT_WINDOW_SYSTEM
#include <qpa/qwindowsysteminterface.h>
#endif

namespace testsupport {

// Why a test of the keys the type-ahead routes skips, or null where it must go on: the routing
// is left out of this build or does not route on this Qt. Built in and on the Qt it was built
// with, it routes, and a test that finds it does not fails instead of skipping.
inline const char* WhyNoKeyRouting(const platform::qt::KeyTypeAhead& typeAhead) {
    if (typeAhead.Routing())
        return nullptr;
#if VELMORA_KEY_TYPE_AHEAD_BUILT
    if (std::strcmp(qVersion(), QT_VERSION_STR) == 0)
        return nullptr;
    return "the key type-ahead does not route keys on this Qt, another than it was built with";
#else
    return "the key type-ahead is not built in (VELMORA_KEY_TYPE_AHEAD off, another Qt than it "
           "was written for, or no Qt private headers: configure said which)";
#endif
}

#if VELMORA_QT_WINDOW_SYSTEM
using WindowSystemAsync = QWindowSystemInterface::AsynchronousDelivery;
#else
inline constexpr const char* kNoWindowSystem =
    "keys are typed through Qt's window-system interface, whose headers this build has not";
#endif

// One key event queued at the window system; `time` is its window-system time (0: now).
inline void QueueKeyEvent([[maybe_unused]] QWindow* window, [[maybe_unused]] QEvent::Type type,
                          [[maybe_unused]] Qt::Key key,
                          [[maybe_unused]] Qt::KeyboardModifiers modifiers,
                          [[maybe_unused]] const QString& text = {},
                          [[maybe_unused]] unsigned long time = 0) {
#if VELMORA_QT_WINDOW_SYSTEM
    if (time == 0)
        QWindowSystemInterface::handleKeyEvent<WindowSystemAsync>(window, type, key, modifiers,
                                                                  text);
    else
        QWindowSystemInterface::handleKeyEvent<WindowSystemAsync>(window, time, type, key,
                                                                  modifiers, text);
#else
    ADD_FAILURE() << kNoWindowSystem;
#endif
}

// The window system activating `window` (null: none).
inline void QueueActivation([[maybe_unused]] QWindow* window) {
#if VELMORA_QT_WINDOW_SYSTEM
    QWindowSystemInterface::handleWindowActivated<WindowSystemAsync>(window);
#else
    ADD_FAILURE() << kNoWindowSystem;
#endif
}

// A click of the left button at `at` in `window`: its press and its release.
inline void QueueClick([[maybe_unused]] QWindow* window, [[maybe_unused]] const QPointF& at) {
#if VELMORA_QT_WINDOW_SYSTEM
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
        QWindowSystemInterface::handleMouseEvent<WindowSystemAsync>(
            window, at, window->mapToGlobal(at),
            type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::LeftButton, type);
#else
    ADD_FAILURE() << kNoWindowSystem;
#endif
}

// One notch of the mouse wheel at `at` in `window` (`notches` below 0: towards the user, down a
// page), as the window system reports it: to the control under the pointer, given to the control
// the toolkit gives the focus to on the wheel, and on to what holds it where it takes none.
inline void QueueWheel([[maybe_unused]] QWindow* window, [[maybe_unused]] const QPointF& at,
                       [[maybe_unused]] int notches) {
#if VELMORA_QT_WINDOW_SYSTEM
    QWindowSystemInterface::handleWheelEvent(window, at, window->mapToGlobal(at), QPoint(),
                                             QPoint(0, 120 * notches));
#else
    ADD_FAILURE() << kNoWindowSystem;
#endif
}

// One key pressed and released; `time` is the window system's time of the press (0: now).
inline void QueueKey(QWindow* window, Qt::Key key, const QString& text,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier, unsigned long time = 0) {
    QueueKeyEvent(window, QEvent::KeyPress, key, modifiers, text, time);
    QueueKeyEvent(window, QEvent::KeyRelease, key, modifiers, text, time);
}

// Each character of `text` typed: letters, digits and punctuation as themselves (a capital
// with Shift), '\r' as Enter, '\t' as Tab.
inline void QueueTyped(QWindow* window, const QString& text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('\r'))
            QueueKey(window, Qt::Key_Return, QStringLiteral("\r"));
        else if (c == QLatin1Char('\t'))
            QueueKey(window, Qt::Key_Tab, QStringLiteral("\t"));
        else if (!c.isUpper())
            QueueKey(window, static_cast<Qt::Key>(c.toUpper().unicode()), QString(c));
        else {
            // As a keyboard types a capital: Shift goes down first and up last.
            QueueKeyEvent(window, QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
            QueueKey(window, static_cast<Qt::Key>(c.unicode()), QString(c), Qt::ShiftModifier);
            QueueKeyEvent(window, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        }
    }
}

// Handles the queued keys. A modal dialog still open after `patienceMs` (the key meant to close
// it went elsewhere) is rejected, so that a test fails instead of waiting for ever.
inline void RunQueuedKeys(int patienceMs = 2000) {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            modal->reject();
    });
    guard.start(patienceMs);
    QApplication::processEvents();
    QApplication::processEvents(); // what the keys posted
}

} // namespace testsupport
