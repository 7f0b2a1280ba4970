#pragma once

#include <span>
#include <string>
#include <string_view>

#include "runner/cli/option_table.hpp"

namespace runner::cli {

// The last section of the help text of a suite of C++ cases: the case
// declarations and their attributes, after an empty line.
extern const std::string_view attributes_help;

// The help text for `program_name` (shown exactly as passed) and the options
// of `table`; hidden options are left out. It ends with `cases_section`, what
// the suite's cases are.
std::string help_text(std::string_view program_name, std::span<const OptionSpec> table,
                      std::string_view cases_section = attributes_help);

// Writes the help text for the runner's own option table to standard output.
void write_help(std::string_view program_name, std::string_view cases_section = attributes_help);

}  // namespace runner::cli
