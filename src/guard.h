#pragma once
// The guard: a process that outlives the program and gives the monitor the
// run took back its mode, however the program ends. Built for X11
// (guard.cpp); elsewhere there is nothing to guard (x11_none.cpp). Only
// main.cpp uses it.

// Before the library starts any thread: forks the guard, which waits for the
// program's end and then puts back what full_screen.cpp told it the run
// changed. Call after retient_signaux and surveille_connexion.
void garde_moniteur();
