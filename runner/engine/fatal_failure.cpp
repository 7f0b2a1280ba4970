/*
 * Ends the process early with its output flushed: raise_fatal writes its text first, then leaves
 * through exit_flushed.
 */
#include "runner/engine/fatal_failure.hpp"

#include <cstdio>
#include <iostream>

#include "runner/capture/ordered_console.hpp"
#include "runner/engine/failure_text.hpp"
#include "runner/platform/early_end.hpp"

namespace runner::engine {
namespace {

void flush_outputs() {
    std::cout.flush();
    std::cerr.flush();
    // A null argument flushes every open C output stream, not just standard output.
    std::fflush(nullptr);
    (void)capture::console_flush_out();
}

}  // namespace

void exit_flushed(int status) { platform::end_early(status, flush_outputs); }

void raise_fatal(std::string message, SourceLocation where) {
    write_failure_text(message, check_location_text(where));
    exit_flushed(failure_status);
}

}  // namespace runner::engine
