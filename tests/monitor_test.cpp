// Full screen and the monitors, on Xorg's dummy driver: the monitor at the
// screen's corner takes 800x600 for the run and gets its mode back however
// the program ends; every other monitor, and what the user changes during
// the run, stays as it was; the guard that sees to it stays out of the
// program's way. Root only: elsewhere these are skipped, saying why.

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <tuple>

#include "session.h"
#include "xsession.h"

namespace {

// Whether the program, shown, has the monitor at the origin at 800x600 and
// a guard beside it.
testing::AssertionResult switched_with_a_guard(Session &session)
{
    const std::string during = wait_for_origin_switch(session.display(), END_MS);
    if (!origin_switched(during))
        return testing::AssertionFailure() << "the monitor while it runs: " << during;
    if (session.swarm->guard() <= 0)
        return testing::AssertionFailure() << "no process named swarm-guard beside the program";
    return testing::AssertionSuccess();
}

// Ends run number run of the program as ending does, at another moment of
// the frame each run, and waits for the program to go.
testing::AssertionResult run_and_end(Session &session, const WayToEnd &ending, int run)
{
    pause_ms(run * 7 % 41);
    ending.end(session);
    return ends(*session.swarm);
}

using Monitor = NeedsXorg<XServer::Kind::xorg>;

// The program full screen on the dummy monitor, started at mode width by
// height.
Session on_monitor(int width = 1280, int height = 800)
{
    return Session(Desk::monitor, [=](const std::string &display) {
        if (width != 1280 || height != 800)
            switch_mode(display, width, height);
    });
}

// ---- One monitor on a driver that only books the switch ----

// On Debian's dummy driver, which only books a VidMode switch, the monitor
// still switches to 800x600 for the run, through RandR. However the program
// ends, the monitor is back within END_MS and VidMode's mode is what it was,
// or what the user picked during the run; the mode keys are free after.
struct StartCase {
    const char *name;
    int width, height;            // the mode before the program
    int pick_width, pick_height;  // the mode the user picks during the run, 0 for none
    const char *ending;           // how the run ends, from ENDINGS
    int runs;                     // how many runs unless SWARM_ENDING_RUNS says otherwise
    bool keys_checked;            // whether the mode keys are tried after each end
};

void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

constexpr int RUNS = 30;      // runs of each ending: a fault seen once in 10 runs slips through 4% of the time
constexpr int PICK_RUNS = 3;  // runs of each start that also tries the keys, or picks a mode

const StartCase START_CASES[] = {
    {"Escape", 1280, 800, 0, 0, "Escape", RUNS, false},
    {"SIGTERM", 1280, 800, 0, 0, "SIGTERM", RUNS, false},
    {"SIGQUIT", 1280, 800, 0, 0, "SIGQUIT", RUNS, false},
    {"SIGKILL", 1280, 800, 0, 0, "SIGKILL", RUNS, false},
    {"SIGSEGV", 1280, 800, 0, 0, "SIGSEGV", RUNS, false},
    {"window_destroyed", 1280, 800, 0, 0, "window_destroyed", RUNS, false},
    {"connection_killed", 1280, 800, 0, 0, "connection_killed", RUNS, false},
    {"SIGKILL_from_1024x768", 1024, 768, 0, 0, "SIGKILL", RUNS, false},
    {"Escape_from_1024x768", 1024, 768, 0, 0, "Escape", RUNS, false},
    {"from_800x600_Escape", 800, 600, 0, 0, "Escape", PICK_RUNS, true},
    {"from_800x600_SIGKILL", 800, 600, 0, 0, "SIGKILL", PICK_RUNS, true},
    {"pick_1024x768_Escape", 1280, 800, 1024, 768, "Escape", PICK_RUNS, false},
    {"pick_1024x768_SIGTERM", 1280, 800, 1024, 768, "SIGTERM", PICK_RUNS, false},
    {"pick_first_mode_Escape", 1024, 768, 1280, 800, "Escape", PICK_RUNS, false},
    {"pick_first_mode_SIGTERM", 1024, 768, 1280, 800, "SIGTERM", PICK_RUNS, false},
};

class ModeRestored : public NeedsXorg<XServer::Kind::xorg, testing::TestWithParam<StartCase>> {};

// One server for all the runs of a case: each starts from the mode it began at.
TEST_P(ModeRestored, AfterEveryEnding)
{
    const StartCase &c = GetParam();
    const bool picks = c.pick_width > 0;
    const std::string want = std::to_string(picks ? c.pick_width : c.width) + "x" +
                             std::to_string(picks ? c.pick_height : c.height);
    const std::string start = std::to_string(c.width) + "x" + std::to_string(c.height);
    const WayToEnd ending = endings({c.ending})[0];
    Session session = on_monitor(c.width, c.height);
    const std::string layout_before = layout(session.display());
    const int runs = ending_runs(c.runs);
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run + 1) + " of " + std::to_string(runs));
        if (run > 0) {
            if (screen_mode(session.display()) != start)
                switch_mode(session.display(), c.width, c.height);
            session.start_again();
        }
        ASSERT_TRUE(appears(session));
        ASSERT_TRUE(switched_with_a_guard(session));
        if (picks) {
            // As xvidtune -unlock, then -prev or -next, does it.
            unlock_modes(session.display());
            ASSERT_TRUE(switch_mode(session.display(), c.pick_width, c.pick_height)) << "the user's pick";
        }
        ASSERT_TRUE(run_and_end(session, ending, run));
        ASSERT_EQ(wait_for_layout(session.display(), layout_before, END_MS), layout_before)
            << "the monitor " << END_MS << " ms after the end, " << fate(*session.swarm);
        ASSERT_EQ(wait_for_mode(session.display(), want, END_MS), want)
            << "VidMode's mode " << END_MS << " ms after the end";
        ASSERT_TRUE(guard_ends(*session.swarm));
        pause_ms(50);
        ASSERT_EQ(screen_mode(session.display()), want) << "VidMode's mode a moment later";
        if (c.keys_checked) {
            EXPECT_TRUE(step_mode(session.display())) << "the mode keys are free after the end";
            switch_mode(session.display(), c.width, c.height);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Monitor, ModeRestored, testing::ValuesIn(START_CASES),
                         [](const testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

// A guard killed before the switch cannot put the mode back: the library's
// own switch serves, both ways, and Escape still gives the mode back.
TEST_F(Monitor, WithTheGuardGoneBeforeTheSwitchTheLibrarySwitchesBack)
{
    // The server held, the program waits to be let in, its guard forked.
    std::unique_ptr<ServerGrab> grab;
    Session session(Desk::monitor, [&](const std::string &display) { grab = std::make_unique<ServerGrab>(display); });
    pause_ms(500);
    const pid_t guard = session.swarm->guard();
    ASSERT_GT(guard, 0) << "no guard beside the program";
    ASSERT_EQ(kill(guard, SIGKILL), 0);
    pause_ms(200);
    grab.reset();
    ASSERT_TRUE(appears(session));
    ASSERT_EQ(wait_for_mode(session.display(), "800x600", END_MS), "800x600") << "VidMode's mode during the run";
    session.x->xdotool("key Escape");
    ASSERT_TRUE(ends(*session.swarm));
    EXPECT_EQ(wait_for_mode(session.display(), "1280x800", END_MS), "1280x800")
        << "VidMode's mode " << END_MS << " ms after Escape, with no guard";
}

TEST_F(Monitor, AModeTheUserChoseDuringTheRunIsLeftAlone)
{
    Session session = on_monitor();
    ASSERT_TRUE(appears(session));
    ASSERT_TRUE(switch_mode(session.display(), 1024, 768));
    session.swarm->signal(SIGKILL);
    ASSERT_TRUE(ends(*session.swarm));
    ASSERT_TRUE(guard_ends(*session.swarm));
    EXPECT_EQ(screen_mode(session.display()), "1024x768") << "the user's mode after the guard is done";
}

TEST_F(Monitor, AfterAKillTheUsersOwnModeKeysWorkAgain)
{
    Session session = on_monitor();
    ASSERT_TRUE(appears(session));
    session.swarm->signal(SIGKILL);
    ASSERT_TRUE(ends(*session.swarm));
    ASSERT_TRUE(guard_ends(*session.swarm));
    ASSERT_EQ(screen_mode(session.display()), "1280x800");
    EXPECT_TRUE(step_mode(session.display())) << "xvidtune -next, or Ctrl+Alt+Keypad-plus, changes the mode";
}

// The guard waits, for the whole run, outside the program's terminal,
// session, files and exit status.
TEST_F(Monitor, GuardStaysOutOfTheProgramsWay)
{
    Session session = on_monitor();
    ASSERT_TRUE(appears(session));
    const pid_t guard = session.swarm->guard();
    ASSERT_GT(guard, 0) << "no process named swarm-guard beside the program";
    const std::vector<std::string> stat = stat_fields(guard);
    ASSERT_GT(stat.size(), 4u);
    // Fields 5 to 7: process group, session, controlling terminal.
    EXPECT_EQ(std::stoi(stat[2]), guard) << "it leads a process group of its own, which Ctrl+C does not reach";
    EXPECT_EQ(std::stoi(stat[3]), guard) << "it leads a session of its own";
    EXPECT_EQ(std::stoi(stat[4]), 0) << "it has no controlling terminal";
    const std::string proc = "/proc/" + std::to_string(guard);
    EXPECT_EQ(std::filesystem::read_symlink(proc + "/cwd"), "/") << "it keeps no folder busy";
    std::set<std::string> files;
    for (const auto &fd : std::filesystem::directory_iterator(proc + "/fd")) {
        const std::string target = std::filesystem::read_symlink(fd.path());
        files.insert(target.rfind("pipe:", 0) == 0 ? "a pipe" : target);
    }
    EXPECT_EQ(files, (std::set<std::string>{"/dev/null", "a pipe"})) << "it holds none of the program's files";
    // What a terminal's Ctrl+C and Ctrl+\ send, should they reach it.
    kill(guard, SIGINT);
    kill(guard, SIGQUIT);
    pause_ms(100);
    const std::vector<std::string> after = stat_fields(guard);
    EXPECT_TRUE(!after.empty() && after[0] != "Z") << "the guard outlives SIGINT and SIGQUIT";
    ASSERT_TRUE(session.x->xdotool("key Escape"));
    EXPECT_TRUE(ends_with_status(*session.swarm, 0, END_MS)) << "Escape's status, whatever the guard does";
    EXPECT_TRUE(guard_ends(*session.swarm));
}

// ---- Several monitors, on the driver that switches as real ones do ----

// On a real machine a VidMode switch is carried out on every monitor at 0,0,
// mirrored, and RandR's clients see it; the server here switches the same
// way. Only the monitor at the screen's corner may take 800x600: every other
// keeps its mode and place for the whole run. However the program ends, the
// whole layout is back within END_MS: every monitor's mode and place, the
// screen's size and the primary monitor, and VidMode's mode with them.

enum class Monitors {
    two,            // DUMMY0 at 1280x800, DUMMY1 at 1024x768 right of it
    one,            // DUMMY0 alone, at 1280x800
    primary_right,  // the same as two, with DUMMY1 the primary monitor
    panel,          // DUMMY0 at 1280x800, and right of it a laptop's panel at 1366x768 with no 800x600
    small_beside,   // DUMMY0 at 1280x800, and right of it DUMMY1 at 800x600, its only mode, which VidMode follows
    panel_first,    // as panel, but the panel (DUMMY2, its modes from the server's settings) lit alone first:
                    // VidMode follows it, and its list has no 800x600
    added_first,    // the same with the panel on DUMMY1, its modes added through RandR
};

const char *monitors_name(Monitors m)
{
    const char *names[] = {"two", "one", "primary_right", "panel", "small_beside", "panel_first", "added_first"};
    return names[static_cast<int>(m)];
}

void PrintTo(Monitors m, std::ostream *os)
{
    *os << monitors_name(m);
}

constexpr int LAYOUT_RUNS = 10;  // runs of each layout case unless SWARM_ENDING_RUNS says otherwise
constexpr int LAYOUT_LOOKS = 3;  // looks at the layout during each run
constexpr int LOOK_GAP_MS = 40;  // between two looks

// A layout string without the monitor at the origin, listed first: every
// other monitor's mode and place, the screen's size and the primary.
std::string others(const std::string &layout)
{
    const size_t first = layout.find_first_of(",;");
    return first == std::string::npos ? layout : layout.substr(first);
}

// Plugs in the monitors of a case on display, as a desktop lays them out.
void plug(const std::string &display, Monitors monitors)
{
    if (monitors == Monitors::two || monitors == Monitors::primary_right) {
        ASSERT_TRUE(plug_monitor(display, "DUMMY1", "1024x768")) << "a second monitor on DUMMY1";
    } else if (monitors == Monitors::small_beside) {
        // VidMode, following the monitor whose largest mode is smallest,
        // already shows 800x600: the library switches nothing itself.
        ASSERT_TRUE(plug_monitor(display, "DUMMY1", "800x600")) << "a small monitor on DUMMY1";
    } else if (monitors == Monitors::panel) {
        // The panel's own mode, which its EDID would give on a real machine.
        ASSERT_TRUE(xrandr(display, "--newmode 1366x768 85.50 1366 1436 1579 1792 768 771 774 798 +hsync +vsync"));
        ASSERT_TRUE(plug_monitor(display, "DUMMY2", "1366x768")) << "a laptop's panel on DUMMY2";
    } else if (monitors == Monitors::panel_first || monitors == Monitors::added_first) {
        // As a laptop that woke with its panel alone, then had a monitor
        // plugged in at the corner: VidMode keeps following the panel. On
        // DUMMY2 the server's settings give the panel more modes.
        const std::string panel = monitors == Monitors::panel_first ? "DUMMY2" : "DUMMY1";
        ASSERT_TRUE(xrandr(display, "--newmode 1366x768 85.50 1366 1436 1579 1792 768 771 774 798 +hsync +vsync"));
        ASSERT_TRUE(plug_monitor(display, panel, "1366x768")) << "a laptop's panel on " << panel;
        ASSERT_TRUE(xrandr(display, "--output DUMMY0 --off --output " + panel + " --mode 1366x768 --pos 0x0"))
            << "the panel alone";
        ASSERT_TRUE(xrandr(display, "")) << "a query, as a desktop makes";
        ASSERT_TRUE(xrandr(display, "--output DUMMY0 --mode 1280x800 --pos 0x0 --output " + panel +
                                        " --mode 1366x768 --pos 1280x0"))
            << "the monitor at the corner back on, the panel right of it";
    }
    if (monitors == Monitors::primary_right) {
        ASSERT_TRUE(xrandr(display, "--output DUMMY1 --primary"));
    }
}

using LayoutCase = std::tuple<Monitors, WayToEnd>;

// The program on a server that switches as real drivers do, run after run on
// one server, each from the layout the last one gave back.
class LayoutRestored : public NeedsXorg<XServer::Kind::real_driver, testing::TestWithParam<LayoutCase>> {};

TEST_P(LayoutRestored, AfterEveryEnding)
{
    const auto &[monitors, ending] = GetParam();
    std::string before, mode_before;
    Session session(Desk::real_driver, [&](const std::string &display) {
        plug(display, monitors);
        before = layout(display);
        mode_before = screen_mode(display);
    });
    ASSERT_FALSE(HasFatalFailure());
    // Forty-four cases at 30 runs would take the suite past its time: 10
    // here, and SWARM_ENDING_RUNS for the long run.
    const int runs = ending_runs(LAYOUT_RUNS);
    int changed = 0;  // looks, over all runs, that found another monitor changed
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE(std::string(monitors_name(monitors)) + "_" + ending.name + ", run " + std::to_string(run + 1) +
                     " of " + std::to_string(runs));
        if (run > 0) {
            session.start_again();
        }
        ASSERT_TRUE(appears(session));
        for (int look = 0; look < LAYOUT_LOOKS; look++) {
            const std::string during =
                look == 0 ? wait_for_origin_switch(session.display(), END_MS) : layout(session.display());
            EXPECT_TRUE(origin_switched(during)) << "the monitor at the origin, look " << look + 1 << ": " << during;
            changed += others(during) != others(before);
            EXPECT_EQ(others(during), others(before)) << "every other monitor as it began, look " << look + 1;
            EXPECT_EQ(covered(session.display()), "800x600+0+0")
                << "the program's windows cover the field's monitor alone, look " << look + 1;
            pause_ms(LOOK_GAP_MS);
        }
        ASSERT_TRUE(run_and_end(session, ending, run));
        ASSERT_EQ(wait_for_layout(session.display(), before, END_MS), before)
            << "the layout " << END_MS << " ms after the end, " << fate(*session.swarm);
        ASSERT_EQ(wait_for_mode(session.display(), mode_before, END_MS), mode_before) << "VidMode's mode after the end";
        ASSERT_TRUE(guard_ends(*session.swarm));
    }
    RecordProperty("other_monitor_changes", changed);
}

std::string layout_case_name(const testing::TestParamInfo<LayoutCase> &info)
{
    return std::string(monitors_name(std::get<0>(info.param))) + "_" + std::get<1>(info.param).name;
}

// Every way a run can end, on each set of monitors, and with VidMode
// following a panel with no 800x600; with VidMode already at the size,
// where the library switches nothing itself, and with the panel's modes
// added through RandR, a key and a kill.
std::vector<LayoutCase> layout_cases()
{
    std::vector<LayoutCase> cases;
    for (Monitors monitors : {Monitors::two, Monitors::one, Monitors::primary_right, Monitors::panel})
        for (const WayToEnd &e : endings({"Escape", "close_button", "SIGTERM", "SIGQUIT", "SIGKILL", "SIGSEGV",
                                          "window_destroyed", "connection_killed"}))
            cases.emplace_back(monitors, e);
    for (const WayToEnd &e : endings({"Escape", "close_button", "SIGTERM", "SIGQUIT", "SIGKILL", "SIGSEGV",
                                      "window_destroyed", "connection_killed"}))
        cases.emplace_back(Monitors::panel_first, e);
    for (const WayToEnd &e : endings({"Escape", "SIGKILL"})) {
        cases.emplace_back(Monitors::small_beside, e);
        cases.emplace_back(Monitors::added_first, e);
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Monitor, LayoutRestored, testing::ValuesIn(layout_cases()), layout_case_name);

// What the user changes during the run stays, the rest comes back. The
// xrandr command, as a desktop's display settings do, also sizes the screen
// to the new layout, which can leave it too small for what comes back: the
// screen grows to hold it, as xrandr would size it.
struct UserChangeCase {
    const char *name;
    bool (*change)(const std::string &display);  // the user's change during the run
    const char *want;                             // the layout after the end
};

void PrintTo(const UserChangeCase &c, std::ostream *os) { *os << c.name; }

class UserChange : public NeedsXorg<XServer::Kind::real_driver, testing::TestWithParam<UserChangeCase>> {};

TEST_P(UserChange, StaysAndTheRestComesBack)
{
    Session session(Desk::real_driver, [&](const std::string &display) { plug(display, Monitors::two); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(appears(session));
    ASSERT_TRUE(switched_with_a_guard(session));
    ASSERT_TRUE(GetParam().change(session.display())) << "the user's change: " << GetParam().name;
    ASSERT_TRUE(session.x->xdotool("key Escape"));
    ASSERT_TRUE(ends_with_status(*session.swarm, 0, END_MS)) << "after Escape";
    ASSERT_TRUE(guard_ends(*session.swarm));
    const std::string want = GetParam().want;
    EXPECT_EQ(wait_for_layout(session.display(), want, END_MS), want) << "the user's change kept, the rest back";
    pause_ms(100);  // a late change by the guard would show by now
    EXPECT_EQ(layout(session.display()), want) << "and it stays so";
}

INSTANTIATE_TEST_SUITE_P(
    Monitor, UserChange,
    testing::Values(
        // A client's move of one monitor, the screen left as it is.
        UserChangeCase{"monitor_moved",
                       [](const std::string &d) { return place_monitor(d, "DUMMY1", 800, 600, 1280, 0); },
                       "DUMMY0 1280x800+0+0, DUMMY1 800x600+1280+0; screen 2304x800; primary DUMMY0"},
        // The same with xrandr, which shrinks the screen to 2080x600 meanwhile.
        UserChangeCase{"monitor_moved_by_xrandr",
                       [](const std::string &d) { return xrandr(d, "--output DUMMY1 --mode 800x600 --pos 1280x0"); },
                       "DUMMY0 1280x800+0+0, DUMMY1 800x600+1280+0; screen 2080x800; primary DUMMY0"},
        // A monitor turned off with xrandr, the screen shrunk to 800x600.
        UserChangeCase{"monitor_off_by_xrandr", [](const std::string &d) { return xrandr(d, "--output DUMMY1 --off"); },
                       "DUMMY0 1280x800+0+0; screen 1280x800; primary DUMMY0"}),
    [](const testing::TestParamInfo<UserChangeCase> &info) { return std::string(info.param.name); });

}  // namespace
