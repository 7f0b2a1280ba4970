#pragma once

#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/case_outcome.hpp"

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

}  // namespace runner::engine
