/*
 * Makes the errors that the program raises itself and renders an IoError as text in two forms. The
 * debug form labels each field it shows, while the display form keeps to the message and the
 * system's code.
 */
#include "runner/platform/io_error.hpp"

#include <utility>

namespace runner::platform {

IoError IoError::custom(IoErrorKind kind, std::string message) {
    // With os_code empty, display_text adds no suffix and debug_form leaves out the code.
    return IoError{kind, std::nullopt, std::move(message), std::nullopt};
}

std::string_view kind_name(IoErrorKind kind) {
    // There is no default label, so a compiler that checks enum switches can point out a kind
    // without a name.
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
    // Reached only by a value that matches no enumerator, such as one cast from an integer.
    return "Other";
}

std::string debug_form(const IoError& error) {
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
    // Presence decides, not the value: a code of 0 still gives "message (os error 0)". The path
    // appears only in the debug form.
    if (error.os_code) return error.message + " (os error " + std::to_string(*error.os_code) + ")";
    return error.message;
}

}  // namespace runner::platform
