#pragma once

#include <functional>
#include <optional>

#include "runner/engine/case_outcome.hpp"
#include "runner/engine/selection.hpp"
#include "runner/engine/timing.hpp"

namespace runner::engine {

// How cases are run, the same for every case of a run.
struct CaseRunSettings {
    bool capture_output = true;
    std::optional<TimingOptions> timing;
    // Keeps each running case's output and thread id where
    // running_case_snapshot finds them (a worker process does).
    bool keep_running_cases = false;
    // Called first on each case's thread, when set.
    void (*on_case_thread)() = nullptr;
};

// What a running case has shown so far, when its settings keep it.
struct RunningCaseSnapshot {
    std::string output;
    std::uint64_t thread_id = 0;
};
std::optional<RunningCaseSnapshot> running_case_snapshot(CaseId id);

// Runs a plain case (or a benchmark run once as a case) on the calling thread:
// attaches a capture buffer, calls the entry, catches what it raises, and
// works out the outcome, including the time limit.
CaseReport run_case(const RunCase& run_case, const CaseRunSettings& settings);

// As run_case, handing the report to `send`. A case that ends its own thread
// (pthread_exit) is reported as failed with a text that says so, and its
// thread then ends as asked: the report is sent before that.
void run_case(const RunCase& run_case, const CaseRunSettings& settings, const std::function<void(CaseReport)>& send);

// Measures a benchmark on the calling thread; Measured, or Failed when it raised.
CaseReport run_benchmark(const RunCase& run_case, const CaseRunSettings& settings);

// The report of a case that is not run.
CaseReport ignored_report(const RunCase& run_case);

}  // namespace runner::engine
