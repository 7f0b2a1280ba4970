#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "runner/engine/case_outcome.hpp"
#include "runner/engine/run_state.hpp"
#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::engine {

using platform::IoError;
using platform::IoStatus;

// Receives a listing or a run, one call at a time from the driver's thread,
// in the order declared here. The first error returned ends the listing or run.
class Reporter {
public:
    virtual ~Reporter() = default;

    // Listing: once, before the first case is listed.
    virtual IoStatus discovery_start() = 0;
    // Listing: once per listed case, in listing order; kind_word is "test" or "benchmark".
    virtual IoStatus case_discovered(const CaseDescriptor& descriptor, std::string_view kind_word) = 0;
    // Listing: once, after the last case.
    virtual IoStatus discovery_finish(const ListingState& state) = 0;
    // Run: once, before any case starts; the seed is present only for a shuffled run.
    virtual IoStatus run_start(std::uint64_t case_count, std::optional<std::uint64_t> shuffle_seed) = 0;
    // Run: just before a case starts, ignored cases included.
    virtual IoStatus case_start(const CaseDescriptor& descriptor) = 0;
    // Run: at most once per case, when it has run long with several workers.
    virtual IoStatus case_timeout(const CaseDescriptor& descriptor) = 0;
    // Run: when a case's report is taken; `state` does not yet count this case.
    virtual IoStatus case_result(const CaseDescriptor& descriptor, const CaseOutcome& outcome,
                                 std::optional<Duration> exec_time, std::string_view output,
                                 const RunState& state) = 0;
    // Run: once, after the last case; answers whether the run passed.
    virtual Result<bool, IoError> run_finish(const RunState& state) = 0;
    // Never called by this runner; reports the times of merged documentation cases.
    virtual IoStatus merged_doctest_times(double total_seconds, double compilation_seconds) = 0;
};

}  // namespace runner::engine
