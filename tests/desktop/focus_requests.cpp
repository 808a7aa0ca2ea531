// Loaded into a program on the test's desktop (LD_PRELOAD): sees every request for the keyboard
// focus the program lets reach the X library, after the program has looked at where the focus is
// and decided, and before the request reaches the server, and every window it maps (a window
// shown: the program has decided whether it takes the focus as it shows). A `_NET_ACTIVE_WINDOW`
// message to the window manager is written "ask <window> <time>", a focus change "set <window>
// <time>", a map "map <window> <user time>" (the window's `_NET_WM_USER_TIME` as the window
// manager reads it then, set on the window or on the window its `_NET_WM_USER_TIME_WINDOW` names,
// "-" where it has none; "popup" after it for a window no window manager manages), one line each,
// to the file $FOCUS_REQUESTS_LOG. While the file
// $FOCUS_REQUESTS_HOLD exists, the next such request removes it and stops the program (SIGSTOP)
// before it goes on, so that the test can click another program between the program's look and
// its request, whatever the machine's load; the test continues the program (SIGCONT).
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <string>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

template <typename Function> Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

// Writes "<what> <window> <rest>" as a line of the log.
void Note(const char* what, unsigned long window, const std::string& rest) {
    const char* log = std::getenv("FOCUS_REQUESTS_LOG");
    if (!log)
        return;
    if (std::FILE* out = std::fopen(log, "a")) {
        std::fprintf(out, "%s %lu %s\n", what, window, rest.c_str());
        std::fclose(out);
    }
}

void HoldWhenAsked() {
    const char* hold = std::getenv("FOCUS_REQUESTS_HOLD");
    if (hold && ::unlink(hold) == 0)
        ::raise(SIGSTOP);
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

xcb_atom_t ActiveWindowAtom(xcb_connection_t* connection) {
    static const xcb_atom_t atom = Atom(connection, "_NET_ACTIVE_WINDOW");
    return atom;
}

// The user times the program set, by the window they were set on, and the window that holds a
// window's user time where it names one.
struct UserTimes {
    std::mutex mutex;
    std::map<xcb_window_t, unsigned long> times;
    std::map<xcb_window_t, xcb_window_t> holders;
    xcb_atom_t time = XCB_ATOM_NONE;
    xcb_atom_t holder = XCB_ATOM_NONE;

    static UserTimes& Of(xcb_connection_t* connection) {
        static UserTimes times;
        static std::once_flag interned;
        std::call_once(interned, [connection] {
            times.time = Atom(connection, "_NET_WM_USER_TIME");
            times.holder = Atom(connection, "_NET_WM_USER_TIME_WINDOW");
        });
        return times;
    }

    // The window's user time as a window manager reads it: "-" where it has none.
    std::string Of(xcb_window_t window) {
        const std::lock_guard lock(mutex);
        const auto holds = holders.find(window);
        const auto at = times.find(holds != holders.end() ? holds->second : window);
        return at == times.end() ? "-" : std::to_string(at->second);
    }
};

// Whether no window manager manages `window` (a menu, a tooltip).
bool Popup(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool popup = reply && reply->override_redirect;
    std::free(reply);
    return popup;
}

} // namespace

extern "C" {

xcb_void_cookie_t xcb_send_event(xcb_connection_t* connection, uint8_t propagate,
                                 xcb_window_t destination, uint32_t mask, const char* event) {
    using Send = xcb_void_cookie_t(xcb_connection_t*, uint8_t, xcb_window_t, uint32_t,
                                   const char*);
    static Send* const send = Next<Send>("xcb_send_event");
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if ((message->response_type & 0x7f) == XCB_CLIENT_MESSAGE && message->format == 32 &&
        message->type == ActiveWindowAtom(connection)) {
        Note("ask", message->window, std::to_string(message->data.data32[1]));
        HoldWhenAsked();
    }
    return send(connection, propagate, destination, mask, event);
}

xcb_void_cookie_t xcb_map_window(xcb_connection_t* connection, xcb_window_t window) {
    using Map = xcb_void_cookie_t(xcb_connection_t*, xcb_window_t);
    static Map* const map = Next<Map>("xcb_map_window");
    Note("map", window,
         UserTimes::Of(connection).Of(window) + (Popup(connection, window) ? " popup" : ""));
    HoldWhenAsked();
    return map(connection, window);
}

xcb_void_cookie_t xcb_set_input_focus(xcb_connection_t* connection, uint8_t revertTo,
                                      xcb_window_t focus, xcb_timestamp_t time) {
    using Set = xcb_void_cookie_t(xcb_connection_t*, uint8_t, xcb_window_t, xcb_timestamp_t);
    static Set* const set = Next<Set>("xcb_set_input_focus");
    Note("set", focus, std::to_string(time));
    HoldWhenAsked();
    return set(connection, revertTo, focus, time);
}

xcb_void_cookie_t xcb_change_property(xcb_connection_t* connection, uint8_t mode,
                                      xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                      uint8_t format, uint32_t length, const void* data) {
    using Change = xcb_void_cookie_t(xcb_connection_t*, uint8_t, xcb_window_t, xcb_atom_t,
                                     xcb_atom_t, uint8_t, uint32_t, const void*);
    static Change* const change = Next<Change>("xcb_change_property");
    UserTimes& times = UserTimes::Of(connection);
    if (property != XCB_ATOM_NONE && (property == times.time || property == times.holder) &&
        format == 32 && length == 1 && data) {
        std::uint32_t value = 0;
        std::memcpy(&value, data, sizeof value);
        const std::lock_guard lock(times.mutex);
        if (property == times.time)
            times.times[window] = value;
        else
            times.holders[window] = value;
    }
    return change(connection, mode, window, property, type, format, length, data);
}

} // extern "C"
