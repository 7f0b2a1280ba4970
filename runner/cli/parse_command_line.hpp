#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "runner/cli/run_options.hpp"

namespace runner::cli {

// The help text was written to standard output.
struct HelpShown {};
// The command line was refused; the message has no line end.
struct CommandLineError {
    std::string message;
};

using ParseResult = std::variant<HelpShown, CommandLineError, RunOptions>;

// Turns the argument list (program name first) and the environment into
// RunOptions, or shows the help, or refuses the command line.
ParseResult parse_command_line(const std::vector<std::string>& arguments);

// The worker count when --test-threads is absent: TEST_THREADS, else the
// number of logical processors. A bad TEST_THREADS is a fatal runner failure.
std::uint64_t default_thread_count();

}  // namespace runner::cli
