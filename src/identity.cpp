// Identity: the name, class, pid and icon the program's windows show the
// desktop, so that a dock or task switcher ties them to the desktop entry.
// X11 only; x11_none.cpp stands in elsewhere.

#include "identity.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <allegro.h>
#include <cstring>
#include <unistd.h>
#include <xalleg.h>

#include "swarm-argb.h"  // from data/swarm.svg by scripts/icons.sh
#include "swarm.xpm"     // likewise

// The library's window icon, XPM data it reads when it opens the window. Its
// manual documents it; its headers leave it undeclared.
extern "C" void *allegro_icon;

constexpr const char *NOM = "swarm";     // the windows' name and WM_CLASS instance
constexpr const char *CLASSE = "Swarm";  // WM_CLASS class, the desktop entry's StartupWMClass

void pose_icone()
{
    allegro_icon = const_cast<char **>(swarm_xpm);
}

// Puts on window w what window managers, docks and task switchers read of
// it: its class, the host and pid that own it, its UTF-8 name and its icon
// as ARGB images. The library works the display from its own thread too, so
// this holds the library's lock.
static void presente(Window w)
{
    Display *d = _xwin.display;
    const long pid = getpid();
    XClassHint classe = {const_cast<char *>(NOM), const_cast<char *>(CLASSE)};
    char hote[256] = "";
    gethostname(hote, sizeof hote - 1);
    char *hotes[] = {hote};
    XLOCK();
    XSetClassHint(d, w, &classe);
    XTextProperty machine;
    if (XStringListToTextProperty(hotes, 1, &machine)) {
        XSetWMClientMachine(d, w, &machine);
        XFree(machine.value);
    }
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_NAME", False), XInternAtom(d, "UTF8_STRING", False), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char *>(NOM), strlen(NOM));
    XChangeProperty(d, w, XInternAtom(d, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(swarm_argb), sizeof swarm_argb / sizeof *swarm_argb);
    XFlush(d);
    XUNLOCK();
}

void nomme_fenetres()
{
    // The library keeps the name for any window it makes from now on, but
    // leaves the managed window, which already stands, as it was: that one
    // is presented here, unmapped still, so that a window manager finds it
    // all when it first takes the window.
    xwin_set_window_name(NOM, CLASSE);
    if (_xwin.display != nullptr && _xwin.wm_window != None)
        presente(_xwin.wm_window);
}

void presente_plein_ecran()
{
    if (_xwin.display != nullptr && _xwin.fs_window != None)
        presente(_xwin.fs_window);
}
