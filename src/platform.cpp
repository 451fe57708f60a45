// Platform layer: a lost or refusing X display and the quit signals, the ways
// a desktop session ends a program under it; the guard that gives the monitor
// its mode back however the program ends; and the name and icon the windows
// show the desktop. Built for POSIX systems, and for X11 where the library
// draws through it; elsewhere the calls do nothing.

#include "platform.h"

#if defined(__unix__)
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>
#endif
#if defined(SWARM_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/xf86vmode.h>
#include <sys/prctl.h>
#include <allegro.h>
#include <xalleg.h>

#include "swarm-argb.h"  // from data/swarm.svg by scripts/icons.sh
#include "swarm.xpm"     // likewise

// The library's window icon, XPM data it reads when it opens the window. Its
// manual documents it; its headers leave it undeclared.
extern "C" void *allegro_icon;
#endif

volatile std::sig_atomic_t fin_demandee = 0;

#if defined(SWARM_X11)

constexpr const char *NOM = "swarm";     // the windows' name and WM_CLASS instance
constexpr const char *CLASSE = "Swarm";  // WM_CLASS class, the desktop entry's StartupWMClass

static const char *fichier_perte;  // the error file a lost display is reported in
static const char *message_perte;  // what it says when the connection is lost

// Names of the core protocol's errors, by code; extensions' codes come after.
static const char *const NOMS_ERREURS[] = {
    nullptr,     "BadRequest", "BadValue",  "BadWindow",   "BadPixmap", "BadAtom",
    "BadCursor", "BadFont",    "BadMatch",  "BadDrawable", "BadAccess", "BadAlloc",
    "BadColor",  "BadGC",      "BadIDChoice", "BadName",   "BadLength", "BadImplementation",
};
static_assert(sizeof NOMS_ERREURS / sizeof *NOMS_ERREURS == BadImplementation + 1, "one name per core error");

// Writes all of texte to fd, as far as it goes.
static void ecris(int fd, const char *texte)
{
    ssize_t ecrit = write(fd, texte, strlen(texte));
    (void)ecrit;  // nothing more can be done about a short write here
}

// Writes message to the error file and, after "swarm: ", to stderr, then
// ends the process with status 1 and runs nothing else: no exit handler, so
// the library is never shut down against a display that is gone while its
// other threads still use it. Plain system calls only, safe in any thread.
[[noreturn]] static void abandonne(const char *message)
{
    int fd = open(fichier_perte, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) {
        ecris(fd, message);
        close(fd);
    }
    ecris(STDERR_FILENO, "swarm: ");
    ecris(STDERR_FILENO, message);
    ecris(STDERR_FILENO, "\n");
    _exit(1);
}

// Xlib calls this when the display's connection breaks, from any thread, and
// ends the process if it returns; its default calls exit(), a crash or a
// deadlock against the library's threads.
static int connexion_perdue(Display *)
{
    abandonne(message_perte);
}

// Xlib calls this when the display refuses a request, in the thread that
// sent it: most often a drawing into a window that another client (a window
// manager's force-close, a compositor going down) has destroyed. Its default
// also calls exit(). The library cannot go on without its window, so end as
// for a lost connection, saying what was refused.
static int requete_refusee(Display *, XErrorEvent *erreur)
{
    const int code = erreur->error_code;
    const bool fenetre = code == BadWindow || code == BadDrawable;
    char message[160];
    if (code > Success && code <= BadImplementation)
        snprintf(message, sizeof message, "The display refused a request (%s)%s", NOMS_ERREURS[code],
                 fenetre ? "; the window is gone" : "");
    else
        snprintf(message, sizeof message, "The display refused a request (error %d, request %d.%d)", code,
                 erreur->request_code, erreur->minor_code);
    abandonne(message);
}

void garde_connexion(const char *fichier, const char *perte)
{
    fichier_perte = fichier;
    message_perte = perte;
    XSetIOErrorHandler(connexion_perdue);
    XSetErrorHandler(requete_refusee);
}

// The guard: the library switches the monitor to an 800x600 mode for full
// screen and switches it back in its exit handler, which a killed program, a
// lost connection or a destroyed window never runs. Only a process that
// outlives the program can put the mode back after those, so one is forked
// before the library starts any thread. It waits on a pipe whose other end
// only the program holds: end-of-file comes however the program ends.

constexpr const char *NOM_GARDE = "swarm-guard";  // the guard's name in ps and top
constexpr int TUBE_GARDE = 3;                     // the guard's one descriptor besides stdio: the pipe

// Whether two modes are the same timing, not only the same size.
static bool meme_mode(const XF86VidModeModeInfo &a, const XF86VidModeModeInfo &b)
{
    return a.dotclock == b.dotclock && a.hdisplay == b.hdisplay && a.vdisplay == b.vdisplay &&
           a.htotal == b.htotal && a.vtotal == b.vtotal && a.flags == b.flags;
}

// The mode the display's screen runs at now; false without the VidMode
// extension.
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

// Switches the display back to mode avant where the program's run left it
// otherwise: at largeur by hauteur, the program's own mode, after an ending
// the library never saw; or at the server's first mode, which the library's
// shutdown switches to whatever the mode was before. Any other mode is one
// the user chose since, and is left alone. The library also locks the mode
// for its run, which would keep the user's own mode keys and xvidtune from
// working until the server restarts: unlocked.
static void remet_mode(Display *d, const XF86VidModeModeInfo &avant, int largeur, int hauteur)
{
    XF86VidModeModeInfo maintenant;
    const int ecran = DefaultScreen(d);
    int nombre = 0;
    XF86VidModeModeInfo **modes = nullptr;
    if (!mode_actuel(d, maintenant) || meme_mode(maintenant, avant) ||
        !XF86VidModeGetAllModeLines(d, ecran, &nombre, &modes))
        return;
    const bool laisse = (maintenant.hdisplay == largeur && maintenant.vdisplay == hauteur) ||
                        (nombre > 0 && meme_mode(maintenant, *modes[0]));
    for (int i = 0; laisse && i < nombre; i++) {
        if (meme_mode(*modes[i], avant)) {
            XF86VidModeLockModeSwitch(d, ecran, False);
            XF86VidModeSwitchToMode(d, ecran, modes[i]);
            XF86VidModeSetViewPort(d, ecran, 0, 0);
            break;
        }
    }
    XFree(modes);
    XSync(d, False);
}

// Leaves the program's terminal, session and files, so that the guard keeps
// nothing waiting, Ctrl+C and Ctrl+\ in the terminal reach the program alone,
// and nothing the program opened stays open in it. The pipe's end garde
// becomes TUBE_GARDE.
static void detache(int garde)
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
    if (garde != TUBE_GARDE)
        dup2(garde, TUBE_GARDE);
    close_range(TUBE_GARDE + 1, ~0U, 0);
    if (chdir("/") != 0)
        _exit(0);
}

// The guard's whole life: waits for the program to end, then puts the mode
// back and exits. X errors end it quietly; they are not the program's.
[[noreturn]] static void veille(int garde, const XF86VidModeModeInfo &avant, int largeur, int hauteur)
{
    detache(garde);
    XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
    XSetIOErrorHandler([](Display *) -> int { _exit(0); });
    char octet;
    while (read(TUBE_GARDE, &octet, 1) < 0 && errno == EINTR) {
    }
    if (Display *d = XOpenDisplay(nullptr)) {
        remet_mode(d, avant, largeur, hauteur);
        XCloseDisplay(d);
    }
    _exit(0);
}

void garde_mode(int largeur, int hauteur)
{
    // A short look at the mode of its own: no guard where there is nothing
    // to put back, no display, no VidMode, or the mode already the program's.
    Display *d = XOpenDisplay(nullptr);
    if (d == nullptr)
        return;
    XF86VidModeModeInfo avant;
    const bool connu = mode_actuel(d, avant);
    XCloseDisplay(d);
    if (!connu || (avant.hdisplay == largeur && avant.vdisplay == hauteur))
        return;
    int tube[2];
    if (pipe2(tube, O_CLOEXEC) != 0)
        return;
    const pid_t garde = fork();
    if (garde == 0) {
        close(tube[1]);
        veille(tube[0], avant, largeur, hauteur);
    }
    // The program keeps the writing end, unused, to its last moment.
    close(tube[0]);
}

void pose_icone()
{
    allegro_icon = const_cast<char **>(swarm_xpm);
}

// Puts on window w what window managers, docks and task switchers read of
// it: its class, the host and pid that own it, its UTF-8 name and its icon
// as ARGB images. The library works the display from its own thread too, so
// this holds the library's lock.
static void presente(Window w)
{
    Display *d = _xwin.display;
    const long pid = getpid();
    XClassHint classe = {const_cast<char *>(NOM), const_cast<char *>(CLASSE)};
    char hote[256] = "";
    gethostname(hote, sizeof hote - 1);
    char *hotes[] = {hote};
    XLOCK();
    XSetClassHint(d, w, &classe);
    XTextProperty machine;
    if (XStringListToTextProperty(hotes, 1, &machine)) {
        XSetWMClientMachine(d, w, &machine);
        XFree(machine.value);
    }
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(NOM), strlen(NOM));
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(swarm_argb), sizeof swarm_argb / sizeof *swarm_argb);
    XFlush(d);
    XUNLOCK();
}

void nomme_fenetres()
{
    // The library keeps the name for any window it makes from now on, but
    // leaves the managed window, which already stands, as it was: that one
    // is presented here, unmapped still, so that a window manager finds it
    // all when it first takes the window.
    xwin_set_window_name(NOM, CLASSE);
    if (_xwin.display != nullptr && _xwin.wm_window != None)
        presente(_xwin.wm_window);
}

void presente_plein_ecran()
{
    if (_xwin.display != nullptr && _xwin.fs_window != None)
        presente(_xwin.fs_window);
}

#else

void garde_connexion(const char *, const char *)
{
}

void garde_mode(int, int)
{
}

void pose_icone()
{
}

void nomme_fenetres()
{
}

void presente_plein_ecran()
{
}

#endif

#if defined(__unix__)

// The signals a user or a session sends to ask for a quit.
constexpr int SIGNAUX_DE_FIN[] = {SIGTERM, SIGINT, SIGHUP};

// Those signals as a set, for the signal mask.
static sigset_t signaux_de_fin()
{
    sigset_t signaux;
    sigemptyset(&signaux);
    for (int numero : SIGNAUX_DE_FIN)
        sigaddset(&signaux, numero);
    return signaux;
}

// Only raises the flag: the loop ends the run, and the library shuts down
// normally from main's return.
static void sur_signal(int)
{
    fin_demandee = 1;
}

void retient_signaux()
{
    // The library's start-up puts handlers on these that shut it down from
    // inside the handler, which crashes when it is itself half started.
    // Its threads, started meanwhile, inherit the mask and keep it, so the
    // signals come to the main thread once it takes them again.
    sigset_t signaux = signaux_de_fin();
    sigprocmask(SIG_BLOCK, &signaux, nullptr);
    // A write to a display whose connection was cut would otherwise kill the
    // program by SIGPIPE; ignored, the write fails and the lost connection
    // is reported as such.
    signal(SIGPIPE, SIG_IGN);
}

void ecoute_signaux()
{
    struct sigaction action = {};
    action.sa_handler = sur_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int numero : SIGNAUX_DE_FIN)
        sigaction(numero, &action, nullptr);
    // Ctrl+\ asks for an abrupt end, with a core: give it that, rather than
    // the library's shutdown from inside the handler, which can crash.
    // The fault signals keep the library's handlers.
    signal(SIGQUIT, SIG_DFL);
    sigset_t signaux = signaux_de_fin();
    sigprocmask(SIG_UNBLOCK, &signaux, nullptr);
}

#else

void retient_signaux()
{
}

void ecoute_signaux()
{
}

#endif
