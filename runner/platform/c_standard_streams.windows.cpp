#include "runner/platform/c_standard_streams.hpp"

namespace runner::platform {

// The C runtime on Windows has no way to put a stream of the program's own in
// place of stdout and stderr, so C standard I/O keeps reaching the console.
void route_c_standard_streams(StandardStreamWriter /*writer*/) {}

}  // namespace runner::platform
