#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "runner/engine/run_driver.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::engine {

// The hard time limit of every case, from TEST_CASE_TIMEOUT: seconds, with
// decimals, above 0.
struct CaseTimeLimit {
    std::chrono::steady_clock::duration limit;
    std::string text;  // as the user wrote it, for the failure text
};

// Reads TEST_CASE_TIMEOUT: nothing when unset; an error text when it is not
// a number of seconds above 0.
Result<std::optional<CaseTimeLimit>, std::string> case_time_limit_from_environment();

// Whether cases run in a worker process: not when TEST_IN_PROCESS is 1, nor
// under a debugger, nor where no worker can start.
bool separation_wanted();

// What a separated run tells its caller beyond the handler's events.
struct SeparatedRun {
    IoStatus status;
    // A thread that a case left running ended its worker after the case had
    // been reported: the run must not pass (said on standard error).
    bool ended_after_report = false;
};

// Runs a planned run as drive_run does, with the cases in worker processes:
// the handler gets the same events, and a case that ends its worker early
// (a crash, an abort, std::terminate, an exit from any of its threads, a
// kill from outside, its time limit) is reported as failed with a text that
// says so; the other cases that were running run again in a new worker.
SeparatedRun drive_separated_run(RunPlan plan, std::optional<std::uint64_t> seed, const DriverSettings& settings,
                                 const std::optional<CaseTimeLimit>& time_limit, const EventHandler& handle);

}  // namespace runner::engine
