/*
 * Sends report bytes to the capture console, and opens that stream either bare or, for colour,
 * handed over to the terminal output that is built on it.
 */
#include "runner/report/stdout_output.hpp"

#include "runner/capture/ordered_console.hpp"
#include "runner/terminal/terminal_open.hpp"

namespace runner::report {

IoStatus StdoutOutput::write(std::string_view bytes) { return capture::console_write_out(bytes); }

IoStatus StdoutOutput::flush() { return capture::console_flush_out(); }

std::unique_ptr<ReportOutput> open_stdout_output(bool colored) {
    if (!colored) return std::make_unique<StdoutOutput>();
    return terminal::open_process_terminal_output(std::make_unique<StdoutOutput>());
}

}  // namespace runner::report
