#include "runner/engine/selection.hpp"

namespace runner::engine {

// Placeholder until filters and shuffling land: every case, in table order.
std::vector<CaseDescriptor> select_cases(const std::vector<CaseDescriptor>& table, const cli::RunOptions&) {
    return table;
}

RunPlan plan_run(const std::vector<CaseDescriptor>& table, const cli::RunOptions& options) {
    RunPlan plan;
    CaseId next_id = 0;
    for (CaseDescriptor& descriptor : select_cases(table, options)) {
        if (descriptor.is_benchmark() && !options.run_benchmarks)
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

std::optional<std::uint64_t> shuffle_seed(const cli::RunOptions& options) { return options.shuffle_seed; }

void shuffle_cases(std::uint64_t, std::vector<RunCase>&) {}

}  // namespace runner::engine
