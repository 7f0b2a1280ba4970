#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace runner::platform {

// The value of environment variable `name`, or nothing when it is unset or its
// value is not valid UTF-8 (such a value counts as unset).
std::optional<std::string> env_text(std::string_view name);

}  // namespace runner::platform
