#include "runner/engine/bencher.hpp"

#include <algorithm>
#include <vector>

namespace runner::engine {
namespace {

using Clock = std::chrono::steady_clock;

// Each sample runs the body long enough to dwarf the clock's resolution.
constexpr auto target_sample_time = std::chrono::milliseconds(1);
constexpr std::size_t sample_count = 50;
constexpr std::uint64_t max_iterations_per_sample = std::uint64_t{1} << 30;

double nanoseconds(Clock::duration duration) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(duration).count());
}

}  // namespace

void Bencher::measure_batches(const Batch& batch) {
    if (mode_ == Mode::RunOnce) {
        (void)batch(1);
        return;
    }

    // Grow the batch until one batch takes about the target sample time.
    std::uint64_t iterations = 1;
    while (iterations < max_iterations_per_sample && batch(iterations) < target_sample_time) iterations *= 2;

    std::vector<double> per_iteration;
    per_iteration.reserve(sample_count);
    for (std::size_t i = 0; i < sample_count; ++i)
        per_iteration.push_back(nanoseconds(batch(iterations)) / static_cast<double>(iterations));

    std::vector<double> sorted = per_iteration;
    std::sort(sorted.begin(), sorted.end());
    BenchSamples samples;
    std::size_t middle = sorted.size() / 2;
    samples.median = sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    samples.min = sorted.front();
    samples.max = sorted.back();
    for (double sample : per_iteration) samples.sum += sample;
    if (bytes_ != 0 && samples.median > 0) {
        // bytes per nanosecond times 1000 is megabytes per second.
        samples.mb_per_second = static_cast<std::uint64_t>(static_cast<double>(bytes_) * 1000.0 / samples.median);
    }
    samples_ = samples;
}

}  // namespace runner::engine
