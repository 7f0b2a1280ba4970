#pragma once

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
// is asked for, else none.
std::optional<std::uint64_t> shuffle_seed(const cli::RunOptions& options);

// Permutes `cases` in place; the same seed and names always give the same order.
void shuffle_cases(std::uint64_t seed, std::vector<RunCase>& cases);

}  // namespace runner::engine
