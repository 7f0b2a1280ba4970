#include "runner/cli/parse_command_line.hpp"

#include "runner/platform/thread.hpp"

namespace runner::cli {

// Placeholder until the command line lands: the default options.
ParseResult parse_command_line(const std::vector<std::string>&) { return RunOptions{}; }

std::uint64_t default_thread_count() { return platform::logical_processor_count(); }

}  // namespace runner::cli
