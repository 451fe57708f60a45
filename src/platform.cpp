// Platform layer: a lost X connection and the quit signals, the two ways a
// desktop session ends a program at logout, and the window's icon. Built for
// POSIX systems, and for X11 where the library draws through it; elsewhere
// the calls do nothing.

#include "platform.h"

#if defined(__unix__)
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <unistd.h>
#endif
#if defined(SWARM_X11)
#include <X11/Xlib.h>

#include "swarm.xpm"  // from data/swarm.svg by scripts/icons.sh

// The library's window icon, XPM data it reads when it opens the window. Its
// manual documents it; its headers leave it undeclared.
extern "C" void *allegro_icon;
#endif

volatile std::sig_atomic_t fin_demandee = 0;

#if defined(SWARM_X11)

static const char *fichier_perte;  // the error file a lost connection is reported in
static const char *message_perte;  // and what it says there

// Xlib calls this when the display's connection breaks, from any thread, and
// ends the process if it returns. Its default calls exit(), whose handlers
// shut the library down against the dead server while other threads still
// use it: a crash or a deadlock. So write the file with plain system calls
// and leave by _exit(), running nothing else.
static int connexion_perdue(Display *)
{
    int fd = open(fichier_perte, O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd >= 0) {
        ssize_t ecrit = write(fd, message_perte, strlen(message_perte));
        (void)ecrit;  // nothing more can be done about a short write here
        close(fd);
    }
    _exit(1);
}

void garde_connexion(const char *fichier, const char *message)
{
    fichier_perte = fichier;
    message_perte = message;
    XSetIOErrorHandler(connexion_perdue);
}

void pose_icone()
{
    allegro_icon = const_cast<char **>(swarm_xpm);
}

#else

void garde_connexion(const char *, const char *)
{
}

void pose_icone()
{
}

#endif

#if defined(__unix__)

// Only raises the flag: the loop ends the run, and the library shuts down
// normally from main's return.
static void sur_signal(int)
{
    fin_demandee = 1;
}

void ecoute_signaux()
{
    struct sigaction action = {};
    action.sa_handler = sur_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // SIGQUIT and the fault signals keep the library's handlers.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

#else

void ecoute_signaux()
{
}

#endif
