#pragma once

#include "runner/cli/run_options.hpp"

namespace runner::terminal {

// Whether the pretty and terse reports colour their words: always, never, or
// under auto exactly when output capture is on and standard output is a
// terminal. The number of worker threads plays no part.
bool use_color(cli::ColorMode mode, bool no_capture, bool stdout_is_terminal);

}  // namespace runner::terminal
