#pragma once
// The screen's mode and the monitors' layout on a test server, read and set
// as a desktop does: XFree86-VidMode for the mode (as the library switches
// it), RandR for the monitors (as real drivers carry a switch out).

#include <string>

// The mode the screen of display runs at, "WIDTHxHEIGHT", as XFree86-VidMode
// tells it (on the dummy driver RandR does not see its switches); "" when it
// cannot be read.
std::string screen_mode(const std::string &display);

// Switches the screen of display to its mode of width by height through
// XFree86-VidMode; true when it did.
bool switch_mode(const std::string &display, int width, int height);

// Frees the mode keys of display, as xvidtune -unlock does.
void unlock_modes(const std::string &display);

// Steps the screen of display to its next mode, as xvidtune -next and
// Ctrl+Alt+Keypad-plus do; true when the mode changed.
bool step_mode(const std::string &display);

// The monitors' layout on display as RandR has it, without asking the server
// to probe them (a probe rewrites VidMode's mode on the dummy driver): each
// lit output as "NAME WxH+X+Y", then "screen WxH" and "primary NAME", e.g.
// "DUMMY0 1280x800+0+0, DUMMY1 1024x768+1280+0; screen 2304x800; primary
// DUMMY0". "" when it cannot be read.
std::string layout(const std::string &display);

// Plugs a monitor into output (DUMMY1 to DUMMY15 on the dummy driver) at mode
// WIDTHxHEIGHT, right of the monitors lit so far, as xrandr --addmode and
// --output do; true when it lights up.
bool plug_monitor(const std::string &display, const std::string &output, const std::string &mode);

// Sets the monitor on output to its mode of width by height at x, y, as a
// user's xrandr --output --mode --pos does; true when the server took it.
bool place_monitor(const std::string &display, const std::string &output, int width, int height, int x, int y);

// The mode of display, read until it is mode or ms milliseconds pass; what
// it read last.
std::string wait_for_mode(const std::string &display, const std::string &mode, int ms);

// The layout of display, read until it is want or ms milliseconds pass; what
// it read last.
std::string wait_for_layout(const std::string &display, const std::string &want, int ms);

// The layout of display once the monitor at the origin shows 800x600, or
// what it read last after ms milliseconds.
std::string wait_for_origin_switch(const std::string &display, int ms);

// Whether a layout shows the monitor at the origin at 800x600, as full
// screen leaves it.
bool origin_switched(const std::string &layout);

// Runs the xrandr command with these arguments against display, as a user
// or a desktop's display settings do; true on success.
bool xrandr(const std::string &display, const std::string &args);
