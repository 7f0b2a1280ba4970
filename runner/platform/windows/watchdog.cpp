#include "runner/platform/watchdog.hpp"

namespace runner::platform {

// No watchdog here: a process of its own would need a second program image
// to run, and ends the runner cannot see are left as they are.
void start_watchdog() {}

std::uint64_t watch_leftover(const Leftover& /*leftover*/) { return 0; }

void unwatch_leftover(std::uint64_t /*id*/) {}

}  // namespace runner::platform
