#pragma once

#include <cstdint>
#include <string>

namespace runner::engine {

// Marks a case as running, for the error line of the exit guard, while it lives.
class RunningCaseMark {
public:
    explicit RunningCaseMark(const std::string& name);
    ~RunningCaseMark();
    RunningCaseMark(const RunningCaseMark&) = delete;
    RunningCaseMark& operator=(const RunningCaseMark&) = delete;

private:
    std::uint64_t id_;
};

// While alive, a call of exit or quick_exit (by a case, or by anything else
// in the process) does not end the process as asked: it writes one line on
// standard error that names the cases then running, does the clean-up of an
// early end (exit_flushed) and ends the process with failure_status, since
// the run never got to its verdict.
class ExitGuard {
public:
    ExitGuard();
    ~ExitGuard();
    ExitGuard(const ExitGuard&) = delete;
    ExitGuard& operator=(const ExitGuard&) = delete;
};

// The line written when the guard stops an exit; `running_names` lists the
// cases then running, in name order, joined by ", ".
std::string early_exit_line(const std::string& running_names);

}  // namespace runner::engine
