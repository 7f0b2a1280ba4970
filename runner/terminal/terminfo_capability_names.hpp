#pragma once

#include <array>
#include <string_view>

namespace runner::terminal {

// The standard capability names of each section of a compiled terminal
// description, in the order the format stores them.
extern const std::array<std::string_view, 44> terminfo_boolean_names;
extern const std::array<std::string_view, 39> terminfo_number_names;
extern const std::array<std::string_view, 414> terminfo_string_names;

}  // namespace runner::terminal
