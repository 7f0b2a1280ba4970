#pragma once

// How a home's folder is named and made, apart from the Home that owns it:
// the golden component's own files and its tests use these, a suite does not.
// Not installed.

#include <filesystem>
#include <functional>
#include <string>

#include "runner/io_error.hpp"
#include "runner/vocabulary/result.hpp"

namespace runner::golden::internal {

// ".tmp" followed by six characters, each drawn uniformly from A-Z, a-z and 0-9.
std::string random_home_name();

// Makes the folder `base`/name for the first name from `next_name` that is
// not taken, trying at most 65536 names; `base` itself is not made. Any error
// other than a taken name ends the search at once. When every name was taken
// the error is AlreadyExists, "too many temporary files exist", naming `base`.
// `claim`, when given, is called with each path before its folder is made
// (whoever must undo the folder registers it then, with no window after it
// exists), and with an empty path once a path is not made after all.
Result<std::filesystem::path, IoError> create_home_dir(
    const std::filesystem::path& base, const std::function<std::string()>& next_name,
    const std::function<void(const std::filesystem::path&)>& claim = {});

}  // namespace runner::golden::internal
