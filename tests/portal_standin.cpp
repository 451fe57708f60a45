// A stand-in for the desktop's Settings portal, for the cases Debian's own
// cannot play: it serves org.freedesktop.appearance reduced-motion alone,
// of the type, value and delay in the file it is given ("u 1 0": a uint32,
// 1, answered at once; "s 1 0" the wrong type; "u 1 5000" five seconds
// late), and on SIGHUP reads the file again and signals the change, as a
// portal does when the person changes the setting.
//   portal_standin FILE     on the bus DBUS_SESSION_BUS_ADDRESS names

#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace {

constexpr const char *NAME = "org.freedesktop.portal.Desktop";
constexpr const char *PATH = "/org/freedesktop/portal/desktop";
constexpr const char *INTERFACE = "org.freedesktop.portal.Settings";
constexpr const char *NAMESPACE = "org.freedesktop.appearance";
constexpr const char *KEY = "reduced-motion";
constexpr uint64_t IDLE_USEC = 50000;  // how long the loop waits for the bus before looking at the flag

struct Setting {
    char type = 'u';  // u, or s for the wrong type
    unsigned value = 0;
    int delay_ms = 0;  // how long Read takes to answer
};

Setting setting;
const char *file;
volatile sig_atomic_t reread;

bool read_file()
{
    std::ifstream in(file);
    return static_cast<bool>(in >> setting.type >> setting.value >> setting.delay_ms);
}

// Appends the value in a variant, of the file's type.
int append_value(sd_bus_message *m)
{
    if (setting.type == 's')
        return sd_bus_message_append(m, "v", "s", std::to_string(setting.value).c_str());
    return sd_bus_message_append(m, "v", "u", setting.value);
}

int on_read(sd_bus_message *call, void *, sd_bus_error *error)
{
    const char *ns, *key;
    int r = sd_bus_message_read(call, "ss", &ns, &key);
    if (r < 0)
        return r;
    if (strcmp(ns, NAMESPACE) != 0 || strcmp(key, KEY) != 0)
        return sd_bus_error_set(error, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
    usleep(static_cast<useconds_t>(setting.delay_ms) * 1000);
    sd_bus_message *reply = nullptr;
    r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0)
        r = append_value(reply);
    if (r >= 0)
        r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

void signal_change(sd_bus *bus)
{
    sd_bus_message *m = nullptr;
    if (sd_bus_message_new_signal(bus, &m, PATH, INTERFACE, "SettingChanged") >= 0 &&
        sd_bus_message_append(m, "ss", NAMESPACE, KEY) >= 0 && append_value(m) >= 0)
        sd_bus_send(bus, m, nullptr);
    sd_bus_message_unref(m);
}

const sd_bus_vtable settings_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Read", "ss", "v", on_read, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("SettingChanged", "ssv", 0),
    SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        fprintf(stderr, "usage: portal_standin FILE\n");
        return 2;
    }
    file = argv[1];
    if (!read_file()) {
        fprintf(stderr, "portal_standin: cannot read a setting from %s\n", file);
        return 2;
    }
    signal(SIGHUP, [](int) { reread = 1; });
    sd_bus *bus = nullptr;
    if (sd_bus_open_user(&bus) < 0 ||
        sd_bus_add_object_vtable(bus, nullptr, PATH, INTERFACE, settings_vtable, nullptr) < 0 ||
        sd_bus_request_name(bus, NAME, 0) < 0) {
        fprintf(stderr, "portal_standin: cannot serve %s on the session bus\n", NAME);
        return 1;
    }
    for (;;) {
        if (reread) {
            reread = 0;
            if (read_file())
                signal_change(bus);
        }
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0)
            return 1;
        if (r == 0)
            sd_bus_wait(bus, IDLE_USEC);
    }
}
