// Neon palette. Red, green and blue each walk up and down between 0 and 63,
// one level per entry, bouncing off the bounds and now and then picking a new
// direction at random. Entry 0 is always black, the background.

#include "palette.h"

#include <cstdlib>

constexpr int NIVEAU_MAX = 63;     // brightest component level (6-bit palette)
constexpr int MASQUE_CHANGE = 31;  // a draw with these bits clear, 1 in 32, turns a component
constexpr int NB_ENTREES = 256;    // palette entries

PALETTE gPal;

// A random direction: -1, 0 or +1.
static int direction()
{
    return rand() % 3 - 1;
}

// Moves one component a level on: bounces at a bound, otherwise maybe turns.
static void pas(int &niveau, int &sens)
{
    niveau += sens;
    if (niveau < 0) {
        niveau = 0;
        sens = 1;
    } else if (niveau > NIVEAU_MAX) {
        niveau = NIVEAU_MAX;
        sens = -1;
    } else if ((rand() & MASQUE_CHANGE) == 0) {
        sens = direction();
    }
}

// Draws the gradient from black and installs it straight away.
void neonpal(PALETTE pal)
{
    int niveau[3] = {0, 0, 0};  // red, green, blue levels, 0..63
    int sens[3];                // their directions, -1..1
    for (int &s : sens)
        s = direction();
    for (int i = 0; i < NB_ENTREES; i++) {
        pal[i].r = niveau[0];
        pal[i].g = niveau[1];
        pal[i].b = niveau[2];
        for (int k = 0; k < 3; k++)
            pas(niveau[k], sens[k]);
    }
    // Without waiting for a retrace: under X11 the wait alone costs about
    // 27 ms, five frames' worth, on every frame that Enter is held.
    set_palette_range(pal, 0, NB_ENTREES - 1, FALSE);
}
