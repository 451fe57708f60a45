#pragma once
// Reduced motion as the desktop's Settings portal keeps it, on the session
// bus: read once at start, then followed by the portal's signal. Only
// motion_x11.cpp uses it.

// Whether the portal says the person asked for less motion: freedesktop's
// reduced-motion 1, or GNOME's enable-animations false. The first call
// connects and waits a moment for the portal's answers; every later one
// only takes what the bus has brought meanwhile, never waiting. False where
// there is no bus, no portal, no such key, or an answer of the wrong shape.
bool portail_reduit();
