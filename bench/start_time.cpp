// The swarm's start-up against two library programs' (bare_start.cpp): from
// exec to the first lit pixel in the screen's top-left 800x600, where full
// screen puts the field, the three started in turns on one server. The
// target is the swarm against the one doing the same library work, at most
// 1.05; against the bare one it shows what the swarm's work costs. On a private Xvfb, and
// where root may run Xorg, on the dummy driver rebuilt to switch as real
// drivers do, with two monitors. Then the swarm alone on Xvfb beside the
// desktop's Settings portal: no session bus, a portal that answers at once,
// one that answers three seconds late and one that never answers, in turns;
// the target is each at most 1.05 of no bus, since nothing on the way to
// the first frame waits for the bus. Run by scripts/bench.sh.

#include "desktop_bus.h"
#include "xsession.h"  // before Xlib's macros, which GoogleTest's names would meet

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#if !defined(SWARM_PROGRAM) || !defined(BARE_PROGRAM)
#error "SWARM_PROGRAM and BARE_PROGRAM must name the two programs"
#endif

namespace {

constexpr int ROUNDS = 51;       // starts of each program per server
constexpr int START_MS = 10000;  // longest wait for a first picture
constexpr int W = 800, H = 600;  // the field, pixels

using Clock = std::chrono::steady_clock;

// Whether the part x, y, width by height of the screen's top-left W x H on
// dpy shows any lit pixel. Every server here sends 32-bit pixels, read
// straight from the image's data.
bool lit(Display *dpy, int x, int y, int width, int height)
{
    width = std::min(width, W - x);
    height = std::min(height, H - y);
    if (width <= 0 || height <= 0)
        return false;
    XImage *image = XGetImage(dpy, DefaultRootWindow(dpy), x, y, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return false;
    bool any = false;
    for (int row = 0; row < height && !any; row++) {
        const auto *pixels = reinterpret_cast<const uint32_t *>(image->data + size_t(row) * image->bytes_per_line);
        for (int column = 0; column < width && !any; column++)
            any = (pixels[column] & 0xFFFFFF) != 0;
    }
    XDestroyImage(image);
    return any;
}

// Waits up to ms milliseconds for a lit pixel in the screen's top-left W x H
// on dpy; true when one came. The server says where anything is drawn
// (XDamage), and only that part is read: a poll of the whole field would
// keep the server busy and slow most the program that asks it most.
bool wait_lit(Display *dpy, int damage_event, Clock::time_point deadline)
{
    while (Clock::now() < deadline) {
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type != damage_event + XDamageNotify)
                continue;
            const XRectangle &a = reinterpret_cast<XDamageNotifyEvent *>(&event)->area;
            if (lit(dpy, a.x, a.y, a.width, a.height))
                return true;
        }
        pollfd connection = {ConnectionNumber(dpy), POLLIN, 0};
        poll(&connection, 1, 5);
    }
    return false;
}

// Lays the monitors out again as layout, a string of the test library's
// layout(), with xrandr: the bare program's library switches back to the
// server's first mode on every monitor, mirrored, and the next start must
// find the layout as it began.
void lay_out(const std::string &display, const std::string &layout)
{
    std::string command = "DISPLAY=" + display + " xrandr";
    std::istringstream monitors(layout.substr(0, layout.find(';')));
    std::string entry;
    while (std::getline(monitors, entry, ',')) {
        std::istringstream words(entry);
        std::string output, geometry;
        words >> output >> geometry;
        const size_t plus = geometry.find('+');
        const std::string mode = geometry.substr(0, plus), place = geometry.substr(plus + 1);
        command += " --output " + output + " --mode " + mode + " --pos " + place.substr(0, place.find('+')) + "x" +
                   place.substr(place.find('+') + 1);
    }
    std::system((command + " >/dev/null 2>&1").c_str());
}

// Milliseconds from exec of program to its first lit pixel on display, or a
// negative number where none came. The program is ended after, and the
// monitors' layout awaited as it began.
double start(const std::string &display, Display *dpy, int damage_event, const std::vector<std::string> &program,
             const std::string &before, const std::vector<std::string> &env = {})
{
    const Damage damage = XDamageCreate(dpy, DefaultRootWindow(dpy), XDamageReportRawRectangles);
    XSync(dpy, False);
    const auto since = Clock::now();
    auto run = std::make_unique<Program>(display, std::vector<std::string>{}, env, nullptr, program);
    double ms = -1;
    if (wait_lit(dpy, damage_event, since + std::chrono::milliseconds(START_MS)))
        ms = std::chrono::duration<double, std::milli>(Clock::now() - since).count();
    XDamageDestroy(dpy, damage);
    XSync(dpy, True);
    run->signal(SIGTERM);
    run->wait_exit(5000);
    run->wait_guard(5000);
    // The guard, where there is one, has put the layout back by now.
    if (layout(display) != before)
        lay_out(display, before);
    pause_ms(50);
    return ms;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Whether dpy's server has XDamage, whose first event number goes in
// damage_event.
bool has_damage(Display *dpy, int &damage_event)
{
    int damage_error;
    return dpy != nullptr && XDamageQueryExtension(dpy, &damage_event, &damage_error);
}

// The programs measured, each its command line.
const std::vector<std::string> PROGRAMS[] = {{SWARM_PROGRAM}, {BARE_PROGRAM, "work"}, {BARE_PROGRAM}};
constexpr int SWARM = 0, LIBRARY_WORK = 1, BARE = 2;

// A run to time: its command line, and settings of its own.
struct Run {
    std::vector<std::string> command;
    std::vector<std::string> env;
};

// Starts each of runs rounds times on server x, in turns: each round starts
// another one first, so that none always finds the server fresh. The rounds
// where every run showed a picture, each its times in runs' order; empty
// where the server cannot be watched.
std::vector<std::vector<double>> starts_in_turns(const char *what, const XServer &x, const std::vector<Run> &runs,
                                                 int rounds)
{
    std::vector<std::vector<double>> found;
    Display *dpy = XOpenDisplay(x.name().c_str());
    int damage_event;
    if (!has_damage(dpy, damage_event)) {
        printf("%s: no display or no XDamage\n", what);
        if (dpy != nullptr)
            XCloseDisplay(dpy);
        return found;
    }
    const std::string before = layout(x.name());
    const size_t count = runs.size();
    for (int round = 0; round < rounds; round++) {
        std::vector<double> ms(count);
        for (size_t turn = 0; turn < count; turn++) {
            const size_t which = (round + turn) % count;
            ms[which] = start(x.name(), dpy, damage_event, runs[which].command, before, runs[which].env);
        }
        if (*std::min_element(ms.begin(), ms.end()) < 0) {
            printf("%s: round %d: no picture from one of the runs\n", what, round + 1);
            continue;
        }
        found.push_back(ms);
    }
    XCloseDisplay(dpy);
    return found;
}

// The median of run which's times, and of its ratios to run of's.
std::pair<double, double> medians(const std::vector<std::vector<double>> &rounds, size_t which, size_t of)
{
    std::vector<double> times, ratios;
    for (const std::vector<double> &ms : rounds) {
        times.push_back(ms[which]);
        ratios.push_back(ms[which] / ms[of]);
    }
    return {median(times), median(ratios)};
}

// Starts the programs ROUNDS times each, in turns, on server x, and prints
// their medians and the swarm's ratios to each of the others.
void measure(const char *what, const XServer &x)
{
    const auto rounds = starts_in_turns(what, x, {{PROGRAMS[SWARM], {}}, {PROGRAMS[LIBRARY_WORK], {}},
                                                  {PROGRAMS[BARE], {}}}, ROUNDS);
    printf("| %s | %.1f | %.1f | %.1f | %.2f | %.2f |\n", what, medians(rounds, SWARM, SWARM).first,
           medians(rounds, LIBRARY_WORK, SWARM).first, medians(rounds, BARE, SWARM).first,
           medians(rounds, SWARM, LIBRARY_WORK).second, medians(rounds, SWARM, BARE).second);
    fflush(stdout);
}

// The swarm started ROUNDS_BESIDE_PORTAL times beside each kind of portal,
// in turns, on a fresh Xvfb; prints each median and its ratio to no bus's.
void measure_beside_portals()
{
    constexpr int ROUNDS_BESIDE_PORTAL = 21;
    const char *what[] = {"no session bus", "a portal that answers at once", "a portal 3 s late",
                          "a portal that never answers"};
    StandInPortal at_once("u 0 0"), late("u 0 3000"), never("u 0 -1");
    const std::vector<Run> runs = {{PROGRAMS[SWARM], {}},
                                   {PROGRAMS[SWARM], {at_once.bus().setting()}},
                                   {PROGRAMS[SWARM], {late.bus().setting()}},
                                   {PROGRAMS[SWARM], {never.bus().setting()}}};
    XServer x(XServer::Kind::xvfb);
    const auto rounds = starts_in_turns("beside the portal", x, runs, ROUNDS_BESIDE_PORTAL);
    printf("\nThe swarm beside the Settings portal on Xvfb, median of %d starts each, in turns:\n\n",
           ROUNDS_BESIDE_PORTAL);
    printf("| session bus | swarm (ms) | against no bus (target 1.05) |\n|---|---|---|\n");
    for (size_t which = 0; which < runs.size(); which++) {
        const auto [ms, ratio] = medians(rounds, which, 0);
        printf("| %s | %.1f | %.2f |\n", what[which], ms, ratio);
    }
    fflush(stdout);
}

// The row of the real-driver server with two monitors, where root may run
// Xorg; false where the second monitor could not be plugged in.
bool measure_on_the_real_driver()
{
    if (const std::string why = xorg_unavailable(XServer::Kind::real_driver); !why.empty()) {
        printf("\nThe real-driver server is left out: %s\n", why.c_str());
        return true;
    }
    XServer x(XServer::Kind::real_driver);
    if (!plug_monitor(x.name(), "DUMMY1", "1024x768")) {
        printf("\nNo second monitor could be plugged in\n");
        return false;
    }
    measure("real driver, two monitors", x);
    return true;
}

}  // namespace

int main()
{
    printf("Start-up, exec to the first lit pixel, median of %d starts each, in turns:\n\n", ROUNDS);
    printf("| server | swarm (ms) | library work (ms) | bare library (ms) | swarm / library work (target 1.05) "
           "| swarm / bare |\n");
    printf("|---|---|---|---|---|---|\n");
    {
        XServer x(XServer::Kind::xvfb);
        measure("Xvfb", x);
    }
    const bool two_monitors = measure_on_the_real_driver();
    measure_beside_portals();
    return two_monitors ? 0 : 1;
}
