#pragma once
// How the program ends other than by its own keys: the quit signals a
// session sends, and the error file that says why it could not run.

#include <csignal>

// Raised when the user or the session asks the program to quit: the window's
// close button, SIGTERM, SIGINT or SIGHUP. The frame loop leaves at its next top.
extern volatile std::sig_atomic_t fin_demandee;

// Writes texte, with no line end, to the file named fichier in the working
// directory, only where that is a regular file or nothing yet: never through
// a symbolic link, nor into a FIFO, a device or a folder. Says on stderr why
// it wrote nothing. Plain system calls only, safe in any thread.
void ecrit_erreur(const char *fichier, const char *texte);

// Writes "swarm: ", texte and a line end to stderr. Plain system calls only,
// safe in any thread.
void signale(const char *texte);

// Before the library's start-up: SIGTERM, SIGINT and SIGHUP wait, pending,
// until ecoute_signaux has put the program's own handlers on them; SIGPIPE
// is ignored, so that a cut connection is reported rather than fatal.
void retient_signaux();

// After the library's start-up, which puts handlers of its own on them:
// SIGTERM, SIGINT and SIGHUP then only raise fin_demandee, SIGQUIT takes its
// default action, and any quit signal held since retient_signaux arrives.
void ecoute_signaux();
