// The neon palette: its invariants under the real generator, and its exact
// walk, bounce and turns under scripted draws.

#include <allegro.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

#include "headless.h"
#include "palette.h"

namespace {

// A draw giving direction -1, 0 or +1.
constexpr int DOWN = 0, STILL = 1, UP = 2;

class Neon : public testing::Test {
protected:
    void SetUp() override
    {
        clear_draws();
        reset_draw_count();
    }
    void TearDown() override { clear_draws(); }

    // Component k (0 red, 1 green, 2 blue) of entry i.
    static int level(int i, int k)
    {
        return k == 0 ? gPal[i].r : k == 1 ? gPal[i].g : gPal[i].b;
    }

    // The component k over the first n entries.
    static std::vector<int> walk(int k, int n = 256)
    {
        std::vector<int> v;
        for (int i = 0; i < n; i++)
            v.push_back(level(i, k));
        return v;
    }
};

TEST_F(Neon, EveryPaletteIsASmoothGradientFromBlack)
{
    for (unsigned seed = 1; seed <= 200; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        srand(seed);
        for (RGB &c : gPal)
            c.filler = 0xAB;
        neonpal(gPal);
        ASSERT_TRUE(gPal[0].r == 0 && gPal[0].g == 0 && gPal[0].b == 0) << "entry 0 is black";
        for (int i = 0; i < 256; i++) {
            ASSERT_EQ(gPal[i].filler, 0xAB) << "entry " << i << ": the filler byte is not ours";
            for (int k = 0; k < 3; k++) {
                ASSERT_TRUE(level(i, k) >= 0 && level(i, k) <= 63) << "entry " << i << " component " << k;
                if (i > 0) {
                    ASSERT_LE(abs(level(i, k) - level(i - 1, k)), 1)
                        << "entries " << i - 1 << " and " << i << " component " << k;
                }
            }
        }
    }
}

TEST_F(Neon, InstallsThePaletteItDraws)
{
    srand(3);
    neonpal(gPal);
    PALETTE installed;
    get_palette(installed);
    for (int i = 0; i < 256; i++)
        ASSERT_TRUE(installed[i].r == gPal[i].r && installed[i].g == gPal[i].g && installed[i].b == gPal[i].b)
            << "installed entry " << i << " differs from the drawn one";
}

TEST_F(Neon, SuccessiveCallsStartAfreshWithNewDirections)
{
    srand(11);
    neonpal(gPal);
    PALETTE first;
    std::copy(gPal, gPal + 256, first);
    neonpal(gPal);
    int same = 0;
    for (int i = 0; i < 256; i++)
        same += first[i].r == gPal[i].r && first[i].g == gPal[i].g && first[i].b == gPal[i].b;
    EXPECT_LT(same, 256) << "a second call draws a different palette";
    EXPECT_TRUE(gPal[0].r == 0 && gPal[0].g == 0 && gPal[0].b == 0) << "and starts again from black";
}

// Up 0..63, 63 twice, down to 0, 0 twice, up again: period 128.
int triangle(int i)
{
    int phase = i % 128;
    return phase < 64 ? phase : 127 - phase;
}

TEST_F(Neon, ClimbsAndBouncesOffBothBoundsWithoutDrawing)
{
    // All three climb, and no draw ever turns them.
    script_draws({UP, UP, UP});
    script_every_draw(STILL);
    neonpal(gPal);
    for (int k = 0; k < 3; k++)
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(level(i, k), triangle(i)) << "entry " << i << " component " << k;
    // Three directions, then one draw per component and entry except the four
    // bounces each (after entries 63, 127, 191 and 255).
    EXPECT_EQ(draws_taken(), 3 + 3 * (256 - 4));
}

TEST_F(Neon, StartingDownwardsBouncesOffZeroAtOnce)
{
    script_draws({DOWN, STILL, STILL});
    script_every_draw(STILL);
    neonpal(gPal);
    EXPECT_EQ(walk(0, 3), (std::vector<int>{0, 0, 1}))
        << "red reads 0 on entries 0 and 1, then climbs";
    for (int i = 1; i < 256; i++)
        ASSERT_EQ(level(i, 0), triangle(i - 1)) << "red is the climb one entry late, at entry " << i;
    EXPECT_EQ(walk(1), std::vector<int>(256, 0)) << "green never moves";
    EXPECT_EQ(walk(2), std::vector<int>(256, 0)) << "blue never moves";
    EXPECT_EQ(draws_taken(), 3 + 3 * 256 - 4) << "red's bounces after entries 0, 64, 128 and 192 take no draw";
}

struct TurnCase {
    int draw;    // red's first 1-in-32 draw
    bool turns;  // its low five bits are all zero
};

void PrintTo(const TurnCase &c, std::ostream *os) { *os << "draw " << c.draw; }

class Turn : public Neon, public testing::WithParamInterface<TurnCase> {};

TEST_P(Turn, TurnsOnlyWhenTheLowFiveBitsAreZero)
{
    const TurnCase &c = GetParam();
    // All start still; at entry 0 red draws c.draw, and on a turn one more
    // draw sets it climbing.
    script_draws({STILL, STILL, STILL, c.draw});
    if (c.turns)
        script_draws({UP});
    script_draws({STILL, STILL});
    script_every_draw(STILL);
    neonpal(gPal);
    std::vector<int> red = walk(0, 5);
    std::vector<int> expected = c.turns ? std::vector<int>{0, 0, 1, 2, 3} : std::vector<int>(5, 0);
    EXPECT_EQ(red, expected) << "draw " << c.draw;
    // A turn takes one more draw; red then climbs and bounces three times
    // (after entries 64, 128 and 192), drawing nothing at each bounce.
    EXPECT_EQ(draws_taken(), 3 + 3 * 256 + (c.turns ? 1 - 3 : 0));
}

INSTANTIATE_TEST_SUITE_P(Neon, Turn,
                         testing::Values(TurnCase{0, true}, TurnCase{32, true}, TurnCase{64, true},
                                         TurnCase{1, false}, TurnCase{31, false}, TurnCase{33, false},
                                         TurnCase{RAND_MAX, false}));

}  // namespace
