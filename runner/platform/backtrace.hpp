#pragma once

#include <string>
#include <vector>

namespace runner::platform {

// One line per frame of the calling thread's stack, innermost first, as far
// as the platform can name them; empty where it cannot walk the stack.
std::vector<std::string> stack_frames();

}  // namespace runner::platform
