// The guard. For full screen the library switches the screen to 800x600
// through XFree86-VidMode, and real drivers carry that switch out over RandR
// on every monitor at 0,0, mirrored. So the program takes the library's
// switch over: only the monitor at the screen's top-left corner takes the
// mode, through RandR, and the others keep theirs. The library would switch
// back only in its exit handler, which a killed program, a lost connection
// or a destroyed window never runs; so a process that outlives the program
// puts back what the run left, however it ends. Start reading garde_mode().
// Built for X11; elsewhere the calls do nothing.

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
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <initializer_list>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>
#include <xalleg.h>

constexpr const char *NOM_GARDE = "swarm-guard";  // the guard's name in ps and top
constexpr int TUBE_GARDE = 3;                     // the guard's one descriptor besides stdio: the pipe

constexpr int MAX_SORTIES = 8;                     // outputs of one CRTC the guard is told of

static pid_t garde = -1;          // the guard's pid, or -1 where none watches
static int tube_programme = -1;   // the program's end of the guard's pipe; -1 in the guard itself
static bool un_seul_moniteur;     // whether the run's switch took one monitor, through RandR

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

// What the run's switch left one CRTC as, sent by the program to the guard
// through their pipe, in one write.
struct Laisse {
    RRCrtc id;
    RRMode mode;
    int x, y;
    Rotation rotation;
    int largeur, hauteur;
    int nombre_sorties;
    RROutput sorties[MAX_SORTIES];
};
static_assert(sizeof(Laisse) <= PIPE_BUF, "one write to the pipe arrives whole");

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

// What each CRTC should be once the guard is done, where the run switched one
// monitor through RandR and left it as laisse says: that CRTC as it was
// before the run if it is still as the run left it, and every CRTC as it is
// now otherwise, whatever changed it since, the user's xrandr, a desktop's
// settings or an unplugged monitor.
static std::vector<Crtc> cibles_du_jeu(const Disposition &avant, const Disposition &maintenant, const Crtc &laisse)
{
    std::vector<Crtc> voulues;
    for (const Crtc &a : avant.crtcs) {
        auto m = std::find_if(maintenant.crtcs.begin(), maintenant.crtcs.end(),
                              [&](const Crtc &c) { return c.id == a.id; });
        if (m == maintenant.crtcs.end() || (m->id == laisse.id && meme_crtc(*m, laisse)))
            voulues.push_back(a);
        else
            voulues.push_back(*m);
    }
    return voulues;
}

// Puts back what the run changed, and only that. What the user changed
// since, a mode picked or a monitor moved, stays. Where the run switched one
// monitor through RandR (laisse says how it left it), that monitor goes back
// if it is still so. Otherwise the library switched VidMode: where RandR saw
// the switch, as on real drivers, the layout is laid again through RandR and
// the server asked to probe the monitors, which brings VidMode's mode in line
// with the monitors' (a VidMode switch back would clone once more over every
// monitor); where RandR did not see it, as on drivers that only book the
// switch, VidMode switches back. The server is held meanwhile, so that no
// client sees the work half done.
static void remet_tout(Display *d, const ModesVidMode &vidmode, const Disposition &avant, const Crtc *laisse)
{
    XGrabServer(d);
    const Disposition maintenant = lis_disposition(d);
    if (laisse != nullptr && avant.connue && maintenant.connue) {
        const std::vector<Crtc> voulues = cibles_du_jeu(avant, maintenant, *laisse);
        if (a_remettre(maintenant, voulues))
            applique(d, avant, maintenant, voulues);
        remet_vidmode(d, vidmode.avant, false);
    } else {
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

// Waits for the program's end, when the pipe's other end closes, however it
// ends. Meanwhile the program may say how its switch left the one monitor
// it took: then true, with that CRTC in laisse.
static bool attend_la_fin(Crtc &laisse)
{
    Laisse message;
    bool recu = false;
    size_t lu = 0;
    for (;;) {
        const ssize_t n = read(TUBE_GARDE, reinterpret_cast<char *>(&message) + lu, sizeof message - lu);
        if (n == 0 || (n < 0 && errno != EINTR))
            return recu;
        lu += n > 0 ? static_cast<size_t>(n) : 0;
        if (lu < sizeof message)
            continue;
        lu = 0;
        const int sorties = std::min(std::max(message.nombre_sorties, 0), MAX_SORTIES);
        laisse = {message.id, message.mode, message.x, message.y, message.rotation,
                  {message.largeur, message.hauteur}, {message.sorties, message.sorties + sorties}};
        recu = true;
    }
}

// The guard's whole life: waits for the program to end, then puts back what
// the run changed and exits. X errors end it quietly; they are not the
// program's.
[[noreturn]] static void veille(int bout, const ModesVidMode &vidmode, const Disposition &avant)
{
    detache(bout);
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSetIOErrorHandler([](Display *) -> int { _exit(0); });
    Crtc laisse;
    const bool un_seul = attend_la_fin(laisse);
    if (Display *d = XOpenDisplay(nullptr)) {
        remet_tout(d, vidmode, avant, un_seul ? &laisse : nullptr);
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

// Whether the one-monitor switch can serve on display d: RandR 1.2 or later
// to set one CRTC, and not Xwayland, which fakes the library's switch for
// this program alone and lets no client set a monitor's mode.
static bool randr_pour_un(Display *d)
{
    int evenement, erreur, majeure = 0, mineure = 0, code;
    return XRRQueryExtension(d, &evenement, &erreur) && XRRQueryVersion(d, &majeure, &mineure) &&
           (majeure > 1 || mineure >= 2) && !XQueryExtension(d, "XWAYLAND", &code, &evenement, &erreur);
}

// The CRTC that shows the screen's top-left corner, where the library puts
// the field; where none does, the primary output's; else the first lit one.
static RRCrtc crtc_du_coin(Display *d, XRRScreenResources *ressources)
{
    RRCrtc premier = None;
    for (int c = 0; c < ressources->ncrtc; c++) {
        XRRCrtcInfo *info = XRRGetCrtcInfo(d, ressources, ressources->crtcs[c]);
        if (info == nullptr)
            continue;
        const bool allume = info->mode != None && info->noutput > 0;
        const bool au_coin = allume && info->x == 0 && info->y == 0;
        XRRFreeCrtcInfo(info);
        if (au_coin)
            return ressources->crtcs[c];
        if (allume && premier == None)
            premier = ressources->crtcs[c];
    }
    const RROutput primaire = XRRGetOutputPrimary(d, DefaultRootWindow(d));
    XRROutputInfo *sortie = primaire != None ? XRRGetOutputInfo(d, ressources, primaire) : nullptr;
    const RRCrtc du_primaire = sortie != nullptr ? sortie->crtc : None;
    if (sortie != nullptr)
        XRRFreeOutputInfo(sortie);
    return du_primaire != None ? du_primaire : premier;
}

// Among output's modes, the one of largeur by hauteur, else the smallest that
// holds it, as the library picks among VidMode's; None where none does.
static const XRRModeInfo *mode_de_sortie(Display *d, XRRScreenResources *ressources, RROutput sortie, int largeur,
                                         int hauteur)
{
    XRROutputInfo *info = XRRGetOutputInfo(d, ressources, sortie);
    if (info == nullptr)
        return nullptr;
    const XRRModeInfo *choisi = nullptr;
    for (int m = 0; m < info->nmode; m++) {
        for (int r = 0; r < ressources->nmode; r++) {
            const XRRModeInfo &mode = ressources->modes[r];
            if (mode.id != info->modes[m] || int(mode.width) < largeur || int(mode.height) < hauteur)
                continue;
            const bool exact = int(mode.width) == largeur && int(mode.height) == hauteur;
            const bool plus_petit = choisi == nullptr || long(mode.width) * mode.height < long(choisi->width) * choisi->height;
            // The output's list comes in its order of preference: the first
            // of a size wins.
            if (choisi == nullptr || (exact && (int(choisi->width) != largeur || int(choisi->height) != hauteur)) ||
                (!exact && plus_petit))
                choisi = &mode;
        }
    }
    XRRFreeOutputInfo(info);
    return choisi;
}

// Gives the library's full-screen window the one monitor's area, so that the
// other monitors keep showing what they showed, and centres the field in it.
static void fenetre_sur(Display *d, const Crtc &c, int largeur, int hauteur)
{
    XMoveResizeWindow(d, _xwin.fs_window, c.x, c.y, c.taille.largeur, c.taille.hauteur);
    XMoveWindow(d, _xwin.window, (c.taille.largeur - largeur) / 2, (c.taille.hauteur - hauteur) / 2);
}

// Switches the monitor at the screen's corner to largeur by hauteur through
// RandR, leaving every other monitor as it is, and tells the guard first how
// the switch leaves it. False where it cannot: the library's own switch then
// serves. Runs inside the library's set_gfx_mode, which holds its lock.
static bool bascule_un_moniteur(Display *d, int largeur, int hauteur)
{
    if (!randr_pour_un(d))
        return false;
    XRRScreenResources *ressources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    if (ressources == nullptr)
        return false;
    bool fait = false;
    const RRCrtc id = crtc_du_coin(d, ressources);
    XRRCrtcInfo *info = id != None ? XRRGetCrtcInfo(d, ressources, id) : nullptr;
    const XRRModeInfo *mode = info != nullptr && info->noutput > 0 && info->rotation == RR_Rotate_0
                                  ? mode_de_sortie(d, ressources, info->outputs[0], largeur, hauteur)
                                  : nullptr;
    if (mode != nullptr) {
        const Crtc laisse = {id, mode->id, info->x, info->y, info->rotation,
                             {int(mode->width), int(mode->height)}, {info->outputs, info->outputs + info->noutput}};
        Laisse message = {laisse.id, laisse.mode, laisse.x, laisse.y, laisse.rotation, laisse.taille.largeur,
                          laisse.taille.hauteur, int(std::min<size_t>(laisse.sorties.size(), MAX_SORTIES)), {}};
        std::copy_n(laisse.sorties.begin(), message.nombre_sorties, message.sorties);
        // Told before it happens: a program killed in between leaves the
        // monitor as it was, which the guard then leaves too.
        fait = write(tube_programme, &message, sizeof message) == sizeof message;
        fait = fait && (info->mode == mode->id ||
                        XRRSetCrtcConfig(d, ressources, id, CurrentTime, info->x, info->y, mode->id, info->rotation,
                                         info->outputs, info->noutput) == RRSetConfigSuccess);
        if (fait)
            fenetre_sur(d, laisse, largeur, hauteur);
    }
    if (info != nullptr)
        XRRFreeCrtcInfo(info);
    XRRFreeScreenResources(ressources);
    return fait;
}

// What the library's XFree86-VidMode calls reach in the program. The program
// defines them over libXxf86vm's own, which the library's calls then find
// first; the guard, and the program where the one-monitor switch cannot
// serve, go on to libXxf86vm's.
template <class Fonction>
static Fonction suivante(const char *nom)
{
    return reinterpret_cast<Fonction>(dlsym(RTLD_NEXT, nom));
}

// The library's switch to full screen: the one monitor at the corner takes
// the mode where it can, rather than every monitor, as a real driver's
// VidMode switch clones it.
extern "C" Bool XF86VidModeSwitchToMode(Display *d, int ecran, XF86VidModeModeInfo *mode)
{
    if (tube_programme >= 0 && _xwin.fs_window != None && bascule_un_moniteur(d, mode->hdisplay, mode->vdisplay)) {
        un_seul_moniteur = true;
        return True;
    }
    static auto vraie = suivante<Bool (*)(Display *, int, XF86VidModeModeInfo *)>("XF86VidModeSwitchToMode");
    return vraie != nullptr && vraie(d, ecran, mode);
}

// The library sets VidMode's viewport to 0,0 after its switch. A real driver
// then moves the monitor VidMode follows to 0,0, which need not be the one
// the field is on: after the one-monitor switch, nothing is done.
extern "C" Bool XF86VidModeSetViewPort(Display *d, int ecran, int x, int y)
{
    if (un_seul_moniteur)
        return True;
    static auto vraie = suivante<Bool (*)(Display *, int, int, int)>("XF86VidModeSetViewPort");
    return vraie != nullptr && vraie(d, ecran, x, y);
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
    // The program keeps the writing end to its last moment: it tells the
    // guard there how its switch left the monitor it took.
    close(tube[0]);
    tube_programme = tube[1];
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
