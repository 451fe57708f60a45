#pragma once
// What the fixtures share: child processes kept quiet, X connections that
// outlive other clients' windows, and the window lookups they all make.

#include <X11/Xlib.h>
#include <functional>
#include <string>
#include <vector>

// Sends every output of the calling child process to /dev/null.
void silence();

// In a child process: becomes the program args[0], run with args, found on
// PATH; ends with status 127 where it cannot.
[[noreturn]] void become(const std::vector<std::string> &args);

// Sleeps for ms milliseconds.
void pause_ms(int ms);

// Asks done every step_ms milliseconds until it holds or ms milliseconds
// pass; whether it held. The one polling loop of the tests.
bool wait_until(int ms, const std::function<bool()> &done, int step_ms = 50);

// How many times to run a repeated case: the whole number in the
// environment variable name, or fallback where it is unset or not one.
int runs_from_env(const char *name, int fallback);

// Makes a fresh folder named prefix-XXXXXX in the suite's TMPDIR (or /tmp)
// and returns its path; throws when it cannot.
std::string scratch_folder(const std::string &prefix);

// Notes display number n in the suite's display log, so that the suite can
// check at its end that the server on it left nothing in /tmp.
void note_display(int n);

// A connection to another client's windows, which may vanish at any moment:
// the errors that follow must not end the test through Xlib's default
// handler, which exits.
class Onlooker {
public:
    explicit Onlooker(const std::string &display);
    ~Onlooker();
    Onlooker(const Onlooker &) = delete;
    Onlooker &operator=(const Onlooker &) = delete;

    Display *const dpy;  // null when the display cannot be reached

private:
    XErrorHandler before_;
};

// The windows directly under the root: the programs' own.
std::vector<Window> top_windows(Display *dpy);

// A window's property as Xlib hands it over: its type, and its items,
// 32-bit ones in longs and 8-bit ones as text.
struct Property {
    Atom type = None;
    std::vector<unsigned long> items;  // format 32
    std::string text;                  // format 8
};

// Property name of window w; of type None when there is none.
Property read_property(Display *dpy, Window w, const char *name);

// Every window under w, w included, titled title, added to found.
void find_titled(Display *dpy, Window w, const std::string &title, std::vector<Window> &found);
