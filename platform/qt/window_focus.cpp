#include "platform/qt/window_focus.h"

#include "platform/qt/x11_connection.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace platform::qt {

namespace {

// The ActivationGuards alive: none in the tests of single windows, which call the X library's
// requests as they are.
std::atomic<int> guards{0};
// Whether the window system has ever activated one of the program's windows.
std::atomic<bool> hadFocus{false};

// The window manager's atoms the guard reads and writes, for the one connection of the program.
struct Atoms {
    xcb_atom_t activeWindow = XCB_ATOM_NONE;
    xcb_atom_t state = XCB_ATOM_NONE;
    xcb_atom_t demandsAttention = XCB_ATOM_NONE;
    xcb_atom_t supportingCheck = XCB_ATOM_NONE;
    xcb_atom_t userTime = XCB_ATOM_NONE;
};

const Atoms& AtomsOf(xcb_connection_t* connection) {
    static std::mutex mutex;
    static xcb_connection_t* of = nullptr;
    static Atoms atoms;
    const std::lock_guard lock(mutex);
    if (of != connection) {
        of = connection;
        atoms.activeWindow = InternAtom(connection, "_NET_ACTIVE_WINDOW");
        atoms.state = InternAtom(connection, "_NET_WM_STATE");
        atoms.demandsAttention = InternAtom(connection, "_NET_WM_STATE_DEMANDS_ATTENTION");
        atoms.supportingCheck = InternAtom(connection, "_NET_SUPPORTING_WM_CHECK");
        atoms.userTime = InternAtom(connection, "_NET_WM_USER_TIME");
    }
    return atoms;
}

// The window that `window`'s _NET_SUPPORTING_WM_CHECK names, none when it has none.
xcb_window_t CheckWindowNamedBy(xcb_connection_t* connection, xcb_window_t window,
                                xcb_atom_t check) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
    xcb_window_t named = XCB_NONE;
    if (reply && reply->type == XCB_ATOM_WINDOW && reply->format == 32 &&
        xcb_get_property_value_length(reply) >= 4)
        named = *static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return named;
}

// The window manager's check window: the window the root's _NET_SUPPORTING_WM_CHECK names, which
// names itself the same way while the manager that made it runs (none without a manager). Kept
// once found: while it still names itself it is the running manager's, one round trip; a manager
// started since is looked up again, two more.
xcb_window_t ManagersCheckWindow(xcb_connection_t* connection, xcb_window_t root) {
    static std::mutex mutex;
    static xcb_connection_t* of = nullptr;
    static xcb_window_t kept = XCB_NONE;
    const xcb_atom_t check = AtomsOf(connection).supportingCheck;
    if (check == XCB_ATOM_NONE)
        return XCB_NONE;
    const std::lock_guard lock(mutex);
    if (of == connection && kept != XCB_NONE && CheckWindowNamedBy(connection, kept, check) == kept)
        return kept;
    of = connection;
    kept = XCB_NONE;
    const xcb_window_t named = CheckWindowNamedBy(connection, root, check);
    if (named != XCB_NONE && CheckWindowNamedBy(connection, named, check) == named)
        kept = named;
    return kept;
}

// The children a tree query answered (none when its window has gone).
std::vector<xcb_window_t> Children(xcb_connection_t* connection, xcb_query_tree_cookie_t cookie) {
    std::vector<xcb_window_t> children;
    if (xcb_query_tree_reply_t* reply = xcb_query_tree_reply(connection, cookie, nullptr)) {
        const xcb_window_t* first = xcb_query_tree_children(reply);
        children.assign(first, first + xcb_query_tree_children_length(reply));
        std::free(reply);
    }
    return children;
}

// Whether the window manager's window `window` frames a window of another client: a manager may
// focus the frame of a client that takes no keys itself, which is where the user went then. A
// frame holds its client as a child, or as a grandchild inside a window of the manager's own;
// the grandchildren are asked for at once, two round trips in all.
bool FramesAnotherClient(xcb_connection_t* connection, xcb_window_t window,
                         const std::function<bool(xcb_window_t)>& managers,
                         const std::function<bool(xcb_window_t)>& programs) {
    bool another = false;
    std::vector<xcb_query_tree_cookie_t> inner;
    for (const xcb_window_t child : Children(connection, xcb_query_tree(connection, window))) {
        if (!managers(child))
            another = another || !programs(child);
        else if (!another)
            inner.push_back(xcb_query_tree(connection, child));
    }
    for (const xcb_query_tree_cookie_t cookie : inner) // every reply taken, none left queued
        for (const xcb_window_t grandchild : Children(connection, cookie))
            another = another || (!managers(grandchild) && !programs(grandchild));
    return another;
}

// Whether the focus is on one of the program's windows or on nobody's. A window belongs to a
// connection when the connection made it: its id lies in the range the server gave the
// connection. Nobody holds the focus when it is on no window, on the pointer's root or on a root,
// or on a window of the window manager's own (the connection that made its check window): a
// manager parks the focus on one of its own when no managed window has it (between two of the
// program's windows, one closed before the next shows). Only a window of another client, or a
// frame around one, is where the user went. One round trip where the focus is the program's or
// on a root; where it is on another connection's, one more (the manager's check window, three
// the first time or after a manager started since), and two where that is the manager's.
bool FocusIsOnConnectionOrNobodys(xcb_connection_t* connection, xcb_window_t* focused) {
    *focused = XCB_NONE;
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    if (!reply)
        return false;
    const xcb_window_t window = reply->focus;
    std::free(reply);
    if (window == XCB_NONE || window == XCB_INPUT_FOCUS_POINTER_ROOT)
        return true;
    *focused = window;
    const xcb_setup_t* setup = xcb_get_setup(connection);
    if (!setup)
        return false;
    const auto connectionOf = [mask = setup->resource_id_mask](xcb_window_t w) {
        return w & ~mask;
    };
    if (connectionOf(window) == setup->resource_id_base)
        return true;
    xcb_window_t root = XCB_NONE;
    for (auto screens = xcb_setup_roots_iterator(setup); screens.rem; xcb_screen_next(&screens)) {
        if (screens.data->root == window)
            return true;
        if (root == XCB_NONE)
            root = screens.data->root;
    }
    const xcb_window_t manager = ManagersCheckWindow(connection, root);
    const auto managers = [&](xcb_window_t w) {
        return manager != XCB_NONE && connectionOf(w) == connectionOf(manager);
    };
    const auto programs = [&](xcb_window_t w) {
        return connectionOf(w) == setup->resource_id_base;
    };
    return managers(window) && !FramesAnotherClient(connection, window, managers, programs);
}

// Whether X time `a` is later than `b` (the server's millisecond clock wraps after 49 days).
bool Later(xcb_timestamp_t a, xcb_timestamp_t b) {
    return static_cast<std::int32_t>(a - b) > 0;
}

// Whether a press of pointer button `button` is a click: buttons 4 to 7 are the wheel's turns
// (up, down, left, right), which move no focus; a turn over another program is not the user going
// there.
bool Clicks(std::uint32_t button) {
    return button < 4 || button > 7;
}

// The time of a key press or a click the program's connection was sent (core events, or the
// input extension's, by which Qt takes the pointer's buttons); none for any other event, and none
// for a turn of the wheel.
std::optional<xcb_timestamp_t> PressTime(const xcb_generic_event_t& event, std::uint8_t input) {
    switch (event.response_type & 0x7f) {
    case XCB_KEY_PRESS:
        return reinterpret_cast<const xcb_key_press_event_t&>(event).time;
    case XCB_BUTTON_PRESS: {
        const auto& press = reinterpret_cast<const xcb_button_press_event_t&>(event);
        if (!Clicks(press.detail))
            break;
        return press.time;
    }
    case XCB_GE_GENERIC: {
        const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
        if (input == 0 || generic.extension != input)
            break;
        // Every event of the extension below carries its time and its detail (the key or the
        // button) at the same places.
        const auto& press = reinterpret_cast<const xcb_input_raw_button_press_event_t&>(event);
        switch (generic.event_type) {
        case XCB_INPUT_BUTTON_PRESS:
        case XCB_INPUT_RAW_BUTTON_PRESS:
            if (!Clicks(press.detail))
                break;
            return press.time;
        case XCB_INPUT_KEY_PRESS:
        case XCB_INPUT_TOUCH_BEGIN:
        case XCB_INPUT_RAW_KEY_PRESS:
            return press.time;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return std::nullopt;
}

// Whether a press (see PressTime) is a key's, not a click.
bool IsKey(const xcb_generic_event_t& event, std::uint8_t input) {
    const std::uint8_t kind = event.response_type & 0x7f;
    if (kind == XCB_KEY_PRESS)
        return true;
    if (kind != XCB_GE_GENERIC || input == 0)
        return false;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    return generic.extension == input && (generic.event_type == XCB_INPUT_KEY_PRESS ||
                                          generic.event_type == XCB_INPUT_RAW_KEY_PRESS);
}

// The input extension's major opcode on `connection`, 0 where the server lacks it.
std::uint8_t InputOpcode(xcb_connection_t* connection) {
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(connection, &xcb_input_id);
    return input && input->present ? input->major_opcode : 0;
}

// The user's key presses and clicks anywhere on the display against the program's own. The X
// server sends every client that asks for them on the root windows the input extension's raw
// presses, whichever window has the focus and also while the window manager holds the keyboard
// (Alt+Tab); they come on a connection of their own, whose queue the program does not read
// otherwise, so that a look at it after a round trip has every press made before. The program's
// own presses are those Qt reads from its connection. A press elsewhere later than the program's
// last is the user going to another window; without one, the focus on another program's window
// is where the window manager put it back as one of the program's windows closed. The program's
// own last press is also the time its requests for the focus carry (see xcb_send_event below), so
// it is kept also where the display's presses cannot be watched. Costs a wake-up per press on
// the display, and a round trip on the second connection for each look made while the focus is
// another program's.
class InputWatch final : public QAbstractNativeEventFilter {
public:
    explicit InputWatch(xcb_connection_t* programs) : programsInput_(InputOpcode(programs)) {
        if (const xcb_setup_t* setup = xcb_get_setup(programs))
            programsBase_ = setup->resource_id_base;
        QCoreApplication::instance()->installNativeEventFilter(this);
        // The program's server: $DISPLAY, which Qt connects to as well (its -display argument
        // aside, which the comparison of the root windows below catches).
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) || !SameServer(programs) || !SelectPresses())
            return;
        watching_ = true;
        clock_ = MakeClock();
        notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_),
                                                      QSocketNotifier::Read);
        QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
            const std::lock_guard lock(mutex_);
            Drain();
        });
    }

    ~InputWatch() override {
        QCoreApplication::instance()->removeNativeEventFilter(this);
        notifier_.reset();
        xcb_disconnect(connection_);
    }

    InputWatch(const InputWatch&) = delete;
    InputWatch& operator=(const InputWatch&) = delete;

    // Whether the display's presses are watched.
    bool Watching() const { return watching_; }

    // Whether the user pressed a key or clicked since the program's last press, elsewhere then:
    // true where the presses cannot be watched (no input extension, a connection broken).
    bool PressedElsewhere() {
        if (!watching_)
            return true;
        const std::lock_guard lock(mutex_);
        // Every press the server took before this request is queued before its reply.
        xcb_get_input_focus_reply_t* reply =
            xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
        Drain();
        if (!reply)
            return true; // the watch's connection broke
        std::free(reply);
        return Elsewhere();
    }

    // A time of the server's that no press elsewhere since the program's own last one came
    // before, and every press still to come comes after: the time a focus change the program
    // makes must carry where one made with the time of its press was refused, the window
    // manager having moved the focus since (back to the program's window that had it, as one of
    // the program's windows closed). A click on another program after that time is later: the
    // server refuses the change after the window manager's for the click, and grants the
    // window manager's after the change. None where the user pressed something elsewhere since
    // the program's last press, or where the presses cannot be watched. Two round trips at
    // least, and a wait for the server's clock to go on by a millisecond.
    std::optional<xcb_timestamp_t> TimeBeforeAnyPressElsewhere() {
        if (!watching_ || clock_ == XCB_NONE)
            return std::nullopt;
        const std::lock_guard lock(mutex_);
        const std::optional<xcb_timestamp_t> time = ServerTime();
        if (!time)
            return std::nullopt;
        // Every press the server took before a later time is read before that time comes back.
        for (int tries = 0; tries < 100; ++tries) {
            const std::optional<xcb_timestamp_t> now = ServerTime();
            if (!now)
                return std::nullopt;
            if (Later(*now, *time)) {
                if (Elsewhere())
                    return std::nullopt;
                return time;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return std::nullopt;
    }

    // The time of the program's own last key press or click, none before the first.
    std::optional<xcb_timestamp_t> OwnPress() {
        const std::lock_guard lock(mutex_);
        return own_;
    }

    // Whether the key pressed at `time` came after a click on another program, before the
    // window manager moved the focus there: see nativeEventFilter.
    bool Outranked(xcb_timestamp_t time) {
        const std::lock_guard lock(mutex_);
        return std::find(outrankedKeys_.begin(), outrankedKeys_.end(), time) !=
               outrankedKeys_.end();
    }

    // The program's own presses. A key the program is sent after the user clicked another
    // program, before the window manager has moved the focus there (it is late on a loaded
    // machine), was typed for that program: it is no press of the program's, nor does it make
    // the program take the focus with its time, later than the click. So until the focus moves
    // or the user clicks the program.
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto& event = *static_cast<const xcb_generic_event_t*>(message);
        const std::uint8_t kind = event.response_type & 0x7f;
        if (kind == XCB_FOCUS_IN || kind == XCB_FOCUS_OUT) {
            if (reinterpret_cast<const xcb_focus_in_event_t&>(event).mode ==
                XCB_NOTIFY_MODE_NORMAL) {
                const std::lock_guard lock(mutex_);
                clickElsewhere_.reset();
            }
            return false;
        }
        if (const auto time = PressTime(event, programsInput_)) {
            const std::lock_guard lock(mutex_);
            if (!IsKey(event, programsInput_)) {
                clickElsewhere_.reset();
            } else if (FollowsAClickElsewhere(*time)) {
                outrankedKeys_[nextOutranked_++ % outrankedKeys_.size()] = *time;
                return false;
            }
            Count(own_, owns_, *time);
        }
        return false;
    }

private:
    // Keeps the latest of the times `time` and `latest`, with how many presses came at it.
    static void Count(std::optional<xcb_timestamp_t>& latest, int& at, xcb_timestamp_t time) {
        if (!latest || Later(time, *latest)) {
            latest = time;
            at = 1;
        } else if (time == *latest) {
            ++at;
        }
    }

    // Whether a press on the display came after the program's own last one, of those read so
    // far: a later one, or one more in the same millisecond than the program had then. The
    // server's clock counts milliseconds, and a click on another program in the millisecond of
    // the program's own key is the user's last word: the focus goes where they clicked.
    bool Elsewhere() const {
        if (!anywhere_)
            return false;
        if (!own_ || Later(*anywhere_, *own_))
            return true;
        return *anywhere_ == *own_ && anywheres_ > owns_;
    }

    bool SameServer(xcb_connection_t* programs) const {
        const xcb_setup_t* ours = xcb_get_setup(connection_);
        const xcb_setup_t* theirs = xcb_get_setup(programs);
        return ours && theirs && xcb_setup_roots_iterator(ours).rem > 0 &&
               xcb_setup_roots_iterator(theirs).rem > 0 &&
               xcb_setup_roots_iterator(ours).data->root ==
                   xcb_setup_roots_iterator(theirs).data->root;
    }

    // Raw presses of the master devices on every root window; the extension's version 2.1 at
    // least, from which on they come during grabs too.
    bool SelectPresses() {
        input_ = InputOpcode(connection_);
        if (input_ == 0)
            return false;
        xcb_input_xi_query_version_reply_t* version = xcb_input_xi_query_version_reply(
            connection_, xcb_input_xi_query_version(connection_, 2, 2), nullptr);
        const bool recent =
            version && (version->major_version > 2 ||
                        (version->major_version == 2 && version->minor_version >= 1));
        std::free(version);
        if (!recent)
            return false;
        struct {
            xcb_input_event_mask_t head;
            std::uint32_t mask;
        } presses{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                  XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS};
        bool selected = true;
        for (auto roots = xcb_setup_roots_iterator(xcb_get_setup(connection_)); roots.rem;
             xcb_screen_next(&roots)) {
            xcb_generic_error_t* error = xcb_request_check(
                connection_, xcb_input_xi_select_events_checked(connection_, roots.data->root, 1,
                                                                &presses.head));
            selected = selected && !error;
            std::free(error);
        }
        return selected;
    }

    // A window of the watch's own, never mapped, whose property changes tell the server's time.
    xcb_window_t MakeClock() {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        clockAtom_ = InternAtom(connection_, "_VELMORA_FOCUS_CLOCK");
        if (!screen || clockAtom_ == XCB_ATOM_NONE)
            return XCB_NONE;
        const xcb_window_t window = xcb_generate_id(connection_);
        const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_generic_error_t* error = xcb_request_check(
            connection_,
            xcb_create_window_checked(connection_, 0, window, screen->root, -1, -1, 1, 1, 0,
                                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                      XCB_CW_EVENT_MASK, &events));
        const bool made = !error;
        std::free(error);
        return made ? window : XCB_NONE;
    }

    // The server's time now: the time of a change of the clock's property, every event the
    // server sent before it taken (the presses among them kept). None where the connection
    // broke.
    std::optional<xcb_timestamp_t> ServerTime() {
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, clock_, clockAtom_, XCB_ATOM_STRING,
                            8, 0, nullptr);
        xcb_flush(connection_);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            std::optional<xcb_timestamp_t> time;
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto& change = *reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (change.window == clock_ && change.atom == clockAtom_)
                    time = change.time;
            } else if (const auto press = PressTime(*event, input_)) {
                Saw(*event, *press);
            }
            std::free(event);
            if (time)
                return time;
        }
        return std::nullopt;
    }

    // A press on the display: the latest is kept, and a click among the latest clicks.
    void Saw(const xcb_generic_event_t& event, xcb_timestamp_t time) {
        Count(anywhere_, anywheres_, time);
        if (!IsKey(event, input_))
            clicks_[nextClick_++ % clicks_.size()] = time;
    }

    // Takes what the server sent, keeping the latest press. A connection the server closed is
    // read no more (its socket would stay readable).
    void Drain() {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if (const auto time = PressTime(*event, input_))
                Saw(*event, *time);
            std::free(event);
        }
        if (xcb_connection_has_error(connection_) && notifier_)
            notifier_->setEnabled(false);
    }

    // Whether a click on another program came after the program's own last press and not after
    // its key at `time` (a click on the program itself reaches the program before a later key).
    // Every press before the key is read first: the raw press of the key itself tells, or else
    // a round trip.
    bool FollowsAClickElsewhere(xcb_timestamp_t time) {
        if (!watching_)
            return false;
        if (clickElsewhere_)
            return !Later(*clickElsewhere_, time);
        Drain();
        if (!anywhere_ || Later(time, *anywhere_)) {
            xcb_get_input_focus_reply_t* reply =
                xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr);
            std::free(reply);
            Drain();
        }
        for (const xcb_timestamp_t click : clicks_) {
            if (click == 0 || Later(click, time) || (own_ && !Later(click, *own_)))
                continue;
            if (!PointerOnAnotherProgram())
                return false;
            clickElsewhere_ = click;
            return true;
        }
        return false;
    }

    // Whether the pointer is on another program's window, or on the frame the window manager
    // keeps around one: not on no window, nor on the program's own or its frame (its title bar,
    // a click on which moves no focus). Where the click was, the pointer still is. A round trip,
    // two or three more on a frame.
    bool PointerOnAnotherProgram() {
        const xcb_setup_t* setup = xcb_get_setup(connection_);
        if (!setup)
            return false;
        xcb_query_pointer_reply_t* reply = xcb_query_pointer_reply(
            connection_, xcb_query_pointer(connection_, xcb_setup_roots_iterator(setup).data->root),
            nullptr);
        const xcb_window_t top = reply ? reply->child : xcb_window_t{XCB_NONE};
        std::free(reply);
        const auto programs = [this, mask = setup->resource_id_mask](xcb_window_t w) {
            return (w & ~mask) == programsBase_;
        };
        if (top == XCB_NONE || programs(top))
            return false;
        std::vector<xcb_query_tree_cookie_t> inner;
        for (const xcb_window_t child : Children(connection_, xcb_query_tree(connection_, top))) {
            if (programs(child))
                return false;
            inner.push_back(xcb_query_tree(connection_, child));
        }
        bool program = false;
        for (const xcb_query_tree_cookie_t cookie : inner) // every reply taken, none left queued
            for (const xcb_window_t grandchild : Children(connection_, cookie))
                program = program || programs(grandchild);
        return !program;
    }

    xcb_connection_t* connection_ = nullptr;
    std::uint8_t programsInput_ = 0;
    xcb_window_t programsBase_ = 0;
    // The latest clicks on the display, and the click on another program that keys the program
    // is sent follow, until the focus moves; those keys' times.
    std::array<xcb_timestamp_t, 8> clicks_{};
    std::size_t nextClick_ = 0;
    std::optional<xcb_timestamp_t> clickElsewhere_;
    std::array<xcb_timestamp_t, 32> outrankedKeys_{};
    std::size_t nextOutranked_ = 0;
    std::uint8_t input_ = 0;
    bool watching_ = false;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::mutex mutex_;
    std::optional<xcb_timestamp_t> anywhere_;
    std::optional<xcb_timestamp_t> own_;
    // How many presses came at those times.
    int anywheres_ = 0;
    int owns_ = 0;
    xcb_window_t clock_ = XCB_NONE;
    xcb_atom_t clockAtom_ = XCB_ATOM_NONE;
};

// The watch of the ActivationGuard alive, none without one.
std::atomic<InputWatch*> inputWatch{nullptr};

// Whether the program may take the focus now: the focus is the program's or nobody's, or on
// another program's window with no press there since the program's own last one. `focused`,
// when given, gets the window that has the focus (none for no window or a root).
bool MayTakeFocus(xcb_connection_t* connection, xcb_window_t* focused = nullptr) {
    xcb_window_t window = XCB_NONE;
    const bool ours = FocusIsOnConnectionOrNobodys(connection, &window);
    if (focused)
        *focused = window;
    if (ours)
        return true;
    InputWatch* watch = inputWatch;
    return watch && !watch->PressedElsewhere();
}

// The same on the program's connection; true where the program does not run on an X server.
bool MayTakeFocus() {
    xcb_connection_t* connection = XcbConnection();
    return !connection || MayTakeFocus(connection);
}

// _NET_WM_USER_TIME on the program's server, read by xcb_change_property below without a round
// trip (none before the guard is made).
std::atomic<xcb_atom_t> userTimeAtom{XCB_ATOM_NONE};

// The time a request for the focus carries once the guard lets it through: the time of the
// program's own last key press or click, the one that led to it, where `time` is later or the
// server's current time (0); `time` where the program has had no press yet. Qt stamps its
// requests with the newest time the server has sent it, often later than a click on another
// program that the window manager handles just after the guard's look: the manager would grant
// such a request, and the server a focus change, after the click. With the press's time they
// refuse it: the user's click came later.
xcb_timestamp_t TimeOfOwnPress(xcb_timestamp_t time) {
    InputWatch* watch = inputWatch;
    const std::optional<xcb_timestamp_t> own = watch ? watch->OwnPress() : std::nullopt;
    if (own && (time == XCB_CURRENT_TIME || Later(time, *own)))
        return *own;
    return time;
}

// See InputWatch::TimeBeforeAnyPressElsewhere; none without the guard.
std::optional<xcb_timestamp_t> TimeBeforeAnyPressElsewhere() {
    InputWatch* watch = inputWatch;
    return watch ? watch->TimeBeforeAnyPressElsewhere() : std::nullopt;
}

// Whether the X focus is on `window`: one round trip, after every request made before.
bool FocusIsOn(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_input_focus_reply_t* reply =
        xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
    const bool on = reply && reply->focus == window;
    std::free(reply);
    return on;
}

// The X library's own definition of a request the program defines too.
template <typename Function> Function* Next(const char* name) {
    void* next = dlsym(RTLD_NEXT, name);
    if (!next) {
        std::fprintf(stderr, "the X library's %s is missing\n", name);
        std::abort();
    }
    return reinterpret_cast<Function*>(next);
}

using SendEvent = xcb_void_cookie_t(xcb_connection_t*, uint8_t, xcb_window_t, uint32_t,
                                    const char*);
using SetInputFocus = xcb_void_cookie_t(xcb_connection_t*, uint8_t, xcb_window_t, xcb_timestamp_t);
using ChangeProperty = xcb_void_cookie_t(xcb_connection_t*, uint8_t, xcb_window_t, xcb_atom_t,
                                         xcb_atom_t, uint8_t, uint32_t, const void*);

// A request to make one of the program's windows active, as Qt addressed it to the window
// manager, or as the program makes it for the window a closed box was opened from (which only
// takes the focus where it may, never asking for attention).
struct Activation {
    xcb_connection_t* connection;
    xcb_window_t window;
    xcb_window_t root;
    std::uint32_t mask;
    bool asksForAttention = true;
    // How many more looks, kLaterLookGap apart, wait for the window manager to map the window
    // (two seconds in all) before it takes the focus.
    int waitsForMap = 100;
};

// The mask Qt sends a `_NET_ACTIVE_WINDOW` message to the root window with.
constexpr std::uint32_t kToTheWindowManager =
    XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT;

// The first root window of the program's server.
xcb_window_t FirstRoot(xcb_connection_t* connection) {
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto roots = xcb_setup_roots_iterator(setup);
    return setup && roots.rem ? roots.data->root : xcb_window_t{XCB_NONE};
}

// Whether `window` and every window above it are mapped: only then can it take the focus. The
// window manager maps a window's frame around the time it maps the window itself.
bool Viewable(xcb_connection_t* connection, xcb_window_t window) {
    xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
        connection, xcb_get_window_attributes(connection, window), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

// Marks the window as wanting the user's attention: the window manager shows it so and leaves
// the focus where it is.
void AskForAttention(const Activation& a) {
    static SendEvent* const send = Next<SendEvent>("xcb_send_event");
    const Atoms& atoms = AtomsOf(a.connection);
    if (atoms.state == XCB_ATOM_NONE || atoms.demandsAttention == XCB_ATOM_NONE)
        return;
    xcb_client_message_event_t attention{};
    attention.response_type = XCB_CLIENT_MESSAGE;
    attention.format = 32;
    attention.window = a.window;
    attention.type = atoms.state;
    attention.data.data32[0] = 1; // add
    attention.data.data32[1] = atoms.demandsAttention;
    attention.data.data32[3] = 1; // from an application
    send(a.connection, 0, a.root, a.mask, reinterpret_cast<const char*>(&attention));
}

enum class Taking {
    Taken,
    // Refused with a press since the program's own while the focus is still the program's or
    // nobody's: either a press on the program that it has not read yet (a click on one of its
    // windows, which the window manager focused before the press reached the program), or one
    // on another program that the window manager has not handled yet. Which one, a later look
    // tells.
    Unsure,
    Refused,
};

// The program moves the focus to the window itself, never asking the window manager: the X
// server orders focus changes by their times, and ignores one whose time is before the last
// change's, so a change made with a time before the user's press elsewhere loses to the window
// manager's change for that press, in whichever order the two arrive. First with a time just
// before the program's own last press (the one that led here, or the click on the program that
// the window manager answered with the focus): a click elsewhere in the same millisecond as
// that press wins too. Refused, the focus was moved since (by the window manager, back to the
// window under a box that closed, or to the window clicked, with a time of its own), and the
// program tries with a time of the server's that no press elsewhere came before and every
// later press comes after. A window manager that moves the focus on meanwhile gets two more
// tries.
Taking TakeFocus(const Activation& a, xcb_timestamp_t stamped) {
    static SetInputFocus* const set = Next<SetInputFocus>("xcb_set_input_focus");
    const xcb_timestamp_t own = TimeOfOwnPress(stamped);
    set(a.connection, XCB_INPUT_FOCUS_PARENT, a.window, own > 1 ? own - 1 : own);
    if (FocusIsOn(a.connection, a.window))
        return Taking::Taken;
    for (int tries = 0; tries < 3; ++tries) {
        const std::optional<xcb_timestamp_t> time = TimeBeforeAnyPressElsewhere();
        if (!time)
            break;
        set(a.connection, XCB_INPUT_FOCUS_PARENT, a.window, *time);
        if (FocusIsOn(a.connection, a.window))
            return Taking::Taken;
    }
    InputWatch* watch = inputWatch;
    xcb_window_t focused = XCB_NONE;
    if (watch && watch->Watching() && FocusIsOnConnectionOrNobodys(a.connection, &focused) &&
        watch->PressedElsewhere())
        return Taking::Unsure;
    return Taking::Refused;
}

// How many times, and how far apart, an unsure activation looks again: half a second in all,
// time enough for the program to read a press of its own that it had not.
constexpr int kLaterLooks = 25;
constexpr std::chrono::milliseconds kLaterLookGap{20};

void ActivateOrAskForAttention(const Activation& a, xcb_timestamp_t stamped, int looksLeft);
void KeepFocusOn(const Activation& a);

// The window shown among the program's windows whose X window is `window`, none once it is gone
// or hidden.
QWindow* ShownWindow(xcb_window_t window) {
    for (QWindow* shown : QGuiApplication::topLevelWindows())
        if (shown->handle() && static_cast<xcb_window_t>(shown->winId()) == window &&
            shown->isVisible())
            return shown;
    return nullptr;
}

// Looks again a moment later, while the window is still shown and has not got the focus
// meanwhile.
void LookAgainLater(const Activation& a, int looksLeft) {
    QTimer::singleShot(kLaterLookGap, qApp, [a, looksLeft] {
        if (guards == 0 || XcbConnection() != a.connection)
            return;
        QWindow* shown = ShownWindow(a.window);
        if (!shown || QGuiApplication::focusWindow() == shown)
            return;
        ActivateOrAskForAttention(a, XCB_CURRENT_TIME, looksLeft);
    });
}

// What the program does with a request to activate one of its windows once it has had the
// focus, in place of the request to the window manager that Qt makes: a manager may grant that
// whatever its time (openbox does), also after a click on another program that it handles just
// before it, made after the look below. While the program may take the focus (it is the
// program's or nobody's, or another program's that the user did not go to), the program moves
// it itself (TakeFocus); where the user went to another program, or the program cannot tell in
// time whether they did, the window only asks for attention.
void ActivateOrAskForAttention(const Activation& a, xcb_timestamp_t stamped, int looksLeft) {
    xcb_window_t focused = XCB_NONE;
    if (MayTakeFocus(a.connection, &focused)) {
        // The window has the focus already (a click on it, or a window manager that focused it).
        // The window a closed box was opened from may have it from the program already (the
        // keys' owner takes it at once): kept there all the same, against a window manager that
        // moves it on as the box goes (xfwm4 to the main window, later with its compositor on).
        if (focused == a.window) {
            if (!a.asksForAttention)
                KeepFocusOn(a);
            return;
        }
        // Mapped without activation, the window waits for the window manager to map its frame.
        if (a.waitsForMap > 0 && !Viewable(a.connection, a.window)) {
            Activation later = a;
            --later.waitsForMap;
            LookAgainLater(later, looksLeft);
            return;
        }
        switch (TakeFocus(a, stamped)) {
        case Taking::Taken: {
            // On top, as a window manager puts a window it activates: one may have stacked the
            // window, mapped without activation, below the focused one.
            const std::uint32_t above = XCB_STACK_MODE_ABOVE;
            xcb_configure_window(a.connection, a.window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
            xcb_flush(a.connection);
            KeepFocusOn(a);
            return;
        }
        case Taking::Unsure:
            if (looksLeft > 0) {
                LookAgainLater(a, looksLeft - 1);
                return;
            }
            break;
        case Taking::Refused:
            break;
        }
    }
    if (a.asksForAttention)
        AskForAttention(a);
}

// The window the program last gave the focus itself, with the program's press that led there:
// for a moment after, until the user presses a key or clicks again, anywhere, the focus stays
// there. A window manager may move it on its own right after, to the window it chooses as a box
// closes (xfwm4 the main window, where the program gave it back to the dialog the box was
// opened from), or to none as it maps a window; the program then moves it back from its own
// windows or nobody's, a few times at most, never from another program's. Later moves without
// a press are left alone. The Qt thread's alone.
struct Kept {
    Activation activation;
    std::optional<xcb_timestamp_t> press;
    std::chrono::steady_clock::time_point until;
    int moves = 0;
};
std::optional<Kept> kept;
constexpr int kMovesBack = 3;
constexpr std::chrono::seconds kKeptFor{2};

void KeepFocusOn(const Activation& a) {
    InputWatch* watch = inputWatch;
    kept = Kept{a, watch ? watch->OwnPress() : std::nullopt,
                std::chrono::steady_clock::now() + kKeptFor, 0};
}

// The focus left the window it was kept on (`now` has it, none where it is not the program's):
// moved back where no press since the program's own one came (the user did not move it) and the
// focus is on another of the program's windows or on nobody's. Another program's window keeps
// it, however it got it: one that showed by itself (a message, a program done starting), or
// that a pager or a script activated.
void FocusMoved(QWindow* now) {
    if (!kept || guards == 0)
        return;
    if (now && now->handle() && static_cast<xcb_window_t>(now->winId()) == kept->activation.window)
        return;
    QTimer::singleShot(0, qApp, [] {
        if (!kept)
            return;
        Kept& k = *kept;
        InputWatch* watch = inputWatch;
        xcb_window_t focused = XCB_NONE;
        const bool keep = guards > 0 && XcbConnection() == k.activation.connection &&
                          std::chrono::steady_clock::now() < k.until &&
                          ShownWindow(k.activation.window) && k.moves < kMovesBack && watch &&
                          watch->OwnPress() == k.press && !watch->PressedElsewhere() &&
                          FocusIsOnConnectionOrNobodys(k.activation.connection, &focused);
        if (!keep) {
            kept.reset();
            return;
        }
        if (focused == k.activation.window)
            return;
        ++k.moves;
        if (TakeFocus(k.activation, k.press.value_or(XCB_CURRENT_TIME)) != Taking::Taken)
            kept.reset();
    });
}

} // namespace

bool KeyFollowsAClickElsewhere(unsigned long time) {
    InputWatch* watch = inputWatch;
    return watch && time != XCB_CURRENT_TIME &&
           watch->Outranked(static_cast<xcb_timestamp_t>(time));
}

bool FocusIsTheProgramsOrNobodys(unsigned long* focused) {
    if (focused)
        *focused = 0;
    xcb_connection_t* connection = XcbConnection();
    if (!connection)
        return true;
    xcb_window_t window = XCB_NONE;
    const bool programs = FocusIsOnConnectionOrNobodys(connection, &window);
    if (focused)
        *focused = window;
    return programs;
}

bool TakesFocusWhenShown(const QWidget& window) {
    switch (window.windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
        break;
    default:
        return false;
    }
    return !(window.windowFlags() &
             (Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint)) &&
           !window.testAttribute(Qt::WA_ShowWithoutActivating);
}

void ActivateWithinProgram(QWidget& widget) {
    QWidget* window = widget.window();
    if (QApplication::activeWindow() == window || !MayTakeFocus())
        return;
    window->activateWindow();
}

// Sees the program's top-level windows as they are shown and hidden. Once the program has had
// the focus, one that takes the focus as it shows (not a popup, a tool window or one shown
// without activation anyway) is mapped without activation, a user time of 0, so that no window
// manager gives it the focus on its own: one may, as it maps a box over the program's window
// that it still takes for focused, although it already gave the focus to another program for
// a click there. Where the program may take the focus, the window asks for it once mapped, and
// the program gives it the focus itself (ActivateOrAskForAttention) with the time of its own
// last press, which the server orders against that click. Such a window hidden while it had the
// focus gives it back to the window it was opened from, the program's window active as it
// showed.
class ActivationGuard::Shows final : public QObject {
public:
    Shows() {
        QObject::connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [](QWindow* window) {
            if (window)
                hadFocus = true;
            FocusMoved(window);
        });
        qApp->installEventFilter(this);
        if (xcb_connection_t* connection = XcbConnection()) {
            watch_ = std::make_unique<InputWatch>(connection);
            inputWatch = watch_.get();
            userTimeAtom = AtomsOf(connection).userTime;
        }
    }

    ~Shows() override {
        inputWatch = nullptr;
        userTimeAtom = XCB_ATOM_NONE;
        kept.reset();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) ||
            !watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !hadFocus || !TakesFocusWhenShown(*widget))
            return false;
        if (event->type() == QEvent::Hide) {
            if (!event->spontaneous())
                Hidden(*widget);
            return false;
        }
        QWindow* handle = widget->windowHandle();
        if (!handle)
            return false;
        ++shows_;
        std::erase_if(openers_,
                      [widget](const Opener& o) { return !o.window || o.window == widget; });
        if (QWidget* active = QApplication::activeWindow(); active && active != widget)
            openers_.push_back({widget, active});
        // Read by Qt's X platform as it maps the window: a user time of 0.
        handle->setProperty("_q_showWithoutActivating", true);
        // Made once the window manager has mapped the window (Qt's X platform defers it till
        // then); a modal window asks anyway.
        if (MayTakeFocus())
            handle->requestActivate();
        return false;
    }

private:
    struct Opener {
        QPointer<QWidget> window;
        QPointer<QWidget> opener;
    };

    QWidget* OpenerOf(const QWidget* window) const {
        for (const Opener& o : openers_)
            if (o.window == window)
                return o.opener;
        return nullptr;
    }

    // A window that had the focus closed: the window it was opened from takes it back (or the
    // one that was opened from, where that one has closed too), unless the program has shown
    // another window since, which takes it itself.
    void Hidden(QWidget& window) {
        QWindow* handle = window.windowHandle();
        const bool hadKeys =
            QApplication::activeWindow() == &window ||
            (kept && handle && handle->handle() &&
             static_cast<xcb_window_t>(handle->winId()) == kept->activation.window);
        QWidget* opener = OpenerOf(&window);
        for (int depth = 0; opener && !opener->isVisible() && depth < 8; ++depth)
            opener = OpenerOf(opener);
        if (!opener && window.parentWidget())
            opener = window.parentWidget()->window();
        if (!hadKeys || !opener || opener == &window || !opener->isVisible())
            return;
        QTimer::singleShot(0, this, [this, to = QPointer<QWidget>(opener), shows = shows_] {
            if (!to || !to->isVisible() || shows != shows_)
                return;
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != to)
                return;
            xcb_connection_t* connection = XcbConnection();
            QWindow* toHandle = to->windowHandle();
            if (!connection || !toHandle || !toHandle->handle())
                return;
            Activation a{connection, static_cast<xcb_window_t>(toHandle->winId()),
                         FirstRoot(connection), kToTheWindowManager};
            a.asksForAttention = false;
            ActivateOrAskForAttention(a, XCB_CURRENT_TIME, kLaterLooks);
        });
    }

    std::unique_ptr<InputWatch> watch_;
    std::vector<Opener> openers_;
    // Windows shown so far.
    unsigned long shows_ = 0;
};

ActivationGuard::ActivationGuard() : shows_(std::make_unique<Shows>()) {
    ++guards;
}

ActivationGuard::~ActivationGuard() {
    --guards;
}

} // namespace platform::qt

// The X library's requests that make a window active, and the one that sets the user time a
// window is mapped and activated with, as the program defines them: the program exports them
// (platform/qt/CMakeLists.txt), so Qt's X platform, loaded later, calls these instead of the
// library's, which they call in turn. Once the program has had the focus, what they let through
// carries the time of the program's own last press (TimeOfOwnPress), and a request to the window
// manager to activate a window becomes the program's own focus change
// (ActivateOrAskForAttention).
extern "C" {

xcb_void_cookie_t xcb_send_event(xcb_connection_t* connection, uint8_t propagate,
                                 xcb_window_t destination, uint32_t mask, const char* event) {
    using namespace platform::qt;
    static SendEvent* const send = Next<SendEvent>("xcb_send_event");
    const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
    if (guards > 0 && hadFocus && (message->response_type & 0x7f) == XCB_CLIENT_MESSAGE &&
        message->format == 32) {
        const Atoms& atoms = AtomsOf(connection);
        if (message->type == atoms.activeWindow && atoms.activeWindow != XCB_ATOM_NONE) {
            // Never the window manager's to grant: see ActivateOrAskForAttention.
            ActivateOrAskForAttention({connection, message->window, destination, mask},
                                      message->data.data32[1], kLaterLooks);
            return xcb_void_cookie_t{0};
        }
    }
    return send(connection, propagate, destination, mask, event);
}

xcb_void_cookie_t xcb_set_input_focus(xcb_connection_t* connection, uint8_t revertTo,
                                      xcb_window_t focus, xcb_timestamp_t time) {
    using namespace platform::qt;
    static SetInputFocus* const set = Next<SetInputFocus>("xcb_set_input_focus");
    if (guards > 0 && hadFocus) {
        if (!MayTakeFocus(connection))
            return xcb_void_cookie_t{0};
        time = TimeOfOwnPress(time);
    }
    return set(connection, revertTo, focus, time);
}

// A window's _NET_WM_USER_TIME: the window manager focuses a window it maps, or one that asks to
// be activated, only when its user time is not before the user's last press elsewhere. 0 (shown
// without activation) stays as it is.
xcb_void_cookie_t xcb_change_property(xcb_connection_t* connection, uint8_t mode,
                                      xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                                      uint8_t format, uint32_t length, const void* data) {
    using namespace platform::qt;
    static ChangeProperty* const change = Next<ChangeProperty>("xcb_change_property");
    if (guards > 0 && hadFocus && property != XCB_ATOM_NONE && property == userTimeAtom &&
        format == 32 && length == 1 && data) {
        xcb_timestamp_t time = 0;
        std::memcpy(&time, data, sizeof time);
        if (time != XCB_CURRENT_TIME) {
            time = TimeOfOwnPress(time);
            return change(connection, mode, window, property, type, format, length, &time);
        }
    }
    return change(connection, mode, window, property, type, format, length, data);
}

} // extern "C"
