#pragma once
// How the program ends other than by its own keys: the quit signals a
// session sends, a display that is missing, lost or refusing, and the error
// file that says why. Only main.cpp uses it.

#include <csignal>

// Raised when the user or the session asks the program to quit: the window's
// close button, SIGTERM, SIGINT or SIGHUP. The frame loop leaves at its next top.
extern volatile std::sig_atomic_t fin_demandee;

// Writes texte, with no line end, to the file named fichier in the working
// directory, only where that is a regular file or nothing yet: never through
// a symbolic link, nor into a FIFO, a device or a folder. Says on stderr why
// it wrote nothing. Plain system calls only, safe in any thread.
void ecrit_erreur(const char *fichier, const char *texte);

// Why the display named by DISPLAY cannot be used, when the library could not
// start: not set, no server there, or the server's own reason for refusing;
// nullptr when the display answers, so that the fault is the library's.
const char *pourquoi_pas_d_affichage();

// Before the library opens the display: should the connection to it ever be
// lost, or the display refuse one of the library's requests, write the reason
// to the file named fichier and to stderr and end with status 1 at once, in
// whichever thread notices. perte is the reason given for a lost connection.
void garde_connexion(const char *fichier, const char *perte);

// Before the library's start-up: SIGTERM, SIGINT and SIGHUP wait, pending,
// until ecoute_signaux has put the program's own handlers on them; SIGPIPE
// is ignored, so that a cut connection is reported rather than fatal.
void retient_signaux();

// After the library's start-up, which puts handlers of its own on them:
// SIGTERM, SIGINT and SIGHUP then only raise fin_demandee, SIGQUIT takes its
// default action, and any quit signal held since retient_signaux arrives.
void ecoute_signaux();
