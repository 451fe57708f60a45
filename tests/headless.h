#pragma once
// Support for the unit tests: the library without a display, and a counted,
// scriptable stand-in for the C library's rand().

#include <initializer_list>

// Serves these values, in order, to the next draws before the real generator.
void script_draws(std::initializer_list<int> values);

// Serves value to every draw after the scripted ones, until cleared.
void script_every_draw(int value);

// Drops any scripted values; draws come from the real generator again.
void clear_draws();

// Draws taken since the last reset.
long draws_taken();

// Sets the draw count back to zero.
void reset_draw_count();
