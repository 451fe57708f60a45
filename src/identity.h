#pragma once
// How the program's windows introduce themselves to the desktop: the name,
// class, pid and icon that window managers, docks and task switchers read.
// Built for X11 (identity.cpp); elsewhere nothing to name (x11_none.cpp).
// Only main.cpp uses it.

// Before the library opens the display: the program's own window icon in
// place of the library's.
void pose_icone();

// After the library's start-up, before the mode is set: the managed window's
// class (WM_CLASS) is the program's, "swarm", "Swarm", which its desktop
// entry names, rather than the library's; and it carries the program's pid,
// its name in UTF-8 and its icon at 16, 32 and 48 px, as today's desktops
// read them.
void nomme_fenetres();

// Once the mode is set: the full-screen window, if the mode made one, says
// the same of itself.
void presente_plein_ecran();
