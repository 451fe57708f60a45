// Swarm model. Each frame every particle either falls back on its innate slot,
// with a chance set by mouse_x, or copies the current slot of its nearest
// neighbour farther than mouse_y on the torus. Start reading at calcul().

#include "swarm.h"

#include <allegro.h>
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#if defined(__SSE2__) && !defined(SWARM_PORTABLE)
#include <emmintrin.h>
#endif

constexpr int VITESSE_MAX = 5;                      // largest step either way, pixels per frame
constexpr int NB_COULEURS = 255;                    // seeded colours are 1..255; 0 is the background
constexpr int DISTANCE_DEPART = LARGEUR * LARGEUR;  // starting best squared distance
constexpr int DISTANCE_MAX =                        // farthest apart on the torus, squared
    (LARGEUR / 2) * (LARGEUR / 2) + (HAUTEUR / 2) * (HAUTEUR / 2);

static_assert(DISTANCE_MAX < DISTANCE_DEPART, "the starting best distance must admit every candidate");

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

// Positions staged once per pass, x and y of each particle side by side as
// 16-bit integers: calcul() moves nobody, so one copy serves the whole pass.
// Sixteen bits hold any coordinate and any difference of two, and let one
// 128-bit register hold four particles' coordinates.
alignas(16) static int16_t positions[2 * NB_OBJ];

constexpr int BLOC = 12;  // candidates tested against one reading of the radius

static_assert(NB_OBJ % BLOC == 0 && BLOC <= 16, "whole blocks, the radius read at least every 16 candidates");

// The squared exclusion radius. The library updates mouse_y from its own
// thread, and the search reads it again for every block of BLOC candidates,
// as near as the vector loop allows to reading it at every test: a mouse move
// still acts part-way through a pass. No candidate is farther than
// DISTANCE_MAX, so a larger radius excludes no more, and capping it there
// keeps the search's arithmetic within 32 bits.
static int rayon_carre()
{
    return std::min(mouse_y * mouse_y, DISTANCE_MAX);
}

// Copies every position into positions.
static void range_positions()
{
    for (int j = 0; j < NB_OBJ; j++) {
        positions[2 * j] = obj[j].x;
        positions[2 * j + 1] = obj[j].y;
    }
}

#if defined(__SSE2__) && !defined(SWARM_PORTABLE)

// A candidate's rank: its squared distance above BITS_INDICE low bits that
// hold MASQUE_INDICE - j. The least rank is the nearest candidate and, among
// the equally near, the one with the higher index, as the plain loop's <=
// chooses.
constexpr int BITS_INDICE = 9;
constexpr int MASQUE_INDICE = (1 << BITS_INDICE) - 1;
constexpr int32_t AUCUN = INT32_MAX;  // the rank of no candidate at all

static_assert(NB_OBJ <= MASQUE_INDICE + 1, "every index fits in the rank's low bits");
static_assert((DISTANCE_MAX + 1LL) << BITS_INDICE <= INT32_MAX / 2, "ranks and the radius's stay in 31 bits");

// MASQUE_INDICE - j for every index j, the low bits of each rank.
alignas(16) static constexpr std::array<int32_t, NB_OBJ> RANG_BAS = [] {
    std::array<int32_t, NB_OBJ> bas{};
    for (int j = 0; j < NB_OBJ; j++)
        bas[j] = MASQUE_INDICE - j;
    return bas;
}();

// What the search adds to every rank while the squared radius is r: ranks of
// the candidates farther than r land below zero, in their order, and all
// others at or above zero. One signed minimum then both keeps the radius out
// and picks the nearest.
static uint32_t decalage(int r)
{
    return 0x80000000u - (static_cast<uint32_t>(r + 1) << BITS_INDICE);
}

// The least shifted rank of four candidates, gathered while the squared
// radius was rayon, back as a plain rank; AUCUN when none lay beyond it.
static int32_t solde(__m128i rangs, int rayon)
{
    alignas(16) int32_t lane[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(lane), rangs);
    const int32_t moindre = std::min({lane[0], lane[1], lane[2], lane[3]});
    return moindre < 0 ? static_cast<int32_t>(static_cast<uint32_t>(moindre) - decalage(rayon)) : AUCUN;
}

// Lane by lane, the lesser of a and b.
static __m128i moindre(__m128i a, __m128i b)
{
    const __m128i b_moindre = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(b_moindre, b), _mm_andnot_si128(b_moindre, a));
}

// The shifted ranks of candidates j to j + 3 seen from ici, the searching
// particle's (x, y) in every pair of 16-bit lanes. The candidates' x, y
// pairs load as eight 16-bit lanes and become four squared distances on the
// torus in 32-bit lanes.
static __m128i rangs_de(__m128i ici, int j, __m128i decale)
{
    const __m128i tour = _mm_set1_epi32(LARGEUR | HAUTEUR << 16);  // the torus, as (x, y) pairs
    __m128i e = _mm_sub_epi16(ici, _mm_load_si128(reinterpret_cast<const __m128i *>(&positions[2 * j])));
    e = _mm_max_epi16(e, _mm_sub_epi16(_mm_setzero_si128(), e));    // |dx|, |dy|
    e = _mm_min_epi16(e, _mm_sub_epi16(tour, e));                   // the shorter way round
    __m128i rang = _mm_slli_epi32(_mm_madd_epi16(e, e), BITS_INDICE);  // dx * dx + dy * dy, shifted
    rang = _mm_or_si128(rang, _mm_load_si128(reinterpret_cast<const __m128i *>(&RANG_BAS[j])));
    return _mm_add_epi32(rang, decale);
}

static_assert(BLOC == 12, "the search takes a block as three steps of four candidates");

// Nearest particle to i farther than the radius, ties to the higher index;
// -1 when none qualifies. Lane k of r0, r1 and r2 keeps the least shifted
// rank among candidates j with j % BLOC equal to k, 4 + k and 8 + k: three
// running minima, so that the processor works on a block's three steps side
// by side. The particle itself is at distance 0, never beyond a radius, so
// it needs no test of its own. Should the radius change part-way, the ranks
// so far are settled under the old one first, as the plain loop's earlier
// tests were.
static int plus_proche(int i)
{
    const __m128i ici = _mm_set1_epi32(static_cast<uint16_t>(positions[2 * i]) | positions[2 * i + 1] << 16);
    const __m128i vide = _mm_set1_epi32(AUCUN);
    int32_t meilleur = AUCUN;  // least plain rank settled so far
    int rayon = rayon_carre();
    __m128i r0 = vide, r1 = vide, r2 = vide;
    for (int debut = 0; debut < NB_OBJ; debut += BLOC) {
        const int r = rayon_carre();
        if (r != rayon) {
            meilleur = std::min(meilleur, solde(moindre(moindre(r0, r1), r2), rayon));
            r0 = r1 = r2 = vide;
            rayon = r;
        }
        const __m128i decale = _mm_set1_epi32(static_cast<int32_t>(decalage(rayon)));
        r0 = moindre(r0, rangs_de(ici, debut, decale));
        r1 = moindre(r1, rangs_de(ici, debut + 4, decale));
        r2 = moindre(r2, rangs_de(ici, debut + 8, decale));
    }
    meilleur = std::min(meilleur, solde(moindre(moindre(r0, r1), r2), rayon));
    return meilleur == AUCUN ? -1 : MASQUE_INDICE - (meilleur & MASQUE_INDICE);
}

#else

// Nearest particle to i farther than the radius, ties to the higher index;
// -1 when none qualifies. The plain loop, for targets without SSE2.
static int plus_proche(int i)
{
    const int xi = positions[2 * i], yi = positions[2 * i + 1];
    int meilleure = DISTANCE_DEPART;
    int choisi = -1;
    for (int debut = 0; debut < NB_OBJ; debut += BLOC) {
        const int limite = rayon_carre();
        for (int j = debut; j < debut + BLOC; j++) {
            int dx = std::abs(xi - positions[2 * j]);
            int dy = std::abs(yi - positions[2 * j + 1]);
            dx = std::min(dx, LARGEUR - dx);
            dy = std::min(dy, HAUTEUR - dy);
            const int d = dx * dx + dy * dy;
            // The particle itself, at distance 0, never exceeds the limit.
            if (d <= meilleure && d > limite) {
                meilleure = d;
                choisi = j;
            }
        }
    }
    return choisi;
}

#endif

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
        int j = plus_proche(i);
        if (j >= 0) {
            o.vx_suivant = obj[j].vx;
            o.vy_suivant = obj[j].vy;
            o.couleur_suivante = obj[j].couleur;
        }
    }
}
