/*
 * Filters a suite's rows by name, panic expectation, ignore flag and shard, and hands the
 * survivors to a callback in table order. Rows that need a change are copied into the RunTable
 * first, so the suite's own rows stay as they were. A listing and plan_run share this walk;
 * plan_run sorts the rows into plain cases and benchmarks.
 */
#include "runner/engine/selection.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace runner::engine {
namespace {

bool matches(std::string_view name, std::string_view pattern, bool exact) {
    return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
}

bool any_matches(std::string_view name, const std::vector<std::string>& patterns, bool exact) {
    return std::any_of(patterns.begin(), patterns.end(),
                       [&](const std::string& pattern) { return matches(name, pattern, exact); });
}

}  // namespace

bool is_selected(const CaseDescriptor& row, const SelectionSettings& settings) {
    // No filters means every name qualifies; a skip pattern wins over a matching filter.
    if (!settings.filters.empty() && !any_matches(row.name, settings.filters, settings.exact)) return false;
    if (any_matches(row.name, settings.skip, settings.exact)) return false;
    if (settings.exclude_should_panic && row.should_panic.kind != PanicExpectation::Kind::None) return false;
    if (settings.ignored_mode == IgnoredMode::Only && !row.ignore) return false;
    return true;
}

// Include and Only both run the ignored cases that are still selected.
bool clears_ignore(const CaseDescriptor& row, const SelectionSettings& settings) {
    return row.ignore && settings.ignored_mode != IgnoredMode::Normal;
}

platform::IoStatus for_each_selected(RunTable& table, const SelectionSettings& settings, bool benchmarks_as_cases,
                                     const std::function<platform::IoStatus(const CaseDescriptor&)>& each) {
    std::uint64_t position = 0;  // among the rows selected so far, before sharding
    for (const CaseDescriptor& row : table.suite_rows()) {
        if (!is_selected(row, settings)) continue;
        // Counts only rows that passed the selection, so shards split those evenly: with total 3
        // and index 1, positions 1 and 4 of 0 to 5 are kept.
        if (settings.shard && position++ % settings.shard->total != settings.shard->index) continue;
        const bool clear_ignore = clears_ignore(row, settings);
        const bool run_as_case = benchmarks_as_cases && row.is_benchmark();
        const CaseDescriptor* selected = &row;
        if (clear_ignore || run_as_case) {
            // plan_run keeps pointers to these copies, so adding a row must not move earlier ones.
            CaseDescriptor& changed = table.add(row);
            if (clear_ignore) changed.ignore = false;
            if (run_as_case) changed.entry.kind = CaseEntry::Kind::BenchmarkAsCase;
            selected = &changed;
        }
        if (platform::IoStatus status = each(*selected); !status) return status;
    }
    return {};
}

RunPlan plan_run(RunTable& table, const SelectionSettings& settings) {
    RunPlan plan;
    // Most rows of a table are usually plain cases that run; growing the list
    // instead would hold it twice for a moment.
    plan.plain.reserve(table.suite_rows().size());
    // Plain cases and benchmarks draw from one counter, so an id is unique across both lists.
    CaseId next_id = 0;
    (void)for_each_selected(table, settings, !settings.run_benchmarks,
                            [&](const CaseDescriptor& row) -> platform::IoStatus {
                                (row.is_benchmark() ? plan.benchmarks : plan.plain).push_back({next_id++, &row});
                                return {};
                            });
    // next_id now equals the number of planned rows, so rows left to other shards count as
    // filtered out too: 10 rows, 6 selected, 3 in this shard gives 7.
    plan.filtered_out = table.suite_rows().size() - next_id;
    plan.rows_lease = table.lease();
    return plan;
}

}  // namespace runner::engine
