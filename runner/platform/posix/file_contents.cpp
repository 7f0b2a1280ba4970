#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdio.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "runner/platform/file_contents.hpp"
#include "runner/platform/posix/runner_descriptors.hpp"

namespace runner::platform {
namespace {

// Closes the descriptor when the operation ends, however it ends.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) posix::close_runner_descriptor(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    // Closes now, so that an error of the final close is reported for a write.
    IoStatus close() {
        int fd = fd_;
        fd_ = -1;
        if (posix::close_runner_descriptor(fd) != 0) return Err{IoError::last_os_error()};
        return {};
    }

private:
    int fd_;
};

}  // namespace

namespace {

template <class Container>
Result<Container, IoError> read_whole(const std::filesystem::path& path) {
    FileDescriptor file(posix::open_runner_file(path.c_str(), O_RDONLY));
    if (file.get() < 0) return Err{IoError::last_os_error()};
    Container bytes;
    // Room for a regular file's size from the start: growing by doubling
    // would hold up to twice a large file, and a copy of it while it moves.
    struct stat status {};
    if (::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    // Read through a heap buffer: one on the stack would not fit the small
    // stacks cases may run on, and reading straight into the result would
    // first fill a whole chunk of it with zeros for every read.
    constexpr std::size_t chunk = 65536;
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(chunk);
    for (;;) {
        ssize_t count = ::read(file.get(), buffer.get(), chunk);
        if (count == 0) return bytes;
        if (count < 0) {
            if (errno == EINTR) continue;
            return Err{IoError::last_os_error()};
        }
        bytes.insert(bytes.end(), buffer.get(), buffer.get() + count);
    }
}

}  // namespace

Result<Bytes, IoError> read_file(const std::filesystem::path& path) { return read_whole<Bytes>(path); }

Result<std::string, IoError> read_file_string(const std::filesystem::path& path) {
    return read_whole<std::string>(path);
}

namespace {

// Writes every byte of `bytes` to `descriptor`, going on after interruptions.
IoStatus write_all(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return Err{IoError::last_os_error()};
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

IoStatus write_file(const std::filesystem::path& path, std::string_view bytes) {
    FileDescriptor file(posix::open_runner_file(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666));
    if (file.get() < 0) return Err{IoError::last_os_error()};
    if (IoStatus written = write_all(file.get(), bytes); !written) return written;
    return file.close();
}

IoStatus create_new_file(const std::filesystem::path& path, std::string_view bytes) {
    FileDescriptor file(posix::open_runner_file(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, 0666));
    if (file.get() < 0) return Err{IoError::last_os_error()};
    if (IoStatus written = write_all(file.get(), bytes); !written) return written;
    if (::fsync(file.get()) != 0) return Err{IoError::last_os_error()};
    return file.close();
}

IoStatus replace_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return Err{IoError::last_os_error()};
    return {};
}

}  // namespace runner::platform
