// The swarm: three hundred coloured squares that imitate their nearest
// neighbours on a wrap-around 800x600 field, steered by the mouse.
// main() brings the library up, seeds everything, then runs one frame per
// pass of its loop until Escape, the window's close button or a quit signal.
// Start reading main().

#include <allegro.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "calm.h"
#include "display.h"
#include "endings.h"
#include "frame.h"
#include "full_screen.h"
#include "guard.h"
#include "identity.h"
#include "palette.h"
#include "swarm.h"

constexpr int PAUSE_MS = 5;  // rest between frames, milliseconds
constexpr const char *FICHIER_ERREUR = "ferr.txt";
constexpr const char *PERTE_AFFICHAGE = "Lost the connection to the display";

// Writes texte to the error file and to stderr, and ends the program with
// status 1. A file that cannot be written changes nothing but the missing
// message there.
[[noreturn]] static void abandon(const char *texte)
{
    ecrit_erreur(FICHIER_ERREUR, texte);
    // Started from a menu or a script, the error file sits where nobody looks.
    fprintf(stderr, "swarm: %s\n", texte);
    exit(1);
}

// Ends the program as abandon does, with the library's error text, or with
// repli where the library gives none.
[[noreturn]] static void echec(const char *repli)
{
    abandon(allegro_error[0] != '\0' ? allegro_error : repli);
}

// Called by the library, possibly from its own thread, when the window is
// asked to close: only raises the flag that the loop tests.
static void sur_fermeture()
{
    fin_demandee = 1;
}

// Library, input, clock and screen; reports and exits on what cannot run.
static void demarrage()
{
    // Without a display the library fails here, and the input drivers
    // would crash if installed regardless.
    if (allegro_init() != 0) {
        // Most often the display: say which, and why.
        if (const char *pourquoi = pourquoi_pas_d_affichage())
            abandon(pourquoi);
        echec("Could not start the Allegro library");
    }
    ecoute_signaux();  // over the library's own, which shut down from inside the handler
    install_timer();  // without it rest() returns at once and the loop races
    install_keyboard();
    install_mouse();
    set_close_button_callback(sur_fermeture);
    srand(time(nullptr));
    nomme_fenetres();
    if (set_gfx_mode(GFX_AUTODETECT, LARGEUR, HAUTEUR, 0, 0) != 0)
        echec("Could not set an 800x600 graphics mode at 8 bits per pixel");
    confie_retour();
    presente_plein_ecran();
    retiens_palettes();  // where the person's system asks for reduced motion
}

// Whether Escape went down at all since the last frame. A tap whose press
// and release both fall between two looks at key[] still leaves its key in
// the library's buffer, which this empties.
static bool echap_tapee()
{
    bool tapee = false;
    while (keypressed())
        tapee |= readkey() >> 8 == KEY_ESC;
    return tapee;
}

// Whether the run should end: Escape held or tapped, or a quit asked for.
static bool fin_voulue()
{
    return key[KEY_ESC] || echap_tapee() || fin_demandee;
}

int main()
{
    retient_signaux();  // a quit signal during start-up waits for our handlers
    surveille_connexion(FICHIER_ERREUR, PERTE_AFFICHAGE);
    garde_moniteur();
    pose_icone();
    demarrage();
    neonpal(gPal);
    BITMAP *tampon = create_bitmap(LARGEUR, HAUTEUR);
    if (tampon == nullptr)
        echec("Could not create the 800x600 off-screen buffer");
    initialisation();

    while (!fin_voulue()) {
        calcul();
        affiche(tampon);
        rest(PAUSE_MS);
        if (key[KEY_ENTER])
            neonpal(gPal);
        montre_palette_due();
    }
    // The library's shutdown lets go of its keyboard grab while a held
    // Escape still reads as down, and its input thread then releases that
    // key through a keyboard driver that may be gone already: a crash at
    // exit, now and then. Removed first, the keyboard leaves no key down.
    remove_keyboard();
    return 0;
}
END_OF_MAIN()
