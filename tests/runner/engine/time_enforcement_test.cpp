// The time limit as the case runner applies it. Limits of zero and of the
// largest duration make the outcome independent of how fast the machine is.

#include <gtest/gtest.h>

#include <deque>
#include <thread>

#include "runner/engine/case_runner.hpp"
#include "runner/engine/failure.hpp"

namespace runner::engine {
namespace {

using std::chrono::milliseconds;

// Wraps a body as a unit case, the kind whose limits unit_limits sets.
RunCase unit_case(CaseFunction body) {
    // Cases borrow their descriptors, as from a case table.
    static std::deque<CaseDescriptor> rows;
    // Earlier elements of a deque keep their address when one is added at the end, so each RunCase
    // can go on pointing at its own descriptor.
    CaseDescriptor& descriptor = rows.emplace_back();
    descriptor.name = "timed";
    descriptor.kind = CaseKind::Unit;
    descriptor.entry = CaseEntry::plain_case(std::move(body));
    return RunCase{1, &descriptor};
}

CaseFunction passing() {
    return [] { return EntryResult{}; };
}

CaseFunction failing() {
    // The return type is written out because the body has no return statement to deduce it from.
    return []() -> EntryResult { fail_case("this case fails"); };
}

// The warn limit is zero throughout; only the critical limit and the enforcement differ. A
// critical limit of zero is reached by any run, and Duration::max() by none that ends.
TimingOptions unit_limits(bool enforce, Duration critical) {
    TimingOptions timing;
    timing.enforce = enforce;
    timing.unit = {Duration::zero(), critical};
    return timing;
}

const char* outcome_name(const CaseOutcome& outcome) {
    // Indexed by the position of the alternative in CaseOutcome, so the names must keep the order
    // of that variant.
    static const char* names[] = {"Passed", "Failed", "FailedWithMessage", "Ignored", "Measured", "TimeLimitExceeded"};
    return names[outcome.index()];
}

TEST(TimeLimitEnforcement, OnlyAPassingCaseUnderEnsureTimeBecomesTimeLimitExceeded) {
    struct Case {
        const char* why;
        CaseFunction body;
        std::optional<TimingOptions> timing;
        const char* expected;
    };
    // The first row is the only one that passes, is enforced and reaches its limit. Each of the
    // others changes one of those conditions or turns timing off, and the outcome then stays what
    // the body gave.
    const Case cases[] = {
        {"at the critical time with enforcement", passing(), unit_limits(true, Duration::zero()), "TimeLimitExceeded"},
        {"under the critical time", passing(), unit_limits(true, Duration::max()), "Passed"},
        {"reported only, never failed for its time", passing(), unit_limits(false, Duration::zero()), "Passed"},
        {"a failure stays a failure", failing(), unit_limits(true, Duration::zero()), "Failed"},
        {"timing off", passing(), std::nullopt, "Passed"},
    };
    for (const Case& c : cases) {
        CaseReport report = run_case(unit_case(c.body), CaseRunSettings{true, c.timing});
        EXPECT_STREQ(outcome_name(report.outcome), c.expected) << c.why;
        // A time is reported exactly when timing options were given, also for a case that failed.
        EXPECT_EQ(report.exec_time.has_value(), c.timing.has_value()) << c.why;
    }
}

// The sleep lasts at least 5 ms, so a shorter measured time would mean that part of the call was
// left out. There is no upper bound, since a busy machine may wake the thread much later.
TEST(TimeLimitEnforcement, TheMeasuredTimeCoversTheWholeEntryCall) {
    auto sleeping = [] {
        std::this_thread::sleep_for(milliseconds(5));
        return EntryResult{};
    };
    CaseReport report = run_case(unit_case(sleeping), CaseRunSettings{true, unit_limits(false, Duration::max())});
    ASSERT_TRUE(report.exec_time);
    EXPECT_GE(*report.exec_time, milliseconds(5));
}

}  // namespace
}  // namespace runner::engine
