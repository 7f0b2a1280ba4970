#include "runner/engine/backtrace_text.hpp"

#include <algorithm>
#include <string_view>

namespace runner::engine {
namespace {

// Frames above the check: the failure machinery that takes the backtrace.
bool raises_failure(const platform::StackFrame& frame) {
    return frame.function.starts_with("runner::engine::raise_failure(");
}

// Without a raising check (something else was thrown and caught), the
// machinery starts where the failure text is written.
bool writes_failure_text(const platform::StackFrame& frame) {
    return frame.function.starts_with("runner::engine::write_failure_text(");
}

// The runner's call into the case: frames below it start the case.
bool calls_into_case(const platform::StackFrame& frame) {
    return frame.function.starts_with("runner::engine::") &&
           frame.function.find("::call_entry(") != std::string::npos;
}

using Frames = std::vector<platform::StackFrame>;

// One past the last frame of the failure machinery.
Frames::const_iterator first_shown(const Frames& frames) {
    for (auto is_machinery : {raises_failure, writes_failure_text}) {
        auto last = std::find_if(frames.rbegin(), frames.rend(), is_machinery);
        if (last != frames.rend()) return last.base();
    }
    return frames.begin();
}

std::string frame_text(std::size_t index, const platform::StackFrame& frame) {
    std::string number = std::to_string(index);
    std::string text = std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + ": ";
    text += frame.function.empty() ? "<unknown>" : frame.function;
    text += "\n";
    if (!frame.file.empty()) text += "             at " + frame.file + ":" + std::to_string(frame.line) + "\n";
    return text;
}

}  // namespace

std::string backtrace_text(const Frames& frames, BacktraceStyle style) {
    auto first = frames.begin();
    auto end = frames.end();
    if (style == BacktraceStyle::Short) {
        first = first_shown(frames);
        auto entry = std::find_if(first, frames.end(), calls_into_case);
        if (entry != frames.end()) end = entry + 1;
    }
    std::string text = "stack backtrace:\n";
    std::size_t index = 0;
    for (auto frame = first; frame != end; ++frame) text += frame_text(index++, *frame);
    if (style == BacktraceStyle::Short)
        text += "note: Some details are omitted, run with `TEST_BACKTRACE=full` for a verbose backtrace.\n";
    return text;
}

}  // namespace runner::engine
