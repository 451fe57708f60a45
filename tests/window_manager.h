#pragma once
// The desktop around the program: a window manager that takes its windows in
// hand, and the ways other clients close, destroy or cut them off.

#include <string>
#include <sys/types.h>
#include <vector>

class XServer;

// A window that a window manager has taken in hand.
struct ManagedWindow {
    std::string title;
    int width, height;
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
    // Stops openbox and removes its home.
    void stop();

    pid_t pid_ = -1;
    std::string home_;
};

// The windows the window manager on display lists as its clients.
std::vector<ManagedWindow> managed_windows(const std::string &display);

// Sends WM_DELETE_WINDOW to every top-level window on display, as a close
// button does.
void request_close(const std::string &display);

// Cuts every client's connection that owns a top-level window on display, as
// xkill and xdotool windowkill do.
void kill_clients(const std::string &display);

// Destroys every window titled title on display from a client of its own, as
// a window manager's force-close does; true if there was one.
bool destroy_windows(const std::string &display, const std::string &title);

// Destroys every shown top-level window on display, as another client can
// destroy the unmanaged window a full-screen program draws in; true if there
// was one.
bool destroy_shown_windows(const std::string &display);
