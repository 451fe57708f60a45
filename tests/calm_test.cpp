// The real program beside a desktop that asks for reduced motion, through
// its settings manager (Gtk/EnableAnimations 0) or its Settings portal
// (GNOME's enable-animations false, reduced-motion 1): Enter held shows a
// new palette at most three times a second; otherwise, or where the setting
// is missing, garbled, slow or gone, every frame. Counted as the X server
// shows it, by the crosshair's colour.

#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "desktop_bus.h"
#include "session.h"
#include "settings.h"
#include "xsession.h"

namespace {

constexpr int EXIT_MS = 3000;       // time allowed to quit after Escape
constexpr int SETTLE_MS = 500;      // time allowed for the program to read a changed setting
constexpr int FOLLOW_MS = 250;      // time allowed to follow a portal's signal once the bus has it
constexpr int BOUND_MS = 10000;     // the longest a portal that has not answered holds the palette
constexpr int FIND_MS = 1000;       // time allowed to find the crosshair whole on a screen it is being drawn to
const std::pair<int, int> WATCHED = {400, 300};  // the pixel counted, where the mouse puts the crosshair

// The program on its own Xvfb, where a case puts a settings manager first.
class Calm : public testing::Test {
protected:
    std::unique_ptr<XServer> x = std::make_unique<XServer>();
    std::unique_ptr<Program> swarm;

    // Starts it, the mouse at the centre, and holds Enter down; env may
    // name a session bus.
    void start_holding_enter(const std::vector<std::string> &env = {})
    {
        ASSERT_TRUE(x->xdotool("mousemove " + std::to_string(WATCHED.first) + " " + std::to_string(WATCHED.second)));
        swarm = std::make_unique<Program>(x->name(), std::vector<std::string>{}, env);
        ASSERT_TRUE(wait_for_picture(x->name(), START_MS)) << "the swarm never appeared: " << fate(*swarm);
        ASSERT_TRUE(x->xdotool("keydown Return"));
    }

    // How the crosshair's colour changes over ms milliseconds. It must
    // cross the pixel counted before and after, or the count would be of
    // squares drifting through it.
    ColourChanges watch(int ms)
    {
        expect_crosshair_watched("before");
        ColourChanges changes = colour_changes(x->name(), WATCHED.first, WATCHED.second, ms);
        expect_crosshair_watched("after");
        return changes;
    }

    // Whether the crosshair crosses the pixel counted: looked for again
    // while the screen shows part of one frame and part of the next.
    void expect_crosshair_watched(const char *when)
    {
        std::pair<int, int> at;
        EXPECT_TRUE(wait_until(FIND_MS, [&] {
            at = crossing(screen_corner(x->name(), 800, 600));
            return at == WATCHED;
        })) << "the crosshair crosses at " << at.first << ", " << at.second << " " << when
            << " the count, not at the pixel counted";
    }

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

// GNOME's key off before the run, as at a login where the person turned
// animations off in an earlier session: held from the first frame, and the
// key's changes during the run followed both ways.
TEST_F(Calm, GnomesAnimationsOffInThePortalHoldTheFlashingAndItsChangesAreFollowed)
{
    GnomePortal portal(*x, false);
    start_holding_enter({portal.bus().setting()});
    EXPECT_TRUE(calm(watch(3000))) << "GNOME's enable-animations false, Enter held";
    ASSERT_TRUE(portal.set_animations(true)) << "the portal never answered with the key turned on";
    pause_ms(SETTLE_MS);
    EXPECT_TRUE(busy(watch(1000), 1000)) << "after enable-animations went to true";
    ASSERT_TRUE(portal.set_animations(false)) << "the portal never answered with the key turned off";
    pause_ms(SETTLE_MS);
    EXPECT_TRUE(calm(watch(2000))) << "after enable-animations went back to false";
    quit();
}

TEST_F(Calm, ThePortalsReducedMotionHoldsTheFlashingUntilItChanges)
{
    StandInPortal portal("u 1 0");
    start_holding_enter({portal.bus().setting()});
    EXPECT_TRUE(calm(watch(3000))) << "reduced-motion 1, Enter held";
    portal.publish("u 0 0");
    pause_ms(SETTLE_MS);
    EXPECT_TRUE(busy(watch(1000), 1000)) << "after reduced-motion went to 0";
    quit();
}

// A portal that fails the program: whatever it does, the frames go on at
// their full rate and Escape ends the run with 0.
struct FailingPortal {
    const char *what;
    const char *setting;  // the stand-in's: type, value, delay in ms
    int gone_after_ms;    // when it is killed, or -1 for never
};

void PrintTo(const FailingPortal &p, std::ostream *os)
{
    *os << p.what;
}

class FailingPortals : public Calm, public testing::WithParamInterface<FailingPortal> {};

TEST_P(FailingPortals, LeaveTheFramesAtTheirRateAndTheEndClean)
{
    StandInPortal portal(GetParam().setting);
    start_holding_enter({portal.bus().setting()});
    if (GetParam().gone_after_ms >= 0) {
        pause_ms(GetParam().gone_after_ms);
        portal.kill();
    }
    EXPECT_TRUE(busy(watch(1000), 1000)) << GetParam().what;
    quit();
}

INSTANTIATE_TEST_SUITE_P(Portal, FailingPortals,
                         testing::Values(FailingPortal{"reduced-motion as a string", "s 1 0", -1},
                                         FailingPortal{"gone before it answers", "u 1 3000", 500},
                                         FailingPortal{"gone after it answered 0", "u 0 0", 500}));

// A fresh login: the portal is started by the program's own first call and
// takes two seconds to come up. The person who asked is held meanwhile.
TEST_F(Calm, APortalStartedOnDemandHoldsFromTheFirstPalette)
{
    StandInPortal portal("b 0 0", 2000);
    start_holding_enter({portal.bus().setting()});
    EXPECT_TRUE(calm(watch(4000))) << "enable-animations false from a portal two seconds late, Enter held";
    quit();
}

// Held until the bound, then free: a portal that hangs costs the person who
// asked for nothing no more than its first seconds.
TEST_F(Calm, APortalThatNeverAnswersHoldsUntilTheBound)
{
    StandInPortal portal("u 0 -1");
    start_holding_enter({portal.bus().setting()});
    EXPECT_TRUE(calm(watch(BOUND_MS / 2))) << "a portal that never answers, before the bound";
    pause_ms(BOUND_MS / 2 + SETTLE_MS);
    EXPECT_TRUE(busy(watch(1000), 1000)) << "a portal that never answers, after the bound";
    quit();
}

// A desktop signals every setting it changes: a flood of another key's
// changes neither slows the frames nor hides the one that matters, Enter
// held or not.
TEST_F(Calm, AChangeBehindAFloodOfOtherKeysIsFollowed)
{
    StandInPortal portal("b 1 0");
    start_holding_enter({portal.bus().setting()});
    auto sent = std::async(std::launch::async, [&] { return portal.flood("b 1 0"); });
    EXPECT_TRUE(busy(watch(1000), 1000)) << "during 10,000 changes of another key";
    ASSERT_TRUE(sent.get()) << "the stand-in never sent its flood";
    x->xdotool("keyup Return");
    ASSERT_TRUE(portal.flood("b 0 0")) << "the stand-in never sent its flood";
    pause_ms(FOLLOW_MS);
    ASSERT_TRUE(x->xdotool("keydown Return"));
    EXPECT_TRUE(calm(watch(2000))) << "enable-animations false behind 10,000 changes of another key";
    quit();
}

// Only the portal's owner speaks for it: a change sent to the program alone
// by another connection is not believed, and a new owner is asked again.
TEST_F(Calm, OnlyThePortalsOwnerIsBelieved)
{
    StandInPortal portal("u 1 0");
    start_holding_enter({portal.bus().setting()});
    const std::string program = portal.bus().connection_of(swarm->pid());
    ASSERT_FALSE(program.empty()) << "the program has no connection to the bus";
    ASSERT_TRUE(portal.bus().run({"gdbus", "emit", "--session", "--dest", program, "--object-path",
                                  "/org/freedesktop/portal/desktop", "--signal",
                                  "org.freedesktop.portal.Settings.SettingChanged", "org.freedesktop.appearance",
                                  "reduced-motion", "<uint32 0>"}));
    pause_ms(SETTLE_MS);
    EXPECT_TRUE(calm(watch(2000))) << "after reduced-motion 0 from a connection that is not the portal";
    portal.replace("u 0 0");
    pause_ms(SETTLE_MS);
    EXPECT_TRUE(busy(watch(1000), 1000)) << "after a new portal that says 0 took the name";
    portal.replace("u 1 0");
    pause_ms(SETTLE_MS);
    EXPECT_TRUE(calm(watch(2000))) << "after a new portal that says 1 took the name";
    quit();
}

}  // namespace
