#pragma once
// A setting's value in a message from the Settings portal, read as hostile:
// any type, any nesting, any length. No bus needed; portal.cpp and the fuzz
// target use it.

#include <systemd/sd-bus.h>

// The value at m's read position, through the variants that wrap it (the
// portal's Read wraps it in two, ReadOne and SettingChanged in one), where
// it has the D-Bus type given: 0 or 1 for a boolean, 0, 1 or 2 (anything
// more) for a uint32. -1 for anything else.
int valeur_portail(sd_bus_message *m, char type);
