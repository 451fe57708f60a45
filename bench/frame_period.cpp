// The program's frame loop on a real display, timed: the period of a frame
// over the 5 ms pause measured in the same run, with the mouse at the left
// edge so that every particle searches, then again with Enter held, its
// palettes going through the hold that reduced motion asks for.
// Needs an X server; scripts/bench.sh runs it under Xvfb, with and without
// a settings manager asking for reduced motion.

#include <allegro.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "calm.h"
#include "frame.h"
#include "motion.h"
#include "palette.h"
#include "swarm.h"

namespace {

constexpr int PAUSE_MS = 5;  // the program's rest between frames
constexpr int FRAMES = 600;  // frames per measurement, about 3 s

using Clock = std::chrono::steady_clock;

// Mean milliseconds per pass of step() over FRAMES passes.
template <class Step>
double mean_ms(Step step)
{
    Clock::time_point start = Clock::now();
    for (int n = 0; n < FRAMES; n++)
        step();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count() / FRAMES;
}

}  // namespace

int main()
{
    if (allegro_init() != 0)
        return 1;
    install_timer();
    install_keyboard();
    install_mouse();
    srand(1);
    if (set_gfx_mode(GFX_AUTODETECT, LARGEUR, HAUTEUR, 0, 0) != 0) {
        fprintf(stderr, "frame_period: %s\n", allegro_error);
        return 1;
    }
    retiens_palettes();
    neonpal(gPal);
    BITMAP *tampon = create_bitmap(LARGEUR, HAUTEUR);
    initialisation();
    position_mouse(0, 20);

    double pause = mean_ms([] { rest(PAUSE_MS); });
    double frame = mean_ms([&] {
        calcul();
        affiche(tampon);
        rest(PAUSE_MS);
    });
    double enter = mean_ms([&] {
        calcul();
        affiche(tampon);
        rest(PAUSE_MS);
        neonpal(gPal);
        montre_palette_due();
    });
    double palette = mean_ms([] { neonpal(gPal); });
    printf("mouse at (%d, %d), %d frames each, reduced motion %s\n", mouse_x, mouse_y, FRAMES,
           mouvement_reduit() ? "asked for" : "not asked for");
    printf("pause alone        %6.3f ms\n", pause);
    printf("frame              %6.3f ms  %.3f x pause\n", frame, frame / pause);
    printf("frame, Enter held  %6.3f ms  %.3f x pause\n", enter, enter / pause);
    printf("new palette alone  %6.3f ms\n", palette);
    return 0;
}
END_OF_MAIN()
