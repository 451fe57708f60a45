// Reduced motion in the web page: the page's graphics driver reads the
// browser's prefers-reduced-motion and holds the palette itself
// (web/allegro/wgfx.c), so the program holds nothing more here.

#include "motion.h"

bool mouvement_reduit()
{
    return false;
}

// Nothing to follow: the driver follows the browser.
bool mouvement_signale()
{
    return false;
}
