#pragma once
// The desktop session around the program under test: which desk it runs on
// (a bare server, a window manager's window, Wayland, Xorg's dummy monitor
// as Debian ships it or switching as real drivers do), the ways a session
// ends under it, and the checks every end-to-end test makes.

#include <chrono>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "program.h"
#include "servers.h"
#include "window_manager.h"

constexpr int START_MS = 30000;  // time allowed for the first picture, on a slow machine too
constexpr int END_MS = 1000;     // the longest a clean ending may take
constexpr int HANG_MS = 5000;    // past this an ending is taken as hung

// Where the program runs.
enum class Desk {
    full_screen,  // a bare X server: the library's autodetection takes the screen
    window,       // a window under openbox
    wayland,      // a window on Xwayland under weston
    monitor,      // full screen on Xorg's dummy driver, which only books a mode switch
    real_driver,  // full screen on the dummy driver rebuilt to switch modes as real drivers do
};

// The desk's name, for test names.
const char *desk_name(Desk desk);

// Prints the desk in GoogleTest's messages.
void PrintTo(Desk desk, std::ostream *os);

// The program running on a desk of one kind, and its server.
struct Session {
    std::unique_ptr<XServer> x;  // all but wayland
    std::unique_ptr<WindowManager> openbox;
    std::unique_ptr<Weston> weston;
    std::unique_ptr<Program> swarm;

    // before_start, if given, sees the server before the program starts.
    explicit Session(Desk desk, const std::function<void(const std::string &display)> &before_start = nullptr);

    // The DISPLAY the program runs on.
    std::string display() const;

    // Ends the program, if it still runs, and starts it afresh full screen on
    // the same server: the next run of a case that keeps its server.
    void start_again();

    // Whether the program is up and drawing within ms milliseconds.
    bool shows_picture(int ms) const;
};

// Whether the swarm shows within START_MS; says what became of the program
// where it never did.
testing::AssertionResult appears(const Session &session);

// Moves the mouse to column, row on x and waits up to ms milliseconds for
// the crosshair of the field at the screen's top left to cross there; where
// it crossed last. Just after its start the library reads motions as
// relative and drops a few after it warps the pointer, so a motion missed
// is made again every half second, by way of a neighbouring point so that
// X sees a change; a black crosshair, hidden against the background, is
// given another palette.
std::pair<int, int> move_crosshair(const XServer &x, int column, int row, int ms);

// Whether the program has ended within HANG_MS.
testing::AssertionResult ends(Program &swarm);

// Whether its guard has ended within END_MS.
testing::AssertionResult guard_ends(Program &swarm);

// How a run ends: a name for the test's, and what the session does.
struct WayToEnd {
    const char *name;
    void (*end)(Session &session);
};

// Prints an ending by its name, for the cases' parameters.
void PrintTo(const WayToEnd &ending, std::ostream *os);

// The endings named, in that order, from every way a full-screen run can
// end: Escape, close_button, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGKILL,
// SIGSEGV, window_destroyed, connection_killed, server_SIGTERM,
// server_SIGKILL and logout. Throws on a name it does not know.
std::vector<WayToEnd> endings(std::initializer_list<const char *> names);

// How the program may end a session's ending.
enum class Outcome {
    quits,       // asked to quit: status 0, no error file
    loses_x,     // lost its display or window: status 1 and a message in ferr.txt
    either,      // both at once: whichever came first
    dumps,       // SIGQUIT's own default action, never a crash inside a shutdown
};

// Whether the program ended as outcome says, by exit() (or, for dumps, by
// SIGQUIT) and within END_MS of since.
testing::AssertionResult ended_as(Program &swarm, Outcome outcome, std::chrono::steady_clock::time_point since);

// How many times to run each case that ends the program: SWARM_ENDING_RUNS,
// or else fallback. These are races with the library's threads, so a case
// runs many times, each time at another moment of the frame.
int ending_runs(int fallback);

// A test that needs Xorg of kind K: skipped, saying why, where it cannot run
// (not root, no server or driver).
template <XServer::Kind K, class Base = testing::Test>
class NeedsXorg : public Base {
protected:
    void SetUp() override
    {
        if (const std::string why = xorg_unavailable(K); !why.empty())
            GTEST_SKIP() << why;
    }
};
