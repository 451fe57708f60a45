// Endings, Windows side: the window's close button comes through the library;
// a logoff or shutdown comes as WM_ENDSESSION to the library's window, and
// ends the run as a quit does, with status 0; the error file is written as
// the C library writes files. Start reading ecoute_signaux().

#include "endings.h"

#include <allegro.h>
#include <cstdio>
#include <winalleg.h>

volatile std::sig_atomic_t fin_demandee = 0;

constexpr DWORD ATTENTE_FIN_MS = 5000;  // longest a logoff waits for the program's end, milliseconds

static HANDLE fin_atteinte;  // set once the program is on its way out, by exit()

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

const char *pourquoi_pas_d_affichage()
{
    return nullptr;
}

void garde_connexion(const char *, const char *)
{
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

// Runs first among the exit handlers, before the library's: the program has
// left its loop.
static void sur_sortie()
{
    SetEvent(fin_atteinte);
}

// Called by the library's window thread for every message, before its own
// handling. Once WM_ENDSESSION returns, Windows may end the process at any
// moment, so the session's end waits here, a bounded while, for the loop to
// finish and main to return; the library's shutdown then goes on once this
// returns. Every other message goes on to the library.
static int avant_message(HWND, UINT message, WPARAM fin, LPARAM, int *retour)
{
    if (message != WM_ENDSESSION || !fin)
        return 1;
    fin_demandee = 1;
    WaitForSingleObject(fin_atteinte, ATTENTE_FIN_MS);
    *retour = 0;
    return 0;
}

void ecoute_signaux()
{
    signal(SIGINT, sur_signal);
    signal(SIGTERM, sur_signal);
    fin_atteinte = CreateEvent(nullptr, TRUE, FALSE, nullptr);
    atexit(sur_sortie);
    win_set_msg_pre_proc(avant_message);
}
