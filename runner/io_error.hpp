#pragma once

// Input/output errors as the runner's and the golden component's functions
// return them (run_tool, Home::try_create, read_text_file): runner::IoError,
// its runner::IoErrorKind, and runner::IoStatus for an operation that gives
// back no value. The error's texts are found with it, called unqualified:
// display_text(error) and its debug form.

#include "runner/platform/io_error.hpp"

namespace runner {

using platform::IoError;
using platform::IoErrorKind;
using platform::IoStatus;

}  // namespace runner
