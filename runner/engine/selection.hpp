#pragma once

#include <cstdint>
#include <vector>

#include "runner/engine/case_outcome.hpp"
#include "runner/engine/selection_settings.hpp"

namespace runner::engine {

// A case chosen to run, with the number it was given before any shuffling.
struct RunCase {
    CaseId id = 0;
    CaseDescriptor descriptor;
};

// The rows of `table` that `settings` select, in table order. Selection may
// clear the ignore flag of the copies it returns; the table never changes.
std::vector<CaseDescriptor> select_cases(const std::vector<CaseDescriptor>& table, const SelectionSettings& settings);

// The selected cases split for a run: benchmarks become BenchmarkAsCase unless
// benchmarks are requested; ids are counted across both lists.
struct RunPlan {
    std::uint64_t filtered_out = 0;
    std::vector<RunCase> plain;
    std::vector<RunCase> benchmarks;
};
RunPlan plan_run(const std::vector<CaseDescriptor>& table, const SelectionSettings& settings);

}  // namespace runner::engine
