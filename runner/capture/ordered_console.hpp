#pragma once

#include <string_view>

#include "runner/platform/io_error.hpp"

namespace runner::capture {

// The process's standard output and standard error as one ordered path, over
// the platform's console (platform/console.hpp). The
// reports and every write of a case that is not captured pass through here,
// so the bytes reach a terminal, a pipe or a file in the order they were
// written, whichever thread wrote them.

// Standard output is line-buffered: the bytes up to the last line feed go out
// with this call, the rest with a later line feed or flush.
platform::IoStatus console_write_out(std::string_view bytes);
platform::IoStatus console_flush_out();

// Standard error is not buffered.
platform::IoStatus console_write_err(std::string_view bytes);

// For a fatal end of the process: flushes standard output, then keeps both
// streams to the calling thread for good; any other thread that writes blocks
// until the process is gone.
void console_hold_for_exit();

}  // namespace runner::capture
