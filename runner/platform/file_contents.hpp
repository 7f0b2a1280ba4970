#pragma once

#include <filesystem>
#include <string_view>

#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::platform {

// Every byte of the file at `path`.
Result<Bytes, IoError> read_file(const std::filesystem::path& path);

// Creates the file at `path`, or empties an existing one, and writes `bytes` into it.
IoStatus write_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace runner::platform
