// cli_cases: a suite whose cases are folders, each running the tool named by
// CLI_CASES_TOOL, found in the folder named by CLI_CASES_DIR.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "cli_cases/case_table.hpp"
#include "cli_cases/settings.hpp"
#include "runner/run_suite.hpp"

namespace {

// The help text and a refused command line need no cases and no tool, a
// listing needs the cases only.
runner::Result<std::vector<runner::CaseDescriptor>, std::string> cases_for(runner::TableUse use) {
    auto cases_folder =
        cli_cases::path_from_environment(cli_cases::cases_folder_variable, "the folder of case folders");
    if (!cases_folder) return runner::Err{std::move(cases_folder).error()};
    std::filesystem::path tool;
    if (use == runner::TableUse::Run) {
        auto named = cli_cases::path_from_environment(cli_cases::tool_variable, "the tool the cases run");
        if (!named) return runner::Err{std::move(named).error()};
        tool = named.value();
        // The tool starts in each case's home: a path with a folder in it is
        // made absolute while it still means what it meant here.
        if (tool.has_parent_path()) tool = std::filesystem::absolute(tool);
    }
    return cli_cases::case_table(cases_folder.value(), tool);
}

// The help's last section: what a case folder holds, in place of the C++ attributes.
constexpr std::string_view cases_help = R"(
Case Folders:

    Each folder in CLI_CASES_DIR is a case that runs CLI_CASES_TOOL once, or
    once per step folder, in a fresh home (HOME, USERPROFILE and the working
    folder). A case folder holds:
    cmd          the arguments, one per line; a line ending in \ goes on
                 with the next one after a line feed (\\ at the end is \)
    stdin        the bytes on standard input
    env          NAME=value or -NAME lines
    files/       copied into the home before the first step
    timeout      seconds after which the tool is ended
    exitcode     the exit code, * for any exit or !0 for any but 0
    stdout       the expected standard output, as a golden file
    stderr       the expected standard error, as a golden file
    after/       files the home must hold at the end, as golden files
    01-name/...  steps instead of cmd, run in name order in one home, each
                 with its own cmd, stdin, env, timeout, exitcode, stdout,
                 stderr and files/
    env and files/ in CLI_CASES_DIR itself apply to every case first.

    In golden files [HOME] stands for the home, [..] for any text within a
    line, a line "..." for any lines and a line "[re] PATTERN" for a line
    the regular expression matches. With GOLDEN_UPDATE=1 the cases record
    what the tool did instead, keeping what still matches. A tool that
    writes more than GOLDEN_OUTPUT_LIMIT bytes (256 MiB unless set) to an
    output is ended, and its case fails.
)";

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), cases_for, cases_help);
    return 0;
}
