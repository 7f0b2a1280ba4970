#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <shlobj.h>

#include "runner/platform/environment.hpp"
#include "runner/platform/user_home.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::platform {
namespace {

std::optional<std::string> system_profile_directory() {
    wchar_t* path = nullptr;
    std::optional<std::string> directory;
    if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_Profile, 0, nullptr, &path)) && path != nullptr && *path != L'\0')
        directory = windows::to_utf8(path);
    // Freed whether the call succeeded or not.
    ::CoTaskMemFree(path);
    return directory;
}

}  // namespace

std::optional<std::string> user_home_directory() {
    // An empty USERPROFILE would make every path under it relative to the current directory.
    std::optional<std::string> profile = env_text("USERPROFILE");
    if (profile && !profile->empty()) return profile;
    return system_profile_directory();
}

}  // namespace runner::platform
