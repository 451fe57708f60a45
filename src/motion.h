#pragma once
// Whether the person's system asks for less motion on screen: the setting
// that browsers read as prefers-reduced-motion. Read from the XSETTINGS
// manager under X11 (motion_x11.cpp), from Windows' "Show animations in
// Windows" (motion_windows.cpp); the web page's graphics driver reads the
// browser's own (motion_web.cpp). Only calm.cpp uses it.

// Whether reduced motion is asked for, read now: a call to the system, or
// under X11 two requests to the display, so not one to make every frame.
bool mouvement_reduit();
