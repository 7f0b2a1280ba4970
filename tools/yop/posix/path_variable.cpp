/*
 * Reads the variable with getenv and treats an empty value the same as an unset one.
 */
#include <cstdlib>

#include "tools/yop/path_variable.hpp"

namespace yop {

std::optional<std::filesystem::path> path_variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::filesystem::path(value);
}

}  // namespace yop
