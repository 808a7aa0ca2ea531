#include "platform/qt/plain_text_edit.h"

#include <QMimeData>

namespace platform::qt {

void PlainTextEdit::insertFromMimeData(const QMimeData* source) {
    if (!source || source->formats().isEmpty())
        return;
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace platform::qt
