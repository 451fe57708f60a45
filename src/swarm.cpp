// Swarm model. Each frame every particle either falls back on its innate slot,
// with a chance set by mouse_x, or copies the current slot of its nearest
// neighbour farther than mouse_y on the torus. Start reading at calcul().

#include "swarm.h"

#include <allegro.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

constexpr int VITESSE_MAX = 5;                      // largest step either way, pixels per frame
constexpr int NB_COULEURS = 255;                    // seeded colours are 1..255; 0 is the background
constexpr int DISTANCE_DEPART = LARGEUR * LARGEUR;  // starting best squared distance
constexpr int HORS_JEU = INT_MAX;                   // a squared distance no best ever accepts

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

// Positions staged in contiguous arrays so that the distance loop runs over
// plain integers; calcul() moves nobody, so one copy serves the whole pass.
// Sixteen bits hold any coordinate and any difference of two, and let the
// loop handle twice as many particles per vector instruction.
static int16_t px[NB_OBJ], py[NB_OBJ];
static int dist[NB_OBJ];  // squared torus distances from the searching particle

// Copies every position into px and py.
static void range_positions()
{
    for (int j = 0; j < NB_OBJ; j++) {
        px[j] = obj[j].x;
        py[j] = obj[j].y;
    }
}

// Fills dist with the squared distances on the torus from particle i. Taking
// the shorter way round as a min keeps the loop free of branches.
static void distances(int i)
{
    const int16_t xi = px[i], yi = py[i];
    for (int j = 0; j < NB_OBJ; j++) {
        int16_t dx = xi - px[j];
        int16_t dy = yi - py[j];
        dx = dx < 0 ? -dx : dx;
        dy = dy < 0 ? -dy : dy;
        dx = std::min<int16_t>(dx, LARGEUR - dx);
        dy = std::min<int16_t>(dy, HAUTEUR - dy);
        dist[j] = dx * dx + dy * dy;
    }
    dist[i] = HORS_JEU;  // a particle is never its own neighbour
}

// Index of the nearest particle to i farther than the mouse's exclusion
// radius, ties to the higher index; -1 when none qualifies. The radius is
// read afresh at each test, so the mouse acts even part-way through a pass.
static int voisin(int i)
{
    distances(i);
    int meilleure = DISTANCE_DEPART;
    int choisi = -1;
    for (int j = 0; j < NB_OBJ; j++) {
        if (dist[j] <= meilleure && dist[j] > mouse_y * mouse_y) {
            meilleure = dist[j];
            choisi = j;
        }
    }
    return choisi;
}

// Writes every pending slot; reads only positions and current slots.
void calcul()
{
    range_positions();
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
