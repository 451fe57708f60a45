// The guard alone, without the program or the library: a process forks it
// as the program does, switches the monitor at the corner itself, tells the
// guard down their pipe, and ends. On the server that switches as real
// drivers do, the guard puts that monitor back when the pipe closes, and
// leaves alone a monitor the user changed since; where VidMode was switched
// as the library does it, the guard switches it back through libXxf86vm,
// past this program's own calls of the same names. Root only.

#include "session.h"  // before Xlib's macros, which GoogleTest's names would meet

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "guard.h"
#include "guard_message.h"
#include <X11/extensions/xf86vmode.h>  // after Xlib, which guard_message.h brings
#include "screens.h"
#include "xclient.h"

// This test program's own VidMode switch and viewport calls, over
// libXxf86vm's as the program's are: they do nothing, as the program's do
// once one monitor serves. The guard's restore must reach past them.
extern "C" Bool XF86VidModeSwitchToMode(Display *, int, XF86VidModeModeInfo *)
{
    return True;
}

extern "C" Bool XF86VidModeSetViewPort(Display *, int, int, int)
{
    return True;
}

namespace {

constexpr const char *BEFORE = "DUMMY0 1280x800+0+0, DUMMY1 1024x768+1280+0; screen 2304x800; primary DUMMY0";

// The CRTC that drives output on d, as RandR has it; id 0 where none does.
Crtc crtc_of(Display *d, const char *output)
{
    Crtc crtc{};
    XRRScreenResources *resources = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    for (int o = 0; resources != nullptr && o < resources->noutput; o++) {
        XRROutputInfo *info = XRRGetOutputInfo(d, resources, resources->outputs[o]);
        if (info != nullptr && std::string(info->name) == output && info->crtc != None)
            lis_crtc(d, resources, info->crtc, crtc);
        if (info != nullptr)
            XRRFreeOutputInfo(info);
    }
    if (resources != nullptr)
        XRRFreeScreenResources(resources);
    return crtc;
}

// As the program's switch to one monitor: DUMMY0 to 800x600 through RandR,
// the guard told before and after. 0, or the stand-in's status for a failure.
int switch_one_monitor(Display *d, const std::string &display)
{
    Changement changement = {Changement::moniteur, {}, {}, crtc_of(d, "DUMMY0"), {}};
    if (!xrandr(display, "--output DUMMY0 --mode 800x600"))
        return 3;
    changement.crtc_apres = crtc_of(d, "DUMMY0");
    return dis_a_la_garde(changement) ? 0 : 4;
}

// As the library's own switch: VidMode to 800x600 through libXxf86vm, the
// guard told just before. 0, or the stand-in's status for a failure.
int switch_vidmode(Display *d, const std::string &)
{
    const int screen = DefaultScreen(d);
    Changement changement = {Changement::vidmode, {}, {800, 600}, {}, {}};
    int count = 0;
    XF86VidModeModeInfo **modes = nullptr;
    if (!lis_modeline(d, screen, changement.avant) || !XF86VidModeGetAllModeLines(d, screen, &count, &modes))
        return 3;
    XF86VidModeModeInfo *mode = nullptr;
    for (int i = 0; i < count; i++)
        if (modes[i]->hdisplay == 800 && modes[i]->vdisplay == 600)
            mode = modes[i];
    const auto switch_to = de_libxxf86vm<Bool (*)(Display *, int, XF86VidModeModeInfo *)>("XF86VidModeSwitchToMode");
    const bool told = mode != nullptr && dis_a_la_garde(changement);
    const bool switched = told && switch_to(d, screen, mode);
    XSync(d, False);
    XFree(modes);
    return !told ? 4 : switched ? 0 : 3;
}

// In a child, as the program does at start-up and in its switch: forks the
// guard, makes and tells it a switch with make_switch, then waits for a
// byte on go before it ends, closing the pipe. Returns its pid; it writes a
// byte on ready once the guard has been told.
pid_t program_stand_in(const std::string &display, int ready, int go,
                       int (*make_switch)(Display *d, const std::string &display))
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    setenv("DISPLAY", display.c_str(), 1);
    signal(SIGPIPE, SIG_IGN);
    garde_moniteur();
    Display *d = XOpenDisplay(nullptr);
    if (d == nullptr)
        _exit(2);
    if (const int failed = make_switch(d, display); failed != 0)
        _exit(failed);
    char byte = 1;
    if (write(ready, &byte, 1) != 1 || read(go, &byte, 1) != 1)
        _exit(5);
    _exit(0);
}

// The stand-in started on session's server, making its switch with
// make_switch, and told to end once between has run; its exit status.
int run_stand_in(const std::string &display, const std::function<void()> &between,
                 int (*make_switch)(Display *d, const std::string &display) = switch_one_monitor)
{
    int ready[2], go[2];
    if (pipe(ready) != 0 || pipe(go) != 0)
        return -1;
    const pid_t pid = program_stand_in(display, ready[1], go[0], make_switch);
    char byte = 0;
    const bool told = read(ready[0], &byte, 1) == 1;
    if (told)
        between();
    byte = 1;
    if (write(go[1], &byte, 1) != 1)
        kill(pid, SIGKILL);
    int status = -1;
    waitpid(pid, &status, 0);
    for (int fd : {ready[0], ready[1], go[0], go[1]})
        close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Guard : public NeedsXorg<XServer::Kind::real_driver> {
protected:
    std::unique_ptr<XServer> x;

    void SetUp() override
    {
        NeedsXorg::SetUp();
        if (IsSkipped())
            return;
        x = std::make_unique<XServer>(XServer::Kind::real_driver);
        ASSERT_TRUE(plug_monitor(x->name(), "DUMMY1", "1024x768")) << "a second monitor on DUMMY1";
        ASSERT_EQ(layout(x->name()), BEFORE);
    }
};

TEST_F(Guard, PutsTheMonitorBackWhenThePipeCloses)
{
    std::string during;
    ASSERT_EQ(run_stand_in(x->name(), [&] { during = layout(x->name()); }), 0) << "the stand-in's status";
    EXPECT_TRUE(origin_switched(during)) << "the monitor at the corner while the stand-in ran: " << during;
    EXPECT_EQ(wait_for_layout(x->name(), BEFORE, END_MS), BEFORE) << "the layout " << END_MS << " ms after the end";
}

TEST_F(Guard, LeavesAMonitorTheUserChangedSince)
{
    std::string user;
    ASSERT_EQ(run_stand_in(x->name(),
                           [&] {
                               xrandr(x->name(), "--output DUMMY0 --mode 1024x768");
                               user = layout(x->name());
                           }),
              0)
        << "the stand-in's status";
    ASSERT_EQ(user.rfind("DUMMY0 1024x768+0+0", 0), 0u) << "the user's change: " << user;
    pause_ms(END_MS);  // the guard, done by now, must have left it
    EXPECT_EQ(layout(x->name()), user) << "the user's mode on the monitor the run took";
}

// Where the library switched VidMode itself, the guard switches it back
// through libXxf86vm's own calls, not through the program's stand-ins of the
// same names, which do nothing here.
class GuardOfVidMode : public NeedsXorg<XServer::Kind::xorg> {};

TEST_F(GuardOfVidMode, SwitchesVidModeBackPastTheProgramsStandIns)
{
    XServer x(XServer::Kind::xorg);
    const std::string before = screen_mode(x.name());
    ASSERT_NE(before, "800x600") << "the server already runs the field's size";
    std::string during;
    ASSERT_EQ(run_stand_in(x.name(), [&] { during = screen_mode(x.name()); }, switch_vidmode), 0)
        << "the stand-in's status";
    EXPECT_EQ(during, "800x600") << "VidMode while the stand-in ran";
    EXPECT_EQ(wait_for_mode(x.name(), before, END_MS), before) << "VidMode's mode " << END_MS << " ms after the end";
}

}  // namespace
