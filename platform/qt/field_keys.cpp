/*
 * Decides whether a widget claims a key press for itself. A copy of the press goes to the widget
 * as a ShortcutOverride event, which Qt's widgets accept for keys they treat as their own. Keys
 * that text widgets handle in their key press without accepting the override are added by checking
 * the widget's type, read-only state and selection flags.
 */
#include "platform/qt/field_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace platform::qt {

namespace {

// Keys the toolkit's text widgets handle in their key press without claiming them first: a
// multi-line field pastes on Shift+Insert, and read-only text copies and selects all.
bool TextWidgetHandles(const QWidget& receiver, const QKeyEvent& press) {
    bool editable = false;
    // A line edit keeps this true: a read-only one still copies and selects all.
    bool selectable = true;
    if (const auto* line = qobject_cast<const QLineEdit*>(&receiver)) {
        editable = !line->isReadOnly();
    } else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&receiver)) {
        editable = !plain->isReadOnly();
        selectable = plain->textInteractionFlags() &
                     (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else if (const auto* rich = qobject_cast<const QTextEdit*>(&receiver)) {
        editable = !rich->isReadOnly();
        selectable = rich->textInteractionFlags() &
                     (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    } else {
        // Any other widget: only the override's answer counts.
        return false;
    }
    if (selectable && (press.matches(QKeySequence::Copy) || press.matches(QKeySequence::SelectAll)))
        return true;
    return editable && press.matches(QKeySequence::Paste);
}

} // namespace

bool TakesKeyItself(QWidget& receiver, const QKeyEvent& press) {
    QKeyEvent question(QEvent::ShortcutOverride, press.key(), press.modifiers(),
                       press.nativeScanCode(), press.nativeVirtualKey(), press.nativeModifiers(),
                       press.text(), press.isAutoRepeat(), press.count(), press.device());
    // A new event starts accepted; ignored here, it reads accepted only if the widget, its filters
    // or its parents accept it.
    question.ignore();
    QCoreApplication::sendEvent(&receiver, &question);
    // Example: Shift+Insert in an editable plain text edit goes unclaimed by the override, yet
    // matches Paste here, so the field takes it.
    return question.isAccepted() || TextWidgetHandles(receiver, press);
}

} // namespace platform::qt
