#pragma once
// Reduced motion as the desktop's Settings portal keeps it, on the session
// bus: asked at the first call, then followed by the portal's signal, only
// ever from the connection that owns the portal's name. Only
// motion_x11.cpp uses it.

// Whether the portal says the person asked for less motion (freedesktop's
// reduced-motion 1, or GNOME's enable-animations false), or has not yet
// answered: a portal starting on demand may take seconds, and until it
// answers the palette stays held, up to a bound. Never waits: the first
// call connects and asks, every call takes all the bus has brought since.
// False where there is no bus, no portal on it, no such key, or an answer
// of the wrong shape.
bool portail_reduit();

// Once a frame: takes what the bus has brought, never waiting; true where
// that changed portail_reduit()'s answer.
bool portail_ecoute();
