#pragma once
// Whether the person's system asks for less motion on screen: the setting
// that browsers read as prefers-reduced-motion. Read from the XSETTINGS
// manager under X11 (motion_x11.cpp), from Windows' "Show animations in
// Windows" (motion_windows.cpp); the web page's graphics driver reads the
// browser's own (motion_web.cpp). Only calm.cpp uses it.

// Whether reduced motion is asked for now. Cheap enough to call every
// frame: the setting itself is read again at most a few times a second, so
// a change made during the run is followed.
bool mouvement_reduit();
