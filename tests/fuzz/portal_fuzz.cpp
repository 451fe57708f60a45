// Fuzz target: the Settings portal's value reader, fed whole D-Bus messages
// as another program may write them on the bus. sd-bus reads the bytes off
// a socket and checks them as it does every message; whatever it lets
// through reaches the reader as the program would hand it over: a Read
// answer of either key's type, or a SettingChanged's namespace, key and
// value. Seeds: tests/fuzz/portal/, messages of Debian's portal.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <sys/socket.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include "portal_value.h"

namespace {

// The server's side of the handshake, sent before the message: sd-bus takes
// the bytes after it as the stream of messages.
constexpr char AUTH_OK[] = "OK 0123456789abcdef0123456789abcdef\r\n";

// Reads m's value as a Read answer of each key's type, and as a change.
int read_as_the_program_does(sd_bus_message *m, void *, sd_bus_error *)
{
    for (char type : {SD_BUS_TYPE_BOOLEAN, SD_BUS_TYPE_UINT32}) {
        sd_bus_message_rewind(m, 1);
        valeur_portail(m, type);
        sd_bus_message_rewind(m, 1);
        const char *ns, *key;
        if (sd_bus_message_read(m, "ss", &ns, &key) >= 0)
            valeur_portail(m, type);
    }
    return 0;
}

// Writes what the socket takes of data from *at on.
void feed(int fd, const uint8_t *data, size_t size, size_t &at)
{
    while (at < size) {
        const ssize_t n = send(fd, data + at, size - at, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0)
            return;
        at += static_cast<size_t>(n);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return 0;
    sd_bus *bus = nullptr;
    if (sd_bus_new(&bus) < 0 || sd_bus_set_fd(bus, ends[0], ends[0]) < 0 || sd_bus_set_bus_client(bus, 0) < 0 ||
        sd_bus_set_anonymous(bus, 1) < 0 || sd_bus_negotiate_fds(bus, 0) < 0 ||
        sd_bus_add_filter(bus, nullptr, read_as_the_program_does, nullptr) < 0 || sd_bus_start(bus) < 0) {
        sd_bus_unref(bus);
        close(ends[0]);
        close(ends[1]);
        return 0;
    }
    send(ends[1], AUTH_OK, sizeof AUTH_OK - 1, MSG_NOSIGNAL);
    size_t at = 0;
    for (;;) {
        feed(ends[1], data, size, at);
        if (at == size)
            shutdown(ends[1], SHUT_WR);
        const int r = sd_bus_process(bus, nullptr);
        if (r < 0 || (r == 0 && at == size))
            break;
    }
    sd_bus_close_unref(bus);  // closes ends[0]
    close(ends[1]);
    return 0;
}
