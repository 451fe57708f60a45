// A private Xvfb per fixture, the program under test as a child process, and
// screenshots through Xlib.

#include "xsession.h"

#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef SWARM_PATH
#error "SWARM_PATH must name the program under test"
#endif

namespace {

constexpr int FIRST_DISPLAY = 140;  // display numbers tried for test servers
constexpr int DISPLAYS = 60;

// Sends every output of the calling child process to /dev/null.
void silence()
{
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
}

// The fields of /proc/PID/stat after the command name, numbered from 3.
std::vector<std::string> stat_fields(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> fields;
    size_t close_paren = line.rfind(')');
    if (close_paren == std::string::npos)
        return fields;
    std::istringstream rest(line.substr(close_paren + 1));
    for (std::string f; rest >> f;)
        fields.push_back(f);
    return fields;
}

// True once a client can connect to the display served by pid; false if the
// server ends first (then it has been reaped) or takes over 5 s.
bool answers(const std::string &display, pid_t &pid)
{
    for (int tries = 0; tries < 100; tries++) {
        if (Display *dpy = XOpenDisplay(display.c_str())) {
            XCloseDisplay(dpy);
            return true;
        }
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            pid = -1;
            return false;
        }
        pause_ms(50);
    }
    return false;
}

// Where an X server on display n keeps its lock file and its socket.
std::string server_lock(int n) { return "/tmp/.X" + std::to_string(n) + "-lock"; }
std::string server_socket(int n) { return "/tmp/.X11-unix/X" + std::to_string(n); }

// Claims display number n for this process: a name of our own in the
// abstract socket namespace, which any user can take, which the kernel gives
// back when the process ends however it ends, and which leaves no file
// behind; and no server there already. Returns the claim's descriptor, or -1.
int claim(int n)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    const std::string name = "swarm-test-display-" + std::to_string(n);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // sun_path[0] stays 0: that makes the name abstract.
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    socklen_t length = offsetof(sockaddr_un, sun_path) + 1 + name.size();
    bool taken = bind(fd, reinterpret_cast<sockaddr *>(&address), length) != 0 ||
                 std::filesystem::exists(server_lock(n)) || std::filesystem::exists(server_socket(n));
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

// The windows directly under the root: the programs' own.
std::vector<Window> top_windows(Display *dpy)
{
    Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(dpy, root, &root, &parent, &children, &count);
    std::vector<Window> windows(children, children + count);
    if (children != nullptr)
        XFree(children);
    return windows;
}

// A window's property as Xlib hands it over: its type, and its items,
// 32-bit ones in longs and 8-bit ones as text.
struct Property {
    Atom type = None;
    std::vector<unsigned long> items;  // format 32
    std::string text;                  // format 8
};

// Property name of window w; of type None when there is none.
Property read_property(Display *dpy, Window w, const char *name)
{
    Property p;
    int format = 0;
    unsigned long count = 0, left;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1 << 20, False, AnyPropertyType, &p.type,
                           &format, &count, &left, &data) == Success) {
        if (format == 32)
            p.items.assign(reinterpret_cast<unsigned long *>(data), reinterpret_cast<unsigned long *>(data) + count);
        else if (format == 8)
            p.text.assign(reinterpret_cast<char *>(data), count);
    }
    if (data != nullptr)
        XFree(data);
    return p;
}

// Removes display n's lock file and socket when the lock names pid: a server
// killed outright leaves them behind, and they would keep the number from
// the next test.
void remove_leftovers(int n, pid_t pid)
{
    if (lock_owner(n) != pid)
        return;
    std::error_code ignored;
    std::filesystem::remove(server_socket(n), ignored);
    std::filesystem::remove(server_lock(n), ignored);
}

// Every window under w, w included, titled title.
void find_titled(Display *dpy, Window w, const std::string &title, std::vector<Window> &found)
{
    char *name = nullptr;
    if (XFetchName(dpy, w, &name) && name != nullptr) {
        if (title == name)
            found.push_back(w);
        XFree(name);
    }
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; i++)
        find_titled(dpy, children[i], title, found);
    if (children != nullptr)
        XFree(children);
}

// A connection to another client's windows, which may vanish at any moment:
// the errors that follow must not end the test through Xlib's default
// handler, which exits.
class Onlooker {
public:
    explicit Onlooker(const std::string &display)
        : dpy(XOpenDisplay(display.c_str())), before_(XSetErrorHandler([](Display *, XErrorEvent *) { return 0; }))
    {
    }
    ~Onlooker()
    {
        if (dpy != nullptr)
            XCloseDisplay(dpy);
        XSetErrorHandler(before_);
    }
    Onlooker(const Onlooker &) = delete;
    Onlooker &operator=(const Onlooker &) = delete;

    Display *const dpy;

private:
    XErrorHandler before_;
};

// Lit pixels in the part of window w that is on screen; 0 when it is not
// shown. The server refuses to read any part of a window off the screen,
// which a window manager's frame pushes its bottom rows to.
int lit_pixels(Display *dpy, Window w)
{
    XWindowAttributes attr, screen;
    Window child;
    int left, top;
    if (!XGetWindowAttributes(dpy, w, &attr) || attr.map_state != IsViewable ||
        !XGetWindowAttributes(dpy, attr.root, &screen) ||
        !XTranslateCoordinates(dpy, w, attr.root, 0, 0, &left, &top, &child))
        return 0;
    const int x0 = std::max(0, -left), y0 = std::max(0, -top);
    const int width = std::min(attr.width, screen.width - left) - x0;
    const int height = std::min(attr.height, screen.height - top) - y0;
    if (width <= 0 || height <= 0)
        return 0;
    XImage *image = XGetImage(dpy, w, x0, y0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return 0;
    int lit = 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++)
            lit += (XGetPixel(image, x, y) & 0xFFFFFF) != 0;
    XDestroyImage(image);
    return lit;
}

// Starts Xvfb on display n; its pid, or -1.
pid_t start_xvfb(int n)
{
    pid_t pid = fork();
    if (pid == 0) {
        silence();
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // no orphan server if the test itself dies
        std::string display = ":" + std::to_string(n);
        // Without -noreset the server resets whenever its last client
        // leaves, and refuses the next one meanwhile.
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp", "-noreset",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    return pid;
}

}  // namespace

XServer::XServer()
{
    // Each fixture takes a display number of its own, so that tests run in
    // parallel never meet, nor meet anyone else's server.
    for (int n = FIRST_DISPLAY; n < FIRST_DISPLAY + DISPLAYS; n++) {
        claim_ = claim(n);
        if (claim_ < 0)
            continue;
        number_ = n;
        display_ = ":" + std::to_string(n);
        pid_ = start_xvfb(n);
        if (pid_ > 0 && answers(display_, pid_))
            return;
        stop();
    }
    throw std::runtime_error("no Xvfb could be started (is it installed?)");
}

XServer::~XServer()
{
    stop();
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
    pid_ = -1;
    claim_ = -1;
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

std::vector<ManagedWindow> XServer::managed_windows() const
{
    std::vector<ManagedWindow> found;
    Display *dpy = XOpenDisplay(display_.c_str());
    if (dpy == nullptr)
        return found;
    Property clients = read_property(dpy, DefaultRootWindow(dpy), "_NET_CLIENT_LIST");
    for (size_t i = 0; clients.type == XA_WINDOW && i < clients.items.size(); i++) {
        Window w = clients.items[i];
        char *name = nullptr;
        XFetchName(dpy, w, &name);
        XWindowAttributes attr;
        XGetWindowAttributes(dpy, w, &attr);
        found.push_back({name != nullptr ? name : "", attr.width, attr.height});
        if (name != nullptr)
            XFree(name);
    }
    XCloseDisplay(dpy);
    return found;
}

std::vector<unsigned> XServer::screenshot() const
{
    std::vector<unsigned> pixels;
    Display *dpy = XOpenDisplay(display_.c_str());
    if (dpy == nullptr)
        return pixels;
    Window root = DefaultRootWindow(dpy);
    XWindowAttributes attr;
    XGetWindowAttributes(dpy, root, &attr);
    XImage *image = XGetImage(dpy, root, 0, 0, attr.width, attr.height, AllPlanes, ZPixmap);
    if (image != nullptr) {
        pixels.reserve(attr.width * attr.height);
        for (int y = 0; y < attr.height; y++)
            for (int x = 0; x < attr.width; x++)
                pixels.push_back(XGetPixel(image, x, y) & 0xFFFFFF);
        XDestroyImage(image);
    }
    XCloseDisplay(dpy);
    return pixels;
}

void XServer::request_close() const
{
    Display *dpy = XOpenDisplay(display_.c_str());
    if (dpy == nullptr)
        return;
    Atom protocols = XInternAtom(dpy, "WM_PROTOCOLS", False);
    Atom delete_window = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    for (Window w : top_windows(dpy)) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = w;
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(delete_window);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &event);
    }
    XFlush(dpy);
    XCloseDisplay(dpy);
}

void XServer::kill_clients() const
{
    // A client with two windows is gone by the second: a BadValue.
    Onlooker x(display_);
    if (x.dpy == nullptr)
        return;
    for (Window w : top_windows(x.dpy))
        XKillClient(x.dpy, w);
    XSync(x.dpy, False);
}

Picture XServer::window_icon() const
{
    Picture icon;
    Display *dpy = XOpenDisplay(display_.c_str());
    if (dpy == nullptr)
        return icon;
    for (Window w : top_windows(dpy)) {
        XWMHints *hints = XGetWMHints(dpy, w);
        Pixmap pixmap = hints != nullptr && (hints->flags & IconPixmapHint) ? hints->icon_pixmap : None;
        if (hints != nullptr)
            XFree(hints);
        Window root;
        int x, y;
        unsigned width, height, border, depth;
        if (pixmap == None || !XGetGeometry(dpy, pixmap, &root, &x, &y, &width, &height, &border, &depth))
            continue;
        XImage *image = XGetImage(dpy, pixmap, 0, 0, width, height, AllPlanes, ZPixmap);
        if (image == nullptr)
            continue;
        icon.width = width;
        icon.height = height;
        for (unsigned row = 0; row < height; row++)
            for (unsigned column = 0; column < width; column++)
                icon.pixels.push_back(XGetPixel(image, column, row) & 0xFFFFFF);
        XDestroyImage(image);
        break;
    }
    XCloseDisplay(dpy);
    return icon;
}

namespace {

// _NET_WM_ICON's images: each a width, a height, then its pixels.
std::vector<Picture> icon_images(const std::vector<unsigned long> &values)
{
    std::vector<Picture> images;
    for (size_t at = 0; at + 2 <= values.size();) {
        Picture image;
        image.width = values[at];
        image.height = values[at + 1];
        at += 2;
        const size_t pixels = static_cast<size_t>(image.width) * image.height;
        if (at + pixels > values.size())
            break;
        for (size_t i = 0; i < pixels; i++)
            image.pixels.push_back(values[at + i] & 0xFFFFFFFF);
        at += pixels;
        images.push_back(image);
    }
    return images;
}

// What window w says of itself.
WindowIdentity identity(Display *dpy, Window w)
{
    WindowIdentity id;
    XClassHint hint = {};
    if (XGetClassHint(dpy, w, &hint)) {
        id.res_name = hint.res_name;
        id.res_class = hint.res_class;
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    Property pid = read_property(dpy, w, "_NET_WM_PID");
    if (pid.type == XA_CARDINAL && pid.items.size() == 1)
        id.pid = static_cast<long>(pid.items[0]);
    Property name = read_property(dpy, w, "_NET_WM_NAME");
    id.name = name.text;
    id.name_is_utf8 = name.type == XInternAtom(dpy, "UTF8_STRING", False);
    Property icon = read_property(dpy, w, "_NET_WM_ICON");
    if (icon.type == XA_CARDINAL)
        id.icons = icon_images(icon.items);
    return id;
}

}  // namespace

std::vector<WindowIdentity> XServer::identities(const std::string &title) const
{
    std::vector<WindowIdentity> found;
    Onlooker x(display_);
    if (x.dpy == nullptr)
        return found;
    std::vector<Window> windows;
    find_titled(x.dpy, DefaultRootWindow(x.dpy), title, windows);
    XWindowAttributes screen;
    XGetWindowAttributes(x.dpy, DefaultRootWindow(x.dpy), &screen);
    for (Window w : top_windows(x.dpy)) {
        XWindowAttributes attr;
        if (XGetWindowAttributes(x.dpy, w, &attr) && attr.override_redirect && attr.map_state == IsViewable &&
            attr.width >= screen.width && attr.height >= screen.height &&
            std::find(windows.begin(), windows.end(), w) == windows.end())
            windows.push_back(w);
    }
    for (Window w : windows)
        found.push_back(identity(x.dpy, w));
    return found;
}

void XServer::signal(int sig) const
{
    kill(pid_, sig);
}

WindowManager::WindowManager(const XServer &x)
{
    char pattern[] = "/tmp/swarm-wm-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("cannot make a scratch home for the window manager");
    home_ = pattern;
    pid_ = fork();
    if (pid_ == 0) {
        silence();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("DISPLAY", x.name().c_str(), 1);
        setenv("HOME", home_.c_str(), 1);
        execlp("openbox", "openbox", "--sm-disable", static_cast<char *>(nullptr));
        _exit(127);
    }
    // Ready once it takes a window in hand: it announces itself on the root
    // window well before it deals with the windows asking to be shown, and
    // a window asked for meanwhile can stay hidden for good.
    Display *dpy = XOpenDisplay(x.name().c_str());
    if (dpy == nullptr)
        throw std::runtime_error("cannot reach " + x.name() + " to see openbox start");
    Window root = DefaultRootWindow(dpy);
    Window probe = XCreateSimpleWindow(dpy, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(dpy, probe);
    for (int tries = 0; tries < 100; tries++) {
        Window parent = root, *children = nullptr;
        unsigned count = 0;
        XQueryTree(dpy, probe, &root, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        if (parent != root)
            break;
        pause_ms(50);
    }
    XDestroyWindow(dpy, probe);
    XCloseDisplay(dpy);
}

WindowManager::~WindowManager()
{
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    std::error_code ignored;
    std::filesystem::remove_all(home_, ignored);
}

Weston::Weston()
{
    char pattern[] = "/tmp/swarm-weston-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("cannot make a runtime folder for weston");
    runtime_ = pattern;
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

Program::Program(const std::string &display, const std::vector<std::string> &args,
                 const std::vector<std::string> &env,
                 const std::function<void(const std::string &folder)> &prepare)
{
    char pattern[] = "/tmp/swarm-run-XXXXXX";
    if (mkdtemp(pattern) == nullptr)
        throw std::runtime_error("cannot make a scratch folder");
    folder_ = pattern;
    if (prepare)
        prepare(folder_);
    const std::string errors = folder_ + ".stderr";
    pid_ = fork();
    if (pid_ == 0) {
        silence();
        int fd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, STDERR_FILENO);
        close(fd);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // A crash is told by its signal; it leaves no core behind.
        rlimit no_core = {0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (chdir(folder_.c_str()) != 0)
            _exit(127);
        if (display.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", display.c_str(), 1);
        for (const std::string &setting : env)
            putenv(const_cast<char *>(setting.c_str()));
        std::vector<char *> argv = {const_cast<char *>(SWARM_PATH)};
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(SWARM_PATH, argv.data());
        _exit(127);
    }
}

Program::~Program()
{
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::remove(folder_ + ".stderr", ignored);
}

bool Program::wait_exit(int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!ended_) {
        if (waitpid(pid_, &status_, WNOHANG) == pid_)
            ended_ = true;
        else if (std::chrono::steady_clock::now() >= deadline)
            return false;
        else
            pause_ms(10);
    }
    return true;
}

bool Program::exited() const
{
    return ended_ && WIFEXITED(status_);
}

int Program::exit_status() const
{
    return exited() ? WEXITSTATUS(status_) : -1;
}

int Program::end_signal() const
{
    return ended_ && WIFSIGNALED(status_) ? WTERMSIG(status_) : 0;
}

void Program::signal(int sig) const
{
    kill(pid_, sig);
}

bool Program::running()
{
    return !wait_exit(0);
}

long Program::cpu_ticks() const
{
    std::vector<std::string> f = stat_fields(pid_);
    // utime and stime are fields 14 and 15; the list starts at field 3.
    return f.size() > 12 ? std::stol(f[11]) + std::stol(f[12]) : -1;
}

long Program::rss_kib() const
{
    std::vector<std::string> f = stat_fields(pid_);
    // rss, in pages, is field 24.
    return f.size() > 21 ? std::stol(f[21]) * (sysconf(_SC_PAGESIZE) / 1024) : -1;
}

bool Program::error_file(std::string &text) const
{
    std::ifstream in(folder_ + "/ferr.txt", std::ios::binary);
    if (!in)
        return false;
    text.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return true;
}

std::string Program::error_output() const
{
    std::ifstream in(folder_ + ".stderr", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string fate(Program &program)
{
    if (program.running())
        return "it runs but shows nothing";
    std::string text;
    program.error_file(text);
    return "it ended with status " + std::to_string(program.exit_status()) + ", signal " +
           std::to_string(program.end_signal()) + ", ferr.txt: \"" + text + "\", stderr: \"" +
           program.error_output() + "\"";
}

testing::AssertionResult ends_by_exit(Program &program, int ms)
{
    if (!program.wait_exit(ms))
        return testing::AssertionFailure() << "still running after " << ms << " ms";
    if (!program.exited())
        return testing::AssertionFailure() << "ended by signal " << program.end_signal() << " ("
                                           << strsignal(program.end_signal()) << ")";
    return testing::AssertionSuccess();
}

testing::AssertionResult ends_with_status(Program &program, int status, int ms)
{
    testing::AssertionResult ended = ends_by_exit(program, ms);
    if (!ended)
        return ended;
    if (program.exit_status() != status)
        return testing::AssertionFailure() << "ended with status " << program.exit_status() << ", not " << status;
    return testing::AssertionSuccess();
}

bool wait_for_picture(const XServer &x, int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        int lit = 0;
        for (unsigned p : x.screenshot())
            lit += p != 0;
        if (lit > 500)
            return true;
        pause_ms(50);
    }
    return false;
}

bool wait_for_window_picture(const std::string &display, const std::string &title, int ms)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        Onlooker x(display);
        std::vector<Window> windows;
        if (x.dpy != nullptr)
            find_titled(x.dpy, DefaultRootWindow(x.dpy), title, windows);
        for (Window w : windows)
            if (lit_pixels(x.dpy, w) > 500)
                return true;
        pause_ms(50);
    }
    return false;
}

bool destroy_windows(const std::string &display, const std::string &title)
{
    Onlooker x(display);
    if (x.dpy == nullptr)
        return false;
    std::vector<Window> windows;
    find_titled(x.dpy, DefaultRootWindow(x.dpy), title, windows);
    for (Window w : windows)
        XDestroyWindow(x.dpy, w);
    XSync(x.dpy, False);
    return !windows.empty();
}

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
