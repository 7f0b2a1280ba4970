/*
 * Checks how durations are turned into text and when they count as slow. Both tests walk a table
 * of durations: the first formats each one as a case time and as a run time, the second compares
 * each one with the warn and critical limits of a case kind. Every duration is a constant, so
 * nothing here depends on a clock or on the speed of the machine.
 */
#include "runner/engine/time_classification.hpp"
#include "runner/engine/time_display.hpp"

#include <gtest/gtest.h>

namespace runner::engine {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(TimeDisplay, CaseTimesHaveThreeDecimalsAndRunTimesTwo) {
    struct Case {
        Duration time;
        const char* case_text;
        const char* run_text;
    };
    // Each text is rounded from the full duration, not cut off: 9.876 s gives 9.88s, and 3600.007
    // s gives 3600.01s. The two forms round separately, and 1,234,567 ns is 0.001s in one and
    // 0.00s in the other. Minutes and hours are not split off.
    const Case cases[] = {
        {nanoseconds(0), "0.000s", "0.00s"},
        {milliseconds(54), "0.054s", "0.05s"},
        {milliseconds(1500), "1.500s", "1.50s"},
        {milliseconds(512), "0.512s", "0.51s"},
        {nanoseconds(999'999'999), "1.000s", "1.00s"},  // rounds up into the next second
        {nanoseconds(1'234'567), "0.001s", "0.00s"},
        {milliseconds(9'876), "9.876s", "9.88s"},
        {seconds(3600) + milliseconds(7), "3600.007s", "3600.01s"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(case_time_text(c.time), c.case_text) << c.time.count();
        EXPECT_EQ(run_time_text(c.time), c.run_text) << c.time.count();
    }
}

TEST(TimeLimitChecks, WarnAndCriticalAreReachedAtTheirDurations) {
    TimingOptions timing;
    // Only the unit limits are replaced; the integration and documentation rows rely on the
    // defaults of TimingOptions.
    timing.unit = {milliseconds(10), milliseconds(20)};
    struct Case {
        CaseKind kind;
        Duration time;
        bool warn;
        bool critical;
    };
    // A limit is reached at its exact duration, so the rows sit on both sides of it: 499 ms gives
    // no warning and 500 ms does. A critical time is also a warn time in every row.
    const Case cases[] = {
        {CaseKind::Integration, milliseconds(499), false, false},
        {CaseKind::Integration, milliseconds(500), true, false},
        {CaseKind::Integration, milliseconds(999), true, false},
        {CaseKind::Integration, milliseconds(1000), true, true},
        {CaseKind::Documentation, milliseconds(500), true, false},
        {CaseKind::Documentation, milliseconds(1000), true, true},
        {CaseKind::Unit, milliseconds(10) - nanoseconds(1), false, false},  // the overridden unit limits apply
        {CaseKind::Unit, milliseconds(10), true, false},
        {CaseKind::Unit, milliseconds(20), true, true},
        {CaseKind::Unknown, seconds(59), false, false},  // fixed limits, never overridden
        {CaseKind::Unknown, seconds(60), true, false},
        {CaseKind::Unknown, seconds(120), true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_warn_time(timing, c.kind, c.time), c.warn) << static_cast<int>(c.kind) << " " << c.time.count();
        EXPECT_EQ(is_critical_time(timing, c.kind, c.time), c.critical)
            << static_cast<int>(c.kind) << " " << c.time.count();
    }
}

}  // namespace
}  // namespace runner::engine
