#pragma once

// A failure whose position is a place in a file that is not C++ source: the
// line of a case folder's expected output that disagrees, rather than the
// check that noticed it. Every other check keeps its own source position.

#include <string>
#include <string_view>

#include "runner/vocabulary/source_location.hpp"

namespace runner::engine {

// Writes the failure text for `message` naming `location` ("file:line:col")
// as the position, and raises CaseFailure at `raised_by`, the check that
// found the disagreement.
[[noreturn]] void raise_failure_at(std::string message, std::string_view location,
                                   SourceLocation raised_by = SourceLocation::current());

}  // namespace runner::engine
