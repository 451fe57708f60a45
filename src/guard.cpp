// The guard. For full screen the library switches the screen to 800x600
// through XFree86-VidMode. Real drivers carry that switch out over RandR: every
// monitor gets the mode, at 0,0, mirrored. The library switches back only in
// its exit handler, which a killed program, a lost connection or a destroyed
// window never runs, and then to the server's first mode, not to the mode
// and layout the screen had. So a process that outlives the program puts
// back, through VidMode and RandR, what the run changed. Start reading
// garde_mode(). Built for X11; elsewhere the calls do nothing.

#include "guard.h"

#if defined(SWARM_X11)
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>
#include <algorithm>
#include <allegro.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>
#include <xalleg.h>

constexpr const char *NOM_GARDE = "swarm-guard";  // the guard's name in ps and top
constexpr int TUBE_GARDE = 3;                     // the guard's one descriptor besides stdio: the pipe

static pid_t garde = -1;  // the guard's pid, or -1 where none watches

// A size in pixels, of a mode or a screen.
struct Taille {
    int largeur, hauteur;
};

// The VidMode mode the screen ran at before the program, and the size of
// the one the library switches to for the program's size.
struct ModesVidMode {
    XF86VidModeModeInfo avant;  // the mode the screen ran at
    Taille jeu;                 // the run's mode, as the library picks it
};

// One CRTC, the part of the card that drives one or more monitors, as RandR
// tells it: its mode (None when off), its place on the screen, its rotation,
// its size as placed and the outputs it drives.
struct Crtc {
    RRCrtc id;
    RRMode mode;
    int x, y;
    Rotation rotation;
    Taille taille;
    std::vector<RROutput> sorties;
};

// The monitors' layout: the screen's size, each CRTC, and the primary output.
struct Disposition {
    bool connue = false;  // false without RandR 1.2
    Taille ecran;
    int largeur_mm, hauteur_mm;
    std::vector<Crtc> crtcs;
    RROutput primaire;
};

// Whether two modes are the same timing, not only the same size.
static bool meme_mode(const XF86VidModeModeInfo &a, const XF86VidModeModeInfo &b)
{
    return a.dotclock == b.dotclock && a.hdisplay == b.hdisplay && a.vdisplay == b.vdisplay &&
           a.htotal == b.htotal && a.vtotal == b.vtotal && a.flags == b.flags;
}

// Whether two CRTCs show the same mode at the same place to the same outputs.
static bool meme_crtc(const Crtc &a, const Crtc &b)
{
    return a.mode == b.mode && a.x == b.x && a.y == b.y && a.rotation == b.rotation && a.sorties == b.sorties;
}

// The mode the display's screen runs at now, as VidMode has it; false
// without the extension.
static bool mode_actuel(Display *d, XF86VidModeModeInfo &mode)
{
    int evenement, erreur, horloge;
    XF86VidModeModeLine ligne;
    if (!XF86VidModeQueryExtension(d, &evenement, &erreur) ||
        !XF86VidModeGetModeLine(d, DefaultScreen(d), &horloge, &ligne))
        return false;
    if (ligne.privsize > 0)
        XFree(ligne.c_private);
    mode = {};
    mode.dotclock = horloge;
    mode.hdisplay = ligne.hdisplay;
    mode.vdisplay = ligne.vdisplay;
    mode.htotal = ligne.htotal;
    mode.vtotal = ligne.vtotal;
    mode.flags = ligne.flags;
    return true;
}

// The mode the library takes for largeur by hauteur among the screen's
// VidMode modes: that size, or else the smallest that holds it. False when
// there is nothing to switch to.
static bool mode_du_jeu(Display *d, int largeur, int hauteur, Taille &jeu)
{
    int nombre = 0;
    XF86VidModeModeInfo **modes = nullptr;
    if (!XF86VidModeGetAllModeLines(d, DefaultScreen(d), &nombre, &modes))
        return false;
    bool trouve = false;
    for (int i = 0; i < nombre; i++) {
        const Taille t = {modes[i]->hdisplay, modes[i]->vdisplay};
        if (t.largeur < largeur || t.hauteur < hauteur)
            continue;
        if (!trouve || t.largeur < jeu.largeur || (t.largeur == jeu.largeur && t.hauteur < jeu.hauteur))
            jeu = t;
        trouve = true;
    }
    XFree(modes);
    return trouve && nombre > 1;
}

// The monitors' layout as RandR has it now. It never asks the server to probe
// the monitors again: a probe has the server rewrite VidMode's mode list and
// current mode from RandR's, which would hide the run's switch on drivers
// that only book it.
static Disposition lis_disposition(Display *d)
{
    Disposition disposition;
    int evenement, erreur, majeure = 0, mineure = 0;
    if (!XRRQueryExtension(d, &evenement, &erreur) || !XRRQueryVersion(d, &majeure, &mineure) ||
        (majeure == 1 && mineure < 2))
        return disposition;
    const Window racine = DefaultRootWindow(d);
    XRRScreenResources *ressources = XRRGetScreenResourcesCurrent(d, racine);
    if (ressources == nullptr)
        return disposition;
    for (int c = 0; c < ressources->ncrtc; c++) {
        XRRCrtcInfo *info = XRRGetCrtcInfo(d, ressources, ressources->crtcs[c]);
        if (info == nullptr)
            continue;
        disposition.crtcs.push_back({ressources->crtcs[c], info->mode, info->x, info->y, info->rotation,
                                     {static_cast<int>(info->width), static_cast<int>(info->height)},
                                     {info->outputs, info->outputs + info->noutput}});
        XRRFreeCrtcInfo(info);
    }
    XRRFreeScreenResources(ressources);
    const int ecran = DefaultScreen(d);
    disposition.ecran = {DisplayWidth(d, ecran), DisplayHeight(d, ecran)};
    disposition.largeur_mm = DisplayWidthMM(d, ecran);
    disposition.hauteur_mm = DisplayHeightMM(d, ecran);
    disposition.primaire = XRRGetOutputPrimary(d, racine);
    disposition.connue = true;
    return disposition;
}

// Whether CRTC maintenant, once avant, bears the mark of the run's switch as a
// real driver clones it: at 0,0, driving the same outputs, in the run's mode
// or one no larger, as the server picks for a monitor that lacks that mode.
static bool clone_du_jeu(const Crtc &avant, const Crtc &maintenant, Taille jeu)
{
    return maintenant.mode != None && maintenant.x == 0 && maintenant.y == 0 &&
           maintenant.sorties == avant.sorties && maintenant.taille.largeur <= jeu.largeur &&
           maintenant.taille.hauteur <= jeu.hauteur;
}

// What each CRTC should be once the guard is done: as it was before the run
// where the run changed it, or where VidMode still shows the run's mode and
// the CRTC its clone; as it is now where the user changed it since.
static std::vector<Crtc> cibles(const Disposition &avant, const Disposition &maintenant, bool jeu_en_cours,
                                Taille jeu)
{
    std::vector<Crtc> voulues;
    for (const Crtc &a : avant.crtcs) {
        auto m = std::find_if(maintenant.crtcs.begin(), maintenant.crtcs.end(),
                              [&](const Crtc &c) { return c.id == a.id; });
        if (m == maintenant.crtcs.end() || meme_crtc(a, *m) || (jeu_en_cours && clone_du_jeu(a, *m, jeu)))
            voulues.push_back(a);
        else
            voulues.push_back(*m);
    }
    return voulues;
}

// Sets CRTC c as it says, off when it has no mode.
static void regle_crtc(Display *d, XRRScreenResources *ressources, const Crtc &c)
{
    // Xlib only reads the outputs, though it asks for them writable.
    XRRSetCrtcConfig(d, ressources, c.id, CurrentTime, c.x, c.y, c.mode, c.rotation,
                     const_cast<RROutput *>(c.sorties.data()), c.mode == None ? 0 : static_cast<int>(c.sorties.size()));
}

// Whether CRTC c, as it is now, lies wholly within a screen of size t.
static bool tient_dans(const Crtc &c, Taille t)
{
    return c.mode == None || (c.x + c.taille.largeur <= t.largeur && c.y + c.taille.hauteur <= t.hauteur);
}

// The screen's size once every CRTC has its target: the size from before the
// run where every CRTC is back as it was; else the size it has now, grown as
// far as needed to hold every lit CRTC, since the user's own change (xrandr
// sizes the screen to the layout it sets) may have shrunk it below what
// comes back.
static Taille ecran_voulu(const Disposition &avant, const Disposition &maintenant, const std::vector<Crtc> &voulues)
{
    bool toutes = true;
    for (size_t i = 0; i < voulues.size(); i++)
        toutes = toutes && meme_crtc(voulues[i], avant.crtcs[i]);
    if (toutes)
        return avant.ecran;
    Taille ecran = maintenant.ecran;
    for (const Crtc &v : voulues) {
        if (v.mode == None)
            continue;
        ecran.largeur = std::max(ecran.largeur, v.x + v.taille.largeur);
        ecran.hauteur = std::max(ecran.hauteur, v.y + v.taille.hauteur);
    }
    return ecran;
}

// Gives every CRTC, as it is now in maintenant, its target, and the screen
// the size that holds them, as xrandr does it: CRTCs that would not fit the
// new size are turned off first. The screen keeps its pixels' size in mm.
static void applique(Display *d, const Disposition &avant, const Disposition &maintenant,
                     const std::vector<Crtc> &voulues)
{
    const Window racine = DefaultRootWindow(d);
    XRRScreenResources *ressources = XRRGetScreenResourcesCurrent(d, racine);
    if (ressources == nullptr)
        return;
    const Taille ecran = ecran_voulu(avant, maintenant, voulues);
    const bool redimensionne = ecran.largeur != maintenant.ecran.largeur || ecran.hauteur != maintenant.ecran.hauteur;
    for (const Crtc &c : maintenant.crtcs) {
        auto v = std::find_if(voulues.begin(), voulues.end(), [&](const Crtc &w) { return w.id == c.id; });
        if (redimensionne && !tient_dans(c, ecran) && v != voulues.end() && !meme_crtc(c, *v))
            regle_crtc(d, ressources, {c.id, None, 0, 0, RR_Rotate_0, {0, 0}, {}});
    }
    if (redimensionne)
        XRRSetScreenSize(d, racine, ecran.largeur, ecran.hauteur,
                         avant.largeur_mm * ecran.largeur / std::max(avant.ecran.largeur, 1),
                         avant.hauteur_mm * ecran.hauteur / std::max(avant.ecran.hauteur, 1));
    for (const Crtc &v : voulues) {
        auto c = std::find_if(maintenant.crtcs.begin(), maintenant.crtcs.end(),
                              [&](const Crtc &m) { return m.id == v.id; });
        if (c == maintenant.crtcs.end() || !meme_crtc(*c, v) || redimensionne)
            regle_crtc(d, ressources, v);
    }
    if (maintenant.primaire != avant.primaire)
        XRRSetOutputPrimary(d, racine, avant.primaire);
    XRRFreeScreenResources(ressources);
}

// Frees the mode keys, which the library locks for its run and a killed
// program leaves locked until the server restarts; then, where rebascule
// says so, switches VidMode back to mode avant.
static void remet_vidmode(Display *d, const XF86VidModeModeInfo &avant, bool rebascule)
{
    const int ecran = DefaultScreen(d);
    XF86VidModeLockModeSwitch(d, ecran, False);
    int nombre = 0;
    XF86VidModeModeInfo **modes = nullptr;
    if (!rebascule || !XF86VidModeGetAllModeLines(d, ecran, &nombre, &modes))
        return;
    for (int i = 0; i < nombre; i++) {
        if (meme_mode(*modes[i], avant)) {
            XF86VidModeSwitchToMode(d, ecran, modes[i]);
            XF86VidModeSetViewPort(d, ecran, 0, 0);
            break;
        }
    }
    XFree(modes);
}

// Whether any CRTC is to be set again: RandR saw the run's switch.
static bool a_remettre(const Disposition &maintenant, const std::vector<Crtc> &voulues)
{
    for (const Crtc &v : voulues)
        for (const Crtc &m : maintenant.crtcs)
            if (m.id == v.id && !meme_crtc(m, v))
                return true;
    return false;
}

// Puts back what the run changed, and only that. What the user changed
// since, a mode picked or a monitor moved, stays. Where RandR saw the run's
// switch, as on real drivers, the layout is laid again through RandR and the
// server asked to probe the monitors, which brings VidMode's mode in line
// with the monitors': a VidMode switch back would clone once more over every
// monitor. Where RandR did not see it, as on drivers that only book the
// switch, VidMode switches back. The server is held meanwhile, so that no
// client sees the work half done.
static void remet_tout(Display *d, const ModesVidMode &vidmode, const Disposition &avant)
{
    XGrabServer(d);
    const Disposition maintenant = lis_disposition(d);
    XF86VidModeModeInfo mode;
    const bool vu = mode_actuel(d, mode);
    const bool jeu_en_cours =
        vu && mode.hdisplay == vidmode.jeu.largeur && mode.vdisplay == vidmode.jeu.hauteur;
    std::vector<Crtc> voulues;
    if (avant.connue && maintenant.connue)
        voulues = cibles(avant, maintenant, jeu_en_cours, vidmode.jeu);
    const bool randr = a_remettre(maintenant, voulues);
    remet_vidmode(d, vidmode.avant, !randr && jeu_en_cours && !meme_mode(mode, vidmode.avant));
    // The server is held, and VidMode left as it was where RandR saw the
    // switch: the layout read above is still the layout now.
    if (randr) {
        applique(d, avant, maintenant, voulues);
        XRRFreeScreenResources(XRRGetScreenResources(d, DefaultRootWindow(d)));
    }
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

// The guard's whole life: waits for the program to end, then puts back what
// the run changed and exits. X errors end it quietly; they are not the
// program's.
[[noreturn]] static void veille(int bout, const ModesVidMode &vidmode, const Disposition &avant)
{
    detache(bout);
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSetIOErrorHandler([](Display *) -> int { _exit(0); });
    char octet;
    while (read(TUBE_GARDE, &octet, 1) < 0 && errno == EINTR) {
    }
    if (Display *d = XOpenDisplay(nullptr)) {
        remet_tout(d, vidmode, avant);
        XCloseDisplay(d);
    }
    _exit(0);
}

// Opens the display for a short look of the program's own, with stderr shut
// meanwhile: a display that refuses the program is reported once the library
// has tried it, and Xlib's words are the library's to show.
static Display *ouvre_sans_bruit()
{
    const int stderr_avant = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (stderr_avant >= 0 && null >= 0)
        dup2(null, STDERR_FILENO);
    Display *d = XOpenDisplay(nullptr);
    if (stderr_avant >= 0) {
        dup2(stderr_avant, STDERR_FILENO);
        close(stderr_avant);
    }
    if (null >= 0)
        close(null);
    return d;
}

void garde_mode(int largeur, int hauteur)
{
    // No guard where there is nothing to put back: no display, no VidMode,
    // or no other mode to switch to.
    Display *d = ouvre_sans_bruit();
    if (d == nullptr)
        return;
    ModesVidMode vidmode;
    const bool bascule = mode_actuel(d, vidmode.avant) && mode_du_jeu(d, largeur, hauteur, vidmode.jeu);
    const Disposition avant = bascule ? lis_disposition(d) : Disposition{};
    XCloseDisplay(d);
    int tube[2];
    if (!bascule || pipe2(tube, O_CLOEXEC) != 0)
        return;
    garde = fork();
    if (garde == 0) {
        close(tube[1]);
        veille(tube[0], vidmode, avant);
    }
    // The program keeps the writing end, unused, to its last moment.
    close(tube[0]);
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
