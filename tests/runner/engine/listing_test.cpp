/*
 * Lists a small mixed table of tests and benchmarks through a reporter that writes down each call,
 * then compares the calls with the expected ones. The reporter also notes the address and ignore
 * flag of each row it is lent, which shows whether the listing passed on the table's own row or a
 * changed copy. It can answer a chosen row with an error, to show that the listing stops there and
 * hands the error back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runner/cli/engine_settings.hpp"
#include "runner/engine/listing.hpp"
#include "tests/runner/engine/case_tables.hpp"
#include "tests/runner/support/temporary_directory.hpp"

namespace runner::engine {
namespace {

using runner_tests::mixed_table;

// Records every call; can be told to fail the n-th case_discovered call.
class RecordingReporter final : public Reporter {
public:
    std::vector<std::string> calls;
    // Where each listed row was, and its ignore flag, read while it was lent:
    // a row that the listing copied is gone once the listing ends.
    std::vector<const CaseDescriptor*> listed;
    std::vector<bool> listed_ignored;
    // Counts down by one with each discovered row, and the row that finds it at 0 fails. With 1
    // the first row passes and the second fails; the default of -1 only moves further from 0, so
    // no row fails.
    int fail_discovery_at = -1;

    IoStatus discovery_start() override {
        calls.push_back("discovery_start");
        return {};
    }
    IoStatus case_discovered(const CaseDescriptor& descriptor, std::string_view kind_word) override {
        // The address is kept for comparison only. It must not be followed after the listing, when
        // a copied row no longer exists.
        listed.push_back(&descriptor);
        listed_ignored.push_back(descriptor.ignore);
        calls.push_back("case_discovered " + std::string(kind_word) + " " + descriptor.name +
                        (descriptor.ignore ? " ignored" : ""));
        if (fail_discovery_at-- == 0)
            return Err{IoError::custom(platform::IoErrorKind::BrokenPipe, "the reader went away")};
        return {};
    }
    IoStatus discovery_finish(const ListingState& state) override {
        calls.push_back("discovery_finish tests=" + std::to_string(state.tests) + " benchmarks=" +
                        std::to_string(state.benchmarks) + " ignored=" + std::to_string(state.ignored));
        return {};
    }
    IoStatus run_start(std::uint64_t, std::optional<std::uint64_t>) override { return unexpected("run_start"); }
    IoStatus case_start(const CaseDescriptor&) override { return unexpected("case_start"); }
    IoStatus case_timeout(const CaseDescriptor&) override { return unexpected("case_timeout"); }
    IoStatus case_result(const CaseReport&, const RunState&) override { return unexpected("case_result"); }
    // Its result carries a bool, so it cannot share the helper the other run calls use; it answers
    // with an error instead.
    Result<bool, IoError> run_finish(const RunState&) override {
        return Err{IoError::custom(platform::IoErrorKind::Other, "")};
    }
    IoStatus merged_doctest_times(double, double) override { return unexpected("merged_doctest_times"); }

private:
    // A listing should make none of the run calls. One that did would leave an extra entry, and
    // the comparison of the whole call list would fail.
    IoStatus unexpected(const char* name) {
        calls.push_back(std::string("unexpected ") + name);
        return {};
    }
};

TEST(ListCases, ListsTheSelectionWithKindWordsAndCounts) {
    RecordingReporter reporter;
    ASSERT_TRUE(list_cases(mixed_table(), ListingSettings{}, reporter).has_value());
    // An ignored row is counted under its kind as well: c_ignored is among the 4 tests and
    // f_ignored_bench among the 2 benchmarks, and together they make the 2 ignored.
    EXPECT_EQ(reporter.calls, (std::vector<std::string>{
                                  "discovery_start",
                                  "case_discovered test a_plain",
                                  "case_discovered benchmark b_bench",
                                  "case_discovered test c_ignored ignored",
                                  "case_discovered test d_panics",
                                  "case_discovered test e_panics_with_text",
                                  "case_discovered benchmark f_ignored_bench ignored",
                                  "discovery_finish tests=4 benchmarks=2 ignored=2",
                              }));
}

TEST(ListCases, IgnoredModesAndShuffleOptions) {
    cli::RunOptions options;
    options.ignored_mode = cli::IgnoredMode::Only;
    // A listing is never shuffled, whatever the options say.
    options.shuffle = true;
    options.shuffle_seed = 1;
    RecordingReporter reporter;
    ASSERT_TRUE(list_cases(mixed_table(), cli::listing_settings(options), reporter).has_value());
    // Choosing only the ignored cases also clears their flag, so the rows lose the "ignored"
    // ending and the count of ignored is 0.
    EXPECT_EQ(reporter.calls, (std::vector<std::string>{
                                  "discovery_start",
                                  "case_discovered test c_ignored",
                                  "case_discovered benchmark f_ignored_bench",
                                  "discovery_finish tests=1 benchmarks=1 ignored=0",
                              }));
}

// A listing of many cases must not hold a copy of the table: only a row whose
// ignore flag the selection clears is listed from a copy.
TEST(ListCases, ListsTheTableRowsThemselvesUnlessSelectionChangesThem) {
    const std::vector<CaseDescriptor> table = mixed_table();
    cli::RunOptions options;
    options.ignored_mode = cli::IgnoredMode::Include;
    RecordingReporter reporter;
    ASSERT_TRUE(list_cases(table, cli::listing_settings(options), reporter).has_value());
    ASSERT_EQ(reporter.listed.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        // The addresses must match exactly for the rows that were not ignored in the table. An
        // ignored row has its flag cleared by this mode, so it has to come from a copy, and the
        // table keeps its own flag.
        EXPECT_EQ(reporter.listed[i] == &table[i], !table[i].ignore) << table[i].name;
        EXPECT_FALSE(reporter.listed_ignored[i]) << table[i].name;
    }
}

TEST(ListCases, FirstReporterErrorEndsTheListing) {
    cli::RunOptions options;
    RecordingReporter reporter;
    reporter.fail_discovery_at = 1;
    IoStatus status = list_cases(mixed_table(), cli::listing_settings(options), reporter);
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().kind, platform::IoErrorKind::BrokenPipe);
    // The three calls are the start, a_plain and b_bench, whose answer is the error. No further
    // row is listed and discovery_finish is not called.
    EXPECT_EQ(reporter.calls.size(), 3u);
    EXPECT_EQ(reporter.calls.back(), "case_discovered benchmark b_bench");
}

}  // namespace
}  // namespace runner::engine
