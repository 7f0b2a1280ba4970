#include <cstdlib>
#include <string>

#include "runner/platform/environment.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace runner::platform {

std::optional<std::string> env_text(std::string_view name) {
    const char* value = std::getenv(std::string(name).c_str());
    if (value == nullptr) return std::nullopt;
    std::string text(value);
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

}  // namespace runner::platform
