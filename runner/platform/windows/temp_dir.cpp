#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <optional>
#include <string>

#include "runner/platform/path_text.hpp"
#include "runner/platform/temp_dir.hpp"

namespace runner::platform {
namespace {

// The variable's value when it is set and not empty; of any length.
std::optional<std::wstring> non_empty_variable(const wchar_t* name) {
    DWORD size = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (size <= 1) return std::nullopt;
    std::wstring value(size, L'\0');
    DWORD length = ::GetEnvironmentVariableW(name, value.data(), size);
    if (length == 0 || length >= size) return std::nullopt;
    value.resize(length);
    return value;
}

// `path` made absolute, at any length; nothing when it cannot be.
std::optional<std::wstring> full_path(const std::wstring& path) {
    DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0) return std::nullopt;
    std::wstring full(size, L'\0');
    DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size) return std::nullopt;
    full.resize(length);
    return full;
}

}  // namespace

std::filesystem::path system_temp_dir() {
    // The order GetTempPathW follows, read here because GetTempPathW gives
    // up on a folder longer than 260 characters (or swaps in the Windows
    // folder's own temporary folder).
    for (const wchar_t* name : {L"TMP", L"TEMP", L"USERPROFILE"}) {
        std::optional<std::wstring> value = non_empty_variable(name);
        if (!value) continue;
        std::optional<std::wstring> full = full_path(*value);
        if (!full) continue;
        if (!full->ends_with(L'\\')) *full += L'\\';
        return std::filesystem::path(*full);
    }
    std::wstring windows(MAX_PATH + 1, L'\0');
    UINT length = ::GetWindowsDirectoryW(windows.data(), static_cast<UINT>(windows.size()));
    if (length == 0 || length >= windows.size()) return std::filesystem::path(L"C:\\Windows\\");
    windows.resize(length);
    if (!windows.ends_with(L'\\')) windows += L'\\';
    return std::filesystem::path(windows);
}

IoStatus create_directory(const std::filesystem::path& path) {
    if (!::CreateDirectoryW(long_path_form(path).c_str(), nullptr)) return Err{IoError::last_os_error()};
    return {};
}

}  // namespace runner::platform
