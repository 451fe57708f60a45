// The settings managers the reduced-motion tests run the program beside:
// xsettingsd, and a planted owner of the selection.

#include "settings.h"

#include <X11/Xlib.h>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "xclient.h"

namespace {

constexpr const char *SELECTION = "_XSETTINGS_S0";
constexpr const char *PROPERTY = "_XSETTINGS_SETTINGS";
constexpr const char *ANIMATIONS = "Gtk/EnableAnimations";

// Runs args quietly in a child that dies with the test, with these extra
// NAME=VALUE settings; its pid.
pid_t start(const std::vector<std::string> &args, const std::vector<std::string> &env)
{
    const pid_t pid = fork();
    if (pid == 0) {
        silence();
        // Set in the child, because a fork does not pass it on, and before become so that it holds
        // for the program started.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (const std::string &e : env)
            putenv(const_cast<char *>(e.c_str()));
        become(args);
    }
    return pid;
}

void stop(pid_t &pid, int sig = SIGTERM)
{
    // A pid of -1 means nothing to stop, so a second call does nothing: the destructor relies on
    // this after kill().
    if (pid > 0) {
        ::kill(pid, sig);
        waitpid(pid, nullptr, 0);
    }
    pid = -1;
}

// The settings property's bytes on display, empty where nobody owns the
// selection or its window has none.
std::vector<unsigned char> settings_bytes(const std::string &display)
{
    Onlooker x(display);
    if (x.dpy == nullptr)
        return {};
    const Window owner = XGetSelectionOwner(x.dpy, XInternAtom(x.dpy, SELECTION, False));
    if (owner == None)
        return {};
    Atom type;
    int format;
    unsigned long count, left;
    unsigned char *data = nullptr;
    std::vector<unsigned char> bytes;
    // Xlib counts the length in units of four bytes, so up to 256 KiB is read. Only with format 8
    // is count a number of bytes.
    if (XGetWindowProperty(x.dpy, owner, XInternAtom(x.dpy, PROPERTY, False), 0, 1 << 16, False, AnyPropertyType,
                           &type, &format, &count, &left, &data) == Success &&
        data != nullptr && format == 8)
        bytes.assign(data, data + count);
    if (data != nullptr)
        XFree(data);
    return bytes;
}

}  // namespace

int published_animations(const std::string &display)
{
    // The name, its padding to four bytes and its change's serial, then the
    // value in the property's byte order.
    const std::vector<unsigned char> bytes = settings_bytes(display);
    const std::string name = ANIMATIONS;
    const auto at = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    // Rounds the name's end up to four bytes and skips the serial. For a first setting the name
    // starts at 16 and is 20 long: (16 + 20 + 3) / 4 * 4 + 4 = 40, so the value is bytes 40 to 43.
    const size_t value = (at - bytes.begin() + name.size() + 3) / 4 * 4 + 4;
    if (at == bytes.end() || value + 4 > bytes.size())
        return -1;
    int v = 0;
    // A first byte of 1 means most significant byte first; otherwise the four are read backwards.
    // The check above has ruled out an empty property.
    for (int i = 0; i < 4; i++)
        v = v << 8 | bytes[value + (bytes[0] == 1 ? i : 3 - i)];
    return v;
}

Xsettingsd::Xsettingsd(const XServer &x, int animations) : display_(x.name())
{
    folder_ = scratch_folder("swarm-xsettingsd");
    write(animations);
    pid_ = start({"xsettingsd", "-c", folder_ + "/xsettingsd.conf"}, {"DISPLAY=" + display_});
    if (!wait_until(5000, [&] { return published_animations(display_) == animations; })) {
        // The destructor does not run when a constructor throws, so the process and folder are
        // cleared here.
        stop(pid_);
        std::filesystem::remove_all(folder_);
        throw std::runtime_error("xsettingsd did not publish the setting on " + display_ + " (is it installed?)");
    }
}

Xsettingsd::~Xsettingsd()
{
    stop(pid_);
    std::filesystem::remove_all(folder_);
}

void Xsettingsd::write(int animations) const
{
    std::ofstream(folder_ + "/xsettingsd.conf") << ANIMATIONS << " " << animations << "\n";
}

bool Xsettingsd::publish(int animations)
{
    write(animations);
    ::kill(pid_, SIGHUP);
    return wait_until(5000, [&] { return published_animations(display_) == animations; });
}

void Xsettingsd::kill()
{
    stop(pid_, SIGKILL);
}

PlantedSettings::PlantedSettings(const std::string &display, const std::vector<unsigned char> &bytes)
    : dpy_(XOpenDisplay(display.c_str()))
{
    if (dpy_ == nullptr)
        throw std::runtime_error("cannot open " + display + " to plant settings");
    const Window w = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), 0, 0, 1, 1, 0, 0, 0);
    const Atom property = XInternAtom(dpy_, PROPERTY, False);
    // The property is in place before the selection is taken, so a client that finds the owner
    // finds its bytes too.
    XChangeProperty(dpy_, w, property, property, 8, PropModeReplace, bytes.data(), static_cast<int>(bytes.size()));
    XSetSelectionOwner(dpy_, XInternAtom(dpy_, SELECTION, False), w, CurrentTime);
    // Waits until the server has handled the requests, so other clients see the settings once the
    // constructor returns.
    XSync(dpy_, False);
}

PlantedSettings::~PlantedSettings()
{
    // Closing the connection destroys the window, and the selection is left without an owner.
    XCloseDisplay(dpy_);
}
