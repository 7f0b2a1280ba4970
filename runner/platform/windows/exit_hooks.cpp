#include <cstdlib>

#include "runner/platform/exit_hooks.hpp"

namespace runner::platform {

void call_at_exit(void (*hook)()) { std::atexit(hook); }

}  // namespace runner::platform
