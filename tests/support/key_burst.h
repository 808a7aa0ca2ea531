// Keys typed as one burst: every press and release queued through the window system's
// interface before the event loop runs, addressed to the window that has the focus when they
// are typed, as a fast typist's keys reach a program whose first key opens a window.
// A test program that includes it links Qt6::GuiPrivate.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QString>
#include <QTimer>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace testsupport {

// One key pressed and released; `time` is the window system's time of the press (0: now).
inline void QueueKey(QWindow* window, Qt::Key key, const QString& text,
                     Qt::KeyboardModifiers modifiers = Qt::NoModifier, unsigned long time = 0) {
    using Async = QWindowSystemInterface::AsynchronousDelivery;
    if (time == 0) {
        QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyPress, key, modifiers,
                                                      text);
        QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyRelease, key, modifiers,
                                                      text);
        return;
    }
    QWindowSystemInterface::handleKeyEvent<Async>(window, time, QEvent::KeyPress, key, modifiers,
                                                  text);
    QWindowSystemInterface::handleKeyEvent<Async>(window, time, QEvent::KeyRelease, key, modifiers,
                                                  text);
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
            using Async = QWindowSystemInterface::AsynchronousDelivery;
            QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyPress, Qt::Key_Shift,
                                                          Qt::NoModifier);
            QueueKey(window, static_cast<Qt::Key>(c.unicode()), QString(c), Qt::ShiftModifier);
            QWindowSystemInterface::handleKeyEvent<Async>(window, QEvent::KeyRelease, Qt::Key_Shift,
                                                          Qt::ShiftModifier);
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
