/*
 * Picks the temporary directory and makes new ones, one level at a time: a missing parent or an
 * existing path is an error.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <mutex>

#include "runner/platform/posix/environment_lock.hpp"
#include "runner/platform/temp_dir.hpp"

namespace runner::platform {

std::filesystem::path system_temp_dir() {
    // Held until the path has copied getenv's text.
    std::shared_lock unchanged(posix::environment_lock());
    const char* value = std::getenv("TMPDIR");
    if (value != nullptr && *value != '\0') return std::filesystem::path(value);
    return "/tmp";
}

IoStatus create_directory(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0777) != 0) return Err{IoError::last_os_error()};
    return {};
}

}  // namespace runner::platform
