#pragma once
// Desktop platform layer: the ways a session ends the program other than by
// its own keys, and the window's icon. Only main.cpp uses it; the swarm, the
// frame pass and the palette know nothing of it.

#include <csignal>

// Raised when the user or the session asks the program to quit: the window's
// close button, SIGTERM, SIGINT or SIGHUP. The frame loop leaves at its next top.
extern volatile std::sig_atomic_t fin_demandee;

// Before the library opens the display: should the connection to it ever be
// lost, write message to the file named fichier and end with status 1 at once,
// in whichever thread notices.
void garde_connexion(const char *fichier, const char *message);

// Before the library opens the display: the program's own window icon in
// place of the library's.
void pose_icone();

// After the library's start-up, which puts handlers of its own on them:
// SIGTERM, SIGINT and SIGHUP then only raise fin_demandee.
void ecoute_signaux();
