// Pactwright's menus, toolbar, prompts and keys, registered with the command bars at start-up,
// and the program's icon.
#pragma once

#include <QIcon>

void RegisterPactwrightResources();

// The program's icon: a protocol sheet with a serial connector, drawn at whatever size it is
// asked for. The main window, the document windows and the boxes carry it.
QIcon PactwrightIcon();
