#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "runner/engine/shuffle.hpp"
#include "tests/runner/engine/case_tables.hpp"

namespace runner::engine {
namespace {

using runner_tests::golden_names;
using runner_tests::golden_table;

std::vector<std::string> names_of(const std::vector<RunCase>& cases) {
    std::vector<std::string> names;
    for (const RunCase& c : cases) names.push_back(c.descriptor->name);
    return names;
}

TEST(Shuffle, DigestAndFirstStepOfTheGoldenNames) {
    const std::vector<CaseDescriptor> table = golden_table();
    RunTable rows(table);
    RunPlan plan = plan_run(rows, SelectionSettings{});
    // Taken before any shuffling, while the names are still in table order.
    const std::uint64_t digest = name_list_digest(plan.plain);
    EXPECT_EQ(digest, 1755015437173019377ULL);
    // Checking the first step apart from the full orders helps to tell a changed digest from a
    // changed shuffle. The value is above the signed 64-bit range, so the literal has to be
    // unsigned.
    EXPECT_EQ(next_shuffle_state(0, digest), 11788001252860224178ULL);
}

TEST(Shuffle, SeedsGiveTheirFixedOrders) {
    struct OrderCase {
        std::uint64_t seed;
        std::vector<std::string> filters;
        std::vector<std::string> order;
    };
    const std::vector<OrderCase> cases = {
        {0,
         {},
         {"golden_deliver", "golden_deliver_no_target", "golden_list_empty", "golden_setup", "golden_unknown_cmd",
          "golden_stop_nonexistent", "golden_session_resume_empty", "golden_stop_all", "golden_cleanup_session_empty"}},
        {1,
         {},
         {"golden_setup", "golden_session_resume_empty", "golden_stop_all", "golden_list_empty", "golden_deliver",
          "golden_cleanup_session_empty", "golden_unknown_cmd", "golden_stop_nonexistent", "golden_deliver_no_target"}},
        {42,
         {},
         {"golden_deliver", "golden_setup", "golden_deliver_no_target", "golden_unknown_cmd",
          "golden_session_resume_empty", "golden_stop_all", "golden_cleanup_session_empty", "golden_stop_nonexistent",
          "golden_list_empty"}},
        // The digest follows the selected names, so a filter changes the order a seed gives.
        {0, {"deliver"}, {"golden_deliver_no_target", "golden_deliver"}},
        {0, {"golden_setup"}, {"golden_setup"}},
        {0, {"no such case"}, {}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        SelectionSettings selection;
        selection.filters = c.filters;
        const std::vector<CaseDescriptor> table = golden_table();
        RunTable rows(table);
        RunPlan plan = plan_run(rows, selection);
        shuffle_cases(c.seed, plan.plain);
        EXPECT_EQ(names_of(plan.plain), c.order);
    }
}

TEST(Shuffle, CasesKeepTheirIds) {
    const std::vector<CaseDescriptor> table = golden_table();
    RunTable rows(table);
    RunPlan plan = plan_run(rows, SelectionSettings{});
    shuffle_cases(1, plan.plain);
    // The id is still the case's index in the unshuffled table, so it finds the name wherever the
    // case has moved to.
    for (const RunCase& c : plan.plain) EXPECT_EQ(golden_names.at(c.id), c.descriptor->name);
}

TEST(ShuffleSeed, OptionThenClockThenNone) {
    ShuffleSettings settings;
    EXPECT_EQ(shuffle_seed(settings), std::nullopt);

    settings.seed = 7;
    settings.shuffle = true;
    EXPECT_EQ(shuffle_seed(settings), 7u);

    settings.seed.reset();
    auto nanoseconds_now = [] {
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count());
    };
    std::uint64_t before = nanoseconds_now();
    std::optional<std::uint64_t> seed = shuffle_seed(settings);
    std::uint64_t after = nanoseconds_now();
    ASSERT_TRUE(seed.has_value());
    EXPECT_GE(*seed, before);
    EXPECT_LE(*seed, after);
}

TEST(ShuffleSeed, ClockReadingIsNanosecondsSince1970) {
    using std::chrono::system_clock;
    EXPECT_EQ(seed_from_clock(system_clock::time_point{}), 0u);
    // Three seconds are 3,000,000,000 nanoseconds, and the 5 on top shows that the small digits
    // are kept.
    EXPECT_EQ(seed_from_clock(system_clock::time_point{} + std::chrono::seconds(3) + std::chrono::nanoseconds(5)),
              3'000'000'005u);
}

TEST(ShuffleSeedDeathTest, ClockBefore1970StopsTheRun) {
    // This style starts the test program again for the child instead of carrying on from a fork,
    // which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // One nanosecond before the epoch is a count of -1, which as an unsigned seed would wrap to a
    // huge number; the process exits with status 101 instead. The pattern is matched against the
    // child's standard error.
    EXPECT_EXIT(seed_from_clock(std::chrono::system_clock::time_point{} - std::chrono::nanoseconds(1)),
                testing::ExitedWithCode(101), "thread 'main' .*\nFailed to get system time");
}

}  // namespace
}  // namespace runner::engine
