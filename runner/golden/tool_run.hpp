#pragma once

// Running the tool under test: the command to start (program, arguments,
// environment, input, working folder, time limit), run_tool, and what a
// finished run gave back.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/io_error.hpp"
#include "runner/vocabulary/bytes.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/result.hpp"
#include "runner/vocabulary/source_location.hpp"

namespace runner::golden {

// One start of the tool under test: what runs, with what, where, and for how long.
struct ToolCommand {
    // A path, or a bare name searched for on the search path.
    std::filesystem::path program;
    std::vector<std::string> arguments = {};
    // Set on top of the runner's own environment, in order: a later entry
    // replaces an earlier one, or an inherited variable, of the same name.
    std::vector<std::pair<std::string, std::string>> environment = {};
    // Inherited variables the tool starts without (a later `env` of the same name still applies).
    std::vector<std::string> removed = {};
    // The bytes on the tool's standard input, which then ends; empty means an
    // empty, closed standard input.
    std::string input = {};
    // Where the tool starts; empty means the runner's own working folder.
    std::filesystem::path working_directory = {};
    // After this long the tool's whole process group is ended and the case
    // fails with a text naming the limit; none means no limit.
    std::optional<std::chrono::milliseconds> time_limit = {};

    ToolCommand& arg(std::string argument);
    ToolCommand& env(std::string name, std::string value);
    ToolCommand& env_remove(std::string name);
    ToolCommand& stdin_bytes(std::string bytes);
    ToolCommand& in_directory(std::filesystem::path directory);
    ToolCommand& limit(std::chrono::milliseconds duration);
};

// What one finished run of the tool gave back.
struct ToolRun {
    // Set when the tool exited by itself (on Windows always: the 32-bit exit
    // value read as signed).
    std::optional<int> code;
    // Set when a signal ended it.
    std::optional<int> signal;
    Bytes stdout_bytes;
    Bytes stderr_bytes;
};

// The exit code, or -1 when a signal ended the tool.
std::int32_t exit_code(const ToolRun& run);

// Standard error as UTF-8 text, each ill-formed sequence replaced by U+FFFD.
std::string stderr_text(const ToolRun& run);

// Whether `marker` occurs anywhere in the run's standard error, letter case counting.
bool stderr_contains(const ToolRun& run, std::string_view marker);

// The bytes a tool may write to each of its outputs: the value of
// GOLDEN_OUTPUT_LIMIT when set, else 256 MiB, more than any golden test
// needs. A tool that writes more is ended, its whole process group with it,
// before the runner holds more than that of the output, and the case fails
// with "<program> wrote more than <limit> bytes to its standard output"
// (or error) and a word on the variable. An error when the variable holds
// anything but a positive whole number of bytes. Read anew on every call.
Result<std::uint64_t, IoError> output_limit();

// Runs `command` to its end, feeding its input while collecting standard
// output and standard error completely up to the output limit. The tool
// leads a process group of its own, which is ended when the run is abandoned
// or interrupted. An error means the tool could not be started or waited
// for, or the output limit is set wrong; an output that cannot be read comes
// back empty. When the time limit passes, the whole group is ended and the
// case fails with "<program> did not end within <limit>" (the limit in
// seconds as written, e.g. "2s" or "0.5s"), raised at `where`, as is the
// failure of an output past its limit. The time limit covers the whole run:
// a tool that closes its outputs and goes on running is ended too.
Result<ToolRun, IoError> run_tool(const ToolCommand& command, SourceLocation where = SourceLocation::current());

// A run that one of its limits may have cut short.
struct BoundedRun {
    enum class Cut { None, Late, OutputPastLimit };
    // None when a limit cut the run short, its whole process group then ended.
    std::optional<ToolRun> run;
    Cut cut = Cut::None;
    // The failure's text when the run was cut short.
    std::string failure = {};
};

// As run_tool, for a caller that places every failure itself.
Result<BoundedRun, IoError> run_tool_bounded(const ToolCommand& command);

// As run_tool, for a caller that places the failure of a late run itself: a
// run that passes its time limit (its whole process group then ended) gives
// none. An output past its limit fails the case at `where`.
Result<std::optional<ToolRun>, IoError> run_tool_in_time(const ToolCommand& command,
                                                         SourceLocation where = SourceLocation::current());

// What the failure of a run past its limit says: "<program> did not end within <limit>".
std::string late_text(const ToolCommand& command);

// A time limit as that failure names it: seconds, written as short as they
// can be without losing a digit ("2s", "0.5s", "0.001s").
std::string limit_text(std::chrono::milliseconds limit);

// The value of the environment variable `variable` when it is set to valid
// Unicode text (an empty value gives an empty path, which then fails to
// start); else `fallback`. Read anew on every call.
std::filesystem::path tool_path_from(std::string_view variable, const std::filesystem::path& fallback);

// The value of the environment variable `variable` when it is set to valid
// Unicode text; else none, as for the runner's own variables. Read anew on
// every call.
std::optional<std::string> env_text(std::string_view variable);

// The path's text, with every character that cannot be shown replaced by
// U+FFFD and every backslash turned into a forward slash.
std::string normalized_path_text(const std::filesystem::path& path);

}  // namespace runner::golden
