#pragma once
// The display the library draws on: why it cannot be opened, and a watch on
// the connection once it is. Built for X11; elsewhere there is no display to
// watch (x11_none.cpp).

// Why the display named by DISPLAY cannot be used, when the library could not
// start: not set, no server there, or the server's own reason for refusing;
// nullptr when the display answers, so that the fault is the library's.
const char *pourquoi_pas_d_affichage();

// Before the library opens the display: should the connection to it ever be
// lost, or the display refuse one of the library's requests, write the reason
// to the file named fichier and to stderr and end with status 1 at once, in
// whichever thread notices. perte is the reason given for a lost connection.
void surveille_connexion(const char *fichier, const char *perte);
