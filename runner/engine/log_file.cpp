/*
 * Opens a log with C stdio and pushes each write through to the system, turning a failed call into
 * an IoError built from errno, which create and write clear first so that an older failure is not
 * reported.
 */
#include "runner/engine/log_file.hpp"

#include <cerrno>

namespace runner::engine {
namespace {

// The error of a failed stdio call; errno carries the system's reason.
platform::IoError last_error() {
    int code = errno;
    // A call may fail without setting errno; the cleared zero then gets this text.
    if (code == 0) return platform::IoError::custom(platform::IoErrorKind::Other, "failed to write the log file");
    return platform::IoError::from_os(code);
}

}  // namespace

Result<LogFile, platform::IoError> LogFile::create(const std::string& path) {
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return Err{last_error()};
    return LogFile(file);
}

platform::IoStatus LogFile::write(std::string_view bytes) {
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) return Err{last_error()};
    if (std::fflush(file_.get()) != 0) return Err{last_error()};
    return {};
}

}  // namespace runner::engine
