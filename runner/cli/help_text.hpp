#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runner/cli/option_table.hpp"

namespace runner::cli {

// The help text for `program_name` (shown exactly as passed) and the options
// of `table`; hidden options are left out.
std::string help_text(std::string_view program_name, std::span<const OptionSpec> table);

// Writes the help text for the runner's own option table to standard output.
void write_help(std::string_view program_name);

}  // namespace runner::cli
