// The yardsticks for the swarm's start-up: a program of the library alone,
// with nothing of the swarm's own. Bare, it makes the same library start,
// mode, buffer, blit and pause as the swarm; with the argument "work" it
// also does the rest of the library work the swarm's start does: installs
// a palette (which on a true-colour server redraws the whole screen) and
// draws 300 squares into the buffer each frame. Runs until killed. Started
// by start_time.

#include <allegro.h>
#include <cstring>

constexpr int SQUARES = 300;  // as many as the swarm's
constexpr int SIDE = 6;       // their side, pixels

int main(int argc, char **argv)
{
    const bool work = argc > 1 && strcmp(argv[1], "work") == 0;
    allegro_init();
    install_timer();
    install_keyboard();
    install_mouse();
    if (set_gfx_mode(GFX_AUTODETECT, 800, 600, 0, 0) != 0)
        return 1;
    if (work) {
        PALETTE pal;
        for (int i = 0; i < PAL_SIZE; i++)
            pal[i] = RGB{static_cast<unsigned char>(i % 64), static_cast<unsigned char>(i / 4),
                         static_cast<unsigned char>(63 - i % 64), 0};
        set_palette(pal);
    }
    BITMAP *tampon = create_bitmap(800, 600);
    for (int frame = 0;; frame++) {
        clear_bitmap(tampon);
        for (int i = 0; i < (work ? SQUARES : 1); i++) {
            // Spread over the field as the swarm's are, moving a pixel a frame.
            const int x = (i * 269 + frame) % (800 - SIDE), y = (i * 157 + frame) % (600 - SIDE);
            rectfill(tampon, x, y, x + SIDE - 1, y + SIDE - 1, 1 + i % 254);
        }
        blit(tampon, screen, 0, 0, 0, 0, 800, 600);
        rest(5);
    }
}
END_OF_MAIN()
