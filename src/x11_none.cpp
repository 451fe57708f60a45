// Where the library draws through no X11 (Windows, the web page): no display
// connection to watch, no monitor to switch or guard, no window to name. The
// X11 rooms' calls do nothing here, so that main() reads the same everywhere.

#include "display.h"
#include "full_screen.h"
#include "guard.h"
#include "identity.h"

const char *pourquoi_pas_d_affichage()
{
    return nullptr;
}

void surveille_connexion(const char *, const char *)
{
}

void garde_moniteur()
{
}

void confie_retour()
{
}

void pose_icone()
{
}

void nomme_fenetres()
{
}

void presente_plein_ecran()
{
}
