#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "runner/engine/case_outcome.hpp"

namespace runner::engine {

// A finished case and its captured output, as the results sections show it;
// its descriptor is a row of the run's RunTable (runner/engine/selection.hpp).
struct CaseWithOutput {
    const CaseDescriptor* descriptor = nullptr;
    std::string output;
    std::optional<std::string> ignore_reason = {};  // for an ignored case, see engine::ignore_reason
};

// What the run driver knows about the run so far. Reporters read it; only the
// driver changes it, through record_outcome after each case_result call returns.
struct RunState {
    std::uint64_t total = 0;
    std::uint64_t passed = 0;
    std::uint64_t failed = 0;
    std::uint64_t ignored = 0;
    std::uint64_t filtered_out = 0;
    std::uint64_t measured = 0;
    std::optional<Duration> elapsed;
    std::map<std::string, std::pair<double, double>> bench_metrics;  // name -> (median, spread)
    std::vector<CaseWithOutput> failures;
    std::vector<CaseWithOutput> successes;
    std::vector<CaseWithOutput> ignored_cases;
    std::vector<CaseWithOutput> time_limit_failures;
    bool show_output = false;
};

// Adds a finished case to the counters and lists of `state`. The output of a
// passing case is kept only when `show_output` asks for it: nothing else
// reads it, and a long run must not grow with what its passing cases printed.
void record_outcome(RunState& state, const CaseReport& report);

// Counts of a listing.
struct ListingState {
    std::uint64_t tests = 0;
    std::uint64_t benchmarks = 0;
    std::uint64_t ignored = 0;
};

}  // namespace runner::engine
