// Whether the widget a key goes to takes it as its own. The frames match their accelerators in
// application-wide filters, before the focus widget sees the key; a text field's editing keys
// (the clipboard's, Select All, Undo, Redo, Delete, Home, End, ...) are the field's, and only
// what the field leaves is a frame's.
#pragma once

class QKeyEvent;
class QWidget;

namespace platform::qt {

// Asks `receiver` as Qt asks a focus widget before a shortcut (a ShortcutOverride event that it,
// its filters or its parents accept), and adds the standard keys a text widget handles without
// claiming them: Shift+Insert in a multi-line field, Copy and Select All in read-only text.
bool TakesKeyItself(QWidget& receiver, const QKeyEvent& press);

} // namespace platform::qt
