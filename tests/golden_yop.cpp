// The golden suite for yop: each case runs the tool in a fresh home and holds
// its answer to the golden files in tests/golden/yop and to the markers below.

#include <string>
#include <vector>

#include "runner/runner.hpp"
#include "tests/golden_yop/case_row.hpp"
#include "tests/golden_yop/golden_files.hpp"
#include "tests/golden_yop/golden_home.hpp"
#include "tests/golden_yop/tool_run.hpp"

using golden::default_tool_path;
using golden::exit_code;
using golden::golden_exit_code;
using golden::golden_stdout;
using golden::GoldenHome;
using golden::normalized_path_text;
using golden::path_exists;
using golden::pipeline_command;
using golden::run_captured;
using golden::stderr_contains;
using golden::stderr_text;
using golden::tool_command;
using golden::ToolRun;

namespace {

int golden_list_empty() {
    GoldenHome home = GoldenHome::create();
    ToolRun run = runner::expect_ok(run_captured(tool_command(home.path()).arg("list")),
                                    "failed to run yop.sh list");
    runner::assert_equal(exit_code(run.status), golden_exit_code("list_empty"),
                         "exit code mismatch for list_empty");
    runner::assert_equal(run.stdout_bytes, golden_stdout("list_empty"));
    if (!stderr_contains(run, "No yops."))
        runner::fail_case("list_empty stderr should contain 'No yops.', got: " + stderr_text(run));
    return 0;
}

int golden_unknown_cmd() {
    GoldenHome home = GoldenHome::create();
    ToolRun run = runner::expect_ok(run_captured(tool_command(home.path()).arg("foobar")),
                                    "failed to run yop.sh foobar");
    runner::assert_equal(exit_code(run.status), golden_exit_code("unknown_cmd"),
                         "exit code mismatch for unknown_cmd");
    if (!stderr_contains(run, "foobar"))
        runner::fail_case("unknown_cmd stderr should mention 'foobar', got: " + stderr_text(run));
    if (!stderr_contains(run, "Usage:"))
        runner::fail_case("unknown_cmd stderr should contain 'Usage:', got: " + stderr_text(run));
    return 0;
}

int golden_stop_nonexistent() {
    GoldenHome home = GoldenHome::create();
    ToolRun run = runner::expect_ok(run_captured(tool_command(home.path()).arg("stop").arg("nosuchid")),
                                    "failed to run yop.sh stop nosuchid");
    runner::assert_equal(exit_code(run.status), golden_exit_code("stop_nonexistent"),
                         "exit code mismatch for stop_nonexistent");
    if (!stderr_contains(run, "STOPPED:nosuchid"))
        runner::fail_case("stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: " + stderr_text(run));
    return 0;
}

// Only the exit code is the contract here.
int golden_cleanup_session_empty() {
    GoldenHome home = GoldenHome::create();
    ToolRun run = runner::expect_ok(run_captured(tool_command(home.path()).arg("cleanup-session")),
                                    "failed to run yop.sh cleanup-session");
    runner::assert_equal(exit_code(run.status), golden_exit_code("cleanup_session_empty"),
                         "exit code mismatch for cleanup_session_empty");
    return 0;
}

// Only the exit code is the contract here.
int golden_session_resume_empty() {
    GoldenHome home = GoldenHome::create();
    ToolRun run = runner::expect_ok(run_captured(tool_command(home.path()).arg("session-resume")),
                                    "failed to run yop.sh session-resume");
    runner::assert_equal(exit_code(run.status), golden_exit_code("session_resume_empty"),
                         "exit code mismatch for session_resume_empty");
    return 0;
}

int golden_setup() {
    GoldenHome home = GoldenHome::create();
    ToolRun run = runner::expect_ok(run_captured(tool_command(home.path()).arg("setup").arg("testid")),
                                    "failed to run yop.sh setup testid");
    runner::assert_equal(exit_code(run.status), golden_exit_code("setup"), "exit code mismatch for setup");
    if (!stderr_contains(run, "READY:testid"))
        runner::fail_case("setup stderr should contain 'READY:testid', got: " + stderr_text(run));
    runner::assert_true(path_exists(home.path() / ".vek/yopery/testid/ready"),
                        "path_exists(home.path() / \".vek/yopery/testid/ready\")");
    return 0;
}

// Sets up a receiver, pipes a message into it, then stops it again.
int golden_deliver() {
    GoldenHome home = GoldenHome::create();
    // How the setup itself went is not this case's concern; only that the tool could be started.
    runner::expect_ok(run_captured(tool_command(home.path()).arg("setup").arg("recvr")), "setup recvr failed");

    std::string script =
        "echo 'hello world' | " + normalized_path_text(default_tool_path()) + " deliver recvr senderid";
    ToolRun run = runner::expect_ok(run_captured(pipeline_command(home.path(), script)), "deliver failed");
    runner::assert_equal(exit_code(run.status), golden_exit_code("deliver"), "exit code mismatch for deliver");
    if (!stderr_contains(run, "SENT:recvr"))
        runner::fail_case("deliver stderr should contain 'SENT:recvr', got: " + stderr_text(run));

    // Tidying up: whatever stopping answers, a start error included, is not part of the contract.
    (void)run_captured(tool_command(home.path()).arg("stop").arg("recvr"));
    return 0;
}

int golden_deliver_no_target() {
    GoldenHome home = GoldenHome::create();
    std::string script = "echo 'msg' | " + normalized_path_text(default_tool_path()) + " deliver nosuchid fromid";
    ToolRun run =
        runner::expect_ok(run_captured(pipeline_command(home.path(), script)), "deliver_no_target failed");
    runner::assert_equal(exit_code(run.status), golden_exit_code("deliver_no_target"),
                         "exit code mismatch for deliver_no_target");
    if (!stderr_contains(run, "NO_PERCH:nosuchid"))
        runner::fail_case("deliver_no_target stderr should contain 'NO_PERCH:nosuchid', got: " + stderr_text(run));
    return 0;
}

// Only the exit code is the contract here.
int golden_stop_all() {
    GoldenHome home = GoldenHome::create();
    ToolRun run = runner::expect_ok(run_captured(tool_command(home.path()).arg("stop").arg("--all")),
                                    "failed to run yop.sh stop --all");
    runner::assert_equal(exit_code(run.status), golden_exit_code("stop_all"), "exit code mismatch for stop_all");
    return 0;
}

}  // namespace

// In ascending order of name; each row carries the line and column of its case's name above.
const std::vector<runner::CaseDescriptor>& golden::golden_cases() {
    static const std::vector<runner::CaseDescriptor> table = {
        golden_row("golden_cleanup_session_empty", 66, 5, golden_cleanup_session_empty),
        golden_row("golden_deliver", 98, 5, golden_deliver),
        golden_row("golden_deliver_no_target", 115, 5, golden_deliver_no_target),
        golden_row("golden_list_empty", 29, 5, golden_list_empty),
        golden_row("golden_session_resume_empty", 76, 5, golden_session_resume_empty),
        golden_row("golden_setup", 85, 5, golden_setup),
        golden_row("golden_stop_all", 128, 5, golden_stop_all),
        golden_row("golden_stop_nonexistent", 54, 5, golden_stop_nonexistent),
        golden_row("golden_unknown_cmd", 41, 5, golden_unknown_cmd),
    };
    return table;
}

// Tests that call the cases directly build this file without its entry point.
#ifndef GOLDEN_YOP_NO_MAIN
int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), golden::golden_cases());
    return 0;
}
#endif
