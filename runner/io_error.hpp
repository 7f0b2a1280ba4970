#pragma once

// Input/output errors as the runner's and the golden component's functions
// return them (run_tool, Home::try_create, read_text_file): the error, its
// kind, its debug and display texts, and the status of an operation that
// gives back no value.

#include "runner/platform/io_error.hpp"

namespace runner {

using platform::debug_text;
using platform::display_text;
using platform::IoError;
using platform::IoErrorKind;
using platform::IoStatus;
using platform::kind_name;

}  // namespace runner
