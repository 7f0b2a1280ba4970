#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "runner/platform/path_text.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::platform {

std::filesystem::path path_from_utf8(std::string_view text) { return std::filesystem::path(windows::to_wide(text)); }

std::string path_to_utf8(const std::filesystem::path& path) { return windows::to_utf8_lossy(path.native()); }

std::filesystem::path long_path_form(const std::filesystem::path& path) {
    const std::wstring& name = path.native();
    // "\\?\" and "\\.\" paths go to the system as they are.
    if (name.starts_with(L"\\\\?\\") || name.starts_with(L"\\\\.\\") || name.empty()) return path;
    // GetFullPathNameW makes the path absolute and resolves "." and "..",
    // which the prefixed form would take literally; it is not bound to 260
    // characters.
    DWORD size = ::GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
    if (size == 0) return path;
    std::wstring full(size, L'\0');
    DWORD length = ::GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return path;
    full.resize(length);
    if (full.starts_with(L"\\\\?\\") || full.starts_with(L"\\\\.\\")) return std::filesystem::path(full);
    // A share, \\server\share\..., becomes \\?\UNC\server\share\...
    if (full.starts_with(L"\\\\")) return std::filesystem::path(L"\\\\?\\UNC\\" + full.substr(2));
    return std::filesystem::path(L"\\\\?\\" + full);
}

}  // namespace runner::platform
