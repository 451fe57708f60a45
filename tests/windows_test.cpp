// The Windows build, swarm.exe, under Wine on the servers the other tests
// use: Xorg's dummy driver for full screen, Xvfb with openbox for a window.
// Wine's DirectInput lacks the keyboard and mouse devices the library asks
// Windows for, so the input cases run the build whose library asks for the
// plain ones (SWARM_EXE_PLAIN_INPUT); everything else runs the shipped one.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "xsession.h"

#if !defined(SWARM_EXE) || !defined(SWARM_EXE_PLAIN_INPUT)
#error "SWARM_EXE and SWARM_EXE_PLAIN_INPUT must name the Windows builds under test"
#endif

namespace {

constexpr int W = 800, H = 600;       // the field, pixels
constexpr int START_MS = 30000;       // time allowed for the first picture under Wine
constexpr int EXIT_MS = 10000;        // time allowed to end after a key or a close
constexpr int FEWEST_SQUARES = 150;   // of 300: some overlap, some are nearly black
constexpr int HIDDEN_MS = 5000;       // a window left this long at its first sliver is taken as hidden
constexpr int HIDDEN_TRIES = 3;       // starts made where Wine leaves the window hidden, at most

int hidden_starts = 0;  // starts in which Wine left the window hidden, and that were made again

// How many times each case runs: SWARM_WINDOWS_RUNS, or else 3.
int runs()
{
    return runs_from_env("SWARM_WINDOWS_RUNS", 3);
}

// A Wine prefix of the suite's own, made once, and its server ended at the end.
class WinePrefix : public testing::Environment {
public:
    void SetUp() override
    {
        folder_ = scratch_folder("swarm-wine");
        setenv("WINEPREFIX", folder_.c_str(), 1);
        setenv("WINEDEBUG", "-all", 1);
        // No display while Wine makes its prefix: nothing to show.
        ASSERT_EQ(std::system("env -u DISPLAY wineboot -i >/dev/null 2>&1"), 0) << "wineboot -i";
        end_wine_session();
    }

    // Ends Wine's session and waits for its server. Wine keeps its server and
    // desktop process a few seconds past its last program, bound to the
    // display they started on; a program started meanwhile on another
    // display (each test has a server of its own) gets that desktop, and
    // its window or mode fails. One user's desktop never changes display.
    static void end_wine_session() { std::system("wineserver -k >/dev/null 2>&1; wineserver -w >/dev/null 2>&1"); }

    void TearDown() override
    {
        printf("Wine left the window hidden in %d starts, each made again\n", hidden_starts);
        end_wine_session();
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
        // Wine's server leaves its socket's folder, wine-XXXXXX, in TMPDIR.
        const std::filesystem::path tmp = std::filesystem::path(folder_).parent_path();
        for (const auto &entry : std::filesystem::directory_iterator(tmp, ignored))
            if (entry.path().filename().string().rfind("wine-", 0) == 0)
                std::filesystem::remove_all(entry.path(), ignored);
    }

private:
    std::string folder_;
};

// A desktop the Windows build runs on.
enum class Desk {
    full_screen,  // Xorg's dummy driver, with an 800x600 mode: the library's autodetection
    window,       // a larger Xvfb with openbox, and the library asked for its GDI window driver
};

const char *desk_name(Desk desk)
{
    return desk == Desk::full_screen ? "full_screen" : "window";
}

void PrintTo(Desk desk, std::ostream *os) { *os << desk_name(desk); }

// swarm.exe running under Wine on a desktop of one kind, copied into the
// program's folder with the library's configuration beside it.
struct WineSession {
    std::unique_ptr<XServer> x;
    std::unique_ptr<WindowManager> openbox;
    std::unique_ptr<Program> swarm;

    WineSession(Desk desk, const char *exe, const std::string &config = "")
    {
        // The window and its frame fit the screen, so that the whole field
        // shows. The GDI driver, as the DirectX one hangs in its shutdown
        // under Wine.
        x = std::make_unique<XServer>(desk == Desk::full_screen ? XServer::Kind::xorg : XServer::Kind::desktop);
        if (desk == Desk::window)
            openbox = std::make_unique<WindowManager>(*x);
        const std::string cfg = !config.empty() ? config
                                : desk == Desk::window ? "[graphics]\ngfx_card = GDIB\n"
                                                       : "";
        swarm = std::make_unique<Program>(
            x->name(), std::vector<std::string>{}, std::vector<std::string>{},
            [&](const std::string &folder) {
                std::filesystem::copy_file(exe, folder + "/swarm.exe");
                if (!cfg.empty())
                    std::ofstream(folder + "/allegro.cfg") << cfg;
            },
            std::vector<std::string>{"wine", "swarm.exe"});
    }

    ~WineSession()
    {
        swarm.reset();
        WinePrefix::end_wine_session();
    }

    // The field as shown: the window's picture, or the screen's top-left
    // 800x600, where full screen puts it.
    Picture field() const
    {
        return openbox ? window_picture(x->name(), "swarm") : screen_corner(x->name(), W, H);
    }

    // Whether the field shows within ms milliseconds: 800x600 with the swarm
    // on it. False sooner where Wine leaves the window hidden (see started).
    bool shows_field(int ms) const
    {
        int hidden_ms = 0;
        bool shown = false;
        wait_until(
            ms,
            [&] {
                shown = field_squares(field()) >= FEWEST_SQUARES;
                hidden_ms = left_hidden() ? hidden_ms + 200 : 0;
                return shown || hidden_ms >= HIDDEN_MS;
            },
            200);
        return shown;
    }

    // Whether the window titled swarm is still at the size and place Wine
    // made it with, a sliver above the screen's top left.
    bool left_hidden() const
    {
        if (!openbox)
            return false;
        Onlooker o(x->name());
        std::vector<Window> windows;
        if (o.dpy != nullptr)
            find_titled(o.dpy, DefaultRootWindow(o.dpy), "swarm", windows);
        for (Window w : windows) {
            XWindowAttributes attr;
            if (XGetWindowAttributes(o.dpy, w, &attr) && attr.width < 200 && attr.height < 10)
                return true;
        }
        return false;
    }

    // What the field shows now, for a failure's message.
    std::string seen() const
    {
        const Picture shot = field();
        return fate(*swarm) + "; the field read " + std::to_string(shot.width) + "x" + std::to_string(shot.height) +
               " with " + std::to_string(field_squares(shot)) + " squares";
    }

    // Where the field's top-left corner is on the screen.
    std::pair<int, int> field_origin() const
    {
        Onlooker o(x->name());
        std::vector<Window> windows;
        if (o.dpy != nullptr)
            find_titled(o.dpy, DefaultRootWindow(o.dpy), "swarm", windows);
        int left = 0, top = 0;
        Window child;
        if (!windows.empty())
            XTranslateCoordinates(o.dpy, windows[0], DefaultRootWindow(o.dpy), 0, 0, &left, &top, &child);
        return {left, top};
    }

    // Gives the window the X focus, without which Wine passes it no key.
    bool focus() const
    {
        return x->xdotool("search --name '^swarm$' windowactivate --sync") ||
               x->xdotool("search --name '^swarm$' windowfocus --sync");
    }
};

// swarm.exe started under Wine on a desktop of kind desk, once its field
// shows, or as it is when it does not. Now and then (1 start in 12 here, with
// a window manager and without) Wine leaves the program's window at the
// size and place it was made with, 110x2 above the screen's top left, though
// the library has sized it: a fault of Wine's, not the program's, which
// Windows does not share. Such a start is made again, up to HIDDEN_TRIES
// times in all, and counted: twice in a row came in one of three CI runs.
std::unique_ptr<WineSession> started(Desk desk, const char *exe, const std::string &config = "")
{
    auto session = std::make_unique<WineSession>(desk, exe, config);
    for (int tries = 1; tries < HIDDEN_TRIES; tries++) {
        if (session->shows_field(START_MS) || !session->left_hidden())
            return session;
        hidden_starts++;
        session.reset();
        session = std::make_unique<WineSession>(desk, exe, config);
    }
    return session;
}

class Starts : public testing::TestWithParam<Desk> {};

TEST_P(Starts, DrawsTheFieldEveryTime)
{
    if (GetParam() == Desk::full_screen)
        if (const std::string why = xorg_unavailable(); !why.empty())
            GTEST_SKIP() << why;
    long slowest = 0;
    for (int run = 0; run < runs(); run++) {
        SCOPED_TRACE("run " + std::to_string(run + 1) + " of " + std::to_string(runs()));
        const auto since = std::chrono::steady_clock::now();
        auto session = started(GetParam(), SWARM_EXE);
        ASSERT_TRUE(session->shows_field(START_MS)) << "no 800x600 field with the swarm on it: " << session->seen();
        const auto took = std::chrono::steady_clock::now() - since;
        slowest = std::max(slowest, long(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
        EXPECT_TRUE(session->swarm->running()) << fate(*session->swarm);
    }
    RecordProperty("slowest_start_ms", static_cast<int>(slowest));
}

INSTANTIATE_TEST_SUITE_P(Wine, Starts, testing::Values(Desk::full_screen, Desk::window),
                         [](const testing::TestParamInfo<Desk> &info) { return desk_name(info.param); });

TEST(Wine, CloseButtonEndsWithStatusZero)
{
    for (int run = 0; run < runs(); run++) {
        SCOPED_TRACE("run " + std::to_string(run + 1) + " of " + std::to_string(runs()));
        auto session = started(Desk::window, SWARM_EXE);
        ASSERT_TRUE(session->shows_field(START_MS)) << session->seen();
        // As a user closes the window in front: a close asked for while the
        // window manager is still taking the window in can go astray.
        ASSERT_TRUE(session->focus()) << "the window never took the focus";
        ASSERT_TRUE(session->x->wmctrl("-c swarm")) << "wmctrl found no window titled swarm to close";
        EXPECT_TRUE(ends_with_status(*session->swarm, 0, EXIT_MS)) << "after the window manager closed it";
        std::string text;
        EXPECT_FALSE(session->swarm->error_file(text)) << "ferr.txt written: " << text;
    }
}

TEST(Wine, ALogoffEndsWithStatusZero)
{
    auto session = started(Desk::window, SWARM_EXE);
    ASSERT_TRUE(session->shows_field(START_MS)) << session->seen();
    // Ends the Wine session as a Windows logoff does: WM_QUERYENDSESSION,
    // then WM_ENDSESSION, to every window.
    ASSERT_EQ(std::system(("DISPLAY=" + session->x->name() + " wineboot -e >/dev/null 2>&1").c_str()), 0);
    EXPECT_TRUE(ends_with_status(*session->swarm, 0, EXIT_MS)) << "after the logoff";
}

TEST(Wine, AModeThatCannotBeSetLeavesTheLibrarysWords)
{
    // DirectDraw overlays, which Wine lacks, make the mode fail after the
    // library itself came up.
    for (int run = 0; run < runs(); run++) {
        SCOPED_TRACE("run " + std::to_string(run + 1) + " of " + std::to_string(runs()));
        WineSession session(Desk::window, SWARM_EXE, "[graphics]\ngfx_card = DXOV\n");
        ASSERT_TRUE(ends_with_status(*session.swarm, 1, START_MS));
        std::string text;
        ASSERT_TRUE(session.swarm->error_file(text)) << "no ferr.txt";
        EXPECT_EQ(text, "Overlays not supported") << "the library's own text, with no line end";
    }
}

// Input, with the build whose library opens DirectInput's plain devices.
class Input : public testing::Test {
protected:
    std::unique_ptr<WineSession> session;

    void SetUp() override
    {
        session = started(Desk::window, SWARM_EXE_PLAIN_INPUT);
        ASSERT_TRUE(session->shows_field(START_MS)) << session->seen();
        ASSERT_TRUE(session->focus()) << "the window never took the focus";
    }

    // Moves the pointer by dx, dy in steps small enough for the library's
    // relative mouse, which takes a jump for a throw to the field's edge.
    void nudge(int dx, int dy)
    {
        const int steps = std::max(std::abs(dx), std::abs(dy)) / 4 + 1;
        for (int i = 0; i < steps; i++) {
            session->x->xdotool("mousemove_relative -- " + std::to_string(dx / steps) + " " +
                                std::to_string(dy / steps));
            pause_ms(10);
        }
    }

    // Where the crosshair crosses once it stops moving.
    std::pair<int, int> settled_crossing()
    {
        std::pair<int, int> last{-2, -2};
        for (int tries = 0; tries < 50; tries++) {
            pause_ms(100);
            const std::pair<int, int> now = crossing(session->field());
            if (now == last && now.first >= 0)
                return now;
            last = now;
        }
        return last;
    }
};

TEST_F(Input, TheCrosshairFollowsTheMouse)
{
    const std::pair<int, int> before = settled_crossing();
    ASSERT_GE(before.first, 0) << "no crosshair";
    nudge(-120, 80);
    const std::pair<int, int> after = settled_crossing();
    EXPECT_LT(after.first, before.first) << "the vertical line moved left with the mouse";
    EXPECT_GT(after.second, before.second) << "the horizontal line moved down with the mouse";
    nudge(200, -160);
    const std::pair<int, int> back = settled_crossing();
    EXPECT_GT(back.first, after.first) << "and right again";
    EXPECT_LT(back.second, after.second) << "and up again";
}

TEST_F(Input, EnterChangesThePalette)
{
    // Colours seen before, and after Enter: a new palette shows new colours.
    std::set<unsigned> before;
    for (unsigned p : session->field().pixels)
        before.insert(p);
    ASSERT_TRUE(session->x->xdotool("keydown Return"));
    pause_ms(300);
    session->x->xdotool("keyup Return");
    pause_ms(200);
    int fresh = 0;
    for (unsigned p : session->field().pixels)
        fresh += before.count(p) == 0;
    EXPECT_GT(fresh, 1000) << "pixels in colours not seen before Enter";
}

// "Show animations in Windows", which Wine keeps as one bit of
// UserPreferencesMask in the prefix's registry, written there as the
// settings panel does before the program starts. Wine reads it once a
// process, so a change during the run is not seen here.
void show_animations(bool on)
{
    const std::string mask = on ? "3000028012000000" : "3000028010000000";
    ASSERT_EQ(std::system(("env -u DISPLAY wine reg add 'HKCU\\Control Panel\\Desktop' /v UserPreferencesMask "
                           "/t REG_BINARY /d " + mask + " /f >/dev/null 2>&1").c_str()),
              0)
        << "wine reg add";
    WinePrefix::end_wine_session();
}

struct AnimationCase {
    const char *name;
    bool on;
    bool loaded;  // a busy process beside it on every core, so that the screen lags
    int ms;       // how long Enter is held and watched
};

// A process spinning on every core, as long as the object lives.
class Load {
public:
    Load()
    {
        for (unsigned i = 0; i < std::thread::hardware_concurrency(); i++) {
            const pid_t pid = fork();
            if (pid == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (volatile unsigned long n = 0;; n++) {
                }
            }
            spinners_.push_back(pid);
        }
    }
    ~Load()
    {
        for (pid_t pid : spinners_) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    Load(const Load &) = delete;
    Load &operator=(const Load &) = delete;

private:
    std::vector<pid_t> spinners_;
};

void PrintTo(const AnimationCase &c, std::ostream *os) { *os << c.name; }

// Enter held with the setting each way, the palette counted by the
// crosshair's colour as the X server shows it.
class Animations : public Input, public testing::WithParamInterface<AnimationCase> {
protected:
    void SetUp() override
    {
        show_animations(GetParam().on);
        Input::SetUp();
    }

    void TearDown() override
    {
        Input::TearDown();
        session.reset();
        show_animations(true);
    }
};

TEST_P(Animations, OffHoldsTheFlashingToThreeChangesASecond)
{
    const std::pair<int, int> cross = settled_crossing();
    ASSERT_GE(cross.first, 0) << "no crosshair";
    const std::pair<int, int> origin = session->field_origin();
    std::unique_ptr<Load> load = GetParam().loaded ? std::make_unique<Load>() : nullptr;
    ASSERT_TRUE(session->x->xdotool("keydown Return"));
    const ColourChanges seen = colour_changes(session->x->name(), origin.first + cross.first,
                                              origin.second + cross.second, GetParam().ms);
    session->x->xdotool("keyup Return");
    load.reset();
    if (GetParam().on)
        EXPECT_TRUE(busy(seen, GetParam().ms)) << "with animations shown";
    else
        EXPECT_TRUE(calm(seen)) << "with animations turned off";
}

INSTANTIATE_TEST_SUITE_P(Input, Animations,
                         testing::Values(AnimationCase{"shown", true, false, 3000},
                                         AnimationCase{"off", false, false, 3000},
                                         AnimationCase{"off_on_a_busy_machine", false, true, 20000}),
                         [](const testing::TestParamInfo<AnimationCase> &info) { return std::string(info.param.name); });

struct EscapeCase {
    const char *name;
    const char *keys;  // what xdotool sends
};

void PrintTo(const EscapeCase &c, std::ostream *os) { *os << c.name; }

class EscapeUnderWine : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeUnderWine, EndsWithStatusZero)
{
    for (int run = 0; run < runs(); run++) {
        SCOPED_TRACE("run " + std::to_string(run + 1) + " of " + std::to_string(runs()));
        auto session = started(Desk::window, SWARM_EXE_PLAIN_INPUT);
        ASSERT_TRUE(session->shows_field(START_MS)) << session->seen();
        ASSERT_TRUE(session->focus()) << "the window never took the focus";
        ASSERT_TRUE(session->x->xdotool(GetParam().keys));
        EXPECT_TRUE(ends_with_status(*session->swarm, 0, EXIT_MS)) << "after " << GetParam().name;
        session->x->xdotool("keyup Escape");
    }
}

INSTANTIATE_TEST_SUITE_P(Input, EscapeUnderWine,
                         testing::Values(EscapeCase{"tap", "key Escape"}, EscapeCase{"hold", "keydown Escape"}),
                         [](const testing::TestParamInfo<EscapeCase> &info) { return std::string(info.param.name); });

}  // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new WinePrefix);
    return RUN_ALL_TESTS();
}
