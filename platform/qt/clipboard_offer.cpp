#include "platform/qt/clipboard_offer.h"

#include "platform/qt/command_target.h"
#include "platform/qt/x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <type_traits>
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

// How long another program's answer is waited for, as Qt waits for it.
constexpr std::chrono::milliseconds kOwnersWait{5000};

} // namespace

// Reads another program's selection on an X connection of the program's own: Qt reads its
// connection itself, and waiting there for one event would stall or rob that reading. Each read
// asks from a window of its own, so an answer that comes after its wait is never taken for the
// answer to a later read.
class SelectionReader {
public:
    enum class Outcome { Data, Refused, Unanswered };

    // The program's reader, opened at the first call; none where no connection opens.
    static SelectionReader* Instance() {
        static SelectionReader reader;
        return reader.connection_ ? &reader : nullptr;
    }

    xcb_atom_t Atom(const char* name) { return InternAtom(connection_, name); }

    // `selection`'s data in `target`, also when the owner sends it in parts (INCR).
    Outcome Read(xcb_atom_t selection, xcb_atom_t target, QByteArray& data) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                          &events);
        xcb_convert_selection(connection_, window_, selection, target, property_, XCB_CURRENT_TIME);
        xcb_flush(connection_);
        const Outcome outcome = Take(data);
        xcb_destroy_window(connection_, window_);
        xcb_flush(connection_);
        window_ = XCB_NONE;
        return outcome;
    }

private:
    SelectionReader() {
        // The display Qt opened: the programs take it from the environment, as Qt does.
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_)) {
            xcb_disconnect(connection_);
            connection_ = nullptr;
            return;
        }
        property_ = Atom("VELMORA_SELECTION");
        incr_ = Atom("INCR");
    }
    ~SelectionReader() {
        if (connection_)
            xcb_disconnect(connection_);
    }

    Outcome Take(QByteArray& data) {
        const Event notify = WaitFor(XCB_SELECTION_NOTIFY);
        if (!notify)
            return Outcome::Unanswered;
        const bool refused =
            reinterpret_cast<const xcb_selection_notify_event_t*>(notify.get())->property ==
            XCB_NONE;
        if (refused)
            return Outcome::Refused;
        xcb_atom_t type = XCB_NONE;
        if (!TakeProperty(data, type))
            return Outcome::Refused;
        if (type != incr_)
            return Outcome::Data;
        // In parts: each is put in the property once the one before is taken (deleted), an
        // empty one ends them.
        data.clear();
        for (;;) {
            if (!WaitFor(XCB_PROPERTY_NOTIFY))
                return Outcome::Unanswered;
            QByteArray part;
            if (!TakeProperty(part, type))
                return Outcome::Refused;
            if (part.isEmpty())
                return Outcome::Data;
            data += part;
        }
    }

    struct Free {
        void operator()(xcb_generic_event_t* e) const { std::free(e); }
    };
    using Event = std::unique_ptr<xcb_generic_event_t, Free>;

    // The next event of `kind` for the read's window (for a property change: a new value of
    // its property), waited for up to kOwnersWait.
    Event WaitFor(std::uint8_t kind) {
        const auto until = std::chrono::steady_clock::now() + kOwnersWait;
        for (;;) {
            while (Event e{xcb_poll_for_event(connection_)}) {
                if ((e->response_type & 0x7f) != kind)
                    continue;
                if (kind == XCB_SELECTION_NOTIFY &&
                    reinterpret_cast<const xcb_selection_notify_event_t*>(e.get())->requestor ==
                        window_)
                    return e;
                const auto* change = reinterpret_cast<const xcb_property_notify_event_t*>(e.get());
                if (kind == XCB_PROPERTY_NOTIFY && change->window == window_ &&
                    change->atom == property_ && change->state == XCB_PROPERTY_NEW_VALUE)
                    return e;
            }
            if (xcb_connection_has_error(connection_))
                return nullptr;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return nullptr;
            pollfd wait{xcb_get_file_descriptor(connection_), POLLIN, 0};
            ::poll(&wait, 1, static_cast<int>(left.count()));
        }
    }

    // Appends the property's value and deletes it (which asks an owner sending in parts for
    // the next part).
    bool TakeProperty(QByteArray& data, xcb_atom_t& type) {
        std::uint32_t offset = 0; // in 32-bit units
        for (;;) {
            xcb_get_property_reply_t* reply =
                xcb_get_property_reply(connection_,
                                       xcb_get_property(connection_, 0, window_, property_,
                                                        XCB_ATOM_ANY, offset, 1u << 20),
                                       nullptr);
            if (!reply)
                return false;
            type = reply->type;
            const int length = xcb_get_property_value_length(reply);
            data.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
            offset += static_cast<std::uint32_t>(length) / 4;
            const bool more = reply->bytes_after > 0;
            std::free(reply);
            if (!more)
                break;
        }
        xcb_delete_property(connection_, window_, property_);
        xcb_flush(connection_);
        return true;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_atom_t property_ = XCB_ATOM_NONE, incr_ = XCB_ATOM_NONE;
    xcb_window_t window_ = XCB_NONE;
};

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
        if (mode == QClipboard::Selection)
            unanswered_[1] = false;
        if (mode != QClipboard::Clipboard)
            return;
        unanswered_[0] = false;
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

SelectionReader* ClipboardOffer::ReaderFor(QClipboard::Mode mode) const {
    const bool owned =
        mode == QClipboard::Clipboard ? clipboard_.ownsClipboard() : clipboard_.ownsSelection();
    return answer_ && !owned ? SelectionReader::Instance() : nullptr;
}

bool ClipboardOffer::ReadOwners(QClipboard::Mode mode, const char* target, QByteArray& data,
                                bool& refused) {
    SelectionReader& reader = *ReaderFor(mode);
    bool& unanswered = unanswered_[mode == QClipboard::Clipboard ? 0 : 1];
    refused = false;
    if (unanswered)
        return false;
    const xcb_atom_t selection =
        mode == QClipboard::Clipboard ? reader.Atom("CLIPBOARD") : xcb_atom_t{XCB_ATOM_PRIMARY};
    switch (reader.Read(selection, reader.Atom(target), data)) {
    case SelectionReader::Outcome::Data:
        return true;
    case SelectionReader::Outcome::Refused:
        refused = true; // answered at once
        return false;
    case SelectionReader::Outcome::Unanswered:
        unanswered = true;
        if (mode == QClipboard::Clipboard) {
            formats_ = QStringList(); // its Paste commands grey
            IdleUpdater::Instance().Request();
        }
        return false;
    }
    return false;
}

std::optional<QString> ClipboardOffer::Text(QClipboard::Mode mode) {
    if (mode != QClipboard::Clipboard && mode != QClipboard::Selection)
        return std::nullopt;
    if (mode == QClipboard::Clipboard && !OffersText())
        return std::nullopt;
    if (!ReaderFor(mode)) {
        // The program's own data, or off X11: as Qt's paste reads it (the clipboard's text
        // known from the offer).
        const QMimeData* data = clipboard_.mimeData(mode);
        if (!data || (mode == QClipboard::Selection && !data->hasText()))
            return std::nullopt;
        return data->text();
    }
    // The text targets in Qt's order of preference; a refusal is answered at once.
    const struct {
        const char* target;
        bool utf8;
    } targets[] = {{"UTF8_STRING", true}, {"text/plain;charset=utf-8", true}, {"STRING", false}};
    for (const auto& t : targets) {
        QByteArray data;
        bool refused = false;
        if (ReadOwners(mode, t.target, data, refused))
            return t.utf8 ? QString::fromUtf8(data) : QString::fromLatin1(data);
        if (!refused)
            return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QByteArray> ClipboardOffer::Data(const QString& format) {
    if (!Offers(format))
        return std::nullopt;
    if (!ReaderFor(QClipboard::Clipboard)) {
        const QMimeData* data = clipboard_.mimeData(QClipboard::Clipboard);
        return data ? std::optional<QByteArray>(data->data(format)) : std::nullopt;
    }
    // The programs' own formats are their targets' names.
    QByteArray data;
    bool refused = false;
    if (!ReadOwners(QClipboard::Clipboard, format.toLatin1().constData(), data, refused))
        return std::nullopt;
    return data;
}

bool ClipboardOffers(const QString& format) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && ClipboardOffer::Of(*clipboard).Offers(format);
}

bool ClipboardOffersText() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && ClipboardOffer::Of(*clipboard).OffersText();
}

std::optional<QString> ClipboardText(QClipboard::Mode mode) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? ClipboardOffer::Of(*clipboard).Text(mode) : std::nullopt;
}

std::optional<QByteArray> ClipboardData(const QString& format) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? ClipboardOffer::Of(*clipboard).Data(format) : std::nullopt;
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

// The editable text field a key, click or menu to `receiver` edits, if any: a combo box's or a
// spin box's line, a text edit for its viewport.
QWidget* EditableTextField(QWidget* receiver) {
    if (!receiver)
        return nullptr;
    if (auto* combo = qobject_cast<QComboBox*>(receiver))
        receiver = combo->lineEdit();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(receiver))
        receiver = spin->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly);
    else if (auto* area = qobject_cast<QAbstractScrollArea*>(receiver->parentWidget());
             area && area->viewport() == receiver)
        receiver = area;
    if (auto* line = qobject_cast<QLineEdit*>(receiver))
        return line->isReadOnly() ? nullptr : line;
    if (auto* plain = qobject_cast<QPlainTextEdit*>(receiver))
        return plain->isReadOnly() ? nullptr : plain;
    if (auto* rich = qobject_cast<QTextEdit*>(receiver))
        return rich->isReadOnly() ? nullptr : rich;
    return nullptr;
}

bool IsPasteKey(const QKeyEvent& press) {
    return press.matches(QKeySequence::Paste) ||
           (press.key() == Qt::Key_Insert &&
            (press.modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier);
}

// A text edit's own insertion of pasted data (protected), which the program's edits refine
// (limits, what a cell takes).
struct PlainInsertion : QPlainTextEdit {
    using QPlainTextEdit::insertFromMimeData;
};
struct RichInsertion : QTextEdit {
    using QTextEdit::insertFromMimeData;
};

// Ends the line's undo step here, as its own paste does around what it inserts: only a move of
// the cursor does it from outside, so the cursor steps away and back, and the selection is put
// back.
void SeparateUndo(QLineEdit& line) {
    const int start = line.selectionStart(), length = line.selectedText().size();
    const bool atStart = line.cursorPosition() == start;
    const int at = line.cursorPosition();
    const int away = at > 0 ? at - 1 : at + 1;
    if (away > line.text().size())
        return;
    const QSignalBlocker quiet(line);
    line.setCursorPosition(away);
    line.setCursorPosition(at);
    if (length > 0)
        line.setSelection(atStart ? start + length : start, atStart ? -length : length);
}

enum class FieldAction { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll };

// Does what the field's menu item does, as the toolkit's menu does it.
template <class Edit> void Act(Edit& edit, FieldAction action) {
    switch (action) {
    case FieldAction::Undo:
        edit.undo();
        break;
    case FieldAction::Redo:
        edit.redo();
        break;
    case FieldAction::Cut:
        edit.cut();
        break;
    case FieldAction::Copy:
        edit.copy();
        break;
    case FieldAction::Paste:
        PasteInto(edit);
        break;
    case FieldAction::Delete:
        if constexpr (std::is_same_v<Edit, QLineEdit>)
            edit.del();
        else
            edit.textCursor().removeSelectedText();
        break;
    case FieldAction::SelectAll:
        edit.selectAll();
        break;
    }
}

void Act(QWidget& field, FieldAction action) {
    if (auto* line = qobject_cast<QLineEdit*>(&field))
        Act(*line, action);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(&field))
        Act(*plain, action);
    else if (auto* rich = qobject_cast<QTextEdit*>(&field))
        Act(*rich, action);
}

// What the field's menu items are enabled by.
struct FieldState {
    bool undo = false, redo = false, selected = false, echoed = true, empty = true, all = false;
};

FieldState StateOf(const QLineEdit& line) {
    FieldState state;
    state.undo = line.isUndoAvailable();
    state.redo = line.isRedoAvailable();
    state.selected = line.hasSelectedText();
    state.echoed = line.echoMode() == QLineEdit::Normal;
    state.empty = line.text().isEmpty();
    state.all = state.selected && line.selectedText() == line.text();
    return state;
}

template <class Edit> FieldState StateOfText(const Edit& edit) {
    FieldState state;
    const QTextDocument& document = *edit.document();
    const QTextCursor cursor = edit.textCursor();
    state.undo = document.isUndoAvailable();
    state.redo = document.isRedoAvailable();
    state.selected = cursor.hasSelection();
    state.empty = document.isEmpty();
    state.all =
        cursor.selectionStart() == 0 && cursor.selectionEnd() == document.characterCount() - 1;
    return state;
}

// The field's own menu as the toolkit makes it, but for the state of Paste, which comes from the
// kept offer (the toolkit's asks the clipboard's owner, twice, as the menu opens).
void ShowFieldMenu(QWidget& field, QWidget& origin, const QPoint& at) {
    FieldState state;
    if (const auto* line = qobject_cast<const QLineEdit*>(&field))
        state = StateOf(*line);
    else if (const auto* plain = qobject_cast<const QPlainTextEdit*>(&field))
        state = StateOfText(*plain);
    else if (const auto* rich = qobject_cast<const QTextEdit*>(&field))
        state = StateOfText(*rich);
    else
        return;
    auto* menu = new QMenu(&field);
    menu->setObjectName(QStringLiteral("qt_edit_menu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QPointer<QWidget> target(&field);
    const auto add = [&](const char* text, const char* icon, QKeySequence::StandardKey key,
                         bool enabled, FieldAction action) {
        QString label = QCoreApplication::translate("QLineEdit", text);
        if (key != QKeySequence::UnknownKey &&
            !QCoreApplication::testAttribute(Qt::AA_DontShowShortcutsInContextMenus))
            label += u'\t' + QKeySequence(key).toString(QKeySequence::NativeText);
        QAction* item = menu->addAction(label);
        if (const QIcon themed = QIcon::fromTheme(QString::fromLatin1(icon)); !themed.isNull())
            item->setIcon(themed);
        item->setEnabled(enabled);
        QObject::connect(item, &QAction::triggered, menu, [target, action] {
            if (target)
                Act(*target, action);
        });
    };
    add("&Undo", "edit-undo", QKeySequence::Undo, state.undo, FieldAction::Undo);
    add("&Redo", "edit-redo", QKeySequence::Redo, state.redo, FieldAction::Redo);
    menu->addSeparator();
    add("Cu&t", "edit-cut", QKeySequence::Cut, state.selected && state.echoed, FieldAction::Cut);
    add("&Copy", "edit-copy", QKeySequence::Copy, state.selected && state.echoed,
        FieldAction::Copy);
    add("&Paste", "edit-paste", QKeySequence::Paste, ClipboardOffersText(), FieldAction::Paste);
    add("Delete", "edit-delete", QKeySequence::UnknownKey, state.selected, FieldAction::Delete);
    menu->addSeparator();
    add("Select All", "edit-select-all", QKeySequence::SelectAll, !state.empty && !state.all,
        FieldAction::SelectAll);
    menu->popup(origin.mapToGlobal(at));
}

} // namespace

void PasteInto(QWidget& widget, QClipboard::Mode mode) {
    QWidget* field = EditableTextField(&widget);
    if (!field)
        return;
    const std::optional<QString> text = ClipboardText(mode);
    if (!text)
        return;
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        if (text->isEmpty() && !line->hasSelectedText())
            return;
        SeparateUndo(*line);
        line->insert(*text);
        SeparateUndo(*line);
        return;
    }
    QMimeData data;
    data.setText(*text);
    if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
        (plain->*(&PlainInsertion::insertFromMimeData))(&data);
    else if (auto* rich = qobject_cast<QTextEdit*>(field))
        (rich->*(&RichInsertion::insertFromMimeData))(&data);
}

class ClipboardPasteGuard::Routes final : public QObject {
public:
    Routes() {
        if (QClipboard* clipboard = QGuiApplication::clipboard())
            ClipboardOffer::Of(*clipboard); // asks at once under X11
        qApp->installEventFilter(this);
    }
    ~Routes() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* receiver = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::KeyPress: {
            if (!IsPasteKey(static_cast<const QKeyEvent&>(*event)))
                return false;
            QWidget* field = EditableTextField(receiver);
            if (field)
                PasteInto(*field);
            return field != nullptr;
        }
        case QEvent::MouseButtonRelease: {
            const auto& release = static_cast<const QMouseEvent&>(*event);
            QClipboard* clipboard = QGuiApplication::clipboard();
            if (release.button() != Qt::MiddleButton || !clipboard ||
                !clipboard->supportsSelection())
                return false;
            QWidget* field = EditableTextField(receiver);
            if (!field)
                return false;
            // Where the toolkit's own paste of the selection puts it.
            if (auto* line = qobject_cast<QLineEdit*>(field))
                line->deselect();
            else if (auto* plain = qobject_cast<QPlainTextEdit*>(field))
                plain->setTextCursor(plain->cursorForPosition(release.position().toPoint()));
            else if (auto* rich = qobject_cast<QTextEdit*>(field))
                rich->setTextCursor(rich->cursorForPosition(release.position().toPoint()));
            PasteInto(*field, QClipboard::Selection);
            return true;
        }
        case QEvent::ContextMenu:
            TakeMenu(receiver);
            return false; // on its way, the field's own handling or a filter of its window's
        default:
            return false;
        }
    }

private:
    // The field's menu becomes the program's (ShowFieldMenu), where the field shows the
    // toolkit's; a filter that takes the event on its way (a help popup) still does.
    static void TakeMenu(QWidget* receiver) {
        QWidget* field = EditableTextField(receiver);
        if (!field)
            return;
        // The widget whose policy decides: a combo box's or a spin box's line is the field,
        // a text edit is the scroll area around the viewport the event may come to.
        if (field->contextMenuPolicy() != Qt::DefaultContextMenu)
            return;
        field->setContextMenuPolicy(Qt::CustomContextMenu);
        QWidget* origin = field;
        if (auto* area = qobject_cast<QAbstractScrollArea*>(field))
            origin = area->viewport();
        QObject::connect(field, &QWidget::customContextMenuRequested, field,
                         [field, origin](const QPoint& at) { ShowFieldMenu(*field, *origin, at); });
    }
};

ClipboardPasteGuard::ClipboardPasteGuard() : routes_(std::make_unique<Routes>()) {}
ClipboardPasteGuard::~ClipboardPasteGuard() = default;

} // namespace platform::qt
