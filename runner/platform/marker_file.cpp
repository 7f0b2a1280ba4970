/*
 * Ties a file's existence to an object's lifetime: create makes sure the file is there, and the
 * destructor removes it. The stored path doubles as the ownership flag, an empty one meaning there
 * is nothing to remove.
 */
#include "runner/platform/marker_file.hpp"

#include <system_error>
#include <utility>

#include "runner/platform/output_file.hpp"

namespace runner::platform {

IoStatus touch_file(const std::filesystem::path& path) {
    std::error_code status_error;
    if (std::filesystem::exists(path, status_error)) return {};
    auto created = OutputFile::create(path.string());
    if (!created) return Err{std::move(created).error()};
    return {};
}

Result<MarkerFile, IoError> MarkerFile::create(std::filesystem::path path) {
    if (IoStatus touched = touch_file(path); !touched) return Err{std::move(touched).error()};
    return MarkerFile(std::move(path));
}

// The exchange leaves the source's path empty, so that its destructor does not remove the file the
// new owner holds.
MarkerFile::MarkerFile(MarkerFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}

MarkerFile::~MarkerFile() {
    if (path_.empty()) return;
    // Takes the error instead of an exception, which must not leave a destructor.
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

}  // namespace runner::platform
