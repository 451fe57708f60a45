// The guard: a process forked at start-up that outlives the program and
// puts back what the run's full screen changed, however the program ends.
// The library would switch back only in its exit handler, which a killed
// program, a lost connection or a destroyed window never runs. The program
// tells the guard each change through their pipe (guard_message.h) just
// before it makes it; full_screen.cpp makes them. Start reading
// garde_moniteur().

#include "guard.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <initializer_list>
#include <sys/prctl.h>
#include <unistd.h>

#include "guard_message.h"

constexpr const char *NOM_GARDE = "swarm-guard";  // the guard's name in ps and top
constexpr int TUBE_GARDE = 3;                     // the guard's one descriptor besides stdio: the pipe

static pid_t garde = -1;         // the guard's pid, or -1 where none watches
static int tube_programme = -1;  // the program's end of the guard's pipe
static bool dit;                 // whether the guard has been told of any change
static bool sourde;              // whether a word to it failed: it is gone

// Whether two CRTCs show the same mode at the same place to the same outputs.
static bool meme_crtc(const Crtc &a, const Crtc &b)
{
    return a.mode == b.mode && a.x == b.x && a.y == b.y && a.rotation == b.rotation &&
           a.nombre_sorties == b.nombre_sorties && std::equal(a.sorties, a.sorties + a.nombre_sorties, b.sorties);
}

bool lis_crtc(Display *d, XRRScreenResources *ressources, RRCrtc id, Crtc &crtc)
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

bool lis_modeline(Display *d, int ecran, Modeline &modeline)
{
    int horloge;
    XF86VidModeModeLine ligne;
    if (!XF86VidModeGetModeLine(d, ecran, &horloge, &ligne))
        return false;
    if (ligne.privsize > 0)
        XFree(ligne.c_private);
    modeline = {horloge, ligne.hdisplay, ligne.vdisplay, ligne.htotal, ligne.vtotal, int(ligne.flags)};
    return true;
}

bool dis_a_la_garde(const Changement &changement)
{
    if (!garde_a_l_ecoute())
        return false;
    const bool entendu = write(tube_programme, &changement, sizeof changement) == sizeof changement;
    dit |= entendu;
    sourde = !entendu;
    return entendu;
}

bool garde_a_l_ecoute()
{
    return garde > 0 && !sourde;
}

bool garde_informee()
{
    return dit;
}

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
// It calls libXxf86vm's own functions, not the program's stand-ins, whatever
// state those were in at the fork.
static void remet_vidmode(Display *d, const Changement &changement)
{
    const int ecran = DefaultScreen(d);
    static const auto tous_les_modes = de_libxxf86vm<Bool (*)(Display *, int, int *, XF86VidModeModeInfo ***)>(
        "XF86VidModeGetAllModeLines");
    int nombre = 0;
    Modeline maintenant;
    XF86VidModeModeInfo **modes = nullptr;
    if (tous_les_modes == nullptr || !lis_modeline(d, ecran, maintenant) || maintenant.largeur != changement.jeu.largeur ||
        maintenant.hauteur != changement.jeu.hauteur || !tous_les_modes(d, ecran, &nombre, &modes))
        return;
    const Modeline &avant = changement.avant;
    for (int i = 0; i < nombre; i++) {
        const XF86VidModeModeInfo &m = *modes[i];
        if (int(m.dotclock) == avant.horloge && m.hdisplay == avant.largeur && m.vdisplay == avant.hauteur &&
            m.htotal == avant.htotal && m.vtotal == avant.vtotal && int(m.flags) == avant.drapeaux) {
            static const auto bascule = de_libxxf86vm<Bool (*)(Display *, int, XF86VidModeModeInfo *)>(
                "XF86VidModeSwitchToMode");
            static const auto vue = de_libxxf86vm<Bool (*)(Display *, int, int, int)>("XF86VidModeSetViewPort");
            if (bascule != nullptr && vue != nullptr) {
                bascule(d, ecran, modes[i]);
                vue(d, ecran, 0, 0);
            }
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

void garde_moniteur()
{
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
