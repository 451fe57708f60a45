// The neighbour rule as first written: for every particle a single loop over
// the records, measuring wrap-around distances field by field.

#include "baseline.h"

#include <allegro.h>
#include <cstdlib>

#include "swarm.h"

// Decides pending slots by reading only innate and current ones, so no particle sees a choice made
// earlier in the same pass; each draws rand() exactly once.
void calcul_simple()
{
    for (int i = 0; i < NB_OBJ; i++) {
        objet &o = obj[i];
        if (rand() % LARGEUR < mouse_x) {
            o.vx_suivant = o.vx_propre;
            o.vy_suivant = o.vy_propre;
            o.couleur_suivante = o.couleur_propre;
            continue;
        }
        int meilleure = LARGEUR * LARGEUR;
        int choisi = -1;
        for (int j = 0; j < NB_OBJ; j++) {
            if (j == i)
                continue;
            int dx = abs(o.x - obj[j].x);
            // Across the wrap, x = 10 and x = 790 differ by 780 but lie 20 apart.
            if (dx > LARGEUR / 2)
                dx = LARGEUR - dx;
            int dy = abs(o.y - obj[j].y);
            if (dy > HAUTEUR / 2)
                dy = HAUTEUR - dy;
            int d = dx * dx + dy * dy;
            // On equal distances <= lets the higher index win; with mouse_y at 100, a neighbour
            // exactly 100 pixels away is passed over.
            if (d <= meilleure && d > mouse_y * mouse_y) {
                meilleure = d;
                choisi = j;
            }
        }
        // With no particle beyond that radius, the pending slot keeps its previous contents.
        if (choisi >= 0) {
            o.vx_suivant = obj[choisi].vx;
            o.vy_suivant = obj[choisi].vy;
            o.couleur_suivante = obj[choisi].couleur;
        }
    }
}
