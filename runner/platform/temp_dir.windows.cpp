/*
 * Win32 lookups of the temporary folder and creation of one directory; a failed lookup yields a
 * fixed path, a failed creation an error.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "runner/platform/temp_dir.hpp"

namespace runner::platform {

std::filesystem::path system_temp_dir() {
    // GetTempPathW needs at most MAX_PATH + 1 characters plus the terminator.
    std::wstring buffer(MAX_PATH + 2, L'\0');
    DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    // Zero means failure; a length of 262 or more means the buffer was too small and holds no
    // path.
    if (length == 0 || length >= buffer.size()) return std::filesystem::path(L"C:\\Windows\\Temp");
    // Cuts the unused trailing nulls, which would otherwise become part of the path.
    buffer.resize(length);
    return std::filesystem::path(buffer);
}

IoStatus create_directory(const std::filesystem::path& path) {
    if (!::CreateDirectoryW(path.c_str(), nullptr)) return Err{IoError::last_os_error()};
    return {};
}

}  // namespace runner::platform
