#pragma once
// Frame pass: commits, moves and draws the swarm off screen, then shows it.

#include <allegro.h>

// Commits every pending slot, moves and draws each particle and the crosshair
// into tampon (LARGEUR x HAUTEUR, 8-bit), then copies tampon to the screen.
void affiche(BITMAP *tampon);
