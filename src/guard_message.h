#pragma once
// What the program tells the guard through their pipe, each change in one
// write, just before it makes it; the reads of the display's state that
// both sides take it from; and libXxf86vm's own calls, which both reach past
// the program's stand-ins. X11 only: guard.cpp and full_screen.cpp.

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <climits>
#include <dlfcn.h>

constexpr int MAX_SORTIES = 8;  // outputs of one CRTC the guard is told of

// A size in pixels, of a mode or a screen.
struct Taille {
    int largeur, hauteur;
};

// One CRTC, the part of the card that drives one or more monitors, as RandR
// tells it: its mode, its place on the screen, its rotation, its size as
// placed and the outputs it drives.
struct Crtc {
    RRCrtc id;
    RRMode mode;
    int x, y;
    Rotation rotation;
    Taille taille;
    int nombre_sorties;
    RROutput sorties[MAX_SORTIES];
};

// A VidMode mode's timing, enough to find it again in the server's list.
struct Modeline {
    int horloge, largeur, hauteur, htotal, vtotal, drapeaux;
};

// What the run changed, as the program tells the guard through their pipe,
// each in one write, before it changes it.
struct Changement {
    enum Quoi { verrou, vidmode, moniteur } quoi;
    Modeline avant;       // vidmode: the mode the screen ran at
    Taille jeu;           // vidmode: the size the library switched to
    Crtc crtc_avant;      // moniteur: the one CRTC as it was
    Crtc crtc_apres;      // moniteur: as the switch leaves it
};
static_assert(sizeof(Changement) <= PIPE_BUF, "one write to the pipe arrives whole");

// Tells the guard of a change about to be made; false where it cannot hear:
// there is none, or it is gone.
bool dis_a_la_garde(const Changement &changement);

// Whether a guard was forked at start-up and has heard every word so far: a
// guard gone before the switch puts nothing back, and the library's own
// switch then serves both ways.
bool garde_a_l_ecoute();

// Whether the guard has heard of any change.
bool garde_informee();

// CRTC id of display d as RandR has it now, without asking the server to
// probe the monitors; false where it cannot be read.
bool lis_crtc(Display *d, XRRScreenResources *ressources, RRCrtc id, Crtc &crtc);

// The mode screen ecran of d runs at, as XFree86-VidMode has it; false
// where it cannot be read.
bool lis_modeline(Display *d, int ecran, Modeline &modeline);

// libXxf86vm's own function of that name, looked up past the one the
// program defines over it (full_screen.cpp).
template <class Fonction>
Fonction de_libxxf86vm(const char *nom)
{
    return reinterpret_cast<Fonction>(dlsym(RTLD_NEXT, nom));
}
