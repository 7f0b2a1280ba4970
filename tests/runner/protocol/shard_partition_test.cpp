#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "runner/engine/listing.hpp"
#include "runner/engine/selection.hpp"
#include "tests/runner/engine/case_tables.hpp"

namespace runner::engine {
namespace {

using runner_tests::bench_row;
using runner_tests::golden_table;
using runner_tests::plain_row;

// `size` rows named case_000, case_001, ...: every seventh a benchmark, every
// fifth ignored, so that a share spans both run lists and ignored rows.
std::vector<CaseDescriptor> numbered_table(int size) {
    std::vector<CaseDescriptor> table;
    for (int i = 0; i < size; ++i) {
        std::string name = std::to_string(i);
        name = "case_" + std::string(3 - name.size(), '0') + name;
        CaseDescriptor row = i % 7 == 3 ? bench_row(name) : plain_row(name);
        row.ignore = i % 5 == 4;
        table.push_back(std::move(row));
    }
    return table;
}

// The planned names in id order, across both run lists.
std::vector<std::string> planned_names(const RunPlan& plan) {
    std::vector<RunCase> cases = plan.plain;
    cases.insert(cases.end(), plan.benchmarks.begin(), plan.benchmarks.end());
    std::sort(cases.begin(), cases.end(), [](const RunCase& a, const RunCase& b) { return a.id < b.id; });
    std::vector<std::string> names;
    for (const RunCase& c : cases) names.push_back(c.descriptor->name);
    return names;
}

class ListedNames final : public Reporter {
public:
    std::vector<std::string> names;
    IoStatus case_discovered(const CaseDescriptor& row, std::string_view) override {
        names.push_back(row.name);
        return {};
    }
};

struct SelectionCase {
    std::string why;
    std::function<void(SelectionSettings&)> settings;
};

const std::vector<SelectionCase>& selections() {
    static const std::vector<SelectionCase> cases = {
        {"everything", [](SelectionSettings&) {}},
        {"a filter", [](SelectionSettings& s) { s.filters = {"1"}; }},
        {"two filters",
         [](SelectionSettings& s) {
             s.filters = {"_00", "9"};
         }},
        {"a skip string", [](SelectionSettings& s) { s.skip = {"5"}; }},
        {"a filter and a skip string",
         [](SelectionSettings& s) {
             s.filters = {"case_0"};
             s.skip = {"3", "8"};
         }},
        {"only ignored rows", [](SelectionSettings& s) { s.ignored_mode = IgnoredMode::Only; }},
        {"benchmarks as benchmarks", [](SelectionSettings& s) { s.run_benchmarks = true; }},
    };
    return cases;
}

// Every share of every selection of tables of 0, 1, 9 and 100 rows split 1 to
// 5 ways: the shares of one selection are disjoint, together they are the
// selection, each holds exactly the cases whose position in the selection
// leaves its index modulo the total, and the rest count as filtered out. A
// listing shows the same share a run plans.
TEST(ShardPartition, SharesAreDisjointAndTogetherHoldTheSelection) {
    for (int size : {0, 1, 9, 100}) {
        const std::vector<CaseDescriptor> rows = numbered_table(size);
        for (const SelectionCase& selection : selections()) {
            SelectionSettings settings;
            selection.settings(settings);
            RunTable whole_table(rows);
            const std::vector<std::string> whole = planned_names(plan_run(whole_table, settings));
            if (size == 100) {
                ASSERT_GT(whole.size(), 5u) << selection.why;
            }
            for (std::uint64_t total = 1; total <= 5; ++total) {
                SCOPED_TRACE(std::to_string(size) + " rows, " + selection.why + ", " + std::to_string(total) +
                             " shards");
                std::multiset<std::string> united;
                for (std::uint64_t index = 0; index < total; ++index) {
                    settings.shard = Shard{.total = total, .index = index};
                    RunTable table(rows);
                    RunPlan plan = plan_run(table, settings);
                    const std::vector<std::string> share = planned_names(plan);
                    std::vector<std::string> expected;
                    for (std::size_t i = 0; i < whole.size(); ++i)
                        if (i % total == index) expected.push_back(whole[i]);
                    EXPECT_EQ(share, expected) << "share " << index;
                    EXPECT_EQ(plan.filtered_out, rows.size() - share.size()) << "share " << index;

                    ListedNames listed;
                    ASSERT_TRUE(list_cases(rows, ListingSettings{.selection = settings}, listed));
                    EXPECT_EQ(listed.names, share) << "listing of share " << index;
                    united.insert(share.begin(), share.end());
                }
                settings.shard.reset();
                EXPECT_EQ(united, std::multiset<std::string>(whole.begin(), whole.end()));
            }
        }
    }
}

// The share is taken by position in the selection, not in the table: with a
// skip string the positions close up over the skipped rows.
TEST(ShardPartition, PositionsCountSelectedCasesInNameOrder) {
    const std::vector<CaseDescriptor> rows = golden_table();
    struct Row {
        std::vector<std::string> skip;
        Shard shard;
        std::vector<std::string> names;
    };
    const std::vector<Row> table = {
        {{}, {4, 1}, {"golden_deliver", "golden_setup"}},
        {{}, {4, 0}, {"golden_cleanup_session_empty", "golden_session_resume_empty", "golden_unknown_cmd"}},
        {{}, {1, 0}, runner_tests::golden_names},
        {{"deliver"}, {4, 1}, {"golden_list_empty", "golden_stop_nonexistent"}},
        {{"deliver"},
         {2, 0},
         {"golden_cleanup_session_empty", "golden_session_resume_empty", "golden_stop_all", "golden_unknown_cmd"}},
    };
    for (const Row& row : table) {
        RunTable run_table(rows);
        RunPlan plan = plan_run(run_table, SelectionSettings{.skip = row.skip, .shard = row.shard});
        EXPECT_EQ(planned_names(plan), row.names) << row.shard.index << " of " << row.shard.total;
    }
}

}  // namespace
}  // namespace runner::engine
