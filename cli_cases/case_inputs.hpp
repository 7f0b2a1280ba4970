#pragma once

// What a case folder asks of the tool: the files cmd, env, stdin and timeout,
// read into one value before the tool starts.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/vocabulary/result.hpp"

namespace cli_cases {

// One line of `env`: a variable to set (`NAME=value`) or to remove (`-NAME`).
struct EnvironmentChange {
    std::string name;
    std::optional<std::string> value;  // none removes the variable

    bool operator==(const EnvironmentChange&) const = default;
};

struct CaseInputs {
    std::vector<std::string> arguments;
    std::vector<EnvironmentChange> environment;
    std::string input;  // the bytes of `stdin`, empty without one
    std::optional<std::chrono::milliseconds> time_limit;
    bool has_files = false;  // whether `files/` is there to be copied into the home

    bool operator==(const CaseInputs&) const = default;
};

// Why a file of a case folder cannot be used: the file's name within the
// folder ("cmd", "env", ...) and what is wrong with it.
struct CaseFolderError {
    std::string file;
    std::string problem;

    bool operator==(const CaseFolderError&) const = default;
};

// The lines of `bytes`: split at each line feed, a carriage return before a
// line end dropped; a last line without a line feed counts, an empty text has
// no lines.
std::vector<std::string> split_lines(std::string_view bytes);

// `cmd`: one argument per line, exactly as written, except that a line
// ending in a backslash goes on with the next line, the backslash standing for
// a line feed within the argument ("a\\" then "b" is the one argument
// "a", line feed, "b"); a line ending in two backslashes ends in one.
std::vector<std::string> parse_arguments(std::string_view bytes);

// What `exitcode` accepts: one exit code (a signal counting as -1, as in a
// golden .exitcode file), any exit ("*"), or any exit but 0 ("!0"); these two
// never a signal.
struct ExitExpectation {
    enum class Kind { Exactly, AnyExit, NonZero };
    Kind kind = Kind::Exactly;
    std::int32_t code = 0;

    bool operator==(const ExitExpectation&) const = default;
};

// Whether a tool that exited with `code` (none: a signal ended it) meets `expected`.
bool meets(const ExitExpectation& expected, std::optional<int> code);

// The exitcode file's text for `expected`, ended by a line feed.
std::string exit_expectation_text(const ExitExpectation& expected);

// `env`: `NAME=value` or `-NAME` on each line; empty lines are skipped. The
// problem names the first line that is neither, by number. Problems read
// after the file's name ("env has line 2, ...").
runner::Result<std::vector<EnvironmentChange>, std::string> parse_environment(std::string_view bytes);

// `timeout`: seconds above zero, as digits with at most three decimals
// ("2", "0.5", "1.250"), white space around them allowed.
runner::Result<std::chrono::milliseconds, std::string> parse_timeout(std::string_view bytes);

// What `exitcode` in `folder` expects: its UTF-8 text, white space around it
// trimmed, "*", "!0" or one signed 32-bit decimal number.
runner::Result<ExitExpectation, CaseFolderError> read_expected_exit_code(const std::filesystem::path& folder);

// What the folder of cases gives every case before its own: its `env` lines
// and its `files/`.
struct SharedInputs {
    std::vector<EnvironmentChange> environment;
    bool has_files = false;

    bool operator==(const SharedInputs&) const = default;
};

// Reads `env` and `files/` of `folder`, either of which may be missing.
runner::Result<SharedInputs, CaseFolderError> read_shared_inputs(const std::filesystem::path& folder);

// The steps of a case folder without `cmd`: its subfolders but `files` and
// `after`, in name order; none when it has a `cmd` or no such subfolder.
std::vector<std::filesystem::path> step_folders(const std::filesystem::path& folder);

// Reads the case folder at `folder`: `cmd` must be there, `env`, `stdin`,
// `timeout` and `files/` may be.
runner::Result<CaseInputs, CaseFolderError> read_case_inputs(const std::filesystem::path& folder);

}  // namespace cli_cases
