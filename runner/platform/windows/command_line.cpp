#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <shellapi.h>

#include <memory>

#include "runner/platform/command_line.hpp"
#include "runner/platform/windows/windows_text.hpp"

namespace runner::platform {

// The command line is split as the C runtime splits it, but from its UTF-16
// form, so that characters outside the ANSI code page arrive intact. An
// unpaired surrogate becomes U+FFFD.
std::vector<std::string> process_arguments(int argc, char** argv) {
    int count = 0;
    std::unique_ptr<LPWSTR, decltype(&::LocalFree)> wide(::CommandLineToArgvW(::GetCommandLineW(), &count),
                                                         &::LocalFree);
    if (!wide || count != argc) return std::vector<std::string>(argv, argv + argc);
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) arguments.push_back(windows::to_utf8_lossy(wide.get()[i]));
    return arguments;
}

}  // namespace runner::platform
