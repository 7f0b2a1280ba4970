#pragma once

// Threads whose output stays with the case that started them.

#include "runner/engine/capture.hpp"

namespace runner {

using engine::captured_thread;

}  // namespace runner
