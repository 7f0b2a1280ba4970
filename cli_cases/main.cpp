// cli_cases: a suite whose cases are folders, each running the tool named by
// CLI_CASES_TOOL, found in the folder named by CLI_CASES_DIR.

#include <filesystem>
#include <string>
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

}  // namespace

int main(int argc, char** argv) {
    runner::run_suite(runner::arguments_of(argc, argv), cases_for);
    return 0;
}
