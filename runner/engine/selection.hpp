#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "runner/engine/case_outcome.hpp"
#include "runner/engine/selection_settings.hpp"
#include "runner/platform/io_error.hpp"

namespace runner::engine {

// The rows of one listing or run. Every descriptor pointer a listing or run
// hands out (RunCase, CaseReport, the events, RunState, and what a reporter
// keeps until run_finish) points at a row of this table: a row of the suite's
// table, borrowed, or a copy that selection changed, owned here. The table is
// made before the reporter sees the first event and ends after the last
// (discovery_finish or run_finish), and the suite's table outlives it. Case
// threads hold a lease on the copies: one that a fail-fast stop abandons may
// still run after the table is gone.
class RunTable {
public:
    explicit RunTable(const std::vector<CaseDescriptor>& suite_rows)
        : suite_rows_(&suite_rows), own_rows_(std::make_shared<std::deque<CaseDescriptor>>()) {}
    // The table would point into rows that are gone at the end of the statement.
    explicit RunTable(std::vector<CaseDescriptor>&& suite_rows) = delete;

    const std::vector<CaseDescriptor>& suite_rows() const { return *suite_rows_; }

    // Keeps `row` as a row of this table; earlier rows stay where they are.
    CaseDescriptor& add(CaseDescriptor row) { return own_rows_->emplace_back(std::move(row)); }

    // Keeps the rows added to this table alive for as long as it is held.
    using Lease = std::shared_ptr<const void>;
    Lease lease() const { return own_rows_; }

private:
    const std::vector<CaseDescriptor>* suite_rows_;
    std::shared_ptr<std::deque<CaseDescriptor>> own_rows_;
};

// A case chosen to run, with the number it was given before any shuffling;
// its descriptor is a row of the run's RunTable.
struct RunCase {
    CaseId id = 0;
    const CaseDescriptor* descriptor = nullptr;
};

// Whether `settings` select `row`.
bool is_selected(const CaseDescriptor& row, const SelectionSettings& settings);

// Whether a selected `row` runs although it is marked ignored: selection then
// clears the ignore flag of its own copy of the row.
bool clears_ignore(const CaseDescriptor& row, const SelectionSettings& settings);

// Calls `each` with every row of `table` that `settings` select (and, when
// they name a shard, only the rows of that share), in table order, as the listing or run sees it: a row whose ignore
// flag selection clears, or a benchmark that runs as a case when `benchmarks_as_cases`, is copied into `table` with
// that change and passed as the copy; every other row is passed as it is. Returns the first error of `each`.
platform::IoStatus for_each_selected(RunTable& table, const SelectionSettings& settings, bool benchmarks_as_cases,
                                     const std::function<platform::IoStatus(const CaseDescriptor&)>& each);

// The selected cases split for a run: benchmarks become BenchmarkAsCase unless
// benchmarks are requested; ids are counted across both lists. The plan costs
// a few words per case, its cases pointing into `table`.
struct RunPlan {
    std::uint64_t filtered_out = 0;
    std::vector<RunCase> plain;
    std::vector<RunCase> benchmarks;
    // Held by the case threads (see RunTable).
    RunTable::Lease rows_lease;
};
RunPlan plan_run(RunTable& table, const SelectionSettings& settings);

}  // namespace runner::engine
