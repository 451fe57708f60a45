// The display, under X11: why it cannot be opened, in words a user can act
// on, and a watch on the library's connection to it, which reports a lost
// connection or a refused request in the error file and ends the program.

#include "display.h"

#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "endings.h"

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
    signale(message);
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

void surveille_connexion(const char *fichier, const char *perte)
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
