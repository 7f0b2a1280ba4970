#pragma once

#include <string>

#include "runner/vocabulary/source_location.hpp"

namespace runner::engine {

// The exit status of a run with failed cases and of every error of the runner itself.
inline constexpr int failure_status = 101;

// The early end of a run (platform/early_end.hpp, which says in which order
// it undoes what): undoes what abandoned cases still hold, flushes standard
// output and standard error, the ordered console's held line included, and
// ends the process with `status` at once, without static destructors.
[[noreturn]] void exit_flushed(int status);

// A failure of the runner itself that no reporter can carry (a wrong
// environment value, a refused worker thread): writes the failure text to
// standard error and ends the process with failure_status.
[[noreturn]] void raise_fatal(std::string message, SourceLocation where = SourceLocation::current());

}  // namespace runner::engine
