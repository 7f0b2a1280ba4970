/*
 * Drives a RunEventHandler with the events of a small run and checks what reaches the reporter and
 * what ends up in the RunState they share. The recording reporter turns each call into a string,
 * including counters read at that moment, so one list comparison covers both the order of calls
 * and the state seen in them. Further tests call record_outcome directly to check which counter
 * and list each outcome goes to.
 */
#include "runner/engine/run_event_handler.hpp"

#include <gtest/gtest.h>

#include <deque>

namespace runner::engine {
namespace {

// Records what each reporter call of a run saw.
class RecordingReporter final : public Reporter {
public:
    std::vector<std::string> calls;

    IoStatus run_start(std::uint64_t count, std::optional<std::uint64_t>) override {
        return note("run_start " + std::to_string(count));
    }
    IoStatus case_start(const CaseDescriptor& d) override { return note("case_start " + d.name); }
    IoStatus case_timeout(const CaseDescriptor& d) override { return note("case_timeout " + d.name); }
    IoStatus case_result(const CaseReport& report, const RunState& state) override {
        // The sum is read during the call, so it tells whether the reported case is already
        // counted: 0 for the first finished case and 1 for the second.
        return note("case_result " + report.descriptor->name + " output=" + report.output +
                    " counted=" + std::to_string(state.passed + state.failed + state.ignored + state.measured));
    }
    Result<bool, IoError> run_finish(const RunState& state) override {
        // A missing elapsed time would read as 0, so the 7 expected below proves that finish
        // stored its duration before this call.
        calls.push_back("run_finish elapsed=" + std::to_string(state.elapsed.value_or(Duration{0}).count()) +
                        " failed=" + std::to_string(state.failed));
        return state.failed == 0;
    }

private:
    IoStatus note(std::string call) {
        calls.push_back(std::move(call));
        return {};
    }
};

// Reports borrow their descriptors, as from a case table; these stay for the
// whole test program.
const CaseDescriptor* row_named(std::string name) {
    // A deque keeps references to its elements valid when it grows at the end; a vector could move
    // them and leave earlier reports with dangling descriptors.
    static std::deque<CaseDescriptor> rows;
    CaseDescriptor& row = rows.emplace_back();
    row.name = std::move(name);
    return &row;
}

CaseReport report_of(std::string name, CaseOutcome outcome, std::string output = "") {
    return CaseReport{0, row_named(std::move(name)), std::move(outcome), std::nullopt, std::move(output)};
}

TEST(RunEventHandler, CallsTheReporterBeforeCountingTheCase) {
    RecordingReporter reporter;
    RunState state;
    RunEventHandler handler(reporter, state);
    // Reaches the state but not the reporter: the recorded calls begin with run_start.
    ASSERT_TRUE(handler.handle(FilteredOut{4}));
    ASSERT_TRUE(handler.handle(RunStarting{2, std::nullopt}));
    // The report is a temporary, but its descriptor points into the static rows and outlives it.
    ASSERT_TRUE(handler.handle(CaseStarting{report_of("a", Passed{}).descriptor}));
    ASSERT_TRUE(handler.handle(CaseFinished{report_of("a", Passed{}, "out")}));
    ASSERT_TRUE(handler.handle(CaseFinished{report_of("b", FailedWithMessage{"why"}, "printed\n")}));
    Result<bool, IoError> passed = handler.finish(Duration{7});
    ASSERT_TRUE(passed.has_value());
    // The reporter's own verdict comes back through finish: one failed case makes run_finish
    // return false.
    EXPECT_FALSE(passed.value());
    EXPECT_EQ(reporter.calls,
              (std::vector<std::string>{"run_start 2", "case_start a", "case_result a output=out counted=0",
                                        "case_result b output=printed\n counted=1", "run_finish elapsed=7 failed=1"}));
    EXPECT_EQ(state.filtered_out, 4u);
    EXPECT_EQ(state.total, 2u);
    EXPECT_EQ(state.passed, 1u);
    EXPECT_EQ(state.failed, 1u);
    ASSERT_EQ(state.failures.size(), 1u);
    // The message joins the output kept for the failure list, while the reporter was given the
    // printed text alone.
    EXPECT_EQ(state.failures[0].output, "printed\nnote: why");
    ASSERT_EQ(state.successes.size(), 1u);
    EXPECT_EQ(state.successes[0].descriptor->name, "a");
}

TEST(RunState, KeepsWhatAPassingCasePrintedOnlyWhenTheRunShowsIt) {
    for (bool show_output : {false, true}) {
        RunState state;
        state.show_output = show_output;
        record_outcome(state, report_of("p", Passed{}, "passing output"));
        record_outcome(state, report_of("f", Failed{}, "failing output"));
        ASSERT_EQ(state.successes.size(), 1u);
        EXPECT_EQ(state.successes[0].descriptor->name, "p");
        // The passing case is listed either way; without show_output its text is dropped, whereas
        // a failing case keeps its own.
        EXPECT_EQ(state.successes[0].output, show_output ? "passing output" : "") << show_output;
        ASSERT_EQ(state.failures.size(), 1u);
        EXPECT_EQ(state.failures[0].output, "failing output") << show_output;
    }
}

TEST(RunState, EachOutcomeLandsInItsCounterAndList) {
    RunState state;
    BenchSamples samples{.median = 10, .min = 4, .max = 16};
    record_outcome(state, report_of("p", Passed{}));
    record_outcome(state, report_of("f", Failed{}));
    record_outcome(state, report_of("i", Ignored{}));
    record_outcome(state, report_of("m", Measured{samples}));
    record_outcome(state, report_of("t", TimeLimitExceeded{}));
    EXPECT_EQ(state.passed, 1u);
    // Failed and TimeLimitExceeded both count as failures, but the latter is listed in
    // time_limit_failures and not in failures.
    EXPECT_EQ(state.failed, 2u);
    EXPECT_EQ(state.ignored, 1u);
    EXPECT_EQ(state.measured, 1u);
    EXPECT_EQ(state.ignored_cases.size(), 1u);
    EXPECT_EQ(state.time_limit_failures.size(), 1u);
    EXPECT_EQ(state.failures.size(), 1u);
    // The pair is the median and the spread between the extremes: 10, and 16 - 4 = 12.
    EXPECT_EQ(state.bench_metrics.at("m"), std::make_pair(10.0, 12.0));
}

}  // namespace
}  // namespace runner::engine
