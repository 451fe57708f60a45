#pragma once
// Desktop platform layer: the ways a session ends the program other than by
// its own keys, the monitor's mode put back however it ends, and how its
// windows introduce themselves to the desktop.
// Only main.cpp uses it; the swarm, the frame pass and the palette know
// nothing of it.

#include <csignal>

// Raised when the user or the session asks the program to quit: the window's
// close button, SIGTERM, SIGINT or SIGHUP. The frame loop leaves at its next top.
extern volatile std::sig_atomic_t fin_demandee;

// Before the library opens the display: should the connection to it ever be
// lost, or the display refuse one of the library's requests, write the reason
// to the file named fichier and to stderr and end with status 1 at once, in
// whichever thread notices. perte is the reason given for a lost connection.
void garde_connexion(const char *fichier, const char *perte);

// Before the library starts any thread: where the screen runs at another
// mode than largeur by hauteur, forks a guard that outlives the program and,
// however the program ends, switches the screen back from that mode to the
// one it has now. Call after retient_signaux and garde_connexion.
void garde_mode(int largeur, int hauteur);

// Before the library opens the display: the program's own window icon in
// place of the library's.
void pose_icone();

// After the library's start-up, before the mode is set: the managed window's
// class (WM_CLASS) is the program's, "swarm", "Swarm", which its desktop
// entry names, rather than the library's; and it carries the program's pid,
// its name in UTF-8 and its icon at 16, 32 and 48 px, as today's desktops
// read them.
void nomme_fenetres();

// Once the mode is set: the full-screen window, if the mode made one, says
// the same of itself.
void presente_plein_ecran();

// Before the library's start-up: SIGTERM, SIGINT and SIGHUP wait, pending,
// until ecoute_signaux has put the program's own handlers on them; SIGPIPE
// is ignored, so that a cut connection is reported rather than fatal.
void retient_signaux();

// After the library's start-up, which puts handlers of its own on them:
// SIGTERM, SIGINT and SIGHUP then only raise fin_demandee, SIGQUIT takes its
// default action, and any quit signal held since retient_signaux arrives.
void ecoute_signaux();
