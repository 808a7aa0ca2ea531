// The program's multi-line text field: the toolkit's, but for a paste of clipboard data that
// names no format at all, which the toolkit's own paste reads past its end (what another
// program's empty clipboard, or an empty selection, offers): such a paste inserts nothing.
// Every other paste, by key, menu, toolbar or the middle button, inserts the clipboard's text
// as the toolkit does, or nothing where it holds none (only the program's own formats).
#pragma once

#include <QPlainTextEdit>

namespace platform::qt {

class PlainTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    using QPlainTextEdit::QPlainTextEdit;

    // A paste or drop that would make the text longer than `limit` characters as the model keeps
    // them (a line break counts two) and longer than it is inserts nothing, as typing past a
    // field's limit does, and says so in a box: a long text is never laid out only to be
    // refused. 0: none.
    void SetPasteLimit(int limit) { pasteLimit_ = limit; }

protected:
    void insertFromMimeData(const QMimeData* source) override;

private:
    int pasteLimit_ = 0;
};

} // namespace platform::qt
