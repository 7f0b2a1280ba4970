#pragma once

#include <string>

#include "runner/engine/case_outcome.hpp"

namespace runner::engine {

// The run log line of a finished case: outcome text, the name, the execution
// time when there is one, and a line feed.
std::string run_log_line(const CaseReport& report);

}  // namespace runner::engine
