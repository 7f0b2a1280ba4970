// A stand-in for the suite entry's first steps: parses the command line and
// ends the way the entry does after help or a refused command line. Accepted
// options end it with status 0 and nothing more printed, so that tests see
// exactly what parsing itself writes.

#include <variant>

#include "runner/cli/parse_command_line.hpp"
#include "runner/platform/console.hpp"
#include "runner/run_suite.hpp"

int main(int argc, char** argv) {
    runner::cli::ParseResult result = runner::cli::parse_command_line(runner::arguments_of(argc, argv));
    if (auto* error = std::get_if<runner::cli::CommandLineError>(&result)) {
        (void)runner::platform::write_stderr("error: " + error->message + "\n");
        return 101;
    }
    return 0;
}
