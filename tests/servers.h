#pragma once
// The servers the program runs on in the tests: a private Xvfb; Xorg with the
// dummy video driver, whose screen switches modes as a monitor's does, as
// Debian ships it (it only books a switch) or rebuilt to switch as real
// drivers do; weston's Xwayland, as in a Wayland session; and one client
// holding a server. Their modes and monitors are screens.h's.

#include <string>
#include <sys/types.h>

// A private X server, stopped when the object dies.
class XServer {
public:
    enum class Kind {
        xvfb,     // Xvfb, one 800x600 screen at 24 bits: no mode to switch to
        desktop,  // Xvfb, one 1280x1024 screen at 24 bits: room for an 800x600 window and its frame
        xorg,  // Xorg's dummy driver at 1280x800, with 1024x768 and 800x600 modes; root only
        real_driver,  // the same, with the driver rebuilt to switch modes as real drivers do; root only
    };

    // cookie, where given, is an MIT-MAGIC-COOKIE-1 in hex that the server
    // asks of every client, as display managers start their servers.
    explicit XServer(Kind kind = Kind::xvfb, const std::string &cookie = "");
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // The DISPLAY value that reaches it, ":N".
    const std::string &name() const { return display_; }

    // Runs xdotool with these arguments against this server; true on success.
    bool xdotool(const std::string &args) const;

    // Runs wmctrl, the window manager's remote control, likewise.
    bool wmctrl(const std::string &args) const;

    // Sends sig to the server process.
    void signal(int sig) const;

private:
    // Runs tool with these arguments against this server; true on success.
    bool run(const std::string &tool, const std::string &args) const;

    // Starts the server on display number n; true once it takes clients.
    bool start(Kind kind, int n, const std::string &cookie);

    // Stops the server and gives its display number back.
    void stop();

    pid_t pid_ = -1;
    int claim_ = -1;  // held while the display number is ours
    int number_ = -1;
    std::string display_;
    std::string folder_;  // Xorg's configuration and log
};

// Writes an authority file at path, as xauth does, that gives display the
// MIT-MAGIC-COOKIE-1 cookie (hex); true on success.
bool write_cookie(const std::string &path, const std::string &display, const std::string &cookie);

// Why Xorg's dummy driver cannot run here ("" when it can): it needs root,
// the server and the driver, and for real_driver the rebuilt one.
std::string xorg_unavailable(XServer::Kind kind = XServer::Kind::xorg);

// Weston's headless desktop running X programs through Xwayland, as a Wayland
// session does, from a runtime folder of its own; stopped, and what it leaves
// removed, when the object dies.
class Weston {
public:
    Weston();
    ~Weston();
    Weston(const Weston &) = delete;
    Weston &operator=(const Weston &) = delete;

    // The DISPLAY value that reaches its Xwayland, ":N".
    const std::string &name() const { return display_; }

    // Sends sig to the compositor.
    void signal(int sig) const;

private:
    // Stops the compositor and removes what it leaves.
    void stop();

    pid_t pid_ = -1;
    int number_ = -1;
    std::string runtime_;
    std::string display_;
};

// One client holding the whole X server for itself, as screen lockers and
// some window managers do: every other client waits until the object dies.
class ServerGrab {
public:
    explicit ServerGrab(const std::string &display);
    ~ServerGrab();
    ServerGrab(const ServerGrab &) = delete;
    ServerGrab &operator=(const ServerGrab &) = delete;

private:
    struct _XDisplay *dpy_;
};
