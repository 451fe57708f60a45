#pragma once
// Whether the person's system asks for less motion on screen: the setting
// that browsers read as prefers-reduced-motion. Read from the Settings
// portal and the XSETTINGS manager under X11 (motion_x11.cpp), from
// Windows' "Show animations in Windows" (motion_windows.cpp); the web
// page's graphics driver reads the browser's own (motion_web.cpp). Only
// calm.cpp uses it.

// Whether reduced motion is asked for, read now: a call to the system, or
// under X11 two requests to the display, so not one to make every frame.
// Where the system has not said yet, the answer is yes.
bool mouvement_reduit();

// Once a frame, never waiting: takes what the system has sent since (under
// X11 the Settings portal's messages); true where the answer may have
// changed, to be read again now.
bool mouvement_signale();
