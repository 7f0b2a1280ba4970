#pragma once

#include <string>

namespace runner::report {

// The line reporting the times of merged documentation cases, in seconds with
// two decimals.
std::string doctest_times_line(double total_seconds, double compilation_seconds);

}  // namespace runner::report
