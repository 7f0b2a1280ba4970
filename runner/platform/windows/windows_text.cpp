#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "runner/platform/windows/windows_text.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace runner::platform::windows {
namespace {

// flags: 0 replaces unpaired surrogates, WC_ERR_INVALID_CHARS refuses them.
std::optional<std::string> utf8_of(std::wstring_view wide, DWORD flags) {
    if (wide.empty()) return std::string();
    const int length = static_cast<int>(wide.size());
    int size = ::WideCharToMultiByte(CP_UTF8, flags, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_UTF8, flags, wide.data(), length, text.data(), size, nullptr, nullptr);
    return text;
}

}  // namespace

std::wstring to_wide(std::string_view utf8) {
    if (utf8.empty()) return std::wstring();
    const int length = static_cast<int>(utf8.size());
    // Without MB_ERR_INVALID_CHARS ill-formed input becomes U+FFFD instead of failing.
    int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    if (size > 0) ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), length, wide.data(), size);
    return wide;
}

std::wstring to_wide_escaping(std::string_view bytes) {
    std::wstring wide;
    while (!bytes.empty()) {
        Utf8Character character = decode_utf8(bytes);
        if (!character.well_formed) {
            for (std::size_t i = 0; i < character.length; ++i)
                wide += static_cast<wchar_t>(0xDC00 + static_cast<unsigned char>(bytes[i]));
        } else if (character.code_point >= 0x10000) {
            char32_t above = character.code_point - 0x10000;
            wide += static_cast<wchar_t>(0xD800 + (above >> 10));
            wide += static_cast<wchar_t>(0xDC00 + (above & 0x3FF));
        } else {
            wide += static_cast<wchar_t>(character.code_point);
        }
        bytes.remove_prefix(character.length);
    }
    return wide;
}

std::string to_utf8_lossy(std::wstring_view wide) { return utf8_of(wide, 0).value_or(std::string()); }

std::optional<std::string> to_utf8(std::wstring_view wide) { return utf8_of(wide, WC_ERR_INVALID_CHARS); }

}  // namespace runner::platform::windows
