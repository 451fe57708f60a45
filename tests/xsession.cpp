// A private Xvfb per fixture, the program under test as a child process, and
// screenshots through Xlib. Xvfb picks its own free display number and tells
// it through -displayfd, so parallel runs never collide.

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
#include <poll.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef SWARM_PATH
#error "SWARM_PATH must name the program under test"
#endif

namespace {

constexpr int START_TIMEOUT_MS = 10000;  // time allowed for Xvfb to come up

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

}  // namespace

XServer::XServer()
{
    int fds[2];
    if (pipe(fds) != 0)
        throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        silence();
        std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x600x24", "-nolisten", "tcp",
               // Without -noreset the server resets whenever its last client
               // leaves, and refuses the next one meanwhile.
               "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    pollfd p = {fds[0], POLLIN, 0};
    char buf[16] = {};
    ssize_t n = 0;
    if (poll(&p, 1, START_TIMEOUT_MS) == 1)
        n = read(fds[0], buf, sizeof buf - 1);
    close(fds[0]);
    if (n <= 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        throw std::runtime_error("Xvfb did not start (is it installed?)");
    }
    display_ = ":" + std::to_string(atoi(buf));
}

XServer::~XServer()
{
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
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
