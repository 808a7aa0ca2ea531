#include "platform/qt/clipboard_offer.h"

#include "platform/qt/command_target.h"
#include "platform/qt/x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>
#include <xcb/xcb.h>

namespace platform::qt {

namespace {

// The atoms' names, from the X server (never from the clipboard's owner), kept.
QList<QByteArray> Names(xcb_connection_t* connection, const std::vector<xcb_atom_t>& atoms) {
    static std::unordered_map<xcb_atom_t, QByteArray> known;
    std::vector<std::pair<xcb_atom_t, xcb_get_atom_name_cookie_t>> asked;
    for (const xcb_atom_t atom : atoms)
        if (atom != XCB_ATOM_NONE && !known.contains(atom))
            asked.emplace_back(atom, xcb_get_atom_name(connection, atom));
    for (const auto& [atom, cookie] : asked) {
        xcb_get_atom_name_reply_t* reply = xcb_get_atom_name_reply(connection, cookie, nullptr);
        if (reply)
            known[atom] =
                QByteArray(xcb_get_atom_name_name(reply), xcb_get_atom_name_name_length(reply));
        std::free(reply);
    }
    QList<QByteArray> names;
    for (const xcb_atom_t atom : atoms)
        if (const auto it = known.find(atom); it != known.end())
            names.push_back(it->second);
    return names;
}

} // namespace

// One ask of the clipboard's owner for its targets: a small window of its own that the answer
// (a SelectionNotify, seen where Qt reads the X events) names, and the property it is put in.
class ClipboardOffer::OwnersAnswer final : public QAbstractNativeEventFilter {
public:
    OwnersAnswer(ClipboardOffer& offer, xcb_connection_t* connection)
        : offer_(offer), connection_(connection) {
        clipboard_ = InternAtom(connection, "CLIPBOARD");
        targets_ = InternAtom(connection, "TARGETS");
        property_ = InternAtom(connection, "VELMORA_CLIPBOARD_TARGETS");
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~OwnersAnswer() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
        Drop();
    }
    OwnersAnswer(const OwnersAnswer&) = delete;
    OwnersAnswer& operator=(const OwnersAnswer&) = delete;

    // Asks anew: an answer to an earlier ask, if it ever comes, goes to a window that is gone.
    void Ask() {
        Drop();
        window_ = xcb_generate_id(connection_);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_convert_selection(connection_, window_, clipboard_, targets_, property_,
                              XCB_CURRENT_TIME);
        xcb_flush(connection_);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (window_ == XCB_NONE || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_SELECTION_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_selection_notify_event_t*>(event);
        if (notify->requestor != window_)
            return false;
        // Refused, or nobody owns the clipboard: nothing offered.
        std::vector<xcb_atom_t> atoms;
        if (notify->property != XCB_NONE) {
            xcb_get_property_reply_t* reply = xcb_get_property_reply(
                connection_,
                xcb_get_property(connection_, 1, window_, notify->property, XCB_ATOM_ANY, 0, 4096),
                nullptr);
            if (reply && reply->type == XCB_ATOM_ATOM && reply->format == 32) {
                const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
                atoms.assign(values, values + xcb_get_property_value_length(reply) / 4);
            }
            std::free(reply);
        }
        Drop();
        offer_.Answered(FormatsOfTargets(Names(connection_, atoms)));
        return true;
    }

private:
    void Drop() {
        if (window_ == XCB_NONE)
            return;
        xcb_destroy_window(connection_, window_);
        xcb_flush(connection_);
        window_ = XCB_NONE;
    }

    ClipboardOffer& offer_;
    xcb_connection_t* connection_;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE, targets_ = XCB_ATOM_NONE, property_ = XCB_ATOM_NONE;
    xcb_window_t window_ = XCB_NONE; // of the ask pending
};

ClipboardOffer& ClipboardOffer::Of(QClipboard& clipboard) {
    if (auto* offer = clipboard.findChild<ClipboardOffer*>(QString(), Qt::FindDirectChildrenOnly))
        return *offer;
    return *new ClipboardOffer(clipboard); // the clipboard owns it
}

ClipboardOffer::ClipboardOffer(QClipboard& clipboard) : QObject(&clipboard), clipboard_(clipboard) {
    if (xcb_connection_t* connection = XcbConnection()) {
        answer_ = std::make_unique<OwnersAnswer>(*this, connection);
        AskOwner();
    }
    // Another program taking the clipboard, its owner going away, or this program's own copy.
    connect(&clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode != QClipboard::Clipboard)
            return;
        formats_.reset();
        if (answer_)
            AskOwner();
    });
}

ClipboardOffer::~ClipboardOffer() = default;

void ClipboardOffer::AskOwner() {
    ++asks_;
    if (clipboard_.ownsClipboard()) {
        // The program's own data, which Qt hands out as it is.
        const QMimeData* data = clipboard_.mimeData(QClipboard::Clipboard);
        formats_ = data ? data->formats() : QStringList();
        return;
    }
    formats_ = QStringList(); // nothing until the owner answers
    answer_->Ask();
}

void ClipboardOffer::Answered(QStringList formats) {
    formats_ = std::move(formats);
    IdleUpdater::Instance().Request(); // the Paste commands' states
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

QStringList FormatsOfTargets(const QList<QByteArray>& targets) {
    QStringList formats;
    for (const QByteArray& target : targets) {
        QString format;
        if (target == "UTF8_STRING" || target == "STRING" || target == "TEXT" ||
            target == "COMPOUND_TEXT" || target.startsWith("text/plain"))
            format = QStringLiteral("text/plain");
        else if (target == "text/x-moz-url")
            format = QStringLiteral("text/uri-list");
        else
            format = QString::fromLatin1(target);
        if (!format.isEmpty() && !formats.contains(format))
            formats.push_back(format);
    }
    return formats;
}

namespace {

// The editable text field a key or click to `receiver` edits, if any.
bool IsEditableTextField(QWidget* receiver) {
    if (auto* combo = qobject_cast<QComboBox*>(receiver))
        receiver = combo->lineEdit();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(receiver))
        receiver = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    if (auto* line = qobject_cast<QLineEdit*>(receiver))
        return !line->isReadOnly();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(receiver))
        return !plain->isReadOnly();
    if (auto* rich = qobject_cast<QTextEdit*>(receiver))
        return !rich->isReadOnly();
    return false;
}

bool IsPasteKey(const QKeyEvent& press) {
    return press.matches(QKeySequence::Paste) ||
           (press.key() == Qt::Key_Insert &&
            (press.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

} // namespace

class ClipboardPasteGuard::Keys final : public QObject {
public:
    Keys() {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            ClipboardOffer::Of(*clipboard); // asks at once under X11
        qApp->installEventFilter(this);
    }
    ~Keys() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto& press = static_cast<const QKeyEvent&>(*event);
        return IsPasteKey(press) && IsEditableTextField(static_cast<QWidget*>(watched)) &&
               !ClipboardOffersText();
    }
};

ClipboardPasteGuard::ClipboardPasteGuard() : keys_(std::make_unique<Keys>()) {}
ClipboardPasteGuard::~ClipboardPasteGuard() = default;

} // namespace platform::qt
