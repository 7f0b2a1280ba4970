#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <charconv>
#include <cstdint>

#include "runner/platform/backtrace.hpp"

namespace runner::platform {

// Return addresses only, in place of the function's name: a static mingw build
// carries no symbol files for the system's symbol handler to read.
std::vector<StackFrame> stack_frames(int max_frames) {
    std::vector<void*> frames(static_cast<std::size_t>(max_frames > 0 ? max_frames : 0));
    // Skips this function's own frame.
    USHORT count = ::RtlCaptureStackBackTrace(1, static_cast<DWORD>(frames.size()), frames.data(), nullptr);
    std::vector<StackFrame> texts;
    for (USHORT i = 0; i < count; ++i) {
        char digits[2 * sizeof(std::uintptr_t)];
        auto converted = std::to_chars(digits, digits + sizeof digits, reinterpret_cast<std::uintptr_t>(frames[i]), 16);
        texts.push_back(StackFrame{.function = "[0x" + std::string(digits, converted.ptr) + "]"});
    }
    return texts;
}

}  // namespace runner::platform
