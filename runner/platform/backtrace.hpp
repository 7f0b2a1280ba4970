#pragma once

#include <string>
#include <vector>

namespace runner::platform {

// The calling thread's stack as one text per frame, innermost first, starting
// with the caller of this function; at most `max_frames` frames. A frame whose
// symbol cannot be found reads "<unknown>".
std::vector<std::string> stack_frames(int max_frames);

}  // namespace runner::platform
