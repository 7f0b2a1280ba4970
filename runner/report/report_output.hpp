#pragma once

#include "runner/terminal/text_output.hpp"

namespace runner::report {

using platform::IoError;
using platform::IoStatus;

// Standard terminal colour numbers; 8 to 15 are the bright forms of 0 to 7.
namespace color {
inline constexpr unsigned red = 1;
inline constexpr unsigned green = 2;
inline constexpr unsigned yellow = 3;
inline constexpr unsigned cyan = 6;
}  // namespace color

// Where a reporter writes: standard output as a plain stream, or as a
// terminal that can also switch colours; reporters switch colours only when
// is_terminal() answers true.
using ReportOutput = terminal::TextOutput;

}  // namespace runner::report
