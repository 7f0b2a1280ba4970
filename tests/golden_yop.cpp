// The golden suite for yop: each case runs the tool in a fresh home and holds
// its answer to the golden files in tests/golden/yop and to the markers below.
// With GOLDEN_UPDATE=1 the cases record the tool's answers in the golden files
// instead of comparing them (tests/golden_yop/golden_checks.hpp).

#include <string>
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"
#include "tests/golden_yop/golden_checks.hpp"
#include "tests/golden_yop/golden_home.hpp"
#include "tests/golden_yop/tool_run.hpp"

using golden::default_tool_path;
using golden::GoldenHome;
using golden::normalized_path_text;
using golden::path_exists;
using golden::pipeline_command;
using golden::run_captured;
using golden::tool_command;
using golden::ToolRun;

using runner::returns_status;
constexpr runner::CaseKind integration = runner::CaseKind::Integration;

RUNNER_CASE(golden_list_empty, integration, returns_status) {
    GoldenHome home = GoldenHome::create();
    ToolRun run =
        RUNNER_EXPECT_OK(run_captured(tool_command(home.path()).arg("list")), "failed to run yop.sh list");
    GOLDEN_ASSERT_EXIT_CODE(run, "list_empty");
    GOLDEN_ASSERT_STDOUT(run, "list_empty");
    GOLDEN_ASSERT_STDERR_CONTAINS(run, "No yops.", "list_empty stderr should contain 'No yops.', got: ");
    return 0;
}

RUNNER_CASE(golden_unknown_cmd, integration, returns_status) {
    GoldenHome home = GoldenHome::create();
    ToolRun run =
        RUNNER_EXPECT_OK(run_captured(tool_command(home.path()).arg("foobar")), "failed to run yop.sh foobar");
    GOLDEN_ASSERT_EXIT_CODE(run, "unknown_cmd");
    GOLDEN_ASSERT_STDERR_CONTAINS(run, "foobar", "unknown_cmd stderr should mention 'foobar', got: ");
    GOLDEN_ASSERT_STDERR_CONTAINS(run, "Usage:", "unknown_cmd stderr should contain 'Usage:', got: ");
    return 0;
}

RUNNER_CASE(golden_stop_nonexistent, integration, returns_status) {
    GoldenHome home = GoldenHome::create();
    ToolRun run = RUNNER_EXPECT_OK(run_captured(tool_command(home.path()).arg("stop").arg("nosuchid")),
                                   "failed to run yop.sh stop nosuchid");
    GOLDEN_ASSERT_EXIT_CODE(run, "stop_nonexistent");
    GOLDEN_ASSERT_STDERR_CONTAINS(run, "STOPPED:nosuchid",
                                  "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: ");
    return 0;
}

// Only the exit code is the contract here.
RUNNER_CASE(golden_cleanup_session_empty, integration, returns_status) {
    GoldenHome home = GoldenHome::create();
    ToolRun run = RUNNER_EXPECT_OK(run_captured(tool_command(home.path()).arg("cleanup-session")),
                                   "failed to run yop.sh cleanup-session");
    GOLDEN_ASSERT_EXIT_CODE(run, "cleanup_session_empty");
    return 0;
}

// Only the exit code is the contract here.
RUNNER_CASE(golden_session_resume_empty, integration, returns_status) {
    GoldenHome home = GoldenHome::create();
    ToolRun run = RUNNER_EXPECT_OK(run_captured(tool_command(home.path()).arg("session-resume")),
                                   "failed to run yop.sh session-resume");
    GOLDEN_ASSERT_EXIT_CODE(run, "session_resume_empty");
    return 0;
}

RUNNER_CASE(golden_setup, integration, returns_status) {
    GoldenHome home = GoldenHome::create();
    ToolRun run = RUNNER_EXPECT_OK(run_captured(tool_command(home.path()).arg("setup").arg("testid")),
                                   "failed to run yop.sh setup testid");
    GOLDEN_ASSERT_EXIT_CODE(run, "setup");
    GOLDEN_ASSERT_STDERR_CONTAINS(run, "READY:testid", "setup stderr should contain 'READY:testid', got: ");
    RUNNER_ASSERT(path_exists(home.path() / ".vek/yopery/testid/ready"));
    return 0;
}

// Sets up a receiver, pipes a message into it, then stops it again.
RUNNER_CASE(golden_deliver, integration, returns_status) {
    GoldenHome home = GoldenHome::create();
    // How the setup itself went is not this case's concern; only that the tool could be started.
    RUNNER_EXPECT_OK(run_captured(tool_command(home.path()).arg("setup").arg("recvr")), "setup recvr failed");

    std::string script =
        "echo 'hello world' | " + normalized_path_text(default_tool_path()) + " deliver recvr senderid";
    ToolRun run = RUNNER_EXPECT_OK(run_captured(pipeline_command(home.path(), script)), "deliver failed");
    GOLDEN_ASSERT_EXIT_CODE(run, "deliver");
    GOLDEN_ASSERT_STDERR_CONTAINS(run, "SENT:recvr", "deliver stderr should contain 'SENT:recvr', got: ");

    // Tidying up: whatever stopping answers, a start error included, is not part of the contract.
    (void)run_captured(tool_command(home.path()).arg("stop").arg("recvr"));
    return 0;
}

RUNNER_CASE(golden_deliver_no_target, integration, returns_status) {
    GoldenHome home = GoldenHome::create();
    std::string script = "echo 'msg' | " + normalized_path_text(default_tool_path()) + " deliver nosuchid fromid";
    ToolRun run =
        RUNNER_EXPECT_OK(run_captured(pipeline_command(home.path(), script)), "deliver_no_target failed");
    GOLDEN_ASSERT_EXIT_CODE(run, "deliver_no_target");
    GOLDEN_ASSERT_STDERR_CONTAINS(run, "NO_PERCH:nosuchid",
                                  "deliver_no_target stderr should contain 'NO_PERCH:nosuchid', got: ");
    return 0;
}

// Only the exit code is the contract here.
RUNNER_CASE(golden_stop_all, integration, returns_status) {
    GoldenHome home = GoldenHome::create();
    ToolRun run = RUNNER_EXPECT_OK(run_captured(tool_command(home.path()).arg("stop").arg("--all")),
                                   "failed to run yop.sh stop --all");
    GOLDEN_ASSERT_EXIT_CODE(run, "stop_all");
    return 0;
}
