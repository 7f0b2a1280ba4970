/*
 * Writes a file through a C runtime descriptor that one object owns at a time, with -1 marking an
 * object that owns none. Large buffers go out in chunks, and failures carry the system's own error
 * code rather than errno.
 */
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "runner/platform/output_file.hpp"
#include "runner/platform/windows_text.windows.hpp"

// The descriptor is one of the C runtime's, which owns the file's handle.
namespace runner::platform {

Result<OutputFile, IoError> OutputFile::create(const std::string& path) {
    int descriptor = -1;
    const std::wstring wide_path = windows::to_wide(path);
    // Binary, so that line feeds reach the file as they are; not inherited by children.
    if (::_wsopen_s(&descriptor, wide_path.c_str(), _O_WRONLY | _O_CREAT | _O_TRUNC | _O_BINARY | _O_NOINHERIT,
                    _SH_DENYNO, _S_IREAD | _S_IWRITE) != 0)
        return Err{IoError::from_os(static_cast<int>(_doserrno))};
    return OutputFile(descriptor);
}

OutputFile::OutputFile(OutputFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, -1)) {}

OutputFile& OutputFile::operator=(OutputFile&& other) noexcept {
    // Without this check, a self-move would close the descriptor and then keep its stale number.
    if (this != &other) {
        if (descriptor_ >= 0) ::_close(descriptor_);
        descriptor_ = std::exchange(other.descriptor_, -1);
    }
    return *this;
}

OutputFile::~OutputFile() {
    if (descriptor_ >= 0) ::_close(descriptor_);
}

IoStatus OutputFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        // _write returns its count as an int, so a chunk stops at 1 << 30 bytes, which an int can
        // hold; a 3 GiB buffer takes at least three calls.
        const auto chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        int written = ::_write(descriptor_, bytes.data(), chunk);
        if (written < 0) return Err{IoError::from_os(static_cast<int>(_doserrno))};
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace runner::platform
