#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "runner/platform/console.hpp"
#include "runner/platform/windows/system_function.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::platform {
namespace {

bool is_console(HANDLE handle) {
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

// The system's own WriteFile and WriteConsoleW, not the program's imports of
// them: once the capture routes the print functions, those imports hand a
// write to the standard handles back to the runner. Looked up on first use,
// so that a write made while the program's statics are still being set up
// finds them too.
bool unrouted_write_file(HANDLE handle, const void* bytes, std::uint32_t count, std::uint32_t* written) {
    static const auto function = reinterpret_cast<decltype(&::WriteFile)>(windows::system_function("WriteFile"));
    DWORD done = 0;
    const bool ok = function(handle, bytes, count, &done, nullptr) != 0;
    *written = done;
    return ok;
}

bool unrouted_write_console(HANDLE handle, const wchar_t* text, std::uint32_t count, std::uint32_t* written) {
    static const auto function =
        reinterpret_cast<decltype(&::WriteConsoleW)>(windows::system_function("WriteConsoleW"));
    DWORD done = 0;
    const bool ok = function(handle, text, count, &done, nullptr) != 0;
    *written = done;
    return ok;
}

// Handles of their own to where standard output and standard error went when
// they were kept: a case that reopens stdout (freopen) has the C runtime
// close the handle it had and point the standard handle at the new file.
struct KeptHandles {
    HANDLE output = nullptr;
    HANDLE error = nullptr;
};

KeptHandles kept_handles;

HANDLE copy_of_standard(DWORD which) {
    const HANDLE current = ::GetStdHandle(which);
    if (current == nullptr || current == INVALID_HANDLE_VALUE) return nullptr;
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), current, ::GetCurrentProcess(), &copy, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        return nullptr;
    return copy;
}

// The kept handle, else the standard handle as it is now.
HANDLE output_handle(DWORD which) {
    const HANDLE kept = which == STD_OUTPUT_HANDLE ? kept_handles.output : kept_handles.error;
    return kept != nullptr ? kept : ::GetStdHandle(which);
}

// A console takes UTF-16 text whatever its code page; a pipe or a file takes the bytes as they are.
IoStatus write_all(DWORD which, std::string_view bytes) {
    HANDLE handle = output_handle(which);
    if (is_console(handle)) {
        const std::wstring text = windows::to_wide(bytes);
        std::wstring_view rest = text;
        while (!rest.empty()) {
            std::uint32_t written = 0;
            const auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(rest.size(), 8192));
            if (!unrouted_write_console(handle, rest.data(), chunk, &written)) return Err{IoError::last_os_error()};
            rest.remove_prefix(written);
        }
        return {};
    }
    while (!bytes.empty()) {
        std::uint32_t written = 0;
        const auto chunk = static_cast<std::uint32_t>(std::min<std::size_t>(bytes.size(), 1u << 30));
        if (!unrouted_write_file(handle, bytes.data(), chunk, &written)) return Err{IoError::last_os_error()};
        if (written == 0) return Err{IoError::custom(IoErrorKind::Other, "failed to write whole buffer")};
        bytes.remove_prefix(written);
    }
    return {};
}

// Terminal emulators of the MSYS2 and Cygwin kind hand their programs a named
// pipe called like \msys-1888ae32e00d56aa-pty0-to-master rather than a console.
bool is_emulator_pty(HANDLE handle) {
    if (::GetFileType(handle) != FILE_TYPE_PIPE) return false;
    constexpr DWORD name_capacity = 1024;
    alignas(FILE_NAME_INFO) unsigned char buffer[sizeof(FILE_NAME_INFO) + name_capacity * sizeof(wchar_t)];
    if (!::GetFileInformationByHandleEx(handle, FileNameInfo, buffer, sizeof buffer)) return false;
    const auto* info = reinterpret_cast<const FILE_NAME_INFO*>(buffer);
    std::wstring_view name(info->FileName, info->FileNameLength / sizeof(wchar_t));
    const bool emulator = name.starts_with(L"\\msys-") || name.starts_with(L"\\cygwin-");
    return emulator && name.find(L"-pty") != std::wstring_view::npos;
}

}  // namespace

// Once per process: the handles kept are never closed, as the standard ones are not.
void keep_standard_outputs() {
    static const bool kept = [] {
        kept_handles.output = copy_of_standard(STD_OUTPUT_HANDLE);
        kept_handles.error = copy_of_standard(STD_ERROR_HANDLE);
        return true;
    }();
    (void)kept;
}

IoStatus write_stdout(std::string_view bytes) { return write_all(STD_OUTPUT_HANDLE, bytes); }
IoStatus write_stderr(std::string_view bytes) { return write_all(STD_ERROR_HANDLE, bytes); }

bool stdout_is_terminal() {
    HANDLE handle = output_handle(STD_OUTPUT_HANDLE);
    return is_console(handle) || is_emulator_pty(handle);
}

// A write to a pipe whose reader has gone fails with ERROR_NO_DATA; no signal ends the process.
void ignore_broken_pipe_signal() {}

bool console_has_text_attributes() { return true; }

std::optional<std::uint16_t> stdout_console_attribute() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!::GetConsoleScreenBufferInfo(output_handle(STD_OUTPUT_HANDLE), &info)) return std::nullopt;
    return static_cast<std::uint16_t>(info.wAttributes);
}

void set_stdout_console_attribute(std::uint16_t attribute) {
    ::SetConsoleTextAttribute(output_handle(STD_OUTPUT_HANDLE), attribute);
}

}  // namespace runner::platform
