#pragma once

#include <source_location>
#include <string>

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
[[noreturn]] void raise_fatal(std::string message, std::source_location where = std::source_location::current());

}  // namespace runner::engine
