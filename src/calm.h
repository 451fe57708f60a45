#pragma once
// The palette held to three changes a second where the person's system asks
// for reduced motion: the program still draws a palette every frame Enter
// is held, but the screen shows the latest one only when its turn comes.

// After the graphics mode is set: every palette the library installs from
// then on goes through the hold.
void retiens_palettes();

// Once a frame: shows the palette held back, if its turn has come.
void montre_palette_due();
