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
    return text;
}

}  // namespace

IoError IoError::from_os(int code) {
    return IoError{kind_of_errno(code), code, system_message(code), std::nullopt};
}

IoError IoError::last_os_error() { return from_os(errno); }

IoError IoError::custom(IoErrorKind kind, std::string message) {
    return IoError{kind, std::nullopt, std::move(message), std::nullopt};
}

std::string_view kind_name(IoErrorKind kind) {
    switch (kind) {
        case IoErrorKind::NotFound: return "NotFound";
        case IoErrorKind::PermissionDenied: return "PermissionDenied";
        case IoErrorKind::AlreadyExists: return "AlreadyExists";
        case IoErrorKind::WouldBlock: return "WouldBlock";
        case IoErrorKind::InvalidInput: return "InvalidInput";
        case IoErrorKind::InvalidData: return "InvalidData";
        case IoErrorKind::BrokenPipe: return "BrokenPipe";
        case IoErrorKind::StorageFull: return "StorageFull";
        case IoErrorKind::Interrupted: return "Interrupted";
        case IoErrorKind::NotADirectory: return "NotADirectory";
        case IoErrorKind::IsADirectory: return "IsADirectory";
        case IoErrorKind::DirectoryNotEmpty: return "DirectoryNotEmpty";
        case IoErrorKind::ReadOnlyFilesystem: return "ReadOnlyFilesystem";
        case IoErrorKind::OutOfMemory: return "OutOfMemory";
        case IoErrorKind::ResourceBusy: return "ResourceBusy";
        case IoErrorKind::Unsupported: return "Unsupported";
        case IoErrorKind::UnexpectedEof: return "UnexpectedEof";
        case IoErrorKind::Other: return "Other";
    }
    return "Other";
}

std::string debug_text(const IoError& error) {
    std::string text = "IoError { kind: ";
    text += kind_name(error.kind);
    if (error.os_code) {
        text += ", code: ";
        text += std::to_string(*error.os_code);
    }
    text += ", message: \"";
    text += error.message;
    text += "\"";
    if (error.path) {
        text += ", path: \"";
        text += *error.path;
        text += "\"";
    }
    text += " }";
    return text;
}

std::string display_text(const IoError& error) {
    if (error.os_code) return error.message + " (os error " + std::to_string(*error.os_code) + ")";
    return error.message;
}

}  // namespace runner::platform
