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

// Made as a run starts and kept until its verdict, summary included. While
// alive, a call of exit or quick_exit (by a case, a thread a case left
// running, or anything else in the process) does not end the process as
// asked: it writes one line on standard error that names the cases then
// running, does the clean-up of an early end (exit_flushed) and ends the
// process with failure_status, since the run never got to its verdict.
//
// From its making to the end of the process, an end that asks for success
// ends with failure_status instead (platform/exit_hooks.hpp), unless the run
// passed: a thread or a static destructor that ends the process after a
// failed verdict cannot turn it into a success, and neither can one that ends
// it at any moment before the verdict.
class ExitGuard {
public:
    ExitGuard();
    ~ExitGuard();
    ExitGuard(const ExitGuard&) = delete;
    ExitGuard& operator=(const ExitGuard&) = delete;

    // The cases start: until all_cases_ended(), some may be running.
    void cases_starting();

    // Every case the run started has ended (none was abandoned): a failed run
    // may then end through exit, as a run that passed does (exit_after_run).
    void all_cases_ended();

    // The run's verdict, the status it ends with: 0 lets the process end with
    // a success status again, unless a thread a case started has failed after
    // its case was reported (started_threads.hpp). Returns the status the run
    // ends with.
    [[nodiscard]] int verdict(int status);
};

// The line written when the guard stops an exit; `running_names` lists the
// cases then running, in name order, joined by ", ".
std::string early_exit_line(const std::string& running_names);

// Ends the process with a run's failing `status` once the guard is gone. When
// every case ended, through exit, so that the exit handlers and the static
// destructors run as after a run that passed (coverage data and a suite's own
// logs are written); when cases were left running, a line on standard error
// says that those are skipped, and the process ends early (exit_flushed),
// since the running cases may still use the static objects.
[[noreturn]] void exit_after_run(int status);

// The line exit_after_run writes when cases were left running.
std::string skipped_exit_handlers_line();

// For the tests of the guard only: `hook` (null for none) is called on the
// run's thread once every case has reported, just before the summary is
// written, so that a test can end the process at that moment.
void call_before_summary(void (*hook)());
void before_summary();

}  // namespace runner::engine
