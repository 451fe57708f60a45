#pragma once
// Support for the end-to-end tests: a private Xvfb server, the real program
// running against it in a scratch folder, and screenshots read back as RGB.

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <vector>

// A picture read back from the server: 0xRRGGBB values, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned> pixels;

    unsigned at(int x, int y) const { return pixels.at(y * width + x); }
};

// A window that a window manager has taken in hand.
struct ManagedWindow {
    std::string title;
    int width, height;
};

// What a program's window says of itself to window managers and docks.
struct WindowIdentity {
    std::string res_name, res_class;  // WM_CLASS
    long pid = -1;                    // _NET_WM_PID, or -1
    std::string name;                 // _NET_WM_NAME
    bool name_is_utf8 = false;        // whether that is of type UTF8_STRING
    std::vector<Picture> icons;       // _NET_WM_ICON's images, 0xAARRGGBB
};

// A private X server, 800x600 at 24 bits, stopped when the object dies.
class XServer {
public:
    XServer();
    ~XServer();
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;

    // The DISPLAY value that reaches it, ":N".
    const std::string &name() const { return display_; }

    // Runs xdotool with these arguments against this server; true on success.
    bool xdotool(const std::string &args) const;

    // Runs wmctrl, the window manager's remote control, likewise.
    bool wmctrl(const std::string &args) const;

    // The windows the window manager lists as its clients.
    std::vector<ManagedWindow> managed_windows() const;

    // The whole screen as 0xRRGGBB values, row by row.
    std::vector<unsigned> screenshot() const;

    // Sends WM_DELETE_WINDOW to every top-level window, as a close button does.
    void request_close() const;

    // Cuts every client's connection that owns a top-level window, as
    // xdotool windowkill does.
    void kill_clients() const;

    // Sends sig to the server process.
    void signal(int sig) const;

    // The icon the first top-level window with one asks to be shown with;
    // empty when there is none.
    Picture window_icon() const;

    // What the program's windows say of themselves: those titled title, and
    // any shown window that covers the whole screen outside the window
    // manager's hands, as a full-screen one does.
    std::vector<WindowIdentity> identities(const std::string &title) const;

private:
    // Runs tool with these arguments against this server; true on success.
    bool run(const std::string &tool, const std::string &args) const;

    // Stops the server and gives its display number back.
    void stop();

    pid_t pid_ = -1;
    int claim_ = -1;  // held while the display number is ours
    int number_ = -1;
    std::string display_;
};

// Openbox managing a server's windows, as on a desktop, from a scratch home
// of its own; stopped, and its home removed, when the object dies.
class WindowManager {
public:
    explicit WindowManager(const XServer &x);
    ~WindowManager();
    WindowManager(const WindowManager &) = delete;
    WindowManager &operator=(const WindowManager &) = delete;

private:
    pid_t pid_ = -1;
    std::string home_;
};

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

// The real program, started in a fresh folder of its own.
class Program {
public:
    // Starts it with these arguments and DISPLAY (none when display is empty),
    // plus any extra NAME=VALUE settings, once prepare has seen its folder.
    Program(const std::string &display, const std::vector<std::string> &args = {},
            const std::vector<std::string> &env = {},
            const std::function<void(const std::string &folder)> &prepare = nullptr);
    // Kills it if it still runs, and removes its folder.
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // The folder it runs in.
    const std::string &folder() const { return folder_; }

    // Its process id.
    pid_t pid() const { return pid_; }

    // Waits up to ms milliseconds for it to end; true if it did.
    bool wait_exit(int ms);

    // Whether it ended by exit() rather than a signal, and its status.
    bool exited() const;
    int exit_status() const;

    // The signal that ended it, or 0.
    int end_signal() const;

    // Sends sig to it.
    void signal(int sig) const;

    // Whether it is still running.
    bool running();

    // CPU time used so far, in clock ticks.
    long cpu_ticks() const;

    // Resident memory now, in kibibytes.
    long rss_kib() const;

    // Reads ferr.txt from its folder into text; false when there is none.
    bool error_file(std::string &text) const;

    // What it has written to stderr so far.
    std::string error_output() const;

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string folder_;
};

// What became of a program that shows nothing: still running, or how it
// ended and what its ferr.txt and stderr say.
std::string fate(Program &program);

// Success when the program ends by exit() within ms milliseconds; otherwise
// says how it did not.
testing::AssertionResult ends_by_exit(Program &program, int ms);

// Success when the program ends by exit() with this status within ms
// milliseconds; otherwise says how it did not.
testing::AssertionResult ends_with_status(Program &program, int status, int ms);

// Waits until the screen shows at least a few hundred lit pixels: the program
// is up and drawing. True if it happened within ms milliseconds.
bool wait_for_picture(const XServer &x, int ms);

// Waits until a window titled title on display shows at least a few hundred
// lit pixels. True if it happened within ms milliseconds.
bool wait_for_window_picture(const std::string &display, const std::string &title, int ms);

// Destroys every window titled title on display from a client of its own, as
// a window manager's force-close does; true if there was one.
bool destroy_windows(const std::string &display, const std::string &title);

// Sleeps for ms milliseconds.
void pause_ms(int ms);
