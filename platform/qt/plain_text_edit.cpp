#include "platform/qt/plain_text_edit.h"

#include <QMimeData>

namespace platform::qt {

namespace {

qsizetype ModelLength(const QString& text) {
    return text.size() + text.count(u'\n') + text.count(QChar::ParagraphSeparator);
}

} // namespace

void PlainTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || source->formats().isEmpty())
        return;
    if (pasteLimit_ > 0 && source->hasText()) {
        const qsizetype now = ModelLength(toPlainText());
        const qsizetype after =
            now - ModelLength(textCursor().selectedText()) + ModelLength(source->text());
        if (after > pasteLimit_ && after > now)
            return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace platform::qt
