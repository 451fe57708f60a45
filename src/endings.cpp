// Endings, POSIX side (X11 desktops and the web): the quit signals a session
// sends, and the error file that says why the program could not run.
// endings_windows.cpp is the Windows side; display.cpp watches the display.

#include "endings.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

volatile std::sig_atomic_t fin_demandee = 0;

// Writes all of texte to fd, as far as it goes.
static void ecris(int fd, const char *texte)
{
    ssize_t ecrit = write(fd, texte, strlen(texte));
    (void)ecrit;  // nothing more can be done about a short write here
}

void signale(const char *texte)
{
    ecris(STDERR_FILENO, "swarm: ");
    ecris(STDERR_FILENO, texte);
    ecris(STDERR_FILENO, "\n");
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
