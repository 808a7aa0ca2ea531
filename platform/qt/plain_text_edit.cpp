/*
 * Lets a paste or drop reach the toolkit only when its data names a format and, with a limit set,
 * the resulting text fits the limit or grows no longer; else nothing is inserted.
 */
#include "platform/qt/plain_text_edit.h"

#include "platform/ui_services.h"

#include <QMimeData>
#include <string>

namespace platform::qt {

namespace {

// Each line break and paragraph separator counts twice: "a\nb" measures 4.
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
        // A paste that makes the text no longer passes even beyond the limit.
        if (after > pasteLimit_ && after > now) {
            platform::ShowMessage("This field holds at most " + std::to_string(pasteLimit_) +
                                      " characters: the pasted text does not fit, so nothing "
                                      "was pasted.",
                                  platform::MsgButtons::Ok, platform::MsgIcon::Exclamation);
            return;
        }
    }
    QPlainTextEdit::insertFromMimeData(source);
}

} // namespace platform::qt
