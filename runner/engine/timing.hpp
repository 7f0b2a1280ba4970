#pragma once

#include <string>
#include <string_view>

#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/case_outcome.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::engine {

// Warn and critical execution times for one kind of case; warn <= critical.
struct TimeLimits {
    Duration warn;
    Duration critical;
};

// Present only when execution times are reported or enforced.
struct TimingOptions {
    bool enforce = false;
    TimeLimits unit{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
    TimeLimits integration{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
    TimeLimits doctest{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
};

// Builds the timing options for a run that reports or enforces execution
// times, reading TEST_TIME_UNIT, TEST_TIME_INTEGRATION and TEST_TIME_DOCTEST.
// A malformed variable is a fatal runner failure (status 101).
TimingOptions read_timing_options(bool enforce);

// The limits that the value of time variable `variable` sets: "WARN,CRITICAL"
// in milliseconds, each an unsigned 64-bit decimal number with an optional
// leading "+", warn not above critical. The error is the message the runner
// fails with.
Result<TimeLimits, std::string> parse_time_limits(std::string_view variable, std::string_view value);

// The limits that apply to a kind of case; unknown cases get fixed generous ones.
TimeLimits limits_for(const TimingOptions& timing, CaseKind kind);
// Whether `time` reached the warn, or the critical, limit of its kind of case.
bool is_warn_time(const TimingOptions& timing, CaseKind kind, Duration time);
bool is_critical_time(const TimingOptions& timing, CaseKind kind, Duration time);

}  // namespace runner::engine
