// An ARM package's program (arm64 or armhf), as dpkg -x unpacks it, under
// QEMU's user-mode emulator on a private Xvfb: it draws the field, follows the
// mouse, takes Enter and ends as on x86-64. QEMU runs it with the target's
// libraries apt installed beside the host's, as an ARM machine's own would be.

#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <set>

#include "session.h"
#include "xsession.h"

#if !defined(SWARM_QEMU_PROGRAM)
#error "SWARM_QEMU_PROGRAM must name the ARM program under test"
#endif

namespace {

constexpr int W = 800, H = 600;      // the field, pixels
constexpr int START_MS = 60000;      // time allowed for the first picture under emulation
constexpr int EXIT_MS = 10000;       // time allowed to end after a key or a signal
constexpr int FEWEST_SQUARES = 150;  // of 300: some overlap, some are nearly black

// The ARM program under QEMU, with these extra settings, once prepare has
// seen its folder.
std::unique_ptr<Program> emulated(const XServer &x, const std::vector<std::string> &env = {},
                                  const std::function<void(const std::string &)> &prepare = nullptr)
{
    return std::make_unique<Program>(x.name(), std::vector<std::string>{}, env, prepare,
                                     std::vector<std::string>{SWARM_QEMU, SWARM_QEMU_PROGRAM});
}

// Whether the field shows the swarm within ms milliseconds.
bool shows_field(const XServer &x, int ms)
{
    return wait_until(ms, [&] { return field_squares(screen_corner(x.name(), W, H)) >= FEWEST_SQUARES; }, 200);
}

// The ARM program started on a fresh Xvfb, and its field shown.
class Emulated : public testing::Test {
protected:
    XServer x;
    std::unique_ptr<Program> swarm;

    void SetUp() override
    {
        swarm = emulated(x);
        ASSERT_TRUE(shows_field(x, START_MS)) << "no field with the swarm on it: " << fate(*swarm);
    }
};

TEST_F(Emulated, DrawsTheField)
{
    EXPECT_TRUE(swarm->running()) << fate(*swarm);
    std::string text;
    EXPECT_FALSE(swarm->error_file(text)) << "ferr.txt written: " << text;
}

TEST_F(Emulated, TheCrosshairFollowsTheMouse)
{
    for (auto [column, row] : {std::pair<int, int>{200, 150}, {600, 450}, {0, 0}}) {
        EXPECT_EQ(move_crosshair(x, column, row, EXIT_MS), (std::pair<int, int>{column, row}))
            << "the crosshair where the mouse was put";
    }
}

TEST_F(Emulated, EnterChangesThePalette)
{
    std::set<unsigned> before;
    for (unsigned p : screen_corner(x.name(), W, H).pixels)
        before.insert(p);
    ASSERT_TRUE(x.xdotool("keydown Return"));
    pause_ms(1000);
    x.xdotool("keyup Return");
    pause_ms(500);
    int fresh = 0;
    for (unsigned p : screen_corner(x.name(), W, H).pixels)
        fresh += before.count(p) == 0;
    EXPECT_GT(fresh, 1000) << "pixels in colours not seen before Enter";
}

struct EndingCase {
    const char *name;
    std::function<void(const XServer &, Program &)> end;
};

void PrintTo(const EndingCase &c, std::ostream *os) { *os << c.name; }

class EmulatedEnding : public testing::TestWithParam<EndingCase> {};

TEST_P(EmulatedEnding, EndsWithStatusZero)
{
    XServer x;
    auto swarm = emulated(x);
    ASSERT_TRUE(shows_field(x, START_MS)) << fate(*swarm);
    GetParam().end(x, *swarm);
    EXPECT_TRUE(ends_with_status(*swarm, 0, EXIT_MS)) << "after " << GetParam().name;
    x.xdotool("keyup Escape");
}

INSTANTIATE_TEST_SUITE_P(
    Emulated, EmulatedEnding,
    testing::Values(EndingCase{"Escape", [](const XServer &x, Program &) { x.xdotool("keydown Escape"); }},
                    EndingCase{"SIGTERM", [](const XServer &, Program &p) { p.signal(SIGTERM); }}),
    [](const testing::TestParamInfo<EndingCase> &info) { return std::string(info.param.name); });

TEST(EmulatedFailure, AModeThatCannotBeSetLeavesTheLibrarysWords)
{
    // DGA, which Xvfb lacks, makes the mode fail after the library came up.
    XServer x;
    auto swarm = emulated(x, {"ALLEGRO=."}, [](const std::string &folder) {
        std::ofstream(folder + "/allegro.cfg") << "[graphics]\ngfx_card = DGA2\n";
    });
    ASSERT_TRUE(ends_with_status(*swarm, 1, START_MS));
    std::string text;
    ASSERT_TRUE(swarm->error_file(text)) << "no ferr.txt";
    EXPECT_EQ(text, "DGA extension is not supported") << "the library's own text, with no line end";
}

}  // namespace
