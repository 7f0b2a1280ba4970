#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "runner/cli/run_options.hpp"
#include "runner/engine/case_outcome.hpp"

namespace runner::engine {

// A case chosen to run, with the number it was given before any shuffling.
struct RunCase {
    CaseId id = 0;
    CaseDescriptor descriptor;
};

// The rows of `table` that the options select, in table order. Selection may
// clear the ignore flag of the copies it returns; the table never changes.
std::vector<CaseDescriptor> select_cases(const std::vector<CaseDescriptor>& table, const cli::RunOptions& options);

// The selected cases split for a run: benchmarks become BenchmarkAsCase unless
// benchmarks are requested; ids are counted across both lists.
struct RunPlan {
    std::uint64_t filtered_out = 0;
    std::vector<RunCase> plain;
    std::vector<RunCase> benchmarks;
};
RunPlan plan_run(const std::vector<CaseDescriptor>& table, const cli::RunOptions& options);

// The run's shuffle seed: the option's, else the wall clock's when shuffling
// is asked for, else none. A clock before 1970 is a fatal runner failure.
std::optional<std::uint64_t> shuffle_seed(const cli::RunOptions& options);

// Nanoseconds since 1970-01-01 UTC, wrapped to 64 bits; a reading before 1970
// is a fatal runner failure.
std::uint64_t seed_from_clock(std::chrono::system_clock::time_point now);

// Permutes `cases` in place; the same seed and names always give the same order.
void shuffle_cases(std::uint64_t seed, std::vector<RunCase>& cases);

// The hash of the names of `cases`, in order, that ties a seed's permutation
// to the set of cases it was made for.
std::uint64_t name_list_digest(const std::vector<RunCase>& cases);

// One step of the shuffle's generator: the next state after `state`.
std::uint64_t next_shuffle_state(std::uint64_t state, std::uint64_t digest);

}  // namespace runner::engine
