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

#include "session.h"
#include "xsession.h"

namespace {

constexpr int W = 800, H = 600;   // screen size, pixels
constexpr int EXIT_MS = 3000;     // time allowed to quit after a key
constexpr int MOVE_MS = 2000;     // time allowed for the crosshair to follow the mouse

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
    bool move_mouse(int mx, int my) { return move_crosshair(*x, mx, my, MOVE_MS) == std::pair<int, int>{mx, my}; }

    // The crosshair's colour: the pixel where its lines cross is always it.
    unsigned crosshair_now() { return screenshot(x->name()).at(300 * W + 400); }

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
        const Picture field = screen_corner(x->name(), W, H);
        const unsigned colour = crosshair_colour(field);
        EXPECT_FALSE(whole_column(field, last.x, colour)) << "the line left the mouse's last x";
        EXPECT_FALSE(whole_row(field, last.y, colour)) << "the line left the mouse's last y";
        last = s;
    }
}

TEST_F(Running, HoldingEnterDrawsANewPaletteEveryFrame)
{
    std::set<unsigned> seen = {crosshair_now()};
    ASSERT_TRUE(x->xdotool("keydown Return"));
    for (int i = 0; i < 6; i++) {
        pause_ms(60);
        seen.insert(crosshair_now());
    }
    x->xdotool("keyup Return");
    EXPECT_GE(seen.size(), 4u) << "the crosshair's colour changes while Enter is held";
}

TEST_F(Running, KeypadEnterLeavesThePaletteAlone)
{
    unsigned before = crosshair_now();
    ASSERT_TRUE(x->xdotool("keydown KP_Enter"));
    for (int i = 0; i < 6; i++) {
        pause_ms(60);
        EXPECT_EQ(crosshair_now(), before) << "sample " << i << " with keypad Enter held";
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

// How a desktop session can end under the running program. These are races
// with the library's own threads, so each case runs many times, each time at
// another moment of the frame; SWARM_ENDING_RUNS sets how many.

constexpr int RUNS = 30;  // runs of each ending: a fault seen once in 10 runs slips through 4% of the time

// A session's ending on one desk, and how the program must take it.
struct EndingCase {
    Desk desk;
    WayToEnd ending;
    Outcome outcome;
};

void PrintTo(const EndingCase &c, std::ostream *os) { *os << c.ending.name; }

class Ending : public testing::TestWithParam<EndingCase> {};

TEST_P(Ending, EndsCleanlyEveryTime)
{
    const EndingCase &c = GetParam();
    const int runs = ending_runs(RUNS);
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE(std::string(c.ending.name) + ", run " + std::to_string(run + 1) + " of " + std::to_string(runs));
        Session session(c.desk);
        ASSERT_TRUE(appears(session));
        pause_ms(run * 7 % 41);  // somewhere else in the frame each time
        auto since = std::chrono::steady_clock::now();
        c.ending.end(session);
        ASSERT_TRUE(ended_as(*session.swarm, c.outcome, since));
    }
}

// Every ending a session brings: on a bare server the shared ones; in a
// window and on Wayland, the window's and the compositor's own.
std::vector<EndingCase> session_endings()
{
    std::vector<EndingCase> cases;
    const std::pair<const char *, Outcome> full_screen[] = {
        {"server_SIGTERM", Outcome::loses_x}, {"server_SIGKILL", Outcome::loses_x},
        {"connection_killed", Outcome::loses_x}, {"SIGTERM", Outcome::quits},
        {"SIGINT", Outcome::quits}, {"SIGHUP", Outcome::quits},
        {"SIGQUIT", Outcome::dumps}, {"logout", Outcome::either}};
    for (const auto &[name, outcome] : full_screen)
        cases.push_back({Desk::full_screen, endings({name})[0], outcome});
    cases.push_back({Desk::window, {"window_destroyed", [](Session &s) { destroy_windows(s.display(), "swarm"); }},
                     Outcome::loses_x});
    cases.push_back({Desk::window, {"window_server_killed", [](Session &s) { s.x->signal(SIGKILL); }},
                     Outcome::loses_x});
    cases.push_back({Desk::window,
                     {"window_logout",
                      [](Session &s) {
                          s.swarm->signal(SIGTERM);
                          s.x->signal(SIGKILL);
                      }},
                     Outcome::either});
    cases.push_back({Desk::wayland, {"wayland_logout", [](Session &s) { s.weston->signal(SIGTERM); }},
                     Outcome::either});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Session, Ending, testing::ValuesIn(session_endings()),
                         [](const testing::TestParamInfo<EndingCase> &info) { return std::string(info.param.ending.name); });

// A quit signal that comes while the program waits for the display to let it
// in, as a logout meets a program still starting: it waits for the program's
// own handlers, and the program quits at its first frame.
struct QuitSignal {
    int number;
};

void PrintTo(QuitSignal s, std::ostream *os)
{
    *os << "SIG" << sigabbrev_np(s.number);
}

class QuitDuringStartUp : public testing::TestWithParam<QuitSignal> {};

TEST_P(QuitDuringStartUp, WaitsForTheProgramsOwnHandlers)
{
    const int runs = ending_runs(3);
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE(std::string(strsignal(GetParam().number)) + ", run " + std::to_string(run + 1));
        XServer x;
        auto grab = std::make_unique<ServerGrab>(x.name());
        Program swarm(x.name());
        pause_ms(500 + run * 337 % 800);  // well past exec, inside the library's start-up
        swarm.signal(GetParam().number);
        pause_ms(1000);
        ASSERT_TRUE(swarm.running()) << "it ended while the server was still held";
        auto since = std::chrono::steady_clock::now();
        grab.reset();
        EXPECT_TRUE(ended_as(swarm, Outcome::either, since)) << "once the server let go";
    }
}

INSTANTIATE_TEST_SUITE_P(Session, QuitDuringStartUp,
                         testing::Values(QuitSignal{SIGTERM}, QuitSignal{SIGINT}, QuitSignal{SIGHUP}),
                         [](const testing::TestParamInfo<QuitSignal> &info) { return sigabbrev_np(info.param.number); });

// A tap of Escape, press and release in one go as on-screen keyboards and
// remote desktops send it, quits even when it falls between two frames.
class EscapeTap : public testing::TestWithParam<Desk> {};

TEST_P(EscapeTap, QuitsEveryTime)
{
    const int runs = ending_runs(20);
    for (int run = 0; run < runs; run++) {
        SCOPED_TRACE("run " + std::to_string(run + 1) + " of " + std::to_string(runs));
        Session session(GetParam());
        ASSERT_TRUE(appears(session));
        pause_ms(run * 7 % 41);
        ASSERT_TRUE(session.x->xdotool("key Escape"));
        ASSERT_TRUE(ends_with_status(*session.swarm, 0, END_MS)) << "after a tap of Escape";
    }
}

INSTANTIATE_TEST_SUITE_P(Session, EscapeTap, testing::Values(Desk::full_screen, Desk::window),
                         [](const testing::TestParamInfo<Desk> &info) { return desk_name(info.param); });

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
    ASSERT_TRUE(appears(session));
    // The library shows its full-screen window inside set_gfx_mode, before
    // the program can name it, and under load the screen can light up in
    // that moment: read the windows again until they all carry a pid.
    std::vector<WindowIdentity> windows;
    wait_until(START_MS, [&] {
        windows = identities(session.display(), "swarm");
        return std::all_of(windows.begin(), windows.end(), [](const WindowIdentity &w) { return w.pid > 0; });
    });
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
