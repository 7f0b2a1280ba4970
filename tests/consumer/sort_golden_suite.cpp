// Golden tests of `sort`: each case runs the tool in a fresh home of its own
// and holds its answers to the files in the golden folder. SORT_TOOL names
// another build of the tool to test; with GOLDEN_UPDATE=1 the checks record
// the tool's answers instead of comparing them.

#include <runner/golden/golden_files.hpp>
#include <runner/golden/home.hpp>
#include <runner/golden/tool_run.hpp>
#include <runner/run_suite.hpp>
#include <runner/runner.hpp>
#include <string>

using runner::golden::GoldenFolder;
using runner::golden::Home;
using runner::golden::ToolCommand;
using runner::golden::ToolRun;
constexpr runner::CaseKind integration = runner::CaseKind::Integration;

namespace {

// SORT_GOLDEN_DIR comes from the build: the folder that holds this suite's golden files.
const GoldenFolder golden(SORT_GOLDEN_DIR);

// The tool under test, started in the case's home with that home as HOME.
ToolCommand sort_in(const Home& home) {
    ToolCommand command;
    command.program = runner::golden::tool_path_from("SORT_TOOL", "sort");
    return command.env("HOME", home.path().string()).env("LC_ALL", "C").in_directory(home.path());
}

}  // namespace

RUNNER_CASE(sorts_standard_input, integration) {
    Home home = Home::create();
    ToolRun run = RUNNER_EXPECT_OK(runner::golden::run_tool(sort_in(home).stdin_bytes("pear\napple\nfig\n")),
                                   "failed to run sort");
    golden.check_exit_code(run, "standard_input");
    golden.check_stdout(run, "standard_input");
}

RUNNER_CASE(sorts_numbers_in_reverse, integration) {
    Home home = Home::create();
    ToolRun run = RUNNER_EXPECT_OK(
        runner::golden::run_tool(sort_in(home).arg("-r").arg("-n").stdin_bytes("10\n9\n100\n")), "failed to run sort");
    golden.check_exit_code(run, "numbers_in_reverse");
    golden.check_stdout(run, "numbers_in_reverse");
}

RUNNER_CASE(names_a_missing_file, integration) {
    Home home = Home::create();
    ToolRun run = RUNNER_EXPECT_OK(runner::golden::run_tool(sort_in(home).arg("no-such-file")), "failed to run sort");
    golden.check_exit_code(run, "missing_file");
    if (!runner::golden::stderr_contains(run, "no-such-file"))
        RUNNER_FAIL("sort should name the missing file, got: " + runner::golden::stderr_text(run));
}
