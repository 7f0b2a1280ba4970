#pragma once

// yop's golden files: tests/golden/yop in the suite's source folder, read
// through the golden component (runner/golden/golden_files.hpp).

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "runner/golden/golden_files.hpp"
#include "runner/vocabulary/debug_form.hpp"

namespace golden {

// tests/golden/yop in the suite's source folder.
std::filesystem::path golden_dir();

// The golden files of the suite, in golden_dir().
runner::golden::GoldenFolder golden_folder();

// The golden file of `key` with `extension` (".exitcode", ".stdout").
std::filesystem::path golden_file(std::string_view key, std::string_view extension);

// The exit code recorded in the golden file "<key>.exitcode", or a failed case
// when the file cannot be read as UTF-8 text or does not hold one number.
// The failures are raised here, in this file, as the suite's reports show.
std::int32_t golden_exit_code(std::string_view key);

// Every byte of the golden file "<key>.stdout", or a failed case when it cannot be read.
runner::Bytes golden_stdout(std::string_view key);

}  // namespace golden
