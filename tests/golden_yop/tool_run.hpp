#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "runner/platform/io_error.hpp"
#include "runner/platform/process.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/result.hpp"

namespace golden {

// What one finished child process gave back.
struct ToolRun {
    runner::platform::ExitStatus status;
    runner::Bytes stdout_bytes;
    runner::Bytes stderr_bytes;
};

// The suite's own build of the tool: target/debug/yop in the suite's source
// folder, yop.exe on Windows.
std::filesystem::path default_tool_path();

// YOP_BINARY, unchanged, when it is set to valid Unicode text (an empty value
// gives an empty path, which then fails to start); else default_tool_path().
// Read anew on every call.
std::filesystem::path tool_path();

// The path's text, with every character that cannot be shown replaced by
// U+FFFD and every backslash turned into a forward slash.
std::string normalized_path_text(const std::filesystem::path& path);

// A command that starts tool_path() directly, without a shell, in the home
// `home`; the caller appends the tool's arguments.
runner::platform::Command tool_command(const std::filesystem::path& home);

// `bash -c script` in the home `home`. Pipelines always start the default
// tool path, which the scripts embed, so YOP_BINARY does not apply.
runner::platform::Command pipeline_command(const std::filesystem::path& home, std::string script);

// Runs `command` to its end with empty, closed standard input, collecting
// standard output and standard error completely however large they are. No
// time limit. An error means the process could not be started or waited for;
// an output that cannot be read comes back empty.
runner::Result<ToolRun, runner::platform::IoError> run_captured(const runner::platform::Command& command);

// The exit code, or -1 when a signal ended the process.
std::int32_t exit_code(const runner::platform::ExitStatus& status);

// Standard error as UTF-8 text, each ill-formed sequence replaced by U+FFFD.
std::string stderr_text(const ToolRun& run);

// Whether `marker` occurs anywhere in the run's standard error, letter case counting.
bool stderr_contains(const ToolRun& run, std::string_view marker);

}  // namespace golden
