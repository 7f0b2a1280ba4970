#pragma once

// Threads whose output stays with the case that started them.

#include "runner/capture/capture.hpp"

namespace runner {

using capture::captured_thread;

}  // namespace runner
