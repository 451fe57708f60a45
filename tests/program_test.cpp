// The real program under a private X server, driven the way a user drives it:
// xdotool moves the mouse and holds keys, screenshots show what came of it.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "xsession.h"

namespace {

constexpr int W = 800, H = 600;   // screen size, pixels
constexpr int START_MS = 10000;   // time allowed for the first picture
constexpr int EXIT_MS = 3000;     // time allowed to quit after a key

// The colour of every pixel in column x, or -1 when they differ.
long column_colour(const std::vector<unsigned> &shot, int x)
{
    for (int y = 1; y < H; y++)
        if (shot[y * W + x] != shot[x])
            return -1;
    return shot[x];
}

// The colour of every pixel in row y, or -1 when they differ.
long row_colour(const std::vector<unsigned> &shot, int y)
{
    for (int x = 1; x < W; x++)
        if (shot[y * W + x] != shot[y * W])
            return -1;
    return shot[y * W];
}

// The program running on its own X server, with the mouse at the centre.
class Running : public testing::Test {
protected:
    std::unique_ptr<XServer> x;
    std::unique_ptr<Program> swarm;

    void start(const std::vector<std::string> &args = {})
    {
        x = std::make_unique<XServer>();
        swarm = std::make_unique<Program>(x->name(), args);
        ASSERT_TRUE(wait_for_picture(x->name(), START_MS)) << "the swarm never appeared on " << x->name() << ": "
                                                    << fate(*swarm);
        ASSERT_TRUE(move_mouse(400, 300)) << "no crosshair at the centre after moving the mouse there";
    }

    void SetUp() override { start(); }

    // Moves the mouse and waits for the crosshair to cross there; true if it did.
    bool move_mouse(int mx, int my)
    {
        const std::string to = std::to_string(mx) + " " + std::to_string(my);
        if (!x->xdotool("mousemove " + to))
            return false;
        for (int tries = 0; tries < 40; tries++) {
            pause_ms(50);
            std::vector<unsigned> shot = screenshot(x->name());
            if (shot.size() != static_cast<size_t>(W * H))
                continue;
            long colour = shot[my * W + mx];
            if (colour != 0 && column_colour(shot, mx) == colour && row_colour(shot, my) == colour)
                return true;
            if (tries % 10 != 9)
                continue;
            // A black crosshair could hide in an empty column: try another
            // palette. A motion the program missed under load: move again,
            // by way of a neighbouring point so that X sees a change.
            if (colour == 0)
                x->xdotool("key Return");
            x->xdotool("mousemove " + std::to_string(mx == 0 ? 1 : mx - 1) + " " + std::to_string(my) +
                       " mousemove " + to);
        }
        return false;
    }

    // The crosshair's colour: the pixel where its lines cross is always it.
    unsigned crosshair_colour() { return screenshot(x->name()).at(300 * W + 400); }

    // The program ends soon after what, with status 0 and no error file.
    void expect_clean_exit(const std::string &what)
    {
        ASSERT_TRUE(ends_with_status(*swarm, 0, EXIT_MS)) << "after " << what;
        std::string text;
        EXPECT_FALSE(swarm->error_file(text)) << "ferr.txt written after " << what << ": " << text;
    }

    // Escape ends the program with status 0 and no error file.
    void quit_with_escape()
    {
        ASSERT_TRUE(x->xdotool("keydown Escape"));
        expect_clean_exit("Escape");
        x->xdotool("keyup Escape");
    }
};

TEST_F(Running, CrosshairFollowsTheMouseAcrossTheWholeScreen)
{
    struct Spot {
        int x, y;
    } spots[] = {{300, 200}, {0, 0}, {799, 599}, {555, 123}, {17, 580}};
    Spot last = {400, 300};
    for (Spot s : spots) {
        SCOPED_TRACE("mouse at " + std::to_string(s.x) + ", " + std::to_string(s.y));
        EXPECT_TRUE(move_mouse(s.x, s.y)) << "full-screen lines of one colour cross at the mouse";
        std::vector<unsigned> shot = screenshot(x->name());
        long colour = shot.at(s.y * W + s.x);
        EXPECT_NE(column_colour(shot, last.x), colour) << "the line left the mouse's last x";
        EXPECT_NE(row_colour(shot, last.y), colour) << "the line left the mouse's last y";
        last = s;
    }
}

TEST_F(Running, HoldingEnterDrawsANewPaletteEveryFrame)
{
    std::set<unsigned> seen = {crosshair_colour()};
    ASSERT_TRUE(x->xdotool("keydown Return"));
    for (int i = 0; i < 6; i++) {
        pause_ms(60);
        seen.insert(crosshair_colour());
    }
    x->xdotool("keyup Return");
    EXPECT_GE(seen.size(), 4u) << "the crosshair's colour changes while Enter is held";
}

TEST_F(Running, KeypadEnterLeavesThePaletteAlone)
{
    unsigned before = crosshair_colour();
    ASSERT_TRUE(x->xdotool("keydown KP_Enter"));
    for (int i = 0; i < 6; i++) {
        pause_ms(60);
        EXPECT_EQ(crosshair_colour(), before) << "sample " << i << " with keypad Enter held";
    }
    x->xdotool("keyup KP_Enter");
}

TEST_F(Running, EscapeQuitsWithStatusZero)
{
    quit_with_escape();
}

TEST_F(Running, CloseButtonQuitsAsEscapeDoes)
{
    request_close(x->name());
    expect_clean_exit("WM_DELETE_WINDOW");
}

TEST_F(Running, CtrlAltEndQuitsAsSIGTERMDoes)
{
    // The library's kill keys send the program SIGTERM.
    ASSERT_TRUE(x->xdotool("keydown ctrl keydown alt keydown End"));
    pause_ms(50);
    x->xdotool("keyup End keyup alt keyup ctrl");
    expect_clean_exit("Ctrl+Alt+End");
}

TEST_F(Running, PausesBetweenFramesInsteadOfSpinning)
{
    constexpr int WINDOW_MS = 3000;
    long before = swarm->cpu_ticks();
    pause_ms(WINDOW_MS);
    long used = swarm->cpu_ticks() - before;
    double share = used / (sysconf(_SC_CLK_TCK) * WINDOW_MS / 1000.0);
    RecordProperty("cpu_share_percent", static_cast<int>(share * 100));
    // A loop that does not pause keeps a core busy; one that rests 5 ms a
    // frame uses a small fraction of it.
    EXPECT_LT(share, 0.35) << "the program used " << share * 100 << "% of a core";
}

TEST_F(Running, WindowShowsTheSwarmIcon)
{
    // The 48 px picture of data/swarm.svg: black, a white crosshair, bright
    // squares. The library's own icon is none of these.
    Picture icon = window_icon(x->name());
    ASSERT_EQ(icon.width, 48) << "the window's icon is the program's 48 px one";
    ASSERT_EQ(icon.height, 48);
    struct Spot {
        int x, y;
        unsigned colour;
        const char *what;
    } spots[] = {
        {1, 1, 0x000000, "background"},     {28, 40, 0xFFFFFF, "vertical crosshair line"},
        {4, 19, 0xFFFFFF, "horizontal line"}, {10, 10, 0x00FFFF, "cyan square"},
        {37, 35, 0xFFEE00, "yellow square"},  {20, 42, 0xFF7700, "orange square"},
    };
    for (const Spot &s : spots)
        EXPECT_EQ(icon.at(s.x, s.y), s.colour) << "the icon's " << s.what << " at " << s.x << ", " << s.y;
}

class RunningWithArguments : public Running {
protected:
    void SetUp() override { start({"--help", "-x", "ferr.txt", "two words"}); }
};

TEST_F(RunningWithArguments, RunsAndQuitsAsWithout)
{
    quit_with_escape();
}

// Settings that put the program in a normal window, as a user's ~/.allegrorc
// does: HOME is the program's own folder, where prepare_window writes it.
const std::vector<std::string> IN_A_WINDOW = {"HOME=."};

void prepare_window(const std::string &folder)
{
    std::ofstream(folder + "/.allegrorc") << "[graphics]\ngfx_card = XWIN\n";
}

// Where the program runs.
enum class Desk {
    full_screen,  // a bare X server: the library's autodetection takes the screen
    window,       // a window under openbox
    wayland,      // a window on Xwayland under weston
    monitor,      // full screen on Xorg's dummy driver, which only books a mode switch
    real_driver,  // full screen on the dummy driver rebuilt to switch modes as real drivers do
};

const char *desk_name(Desk desk)
{
    const char *names[] = {"full_screen", "window", "wayland", "monitor", "real_driver"};
    return names[static_cast<int>(desk)];
}

void PrintTo(Desk desk, std::ostream *os) { *os << desk_name(desk); }

// The program running on a desktop of one kind.
struct Session {
    std::unique_ptr<XServer> x;  // for full_screen and window
    std::unique_ptr<WindowManager> openbox;
    std::unique_ptr<Weston> weston;
    std::unique_ptr<Program> swarm;

    // before_start, if given, sees the server before the program starts.
    explicit Session(Desk desk, const std::function<void(const std::string &display)> &before_start = nullptr)
    {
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

    // The DISPLAY the program runs on.
    std::string display() const { return x ? x->name() : weston->name(); }

    // Ends the program, if it still runs, and starts it afresh full screen on
    // the same server: the next run of a case that keeps its server.
    void start_again()
    {
        swarm.reset();
        swarm = std::make_unique<Program>(display());
    }

    // Whether the program is up and drawing within ms milliseconds.
    bool shows_picture(int ms) const
    {
        // A window is read itself: a frame's title bar lights the screen
        // before the program draws, and Xwayland's root shows nothing of
        // the windows on it.
        return openbox || weston ? wait_for_window_picture(display(), "swarm", ms) : wait_for_picture(display(), ms);
    }
};

// How a desktop session can end under the running program. These are races
// with the library's own threads, so each case runs many times, each time at
// another moment of the frame; SWARM_ENDING_RUNS sets how many.

constexpr int DEFAULT_ENDING_RUNS = 30;  // a fault seen once in 10 runs slips through 4% of the time
constexpr int END_MS = 1000;             // the longest a clean ending may take
constexpr int HANG_MS = 5000;            // past this it is taken as hung

enum class Outcome {
    quits,       // asked to quit: status 0, no error file
    loses_x,     // lost its display or window: status 1 and a message in ferr.txt
    either,      // both at once: whichever came first
    dumps,       // SIGQUIT's own default action, never a crash inside a shutdown
};

struct EndingCase {
    const char *name;
    Desk desk;
    void (*end)(Session &session);  // what the session does
    Outcome outcome;
};

void PrintTo(const EndingCase &c, std::ostream *os) { *os << c.name; }

// How many times to run each ending: SWARM_ENDING_RUNS, or else fallback.
int ending_runs(int fallback = DEFAULT_ENDING_RUNS)
{
    const char *env = std::getenv("SWARM_ENDING_RUNS");
    int runs = env != nullptr ? std::atoi(env) : fallback;
    return runs > 0 ? runs : fallback;
}

// Whether the program ended as outcome says, by exit() (or, for dumps, by
// SIGQUIT) and within END_MS.
testing::AssertionResult ended_as(Program &swarm, Outcome outcome, std::chrono::steady_clock::time_point since)
{
    if (outcome == Outcome::dumps) {
        if (!swarm.wait_exit(HANG_MS))
            return testing::AssertionFailure() << "still running after " << HANG_MS << " ms";
    } else if (testing::AssertionResult ended = ends_by_exit(swarm, HANG_MS); !ended) {
        return ended;
    }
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
    bool lost = outcome == Outcome::loses_x || (outcome == Outcome::either && status == 1);
    if (status != (lost ? 1 : 0))
        return testing::AssertionFailure() << "ended with status " << status;
    if (lost && text.empty())
        return testing::AssertionFailure() << "lost its display with no word in ferr.txt";
    if (!lost && file)
        return testing::AssertionFailure() << "quit with status 0 but wrote ferr.txt: " << text;
    return testing::AssertionSuccess();
}

class Ending : public testing::TestWithParam<EndingCase> {};

TEST_P(Ending, EndsCleanlyEveryTime)
{
    const EndingCase &c = GetParam();
    const int runs = ending_runs();
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run + 1) + " of " + std::to_string(runs));
        Session session(c.desk);
        ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
        pause_ms(run * 7 % 41);  // somewhere else in the frame each time
        auto since = std::chrono::steady_clock::now();
        c.end(session);
        ASSERT_TRUE(ended_as(*session.swarm, c.outcome, since));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Session, Ending,
    testing::Values(
        EndingCase{"server_SIGTERM", Desk::full_screen, [](Session &s) { s.x->signal(SIGTERM); }, Outcome::loses_x},
        EndingCase{"server_SIGKILL", Desk::full_screen, [](Session &s) { s.x->signal(SIGKILL); }, Outcome::loses_x},
        EndingCase{"connection_killed", Desk::full_screen, [](Session &s) { kill_clients(s.display()); },
                   Outcome::loses_x},
        EndingCase{"SIGTERM", Desk::full_screen, [](Session &s) { s.swarm->signal(SIGTERM); }, Outcome::quits},
        EndingCase{"SIGINT", Desk::full_screen, [](Session &s) { s.swarm->signal(SIGINT); }, Outcome::quits},
        EndingCase{"SIGHUP", Desk::full_screen, [](Session &s) { s.swarm->signal(SIGHUP); }, Outcome::quits},
        EndingCase{"SIGQUIT", Desk::full_screen, [](Session &s) { s.swarm->signal(SIGQUIT); }, Outcome::dumps},
        EndingCase{"logout",
                   Desk::full_screen,
                   [](Session &s) {
                       s.swarm->signal(SIGTERM);
                       s.x->signal(SIGTERM);
                   },
                   Outcome::either},
        EndingCase{"window_destroyed", Desk::window, [](Session &s) { destroy_windows(s.display(), "swarm"); },
                   Outcome::loses_x},
        EndingCase{"window_server_killed", Desk::window, [](Session &s) { s.x->signal(SIGKILL); },
                   Outcome::loses_x},
        EndingCase{"window_logout",
                   Desk::window,
                   [](Session &s) {
                       s.swarm->signal(SIGTERM);
                       s.x->signal(SIGKILL);
                   },
                   Outcome::either},
        EndingCase{"wayland_logout", Desk::wayland, [](Session &s) { s.weston->signal(SIGTERM); },
                   Outcome::either}),
    [](const testing::TestParamInfo<EndingCase> &info) { return std::string(info.param.name); });

// A quit signal that comes while the program waits for the display to let it
// in, as a logout meets a program still starting: it waits for the program's
// own handlers, and the program quits at its first frame.
class QuitDuringStartUp : public testing::TestWithParam<int> {};

TEST_P(QuitDuringStartUp, WaitsForTheProgramsOwnHandlers)
{
    const int runs = ending_runs(3);
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE(std::string(strsignal(GetParam())) + ", run " + std::to_string(run + 1));
        XServer x;
        auto grab = std::make_unique<ServerGrab>(x.name());
        Program swarm(x.name());
        pause_ms(500 + run * 337 % 800);  // well past exec, inside the library's start-up
        swarm.signal(GetParam());
        pause_ms(1000);
        ASSERT_TRUE(swarm.running()) << "it ended while the server was still held";
        auto since = std::chrono::steady_clock::now();
        grab.reset();
        EXPECT_TRUE(ended_as(swarm, Outcome::either, since)) << "once the server let go";
    }
}

INSTANTIATE_TEST_SUITE_P(Session, QuitDuringStartUp, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const testing::TestParamInfo<int> &info) { return sigabbrev_np(info.param); });

// A tap of Escape, press and release in one go as on-screen keyboards and
// remote desktops send it, quits even when it falls between two frames.
class EscapeTap : public testing::TestWithParam<Desk> {};

TEST_P(EscapeTap, QuitsEveryTime)
{
    const int runs = ending_runs(20);
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE("run " + std::to_string(run + 1) + " of " + std::to_string(runs));
        Session session(GetParam());
        ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
        pause_ms(run * 7 % 41);
        ASSERT_TRUE(session.x->xdotool("key Escape"));
        ASSERT_TRUE(ends_with_status(*session.swarm, 0, END_MS)) << "after a tap of Escape";
    }
}

INSTANTIATE_TEST_SUITE_P(Session, EscapeTap, testing::Values(Desk::full_screen, Desk::window),
                         [](const testing::TestParamInfo<Desk> &info) { return desk_name(info.param); });

// On a driver that only books a VidMode switch, as Debian's dummy driver
// does, the monitor still switches to 800x600 for the run, through RandR.
// However the program ends, the monitor is back at the mode it had within
// END_MS, and VidMode's mode is what it was, or what the user picked.

struct ModeCase {
    const char *name;
    int width, height;              // the monitor's mode before the program
    void (*end)(Session &session);  // how the program ends
};

void PrintTo(const ModeCase &c, std::ostream *os) { *os << c.name; }

// What read gives, read every 10 ms until done holds of it or ms
// milliseconds pass; what it read last.
std::string poll(const std::function<std::string()> &read, const std::function<bool(const std::string &)> &done,
                 int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::string now = read();
    while (!done(now) && std::chrono::steady_clock::now() < deadline) {
        pause_ms(10);
        now = read();
    }
    return now;
}

// The mode of display, polled until it reads mode or ms milliseconds pass;
// what it read last.
std::string wait_for_mode(const std::string &display, const std::string &mode, int ms)
{
    return poll([&] { return screen_mode(display); }, [&](const std::string &now) { return now == mode; }, ms);
}

// The layout of display, polled until it reads want or ms milliseconds pass;
// what it read last.
std::string wait_for_layout(const std::string &display, const std::string &want, int ms)
{
    return poll([&] { return layout(display); }, [&](const std::string &now) { return now == want; }, ms);
}

// The layout of display once the monitor at the origin shows 800x600, or what
// it read last after ms milliseconds.
std::string wait_for_origin_switch(const std::string &display, int ms)
{
    return poll([&] { return layout(display); },
                [](const std::string &now) { return now.rfind("DUMMY0 800x600+0+0", 0) == 0; }, ms);
}

// Skips the test where Xorg's dummy driver cannot run, saying why.
#define SKIP_WITHOUT_XORG()                                                                                    \
    if (const std::string why = xorg_unavailable(); !why.empty())                                             \
    GTEST_SKIP() << why

// The program running full screen on the dummy monitor, started at mode
// width by height.
Session on_monitor(int width, int height)
{
    return Session(Desk::monitor, [=](const std::string &display) {
        if (width != 1280 || height != 800)
            switch_mode(display, width, height);
    });
}

class ModeRestored : public testing::TestWithParam<ModeCase> {};

TEST_P(ModeRestored, AfterEveryEnding)
{
    SKIP_WITHOUT_XORG();
    const ModeCase &c = GetParam();
    const std::string before = std::to_string(c.width) + "x" + std::to_string(c.height);
    // One server for all the runs: each starts from the mode the last one
    // gave back.
    Session session = on_monitor(c.width, c.height);
    const std::string layout_before = layout(session.display());
    const int runs = ending_runs();
    long longest = 0;  // the longest wait for the mode after an end, milliseconds
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run + 1) + " of " + std::to_string(runs));
        if (run > 0) {
            session.start_again();
        }
        ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
        const std::string during = wait_for_origin_switch(session.display(), END_MS);
        ASSERT_EQ(during.rfind("DUMMY0 800x600+0+0", 0), 0u) << "the monitor while it runs: " << during;
        EXPECT_GT(session.swarm->guard(), 0) << "no guard process beside the program";
        pause_ms(run * 7 % 41);
        c.end(session);
        ASSERT_TRUE(session.swarm->wait_exit(HANG_MS)) << "still running after " << HANG_MS << " ms";
        const auto ended = std::chrono::steady_clock::now();
        ASSERT_EQ(wait_for_layout(session.display(), layout_before, END_MS), layout_before)
            << "the monitor " << END_MS << " ms after the end, " << fate(*session.swarm);
        ASSERT_EQ(wait_for_mode(session.display(), before, END_MS), before)
            << "VidMode's mode " << END_MS << " ms after the end";
        const auto took = std::chrono::steady_clock::now() - ended;
        longest = std::max(longest, std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
        ASSERT_TRUE(session.swarm->wait_guard(END_MS)) << "the guard still runs " << END_MS << " ms after the end";
    }
    RecordProperty("longest_mode_wait_ms", static_cast<int>(longest));
}

INSTANTIATE_TEST_SUITE_P(
    Monitor, ModeRestored,
    testing::Values(
        ModeCase{"Escape", 1280, 800, [](Session &s) { s.x->xdotool("key Escape"); }},
        ModeCase{"SIGTERM", 1280, 800, [](Session &s) { s.swarm->signal(SIGTERM); }},
        ModeCase{"SIGQUIT", 1280, 800, [](Session &s) { s.swarm->signal(SIGQUIT); }},
        ModeCase{"SIGKILL", 1280, 800, [](Session &s) { s.swarm->signal(SIGKILL); }},
        ModeCase{"SIGSEGV", 1280, 800, [](Session &s) { s.swarm->signal(SIGSEGV); }},
        ModeCase{"window_destroyed", 1280, 800, [](Session &s) { destroy_shown_windows(s.display()); }},
        ModeCase{"connection_killed", 1280, 800, [](Session &s) { kill_clients(s.display()); }},
        ModeCase{"SIGKILL_from_1024x768", 1024, 768, [](Session &s) { s.swarm->signal(SIGKILL); }},
        ModeCase{"Escape_from_1024x768", 1024, 768, [](Session &s) { s.x->xdotool("key Escape"); }}),
    [](const testing::TestParamInfo<ModeCase> &info) { return std::string(info.param.name); });

// A guard killed before the switch cannot put the mode back: the library's
// own switch back stays in place, and Escape still gives the mode back.
TEST(Monitor, WithTheGuardGoneBeforeTheSwitchTheLibrarySwitchesBack)
{
    SKIP_WITHOUT_XORG();
    // The server held, the program waits to be let in, its guard forked.
    std::unique_ptr<ServerGrab> grab;
    Session session(Desk::monitor, [&](const std::string &display) { grab = std::make_unique<ServerGrab>(display); });
    pause_ms(500);
    const pid_t guard = session.swarm->guard();
    ASSERT_GT(guard, 0) << "no guard beside the program";
    ASSERT_EQ(kill(guard, SIGKILL), 0);
    pause_ms(200);
    grab.reset();
    ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
    ASSERT_EQ(wait_for_mode(session.display(), "800x600", END_MS), "800x600") << "VidMode's mode during the run";
    session.x->xdotool("key Escape");
    ASSERT_TRUE(session.swarm->wait_exit(HANG_MS)) << "still running after " << HANG_MS << " ms";
    EXPECT_EQ(wait_for_mode(session.display(), "1280x800", END_MS), "1280x800")
        << "VidMode's mode " << END_MS << " ms after Escape, with no guard; " << session.swarm->error_output();
}

TEST(Monitor, AModeTheUserChoseDuringTheRunIsLeftAlone)
{
    SKIP_WITHOUT_XORG();
    Session session = on_monitor(1280, 800);
    ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
    ASSERT_TRUE(switch_mode(session.display(), 1024, 768));
    session.swarm->signal(SIGKILL);
    ASSERT_TRUE(session.swarm->wait_exit(HANG_MS));
    ASSERT_TRUE(session.swarm->wait_guard(END_MS)) << "the guard still runs " << END_MS << " ms after the end";
    EXPECT_EQ(screen_mode(session.display()), "1024x768") << "the user's mode after the guard is done";
}

TEST(Monitor, AfterAKillTheUsersOwnModeKeysWorkAgain)
{
    SKIP_WITHOUT_XORG();
    Session session = on_monitor(1280, 800);
    ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
    session.swarm->signal(SIGKILL);
    ASSERT_TRUE(session.swarm->wait_exit(HANG_MS));
    ASSERT_TRUE(session.swarm->wait_guard(END_MS)) << "the guard still runs " << END_MS << " ms after the end";
    ASSERT_EQ(screen_mode(session.display()), "1280x800");
    EXPECT_TRUE(step_mode(session.display())) << "xvidtune -next, or Ctrl+Alt+Keypad-plus, changes the mode";
}

// The guard waits, for the whole run, outside the program's terminal,
// session, files and exit status.
TEST(Monitor, GuardStaysOutOfTheProgramsWay)
{
    SKIP_WITHOUT_XORG();
    Session session = on_monitor(1280, 800);
    ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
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
    EXPECT_TRUE(session.swarm->wait_guard(END_MS)) << "the guard ends with the program";
}

// On a real machine a VidMode switch is carried out on every monitor at 0,0,
// mirrored, and RandR's clients see it; the server here switches the same
// way. Only the monitor at the screen's corner may take 800x600: every other
// keeps its mode and place for the whole run. However the program ends, the
// whole layout is back within END_MS: every monitor's mode and place, the
// screen's size and the primary monitor, and VidMode's mode with them.

enum class Monitors {
    one,            // DUMMY0 alone, at 1280x800
    two,            // DUMMY0 at 1280x800, DUMMY1 at 1024x768 right of it
    primary_right,  // the same, with DUMMY1 the primary monitor
    panel,          // DUMMY0 at 1280x800, and right of it a laptop's panel at 1366x768 with no 800x600
    small_beside,   // DUMMY0 at 1280x800, and right of it DUMMY1 at 800x600, its only mode, which VidMode follows
};

constexpr int LAYOUT_RUNS = 10;  // runs of each layout case unless SWARM_ENDING_RUNS says otherwise
constexpr int LAYOUT_LOOKS = 3;  // looks at the layout during each run
constexpr int LOOK_GAP_MS = 40;  // between two looks

struct LayoutCase {
    const char *name;
    Monitors monitors;
    void (*end)(Session &session);  // how the program ends
};

void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.name; }

// A layout string without the monitor at the origin, listed first: every
// other monitor's mode and place, the screen's size and the primary.
std::string others(const std::string &layout)
{
    const size_t first = layout.find_first_of(",;");
    return first == std::string::npos ? layout : layout.substr(first);
}

// The part of the screen the shown top-level windows on display cover, as
// "WxH+X+Y" of the box that holds them all; "" where none is shown.
std::string covered(const std::string &display)
{
    Onlooker o(display);
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    for (Window w : o.dpy != nullptr ? top_windows(o.dpy) : std::vector<Window>{}) {
        XWindowAttributes attr;
        if (!XGetWindowAttributes(o.dpy, w, &attr) || attr.map_state != IsViewable)
            continue;
        left = std::min(left, attr.x);
        top = std::min(top, attr.y);
        right = std::max(right, attr.x + attr.width);
        bottom = std::max(bottom, attr.y + attr.height);
    }
    if (right < 0)
        return "";
    return std::to_string(right - left) + "x" + std::to_string(bottom - top) + "+" + std::to_string(left) + "+" +
           std::to_string(top);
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
        const std::string mode = "1366x768 85.50 1366 1436 1579 1792 768 771 774 798 +hsync +vsync";
        ASSERT_EQ(std::system(("DISPLAY=" + display + " xrandr --newmode " + mode).c_str()), 0);
        ASSERT_TRUE(plug_monitor(display, "DUMMY2", "1366x768")) << "a laptop's panel on DUMMY2";
    }
    if (monitors == Monitors::primary_right) {
        ASSERT_EQ(std::system(("DISPLAY=" + display + " xrandr --output DUMMY1 --primary").c_str()), 0);
    }
}

// Skips the test where the server that switches as real drivers do cannot
// run, saying why.
#define SKIP_WITHOUT_REAL_DRIVER()                                                                             \
    do {                                                                                                       \
        if (const std::string why = xorg_unavailable(XServer::Kind::real_driver); !why.empty())               \
            GTEST_SKIP() << why;                                                                               \
    } while (false)

// The program on a server that switches as real drivers do, run after run on
// one server, each from the layout the last one gave back.
class LayoutRestored : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutRestored, AfterEveryEnding)
{
    SKIP_WITHOUT_REAL_DRIVER();
    const LayoutCase &c = GetParam();
    std::string before, mode_before;
    Session session(Desk::real_driver, [&](const std::string &display) {
        plug(display, c.monitors);
        before = layout(display);
        mode_before = screen_mode(display);
    });
    ASSERT_FALSE(HasFatalFailure());
    // Thirty-two cases at 30 runs would take the suite past its time: 10
    // here, and SWARM_ENDING_RUNS for the long run.
    const int runs = ending_runs(LAYOUT_RUNS);
    int changed = 0;  // looks, over all runs, that found another monitor changed
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run + 1) + " of " + std::to_string(runs));
        if (run > 0) {
            session.start_again();
        }
        ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
        for (int look = 0; look < LAYOUT_LOOKS; look++) {
            const std::string during =
                look == 0 ? wait_for_origin_switch(session.display(), END_MS) : layout(session.display());
            EXPECT_EQ(during.rfind("DUMMY0 800x600+0+0", 0), 0u)
                << "the monitor at the origin, look " << look + 1 << ": " << during;
            changed += others(during) != others(before);
            EXPECT_EQ(others(during), others(before)) << "every other monitor as it began, look " << look + 1;
            EXPECT_EQ(covered(session.display()), "800x600+0+0")
                << "the program's windows cover the field's monitor alone, look " << look + 1;
            pause_ms(LOOK_GAP_MS);
        }
        pause_ms(run * 7 % 41);
        c.end(session);
        ASSERT_TRUE(session.swarm->wait_exit(HANG_MS)) << "still running after " << HANG_MS << " ms";
        ASSERT_EQ(wait_for_layout(session.display(), before, END_MS), before)
            << "the layout " << END_MS << " ms after the end, " << fate(*session.swarm);
        ASSERT_EQ(wait_for_mode(session.display(), mode_before, END_MS), mode_before) << "VidMode's mode after the end";
        ASSERT_TRUE(session.swarm->wait_guard(END_MS)) << "the guard still runs " << END_MS << " ms after the end";
    }
    RecordProperty("other_monitor_changes", changed);
}

// Every way a run can end, on each set of monitors.
#define LAYOUT_ENDINGS(monitors)                                                                                \
    LayoutCase{#monitors "_Escape", Monitors::monitors, [](Session &s) { s.x->xdotool("key Escape"); }},         \
        LayoutCase{#monitors "_close_button", Monitors::monitors,                                             \
                   [](Session &s) { request_close(s.display()); }},                                          \
        LayoutCase{#monitors "_SIGTERM", Monitors::monitors, [](Session &s) { s.swarm->signal(SIGTERM); }},    \
        LayoutCase{#monitors "_SIGQUIT", Monitors::monitors, [](Session &s) { s.swarm->signal(SIGQUIT); }},    \
        LayoutCase{#monitors "_SIGKILL", Monitors::monitors, [](Session &s) { s.swarm->signal(SIGKILL); }},    \
        LayoutCase{#monitors "_SIGSEGV", Monitors::monitors, [](Session &s) { s.swarm->signal(SIGSEGV); }},    \
        LayoutCase{#monitors "_window_destroyed", Monitors::monitors,                                         \
                   [](Session &s) { destroy_shown_windows(s.display()); }},                                  \
        LayoutCase{#monitors "_connection_killed", Monitors::monitors,                                        \
                   [](Session &s) { kill_clients(s.display()); }}

INSTANTIATE_TEST_SUITE_P(
    Monitor, LayoutRestored,
    testing::Values(LAYOUT_ENDINGS(two), LAYOUT_ENDINGS(one), LAYOUT_ENDINGS(primary_right), LAYOUT_ENDINGS(panel),
                    LayoutCase{"small_beside_Escape", Monitors::small_beside,
                               [](Session &s) { s.x->xdotool("key Escape"); }},
                    LayoutCase{"small_beside_SIGKILL", Monitors::small_beside,
                               [](Session &s) { s.swarm->signal(SIGKILL); }}),
    [](const testing::TestParamInfo<LayoutCase> &info) { return std::string(info.param.name); });

// A monitor the user moves during the run stays where the user put it, and
// the rest of the layout comes back, through the library's shutdown too.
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

// Runs xrandr with these arguments against display; true on success.
bool xrandr(const std::string &display, const std::string &args)
{
    return std::system(("DISPLAY=" + display + " xrandr " + args + " >/dev/null 2>&1").c_str()) == 0;
}

class UserChange : public testing::TestWithParam<UserChangeCase> {};

TEST_P(UserChange, StaysAndTheRestComesBack)
{
    SKIP_WITHOUT_REAL_DRIVER();
    Session session(Desk::real_driver, [&](const std::string &display) { plug(display, Monitors::two); });
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
    const std::string during = wait_for_origin_switch(session.display(), END_MS);
    ASSERT_EQ(during.rfind("DUMMY0 800x600+0+0", 0), 0u) << during;
    ASSERT_TRUE(GetParam().change(session.display())) << "the user's change: " << GetParam().name;
    ASSERT_TRUE(session.x->xdotool("key Escape"));
    ASSERT_TRUE(ends_with_status(*session.swarm, 0, END_MS)) << "after Escape";
    ASSERT_TRUE(session.swarm->wait_guard(END_MS)) << "the guard still runs " << END_MS << " ms after the end";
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

// One monitor on a driver that only books the switch: the mode it began at,
// whatever that was, and the mode keys free; or the mode the user picked
// during the run, the server's first mode included.
struct StartCase {
    const char *name;
    int width, height;              // the mode before the program
    int pick_width, pick_height;    // the mode the user picks during the run, 0 for none
    void (*end)(Session &session);
};

void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

class EveryStart : public testing::TestWithParam<StartCase> {};

TEST_P(EveryStart, EndsAsItBeganOrAsTheUserPicked)
{
    SKIP_WITHOUT_XORG();
    const StartCase &c = GetParam();
    const bool picks = c.pick_width > 0;
    const std::string want = std::to_string(picks ? c.pick_width : c.width) + "x" +
                             std::to_string(picks ? c.pick_height : c.height);
    Session session = on_monitor(c.width, c.height);
    const int runs = ending_runs(3);
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE(std::string(c.name) + ", run " + std::to_string(run + 1) + " of " + std::to_string(runs));
        if (run > 0) {
            switch_mode(session.display(), c.width, c.height);
            session.start_again();
        }
        ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
        const std::string during = wait_for_origin_switch(session.display(), END_MS);
        ASSERT_EQ(during.rfind("DUMMY0 800x600+0+0", 0), 0u) << "the monitor while it runs: " << during;
        if (picks) {
            // As xvidtune -unlock, then -prev or -next, does it.
            unlock_modes(session.display());
            ASSERT_TRUE(switch_mode(session.display(), c.pick_width, c.pick_height)) << "the user's pick";
        }
        c.end(session);
        ASSERT_TRUE(session.swarm->wait_exit(HANG_MS)) << "still running after " << HANG_MS << " ms";
        ASSERT_TRUE(session.swarm->wait_guard(END_MS)) << "the guard still runs " << END_MS << " ms after the end";
        EXPECT_EQ(wait_for_mode(session.display(), want, END_MS), want) << "the mode after the end";
        pause_ms(50);
        ASSERT_EQ(screen_mode(session.display()), want) << "the mode a moment later";
        if (!picks) {
            EXPECT_TRUE(step_mode(session.display())) << "the mode keys are free after the end";
            switch_mode(session.display(), c.width, c.height);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Monitor, EveryStart,
    testing::Values(
        StartCase{"from_800x600_Escape", 800, 600, 0, 0, [](Session &s) { s.x->xdotool("key Escape"); }},
        StartCase{"from_800x600_SIGKILL", 800, 600, 0, 0, [](Session &s) { s.swarm->signal(SIGKILL); }},
        StartCase{"pick_1024x768_Escape", 1280, 800, 1024, 768, [](Session &s) { s.x->xdotool("key Escape"); }},
        StartCase{"pick_1024x768_SIGTERM", 1280, 800, 1024, 768, [](Session &s) { s.swarm->signal(SIGTERM); }},
        StartCase{"pick_first_mode_Escape", 1024, 768, 1280, 800, [](Session &s) { s.x->xdotool("key Escape"); }},
        StartCase{"pick_first_mode_SIGTERM", 1024, 768, 1280, 800,
                  [](Session &s) { s.swarm->signal(SIGTERM); }}),
    [](const testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

TEST(Window, WithXwinInAllegrorcTheWindowManagerHandlesAndClosesIt)
{
    Session session(Desk::window);
    std::vector<ManagedWindow> managed;
    for (int tries = 0; tries < 100 && managed.empty(); tries++) {
        pause_ms(100);
        managed = managed_windows(session.display());
    }
    ASSERT_EQ(managed.size(), 1u) << "the window manager took in one window";
    EXPECT_EQ(managed[0].title, "swarm");
    EXPECT_EQ(managed[0].width, 800);
    EXPECT_EQ(managed[0].height, 600);
    ASSERT_TRUE(session.x->wmctrl("-c swarm")) << "wmctrl found no window titled swarm to close";
    EXPECT_TRUE(ends_with_status(*session.swarm, 0, EXIT_MS)) << "after the window manager closed the window";
}

// The value of key in the installed desktop entry, or "" when it has none.
std::string desktop_entry(const std::string &key)
{
    std::ifstream in(SWARM_DESKTOP_ENTRY);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return "";
}

// Docks and task switchers tie a running window to its menu entry and icon
// by what the window says of itself. In full screen the library has two
// windows: the managed one, and the one that covers the screen.
class Identity : public testing::TestWithParam<Desk> {};

TEST_P(Identity, WindowsIntroduceThemselvesAsTheDesktopEntryDoes)
{
    Session session(GetParam());
    ASSERT_TRUE(session.shows_picture(START_MS)) << "the swarm never appeared: " << fate(*session.swarm);
    // The library shows its full-screen window inside set_gfx_mode, before
    // the program can name it, and under load the screen can light up in
    // that moment: read the windows again until they all carry a pid.
    std::vector<WindowIdentity> windows = identities(session.display(), "swarm");
    for (int tries = 0; tries < START_MS / 50; tries++) {
        if (std::all_of(windows.begin(), windows.end(), [](const WindowIdentity &w) { return w.pid > 0; }))
            break;
        pause_ms(50);
        windows = identities(session.display(), "swarm");
    }
    ASSERT_EQ(windows.size(), GetParam() == Desk::full_screen ? 2u : 1u) << "the program's windows";
    const std::string startup_class = desktop_entry("StartupWMClass");
    EXPECT_EQ(startup_class, "Swarm") << "the desktop entry names the windows' class";
    // Spots of data/swarm.svg's 64-unit grid, and their colours at every size.
    struct Spot {
        int x, y;
        unsigned argb;
        const char *what;
    } spots[] = {
        {1, 1, 0xFF000000, "background"},     {14, 14, 0xFF00FFFF, "cyan square"},
        {50, 46, 0xFFFFEE00, "yellow square"}, {26, 54, 0xFFFF7700, "orange square"},
        {14, 42, 0xFFFF22CC, "pink square"},   {50, 10, 0xFF33FF44, "green square"},
        {38, 60, 0xFFFFFFFF, "vertical line"}, {4, 26, 0xFFFFFFFF, "horizontal line"},
    };
    const int sizes[] = {16, 32, 48};
    for (size_t i = 0; i < windows.size(); i++) {
        const WindowIdentity &w = windows[i];
        SCOPED_TRACE("window " + std::to_string(i + 1) + " of " + std::to_string(windows.size()));
        EXPECT_EQ(w.res_name, "swarm") << "WM_CLASS names the program";
        EXPECT_EQ(w.res_class, startup_class) << "WM_CLASS's class is the desktop entry's StartupWMClass";
        EXPECT_EQ(w.pid, session.swarm->pid()) << "_NET_WM_PID is the program's";
        EXPECT_EQ(w.name, "swarm") << "_NET_WM_NAME";
        EXPECT_TRUE(w.name_is_utf8) << "_NET_WM_NAME is UTF8_STRING";
        ASSERT_EQ(w.icons.size(), 3u) << "_NET_WM_ICON holds the 16, 32 and 48 px images";
        for (size_t k = 0; k < 3; k++) {
            const Picture &icon = w.icons[k];
            ASSERT_EQ(icon.width, sizes[k]) << "icon " << k + 1;
            ASSERT_EQ(icon.height, sizes[k]) << "icon " << k + 1;
            for (const Spot &s : spots) {
                const int x = s.x * sizes[k] / 64, y = s.y * sizes[k] / 64;
                EXPECT_EQ(icon.at(x, y), s.argb)
                    << "the " << sizes[k] << " px icon's " << s.what << " at " << x << ", " << y;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, Identity, testing::Values(Desk::full_screen, Desk::window),
                         [](const testing::TestParamInfo<Desk> &info) { return desk_name(info.param); });

// A display name that no server answers.
std::string dead_display()
{
    for (int n = 900;; n++)
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n)))
            return ":" + std::to_string(n);
}

constexpr const char *COOKIE = "0123456789abcdef0123456789abcdef";  // the servers' own
constexpr const char *WRONG_COOKIE = "fedcba9876543210fedcba9876543210";

// How many lines of text holds line, whole.
int count_lines(const std::string &text, const std::string &line)
{
    int count = 0;
    for (size_t at = text.find(line + "\n"); at != std::string::npos; at = text.find(line + "\n", at + 1))
        count += at == 0 || text[at - 1] == '\n';
    return count;
}

// Each way the program can fail to reach a display gives its own reason,
// naming the display where there is one, and the server's own words when it
// refused; Xlib's line, where it writes one, comes once.
struct NoDisplayCase {
    const char *name;
    enum { unset, dead, no_cookie, wrong_cookie } how;
    const char *reason;      // ferr.txt, with "%s" for the display's name
    const char *xlib_line;   // what Xlib writes of it on stderr, or nullptr
};

void PrintTo(const NoDisplayCase &c, std::ostream *os) { *os << c.name; }

class NoDisplay : public testing::TestWithParam<NoDisplayCase> {};

TEST_P(NoDisplay, ExitsOneSayingWhichDisplayAndWhy)
{
    const NoDisplayCase &c = GetParam();
    std::unique_ptr<XServer> x;
    std::string display;
    if (c.how == NoDisplayCase::dead)
        display = dead_display();
    if (c.how == NoDisplayCase::no_cookie || c.how == NoDisplayCase::wrong_cookie) {
        x = std::make_unique<XServer>(XServer::Kind::xvfb, COOKIE);
        display = x->name();
    }
    Program swarm(display, {}, {"XAUTHORITY=client.xauth"}, [&](const std::string &folder) {
        // An authority file with no cookie for the display, or a wrong one.
        std::ofstream(folder + "/client.xauth");
        if (c.how == NoDisplayCase::wrong_cookie) {
            ASSERT_TRUE(write_cookie(folder + "/client.xauth", display, WRONG_COOKIE));
        }
    });
    ASSERT_TRUE(ends_with_status(swarm, 1, EXIT_MS)) << "without a display";
    std::string text;
    ASSERT_TRUE(swarm.error_file(text)) << "no ferr.txt";
    char want[256];
    snprintf(want, sizeof want, c.reason, display.c_str());
    EXPECT_EQ(text, want) << "the reason in ferr.txt";
    const std::string said = swarm.error_output();
    EXPECT_EQ(count_lines(said, "swarm: " + text), 1) << "stderr tells the reason in ferr.txt once: " << said;
    if (c.xlib_line != nullptr) {
        EXPECT_EQ(count_lines(said, c.xlib_line), 1) << "Xlib's own line, once: " << said;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failure, NoDisplay,
    testing::Values(
        NoDisplayCase{"unset", NoDisplayCase::unset, "Cannot open a display: DISPLAY is not set", nullptr},
        NoDisplayCase{"dead", NoDisplayCase::dead, "Cannot open display %s: no X server answers there", nullptr},
        NoDisplayCase{"no_cookie", NoDisplayCase::no_cookie,
                      "Cannot open display %s: the server refused the connection: Authorization required, but no "
                      "authorization protocol specified",
                      "Authorization required, but no authorization protocol specified"},
        NoDisplayCase{"wrong_cookie", NoDisplayCase::wrong_cookie,
                      "Cannot open display %s: the server refused the connection: Invalid MIT-MAGIC-COOKIE-1 key",
                      "Invalid MIT-MAGIC-COOKIE-1 key"}),
    [](const testing::TestParamInfo<NoDisplayCase> &info) { return std::string(info.param.name); });

// Whatever stands where ferr.txt would go, the program ends with status 1,
// at once, writes through nothing but a regular file of its own, and says on
// stderr why it wrote nothing.
struct ErrorFileCase {
    const char *name;
    void (*put)(const std::string &folder);  // what stands at ferr.txt
    bool lost_display;                        // the display lost during the run, or none at start
    const char *why;                          // what stderr says of ferr.txt
};

void PrintTo(const ErrorFileCase &c, std::ostream *os) { *os << c.name; }

constexpr const char *PRECIOUS = "another file of the user's\n";

// A file of the user's, and ferr.txt a link to it.
void link_to_a_file(const std::string &folder)
{
    std::ofstream(folder + "/precious.txt") << PRECIOUS;
    std::filesystem::create_symlink("precious.txt", folder + "/ferr.txt");
}

class ErrorFile : public testing::TestWithParam<ErrorFileCase> {};

TEST_P(ErrorFile, IsWrittenOnlyAsARegularFile)
{
    const ErrorFileCase &c = GetParam();
    std::unique_ptr<XServer> x;
    if (c.lost_display)
        x = std::make_unique<XServer>();
    Program swarm(x ? x->name() : "", {}, {}, c.put);
    if (c.lost_display) {
        ASSERT_TRUE(wait_for_picture(x->name(), START_MS)) << "the swarm never appeared: " << fate(swarm);
        x.reset();
    }
    ASSERT_TRUE(ends_with_status(swarm, 1, EXIT_MS)) << "with ferr.txt " << c.name;
    EXPECT_NE(swarm.error_output().find(std::string("swarm: ferr.txt was not written: ") + c.why + "\n"),
              std::string::npos)
        << "stderr says why ferr.txt holds nothing: " << swarm.error_output();
    EXPECT_FALSE(std::filesystem::exists(swarm.folder() + "/nowhere.txt")) << "a dangling link's target made";
    const std::string precious = swarm.folder() + "/precious.txt";
    if (std::filesystem::exists(precious)) {
        std::ifstream in(precious);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), PRECIOUS)
            << "the file ferr.txt links to is untouched";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Failure, ErrorFile,
    testing::Values(
        ErrorFileCase{"link_at_start", link_to_a_file, false, "it is a symbolic link"},
        ErrorFileCase{"link_when_the_display_is_lost", link_to_a_file, true, "it is a symbolic link"},
        ErrorFileCase{"dangling_link", [](const std::string &folder) {
                          std::filesystem::create_symlink("nowhere.txt", folder + "/ferr.txt");
                      }, false, "it is a symbolic link"},
        ErrorFileCase{"fifo", [](const std::string &folder) { mkfifo((folder + "/ferr.txt").c_str(), 0644); },
                      false, "it is not a regular file"},
        ErrorFileCase{"fifo_when_the_display_is_lost",
                      [](const std::string &folder) { mkfifo((folder + "/ferr.txt").c_str(), 0644); }, true,
                      "it is not a regular file"},
        // A folder in the way of ferr.txt defeats the open even for root.
        ErrorFileCase{"folder", [](const std::string &folder) {
                          std::filesystem::create_directory(folder + "/ferr.txt");
                      }, false, "it is not a regular file"}),
    [](const testing::TestParamInfo<ErrorFileCase> &info) { return std::string(info.param.name); });

TEST(Failure, ModeThatCannotBeSetLeavesTheLibrarysWords)
{
    // Asking the library for DGA, which Xvfb lacks, makes the mode fail
    // after the library itself came up.
    XServer x;
    Program swarm(x.name(), {}, {"ALLEGRO=."}, [](const std::string &folder) {
        std::ofstream(folder + "/allegro.cfg") << "[graphics]\ngfx_card = DGA2\n";
    });
    ASSERT_TRUE(ends_with_status(swarm, 1, EXIT_MS));
    std::string text;
    ASSERT_TRUE(swarm.error_file(text)) << "no ferr.txt";
    EXPECT_EQ(text, "DGA extension is not supported") << "the library's own text, with no line end";
}

}  // namespace
