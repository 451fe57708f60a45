#pragma once
// The desktop's session bus and its Settings portal, for the reduced-motion
// cases: a dbus-daemon of the test's own, Debian's real portal with its GTK
// backend reading GNOME's key from a dconf of the test's own, and a
// stand-in portal (portal_standin) for what Debian's cannot serve.

#include <string>
#include <sys/types.h>
#include <vector>

#include "servers.h"

// A session bus of the test's own in a scratch folder, which may start the
// services named; everything it starts dies with it.
class SessionBus {
public:
    // Starts dbus-daemon, with these D-Bus services (file names under
    // /usr/share/dbus-1/services) to start on demand, under these NAME=VALUE
    // settings; throws unless it listens within 5 s.
    SessionBus(const std::vector<std::string> &services, const std::vector<std::string> &env);
    ~SessionBus();
    SessionBus(const SessionBus &) = delete;
    SessionBus &operator=(const SessionBus &) = delete;

    // DBUS_SESSION_BUS_ADDRESS=..., for a program to reach it.
    std::string setting() const { return "DBUS_SESSION_BUS_ADDRESS=" + address_; }

    // The scratch folder, home to everything the bus's services keep.
    const std::string &folder() const { return folder_; }

    // Runs args with the bus's settings; whether it ended with status 0
    // within 10 s.
    bool run(const std::vector<std::string> &args) const;

    // Whether name has an owner on the bus now.
    bool owned(const std::string &name) const;

    // What args, run as run() runs them, printed, or empty where they did
    // not end with status 0 within 10 s.
    std::string output(const std::vector<std::string> &args) const;

    // The unique name of pid's connection to the bus, or empty where it has
    // none.
    std::string connection_of(pid_t pid) const;

    // Has the bus start exec (a command line) on demand for name, from now
    // on; true once the bus has read it.
    bool add_service(const std::string &name, const std::string &exec) const;

    // The portal's answer to Read(ns, key), as gdbus prints it, or empty
    // where it gave none within 10 s.
    std::string read_setting(const std::string &ns, const std::string &key) const;

private:
    void stop();

    std::vector<std::string> env_;
    std::string folder_;
    std::string address_;
    pid_t pid_ = -1;
};

// Debian's xdg-desktop-portal with its GTK backend, as GNOME's session has
// it, on a bus of its own beside x, GNOME's enable-animations as given.
class GnomePortal {
public:
    // Throws unless the portal answers with the key within 10 s.
    GnomePortal(const XServer &x, bool animations);

    // Sets GNOME's key with gsettings, as its settings panel does; true
    // once the portal answers with the new value.
    bool set_animations(bool animations);

    const SessionBus &bus() const { return bus_; }

private:
    SessionBus bus_;
};

// The stand-in portal on a bus of its own, serving a key from a file:
// "TYPE VALUE DELAY_MS" (see portal_standin.cpp).
class StandInPortal {
public:
    // Starts it now, and throws unless it owns the portal's name within
    // 5 s; or, with late_ms 0 or more, leaves it for the bus to start on a
    // program's first call, taking its name late_ms after.
    explicit StandInPortal(const std::string &setting, int late_ms = -1);
    ~StandInPortal();
    StandInPortal(const StandInPortal &) = delete;
    StandInPortal &operator=(const StandInPortal &) = delete;

    // Rewrites the file and has it signal the change.
    void publish(const std::string &setting);

    // Rewrites the file, and has it signal 10,000 changes of another key
    // before the setting's; true once all are sent.
    bool flood(const std::string &setting);

    // Another stand-in takes the name, serving setting, in place of this
    // one, gone as a crash would.
    void replace(const std::string &setting);

    // Kills it as a crash would; its name leaves the bus.
    void kill();

    const SessionBus &bus() const { return bus_; }

private:
    void start();
    std::string file() const { return bus_.folder() + "/standin"; }

    SessionBus bus_;
    pid_t pid_ = -1;
};
