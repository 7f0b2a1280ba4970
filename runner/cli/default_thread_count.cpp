#include "runner/cli/default_thread_count.hpp"

#include <optional>
#include <string>

#include "runner/engine/fatal_failure.hpp"
#include "runner/platform/environment.hpp"
#include "runner/platform/thread.hpp"
#include "runner/vocabulary/unsigned_decimal.hpp"

namespace runner::cli {

// Read on every call: the runner asks once while setting up the reporter and
// once when starting the workers, and never while listing.
std::uint64_t default_thread_count() {
    std::optional<std::string> variable = platform::env_text("TEST_THREADS");
    if (!variable) return platform::logical_processor_count();
    auto number = parse_unsigned_decimal(*variable);
    if (!number || number.value() == 0)
        engine::raise_fatal("TEST_THREADS is `" + *variable + "`, should be a positive integer.");
    return number.value();
}

}  // namespace runner::cli
