// Reduced motion under X11 and Xwayland, asked for where any of the
// desktop's ways says so: its Settings portal (portal.cpp), or its settings
// manager (GNOME's, KDE's, Xfce's, xsettingsd), which owns the selection
// _XSETTINGS_S<screen> and publishes Gtk/EnableAnimations in its window's
// _XSETTINGS_SETTINGS property, 0 asking for reduced motion. The manager is
// read on a connection of the program's own.

#include "motion.h"

#include <X11/Xlib.h>
#include <cstdio>

#include "portal.h"
#include "xsettings.h"

constexpr long PROPRIETE_MAX = 1 << 16;                     // the most of the property read, 32-bit units
constexpr const char *ANIMATIONS = "Gtk/EnableAnimations";

static Display *reglages;  // the program's own connection for the settings, null until first asked
static bool sans_connexion;  // the display could not be opened for it: never asked again
static XErrorHandler avant;  // the error handler found in place, for every other connection
static Atom selection;       // the screen's settings manager's selection, _XSETTINGS_S<screen>
static Atom proprietes;      // the property it publishes its settings in, and that property's type

// The manager may vanish between two requests, and its window with it: that
// refusal is on this connection alone and only means "no setting". Every
// other connection's errors go to the handler that was there before.
static int refus_reglages(Display *d, XErrorEvent *erreur)
{
    if (d == reglages)
        return 0;
    return avant != nullptr ? avant(d, erreur) : 0;
}

// Opens the connection, puts the error filter in place and names the atoms,
// once.
static bool connecte()
{
    if (reglages != nullptr || sans_connexion)
        return reglages != nullptr;
    reglages = XOpenDisplay(nullptr);
    sans_connexion = reglages == nullptr;
    if (reglages == nullptr)
        return false;
    avant = XSetErrorHandler(refus_reglages);
    char nom[32];
    snprintf(nom, sizeof nom, "_XSETTINGS_S%d", DefaultScreen(reglages));
    selection = XInternAtom(reglages, nom, False);
    proprietes = XInternAtom(reglages, "_XSETTINGS_SETTINGS", False);
    return true;
}

// Whether the settings manager publishes Gtk/EnableAnimations 0: false
// where there is no manager, no such setting, or anything malformed.
static bool animations_coupees()
{
    if (!connecte())
        return false;
    const Window gerant = XGetSelectionOwner(reglages, selection);
    if (gerant == None)
        return false;
    Atom type;
    int format;
    unsigned long nombre, reste;
    unsigned char *octets = nullptr;
    const int lu = XGetWindowProperty(reglages, gerant, proprietes, 0, PROPRIETE_MAX, False, proprietes, &type,
                                      &format, &nombre, &reste, &octets);
    int animations = 1;
    const bool trouve = lu == Success && type == proprietes && format == 8 &&
                        xsettings_entier(octets, nombre, ANIMATIONS, animations);
    if (octets != nullptr)
        XFree(octets);
    return trouve && animations == 0;
}

bool mouvement_reduit()
{
    return portail_reduit() || animations_coupees();
}

// The settings manager changes its property without a word to its readers,
// so only the portal is followed between two reads.
bool mouvement_signale()
{
    return portail_ecoute();
}
