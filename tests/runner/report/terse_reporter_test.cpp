/*
 * Checks the exact text that TerseReporter writes for runs and listings. Run tests play cases
 * through a RunPlayer, whose state feeds the closing summary; a few tests call the reporter
 * directly. Two counts explain the expected text: the marks on the current line, which start again
 * after a progress line, and the results so far, which progress prints against the announced
 * total. Passed and ignored cases add a mark, while failures and benchmarks get lines of their
 * own.
 */
#include "runner/report/terse_reporter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/runner/report/run_player.hpp"
#include "tests/runner/report/string_output.hpp"

namespace runner::report {
namespace {

using namespace std::chrono_literals;
using engine::Failed;
using engine::FailedWithMessage;
using engine::Ignored;
using engine::Passed;
using engine::TimeLimitExceeded;
using testing::bench_case;
using testing::FakeOutput;
using testing::ignored_case;
using testing::measured;
using testing::plain_case;
using testing::report_for;
using testing::RunPlayer;

// The leading line feed ends a line of marks that is still open; after a finished line it leaves
// an empty one. The 1.25s is the 1250 ms that RunPlayer::finish uses by default, so the two must
// change together.
std::string summary(const std::string& word, int passed, int failed, int ignored, int measured_count = 0) {
    return "\ntest result: " + word + ". " + std::to_string(passed) + " passed; " + std::to_string(failed) +
           " failed; " + std::to_string(ignored) + " ignored; " + std::to_string(measured_count) +
           " measured; 0 filtered out; finished in 1.25s\n\n";
}

// A run of `count` passing cases, each on its own worker.
std::string passing_run(int count) {
    FakeOutput output;
    TerseReporter reporter(output, {.multithreaded = true});
    RunPlayer run(reporter, output);
    run.start(static_cast<std::uint64_t>(count));
    for (int i = 0; i < count; ++i) run.run(plain_case("case_" + std::to_string(i)), Passed{});
    EXPECT_TRUE(run.finish());
    return output.shown();
}

TEST(TerseRun, ZeroCasesPass) { EXPECT_EQ(passing_run(0), "\nrunning 0 tests\n" + summary("ok", 0, 0, 0)); }

// A line holds 87 marks. With 86 cases it never fills and no progress appears; the 87th mark
// brings the progress and a line feed. For 175 cases, two full lines take 174 and the last mark
// stands alone on a third.
TEST(TerseRun, FullLineOfMarksEndsWithProgress) {
    const std::string line = std::string(87, '.');
    EXPECT_EQ(passing_run(86), "\nrunning 86 tests\n" + std::string(86, '.') + summary("ok", 86, 0, 0))
        << "a partial line is ended by the summary's leading line feed";
    EXPECT_EQ(passing_run(87), "\nrunning 87 tests\n" + line + " 87/87\n" + summary("ok", 87, 0, 0));
    EXPECT_EQ(passing_run(175),
              "\nrunning 175 tests\n" + line + " 87/175\n" + line + " 174/175\n." + summary("ok", 175, 0, 0))
        << "the mark count starts again after each progress line";
}

// The first failure closes the open line with the results before it: two passes and one ignored
// case give 3/6. The second has no captured output, yet its message becomes a note and earns it an
// output block.
TEST(TerseRun, FailureEndsTheLineOfMarksWithProgress) {
    FakeOutput output;
    TerseReporter reporter(output, {});
    RunPlayer run(reporter, output);
    run.start(6);
    run.run(plain_case("a"), Passed{});
    run.run(plain_case("b"), Passed{});
    run.run(ignored_case("c", std::nullopt), Ignored{});
    run.run(plain_case("bad"), Failed{}, "boom\n");
    run.run(plain_case("worse"), FailedWithMessage{"panicked after reporting success"});
    run.run(plain_case("d"), Passed{});
    EXPECT_FALSE(run.finish());
    EXPECT_EQ(output.shown(),
              "\nrunning 6 tests\n"
              "..i 3/6\n"
              "bad --- FAILED\n"
              "worse --- FAILED\n"  // no progress line: no mark since the last one
              "."
              "\nfailures:\n"
              "\n---- bad stdout ----\nboom\n\n"
              "---- worse stdout ----\nnote: panicked after reporting success\n"
              "\nfailures:\n    bad\n    worse\n" +
                  summary("FAILED", 3, 2, 1));
}

// A failure writes no mark but is a result. The 87 passes after it therefore fill exactly one
// line, whose progress reads 88/88, not 87/88. One shared counter for marks and results would
// break this.
TEST(TerseRun, FailureAsFirstResultWritesNoProgressButCountsInIt) {
    FakeOutput output;
    TerseReporter reporter(output, {});
    RunPlayer run(reporter, output);
    run.start(88);
    run.run(plain_case("first"), Failed{});
    for (int i = 0; i < 87; ++i) run.run(plain_case("p" + std::to_string(i)), Passed{});
    EXPECT_FALSE(run.finish());
    EXPECT_EQ(output.shown(), "\nrunning 88 tests\nfirst --- FAILED\n" + std::string(87, '.') + " 88/88\n" +
                                  "\nfailures:\n\nfailures:\n    first\n" + summary("FAILED", 87, 1, 0));
}

// The warning follows the two marks on the same line and ends with a line feed, but the reporter
// still counts those marks as open. The failure therefore writes 2/4 on a line of its own before
// naming the case.
TEST(TerseRun, LongRunningWarningDoesNotMoveTheCounters) {
    FakeOutput output;
    TerseReporter reporter(output, {.multithreaded = true});
    RunPlayer run(reporter, output);
    const auto slow = plain_case("slow");
    run.start(4);
    run.starting(slow);
    run.run(plain_case("a"), Passed{});
    run.run(plain_case("b"), Passed{});
    run.running_long(slow);
    run.finished(slow, Failed{});
    run.run(plain_case("c"), Passed{});
    EXPECT_FALSE(run.finish());
    EXPECT_EQ(output.shown(),
              "\nrunning 4 tests\n"
              "..test slow has been running for over 60 seconds\n"
              " 2/4\n"
              "slow --- FAILED\n"
              "."
              "\nfailures:\n\nfailures:\n    slow\n" +
                  summary("FAILED", 3, 1, 0));
}

// Exceeding the limit fails the run and counts in the summary, but the case is not listed by name
// and its captured output is not shown, so only the title appears, twice.
TEST(TerseRun, TimeLimitFailuresOnlyCountAndLeaveEmptyFailuresHeadings) {
    FakeOutput output;
    TerseReporter reporter(output, {});
    RunPlayer run(reporter, output);
    run.start(2);
    run.run(plain_case("ok_case"), Passed{}, "", 10ms);
    run.run(plain_case("slow"), TimeLimitExceeded{}, "slow output\n", 5s);
    EXPECT_FALSE(run.finish());
    EXPECT_EQ(output.shown(),
              "\nrunning 2 tests\n"
              ". 1/2\n"
              "slow --- FAILED\n"
              "\nfailures:\n"
              "\nfailures:\n" +
                  summary("FAILED", 1, 1, 0));
}

TEST(TerseRun, ShowOutputWithoutPassingCaseWritesEmptySuccesses) {
    FakeOutput output;
    TerseReporter reporter(output, {});
    RunPlayer run(reporter, output);
    // Set before start, which changes only the total and so keeps the flag. Ignored cases are not
    // successes, so the list stays empty.
    run.state.show_output = true;
    run.start(2);
    run.run(ignored_case("x", std::nullopt), Ignored{});
    run.run(ignored_case("y", std::nullopt), Ignored{});
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(output.shown(), "\nrunning 2 tests\nii\nsuccesses:\n\nsuccesses:\n" + summary("ok", 0, 0, 2));
}

// tail is what follows the heading line; the test builds the heading itself, since one case is
// announced as "test" and two as "tests".
struct IgnoreMessageCase {
    std::vector<engine::CaseDescriptor> cases;
    std::string tail;
    const char* why;
};

// The extra line needs both exactly one announced case and a message. The second row drops the
// message, the third adds a case, and each loses the line.
TEST(TerseRun, LoneIgnoredCaseShowsItsMessageAfterTheSummary) {
    const std::vector<IgnoreMessageCase> cases = {
        {{ignored_case("skipped", "needs a network")},
         "i" + summary("ok", 0, 0, 1) + "test: skipped, ignore_message: needs a network\n\n",
         "one case, ignored with a message"},
        {{ignored_case("skipped", std::nullopt)}, "i" + summary("ok", 0, 0, 1), "no message, no line"},
        {{ignored_case("skipped", "needs a network"), plain_case("other")},
         "i." + summary("ok", 1, 0, 1),
         "more than one case announced"},
    };
    for (const auto& c : cases) {
        FakeOutput output;
        TerseReporter reporter(output, {});
        RunPlayer run(reporter, output);
        run.start(c.cases.size());
        // Each outcome is its own call: GCC 12 at -O2 takes the variant that a
        // conditional chooses between for one whose string may be uninitialised.
        for (const auto& descriptor : c.cases) {
            if (descriptor.ignore)
                run.run(descriptor, Ignored{});
            else
                run.run(descriptor, Passed{});
        }
        run.finish();
        EXPECT_EQ(output.shown(), "\nrunning " + std::to_string(c.cases.size()) +
                                      (c.cases.size() == 1 ? " test\n" : " tests\n") + c.tail)
            << c.why;
    }
}

// The fake terminal shows colour changes as tags, which reveals that colour wraps a mark or the
// word FAILED alone; progress, names and counts stay outside.
TEST(TerseRun, MarksAndFailuresColoredOnATerminal) {
    FakeOutput terminal(FakeOutput::Kind::Terminal);
    TerseReporter reporter(terminal, {.use_color = true});
    RunPlayer run(reporter, terminal);
    run.start(3);
    run.run(plain_case("a"), Passed{});
    run.run(ignored_case("b", std::nullopt), Ignored{});
    run.run(plain_case("c"), TimeLimitExceeded{});
    EXPECT_FALSE(run.finish());
    EXPECT_EQ(terminal.shown(),
              "\nrunning 3 tests\n"
              "[fg:2].[reset][fg:3]i[reset] 2/3\n"
              "c --- [fg:1]FAILED[reset]\n"
              "\nfailures:\n\nfailures:\n"
              "\ntest result: [fg:1]FAILED[reset]. 1 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out; "
              "finished in 1.25s\n\n");
}

// Names are padded to name_width, here 6: "b" gets five spaces and "bigger" none. Benchmarks write
// no marks and count as measured, not as passed.
TEST(TerseRun, BenchmarksGetALabelledLine) {
    // Also keeps the text shown before the figures arrive, since the finished texts are equal and
    // cannot tell the two settings apart.
    auto play = [](bool multithreaded) {
        FakeOutput output;
        TerseReporter reporter(output, {.name_width = 6, .multithreaded = multithreaded});
        RunPlayer run(reporter, output);
        run.start(2);
        const auto bench = bench_case("b");
        run.starting(bench);
        std::string at_start = output.shown();
        run.finished(bench, measured(1000.5, 1000, 1001, 40));
        run.run(bench_case("bigger"), measured(5.25, 5, 6));
        EXPECT_TRUE(run.finish());
        return std::pair{at_start, output.shown()};
    };
    const std::string whole =
        "\nrunning 2 tests\n"
        "test b      ... bench:       1,000.50 ns/iter (+/- 1.00) = 40 MB/s\n"
        "test bigger ... bench:           5.25 ns/iter (+/- 1.00)\n" +
        summary("ok", 0, 0, 0, 2);
    auto [single_start, single] = play(false);
    EXPECT_EQ(single_start, "\nrunning 2 tests\ntest b      ... ") << "one worker: label before measuring";
    EXPECT_EQ(single, whole);
    auto [multi_start, multi] = play(true);
    EXPECT_EQ(multi_start, "\nrunning 2 tests\n") << "several workers: label with the figures";
    EXPECT_EQ(multi, whole);
}

// Both results carry 3 seconds, and neither line shows them. The state passed is empty each time,
// so 1/2 must come from the reporter's own count and the total given to run_start.
TEST(TerseRun, NeverShowsExecutionTimes) {
    FakeOutput output;
    TerseReporter reporter(output, {});
    ASSERT_TRUE(reporter.run_start(2, std::nullopt).has_value());
    ASSERT_TRUE(reporter.case_result(report_for(plain_case("a"), Passed{}, 3s, ""), {}).has_value());
    ASSERT_TRUE(reporter.case_result(report_for(plain_case("b"), Failed{}, 3s, ""), {}).has_value());
    EXPECT_EQ(output.shown(), "\nrunning 2 tests\n. 1/2\nb --- FAILED\n");
}

// One reporter serves two listings in turn. The second ends with a test and a benchmark counted in
// the state, yet no line with totals follows the cases.
TEST(TerseListing, WritesCaseLinesOnly) {
    FakeOutput output;
    TerseReporter reporter(output, {});
    ASSERT_TRUE(reporter.discovery_start().has_value());
    ASSERT_TRUE(reporter.discovery_finish({}).has_value());
    EXPECT_EQ(output.shown(), "") << "a listing of zero cases writes nothing";

    engine::ListingState state;
    ASSERT_TRUE(reporter.discovery_start().has_value());
    ASSERT_TRUE(reporter.case_discovered(plain_case("a"), "test").has_value());
    ASSERT_TRUE(reporter.case_discovered(bench_case("b"), "benchmark").has_value());
    state.tests = 1;
    state.benchmarks = 1;
    ASSERT_TRUE(reporter.discovery_finish(state).has_value());
    EXPECT_EQ(output.pending(), "");
    EXPECT_EQ(output.shown(), "a: test\nb: benchmark\n");
}

// Seconds are rounded to two decimals: 0.004 becomes 0.00 and 12.345678 becomes 12.35. No run has
// to be started first.
TEST(TerseRun, MergedDoctestTimesAsPretty) {
    FakeOutput output;
    TerseReporter reporter(output, {});
    ASSERT_TRUE(reporter.merged_doctest_times(0.004, 12.345678).has_value());
    EXPECT_EQ(output.shown(), "all doctests ran in 0.00s; merged doctests compilation took 12.35s\n");
}

}  // namespace
}  // namespace runner::report
