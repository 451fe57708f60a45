// Reduced motion from the desktop's Settings portal, where GNOME, KDE and
// the other desktops now keep it: org.freedesktop.portal.Settings on the
// session bus, reached through sd-bus, which queues every call and never
// waits. At the first call it asks the bus who owns the portal's name and
// asks the portal for each key; from then on it takes every message the bus
// has brought, once a frame. Until the portal has answered (a portal started
// on demand by that first call may take seconds), the answer is "asked for",
// so that the person who asked is not flashed meanwhile; a portal that has
// not answered within ATTENTE_MAX holds no longer. A signal counts only from
// the connection that owns the portal's name now, followed through the bus's
// NameOwnerChanged; a new owner is asked again. Start reading
// portail_reduit().

#include "portal.h"

#include <chrono>
#include <cstring>
#include <string>

#include "portal_value.h"

using Horloge = std::chrono::steady_clock;

constexpr const char *PORTAIL = "org.freedesktop.portal.Desktop";
constexpr const char *CHEMIN = "/org/freedesktop/portal/desktop";
constexpr const char *REGLAGES = "org.freedesktop.portal.Settings";
constexpr const char *BUS = "org.freedesktop.DBus";
// The bus's word on the portal's owner, and nobody else's.
constexpr const char *PROPRIETAIRES =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='org.freedesktop.portal.Desktop'";
// The longest a portal that has not answered holds the palette: three times
// the slowest cold start measured (Debian's portal with its GNOME and GTK
// backends, about 3 s on a busy two-core machine).
constexpr auto ATTENTE_MAX = std::chrono::seconds(10);
constexpr int MESSAGES_MAX = 1 << 16;  // the most messages taken in one call, so a flood cannot stop a frame

// A key the portal may hold, and what it says of it.
struct Cle {
    const char *espace;  // the settings' namespace
    const char *nom;     // the key's name
    char type;           // its value's D-Bus type
    int calme;           // the value that asks for reduced motion
    int valeur;          // the value as last heard; -1 while none of that type was
};

// freedesktop's own key (1 asks for less motion), and GNOME's, which its
// portal backends have long served.
static Cle cles[] = {
    {"org.freedesktop.appearance", "reduced-motion", SD_BUS_TYPE_UINT32, 1, -1},
    {"org.gnome.desktop.interface", "enable-animations", SD_BUS_TYPE_BOOLEAN, 0, -1},
};

static sd_bus *bus;                   // the session bus; null where there is none, or once it is lost
static bool essaye;                   // the bus was tried
static std::string proprietaire;      // the portal's owner's unique name; empty while it has none, or is not known yet
static int sans_reponse;              // Read calls not answered yet
static Horloge::time_point patience;  // when a portal that has not answered stops holding
static bool dit;                      // the answer last given

// A Read call's answer, for the key in donnees: an error (no such key, no
// portal, the bus gone) leaves it without a value.
static int sur_reponse(sd_bus_message *m, void *donnees, sd_bus_error *)
{
    sans_reponse--;
    if (!sd_bus_message_is_method_error(m, nullptr))
        static_cast<Cle *>(donnees)->valeur = valeur_portail(m, static_cast<Cle *>(donnees)->type);
    return 0;
}

// Asks the portal, whoever owns it now, for every key; until it answers,
// what it said before counts for nothing.
static void demande()
{
    for (Cle &cle : cles) {
        cle.valeur = -1;
        if (sd_bus_call_method_async(bus, nullptr, PORTAIL, CHEMIN, REGLAGES, "Read", sur_reponse, &cle, "ss",
                                     cle.espace, cle.nom) >= 0)
            sans_reponse++;
    }
    patience = Horloge::now() + ATTENTE_MAX;
}

// Whether m was sent by the connection named qui, as the bus stamps it.
static bool envoye_par(sd_bus_message *m, const std::string &qui)
{
    const char *expediteur = sd_bus_message_get_sender(m);
    return !qui.empty() && expediteur != nullptr && qui == expediteur;
}

// The portal's SettingChanged: a namespace, a key and its new value. The
// bus delivers a signal addressed to this program alone whatever its
// sender, so the sender is checked here.
static int sur_changement(sd_bus_message *m, void *, sd_bus_error *)
{
    const char *espace, *nom;
    if (!envoye_par(m, proprietaire) || sd_bus_message_read(m, "ss", &espace, &nom) < 0)
        return 0;
    for (Cle &cle : cles)
        if (strcmp(espace, cle.espace) == 0 && strcmp(nom, cle.nom) == 0)
            cle.valeur = valeur_portail(m, cle.type);
    return 0;
}

// The bus's answer to who owns the portal's name: none is an error.
static int sur_proprietaire(sd_bus_message *m, void *, sd_bus_error *)
{
    const char *qui;
    if (!sd_bus_message_is_method_error(m, nullptr) && sd_bus_message_read(m, "s", &qui) >= 0)
        proprietaire = qui;
    return 0;
}

// The portal's name changed hands: a new owner (a portal started, or
// started again) is asked again; one gone keeps what it said.
static int sur_passation(sd_bus_message *m, void *, sd_bus_error *)
{
    const char *nom, *ancien, *nouveau;
    if (!envoye_par(m, BUS) || sd_bus_message_read(m, "sss", &nom, &ancien, &nouveau) < 0 ||
        strcmp(nom, PORTAIL) != 0)
        return 0;
    proprietaire = nouveau;
    if (!proprietaire.empty())
        demande();
    return 0;
}

// Opens the session bus, then, in this order, so that nothing between two
// of them is missed: follows the portal's name, asks who owns it, listens
// for its changes and asks for each key. Everything is queued; nothing
// waits.
static void connecte()
{
    essaye = true;
    if (sd_bus_open_user(&bus) < 0) {
        bus = nullptr;
        return;
    }
    sd_bus_add_match_async(bus, nullptr, PROPRIETAIRES, sur_passation, nullptr, nullptr);
    sd_bus_call_method_async(bus, nullptr, BUS, "/org/freedesktop/DBus", BUS, "GetNameOwner", sur_proprietaire,
                             nullptr, "s", PORTAIL);
    sd_bus_match_signal_async(bus, nullptr, PORTAIL, CHEMIN, REGLAGES, "SettingChanged", sur_changement, nullptr,
                              nullptr);
    demande();
}

// Handles every message the bus has brought, without waiting; a lost bus
// is let go, keeping what was heard on it.
static void prends_messages()
{
    for (int i = 0; bus != nullptr && i < MESSAGES_MAX; i++) {
        const int fait = sd_bus_process(bus, nullptr);
        if (fait < 0) {
            bus = sd_bus_close_unref(bus);
            sans_reponse = 0;
        }
        if (fait <= 0)
            return;
    }
}

// The answer from what was heard: not yet answered counts as asked for.
static bool reponse()
{
    if (sans_reponse > 0 && Horloge::now() < patience)
        return true;
    for (const Cle &cle : cles)
        if (cle.valeur == cle.calme)
            return true;
    return false;
}

bool portail_reduit()
{
    if (!essaye)
        connecte();
    prends_messages();
    dit = reponse();
    return dit;
}

bool portail_ecoute()
{
    if (!essaye)
        return false;
    const bool avant = dit;
    return portail_reduit() != avant;
}
