// Endings, Windows side: the window's close button comes through the library;
// a logoff or shutdown comes as WM_ENDSESSION to the library's window, and
// ends the program with status 0; the error file is written as the C library
// writes files. Start reading ecoute_signaux().

#include "endings.h"

#include <allegro.h>
#include <cstdio>
#include <winalleg.h>

volatile std::sig_atomic_t fin_demandee = 0;

void ecrit_erreur(const char *fichier, const char *texte)
{
    FILE *f = fopen(fichier, "w");
    if (f == nullptr) {
        fprintf(stderr, "swarm: %s was not written: it cannot be created\n", fichier);
        return;
    }
    fprintf(f, "%s", texte);
    fclose(f);
}

void signale(const char *texte)
{
    fprintf(stderr, "swarm: %s\n", texte);
}

// Only raises the flag: the loop ends the run, and the library shuts down
// normally from main's return.
static void sur_signal(int)
{
    fin_demandee = 1;
}

void retient_signaux()
{
}

// Called by the library's window thread for every message, before its own
// handling. At a logoff or shutdown, Windows ends the process as soon as
// WM_ENDSESSION returns, whatever it is doing, and the loop cannot finish
// first: the library's shutdown needs this very thread. So the program ends
// here, at once, with status 0; the run keeps nothing worth saving, and
// Windows gives the display its mode back. Every other message goes on to
// the library.
static int avant_message(HWND, UINT message, WPARAM fin, LPARAM, int *)
{
    if (message == WM_ENDSESSION && fin)
        TerminateProcess(GetCurrentProcess(), 0);
    return 1;
}

void ecoute_signaux()
{
    signal(SIGINT, sur_signal);
    signal(SIGTERM, sur_signal);
    win_set_msg_pre_proc(avant_message);
}
