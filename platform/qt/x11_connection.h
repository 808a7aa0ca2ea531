// The program's own X connection, for the few requests the platform layer makes itself (the focus
// rule, the clipboard's offer). Nothing here is asked off Qt's X platform.
#pragma once

#include <xcb/xcb.h>

namespace platform::qt {

// The program's X connection; none off Qt's X platform (Wayland, offscreen).
xcb_connection_t* XcbConnection();

// The atom named `name`, made where the server has none yet; XCB_ATOM_NONE where the server does
// not answer.
xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name);

} // namespace platform::qt
