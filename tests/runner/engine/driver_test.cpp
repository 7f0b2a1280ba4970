/*
 * Runs small hand-built case tables through the run driver and checks which events it hands to its
 * handler, in which order and with which outcomes. Each test makes descriptors from lambdas, sends
 * them through drive or drive_run, and compares what came back with a list written out in full. A
 * Recorder turns each event into a line of text and keeps the report of each finished case. It
 * also ties threads together: a case body can block until the driver has delivered a chosen event,
 * which fixes the completion order when two workers run side by side.
 */
#include "runner/engine/run_driver.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <iostream>
#include <memory>
#include <thread>

#include "runner/capture/capture.hpp"
#include "runner/engine/bencher.hpp"
#include "runner/engine/failure.hpp"
#include "runner/engine/selection.hpp"
#include "runner/engine/shuffle.hpp"
#include "tests/runner/engine/case_tables.hpp"

namespace runner::engine {
namespace {

using namespace std::chrono_literals;

// The position and kind are the same for each case, so tests tell cases apart by name alone. The
// ignore flag keeps its default; a test that wants an ignored case sets it on the returned
// descriptor.
CaseDescriptor plain_case(std::string name, CaseFunction body) {
    CaseDescriptor descriptor;
    descriptor.name = std::move(name);
    descriptor.source_file = "tests/engine.cpp";
    descriptor.start_line = 7;
    descriptor.start_col = 4;
    descriptor.kind = CaseKind::Unit;
    descriptor.entry = CaseEntry::plain_case(std::move(body));
    return descriptor;
}

// Starts from a plain case with an empty body and then replaces the entry, so a benchmark differs
// from a plain case only in its name and in what it runs.
CaseDescriptor benchmark_case(std::string name, BenchFunction body) {
    CaseDescriptor descriptor = plain_case(std::move(name), {});
    descriptor.entry = CaseEntry::benchmark_case(std::move(body));
    return descriptor;
}

// An entry result without a message is a pass. Bodies below that return a text, such as
// EntryResult{"bad"}, are reported as Failed.
EntryResult passes() { return std::nullopt; }

RunPlan plan_of(std::vector<CaseDescriptor> cases) { return runner_tests::plan_owning(std::move(cases)); }

// Whatever is none of the five kinds tested here is worded TimeLimitExceeded, so a new kind of
// outcome needs a line of its own above the last return.
std::string outcome_word(const CaseOutcome& outcome) {
    if (std::holds_alternative<Passed>(outcome)) return "Passed";
    if (std::holds_alternative<Failed>(outcome)) return "Failed";
    if (std::holds_alternative<FailedWithMessage>(outcome)) return "FailedWithMessage";
    if (std::holds_alternative<Ignored>(outcome)) return "Ignored";
    if (std::holds_alternative<Measured>(outcome)) return "Measured";
    return "TimeLimitExceeded";
}

// Records every event as a line, and lets cases wait for the driver to have
// seen a given event, which makes completion order deterministic.
class Recorder {
public:
    // Returning an empty status tells the driver to go on; HandlerErrorEndsTheRun uses a handler
    // of its own because this one does not fail.
    IoStatus handle(const RunEvent& event) {
        // The branch is chosen at compile time from the event's type. A start with 5 cases and
        // seed 7 becomes "RunStarting 5 seed 7", one with 2 cases and no seed "RunStarting 2".
        // Tests compare these texts and wait for them, so a change of wording here must be made
        // there too.
        std::string line = std::visit(
            [](const auto& e) -> std::string {
                using Event = std::decay_t<decltype(e)>;
                if constexpr (std::is_same_v<Event, FilteredOut>) return "FilteredOut " + std::to_string(e.count);
                if constexpr (std::is_same_v<Event, RunStarting>)
                    return "RunStarting " + std::to_string(e.count) +
                           (e.shuffle_seed ? " seed " + std::to_string(*e.shuffle_seed) : "");
                if constexpr (std::is_same_v<Event, CaseStarting>) return "CaseStarting " + e.descriptor->name;
                if constexpr (std::is_same_v<Event, CaseRunningLong>) return "CaseRunningLong " + e.descriptor->name;
                if constexpr (std::is_same_v<Event, CaseFinished>)
                    return "CaseFinished " + e.report.descriptor->name + " " + outcome_word(e.report.outcome);
            },
            event);
        // The report is copied because the event is only lent for the call, while the tests read
        // outcomes and output after the run.
        if (const auto* finished = std::get_if<CaseFinished>(&event)) reports.push_back(finished->report);
        {
            // Case bodies search the lines from worker threads while the driver adds to them, so
            // both sides take the mutex.
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        }
        // Called after the lock is released, so a woken body can take the mutex at once. All
        // waiters are woken because each may be waiting for a different line.
        seen_.notify_all();
        return {};
    }

    // Searches everything recorded so far, so an event that came before the call ends the wait at
    // once. A line that is never recorded blocks the caller for good, so the text must match what
    // handle builds to the letter.
    void wait_for(const std::string& line) {
        std::unique_lock lock(mutex_);
        seen_.wait(lock, [&] { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); });
    }

    // Hands out a copy made under the lock, so the caller can walk it while a case that is still
    // running uses the recorder.
    std::vector<std::string> lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

    std::vector<CaseReport> reports;  // only touched on the driver's thread

private:
    std::mutex mutex_;
    std::condition_variable seen_;
    std::vector<std::string> lines_;
};

// The handler holds the recorder by reference, so the recorder must outlive the run. Without a
// seed the tests expect the cases in table order.
IoStatus drive(Recorder& recorder, std::vector<CaseDescriptor> cases, const DriverSettings& settings,
               std::optional<std::uint64_t> seed = std::nullopt) {
    return drive_run(plan_of(std::move(cases)), seed, settings,
                     [&](const RunEvent& event) { return recorder.handle(event); });
}

TEST(RunDriver, OneWorkerRunsInOrderWithoutWarnings) {
    Recorder recorder;
    // The case sleeps 20 ms against a warning limit of 1 ms, so a driver that gave warnings with
    // one worker would add a CaseRunningLong line to the list below.
    DriverSettings settings{.worker_count = 1, .long_running_after = 1ms};
    auto slow = [] {
        std::this_thread::sleep_for(20ms);
        return EntryResult{};
    };
    // The run succeeds although case b fails: a failing case is an outcome in its report, not an
    // error of the run.
    ASSERT_TRUE(drive(recorder, {plain_case("a", slow), plain_case("b", [] { return EntryResult{"bad"}; })}, settings));
    EXPECT_EQ(recorder.lines(),
              (std::vector<std::string>{"FilteredOut 0", "RunStarting 2", "CaseStarting a", "CaseFinished a Passed",
                                        "CaseStarting b", "CaseFinished b Failed"}));
}

TEST(RunDriver, ReportsArriveInCompletionOrder) {
    Recorder recorder;
    DriverSettings settings{.worker_count = 2};
    // The case that starts first cannot end before the driver has reported the second. This needs
    // two workers, since with one the short case would not start and the wait would not end. A
    // driver that held reports back to keep table order would hang here too.
    auto waits_for_short = [&] {
        recorder.wait_for("CaseFinished short Passed");
        return EntryResult{};
    };
    ASSERT_TRUE(drive(recorder, {plain_case("long", waits_for_short), plain_case("short", passes)}, settings));
    EXPECT_EQ(recorder.lines(),
              (std::vector<std::string>{"FilteredOut 0", "RunStarting 2", "CaseStarting long", "CaseStarting short",
                                        "CaseFinished short Passed", "CaseFinished long Passed"}));
}

TEST(RunDriver, LongRunningWarningOncePerCaseWithSeveralWorkers) {
    Recorder recorder;
    DriverSettings settings{.worker_count = 2, .long_running_after = 200ms};
    // Waiting for the warning itself, not for a length of time, makes sure it was delivered while
    // the case ran. The 500 ms after it then span two more periods of 200 ms in which a repeated
    // warning would show.
    auto waits_for_warning = [&] {
        recorder.wait_for("CaseRunningLong slow");
        std::this_thread::sleep_for(500ms);  // well past a second deadline, which must not exist
        return EntryResult{};
    };
    ASSERT_TRUE(drive(recorder, {plain_case("quick", passes), plain_case("slow", waits_for_warning)}, settings));
    std::vector<std::string> lines = recorder.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CaseRunningLong slow"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CaseRunningLong quick"), 0);
    EXPECT_EQ(lines.back(), "CaseFinished slow Passed");
}

TEST(RunDriver, IgnoredCasesAndBenchModeAreReportedWithoutRunning) {
    // Both bodies raise this one counter, so zero after the run shows that neither was called.
    std::atomic<int> runs{0};
    auto counts = [&] {
        ++runs;
        return EntryResult{};
    };
    CaseDescriptor ignored = plain_case("ignored", counts);
    ignored.ignore = true;

    Recorder recorder;
    // The second case carries no ignore flag; it is reported as Ignored only because run_tests is
    // off.
    ASSERT_TRUE(
        drive(recorder, {ignored, plain_case("plain", counts)}, DriverSettings{.worker_count = 1, .run_tests = false}));
    EXPECT_EQ(runs.load(), 0);
    ASSERT_EQ(recorder.reports.size(), 2u);
    for (const CaseReport& report : recorder.reports) {
        EXPECT_TRUE(std::holds_alternative<Ignored>(report.outcome));
        EXPECT_TRUE(report.output.empty());
        EXPECT_FALSE(report.exec_time);
    }
}

TEST(RunDriver, FailFastStopsAfterTheFirstFailure) {
    Recorder recorder;
    DriverSettings settings{.worker_count = 1, .fail_fast = true};
    ASSERT_TRUE(drive(
        recorder, {plain_case("a", passes), plain_case("b", [] { return EntryResult{"no"}; }), plain_case("c", passes)},
        settings));
    // Case c has neither a start line nor a report: the two reports are those of a and b.
    EXPECT_EQ(recorder.lines().back(), "CaseFinished b Failed");
    EXPECT_EQ(recorder.reports.size(), 2u);
}

TEST(RunDriver, FailFastWithSeveralWorkersAbandonsRunningCases) {
    Recorder recorder;
    // The abandoned case outlives this test, so what it reads must not live on the test's stack.
    auto release = std::make_shared<std::atomic<bool>>(false);
    DriverSettings settings{.worker_count = 2, .fail_fast = true};
    // The lambda captures the shared pointer by value, so the flag stays alive for as long as a
    // copy of the body does. While this case holds one worker and the failing case the other,
    // there is no free worker for the third.
    auto blocks = [release] {
        while (!*release) std::this_thread::sleep_for(1ms);
        return EntryResult{};
    };
    // That this call returns is part of the check. The flag is set only further down, so a driver
    // that waited for the blocked case would hang here.
    ASSERT_TRUE(drive(recorder,
                      {plain_case("blocked", blocks), plain_case("fails", [] { return EntryResult{"x"}; }),
                       plain_case("never", passes)},
                      settings));
    std::vector<std::string> lines = recorder.lines();
    EXPECT_EQ(lines.back(), "CaseFinished fails Failed");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "CaseStarting never"), 0);
    *release = true;  // the abandoned case may end now; its report is never taken
}

TEST(RunDriver, HandlerErrorEndsTheRun) {
    int calls = 0;
    IoStatus status = drive_run(plan_of({plain_case("a", passes)}), std::nullopt, DriverSettings{},
                                [&](const RunEvent& event) -> IoStatus {
                                    // Counts each event handed over. FilteredOut is answered with
                                    // success and RunStarting with the error, which makes two
                                    // calls; a third would mean that the driver went on after the
                                    // error.
                                    ++calls;
                                    if (std::holds_alternative<RunStarting>(event))
                                        return Err{platform::IoError::from_os(28)};
                                    return {};
                                });
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error().os_code, 28);
    EXPECT_EQ(calls, 2);
}

TEST(RunDriver, BenchmarksRunAfterPlainCasesAndAreMeasured) {
    Recorder recorder;
    CaseDescriptor ignored_bench = benchmark_case("bench_ignored", [](Bencher&) {});
    ignored_bench.ignore = true;
    // The byte count is set so that the throughput in the samples can be checked to be above zero.
    auto adds = [](Bencher& bencher) {
        bencher.set_bytes(1024);
        bencher.iter([] { return 40 + 2; });
    };
    DriverSettings settings{.worker_count = 2, .run_benchmarks = true};
    ASSERT_TRUE(
        drive(recorder,
              {benchmark_case("bench_adds", adds), ignored_bench,
               benchmark_case("bench_fails", [](Bencher&) { fail_case("broken"); }), plain_case("plain", passes)},
              settings));
    std::vector<std::string> lines = recorder.lines();
    // Skips the FilteredOut and RunStarting lines. The plain case is last in the table yet comes
    // first here, and each benchmark finishes before the next one starts, although there are two
    // workers.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.end()),
              (std::vector<std::string>{"CaseStarting plain", "CaseFinished plain Passed", "CaseStarting bench_adds",
                                        "CaseFinished bench_adds Measured", "CaseStarting bench_ignored",
                                        "CaseFinished bench_ignored Ignored", "CaseStarting bench_fails",
                                        "CaseFinished bench_fails Failed"}));
    // Reports are kept in completion order, not table order: plain is 0, bench_adds 1,
    // bench_ignored 2 and bench_fails 3.
    const BenchSamples& samples = std::get<Measured>(recorder.reports[1].outcome).samples;
    EXPECT_GT(samples.median, 0);
    EXPECT_LE(samples.min, samples.median);
    EXPECT_LE(samples.median, samples.max);
    EXPECT_GT(samples.mb_per_second, 0u);
    EXPECT_NE(recorder.reports[3].output.find("broken"), std::string::npos);
}

TEST(RunDriver, TimeLimitsTurnOnlyPassesIntoTimeLimitExceeded) {
    TimingOptions zero_limits;
    // A limit of zero is exceeded by whatever time a case takes, so the bodies need not sleep.
    zero_limits.unit = TimeLimits{Duration::zero(), Duration::zero()};
    zero_limits.enforce = true;
    for (bool enforce : {true, false}) {
        zero_limits.enforce = enforce;
        Recorder recorder;
        DriverSettings settings{.worker_count = 1, .case_settings = {.capture_output = true, .timing = zero_limits}};
        ASSERT_TRUE(
            drive(recorder, {plain_case("a", passes), plain_case("b", [] { return EntryResult{"x"}; })}, settings));
        // Only the passing case changes with enforcement. The failing one stays Failed in both
        // rounds, so a time limit does not hide a failure, and the time is reported even when the
        // limit is not enforced.
        EXPECT_EQ(outcome_word(recorder.reports[0].outcome), enforce ? "TimeLimitExceeded" : "Passed");
        EXPECT_EQ(outcome_word(recorder.reports[1].outcome), "Failed");
        EXPECT_TRUE(recorder.reports[0].exec_time);
    }
}

TEST(RunDriver, SeedShufflesThePlainListAfterRunStarting) {
    Recorder recorder;
    std::vector<CaseDescriptor> cases;
    for (const char* name : {"a", "b", "c", "d", "e"}) cases.push_back(plain_case(name, passes));
    // The order seed 7 gives these names; it must not be the table order, or
    // a run that skipped the shuffle would pass too.
    RunPlan expected = plan_of(cases);
    // The expected order comes from the same function and seed that the driver should use, so the
    // test checks that the shuffle is applied to the plain list, not which order a seed gives.
    shuffle_cases(7, expected.plain);
    std::vector<std::string> lines = {"FilteredOut 0", "RunStarting 5 seed 7"};
    std::vector<std::string> shuffled_names;
    for (const RunCase& shuffled : expected.plain) {
        shuffled_names.push_back(shuffled.descriptor->name);
        lines.push_back("CaseStarting " + shuffled.descriptor->name);
        lines.push_back("CaseFinished " + shuffled.descriptor->name + " Passed");
    }
    ASSERT_NE(shuffled_names, (std::vector<std::string>{"a", "b", "c", "d", "e"}));

    // One worker makes the start and finish lines of each case neighbours, as the expected list
    // has them.
    ASSERT_TRUE(drive(recorder, cases, DriverSettings{.worker_count = 1}, 7));
    EXPECT_EQ(recorder.lines(), lines);
}

}  // namespace
}  // namespace runner::engine
