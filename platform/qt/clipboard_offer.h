// What the clipboard offers, for the states of the programs' Paste commands (menus, toolbars,
// keys) and of their text fields' Paste. Only the clipboard's owner knows what it offers, and
// asking another program through Qt waits for its answer (up to five seconds for one that never
// answers). Under X11 the program asks the owner itself, at once after each change of the
// clipboard, and goes on: until the answer comes the clipboard offers nothing, and its coming
// updates the commands' states. Elsewhere the formats are asked through Qt once, at the first look
// after the clipboard changed. Either way they are kept until it changes again. A paste reads the
// text through ClipboardText, which waits for another program once per change of the clipboard
// at most, and every paste into a text field, by any route, comes through PasteInto
// (ClipboardPasteGuard).
#pragma once

#include <QByteArray>
#include <QClipboard>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace platform::qt {

class SelectionReader;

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

    // The text of the clipboard or of the primary selection (`mode`), as a text field's paste
    // takes it; none where it holds none (the clipboard: where the kept offer holds no text).
    // Under X11 another program's text is read on a connection of the program's own, waiting
    // for its owner five seconds at most; an owner that did not answer in time is asked nothing
    // more until that selection changes, and meanwhile the clipboard offers nothing.
    std::optional<QString> Text(QClipboard::Mode mode);
    // The clipboard's data in `format` (one of the programs' own), read as Text reads: none
    // where the kept offer does not hold the format, or its owner did not give it in time.
    std::optional<QByteArray> Data(const QString& format);

private:
    class OwnersAnswer;
    explicit ClipboardOffer(QClipboard& clipboard);
    const QStringList& Formats();
    // Under X11: the formats of the program's own data, or another owner asked without waiting.
    void AskOwner();
    void Answered(QStringList formats);
    // Under X11, the reader of another program's `mode` (none for the program's own data).
    SelectionReader* ReaderFor(QClipboard::Mode mode) const;
    // Another program's `mode` in `target`, once per change at most where it does not answer;
    // `refused` where it answered with a refusal.
    bool ReadOwners(QClipboard::Mode mode, const char* target, QByteArray& data, bool& refused);

    QClipboard& clipboard_;
    std::optional<QStringList> formats_;
    std::unique_ptr<OwnersAnswer> answer_; // X11 only
    int asks_ = 0;
    // Per mode (the clipboard, the selection): its owner did not give its text in time.
    bool unanswered_[2] = {false, false};
};

// The application clipboard's offer.
bool ClipboardOffers(const QString& format);
bool ClipboardOffersText();

// The application clipboard's text and data (ClipboardOffer::Text, ClipboardOffer::Data).
std::optional<QString> ClipboardText(QClipboard::Mode mode = QClipboard::Clipboard);
std::optional<QByteArray> ClipboardData(const QString& format);

// Pastes the text of `mode` into the editable text field `field` (a line edit, a plain or rich
// text edit, an editable combo box or a spin box), as the field's own paste does (its undo
// step, its limits, its own insertion of pasted data), but reading the text by ClipboardText.
// Nothing where the field is none of these, or is read-only.
void PasteInto(QWidget& field, QClipboard::Mode mode = QClipboard::Clipboard);

// The formats Qt's paste names for the targets an X11 clipboard owner lists (the targets' atom
// names): every text target is "text/plain", Mozilla's address list "text/uri-list", the others
// (the programs' own formats among them) their own names.
QStringList FormatsOfTargets(const QList<QByteArray>& targets);

// For the program's life, every paste into an editable text field goes through PasteInto: the
// paste keys (Ctrl+V, Shift+Insert; nothing, and nothing asked, where the kept offer holds no
// text), the middle button's paste of the primary selection, and the Paste of the field's own
// menu, whose state comes from the kept offer (the toolkit's menu asks the owner as it opens).
// Made where the program starts, it also starts asking what the clipboard offers.
class ClipboardPasteGuard {
public:
    ClipboardPasteGuard();
    ~ClipboardPasteGuard();
    ClipboardPasteGuard(const ClipboardPasteGuard&) = delete;
    ClipboardPasteGuard& operator=(const ClipboardPasteGuard&) = delete;

private:
    class Routes;
    std::unique_ptr<Routes> routes_;
};

} // namespace platform::qt
