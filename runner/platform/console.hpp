#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "runner/platform/io_error.hpp"

namespace runner::platform {

// From now on the writes below go where standard output and standard error
// go at this call, whatever the program later does to those descriptors:
// the reports belong to the runner, not to a case that redirects its output.
// A child forked without exec drops the copies and writes to its own
// standard output and error.
void keep_standard_outputs();

// Writes all of `bytes` straight to the process's standard output or error
// (as kept above), bypassing the print facilities, which may be capturing a
// case's output.
IoStatus write_stdout(std::string_view bytes);
IoStatus write_stderr(std::string_view bytes);

// Whether standard output is an interactive terminal.
bool stdout_is_terminal();

// Makes writes to a closed pipe fail with an error instead of ending the process.
void ignore_broken_pipe_signal();

// Whether this platform's console colours text through text attributes
// rather than escape sequences (true on Windows only).
bool console_has_text_attributes();

// The text attribute of the console that standard output writes to; nothing
// when standard output is not such a console.
std::optional<std::uint16_t> stdout_console_attribute();

// Sets that text attribute; no effect when standard output is not such a console.
void set_stdout_console_attribute(std::uint16_t attribute);

}  // namespace runner::platform
