#pragma once
// The real program under test, run as a child process in a scratch folder of
// its own, and the checks on how it ended.

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <vector>

// The real program, started in a fresh folder of its own. The test process
// takes in the program's orphans, so that the guard it may fork is seen to
// end, and reaped, after the program.
class Program {
public:
    // Starts it with these arguments and DISPLAY (none when display is empty),
    // plus any extra NAME=VALUE settings, once prepare has seen its folder.
    // command, where given, is what runs it in place of the program built
    // here: the Windows build under Wine, say.
    Program(const std::string &display, const std::vector<std::string> &args = {},
            const std::vector<std::string> &env = {},
            const std::function<void(const std::string &folder)> &prepare = nullptr,
            const std::vector<std::string> &command = {});
    // Kills it and its guard if they still run, and removes its folder.
    ~Program();
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    // The folder it runs in.
    const std::string &folder() const { return folder_; }

    // Its process id.
    pid_t pid() const { return pid_; }

    // The guard process it forked, or -1 when it has none.
    pid_t guard();

    // Waits up to ms milliseconds for the guard to end; true if it did, or
    // if there was none.
    bool wait_guard(int ms);

    // Waits up to ms milliseconds for it to end; true if it did.
    bool wait_exit(int ms);

    // Whether it ended by exit() rather than a signal, and its status.
    bool exited() const;
    int exit_status() const;

    // The signal that ended it, or 0.
    int end_signal() const;

    // Sends sig to it.
    void signal(int sig) const;

    // Whether it is still running.
    bool running();

    // CPU time used so far, in clock ticks.
    long cpu_ticks() const;

    // Resident memory now, in kibibytes.
    long rss_kib() const;

    // Reads ferr.txt from its folder into text; false when there is none.
    bool error_file(std::string &text) const;

    // What it has written to stderr so far.
    std::string error_output() const;

private:
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    pid_t guard_ = -1;
    bool guard_ended_ = false;
    std::string folder_;
};

// The fields of /proc/PID/stat after the command name, numbered from 3;
// empty when there is no such process.
std::vector<std::string> stat_fields(pid_t pid);

// What became of a program that shows nothing: still running, or how it
// ended and what its ferr.txt and stderr say.
std::string fate(Program &program);

// Success when the program ends by exit() within ms milliseconds; otherwise
// says how it did not.
testing::AssertionResult ends_by_exit(Program &program, int ms);

// Success when the program ends by exit() with this status within ms
// milliseconds; otherwise says how it did not.
testing::AssertionResult ends_with_status(Program &program, int status, int ms);
