// Reduced motion on Windows: "Show animations in Windows" turned off
// (Settings, Accessibility, Visual effects), which browsers read as
// prefers-reduced-motion too. Read again a few times a second, so that a
// change made during the run is followed.

#include "motion.h"

#include <chrono>
#include <windows.h>

constexpr auto RELECTURE = std::chrono::milliseconds(250);  // how often the setting is read again

static bool reduit;  // the setting as last read
static std::chrono::steady_clock::time_point lu_le;  // when it was last read

bool mouvement_reduit()
{
    const auto maintenant = std::chrono::steady_clock::now();
    if (maintenant - lu_le < RELECTURE)
        return reduit;
    lu_le = maintenant;
    BOOL animations = TRUE;
    // Where the call fails, nothing was asked for.
    reduit = SystemParametersInfoA(SPI_GETCLIENTAREAANIMATION, 0, &animations, 0) && !animations;
    return reduit;
}
