#include "runner/platform/interruption.hpp"

namespace runner::platform {

// Console control events keep the system's default handling on Windows: the
// process ends at once, as it did before the runner watched for signals.
void watch_interruptions(std::function<void()> /*clean_up*/) {}

}  // namespace runner::platform
