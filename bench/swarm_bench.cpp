// Headless timings of one frame's work: the neighbour rule against its plain
// baseline, the frame pass into memory, the palette, and the two together.
// Run with scripts/bench.sh.

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <benchmark/benchmark.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "baseline.h"
#include "frame.h"
#include "palette.h"
#include "swarm.h"

namespace {

BITMAP *tampon;  // the off-screen buffer, as the program has it

// A seeded swarm and the mouse where the case puts it.
void prepare(int x, int y)
{
    srand(1);
    initialisation();
    mouse_x = x;
    mouse_y = y;
}

// Worst case: nobody falls back, everybody searches. Typical: a quarter
// falls back, with a modest radius.
constexpr int WORST_X = 0, WORST_Y = 20;
constexpr int TYPICAL_X = 200, TYPICAL_Y = 60;

// One pass of a neighbour rule, with the mouse at the case's (x, y).
void BM_rule(benchmark::State &state, void (*rule)())
{
    prepare(state.range(0), state.range(1));
    for (auto _ : state) {
        rule();
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_rule, calcul, calcul)
    ->Args({WORST_X, WORST_Y})
    ->Args({TYPICAL_X, TYPICAL_Y})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_rule, calcul_simple, calcul_simple)
    ->Args({WORST_X, WORST_Y})
    ->Args({TYPICAL_X, TYPICAL_Y})
    ->Unit(benchmark::kMicrosecond);

void BM_affiche(benchmark::State &state)
{
    prepare(TYPICAL_X, TYPICAL_Y);
    for (auto _ : state)
        affiche(tampon);
}
BENCHMARK(BM_affiche)->Unit(benchmark::kMicrosecond);

void BM_neonpal(benchmark::State &state)
{
    srand(1);
    for (auto _ : state) {
        neonpal(gPal);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_neonpal)->Unit(benchmark::kMicrosecond);

void BM_frame(benchmark::State &state)
{
    prepare(WORST_X, WORST_Y);
    for (auto _ : state) {
        calcul();
        affiche(tampon);
    }
}
BENCHMARK(BM_frame)->Unit(benchmark::kMicrosecond);

// Both rules from the same swarm and seed must leave the same pending slots,
// or the comparison means nothing.
bool rules_agree()
{
    for (int x : {WORST_X, TYPICAL_X, 799}) {
        for (int y : {0, WORST_Y, TYPICAL_Y, 499, 599}) {
            objet fast[NB_OBJ];
            prepare(x, y);
            srand(9);
            calcul();
            std::memcpy(fast, obj, sizeof obj);
            prepare(x, y);
            srand(9);
            calcul_simple();
            if (std::memcmp(fast, obj, sizeof obj) != 0) {
                fprintf(stderr, "calcul and its baseline disagree with the mouse at %d, %d\n", x, y);
                return false;
            }
        }
    }
    return true;
}

}  // namespace

int main(int argc, char **argv)
{
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
        return 1;
    screen = create_bitmap(LARGEUR, HAUTEUR);
    tampon = create_bitmap(LARGEUR, HAUTEUR);
    if (screen == nullptr || tampon == nullptr || !rules_agree())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
