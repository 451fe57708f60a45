// Reduced motion on Windows: "Show animations in Windows" turned off
// (Settings, Accessibility, Visual effects), which browsers read as
// prefers-reduced-motion too.

#include "motion.h"

#include <windows.h>

static bool reduit;  // the answer last read: nothing asked for until one is

// A call that fails (seen under Wine with the machine busy) keeps the last
// answer: it says nothing of the person's setting, and a hold let go for a
// moment would flash.
bool mouvement_reduit()
{
    BOOL animations = TRUE;
    if (SystemParametersInfoA(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0))
        reduit = !animations;
    return reduit;
}

// Windows is read again at its turn; nothing comes between.
bool mouvement_signale()
{
    return false;
}
