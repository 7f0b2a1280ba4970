#pragma once

#include <string>

#include "runner/engine/case_outcome.hpp"

namespace runner::report {

// "      1,234.50 ns/iter (+/- 12.00)" and " = N MB/s" when there is a throughput.
std::string bench_samples_text(const engine::BenchSamples& samples);

}  // namespace runner::report
