// A stand-in for the desktop's Settings portal, for the cases Debian's own
// cannot play. It serves one key of the type, value and delay in the file
// it is given: "u 1 0" is org.freedesktop.appearance reduced-motion, a
// uint32, 1, answered at once; "s 1 0" the same key as a string, the wrong
// type; "b 0 0" org.gnome.desktop.interface enable-animations false; "u 1
// 5000" answered five seconds late, "u 1 -1" never. Read calls wait in a
// queue, so that a late portal still serves the bus meanwhile. On SIGHUP it
// reads the file again and signals the change, as a portal does when the
// person changes the setting; on SIGUSR1 it first signals FLOOD changes of
// another key, as a desktop changing its theme does, then the file's, and
// writes FILE.sent once all are on their way.
//   portal_standin [--late MS] FILE   on DBUS_SESSION_BUS_ADDRESS's bus;
//                                     --late: takes its name MS ms late,
//                                     as a portal started on demand does

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <systemd/sd-bus.h>
#include <unistd.h>

namespace {

constexpr const char *NAME = "org.freedesktop.portal.Desktop";
constexpr const char *PATH = "/org/freedesktop/portal/desktop";
constexpr const char *INTERFACE = "org.freedesktop.portal.Settings";
constexpr uint64_t IDLE_USEC = 10000;  // how long the loop waits for the bus before looking at the flag
constexpr int FLOOD = 10000;           // other keys' changes signalled before the setting's, on SIGUSR1

using Clock = std::chrono::steady_clock;

struct Setting {
    char type = 'u';   // u, s or b: see above
    unsigned value = 0;
    int delay_ms = 0;  // how long Read takes to answer; negative for never
};

Setting setting;
const char *file;
volatile sig_atomic_t reread, flood;

// A Read call waiting for its answer, and when it is due.
struct Pending {
    sd_bus_message *call;
    Clock::time_point due;
};
std::deque<Pending> pending;

bool read_file()
{
    std::ifstream in(file);
    return static_cast<bool>(in >> setting.type >> setting.value >> setting.delay_ms);
}

const char *key_namespace()
{
    return setting.type == 'b' ? "org.gnome.desktop.interface" : "org.freedesktop.appearance";
}

const char *key_name()
{
    return setting.type == 'b' ? "enable-animations" : "reduced-motion";
}

// Appends the value in a variant, of the file's type.
int append_value(sd_bus_message *m)
{
    if (setting.type == 's')
        return sd_bus_message_append(m, "v", "s", std::to_string(setting.value).c_str());
    if (setting.type == 'b')
        return sd_bus_message_append(m, "v", "b", static_cast<int>(setting.value != 0));
    return sd_bus_message_append(m, "v", "u", setting.value);
}

void answer(sd_bus_message *call)
{
    sd_bus_message *reply = nullptr;
    if (sd_bus_message_new_method_return(call, &reply) >= 0 && append_value(reply) >= 0)
        sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    sd_bus_message_unref(call);
}

int on_read(sd_bus_message *call, void *, sd_bus_error *error)
{
    const char *ns, *key;
    int r = sd_bus_message_read(call, "ss", &ns, &key);
    if (r < 0)
        return r;
    if (strcmp(ns, key_namespace()) != 0 || strcmp(key, key_name()) != 0)
        return sd_bus_error_set(error, "org.freedesktop.portal.Error.NotFound", "Requested setting not found");
    pending.push_back({sd_bus_message_ref(call), Clock::now() + std::chrono::milliseconds(setting.delay_ms)});
    return 1;
}

// Answers the calls whose time has come.
void answer_due()
{
    while (setting.delay_ms >= 0 && !pending.empty() && pending.front().due <= Clock::now()) {
        answer(pending.front().call);
        pending.pop_front();
    }
}

void signal_change(sd_bus *bus, const char *ns, const char *key, bool other)
{
    sd_bus_message *m = nullptr;
    if (sd_bus_message_new_signal(bus, &m, PATH, INTERFACE, "SettingChanged") >= 0 &&
        sd_bus_message_append(m, "ss", ns, key) >= 0 &&
        (other ? sd_bus_message_append(m, "v", "i", 24) : append_value(m)) >= 0)
        sd_bus_send(bus, m, nullptr);
    sd_bus_message_unref(m);
}

void send_flood(sd_bus *bus)
{
    for (int i = 0; i < FLOOD; i++) {
        signal_change(bus, "org.gnome.desktop.interface", "cursor-size", true);
        sd_bus_process(bus, nullptr);  // keeps the queue moving
    }
}

const sd_bus_vtable settings_vtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Read", "ss", "v", on_read, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("SettingChanged", "ssv", 0),
    SD_BUS_VTABLE_END};

}  // namespace

int main(int argc, char **argv)
{
    int late_ms = 0;
    if (argc == 4 && strcmp(argv[1], "--late") == 0) {
        late_ms = atoi(argv[2]);
        argv += 2;
        argc -= 2;
    }
    if (argc != 2) {
        fprintf(stderr, "usage: portal_standin [--late MS] FILE\n");
        return 2;
    }
    file = argv[1];
    if (!read_file()) {
        fprintf(stderr, "portal_standin: cannot read a setting from %s\n", file);
        return 2;
    }
    signal(SIGHUP, [](int) { reread = 1; });
    signal(SIGUSR1, [](int) { flood = 1; });
    usleep(static_cast<useconds_t>(late_ms) * 1000);
    sd_bus *bus = nullptr;
    if (sd_bus_open_user(&bus) < 0 ||
        sd_bus_add_object_vtable(bus, nullptr, PATH, INTERFACE, settings_vtable, nullptr) < 0 ||
        sd_bus_request_name(bus, NAME, 0) < 0) {
        fprintf(stderr, "portal_standin: cannot serve %s on the session bus\n", NAME);
        return 1;
    }
    for (;;) {
        if (flood) {
            send_flood(bus);
            reread = 1;
        }
        if (reread) {
            reread = 0;
            if (read_file())
                signal_change(bus, key_namespace(), key_name(), false);
            if (flood) {
                flood = 0;
                sd_bus_flush(bus);
                std::ofstream(std::string(file) + ".sent") << "sent\n";
            }
        }
        answer_due();
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0)
            return 1;
        if (r == 0)
            sd_bus_wait(bus, IDLE_USEC);
    }
}
