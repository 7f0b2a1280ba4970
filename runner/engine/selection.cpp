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

std::vector<CaseDescriptor> select_cases(const std::vector<CaseDescriptor>& table, const SelectionSettings& settings) {
    std::vector<CaseDescriptor> selected;
    for (const CaseDescriptor& row : table) {
        if (!is_selected(row, settings)) continue;
        selected.push_back(row);
        if (clears_ignore(row, settings)) selected.back().ignore = false;
    }
    return selected;
}

RunPlan plan_run(const std::vector<CaseDescriptor>& table, const SelectionSettings& settings) {
    RunPlan plan;
    auto owned_rows = std::make_shared<std::deque<CaseDescriptor>>();
    // Most rows of a table are usually plain cases that run; growing the list
    // instead would hold it twice for a moment.
    plan.plain.reserve(table.size());
    CaseId next_id = 0;
    for (const CaseDescriptor& row : table) {
        if (!is_selected(row, settings)) continue;
        const bool clear_ignore = clears_ignore(row, settings);
        const bool run_as_case = row.is_benchmark() && !settings.run_benchmarks;
        const CaseDescriptor* descriptor = &row;
        if (clear_ignore || run_as_case) {
            CaseDescriptor& changed = owned_rows->emplace_back(row);
            if (clear_ignore) changed.ignore = false;
            if (run_as_case) changed.entry.kind = CaseEntry::Kind::BenchmarkAsCase;
            descriptor = &changed;
        }
        RunCase run_case{next_id++, descriptor};
        if (descriptor->is_benchmark())
            plan.benchmarks.push_back(run_case);
        else
            plan.plain.push_back(run_case);
    }
    plan.filtered_out = table.size() - plan.plain.size() - plan.benchmarks.size();
    plan.owned_rows = std::move(owned_rows);
    return plan;
}

}  // namespace runner::engine
