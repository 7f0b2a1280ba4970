#pragma once

#include <string>

#include "runner/engine/case_outcome.hpp"

namespace runner::report {

// A count of nanoseconds with two decimals and "," between the groups of
// three digits below 10^9, as 1,000.50 or 5.25; the digits above 10^9 form one
// group.
std::string grouped_nanoseconds(double value);

// The figures of a measured benchmark as its report line shows them: the
// median right-aligned in 14 characters, " ns/iter (+/- ", the spread, ")",
// and " = N MB/s" when a throughput was measured.
std::string bench_samples_text(const engine::BenchSamples& samples);

}  // namespace runner::report
