#pragma once

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace runner {

// Raw bytes, as a child process writes them or a file holds them.
using Bytes = std::vector<std::uint8_t>;

// The debug forms that failure messages show values in.

// An integer in decimal, with a leading "-" when negative.
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string debug_form(T value) {
    return std::to_string(value);
}

inline std::string debug_form(bool value) { return value ? "true" : "false"; }

// Bytes in decimal, as "[104, 105]"; "[]" when empty.
std::string debug_form(const Bytes& bytes);

// Text in quoted form: between double quotes, with \" \\ \t \r \n \0 escaped and
// other non-printable characters written as \u{hex}.
std::string quoted_form(std::string_view text);
inline std::string debug_form(std::string_view text) { return quoted_form(text); }
inline std::string debug_form(const std::string& text) { return quoted_form(text); }
inline std::string debug_form(const char* text) { return quoted_form(text); }

}  // namespace runner
