// A private Xvfb per fixture, the program under test as a child process, and
// screenshots through Xlib.

#include "xsession.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/file.h>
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

// Claims display number n for this process: our own lock, and no server
// there already. Returns the lock's descriptor, or -1.
int claim(int n)
{
    std::string lock = "/tmp/swarm-test-display-" + std::to_string(n) + ".lock";
    int fd = open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return -1;
    bool taken = flock(fd, LOCK_EX | LOCK_NB) != 0 ||
                 std::filesystem::exists("/tmp/.X" + std::to_string(n) + "-lock") ||
                 std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(n));
    if (taken) {
        close(fd);
        return -1;
    }
    return fd;
}

// Starts Xvfb on display n; its pid, or -1.
pid_t start_xvfb(int n)
{
    pid_t pid = fork();
    if (pid == 0) {
        silence();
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
        lock_ = claim(n);
        if (lock_ < 0)
            continue;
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
    }
    if (lock_ >= 0)
        close(lock_);
    pid_ = -1;
    lock_ = -1;
}

bool XServer::xdotool(const std::string &args) const
{
    std::string command = "DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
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
    Window root = DefaultRootWindow(dpy), parent, *children = nullptr;
    unsigned count = 0;
    XQueryTree(dpy, root, &root, &parent, &children, &count);
    for (unsigned i = 0; i < count; i++) {
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = children[i];
        event.xclient.message_type = protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(delete_window);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, children[i], False, NoEventMask, &event);
    }
    if (children != nullptr)
        XFree(children);
    XFlush(dpy);
    XCloseDisplay(dpy);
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
    pid_ = fork();
    if (pid_ == 0) {
        silence();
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

testing::AssertionResult ends_with_status(Program &program, int status, int ms)
{
    if (!program.wait_exit(ms))
        return testing::AssertionFailure() << "still running after " << ms << " ms";
    if (!program.exited())
        return testing::AssertionFailure() << "ended by a signal";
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

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
