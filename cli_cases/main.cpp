// cli_cases: a suite whose cases are folders, each running the tool named by
// CLI_CASES_TOOL, found in the folder named by CLI_CASES_DIR.

#include <cstdlib>
#include <span>
#include <string>
#include <vector>
#include "cli_cases/case_table.hpp"
#include "cli_cases/settings.hpp"
#include "runner/cli/option_table.hpp"
#include "runner/cli/scan_arguments.hpp"
#include "runner/platform/console.hpp"
#include "runner/run_suite.hpp"
#include "runner/runner.hpp"

namespace {

enum class Mode { HelpOrRefused, List, Run };

// What the command line asks for, seen before the cases are known: the help
// text and a refused command line need no cases and no tool, a listing needs
// the cases only.
Mode mode_of(const std::vector<std::string>& arguments) {
    using runner::cli::OptionId;
    const auto table = runner::cli::option_table();
    auto scanned = runner::cli::scan_arguments(std::span(arguments).subspan(1), table);
    if (!scanned || runner::cli::find_repetition(scanned.value(), table) || scanned.value().has(OptionId::Help))
        return Mode::HelpOrRefused;
    return scanned.value().has(OptionId::List) ? Mode::List : Mode::Run;
}

[[noreturn]] void stop(const std::string& message) {
    (void)runner::platform::write_stderr("error: " + message + "\n");
    std::exit(101);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments = runner::arguments_of(argc, argv);
    const Mode mode = arguments.empty() ? Mode::Run : mode_of(arguments);
    if (mode == Mode::HelpOrRefused) {
        runner::run_suite(arguments, {});
        return 0;
    }

    auto cases_folder = cli_cases::path_from_environment(cli_cases::cases_folder_variable, "the folder of case folders");
    if (!cases_folder) stop(cases_folder.error());
    std::filesystem::path tool;
    if (mode == Mode::Run) {
        auto named = cli_cases::path_from_environment(cli_cases::tool_variable, "the tool the cases run");
        if (!named) stop(named.error());
        tool = named.value();
        // The tool starts in each case's home: a path with a folder in it is
        // made absolute while it still means what it meant here.
        if (tool.has_parent_path()) tool = std::filesystem::absolute(tool);
    }

    auto table = cli_cases::case_table(cases_folder.value(), tool);
    if (!table) stop(table.error());
    runner::run_suite(arguments, table.value());
    return 0;
}
