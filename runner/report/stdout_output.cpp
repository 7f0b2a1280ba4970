#include "runner/report/stdout_output.hpp"

#include "runner/platform/console.hpp"

namespace runner::report {

IoStatus StdoutOutput::write(std::string_view bytes) { return platform::write_stdout(bytes); }

IoStatus StdoutOutput::flush() { return {}; }

}  // namespace runner::report
