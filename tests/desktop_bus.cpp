// The session bus and the Settings portals the reduced-motion cases run
// the program beside: dbus-daemon with a configuration of the test's own,
// starting only the services a case names, all in one process group that
// dies with the bus.

#include "desktop_bus.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "xclient.h"

#ifndef SWARM_PORTAL_STANDIN
#error "SWARM_PORTAL_STANDIN must name the stand-in portal"
#endif

namespace {

constexpr const char *SERVICES = "/usr/share/dbus-1/services/";
constexpr const char *PORTAL = "org.freedesktop.portal.Desktop";
constexpr int START_MS = 5000;     // time allowed for the bus or the stand-in to be there
constexpr int ANSWER_MS = 10000;   // time allowed for a command, the portal's start among it
constexpr int SETTLE_MS = 3000;    // time allowed for a changed key to reach the portal

// A bus of the test's own: a session bus that starts the services in the
// folder's services/ alone, and lets every client do anything.
void write_config(const std::string &folder)
{
    std::ofstream(folder + "/bus.conf")
        << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" << folder << "/bus</listen>\n"
           "  <servicedir>" << folder << "/services</servicedir>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// Starts args in a child with env added, in a process group of its own,
// its output into out where given; its pid.
pid_t spawn(const std::vector<std::string> &args, const std::vector<std::string> &env, int out = -1)
{
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        silence();
        if (out >= 0)
            dup2(out, STDOUT_FILENO);
        for (const std::string &e : env)
            putenv(const_cast<char *>(e.c_str()));
        become(args);
    }
    if (pid > 0)
        setpgid(pid, pid);
    return pid;
}

// Waits up to ms milliseconds for pid to end; its status, or -1 after
// killing it where it did not end.
int finish(pid_t pid, int ms)
{
    int status = -1;
    if (!wait_until(ms, [&] { return waitpid(pid, &status, WNOHANG) == pid; }, 10)) {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return status;
}

}  // namespace

SessionBus::SessionBus(const std::vector<std::string> &services, const std::vector<std::string> &env)
{
    // The services the bus starts become our children once it is gone.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    folder_ = scratch_folder("swarm-bus");
    for (const char *sub : {"/services", "/config", "/data", "/cache", "/run"})
        mkdir((folder_ + sub).c_str(), 0700);
    for (const std::string &s : services)
        std::filesystem::create_symlink(SERVICES + s, folder_ + "/services/" + s);
    write_config(folder_);
    address_ = "unix:path=" + folder_ + "/bus";
    // Whatever the services keep stays in the folder; GTK's accessibility
    // bus, which would outlive it, is not started.
    env_ = {"HOME=" + folder_, "XDG_CONFIG_HOME=" + folder_ + "/config", "XDG_DATA_HOME=" + folder_ + "/data",
            "XDG_CACHE_HOME=" + folder_ + "/cache", "XDG_RUNTIME_DIR=" + folder_ + "/run", "NO_AT_BRIDGE=1",
            "GTK_A11Y=none", setting()};
    env_.insert(env_.end(), env.begin(), env.end());
    pid_ = spawn({"dbus-daemon", "--nofork", "--config-file=" + folder_ + "/bus.conf"}, env_);
    if (!wait_until(START_MS, [&] { return owned("org.freedesktop.DBus"); })) {
        stop();
        throw std::runtime_error("dbus-daemon did not start a bus in " + folder_ + " (is dbus-daemon installed?)");
    }
}

SessionBus::~SessionBus()
{
    stop();
}

void SessionBus::stop()
{
    // The bus and every service it started, then their remains.
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        wait_until(START_MS, [&] {
            while (waitpid(-pid_, nullptr, WNOHANG) > 0) {
            }
            return ::kill(-pid_, 0) != 0 && errno == ESRCH;
        }, 10);
    }
    pid_ = -1;
    if (!folder_.empty())
        std::filesystem::remove_all(folder_);
    folder_.clear();
}

bool SessionBus::run(const std::vector<std::string> &args) const
{
    const pid_t pid = spawn(args, env_);
    return pid > 0 && finish(pid, ANSWER_MS) == 0;
}

std::string SessionBus::output(const std::vector<std::string> &args) const
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    const pid_t pid = spawn(args, env_, out[1]);
    close(out[1]);
    std::string text;
    char chunk[256];
    pollfd p = {out[0], POLLIN, 0};
    ssize_t n;
    while (poll(&p, 1, ANSWER_MS) > 0 && (n = read(out[0], chunk, sizeof chunk)) > 0)
        text.append(chunk, static_cast<size_t>(n));
    close(out[0]);
    return pid > 0 && finish(pid, ANSWER_MS) == 0 ? text : std::string();
}

std::string SessionBus::read_setting(const std::string &ns, const std::string &key) const
{
    return output({"gdbus", "call", "--session", "--dest", PORTAL, "--object-path", "/org/freedesktop/portal/desktop",
                   "--method", "org.freedesktop.portal.Settings.Read", ns, key});
}

std::string SessionBus::connection_of(pid_t pid) const
{
    // gdbus prints (['org.freedesktop.DBus', ':1.0', ...],).
    const std::string names = output({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                                      "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ListNames"});
    for (size_t at = names.find("':"); at != std::string::npos; at = names.find("':", at + 1)) {
        const std::string name = names.substr(at + 1, names.find('\'', at + 1) - at - 1);
        const std::string owner = output({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                                          "--object-path", "/org/freedesktop/DBus", "--method",
                                          "org.freedesktop.DBus.GetConnectionUnixProcessID", name});
        if (owner == "(uint32 " + std::to_string(pid) + ",)\n")
            return name;
    }
    return {};
}

bool SessionBus::add_service(const std::string &name, const std::string &exec) const
{
    std::ofstream(folder_ + "/services/" + name + ".service") << "[D-BUS Service]\nName=" << name
                                                              << "\nExec=" << exec << "\n";
    return run({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.ReloadConfig"});
}

bool SessionBus::owned(const std::string &name) const
{
    return run({"gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
                "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.GetNameOwner", name});
}

GnomePortal::GnomePortal(const XServer &x, bool animations)
    : bus_({"org.freedesktop.portal.Desktop.service", "org.freedesktop.impl.portal.desktop.gtk.service",
            "ca.desrt.dconf.service"},
           {"DISPLAY=" + x.name(), "XDG_CURRENT_DESKTOP=GNOME"})
{
    if (!set_animations(animations))
        throw std::runtime_error("the Settings portal did not answer with GNOME's enable-animations (are "
                                 "xdg-desktop-portal, xdg-desktop-portal-gtk and dconf-service installed?)");
}

bool GnomePortal::set_animations(bool animations)
{
    const std::string value = animations ? "true" : "false";
    if (!bus_.run({"gsettings", "set", "org.gnome.desktop.interface", "enable-animations", value}))
        return false;
    return wait_until(SETTLE_MS, [&] {
        return bus_.read_setting("org.gnome.desktop.interface", "enable-animations").find("<" + value + ">") !=
               std::string::npos;
    });
}

StandInPortal::StandInPortal(const std::string &setting, int late_ms) : bus_({}, {})
{
    publish(setting);
    if (late_ms < 0)
        start();
    else if (!bus_.add_service(PORTAL, std::string(SWARM_PORTAL_STANDIN) + " --late " + std::to_string(late_ms) +
                                           " " + file()))
        throw std::runtime_error("the bus did not take the stand-in portal as a service");
}

StandInPortal::~StandInPortal()
{
    kill();
}

void StandInPortal::start()
{
    pid_ = spawn({SWARM_PORTAL_STANDIN, file()}, {bus_.setting()});
    if (!wait_until(START_MS, [&] { return bus_.owned(PORTAL); })) {
        kill();
        throw std::runtime_error("the stand-in portal did not take its name on the bus");
    }
}

void StandInPortal::publish(const std::string &setting)
{
    std::ofstream(file()) << setting << "\n";
    if (pid_ > 0)
        ::kill(pid_, SIGHUP);
}

bool StandInPortal::flood(const std::string &setting)
{
    const std::string sent = file() + ".sent";
    std::filesystem::remove(sent);
    std::ofstream(file()) << setting << "\n";
    if (pid_ > 0)
        ::kill(pid_, SIGUSR1);
    return wait_until(ANSWER_MS, [&] { return std::filesystem::exists(sent); });
}

void StandInPortal::replace(const std::string &setting)
{
    kill();
    wait_until(START_MS, [&] { return !bus_.owned(PORTAL); });
    publish(setting);
    start();
}

void StandInPortal::kill()
{
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}
