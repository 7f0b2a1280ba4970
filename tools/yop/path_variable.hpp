#pragma once

#include <filesystem>
#include <optional>

namespace yop {

// The path that environment variable `name` holds, when it is set and not
// empty. On Windows it is read from the wide environment, so that a name
// with characters outside the ANSI code page arrives whole, and made
// absolute in the long form ("\\?\"), so that it may be longer than 260
// characters (a share's path, "\\server\...", stays as it is).
std::optional<std::filesystem::path> path_variable(const char* name);

}  // namespace yop
