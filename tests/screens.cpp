// The screen's mode and the monitors' layout on a test server, read and set
// as a desktop does: XFree86-VidMode for the mode, RandR for the monitors.

#include "screens.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>
#include <cstdlib>
#include <functional>
#include <string>

#include "xclient.h"

// Each function opens its own connection to the display it is given, and most report failure as an
// empty string or false rather than throw. The setters send their request and then XSync, so the
// server has dealt with it before they return. screen_mode and layout turn the state into text;
// the wait functions poll these readers until the text is what the caller wants, and step_mode and
// plug_monitor use them to check their own effect.
std::string screen_mode(const std::string &display)
{
    Onlooker x(display);
    if (x.dpy == nullptr)
        return "";
    int dotclock;
    XF86VidModeModeLine line;
    if (!XF86VidModeGetModeLine(x.dpy, DefaultScreen(x.dpy), &dotclock, &line))
        return "";
    // The library allocates the private part only when its size is above zero, and the caller owns
    // it then.
    if (line.privsize > 0)
        XFree(line.c_private);
    return std::to_string(line.hdisplay) + "x" + std::to_string(line.vdisplay);
}

bool switch_mode(const std::string &display, int width, int height)
{
    Onlooker x(display);
    if (x.dpy == nullptr)
        return false;
    const int screen = DefaultScreen(x.dpy);
    int count = 0;
    XF86VidModeModeInfo **modes = nullptr;
    if (!XF86VidModeGetAllModeLines(x.dpy, screen, &count, &modes))
        return false;
    bool switched = false;
    // Only an exact size match is tried, and the loop stops at the first request that goes
    // through. With no such mode in the list the screen is left alone and the result is false.
    for (int i = 0; i < count && !switched; i++)
        if (modes[i]->hdisplay == width && modes[i]->vdisplay == height)
            switched = XF86VidModeSwitchToMode(x.dpy, screen, modes[i]);
    // The mode list is the caller's to free, and modes[i] points into it, so this must come after
    // the switch.
    XFree(modes);
    XSync(x.dpy, False);
    return switched;
}

void unlock_modes(const std::string &display)
{
    Onlooker x(display);
    if (x.dpy == nullptr)
        return;
    XF86VidModeLockModeSwitch(x.dpy, DefaultScreen(x.dpy), False);
    XSync(x.dpy, False);
}

// Success is judged by comparing the size text before and after. A screen with a single mode, or a
// step between two modes of equal size, therefore counts as no change.
bool step_mode(const std::string &display)
{
    const std::string before = screen_mode(display);
    {
        Onlooker x(display);
        if (x.dpy == nullptr)
            return false;
        XF86VidModeSwitchMode(x.dpy, DefaultScreen(x.dpy), 1);
        XSync(x.dpy, False);
    }
    return screen_mode(display) != before;
}

namespace {

// The size of RandR mode id in resources, or {0, 0}.
std::pair<int, int> mode_size(const XRRScreenResources *resources, RRMode id)
{
    for (int m = 0; m < resources->nmode; m++)
        if (resources->modes[m].id == id)
            return {static_cast<int>(resources->modes[m].width), static_cast<int>(resources->modes[m].height)};
    return {0, 0};
}

// The output named name, or None.
RROutput find_output(Display *dpy, XRRScreenResources *resources, const std::string &name)
{
    for (int o = 0; o < resources->noutput; o++) {
        XRROutputInfo *info = XRRGetOutputInfo(dpy, resources, resources->outputs[o]);
        // The name belongs to info, so the comparison has to be made before info is freed.
        const bool found = info != nullptr && name == info->name;
        if (info != nullptr)
            XRRFreeOutputInfo(info);
        if (found)
            return resources->outputs[o];
    }
    return None;
}

// Among output's modes, the one of width by height, or else the largest no
// larger; None when it has none.
RRMode closest_mode(Display *dpy, XRRScreenResources *resources, RROutput output, int width, int height)
{
    XRROutputInfo *info = XRRGetOutputInfo(dpy, resources, output);
    if (info == nullptr)
        return None;
    RRMode best = None;
    // Starting below zero lets the first mode that fits win whatever its area.
    long best_area = -1;
    for (int m = 0; m < info->nmode; m++) {
        auto [w, h] = mode_size(resources, info->modes[m]);
        if (w == width && h == height) {
            best = info->modes[m];
            break;
        }
        // For 1280x800 on a panel with 1366x768 and 1024x768, the first is too wide and the second
        // is taken with area 786432. For 800x600 neither fits, and the result is None. Of two
        // modes with equal area the earlier one stays.
        if (w <= width && h <= height && long(w) * h > best_area) {
            best = info->modes[m];
            best_area = long(w) * h;
        }
    }
    XRRFreeOutputInfo(info);
    return best;
}

}  // namespace

std::string layout(const std::string &display)
{
    Onlooker x(display);
    if (x.dpy == nullptr)
        return "";
    const Window root = DefaultRootWindow(x.dpy);
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(x.dpy, root);
    if (resources == nullptr)
        return "";
    std::string said;
    for (int o = 0; o < resources->noutput; o++) {
        XRROutputInfo *output = XRRGetOutputInfo(x.dpy, resources, resources->outputs[o]);
        // An output that is off has no CRTC, so it is left out of the text.
        XRRCrtcInfo *crtc = output != nullptr && output->crtc != None
                                ? XRRGetCrtcInfo(x.dpy, resources, output->crtc)
                                : nullptr;
        if (crtc != nullptr && crtc->mode != None) {
            said += std::string(said.empty() ? "" : ", ") + output->name + " " + std::to_string(crtc->width) +
                    "x" + std::to_string(crtc->height) + "+" + std::to_string(crtc->x) + "+" +
                    std::to_string(crtc->y);
        }
        if (crtc != nullptr)
            XRRFreeCrtcInfo(crtc);
        if (output != nullptr)
            XRRFreeOutputInfo(output);
    }
    const RROutput primary = XRRGetOutputPrimary(x.dpy, root);
    std::string primary_name = "none";
    // With no primary output set, the name stays "none". The lookup still needs resources, which
    // is why they are freed only afterwards.
    if (XRROutputInfo *info = primary != None ? XRRGetOutputInfo(x.dpy, resources, primary) : nullptr) {
        primary_name = info->name;
        XRRFreeOutputInfo(info);
    }
    XRRFreeScreenResources(resources);
    // A fresh connection's idea of the screen is the server's now.
    const int screen = DefaultScreen(x.dpy);
    // With no output lit, the text starts directly with "; screen".
    return said + "; screen " + std::to_string(DisplayWidth(x.dpy, screen)) + "x" +
           std::to_string(DisplayHeight(x.dpy, screen)) + "; primary " + primary_name;
}

bool plug_monitor(const std::string &display, const std::string &output, const std::string &mode)
{
    // The rightmost edge of the monitors lit so far.
    int right = 0;
    {
        Onlooker x(display);
        if (x.dpy == nullptr)
            return false;
        XRRScreenResources *resources = XRRGetScreenResourcesCurrent(x.dpy, DefaultRootWindow(x.dpy));
        if (resources == nullptr)
            return false;
        for (int c = 0; c < resources->ncrtc; c++) {
            XRRCrtcInfo *info = XRRGetCrtcInfo(x.dpy, resources, resources->crtcs[c]);
            // A CRTC without a mode drives no monitor and must not count. One monitor 1280 wide at
            // x 0 gives 1280; a second, 1024 wide at 1280, gives 2304.
            if (info != nullptr && info->mode != None)
                right = std::max(right, info->x + static_cast<int>(info->width));
            if (info != nullptr)
                XRRFreeCrtcInfo(info);
        }
        XRRFreeScreenResources(resources);
    }
    // The steps are joined by &&, so a failure in one skips the rest and makes the whole command
    // fail. The mode has to be attached to the output before the output can be set to it.
    const std::string command = "DISPLAY=" + display + " xrandr --addmode " + output + " " + mode +
                                " && DISPLAY=" + display + " xrandr --output " + output + " --mode " + mode +
                                " --pos " + std::to_string(right) + "x0 >/dev/null 2>&1" +
                                // A query probes the monitors, as a desktop does once one is
                                // plugged in: the new one's modes are known, and VidMode's
                                // list and mode follow the monitors'.
                                " && DISPLAY=" + display + " xrandr >/dev/null 2>&1";
    // A zero exit status is not enough: the layout must also list the output at that mode. The
    // space after the name keeps DUMMY1 from matching DUMMY10.
    return std::system(command.c_str()) == 0 && layout(display).find(output + " " + mode) != std::string::npos;
}

bool place_monitor(const std::string &display, const std::string &output, int width, int height, int x, int y)
{
    Onlooker o(display);
    if (o.dpy == nullptr)
        return false;
    // The grab keeps other clients from changing the configuration between reading the resources
    // and setting the CRTC, which relies on what was read.
    XGrabServer(o.dpy);
    bool placed = false;
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(o.dpy, DefaultRootWindow(o.dpy));
    const RROutput id = resources != nullptr ? find_output(o.dpy, resources, output) : None;
    if (XRROutputInfo *info = id != None ? XRRGetOutputInfo(o.dpy, resources, id) : nullptr) {
        const RRMode mode = closest_mode(o.dpy, resources, id, width, height);
        // The output must already be lit, since its present CRTC is reused. closest_mode may
        // settle for a smaller mode, so the size is checked again and anything but an exact match
        // is refused.
        if (info->crtc != None && mode != None && mode_size(resources, mode) == std::make_pair(width, height)) {
            RROutput outputs[] = {id};
            placed = XRRSetCrtcConfig(o.dpy, resources, info->crtc, CurrentTime, x, y, mode, RR_Rotate_0, outputs,
                                      1) == RRSetConfigSuccess;
        }
        XRRFreeOutputInfo(info);
    }
    if (resources != nullptr)
        XRRFreeScreenResources(resources);
    // The ungrab is only queued until XSync sends it, and other clients stay blocked until the
    // server gets it.
    XUngrabServer(o.dpy);
    XSync(o.dpy, False);
    return placed;
}

namespace {

// What read gives, read every 10 ms until done holds of it or ms
// milliseconds pass; what it read last.
std::string read_until(const std::function<std::string()> &read,
                       const std::function<bool(const std::string &)> &done, int ms)
{
    std::string now;
    // The assignment inside the condition keeps the latest reading, so after a timeout the caller
    // still has the text that did not match.
    wait_until(ms, [&] { return done(now = read()); }, 10);
    return now;
}

}  // namespace

std::string wait_for_mode(const std::string &display, const std::string &mode, int ms)
{
    return read_until([&] { return screen_mode(display); }, [&](const std::string &now) { return now == mode; }, ms);
}

std::string wait_for_layout(const std::string &display, const std::string &want, int ms)
{
    return read_until([&] { return layout(display); }, [&](const std::string &now) { return now == want; }, ms);
}

bool origin_switched(const std::string &layout)
{
    // Searching backwards from position 0 makes this a test of the beginning only. "DUMMY0
    // 800x600+0+0, DUMMY1 1024x768+1280+0; ..." passes, while DUMMY0 at another offset or size
    // does not.
    return layout.rfind("DUMMY0 800x600+0+0", 0) == 0;
}

std::string wait_for_origin_switch(const std::string &display, int ms)
{
    return read_until([&] { return layout(display); }, origin_switched, ms);
}

bool xrandr(const std::string &display, const std::string &args)
{
    // The shell splits args into words, so one string can carry several options. What xrandr
    // prints is dropped and only its exit status counts.
    return std::system(("DISPLAY=" + display + " xrandr " + args + " >/dev/null 2>&1").c_str()) == 0;
}
