/*
 * Writes a file straight through a POSIX descriptor that one object owns at a time. A move hands
 * the descriptor over and leaves -1 behind, which the destructor and the assignment take as
 * nothing to close.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "runner/platform/output_file.hpp"

namespace runner::platform {

Result<OutputFile, IoError> OutputFile::create(const std::string& path) {
    // O_CLOEXEC keeps the descriptor out of programs started with exec; the umask narrows 0666.
    int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0) return Err{IoError::last_os_error()};
    return OutputFile(descriptor);
}

OutputFile::OutputFile(OutputFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    if (this != &other) {
        if (descriptor_ >= 0) ::close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) ::close(descriptor_);
}

IoStatus OutputFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Err{IoError::last_os_error()};
        }
        // A write may take only part: if 4 of 10 bytes went out, the next round offers the other
        // 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace runner::platform
