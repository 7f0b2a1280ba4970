#include "runner/report/stdout_output.hpp"

#include "runner/platform/console.hpp"
#include "runner/terminal/terminal_open.hpp"

namespace runner::report {

IoStatus StdoutOutput::write(std::string_view bytes) { return platform::write_stdout(bytes); }

IoStatus StdoutOutput::flush() { return {}; }

std::unique_ptr<ReportOutput> open_stdout_output() {
    return terminal::open_process_terminal_output(std::make_unique<StdoutOutput>());
}

}  // namespace runner::report
