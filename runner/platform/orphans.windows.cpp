#include "runner/platform/orphans.hpp"

namespace runner::platform {

// Windows has no adoption of orphaned processes: a process whose parent ends
// keeps running on its own, out of the runner's reach.
void adopt_orphans() {}

void end_adopted_orphans() {}

}  // namespace runner::platform
