// The desktop session's message bus, as the D-Bus library finds it: from the address the session
// gives (DBUS_SESSION_BUS_ADDRESS), else the bus in the user's runtime folder, else by starting
// dbus-launch, which asks the display for a bus the session started. Qt's accessibility bridge
// asks for the bus as a program's first window shows, and blocks until the answer.
#pragma once

#include <string>

namespace shell {

// Where the session gives no address, has no bus in the runtime folder and no dbus-launch is
// installed, the search can only fail, and the library forks the whole program to run
// dbus-launch to find that out: then the address is set to one that names no bus, with the same
// outcome at once. Before any thread starts (it sets the environment). `launcherFolder` is where
// the library looks for dbus-launch before the PATH.
void NameNoSessionBusWhereNoneCanBeFound(const std::string& launcherFolder = "/usr/bin");

} // namespace shell
