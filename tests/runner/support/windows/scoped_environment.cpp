#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "runner/platform/windows/windows_text.hpp"
#include "tests/runner/support/scoped_environment.hpp"

namespace runner::test_support {

// The runner reads its variables through the Windows API, not the C runtime's
// copy of the environment, so they are set and read there too.
std::optional<std::string> environment_variable(const std::string& name) {
    const std::wstring wide_name = platform::windows::to_wide(name);
    ::SetLastError(ERROR_SUCCESS);
    DWORD needed = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    if (needed == 0) {
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(needed, L'\0');
    DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), needed);
    value.resize(length);
    return platform::windows::to_utf8_lossy(value);
}

void set_environment_variable(const std::string& name, const std::optional<std::string>& value) {
    const std::wstring wide_name = platform::windows::to_wide(name);
    if (value)
        ::SetEnvironmentVariableW(wide_name.c_str(), platform::windows::to_wide_escaping(*value).c_str());
    else
        ::SetEnvironmentVariableW(wide_name.c_str(), nullptr);
}

}  // namespace runner::test_support
