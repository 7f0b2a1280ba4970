#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/engine/listing.hpp"
#include "runner/engine/selection.hpp"
#include "tests/runner/engine/case_tables.hpp"

namespace runner::engine {
namespace {

using runner_tests::golden_table;
using runner_tests::mixed_table;

// The suffix comes from the descriptor handed in, so a mode that clears the ignore flag is visible
// in the name: "c_ignored (ignored)" becomes "c_ignored".
std::string shown_name(const CaseDescriptor& row) { return row.name + (row.ignore ? " (ignored)" : ""); }

// "name" or "name (ignored)" per listed row.
class ListedNames final : public Reporter {
public:
    std::vector<std::string> names;

    IoStatus case_discovered(const CaseDescriptor& row, std::string_view) override {
        names.push_back(shown_name(row));
        return {};
    }
};

// "name" or "name (ignored)" per planned case, in id order across both lists.
std::vector<std::string> planned_names(const RunPlan& plan) {
    // Works on a copy, since the plan keeps plain cases and benchmarks apart. With ids 0, 2, 3, 4
    // in one list and 1, 5 in the other, sorting by id gives back the selected order 0 to 5, so
    // the result can be compared with a listing.
    std::vector<RunCase> cases = plan.plain;
    cases.insert(cases.end(), plan.benchmarks.begin(), plan.benchmarks.end());
    std::sort(cases.begin(), cases.end(), [](const RunCase& a, const RunCase& b) { return a.id < b.id; });
    std::vector<std::string> names;
    for (const RunCase& c : cases) names.push_back(shown_name(*c.descriptor));
    return names;
}

// Each row changes a default SelectionSettings through its function, so it states only the fields
// that matter to it.
struct SelectCase {
    std::string why;
    std::function<void(SelectionSettings&)> settings;
    std::vector<std::string> selected;
};

// Listings and runs share one selection loop; each row goes through both.
TEST(Selection, ListingsAndRunsSelectByFiltersSkipStringsPanicExclusionAndIgnoredModes) {
    const std::vector<SelectCase> cases = {
        {"no filter keeps every row and its ignore flag",
         [](SelectionSettings&) {},
         {"a_plain", "b_bench", "c_ignored (ignored)", "d_panics", "e_panics_with_text", "f_ignored_bench (ignored)"}},
        {"a filter is a substring",
         [](SelectionSettings& s) { s.filters = {"panics"}; },
         {"d_panics", "e_panics_with_text"}},
        {"several filters keep table order",
         [](SelectionSettings& s) {
             s.filters = {"bench", "a_"};
         },
         {"a_plain", "b_bench", "f_ignored_bench (ignored)"}},
        {"the empty filter matches everything",
         [](SelectionSettings& s) { s.filters = {""}; },
         {"a_plain", "b_bench", "c_ignored (ignored)", "d_panics", "e_panics_with_text", "f_ignored_bench (ignored)"}},
        {"matching is case-sensitive", [](SelectionSettings& s) { s.filters = {"A_PLAIN"}; }, {}},
        {"exact needs the whole name",
         [](SelectionSettings& s) {
             s.filters = {"plain", "d_panics"};
             s.exact = true;
         },
         {"d_panics"}},
        {"skip removes substring matches",
         [](SelectionSettings& s) { s.skip = {"bench"}; },
         {"a_plain", "c_ignored (ignored)", "d_panics", "e_panics_with_text"}},
        {"exact governs skip strings too",
         [](SelectionSettings& s) {
             s.skip = {"bench", "a_plain"};
             s.exact = true;
         },
         {"b_bench", "c_ignored (ignored)", "d_panics", "e_panics_with_text", "f_ignored_bench (ignored)"}},
        {"skip applies after filters",
         [](SelectionSettings& s) {
             s.filters = {"a_", "d_"};
             s.skip = {"a_"};
         },
         {"d_panics", "f_ignored_bench (ignored)"}},
        {"panic exclusion removes both kinds of expectation",
         [](SelectionSettings& s) { s.exclude_should_panic = true; },
         {"a_plain", "b_bench", "c_ignored (ignored)", "f_ignored_bench (ignored)"}},
        {"include clears the ignore flags",
         [](SelectionSettings& s) { s.ignored_mode = IgnoredMode::Include; },
         {"a_plain", "b_bench", "c_ignored", "d_panics", "e_panics_with_text", "f_ignored_bench"}},
        {"only keeps the ignored rows and clears their flags",
         [](SelectionSettings& s) { s.ignored_mode = IgnoredMode::Only; },
         {"c_ignored", "f_ignored_bench"}},
        {"only after filters",
         [](SelectionSettings& s) {
             s.ignored_mode = IgnoredMode::Only;
             s.filters = {"bench"};
         },
         {"f_ignored_bench"}},
    };
    const std::vector<CaseDescriptor> table = mixed_table();
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.why);
        SelectionSettings settings;
        c.settings(settings);
        ListedNames listing;
        ASSERT_TRUE(list_cases(table, ListingSettings{settings}, listing));
        EXPECT_EQ(listing.names, c.selected) << "listing";
        for (bool run_benchmarks : {false, true}) {
            settings.run_benchmarks = run_benchmarks;
            RunTable rows(table);
            EXPECT_EQ(planned_names(plan_run(rows, settings)), c.selected) << "run, run_benchmarks " << run_benchmarks;
        }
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
    RunTable rows(table);
    RunPlan plan = plan_run(rows, settings);
    EXPECT_EQ(
        planned(plan.plain),
        (std::vector<std::string>{"0:a_plain:plain", "1:b_bench:bench-as-case", "2:c_ignored:plain", "3:d_panics:plain",
                                  "4:e_panics_with_text:plain", "5:f_ignored_bench:bench-as-case"}));
    EXPECT_TRUE(plan.benchmarks.empty());
    EXPECT_EQ(plan.filtered_out, 0u);
}

TEST(PlanRun, IdsCountAcrossBothListsInSelectedOrder) {
    SelectionSettings settings;
    settings.run_benchmarks = true;
    const std::vector<CaseDescriptor> table = mixed_table();
    RunTable rows(table);
    RunPlan plan = plan_run(rows, settings);
    EXPECT_EQ(planned(plan.plain), (std::vector<std::string>{"0:a_plain:plain", "2:c_ignored:plain", "3:d_panics:plain",
                                                             "4:e_panics_with_text:plain"}));
    EXPECT_EQ(planned(plan.benchmarks), (std::vector<std::string>{"1:b_bench:bench", "5:f_ignored_bench:bench"}));
    EXPECT_EQ(plan.filtered_out, 0u);
}

TEST(PlanRun, FilteredOutCountsRemovedRowsOnly) {
    SelectionSettings only;
    only.ignored_mode = IgnoredMode::Only;
    const std::vector<CaseDescriptor> table = mixed_table();
    RunTable rows(table);
    // Two of the six rows are ignored, so this mode removes the other four.
    EXPECT_EQ(plan_run(rows, only).filtered_out, 4u);

    SelectionSettings skip_and_panic;
    skip_and_panic.skip = {"a_"};
    skip_and_panic.exclude_should_panic = true;
    // The skip string removes a_plain and the panic exclusion removes d_panics and
    // e_panics_with_text, three in all.
    EXPECT_EQ(plan_run(rows, skip_and_panic).filtered_out, 3u);

    // Ignored rows and plain cases under --bench stay selected, so they are not filtered out.
    SelectionSettings bench;
    bench.run_benchmarks = true;
    EXPECT_EQ(plan_run(rows, bench).filtered_out, 0u);

    SelectionSettings nothing;
    nothing.filters = {"deliver"};
    nothing.exact = true;
    const std::vector<CaseDescriptor> golden = golden_table();
    RunTable golden_rows(golden);
    // No golden name is exactly "deliver", so all nine rows are removed; as a substring it would
    // have matched two of them.
    EXPECT_EQ(plan_run(golden_rows, nothing).filtered_out, 9u);
}

// A run of many cases must not hold a copy of the suite's table: only a row
// that selection changes is a copy, and the case threads' lease keeps the
// copies after the run table ends.
TEST(PlanRun, PointsAtTheSuiteRowsUnlessSelectionChangesThem) {
    const std::vector<CaseDescriptor> table = mixed_table();
    SelectionSettings settings;
    settings.ignored_mode = IgnoredMode::Include;
    // Declared outside the inner block so that its descriptors are read after the RunTable is
    // gone. Rows copied by selection must then be kept alive by the plan itself, while unchanged
    // ones live in the table above.
    RunPlan plan;
    {
        RunTable rows(table);
        plan = plan_run(rows, settings);
    }
    // Nothing is filtered out and benchmarks run as cases, so all six rows are in this list and
    // each id is also the row's index in the table.
    ASSERT_EQ(plan.plain.size(), table.size());
    for (const RunCase& c : plan.plain) {
        const CaseDescriptor& row = table.at(c.id);
        // Ignored rows lose their flag and benchmarks get another entry kind, so b_bench,
        // c_ignored and f_ignored_bench need copies. The other three must point at the very same
        // row, which the address comparison checks.
        const bool changed = row.ignore || row.is_benchmark();
        EXPECT_EQ(c.descriptor == &row, !changed) << row.name;
        EXPECT_EQ(c.descriptor->name, row.name);
        EXPECT_FALSE(c.descriptor->ignore) << row.name;
    }
    EXPECT_TRUE(table[2].ignore) << "the table itself never changes";
}

}  // namespace
}  // namespace runner::engine
