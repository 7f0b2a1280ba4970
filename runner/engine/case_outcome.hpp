#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "runner/engine/case_descriptor.hpp"

namespace runner::engine {

using Duration = std::chrono::nanoseconds;

// The figures of one measured benchmark, in nanoseconds per iteration.
struct BenchSamples {
    double median = 0;
    double min = 0;
    double max = 0;
    double sum = 0;                   // of every sample, for reports that show a total time
    std::uint64_t mb_per_second = 0;  // 0 when the benchmark declares no byte count

    double spread() const { return max - min; }
};

struct Passed {};
struct Failed {};
struct FailedWithMessage {
    std::string message;
};
// An ignored case's reason is its declaration's (the descriptor's ignore
// message), unless the case ended itself with RUNNER_SKIP, whose reason is
// known only once it ran.
struct Ignored {
    std::optional<std::string> reason = {};
};
struct Measured {
    BenchSamples samples;
};
struct TimeLimitExceeded {};

// The result of one case.
using CaseOutcome = std::variant<Passed, Failed, FailedWithMessage, Ignored, Measured, TimeLimitExceeded>;

// Failed, FailedWithMessage and TimeLimitExceeded all count as failures.
inline bool is_failure(const CaseOutcome& outcome) {
    return std::holds_alternative<Failed>(outcome) || std::holds_alternative<FailedWithMessage>(outcome) ||
           std::holds_alternative<TimeLimitExceeded>(outcome);
}

// The reason shown for an ignored case of `descriptor`.
inline const std::optional<std::string>& ignore_reason(const Ignored& ignored, const CaseDescriptor& descriptor) {
    return ignored.reason ? ignored.reason : descriptor.ignore_message;
}

// The number given to each case to run, in selected order, before shuffling.
using CaseId = std::uint64_t;

// What a finished case hands to the run driver; its descriptor is a row of
// the run's RunTable (runner/engine/selection.hpp).
struct CaseReport {
    CaseId id = 0;
    const CaseDescriptor* descriptor = nullptr;
    CaseOutcome outcome;
    std::optional<Duration> exec_time;  // only when timing is on
    std::string output;                 // captured bytes; empty when capture is off or the case did not run
};

}  // namespace runner::engine
