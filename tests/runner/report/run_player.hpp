/*
 * Builds small case descriptors and plays a whole run through an engine::Reporter that writes to a
 * FakeOutput. A test calls start, then run or the separate starting, running_long and finished
 * calls, and ends with finish, which returns the reporter's verdict. These calls share the public
 * run state: start sets its total, finished adds outcomes to it, and finish sets the elapsed time
 * before the reporter reads it.
 */
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "runner/engine/bencher.hpp"
#include "runner/engine/reporter.hpp"
#include "runner/engine/run_state.hpp"
#include "tests/runner/report/fake_output.hpp"

namespace runner::report::testing {

using engine::CaseDescriptor;
using engine::CaseOutcome;
using engine::Duration;

inline CaseDescriptor plain_case(std::string name) {
    CaseDescriptor descriptor;
    descriptor.name = std::move(name);
    descriptor.kind = engine::CaseKind::Integration;
    descriptor.entry = engine::CaseEntry::plain_case([] { return engine::EntryResult{}; });
    return descriptor;
}

// Sets only the descriptor's side of ignoring: a test must still pass Ignored{} to run or finished
// itself.
inline CaseDescriptor ignored_case(std::string name, std::optional<std::string> message) {
    CaseDescriptor descriptor = plain_case(std::move(name));
    descriptor.ignore = true;
    descriptor.ignore_message = std::move(message);
    return descriptor;
}

inline CaseDescriptor bench_case(std::string name) {
    CaseDescriptor descriptor = plain_case(std::move(name));
    descriptor.entry = engine::CaseEntry::benchmark_case([](engine::Bencher&) {});
    return descriptor;
}

// Takes the minimum and maximum, not a spread: a median of 1000.5 with 1000 and 1001 is reported
// as +/- 1.00. A throughput of 0 leaves out the MB/s part.
inline engine::Measured measured(double median, double min, double max, std::uint64_t mb_per_second = 0) {
    return engine::Measured{engine::BenchSamples{median, min, max, 0, mb_per_second}};
}

// Plays a run through a reporter as the run driver does: every result is
// reported with the state as it stood before it and counted afterwards, and
// every operation must succeed and leave nothing unflushed.
class RunPlayer {
public:
    RunPlayer(engine::Reporter& reporter, FakeOutput& output) : reporter_(reporter), output_(output) {}

    engine::RunState state;

    void start(std::uint64_t count, std::optional<std::uint64_t> seed = std::nullopt) {
        state.total = count;
        check(reporter_.run_start(count, seed));
    }
    void starting(const CaseDescriptor& descriptor) { check(reporter_.case_start(descriptor)); }
    void running_long(const CaseDescriptor& descriptor) { check(reporter_.case_timeout(descriptor)); }
    void finished(const CaseDescriptor& descriptor, const CaseOutcome& outcome, std::string output = {},
                  std::optional<Duration> exec_time = std::nullopt) {
        // The run state borrows the descriptor until the run ends, as it would from a case table.
        const CaseDescriptor& row = rows_.emplace_back(descriptor);
        engine::CaseReport report{0, &row, outcome, exec_time, std::move(output)};
        check(reporter_.case_result(report, state));
        engine::record_outcome(state, report);
    }
    // case_start and case_result back to back, as with one worker.
    void run(const CaseDescriptor& descriptor, const CaseOutcome& outcome, std::string output = {},
             std::optional<Duration> exec_time = std::nullopt) {
        starting(descriptor);
        finished(descriptor, outcome, std::move(output), exec_time);
    }
    bool finish(Duration elapsed = std::chrono::milliseconds(1250)) {
        state.elapsed = elapsed;
        auto passed = reporter_.run_finish(state);
        EXPECT_TRUE(passed.has_value()) << platform::debug_form(passed.error());
        EXPECT_EQ(output_.pending(), "");
        // An I/O error gives false just as a failed run does; the expectation above tells the two
        // apart.
        return passed.has_value() && passed.value();
    }

private:
    void check(const platform::IoStatus& status) {
        EXPECT_TRUE(status.has_value()) << platform::debug_form(status.error());
        EXPECT_EQ(output_.pending(), "");
    }

    engine::Reporter& reporter_;
    // A deque, because appending leaves references to earlier elements valid; a vector would move
    // them as it grows and break the pointers held by reports.
    std::deque<CaseDescriptor> rows_;
    FakeOutput& output_;
};

}  // namespace runner::report::testing
