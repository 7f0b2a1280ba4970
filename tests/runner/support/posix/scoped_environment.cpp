/*
 * Reads and writes the process environment through the C library, keeping an unset variable
 * (nullopt) distinct from one set to an empty string.
 */
#include <stdlib.h>

#include "tests/runner/support/scoped_environment.hpp"

namespace runner::test_support {

std::optional<std::string> environment_variable(const std::string& name) {
    const char* value = ::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void set_environment_variable(const std::string& name, const std::optional<std::string>& value) {
    // The last argument 1 makes setenv replace an existing value.
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

}  // namespace runner::test_support
