#pragma once
// What the server shows and what the program's windows say of themselves,
// read back through Xlib: screenshots, one window's picture, window icons.

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// A picture read back from the server: 0xRRGGBB values, row by row.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned> pixels;

    unsigned at(int x, int y) const { return pixels.at(y * width + x); }
};

// What a program's window says of itself to window managers and docks.
struct WindowIdentity {
    std::string res_name, res_class;  // WM_CLASS
    long pid = -1;                    // _NET_WM_PID, or -1
    std::string name;                 // _NET_WM_NAME
    bool name_is_utf8 = false;        // whether that is of type UTF8_STRING
    std::vector<Picture> icons;       // _NET_WM_ICON's images, 0xAARRGGBB
};

// How one pixel's colour changed over a while: when, in milliseconds from
// the start, and the longest time between two looks, which blurs each time.
struct ColourChanges {
    std::vector<int> at;
    std::vector<unsigned> to;  // the colour each change brought, 0xRRGGBB
    int longest_look = 0;
};

// Looks at the pixel at x, y of display as often as it can for ms
// milliseconds and notes each change of its colour.
ColourChanges colour_changes(const std::string &display, int x, int y, int ms);

// Success when no second held more than three of the changes, as where
// reduced motion is asked for; at least two must come, since the latest
// palette is still shown in its turn.
testing::AssertionResult calm(const ColourChanges &changes);

// Success when the changes came many times a second over ms milliseconds,
// as where nothing holds the palette back.
testing::AssertionResult busy(const ColourChanges &changes, int ms);

// The whole screen of display as 0xRRGGBB values, row by row; empty when it
// cannot be read.
std::vector<unsigned> screenshot(const std::string &display);

// The screen of display's top-left width by height, or as much of it as the
// screen has, as 0xRRGGBB values; empty when it cannot be read.
Picture screen_corner(const std::string &display, int width, int height);

// The part on screen of the first shown window titled title on display, as
// 0xRRGGBB values; empty when there is none.
Picture window_picture(const std::string &display, const std::string &title);

// The icon the first top-level window with one on display asks to be shown
// with; empty when there is none.
Picture window_icon(const std::string &display);

// What the program's windows on display say of themselves: those titled
// title, and any shown window that covers the whole screen outside the
// window manager's hands, as a full-screen one does.
std::vector<WindowIdentity> identities(const std::string &display, const std::string &title);

// Waits until the screen of display shows at least a few hundred lit pixels
// in its top-left 800x600, where full screen puts the field: the program is
// up and drawing. True if it happened within ms milliseconds.
bool wait_for_picture(const std::string &display, int ms);

// Waits until a window titled title on display shows at least a few hundred
// lit pixels. True if it happened within ms milliseconds.
bool wait_for_window_picture(const std::string &display, const std::string &title, int ms);

// How many squares a picture of the 800x600 field holds, from its lit area
// off the crosshair: overlapping squares count as fewer. 0 for a picture of
// another size.
int field_squares(const Picture &field);

// The crosshair's colour in a picture of the field: the one colour of its
// longest lit row; 0 where no row is whole.
unsigned crosshair_colour(const Picture &field);

// Whether row y of a picture is all of colour.
bool whole_row(const Picture &field, int y, unsigned colour);

// Whether column x of a picture is all of colour.
bool whole_column(const Picture &field, int x, unsigned colour);

// Where the crosshair crosses in a picture of the field: its full column
// and row, or -1, -1.
std::pair<int, int> crossing(const Picture &field);

// The part of the screen the shown top-level windows on display cover, as
// "WxH+X+Y" of the box that holds them all; "" where none is shown.
std::string covered(const std::string &display);
