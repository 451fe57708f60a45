// Openbox for the windowed runs, and other clients acting on the program's
// windows: closing, destroying, cutting their connections.

#include "window_manager.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "servers.h"
#include "xclient.h"

namespace {

// Whether a window manager on display takes a window in hand within 5 s.
// Openbox announces itself on the root window well before it deals with the
// windows asking to be shown, and a window asked for meanwhile can stay
// hidden for good.
bool manages_windows(const std::string &display)
{
    Display *dpy = XOpenDisplay(display.c_str());
    if (dpy == nullptr)
        return false;
    Window root = DefaultRootWindow(dpy);
    // The probe is never seen by a user: it exists so that its parent can be watched. A
    // reparenting window manager answers the map request by putting the window inside a frame, so
    // a parent other than the root shows that it is handling new windows.
    Window probe = XCreateSimpleWindow(dpy, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(dpy, probe);
    bool framed = false;
    // At most 100 tries with 50 ms between them make the 5 s. The query is a round trip, so it
    // also sends out the map request still waiting in Xlib's buffer.
    for (int tries = 0; tries < 100 && !framed; tries++) {
        // Starting parent at the root makes a query that fills in nothing count as not framed yet.
        Window parent = root, *children = nullptr;
        unsigned count = 0;
        XQueryTree(dpy, probe, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        framed = parent != root;
        if (!framed)
            pause_ms(50);
    }
    XDestroyWindow(dpy, probe);
    XCloseDisplay(dpy);
    return framed;
}

}  // namespace

WindowManager::WindowManager(const XServer &x)
{
    home_ = scratch_folder("swarm-wm");
    pid_ = fork();
    if (pid_ == 0) {
        silence();
        // Ties openbox to the test process, since a crash there would skip the destructor. The
        // setting outlasts the exec.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("DISPLAY", x.name().c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
        // Returns only on failure. _exit then ends the child without running the exit handlers or
        // flushing the stdio buffers copied from the parent, which learns of it when the probe
        // stays unframed.
        execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
        _exit(127);
    }
    if (!manages_windows(x.name())) {
        // A constructor that throws gets no destructor call, so the child and its home are cleaned
        // up here.
        stop();
        throw std::runtime_error("openbox did not take a window in hand on " + x.name() + " (is it installed?)");
    }
}

WindowManager::~WindowManager()
{
    stop();
}

void WindowManager::stop()
{
    // After a failed fork pid_ is -1, and kill(-1) would signal every process the user may signal.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Reaps openbox before its home is removed, so that it cannot write there during the
        // removal.
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

std::vector<ManagedWindow> managed_windows(const std::string &display)
{
    std::vector<ManagedWindow> found;
    Onlooker x(display);
    if (x.dpy == nullptr)
        return found;
    Property clients = read_property(x.dpy, DefaultRootWindow(x.dpy), "_NET_CLIENT_LIST");
    // A property that is missing or of another type gives an empty list.
    for (size_t i = 0; clients.type == XA_WINDOW && i < clients.items.size(); i++) {
        Window w = clients.items[i];
        char *name = nullptr;
        XFetchName(x.dpy, w, &name);
        XWindowAttributes attr = {};
        XGetWindowAttributes(x.dpy, w, &attr);
        found.push_back({name != nullptr ? name : "", attr.width, attr.height});
        if (name != nullptr)
            XFree(name);
    }
    return found;
}

void request_close(const std::string &display)
{
    Onlooker x(display);
    if (x.dpy == nullptr)
        return;
    Atom protocols = XInternAtom(x.dpy, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(x.dpy, "WM_DELETE_WINDOW", False);
    for (Window w : top_windows(x.dpy)) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(delete_window);
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers the event to the client that created the
        // window, which decides for itself whether to close.
        XSendEvent(x.dpy, w, False, NoEventMask, &event);
    }
    XFlush(x.dpy);
}

void kill_clients(const std::string &display)
{
    // A client with two windows is gone by the second: a BadValue.
    Onlooker x(display);
    if (x.dpy == nullptr)
        return;
    for (Window w : top_windows(x.dpy))
        XKillClient(x.dpy, w);
    XSync(x.dpy, False);
}

bool destroy_windows(const std::string &display, const std::string &title)
{
    Onlooker x(display);
    if (x.dpy == nullptr)
        return false;
    std::vector<Window> windows;
    find_titled(x.dpy, DefaultRootWindow(x.dpy), title, windows);
    for (Window w : windows)
        XDestroyWindow(x.dpy, w);
    XSync(x.dpy, False);
    // Tells that a title matched, even if the window went away before the destroy reached it.
    return !windows.empty();
}

bool destroy_shown_windows(const std::string &display)
{
    Onlooker x(display);
    if (x.dpy == nullptr)
        return false;
    bool destroyed = false;
    for (Window w : top_windows(x.dpy)) {
        XWindowAttributes attr;
        // IsViewable needs every ancestor mapped too. attr is read only once the query has filled
        // it.
        if (XGetWindowAttributes(x.dpy, w, &attr) && attr.map_state == IsViewable) {
            XDestroyWindow(x.dpy, w);
            destroyed = true;
        }
    }
    XSync(x.dpy, False);
    return destroyed;
}
