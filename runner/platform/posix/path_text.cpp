/*
 * Passes path text through unchanged in both directions, as POSIX paths are plain bytes that need
 * no conversion.
 */
#include "runner/platform/path_text.hpp"

namespace runner::platform {

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(std::string(text)); }

std::string path_to_utf8(const std::filesystem::path& path) { return path.native(); }

std::filesystem::path long_path_form(const std::filesystem::path& path) { return path; }

}  // namespace runner::platform
