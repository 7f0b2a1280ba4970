#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace runner {

// The debug forms that failure messages show values in. Each overload takes
// its type exactly: no value reaches a form through an implicit conversion
// (a double, a pointer or an enumerator would otherwise become a bool).
// A type of one's own gets a form from a debug_form overload declared in the
// type's namespace.

// An integer in decimal, with a leading "-" when negative. Character types are
// integers here too: 'a' is 97.
// Out of line, so that a file of cases compiles no number formatting of its own.
std::string signed_form(long long value);
std::string unsigned_form(unsigned long long value);
template <std::integral T>
    requires(!std::same_as<T, bool>)
std::string debug_form(T value) {
    if constexpr (std::is_signed_v<T>) {
        return signed_form(value);
    } else {
        return unsigned_form(value);
    }
}

// "true" or "false".
template <std::same_as<bool> T>
std::string debug_form(T value) {
    return value ? "true" : "false";
}

// A floating-point number in its shortest form that reads back as the same
// value ("0.30000000000000004", "0.1", "1e+100", "-0", "inf", "nan").
std::string floating_form(float value);
std::string floating_form(double value);
std::string floating_form(long double value);
template <std::floating_point T>
std::string debug_form(T value) {
    return floating_form(value);
}

// An enumerator as the value of its underlying type.
template <class T>
    requires(std::is_enum_v<T>)
std::string debug_form(T value) { return debug_form(static_cast<std::underlying_type_t<T>>(value)); }

// An address in lowercase hexadecimal after "0x"; a null pointer is "0x0".
std::string address_form(std::uintptr_t address);

// Any pointer but a C string (char* and const char* are text, below).
template <class T>
    requires(!std::same_as<T, char> && !std::same_as<T, const char>)
std::string debug_form(T* pointer) { return address_form(reinterpret_cast<std::uintptr_t>(pointer)); }

// "nullptr".
std::string debug_form(std::nullptr_t);

// Bytes (runner/vocabulary/bytes.hpp) have theirs beside their type.

// Text in quoted form: between double quotes, with \" \\ \t \r \n \0 escaped and
// other non-printable characters written as \u{hex}.
// Out of line, as every form here that makes a string is: every file of
// cases reads this header.
std::string quoted_form(std::string_view text);
std::string debug_form(std::string_view text);
std::string debug_form(const std::string& text);
// A C string in quoted form; a null one, which holds no text, as the address "0x0".
std::string debug_form(const char* text);

// Text from outside (a variable's value, a file's name) as a one-line message
// shows it: printable characters as they are; a backslash as \\, a line feed,
// carriage return and tab as \n, \r and \t; every other control character,
// and each byte of what is not UTF-8, as \xNN; the invisible format and
// separator characters as \u{hex}. Texts that differ keep differing.
std::string one_line_form(std::string_view raw);

// A type whose values have a debug form, from the overloads above or from one
// that argument-dependent lookup finds beside the type.
template <class T>
concept HasDebugForm = requires(const T& value) {
    { debug_form(value) } -> std::convertible_to<std::string>;
};

}  // namespace runner
