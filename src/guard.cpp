// Full screen on one monitor, and the guard that gives it back. For full
// screen the library switches the screen to 800x600 through XFree86-VidMode,
// and real drivers carry that switch out on every monitor at 0,0, mirrored.
// So the program takes the library's switch over: only the monitor at the
// screen's top-left corner, where the field is, takes the mode, through
// RandR, and the others keep theirs. The library would switch back only in
// its exit handler, which a killed program, a lost connection or a destroyed
// window never runs; so a process forked at start-up, the guard, outlives
// the program and puts back what the run changed, however it ends. Start
// reading garde_mode(). Built for X11; elsewhere the calls do nothing.

#include "guard.h"

#if defined(SWARM_X11)
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>
#include <algorithm>
#include <allegro.h>
#include <cerrno>
#include <climits>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <initializer_list>
#include <sys/prctl.h>
#include <unistd.h>
#include <xalleg.h>

constexpr const char *NOM_GARDE = "swarm-guard";  // the guard's name in ps and top
constexpr int TUBE_GARDE = 3;                     // the guard's one descriptor besides stdio: the pipe
constexpr int MAX_SORTIES = 8;                    // outputs of one CRTC the guard is told of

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

static pid_t garde = -1;          // the guard's pid, or -1 where none watches
static int tube_programme = -1;   // the program's end of the guard's pipe
static bool un_seul_moniteur;     // whether the run's switch took one monitor, through RandR
static bool dit;                  // whether the guard has been told of any change
static Taille taille_du_jeu;      // the size the program asks the library for

// Whether two CRTCs show the same mode at the same place to the same outputs.
static bool meme_crtc(const Crtc &a, const Crtc &b)
{
    return a.mode == b.mode && a.x == b.x && a.y == b.y && a.rotation == b.rotation &&
           a.nombre_sorties == b.nombre_sorties && std::equal(a.sorties, a.sorties + a.nombre_sorties, b.sorties);
}

// CRTC id of the display as RandR has it now, without asking the server to
// probe the monitors; false where it cannot be read.
static bool lis_crtc(Display *d, XRRScreenResources *ressources, RRCrtc id, Crtc &crtc)
{
    XRRCrtcInfo *info = XRRGetCrtcInfo(d, ressources, id);
    if (info == nullptr)
        return false;
    crtc = {id, info->mode, info->x, info->y, info->rotation,
            {static_cast<int>(info->width), static_cast<int>(info->height)},
            std::min(info->noutput, MAX_SORTIES), {}};
    std::copy_n(info->outputs, crtc.nombre_sorties, crtc.sorties);
    XRRFreeCrtcInfo(info);
    return true;
}

// Tells the guard of a change about to be made; false where it cannot hear.
static bool dis_a_la_garde(const Changement &changement)
{
    dit = write(tube_programme, &changement, sizeof changement) == sizeof changement;
    return dit;
}

// ---- In the guard, once the program has ended ----

// Sets the screen large enough to hold crtc where it is, as xrandr sizes
// the screen for the layout it sets: the user may have made it smaller
// during the run. Its pixels keep their size in millimetres.
static void ecran_pour(Display *d, const Crtc &crtc)
{
    const int ecran = DefaultScreen(d);
    const Taille maintenant = {DisplayWidth(d, ecran), DisplayHeight(d, ecran)};
    const Taille voulu = {std::max(maintenant.largeur, crtc.x + crtc.taille.largeur),
                          std::max(maintenant.hauteur, crtc.y + crtc.taille.hauteur)};
    if (voulu.largeur == maintenant.largeur && voulu.hauteur == maintenant.hauteur)
        return;
    XRRSetScreenSize(d, DefaultRootWindow(d), voulu.largeur, voulu.hauteur,
                     DisplayWidthMM(d, ecran) * voulu.largeur / maintenant.largeur,
                     DisplayHeightMM(d, ecran) * voulu.hauteur / maintenant.hauteur);
}

// Puts the monitor the run took back as it was, if it is still as the run
// left it; whatever changed it since, the user's xrandr, a desktop's
// settings or an unplugged monitor, stays. The other monitors were never
// touched.
static void remet_moniteur(Display *d, const Changement &changement)
{
    XRRScreenResources *ressources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    if (ressources == nullptr)
        return;
    Crtc maintenant;
    if (lis_crtc(d, ressources, changement.crtc_apres.id, maintenant) && meme_crtc(maintenant, changement.crtc_apres)) {
        const Crtc &avant = changement.crtc_avant;
        ecran_pour(d, avant);
        // Xlib only reads the outputs, though it asks for them writable.
        XRRSetCrtcConfig(d, ressources, avant.id, CurrentTime, avant.x, avant.y, avant.mode, avant.rotation,
                         const_cast<RROutput *>(avant.sorties), avant.nombre_sorties);
    }
    XRRFreeScreenResources(ressources);
}

// Switches VidMode back to the mode the screen ran at, if it still runs the
// run's: the library switched it itself, where one monitor could not serve.
static void remet_vidmode(Display *d, const Changement &changement)
{
    const int ecran = DefaultScreen(d);
    int nombre = 0, horloge;
    XF86VidModeModeLine ligne;
    XF86VidModeModeInfo **modes = nullptr;
    if (!XF86VidModeGetModeLine(d, ecran, &horloge, &ligne))
        return;
    if (ligne.privsize > 0)
        XFree(ligne.c_private);
    if (ligne.hdisplay != changement.jeu.largeur || ligne.vdisplay != changement.jeu.hauteur ||
        !XF86VidModeGetAllModeLines(d, ecran, &nombre, &modes))
        return;
    const Modeline &avant = changement.avant;
    for (int i = 0; i < nombre; i++) {
        const XF86VidModeModeInfo &m = *modes[i];
        if (int(m.dotclock) == avant.horloge && m.hdisplay == avant.largeur && m.vdisplay == avant.hauteur &&
            m.htotal == avant.htotal && m.vtotal == avant.vtotal && int(m.flags) == avant.drapeaux) {
            XF86VidModeSwitchToMode(d, ecran, modes[i]);
            XF86VidModeSetViewPort(d, ecran, 0, 0);
            break;
        }
    }
    XFree(modes);
}

// Puts back what the run changed, and frees the mode keys, which the library
// locks for its run and a killed program leaves locked until the server
// restarts. The server is held meanwhile, so that no client sees the work
// half done.
static void remet_tout(Display *d, const Changement &changement)
{
    XGrabServer(d);
    if (changement.quoi == Changement::moniteur)
        remet_moniteur(d, changement);
    else if (changement.quoi == Changement::vidmode)
        remet_vidmode(d, changement);
    XF86VidModeLockModeSwitch(d, DefaultScreen(d), False);
    XUngrabServer(d);
    XSync(d, False);
}

// Leaves the program's terminal, session and files, so that the guard keeps
// nothing waiting, Ctrl+C and Ctrl+\ in the terminal reach the program alone,
// and nothing the program opened stays open in it. The pipe's end bout
// becomes TUBE_GARDE.
static void detache(int bout)
{
    for (int numero : {SIGINT, SIGQUIT, SIGTSTP, SIGHUP})
        signal(numero, SIG_IGN);
    sigset_t aucun;
    sigemptyset(&aucun);
    sigprocmask(SIG_SETMASK, &aucun, nullptr);
    setsid();
    prctl(PR_SET_NAME, NOM_GARDE);
    const int null = open("/dev/null", O_RDWR);
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        dup2(null, fd);
    if (bout != TUBE_GARDE)
        dup2(bout, TUBE_GARDE);
    close_range(TUBE_GARDE + 1, ~0U, 0);
    if (chdir("/") != 0)
        _exit(0);
}

// Reads what the program says of its changes until the pipe's other end
// closes, when the program ends, however it ends. True where it said
// anything: then changement holds the last thing said.
static bool attend_la_fin(Changement &changement)
{
    bool recu = false;
    size_t lu = 0;
    Changement message;
    for (;;) {
        const ssize_t n = read(TUBE_GARDE, reinterpret_cast<char *>(&message) + lu, sizeof message - lu);
        if (n == 0 || (n < 0 && errno != EINTR))
            return recu;
        lu += n > 0 ? static_cast<size_t>(n) : 0;
        if (lu == sizeof message) {
            // A lock said after a switch changes nothing of what to put back.
            if (!recu || message.quoi != Changement::verrou)
                changement = message;
            recu = true;
            lu = 0;
        }
    }
}

// The guard's whole life: waits for the program to end, then puts back what
// it changed and exits. It holds no connection to the display meanwhile, so
// that it costs the program's start nothing. X errors end it quietly; they
// are not the program's.
[[noreturn]] static void veille(int bout)
{
    detache(bout);
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSetIOErrorHandler([](Display *) -> int { _exit(0); });
    Changement changement;
    if (attend_la_fin(changement)) {
        if (Display *d = XOpenDisplay(nullptr)) {
            remet_tout(d, changement);
            XCloseDisplay(d);
        }
    }
    _exit(0);
}

// ---- In the program, inside the library's set_gfx_mode ----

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

// Tells the guard that the library switches VidMode itself, to mode, from
// the mode the screen runs at now.
static void dis_la_bascule(Display *d, int ecran, const XF86VidModeModeInfo &mode)
{
    int horloge;
    XF86VidModeModeLine ligne;
    if (!XF86VidModeGetModeLine(d, ecran, &horloge, &ligne))
        return;
    if (ligne.privsize > 0)
        XFree(ligne.c_private);
    Changement changement = {Changement::vidmode,
                             {horloge, ligne.hdisplay, ligne.vdisplay, ligne.htotal, ligne.vtotal, int(ligne.flags)},
                             {mode.hdisplay, mode.vdisplay}, {}, {}};
    dis_a_la_garde(changement);
}

// libXxf86vm's own function of that name, which the program's stands over.
template <class Fonction>
static Fonction suivante(const char *nom)
{
    return reinterpret_cast<Fonction>(dlsym(RTLD_NEXT, nom));
}

// The program defines the two VidMode calls the library switches with over
// libXxf86vm's own: the library's calls find the program's first. The guard
// and the program's other uses go on to libXxf86vm's.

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
    const bool guette = garde > 0 && _xwin.fs_window != None;
    if (guette && bascule_un_moniteur(d, mode->hdisplay, mode->vdisplay)) {
        un_seul_moniteur = true;
        return True;
    }
    if (guette)
        dis_la_bascule(d, ecran, *mode);
    static auto vraie = suivante<Bool (*)(Display *, int, XF86VidModeModeInfo *)>("XF86VidModeSwitchToMode");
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
    const bool guette = garde > 0 && _xwin.fs_window != None;
    if (guette && !un_seul_moniteur && !dit)
        un_seul_moniteur = bascule_un_moniteur(d, taille_du_jeu.largeur, taille_du_jeu.hauteur);
    if (guette && !dit)
        dis_a_la_garde({Changement::verrou, {}, {}, {}, {}});
    if (un_seul_moniteur)
        return True;
    static auto vraie = suivante<Bool (*)(Display *, int, int, int)>("XF86VidModeSetViewPort");
    return vraie != nullptr && vraie(d, ecran, x, y);
}

// ---- The program's calls ----

void garde_mode(int largeur, int hauteur)
{
    taille_du_jeu = {largeur, hauteur};
    int tube[2];
    if (pipe2(tube, O_CLOEXEC) != 0)
        return;
    garde = fork();
    if (garde == 0) {
        close(tube[1]);
        veille(tube[0]);
    }
    // The program keeps the writing end to its last moment, and tells the
    // guard there what its switch changes.
    close(tube[0]);
    if (garde > 0)
        tube_programme = tube[1];
    else
        close(tube[1]);
}

void confie_retour()
{
    if (garde <= 0 || _xwin.display == nullptr)
        return;
    XLOCK();
    _xwin.orig_modeinfo = nullptr;  // the library then only unlocks the mode keys
    XUNLOCK();
}

#else

void garde_mode(int, int)
{
}

void confie_retour()
{
}

#endif
