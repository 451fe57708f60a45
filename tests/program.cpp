// The program under test as a child process: started, signalled, watched,
// and its guard followed to its end.

#include "program.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "xclient.h"

#ifndef SWARM_PATH
#error "SWARM_PATH must name the program under test"
#endif

namespace {

constexpr const char *GUARD_NAME = "swarm-guard";  // what the program's guard calls itself

// The command name of process pid, as ps shows it.
std::string command_name(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(in, name);
    return name;
}

// A process named GUARD_NAME whose parent is one of parents, or -1.
pid_t find_guard(std::initializer_list<pid_t> parents)
{
    for (const auto &entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = std::stoi(name);
        std::vector<std::string> f = stat_fields(pid);
        // ppid is field 4; the list starts at field 3.
        if (f.size() < 2 || command_name(pid) != GUARD_NAME)
            continue;
        for (pid_t parent : parents)
            if (std::stoi(f[1]) == parent)
                return pid;
    }
    return -1;
}

// Waits up to ms milliseconds for child pid to end, and reaps it; true if it did.
bool reap_within(pid_t pid, int ms)
{
    return wait_until(
        ms,
        [&] {
            const pid_t done = waitpid(pid, nullptr, WNOHANG);
            return done == pid || (done < 0 && errno == ECHILD);
        },
        5);
}

}  // namespace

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

Program::Program(const std::string &display, const std::vector<std::string> &args,
                 const std::vector<std::string> &env,
                 const std::function<void(const std::string &folder)> &prepare,
                 const std::vector<std::string> &command)
{
    // The program's guard outlives it; it comes to us, not to init, when
    // the program ends, so that the test sees it end and reaps it.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    folder_ = scratch_folder("swarm-run");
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
        // No desktop's session bus, whose portal would answer for the
        // person at this machine: a case that wants one names its own.
        setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + folder_ + "/no-bus").c_str(), 1);
        for (const std::string &setting : env)
            putenv(const_cast<char *>(setting.c_str()));
        std::vector<char *> argv;
        for (const std::string &c : command)
            argv.push_back(const_cast<char *>(c.c_str()));
        if (argv.empty())
            argv.push_back(const_cast<char *>(SWARM_PATH));
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
}

Program::~Program()
{
    guard();
    if (!ended_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    // The guard ends once the program has: give it a moment, then make sure.
    if (guard_ > 0 && !guard_ended_ && !reap_within(guard_, 2000)) {
        kill(guard_, SIGKILL);
        waitpid(guard_, nullptr, 0);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    std::filesystem::remove(folder_ + ".stderr", ignored);
}

pid_t Program::guard()
{
    if (guard_ < 0)
        guard_ = find_guard({pid_, getpid()});
    return guard_;
}

bool Program::wait_guard(int ms)
{
    if (guard() < 0 || guard_ended_)
        return true;
    guard_ended_ = reap_within(guard_, ms);
    return guard_ended_;
}

bool Program::wait_exit(int ms)
{
    return wait_until(
        ms,
        [&] {
            ended_ = ended_ || waitpid(pid_, &status_, WNOHANG) == pid_;
            return ended_;
        },
        10);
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
