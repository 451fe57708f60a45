#pragma once
// Swarm model: the particle table, its seeding and the per-frame
// nearest-neighbour imitation rule on the wrap-around field.

constexpr int NB_OBJ = 300;   // particles, fixed for the whole run
constexpr int LARGEUR = 800;  // field and screen width, pixels
constexpr int HAUTEUR = 600;  // field and screen height, pixels

// One particle: its position and three (step, step, colour) slots.
struct objet {
    int x, y;                    // position, pixels: 0..LARGEUR-1, 0..HAUTEUR-1
    int vx_propre, vy_propre;    // innate step, pixels per frame: -5..5
    int vx, vy;                  // current step, what the particle moves with
    int vx_suivant, vy_suivant;  // pending step, committed by the next frame pass
    int couleur_propre;          // innate colour, palette index 1..255
    int couleur;                 // current colour, what the particle is drawn with
    int couleur_suivante;        // pending colour
};

static_assert(sizeof(objet) == 11 * 4, "a particle is eleven 32-bit integers");

// The particle table, walked in index order by every pass.
extern objet obj[NB_OBJ];

// Seeds every particle at random; the current and pending slots start as the innate one.
void initialisation();

// Decides every particle's pending slot from the mouse and the table as it stands.
void calcul();
