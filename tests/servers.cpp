// Private X servers for the tests, each on a display number of its own:
// Xvfb, Xorg with the dummy driver, weston's Xwayland; and a server grab.

#include "servers.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>
#include <algorithm>
#include <cstddef>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "xclient.h"

namespace {

constexpr int FIRST_DISPLAY = 140;  // display numbers tried for test servers
constexpr int DISPLAYS = 60;
constexpr int SERVER_START_MS = 10000;  // time a server gets to take clients

// The dummy driver's screen: a monitor that offers the modes nearly every
// monitor does, at 1280x800 to begin with, all within one 1280x800 frame
// buffer. More monitors can be plugged in through RandR; the one on DUMMY2
// is a laptop's panel, with no 800x600 mode.
constexpr const char *XORG_CONF = R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
EndSection
Section "Device"
    Identifier "card"
    Driver "dummy"
    VideoRam 32768
    Option "Monitor-DUMMY2" "panel"
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 28.0-80.0
    VertRefresh 48.0-75.0
    Modeline "1280x800" 83.50 1280 1352 1480 1680 800 803 809 831 -hsync +vsync
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
Section "Monitor"
    Identifier "panel"
    HorizSync 45.0-50.0
    VertRefresh 55.0-65.0
    Modeline "1366x768" 85.50 1366 1436 1579 1792 768 771 774 798 +hsync +vsync
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "card"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1280x800" "1024x768" "800x600"
        Virtual 1280 800
    EndSubSection
EndSection
)";

// Where an X server on display n keeps its lock file and its socket.
std::string server_lock(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }
std::string server_socket(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }

// Binds fd to name in the abstract socket namespace; true on success.
bool bind_abstract(int fd, const std::string &name)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays 0: that makes the name abstract.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    socklen_t length = offsetof(sockaddr_un, sun_path) + 1 + name.size();
    return bind(fd, reinterpret_cast<sockaddr *>(&address), length) == 0;
}

// Whether the abstract socket an X server on display n listens on is free: a
// killed server's children (xkbcomp) can hold it for a while, and clients
// reach them there rather than the next server.
bool x_socket_free(int n)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bool free = fd >= 0 && bind_abstract(fd, server_socket(n));
    if (fd >= 0)
        close(fd);
    return free;
}

// Claims display number n for this process: a name of our own in the
// abstract socket namespace, which any user can take, which the kernel gives
// back when the process ends however it ends, and which leaves no file
// behind; and no server there already, nor anything left of one. Returns
// the claim's descriptor, or -1.
int claim(int n)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    bool taken = !bind_abstract(fd, "swarm-test-display-" + std::to_string(n)) ||
                 std::filesystem::exists(server_lock(n)) || std::filesystem::exists(server_socket(n)) ||
                 !x_socket_free(n);
    if (taken) {
        close(fd);
        return -1;
    }
    return fd;
}

// The process named in an X server's lock file, or -1.
pid_t lock_owner(int n)
{
    std::ifstream in(server_lock(n));
    long pid = -1;
    in >> pid;
    return in ? static_cast<pid_t>(pid) : -1;
}

// Removes what the server pid, now ended, left on display n: one killed
// outright leaves its socket, and its lock file where it made one (a server
// started with -displayfd makes none), and they would keep the number from
// the next test. A lock that names another process is not ours to touch.
void remove_leftovers(int n, pid_t pid)
{
    const pid_t owner = lock_owner(n);
    if (owner != -1 && owner != pid)
        return;
    std::error_code ignored;
    std::filesystem::remove(server_socket(n), ignored);
    std::filesystem::remove(server_lock(n), ignored);
}

// Whether the server that holds the other end of fd writes its display
// number there (-displayfd) within ms milliseconds: it takes clients then.
// End-of-file means it died first.
bool says_ready(int fd, int ms)
{
    pollfd wait = {fd, POLLIN, 0};
    char said[16];
    return poll(&wait, 1, ms) == 1 && read(fd, said, sizeof said) > 0;
}

// Runs argv in a quiet child that dies with the test, with fd 3 the writing
// end of a pipe whose reading end is returned in ready; its pid.
pid_t start_server(const std::vector<std::string> &args, int &ready)
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        silence();
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // no orphan server if the test itself dies
        // A fresh copy drops close-on-exec, and moves out of 3's way.
        int told = fcntl(ends[1], F_DUPFD, 10);
        dup2(told, 3);
        close(told);
        become(args);
    }
    close(ends[1]);
    ready = ends[0];
    return pid;
}

}  // namespace

XServer::XServer(Kind kind, const std::string &cookie)
{
    // The tests talk to servers they stop or kill: a write to one that is
    // gone must fail, not end the test by SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
    const bool xorg = kind == Kind::xorg || kind == Kind::real_driver;
    if (xorg && !xorg_unavailable(kind).empty())
        throw std::runtime_error(xorg_unavailable(kind));
    // Each fixture takes a display number of its own, so that tests run in
    // parallel never meet, nor meet anyone else's server.
    for (int n = FIRST_DISPLAY; n < FIRST_DISPLAY + DISPLAYS; n++) {
        claim_ = claim(n);
        if (claim_ < 0)
            continue;
        if (start(kind, n, cookie))
            return;
        stop();
    }
    throw std::runtime_error(!xorg ? "no Xvfb could be started (is it installed?)"
                                   : "no Xorg could be started on any display");
}

XServer::~XServer()
{
    stop();
}

bool XServer::start(Kind kind, int n, const std::string &cookie)
{
    number_ = n;
    display_ = ":" + std::to_string(n);
    note_display(n);
    // Without -noreset a server resets whenever its last client leaves, and
    // refuses the next one meanwhile.
    std::vector<std::string> args;
    if (kind == Kind::xvfb || kind == Kind::desktop) {
        args = {"Xvfb", display_, "-screen", "0", kind == Kind::xvfb ? "800x600x24" : "1280x1024x24"};
    } else {
        folder_ = scratch_folder("swarm-xorg");
        std::ofstream(folder_ + "/xorg.conf") << XORG_CONF;
        // It shares the console it is started from rather than take a
        // terminal of its own and switch to it.
        args = {"Xorg", display_, "-config", folder_ + "/xorg.conf", "-logfile", folder_ + "/xorg.log",
                "-sharevts", "-novtswitch"};
        // The rebuilt driver is found before the one Debian ships.
        if (kind == Kind::real_driver)
            args.insert(args.end(), {"-modulepath", std::string(SWARM_REAL_DRIVER_MODULES) + ",/usr/lib/xorg/modules"});
    }
    args.insert(args.end(), {"-nolisten", "tcp", "-noreset", "-displayfd", "3"});
    // The test's own check below needs the cookie too.
    std::string authority;
    if (!cookie.empty()) {
        if (folder_.empty())
            folder_ = scratch_folder("swarm-xauth");
        authority = folder_ + "/server.xauth";
        if (!write_cookie(authority, display_, cookie))
            return false;
        args.insert(args.end(), {"-auth", authority});
    }
    int ready = -1;
    pid_ = start_server(args, ready);
    if (pid_ < 0)
        return false;
    bool up = says_ready(ready, SERVER_START_MS);
    close(ready);
    // A client must reach it, not something left on its socket.
    const char *before = std::getenv("XAUTHORITY");
    const std::string kept = before != nullptr ? before : "";
    if (!authority.empty())
        setenv("XAUTHORITY", authority.c_str(), 1);
    if (Display *dpy = up ? XOpenDisplay(display_.c_str()) : nullptr)
        XCloseDisplay(dpy);
    else
        up = false;
    if (authority.empty())
        return up;
    if (before != nullptr)
        setenv("XAUTHORITY", kept.c_str(), 1);
    else
        unsetenv("XAUTHORITY");
    return up;
}

void XServer::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        remove_leftovers(number_, pid_);
    }
    if (claim_ >= 0)
        close(claim_);
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    pid_ = -1;
    claim_ = -1;
    folder_.clear();
}

bool XServer::run(const std::string &tool, const std::string &args) const
{
    std::string command = "DISPLAY=" + display_ + " " + tool + " " + args + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool XServer::xdotool(const std::string &args) const
{
    return run("xdotool", args);
}

bool XServer::wmctrl(const std::string &args) const
{
    return run("wmctrl", args);
}

void XServer::signal(int sig) const
{
    kill(pid_, sig);
}

bool write_cookie(const std::string &path, const std::string &display, const std::string &cookie)
{
    const std::string command = "xauth -q -f '" + path + "' add " + display + " MIT-MAGIC-COOKIE-1 " + cookie +
                                " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::string xorg_unavailable(XServer::Kind kind)
{
    if (geteuid() != 0)
        return "Xorg with the dummy video driver runs only as root";
    for (const char *file : {"/usr/lib/xorg/Xorg", "/usr/lib/xorg/modules/drivers/dummy_drv.so"})
        if (!std::filesystem::exists(file))
            return std::string("no ") + file + " (scripts/setup.sh --test installs it)";
    const std::string rebuilt = std::string(SWARM_REAL_DRIVER_MODULES) + "/drivers/dummy_drv.so";
    if (kind == XServer::Kind::real_driver && !std::filesystem::exists(rebuilt))
        return "no " + rebuilt + " (tests/real_driver.sh builds it with the tests)";
    return "";
}

Weston::Weston()
{
    std::signal(SIGPIPE, SIG_IGN);  // as for XServer
    runtime_ = scratch_folder("swarm-weston");
    // Xwayland's sockets go where every X server's do; the first X server on
    // a machine makes that folder, and weston expects it.
    if (mkdir("/tmp/.X11-unix", 01777) == 0)
        chmod("/tmp/.X11-unix", 01777);
    const std::string log = runtime_ + "/weston.log";
    pid_ = fork();
    if (pid_ == 0) {
        silence();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const std::string log_option = "--log=" + log;
        execlp("weston", "weston", "--backend=headless-backend.so", "--use-pixman", "--xwayland", "--idle-time=0",
               "--socket=wayland-swarm", log_option.c_str(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // Weston picks Xwayland's display number itself, and says which.
    const std::string said = "xserver listening on display :";
    for (int tries = 0; tries < 200 && number_ < 0; tries++) {
        pause_ms(50);
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);)
            if (size_t at = line.find(said); at != std::string::npos)
                number_ = std::atoi(line.c_str() + at + said.size());
    }
    if (number_ < 0) {
        stop();
        throw std::runtime_error("weston did not start Xwayland (are weston and xwayland installed?)");
    }
    note_display(number_);
    display_ = ":" + std::to_string(number_);
}

Weston::~Weston()
{
    stop();
}

void Weston::stop()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        if (number_ >= 0)
            remove_leftovers(number_, pid_);
    }
    pid_ = -1;
    std::error_code ignored;
    std::filesystem::remove_all(runtime_, ignored);
}

void Weston::signal(int sig) const
{
    kill(pid_, sig);
}

ServerGrab::ServerGrab(const std::string &display) : dpy_(XOpenDisplay(display.c_str()))
{
    if (dpy_ == nullptr)
        throw std::runtime_error("cannot reach " + display + " to grab it");
    XGrabServer(dpy_);
    XSync(dpy_, False);
}

ServerGrab::~ServerGrab()
{
    XUngrabServer(dpy_);
    XCloseDisplay(dpy_);
}
