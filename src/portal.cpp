// Reduced motion from the desktop's Settings portal, where GNOME, KDE and
// the other desktops now keep it: org.freedesktop.portal.Settings on the
// session bus, reached through sd-bus. Two Read calls at start, answered
// without blocking, and the portal's SettingChanged signal after; a portal
// that is slow, gone or says something else leaves the answer at no.
// Start reading portail_reduit().

#include "portal.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <systemd/sd-bus.h>

using Horloge = std::chrono::steady_clock;

constexpr const char *PORTAIL = "org.freedesktop.portal.Desktop";
constexpr const char *CHEMIN = "/org/freedesktop/portal/desktop";
constexpr const char *REGLAGES = "org.freedesktop.portal.Settings";
constexpr auto ATTENTE_DEPART = std::chrono::milliseconds(500);  // the most the first call waits for answers
constexpr int MESSAGES_MAX = 64;  // the most messages taken from the bus in one call
constexpr int EMBALLAGES_MAX = 4;  // the most variants a value may be wrapped in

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

static sd_bus *bus;       // the session bus; null where there is none, or once it is lost
static bool essaye;       // the bus was tried
static int sans_reponse;  // Read calls not answered yet

// Takes the value at m's read position into cle where it has the key's
// type, through the variants that wrap it: the portal's Read wraps it in
// two where its later ReadOne has one. Anything else means no value.
static void lis_valeur(sd_bus_message *m, Cle &cle)
{
    cle.valeur = -1;
    char type = 0;
    const char *contenu = nullptr;
    for (int i = 0; i <= EMBALLAGES_MAX; i++) {
        if (sd_bus_message_peek_type(m, &type, &contenu) <= 0)
            return;
        if (type != SD_BUS_TYPE_VARIANT)
            break;
        if (i == EMBALLAGES_MAX || sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contenu) < 0)
            return;
    }
    if (type != cle.type)
        return;
    if (type == SD_BUS_TYPE_BOOLEAN) {
        int oui;
        if (sd_bus_message_read_basic(m, type, &oui) >= 0)
            cle.valeur = oui != 0;
    } else {
        uint32_t n;
        if (sd_bus_message_read_basic(m, type, &n) >= 0)
            cle.valeur = n > 1 ? 2 : static_cast<int>(n);
    }
}

// A Read call's answer, for the key in donnees: an error (no such key, no
// portal, the bus gone) leaves it without a value.
static int sur_reponse(sd_bus_message *m, void *donnees, sd_bus_error *)
{
    sans_reponse--;
    if (!sd_bus_message_is_method_error(m, nullptr))
        lis_valeur(m, *static_cast<Cle *>(donnees));
    return 0;
}

// The portal's SettingChanged: a namespace, a key and its new value.
static int sur_changement(sd_bus_message *m, void *, sd_bus_error *)
{
    const char *espace, *nom;
    if (sd_bus_message_read(m, "ss", &espace, &nom) < 0)
        return 0;
    for (Cle &cle : cles)
        if (strcmp(espace, cle.espace) == 0 && strcmp(nom, cle.nom) == 0)
            lis_valeur(m, cle);
    return 0;
}

// Opens the session bus, listens for changes, then asks for each key. The
// match goes first, so that no change after an answer is missed.
static void connecte()
{
    essaye = true;
    if (sd_bus_open_user(&bus) < 0) {
        bus = nullptr;
        return;
    }
    sd_bus_match_signal_async(bus, nullptr, PORTAIL, CHEMIN, REGLAGES, "SettingChanged", sur_changement, nullptr,
                              nullptr);
    for (Cle &cle : cles)
        if (sd_bus_call_method_async(bus, nullptr, PORTAIL, CHEMIN, REGLAGES, "Read", sur_reponse, &cle, "ss",
                                     cle.espace, cle.nom) >= 0)
            sans_reponse++;
}

// Handles what the bus has brought, without waiting; a lost bus is let go,
// keeping what was heard on it.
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

// At start, the answers a running portal gives at once, so that the first
// frames already follow them; a slower one is heard later.
static void attends_reponses()
{
    const Horloge::time_point fin = Horloge::now() + ATTENTE_DEPART;
    for (;;) {
        prends_messages();
        const auto reste = std::chrono::duration_cast<std::chrono::microseconds>(fin - Horloge::now());
        if (bus == nullptr || sans_reponse <= 0 || reste.count() <= 0)
            return;
        if (sd_bus_wait(bus, static_cast<uint64_t>(reste.count())) < 0)
            return;
    }
}

bool portail_reduit()
{
    if (!essaye) {
        connecte();
        attends_reponses();
    } else {
        prends_messages();
    }
    for (const Cle &cle : cles)
        if (cle.valeur == cle.calme)
            return true;
    return false;
}
