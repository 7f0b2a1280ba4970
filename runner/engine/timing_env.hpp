#pragma once

#include <string>
#include <string_view>

#include "runner/engine/time_limits.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::engine {

// Builds the timing options for a run that reports or enforces execution
// times, reading TEST_TIME_UNIT, TEST_TIME_INTEGRATION and TEST_TIME_DOCTEST.
// A malformed variable is a fatal runner failure (status 101).
TimingOptions read_timing_options(bool enforce);

// The limits that the value of time variable `variable` sets: "WARN,CRITICAL"
// in milliseconds, each an unsigned 64-bit decimal number with an optional
// leading "+", warn not above critical. The error is the message the runner
// fails with.
Result<TimeLimits, std::string> parse_time_limits(std::string_view variable, std::string_view value);

}  // namespace runner::engine
