#pragma once

#include <string>

#include "runner/engine/case_outcome.hpp"

namespace runner::report {

// A duration in seconds as a double: whole seconds plus nanoseconds / 1e9.
double seconds_of(engine::Duration duration);

// A case's execution time with three decimals and "s", as 0.054s.
std::string case_time_text(engine::Duration duration);

// The whole run's duration with two decimals and "s", as 1.50s.
std::string run_time_text(engine::Duration duration);

// The shortest plain decimal text that reads back as the same double: no
// exponent, no trailing zeros, no point for whole values (2, 0.5, 0.0000001).
std::string shortest_decimal(double value);

}  // namespace runner::report
