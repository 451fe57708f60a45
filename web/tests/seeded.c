/* The web program as the page's tests build it (SWARM_WEB_TEST): its draws
 * come from the tests' generator, seeded from the page's address
 * (?seed=N) whatever the program asks, and the tests can read the screen
 * as palette indices and the mouse as the program sees it.
 */
#include <allegro.h>
#include <emscripten.h>

#include "draws.h"

/* The seed the page's address gives, or 1. */
EM_JS(unsigned, page_seed, (void), {
   var seed = new URLSearchParams(location.search).get('seed');
   return seed === null ? 1 : Number(seed) >>> 0;
});

void srand(unsigned seed)
{
    (void)seed;
    draws_seed(page_seed());
}

int rand(void)
{
    return draws_next();
}

/* The screen's first pixel; its rows follow one another, SCREEN_W bytes each. */
EMSCRIPTEN_KEEPALIVE unsigned char *web_test_screen(void)
{
    return screen ? screen->line[0] : 0;
}

EMSCRIPTEN_KEEPALIVE int web_test_mouse_x(void)
{
    return mouse_x;
}

EMSCRIPTEN_KEEPALIVE int web_test_mouse_y(void)
{
    return mouse_y;
}
