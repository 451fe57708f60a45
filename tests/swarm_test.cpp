// Seeding and the nearest-neighbour rule, with the mouse set by hand and the
// draws counted or scripted.

#include <allegro.h>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "baseline.h"
#include "headless.h"
#include "swarm.h"

namespace {

// A step and colour slot, as a test states it.
struct Slot {
    int vx, vy, couleur;
};

Slot current(const objet &o) { return {o.vx, o.vy, o.couleur}; }
Slot pending(const objet &o) { return {o.vx_suivant, o.vy_suivant, o.couleur_suivante}; }
Slot innate(const objet &o) { return {o.vx_propre, o.vy_propre, o.couleur_propre}; }

bool operator==(const Slot &a, const Slot &b)
{
    return a.vx == b.vx && a.vy == b.vy && a.couleur == b.couleur;
}

std::ostream &operator<<(std::ostream &os, const Slot &s)
{
    return os << "(" << s.vx << ", " << s.vy << ", colour " << s.couleur << ")";
}

class Swarm : public testing::Test {
protected:
    void SetUp() override
    {
        std::memset(obj, 0, sizeof obj);
        clear_draws();
        reset_draw_count();
        mouse_x = 0;
        mouse_y = 0;
    }

    void TearDown() override { clear_draws(); }

    // Puts particle i at (x, y) with a current slot told apart by its index,
    // a different innate slot and a pending slot of -1s to spot untouched ones.
    static void place(int i, int x, int y)
    {
        objet &o = obj[i];
        o.x = x;
        o.y = y;
        o.vx = i % 11 - 5;
        o.vy = 5 - i % 11;
        o.couleur = i % 255 + 1;
        o.vx_propre = o.vy_propre = 1;
        o.couleur_propre = 200;
        o.vx_suivant = o.vy_suivant = o.couleur_suivante = -1;
    }

    // Packs particles first..NB_OBJ-1 onto the point farthest from (x, y),
    // where they are all as far as can be from it and level with each other.
    static void crowd_opposite(int first, int x, int y)
    {
        for (int i = first; i < NB_OBJ; i++)
            place(i, (x + LARGEUR / 2) % LARGEUR, (y + HAUTEUR / 2) % HAUTEUR);
    }
};

// Seeding.

TEST_F(Swarm, SeedingTakesFiveDrawsPerParticleInOrder)
{
    // x, y, vx, vy, colour for particles 0 and 1; the rest draw 0.
    script_draws({1601, 599, 0, 10, 254,
                  799, 600, 5, 16, 0});
    script_every_draw(0);
    initialisation();
    EXPECT_EQ(draws_taken(), 5 * NB_OBJ) << "seeding draws exactly five per particle";

    struct Case {
        int i, x, y, vx, vy, couleur;
    } cases[] = {
        {0, 1, 599, -5, 5, 255},
        {1, 799, 0, 0, 0, 1},
        {2, 0, 0, -5, -5, 1},
        {NB_OBJ - 1, 0, 0, -5, -5, 1},
    };
    for (const Case &c : cases) {
        const objet &o = obj[c.i];
        SCOPED_TRACE("particle " + std::to_string(c.i));
        EXPECT_EQ(o.x, c.x);
        EXPECT_EQ(o.y, c.y);
        EXPECT_EQ(current(o), (Slot{c.vx, c.vy, c.couleur})) << "current slot from the draws";
        EXPECT_EQ(innate(o), current(o)) << "innate slot equals the current one";
        EXPECT_EQ(pending(o), current(o)) << "pending slot starts as the innate one";
    }
}

TEST_F(Swarm, SeedingCoversEveryStepAndNoBackgroundColour)
{
    std::set<int> steps, colours;
    for (unsigned seed = 1; seed <= 20; seed++) {
        srand(seed);
        initialisation();
        for (const objet &o : obj) {
            ASSERT_TRUE(o.x >= 0 && o.x < LARGEUR) << "x " << o.x << " off the field";
            ASSERT_TRUE(o.y >= 0 && o.y < HAUTEUR) << "y " << o.y << " off the field";
            ASSERT_TRUE(o.couleur >= 1 && o.couleur <= 255) << "seeded colour " << o.couleur;
            steps.insert(o.vx);
            steps.insert(o.vy);
            colours.insert(o.couleur);
        }
    }
    EXPECT_EQ(steps, (std::set<int>{-5, -4, -3, -2, -1, 0, 1, 2, 3, 4, 5}))
        << "steps cover -5..5, including standing still";
    EXPECT_EQ(colours.size(), 255u) << "every colour 1..255 turns up";
}

TEST_F(Swarm, SeedingWithTheSameSeedGivesTheSameSwarm)
{
    srand(42);
    initialisation();
    std::vector<objet> first(obj, obj + NB_OBJ);
    srand(42);
    initialisation();
    EXPECT_EQ(std::memcmp(first.data(), obj, sizeof obj), 0) << "seeding depends on the generator only";
}

// Choosing the neighbour.

struct NeighbourCase {
    const char *name;
    int radius;          // mouse_y
    int x, y;            // the particle that searches, index 0
    int x1, y1, x2, y2;  // candidates 1 and 2
    int winner;
};

void PrintTo(const NeighbourCase &c, std::ostream *os) { *os << c.name; }

class Neighbour : public Swarm, public testing::WithParamInterface<NeighbourCase> {};

TEST_P(Neighbour, CopiesTheCurrentSlotOfTheNearestOutsideTheRadius)
{
    const NeighbourCase &c = GetParam();
    place(0, c.x, c.y);
    place(1, c.x1, c.y1);
    place(2, c.x2, c.y2);
    crowd_opposite(3, c.x, c.y);
    mouse_x = 0;
    mouse_y = c.radius;
    calcul();
    EXPECT_EQ(pending(obj[0]), current(obj[c.winner])) << c.name << ": particle " << c.winner << " should win";
}

INSTANTIATE_TEST_SUITE_P(
    Rule, Neighbour,
    testing::Values(
        NeighbourCase{"nearest", 0, 400, 300, 410, 300, 400, 320, 1},
        NeighbourCase{"nearest is second", 0, 400, 300, 400, 320, 410, 300, 2},
        NeighbourCase{"tie to higher index", 0, 400, 300, 410, 300, 390, 300, 2},
        NeighbourCase{"tie to higher index, swapped", 0, 400, 300, 390, 300, 410, 300, 2},
        NeighbourCase{"diagonal tie", 0, 400, 300, 403, 304, 405, 300, 2},
        NeighbourCase{"x wraps", 0, 5, 300, 795, 300, 20, 300, 1},
        NeighbourCase{"x wraps the other way", 0, 795, 300, 20, 300, 5, 300, 2},
        NeighbourCase{"y wraps", 0, 400, 10, 400, 590, 400, 35, 1},
        NeighbourCase{"both wrap", 0, 2, 3, 798, 597, 12, 3, 1},
        NeighbourCase{"radius excludes its own distance", 10, 400, 300, 410, 300, 400, 311, 2},
        NeighbourCase{"radius zero excludes the same spot", 0, 400, 300, 400, 300, 403, 304, 2},
        NeighbourCase{"radius keeps the far side", 100, 400, 300, 450, 300, 400, 450, 2}),
    [](const testing::TestParamInfo<NeighbourCase> &info) {
        std::string name = info.param.name;
        for (char &ch : name)
            if (!isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

TEST_F(Swarm, EveryParticleDecidesOnTheSameSnapshot)
{
    // 0 and 1 are each other's nearest: each must take the other's current
    // slot, not what the other has just decided.
    place(0, 100, 100);
    place(1, 110, 100);
    crowd_opposite(2, 105, 100);
    std::vector<objet> before(obj, obj + NB_OBJ);
    calcul();
    EXPECT_EQ(pending(obj[0]), current(before[1]));
    EXPECT_EQ(pending(obj[1]), current(before[0]));
    for (int i = 0; i < NB_OBJ; i++) {
        ASSERT_EQ(obj[i].x, before[i].x) << "calcul moved particle " << i;
        ASSERT_EQ(obj[i].y, before[i].y) << "calcul moved particle " << i;
        ASSERT_EQ(current(obj[i]), current(before[i])) << "calcul changed the current slot of " << i;
        ASSERT_EQ(innate(obj[i]), innate(before[i])) << "calcul changed the innate slot of " << i;
    }
}

TEST_F(Swarm, NoCandidateBeyondTheLargestRadiusKeepsThePendingSlot)
{
    for (int radius : {500, 599}) {
        SCOPED_TRACE("radius " + std::to_string(radius));
        srand(7);
        initialisation();
        mouse_x = 0;
        mouse_y = radius;
        calcul();
        for (const objet &o : obj)
            ASSERT_EQ(pending(o), innate(o)) << "a particle with no neighbour keeps moving in its own colour";
    }
}

TEST_F(Swarm, JustInsideTheLargestRadiusTheFarthestStillCounts)
{
    place(0, 0, 0);
    crowd_opposite(1, 0, 0);
    mouse_y = 499;
    calcul();
    EXPECT_EQ(pending(obj[0]), current(obj[NB_OBJ - 1]))
        << "at distance 500 the highest index of the crowd wins with radius 499";
}

// Falling back on the innate slot.

struct ThresholdCase {
    int threshold;  // mouse_x
    int draw;       // what every draw returns
    bool falls_back;
};

void PrintTo(const ThresholdCase &c, std::ostream *os)
{
    *os << "threshold " << c.threshold << ", draw " << c.draw;
}

class Threshold : public Swarm, public testing::WithParamInterface<ThresholdCase> {};

TEST_P(Threshold, FallsBackWhenTheDrawModulo800IsBelowIt)
{
    const ThresholdCase &c = GetParam();
    for (int i = 0; i < NB_OBJ; i++)
        place(i, (i * 37) % LARGEUR, (i * 53) % HAUTEUR);
    mouse_x = c.threshold;
    mouse_y = 599;  // no neighbour ever qualifies
    script_every_draw(c.draw);
    calcul();
    EXPECT_EQ(draws_taken(), NB_OBJ) << "one draw per particle, none in the search";
    Slot expected = c.falls_back ? Slot{1, 1, 200} : Slot{-1, -1, -1};
    for (int i = 0; i < NB_OBJ; i++)
        ASSERT_EQ(pending(obj[i]), expected)
            << "threshold " << c.threshold << ", draw " << c.draw << ", particle " << i;
}

INSTANTIATE_TEST_SUITE_P(Rule, Threshold,
                         testing::Values(ThresholdCase{0, 0, false},
                                         ThresholdCase{1, 0, true},
                                         ThresholdCase{1, 1, false},
                                         ThresholdCase{400, 1199, true},
                                         ThresholdCase{400, 400, false},
                                         ThresholdCase{799, 798, true},
                                         ThresholdCase{799, 1598, true},
                                         ThresholdCase{799, 799, false},
                                         ThresholdCase{799, RAND_MAX, RAND_MAX % 800 < 799}));

TEST_F(Swarm, OnlyParticlesThatDrawLowFallBack)
{
    // Even particles draw 10, odd ones 500: with threshold 100 only the even
    // ones fall back; the odd ones copy a neighbour.
    for (int i = 0; i < NB_OBJ; i++)
        place(i, (i * 37) % LARGEUR, (i * 53) % HAUTEUR);
    for (int i = 0; i < NB_OBJ / 2; i++)
        script_draws({10, 500});
    mouse_x = 100;
    calcul();
    EXPECT_EQ(draws_taken(), NB_OBJ);
    for (int i = 0; i < NB_OBJ; i++) {
        if (i % 2 == 0)
            ASSERT_EQ(pending(obj[i]), innate(obj[i])) << "particle " << i << " drew 10 and falls back";
        else
            ASSERT_FALSE(pending(obj[i]) == innate(obj[i]) || pending(obj[i]) == (Slot{-1, -1, -1}))
                << "particle " << i << " drew 500 and copies a neighbour";
    }
}

// The search against the plain rule, on swarms laid out to make it hard:
// crowds and duplicates full of ties, a lattice where every distance repeats,
// particles hugging the edges where distances wrap.

using Layout = void (*)(std::mt19937 &random, int &x, int &y);

struct LayoutCase {
    const char *name;
    Layout lay;  // where one particle goes
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

int uniform(std::mt19937 &random, int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

const LayoutCase layouts[] = {
    {"scattered", [](std::mt19937 &r, int &x, int &y) { x = uniform(r, LARGEUR); y = uniform(r, HAUTEUR); }},
    {"crowded", [](std::mt19937 &r, int &x, int &y) { x = 397 + uniform(r, 6); y = 297 + uniform(r, 6); }},
    {"crowded_across_the_seams", [](std::mt19937 &r, int &x, int &y) {
         x = (LARGEUR - 3 + uniform(r, 6)) % LARGEUR;
         y = (HAUTEUR - 3 + uniform(r, 6)) % HAUTEUR;
     }},
    {"duplicates", [](std::mt19937 &r, int &x, int &y) {
         int spot = uniform(r, 5);
         x = spot * 151 % LARGEUR;
         y = spot * 97 % HAUTEUR;
     }},
    {"lattice", [](std::mt19937 &r, int &x, int &y) {
         int cell = uniform(r, 20 * 15);
         x = cell % 20 * 40;
         y = cell / 20 * 40;
     }},
    {"edges", [](std::mt19937 &r, int &x, int &y) {
         const int xs[] = {0, 1, 2, 5, 795, 797, 798, 799}, ys[] = {0, 1, 3, 10, 590, 597, 598, 599};
         x = xs[uniform(r, 8)];
         y = ys[uniform(r, 8)];
     }},
};

class SameAsPlainRule : public Swarm, public testing::WithParamInterface<LayoutCase> {
protected:
    // Lays the swarm out; every current slot is told apart by its index, so
    // the pending slot shows which neighbour was chosen, and every pending
    // slot starts at -9 so that one left alone shows too.
    void lay_out(unsigned seed)
    {
        std::mt19937 random(seed);
        for (int i = 0; i < NB_OBJ; i++) {
            objet &o = obj[i];
            GetParam().lay(random, o.x, o.y);
            o.vx = i % 11 - 5;
            o.vy = i / 11 % 11 - 5;
            o.couleur = i % 255 + 1;
            o.vx_propre = o.vy_propre = 0;
            o.couleur_propre = 0;
            o.vx_suivant = o.vy_suivant = o.couleur_suivante = -9;
        }
    }
};

TEST_P(SameAsPlainRule, ChoosesTheSameNeighbourWithTheSameDraws)
{
    constexpr int SEEDS = 25;
    for (int threshold : {0, 400}) {
        for (int radius : {0, 1, 10, 100, 300, 499, 500, 600}) {
            for (unsigned seed = 1; seed <= SEEDS; seed++) {
                lay_out(seed);
                std::vector<objet> before(obj, obj + NB_OBJ);
                mouse_x = threshold;
                mouse_y = radius;
                srand(seed);
                reset_draw_count();
                calcul_simple();
                std::vector<objet> plain(obj, obj + NB_OBJ);
                long plain_draws = draws_taken();

                std::copy(before.begin(), before.end(), obj);
                srand(seed);
                reset_draw_count();
                calcul();
                ASSERT_EQ(draws_taken(), plain_draws) << "radius " << radius << ", seed " << seed;
                for (int i = 0; i < NB_OBJ; i++)
                    ASSERT_EQ(pending(obj[i]), pending(plain[i]))
                        << "particle " << i << ", threshold " << threshold << ", radius " << radius << ", seed "
                        << seed;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Search, SameAsPlainRule, testing::ValuesIn(layouts),
                         [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

// The mouse moving during a pass: the library writes mouse_y from its own
// thread while the search runs. Which candidates each radius saw depends on
// timing, but a choice must qualify under one of the two radii, and no
// candidate that qualifies under both may beat it.

TEST_F(Swarm, RadiusChangingMidSearchStillChoosesSoundly)
{
    constexpr int NEAR = 0, FAR = 100;  // the two radii the mouse flips between
    srand(3);
    initialisation();
    for (int i = 0; i < NB_OBJ; i++)
        obj[i].vx = i, obj[i].vy = 0, obj[i].couleur = 0;  // the pending slot names the choice
    // The mouse flips until the test ends, however it ends.
    struct Mouse {
        std::atomic<bool> done{false};
        std::thread flipping{[this] {
            while (!done)
                mouse_y = mouse_y == NEAR ? FAR : NEAR;
        }};
        ~Mouse()
        {
            done = true;
            flipping.join();
        }
    } mouse;
    for (int pass = 0; pass < 20; pass++) {
        for (objet &o : obj)
            o.vx_suivant = -1;
        calcul();
        for (int i = 0; i < NB_OBJ; i++) {
            auto d = [&](int j) {
                int dx = std::abs(obj[i].x - obj[j].x), dy = std::abs(obj[i].y - obj[j].y);
                dx = std::min(dx, LARGEUR - dx);
                dy = std::min(dy, HAUTEUR - dy);
                return dx * dx + dy * dy;
            };
            const int chosen = obj[i].vx_suivant;
            ASSERT_TRUE(chosen >= 0 && chosen != i) << "particle " << i << " chose " << chosen;
            ASSERT_GT(d(chosen), NEAR * NEAR) << "particle " << i << " chose " << chosen << ", too near";
            for (int j = 0; j < NB_OBJ; j++) {
                bool beats = d(j) < d(chosen) || (d(j) == d(chosen) && j > chosen);
                ASSERT_FALSE(j != i && d(j) > FAR * FAR && beats)
                    << "particle " << i << " chose " << chosen << " over " << j << ", which every radius admits";
            }
        }
    }
}

}  // namespace
