// The real program left running under Xvfb with the mouse always moving and
// Enter held now and then: it must stay up, hold its memory steady and still
// quit cleanly. SWARM_SOAK_SECONDS sets the length (20 s unless told).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

#include "xsession.h"

namespace {

constexpr int DEFAULT_SECONDS = 20;  // the soak that runs with every test run
constexpr int STEP_MS = 50;          // mouse moves every 50 ms
constexpr int ENTER_EVERY = 60;      // steps between holds of Enter, about 3 s
constexpr int ENTER_STEPS = 4;       // steps Enter stays down, about 0.2 s
constexpr int WARM_UP_STEPS = 2 * ENTER_EVERY;  // before the first memory sample
constexpr long RSS_SLACK_KIB = 16;   // page-level jitter allowed, 4 pages

// One step of use: the mouse to its n-th point, Enter down or up on its beat.
void use(const XServer &x, int n)
{
    // Back and forth across the screen, down it in steps of 7 pixels.
    int phase = n % 200;
    int mx = phase < 100 ? phase * 8 : (199 - phase) * 8;
    int my = (n * 7) % 600;
    x.xdotool("mousemove " + std::to_string(mx) + " " + std::to_string(my));
    if (n % ENTER_EVERY == 0)
        x.xdotool("keydown Return");
    if (n % ENTER_EVERY == ENTER_STEPS)
        x.xdotool("keyup Return");
    pause_ms(STEP_MS);
}

int soak_seconds()
{
    return runs_from_env("SWARM_SOAK_SECONDS", DEFAULT_SECONDS);
}

TEST(Soak, StaysUpWithSteadyMemoryAndQuitsCleanly)
{
    XServer x;
    Program swarm(x.name());
    ASSERT_TRUE(wait_for_picture(x.name(), 10000)) << "the swarm never appeared";
    // Everything the soak does happens once before the first sample, so that
    // buffers made on first use do not count as growth.
    for (int n = 0; n < WARM_UP_STEPS; n++)
        use(x, n);

    const auto start = std::chrono::steady_clock::now();
    const auto end = start + std::chrono::seconds(soak_seconds());
    long first = swarm.rss_kib(), peak = first;
    for (int n = 0; std::chrono::steady_clock::now() < end; n++) {
        use(x, n);
        ASSERT_TRUE(swarm.running()) << "the program ended after " << n << " steps of the soak";
        peak = std::max(peak, swarm.rss_kib());
    }
    x.xdotool("keyup Return");
    long last = swarm.rss_kib();
    printf("soak: %d s, resident memory first %ld KiB, last %ld KiB, peak %ld KiB\n", soak_seconds(), first,
           last, peak);
    RecordProperty("rss_first_kib", static_cast<int>(first));
    RecordProperty("rss_last_kib", static_cast<int>(last));
    RecordProperty("rss_peak_kib", static_cast<int>(peak));
    EXPECT_LE(last, first + RSS_SLACK_KIB) << "resident memory grew from " << first << " to " << last << " KiB";

    ASSERT_TRUE(x.xdotool("keydown Escape"));
    EXPECT_TRUE(ends_with_status(swarm, 0, 3000)) << "after Escape";
}

}  // namespace
