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
// in the order declared here. The first error returned ends the listing or
// run. Every operation does nothing by default, so a reporter overrides only
// the events it shows. Arguments are borrowed for the call: a reporter that
// needs one later keeps its own copy. The case descriptors are the exception:
// they are rows of the run's RunTable (runner/engine/selection.hpp), so a
// pointer to one may be kept until discovery_finish or run_finish.
class Reporter {
public:
    virtual ~Reporter() = default;

    // Listing: once, before the first case is listed.
    virtual IoStatus discovery_start() { return {}; }
    // Listing: once per listed case, in listing order; kind_word is "test" or "benchmark".
    virtual IoStatus case_discovered(const CaseDescriptor& /*descriptor*/, std::string_view /*kind_word*/) {
        return {};
    }
    // Listing: once, after the last case, with the counts of what was listed.
    virtual IoStatus discovery_finish(const ListingState& /*state*/) { return {}; }
    // Run: once, before any case starts; the seed is present only for a shuffled run.
    virtual IoStatus run_start(std::uint64_t /*case_count*/, std::optional<std::uint64_t> /*shuffle_seed*/) {
        return {};
    }
    // Run: just before a case starts, ignored cases included.
    virtual IoStatus case_start(const CaseDescriptor& /*descriptor*/) { return {}; }
    // Run: at most once per case, when it has run long with several workers.
    virtual IoStatus case_timeout(const CaseDescriptor& /*descriptor*/) { return {}; }
    // Run: once per case when its report is taken, in completion order;
    // `state` does not yet count this case.
    virtual IoStatus case_result(const CaseReport& /*report*/, const RunState& /*state*/) { return {}; }
    // Run: once, after the last case, with `elapsed` set; answers whether the
    // run passed, which is exactly when no case failed.
    virtual Result<bool, IoError> run_finish(const RunState& state) { return state.failed == 0; }
    // Never called by this runner; reports the times of merged documentation cases.
    virtual IoStatus merged_doctest_times(double /*total_seconds*/, double /*compilation_seconds*/) { return {}; }
};

}  // namespace runner::engine
