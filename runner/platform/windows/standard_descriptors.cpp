#include "runner/platform/standard_descriptors.hpp"

namespace runner::platform {

// Windows never hands a closed standard handle's slot to a file opened later,
// so there is nothing to hold.
void hold_standard_descriptors() {}

}  // namespace runner::platform
