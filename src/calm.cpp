// The palette's hold. The library installs a palette through its graphics
// driver's set_palette; the hold takes that entry over. Where reduced
// motion is asked for, a palette that comes less than half a second after
// the last one shown is kept back, and the latest one kept is shown when
// its turn comes. The library's own record of the palette keeps the one
// shown meanwhile: a driver that paints its window again from that record
// (Windows' GDI driver, when the window is uncovered or the system is
// busy) would otherwise flash the palettes held back. Otherwise every
// palette is shown at once, as before.
// The setting is read again four times a second at most, so that a change
// made during the run is followed, and at once where the system signals
// one (the portal's messages are taken every frame, Enter held or not).
// Start reading retiens_palettes().

#include "calm.h"

#include <allegro.h>
#include <chrono>

#include "motion.h"

using Horloge = std::chrono::steady_clock;

// The least time between two palettes shown. A screen may show a palette
// late and the next one on time (Wine's GDI driver on a busy machine, a
// compositor): with half a second between them, any delay under that still
// shows no more than three in a second.
constexpr auto ECART_MIN = std::chrono::milliseconds(500);
constexpr auto RELECTURE = std::chrono::milliseconds(250);  // how often the setting is read again

static void (*pose_palette)(const RGB *, int, int, int);  // the driver's own set_palette
static PALETTE retenue;       // the latest palette kept back
static PALETTE montree;       // the palette shown
static bool en_attente;       // retenue waits to be shown
static Horloge::time_point montree_le;  // when a palette was last shown
static bool reduit;                     // reduced motion asked for, as last read
static Horloge::time_point lu_le;       // when the setting was last read

// Whether reduced motion is asked for, as read at most RELECTURE ago.
static bool calme_voulu()
{
    const Horloge::time_point maintenant = Horloge::now();
    if (maintenant - lu_le >= RELECTURE) {
        lu_le = maintenant;
        reduit = mouvement_reduit();
    }
    return reduit;
}

// Shows the whole of pal now.
static void montre(const RGB *pal)
{
    for (int i = 0; i < PAL_SIZE; i++)
        montree[i] = _current_palette[i] = pal[i];
    pose_palette(pal, 0, PAL_SIZE - 1, FALSE);
    montree_le = Horloge::now();
    en_attente = false;
}

// Whether a palette may be shown now.
static bool a_son_tour()
{
    return !calme_voulu() || Horloge::now() - montree_le >= ECART_MIN;
}

// The driver's set_palette, as the library calls it: the range set is
// merged into the palette kept back, which is shown now or kept for later.
static void palette_retenue(const RGB *pal, int de, int a, int)
{
    if (!en_attente)
        get_palette(retenue);
    for (int i = de; i <= a; i++)
        retenue[i] = pal[i];
    en_attente = true;
    if (a_son_tour())
        montre(retenue);
    else
        for (int i = 0; i < PAL_SIZE; i++)
            _current_palette[i] = montree[i];
}

void retiens_palettes()
{
    if (gfx_driver == nullptr || gfx_driver->set_palette == nullptr || pose_palette != nullptr)
        return;
    pose_palette = gfx_driver->set_palette;
    gfx_driver->set_palette = palette_retenue;
    get_palette(montree);
}

void montre_palette_due()
{
    if (mouvement_signale())
        lu_le = {};
    if (en_attente && a_son_tour())
        montre(retenue);
}
