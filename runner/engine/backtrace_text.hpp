#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runner/platform/backtrace.hpp"

namespace runner::engine {

// Short: the failing check's position, then the frames of the suite's own
// code from the check down to the runner's call into the case, without the
// runner's and the standard library's frames between them. Full: every frame.
enum class BacktraceStyle { Short, Full };

// "stack backtrace:" and one entry per frame, each with its function and,
// where the debug information has it, its file and line. `frames` are those
// of the thread that raised the failure, innermost first, taken inside the
// failure machinery. `location` ("file:line:col") is where the failure was
// raised; the short form names it as its first entry when a check raised the
// failure.
std::string backtrace_text(const std::vector<platform::StackFrame>& frames, BacktraceStyle style,
                           std::string_view location = {});

}  // namespace runner::engine
