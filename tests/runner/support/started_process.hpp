#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {

// How a started process ended.
struct Ending {
    std::optional<int> exit_code;
    std::optional<int> signal;
    bool operator==(const Ending&) const = default;
};

// Ending is printed in test failure messages.
std::string describe(const Ending& ending);

struct StartOptions {
    std::vector<std::string> arguments;
    EnvironmentChanges changes;
    // Standard descriptors the process starts without.
    std::vector<int> closed_descriptors;
    // Signals the process starts with ignored, as a shell's background job does.
    std::vector<int> ignored_signals;
};

// A suite process running in the background in a process group of its own,
// for tests that signal it, stop reading its output or start it with a
// standard descriptor closed. Its environment is prepared as run_child does.
// Every wait is bounded, so that a runner that hangs fails its test instead
// of hanging it; a process still running when its object ends is killed.
class StartedProcess {
public:
    StartedProcess(const std::string& program, const StartOptions& options);
    ~StartedProcess();
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    int pid() const { return pid_; }

    // Reads standard output up to its first line feed, then closes this end
    // of the pipe, as `head -1` does. Empty when nothing came within `limit`.
    std::string read_first_line_and_stop_reading(std::chrono::milliseconds limit);

    // Waits at most `limit` for the process to end, collecting what it
    // writes; nullopt (and the process is killed) when it did not end in time.
    std::optional<Ending> wait_for(std::chrono::milliseconds limit);

    // After wait_for: waits at most `limit` until standard output and error
    // reach their end, which a process that inherited them (the runner's
    // watchdog) may hold open after the process itself ended. False when they
    // did not end in time.
    bool output_ends(std::chrono::milliseconds limit);

    // What it wrote, collected by wait_for.
    const std::string& out() const { return out_; }
    const std::string& err() const { return err_; }

private:
    void drain();

    int pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    bool ended_ = false;
    std::string out_;
    std::string err_;
};

// Makes this process the reaper of orphaned descendants, so that tool
// processes a runner leaves behind become its children and can be found,
// waited for and ended.
void adopt_orphans();

// Waits at most `limit` until process `pid` has ended, collecting it when it
// became this process's child. Kills it and returns false when it outlived the limit.
bool process_ends(int pid, std::chrono::milliseconds limit);

// Waits at most `limit` until no process is left in process group `group`,
// collecting those that became this process's children. Kills whatever is
// still there afterwards and returns false when the group outlived the limit.
bool process_group_ends(int group, std::chrono::milliseconds limit);

}  // namespace runner::test_support
