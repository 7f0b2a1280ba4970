/*
 * Asks Windows twice for each string, first for its size and then for its text, and returns the
 * plain value when no long form can be made.
 */
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

#include "tools/yop/path_variable.hpp"

namespace yop {

std::optional<std::filesystem::path> path_variable(const char* name) {
    std::wstring wide_name(name, name + std::char_traits<char>::length(name));
    DWORD size = ::GetEnvironmentVariableW(wide_name.c_str(), nullptr, 0);
    // The size counts the terminating null, so an empty value gives 1 and an unset one 0.
    if (size <= 1) return std::nullopt;
    std::wstring value(size, L'\0');
    DWORD length = ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), size);
    // On success the length leaves out the null: C:\v gives size 5, then length 4.
    if (length == 0 || length >= size) return std::nullopt;
    value.resize(length);
    // In the long form ("\\?\" and the absolute path), so that a home deeper
    // than 260 characters works too.
    DWORD full_size = ::GetFullPathNameW(value.c_str(), 0, nullptr, nullptr);
    // A value already in the long form also returns here, without a second prefix.
    if (full_size == 0 || value.starts_with(L"\\\\")) return std::filesystem::path(value);
    std::wstring full(full_size, L'\0');
    DWORD full_length = ::GetFullPathNameW(value.c_str(), full_size, full.data(), nullptr);
    if (full_length == 0 || full_length >= full_size) return std::filesystem::path(value);
    full.resize(full_length);
    return std::filesystem::path(L"\\\\?\\" + full);
}

}  // namespace yop
