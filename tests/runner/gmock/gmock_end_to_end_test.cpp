// A suite of GoogleMock mocks linked with runner::gmock, listed and run in
// every format, its whole output compared with expected files: each thing
// GoogleMock finds wrong fails its case with GoogleMock's text.

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace runner::test_support {
namespace {

const std::string expected_dir = EXPECTED_DIR;
const EnvironmentChanges unstable = {{"TEST_ALLOW_UNSTABLE", "1"}};

std::string masked(const std::string& out) { return mask_exec_times(mask_varying(out)); }

struct SuiteRun {
    const char* why;
    std::vector<std::string> arguments;
    int status;
    const char* expected;
};

const std::vector<std::string> json = {"--format", "json", "--test-threads", "1", "-Z", "unstable-options"};
const std::vector<std::string> junit = {"--format", "junit", "--test-threads", "1", "-Z", "unstable-options"};

TEST(MockSuite, EachMockFailureFailsItsCaseWithGoogleMocksTextInEveryFormat) {
    const std::vector<SuiteRun> runs = {
        {"listed", {"--list"}, 0, "mock_list.txt"},
        {"pretty run", {"--test-threads", "1"}, 101, "mock_run.txt"},
        {"every case's output beside its failures",
         {"--test-threads", "1", "--show-output"},
         101,
         "mock_run_show_output.txt"},
        {"terse run", {"--format", "terse", "--test-threads", "1"}, 101, "mock_terse.txt"},
        {"JSON run", json, 101, "mock_json.txt"},
        {"JUnit run", junit, 101, "mock_junit.txt"},
        {"a case that meets its expectations alone passes",
         {"--exact", "met_expectations_pass"},
         0,
         "mock_met_alone.txt"},
    };
    for (const SuiteRun& run : runs) {
        SCOPED_TRACE(run.why);
        ChildResult result = run_child(MOCK_SUITE, run.arguments, unstable);
        EXPECT_EQ(result.status, run.status);
        EXPECT_EQ(result.err, "");
        expect_equals_file(masked(result.out), expected_dir + "/" + run.expected);
    }
}

// The result lines of a pretty run, in name order.
std::string sorted_result_lines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with("test ") && (line.ends_with(" ok") || line.ends_with(" FAILED"))) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string joined;
    for (const std::string& line : lines) joined += line + "\n";
    return joined;
}

TEST(MockSuite, CasesRunningAtOnceEachGetTheirOwnFailures) {
    for (int round = 0; round < 5; ++round) {
        ChildResult result = run_child(MOCK_SUITE, {"--test-threads", "8"});
        EXPECT_EQ(result.status, 101);
        EXPECT_EQ(result.err, "");
        expect_equals_file(sorted_result_lines(result.out), expected_dir + "/mock_parallel_results.txt");
    }
}

// Without capture no buffer goes with a started thread, and its failure
// still reaches the case that started it; the failure texts go to standard
// error.
TEST(MockSuite, AFailureOnAStartedThreadFailsItsCaseWithoutCapture) {
    ChildResult result =
        run_child(MOCK_SUITE, {"--no-capture", "--exact", "failure_on_a_thread_the_case_started_fails_the_case"});
    EXPECT_EQ(result.status, 101);
    expect_equals_file(masked(result.out), expected_dir + "/mock_started_thread_no_capture_out.txt");
    expect_equals_file(mask_varying(result.err), expected_dir + "/mock_started_thread_no_capture_err.txt");
}

// The case's result was reported as passed before the mock on its thread was
// called: the summary stands as written, and a line on standard error, at
// the case's position, and the status say that the run failed. In the run's
// own process, where the thread can wait for the summary (a worker process
// ends before the owner writes it).
TEST(MockSuite, AFailureAfterItsCaseWasReportedFailsTheRun) {
    ChildResult result = run_child(LATE_MOCK_SUITE, {}, {{"TEST_IN_PROCESS", "1"}});
    EXPECT_EQ(result.status, 101);
    expect_equals_file(masked(result.out), expected_dir + "/mock_late_out.txt");
    expect_equals_file(mask_varying(result.err), expected_dir + "/mock_late_err.txt");
}

}  // namespace
}  // namespace runner::test_support
