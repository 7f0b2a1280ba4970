#pragma once

#include <optional>
#include <string>

namespace runner::platform {

// The current user's home directory: the platform's variable for it when set
// and not empty, else the directory the system's user database records.
// Nothing when neither is known.
std::optional<std::string> user_home_directory();

}  // namespace runner::platform
