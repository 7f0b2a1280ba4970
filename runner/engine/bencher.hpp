#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

#include "runner/engine/case_outcome.hpp"

namespace runner::engine {

// Keeps the optimiser from removing a value that a benchmark computes.
template <class T>
inline void keep_alive(T const& value) {
    asm volatile("" : : "r,m"(value) : "memory");
}

// Handed to a benchmark function, which calls iter() with the body to measure.
class Bencher {
public:
    enum class Mode { Measure, RunOnce };
    explicit Bencher(Mode mode) : mode_(mode) {}

    // Runs `body` repeatedly and records nanoseconds per iteration; in
    // RunOnce mode (a benchmark run as a plain case) runs it exactly once.
    template <class F>
    void iter(F&& body) {
        measure_batches([&](std::uint64_t iterations) {
            auto start = std::chrono::steady_clock::now();
            for (std::uint64_t i = 0; i < iterations; ++i) {
                if constexpr (std::is_void_v<decltype(body())>) {
                    body();
                } else {
                    keep_alive(body());
                }
            }
            return std::chrono::steady_clock::now() - start;
        });
    }

    // Declares how many bytes one iteration processes, for the MB/s figure.
    void set_bytes(std::uint64_t bytes_per_iteration) { bytes_ = bytes_per_iteration; }

    // The figures of the last iter() call; none when iter() was never called.
    std::optional<BenchSamples> samples() const { return samples_; }

private:
    using Batch = std::function<std::chrono::steady_clock::duration(std::uint64_t)>;
    void measure_batches(const Batch& batch);

    Mode mode_;
    std::uint64_t bytes_ = 0;
    std::optional<BenchSamples> samples_;
};

}  // namespace runner::engine
