// Placeholder definitions of the golden component's interface, replaced by
// the real ones as they are built.
#include "runner/golden/tool_run.hpp"
#include "runner/runner.hpp"

namespace runner::golden {

ToolCommand& ToolCommand::arg(std::string argument) { arguments.push_back(std::move(argument)); return *this; }
// Appends without looking for the name, so setting one name twice keeps both pairs in call order.
ToolCommand& ToolCommand::env(std::string name, std::string value) { environment.emplace_back(std::move(name), std::move(value)); return *this; }
ToolCommand& ToolCommand::env_remove(std::string name) { removed.push_back(std::move(name)); return *this; }
ToolCommand& ToolCommand::stdin_bytes(std::string bytes) { input = std::move(bytes); return *this; }
ToolCommand& ToolCommand::in_directory(std::filesystem::path directory) { working_directory = std::move(directory); return *this; }
ToolCommand& ToolCommand::limit(std::chrono::milliseconds duration) { time_limit = duration; return *this; }
// A run without a code, such as one a signal ended, reads as -1.
std::int32_t exit_code(const ToolRun& run) { return run.code.value_or(-1); }
std::string stderr_text(const ToolRun&) { return {}; }
bool stderr_contains(const ToolRun&, std::string_view) { return false; }
Result<ToolRun, platform::IoError> run_tool(const ToolCommand&) { RUNNER_FAIL("not built yet"); }
// The variable's name is ignored, so the environment has no say and the caller gets a copy of its
// fallback.
std::filesystem::path tool_path_from(std::string_view, const std::filesystem::path& fallback) { return fallback; }
// Gives the path's own text; separators stay as they are, so a backslash is not turned into a
// slash here.
std::string normalized_path_text(const std::filesystem::path& path) { return path.string(); }

}  // namespace runner::golden
