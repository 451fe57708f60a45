// Endings, POSIX side: the quit signals a desktop session sends, a display
// that cannot be opened, is lost or refuses a request, and the error file
// that says why. The display's part is built for X11, where the library
// draws through it; endings_windows.cpp is the Windows side.

#include "endings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(SWARM_X11)
#include <X11/Xlib.h>
#endif

volatile std::sig_atomic_t fin_demandee = 0;

// Writes all of texte to fd, as far as it goes.
static void ecris(int fd, const char *texte)
{
    ssize_t ecrit = write(fd, texte, strlen(texte));
    (void)ecrit;  // nothing more can be done about a short write here
}

// Says on stderr why the error file named fichier holds nothing.
static void dit_pourquoi_rien(const char *fichier, const char *pourquoi)
{
    ecris(STDERR_FILENO, "swarm: ");
    ecris(STDERR_FILENO, fichier);
    ecris(STDERR_FILENO, " was not written: ");
    ecris(STDERR_FILENO, pourquoi);
    ecris(STDERR_FILENO, "\n");
}

void ecrit_erreur(const char *fichier, const char *texte)
{
    // A link planted in a shared folder would have us overwrite its target,
    // and a FIFO nobody reads would hold the program for ever: the name is
    // opened without following links or waiting, and only a regular file is
    // truncated and written.
    const int fd = open(fichier, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        const int e = errno;
        dit_pourquoi_rien(fichier, e == ELOOP                    ? "it is a symbolic link"
                                   : e == ENXIO || e == EISDIR ? "it is not a regular file"
                                   : e == EACCES || e == EPERM ? "permission denied"
                                                               : "it cannot be created");
        return;
    }
    struct stat etat;
    if (fstat(fd, &etat) != 0 || !S_ISREG(etat.st_mode)) {
        dit_pourquoi_rien(fichier, "it is not a regular file");
    } else if (ftruncate(fd, 0) != 0) {
        dit_pourquoi_rien(fichier, "it cannot be emptied");
    } else {
        ecris(fd, texte);
    }
    close(fd);
}

#if defined(SWARM_X11)

static const char *fichier_perte;  // the error file a lost display is reported in
static const char *message_perte;  // what it says when the connection is lost

// Names of the core protocol's errors, by code; extensions' codes come after.
static const char *const NOMS_ERREURS[] = {
    nullptr,     "BadRequest", "BadValue",  "BadWindow",   "BadPixmap", "BadAtom",
    "BadCursor", "BadFont",    "BadMatch",  "BadDrawable", "BadAccess", "BadAlloc",
    "BadColor",  "BadGC",      "BadIDChoice", "BadName",   "BadLength", "BadImplementation",
};
static_assert(sizeof NOMS_ERREURS / sizeof *NOMS_ERREURS == BadImplementation + 1, "one name per core error");

// Writes message to the error file and, after "swarm: ", to stderr, then
// ends the process with status 1 and runs nothing else: no exit handler, so
// the library is never shut down against a display that is gone while its
// other threads still use it. Plain system calls only, safe in any thread.
[[noreturn]] static void abandonne(const char *message)
{
    ecrit_erreur(fichier_perte, message);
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

constexpr size_t RAISON_MAX = 512;  // room for the server's reason, bytes

// Opens the display once more, with Xlib's words on stderr caught rather than
// shown, since the library has already said them: a server that refuses a
// client sends its reason, and Xlib writes it there. Returns whether the
// display answered; raison gets what was caught, without its line ends.
static bool essaie_affichage(char (&raison)[RAISON_MAX])
{
    raison[0] = '\0';
    int tube[2];
    const int stderr_avant = dup(STDERR_FILENO);
    const bool capte = stderr_avant >= 0 && pipe2(tube, O_CLOEXEC | O_NONBLOCK) == 0;
    if (capte)
        dup2(tube[1], STDERR_FILENO);
    Display *d = XOpenDisplay(nullptr);
    if (capte) {
        dup2(stderr_avant, STDERR_FILENO);
        const ssize_t lu = read(tube[0], raison, RAISON_MAX - 1);
        raison[lu > 0 ? lu : 0] = '\0';
        close(tube[0]);
        close(tube[1]);
    }
    if (stderr_avant >= 0)
        close(stderr_avant);
    raison[strcspn(raison, "\r\n")] = '\0';
    if (d == nullptr)
        return false;
    XCloseDisplay(d);
    return true;
}

const char *pourquoi_pas_d_affichage()
{
    static char pourquoi[RAISON_MAX + 160];
    const char *nom = getenv("DISPLAY");
    if (nom == nullptr || nom[0] == '\0')
        return "Cannot open a display: DISPLAY is not set";
    char raison[RAISON_MAX];
    if (essaie_affichage(raison))
        return nullptr;
    // Nothing said means nothing answered: no socket, or nobody behind it.
    if (raison[0] == '\0')
        snprintf(pourquoi, sizeof pourquoi, "Cannot open display %s: no X server answers there", nom);
    else
        snprintf(pourquoi, sizeof pourquoi, "Cannot open display %s: the server refused the connection: %s", nom,
                 raison);
    return pourquoi;
}

#else

void garde_connexion(const char *, const char *)
{
}

const char *pourquoi_pas_d_affichage()
{
    return nullptr;
}

#endif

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
