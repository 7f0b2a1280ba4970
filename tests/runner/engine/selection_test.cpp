#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "runner/engine/selection.hpp"
#include "tests/runner/engine/case_tables.hpp"

namespace runner::engine {
namespace {

using runner_tests::golden_names;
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
    std::function<void(cli::RunOptions&)> options;
    std::vector<std::string> selected;
};

TEST(SelectCases, FiltersSkipStringsPanicExclusionAndIgnoredModes) {
    const std::vector<SelectCase> cases = {
        {"no filter keeps every row and its ignore flag", [](cli::RunOptions&) {},
         {"a_plain", "b_bench", "c_ignored (ignored)", "d_panics", "e_panics_with_text", "f_ignored_bench (ignored)"}},
        {"a filter is a substring", [](cli::RunOptions& o) { o.filters = {"panics"}; }, {"d_panics", "e_panics_with_text"}},
        {"several filters keep table order", [](cli::RunOptions& o) { o.filters = {"bench", "a_"}; },
         {"a_plain", "b_bench", "f_ignored_bench (ignored)"}},
        {"the empty filter matches everything", [](cli::RunOptions& o) { o.filters = {""}; },
         {"a_plain", "b_bench", "c_ignored (ignored)", "d_panics", "e_panics_with_text", "f_ignored_bench (ignored)"}},
        {"matching is case-sensitive", [](cli::RunOptions& o) { o.filters = {"A_PLAIN"}; }, {}},
        {"exact needs the whole name", [](cli::RunOptions& o) { o.filters = {"plain", "d_panics"}; o.exact = true; },
         {"d_panics"}},
        {"skip removes substring matches", [](cli::RunOptions& o) { o.skip = {"bench"}; },
         {"a_plain", "c_ignored (ignored)", "d_panics", "e_panics_with_text"}},
        {"exact governs skip strings too", [](cli::RunOptions& o) { o.skip = {"bench", "a_plain"}; o.exact = true; },
         {"b_bench", "c_ignored (ignored)", "d_panics", "e_panics_with_text", "f_ignored_bench (ignored)"}},
        {"skip applies after filters", [](cli::RunOptions& o) { o.filters = {"a_", "d_"}; o.skip = {"a_"}; },
         {"d_panics", "f_ignored_bench (ignored)"}},
        {"panic exclusion removes both kinds of expectation", [](cli::RunOptions& o) { o.exclude_should_panic = true; },
         {"a_plain", "b_bench", "c_ignored (ignored)", "f_ignored_bench (ignored)"}},
        {"include clears the ignore flags", [](cli::RunOptions& o) { o.ignored_mode = cli::IgnoredMode::Include; },
         {"a_plain", "b_bench", "c_ignored", "d_panics", "e_panics_with_text", "f_ignored_bench"}},
        {"only keeps the ignored rows and clears their flags",
         [](cli::RunOptions& o) { o.ignored_mode = cli::IgnoredMode::Only; }, {"c_ignored", "f_ignored_bench"}},
        {"only after filters", [](cli::RunOptions& o) { o.ignored_mode = cli::IgnoredMode::Only; o.filters = {"bench"}; },
         {"f_ignored_bench"}},
    };
    const std::vector<CaseDescriptor> table = mixed_table();
    for (const SelectCase& c : cases) {
        SCOPED_TRACE(c.why);
        cli::RunOptions options;
        c.options(options);
        EXPECT_EQ(selected_names(select_cases(table, options)), c.selected);
    }
    EXPECT_TRUE(table[2].ignore) << "the table itself never changes";
}

// "id:name:kind" per planned case.
std::vector<std::string> planned(const std::vector<RunCase>& cases) {
    std::vector<std::string> out;
    for (const RunCase& c : cases) {
        const char* kind = c.descriptor.entry.kind == CaseEntry::Kind::Plain       ? "plain"
                           : c.descriptor.entry.kind == CaseEntry::Kind::Benchmark ? "bench"
                                                                                   : "bench-as-case";
        out.push_back(std::to_string(c.id) + ":" + c.descriptor.name + ":" + kind);
    }
    return out;
}

TEST(PlanRun, BenchmarksRunAsCasesUnlessRequested) {
    cli::RunOptions options;
    RunPlan plan = plan_run(mixed_table(), options);
    EXPECT_EQ(planned(plan.plain),
              (std::vector<std::string>{"0:a_plain:plain", "1:b_bench:bench-as-case", "2:c_ignored:plain",
                                        "3:d_panics:plain", "4:e_panics_with_text:plain",
                                        "5:f_ignored_bench:bench-as-case"}));
    EXPECT_TRUE(plan.benchmarks.empty());
    EXPECT_EQ(plan.filtered_out, 0u);
}

TEST(PlanRun, IdsCountAcrossBothListsInSelectedOrder) {
    cli::RunOptions options;
    options.run_benchmarks = true;
    RunPlan plan = plan_run(mixed_table(), options);
    EXPECT_EQ(planned(plan.plain), (std::vector<std::string>{"0:a_plain:plain", "2:c_ignored:plain",
                                                             "3:d_panics:plain", "4:e_panics_with_text:plain"}));
    EXPECT_EQ(planned(plan.benchmarks), (std::vector<std::string>{"1:b_bench:bench", "5:f_ignored_bench:bench"}));
    EXPECT_EQ(plan.filtered_out, 0u);
}

TEST(PlanRun, FilteredOutCountsRemovedRowsOnly) {
    cli::RunOptions only;
    only.ignored_mode = cli::IgnoredMode::Only;
    EXPECT_EQ(plan_run(mixed_table(), only).filtered_out, 4u);

    cli::RunOptions skip_and_panic;
    skip_and_panic.skip = {"a_"};
    skip_and_panic.exclude_should_panic = true;
    EXPECT_EQ(plan_run(mixed_table(), skip_and_panic).filtered_out, 3u);

    // Ignored rows and plain cases under --bench stay selected, so they are not filtered out.
    cli::RunOptions bench;
    bench.run_benchmarks = true;
    bench.run_tests = false;
    EXPECT_EQ(plan_run(mixed_table(), bench).filtered_out, 0u);

    cli::RunOptions nothing;
    nothing.filters = {"deliver"};
    nothing.exact = true;
    EXPECT_EQ(plan_run(golden_table(), nothing).filtered_out, 9u);
}

std::vector<std::string> names_of(const std::vector<RunCase>& cases) {
    std::vector<std::string> names;
    for (const RunCase& c : cases) names.push_back(c.descriptor.name);
    return names;
}

TEST(Shuffle, DigestAndFirstStepOfTheGoldenNames) {
    RunPlan plan = plan_run(golden_table(), cli::RunOptions{});
    const std::uint64_t digest = name_list_digest(plan.plain);
    EXPECT_EQ(digest, 1755015437173019377ULL);
    EXPECT_EQ(next_shuffle_state(0, digest), 11788001252860224178ULL);
}

TEST(Shuffle, SeedsGiveTheirFixedOrders) {
    struct OrderCase {
        std::uint64_t seed;
        std::vector<std::string> filters;
        std::vector<std::string> order;
    };
    const std::vector<OrderCase> cases = {
        {0, {}, {"golden_deliver", "golden_deliver_no_target", "golden_list_empty", "golden_setup", "golden_unknown_cmd",
                 "golden_stop_nonexistent", "golden_session_resume_empty", "golden_stop_all",
                 "golden_cleanup_session_empty"}},
        {1, {}, {"golden_setup", "golden_session_resume_empty", "golden_stop_all", "golden_list_empty", "golden_deliver",
                 "golden_cleanup_session_empty", "golden_unknown_cmd", "golden_stop_nonexistent",
                 "golden_deliver_no_target"}},
        {42, {}, {"golden_deliver", "golden_setup", "golden_deliver_no_target", "golden_unknown_cmd",
                  "golden_session_resume_empty", "golden_stop_all", "golden_cleanup_session_empty",
                  "golden_stop_nonexistent", "golden_list_empty"}},
        // The digest follows the selected names, so a filter changes the order a seed gives.
        {0, {"deliver"}, {"golden_deliver_no_target", "golden_deliver"}},
        {0, {"golden_setup"}, {"golden_setup"}},
        {0, {"no such case"}, {}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        cli::RunOptions options;
        options.filters = c.filters;
        RunPlan plan = plan_run(golden_table(), options);
        shuffle_cases(c.seed, plan.plain);
        EXPECT_EQ(names_of(plan.plain), c.order);
    }
}

TEST(Shuffle, CasesKeepTheirIds) {
    RunPlan plan = plan_run(golden_table(), cli::RunOptions{});
    shuffle_cases(1, plan.plain);
    for (const RunCase& c : plan.plain) EXPECT_EQ(golden_names.at(c.id), c.descriptor.name);
}

TEST(ShuffleSeed, OptionThenClockThenNone) {
    cli::RunOptions options;
    EXPECT_EQ(shuffle_seed(options), std::nullopt);

    options.shuffle_seed = 7;
    options.shuffle = true;
    EXPECT_EQ(shuffle_seed(options), 7u);

    options.shuffle_seed.reset();
    auto nanoseconds_now = [] {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                              std::chrono::system_clock::now().time_since_epoch())
                                              .count());
    };
    std::uint64_t before = nanoseconds_now();
    std::optional<std::uint64_t> seed = shuffle_seed(options);
    std::uint64_t after = nanoseconds_now();
    ASSERT_TRUE(seed.has_value());
    EXPECT_GE(*seed, before);
    EXPECT_LE(*seed, after);
}

TEST(ShuffleSeed, ClockReadingIsNanosecondsSince1970) {
    using std::chrono::system_clock;
    EXPECT_EQ(seed_from_clock(system_clock::time_point{}), 0u);
    EXPECT_EQ(seed_from_clock(system_clock::time_point{} + std::chrono::seconds(3) + std::chrono::nanoseconds(5)),
              3'000'000'005u);
}

TEST(ShuffleSeedDeathTest, ClockBefore1970StopsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(seed_from_clock(std::chrono::system_clock::time_point{} - std::chrono::nanoseconds(1)),
                testing::ExitedWithCode(101), "thread 'main' .*\nFailed to get system time");
}

}  // namespace
}  // namespace runner::engine
