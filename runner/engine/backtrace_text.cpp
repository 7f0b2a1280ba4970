#include "runner/engine/backtrace_text.hpp"

#include <algorithm>
#include <string_view>

namespace runner::engine {
namespace {

// Frames above the check: the failure machinery that takes the backtrace, of
// a fatal or a non-fatal check.
bool raises_failure(const platform::StackFrame& frame) {
    return frame.function.starts_with("runner::engine::raise_failure(") ||
           frame.function.starts_with("runner::engine::record_failure(");
}

// Without a raising check (something else was thrown and caught), the
// machinery starts where the failure text is written.
bool writes_failure_text(const platform::StackFrame& frame) {
    return frame.function.starts_with("runner::engine::write_failure_text(");
}

// The runner's call into the case: frames below it start the case.
bool calls_into_case(const platform::StackFrame& frame) {
    return frame.function.starts_with("runner::engine::") && frame.function.find("::call_entry(") != std::string::npos;
}

// The function's qualified name without its return type, template arguments
// and parameters: "runner::engine::assert_equal" for
// "void runner::engine::assert_equal<int, int>(int const&, int const&)".
std::string qualified_name(std::string_view function) {
    constexpr std::string_view anonymous = "(anonymous namespace)";
    std::string name;
    int depth = 0;
    for (std::size_t at = 0; at < function.size(); ++at) {
        if (function.substr(at).starts_with(anonymous)) {
            name += "anonymous";
            at += anonymous.size() - 1;
            continue;
        }
        char c = function[at];
        if (c == '(' && depth == 0 && name.ends_with("decltype")) {
            // A return type such as decltype(auto): skipped with its parentheses.
            for (int parentheses = 0; at < function.size(); ++at) {
                if (function[at] == '(') ++parentheses;
                if (function[at] == ')' && --parentheses == 0) break;
            }
            continue;
        }
        if (c == '(' && depth == 0) break;
        if (c == '<') {
            ++depth;
        } else if (c == '>') {
            --depth;
        } else if (depth == 0) {
            name += c;
        }
    }
    std::size_t space = name.rfind(' ');
    return space == std::string::npos ? name : name.substr(space + 1);
}

// A frame of the runner or of the standard library (std::function,
// std::__invoke and the like), which the short form leaves out between the
// check and the case. A function inlined into another is named without its
// namespace (__invoke_impl<...>), so its file tells whose it is.
bool is_own_frame(const platform::StackFrame& frame) {
    std::string name = qualified_name(frame.function);
    for (std::string_view own : {"runner::", "std::", "__gnu_cxx::"})
        if (name.starts_with(own)) return true;
    std::string file = frame.file;
    std::replace(file.begin(), file.end(), '\\', '/');
    for (std::string_view own_folder :
         {"/include/c++/", "runner/engine/", "runner/vocabulary/", "runner/platform/", "runner/golden/"})
        if (file.find(own_folder) != std::string::npos) return true;
    return false;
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

std::string entry_number(std::size_t index) {
    std::string number = std::to_string(index);
    return std::string(number.size() < 4 ? 4 - number.size() : 0, ' ') + number + ": ";
}

std::string frame_text(std::size_t index, const platform::StackFrame& frame) {
    std::string text = entry_number(index);
    text += frame.function.empty() ? "<unknown>" : frame.function;
    text += "\n";
    if (!frame.file.empty()) text += "             at " + frame.file + ":" + std::to_string(frame.line) + "\n";
    return text;
}

}  // namespace

std::string backtrace_text(const Frames& frames, BacktraceStyle style, std::string_view location) {
    std::string text = "stack backtrace:\n";
    std::size_t index = 0;
    if (style == BacktraceStyle::Full) {
        for (const platform::StackFrame& frame : frames) text += frame_text(index++, frame);
        return text;
    }
    auto first = first_shown(frames);
    auto entry = std::find_if(first, frames.end(), calls_into_case);
    if (entry == frames.end()) {
        // Not a case's stack (a failure outside any case): shown whole.
        for (auto frame = first; frame != frames.end(); ++frame) text += frame_text(index++, *frame);
    } else {
        if (!location.empty() && std::any_of(frames.begin(), frames.end(), raises_failure))
            text += entry_number(index++) + "the failing check\n             at " + std::string(location) + "\n";
        for (auto frame = first; frame != entry; ++frame)
            if (!is_own_frame(*frame)) text += frame_text(index++, *frame);
    }
    text += "note: Some details are omitted, run with `TEST_BACKTRACE=full` for a verbose backtrace.\n";
    return text;
}

}  // namespace runner::engine
