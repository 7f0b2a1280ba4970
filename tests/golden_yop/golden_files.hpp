#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/result.hpp"

namespace golden {

// tests/golden/yop in the suite's source folder.
std::filesystem::path golden_dir();

// The golden file of `key` with `extension` (".exitcode", ".stdout").
std::filesystem::path golden_file(std::string_view key, std::string_view extension);

// The exit code recorded in the golden file "<key>.exitcode", or a failed case
// when the file cannot be read as UTF-8 text or does not hold one number.
std::int32_t golden_exit_code(std::string_view key);

// Every byte of the golden file "<key>.stdout", or a failed case when it cannot be read.
runner::Bytes golden_stdout(std::string_view key);

// Why a text is not an exit code; the first problem from the left decides.
enum class ExitCodeParseErrorKind { Empty, InvalidDigit, TooLarge, TooSmall };

struct ExitCodeParseError {
    ExitCodeParseErrorKind kind;
};

// Names the kind, as in ExitCodeParseError { kind: InvalidDigit }.
std::string debug_text(const ExitCodeParseError& error);

// A signed 32-bit decimal number: an optional "+" or "-", then at least one digit and nothing else.
runner::Result<std::int32_t, ExitCodeParseError> parse_exit_code(std::string_view text);

// `text` without the Unicode white space at either end; `text` must be valid UTF-8.
std::string_view trim_white_space(std::string_view text);

}  // namespace golden
