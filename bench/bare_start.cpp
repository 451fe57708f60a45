// A bare library program, the yardstick for the swarm's start-up: the same
// library start, mode, buffer, blit and pause as the swarm, and nothing of
// its own. Runs until killed. Started by start_time.

#include <allegro.h>

int main()
{
    allegro_init();
    install_timer();
    install_keyboard();
    install_mouse();
    if (set_gfx_mode(GFX_AUTODETECT, 800, 600, 0, 0) != 0)
        return 1;
    BITMAP *tampon = create_bitmap(800, 600);
    for (;;) {
        clear_bitmap(tampon);
        rectfill(tampon, 100, 100, 105, 105, 15);
        blit(tampon, screen, 0, 0, 0, 0, 800, 600);
        rest(5);
    }
}
END_OF_MAIN()
