// Helpers every fixture uses: quiet children, sleeping, and reading other
// clients' windows without dying of their errors.

#include "xclient.h"

#ifndef SWARM_DISPLAY_LOG
#error "SWARM_DISPLAY_LOG must name the file the displays used are noted in"
#endif

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

// Helpers for forked children, for polling and for reading windows over Xlib. silence and become
// change the calling process itself, so they belong in a child after fork. wait_until sleeps
// through pause_ms between its checks. The window lookups borrow an open connection; keeping an
// Onlooker alive around them makes X errors from vanished windows harmless, so that a lookup just
// finds less.
void silence()
{
    int null = open("/dev/null", O_RDWR);
    dup2(null, STDIN_FILENO);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    close(null);
}

void become(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    // The pointers borrow from args, which must stay alive until the exec.
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; _exit skips the exit handlers and stdio buffers inherited
    // from the parent.
    _exit(127);
}

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool wait_until(int ms, const std::function<bool()> &done, int step_ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Asked before the deadline is checked, so done runs at least once, even with ms 0, and
        // again after the last sleep.
        if (done())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        pause_ms(step_ms);
    }
}

int runs_from_env(const char *name, int fallback)
{
    const char *env = std::getenv(name);
    // atoi gives 0 for text without a leading number, so "abc", "0" and "-3" all yield fallback,
    // while "12x" yields 12.
    const int runs = env != nullptr ? std::atoi(env) : 0;
    return runs > 0 ? runs : fallback;
}

std::string scratch_folder(const std::string &prefix)
{
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/" + prefix + "-XXXXXX";
    // mkdtemp replaces the Xs in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a scratch folder " + pattern);
    return pattern;
}

void note_display(int n)
{
    std::ofstream(SWARM_DISPLAY_LOG, std::ios::app) << n << "\n";
}

Onlooker::Onlooker(const std::string &display)
    : dpy(XOpenDisplay(display.c_str())), before_(XSetErrorHandler([](Display *, XErrorEvent *) { return 0; }))
{
}

Onlooker::~Onlooker()
{
    if (dpy != nullptr)
        XCloseDisplay(dpy);
    // The handler is process-wide and closing can still deliver errors, so the old one returns
    // last.
    XSetErrorHandler(before_);
}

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

Property read_property(Display *dpy, Window w, const char *name)
{
    Property p;
    int format = 0;
    unsigned long count = 0, left;
    unsigned char *data = nullptr;
    // The length counts 32-bit units: at most 4 MiB are read.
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
    // A window that is gone ends only its own branch of the search.
    if (!XQueryTree(dpy, w, &root, &parent, &children, &count))
        return;
    for (unsigned i = 0; i < count; i++)
        find_titled(dpy, children[i], title, found);
    if (children != nullptr)
        XFree(children);
}
