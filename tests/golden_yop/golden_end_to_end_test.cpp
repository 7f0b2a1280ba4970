// Runs the built golden suites as child processes, as a developer or a build
// pipeline does, and compares exit status and report; only times, thread ids
// and the project folder's location are masked.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>

#include "tests/golden_yop/golden_test_support.hpp"
#include "tests/runner/support/expected_file.hpp"
#include "tests/runner/support/output_masks.hpp"
#include "tests/runner/support/suite_process.hpp"

namespace {

using golden_test::ScratchTempDir;
using runner::test_support::ChildResult;
using runner::test_support::EnvironmentChanges;
using runner::test_support::run_child;

const std::string expected_dir = std::string(PROJECT_FOLDER) + "/tests/golden_yop/expected";

// The clone's location shows in golden-file paths.
std::string masked(const std::string& text) {
    std::string result = runner::test_support::mask_varying(text);
    const std::string folder = PROJECT_FOLDER;
    for (std::size_t at = result.find(folder); at != std::string::npos; at = result.find(folder, at))
        result.replace(at, folder.size(), "<PROJECT>");
    return result;
}

std::vector<std::string> case_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        if (line.starts_with("test golden_")) lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

// Each run gets a private temporary directory, which must be empty again when the suite ends.
ChildResult run_suite_in(const ScratchTempDir& temp, const std::string& suite,
                         const std::vector<std::string>& arguments, EnvironmentChanges changes = {}) {
    changes["TMPDIR"] = temp.path().string();
    return run_child(suite, arguments, changes);
}

TEST(GoldenYop, ADefaultRunPassesAllNineCasesAgainstTheStandIn) {
    ScratchTempDir temp;
    ChildResult result = run_suite_in(temp, GOLDEN_YOP, {});
    EXPECT_EQ(result.status, 0) << result.out;
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(case_lines(result.out),
              (std::vector<std::string>{"test golden_cleanup_session_empty ... ok", "test golden_deliver ... ok",
                                        "test golden_deliver_no_target ... ok", "test golden_list_empty ... ok",
                                        "test golden_session_resume_empty ... ok", "test golden_setup ... ok",
                                        "test golden_stop_all ... ok", "test golden_stop_nonexistent ... ok",
                                        "test golden_unknown_cmd ... ok"}));
    EXPECT_TRUE(std::regex_search(result.out, std::regex(R"(\ntest result: ok\. 9 passed; 0 failed; 0 ignored; 0 )"
                                                         R"(measured; 0 filtered out; finished in \d+\.\d\ds\n)")))
        << result.out;
    EXPECT_TRUE(temp.entries().empty()) << "a home was left behind";
}

// Cases run on threads of TEST_MIN_STACK bytes: nothing of the suite or the
// runner may need more than a small stack, and a size below what the system
// accepts for a thread is raised to that minimum instead of failing the run.
class SmallStack : public ::testing::TestWithParam<const char*> {};

TEST_P(SmallStack, AllNineCasesPass) {
    ScratchTempDir temp;
    ChildResult result = run_suite_in(temp, GOLDEN_YOP, {}, {{"TEST_MIN_STACK", GetParam()}});
    EXPECT_EQ(result.status, 0) << result.out << result.err;
    EXPECT_NE(result.out.find("\ntest result: ok. 9 passed; 0 failed;"), std::string::npos) << result.out;
    EXPECT_TRUE(temp.entries().empty()) << "a home was left behind";
}

INSTANTIATE_TEST_SUITE_P(GoldenYop, SmallStack, ::testing::Values("16384", "65536", "1"));

// The fixture suite's report with its backtraces taken out, as it reads
// without TEST_BACKTRACE: the first failure's note about the variable stands
// where the first backtrace was. `symbolized` counts the backtraces whose
// frames carry files and lines from the debug information.
std::string without_backtraces(const std::string& report, int& backtraces, int& symbolized) {
    static const std::regex frame_line(R"( *\d+: .*|             at .*|note: Some details are omitted.*)");
    std::istringstream lines(report);
    std::string result;
    backtraces = 0;
    symbolized = 0;
    bool in_backtrace = false;
    bool has_position = false;
    for (std::string line; std::getline(lines, line);) {
        if (in_backtrace && std::regex_match(line, frame_line)) {
            has_position = has_position || line.starts_with("             at ");
            continue;
        }
        if (in_backtrace && has_position) ++symbolized;
        in_backtrace = line == "stack backtrace:";
        if (in_backtrace) {
            has_position = false;
            if (++backtraces == 1)
                result += "note: run with `TEST_BACKTRACE=1` environment variable to display a backtrace\n";
            continue;
        }
        result += line + "\n";
    }
    if (in_backtrace && has_position) ++symbolized;
    return result;
}

// Symbolizing a backtrace needs far more stack than a case may have: on the
// smallest stacks every failure still gets its backtrace, and the report is
// otherwise the one without backtraces.
TEST(GoldenYopFixture, BacktracesOnSmallStacks) {
    for (const char* stack : {"16384", "32768"}) {
        for (const char* style : {"1", "full"}) {
            SCOPED_TRACE(std::string("TEST_MIN_STACK=") + stack + " TEST_BACKTRACE=" + style);
            ScratchTempDir temp;
            ChildResult result = run_suite_in(temp, GOLDEN_YOP_FIXTURE, {"--test-threads", "1"},
                                              {{"STAND_IN_YOP", STAND_IN_YOP},
                                               {"BROKEN_YOP_FAULT", "lower_case"},
                                               {"TEST_BACKTRACE", style},
                                               {"TEST_MIN_STACK", stack}});
            EXPECT_EQ(result.status, 101) << result.out << result.err;
            EXPECT_EQ(result.err, "");
            int backtraces = 0;
            int symbolized = 0;
            std::string report = without_backtraces(result.out, backtraces, symbolized);
            EXPECT_EQ(backtraces, 9);
            EXPECT_EQ(symbolized, 9) << result.out;
            runner::test_support::expect_equals_file(masked(report), expected_dir + "/golden_yop_fixture_failures.txt");
            EXPECT_TRUE(temp.entries().empty()) << "a failing case left its home behind";
        }
    }
}

TEST(GoldenYop, PrettyReportWithOneWorker) {
    ScratchTempDir temp;
    ChildResult result = run_suite_in(temp, GOLDEN_YOP, {"--test-threads", "1"});
    EXPECT_EQ(result.status, 0);
    runner::test_support::expect_equals_file(masked(result.out), expected_dir + "/golden_yop_passes.txt");
}

TEST(GoldenYop, ListsTheNineCases) {
    ScratchTempDir temp;
    ChildResult result = run_suite_in(temp, GOLDEN_YOP, {"--list"});
    EXPECT_EQ(result.status, 0);
    runner::test_support::expect_equals_file(result.out, expected_dir + "/golden_yop_list.txt");
}

// The discovery records carry each case's position in the suite's source.
TEST(GoldenYop, DiscoveryRecordsCarryTheSourcePositions) {
    ScratchTempDir temp;
    ChildResult result = run_suite_in(temp, GOLDEN_YOP, {"--list", "--format", "json", "-Z", "unstable-options"},
                                      {{"TEST_ALLOW_UNSTABLE", "1"}});
    EXPECT_EQ(result.status, 0) << result.err;
    runner::test_support::expect_equals_file(result.out, expected_dir + "/golden_yop_discovery.jsonl");
}

// A tool at YOP_BINARY that is killed before it answers: every direct run
// fails its exit-code check; the pipelines still meet the stand-in.
TEST(GoldenYop, AKilledToolFailsEveryDirectRunAtItsExitCodeCheck) {
    ScratchTempDir temp;
    ChildResult result =
        run_suite_in(temp, GOLDEN_YOP, {"--test-threads", "1"},
                     {{"YOP_BINARY", BROKEN_YOP}, {"STAND_IN_YOP", STAND_IN_YOP}, {"BROKEN_YOP_FAULT", "killed"}});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.err, "");
    runner::test_support::expect_equals_file(masked(result.out), expected_dir + "/golden_yop_killed_tool.txt");
    EXPECT_TRUE(temp.entries().empty()) << "a failing case left its home behind";
}

// The fixture project's suite: damaged golden files and a default tool whose
// standard error comes out in lower case. Every case fails, each at its own check.
TEST(GoldenYopFixture, EveryFailureTextNamesItsCheckAndItsPosition) {
    ScratchTempDir temp;
    ChildResult result = run_suite_in(temp, GOLDEN_YOP_FIXTURE, {"--test-threads", "1"},
                                      {{"STAND_IN_YOP", STAND_IN_YOP}, {"BROKEN_YOP_FAULT", "lower_case"}});
    EXPECT_EQ(result.status, 101);
    EXPECT_EQ(result.err, "");
    runner::test_support::expect_equals_file(masked(result.out), expected_dir + "/golden_yop_fixture_failures.txt");
    EXPECT_TRUE(temp.entries().empty()) << "a failing case left its home behind";
}

}  // namespace
