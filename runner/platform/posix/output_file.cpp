/*
 * Creates or empties a file and writes whole buffers to it through a descriptor that a Handle
 * owns, moves along with its OutputFile and closes on destruction.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "runner/platform/output_file.hpp"
#include "runner/platform/posix/runner_descriptors.hpp"

namespace runner::platform {

struct OutputFile::Handle {
    explicit Handle(int open_descriptor) : descriptor(open_descriptor) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { posix::close_runner_descriptor(descriptor); }

    int descriptor;
};

Result<OutputFile, IoError> OutputFile::create(const std::string& path) {
    int descriptor = posix::open_runner_file(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (descriptor < 0) return Err{IoError::last_os_error()};
    return OutputFile(std::make_unique<Handle>(descriptor));
}

OutputFile::OutputFile(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
// Defaulted here, where Handle is complete, because unique_ptr needs the full type to delete it.
OutputFile::OutputFile(OutputFile&&) noexcept = default;
OutputFile& OutputFile::operator=(OutputFile&&) noexcept = default;
OutputFile::~OutputFile() = default;

IoStatus OutputFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(handle_->descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            // Bytes taken by earlier rounds stay in the file.
            return Err{IoError::last_os_error()};
        }
        // A write may take only part: if 4 of 10 bytes went out, the next round sends the other 6.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace runner::platform
