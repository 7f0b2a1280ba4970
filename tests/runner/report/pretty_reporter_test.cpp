/*
 * Checks the text PrettyReporter writes for people: start line, a line per case, the sections
 * after the run, the summary and the listing. RunPlayer drives most runs, passing starts and
 * results to the reporter and keeping the RunState that the summary is made from; shorter tests
 * call the reporter directly. FakeOutput collects the text and shows colours as marks such as
 * [fg:2], so they can be compared as plain strings. PrettySettings decides between the two ways of
 * writing a case line: label first with one worker, label and result together with several.
 */
#include "runner/report/pretty_reporter.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <string>
#include <vector>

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

// The 1.25s is the time that RunPlayer's finish reports when a test passes none.
const std::string ok_summary =
    "\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in 1.25s\n\n";

TEST(PrettyRun, ZeroCasesPass) {
    FakeOutput output;
    PrettyReporter reporter(output, {});
    RunPlayer run(reporter, output);
    run.start(0);
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(output.shown(), "\nrunning 0 tests\n" + ok_summary);
}

// One row for the start line: the number of cases, the seed if the run is shuffled, and the whole
// line expected.
struct StartLineCase {
    std::uint64_t count;
    std::optional<std::uint64_t> seed;
    std::string line;
};

TEST(PrettyRun, StartLineCountsCasesAndShowsSeed) {
    // Only a count of 1 takes the singular. A seed of 0 is still a seed and is shown, so the code
    // must test whether one is present and not whether it is nonzero.
    const std::vector<StartLineCase> cases = {
        {1, std::nullopt, "\nrunning 1 test\n"},
        {2, std::nullopt, "\nrunning 2 tests\n"},
        {9, 42, "\nrunning 9 tests (shuffle seed: 42)\n"},
        {1, 0, "\nrunning 1 test (shuffle seed: 0)\n"},
        {3, std::numeric_limits<std::uint64_t>::max(), "\nrunning 3 tests (shuffle seed: 18446744073709551615)\n"},
    };
    for (const auto& c : cases) {
        FakeOutput output;
        PrettyReporter reporter(output, {});
        ASSERT_TRUE(reporter.run_start(c.count, c.seed).has_value());
        EXPECT_EQ(output.shown(), c.line);
    }
}

TEST(PrettyRun, OneWorkerShowsLabelBeforeTheCaseEnds) {
    FakeOutput output;
    PrettyReporter reporter(output, {});
    RunPlayer run(reporter, output);
    const auto first = plain_case("first");
    const auto second = plain_case("second");
    run.start(2);
    // Takes the start line out of the way. As take_shown also empties the text, each check below
    // sees only what the call before it added.
    output.take_shown();

    run.starting(first);
    // The label must be visible while the case is still running, so that a user can tell which one
    // hangs. The result then completes the same line.
    EXPECT_EQ(output.take_shown(), "test first ... ");
    run.finished(first, Passed{});
    EXPECT_EQ(output.take_shown(), "ok\n");
    run.starting(second);
    EXPECT_EQ(output.take_shown(), "test second ... ");
    run.finished(second, Failed{}, "boom\n");
    EXPECT_EQ(output.take_shown(), "FAILED\n");
}

TEST(PrettyRun, SeveralWorkersWriteLabelWithResultInCompletionOrder) {
    FakeOutput output;
    // With several workers, cases overlap, and a label written at the start could be followed by
    // the result of another case. The label therefore waits for its own result.
    PrettyReporter reporter(output, {.multithreaded = true});
    RunPlayer run(reporter, output);
    const auto slow = plain_case("slow");
    const auto fast = plain_case("fast");
    const auto skipped = ignored_case("skipped", "needs a network");
    const auto bare = ignored_case("bare", std::nullopt);
    const auto expected = plain_case("expected");
    run.start(5);
    run.starting(slow);
    run.starting(fast);
    // Two cases have started and nothing but the start line is there.
    EXPECT_EQ(output.shown(), "\nrunning 5 tests\n");
    run.finished(fast, Passed{});
    // The notice about a long run is a full line of its own, so it can come between the lines of
    // other cases without breaking one.
    run.running_long(slow);
    run.starting(skipped);
    // The reason after "ignored" comes from the descriptor; the Ignored outcome holds no text.
    run.finished(skipped, Ignored{});
    run.starting(bare);
    run.finished(bare, Ignored{});
    run.starting(expected);
    // This failure has no captured output, but its message still gives it a block under
    // "failures:", written as a note.
    run.finished(expected, FailedWithMessage{"test did not panic as expected"});
    // A time limit counts among the 2 failed cases, yet it is listed in a section of its own. With
    // no captured output, that section has its heading, no block, and then the heading again with
    // the name.
    run.finished(slow, TimeLimitExceeded{});
    run.finish();
    EXPECT_EQ(
        output.shown(),
        "\nrunning 5 tests\n"
        "test fast ... ok\n"
        "test slow has been running for over 60 seconds\n"
        "test skipped ... ignored, needs a network\n"
        "test bare ... ignored\n"
        "test expected ... FAILED\n"
        "test slow ... FAILED (time limit exceeded)\n"
        "\nfailures:\n"
        "\n---- expected stdout ----\nnote: test did not panic as expected\n"
        "\nfailures:\n"
        "    expected\n"
        "\nfailures (time limit exceeded):\n"
        "\nfailures (time limit exceeded):\n"
        "    slow\n"
        "\ntest result: FAILED. 1 passed; 2 failed; 2 ignored; 0 measured; 0 filtered out; finished in 1.25s\n\n");
}

TEST(PrettyRun, FailuresSectionShowsCapturedOutputAndSortedNames) {
    FakeOutput output;
    PrettyReporter reporter(output, {});
    RunPlayer run(reporter, output);
    // Set before the start, as filtering happens ahead of the run; the player carries the value
    // through to the summary.
    run.state.filtered_out = 4;
    run.start(4);
    // The block adds one line break after the captured text whatever it ends with. Text that ends
    // in a break is thus followed by an empty line, while "no line end" further down just gets its
    // line closed.
    run.run(plain_case("zz_prints"), Failed{}, "\nthread 'zz_prints' panicked at a.cpp:1:2:\nboom\n");
    run.run(plain_case("quiet_ok"), Passed{}, "passing output stays hidden\n");
    // A failure without output gets no block but is still in the list of names. Blocks keep the
    // order of completion, zz_prints before aa_partial, whereas the names are sorted.
    run.run(plain_case("mm_silent"), Failed{});
    run.run(plain_case("aa_partial"), Failed{}, "no line end");
    // The time is rounded to two decimals, not cut off: 2346 ms is shown as 2.35s.
    EXPECT_FALSE(run.finish(2346ms));
    EXPECT_EQ(
        output.shown(),
        "\nrunning 4 tests\n"
        "test zz_prints ... FAILED\n"
        "test quiet_ok ... ok\n"
        "test mm_silent ... FAILED\n"
        "test aa_partial ... FAILED\n"
        "\nfailures:\n"
        "\n"
        "---- zz_prints stdout ----\n\nthread 'zz_prints' panicked at a.cpp:1:2:\nboom\n\n"
        "---- aa_partial stdout ----\nno line end\n"
        "\nfailures:\n"
        "    aa_partial\n"
        "    mm_silent\n"
        "    zz_prints\n"
        "\ntest result: FAILED. 1 passed; 3 failed; 0 ignored; 0 measured; 4 filtered out; finished in 2.35s\n\n");
}

TEST(PrettyRun, OnlyTimeLimitFailuresWriteOnlyTheirSection) {
    FakeOutput output;
    PrettyReporter reporter(output, {});
    RunPlayer run(reporter, output);
    run.start(1);
    // The plain "failures:" section is left out when every failure is a time limit. Unlike the
    // JUnit document, this format does show the captured output of such a case.
    run.run(plain_case("slow"), TimeLimitExceeded{}, "took its time\n");
    EXPECT_FALSE(run.finish());
    EXPECT_EQ(
        output.shown(),
        "\nrunning 1 test\n"
        "test slow ... FAILED (time limit exceeded)\n"
        "\nfailures (time limit exceeded):\n"
        "\n---- slow stdout ----\ntook its time\n\n"
        "\nfailures (time limit exceeded):\n"
        "    slow\n"
        "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; finished in 1.25s\n\n");
}

TEST(PrettyRun, ShowOutputWithoutPassingCaseWritesEmptySuccesses) {
    FakeOutput output;
    PrettyReporter reporter(output, {});
    RunPlayer run(reporter, output);
    // The switch is part of the run state, not of the reporter's settings, so it has to be set on
    // the player before cases are run.
    run.state.show_output = true;
    run.start(1);
    // Nothing passed here, yet both "successes:" headings appear, since the switch alone decides
    // on that section. Failure sections, by contrast, need a failure.
    run.run(ignored_case("later", std::nullopt), Ignored{});
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(output.shown(),
              "\nrunning 1 test\n"
              "test later ... ignored\n"
              "\nsuccesses:\n"
              "\nsuccesses:\n"
              "\ntest result: ok. 0 passed; 0 failed; 1 ignored; 0 measured; 0 filtered out; finished in 1.25s\n\n");
}

TEST(PrettyRun, ShowOutputListsSuccessesBeforeFailures) {
    FakeOutput output;
    PrettyReporter reporter(output, {});
    RunPlayer run(reporter, output);
    run.state.show_output = true;
    run.start(3);
    // "talks" runs first but is listed after "silent", because names of passing cases are sorted
    // too. Only "talks" has a block, as "silent" printed nothing.
    run.run(plain_case("talks"), Passed{}, "hello\n");
    run.run(plain_case("silent"), Passed{});
    run.run(plain_case("breaks"), Failed{}, "oops");
    EXPECT_FALSE(run.finish());
    EXPECT_EQ(
        output.shown(),
        "\nrunning 3 tests\n"
        "test talks ... ok\n"
        "test silent ... ok\n"
        "test breaks ... FAILED\n"
        "\nsuccesses:\n\n---- talks stdout ----\nhello\n\n"
        "\nsuccesses:\n    silent\n    talks\n"
        "\nfailures:\n\n---- breaks stdout ----\noops\n"
        "\nfailures:\n    breaks\n"
        "\ntest result: FAILED. 2 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; finished in 1.25s\n\n");
}

TEST(PrettyRun, BenchmarksArePaddedToTheNameWidth) {
    FakeOutput output;
    // The width applies to benchmark labels only: "short" is filled up to 10 columns, "ten_chars_"
    // already fits exactly, and the plain case further down stays unpadded.
    PrettyReporter reporter(output, {.name_width = 10});
    RunPlayer run(reporter, output);
    run.start(3);
    // The spread in brackets is max minus min: 1900.75 - 900 = 1000.75. Numbers get two decimals
    // and a comma between thousands, and the median is aligned to the right so that the lines
    // match up.
    run.run(bench_case("short"), measured(1000.5, 900, 1900.75));
    // The fourth argument is the throughput; without it, the "= ... MB/s" part is missing, as in
    // the line before.
    run.run(bench_case("ten_chars_"), measured(5.25, 5, 6, 120));
    run.run(plain_case("plain"), Passed{});
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(output.shown(),
              "\nrunning 3 tests\n"
              "test short      ... bench:       1,000.50 ns/iter (+/- 1,000.75)\n"
              "test ten_chars_ ... bench:           5.25 ns/iter (+/- 1.00) = 120 MB/s\n"
              "test plain ... ok\n"
              "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 2 measured; 0 filtered out; finished in 1.25s\n\n");
}

TEST(PrettyRun, ColorsWordsOnlyOnATerminalWithColorOn) {
    // Plays one case of each outcome, so that the same run can be compared across outputs and
    // settings. The results come without a start call, which works because with several workers
    // the label is written along with the result.
    auto play = [](FakeOutput& output, bool use_color) {
        PrettyReporter reporter(output, {.use_color = use_color, .multithreaded = true});
        RunPlayer run(reporter, output);
        run.start(5);
        run.finished(plain_case("a"), Passed{});
        run.finished(plain_case("b"), Failed{});
        run.finished(ignored_case("c", "why"), Ignored{});
        run.finished(bench_case("d"), measured(5.25, 5, 6));
        run.finished(plain_case("e"), TimeLimitExceeded{});
        run.finish();
        return output.shown();
    };
    // Expected whenever colour is not in effect. Apart from the marks it equals the coloured text,
    // so colour never changes a word or the spacing.
    const std::string plain =
        "\nrunning 5 tests\n"
        "test a ... ok\n"
        "test b ... FAILED\n"
        "test c ... ignored, why\n"
        "test d ... bench:           5.25 ns/iter (+/- 1.00)\n"
        "test e ... FAILED (time limit exceeded)\n"
        "\nfailures:\n\nfailures:\n    b\n"
        "\nfailures (time limit exceeded):\n\nfailures (time limit exceeded):\n    e\n"
        "\ntest result: FAILED. 1 passed; 2 failed; 1 ignored; 1 measured; 0 filtered out; finished in 1.25s\n\n";

    FakeOutput terminal(FakeOutput::Kind::Terminal);
    // Colour covers the result word and what belongs to it, such as the reason of an ignored case,
    // but only "bench" and not its numbers. Labels, headings and names stay plain, and in the
    // summary only the verdict is coloured.
    EXPECT_EQ(play(terminal, true),
              "\nrunning 5 tests\n"
              "test a ... [fg:2]ok[reset]\n"
              "test b ... [fg:1]FAILED[reset]\n"
              "test c ... [fg:3]ignored, why[reset]\n"
              "test d ... [fg:6]bench[reset]:           5.25 ns/iter (+/- 1.00)\n"
              "test e ... [fg:1]FAILED (time limit exceeded)[reset]\n"
              "\nfailures:\n\nfailures:\n    b\n"
              "\nfailures (time limit exceeded):\n\nfailures (time limit exceeded):\n    e\n"
              "\ntest result: [fg:1]FAILED[reset]. 1 passed; 2 failed; 1 ignored; 1 measured; 0 filtered out; "
              "finished in 1.25s\n\n");

    // Colour needs both the setting and a terminal; this output and the next one each lack one of
    // the two.
    FakeOutput plain_stream;
    EXPECT_EQ(play(plain_stream, true), plain) << "colour on, but the output is no terminal";
    FakeOutput uncolored_terminal(FakeOutput::Kind::Terminal);
    EXPECT_EQ(play(uncolored_terminal, false), plain) << "a terminal, but colour is off";
}

TEST(PrettyRun, PassingSummaryIsGreen) {
    FakeOutput terminal(FakeOutput::Kind::Terminal);
    PrettyReporter reporter(terminal, {.use_color = true});
    RunPlayer run(reporter, terminal);
    run.start(0);
    EXPECT_TRUE(run.finish());
    EXPECT_EQ(terminal.shown(),
              "\nrunning 0 tests\n"
              "\ntest result: [fg:2]ok[reset]. 0 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; "
              "finished in 1.25s\n\n");
}

// One row for the time shown after a passing case: the kind, which selects the limits, the
// measured time, and the text expected behind the coloured "ok".
struct TimeCase {
    engine::CaseKind kind;
    std::optional<engine::Duration> time;
    std::string after_word;
    const char* why;
};

TEST(PrettyRun, ExecutionTimesColoredByTheLimitsOfTheCaseKind) {
    engine::TimingOptions timing;  // integration: warn 500 ms, critical 1 s; unit: 50 ms, 100 ms
    // A limit counts as reached when the time is equal to it. The comparison uses the exact
    // duration and not the rounded text: 499,999,999 ns prints as 0.500s just like 500 ms, but
    // stays uncoloured. The unit row takes 100 ms, which would be far below the integration
    // limits.
    const std::vector<TimeCase> cases = {
        {engine::CaseKind::Integration, std::nullopt, "\n", "no execution time, nothing shown"},
        {engine::CaseKind::Integration, 499'999'999ns, " <0.500s>\n", "just under warn: shown, uncoloured"},
        {engine::CaseKind::Integration, 500ms, "[fg:3] <0.500s>[reset]\n", "exactly warn is yellow"},
        {engine::CaseKind::Integration, 999ms, "[fg:3] <0.999s>[reset]\n", "under critical stays yellow"},
        {engine::CaseKind::Integration, 1s, "[fg:1] <1.000s>[reset]\n", "exactly critical is red"},
        {engine::CaseKind::Unit, 100ms, "[fg:1] <0.100s>[reset]\n", "the unit kind has its own limits"},
        {engine::CaseKind::Unknown, 61s, "[fg:3] <61.000s>[reset]\n", "unknown kinds: fixed 60 s warn"},
    };
    for (const auto& c : cases) {
        FakeOutput terminal(FakeOutput::Kind::Terminal);
        PrettyReporter reporter(terminal, {.use_color = true, .timing = timing});
        auto descriptor = plain_case("t");
        descriptor.kind = c.kind;
        // The default of one worker writes the label here, so the line compared below is made by
        // two calls.
        ASSERT_TRUE(reporter.case_start(descriptor).has_value());
        ASSERT_TRUE(reporter.case_result(report_for(descriptor, Passed{}, c.time, ""), {}).has_value());
        // Once the result is in, no text may be left waiting, or the user would see the line late.
        EXPECT_EQ(terminal.pending(), "");
        EXPECT_EQ(terminal.shown(), "test t ... [fg:2]ok[reset]" + c.after_word) << c.why;
    }
}

TEST(PrettyRun, ExecutionTimesNeedTimingAndStayPlainWithoutColor) {
    engine::TimingOptions timing;
    // Several workers are set in both calls, so case_result alone gives the complete line. The
    // lambda uses EXPECT_TRUE because the fatal ASSERT form cannot be used in a function that
    // returns a value.
    auto line = [&](PrettySettings settings) {
        FakeOutput terminal(FakeOutput::Kind::Terminal);
        PrettyReporter reporter(terminal, settings);
        EXPECT_TRUE(reporter.case_result(report_for(plain_case("t"), Failed{}, 2s, ""), {}).has_value());
        return terminal.shown();
    };
    EXPECT_EQ(line({.use_color = false, .timing = timing, .multithreaded = true}), "test t ... FAILED <2.000s>\n");
    // The report still carries its 2 s, but without timing options the reporter leaves the time
    // out.
    EXPECT_EQ(line({.use_color = false, .multithreaded = true}), "test t ... FAILED\n");
}

TEST(PrettyListing, CountsTestsAndBenchmarks) {
    struct ListingCase {
        std::vector<std::pair<std::string, std::string>> listed;  // name, kind word
        std::string text;
    };
    // The empty line before the totals separates them from the list, so it is missing when nothing
    // is listed. Each count picks its own singular or plural, and 0 takes the plural.
    const std::vector<ListingCase> cases = {
        {{}, "0 tests, 0 benchmarks\n"},
        {{{"only", "test"}}, "only: test\n\n1 test, 0 benchmarks\n"},
        {{{"a", "test"}, {"b", "benchmark"}, {"c", "benchmark"}},
         "a: test\nb: benchmark\nc: benchmark\n\n1 test, 2 benchmarks\n"},
        {{{"b", "benchmark"}}, "b: benchmark\n\n0 tests, 1 benchmark\n"},
    };
    for (const auto& c : cases) {
        FakeOutput output;
        PrettyReporter reporter(output, {});
        // The counts are kept by the caller and handed over at the end, so the loop has to add up
        // tests and benchmarks itself for the totals to be right.
        engine::ListingState state;
        ASSERT_TRUE(reporter.discovery_start().has_value());
        for (const auto& [name, kind_word] : c.listed) {
            (kind_word == "test" ? state.tests : state.benchmarks) += 1;
            ASSERT_TRUE(reporter.case_discovered(plain_case(name), kind_word).has_value());
        }
        ASSERT_TRUE(reporter.discovery_finish(state).has_value());
        EXPECT_EQ(output.pending(), "");
        EXPECT_EQ(output.shown(), c.text);
    }
}

TEST(PrettyRun, MergedDoctestTimesWithTwoDecimals) {
    FakeOutput output;
    PrettyReporter reporter(output, {});
    // Times here always have two decimals: 3.14159 is shortened to 3.14 and 0.5 is filled up to
    // 0.50, unlike the shortest form used by the JSON and JUnit reporters.
    ASSERT_TRUE(reporter.merged_doctest_times(3.14159, 0.5).has_value());
    EXPECT_EQ(output.shown(), "all doctests ran in 3.14s; merged doctests compilation took 0.50s\n");
}

}  // namespace
}  // namespace runner::report
