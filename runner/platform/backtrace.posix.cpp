#include <execinfo.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "runner/platform/backtrace.hpp"

namespace runner::platform {

std::vector<std::string> stack_frames(int max_frames) {
    // One frame more than asked for: this function's own, which is left out.
    std::vector<void*> frames(static_cast<std::size_t>(max_frames) + 1);
    int count = ::backtrace(frames.data(), max_frames + 1);
    std::unique_ptr<char*, decltype(&std::free)> symbols(::backtrace_symbols(frames.data(), count), &std::free);
    std::vector<std::string> texts;
    for (int i = 1; i < count; ++i) texts.emplace_back(symbols ? symbols.get()[i] : "<unknown>");
    return texts;
}

}  // namespace runner::platform
