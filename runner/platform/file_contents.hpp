#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "runner/platform/io_error.hpp"
#include "runner/vocabulary/bytes.hpp"
#include "runner/vocabulary/debug_form.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::platform {

// Every byte of the file at `path`.
Result<Bytes, IoError> read_file(const std::filesystem::path& path);

// The same bytes as a string, read straight into it: a large file is held
// once, never once as bytes and once more as their copy.
Result<std::string, IoError> read_file_string(const std::filesystem::path& path);

// Creates the file at `path`, or empties an existing one, and writes `bytes` into it.
IoStatus write_file(const std::filesystem::path& path, std::string_view bytes);

// Creates a file at `path` where nothing stood (anything there, a symbolic
// link included, is an AlreadyExists error), writes `bytes` into it and
// flushes them to the disk before closing it. On an error the file may be
// left, partly written: the caller removes it.
IoStatus create_new_file(const std::filesystem::path& path, std::string_view bytes);

// Puts the file `from` in the place of `to` in one step, so that `to` holds
// either its old or its new content whatever happens meanwhile. Whatever `to`
// was, a symbolic link included, is replaced, never written through. Both
// paths lie in the same folder.
IoStatus replace_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace runner::platform
