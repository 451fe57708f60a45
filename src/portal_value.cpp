// A value from the Settings portal, unwrapped from its variants and checked
// for its type before a byte of it is read.

#include "portal_value.h"

#include <cstdint>

constexpr int EMBALLAGES_MAX = 4;  // the most variants a value may be wrapped in

int valeur_portail(sd_bus_message *m, char type)
{
    char trouve = 0;
    const char *contenu = nullptr;
    for (int i = 0; i <= EMBALLAGES_MAX; i++) {
        if (sd_bus_message_peek_type(m, &trouve, &contenu) <= 0)
            return -1;
        if (trouve != SD_BUS_TYPE_VARIANT)
            break;
        if (i == EMBALLAGES_MAX || sd_bus_message_enter_container(m, SD_BUS_TYPE_VARIANT, contenu) < 0)
            return -1;
    }
    if (trouve != type)
        return -1;
    if (type == SD_BUS_TYPE_BOOLEAN) {
        int oui;
        return sd_bus_message_read_basic(m, type, &oui) >= 0 ? oui != 0 : -1;
    }
    if (type == SD_BUS_TYPE_UINT32) {
        uint32_t n;
        return sd_bus_message_read_basic(m, type, &n) >= 0 ? (n > 1 ? 2 : static_cast<int>(n)) : -1;
    }
    return -1;
}
