/*
 * Writes the failure under the given location, then throws a CaseFailure that carries raised_by
 * instead.
 */
#include "runner/engine/positioned_failure.hpp"

#include <utility>

#include "runner/engine/failure.hpp"
#include "runner/engine/failure_text.hpp"
#include "runner/engine/started_threads.hpp"

namespace runner::engine {

void raise_failure_at(std::string message, std::string_view location, SourceLocation raised_by) {
    write_failure_text(message, location);
    (void)record_on_started_thread(message, std::string(location));
    // The move comes last because both calls above read message.
    throw CaseFailure{std::move(message), raised_by};
}

}  // namespace runner::engine
