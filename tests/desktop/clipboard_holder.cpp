// Another program that takes the clipboard and the primary selection and never answers a request
// for them, as a program that hung right after a copy. It writes a line to the file it is given
// for each thing that happens: "owner" once it holds both, "<selection> <target>" for each
// request (CLIPBOARD TARGETS), "lost <selection>" when another program takes one. On SIGUSR1 it
// takes both again, as after another copy. Given a text after the file, it answers instead, as a
// program that copied that text: its targets (TARGETS, UTF8_STRING) and the text. Given
// "--offers=TARGET" instead (UTF8_STRING: text, VelmoraSeqs: sequences), it answers for its
// targets (TARGETS and that one) and never gives the data, as a program that hung while it wrote
// the data. Given "--long=N", it answers as a program that copied a text of N letters, and sends
// the text in parts of a thousand bytes (INCR), each once the requestor took the one before.
#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t again = 0;

void Again(int) {
    again = 1;
}

int out = -1;

void Line(const std::string& line) {
    const std::string whole = line + "\n";
    if (::write(out, whole.data(), whole.size()) < 0)
        std::_Exit(3);
}

xcb_atom_t Atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::string(name).size()), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

std::string Name(xcb_connection_t* c, xcb_atom_t atom) {
    xcb_get_atom_name_reply_t* reply =
        xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr);
    std::string name =
        reply ? std::string(xcb_get_atom_name_name(reply),
                            static_cast<std::size_t>(xcb_get_atom_name_name_length(reply)))
              : std::to_string(atom);
    std::free(reply);
    return name;
}

// Gives the requestor the targets or the data (`text` in `kind`), or refuses any other target.
void Answer(xcb_connection_t* c, const xcb_selection_request_event_t& request,
            const std::string& text, xcb_atom_t targets, xcb_atom_t kind) {
    xcb_atom_t property = request.property == XCB_NONE ? request.target : request.property;
    if (request.target == targets) {
        const xcb_atom_t offered[] = {targets, kind};
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM,
                            32, 2, offered);
    } else if (request.target == kind) {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, request.requestor, property, kind, 8,
                            static_cast<std::uint32_t>(text.size()), text.data());
    } else {
        property = XCB_NONE;
    }
    xcb_selection_notify_event_t notify{};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&notify));
    xcb_flush(c);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2)
        return 2;
    out = ::open(argv[1], O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (out < 0 || xcb_connection_has_error(c))
        return 1;
    std::signal(SIGUSR1, Again);
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK,
                      &events);
    const xcb_atom_t selections[] = {Atom(c, "CLIPBOARD"), XCB_ATOM_PRIMARY};
    const xcb_atom_t stamp = Atom(c, "CLIPBOARD_HOLDER_TIME");
    const std::string offers = "--offers=";
    const bool offersOnly = argc > 2 && std::string(argv[2]).rfind(offers, 0) == 0;
    const std::string longText = "--long=";
    const bool inParts = argc > 2 && std::string(argv[2]).rfind(longText, 0) == 0;
    std::optional<std::string> text =
        argc > 2 && !offersOnly ? std::optional<std::string>(argv[2]) : std::nullopt;
    if (inParts) {
        text->clear();
        for (int i = std::atoi(argv[2] + longText.size()); i > 0; --i)
            text->push_back(static_cast<char>('a' + text->size() % 26));
    }
    const xcb_atom_t incr = Atom(c, "INCR");
    constexpr std::size_t kPart = 1000;
    // The transfer in parts going on: the requestor's window and property, what is sent.
    xcb_window_t partsTo = XCB_NONE;
    xcb_atom_t partsIn = XCB_NONE;
    std::size_t sent = 0;
    const xcb_atom_t targets = Atom(c, "TARGETS");
    const xcb_atom_t kind =
        Atom(c, offersOnly ? std::string(argv[2]).substr(offers.size()).c_str() : "UTF8_STRING");

    // Takes both selections with the server's time, read from a property change of its own.
    auto take = [&] {
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, stamp, XCB_ATOM_STRING, 8, 0, "");
        xcb_flush(c);
        xcb_timestamp_t time = XCB_CURRENT_TIME;
        while (time == XCB_CURRENT_TIME) {
            xcb_generic_event_t* e = xcb_wait_for_event(c);
            if (!e)
                std::_Exit(1);
            if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY)
                time = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
            std::free(e);
        }
        for (const xcb_atom_t selection : selections)
            xcb_set_selection_owner(c, window, selection, time);
        for (const xcb_atom_t selection : selections) {
            xcb_get_selection_owner_reply_t* owner =
                xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
            const bool ours = owner && owner->owner == window;
            std::free(owner);
            if (!ours)
                std::_Exit(1);
        }
        Line("owner");
    };
    take();

    const int fd = xcb_get_file_descriptor(c);
    for (;;) {
        if (again) {
            again = 0;
            take();
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            switch (e->response_type & 0x7f) {
            case XCB_SELECTION_REQUEST: {
                const auto* request = reinterpret_cast<xcb_selection_request_event_t*>(e);
                Line(Name(c, request->selection) + " " + Name(c, request->target) + " " +
                     std::to_string(request->requestor));
                if (inParts && request->target == kind) {
                    // Announces the parts; each follows the deletion of the property.
                    partsTo = request->requestor;
                    partsIn = request->property == XCB_NONE ? request->target : request->property;
                    sent = 0;
                    const std::uint32_t watch = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(c, partsTo, XCB_CW_EVENT_MASK, &watch);
                    const auto size = static_cast<std::uint32_t>(text->size());
                    xcb_change_property(c, XCB_PROP_MODE_REPLACE, partsTo, partsIn, incr, 32, 1,
                                        &size);
                    xcb_selection_notify_event_t notify{};
                    notify.response_type = XCB_SELECTION_NOTIFY;
                    notify.time = request->time;
                    notify.requestor = request->requestor;
                    notify.selection = request->selection;
                    notify.target = request->target;
                    notify.property = partsIn;
                    xcb_send_event(c, 0, request->requestor, XCB_EVENT_MASK_NO_EVENT,
                                   reinterpret_cast<const char*>(&notify));
                    xcb_flush(c);
                } else if (text || (offersOnly && request->target == targets)) {
                    Answer(c, *request, text.value_or(""), targets, kind);
                }
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto* change = reinterpret_cast<xcb_property_notify_event_t*>(e);
                if (partsTo == XCB_NONE || change->window != partsTo || change->atom != partsIn ||
                    change->state != XCB_PROPERTY_DELETE)
                    break;
                // The next part, or an empty one that ends them.
                const std::string part = text->substr(std::min(sent, text->size()), kPart);
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, partsTo, partsIn, kind, 8,
                                    static_cast<std::uint32_t>(part.size()), part.data());
                xcb_flush(c);
                sent += part.size();
                if (part.empty())
                    partsTo = XCB_NONE;
                break;
            }
            case XCB_SELECTION_CLEAR:
                Line("lost " +
                     Name(c, reinterpret_cast<xcb_selection_clear_event_t*>(e)->selection));
                break;
            default:
                break;
            }
            std::free(e);
        }
        if (xcb_connection_has_error(c))
            return 1;
        pollfd wait{fd, POLLIN, 0};
        ::poll(&wait, 1, 100);
    }
}
