// Execution times through the whole runner: the demo suite run as a child
// process with --report-time and --ensure-time. Limits of 0 and of a
// thousand seconds make the outcomes independent of the machine's speed.

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

const EnvironmentChanges unlocked = {{"TEST_ALLOW_UNSTABLE", "1"}};

// Starts from a copy of the unlocked set, so the variable that admits unstable options stays in
// place. The value is the warn limit and the critical limit in milliseconds, separated by a comma.
EnvironmentChanges unit_limits(const std::string& value) {
    EnvironmentChanges changes = unlocked;
    changes["TEST_TIME_UNIT"] = value;
    return changes;
}

// Filters name whole cases.
ChildResult demo(std::vector<std::string> arguments, const EnvironmentChanges& changes) {
    // Put in front of the caller's arguments, so {"passes"} becomes --test-threads 1 --exact
    // passes. One thread also gives the log a fixed order of lines.
    arguments.insert(arguments.begin(), {"--test-threads", "1", "--exact"});
    return run_child(DEMO_SUITE, arguments, changes);
}

TEST(TimingEndToEnd, EnsureTimeFailsAPassingCaseAtItsCriticalTime) {
    // A limit counts as reached when the time equals it, so with "0,0" even the fastest case is at
    // its critical time.
    ChildResult enforced =
        demo({"-Z", "unstable-options", "--ensure-time", "passes", "fails_with_assertion"}, unit_limits("0,0"));
    EXPECT_EQ(enforced.status, 101);
    std::string output = mask_varying(enforced.out);
    EXPECT_NE(output.find("test passes ... FAILED (time limit exceeded) <T.TTTs>\n"), std::string::npos) << output;
    // A failing case stays a plain failure.
    EXPECT_NE(output.find("test fails_with_assertion ... FAILED <T.TTTs>\n"), std::string::npos) << output;
    EXPECT_NE(output.find("\nfailures (time limit exceeded):\n    passes\n"), std::string::npos) << output;
    // The case over its limit is counted among the failures next to the failed assertion, which
    // leaves none passed.
    EXPECT_NE(output.find("test result: FAILED. 0 passed; 2 failed;"), std::string::npos) << output;

    // The limits are still zero, yet --report-time alone prints the time and fails nothing;
    // turning a slow pass into a failure takes --ensure-time.
    ChildResult reported = demo({"-Z", "unstable-options", "--report-time", "passes"}, unit_limits("0,0"));
    EXPECT_EQ(reported.status, 0);
    EXPECT_NE(mask_varying(reported.out).find("test passes ... ok <T.TTTs>\n"), std::string::npos) << reported.out;

    // Enforcement is on again, this time with a limit far out of reach, to show that the option
    // does not fail a case by itself.
    ChildResult generous = demo({"-Z", "unstable-options", "--ensure-time", "passes"}, unit_limits("1000000,1000000"));
    EXPECT_EQ(generous.status, 0);
    EXPECT_NE(mask_varying(generous.out).find("test passes ... ok <T.TTTs>\n"), std::string::npos) << generous.out;
}

TEST(TimingEndToEnd, TheRunLogCarriesTheTimes) {
    // The process id keeps test processes running at the same time from sharing one log file.
    const std::string log = ::testing::TempDir() + "timing_end_to_end_" + std::to_string(::getpid()) + ".log";
    ChildResult result = demo({"-Z", "unstable-options", "--report-time", "--logfile", log, "passes", "ignored_plain"},
                              unit_limits("0,0"));
    EXPECT_EQ(result.status, 0);
    std::ifstream file(log);
    std::stringstream content;
    content << file.rdbuf();
    // Closed first: Windows does not remove a file that is still open.
    file.close();
    std::remove(log.c_str());
    // Ignored cases are not run and have no time.
    EXPECT_EQ(mask_times(content.str()), "ignored ignored_plain\nok passes <T.TTTs>\n");
}

TEST(TimingEndToEnd, AMalformedVariableEndsTheRunBeforeAnyCase) {
    struct Case {
        const char* variable;
        const char* value;
        const char* message;
    };
    // The value "100" has no comma to split at. "100,200,300" is split at its first comma, which
    // leaves "200,300" as the second number. "200,100" holds two good numbers, but the warn time
    // is above the critical time.
    const Case cases[] = {
        {"TEST_TIME_UNIT", "100",
         "Duration variable TEST_TIME_UNIT expected to have 2 numbers separated by comma, "
         "but got 100"},
        {"TEST_TIME_INTEGRATION", "100,200,300",
         "Duration value in variable TEST_TIME_INTEGRATION is expected to be a number, but got 200,300"},
        {"TEST_TIME_DOCTEST", "200,100", "Test execution warn time should be less or equal to the critical time"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each row, so that one malformed variable does not carry over into the
        // next run.
        EnvironmentChanges changes = unlocked;
        changes[c.variable] = c.value;
        ChildResult failed = demo({"-Z", "unstable-options", "--report-time", "passes"}, changes);
        EXPECT_EQ(failed.status, 101) << c.variable;
        // Empty standard output shows that the run ended before it printed even a header or a
        // case.
        EXPECT_EQ(failed.out, "") << c.variable;
        // The thread number and the source position are left open here; the message itself is
        // looked for separately below.
        EXPECT_TRUE(std::regex_search(failed.err, std::regex("\nthread 'main' \\(\\d+\\) panicked at [^\n]+:\n")))
            << failed.err;
        EXPECT_NE(failed.err.find(std::string(c.message) + "\n"), std::string::npos) << failed.err;

        // Without --report-time and --ensure-time the variables are never read.
        ChildResult untimed = demo({"passes"}, changes);
        EXPECT_EQ(untimed.status, 0) << c.variable;
        EXPECT_NE(untimed.out.find("test passes ... ok\n"), std::string::npos) << untimed.out;
    }
}

}  // namespace
}  // namespace runner::test_support
