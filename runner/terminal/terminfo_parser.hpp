#pragma once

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

}  // namespace runner::terminal
