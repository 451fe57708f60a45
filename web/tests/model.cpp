// The desktop's model, as the page's tests seed the web program: the swarm's
// own start and frame pass, drawn in memory with no display, the mouse held
// at one point. Writes the field after the frames asked, one palette index
// a byte, row after row, to standard output. scripts/web.sh --test runs it.
//   swarm_web_model SEED FRAMES MOUSE_X MOUSE_Y

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "draws.h"
#include "frame.h"
#include "palette.h"
#include "swarm.h"

// The program's draws, as the web program's test build takes them.
extern "C" int rand() noexcept
{
    return draws_next();
}

int main(int argc, char **argv)
{
    if (argc != 5) {
        fprintf(stderr, "usage: swarm_web_model SEED FRAMES MOUSE_X MOUSE_Y\n");
        return 2;
    }
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "swarm_web_model: cannot start Allegro: %s\n", allegro_error);
        return 1;
    }
    screen = create_bitmap(LARGEUR, HAUTEUR);
    BITMAP *tampon = create_bitmap(LARGEUR, HAUTEUR);
    draws_seed(static_cast<unsigned>(strtoul(argv[1], nullptr, 10)));
    long frames = strtol(argv[2], nullptr, 10);
    mouse_x = atoi(argv[3]);
    mouse_y = atoi(argv[4]);

    // main()'s order: the palette, then the swarm, then frame after frame.
    neonpal(gPal);
    initialisation();
    for (long f = 0; f < frames; f++) {
        calcul();
        affiche(tampon);
    }
    for (int y = 0; y < HAUTEUR; y++)
        fwrite(screen->line[y], 1, LARGEUR, stdout);
    return 0;
}
