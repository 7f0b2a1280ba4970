#include "runner/engine/fatal_failure.hpp"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "runner/capture/ordered_console.hpp"
#include "runner/engine/failure_text.hpp"
#include "runner/platform/abandonment.hpp"
#include "runner/platform/interruption.hpp"
#include "runner/platform/orphans.hpp"

namespace runner::engine {

void exit_flushed(int status) {
    platform::yield_to_interruption();
    // Cases abandoned by fail-fast or an error leave no home and no tool behind.
    platform::AbandonRegistry::process().abandon();
    // And what their tools left outside their process groups.
    platform::end_adopted_orphans();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    (void)capture::console_flush_out();
    std::_Exit(status);
}

void raise_fatal(std::string message, SourceLocation where) {
    write_failure_text(message, check_location_text(where));
    exit_flushed(failure_status);
}

}  // namespace runner::engine
