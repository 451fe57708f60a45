// Full screen on one monitor. The library switches the screen to 800x600
// through XFree86-VidMode, and real drivers carry that switch out on every
// monitor at 0,0, mirrored. So the program takes the library's switch over:
// only the monitor at the screen's top-left corner, where the field is,
// takes the mode, through RandR, and the others keep theirs. The guard
// (guard.cpp) is told first, and puts it back at the end. Start reading
// XF86VidModeSwitchToMode().

#include "full_screen.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>
#include <allegro.h>
#include <cstdlib>
#include <vector>
#include <xalleg.h>

#include "guard_message.h"

static bool un_seul_moniteur;  // whether the run's switch took one monitor, through RandR

// Whether the one-monitor switch can serve on display d: RandR 1.2 or later
// to set one CRTC. Xwayland fakes a mode change for this program alone,
// through RandR as through VidMode; one that names itself (23.1 and later)
// is left to the library's own switch, as it was before.
static bool randr_pour_un(Display *d)
{
    int evenement, erreur, majeure = 0, mineure = 0, code;
    return XRRQueryExtension(d, &evenement, &erreur) && XRRQueryVersion(d, &majeure, &mineure) &&
           (majeure > 1 || mineure >= 2) && !XQueryExtension(d, "XWAYLAND", &code, &evenement, &erreur);
}

// The lit CRTC that shows the screen's top-left corner, where the library
// puts the field; where none does, the primary output's; else the first lit
// one. False where none is lit.
static bool crtc_du_coin(Display *d, XRRScreenResources *ressources, Crtc &coin)
{
    bool premier = false;
    for (int c = 0; c < ressources->ncrtc; c++) {
        Crtc crtc;
        if (!lis_crtc(d, ressources, ressources->crtcs[c], crtc) || crtc.mode == None || crtc.nombre_sorties == 0)
            continue;
        if (crtc.x == 0 && crtc.y == 0) {
            coin = crtc;
            return true;
        }
        if (!premier)
            coin = crtc;
        premier = true;
    }
    const RROutput primaire = XRRGetOutputPrimary(d, DefaultRootWindow(d));
    XRROutputInfo *sortie = primaire != None ? XRRGetOutputInfo(d, ressources, primaire) : nullptr;
    if (sortie != nullptr) {
        Crtc crtc;
        if (sortie->crtc != None && lis_crtc(d, ressources, sortie->crtc, crtc) && crtc.mode != None) {
            coin = crtc;
            premier = true;
        }
        XRRFreeOutputInfo(sortie);
    }
    return premier;
}

// Among output's modes, the one of largeur by hauteur that the output lists
// first, else the smallest that holds it, as the library picks among
// VidMode's; null where none does.
static const XRRModeInfo *mode_de_sortie(Display *d, XRRScreenResources *ressources, RROutput sortie, int largeur,
                                         int hauteur)
{
    XRROutputInfo *info = XRRGetOutputInfo(d, ressources, sortie);
    if (info == nullptr)
        return nullptr;
    const XRRModeInfo *choisi = nullptr;
    auto exact = [&](const XRRModeInfo *m) { return int(m->width) == largeur && int(m->height) == hauteur; };
    auto aire = [](const XRRModeInfo *m) { return long(m->width) * m->height; };
    for (int i = 0; i < info->nmode; i++) {
        for (int r = 0; r < ressources->nmode; r++) {
            const XRRModeInfo *m = &ressources->modes[r];
            if (m->id != info->modes[i] || int(m->width) < largeur || int(m->height) < hauteur)
                continue;
            if (choisi == nullptr || (exact(m) && !exact(choisi)) || (!exact(choisi) && aire(m) < aire(choisi)))
                choisi = m;
        }
    }
    XRRFreeOutputInfo(info);
    return choisi;
}

// Gives the library's full-screen window the one monitor's area, so that the
// other monitors go on showing what they showed, and centres the field in it.
static void fenetre_sur(Display *d, const Crtc &c, int largeur, int hauteur)
{
    XMoveResizeWindow(d, _xwin.fs_window, c.x, c.y, c.taille.largeur, c.taille.hauteur);
    XMoveWindow(d, _xwin.window, (c.taille.largeur - largeur) / 2, (c.taille.hauteur - hauteur) / 2);
}

// Switches the monitor at the screen's corner to largeur by hauteur through
// RandR, leaving every other monitor as it is, and tells the guard first.
// False where it cannot: the library's own switch then serves.
static bool bascule_un_moniteur(Display *d, int largeur, int hauteur)
{
    if (!randr_pour_un(d))
        return false;
    XRRScreenResources *ressources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    if (ressources == nullptr)
        return false;
    bool fait = false;
    Changement changement = {Changement::moniteur, {}, {}, {}, {}};
    Crtc &avant = changement.crtc_avant, &apres = changement.crtc_apres;
    const XRRModeInfo *mode = crtc_du_coin(d, ressources, avant) && avant.rotation == RR_Rotate_0
                                  ? mode_de_sortie(d, ressources, avant.sorties[0], largeur, hauteur)
                                  : nullptr;
    if (mode != nullptr) {
        apres = avant;
        apres.mode = mode->id;
        apres.taille = {int(mode->width), int(mode->height)};
        // Told before it happens: a program killed in between leaves the
        // monitor as it was, which the guard then leaves too. A monitor
        // already at the mode changes nothing, and nothing is told.
        fait = avant.mode == apres.mode ||
               (dis_a_la_garde(changement) &&
                XRRSetCrtcConfig(d, ressources, apres.id, CurrentTime, apres.x, apres.y, apres.mode, apres.rotation,
                                 apres.sorties, apres.nombre_sorties) == RRSetConfigSuccess);
        if (fait)
            fenetre_sur(d, apres, largeur, hauteur);
    }
    XRRFreeScreenResources(ressources);
    return fait;
}

// The monitor at the corner's modes as VidMode lists a screen's, its mode
// now first, into *nombre and *liste: one block that XFree frees, as
// libXxf86vm gives its list. False where one monitor cannot serve.
static bool modes_du_coin(Display *d, int *nombre, XF86VidModeModeInfo ***liste)
{
    if (!randr_pour_un(d))
        return false;
    XRRScreenResources *ressources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    if (ressources == nullptr)
        return false;
    Crtc coin;
    XRROutputInfo *sortie = crtc_du_coin(d, ressources, coin) && coin.rotation == RR_Rotate_0
                                ? XRRGetOutputInfo(d, ressources, coin.sorties[0])
                                : nullptr;
    std::vector<const XRRModeInfo *> modes;
    for (int i = 0; sortie != nullptr && i < sortie->nmode; i++)
        for (int r = 0; r < ressources->nmode; r++)
            if (ressources->modes[r].id == sortie->modes[i])
                modes.insert(ressources->modes[r].id == coin.mode ? modes.begin() : modes.end(), &ressources->modes[r]);
    const size_t n = modes.size();
    auto bloc = n > 0 && modes[0]->id == coin.mode
                    ? static_cast<XF86VidModeModeInfo **>(calloc(n, sizeof(XF86VidModeModeInfo *) + sizeof(XF86VidModeModeInfo)))
                    : nullptr;
    for (size_t i = 0; bloc != nullptr && i < n; i++) {
        const XRRModeInfo &m = *modes[i];
        XF86VidModeModeInfo *info = reinterpret_cast<XF86VidModeModeInfo *>(bloc + n) + i;
        info->dotclock = static_cast<unsigned>(m.dotClock / 1000);  // kHz, as VidMode counts
        info->hdisplay = static_cast<unsigned short>(m.width);
        info->hsyncstart = static_cast<unsigned short>(m.hSyncStart);
        info->hsyncend = static_cast<unsigned short>(m.hSyncEnd);
        info->htotal = static_cast<unsigned short>(m.hTotal);
        info->hskew = static_cast<unsigned short>(m.hSkew);
        info->vdisplay = static_cast<unsigned short>(m.height);
        info->vsyncstart = static_cast<unsigned short>(m.vSyncStart);
        info->vsyncend = static_cast<unsigned short>(m.vSyncEnd);
        info->vtotal = static_cast<unsigned short>(m.vTotal);
        info->flags = static_cast<unsigned>(m.modeFlags);
        bloc[i] = info;
    }
    if (sortie != nullptr)
        XRRFreeOutputInfo(sortie);
    XRRFreeScreenResources(ressources);
    if (bloc == nullptr)
        return false;
    *nombre = static_cast<int>(n);
    *liste = bloc;
    return true;
}

// Tells the guard that the library switches VidMode itself, to mode, from
// the mode the screen runs at now.
static void dis_la_bascule(Display *d, int ecran, const XF86VidModeModeInfo &mode)
{
    Changement changement = {Changement::vidmode, {}, {mode.hdisplay, mode.vdisplay}, {}, {}};
    if (lis_modeline(d, ecran, changement.avant))
        dis_a_la_garde(changement);
}

// The program defines the three VidMode calls the library lists modes and
// switches with over libXxf86vm's own: the library's calls find the
// program's first. The guard and the program's other uses go on to
// libXxf86vm's.

// The library picks its mode from VidMode's list and centres the field by
// it. VidMode may follow another monitor than the one at the corner, one
// with no 800x600: where one monitor serves, the list is that monitor's, so
// that the library's pick and centring agree with it.
extern "C" Bool XF86VidModeGetAllModeLines(Display *d, int ecran, int *nombre, XF86VidModeModeInfo ***liste)
{
    if (garde_a_l_ecoute() && _xwin.fs_window != None && !un_seul_moniteur && modes_du_coin(d, nombre, liste))
        return True;
    static auto vraie = de_libxxf86vm<Bool (*)(Display *, int, int *, XF86VidModeModeInfo ***)>(
        "XF86VidModeGetAllModeLines");
    return vraie != nullptr && vraie(d, ecran, nombre, liste);
}

// The library's switch to full screen: the one monitor at the corner takes
// the mode where it can, rather than every monitor, as a real driver's
// VidMode switch would clone it.
extern "C" Bool XF86VidModeSwitchToMode(Display *d, int ecran, XF86VidModeModeInfo *mode)
{
    // Once one monitor serves, a second call is the library's switch back,
    // from a shutdown that came before confie_retour (a fault signal during
    // start-up): that is the guard's to do, from what it was told.
    if (un_seul_moniteur)
        return True;
    const bool guette = garde_a_l_ecoute() && _xwin.fs_window != None;
    if (guette && bascule_un_moniteur(d, mode->hdisplay, mode->vdisplay)) {
        un_seul_moniteur = true;
        return True;
    }
    if (guette)
        dis_la_bascule(d, ecran, *mode);
    static auto vraie = de_libxxf86vm<Bool (*)(Display *, int, XF86VidModeModeInfo *)>("XF86VidModeSwitchToMode");
    return vraie != nullptr && vraie(d, ecran, mode);
}

// The library sets VidMode's viewport to 0,0 after its switch, or where it
// found VidMode's mode already of its size and switched nothing. A real
// driver then moves the monitor VidMode follows to 0,0, which need not be
// the one the field is on. So nothing is done where one monitor serves; and
// where the library switched nothing, since VidMode follows another monitor
// already at the size, the monitor at the corner is switched here. Either
// way the library has locked the mode keys by now, and the guard is told.
extern "C" Bool XF86VidModeSetViewPort(Display *d, int ecran, int x, int y)
{
    const bool guette = garde_a_l_ecoute() && _xwin.fs_window != None;
    if (guette && !un_seul_moniteur && !garde_informee())
        un_seul_moniteur = bascule_un_moniteur(d, _xwin.screen_width, _xwin.screen_height);
    if (guette && !garde_informee())
        dis_a_la_garde({Changement::verrou, {}, {}, {}, {}});
    if (un_seul_moniteur)
        return True;
    static auto vraie = de_libxxf86vm<Bool (*)(Display *, int, int, int)>("XF86VidModeSetViewPort");
    return vraie != nullptr && vraie(d, ecran, x, y);
}

// ---- The program's call ----

void confie_retour()
{
    // A guard that heard nothing, gone before the switch, puts nothing back:
    // the library's own switch back then stays.
    if (!garde_informee() || _xwin.display == nullptr)
        return;
    XLOCK();
    _xwin.orig_modeinfo = nullptr;  // the library then only unlocks the mode keys
    XUNLOCK();
}
