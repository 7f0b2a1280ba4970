#pragma once

#include <string>
#include <vector>

#include "runner/engine/case_descriptor.hpp"
#include "runner/engine/selection.hpp"

namespace runner_tests {

// The nine golden case names, in table (byte) order.
inline const std::vector<std::string> golden_names = {
    "golden_cleanup_session_empty", "golden_deliver", "golden_deliver_no_target", "golden_list_empty",
    "golden_session_resume_empty",  "golden_setup",   "golden_stop_all",          "golden_stop_nonexistent",
    "golden_unknown_cmd",
};

// A plan of `rows` alone, for runs built without a suite's table: ids in the
// given order, benchmarks in the benchmark list, every other row plain. The
// rows are added to a run table of their own, which the plan's lease keeps.
inline runner::engine::RunPlan plan_owning(std::vector<runner::engine::CaseDescriptor> rows) {
    using namespace runner::engine;
    static const std::vector<CaseDescriptor> no_suite_rows;
    RunTable table(no_suite_rows);
    RunPlan plan;
    CaseId id = 0;
    for (CaseDescriptor& row : rows) {
        const CaseDescriptor& kept = table.add(std::move(row));
        (kept.is_benchmark() ? plan.benchmarks : plan.plain).push_back(RunCase{id++, &kept});
    }
    plan.rows_lease = table.lease();
    return plan;
}

inline runner::engine::CaseDescriptor plain_row(std::string name) {
    runner::engine::CaseDescriptor row;
    row.name = std::move(name);
    row.entry = runner::engine::CaseEntry::plain_case([] { return runner::engine::EntryResult{}; });
    return row;
}

inline runner::engine::CaseDescriptor bench_row(std::string name) {
    runner::engine::CaseDescriptor row;
    row.name = std::move(name);
    row.entry = runner::engine::CaseEntry::benchmark_case([](runner::engine::Bencher&) {});
    return row;
}

inline std::vector<runner::engine::CaseDescriptor> golden_table() {
    std::vector<runner::engine::CaseDescriptor> table;
    for (const std::string& name : golden_names) table.push_back(plain_row(name));
    return table;
}

// One row of each kind selection tells apart, sorted by name.
inline std::vector<runner::engine::CaseDescriptor> mixed_table() {
    using runner::engine::PanicExpectation;
    std::vector<runner::engine::CaseDescriptor> table = {
        plain_row("a_plain"),
        bench_row("b_bench"),
        plain_row("c_ignored"),
        plain_row("d_panics"),
        plain_row("e_panics_with_text"),
        bench_row("f_ignored_bench"),
    };
    table[2].ignore = true;
    table[2].ignore_message = "not today";
    table[3].should_panic = PanicExpectation::expected();
    table[4].should_panic = PanicExpectation::expected_with("foo");
    table[5].ignore = true;
    return table;
}

}  // namespace runner_tests
