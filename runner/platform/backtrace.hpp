#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace runner::platform {

// One frame of a thread's stack. A function inlined into another has a frame
// of its own, just above the one it was inlined into.
struct StackFrame {
    std::string function;  // readable (demangled) name; empty when unknown
    std::string file;      // source file from the debug information; empty without it
    std::uint32_t line = 0;
};

// The calling thread's stack, innermost first, starting with the caller of
// this function; at most `max_frames` frames. Takes little of the calling
// thread's stack, so that it serves on the smallest stacks a case may have.
std::vector<StackFrame> stack_frames(int max_frames);

}  // namespace runner::platform
