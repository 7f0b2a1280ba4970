#include "runner/engine/run_events.hpp"

#include <gtest/gtest.h>

#include "runner/engine/run_log.hpp"

namespace runner::engine {
namespace {

// Records what each reporter call saw.
class RecordingReporter final : public Reporter {
public:
    std::vector<std::string> calls;

    IoStatus discovery_start() override { return note("discovery_start"); }
    IoStatus case_discovered(const CaseDescriptor& d, std::string_view kind) override {
        return note("case_discovered " + d.name + " " + std::string(kind));
    }
    IoStatus discovery_finish(const ListingState&) override { return note("discovery_finish"); }
    IoStatus run_start(std::uint64_t count, std::optional<std::uint64_t>) override {
        return note("run_start " + std::to_string(count));
    }
    IoStatus case_start(const CaseDescriptor& d) override { return note("case_start " + d.name); }
    IoStatus case_timeout(const CaseDescriptor& d) override { return note("case_timeout " + d.name); }
    IoStatus case_result(const CaseDescriptor& d, const CaseOutcome&, std::optional<Duration>, std::string_view output,
                         const RunState& state) override {
        return note("case_result " + d.name + " output=" + std::string(output) + " counted=" +
                    std::to_string(state.passed + state.failed + state.ignored + state.measured));
    }
    Result<bool, IoError> run_finish(const RunState& state) override { return state.failed == 0; }
    IoStatus merged_doctest_times(double, double) override { return {}; }

private:
    IoStatus note(std::string call) {
        calls.push_back(std::move(call));
        return {};
    }
};

CaseReport report_of(std::string name, CaseOutcome outcome, std::string output = "") {
    CaseDescriptor descriptor;
    descriptor.name = std::move(name);
    return CaseReport{0, std::move(descriptor), std::move(outcome), std::nullopt, std::move(output)};
}

TEST(RunEventHandler, CallsTheReporterBeforeCountingTheCase) {
    RecordingReporter reporter;
    RunState state;
    RunEventHandler handler(reporter, state, nullptr);
    ASSERT_TRUE(handler.handle(FilteredOut{4}));
    ASSERT_TRUE(handler.handle(RunStarting{2, std::nullopt}));
    ASSERT_TRUE(handler.handle(CaseStarting{report_of("a", Passed{}).descriptor}));
    ASSERT_TRUE(handler.handle(CaseFinished{report_of("a", Passed{}, "out")}));
    ASSERT_TRUE(handler.handle(CaseFinished{report_of("b", FailedWithMessage{"why"}, "printed\n")}));
    EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_start 2", "case_start a", "case_result a output=out counted=0",
                                                        "case_result b output=printed\n counted=1"}));
    EXPECT_EQ(state.filtered_out, 4u);
    EXPECT_EQ(state.total, 2u);
    EXPECT_EQ(state.passed, 1u);
    EXPECT_EQ(state.failed, 1u);
    ASSERT_EQ(state.failures.size(), 1u);
    EXPECT_EQ(state.failures[0].output, "printed\nnote: why");
    ASSERT_EQ(state.successes.size(), 1u);
    EXPECT_EQ(state.successes[0].output, "out");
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
    EXPECT_EQ(state.failed, 2u);
    EXPECT_EQ(state.ignored, 1u);
    EXPECT_EQ(state.measured, 1u);
    EXPECT_EQ(state.ignored_cases.size(), 1u);
    EXPECT_EQ(state.time_limit_failures.size(), 1u);
    EXPECT_EQ(state.failures.size(), 1u);
    EXPECT_EQ(state.bench_metrics.at("m"), std::make_pair(10.0, 12.0));
}

TEST(RunLog, OneLinePerOutcome) {
    CaseReport ignored_with_message = report_of("i", Ignored{});
    ignored_with_message.descriptor.ignore_message = "slow";
    CaseReport timed = report_of("t", Passed{});
    timed.exec_time = std::chrono::milliseconds(1500);
    const struct {
        CaseReport report;
        std::string line;
    } cases[] = {
        {report_of("p", Passed{}), "ok p\n"},
        {report_of("f", Failed{}), "failed f\n"},
        {report_of("m", FailedWithMessage{"two\nlines"}), "failed: two\nlines m\n"},
        {report_of("i", Ignored{}), "ignored i\n"},
        {ignored_with_message, "ignored: slow i\n"},
        {report_of("t", TimeLimitExceeded{}), "failed (time limit exceeded) t\n"},
        {report_of("b", Measured{BenchSamples{.median = 1000.5, .min = 1, .max = 6.25}}),
         "      1,000.50 ns/iter (+/- 5.25) b\n"},
        {timed, "ok t <1.500s>\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(run_log_line(c.report), c.line);
}

}  // namespace
}  // namespace runner::engine
