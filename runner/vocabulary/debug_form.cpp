/*
 * Turns numbers, addresses, byte lists and strings into readable text. Both string forms walk
 * their input one decoded character at a time and ask is_printable what may appear as it stands.
 * They differ on malformed UTF-8: one_line_form shows the original bytes in hexadecimal, while
 * quoted_form first passes the text through utf8_lossy.
 */
#include "runner/vocabulary/debug_form.hpp"

#include <charconv>
#include <cstdio>

#include "runner/vocabulary/bytes.hpp"
#include "runner/vocabulary/utf8.hpp"

namespace runner {
namespace {

// Characters written as \u{...}: the C0 and C1 controls, DEL, and the
// invisible format and separator characters.
bool is_printable(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return false;
    if (c == 0xAD || c == 0x2028 || c == 0x2029 || c == 0xFEFF) return false;
    if (c >= 0x200B && c <= 0x200F) return false;
    if (c >= 0x202A && c <= 0x202E) return false;
    if (c >= 0x2060 && c <= 0x2064) return false;
    return true;
}

// The shortest text that reads back as `value`: std::to_chars without a
// format or precision.
template <class T>
std::string shortest_form(T value) {
    char text[64];
    const std::to_chars_result result = std::to_chars(text, text + sizeof text, value);
    // 64 characters hold every value of every floating-point type.
    return std::string(text, result.ptr);
}

}  // namespace

// Each type needs its own overload: 0.1f gives "0.1" as a float, but widened to double it would
// give "0.10000000149011612".
std::string floating_form(float value) { return shortest_form(value); }
std::string floating_form(double value) { return shortest_form(value); }
std::string floating_form(long double value) { return shortest_form(value); }

std::string address_form(std::uintptr_t address) {
    // Room for the prefix and two digits per byte. No NUL is needed, as the string is built from a
    // pointer range. Address 0 gives "0x0" and 255 gives "0xff".
    char text[2 + 2 * sizeof address] = {'0', 'x'};
    const std::to_chars_result result = std::to_chars(text + 2, text + sizeof text, address, 16);
    return std::string(text, result.ptr);
}

std::string debug_form(const Bytes& bytes) {
    std::string text = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i != 0) text += ", ";
        // The uint8_t promotes to int, so the byte 104 is written as "104" and not as a character.
        text += std::to_string(bytes[i]);
    }
    text += "]";
    return text;
}

std::string signed_form(long long value) { return std::to_string(value); }

std::string unsigned_form(unsigned long long value) { return std::to_string(value); }

std::string debug_form(std::nullptr_t) { return "nullptr"; }

std::string debug_form(std::string_view text) { return quoted_form(text); }

std::string debug_form(const std::string& text) { return quoted_form(text); }

// A null pointer is shown unquoted as "0x0", which keeps it distinct from an empty string, shown
// as two quotes.
std::string debug_form(const char* text) { return text ? quoted_form(text) : address_form(0); }

std::string one_line_form(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    auto hex_byte = [&text](unsigned char byte) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned>(byte));
        text += hex;
    };
    while (!raw.empty()) {
        const Utf8Character character = decode_utf8(raw);
        const char32_t c = character.code_point;
        if (!character.well_formed) {
            for (char byte : raw.substr(0, character.length)) hex_byte(static_cast<unsigned char>(byte));
        } else if (c == U'\\') {
            // Doubling the backslash keeps a literal backslash followed by "n" distinct from an
            // escaped newline.
            text += "\\\\";
        } else if (c == U'\n') {
            text += "\\n";
        } else if (c == U'\r') {
            text += "\\r";
        } else if (c == U'\t') {
            text += "\\t";
        } else if (c < 0x80 && !is_printable(c)) {
            hex_byte(static_cast<unsigned char>(c));
        } else if (!is_printable(c)) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
            text += hex;
        } else {
            text += raw.substr(0, character.length);
        }
        // The loop relies on a decoded length of at least 1, and no more than what remains.
        raw.remove_prefix(character.length);
    }
    return text;
}

std::string quoted_form(std::string_view raw) {
    std::string text = utf8_lossy(raw);
    std::string quoted = "\"";
    // A view into text, which must stay unchanged while the loop runs.
    std::string_view rest = text;
    while (!rest.empty()) {
        // The lossy text is well-formed, so every character decodes.
        const Utf8Character character = decode_utf8(rest);
        const char32_t c = character.code_point;
        const std::size_t length = character.length;
        switch (c) {
            case U'"': quoted += "\\\""; break;
            case U'\\': quoted += "\\\\"; break;
            case U'\t': quoted += "\\t"; break;
            case U'\r': quoted += "\\r"; break;
            case U'\n': quoted += "\\n"; break;
            case U'\0': quoted += "\\0"; break;
            default:
                if (is_printable(c)) {
                    quoted += rest.substr(0, length);
                } else {
                    char hex[16];
                    std::snprintf(hex, sizeof hex, "\\u{%x}", static_cast<unsigned>(c));
                    quoted += hex;
                }
        }
        rest.remove_prefix(length);
    }
    quoted += "\"";
    return quoted;
}

}  // namespace runner
