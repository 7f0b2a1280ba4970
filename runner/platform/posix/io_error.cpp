/*
 * Turns an errno value into an IoError that keeps the raw code beside a portable kind and the
 * system's text, so that codes sharing a kind, such as EACCES and EPERM, can still be told apart.
 */
#include "runner/platform/io_error.hpp"

#include <cerrno>
#include <cstring>

namespace runner::platform {
namespace {

IoErrorKind kind_of_errno(int code) {
    switch (code) {
        case ENOENT: return IoErrorKind::NotFound;
        case EACCES:
        case EPERM: return IoErrorKind::PermissionDenied;
        case EEXIST: return IoErrorKind::AlreadyExists;
        case EAGAIN: return IoErrorKind::WouldBlock;
        case EINVAL: return IoErrorKind::InvalidInput;
        case EPIPE: return IoErrorKind::BrokenPipe;
        case ENOSPC:
        case EDQUOT: return IoErrorKind::StorageFull;
        case EINTR: return IoErrorKind::Interrupted;
        case ENOTDIR: return IoErrorKind::NotADirectory;
        case EISDIR: return IoErrorKind::IsADirectory;
        case ENOTEMPTY: return IoErrorKind::DirectoryNotEmpty;
        case EROFS: return IoErrorKind::ReadOnlyFilesystem;
        case ENOMEM: return IoErrorKind::OutOfMemory;
        case EBUSY: return IoErrorKind::ResourceBusy;
        case ENOSYS:
        case EOPNOTSUPP: return IoErrorKind::Unsupported;
        default: return IoErrorKind::Other;
    }
}

std::string system_message(int code) {
    char buffer[256];
    // The GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = strerror_r(code, buffer, sizeof buffer);
    // Copied into the returned string before buffer goes out of scope, whichever of the two the
    // pointer refers to.
    return text;
}

}  // namespace

IoError IoError::from_os(int code) { return IoError{kind_of_errno(code), code, system_message(code), std::nullopt}; }

// errno is read before anything else runs here; a caller must come here before another call can
// overwrite it.
IoError IoError::last_os_error() { return from_os(errno); }

}  // namespace runner::platform
