#pragma once
// Full screen on the one monitor where the field is: the library's VidMode
// switch taken over, so that the monitor at the screen's corner alone takes
// the mode. Built for X11 (full_screen.cpp); elsewhere the library's own
// full screen serves (x11_none.cpp). Only main.cpp uses it.

// Once the mode is set: where the guard was told of the switch, the
// library's own switch back at shutdown is left out and the guard's alone is
// done, since the library's goes to the server's first mode rather than the
// one the screen had, and on real drivers clones it over every monitor.
// Where the guard was gone before the switch, the library's stays.
void confie_retour();
