#include "platform/qt/clipboard_offer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace platform::qt {

ClipboardOffer& ClipboardOffer::Of(QClipboard& clipboard) {
    if (auto* offer = clipboard.findChild<ClipboardOffer*>(QString(), Qt::FindDirectChildrenOnly))
        return *offer;
    return *new ClipboardOffer(clipboard); // the clipboard owns it
}

ClipboardOffer::ClipboardOffer(QClipboard& clipboard) : QObject(&clipboard), clipboard_(clipboard) {
    // Another program taking the clipboard, its owner going away, or this program's own copy.
    connect(&clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard)
            formats_.reset();
    });
}

const QStringList& ClipboardOffer::Formats() {
    if (!formats_) {
        ++asks_;
        const QMimeData* data = clipboard_.mimeData(QClipboard::Clipboard);
        formats_ = data ? data->formats() : QStringList();
    }
    return *formats_;
}

bool ClipboardOffer::Offers(const QString& format) {
    return Formats().contains(format);
}

bool ClipboardOffer::OffersText() {
    // As QMimeData::hasText: plain text or a list of addresses.
    const QStringList& formats = Formats();
    return formats.contains(QStringLiteral("text/plain")) ||
           formats.contains(QStringLiteral("text/uri-list"));
}

bool ClipboardOffers(const QString& format) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && ClipboardOffer::Of(*clipboard).Offers(format);
}

bool ClipboardOffersText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && ClipboardOffer::Of(*clipboard).OffersText();
}

} // namespace platform::qt
