#pragma once

#include <string_view>

#include "runner/platform/io_error.hpp"

namespace runner::platform {

// Writes all of `bytes` straight to the process's standard output or error,
// bypassing the C++ streams (which may be capturing a case's output).
IoStatus write_stdout(std::string_view bytes);
IoStatus write_stderr(std::string_view bytes);

// Whether standard output is an interactive terminal.
bool stdout_is_terminal();

// Makes writes to a closed pipe fail with an error instead of ending the process.
void ignore_broken_pipe_signal();

}  // namespace runner::platform
