// The desktop session around the program under test, the ways it ends, and
// the checks every end-to-end test makes.

#include "session.h"

#include <algorithm>
#include <csignal>
#include <fstream>
#include <stdexcept>

#include "pictures.h"
#include "xclient.h"

namespace {

// Settings that put the program in a normal window, as a user's ~/.allegrorc
// does: HOME is the program's own folder, where prepare_window writes it.
const std::vector<std::string> IN_A_WINDOW = {"HOME=."};

// Truncates any .allegrorc already in the folder. The stream is a temporary, so the file is
// written out and closed before this returns.
void prepare_window(const std::string &folder)
{
    std::ofstream(folder + "/.allegrorc") << "[graphics]\ngfx_card = XWIN\n";
}

}  // namespace

const char *desk_name(Desk desk)
{
    // Indexed by the enumerator's value, so the names must keep Desk's order: Desk::monitor is 3
    // and gives "monitor". A desk added without its name here would read past the array.
    const char *names[] = {"full_screen", "window", "wayland", "monitor", "real_driver"};
    return names[static_cast<int>(desk)];
}

void PrintTo(Desk desk, std::ostream *os)
{
    *os << desk_name(desk);
}

void PrintTo(const WayToEnd &ending, std::ostream *os)
{
    *os << ending.name;
}

// The order matters: server, window manager, before_start, then the program. Members die in
// reverse order of declaration, so the program is gone before the server it draws on.
Session::Session(Desk desk, const std::function<void(const std::string &display)> &before_start)
{
    // Exactly one of x and weston is set, which display() relies on. Desk::window shares the plain
    // Xvfb with Desk::full_screen.
    if (desk == Desk::wayland)
        weston = std::make_unique<Weston>();
    else
        x = std::make_unique<XServer>(desk == Desk::monitor       ? XServer::Kind::xorg
                                      : desk == Desk::real_driver ? XServer::Kind::real_driver
                                                                  : XServer::Kind::xvfb);
    if (desk == Desk::window)
        openbox = std::make_unique<WindowManager>(*x);
    if (before_start)
        before_start(display());
    if (desk == Desk::full_screen || desk == Desk::monitor || desk == Desk::real_driver)
        swarm = std::make_unique<Program>(display());
    else
        swarm = std::make_unique<Program>(display(), std::vector<std::string>{}, IN_A_WINDOW, prepare_window);
}

std::string Session::display() const
{
    return x ? x->name() : weston->name();
}

void Session::start_again()
{
    // Emptied first, because make_unique alone would start the new program while the old one still
    // held the server. Neither before_start nor the window settings are applied again.
    swarm.reset();
    swarm = std::make_unique<Program>(display());
}

bool Session::shows_picture(int ms) const
{
    // A window is read itself: a frame's title bar lights the screen before
    // the program draws, and Xwayland's root shows nothing of the windows on
    // it.
    return openbox || weston ? wait_for_window_picture(display(), "swarm", ms) : wait_for_picture(display(), ms);
}

testing::AssertionResult appears(const Session &session)
{
    if (session.shows_picture(START_MS))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the swarm never appeared: " << fate(*session.swarm);
}

// Waits for HANG_MS, not END_MS, so a slow ending still passes here; ended_as is what times it.
testing::AssertionResult ends(Program &swarm)
{
    if (swarm.wait_exit(HANG_MS))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "still running after " << HANG_MS << " ms";
}

testing::AssertionResult guard_ends(Program &swarm)
{
    if (swarm.wait_guard(END_MS))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the guard still runs " << END_MS << " ms after the end";
}

// Escape, server_SIGTERM, server_SIGKILL and logout go through s.x, which is null on
// Desk::wayland. The lambdas capture nothing, so that they convert to WayToEnd's plain function
// pointer.
std::vector<WayToEnd> endings(std::initializer_list<const char *> names)
{
    // Made on first use, after every test file's own start-up.
    static const std::vector<WayToEnd> every = {
        {"Escape", [](Session &s) { s.x->xdotool("key Escape"); }},
        {"close_button", [](Session &s) { request_close(s.display()); }},
        {"SIGTERM", [](Session &s) { s.swarm->signal(SIGTERM); }},
        {"SIGINT", [](Session &s) { s.swarm->signal(SIGINT); }},
        {"SIGHUP", [](Session &s) { s.swarm->signal(SIGHUP); }},
        {"SIGQUIT", [](Session &s) { s.swarm->signal(SIGQUIT); }},
        {"SIGKILL", [](Session &s) { s.swarm->signal(SIGKILL); }},
        {"SIGSEGV", [](Session &s) { s.swarm->signal(SIGSEGV); }},
        {"window_destroyed", [](Session &s) { destroy_shown_windows(s.display()); }},
        {"connection_killed", [](Session &s) { kill_clients(s.display()); }},
        {"server_SIGTERM", [](Session &s) { s.x->signal(SIGTERM); }},
        {"server_SIGKILL", [](Session &s) { s.x->signal(SIGKILL); }},
        // A logout: the session's SIGTERM to everything, the server among them.
        {"logout",
         [](Session &s) {
             // Nothing waits between the two signals, so the program's quit races with the loss of
             // its display; Outcome::either accepts both results.
             s.swarm->signal(SIGTERM);
             s.x->signal(SIGTERM);
         }},
    };

    std::vector<WayToEnd> chosen;
    for (const char *name : names) {
        // Compared as std::string, since == on two char pointers would compare addresses.
        auto found = std::find_if(every.begin(), every.end(),
                                  [&](const WayToEnd &e) { return std::string(e.name) == name; });
        if (found == every.end())
            throw std::invalid_argument(std::string("no ending named ") + name);
        chosen.push_back(*found);
    }
    return chosen;
}

testing::AssertionResult ended_as(Program &swarm, Outcome outcome, std::chrono::steady_clock::time_point since)
{
    // A dump ends by a signal, so it is only waited for here and its signal checked below; the
    // other outcomes must end by exit().
    if (outcome == Outcome::dumps) {
        if (testing::AssertionResult ended = ends(swarm); !ended)
            return ended;
    } else if (testing::AssertionResult ended = ends_by_exit(swarm, HANG_MS); !ended) {
        return ended;
    }
    // An ending of 1500 ms gets through the 5000 ms wait and fails here with its time; one of 6000
    // ms has already failed as hung.
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since);
    if (took.count() > END_MS)
        return testing::AssertionFailure() << "took " << took.count() << " ms to end";
    if (outcome == Outcome::dumps) {
        if (swarm.end_signal() != SIGQUIT)
            return testing::AssertionFailure() << "ended by status " << swarm.exit_status() << " or signal "
                                               << swarm.end_signal() << ", not by SIGQUIT";
        return testing::AssertionSuccess();
    }
    int status = swarm.exit_status();
    std::string text;
    bool file = swarm.error_file(text);
    // For either, the status picks the rule: 1 is held to the lost display's checks, 0 to the
    // clean quit's, and 3, say, counts as not lost and fails against 0.
    bool lost = outcome == Outcome::loses_x || (outcome == Outcome::either && status == 1);
    if (status != (lost ? 1 : 0))
        return testing::AssertionFailure() << "ended with status " << status;
    if (lost && text.empty())
        return testing::AssertionFailure() << "lost its display with no word in ferr.txt";
    if (!lost && file)
        return testing::AssertionFailure() << "quit with status 0 but wrote ferr.txt: " << text;
    return testing::AssertionSuccess();
}

std::pair<int, int> move_crosshair(const XServer &x, int column, int row, int ms)
{
    constexpr int LOOK_MS = 50, AGAIN_MS = 500;  // how often the crosshair is looked for, and the move made again
    constexpr int FIELD_W = 800, FIELD_H = 600;  // the field, pixels
    const std::pair<int, int> wanted{column, row};
    const std::string to = std::to_string(column) + " " + std::to_string(row);
    // The neighbour is one column to the left, or column 1 when the target is column 0, so it
    // stays on the field.
    const std::string beside = std::to_string(column == 0 ? 1 : column - 1) + " " + std::to_string(row);
    std::pair<int, int> seen{-1, -1};
    x.xdotool("mousemove " + to);
    // Only the pauses are counted, so the real wait runs longer than ms by the time the screen
    // reads and xdotool take.
    for (int waited = 0; waited < ms; waited += LOOK_MS) {
        pause_ms(LOOK_MS);
        const Picture field = screen_corner(x.name(), FIELD_W, FIELD_H);
        seen = crossing(field);
        if (seen == wanted)
            break;
        // Works because AGAIN_MS is a multiple of LOOK_MS: with waited at 450 the sum is 500, so
        // every tenth look repeats the move.
        if ((waited + LOOK_MS) % AGAIN_MS != 0)
            continue;
        if (crosshair_colour(field) == 0)
            x.xdotool("key Return");
        x.xdotool("mousemove " + beside + " mousemove " + to);
    }
    // After a timeout this is the last look's crossing, or -1, -1 if ms allowed no look, so the
    // caller must compare it with the point asked for.
    return seen;
}

int ending_runs(int fallback)
{
    return runs_from_env("SWARM_ENDING_RUNS", fallback);
}
