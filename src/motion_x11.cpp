// Reduced motion under X11 and Xwayland: the desktop's settings manager
// (GNOME's, KDE's, xsettingsd) owns the selection _XSETTINGS_S<screen> and
// publishes Gtk/EnableAnimations in its window's _XSETTINGS_SETTINGS
// property; 0 asks for reduced motion, as GNOME's "Reduce animation" and
// KDE's instant animations set it. Read on a connection of the program's
// own, a few times a second.

#include "motion.h"

#include <X11/Xlib.h>
#include <chrono>
#include <cstdio>

#include "xsettings.h"

constexpr auto RELECTURE = std::chrono::milliseconds(250);  // how often the setting is read again
constexpr long PROPRIETE_MAX = 1 << 16;                     // the most of the property read, 32-bit units
constexpr const char *ANIMATIONS = "Gtk/EnableAnimations";

static Display *reglages;  // the program's own connection for the settings, null until first asked
static bool sans_connexion;  // the display could not be opened for it: never asked again
static XErrorHandler avant;  // the error handler found in place, for every other connection
static bool reduit;          // the setting as last read
static std::chrono::steady_clock::time_point lu_le;  // when it was last read

// The manager may vanish between two requests, and its window with it: that
// refusal is on this connection alone and only means "no setting". Every
// other connection's errors go to the handler that was there before.
static int refus_reglages(Display *d, XErrorEvent *erreur)
{
    if (d == reglages)
        return 0;
    return avant != nullptr ? avant(d, erreur) : 0;
}

// Opens the connection and puts the error filter in place, once.
static bool connecte()
{
    if (reglages != nullptr || sans_connexion)
        return reglages != nullptr;
    reglages = XOpenDisplay(nullptr);
    sans_connexion = reglages == nullptr;
    if (reglages != nullptr)
        avant = XSetErrorHandler(refus_reglages);
    return reglages != nullptr;
}

// Reads the manager's setting now: false where there is no manager, no
// such setting, or anything malformed, as with no desktop asking.
static bool lis_reglage()
{
    char selection[32];
    snprintf(selection, sizeof selection, "_XSETTINGS_S%d", DefaultScreen(reglages));
    const Window gerant = XGetSelectionOwner(reglages, XInternAtom(reglages, selection, False));
    if (gerant == None)
        return false;
    const Atom nom = XInternAtom(reglages, "_XSETTINGS_SETTINGS", False);
    Atom type;
    int format;
    unsigned long nombre, reste;
    unsigned char *octets = nullptr;
    const int lu = XGetWindowProperty(reglages, gerant, nom, 0, PROPRIETE_MAX, False, nom, &type, &format, &nombre,
                                      &reste, &octets);
    int animations = 1;
    const bool trouve = lu == Success && type == nom && format == 8 &&
                        xsettings_entier(octets, nombre, ANIMATIONS, animations);
    if (octets != nullptr)
        XFree(octets);
    return trouve && animations == 0;
}

bool mouvement_reduit()
{
    const auto maintenant = std::chrono::steady_clock::now();
    if (maintenant - lu_le < RELECTURE || !connecte())
        return reduit;
    lu_le = maintenant;
    reduit = lis_reglage();
    return reduit;
}
