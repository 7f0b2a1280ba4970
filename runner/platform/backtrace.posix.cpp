#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "runner/platform/backtrace.hpp"

namespace runner::platform {

std::vector<std::string> stack_frames() {
    void* frames[64];
    int count = ::backtrace(frames, 64);
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames, count), &std::free);
    std::vector<std::string> lines;
    // This function's own frame is not part of the caller's stack.
    for (int i = 1; i < count; ++i) lines.emplace_back(symbols ? symbols.get()[i] : "<unknown>");
    return lines;
}

}  // namespace runner::platform
