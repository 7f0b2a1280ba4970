/*
 * Checks how time limits are parsed, where they are read from and when a measured time reaches
 * them. The first tests hand parse_time_limits a variable name and its text, and look at the
 * resulting pair or at the exact error. The fixture tests go through the process environment to
 * read_timing_options, so they must start with the time variables unset. The last test needs no
 * environment: it puts limits straight into a TimingOptions and asks about times just below and
 * exactly at them.
 */
#include "runner/engine/timing.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/runner/support/scoped_environment.hpp"

namespace runner::engine {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

TEST(ParseTimeLimits, AcceptsTwoUnsignedMillisecondNumbers) {
    struct Case {
        const char* value;
        Duration warn;
        Duration critical;
    };
    // A leading plus and leading zeros are allowed. Numbers may use the full unsigned 64-bit
    // range, but a duration holds less: 9223372036854 ms is 9223372036854000000 ns and still fits
    // below 9223372036854775807, while one millisecond more does not and becomes Duration::max()
    // instead of wrapping round.
    const Case cases[] = {
        {"500,2000", milliseconds(500), milliseconds(2000)},
        {"100,100", milliseconds(100), milliseconds(100)},  // warn may equal critical
        {"+100,+200", milliseconds(100), milliseconds(200)},
        {"0,0", milliseconds(0), milliseconds(0)},
        {"0001500,02500", milliseconds(1500), milliseconds(2500)},
        // Beyond what a duration can hold: as good as no limit.
        {"1,18446744073709551615", milliseconds(1), Duration::max()},
        {"9223372036854,9223372036855", milliseconds(9223372036854), Duration::max()},
    };
    for (const Case& c : cases) {
        auto limits = parse_time_limits("TEST_TIME_UNIT", c.value);
        // Has to stop the test on an error, since value() below needs a parsed result. The error
        // text is fetched only when the check fails.
        ASSERT_TRUE(limits) << c.value << ": " << limits.error();
        EXPECT_EQ(limits.value().warn, c.warn) << c.value;
        EXPECT_EQ(limits.value().critical, c.critical) << c.value;
    }
}

TEST(ParseTimeLimits, RefusesOtherFormsWithTheirMessages) {
    // The refused text is appended as it stands, so for an empty value the message ends right
    // after "but got ".
    const std::string not_two =
        "Duration variable TEST_TIME_DOCTEST expected to have 2 numbers separated by comma, but got ";
    const std::string not_number = "Duration value in variable TEST_TIME_DOCTEST is expected to be a number, but got ";
    const std::string order = "Test execution warn time should be less or equal to the critical time";
    struct Case {
        const char* value;
        std::string message;
    };
    // The rows also fix the order of the checks: first the comma, then the warn number, then the
    // critical number, and last their order. So "abc,xyz" complains about abc alone, and
    // "18446744073709551615,1" parses on both sides before it is refused because the first is
    // larger. Spaces are not trimmed, and a sign without digits is no number.
    const Case cases[] = {
        {"100", not_two + "100"},
        {"", not_two},
        {"100;200", not_two + "100;200"},
        {"100,200,300", not_number + "200,300"},  // only the first comma splits
        {" 100,200", not_number + " 100"},
        {"100, 200", not_number + " 200"},
        {"100 ,200", not_number + "100 "},
        {"-1,200", not_number + "-1"},
        {"+,200", not_number + "+"},
        {"++1,200", not_number + "++1"},
        {",200", not_number},
        {"100,", not_number},
        {"1e3,2000", not_number + "1e3"},
        {"0x10,2000", not_number + "0x10"},
        {"1,18446744073709551616", not_number + "18446744073709551616"},  // one past the 64-bit range
        {"\xef\xbc\x91,2", not_number + "\xef\xbc\x91"},                  // a full-width digit is not a digit
        {"abc,200", not_number + "abc"},                                  // the warn part is read first
        {"abc,xyz", not_number + "abc"},
        {"200,100", order},
        {"18446744073709551615,1", order},
    };
    for (const Case& c : cases) {
        auto limits = parse_time_limits("TEST_TIME_DOCTEST", c.value);
        // Must stop here when parsing succeeds, because there is then no error to read below.
        ASSERT_FALSE(limits) << c.value;
        EXPECT_EQ(limits.error(), c.message) << c.value;
    }
}

// Starts each test with the time variables unset and restores them afterwards.
class TimeVariables : public ::testing::Test {
protected:
    // Values set in the shell that starts the tests would otherwise replace the defaults some of
    // these tests expect.
    void SetUp() override {
        for (const char* name : {"TEST_TIME_UNIT", "TEST_TIME_INTEGRATION", "TEST_TIME_DOCTEST"})
            environment.unset(name);
    }

    // GoogleTest builds a new fixture object for each test, so the variables are restored when
    // this member is destroyed, also after a failed assertion.
    test_support::ScopedEnvironment environment;
};

TEST_F(TimeVariables, UnsetVariablesKeepTheDefaults) {
    // The flag is only passed through; the default limits must be the same with and without it.
    for (bool enforce : {false, true}) {
        TimingOptions timing = read_timing_options(enforce);
        EXPECT_EQ(timing.enforce, enforce);
        EXPECT_EQ(timing.unit.warn, milliseconds(50));
        EXPECT_EQ(timing.unit.critical, milliseconds(100));
        EXPECT_EQ(timing.integration.warn, milliseconds(500));
        EXPECT_EQ(timing.integration.critical, milliseconds(1000));
        EXPECT_EQ(timing.doctest.warn, milliseconds(500));
        EXPECT_EQ(timing.doctest.critical, milliseconds(1000));
    }
}

// Each kind gets a different pair, so a variable stored under the wrong kind would show. The
// integration warn time equals its default of 500, which leaves the critical time of 2000 to prove
// that the value was read.
TEST_F(TimeVariables, EachVariableSetsItsOwnKind) {
    environment.set("TEST_TIME_UNIT", "10,20");
    environment.set("TEST_TIME_INTEGRATION", "500,2000");
    environment.set("TEST_TIME_DOCTEST", "+7,+8");
    TimingOptions timing = read_timing_options(false);
    EXPECT_EQ(timing.unit.warn, milliseconds(10));
    EXPECT_EQ(timing.unit.critical, milliseconds(20));
    EXPECT_EQ(timing.integration.warn, milliseconds(500));
    EXPECT_EQ(timing.integration.critical, milliseconds(2000));
    EXPECT_EQ(timing.doctest.warn, milliseconds(7));
    EXPECT_EQ(timing.doctest.critical, milliseconds(8));
}

TEST_F(TimeVariables, AValueThatIsNotValidTextCountsAsUnset) {
    // The bytes FF and FE occur nowhere in valid UTF-8. Such a value falls back to the defaults,
    // whereas readable text of a wrong form ends the process, as the next test shows.
    environment.set("TEST_TIME_INTEGRATION", "\xff\xfe");
    TimingOptions timing = read_timing_options(true);
    EXPECT_EQ(timing.integration.warn, milliseconds(500));
    EXPECT_EQ(timing.integration.critical, milliseconds(1000));
}

using TimeVariablesDeathTest = TimeVariables;

TEST_F(TimeVariablesDeathTest, AMalformedVariableEndsTheProcessWithStatus101) {
    // In this style the child process starts the test program anew and runs this test from its
    // beginning up to the statement that should exit. The variables set before that statement are
    // therefore set again in the child.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    environment.set("TEST_TIME_INTEGRATION", "100");
    EXPECT_EXIT(read_timing_options(false), ::testing::ExitedWithCode(101),
                "panicked at .*\nDuration variable TEST_TIME_INTEGRATION expected to have 2 numbers separated by "
                "comma, but got 100\n");
    // The variables are read in order: the unit one fails first.
    environment.set("TEST_TIME_UNIT", "200,100");
    // The integration variable is still malformed at this point, so getting the message about the
    // order proves that the unit variable was read before it.
    EXPECT_EXIT(read_timing_options(true), ::testing::ExitedWithCode(101),
                "Test execution warn time should be less or equal to the critical time");
}

TEST(TimeLimitChecks, WarnAndCriticalAreReachedAtTheirDurations) {
    TimingOptions timing;
    // Only the unit limits are replaced; the integration and documentation rows rely on the
    // defaults of 500 and 1000 ms.
    timing.unit = {milliseconds(10), milliseconds(20)};
    struct Case {
        CaseKind kind;
        Duration time;
        bool warn;
        bool critical;
    };
    // Both limits are inclusive: 499 ms reaches nothing, 500 ms warns, 999 ms still only warns and
    // 1000 ms is critical. A critical time is a warn time as well, because warn never exceeds
    // critical in these limits.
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
