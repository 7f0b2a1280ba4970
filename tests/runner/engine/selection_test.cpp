#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runner/engine/selection.hpp"
#include "tests/runner/engine/case_tables.hpp"

namespace runner::engine {
namespace {

using runner_tests::golden_table;
using runner_tests::mixed_table;

// "name" or "name (ignored)" per selected row.
std::vector<std::string> selected_names(const std::vector<CaseDescriptor>& selected) {
    std::vector<std::string> names;
    for (const CaseDescriptor& row : selected) names.push_back(row.name + (row.ignore ? " (ignored)" : ""));
    return names;
}

struct SelectCase {
    std::string why;
    std::function<void(SelectionSettings&)> settings;
    std::vector<std::string> selected;
};

TEST(SelectCases, FiltersSkipStringsPanicExclusionAndIgnoredModes) {
    const std::vector<SelectCase> cases = {
        {"no filter keeps every row and its ignore flag", [](SelectionSettings&) {},
         {"a_plain", "b_bench", "c_ignored (ignored)", "d_panics", "e_panics_with_text", "f_ignored_bench (ignored)"}},
        {"a filter is a substring", [](SelectionSettings& s) { s.filters = {"panics"}; }, {"d_panics", "e_panics_with_text"}},
        {"several filters keep table order", [](SelectionSettings& s) { s.filters = {"bench", "a_"}; },
         {"a_plain", "b_bench", "f_ignored_bench (ignored)"}},
        {"the empty filter matches everything", [](SelectionSettings& s) { s.filters = {""}; },
         {"a_plain", "b_bench", "c_ignored (ignored)", "d_panics", "e_panics_with_text", "f_ignored_bench (ignored)"}},
        {"matching is case-sensitive", [](SelectionSettings& s) { s.filters = {"A_PLAIN"}; }, {}},
        {"exact needs the whole name", [](SelectionSettings& s) { s.filters = {"plain", "d_panics"}; s.exact = true; },
         {"d_panics"}},
        {"skip removes substring matches", [](SelectionSettings& s) { s.skip = {"bench"}; },
         {"a_plain", "c_ignored (ignored)", "d_panics", "e_panics_with_text"}},
        {"exact governs skip strings too", [](SelectionSettings& s) { s.skip = {"bench", "a_plain"}; s.exact = true; },
         {"b_bench", "c_ignored (ignored)", "d_panics", "e_panics_with_text", "f_ignored_bench (ignored)"}},
        {"skip applies after filters", [](SelectionSettings& s) { s.filters = {"a_", "d_"}; s.skip = {"a_"}; },
         {"d_panics", "f_ignored_bench (ignored)"}},
        {"panic exclusion removes both kinds of expectation", [](SelectionSettings& s) { s.exclude_should_panic = true; },
         {"a_plain", "b_bench", "c_ignored (ignored)", "f_ignored_bench (ignored)"}},
        {"include clears the ignore flags", [](SelectionSettings& s) { s.ignored_mode = IgnoredMode::Include; },
         {"a_plain", "b_bench", "c_ignored", "d_panics", "e_panics_with_text", "f_ignored_bench"}},
        {"only keeps the ignored rows and clears their flags",
         [](SelectionSettings& s) { s.ignored_mode = IgnoredMode::Only; }, {"c_ignored", "f_ignored_bench"}},
        {"only after filters", [](SelectionSettings& s) { s.ignored_mode = IgnoredMode::Only; s.filters = {"bench"}; },
         {"f_ignored_bench"}},
    };
    const std::vector<CaseDescriptor> table = mixed_table();
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.why);
        SelectionSettings settings;
        c.settings(settings);
        EXPECT_EQ(selected_names(select_cases(table, settings)), c.selected);
    }
    EXPECT_TRUE(table[2].ignore) << "the table itself never changes";
}

// "id:name:kind" per planned case.
std::vector<std::string> planned(const std::vector<RunCase>& cases) {
    std::vector<std::string> out;
    for (const RunCase& c : cases) {
        const char* kind = c.descriptor->entry.kind == CaseEntry::Kind::Plain       ? "plain"
                           : c.descriptor->entry.kind == CaseEntry::Kind::Benchmark ? "bench"
                                                                                   : "bench-as-case";
        out.push_back(std::to_string(c.id) + ":" + c.descriptor->name + ":" + kind);
    }
    return out;
}

TEST(PlanRun, BenchmarksRunAsCasesUnlessRequested) {
    SelectionSettings settings;
    const std::vector<CaseDescriptor> table = mixed_table();
    RunPlan plan = plan_run(table, settings);
    EXPECT_EQ(planned(plan.plain),
              (std::vector<std::string>{"0:a_plain:plain", "1:b_bench:bench-as-case", "2:c_ignored:plain",
                                        "3:d_panics:plain", "4:e_panics_with_text:plain",
                                        "5:f_ignored_bench:bench-as-case"}));
    EXPECT_TRUE(plan.benchmarks.empty());
    EXPECT_EQ(plan.filtered_out, 0u);
}

TEST(PlanRun, IdsCountAcrossBothListsInSelectedOrder) {
    SelectionSettings settings;
    settings.run_benchmarks = true;
    const std::vector<CaseDescriptor> table = mixed_table();
    RunPlan plan = plan_run(table, settings);
    EXPECT_EQ(planned(plan.plain), (std::vector<std::string>{"0:a_plain:plain", "2:c_ignored:plain",
                                                             "3:d_panics:plain", "4:e_panics_with_text:plain"}));
    EXPECT_EQ(planned(plan.benchmarks), (std::vector<std::string>{"1:b_bench:bench", "5:f_ignored_bench:bench"}));
    EXPECT_EQ(plan.filtered_out, 0u);
}

TEST(PlanRun, FilteredOutCountsRemovedRowsOnly) {
    SelectionSettings only;
    only.ignored_mode = IgnoredMode::Only;
    const std::vector<CaseDescriptor> table = mixed_table();
    EXPECT_EQ(plan_run(table, only).filtered_out, 4u);

    SelectionSettings skip_and_panic;
    skip_and_panic.skip = {"a_"};
    skip_and_panic.exclude_should_panic = true;
    EXPECT_EQ(plan_run(table, skip_and_panic).filtered_out, 3u);

    // Ignored rows and plain cases under --bench stay selected, so they are not filtered out.
    SelectionSettings bench;
    bench.run_benchmarks = true;
    EXPECT_EQ(plan_run(table, bench).filtered_out, 0u);

    SelectionSettings nothing;
    nothing.filters = {"deliver"};
    nothing.exact = true;
    const std::vector<CaseDescriptor> golden = golden_table();
    EXPECT_EQ(plan_run(golden, nothing).filtered_out, 9u);
}

}  // namespace
}  // namespace runner::engine
