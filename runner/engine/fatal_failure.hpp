#pragma once

#include <string>

#include "runner/vocabulary/source_location.hpp"

namespace runner::engine {

// The exit status of a run with failed cases and of every error of the runner itself.
inline constexpr int failure_status = 101;

// Undoes what abandoned cases still hold (see platform/abandonment.hpp),
// flushes standard output and standard error and ends the process with
// `status` at once. Cases abandoned by fail-fast or an error may still be
// running, so static destructors must not run underneath them.
[[noreturn]] void exit_flushed(int status);

// A failure of the runner itself that no reporter can carry (a wrong
// environment value, a refused worker thread): writes the failure text to
// standard error and ends the process with failure_status.
[[noreturn]] void raise_fatal(std::string message, SourceLocation where = SourceLocation::current());

}  // namespace runner::engine
