// What the clipboard offers, for the states of the programs' Paste commands (menus, toolbars,
// keys) and of their text fields' Paste. Only the clipboard's owner knows what it offers, and
// under X11 asking another program waits for its answer (up to five seconds for one that never
// answers): the formats are asked once, at the first look after the clipboard changed, and kept
// until it changes again. A paste itself reads the data from the clipboard.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QClipboard;

namespace platform::qt {

class ClipboardOffer final : public QObject {
    Q_OBJECT
public:
    // The offer of `clipboard`, made at the first call and owned by the clipboard.
    static ClipboardOffer& Of(QClipboard& clipboard);

    bool Offers(const QString& format);
    // Text, as a text field's paste takes it.
    bool OffersText();
    // How many times the clipboard was asked for its formats.
    int Asks() const { return asks_; }

private:
    explicit ClipboardOffer(QClipboard& clipboard);
    const QStringList& Formats();

    QClipboard& clipboard_;
    std::optional<QStringList> formats_;
    int asks_ = 0;
};

// The application clipboard's offer.
bool ClipboardOffers(const QString& format);
bool ClipboardOffersText();

} // namespace platform::qt
