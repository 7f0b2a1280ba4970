// The nine cases of the suite built for this project folder, called as the
// runner calls them: against the stand-in tool, and with YOP_BINARY naming a
// tool that spoils one thing about the stand-in's answers.

#include <gtest/gtest.h>

#include "runner/platform/file_contents.hpp"
#include "tests/golden_yop/golden_home.hpp"
#include "tests/golden_yop/golden_test_support.hpp"
#include "tests/golden_yop/tool_run.hpp"

namespace {

using golden_test::exit_mismatch;
using golden_test::FaultRow;
using golden_test::ScratchTempDir;
using runner::test_support::ScopedEnvironment;

// Start errors end in this text: the rows below append it after the context and ": ". Code 2 is
// ENOENT, and both a missing tool file and a bash that PATH does not lead to give the same text.
const std::string not_found = R"(IoError { kind: NotFound, code: 2, message: "No such file or directory" })";

TEST(GoldenCases, AllNinePassAgainstTheStandInAndLeaveNoHomeBehind) {
    // Clears a YOP_BINARY inherited from the caller's shell, which would otherwise send the direct
    // runs to another tool.
    ScopedEnvironment unset("YOP_BINARY", std::nullopt);
    for (const auto& row : golden_test::golden_cases()) {
        SCOPED_TRACE(row.name);
        // Made anew inside the loop, so that the check for leftover entries speaks for this case
        // alone.
        ScratchTempDir temp;
        golden_test::CaseCall call = golden_test::call_case(row.name);
        // The streamed message is evaluated only when the expectation fails, that is, when there
        // is a failure to dereference.
        EXPECT_FALSE(call.failure) << call.failure->message;
        EXPECT_EQ(call.result, std::nullopt);
        EXPECT_TRUE(temp.entries().empty());
    }
}

// With a broken tool at YOP_BINARY: the direct runs meet the fault, the
// pipelines still run the stand-in at the default tool path.
class BrokenToolAtYopBinary : public ::testing::Test {
protected:
    // gtest builds a new fixture object for each TEST_F, so both variables are set again before
    // each body runs.
    ScopedEnvironment tool_{"YOP_BINARY", BROKEN_YOP};
    ScopedEnvironment stand_in_{"STAND_IN_YOP", STAND_IN_YOP};
};

// The fields of a row are the case, the fault, the expected message, a piece of the source line
// that raises it, and the macro found there. The fault words are those that the tests below put
// into BROKEN_YOP_FAULT. An empty message means that the case must pass in spite of the fault.
TEST_F(BrokenToolAtYopBinary, EachCheckFailsWithItsOwnMessageAtItsOwnPosition) {
    // exit_mismatch takes the actual code first and the golden one second: 7 is what the
    // "exit_code" fault answers, and -1 stands for a run ended by a signal. In the "stdout_byte"
    // row for golden_list_empty, the tool's one byte 120 is compared with an empty golden file,
    // hence "left: [120]" and "right: []". Markers are matched by case, so "ready:testid" does not
    // satisfy 'READY:testid'.
    const FaultRow rows[] = {
        {"golden_setup", "none", ""},
        {"golden_setup", "read_stdin", ""},
        {"golden_setup", "exit_code", exit_mismatch("setup", 7, 0), "GOLDEN_ASSERT_EXIT_CODE(run, \"setup\")",
         "GOLDEN_ASSERT_EXIT_CODE"},
        {"golden_setup", "killed", exit_mismatch("setup", -1, 0), "GOLDEN_ASSERT_EXIT_CODE(run, \"setup\")",
         "GOLDEN_ASSERT_EXIT_CODE"},
        {"golden_setup", "no_stderr", "setup stderr should contain 'READY:testid', got: ",
         "setup stderr should contain", "GOLDEN_ASSERT_STDERR_CONTAINS"},
        {"golden_setup", "stderr_on_stdout", "setup stderr should contain 'READY:testid', got: ",
         "setup stderr should contain", "GOLDEN_ASSERT_STDERR_CONTAINS"},
        {"golden_setup", "lower_case", "setup stderr should contain 'READY:testid', got: ready:testid\n",
         "setup stderr should contain", "GOLDEN_ASSERT_STDERR_CONTAINS"},
        {"golden_setup", "no_ready", "assertion failed: path_exists(home.path() / \".vek/yopery/testid/ready\")",
         "path_exists(home.path() / \".vek", "RUNNER_ASSERT"},
        {"golden_list_empty", "read_stdin", ""},
        {"golden_list_empty", "exit_code", exit_mismatch("list_empty", 7, 0),
         "GOLDEN_ASSERT_EXIT_CODE(run, \"list_empty\")", "GOLDEN_ASSERT_EXIT_CODE"},
        {"golden_list_empty", "stdout_byte", "assertion `left == right` failed\n  left: [120]\n right: []",
         "GOLDEN_ASSERT_STDOUT(run, \"list_empty\")", "GOLDEN_ASSERT_STDOUT"},
        {"golden_list_empty", "no_stderr", "list_empty stderr should contain 'No yops.', got: ",
         "list_empty stderr should contain", "GOLDEN_ASSERT_STDERR_CONTAINS"},
        {"golden_list_empty", "lower_case", "list_empty stderr should contain 'No yops.', got: no yops.\n",
         "list_empty stderr should contain", "GOLDEN_ASSERT_STDERR_CONTAINS"},
        {"golden_unknown_cmd", "killed", exit_mismatch("unknown_cmd", -1, 2),
         "GOLDEN_ASSERT_EXIT_CODE(run, \"unknown_cmd\")", "GOLDEN_ASSERT_EXIT_CODE"},
        {"golden_unknown_cmd", "no_stderr", "unknown_cmd stderr should mention 'foobar', got: ",
         "unknown_cmd stderr should mention", "GOLDEN_ASSERT_STDERR_CONTAINS"},
        {"golden_stop_nonexistent", "exit_code", exit_mismatch("stop_nonexistent", 7, 1),
         "GOLDEN_ASSERT_EXIT_CODE(run, \"stop_nonexistent\")", "GOLDEN_ASSERT_EXIT_CODE"},
        {"golden_stop_nonexistent", "lower_case",
         "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: yop: no yop named 'nosuchid' was set "
         "up\nstopped:nosuchid\n",
         "stop_nonexistent stderr should contain", "GOLDEN_ASSERT_STDERR_CONTAINS"},
        // Only the exit code is their contract.
        {"golden_stop_all", "no_stderr", ""},
        {"golden_stop_all", "stdout_byte", ""},
        {"golden_stop_all", "exit_code", exit_mismatch("stop_all", 7, 0), "GOLDEN_ASSERT_EXIT_CODE(run, \"stop_all\")",
         "GOLDEN_ASSERT_EXIT_CODE"},
        {"golden_session_resume_empty", "flood_stderr", ""},
        {"golden_session_resume_empty", "exit_code", exit_mismatch("session_resume_empty", 7, 0),
         "GOLDEN_ASSERT_EXIT_CODE(run, \"session_resume_empty\")", "GOLDEN_ASSERT_EXIT_CODE"},
        {"golden_cleanup_session_empty", "stderr_on_stdout", ""},
        {"golden_cleanup_session_empty", "killed", exit_mismatch("cleanup_session_empty", -1, 0),
         "GOLDEN_ASSERT_EXIT_CODE(run, \"cleanup_session_empty\")", "GOLDEN_ASSERT_EXIT_CODE"},
        // The receiver's setup answering 7, and its stop being killed, are not the case's concern.
        {"golden_deliver", "exit_code", ""},
        {"golden_deliver", "killed_on_stop", ""},
        // A receiver that was never set up: the stand-in, delivering, finds none.
        {"golden_deliver", "killed", exit_mismatch("deliver", 1, 0), "GOLDEN_ASSERT_EXIT_CODE(run, \"deliver\")",
         "GOLDEN_ASSERT_EXIT_CODE"},
        {"golden_deliver_no_target", "killed", ""},
    };
    for (const FaultRow& row : rows) golden_test::expect_case_outcome(row);
}

// Messages that hold the stand-in's usage text are checked by their parts.
TEST_F(BrokenToolAtYopBinary, UnknownCommandTestsTheMentionBeforeTheUsage) {
    // Shared by both blocks, so the check at the end covers the homes of both calls.
    ScratchTempDir temp;
    {
        // The block ends this setting before the next fault is set. Here the usage text is present
        // but the word 'foobar' is not, so the mention check is the one that fails.
        ScopedEnvironment fault("BROKEN_YOP_FAULT", "usage_only");
        golden_test::CaseCall call = golden_test::call_case("golden_unknown_cmd");
        // ASSERT leaves the test when the case passed, which keeps the dereferences below from
        // reaching an empty failure.
        ASSERT_TRUE(call.failure);
        EXPECT_TRUE(call.failure->message.starts_with("unknown_cmd stderr should mention 'foobar', got: Usage:"))
            << call.failure->message;
        // The expected position lies in the suite's source and not in golden_checks.cpp, because
        // the macro takes the location where it is written. The case uses this macro for two
        // markers, and the words "should mention" tell the two lines apart.
        golden_test::expect_raised_at(*call.failure, "tests/golden_yop.cpp", "unknown_cmd stderr should mention",
                                      "GOLDEN_ASSERT_STDERR_CONTAINS");
    }
    {
        // 'foobar' is in lower case already and survives this fault, so the mention check passes.
        // "usage:" no longer matches 'Usage:', and the second check fails.
        ScopedEnvironment fault("BROKEN_YOP_FAULT", "lower_case");
        golden_test::CaseCall call = golden_test::call_case("golden_unknown_cmd");
        ASSERT_TRUE(call.failure);
        EXPECT_TRUE(call.failure->message.starts_with(
            "unknown_cmd stderr should contain 'Usage:', got: yop: unknown command 'foobar'\nusage: "))
            << call.failure->message;
        golden_test::expect_raised_at(*call.failure, "tests/golden_yop.cpp", "unknown_cmd stderr should contain",
                                      "GOLDEN_ASSERT_STDERR_CONTAINS");
    }
    EXPECT_TRUE(temp.entries().empty());
}

// Four megabytes are far more than a pipe usually holds. A capture that waited for the tool to
// exit before reading its pipe would leave both sides waiting for each other.
TEST_F(BrokenToolAtYopBinary, MegabytesOnStandardErrorAreCollectedIntoTheMessage) {
    ScratchTempDir temp;
    ScopedEnvironment fault("BROKEN_YOP_FAULT", "flood_stderr");
    golden_test::CaseCall call = golden_test::call_case("golden_setup");
    ASSERT_TRUE(call.failure);
    const std::string text = "setup stderr should contain 'READY:testid', got: ";
    // 4194304 is 4 * 1024 * 1024. With the 49 characters of the prefix, the message must be
    // 4194353 bytes long, so a truncated capture shows here.
    ASSERT_EQ(call.failure->message.size(), text.size() + 4194304);
    // A plain true-or-false check keeps gtest from printing megabytes of text when it fails.
    EXPECT_TRUE(call.failure->message.starts_with(text));
    // The search starts right after the prefix. Together with the size check, npos means that the
    // rest is exactly 4194304 times 'e', with nothing lost or mixed in.
    EXPECT_EQ(call.failure->message.find_first_not_of('e', text.size()), std::string::npos);
    EXPECT_TRUE(temp.entries().empty());
}

TEST(MissingTool, EveryDirectRunFailsWithItsContextAndTheStartError) {
    // The directory does not exist either, so starting the tool fails with ENOENT before there is
    // an exit code or output to check.
    ScopedEnvironment tool("YOP_BINARY", "/nonexistent/yop");
    // The fault is "none" throughout because no broken tool runs here. golden_deliver fails
    // already while setting up its receiver, so its message carries that step's context and not
    // the one of the pipeline.
    const FaultRow rows[] = {
        {"golden_setup", "none", "failed to run yop.sh setup testid: " + not_found, "failed to run yop.sh setup testid",
         "RUNNER_EXPECT_OK"},
        {"golden_list_empty", "none", "failed to run yop.sh list: " + not_found, "failed to run yop.sh list\"",
         "RUNNER_EXPECT_OK"},
        {"golden_unknown_cmd", "none", "failed to run yop.sh foobar: " + not_found, "failed to run yop.sh foobar",
         "RUNNER_EXPECT_OK"},
        {"golden_stop_nonexistent", "none", "failed to run yop.sh stop nosuchid: " + not_found,
         "failed to run yop.sh stop nosuchid", "RUNNER_EXPECT_OK"},
        {"golden_stop_all", "none", "failed to run yop.sh stop --all: " + not_found, "failed to run yop.sh stop --all",
         "RUNNER_EXPECT_OK"},
        {"golden_session_resume_empty", "none", "failed to run yop.sh session-resume: " + not_found,
         "failed to run yop.sh session-resume", "RUNNER_EXPECT_OK"},
        {"golden_cleanup_session_empty", "none", "failed to run yop.sh cleanup-session: " + not_found,
         "failed to run yop.sh cleanup-session", "RUNNER_EXPECT_OK"},
        {"golden_deliver", "none", "setup recvr failed: " + not_found, "\"setup recvr failed\"", "RUNNER_EXPECT_OK"},
        // Only pipelines, which never follow YOP_BINARY.
        {"golden_deliver_no_target", "none", ""},
    };
    for (const FaultRow& row : rows) golden_test::expect_case_outcome(row);
}

TEST(MissingBash, ThePipelineCasesFailWithTheirContextAndTheStartError) {
    // golden_deliver sets up its receiver by a direct run first. That run has to succeed, or the
    // case would end with "setup recvr failed" and never reach the pipeline.
    ScopedEnvironment tool("YOP_BINARY", STAND_IN_YOP);
    // Looking up bash in a directory that does not exist finds nothing, which gives the same start
    // error as a missing tool.
    ScopedEnvironment path("PATH", "/nonexistent");
    const FaultRow rows[] = {
        {"golden_deliver", "none", "deliver failed: " + not_found, "\"deliver failed\"", "RUNNER_EXPECT_OK"},
        {"golden_deliver_no_target", "none", "deliver_no_target failed: " + not_found, "\"deliver_no_target failed\"",
         "RUNNER_EXPECT_OK"},
    };
    for (const FaultRow& row : rows) golden_test::expect_case_outcome(row);
}

// The stand-in keeps real state under its home: what one command leaves, the next one finds.
TEST(StandIn, KeepsItsYopsAndTheirMessagesUnderItsHome) {
    // Declared before the home, so it is destroyed after it.
    ScratchTempDir temp;
    // With the variable unset, the direct runs use the default tool, the same one that the
    // pipeline below names by its path.
    ScopedEnvironment tool("YOP_BINARY", std::nullopt);
    golden::GoldenHome home = golden::GoldenHome::create();
    // Builds a new command for each call. The calls share nothing but the home's path, so whatever
    // a later command knows of an earlier one comes from files.
    auto run = [&](std::vector<std::string> arguments) {
        golden::ToolCommand command = golden::tool_command(home.path());
        for (auto& argument : arguments) command.arg(argument);
        return golden::run_captured(command).value();
    };
    auto text = [](const runner::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); };

    EXPECT_EQ(golden::exit_code(run({"setup", "recvr"})), 0);
    // The doubled backslash reaches the shell as \n inside single quotes, and printf turns it into
    // a line break. The message is thus two lines without a final line break.
    golden::ToolRun delivered =
        golden::run_captured(
            golden::pipeline_command(
                home.path(), "printf 'two\\nlines' | " + golden::default_tool_path().string() + " deliver recvr alice"))
            .value();
    EXPECT_EQ(text(delivered.stderr_bytes), "SENT:recvr\n");
    // The first message is stored under the number 1. The stored text is a "from:" line followed
    // by the message as it was sent, with no line break added at the end.
    auto stored = runner::platform::read_file(home.path() / ".vek/yopery/recvr/inbox/1");
    ASSERT_TRUE(stored);
    EXPECT_EQ(text(stored.value()), "from: alice\ntwo\nlines");

    EXPECT_EQ(text(run({"list"}).stdout_bytes), "recvr\tup\n");
    // Stopping changes the state but keeps the entry, as the next list shows. The steps from here
    // on build on each other, so their order matters.
    EXPECT_EQ(text(run({"stop", "--all"}).stderr_bytes), "STOPPED:recvr\n");
    EXPECT_EQ(text(run({"list"}).stdout_bytes), "recvr\tstopped\n");
    EXPECT_EQ(text(run({"session-resume"}).stderr_bytes), "RESUMED:recvr\n");
    // A stop for an unknown name also prints a STOPPED line, but after a complaint that no such
    // yop was set up. The exact comparison therefore shows that recvr was found.
    EXPECT_EQ(text(run({"stop", "recvr"}).stderr_bytes), "STOPPED:recvr\n");
    EXPECT_EQ(text(run({"cleanup-session"}).stderr_bytes), "REMOVED:recvr\n");
    // Kept in a variable because both streams of the same run are checked: the notice goes to
    // standard error, and standard output stays empty.
    golden::ToolRun empty = run({"list"});
    EXPECT_EQ(text(empty.stdout_bytes), "");
    EXPECT_EQ(text(empty.stderr_bytes), "No yops.\n");
    // Taken from .vek/yopery, the name "../escape" would lead to .vek/escape, the path checked
    // next. The setup must refuse it with exit code 2 and create nothing there.
    EXPECT_EQ(golden::exit_code(run({"setup", "../escape"})), 2);
    EXPECT_FALSE(std::filesystem::exists(home.path() / ".vek/escape"));
}

}  // namespace
