#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <charconv>
#include <cstdint>

#include "runner/platform/backtrace.hpp"

namespace runner::platform {

// Return addresses only: a static mingw build carries no symbol files for the
// system's symbol handler to read.
std::vector<std::string> stack_frames() {
    void* frames[64];
    // Skips this function's own frame.
    USHORT count = ::RtlCaptureStackBackTrace(1, 64, frames, nullptr);
    std::vector<std::string> lines;
    for (USHORT i = 0; i < count; ++i) {
        char digits[2 + 16];
        auto [end, error] = std::to_chars(digits, digits + sizeof digits, reinterpret_cast<std::uintptr_t>(frames[i]), 16);
        lines.emplace_back("[0x" + std::string(digits, end) + "]");
    }
    return lines;
}

}  // namespace runner::platform
