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

bool is_selected(const CaseDescriptor& row, const SelectionSettings& settings) {
    if (!settings.filters.empty() && !any_matches(row.name, settings.filters, settings.exact)) return false;
    if (any_matches(row.name, settings.skip, settings.exact)) return false;
    if (settings.exclude_should_panic && row.should_panic.kind != PanicExpectation::Kind::None) return false;
    if (settings.ignored_mode == IgnoredMode::Only && !row.ignore) return false;
    return true;
}

}  // namespace

std::vector<CaseDescriptor> select_cases(const std::vector<CaseDescriptor>& table, const SelectionSettings& settings) {
    std::vector<CaseDescriptor> selected;
    for (const CaseDescriptor& row : table) {
        if (!is_selected(row, settings)) continue;
        selected.push_back(row);
        // Include and Only both run the ignored cases that are still selected.
        if (settings.ignored_mode != IgnoredMode::Normal) selected.back().ignore = false;
    }
    return selected;
}

RunPlan plan_run(const std::vector<CaseDescriptor>& table, const SelectionSettings& settings) {
    RunPlan plan;
    CaseId next_id = 0;
    for (CaseDescriptor& descriptor : select_cases(table, settings)) {
        if (descriptor.is_benchmark() && !settings.run_benchmarks)
            descriptor.entry.kind = CaseEntry::Kind::BenchmarkAsCase;
        RunCase run_case{next_id++, std::move(descriptor)};
        if (run_case.descriptor.is_benchmark())
            plan.benchmarks.push_back(std::move(run_case));
        else
            plan.plain.push_back(std::move(run_case));
    }
    plan.filtered_out = table.size() - plan.plain.size() - plan.benchmarks.size();
    return plan;
}

}  // namespace runner::engine
