// Swarm model. Each frame every particle either falls back on its innate slot,
// with a chance set by mouse_x, or copies the current slot of its nearest
// neighbour farther than mouse_y on the torus. Start reading at calcul().

#include "swarm.h"

#include <allegro.h>
#include <cstdlib>

constexpr int VITESSE_MAX = 5;               // largest step either way, pixels per frame
constexpr int NB_COULEURS = 255;             // seeded colours are 1..255; 0 is the background
constexpr int DISTANCE_DEPART = LARGEUR * LARGEUR;  // starting best squared distance

// The farthest two points can be on the torus, squared; the starting best must
// not rule any of them out.
static_assert((LARGEUR / 2) * (LARGEUR / 2) + (HAUTEUR / 2) * (HAUTEUR / 2) < DISTANCE_DEPART,
              "the starting best distance must admit every candidate");

objet obj[NB_OBJ];

// A fresh draw from the shared generator, reduced modulo n.
static int tirage(int n)
{
    return rand() % n;
}

// Seeds every particle with five draws: x, y, vx, vy, colour.
void initialisation()
{
    for (objet &o : obj) {
        o.x = tirage(LARGEUR);
        o.y = tirage(HAUTEUR);
        o.vx = o.vx_propre = tirage(2 * VITESSE_MAX + 1) - VITESSE_MAX;
        o.vy = o.vy_propre = tirage(2 * VITESSE_MAX + 1) - VITESSE_MAX;
        o.couleur = o.couleur_propre = tirage(NB_COULEURS) + 1;
        // A pending slot of zeros would stop and blank a particle that finds
        // no neighbour on the first frame.
        o.vx_suivant = o.vx_propre;
        o.vy_suivant = o.vy_propre;
        o.couleur_suivante = o.couleur_propre;
    }
}

// Distance along one axis of the torus of the given size.
static int ecart(int a, int b, int taille)
{
    int d = abs(a - b);
    return d > taille / 2 ? taille - d : d;
}

// Index of the nearest particle to i farther than the mouse's exclusion
// radius, ties to the higher index; -1 when none qualifies.
static int voisin(int i)
{
    int meilleure = DISTANCE_DEPART;
    int choisi = -1;
    for (int j = 0; j < NB_OBJ; j++) {
        if (j == i)
            continue;
        int dx = ecart(obj[i].x, obj[j].x, LARGEUR);
        int dy = ecart(obj[i].y, obj[j].y, HAUTEUR);
        int d = dx * dx + dy * dy;
        if (d <= meilleure && d > mouse_y * mouse_y) {
            meilleure = d;
            choisi = j;
        }
    }
    return choisi;
}

// Writes every pending slot; reads only positions and current slots.
void calcul()
{
    for (int i = 0; i < NB_OBJ; i++) {
        objet &o = obj[i];
        if (tirage(LARGEUR) < mouse_x) {
            o.vx_suivant = o.vx_propre;
            o.vy_suivant = o.vy_propre;
            o.couleur_suivante = o.couleur_propre;
            continue;
        }
        int j = voisin(i);
        if (j >= 0) {
            o.vx_suivant = obj[j].vx;
            o.vy_suivant = obj[j].vy;
            o.couleur_suivante = obj[j].couleur;
        }
    }
}
