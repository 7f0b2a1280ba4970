#pragma once

#include <array>
#include <string>
#include <string_view>

#include "runner/terminal/terminfo_description.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::terminal {

// Reads a compiled terminal description: the legacy form with 16-bit numbers
// or the form with 32-bit numbers, each optionally followed by the section of
// user-defined capabilities. Any inconsistency (a count or offset that points
// outside the data, a string without its terminating NUL, a truncated
// section) makes the whole description unusable; the error says what was wrong.
Result<TerminfoDescription, std::string> parse_terminfo(std::string_view bytes);

// The standard capability names of each section of a compiled terminal
// description, in the order the format stores them.
extern const std::array<std::string_view, 44> terminfo_boolean_names;
extern const std::array<std::string_view, 39> terminfo_number_names;
extern const std::array<std::string_view, 414> terminfo_string_names;

}  // namespace runner::terminal
