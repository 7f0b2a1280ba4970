#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runner/vocabulary/result.hpp"

namespace runner::platform {

// What kind of input/output error happened, independent of the platform's
// numeric codes.
enum class IoErrorKind {
    NotFound,
    PermissionDenied,
    AlreadyExists,
    WouldBlock,
    InvalidInput,
    InvalidData,
    BrokenPipe,
    StorageFull,
    Interrupted,
    NotADirectory,
    IsADirectory,
    DirectoryNotEmpty,
    ReadOnlyFilesystem,
    OutOfMemory,
    ResourceBusy,
    Unsupported,
    UnexpectedEof,
    Other,
};

// An input/output error: either one the operating system reported (it has a
// code) or one the program made up itself (a kind and a message only).
struct IoError {
    IoErrorKind kind = IoErrorKind::Other;
    std::optional<int> os_code;
    std::string message;
    std::optional<std::string> path;  // the path an error is about, when one is attached

    // The error the operating system reports for `code`: an errno value on
    // POSIX, a system error code (GetLastError) on Windows.
    static IoError from_os(int code);
    // The error of the last failed system call on this thread.
    static IoError last_os_error();
    static IoError custom(IoErrorKind kind, std::string message);
};

std::string_view kind_name(IoErrorKind kind);

// The debug form: names the kind, the numeric code when there is one and the
// message, as in IoError { kind: NotFound, code: 2, message: "No such file or directory" }.
std::string debug_form(const IoError& error);

// The display form: the system's text followed by " (os error N)", as in
// "No such file or directory (os error 2)", for an operating system error; the
// message alone for a made-up one.
std::string display_text(const IoError& error);

// Success or the error of a failed input/output operation.
using IoStatus = Result<void, IoError>;

}  // namespace runner::platform
