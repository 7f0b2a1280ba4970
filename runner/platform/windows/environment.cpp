#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "runner/platform/environment.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::platform {
namespace {

// The variable's UTF-16 value, or nothing when it is not set.
std::optional<std::wstring> wide_value(std::string_view name) {
    const std::wstring wide_name = windows::to_wide(name);
    std::wstring value(64, L'\0');
    for (;;) {
        ::SetLastError(ERROR_SUCCESS);
        DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
            return std::wstring();
        }
        // A value that did not fit comes back as the size it needs, terminator included.
        if (length < value.size()) {
            value.resize(length);
            return value;
        }
        value.resize(length);
    }
}

}  // namespace

std::optional<std::string> env_text(std::string_view name) {
    std::optional<std::wstring> value = wide_value(name);
    if (!value) return std::nullopt;
    // An unpaired surrogate is not Unicode text: the variable counts as unset.
    return windows::to_utf8(*value);
}

}  // namespace runner::platform
