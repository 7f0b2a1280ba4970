// Cases that skip themselves at run time, end to end: a suite of them run in
// every format and listed, its whole output compared with expected files.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = EXPECTED_DIR;
const EnvironmentChanges unstable = {{"TEST_ALLOW_UNSTABLE", "1"}};

// The run time of the JSON summary, besides what mask_varying masks.
std::string masked(const std::string& out) {
    static const std::regex exec_time(R"re("exec_time": [0-9.e+-]+)re");
    return std::regex_replace(mask_varying(out), exec_time, R"("exec_time": T)");
}

TEST(SkippedCases, ReportedAsIgnoredWithTheirReasonInEveryFormat) {
    struct Row {
        const char* why;
        std::vector<std::string> arguments;
        int status;
        const char* expected;
    };
    const Row rows[] = {
        {"listed as cases that are not ignored", {"--list"}, 0, "skip_suite_list.txt"},
        {"pretty run: reasons, and a check failed before its skip fails", {"--test-threads", "1"}, 101,
         "skip_suite_run.txt"},
        {"terse run", {"--format", "terse", "--test-threads", "1"}, 101, "skip_suite_terse.txt"},
        {"terse run of the one skipped case names its reason",
         {"--format", "terse", "--exact", "skips_without_a_network"},
         0,
         "skip_suite_terse_one.txt"},
        {"JSON run",
         {"--format", "json", "--test-threads", "1", "-Z", "unstable-options"},
         101,
         "skip_suite_json.txt"},
        {"JUnit run",
         {"--format", "junit", "--test-threads", "1", "-Z", "unstable-options"},
         101,
         "skip_suite_junit.txt"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        ChildResult result = run_child(SKIP_SUITE, row.arguments, unstable);
        EXPECT_EQ(result.status, row.status);
        EXPECT_EQ(result.err, "");
        expect_equals_file(masked(result.out), expected_dir + "/" + row.expected);
    }
}

}  // namespace
}  // namespace runner::test_support
