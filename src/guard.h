#pragma once
// Full screen on the one monitor where the field is, and the guard: a
// process that outlives the program and gives that monitor back its mode,
// however the program ends. Only main.cpp uses it.

// Before the library starts any thread: forks the guard, which waits for the
// program's end and then puts back what the run changed. largeur by hauteur
// is the mode the program asks for. Call after retient_signaux and
// garde_connexion.
void garde_mode(int largeur, int hauteur);

// Once the mode is set: where a guard watches, the library's own switch back
// at shutdown is left out and the guard's alone is done, since the library's
// goes to the server's first mode rather than the one the screen had, and on
// real drivers clones it over every monitor.
void confie_retour();
