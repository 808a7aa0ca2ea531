// Loaded into a program on the test's desktop (LD_PRELOAD): sees every request for the keyboard
// focus the program lets reach the X library, after the program has looked at where the focus is
// and decided, and before the request reaches the server, and every window it maps (a window
// shown: the program has decided whether it takes the focus as it shows). A `_NET_ACTIVE_WINDOW`
// message to the window manager is written "ask <window> <time>", a focus change "set <window>
// <time>", a map "map <window>", one line each, to the file $FOCUS_REQUESTS_LOG. While the file
// $FOCUS_REQUESTS_HOLD exists, the next such request removes it and stops the program (SIGSTOP)
// before it goes on, so that the test can click another program between the program's look and
// its request, whatever the machine's load; the test continues the program (SIGCONT).
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

template <typename Function> Function* Next(const char* name) {
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

void Note(const char* format, unsigned long window, unsigned long time) {
    const char* log = std::getenv("FOCUS_REQUESTS_LOG");
    if (!log)
        return;
    if (std::FILE* out = std::fopen(log, "a")) {
        std::fprintf(out, format, window, time);
        std::fclose(out);
    }
}

void HoldWhenAsked() {
    const char* hold = std::getenv("FOCUS_REQUESTS_HOLD");
    if (hold && ::unlink(hold) == 0)
        ::raise(SIGSTOP);
}

xcb_atom_t ActiveWindowAtom(xcb_connection_t* connection) {
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE) {
        const char name[] = "_NET_ACTIVE_WINDOW";
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 1, sizeof name - 1, name), nullptr);
        if (reply)
            atom = reply->atom;
        std::free(reply);
    }
    return atom;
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
        Note("ask %lu %lu\n", message->window, message->data.data32[1]);
        HoldWhenAsked();
    }
    return send(connection, propagate, destination, mask, event);
}

xcb_void_cookie_t xcb_map_window(xcb_connection_t* connection, xcb_window_t window) {
    using Map = xcb_void_cookie_t(xcb_connection_t*, xcb_window_t);
    static Map* const map = Next<Map>("xcb_map_window");
    Note("map %lu %lu\n", window, 0);
    HoldWhenAsked();
    return map(connection, window);
}

xcb_void_cookie_t xcb_set_input_focus(xcb_connection_t* connection, uint8_t revertTo,
                                      xcb_window_t focus, xcb_timestamp_t time) {
    using Set = xcb_void_cookie_t(xcb_connection_t*, uint8_t, xcb_window_t, xcb_timestamp_t);
    static Set* const set = Next<Set>("xcb_set_input_focus");
    Note("set %lu %lu\n", focus, time);
    HoldWhenAsked();
    return set(connection, revertTo, focus, time);
}

} // extern "C"
