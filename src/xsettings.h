#pragma once
// The XSETTINGS format, read: the desktop's settings manager publishes its
// settings as one property of its own window, in freedesktop.org's XSETTINGS
// layout. Plain bytes in, no X connection.

#include <cstddef>

// Looks for the integer setting named nom in the property's bytes (taille of
// them); true, with its value in valeur, where it is there as an integer.
// False for a missing setting, one of another type, and any property that is
// short, malformed or inconsistent, read no further than taille.
bool xsettings_entier(const unsigned char *octets, size_t taille, const char *nom, int &valeur);
