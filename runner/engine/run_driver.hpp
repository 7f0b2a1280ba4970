#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "runner/engine/case_runner.hpp"
#include "runner/engine/reporter.hpp"
#include "runner/engine/run_event.hpp"
#include "runner/engine/selection.hpp"

namespace runner::engine {

struct DriverSettings {
    std::uint64_t worker_count = 1;
    bool run_tests = true;
    bool run_benchmarks = false;
    bool fail_fast = false;
    CaseRunSettings case_settings;
    // After how long a case that is still running gets its warning. Tests
    // shorten it; the reports always speak of 60 seconds.
    std::chrono::steady_clock::duration long_running_after = std::chrono::seconds(60);
    // When set, a case that runs this long is handed to on_time_limit, which
    // ends the process (a worker's), with any number of workers.
    std::optional<std::chrono::steady_clock::duration> time_limit;
    std::function<void(const RunCase&)> on_time_limit;
    // Called whenever the driver is about to wait for a report that is not
    // there yet (a worker sends what it has gathered).
    std::function<void()> before_wait;
};

// Receives every event; an error ends the run at once.
using EventHandler = std::function<IoStatus(const RunEvent&)>;

// Runs a planned run: FilteredOut, RunStarting, then the plain cases on worker
// threads (shuffled first when there is a seed), then the benchmarks on this
// thread. Returns the first error of the handler. After an error or a
// fail-fast stop, cases still running are abandoned.
IoStatus drive_run(RunPlan plan, std::optional<std::uint64_t> seed, const DriverSettings& settings,
                   const EventHandler& handle);

}  // namespace runner::engine
