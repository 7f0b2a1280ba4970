#pragma once

#include <string>
#include <variant>
#include <vector>

#include "runner/cli/help_text.hpp"
#include "runner/cli/run_options.hpp"
#include "runner/platform/io_error.hpp"

namespace runner::cli {

// The help text was written to standard output.
struct HelpShown {};
// The command line was refused; the message has no line end.
struct CommandLineError {
    std::string message;
};

// The `--logfile` warning could not be written to standard output; the
// listing or the run must not start.
struct WarningNotWritten {
    platform::IoError error;
};

using ParseResult = std::variant<HelpShown, CommandLineError, WarningNotWritten, RunOptions>;

// Turns the argument list (program name first) and the environment into
// RunOptions, or shows the help, ending with `cases_help`, or refuses the
// command line.
ParseResult parse_command_line(const std::vector<std::string>& arguments,
                               std::string_view cases_help = attributes_help);

}  // namespace runner::cli
