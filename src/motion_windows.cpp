// Reduced motion on Windows: "Show animations in Windows" turned off
// (Settings, Accessibility, Visual effects), which browsers read as
// prefers-reduced-motion too.

#include "motion.h"

#include <windows.h>

bool mouvement_reduit()
{
    BOOL animations = TRUE;
    // Where the call fails, nothing was asked for.
    return SystemParametersInfoA(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0) && !animations;
}
