#pragma once
// Neon palette: random gradients wandering through 6-bit RGB space.

#include <allegro.h>

// The palette in force, 256 entries with components 0..63.
extern PALETTE gPal;

// Fills all 256 entries of pal with a fresh neon gradient and installs it.
void neonpal(PALETTE pal);
