// The frame pass: commit, move with wrap-around, squares clipped at the edges,
// draw order, the crosshair and the copy to the screen, read back as palette
// indices.

#include <allegro.h>
#include <cstring>
#include <gtest/gtest.h>

#include "frame.h"
#include "swarm.h"

namespace {

constexpr int VISEUR = 255;  // crosshair index

class Frame : public testing::Test {
protected:
    // Created anew for each test, so no pixels carry over from one test's buffer to the next.
    BITMAP *tampon = nullptr;

    // Every particle parked still and invisible, in the background colour.
    void SetUp() override
    {
        // All zero means position (0, 0), no step and index 0, both current and pending. A commit
        // therefore changes nothing, and the parked squares pile up on (0, 0) to (5, 5) in the
        // background colour.
        std::memset(obj, 0, sizeof obj);
        tampon = create_bitmap(LARGEUR, HAUTEUR);
        ASSERT_NE(tampon, nullptr);
        // No test draws with index 77, so a pixel the frame fails to copy stays distinguishable
        // from background 0.
        clear_to_color(screen, 77);
        mouse_x = 400;
        mouse_y = 300;
    }

    // GoogleTest calls this even when the assertion in SetUp fails; destroy_bitmap accepts the
    // null pointer left then.
    void TearDown() override { destroy_bitmap(tampon); }

    // Gives particle i a position and a pending slot.
    static void set(int i, int x, int y, int vx, int vy, int couleur)
    {
        obj[i].x = x;
        obj[i].y = y;
        // Only the pending values are set: the current step and colour keep their old values until
        // affiche commits the slot.
        obj[i].vx_suivant = vx;
        obj[i].vy_suivant = vy;
        obj[i].couleur_suivante = couleur;
    }

    // Pixels of colour c in the rectangle (x1, y1)-(x2, y2) of the screen.
    static int count(int x1, int y1, int x2, int y2, int c)
    {
        int n = 0;
        // Both bounds are inclusive, so 100 to 105 covers six columns.
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                n += getpixel(screen, x, y) == c;
        return n;
    }
};

struct MoveCase {
    int x, y, vx, vy;
    int new_x, new_y;
};

// GoogleTest finds this by argument type and prints it for a failing case instead of raw bytes.
void PrintTo(const MoveCase &c, std::ostream *os)
{
    *os << "(" << c.x << ", " << c.y << ") by (" << c.vx << ", " << c.vy << ")";
}

class Move : public Frame, public testing::WithParamInterface<MoveCase> {};

TEST_P(Move, StepsOnceAroundTheTorusAndDrawsAtTheNewSpot)
{
    const MoveCase &c = GetParam();
    mouse_x = 700;  // keep the crosshair off every case
    mouse_y = 500;
    // The last index, so that no parked particle covers its square.
    const int i = NB_OBJ - 1;
    set(i, c.x, c.y, c.vx, c.vy, 9);
    affiche(tampon);
    EXPECT_EQ(obj[i].x, c.new_x) << "x after stepping " << c.vx << " from " << c.x;
    EXPECT_EQ(obj[i].y, c.new_y) << "y after stepping " << c.vy << " from " << c.y;
    EXPECT_EQ(getpixel(screen, c.new_x, c.new_y), 9) << "square drawn where the particle now is";
}

// The first case steps 2 - 5 = -3, which wraps to -3 + 800 = 797; the second steps 598 + 4 = 602,
// which wraps to 602 - 600 = 2.
INSTANTIATE_TEST_SUITE_P(Frame, Move,
                         testing::Values(MoveCase{2, 10, -5, 0, 797, 10},
                                         MoveCase{10, 598, 0, 4, 10, 2},
                                         MoveCase{799, 599, 1, 1, 0, 0},
                                         MoveCase{0, 0, -1, -1, 799, 599},
                                         MoveCase{400, 300, 5, -5, 405, 295},
                                         MoveCase{123, 456, 0, 0, 123, 456}));

TEST_F(Frame, CommitsThePendingSlot)
{
    set(0, 100, 100, 3, -2, 42);
    // Stale values that differ from the pending ones: a move made before the commit would give x =
    // 107, not 103.
    obj[0].vx = obj[0].vy = obj[0].couleur = 7;
    affiche(tampon);
    EXPECT_EQ(obj[0].vx, 3);
    EXPECT_EQ(obj[0].vy, -2);
    EXPECT_EQ(obj[0].couleur, 42);
    EXPECT_EQ(obj[0].x, 103) << "moved with the committed step, not the old one";
    EXPECT_EQ(obj[0].y, 98);
}

TEST_F(Frame, DrawsASixBySixSquare)
{
    set(0, 100, 200, 0, 0, 33);
    affiche(tampon);
    EXPECT_EQ(count(100, 200, 105, 205, 33), 36) << "the square fills (x, y) to (x + 5, y + 5)";
    // The same 36 in a rectangle one pixel larger on each side leaves none for the border.
    EXPECT_EQ(count(99, 199, 106, 206, 33), 36) << "nothing of the square outside it";
}

TEST_F(Frame, ClipsSquaresAtTheRightAndBottomEdges)
{
    set(0, 797, 597, 0, 0, 33);
    affiche(tampon);
    // The square would reach column 802 and row 602; only columns 797 to 799 and rows 597 to 599
    // exist.
    EXPECT_EQ(count(797, 597, 799, 599, 33), 9) << "the visible 3x3 corner is drawn";
    EXPECT_EQ(count(0, 0, 5, 5, 33) + count(0, 597, 5, 599, 33) + count(797, 0, 799, 5, 33), 0)
        << "no part of the square wraps to the opposite edges";
}

TEST_F(Frame, HigherIndexCoversLowerAndCrosshairCoversAll)
{
    set(10, 200, 200, 0, 0, 11);
    set(20, 203, 200, 0, 0, 22);
    // Column 204 crosses particle 20's square, while row 100 stays clear of the pixels read at row
    // 201.
    mouse_x = 204;
    mouse_y = 100;
    affiche(tampon);
    EXPECT_EQ(getpixel(screen, 202, 201), 11) << "only particle 10 here";
    EXPECT_EQ(getpixel(screen, 203, 201), 22) << "particle 20 covers particle 10";
    EXPECT_EQ(getpixel(screen, 204, 201), VISEUR) << "the crosshair covers the particles";
}

TEST_F(Frame, CrosshairSpansTheWholeScreenAtTheMouse)
{
    struct Position {
        int x, y;
    } positions[] = {{400, 300}, {0, 0}, {799, 599}, {17, 583}};
    for (auto p : positions) {
        SCOPED_TRACE("mouse at " + std::to_string(p.x) + ", " + std::to_string(p.y));
        mouse_x = p.x;
        mouse_y = p.y;
        // The buffer is reused, so lines left from the previous position would raise the total
        // below.
        affiche(tampon);
        EXPECT_EQ(count(p.x, 0, p.x, HAUTEUR - 1, VISEUR), HAUTEUR) << "vertical line, top to bottom";
        EXPECT_EQ(count(0, p.y, LARGEUR - 1, p.y, VISEUR), LARGEUR) << "horizontal line, edge to edge";
        // The two lines share the pixel at the mouse, hence 800 + 600 - 1 = 1399.
        EXPECT_EQ(count(0, 0, LARGEUR - 1, HAUTEUR - 1, VISEUR), LARGEUR + HAUTEUR - 1)
            << "nothing else in the crosshair colour";
    }
}

TEST_F(Frame, ShowsTheWholeBufferAndNothingOfTheLastFrame)
{
    set(0, 50, 50, 0, 0, 5);
    affiche(tampon);
    set(0, 600, 400, 0, 0, 6);
    affiche(tampon);
    EXPECT_EQ(count(50, 50, 55, 55, 5), 0) << "last frame's square is gone";
    EXPECT_EQ(count(600, 400, 605, 405, 6), 36);
    // The default crosshair at (400, 300) misses the square, so the two areas are subtracted
    // separately.
    EXPECT_EQ(count(0, 0, LARGEUR - 1, HAUTEUR - 1, 0), LARGEUR * HAUTEUR - 36 - (LARGEUR + HAUTEUR - 1))
        << "every other pixel is background: the screen was copied whole";
    // Comparing LARGEUR bytes per row relies on one byte per pixel.
    for (int y = 0; y < HAUTEUR; y++)
        ASSERT_EQ(std::memcmp(screen->line[y], tampon->line[y], LARGEUR), 0) << "screen row " << y << " differs";
}

TEST_F(Frame, BackgroundColouredParticleIsInvisible)
{
    set(0, 300, 300, 0, 0, 0);
    // The default crosshair's row 300 would cover six pixels of this square and leave 30.
    mouse_x = 0;
    mouse_y = 0;
    affiche(tampon);
    EXPECT_EQ(count(300, 300, 305, 305, 0), 36);
}

}  // namespace
