// The cases of the suite built for the fixture project folder, whose golden
// files are damaged and whose default tool is the broken one: what a bad
// golden file does, and what the pipelines (which always start the default
// tool) make of a broken tool.

#include <gtest/gtest.h>

#include "tests/golden_yop/golden_test_support.hpp"

namespace {

using golden_test::exit_mismatch;
using golden_test::FaultRow;
using runner::test_support::ScopedEnvironment;

const std::string golden_folder = std::string(FIXTURE_PROJECT) + "/tests/golden/yop/";
const std::string parse_failure = "a success value was required, but the result holds an error: ";
const char* const golden_files = "tests/golden_yop/golden_files.cpp";

class FixtureProject : public ::testing::Test {
protected:
    ScopedEnvironment tool_{"YOP_BINARY", std::nullopt};
    ScopedEnvironment stand_in_{"STAND_IN_YOP", STAND_IN_YOP};
};

TEST_F(FixtureProject, AGoldenFileThatCannotBeReadOrParsedFailsTheCaseAfterTheToolRan) {
    const FaultRow rows[] = {
        {"golden_unknown_cmd", "none",
         "Failed to read " + golden_folder + "unknown_cmd.exitcode: No such file or directory (os error 2)",
         "if (!text) RUNNER_FAIL", "RUNNER_FAIL", golden_files},
        {"golden_stop_all", "none",
         "Failed to read " + golden_folder + "stop_all.exitcode: stream did not contain valid UTF-8",
         "if (!text) RUNNER_FAIL", "RUNNER_FAIL", golden_files},
        {"golden_stop_nonexistent", "none", parse_failure + "ExitCodeParseError { kind: InvalidDigit }",
         "RUNNER_REQUIRE_OK(parse_exit_code", "RUNNER_REQUIRE_OK", golden_files},
        {"golden_session_resume_empty", "none", parse_failure + "ExitCodeParseError { kind: Empty }",
         "RUNNER_REQUIRE_OK(parse_exit_code", "RUNNER_REQUIRE_OK", golden_files},
        {"golden_cleanup_session_empty", "none", parse_failure + "ExitCodeParseError { kind: TooLarge }",
         "RUNNER_REQUIRE_OK(parse_exit_code", "RUNNER_REQUIRE_OK", golden_files},
        {"golden_list_empty", "none",
         "Failed to read " + golden_folder + "list_empty.stdout: No such file or directory (os error 2)",
         "if (!bytes) RUNNER_FAIL", "RUNNER_FAIL", golden_files},
        // The exit code is compared first, so a broken tool meets the exit-code check
        // when the golden file is sound...
        {"golden_setup", "killed", exit_mismatch("setup", -1, 0), "GOLDEN_ASSERT_EXIT_CODE(run, \"setup\")",
         "GOLDEN_ASSERT_EXIT_CODE"},
        // ...and the golden file's problem when it is not.
        {"golden_stop_nonexistent", "killed", parse_failure + "ExitCodeParseError { kind: InvalidDigit }",
         "RUNNER_REQUIRE_OK(parse_exit_code", "RUNNER_REQUIRE_OK", golden_files},
    };
    for (const FaultRow& row : rows) golden_test::expect_case_outcome(row);
}

TEST_F(FixtureProject, PipelinesHoldTheDefaultToolToItsMarkersAndExitCode) {
    const FaultRow rows[] = {
        {"golden_setup", "none", ""},
        {"golden_deliver", "none", ""},
        {"golden_deliver_no_target", "none", ""},  // its golden file holds "  +1 \r\n"
        {"golden_deliver", "exit_code", exit_mismatch("deliver", 7, 0), "GOLDEN_ASSERT_EXIT_CODE(run, \"deliver\")",
         "GOLDEN_ASSERT_EXIT_CODE"},
        // bash outlives the tool and reports its death by SIGKILL as 128 + 9.
        {"golden_deliver_no_target", "killed", exit_mismatch("deliver_no_target", 137, 1),
         "GOLDEN_ASSERT_EXIT_CODE(run, \"deliver_no_target\")", "GOLDEN_ASSERT_EXIT_CODE"},
        {"golden_deliver", "no_stderr", "deliver stderr should contain 'SENT:recvr', got: ",
         "deliver stderr should contain", "GOLDEN_ASSERT_STDERR_CONTAINS"},
        {"golden_deliver", "stderr_on_stdout", "deliver stderr should contain 'SENT:recvr', got: ",
         "deliver stderr should contain", "GOLDEN_ASSERT_STDERR_CONTAINS"},
        {"golden_deliver", "lower_case", "deliver stderr should contain 'SENT:recvr', got: sent:recvr\n",
         "deliver stderr should contain", "GOLDEN_ASSERT_STDERR_CONTAINS"},
        {"golden_deliver_no_target", "lower_case",
         "deliver_no_target stderr should contain 'NO_PERCH:nosuchid', got: no_perch:nosuchid (no yop of that name "
         "is set up)\n",
         "deliver_no_target stderr should contain", "GOLDEN_ASSERT_STDERR_CONTAINS"},
    };
    for (const FaultRow& row : rows) golden_test::expect_case_outcome(row);
}

TEST_F(FixtureProject, YopBinaryMovesTheDirectRunsButNotThePipeline) {
    {
        // The receiver is set up by the sound stand-in; the delivery still meets the broken default tool.
        ScopedEnvironment tool("YOP_BINARY", STAND_IN_YOP);
        golden_test::expect_case_outcome({"golden_deliver", "exit_code", exit_mismatch("deliver", 7, 0),
                                          "GOLDEN_ASSERT_EXIT_CODE(run, \"deliver\")", "GOLDEN_ASSERT_EXIT_CODE"});
    }
    {
        ScopedEnvironment tool("YOP_BINARY", "/nonexistent/yop");
        golden_test::expect_case_outcome(
            {"golden_deliver", "none",
             R"(setup recvr failed: IoError { kind: NotFound, code: 2, message: "No such file or directory" })",
             "\"setup recvr failed\"", "RUNNER_EXPECT_OK"});
    }
}

}  // namespace
