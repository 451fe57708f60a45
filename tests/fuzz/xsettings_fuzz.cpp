// Fuzz target: the XSETTINGS property reader, fed the bytes any X client
// may set as the settings manager's property. Asked for the setting the
// program reads, and for one of another type, so that every branch of the
// walk is reached. Seeds: tests/fuzz/xsettings/, properties of real
// settings managers and a case of garbage.

#include <cstddef>
#include <cstdint>

#include "xsettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int value;
    xsettings_entier(data, size, "Gtk/EnableAnimations", value);
    xsettings_entier(data, size, "Net/ThemeName", value);
    return 0;
}
