/*
 * Checks one table of durations against both text forms, so that three-decimal and two-decimal
 * rounding are seen side by side for the same value.
 */
#include "runner/report/time_text.hpp"

#include <gtest/gtest.h>

namespace runner::report {
namespace {

using engine::Duration;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(TimeDisplay, CaseTimesHaveThreeDecimalsAndRunTimesTwo) {
    struct Case {
        Duration time;
        const char* case_text;
        const char* run_text;
    };
    // Each text is rounded from the full duration: 9876 ms gives 9.876s and 9.88s. Seconds do not
    // carry into minutes, so an hour and 7 ms stays 3600.007s.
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

}  // namespace
}  // namespace runner::report
