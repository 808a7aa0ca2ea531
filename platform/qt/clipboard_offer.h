// What the clipboard offers, for the states of the programs' Paste commands (menus, toolbars,
// keys) and of their text fields' Paste. Only the clipboard's owner knows what it offers, and
// asking another program through Qt waits for its answer (up to five seconds for one that never
// answers). Under X11 the program asks the owner itself, at once after each change of the
// clipboard, and goes on: until the answer comes the clipboard offers nothing, and its coming
// updates the commands' states. Elsewhere the formats are asked through Qt once, at the first look
// after the clipboard changed. Either way they are kept until it changes again. A paste itself
// reads the data from the clipboard, and a text field's paste key asks nothing where the kept
// offer holds no text (ClipboardPasteGuard).
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QClipboard;

namespace platform::qt {

class ClipboardOffer final : public QObject {
    Q_OBJECT
public:
    // The offer of `clipboard`, made at the first call and owned by the clipboard.
    static ClipboardOffer& Of(QClipboard& clipboard);
    ~ClipboardOffer() override;

    bool Offers(const QString& format);
    // Text, as a text field's paste takes it.
    bool OffersText();
    // How many times the clipboard was asked for its formats.
    int Asks() const { return asks_; }

private:
    class OwnersAnswer;
    explicit ClipboardOffer(QClipboard& clipboard);
    const QStringList& Formats();
    // Under X11: the formats of the program's own data, or another owner asked without waiting.
    void AskOwner();
    void Answered(QStringList formats);

    QClipboard& clipboard_;
    std::optional<QStringList> formats_;
    std::unique_ptr<OwnersAnswer> answer_; // X11 only
    int asks_ = 0;
};

// The application clipboard's offer.
bool ClipboardOffers(const QString& format);
bool ClipboardOffersText();

// The formats Qt's paste names for the targets an X11 clipboard owner lists (the targets' atom
// names): every text target is "text/plain", Mozilla's address list "text/uri-list", the others
// (the programs' own formats among them) their own names.
QStringList FormatsOfTargets(const QList<QByteArray>& targets);

// For the program's life: a paste key (Ctrl+V, Shift+Insert) to an editable text field does
// nothing, and asks the clipboard's owner nothing, where the kept offer holds no text. The
// middle button's paste of the primary selection is left to Qt. Made where the program starts,
// it also starts asking what the clipboard offers.
class ClipboardPasteGuard {
public:
    ClipboardPasteGuard();
    ~ClipboardPasteGuard();
    ClipboardPasteGuard(const ClipboardPasteGuard&) = delete;
    ClipboardPasteGuard& operator=(const ClipboardPasteGuard&) = delete;

private:
    class Keys;
    std::unique_ptr<Keys> keys_;
};

} // namespace platform::qt
