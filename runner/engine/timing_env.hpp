#pragma once

#include "runner/engine/time_limits.hpp"

namespace runner::engine {

// Builds the timing options for a run that reports or enforces execution
// times, reading TEST_TIME_UNIT, TEST_TIME_INTEGRATION and TEST_TIME_DOCTEST.
// A malformed variable is a fatal runner failure (status 101).
TimingOptions read_timing_options(bool enforce);

}  // namespace runner::engine
