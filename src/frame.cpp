// Frame pass. One walk over the table commits, moves and draws each particle;
// the crosshair goes on top and the finished buffer reaches the screen in one
// blit, so the picture is never seen half-built.

#include "frame.h"

#include "swarm.h"

constexpr int COTE = 6;            // square side, pixels
constexpr int COULEUR_VISEUR = 255;  // crosshair palette index

// Takes the pending slot, steps one frame on the torus and draws the square.
static void avance(objet &o, BITMAP *tampon)
{
    o.vx = o.vx_suivant;
    o.vy = o.vy_suivant;
    o.couleur = o.couleur_suivante;
    // Adding the field size keeps the sum positive before the modulo.
    o.x = (o.x + o.vx + LARGEUR) % LARGEUR;
    o.y = (o.y + o.vy + HAUTEUR) % HAUTEUR;
    // Squares are clipped at the right and bottom edges, not wrapped.
    rectfill(tampon, o.x, o.y, o.x + COTE - 1, o.y + COTE - 1, o.couleur);
}

// Builds the whole picture in tampon, then shows it.
void affiche(BITMAP *tampon)
{
    clear_bitmap(tampon);  // to index 0, the background
    for (objet &o : obj)
        avance(o, tampon);
    vline(tampon, mouse_x, 0, HAUTEUR - 1, COULEUR_VISEUR);
    hline(tampon, 0, mouse_y, LARGEUR - 1, COULEUR_VISEUR);
    blit(tampon, screen, 0, 0, 0, 0, LARGEUR, HAUTEUR);
}
