#pragma once

#include <cstdint>

namespace runner::cli {

// The worker count when --test-threads is absent: TEST_THREADS, else the
// number of logical processors. A bad TEST_THREADS is a fatal runner failure.
std::uint64_t default_thread_count();

}  // namespace runner::cli
