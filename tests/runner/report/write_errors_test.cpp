/*
 * Makes a fake output fail at one chosen call and checks that the reporter hands that error back
 * and writes nothing more. Reporter calls are packed as steps that a fresh reporter can replay,
 * and play stops at the first error. A first replay without failures gives the full text; further
 * replays then fail call 1, 2, 3 and so on of each listed output operation and compare what was
 * written with the start of that text. The last two tests set up one failure by hand and check the
 * exact text left behind.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runner/report/pretty_reporter.hpp"
#include "runner/report/terse_reporter.hpp"
#include "tests/runner/report/run_player.hpp"
#include "tests/runner/report/string_output.hpp"

namespace runner::report {
namespace {

using namespace std::chrono_literals;
using engine::Reporter;
using engine::RunState;
using testing::bench_case;
using testing::FakeOutput;
using testing::ignored_case;
using testing::measured;
using testing::plain_case;
using testing::report_for;
using Operation = FakeOutput::Operation;

// One reporter call that answers only with its error, if any.
using Step = std::function<std::optional<IoError>(Reporter&)>;

std::optional<IoError> error_of(const IoStatus& status) {
    if (status) return std::nullopt;
    return status.error();
}

// A run that touches every kind of write: labels, every outcome word, a
// time, marks, progress, results sections and the summary.
std::vector<Step> run_steps() {
    // Static, so the steps can use it without a capture and after this function has returned.
    static const RunState before;
    // The run state borrows its descriptors, as from a case table.
    static const std::deque<engine::CaseDescriptor> rows = {plain_case("a"), plain_case("b"), plain_case("e")};
    static const RunState after = [] {
        RunState state;
        // The counts add up: 1 passed, 2 failed, 1 ignored and 1 measured make 5. The 2 failed are
        // b and e, the latter listed under time_limit_failures.
        state.total = 5;
        state.passed = 1;
        state.failed = 2;
        state.ignored = 1;
        state.measured = 1;
        state.show_output = true;
        state.elapsed = 2s;
        state.successes.push_back({&rows[0], "out\n"});
        state.failures.push_back({&rows[1], "boom"});
        state.time_limit_failures.push_back({&rows[2], ""});
        return state;
    }();
    auto result = [](engine::CaseDescriptor descriptor, engine::CaseOutcome outcome) -> Step {
        // Copies descriptor and outcome into the step, since the parameters are gone by the time
        // it runs.
        return [=](Reporter& reporter) {
            return error_of(reporter.case_result(report_for(descriptor, outcome, 1500ms), before));
        };
    };
    return {
        [](Reporter& reporter) { return error_of(reporter.run_start(5, 7)); },
        [](Reporter& reporter) { return error_of(reporter.case_start(plain_case("a"))); },
        result(plain_case("a"), engine::Passed{}),
        [](Reporter& reporter) { return error_of(reporter.case_timeout(plain_case("b"))); },
        result(plain_case("b"), engine::Failed{}),
        result(ignored_case("c", "why"), engine::Ignored{}),
        [](Reporter& reporter) { return error_of(reporter.case_start(bench_case("d"))); },
        result(bench_case("d"), measured(5.25, 5, 6, 3)),
        result(plain_case("e"), engine::TimeLimitExceeded{}),
        [](Reporter& reporter) {
            // Only an output error ends the replay; the value that run_finish answers on success
            // is dropped, so the failed cases in the state do not count as an error.
            auto passed = reporter.run_finish(after);
            return passed ? std::nullopt : std::optional<IoError>(passed.error());
        },
    };
}

std::vector<Step> listing_steps() {
    engine::ListingState state;
    state.tests = 1;
    state.benchmarks = 1;
    return {
        [](Reporter& reporter) { return error_of(reporter.discovery_start()); },
        [](Reporter& reporter) { return error_of(reporter.case_discovered(plain_case("a"), "test")); },
        [](Reporter& reporter) { return error_of(reporter.case_discovered(bench_case("b"), "benchmark")); },
        [=](Reporter& reporter) { return error_of(reporter.discovery_finish(state)); },
        [](Reporter& reporter) { return error_of(reporter.merged_doctest_times(1, 2)); },
    };
}

using MakeReporter = std::function<std::unique_ptr<Reporter>(FakeOutput&)>;

// Plays the steps as the driver does, stopping at the first error; answers
// the error and everything written, flushed or not.
std::pair<std::optional<IoError>, std::string> play(const MakeReporter& make, FakeOutput& output,
                                                    const std::vector<Step>& steps) {
    // A new reporter for each replay, so no reporter state carries over from one that broke off.
    auto reporter = make(output);
    for (const auto& step : steps) {
        if (auto error = step(*reporter)) return {error, output.shown() + output.pending()};
    }
    return {std::nullopt, output.shown() + output.pending()};
}

const std::vector<Operation> all_operations = {Operation::Write, Operation::Flush, Operation::SetForeground,
                                               Operation::Reset};
// Listings are never coloured.
const std::vector<Operation> plain_operations = {Operation::Write, Operation::Flush};

// Fails every call of each output operation in turn: the reporter operation
// must answer with exactly that error and must not write anything after it.
void expect_errors_end_the_operation(const MakeReporter& make, const std::vector<Step>& steps,
                                     const std::vector<Operation>& operations) {
    FakeOutput clean(FakeOutput::Kind::Terminal);
    // The reference text: nothing is set to fail here, so full holds all that the steps write.
    auto [no_error, full] = play(make, clean, steps);
    ASSERT_FALSE(no_error.has_value());

    for (auto operation : operations) {
        int occurrence = 1;
        // There is no need to know how many calls the steps make: the loop ends at the first
        // number that is never reached. With 4 flushes, numbers 1 to 4 fail and 5 plays through
        // without an error.
        for (;; ++occurrence) {
            FakeOutput failing(FakeOutput::Kind::Terminal);
            failing.fail_on(operation, occurrence);
            auto [error, written] = play(make, failing, steps);
            if (!error) break;
            SCOPED_TRACE("operation " + std::to_string(static_cast<int>(operation)) + ", call " +
                         std::to_string(occurrence));
            EXPECT_EQ(error->message, FakeOutput::failure_error().message);
            EXPECT_EQ(error->kind, platform::IoErrorKind::BrokenPipe);
            // What was written must be a prefix of the full text. If a write failed and the
            // reporter went on, the text would have a gap and stop matching; an empty text, from a
            // failure at the very first write, passes.
            EXPECT_EQ(full.substr(0, written.size()), written) << "written after the failure:\n" << written;
        }
        // The number stays 1 when the first replay already gets through, which would mean that the
        // operation was never called and nothing was tested.
        EXPECT_GT(occurrence, 1) << "the steps never call operation " << static_cast<int>(operation);
    }
}

TEST(WriteErrors, EndPrettyOperations) {
    auto with_color = [](FakeOutput& output) -> std::unique_ptr<Reporter> {
        return std::make_unique<PrettyReporter>(
            output, PrettySettings{.use_color = true, .timing = engine::TimingOptions{}, .name_width = 3});
    };
    expect_errors_end_the_operation(with_color, run_steps(), all_operations);
    // The colour operations are left out because listings do not call them, and the check on the
    // call number would then fail.
    expect_errors_end_the_operation(with_color, listing_steps(), plain_operations);
}

TEST(WriteErrors, EndTerseOperations) {
    auto with_color = [](FakeOutput& output) -> std::unique_ptr<Reporter> {
        return std::make_unique<TerseReporter>(output, TerseSettings{.use_color = true, .name_width = 3});
    };
    expect_errors_end_the_operation(with_color, run_steps(), all_operations);
    expect_errors_end_the_operation(with_color, listing_steps(), plain_operations);
}

TEST(WriteErrors, FailedColorSwitchLeavesTheWordUnwritten) {
    FakeOutput terminal(FakeOutput::Kind::Terminal);
    terminal.fail_on(Operation::SetForeground, 1);
    PrettyReporter reporter(terminal, {.use_color = true, .multithreaded = true});
    // No case_start comes first, so the name in the expected text is written by case_result
    // itself, before it switches the colour.
    auto status = reporter.case_result(report_for(plain_case("a"), engine::Passed{}), {});
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message, "fake output closed");
    EXPECT_EQ(terminal.shown(), "test a ... ");
    EXPECT_EQ(terminal.pending(), "");
}

TEST(WriteErrors, FailedWriteInRunFinishIsAnswered) {
    FakeOutput output;
    TerseReporter reporter(output, {});
    RunState state;
    state.failed = 1;
    const engine::CaseDescriptor row = plain_case("x");
    state.failures.push_back({&row, "out"});
    // The first two writes succeed and give the heading expected below.
    output.fail_on(Operation::Write, 3);  // the captured output block
    auto passed = reporter.run_finish(state);
    ASSERT_FALSE(passed.has_value());
    EXPECT_EQ(passed.error().message, "fake output closed");
    EXPECT_EQ(output.shown(), "\nfailures:\n\n");
}

}  // namespace
}  // namespace runner::report
