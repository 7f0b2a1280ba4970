#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "runner/engine/case_outcome.hpp"
#include "runner/engine/selection_settings.hpp"

namespace runner::engine {

// A case chosen to run, with the number it was given before any shuffling.
// The descriptor is borrowed: a row of the case table, or one of the plan's
// own rows.
struct RunCase {
    CaseId id = 0;
    const CaseDescriptor* descriptor = nullptr;
};

// Whether `settings` select `row`.
bool is_selected(const CaseDescriptor& row, const SelectionSettings& settings);

// Whether a selected `row` runs although it is marked ignored: selection then
// clears the ignore flag of its own copy of the row.
bool clears_ignore(const CaseDescriptor& row, const SelectionSettings& settings);

// The rows of `table` that `settings` select, in table order. Selection may
// clear the ignore flag of the copies it returns; the table never changes.
std::vector<CaseDescriptor> select_cases(const std::vector<CaseDescriptor>& table, const SelectionSettings& settings);

// The selected cases split for a run: benchmarks become BenchmarkAsCase unless
// benchmarks are requested; ids are counted across both lists. The cases
// refer to the rows of `table`, which must outlive the plan and its run; only
// a row that selection changes (its ignore flag cleared, a benchmark run as a
// case) is copied, into `owned_rows`, so the plan costs a few words per case.
struct RunPlan {
    std::uint64_t filtered_out = 0;
    std::vector<RunCase> plain;
    std::vector<RunCase> benchmarks;
    // Shared with the threads of the cases that point into it, since a case
    // abandoned by a fail-fast stop may still run after the plan is gone. A
    // deque, so that adding a row leaves the earlier ones where they are.
    std::shared_ptr<const std::deque<CaseDescriptor>> owned_rows;
};
RunPlan plan_run(const std::vector<CaseDescriptor>& table, const SelectionSettings& settings);
// A plan would point into a table that is gone at the end of the call.
RunPlan plan_run(std::vector<CaseDescriptor>&& table, const SelectionSettings& settings) = delete;

}  // namespace runner::engine
