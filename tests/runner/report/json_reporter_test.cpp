/*
 * Checks the exact text JsonReporter writes, one JSON object per line, by comparing whole strings,
 * so member order and spacing are under test too. Tests hand a StringOutput to a reporter, call
 * its operations directly and read back the collected writes. Counters, elapsed time and the
 * show_output switch reach the reporter through a ListingState or RunState filled in by hand, so
 * no run has to take place. Operations return a result that tests as false when a write is
 * refused, which the last test relies on.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "runner/report/json_reporter.hpp"
#include "tests/runner/report/string_output.hpp"

namespace runner::report {
namespace {

using namespace std::chrono_literals;
using engine::CaseOutcome;
using engine::Duration;
using testing::case_named;
using testing::report_for;
using testing::StringOutput;

// Every operation hands over exactly one complete line in one write and never flushes.
void expect_single_line_writes(const StringOutput& output, std::size_t lines) {
    // A fatal check inside a helper only ends the helper: a wrong number of writes skips the
    // checks below, but the calling test goes on.
    ASSERT_EQ(output.writes.size(), lines);
    for (const std::string& line : output.writes) {
        // The first line break has to be the last character. A raw break inside a value would be
        // found earlier and fail here, so values must carry it as an escape.
        EXPECT_EQ(line.find('\n'), line.size() - 1) << line;
        // A backward search that starts at position 0 can match only there, which makes this a
        // prefix test.
        EXPECT_EQ(line.rfind("{ ", 0), 0u) << line;
        EXPECT_EQ(line.substr(line.size() - 3), " }\n") << line;
    }
    EXPECT_EQ(output.flushes, 0u);
}

TEST(JsonReporter, WritesTheListingLines) {
    StringOutput output;
    JsonReporter reporter(output);
    engine::CaseDescriptor odd = case_named("odd \"name\"\twith\x01");
    odd.ignore = true;
    odd.ignore_message = "needs a \\ fix";
    odd.source_file = "tests\\windows\\path.cpp";
    odd.start_line = 12;
    odd.start_col = 5;
    odd.end_line = 14;
    odd.end_col = 40;

    ASSERT_TRUE(reporter.discovery_start());
    ASSERT_TRUE(reporter.case_discovered(odd, "test"));
    // The kind word becomes the "type" member as given. With no message or position set, the line
    // still carries an empty "ignore_message" and zeros, so both listing lines have the same
    // members.
    ASSERT_TRUE(reporter.case_discovered(case_named("speed"), "benchmark"));
    // The "total" member is tests plus benchmarks, here 1 + 1 = 2. The ignored case is already
    // among the tests and is not added again.
    ASSERT_TRUE(reporter.discovery_finish(engine::ListingState{.tests = 1, .benchmarks = 1, .ignored = 1}));

    EXPECT_EQ(output.text(),
              "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
              "{ \"type\": \"test\", \"event\": \"discovered\", \"name\": \"odd \\\"name\\\"\\twith\\u0001\", "
              "\"ignore\": true, \"ignore_message\": \"needs a \\\\ fix\", "
              "\"source_path\": \"tests\\\\windows\\\\path.cpp\", "
              "\"start_line\": 12, \"start_col\": 5, \"end_line\": 14, \"end_col\": 40 }\n"
              "{ \"type\": \"benchmark\", \"event\": \"discovered\", \"name\": \"speed\", \"ignore\": false, "
              "\"ignore_message\": \"\", \"source_path\": \"tests/cases.cpp\", "
              "\"start_line\": 0, \"start_col\": 0, \"end_line\": 0, \"end_col\": 0 }\n"
              "{ \"type\": \"suite\", \"event\": \"completed\", \"tests\": 1, \"benchmarks\": 1, \"total\": 2, "
              "\"ignored\": 1 }\n");
    expect_single_line_writes(output, 4);
}

TEST(JsonReporter, StartLineCarriesTheSeedOnlyWhenShuffled) {
    StringOutput output;
    JsonReporter reporter(output);
    // Without a seed the member is left out altogether; it is not written as null or 0.
    ASSERT_TRUE(reporter.run_start(9, std::nullopt));
    // The largest 64-bit value must come out digit for digit. Passing it through a double would
    // round it to 18446744073709551616. An empty run still gets its start line.
    ASSERT_TRUE(reporter.run_start(0, 18446744073709551615u));
    EXPECT_EQ(output.text(),
              "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 9 }\n"
              "{ \"type\": \"suite\", \"event\": \"started\", \"test_count\": 0, "
              "\"shuffle_seed\": 18446744073709551615 }\n");
}

TEST(JsonReporter, StartAndTimeoutPutTheEventBeforeTheName) {
    StringOutput output;
    JsonReporter reporter(output);
    // The carriage return must be escaped like any other control character, or the name would
    // break the JSON string.
    ASSERT_TRUE(reporter.case_start(case_named("a\rb")));
    ASSERT_TRUE(reporter.case_timeout(case_named("slow")));
    EXPECT_EQ(output.text(),
              "{ \"type\": \"test\", \"event\": \"started\", \"name\": \"a\\rb\" }\n"
              "{ \"type\": \"test\", \"event\": \"timeout\", \"name\": \"slow\" }\n");
    expect_single_line_writes(output, 2);
}

// One row per outcome and setting. A row gives the inputs of a single case_result call and the
// part of the line that depends on them; "why" is printed when the row fails.
struct ResultCase {
    const char* why;
    CaseOutcome outcome;
    std::optional<Duration> exec_time;
    std::string output;
    bool show_output;
    std::optional<std::string> ignore_message;
    std::string expected;  // the members after "type" and "name"
};

TEST(JsonReporter, ResultLinesPerOutcome) {
    const ResultCase cases[] = {
        {"passed, quiet", engine::Passed{}, std::nullopt, "", false, std::nullopt, "\"event\": \"ok\""},
        {"passed output stays hidden", engine::Passed{}, std::nullopt, "hi\n", false, std::nullopt,
         "\"event\": \"ok\""},
        {"passed output shown on request", engine::Passed{}, std::nullopt, "hi\n", true, std::nullopt,
         "\"event\": \"ok\", \"stdout\": \"hi\\n\""},
        {"failed output always shown", engine::Failed{}, std::nullopt, "\nthread 'x' panicked\n", false, std::nullopt,
         "\"event\": \"failed\", \"stdout\": \"\\nthread 'x' panicked\\n\""},
        {"failed without output", engine::Failed{}, std::nullopt, "", true, std::nullopt, "\"event\": \"failed\""},
        {"message after stdout", engine::FailedWithMessage{"did \"not\" & \nfail"}, std::nullopt, "out", false,
         std::nullopt, "\"event\": \"failed\", \"stdout\": \"out\", \"message\": \"did \\\"not\\\" & \\nfail\""},
        {"time limit with reason", engine::TimeLimitExceeded{}, 2s, "slow\n", false, std::nullopt,
         "\"event\": \"failed\", \"exec_time\": 2, \"stdout\": \"slow\\n\", \"reason\": \"time limit exceeded\""},
        {"ignored without message", engine::Ignored{}, std::nullopt, "", false, std::nullopt, "\"event\": \"ignored\""},
        {"ignored with message", engine::Ignored{}, std::nullopt, "", false, "not \"yet\"",
         "\"event\": \"ignored\", \"message\": \"not \\\"yet\\\"\""},
        {"ignored with an empty message keeps the member", engine::Ignored{}, std::nullopt, "", false, "",
         "\"event\": \"ignored\", \"message\": \"\""},
        {"exec time before stdout", engine::Failed{}, 1500ms, "x", false, std::nullopt,
         "\"event\": \"failed\", \"exec_time\": 1.5, \"stdout\": \"x\""},
        {"output read as lossy UTF-8", engine::Failed{}, std::nullopt, "\xFF\x1b", false, std::nullopt,
         "\"event\": \"failed\", \"stdout\": \"\xEF\xBF\xBD\\u001b\""},
    };
    for (const ResultCase& c : cases) {
        StringOutput output;
        JsonReporter reporter(output);
        engine::CaseDescriptor descriptor = case_named("c");
        // The text of an ignored result comes from the descriptor, as the Ignored outcome carries
        // none. An absent message drops the member, but an empty one keeps it.
        descriptor.ignore_message = c.ignore_message;
        engine::RunState state;
        state.show_output = c.show_output;
        // The captured text is passed as a copy, so the table row stays unchanged.
        ASSERT_TRUE(reporter.case_result(report_for(descriptor, c.outcome, c.exec_time, std::string(c.output)), state));
        EXPECT_EQ(output.text(), "{ \"type\": \"test\", \"name\": \"c\", " + c.expected + " }\n") << c.why;
        expect_single_line_writes(output, 1);
    }
}

TEST(JsonReporter, SecondsInShortestPlainDecimal) {
    // Times must never switch to exponent form: 100 ns is 0.0000001, not 1e-07. They also carry no
    // trailing zeros, and one nanosecond on top of a second must survive. A duration of zero is
    // still a time and prints as 0; only a missing one drops the member.
    const std::pair<Duration, const char*> cases[] = {
        {Duration{0}, "0"},
        {1s, "1"},
        {2s, "2"},
        {500ms, "0.5"},
        {100ns, "0.0000001"},
        {1ns, "0.000000001"},
        {123us, "0.000123"},
        {1s + 1ns, "1.000000001"},
        {100000s, "100000"},
    };
    for (const auto& [time, expected] : cases) {
        StringOutput output;
        JsonReporter reporter(output);
        ASSERT_TRUE(reporter.case_result(report_for(case_named("t"), engine::Passed{}, time, ""), engine::RunState{}));
        EXPECT_EQ(output.text(),
                  std::string("{ \"type\": \"test\", \"name\": \"t\", \"event\": \"ok\", \"exec_time\": ") + expected +
                      " }\n");
    }
}

TEST(JsonReporter, BenchLineHasNoTimeNorOutput) {
    StringOutput output;
    JsonReporter reporter(output);
    engine::RunState state;
    state.show_output = true;
    // The deviation is max minus min: 1500.25 - 1000 = 500.25 here, and 0.25 - 0.25 = 0 for the
    // second set. A throughput of 0 means there is none, so "mib_per_second" is left out there.
    engine::BenchSamples with_bytes{.median = 1234.5, .min = 1000, .max = 1500.25, .sum = 60000, .mb_per_second = 80};
    engine::BenchSamples without_bytes{.median = 0.25, .min = 0.25, .max = 0.25, .sum = 12.5, .mb_per_second = 0};
    // The 3 s and the captured text are given on purpose, with show_output on, to show that a
    // bench line ignores both.
    ASSERT_TRUE(
        reporter.case_result(report_for(case_named("b\"1"), engine::Measured{with_bytes}, 3s, "printed"), state));
    ASSERT_TRUE(
        reporter.case_result(report_for(case_named("b2"), engine::Measured{without_bytes}, std::nullopt, ""), state));
    EXPECT_EQ(output.text(),
              "{ \"type\": \"bench\", \"name\": \"b\\\"1\", \"median\": 1234.5, \"deviation\": 500.25, "
              "\"mib_per_second\": 80 }\n"
              "{ \"type\": \"bench\", \"name\": \"b2\", \"median\": 0.25, \"deviation\": 0 }\n");
}

TEST(JsonReporter, FinishLineReadsTheRunState) {
    // The finish line is built from this state alone, since no case_result call comes before it.
    engine::RunState state;
    state.passed = 3;
    state.ignored = 2;
    state.measured = 1;
    state.filtered_out = 7;
    state.elapsed = 1250ms;
    {
        StringOutput output;
        JsonReporter reporter(output);
        auto passed = reporter.run_finish(state);
        ASSERT_TRUE(passed);
        // The returned value is the verdict of the run, separate from whether the write worked, so
        // it is read only after the result itself was checked.
        EXPECT_TRUE(passed.value());
        EXPECT_EQ(output.text(),
                  "{ \"type\": \"suite\", \"event\": \"ok\", \"passed\": 3, \"failed\": 0, \"ignored\": 2, "
                  "\"measured\": 1, \"filtered_out\": 7, \"exec_time\": 1.25 }\n");
    }
    // A single failure turns both the event and the returned verdict. Clearing the elapsed time
    // removes "exec_time" from the line.
    state.failed = 1;
    state.elapsed.reset();
    {
        StringOutput output;
        JsonReporter reporter(output);
        auto passed = reporter.run_finish(state);
        ASSERT_TRUE(passed);
        EXPECT_FALSE(passed.value());
        EXPECT_EQ(output.text(),
                  "{ \"type\": \"suite\", \"event\": \"failed\", \"passed\": 3, \"failed\": 1, \"ignored\": 2, "
                  "\"measured\": 1, \"filtered_out\": 7 }\n");
    }
}

TEST(JsonReporter, ReportLineForMergedDoctestTimes) {
    StringOutput output;
    JsonReporter reporter(output);
    ASSERT_TRUE(reporter.merged_doctest_times(2.5, 0.125));
    EXPECT_EQ(output.text(), "{ \"type\": \"report\", \"total_time\": 2.5, \"compilation_time\": 0.125 }\n");
}

TEST(JsonReporter, WriteErrorsComeBack) {
    StringOutput output;
    // Writes are counted from 0, so this refuses the very first one and those after it.
    output.refuse_from_write = 0;
    JsonReporter reporter(output);
    EXPECT_FALSE(reporter.run_start(1, std::nullopt));
    EXPECT_FALSE(
        reporter.case_result(report_for(case_named("c"), engine::Failed{}, std::nullopt, "x"), engine::RunState{}));
    // An empty state would count as a passed run, so the error here can come only from the refused
    // write.
    auto finished = reporter.run_finish(engine::RunState{});
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().kind, platform::IoErrorKind::BrokenPipe);
    EXPECT_TRUE(output.writes.empty());
}

}  // namespace
}  // namespace runner::report
