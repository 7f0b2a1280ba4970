/*
 * Turns Win32 error codes into IoError values that carry a portable kind to branch on, the code
 * itself and a readable message. last_os_error fetches the calling thread's code and passes it to
 * from_os, which gets the kind from a fixed table and the text from the system. Neither step fails
 * on an unfamiliar code: the kind falls back to Other and the text to one that names the number.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "runner/platform/io_error.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::platform {
namespace {

IoErrorKind kind_of_system_error(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH: return IoErrorKind::NotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_PRIVILEGE_NOT_HELD: return IoErrorKind::PermissionDenied;
        // Both codes are needed: CreateFileW with CREATE_NEW reports ERROR_FILE_EXISTS, while
        // other calls, such as CreateDirectoryW, report ERROR_ALREADY_EXISTS.
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS: return IoErrorKind::AlreadyExists;
        // A thread or process that the system cannot start for now.
        case ERROR_MAX_THRDS_REACHED: return IoErrorKind::WouldBlock;
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME: return IoErrorKind::InvalidInput;
        case ERROR_INVALID_DATA: return IoErrorKind::InvalidData;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA: return IoErrorKind::BrokenPipe;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return IoErrorKind::StorageFull;
        case ERROR_OPERATION_ABORTED: return IoErrorKind::Interrupted;
        case ERROR_DIRECTORY: return IoErrorKind::NotADirectory;
        case ERROR_DIR_NOT_EMPTY: return IoErrorKind::DirectoryNotEmpty;
        case ERROR_WRITE_PROTECT: return IoErrorKind::ReadOnlyFilesystem;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY: return IoErrorKind::OutOfMemory;
        case ERROR_BUSY:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION: return IoErrorKind::ResourceBusy;
        case ERROR_NOT_SUPPORTED:
        case ERROR_CALL_NOT_IMPLEMENTED: return IoErrorKind::Unsupported;
        case ERROR_HANDLE_EOF: return IoErrorKind::UnexpectedEof;
        default: return IoErrorKind::Other;
    }
}

// The system's own text for `code`, without the line break it ends with.
std::string system_message(DWORD code) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in `buffer`, hence
    // the cast of a pointer to a pointer. IGNORE_INSERTS leaves placeholders such as %1 as they
    // are, since no arguments are passed for them.
    DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    if (length == 0 || buffer == nullptr) return "Unknown error " + std::to_string(code);
    std::wstring_view text(buffer, length);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
        text.remove_suffix(1);
    // Copied out before LocalFree, because `text` only views the system's buffer.
    std::string message = windows::to_utf8_lossy(text);
    ::LocalFree(buffer);
    return message;
}

}  // namespace

IoError IoError::from_os(int code) {
    // The cast restores codes above the range of int: -1 becomes 4294967295 for the lookup and the
    // message, while the IoError keeps the int as given.
    const auto system_code = static_cast<DWORD>(code);
    return IoError{kind_of_system_error(system_code), code, system_message(system_code), std::nullopt};
}

// Call it directly after the failed call, since another system call in between may overwrite the
// thread's code.
IoError IoError::last_os_error() { return from_os(static_cast<int>(::GetLastError())); }

}  // namespace runner::platform
