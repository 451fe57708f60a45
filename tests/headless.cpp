// Test main for the headless suites: brings Allegro up with no system driver,
// points screen at a memory bitmap, and replaces rand() so that a test can
// count the draws its code takes and script their values.

#define ALLEGRO_NO_MAGIC_MAIN
#include <allegro.h>
#include <cerrno>
#include <cstdlib>
#include <deque>
#include <optional>
#if !defined(_WIN32)
#include <dlfcn.h>
#endif
#include <gtest/gtest.h>

#include "headless.h"

static std::deque<int> scripted;  // values served before anything else
static std::optional<int> forever;  // served once the script runs out
static long taken;                // draws since the last reset

#if defined(_WIN32)
// Windows has no way to reach the C runtime's own rand() past this one: a
// generator of the suite's own serves instead, over the C runtime's range,
// and srand() seeds it.
static unsigned state = 1;

static int real()
{
    state = state * 214013u + 2531011u;
    return static_cast<int>(state >> 16 & RAND_MAX);
}

extern "C" void srand(unsigned seed) noexcept
{
    state = seed;
}
#endif

// The program's code calls this in place of the C library's rand().
extern "C" int rand() noexcept
{
#if !defined(_WIN32)
    static auto real = reinterpret_cast<int (*)()>(dlsym(RTLD_NEXT, "rand"));
#endif
    taken++;
    if (scripted.empty())
        return forever ? *forever : real();
    int value = scripted.front();
    scripted.pop_front();
    return value;
}

void script_draws(std::initializer_list<int> values)
{
    scripted.insert(scripted.end(), values);
}

void script_every_draw(int value)
{
    forever = value;
}

void clear_draws()
{
    scripted.clear();
    forever.reset();
}

long draws_taken()
{
    return taken;
}

void reset_draw_count()
{
    taken = 0;
}

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
        fprintf(stderr, "cannot start Allegro without a display: %s\n", allegro_error);
        return 1;
    }
    screen = create_bitmap(800, 600);
    return RUN_ALL_TESTS();
}
