#pragma once

// How the yop suite starts its tool: the stand-in build in the suite's source
// folder, or YOP_BINARY, with the home variables yop reads. Runs, their
// results and their texts are the golden component's.

#include <filesystem>
#include <string>

#include "runner/golden/tool_run.hpp"

namespace golden {

using runner::golden::exit_code;
using runner::golden::normalized_path_text;
using runner::golden::stderr_contains;
using runner::golden::stderr_text;
using runner::golden::ToolCommand;
using runner::golden::ToolRun;

// The suite's own build of the tool: target/debug/yop in the suite's source
// folder, yop.exe on Windows.
std::filesystem::path default_tool_path();

// YOP_BINARY, unchanged, when it is set to valid Unicode text (an empty value
// gives an empty path, which then fails to start); else default_tool_path().
// Read anew on every call.
std::filesystem::path tool_path();

// A command that starts tool_path() directly, without a shell, in the home
// `home`; the caller appends the tool's arguments.
ToolCommand tool_command(const std::filesystem::path& home);

// `bash -c script` in the home `home`. Pipelines always start the default
// tool path, which the scripts embed, so YOP_BINARY does not apply.
ToolCommand pipeline_command(const std::filesystem::path& home, std::string script);

// Runs `command` to its end with empty, closed standard input and no time
// limit, collecting both outputs whole; an error means the tool could not be
// started or waited for.
inline runner::Result<ToolRun, runner::IoError> run_captured(const ToolCommand& command) {
    return runner::golden::run_tool(command);
}

}  // namespace golden
