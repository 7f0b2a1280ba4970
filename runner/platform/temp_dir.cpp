/*
 * Lets the environment override the system's temporary folder; the chosen path is neither checked
 * nor created here.
 */
#include <optional>
#include <string>

#include "runner/platform/environment.hpp"
#include "runner/platform/temp_dir.hpp"

namespace runner::platform {

std::filesystem::path run_temp_dir() {
    std::optional<std::string> given = env_text("TEST_TMPDIR");
    if (given && !given->empty()) return *given;
    return system_temp_dir();
}

}  // namespace runner::platform
