#pragma once

#include <string>
#include <vector>

#include "runner/platform/backtrace.hpp"

namespace runner::engine {

// Short: only the frames from the failing check down to the runner's call
// into the case. Full: every frame.
enum class BacktraceStyle { Short, Full };

// "stack backtrace:" and one entry per frame, each with its function and,
// where the debug information has it, its file and line. `frames` are those
// of the thread that raised the failure, innermost first, taken inside the
// failure machinery.
std::string backtrace_text(const std::vector<platform::StackFrame>& frames, BacktraceStyle style);

}  // namespace runner::engine
