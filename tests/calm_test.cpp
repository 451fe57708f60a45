// The real program beside a desktop settings manager: where the desktop asks
// for reduced motion (Gtk/EnableAnimations 0), Enter held shows a new
// palette at most three times a second; otherwise, or where the setting is
// missing or garbled, every frame. Counted as the X server shows it, by the
// crosshair's colour.

#include <gtest/gtest.h>
#include <memory>
#include <vector>

#include "session.h"
#include "settings.h"
#include "xsession.h"

namespace {

constexpr int EXIT_MS = 3000;       // time allowed to quit after Escape
constexpr int SETTLE_MS = 500;      // time allowed for the program to read a changed setting

// The program on its own Xvfb, where a case puts a settings manager first.
class Calm : public testing::Test {
protected:
    std::unique_ptr<XServer> x = std::make_unique<XServer>();
    std::unique_ptr<Program> swarm;

    // Starts it, the mouse at the centre, and holds Enter down.
    void start_holding_enter()
    {
        ASSERT_TRUE(x->xdotool("mousemove 400 300"));
        swarm = std::make_unique<Program>(x->name());
        ASSERT_TRUE(wait_for_picture(x->name(), START_MS)) << "the swarm never appeared: " << fate(*swarm);
        ASSERT_TRUE(x->xdotool("keydown Return"));
    }

    // How the crosshair's colour changes over ms milliseconds.
    ColourChanges watch(int ms) { return colour_changes(x->name(), 400, 300, ms); }

    // Escape ends it with status 0, whatever the settings did.
    void quit()
    {
        x->xdotool("keyup Return");
        ASSERT_TRUE(x->xdotool("keydown Escape"));
        EXPECT_TRUE(ends_with_status(*swarm, 0, EXIT_MS)) << "after Escape";
        x->xdotool("keyup Escape");
    }
};

TEST_F(Calm, AnimationsOffHoldTheFlashingUntilTheManagerDies)
{
    Xsettingsd settings(*x, 0);
    start_holding_enter();
    EXPECT_TRUE(calm(watch(3000))) << "Gtk/EnableAnimations 0, Enter held";
    settings.kill();
    pause_ms(SETTLE_MS);
    EXPECT_TRUE(busy(watch(1000), 1000)) << "after the settings manager died";
    quit();
}

TEST_F(Calm, ReducedMotionTurnedOnDuringTheRunIsFollowed)
{
    Xsettingsd settings(*x, 1);
    start_holding_enter();
    EXPECT_TRUE(busy(watch(1000), 1000)) << "Gtk/EnableAnimations 1, Enter held";
    ASSERT_TRUE(settings.publish(0)) << "xsettingsd never published the new value";
    pause_ms(SETTLE_MS);
    EXPECT_TRUE(calm(watch(3000))) << "after Gtk/EnableAnimations went to 0";
    quit();
}

// A property that is not what the XSETTINGS layout says.
struct Garbled {
    const char *what;
    std::vector<unsigned char> bytes;
};

void PrintTo(const Garbled &g, std::ostream *os)
{
    *os << g.what;
}

// Gtk/EnableAnimations 0 as GNOME's daemon lays it out, least significant
// byte first, alone in the property.
const std::vector<unsigned char> ANIMATIONS_OFF = {
    0, 0, 0, 0,  1, 0, 0, 0,  1, 0, 0, 0,                    // order, serial, one setting
    0, 0, 20, 0, 'G', 't', 'k', '/', 'E', 'n', 'a', 'b', 'l', 'e',
    'A', 'n', 'i', 'm', 'a', 't', 'i', 'o', 'n', 's', 0, 0, 0, 0,  // integer, its name, serial
    0, 0, 0, 0};                                             // the value

std::vector<unsigned char> cut(std::vector<unsigned char> bytes, size_t keep)
{
    bytes.resize(keep);
    return bytes;
}

class GarbledSettings : public Calm, public testing::WithParamInterface<Garbled> {};

TEST_P(GarbledSettings, LeaveTheRateAsItWasAndTheEndClean)
{
    PlantedSettings settings(x->name(), GetParam().bytes);
    start_holding_enter();
    EXPECT_TRUE(busy(watch(1000), 1000)) << GetParam().what;
    quit();
}

INSTANTIATE_TEST_SUITE_P(Xsettings, GarbledSettings,
                         testing::Values(Garbled{"garbage", std::vector<unsigned char>(48, 0xa5)},
                                         Garbled{"cut inside the value", cut(ANIMATIONS_OFF, 42)},
                                         Garbled{"a name's length past the end", [] {
                                                     std::vector<unsigned char> b = ANIMATIONS_OFF;
                                                     b[14] = 0xff;
                                                     return b;
                                                 }()}));

// The same bytes, whole, are read: the garbled cases fail for their faults,
// not for a layout the program would never take.
TEST_F(Calm, APlantedPropertyWholeIsRead)
{
    PlantedSettings settings(x->name(), ANIMATIONS_OFF);
    start_holding_enter();
    EXPECT_TRUE(calm(watch(2000))) << "the planted Gtk/EnableAnimations 0";
    quit();
}

}  // namespace
